#pragma once
// The settings files of an installation: mysetup.ini (language and serial
// port choices, in the root folder), Setting.ini (the radio capability flags)
// and BatchFun.ini (the batch editor's item selection), both beside the program.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "settings/Language.h"

namespace kv {

constexpr std::string_view kSetupSection = "language";
constexpr std::string_view kSettingFileName = "Setting.ini";
constexpr std::string_view kBatchFunFileName = "BatchFun.ini";
constexpr std::size_t kCapabilityFlagCount = 4;
constexpr std::size_t kBatchItemCount = 21;

using CapabilityFlags = std::array<std::uint8_t, kCapabilityFlagCount>;
using BatchItemFlags = std::array<std::uint8_t, kBatchItemCount>;

struct SetupSettings {
    bool IsFirstRun = false;
    int comPort = 1;
    int Handshaking = 0;
    int StopBit = 1;
    int CurrentLanguage = 1;
};

// The installation root: the application folder without its last component.
std::string RootFolder(const std::string& appFolder);
std::string MySetupPath(const std::string& rootFolder);      // <root>/language/mysetup.ini
std::string VersionIniPath(const std::string& rootFolder);   // <root>/Version.ini

// Integer text as a 16-bit number; nothing for other texts or values out of range.
std::optional<std::int16_t> ParseInt16(std::string_view text);
// A 16-bit integer value of an initialisation file (511 characters, stripped);
// nothing when the key is missing or not such a number.
std::optional<std::int16_t> ReadProfileInt16(const FileSystem& fs, const std::string& path,
                                             std::string_view section, std::string_view key);
std::optional<std::int16_t> ReadProfileInt16(const std::string& path, std::string_view section,
                                             std::string_view key);

// Reads the five keys of section "language". A key that is missing or not a
// number keeps the value set before; the names of those keys are returned.
std::vector<std::string> ReadSetupSettings(const FileSystem& fs, const std::string& mysetupPath,
                                           SetupSettings& setup);
bool WriteSetupInt(FileSystem& fs, const std::string& mysetupPath, std::string_view key, int value);
// Writes all five keys.
bool WriteSetupSettings(FileSystem& fs, const std::string& mysetupPath, const SetupSettings& setup);

// 1 selects english.ini, 2 chinese.ini; any other number is kept while the
// file name stays as it was.
void SetLanguageNumber(Language& language, int number);

enum class SettingsWrites { Write, None };

// The mysetup.ini steps of start-up. Reads the settings; on the first run
// writes IsFirstRun=0 and keeps the language chosen from the locale, otherwise
// takes CurrentLanguage; then writes comPort and CurrentLanguage back. Keys that
// were missing or not numbers are written with the values kept, so a damaged
// or missing file is whole again afterwards. Write failures are ignored.
// SettingsWrites::None makes the same choices and writes nothing (the command
// line must leave the first run and the language to the GUI).
void LoadSetupAtStartup(FileSystem& fs, const std::string& mysetupPath, SetupSettings& setup, Language& language,
                        SettingsWrites writes = SettingsWrites::Write);

// Reads Setting.ini and BatchFun.ini, each with its own default when it is
// missing, short or unreadable: capability flags all 0, batch items all 1.
// False when either file fell back.
bool LoadFlagFiles(const FileSystem& fs, const std::string& appFolder, CapabilityFlags& capabilities,
                   BatchItemFlags& batchItems);
bool SaveCapabilityFlags(FileSystem& fs, const std::string& appFolder, const CapabilityFlags& capabilities);
bool SaveBatchItemFlags(FileSystem& fs, const std::string& appFolder, const BatchItemFlags& batchItems);

// The capability flags are sticky: flag i, while 0, takes bit (3 - i) of the
// capability byte a radio reports; a flag that is set stays set.
void MergeCapabilityBits(CapabilityFlags& flags, std::uint8_t radioByte);

}  // namespace kv
