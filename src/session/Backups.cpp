/*
 * Keeps each radio record that was read or written as a packed data file in a per-user folder,
 * named by local time, model, band and kind. Save builds the name, adds a counter when the name is
 * taken, writes the record and then prunes. List and Prune share one folder scan that takes only
 * names matching the backup pattern and sorts them newest first. The folder comes from
 * XDG_DATA_HOME or HOME, and the number kept comes from the user's setup file.
 */
#include "session/Backups.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <system_error>

#include "document/Bands.h"
#include "document/Codecs.h"
#include "settings/SettingsFiles.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

// Date, time, then anything, the kind, and a counter for copies made within one second.
const std::regex& BackupNamePattern()
{
    // Group 1 is the date, groups 2 to 4 are the hour, minute and second, and group 5 is the kind.
    // The optional group 6 matches the counter Save adds on a name clash, so those copies are
    // listed and pruned too.
    static const std::regex pattern(R"(^(\d{4}-\d{2}-\d{2})_(\d{2})(\d{2})(\d{2})_.*_(read|write)(_\d+)?\.dat$)");
    return pattern;
}

// Letters, digits, '-' and '.' only, so the name is safe in every shell and file system.
std::string NamePart(const std::string& text)
{
    // Spaces are dropped and every other character outside the set becomes '-', so "A B/C" gives
    // "AB-C"; each byte of a multi-byte character becomes its own '-'.
    std::string out;
    for (const char c : text) {
        if (c == ' ') continue;
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        out += plain ? c : '-';
    }
    return out;
}

struct NamedBackup {
    std::string path;
    std::string dateTime;
    BackupKind kind;
    fs::file_time_type written;
};

std::vector<NamedBackup> BackupFiles(const std::string& folder)
{
    std::vector<NamedBackup> files;
    std::error_code ec;
    // A missing or unreadable folder gives an empty list, and an error part-way ends the scan with
    // the files found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        std::smatch m;
        if (!std::regex_match(name, m, BackupNamePattern())) continue;
        std::error_code timeError;
        // The date and time from the name are joined in the same "YYYY-MM-DD HH:MM:SS" form as
        // DateTimeText. If the modification time cannot be read, it is file_time_type::min(),
        // which only matters for ties.
        files.push_back(NamedBackup{it->path().string(), m[1].str() + " " + m[2].str() + ":" + m[3].str() + ":" + m[4].str(),
                                    m[5].str() == "read" ? BackupKind::Read : BackupKind::Write,
                                    fs::last_write_time(it->path(), timeError)});
    }
    // Newest first: by the time in the name, then by when the file was written.
    std::sort(files.begin(), files.end(), [](const NamedBackup& a, const NamedBackup& b) {
        // The fields are fixed-width and zero-padded, so string order equals time order; the path
        // breaks full ties so every scan gives the same order.
        if (a.dateTime != b.dateTime) return a.dateTime > b.dateTime;
        if (a.written != b.written) return a.written > b.written;
        return a.path > b.path;
    });
    return files;
}

}  // namespace

LocalDateTime CurrentLocalDateTime()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // If localtime returns null, the zeroed tm is used as it is. tm_year counts from 1900 and
    // tm_mon from 0, hence the offsets.
    if (const std::tm* t = std::localtime(&now)) local = *t;
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string DateTimeText(const LocalDateTime& t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
    return buf;
}

std::string BackupFolderFor(const char* xdgDataHome, const char* home)
{
    // A relative XDG_DATA_HOME is invalid and to be ignored.
    if (xdgDataHome && xdgDataHome[0] == '/') return JoinPath(JoinPath(xdgDataHome, "kvcps"), "backups");
    // HOME is the fallback only when it is set and non-empty; an empty result makes Save fail
    // without writing.
    if (home && home[0] != '\0') return JoinPath(home, ".local/share/kvcps/backups");
    return {};
}

std::string DefaultBackupFolder() { return BackupFolderFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

int BackupsKept(const std::string& mysetupPath)
{
    const auto keep = ReadProfileInt16(mysetupPath, "Backups", "Keep");
    // A missing or negative value gives kDefaultBackupsKept. 0 is kept as given, and Enabled then
    // reports false.
    return keep && *keep >= 0 ? *keep : kDefaultBackupsKept;
}

std::string BackupFileName(BackupKind kind, const std::string& modelCode, int bandCode, const LocalDateTime& when)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d%02d%02d", when.Year, when.Month, when.Day, when.Hour,
                  when.Minute, when.Second);
    // Fallbacks keep the name matching the backup pattern when a text is empty; for example, band
    // code 7 with no band text gives "band7".
    std::string model = NamePart(ModelNameOf(modelCode));
    if (model.empty()) model = "unknown";
    std::string band = NamePart(BandTextOf(bandCode));
    if (band.empty()) band = "band" + std::to_string(bandCode);
    return std::string(stamp) + "_" + model + "_" + band + (kind == BackupKind::Read ? "_read" : "_write") + ".dat";
}

BackupStore::BackupStore(FileSystem& fs, std::string folder, int keep)
    : fs_(fs), folder_(std::move(folder)), keep_(keep)
{
}

BackupResult BackupStore::Save(BackupKind kind, const RadioDataRec& rec, const LocalDateTime& when)
{
    // The name is built before the folder check, so a save with no folder still reports which file
    // it would have been.
    const std::string name = BackupFileName(kind, StripText(rec.Model.ModelCode.Str()), rec.Model.BandCode, when);
    std::string path = JoinPath(folder_, name);
    if (folder_.empty()) return BackupResult{false, name};
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return BackupResult{false, path};
    // Two copies within one second get a counter instead of replacing each other.
    for (int n = 2; fs_.Exists(path); ++n)
        path = JoinPath(folder_, name.substr(0, name.size() - 4) + "_" + std::to_string(n) + ".dat");
    // On a clash, "..._read.dat" becomes "..._read_2.dat", then "_3" and so on, with the
    // four-character ".dat" cut off first. Pruning follows only a successful write.
    if (!fs_.WriteReplacing(path, PackRecord(rec))) return BackupResult{false, path};
    Prune();
    return BackupResult{true, path};
}

std::vector<BackupEntry> BackupStore::List() const
{
    std::vector<BackupEntry> out;
    for (const NamedBackup& f : BackupFiles(folder_)) {
        const auto bytes = fs_.Read(f.path, kRadioDataRecSize);
        if (!bytes || bytes->size() < kRadioDataRecSize) continue;
        RadioDataRec rec;
        UnpackRecord(bytes->data(), bytes->size(), rec);
        BackupEntry e;
        e.Path = f.path;
        e.DateTime = f.dateTime;
        e.Kind = f.kind;
        e.ModelCode = StripText(rec.Model.ModelCode.Str());
        e.BandCode = rec.Model.BandCode;
        // ChCount comes from the file, so it is clamped to the channel array before indexing. Only
        // channel numbers from 1 up to below kVfoChannel are counted.
        const int count = std::clamp<int>(rec.ChCount, 0, kMaxChannelEntries);
        for (int i = 0; i < count; ++i) {
            const int n = rec.Channels[static_cast<std::size_t>(i)].ChNum;
            if (n >= 1 && n < kVfoChannel) ++e.Channels;
        }
        out.push_back(std::move(e));
    }
    return out;
}

BackupStore UserBackups(const AppContext& ctx)
{
    return BackupStore(*ctx.Files, DefaultBackupFolder(), BackupsKept(ctx.Paths.MySetup()));
}

void BackupStore::Prune()
{
    // The scan is newest first, so everything from index keep_ on is the oldest surplus; a
    // negative keep_ counts as 0.
    const auto files = BackupFiles(folder_);
    for (std::size_t i = static_cast<std::size_t>(std::max(keep_, 0)); i < files.size(); ++i) {
        std::error_code ec;
        fs::remove(files[i].path, ec);  // one that cannot go is tried again next time
    }
}

}  // namespace kv
