#pragma once
// kvcps-cli ports and doctor: the serial ports as the system sees them, and
// the cable checks.
#include <string>
#include <vector>

namespace kv {
struct AppContext;
}

namespace kvcli {

extern const char* const kPortsHelp;
extern const char* const kDoctorHelp;

int PortsCommand(kv::AppContext& ctx, const std::vector<std::string>& args);
int DoctorCommand(kv::AppContext& ctx, const std::vector<std::string>& args);

}  // namespace kvcli
