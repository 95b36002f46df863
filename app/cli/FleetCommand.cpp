/*
 * Runs fleet-write: one data file is written into the radios on several serial ports at once by a
 * kv::FleetWriter, inside a Qt event loop. FleetWrite parses the options, opens the plan into
 * ctx.Doc, maps port numbers to devices and opens the optional CSV report. It then starts the
 * writer and runs QCoreApplication::exec until the listener's Finished quits it. CliFleetPlatform
 * gives the writer a QtSerialPort per port index and Qt timers, while CliFleetListener prints
 * progress on stderr and a line per finished radio on stdout. SIGINT and SIGTERM reach the loop
 * through a socket pair, where they ask the writer to stop.
 */
#include "cli/FleetCommand.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "document/Codecs.h"
#include "document/DataFile.h"
#include "platform/qt/QtSerialPort.h"
#include "session/FleetWriter.h"
#include "settings/SettingsFiles.h"

namespace kvcli {

const char* const kFleetWriteHelp =
    "Usage: kvcps-cli fleet-write PLAN.dat --port PORT [--port PORT ...] [--password PW]\n"
    "                             [--yes] [--id START[,STEP]] [--message-line L:TEXT]\n"
    "                             [--verify] [--station] [--report FILE.csv]\n"
    "\n"
    "Writes the data file into the radio on every port at the same time (a port is\n"
    "a port number or a device path). Radio k is the radio on the k-th port given.\n"
    "Every radio passes the checks of a single write; a failure on one port never\n"
    "stops the others. A line per radio is printed as it finishes, then a summary.\n"
    "  --password PW          the programming password, used when a radio asks for one\n"
    "  --yes                  write even when a radio's band differs within its band group\n"
    "  --id START[,STEP]      radio k gets the ID code START + (k - 1) x STEP in every\n"
    "                         channel, with the channel's ID length (3 or 10 digits,\n"
    "                         leading zeros; past the last code it starts again at 0)\n"
    "  --message-line L:TEXT  line L (1..4) of the power-on message becomes TEXT, with\n"
    "                         {n}, {nn}, {nnn} replaced by k (for example 'UNIT {nn}')\n"
    "  --verify               read each radio back after its write and compare every\n"
    "                         block; the radio is verified, or failed naming the\n"
    "                         channels and settings that differ\n"
    "  --station              one radio after another: each port waits for a radio,\n"
    "                         writes it, waits until it is unplugged, then waits for the\n"
    "                         next (k counts on). Ctrl+C ends it after the running writes.\n"
    "  --report FILE.csv      add a line per radio to FILE.csv as it finishes: date-time,\n"
    "                         port, model, band, firmware, serial number, ID code, message\n"
    "                         line, result, reason and seconds (a header when new)\n"
    "The data file itself is never changed.\n"
    "Exit status: 0 every radio written (and verified, with --verify), 1 any radio\n"
    "failed, 2 usage error.\n";

namespace {

constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

int Usage(const std::string& problem)
{
    std::cerr << "kvcps-cli: " << problem << "\n\n" << kFleetWriteHelp;
    return kExitUsage;
}

// The writer asks for ports by the index of --port, so devices_ must hold one resolved device per
// port, in the same order.
class CliFleetPlatform : public kv::FleetPlatform {
public:
    CliFleetPlatform(std::string mysetupPath, std::vector<std::string> devices)
        : mysetupPath_(std::move(mysetupPath)), devices_(std::move(devices)) {}
    std::unique_ptr<kv::SerialPort> MakePort(std::size_t index) override
    {
        auto port = std::make_unique<kv::QtSerialPort>(mysetupPath_);
        // The number passed with the override is index + 1, so the first --port is number 1,
        // matching radio k on the k-th port.
        port->SetDeviceOverride(devices_[index], static_cast<int>(index) + 1);
        return port;
    }
    std::unique_ptr<kv::OneShotTimer> MakeTimer() override { return std::make_unique<kv::QtOneShotTimer>(); }

private:
    std::string mysetupPath_;
    std::vector<std::string> devices_;
};

class CliFleetListener : public kv::FleetListener {
public:
    CliFleetListener(bool station, std::ofstream* report) : station_(station), report_(report) {}

    void Message(std::size_t, int number, const std::string& text) override
    {
        std::string t = text;
        // Carriage returns become spaces so that a message spanning several lines stays on one
        // stderr line.
        std::replace(t.begin(), t.end(), '\r', ' ');
        std::cerr << "kvcps-cli: radio " << number << ": " << t << "\n";
    }
    void Progress(std::size_t, int number, int percent) override
    {
        // Only the marks 25, 50 and 75 are printed; 0 and 100 are skipped.
        if (percent % 25 == 0 && percent > 0 && percent < 100) std::cerr << "radio " << number << ": " << percent << "%\n";
    }
    void SlotChanged(std::size_t, kv::FleetSlotState state, int) override
    {
        if (state == kv::FleetSlotState::Writing) ++running_;
    }
    void RadioFinished(std::size_t, const kv::FleetRecord& r) override
    {
        // Each line is flushed at once, so the report keeps every finished radio even if the run
        // is stopped. A write error only sets reportFailed, and the run goes on.
        if (report_) {
            *report_ << kv::FleetCsvLine(r) << "\n";
            report_->flush();
            if (!*report_) reportFailed = true;
        }
        std::cout << "radio " << r.Number << " (" << r.Port << "): " << kv::FleetOutcomeText(r.Outcome);
        if (r.Outcome == kv::FleetOutcome::Failed) std::cout << " - " << r.Reason;
        if (!r.Serial.empty()) std::cout << ", serial " << r.Serial;
        if (!r.Variant.IdCode.empty()) std::cout << ", ID " << r.Variant.IdCode;
        if (!r.Variant.MessageLine.empty()) std::cout << ", message \"" << r.Variant.MessageLine << "\"";
        char seconds[32];
        // Seconds with one decimal; for example, 12.34 prints as 12.3.
        std::snprintf(seconds, sizeof seconds, "%.1f", r.Seconds);
        std::cout << ", " << seconds << " s";
        if (station_) std::cout << " - connect the next radio";
        std::cout << std::endl;
    }
    // Ends QCoreApplication::exec in FleetWrite, so control returns there for the summary.
    void Finished() override { QCoreApplication::quit(); }

    bool reportFailed = false;

private:
    bool station_;
    std::ofstream* report_;
    int running_ = 0;
};

// Ctrl+C and SIGTERM reach the event loop through a socket, so the fleet stops
// between two events and never in the middle of one.
int g_signalSocket[2] = {-1, -1};
// Runs in signal context, so it only writes one byte with ::write, a call allowed in signal
// handlers; its result is ignored. The byte goes into index 0, and the notifier watches index 1.
void OnStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalSocket[0], &c, 1);
}

}  // namespace

int FleetWrite(kv::AppContext& ctx, const std::vector<std::string>& args)
{
    std::string plan, reportPath;
    std::vector<std::string> ports;
    kv::FleetOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        std::string error;
        if (a == "--port" && hasValue) ports.push_back(args[++i]);
        else if (a == "--password" && hasValue) options.Password = args[++i];
        else if (a == "--yes") options.AcceptBandDiffers = true;
        else if (a == "--station") options.Station = true;
        else if (a == "--report" && hasValue) reportPath = args[++i];
        else if (a == "--id" && hasValue) {
            // ParseFleetId fills error when it refuses the text; the empty result then ends the
            // command with exit 2.
            options.Variation.Id = kv::ParseFleetId(args[++i], error);
            if (!options.Variation.Id) return Usage(error);
        } else if (a == "--message-line" && hasValue) {
            options.Variation.Message = kv::ParseFleetMessageLine(args[++i], error);
            if (!options.Variation.Message) return Usage(error);
        } else if (a == "--verify") options.Verify = true;
        else if (!a.empty() && a[0] != '-' && plan.empty()) plan = a;
        else return Usage("unexpected argument " + a);
    }
    if (plan.empty()) return Usage("no data file given");
    if (ports.empty()) return Usage("at least one --port is required");
    // Each port text is compared with the earlier ones only, so the same text given twice is
    // refused. A number and the device path it stands for are different texts here.
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (std::find(ports.begin(), ports.begin() + static_cast<std::ptrdiff_t>(i), ports[i]) != ports.begin() + static_cast<std::ptrdiff_t>(i))
            return Usage("port " + ports[i] + " is given twice");

    kv::DataFileEnv env = ctx.FileEnv();
    if (!kv::OpenDataFile(env, ctx.Doc, plan)) return kExitRefused;

    // Numbers name devices as in the port dialog; each cable then gets its own device.
    const std::string mysetup = ctx.Paths.MySetup();
    std::vector<std::string> devices;
    {
        // This port is used only for DeviceName and goes out of scope at the end of the block.
        kv::QtSerialPort lookup(mysetup);
        for (const auto& p : ports) {
            const auto number = kv::ParseInt16(p);
            // A number of 1 or more is replaced by the device configured for it; for example,
            // --port 3 becomes DeviceName(3). A path, 0 or a negative number is kept as given.
            devices.push_back(number && *number >= 1 ? lookup.DeviceName(*number) : p);
        }
    }

    std::ofstream report;
    if (!reportPath.empty()) {
        // The header is written only when the file is missing or empty, so repeated runs add to
        // one table under a single header.
        const bool isNew = !kv::RealFileSystem().Exists(reportPath) || kv::RealFileSystem().Read(reportPath).value_or(kv::Bytes{}).empty();
        // Append mode keeps earlier lines, and binary mode writes each newline as it is.
        report.open(reportPath, std::ios::app | std::ios::binary);
        if (report) report << (isNew ? kv::FleetCsvHeader() + "\n" : std::string()) << std::flush;
        if (!report) {
            kv::ShowMessage(ctx.Services(), kv::kMsgFileError, kv::PromptButtons::Ok, kv::PromptIcon::Error);
            return kExitRefused;
        }
    }

    CliFleetPlatform platform(mysetup, devices);
    // The listener gets a pointer only when a report was asked for, so it never writes to the
    // unopened stream.
    CliFleetListener listener(options.Station, reportPath.empty() ? nullptr : &report);
    kv::FleetWriter writer(ctx, ports, options, platform, listener);

    std::unique_ptr<QSocketNotifier> stopNotifier;
    // If socketpair fails, no handler is installed, and Ctrl+C ends the program with the default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalSocket) == 0) {
        stopNotifier = std::make_unique<QSocketNotifier>(g_signalSocket[1], QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, [&] {
            char c = 0;
            [[maybe_unused]] const auto n = ::read(g_signalSocket[1], &c, 1);
            // The notice is printed only for the first stop while writes are running; later
            // signals still call Stop.
            if (writer.Running() && !writer.Stopping())
                std::cerr << "kvcps-cli: stopping after the running writes\n";
            writer.Stop();
        });
        struct sigaction stop{};
        stop.sa_handler = OnStopSignal;
        sigemptyset(&stop.sa_mask);
        sigaction(SIGINT, &stop, nullptr);
        sigaction(SIGTERM, &stop, nullptr);
    }
    if (options.Station) std::cout << "waiting for radios on " << ports.size() << " port(s); Ctrl+C ends" << std::endl;

    writer.Start();
    // The event loop is entered only if the writer is still running after Start; otherwise there
    // is nothing to wait for.
    if (writer.Running()) QCoreApplication::exec();
    // The default handlers are restored after the loop, so a signal during the summary ends the
    // program as usual.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);

    const auto& records = writer.Records();
    const std::size_t failed = writer.Failures();
    // Radios that passed are the records minus the failures; with --verify they are counted as
    // verified.
    std::cout << records.size() << " radio(s): " << records.size() - failed << (options.Verify ? " verified, " : " written, ")
              << failed << " failed" << std::endl;
    // A report that could not be written makes the command exit 1, even when every radio passed.
    if (listener.reportFailed) {
        kv::ShowMessage(ctx.Services(), kv::kMsgFileError, kv::PromptButtons::Ok, kv::PromptIcon::Error);
        return kExitRefused;
    }
    return failed == 0 ? kExitOk : kExitRefused;
}

}  // namespace kvcli
