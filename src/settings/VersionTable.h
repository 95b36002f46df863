#pragma once
// The table of installed program versions (Version.ini in the root folder):
// which software version handles which radio firmware or data file tag, the
// version question, and the hand-over to another installed version.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/ProcessControl.h"
#include "settings/Language.h"
#include "settings/Services.h"

namespace kv {

struct VersionTable {
    std::string CurrentVersion;
    std::vector<std::string> SoftVersions;
    struct Entry {
        std::string Soft, Second;   // software version; firmware version or file tag it handles
    };
    std::vector<Entry> Firm;

    bool Pairs(std::string_view soft, std::string_view second) const;
    // The software version of the first entry handling second.
    std::optional<std::string> HandlerOf(std::string_view second) const;
};

// What the installation ships: V200 handling its own files and firmware 0595.
VersionTable ShippedVersionTable();
// A missing file gives the shipped table; missing or non-numeric counts give no entries.
VersionTable LoadVersionTable(const FileSystem& fs, const std::string& versionIniPath);

// "V200" is shown as "V2.00".
std::string VersionDisplay(std::string_view tag);

constexpr int kVersionOfRadio = 0;   // the other version is a radio's firmware
constexpr int kVersionOfFile = 1;    // the other version is a data file's tag
// The text of the version question (the caller asks it with Yes/No).
std::string VersionMessage(const Language& language, std::string_view own, std::string_view other, int kind);

enum class HandOver { Started, NoHandler, Cancelled, NotStarted };

// Hands over to the installed version that handles other: runs beforeLeaving
// (the question about a modified document and the settings a normal exit
// writes; false keeps this program running), closes the port, starts
// <root>/<version>/<programName> and ends this process. Without a handling
// version shows message 9063; when the program cannot be started leaves the
// reporting to the caller.
HandOver SwitchToVersion(const CoreServices& s, const VersionTable& table, const std::string& rootFolder,
                         const std::string& programName, std::string_view other, ProcessControl& process,
                         const std::function<void()>& closePort, const std::function<bool()>& beforeLeaving);

}  // namespace kv
