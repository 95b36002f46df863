#include "settings/VersionTable.h"

#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "settings/SettingsFiles.h"

namespace kv {

namespace {

std::string_view Left(std::string_view s, std::size_t n) { return s.substr(0, n); }
std::string_view Right(std::string_view s, std::size_t n) { return s.size() > n ? s.substr(s.size() - n) : s; }

int Count(const std::string& path, std::string_view key)
{
    const auto n = ReadProfileInt16(path, "Version", key);
    return n && *n > 0 ? *n : 0;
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

VersionTable LoadVersionTable(const std::string& versionIniPath)
{
    if (!RealFileSystem().Exists(versionIniPath)) return ShippedVersionTable();
    const auto text = [&](std::string_view section, const std::string& key) {
        return ReadProfileText(versionIniPath, section, key, {}, kSetupTextMaxChars);
    };
    VersionTable t;
    t.CurrentVersion = Left(text("Version", "CurrentVersion"), 4);
    const int softCount = Count(versionIniPath, "SoftVersionCount");
    const int firmCount = Count(versionIniPath, "FirmVersionCount");
    for (int i = 0; i < softCount; ++i) t.SoftVersions.push_back(text("Soft", "Version" + std::to_string(i)));
    for (int j = 0; j < firmCount; ++j) {
        const std::string value = text("Firm", "Firm" + std::to_string(j));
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

bool SwitchToVersion(const CoreServices& s, const VersionTable& table, const std::string& rootFolder,
                     const std::string& programName, std::string_view other, ProcessControl& process,
                     const std::function<void()>& closePort)
{
    const auto soft = table.HandlerOf(other);
    if (!soft) {
        ShowMessage(s, 9063);
        return false;
    }
    if (closePort) closePort();
    // The decimal separator is never changed on this platform, so there is
    // nothing to restore before leaving.
    if (!process.StartProgram(JoinPath(JoinPath(rootFolder, *soft), programName), {})) return false;
    process.ExitNow();
    return true;
}

}  // namespace kv
