#pragma once
// The cable doctor's checks: why the radio's serial port cannot be used. Each
// result names what was found; the wording and the fixing commands are the
// language files' (see CableReport).
#include <string>
#include <vector>

#include "platform/HostView.h"
#include "platform/PortDetails.h"

namespace kv {

enum class CableFinding {
    DeviceFound,           // information: Device, Subject = its description
    NoSerialDevice,        // no serial device and no known adapter plugged in
    AdapterWithoutDevice,  // Subject = the adapter's name, Detail = "vendor:product", Driver
    NoPermission,          // Device; Subject = its group, whose members may open it
    NewLoginNeeded,        // Device; Subject = the group the user joined after logging in
    DeviceLocked,          // Device; only its owner may open it
    ModemManagerRunning,   // Pid
    BrailleDaemonRunning,  // Pid
    PortBusy,              // Device, Subject = the holding process's name, Pid
    MappedDeviceGone,      // Port, Device, Detail = the settings file naming it
    AllWell,
};

struct CableCheck {
    CableFinding Kind = CableFinding::AllWell;
    std::string Device;
    std::string Subject;
    std::string Detail;
    int Pid = 0;
    int Port = 0;
    std::string Driver;

    bool IsProblem() const { return Kind != CableFinding::DeviceFound && Kind != CableFinding::AllWell; }
};

// Other processes holding the device open, leaving out the simulated radio,
// which keeps its own end of a pseudo-terminal open by design.
std::vector<ProcessInfo> OtherHolders(const HostView& host, const std::string& device);

// Checks the serial devices present and the devices the "Ports" section of
// mysetup.ini names. Ends with AllWell when nothing is wrong.
std::vector<CableCheck> RunCableChecks(const HostView& host, const std::string& mysetupPath);

}  // namespace kv
