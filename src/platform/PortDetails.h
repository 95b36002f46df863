#pragma once
// Serial devices as the system describes them (sysfs), who may open them and
// which processes hold them open.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/HostView.h"

namespace kv {

enum class DeviceKind { Missing, Usb, BuiltIn, PseudoTerminal, Other };

struct DeviceDetails {
    std::string Device;          // as given: /dev/ttyUSB0, /dev/pts/3, /dev/serial/by-id/...
    DeviceKind Kind = DeviceKind::Missing;
    std::string Description;     // product string, else the adapter's known name, else the driver
    std::string VendorId;        // USB ids as four hex digits ("067b"), empty when not USB
    std::string ProductId;
    std::string Manufacturer;
    std::string SerialNumber;
    std::string Driver;
};

struct ProcessInfo {
    int Pid = 0;
    std::string Name;
};

// How a device may be used by the user of the view.
struct DeviceAccess {
    bool Exists = false;
    bool MayOpen = false;        // read and write, by owner, ACL, group or others bits
    unsigned Gid = 0;            // the device's group
    std::string GroupName;       // from /etc/group, or the number
    bool GroupGrants = false;    // members of the device's group may open it
    bool MemberOfGroup = false;  // /etc/group lists the user in that group
};

// The name of a common USB serial adapter chip by its ids, or "".
std::string KnownAdapterName(const std::string& vendorId, const std::string& productId);
// The USB ids (vendor, product) of every such chip.
std::vector<std::pair<std::string, std::string>> KnownAdapterIds();
// The kernel driver module of such a chip, or "".
std::string KnownAdapterDriver(const std::string& vendorId, const std::string& productId);

// Serial devices that exist: USB serial (ttyUSB, ttyACM), built-in UARTs that
// are really there, in name order. Pseudo-terminals are not listed.
std::vector<DeviceDetails> ListSerialDevices(const HostView& host);
DeviceDetails DescribeDevice(const HostView& host, const std::string& device);

// The device path with symbolic links resolved, as processes see it.
std::string ResolveDevice(const HostView& host, const std::string& device);
DeviceAccess CheckAccess(const HostView& host, const std::string& device);
// Other processes with the device open (their names may be unreadable: "").
std::vector<ProcessInfo> ProcessesHolding(const HostView& host, const std::string& device);
std::vector<ProcessInfo> RunningProcesses(const HostView& host);

// Why a port could not be opened, found after the fact.
enum class PortFault { Unknown, Gone, PermissionDenied, Busy };
PortFault DiagnoseOpenFailure(const HostView& host, const std::string& device);

}  // namespace kv
