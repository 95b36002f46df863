/*
 * Prints the automatic backups held in the user's backup store, either as a fixed-width table on
 * stdout or as a JSON array. RunBackups accepts only --json, gets the store for this context from
 * kv::UserBackups and prints its List in the order it returns. The private JsonString quotes each
 * text field for the JSON form. An empty list is not an error: the table form says so on stderr,
 * and both forms exit 0.
 */
#include "cli/BackupsCommand.h"

#include <iomanip>
#include <iostream>
#include <sstream>

#include "document/Bands.h"
#include "session/Backups.h"

namespace kvcli {

const char* const kBackupsHelp =
    "Usage: kvcps-cli backups [--json]\n"
    "\n"
    "Lists the automatic backups, newest first: every read from a radio and every\n"
    "document written to one is saved as a data file in\n"
    "$XDG_DATA_HOME/kvcps/backups (default ~/.local/share/kvcps/backups).\n"
    "Columns: date and time, model, band, kind (read or write), channels, file.\n"
    "Open a backup like any data file (kvcps-cli dump FILE, or File > Open).\n"
    "The newest 100 are kept; key Keep of section [Backups] in mysetup.ini\n"
    "changes the number (0 turns backups off).\n"
    "  --json   one JSON array of objects instead of the table\n";

namespace {

std::string JsonString(const std::string& s)
{
    std::ostringstream out;
    out << '"';
    for (const char c : s) {
        // The byte is compared unsigned so that UTF-8 continuation bytes, which may be negative as
        // char, are not taken for control bytes.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') out << '\\' << c;
        else if (u < 0x20) out << "\\u" << std::hex << std::setw(4) << std::setfill('0') << static_cast<int>(u) << std::dec;
        else out << c;
    }
    out << '"';
    return out.str();
}

}  // namespace

int RunBackups(const kv::AppContext& ctx, const std::vector<std::string>& args)
{
    bool json = false;
    // Any argument other than --json is a usage error with exit 2, including a file name or an
    // unknown option.
    for (const auto& a : args) {
        if (a == "--json") json = true;
        else {
            std::cerr << "kvcps-cli: unexpected argument " << a << "\n\n" << kBackupsHelp;
            return 2;
        }
    }
    const kv::BackupStore store = kv::UserBackups(ctx);
    const auto entries = store.List();
    if (json) {
        std::cout << "[";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const kv::BackupEntry& e = entries[i];
            // The separator is written before every object except the first, so there is never a
            // trailing comma. Each object starts on its own line, indented by one space.
            std::cout << (i ? ",\n " : "\n ") << "{\"date\": " << JsonString(e.DateTime)
                      << ", \"model\": " << JsonString(kv::ModelNameOf(e.ModelCode))
                      << ", \"band\": " << JsonString(kv::BandTextOf(e.BandCode))
                      << ", \"kind\": " << (e.Kind == kv::BackupKind::Read ? "\"read\"" : "\"write\"")
                      << ", \"channels\": " << e.Channels << ", \"file\": " << JsonString(e.Path) << "}";
        }
        // An empty list prints [] on one line; otherwise the closing bracket gets its own line.
        std::cout << (entries.empty() ? "]\n" : "\n]\n");
        return 0;
    }
    if (entries.empty()) {
        // The message goes to stderr, so stdout stays empty when there is nothing to list.
        std::cerr << "kvcps-cli: no backups in " << store.Folder() << "\n";
        return 0;
    }
    // The widths 21, 9, 16, 7 and 10 pad the header and every row alike. A longer value is not
    // cut; it pushes the following columns to the right.
    std::cout << std::left << std::setw(21) << "DATE" << std::setw(9) << "MODEL" << std::setw(16) << "BAND"
              << std::setw(7) << "KIND" << std::setw(10) << "CHANNELS" << "FILE\n";
    for (const kv::BackupEntry& e : entries)
        std::cout << std::setw(21) << e.DateTime << std::setw(9) << kv::ModelNameOf(e.ModelCode) << std::setw(16)
                  << kv::BandTextOf(e.BandCode) << std::setw(7) << (e.Kind == kv::BackupKind::Read ? "read" : "write")
                  << std::setw(10) << e.Channels << e.Path << "\n";
    return 0;
}

}  // namespace kvcli
