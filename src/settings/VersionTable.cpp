#include "settings/VersionTable.h"

#include <algorithm>
#include <map>

#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "settings/SettingsFiles.h"

namespace kv {

namespace {

std::string_view Left(std::string_view s, std::size_t n) { return s.substr(0, n); }
std::string_view Right(std::string_view s, std::size_t n) { return s.size() > n ? s.substr(s.size() - n) : s; }

using Section = std::map<std::string, std::string>;

std::string ValueIn(const Section& section, const std::string& lowerKey)
{
    const auto it = section.find(lowerKey);
    return it == section.end() ? std::string() : it->second;
}

// The count of entries "<prefix>0".."<prefix>n-1" to read: the stated count,
// but no further than the highest entry the section holds, so a huge count
// over a small file gives no list of empty entries.
int EntryCount(const Section& version, const std::string& countKey, const Section& entries,
               const std::string& lowerPrefix)
{
    const auto n = ParseInt16(ValueIn(version, countKey));
    if (!n || *n <= 0) return 0;
    int present = 0;
    for (const auto& [key, value] : entries) {
        if (key.rfind(lowerPrefix, 0) != 0) continue;
        const std::string digits = key.substr(lowerPrefix.size());
        const auto index = ParseInt16(digits);
        if (index && *index >= 0 && std::to_string(*index) == digits) present = std::max(present, *index + 1);
    }
    return std::min<int>(*n, present);
}

}  // namespace

bool VersionTable::Pairs(std::string_view soft, std::string_view second) const
{
    for (const auto& e : Firm)
        if (e.Soft == soft && e.Second == second) return true;
    return false;
}

std::optional<std::string> VersionTable::HandlerOf(std::string_view second) const
{
    for (const auto& e : Firm)
        if (e.Second == second) return e.Soft;
    return std::nullopt;
}

VersionTable ShippedVersionTable()
{
    VersionTable t;
    t.CurrentVersion = "V200";
    t.SoftVersions = {"V200"};
    t.Firm = {{"V200", "V200"}, {"V200", "0595"}};
    return t;
}

VersionTable LoadVersionTable(const FileSystem& fs, const std::string& versionIniPath)
{
    if (!fs.Exists(versionIniPath)) return ShippedVersionTable();
    // Read and parsed once: the entries are many lookups in one file.
    const auto bytes = fs.Read(versionIniPath);
    const std::string content = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    const Section version = ProfileSectionOf(content, "Version");
    const Section soft = ProfileSectionOf(content, "Soft");
    const Section firm = ProfileSectionOf(content, "Firm");

    VersionTable t;
    t.CurrentVersion = Left(ValueIn(version, "currentversion"), 4);
    const int softCount = EntryCount(version, "softversioncount", soft, "version");
    const int firmCount = EntryCount(version, "firmversioncount", firm, "firm");
    for (int i = 0; i < softCount; ++i) t.SoftVersions.push_back(ValueIn(soft, "version" + std::to_string(i)));
    for (int j = 0; j < firmCount; ++j) {
        const std::string value = ValueIn(firm, "firm" + std::to_string(j));
        t.Firm.push_back({std::string(Left(value, 4)), std::string(Right(value, 4))});
    }
    return t;
}

std::string VersionDisplay(std::string_view tag)
{
    return std::string(Left(tag, 2)) + "." + std::string(Right(tag, 2));
}

std::string VersionMessage(const Language& language, std::string_view own, std::string_view other, int kind)
{
    return LangText(language, 9062) + "\r\n" + LangText(language, kind == kVersionOfRadio ? 9060 : 9064) + " " +
           VersionDisplay(other) + "\r\n" + LangText(language, 9061) + " " + VersionDisplay(own);
}

HandOver SwitchToVersion(const CoreServices& s, const VersionTable& table, const std::string& rootFolder,
                         const std::string& programName, std::string_view other, ProcessControl& process,
                         const std::function<void()>& closePort, const std::function<bool()>& beforeLeaving)
{
    const auto soft = table.HandlerOf(other);
    if (!soft) {
        ShowMessage(s, 9063);
        return HandOver::NoHandler;
    }
    // Ending the process at once would lose a modified document and the
    // settings a normal exit writes.
    if (beforeLeaving && !beforeLeaving()) return HandOver::Cancelled;
    if (closePort) closePort();
    // The decimal separator is never changed on this platform, so there is
    // nothing to restore before leaving.
    if (!process.StartProgram(JoinPath(JoinPath(rootFolder, *soft), programName), {})) return HandOver::NotStarted;
    process.ExitNow();
    return HandOver::Started;
}

}  // namespace kv
