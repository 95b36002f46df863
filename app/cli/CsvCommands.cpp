/*
 * Runs the export-csv and import-csv commands. Both open a data file into ctx.Doc through Open.
 * Export turns the document's memory channels into CSV text and writes it. Import replaces or
 * merges channels from a CSV list and saves the document under -o. Usage errors print the matching
 * help and exit 2; file and content problems exit 1.
 */
#include "cli/CsvCommands.h"

#include <iostream>

#include "document/ChannelCsv.h"
#include "document/DataFile.h"

namespace kvcli {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;
// A channel list of 128 rows is a few kilobytes; anything near this is not one.
constexpr std::size_t kMaxListBytes = 16u << 20;

int Usage(const char* help, const std::string& problem)
{
    std::cerr << "kvcps-cli: " << problem << "\n\n" << help;
    return kExitUsage;
}

// Shows the generic file error message through the context's services and returns the refused
// status.
int FileError(kv::AppContext& ctx)
{
    kv::ShowMessage(ctx.Services(), kv::kMsgFileError, kv::PromptButtons::Ok, kv::PromptIcon::Error);
    return kExitRefused;
}

bool Open(kv::AppContext& ctx, const std::string& path)
{
    kv::DataFileEnv env = ctx.FileEnv();
    return kv::OpenDataFile(env, ctx.Doc, path);
}

}  // namespace

const char* const kExportCsvHelp =
    "Usage: kvcps-cli export-csv FILE.dat -o PLAN.csv\n"
    "\n"
    "Writes the memory channels of the data file as a channel list (CSV): the\n"
    "generic columns most radio programming tools read (Location, Name, Frequency,\n"
    "Duplex, Offset, Tone, ...) followed by columns of this program for every\n"
    "other channel setting, so that import-csv gives back the same channels.\n";

const char* const kImportCsvHelp =
    "Usage: kvcps-cli import-csv PLAN.csv --into FILE.dat -o OUT.dat [--merge]\n"
    "\n"
    "Stores the channels of a channel list (CSV, columns matched by their header\n"
    "names) into the document of FILE.dat and saves it as OUT.dat. Every value\n"
    "goes through the program's channel rules: frequencies are clamped into the\n"
    "band and snapped to the raster, names upper-cased and cut to five characters,\n"
    "unknown tones refused. What was corrected is reported on stderr, one line each.\n"
    "  --into FILE.dat  the data file whose document receives the channels\n"
    "  -o OUT.dat       the data file to write (may be FILE.dat itself)\n"
    "  --merge          the list's rows overwrite their channel numbers and the\n"
    "                   other channels stay; without it the list replaces every\n"
    "                   memory channel (the VFO entry is kept)\n"
    "A list that is not UTF-8 text, has no header with Location and Frequency,\n"
    "names a channel outside 1..128 or one channel twice is refused: nothing is written.\n";

int ExportCsv(kv::AppContext& ctx, const std::vector<std::string>& args)
{
    std::string in, out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // -o given last, without a value, falls through and is reported as unexpected; so is a
        // second file name.
        if ((a == "-o" || a == "--output") && i + 1 < args.size()) out = args[++i];
        else if (!a.empty() && a[0] != '-' && in.empty()) in = a;
        else return Usage(kExportCsvHelp, "unexpected argument " + a);
    }
    if (in.empty() || out.empty()) return Usage(kExportCsvHelp, "a data file and -o PLAN.csv are required");
    if (!Open(ctx, in)) return kExitRefused;
    const std::string text = kv::ChannelsToCsv(ctx.Doc.RadioData);
    // The CSV text is written as raw bytes. A failed write shows the file error message and exits
    // 1.
    if (!ctx.Files->WriteReplacing(out, kv::Bytes(text.begin(), text.end()))) return FileError(ctx);
    return kExitOk;
}

int ImportCsv(kv::AppContext& ctx, const std::vector<std::string>& args)
{
    std::string list, into, out;
    bool merge = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--into" && hasValue) into = args[++i];
        else if ((a == "-o" || a == "--output") && hasValue) out = args[++i];
        else if (a == "--merge") merge = true;
        else if (!a.empty() && a[0] != '-' && list.empty()) list = a;
        else return Usage(kImportCsvHelp, "unexpected argument " + a);
    }
    if (list.empty() || into.empty() || out.empty())
        return Usage(kImportCsvHelp, "a channel list, --into FILE.dat and -o OUT.dat are required");

    // Reading one byte past the limit tells an oversized file apart from one of exactly 16 MiB.
    const auto bytes = ctx.Files->Read(list, kMaxListBytes + 1);
    if (!bytes) return FileError(ctx);
    // The list is read before the data file is opened, so an unreadable list leaves ctx.Doc
    // untouched.
    if (!Open(ctx, into)) return kExitRefused;
    kv::CsvImport result;
    // A list over the limit is not parsed at all; it is reported as a list without a header.
    if (bytes->size() > kMaxListBytes) result.problem = kv::CsvProblem::NoHeader;
    else
        result = kv::ImportChannelsCsv(ctx.Doc.RadioData, kv::CsvImportEnv{ctx.Doc.Model, ctx.Lang},
                                       std::string(bytes->begin(), bytes->end()),
                                       merge ? kv::CsvMode::Merge : kv::CsvMode::Replace);
    // A refused list returns before the save, so OUT.dat is not written.
    if (!result.Ok()) {
        std::cerr << "kvcps-cli: " << list << ": " << kv::CsvProblemText(ctx.Lang, result) << "\n";
        return kExitRefused;
    }
    // Each correction made during the import gets its own stderr line, followed by one summary
    // line.
    for (const kv::CsvNote& note : result.notes)
        std::cerr << "kvcps-cli: " << list << ": " << kv::CsvNoteText(ctx.Lang, note) << "\n";
    std::cerr << "kvcps-cli: " << list << ": " << kv::CsvSummaryText(ctx.Lang, result) << "\n";
    kv::DataFileEnv env = ctx.FileEnv();
    // Unlike batch, -o may name the --into file itself.
    return kv::SaveDataFile(env, ctx.Doc, out) ? kExitOk : kExitRefused;
}

}  // namespace kvcli
