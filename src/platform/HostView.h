#pragma once
// What the cable checks read of the system: sysfs, /dev, /proc and /etc/group
// below one root folder, and the user who wants to open the devices. The real
// system is "/" and the running process; tests point it at a fake tree.
#include <string>
#include <vector>

namespace kv {

struct UserIdentity {
    unsigned Uid = 0;
    std::vector<unsigned> Gids;   // primary and supplementary groups of this login session
    std::string Name;
};

struct HostView {
    std::string Root = "/";
    UserIdentity User;
    int SelfPid = 0;              // this process never counts as holding a port

    // A system path ("/sys/class/tty") inside the root.
    std::string At(const std::string& systemPath) const;
};

HostView RealHost();

}  // namespace kv
