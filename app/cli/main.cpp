// kvcps-cli: the program's document commands for scripts and tests, on the
// same core as the graphical program.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "cli/BackupsCommand.h"
#include "cli/BatchCommand.h"
#include "cli/ConsolePrompt.h"
#include "cli/PortCommands.h"
#include "cli/CsvCommands.h"
#include "cli/DiffCommand.h"
#include "cli/FleetCommand.h"
#include "link/LinkEngine.h"
#include "platform/qt/QtSerialPort.h"
#include "document/Bands.h"
#include "document/Codecs.h"
#include "document/DataFile.h"
#include "document/DocumentJson.h"
#include "document/DocumentText.h"
#include "platform/qt/QtProcessControl.h"
#include "session/SafeTransfer.h"
#include "session/StartUp.h"

namespace {

// Exit statuses shared by the commands run from this file; diff and the other kvcli commands
// report their own.
constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

const char* const kMainHelp =
    "Usage: kvcps-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  new      build a new document for a model and band and save it\n"
    "  dump     print a data file as readable tables or as JSON\n"
    "  convert  convert between a data file (.dat) and its JSON form (.json)\n"
    "  read     read a radio into a data file\n"
    "  write    write a data file into a radio\n"
    "  info     read and print a radio's information area\n"
    "  ports    list the serial ports with their devices and details\n"
    "  doctor   check the programming cable and serial ports\n"
    "  diff     list the differences between two documents\n"
    "  batch    fill channels by rule (the Batch Channel Edit window) and save\n"
    "  export-csv  write the channels of a data file as a channel list (CSV)\n"
    "  import-csv  store a channel list (CSV) into a data file\n"
    "  backups  list the automatic backups of reads and writes\n"
    "  fleet-write write a data file into many radios at once, or one after another\n"
    "\n"
    "Run 'kvcps-cli COMMAND --help' for the options of a command.\n"
    "Exit status: 0 success, 1 the file or operation was refused, 2 usage error\n"
    "(diff: 0 equal, 1 different, 2 usage error or unreadable input).\n";

const char* const kNewHelp =
    "Usage: kvcps-cli new --model RV450M|RV450 --band CODE [--init] -o FILE.dat\n"
    "\n"
    "Builds the default document for the model and band, from the installed Init\n"
    "files, and saves it.\n"
    "  --model CODE   RV450M (KV-720) or RV450 (KV-720M); display names are accepted too\n"
    "  --band CODE    band code: 0..14, 16 or 32\n"
    "  --init         take every channel of the Init file (the Init command), not\n"
    "                 only channel 1 and the VFO entry (the New command)\n"
    "  -o FILE.dat    the data file to write\n";

const char* const kDumpHelp =
    "Usage: kvcps-cli dump FILE.dat [--json]\n"
    "\n"
    "Opens the data file (with the version tag check of the Open command) and\n"
    "prints the whole document: readable tables, or with --json one JSON object\n"
    "whose keys are the record's field names.\n";

const char* const kConvertHelp =
    "Usage: kvcps-cli convert IN OUT\n"
    "\n"
    "Converts a data file to its JSON form or back, chosen by the extensions\n"
    "(.dat, .json). dat -> json -> dat gives back the identical bytes. A JSON file\n"
    "that is not a valid document is refused, naming the field; nothing is written.\n";

const char* const kReadHelp =
    "Usage: kvcps-cli read --port PORT [--password PW] [--yes] -o FILE.dat\n"
    "\n"
    "Reads the radio on PORT (a port number or a device path) and saves what it\n"
    "holds as FILE.dat.\n"
    "  --password PW  the programming password, used when the radio asks for one\n"
    "  --yes          accepted for symmetry with write (a read asks no band question)\n"
    "Progress is shown on stderr. When the radio does not answer on PORT, the other\n"
    "ports and line settings are searched; a setting found is used for this read\n"
    "only (the command line changes no settings of the program).\n";

const char* const kWriteHelp =
    "Usage: kvcps-cli write --port PORT [--password PW] [--yes] [--verify] FILE.dat\n"
    "\n"
    "Opens FILE.dat as the Open command does and writes it into the radio on PORT\n"
    "(a port number or a device path).\n"
    "  --password PW  the programming password, used when the radio asks for one\n"
    "  --yes          write even when the radio's band differs within its band group\n"
    "  --verify       read the radio back after the write and compare every block;\n"
    "                 exit 1 naming the channels or settings that differ\n"
    "Before the write, FILE.dat is saved among the backups (kvcps-cli backups).\n";

const char* const kInfoHelp =
    "Usage: kvcps-cli info --port PORT\n"
    "\n"
    "Reads the radio's information area (serial number, dates, dealer data) and\n"
    "prints each field.\n";

// Compares case-insensitively from the end, so "RADIO.DAT" ends with ".dat". A suffix longer than
// the string never matches.
bool EndsWith(const std::string& s, const std::string& suffix)
{
    if (s.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// The problem and the command's help go to stderr; stdout stays free for command output.
int Usage(const char* help, const std::string& problem)
{
    std::cerr << "kvcps-cli: " << problem << "\n\n" << help;
    return kExitUsage;
}

// The flag is honoured anywhere in the arguments, so "dump x.dat --help" prints the help and
// ignores the rest.
bool WantsHelp(const std::vector<std::string>& args)
{
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

// The start-up context is built once per run, before any command. ctx is declared last, so it is
// destroyed before the prompt, notifier and process control that were handed to StartUp.
struct Cli {
    kvcli::ConsolePrompt prompt;
    kv::ViewNotifier views;
    kv::QtProcessControl process;
    std::unique_ptr<kv::AppContext> ctx;

    Cli()
    {
        // The command line leaves the first run, the language and the port
        // choice to the GUI: it reads the settings and writes none.
        kv::StartUpEnv env{prompt, views, kv::RealFileSystem(), kv::SystemClock(), &process,
                           kv::ExecutablePath(), kv::SystemLocaleName()};
        ctx = kv::StartUp(env, kv::SettingsWrites::None);
        prompt.errorShown = false;  // start-up problems never stop the program
    }

    // Opens a data file as the Open command does; the transfer copy then
    // holds the file's record exactly as stored.
    bool Open(const std::string& path)
    {
        // Fills ctx->Doc; Dump and Convert then read RadioDataTmp from it.
        kv::DataFileEnv env = ctx->FileEnv();
        return kv::OpenDataFile(env, ctx->Doc, path);
    }

    int New(const std::vector<std::string>& args);
    int Link(const std::string& command, const std::vector<std::string>& args);
    int Dump(const std::vector<std::string>& args);
    int Convert(const std::vector<std::string>& args);

    // Each field of the radio information with its English label.
    std::string RadioInfoText() const
    {
        // Works on a copy of the language set to English, so the labels stay English whatever
        // language the settings choose. The numbers are text ids looked up through LangText.
        kv::Language english = ctx->Lang;
        kv::SetLanguageNumber(english, kv::kEnglish);
        const kv::RadioInfoRec& r = ctx->Doc.RadioInfo;
        const std::pair<int, std::string> rows[] = {
            {21002, r.InfoText00}, {21003, r.InfoText10.Str()}, {21004, r.InfoText20.Str()},
            {21005, kv::ModelNameOf(r.ModelCode)}, {21006, kv::BandTextOf(r.BandCode)},
            {21007, r.InfoText30.Str()}, {21008, r.InfoText40.Str()}, {21009, r.InfoText50.Str()},
            {21010, r.VersionText}, {21011, r.InfoText60.Str()}, {21013, r.InfoText1C0.Str()},
            {21014, r.InfoText1D0.Str()}, {21015, r.InfoText1E0.Str()}, {21016, r.InfoText1F0.Str()}};
        std::ostringstream out;
        for (const auto& [id, value] : rows) {
            // Trailing colons and spaces are trimmed so that each label ends with exactly ": ".
            // For example, "Label :" becomes "Label: ".
            std::string label = kv::LangText(english, id);
            while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
            out << label << ": " << kv::BytesToTerminal(kv::StripText(value)) << "\n";
        }
        return out.str();
    }
};

// A repeated option keeps its last value. The value helper consumes the next argument and fails
// when the option is the last one.
int Cli::New(const std::vector<std::string>& args)
{
    std::string model, band, out;
    bool init = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& target) {
            if (i + 1 >= args.size()) return false;
            target = args[++i];
            return true;
        };
        if (a == "--model") { if (!value(model)) return Usage(kNewHelp, "--model needs a value"); }
        else if (a == "--band") { if (!value(band)) return Usage(kNewHelp, "--band needs a value"); }
        else if (a == "-o" || a == "--output") { if (!value(out)) return Usage(kNewHelp, "-o needs a file"); }
        else if (a == "--init") init = true;
        else return Usage(kNewHelp, "unknown option " + a);
    }
    if (model.empty() || band.empty() || out.empty()) return Usage(kNewHelp, "--model, --band and -o are required");
    // ModelCodeOf maps display names to codes; anything that maps to neither supported code is a
    // usage error.
    const std::string code = kv::ModelCodeOf(model);
    if (code != kv::kModelRV450M && code != kv::kModelRV450) return Usage(kNewHelp, "unknown model " + model);
    const auto bandCode = kv::ParseNumber(band);
    // The band must be a whole number with a band text. For example, "3.5" parses but differs from
    // its int cast 3, and an unknown code such as 15 gives "", so both are refused.
    const std::string bandText = bandCode && *bandCode == static_cast<int>(*bandCode)
                                     ? kv::BandTextOf(static_cast<int>(*bandCode)) : std::string();
    if (bandText.empty()) return Usage(kNewHelp, "unknown band code " + band);

    // The model and band limits must be set before the default document is built, because the
    // build reads them.
    ctx->Doc.Model.ModelCode = code;
    ctx->Doc.Model.BandText = bandText;
    kv::SetBandLimits(ctx->Doc.Model);
    // InitializeFlag is raised only for the build and then cleared, so later steps see the New
    // state.
    ctx->Doc.InitializeFlag = init;
    ctx->BuildDefaultDocument(init);
    ctx->Doc.InitializeFlag = false;
    // A problem during the build is reported through the prompt; nothing is saved and the exit
    // status is 1.
    if (prompt.errorShown) return kExitRefused;
    kv::DataFileEnv env = ctx->FileEnv();
    return kv::SaveDataFile(env, ctx->Doc, out) ? kExitOk : kExitRefused;
}

int Cli::Dump(const std::vector<std::string>& args)
{
    std::string path;
    bool json = false;
    // Any argument starting with "-" other than --json is refused. The first plain argument is the
    // file; a second one is a usage error.
    for (const auto& a : args) {
        if (a == "--json") json = true;
        else if (!a.empty() && a[0] == '-') return Usage(kDumpHelp, "unknown option " + a);
        else if (path.empty()) path = a;
        else return Usage(kDumpHelp, "only one file can be dumped");
    }
    if (path.empty()) return Usage(kDumpHelp, "no data file given");
    if (!Open(path)) return kExitRefused;
    const kv::RadioDataRec& rec = ctx->Doc.RadioDataTmp;
    // Both forms print RadioDataTmp, which Open filled with the record exactly as stored.
    std::cout << (json ? kv::DocumentToJson(rec) : kv::DocumentToText(ctx->Services(), ctx->Doc.Model, rec));
    return kExitOk;
}

int Cli::Convert(const std::vector<std::string>& args)
{
    if (args.size() != 2) return Usage(kConvertHelp, "convert needs an input and an output file");
    const std::string& in = args[0];
    const std::string& out = args[1];
    // Both extensions decide the direction; same-type pairs such as .dat to .dat are refused as
    // usage errors.
    const bool toJson = EndsWith(in, ".dat") && EndsWith(out, ".json");
    const bool toDat = EndsWith(in, ".json") && EndsWith(out, ".dat");
    if (!toJson && !toDat) return Usage(kConvertHelp, "convert goes from .dat to .json or from .json to .dat");

    if (toJson) {
        // The .dat side goes through Open, so the version tag check of the Open command applies
        // before any JSON is written.
        if (!Open(in)) return kExitRefused;
        const std::string text = kv::DocumentToJson(ctx->Doc.RadioDataTmp);
        if (!kv::RealFileSystem().WriteReplacing(out, kv::Bytes(text.begin(), text.end()))) {
            kv::ShowMessage(ctx->Services(), kv::kMsgFileError, kv::PromptButtons::Ok, kv::PromptIcon::Error);
            return kExitRefused;
        }
        return kExitOk;
    }

    // The JSON side is read raw and is not opened as a document. Each of the following checks
    // returns before WriteRecordFile, so a refused file leaves OUT untouched.
    const auto bytes = kv::RealFileSystem().Read(in);
    if (!bytes) {
        kv::ShowMessage(ctx->Services(), kv::kMsgFileError, kv::PromptButtons::Ok, kv::PromptIcon::Error);
        return kExitRefused;
    }
    kv::RadioDataRec rec;
    const auto parsed = kv::DocumentFromJson(std::string(bytes->begin(), bytes->end()), rec);
    if (!parsed.ok) {
        std::cerr << "kvcps-cli: " << in << ": " << parsed.field << ": " << parsed.error << "\n";
        return kExitRefused;
    }
    if (!kv::IsValidVersionTag(rec.FileTag.Str())) {
        std::cerr << "kvcps-cli: " << in << ": FileTag: not a version tag such as \"V200\"\n";
        return kExitRefused;
    }
    // FindUnsoundField names the first field that breaks the channel table rules stated in the
    // message.
    if (const auto field = kv::FindUnsoundField(rec)) {
        std::cerr << "kvcps-cli: " << in << ": " << *field
                  << ": ChCount must be 0..129 and each used entry's ChNum 1..129, used once\n";
        return kExitRefused;
    }
    if (!kv::WriteRecordFile(kv::RealFileSystem(), out, rec)) {
        kv::ShowMessage(ctx->Services(), kv::kMsgFileError, kv::PromptButtons::Ok, kv::PromptIcon::Error);
        return kExitRefused;
    }
    return kExitOk;
}


// The console's side of a radio session: progress on stderr, the password
// from the command line, the read saved when it completes.
class CliLinkUi : public kv::LinkUi {
public:
    // Drives a radio session from the console: there is no progress dialog, and the session's end
    // stops the Qt event loop that Link runs.
    explicit CliLinkUi(std::optional<std::string> password) : password_(std::move(password)) {}

    // No dialog to wait for, so the transfer starts at once.
    void OpenProgress(kv::LinkEngine& engine) override { engine.StartTransfer(); }
    void CloseProgress() override
    {
        if (shown_) std::cerr << "\n";
        shown_ = false;
    }
    // "\r" redraws the same line; shown_ records that a line is open, so a caption or
    // CloseProgress first ends it with a newline.
    void SetProgress(int percent) override
    {
        std::cerr << "\r" << caption_ << " " << percent << "%" << std::flush;
        shown_ = true;
    }
    std::string ProgressCaption() const override { return caption_; }
    void SetProgressCaption(const std::string& caption) override
    {
        caption_ = caption;
        if (shown_) std::cerr << "\n";
        std::cerr << caption_ << "\n";
        shown_ = false;
    }
    // Only the first request receives the command-line password, stripped. Later requests, or a
    // run without --password, leave the engine's value as it is.
    void AskPassword(std::string& password) override
    {
        if (password_ && !asked_) password = kv::StripText(*password_);
        asked_ = true;
    }
    void ReadSucceeded() override { readSucceeded = true; }
    void RadioInfoReady() override {}
    // The quit is queued with a zero timer rather than called directly. It takes effect once exec
    // runs, even when the session ends while exec is not yet running.
    void SessionEnded(bool success) override
    {
        ended = true;
        this->success = success;
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }

    bool readSucceeded = false;
    bool ended = false;
    bool success = false;
    // Public so that Link can set the localized caption before the session starts.
    std::string caption_ = "Progress";

private:
    std::optional<std::string> password_;
    bool asked_ = false;
    bool shown_ = false;
};

int Cli::Link(const std::string& command, const std::vector<std::string>& args)
{
    const char* help = command == "read" ? kReadHelp : command == "write" ? kWriteHelp : kInfoHelp;
    std::string port, out, file;
    std::optional<std::string> password;
    bool yes = false;
    bool verify = false;
    // Options are accepted only for the commands that use them; anything else, including a value
    // option with no value after it, is an unexpected argument. write takes the first plain
    // argument as its file.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--port" && hasValue) port = args[++i];
        else if (a == "--password" && hasValue && command != "info") password = args[++i];
        else if ((a == "-o" || a == "--output") && hasValue && command == "read") out = args[++i];
        else if (a == "--yes" && command != "info") yes = true;
        else if (a == "--verify" && command == "write") verify = true;
        else if (command == "write" && !a.empty() && a[0] != '-' && file.empty()) file = a;
        else return Usage(help, "unexpected argument " + a);
    }
    if (port.empty()) return Usage(help, "--port is required");
    if (command == "read" && out.empty()) return Usage(help, "-o FILE.dat is required");
    if (command == "write" && file.empty()) return Usage(help, "no data file given");

    kv::QtSerialPort serial(ctx->Paths.MySetup());
    // A number of 1 or more selects that port in the settings copy. Anything else, such as a path
    // or "0", is used as the device for the current port number.
    if (const auto number = kv::ParseInt16(port); number && *number >= 1) {
        ctx->Setup.comPort = *number;
    } else {
        serial.SetDeviceOverride(port, ctx->Setup.comPort);
    }
    // The confirmations are implied by the command; --yes answers the band question.
    prompt.acceptIds = {kv::kMsgConfirmRead, kv::kMsgConfirmWrite};
    if (yes) prompt.acceptIds.push_back(kv::kMsgBandDiffers);

    // The file is opened before the engine starts, so a refused file ends the command before the
    // radio is touched.
    if (command == "write" && !Open(file)) return kExitRefused;

    kv::QtOneShotTimer timer;
    CliLinkUi ui(password);
    // Text id 9027 is the read caption; write and info both use 9028.
    ui.caption_ = kv::LangText(ctx->Lang, 9026 + (command == "read" ? 1 : 2));
    kv::BackupStore backups = kv::UserBackups(*ctx);
    kv::SafeTransfer safe(*ctx, ui, backups);
    kv::LinkEngine engine(*ctx, serial, timer, safe);
    if (command == "read") engine.ReadFromRadio();
    else if (command == "write") engine.WriteToRadio();
    else engine.ReadRadioInfo();
    // The event loop runs only while the engine is active; a session that has already ended skips
    // it.
    if (engine.Active()) QCoreApplication::exec();
    // A session that never ended or ended in failure gives 1. For read, nothing is saved then.
    if (!ui.ended || !ui.success) return kExitRefused;
    // Only write accepts --verify. The read-back compare decides the status alone, and a verify
    // with no result counts as failure.
    if (verify) {
        safe.StartVerify(engine);
        if (engine.Active()) QCoreApplication::exec();
        return safe.LastVerify() && safe.LastVerify()->Outcome == kv::VerifyOutcome::Passed ? kExitOk : kExitRefused;
    }

    if (command == "read") {
        // The read is completed into ctx->Doc before SaveDataFile writes that document to OUT.
        engine.CompleteRead();
        kv::DataFileEnv env = ctx->FileEnv();
        return kv::SaveDataFile(env, ctx->Doc, out) ? kExitOk : kExitRefused;
    }
    if (command == "info") std::cout << RadioInfoText();
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv)
{
    // Drops the program name; the command is removed next so that each command parses only its own
    // options.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage(kMainHelp, "no command given");
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kMainHelp;
        return kExitOk;
    }
    // A null help means an unknown command. export-csv, import-csv and fleet-write are mapped
    // after this chain.
    const char* help = command == "new" ? kNewHelp : command == "dump" ? kDumpHelp
                     : command == "convert" ? kConvertHelp : command == "read" ? kReadHelp
                     : command == "write" ? kWriteHelp : command == "info" ? kInfoHelp
                     : command == "ports" ? kvcli::kPortsHelp : command == "doctor" ? kvcli::kDoctorHelp
                     : command == "diff" ? kvcli::kDiffHelp
                     : command == "batch" ? kvcli::kBatchHelp
                     : command == "backups" ? kvcli::kBackupsHelp : nullptr;
    if (command == "export-csv") help = kvcli::kExportCsvHelp;
    if (command == "import-csv") help = kvcli::kImportCsvHelp;
    if (command == "fleet-write") help = kvcli::kFleetWriteHelp;
    if (!help) return Usage(kMainHelp, "unknown command " + command);
    // Help and usage errors are handled before QCoreApplication and Cli exist, so they need no
    // settings and start no application.
    if (WantsHelp(args)) {
        std::cout << help;
        return kExitOk;
    }
    QCoreApplication app(argc, argv);
    Cli cli;
    if (command == "read" || command == "write" || command == "info") return cli.Link(command, args);
    if (command == "ports") return kvcli::PortsCommand(*cli.ctx, args);
    if (command == "doctor") return kvcli::DoctorCommand(*cli.ctx, args);
    if (command == "new") return cli.New(args);
    if (command == "diff") return kvcli::Diff(*cli.ctx, args);
    if (command == "batch") return kvcli::RunBatch(*cli.ctx, cli.prompt, args);
    if (command == "backups") return kvcli::RunBackups(*cli.ctx, args);
    if (command == "dump") return cli.Dump(args);
    if (command == "export-csv") return kvcli::ExportCsv(*cli.ctx, args);
    if (command == "import-csv") return kvcli::ImportCsv(*cli.ctx, args);
    if (command == "fleet-write") return kvcli::FleetWrite(*cli.ctx, args);
    // Every other known command returned above, so only convert reaches this line.
    return cli.Convert(args);
}
