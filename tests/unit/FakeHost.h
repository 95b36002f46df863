/*
 * Builds a small Linux-like tree under a temporary folder so kv::RunCableChecks can run against a
 * HostView whose Root points there instead of at the real system. The constructor makes the empty
 * sysfs, /dev, /proc and /etc folders and a group file. Usb, BuiltIn, Virtual, Node and Process
 * then add entries: device folders sit under /sys/devices and are reached through relative
 * symlinks from /sys/class/tty and /sys/bus. Run and Kinds read the tree as it stands when they
 * are called, so a test adds its devices and processes first.
 */
#pragma once
// A fake system for the cable checks: sysfs, /dev, /proc and /etc/group under
// a temporary folder, and the user "ham" (uid 1000, session groups 1000).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/CableChecks.h"
#include "platform/HostView.h"

namespace kvtest {

// Used both as the user's uid and as its only session group.
inline constexpr unsigned kUser = 1000;
// Matches the dialout line written to /etc/group and is the group every device node made by Usb
// and BuiltIn gets.
inline constexpr unsigned kDialout = 20;

// Devices, processes and groups are added by each test.
class FakeHost {
public:
    FakeHost()
    {
        // Every absolute path the checks use is taken under this folder.
        host.Root = dir.Path();
        // The user belongs only to its own group 1000, so nodes that are group 20 with mode 0660
        // are not open to it through a group.
        host.User = {kUser, {kUser}, "ham"};
        host.SelfPid = 4242;
        std::filesystem::create_directories(dir.Path() + "/sys/class/tty");
        std::filesystem::create_directories(dir.Path() + "/sys/bus/usb/devices");
        std::filesystem::create_directories(dir.Path() + "/dev");
        std::filesystem::create_directories(dir.Path() + "/proc");
        std::filesystem::create_directories(dir.Path() + "/etc");
        // Dialout is listed with no members, so the group file does not put the user in it either.
        Write("/etc/group", "root:x:0:\ndialout:x:20:\nham:x:1000:\n");
    }

    void Write(const std::string& path, const std::string& text) const
    {
        // Parent folders are created first, so a nested path such as /proc/7/comm needs only one
        // call; the stream truncates any earlier content.
        std::filesystem::create_directories(std::filesystem::path(dir.Path() + path).parent_path());
        std::ofstream(dir.Path() + path) << text;
    }

    // A USB device on the bus; with a tty, as a USB serial port of that driver.
    void Usb(const std::string& busId, const std::string& vendor, const std::string& product,
             const std::string& tty = {}, const std::string& productName = {},
             const std::string& manufacturer = {}, const std::string& serial = {})
    {
        // The bus entry is a symlink whose target "../../../devices/..." climbs from
        // /sys/bus/usb/devices to /sys, so it lands on this folder.
        const std::string usb = "/sys/devices/pci0000:00/usb1/" + busId;
        Write(usb + "/idVendor", vendor + "\n");
        Write(usb + "/idProduct", product + "\n");
        // Each descriptor file is written only when its text is given, so a test can leave one
        // out.
        if (!productName.empty()) Write(usb + "/product", productName + "\n");
        if (!manufacturer.empty()) Write(usb + "/manufacturer", manufacturer + "\n");
        if (!serial.empty()) Write(usb + "/serial", serial + "\n");
        std::filesystem::create_directory_symlink("../../../devices/pci0000:00/usb1/" + busId,
                                     dir.Path() + "/sys/bus/usb/devices/" + busId);
        // Without a tty the device exists only on the bus and has no serial port.
        if (tty.empty()) return;
        // For example, busId "1-2" and tty "ttyUSB0" give .../usb1/1-2/1-2:1.0/ttyUSB0.
        const std::string port = usb + "/" + busId + ":1.0/" + tty;
        std::filesystem::create_directories(dir.Path() + port + "/tty/" + tty);
        // The driver link always points to pl2303, whatever vendor and product were given.
        std::filesystem::create_directories(dir.Path() + "/sys/bus/usb-serial/drivers/pl2303");
        // The symlinks are relative, so they still resolve inside the temporary tree.
        std::filesystem::create_directory_symlink(std::filesystem::relative(dir.Path() + "/sys/bus/usb-serial/drivers/pl2303",
                                                  dir.Path() + port),
                                     dir.Path() + port + "/driver");
        // The tty's device link points back to the port folder, so a walk from
        // /sys/class/tty/<tty> through device reaches the USB interface and, above it, the device
        // with idVendor.
        std::filesystem::create_directory_symlink(std::filesystem::relative(dir.Path() + port, dir.Path() + port + "/tty/" + tty),
                                     dir.Path() + port + "/tty/" + tty + "/device");
        std::filesystem::create_directory_symlink(std::filesystem::relative(dir.Path() + port + "/tty/" + tty, dir.Path() + "/sys/class/tty"),
                                     dir.Path() + "/sys/class/tty/" + tty);
        // The node belongs to root and group dialout with mode 0660.
        Node("/dev/" + tty, 0, kDialout, 0660);
    }

    // A built-in UART slot; type 0 means no chip behind it.
    void BuiltIn(const std::string& tty, int type)
    {
        // A built-in port has a device folder under serial8250 but no driver link and no USB
        // ancestor.
        const std::string dev = "/sys/devices/platform/serial8250/" + tty;
        std::filesystem::create_directories(dir.Path() + dev);
        std::filesystem::create_directories(dir.Path() + "/sys/class/tty/" + tty);
        std::filesystem::create_directory_symlink(std::filesystem::relative(dir.Path() + dev, dir.Path() + "/sys/class/tty/" + tty),
                                     dir.Path() + "/sys/class/tty/" + tty + "/device");
        // The type value is written as decimal text followed by a newline.
        Write("/sys/class/tty/" + tty + "/type", std::to_string(type) + "\n");
        Node("/dev/" + tty, 0, kDialout, 0660);
    }

    // A virtual console: a tty without hardware.
    void Virtual(const std::string& tty) { std::filesystem::create_directories(dir.Path() + "/sys/class/tty/" + tty); }

    // Node makes an empty regular file at the path and then sets its owner and mode.
    void Node(const std::string& path, unsigned uid, unsigned gid, unsigned mode)
    {
        Write(path, "");
        const std::string p = dir.Path() + path;
        // chown only succeeds for root. The failure is recorded so that tests can tell whether
        // ownership really took effect.
        if (::chown(p.c_str(), uid, gid) != 0) ownershipFaked = false;
        ::chmod(p.c_str(), mode);
    }

    void Process(int pid, const std::string& name, const std::vector<std::string>& openFiles = {})
    {
        // Creates comm with the name and an fd folder. Each open file becomes a symlink named 0,
        // 1, 2… and its target is used exactly as given.
        const std::string proc = "/proc/" + std::to_string(pid);
        Write(proc + "/comm", name + "\n");
        std::filesystem::create_directories(dir.Path() + proc + "/fd");
        int fd = 0;
        for (const auto& f : openFiles) std::filesystem::create_symlink(f, dir.Path() + proc + "/fd/" + std::to_string(fd++));
    }

    // mysetup.ini is a path inside the temporary folder. It is passed to the checks but is not
    // created here.
    std::vector<kv::CableCheck> Run() const { return kv::RunCableChecks(host, dir.File("mysetup.ini")); }

    // Only the finding kind of each check is kept, in order, for short comparisons.
    std::vector<kv::CableFinding> Kinds() const
    {
        std::vector<kv::CableFinding> kinds;
        for (const auto& c : Run()) kinds.push_back(c.Kind);
        return kinds;
    }

    kvtest::TempDir dir;
    kv::HostView host;
    bool ownershipFaked = true;   // false when not run as root: chown failed
};

}  // namespace kvtest
