/*
 * Implements the command line's ports and doctor commands. ports asks QtSerialPort, built on
 * mysetup.ini, for the numbered devices and describes each one from host queries. It prints only
 * the fields that have a value, so the output varies with what the system reports. doctor runs the
 * cable checks against the same settings file and prints the whole report before it sets the exit
 * status. Both commands take no arguments; any argument prints the help and gives exit status 2.
 */
#include "cli/PortCommands.h"

#include <iostream>

#include "platform/CableChecks.h"
#include "platform/PortDetails.h"
#include "platform/qt/QtSerialPort.h"
#include "session/AppContext.h"
#include "settings/CableReport.h"

namespace kvcli {

namespace {

// Numbers beyond the port dialog's sixteen still name devices ([Ports] keys).
constexpr int kListedPortLimit = 64;

// Joins holders as "name (pid N)" separated by ", ", with "?" for an unnamed process. For example,
// {"term",1234} and {"",99} give "term (pid 1234), ? (pid 99)". An empty list gives "", which the
// field printer in PortsCommand then skips.
std::string Holders(const std::vector<kv::ProcessInfo>& processes)
{
    std::string text;
    for (const auto& p : processes)
        text += (text.empty() ? "" : ", ") + (p.Name.empty() ? "?" : p.Name) + " (pid " + std::to_string(p.Pid) + ")";
    return text;
}

// Existence is tested first, so a missing device never reports access. A refusal names the group
// only when membership of that group would grant access.
std::string AccessText(const kv::DeviceAccess& a)
{
    if (!a.Exists) return "no such device";
    if (a.MayOpen) return "yes";
    return a.GroupGrants ? "no (members of group " + a.GroupName + " may)" : "no";
}

// Missing breaks out of the switch to the final return, so that return also covers any value
// outside the listed kinds.
std::string KindText(kv::DeviceKind kind)
{
    switch (kind) {
    case kv::DeviceKind::Usb: return "USB serial";
    case kv::DeviceKind::BuiltIn: return "built-in serial port";
    case kv::DeviceKind::PseudoTerminal: return "pseudo-terminal";
    case kv::DeviceKind::Other: return "serial device";
    case kv::DeviceKind::Missing: break;
    }
    return "missing";
}

}  // namespace

const char* const kPortsHelp =
    "Usage: kvcps-cli ports\n"
    "\n"
    "Lists the numbered serial ports (as in the port dialog, and as --port takes\n"
    "them) with the device each names, its description, USB vendor:product id,\n"
    "manufacturer and serial number where the system knows them, whether you may\n"
    "open the device and which other processes hold it open. Key N of section\n"
    "[Ports] in mysetup.ini names the device of port N; otherwise the present\n"
    "devices, sorted by name, are numbered from 1.\n";

const char* const kDoctorHelp =
    "Usage: kvcps-cli doctor\n"
    "\n"
    "Checks why the programming cable may not work: no serial device, a cable\n"
    "without its driver, a device you may not open, a modem manager or braille\n"
    "daemon that claims serial adapters, a port held by another program, a\n"
    "[Ports] entry of mysetup.ini naming a device that is gone. Each problem is\n"
    "told in a sentence with the command that fixes it.\n"
    "Exit status: 0 nothing wrong found, 1 a problem was found.\n";

int PortsCommand(kv::AppContext& ctx, const std::vector<std::string>& args)
{
    if (!args.empty()) {
        std::cerr << "kvcps-cli: unexpected argument " << args.front() << "\n\n" << kPortsHelp;
        return 2;
    }
    const kv::HostView host = kv::RealHost();
    kv::QtSerialPort serial(ctx.Paths.MySetup());
    // Port numbers up to kListedPortLimit are listed, so a [Ports] key above sixteen still shows
    // up here.
    const auto ports = serial.DeviceNames(kListedPortLimit);
    if (ports.empty()) std::cout << "No serial port found. Run 'kvcps-cli doctor' to find out why.\n";
    for (const auto& [number, device] : ports) {
        const kv::DeviceDetails d = kv::DescribeDevice(host, device);
        // The port that the settings select gets the "(selected)" mark; a device path is never
        // compared.
        std::cout << "Port " << number << ": " << device << (number == ctx.Setup.comPort ? "  (selected)" : "") << "\n";
        // Empty values print no line. KindText never returns "", so the Kind line is always shown.
        const auto field = [](const char* label, const std::string& value) {
            if (!value.empty()) std::cout << "  " << label << value << "\n";
        };
        field("Kind:          ", KindText(d.Kind));
        field("Description:   ", d.Description);
        // The vendor id alone decides whether this line appears, so an unknown product id prints
        // as "VID:".
        if (!d.VendorId.empty()) field("USB id:        ", d.VendorId + ":" + d.ProductId);
        field("Manufacturer:  ", d.Manufacturer);
        field("Serial number: ", d.SerialNumber);
        // A missing device has nothing to open and nobody holding it, so the access and holder
        // queries are skipped.
        if (d.Kind == kv::DeviceKind::Missing) continue;
        field("May open:      ", AccessText(kv::CheckAccess(host, device)));
        field("In use by:     ", Holders(kv::OtherHolders(host, device)));
    }
    return 0;
}

int DoctorCommand(kv::AppContext& ctx, const std::vector<std::string>& args)
{
    if (!args.empty()) {
        std::cerr << "kvcps-cli: unexpected argument " << args.front() << "\n\n" << kDoctorHelp;
        return 2;
    }
    const auto checks = kv::RunCableChecks(kv::RealHost(), ctx.Paths.MySetup());
    std::cout << kv::CableReportText(ctx.Lang, checks) << "\n";
    // The report is printed in full first; any single problem then makes the status 1.
    for (const auto& c : checks)
        if (c.IsProblem()) return 1;
    return 0;
}

}  // namespace kvcli
