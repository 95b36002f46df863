/*
 * Turns cable checks and port faults into texts in the current language. Each finding picks its
 * text by kind and fills %1, %2, ... with its device, subject, driver or process id. A report
 * joins the findings with blank lines.
 */
#include "settings/CableReport.h"

namespace kv {

namespace {

constexpr int kFirstFindingText = 22110;   // texts follow the order of CableFinding
constexpr int kFaultGoneText = 22121;      // then gone, permission denied, busy
constexpr int kFoundPlainText = 22124;     // a device the system does not describe
constexpr int kPortPrefixText = 22002;     // "COM", as the port dialog numbers ports

// The text with %1, %2, ... replaced by the arguments.
std::string Fill(std::string text, const std::vector<std::string>& args)
{
    // Only %1..%9 are replaced, and a placeholder with no argument stays as written. For example,
    // "%2 on %1" with {"A","B"} gives "B on A". Arguments are copied in a single pass, so a "%1"
    // inside an argument is not expanded.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(text[i + 1] - '1');
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string FindingText(const Language& language, const CableCheck& c)
{
    const int id = kFirstFindingText + static_cast<int>(c.Kind);
    const std::string pid = std::to_string(c.Pid);
    switch (c.Kind) {
    case CableFinding::DeviceFound:
        // DeviceFound with an empty subject uses the plain text for a device the system does not
        // describe.
        return Fill(LangText(language, c.Subject.empty() ? kFoundPlainText : id), {c.Device, c.Subject});
    case CableFinding::AdapterWithoutDevice:
        // An empty driver name is filled with "usbserial".
        return Fill(LangText(language, id), {c.Subject, c.Detail, c.Driver.empty() ? "usbserial" : c.Driver});
    case CableFinding::NoPermission:
    case CableFinding::NewLoginNeeded:
    case CableFinding::DeviceLocked:
        return Fill(LangText(language, id), {c.Device, c.Subject});
    case CableFinding::ModemManagerRunning:
    case CableFinding::BrailleDaemonRunning:
        return Fill(LangText(language, id), {pid});
    case CableFinding::PortBusy:
        return Fill(LangText(language, id), {c.Device, c.Subject, pid});
    case CableFinding::MappedDeviceGone:
        return Fill(LangText(language, id), {std::to_string(c.Port), c.Device, c.Detail});
    case CableFinding::NoSerialDevice:
    case CableFinding::AllWell:
        break;
    }
    // NoSerialDevice and AllWell use their text with no arguments.
    return LangText(language, id);
}

}  // namespace

std::string CableReportText(const Language& language, const std::vector<CableCheck>& checks)
{
    std::string text;
    for (const auto& c : checks) {
        if (!text.empty()) text += "\n\n";
        text += FindingText(language, c);
    }
    return text;
}

std::string PortFaultText(const Language& language, PortFault fault, const std::string& device, int port)
{
    // Unknown gives an empty text. The other faults take the device name, or, when it is empty,
    // the port prefix text followed by the port number, such as the prefix and "3" for port 3.
    int id = 0;
    switch (fault) {
    case PortFault::Gone: id = kFaultGoneText; break;
    case PortFault::PermissionDenied: id = kFaultGoneText + 1; break;
    case PortFault::Busy: id = kFaultGoneText + 2; break;
    case PortFault::Unknown: return {};
    }
    return Fill(LangText(language, id), {device.empty() ? LangText(language, kPortPrefixText) + std::to_string(port)
                                                        : device});
}

}  // namespace kv
