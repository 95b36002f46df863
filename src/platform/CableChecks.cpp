/*
 * Collects the cable findings in a fixed order. It lists serial devices, compares them with known
 * USB adapters seen in sysfs, and reads the numbered ports of the settings file. Each distinct
 * device then gets one access and holder check, and ModemManager or brltty processes are flagged.
 * AllWell is appended only when nothing found is a problem.
 */
#include "platform/CableChecks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <set>

#include "platform/IniFile.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSimulatorName = "kvradiosim";

CableCheck Found(CableFinding kind, std::string device = {}, std::string subject = {}, std::string detail = {})
{
    CableCheck c;
    c.Kind = kind;
    c.Device = std::move(device);
    c.Subject = std::move(subject);
    c.Detail = std::move(detail);
    return c;
}

// Known adapters plugged in, by USB ids, from the kernel's USB device list.
std::vector<CableCheck> PluggedAdapters(const HostView& host)
{
    std::vector<CableCheck> found;
    std::error_code ec;
    // The error code ends the loop instead of throwing, so a missing USB device folder just yields
    // no adapters.
    for (fs::directory_iterator it(host.At("/sys/bus/usb/devices"), ec), end; !ec && it != end; it.increment(ec)) {
        const auto read = [&](const char* file) {
            std::ifstream in(it->path() / file);
            std::string text;
            in >> text;
            // Each id is the first word of its file, lowercased; a missing file gives an empty id,
            // which matches no known adapter.
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
        };
        const std::string vendor = read("idVendor"), product = read("idProduct");
        const std::string name = KnownAdapterName(vendor, product);
        if (name.empty()) continue;
        CableCheck c = Found(CableFinding::AdapterWithoutDevice, {}, name, vendor + ":" + product);
        c.Driver = KnownAdapterDriver(vendor, product);
        found.push_back(c);
    }
    return found;
}

void CheckDevice(const HostView& host, const std::string& device, std::vector<CableCheck>& out)
{
    const DeviceAccess access = CheckAccess(host, device);
    if (!access.Exists) return;
    if (!access.MayOpen) {
        CableCheck c = Found(CableFinding::NoPermission, device, access.GroupName);
        // Access that no group grants, or that only root's group (gid 0) grants, is DeviceLocked.
        // A user already in the group but unable to open the device gets NewLoginNeeded. Anything
        // else stays NoPermission, naming the group to join.
        if (!access.GroupGrants || access.Gid == 0) c.Kind = CableFinding::DeviceLocked;
        else if (access.MemberOfGroup) c.Kind = CableFinding::NewLoginNeeded;
        out.push_back(c);
        return;
    }
    for (const auto& p : OtherHolders(host, device)) {
        // A holder whose process name is unknown is shown as "?".
        CableCheck c = Found(CableFinding::PortBusy, device, p.Name.empty() ? "?" : p.Name);
        c.Pid = p.Pid;
        out.push_back(c);
    }
}

}  // namespace

std::vector<ProcessInfo> OtherHolders(const HostView& host, const std::string& device)
{
    auto holders = ProcessesHolding(host, device);
    // The simulator keeps its pseudo-terminal end open, so it would otherwise always show up as a
    // busy port.
    std::erase_if(holders, [](const ProcessInfo& p) { return p.Name == kSimulatorName; });
    return holders;
}

std::vector<CableCheck> RunCableChecks(const HostView& host, const std::string& mysetupPath)
{
    std::vector<CableCheck> out;
    const auto devices = ListSerialDevices(host);
    std::set<std::string> adapterIds;   // adapters that have a device
    for (const auto& d : devices) {
        out.push_back(Found(CableFinding::DeviceFound, d.Device, d.Description));
        if (d.Kind == DeviceKind::Usb) adapterIds.insert(d.VendorId + ":" + d.ProductId);
    }

    bool usbSerial = std::any_of(devices.begin(), devices.end(),
                                 [](const DeviceDetails& d) { return d.Kind == DeviceKind::Usb; });
    for (const auto& adapter : PluggedAdapters(host)) {
        // A known adapter counts as USB serial even without a device, so it is reported as
        // AdapterWithoutDevice rather than NoSerialDevice.
        usbSerial = true;
        // A cable without a device: its driver is missing or a daemon took it.
        if (!adapterIds.count(adapter.Detail)) out.push_back(adapter);
    }
    if (devices.empty() && !usbSerial) out.push_back(Found(CableFinding::NoSerialDevice));

    // Numbered ports that name a device of their own ([Ports] of mysetup.ini).
    std::map<int, std::string> mapped;
    for (const auto& [key, value] : ReadProfileSection(mysetupPath, "Ports")) {
        // Only keys of one to four digits count, so std::stoi cannot overflow: "12" maps port 12,
        // while "1a" and "12345" are skipped.
        if (value.empty() || key.empty() || !std::all_of(key.begin(), key.end(), ::isdigit) || key.size() > 4)
            continue;
        mapped[std::stoi(key)] = value;
    }
    // Keyed by resolved path, so a link and its target are checked once: /dev/radio pointing at
    // /dev/ttyUSB0 reports nothing twice.
    std::set<std::string> checked;
    for (const auto& d : devices)
        if (checked.insert(ResolveDevice(host, d.Device)).second) CheckDevice(host, d.Device, out);
    for (const auto& [port, device] : mapped) {
        // A mapped device that no longer exists is reported with its port, and the settings file
        // goes in Detail.
        if (!CheckAccess(host, device).Exists) {
            CableCheck c = Found(CableFinding::MappedDeviceGone, device, {}, mysetupPath);
            c.Port = port;
            out.push_back(c);
        } else if (checked.insert(ResolveDevice(host, device)).second) {
            CheckDevice(host, device, out);
        }
    }

    for (const auto& p : RunningProcesses(host)) {
        CableCheck c;
        if (p.Name == "ModemManager") c.Kind = CableFinding::ModemManagerRunning;
        else if (p.Name == "brltty") c.Kind = CableFinding::BrailleDaemonRunning;
        else continue;
        c.Subject = p.Name;
        c.Pid = p.Pid;
        out.push_back(c);
    }

    // DeviceFound entries alone still count as all well.
    if (std::none_of(out.begin(), out.end(), [](const CableCheck& c) { return c.IsProblem(); }))
        out.push_back(Found(CableFinding::AllWell));
    return out;
}

}  // namespace kv
