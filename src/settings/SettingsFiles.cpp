/*
 * Reads and writes the installation's settings. mysetup.ini keys go through the profile reader and
 * writer, while Setting.ini and BatchFun.ini are raw byte arrays of fixed length.
 * ReadSetupSettings collects the names of keys it could not use, and LoadSetupAtStartup uses that
 * list to decide which keys to repair. MergeCapabilityBits updates the same flag array that
 * LoadFlagFiles fills and SaveCapabilityFlags writes.
 */
#include "settings/SettingsFiles.h"

#include <charconv>

#include "platform/IniFile.h"
#include "platform/PlainText.h"

namespace kv {

namespace {

std::string SetupText(const FileSystem& fs, const std::string& path, std::string_view key)
{
    // Values are trimmed of blanks, so " true " and "true" read alike.
    return std::string(TrimBlanks(ReadProfileText(fs, path, kSetupSection, key, {}, kSetupTextMaxChars)));
}

// "0" is false and any other number true; the words True and False are taken as well.
std::optional<bool> ParseBool(std::string_view text)
{
    // Numbers are tried first, so "1", "-1" and "+5" are all true; the words match regardless of
    // case.
    if (const auto n = ParseInt16(text)) return *n != 0;
    if (SameTextNoCase(text, "true")) return true;
    if (SameTextNoCase(text, "false")) return false;
    return std::nullopt;
}

template <std::size_t N>
bool ReadFlags(const FileSystem& fs, const std::string& path, std::array<std::uint8_t, N>& flags)
{
    const auto bytes = fs.Read(path, N);
    // A file shorter than N bytes leaves flags untouched and reports false; only the first N bytes
    // are copied.
    if (!bytes || bytes->size() < N) return false;
    for (std::size_t i = 0; i < N; ++i) flags[i] = (*bytes)[i];
    return true;
}

template <std::size_t N>
bool WriteFlags(FileSystem& fs, const std::string& path, const std::array<std::uint8_t, N>& flags)
{
    return fs.WriteReplacing(path, Bytes(flags.begin(), flags.end()));
}

}  // namespace

std::string RootFolder(const std::string& appFolder)
{
    std::string folder = appFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return ParentFolder(folder);
}

std::string MySetupPath(const std::string& rootFolder)
{
    return JoinPath(JoinPath(rootFolder, "language"), "mysetup.ini");
}

std::string VersionIniPath(const std::string& rootFolder) { return JoinPath(rootFolder, "Version.ini"); }

std::optional<std::int16_t> ParseInt16(std::string_view text)
{
    text = TrimBlanks(text);
    // from_chars rejects a leading '+', so it is removed here; a second sign as in "+-3" is
    // refused rather than read as negative.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int16_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters ("12a") or a value outside -32768..32767 give nothing.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::int16_t> ReadProfileInt16(const FileSystem& fs, const std::string& path,
                                             std::string_view section, std::string_view key)
{
    return ParseInt16(ReadProfileText(fs, path, section, key, {}, kSetupTextMaxChars));
}

std::optional<std::int16_t> ReadProfileInt16(const std::string& path, std::string_view section,
                                             std::string_view key)
{
    return ReadProfileInt16(RealFileSystem(), path, section, key);
}

std::vector<std::string> ReadSetupSettings(const FileSystem& fs, const std::string& mysetupPath,
                                           SetupSettings& setup)
{
    std::vector<std::string> bad;
    if (const auto v = ParseBool(SetupText(fs, mysetupPath, "IsFirstRun")))
        setup.IsFirstRun = *v;
    else
        bad.emplace_back("IsFirstRun");
    // Each integer key is parsed as 16-bit, so a stored value beyond that range counts as bad and
    // the target keeps its previous value.
    const auto readInt = [&](std::string_view key, int& target) {
        if (const auto v = ReadProfileInt16(fs, mysetupPath, kSetupSection, key))
            target = *v;
        else
            bad.emplace_back(key);
    };
    readInt("comPort", setup.comPort);
    readInt("Handshaking", setup.Handshaking);
    readInt("StopBit", setup.StopBit);
    readInt("CurrentLanguage", setup.CurrentLanguage);
    // Names come back in read order; an empty list means every key was usable.
    return bad;
}

bool WriteSetupInt(FileSystem& fs, const std::string& mysetupPath, std::string_view key, int value)
{
    return WriteProfileText(fs, mysetupPath, kSetupSection, key, std::to_string(value));
}

bool WriteSetupSettings(FileSystem& fs, const std::string& mysetupPath, const SetupSettings& setup)
{
    // ok is placed after each call so a failed write does not skip the remaining keys.
    bool ok = WriteProfileText(fs, mysetupPath, kSetupSection, "IsFirstRun", setup.IsFirstRun ? "1" : "0");
    ok = WriteSetupInt(fs, mysetupPath, "comPort", setup.comPort) && ok;
    ok = WriteSetupInt(fs, mysetupPath, "Handshaking", setup.Handshaking) && ok;
    ok = WriteSetupInt(fs, mysetupPath, "StopBit", setup.StopBit) && ok;
    ok = WriteSetupInt(fs, mysetupPath, "CurrentLanguage", setup.CurrentLanguage) && ok;
    return ok;
}

void SetLanguageNumber(Language& language, int number)
{
    language.Number = number;
    if (number == kEnglish) language.FileName = "english.ini";
    if (number == kChinese) language.FileName = "chinese.ini";
}

void LoadSetupAtStartup(FileSystem& fs, const std::string& mysetupPath, SetupSettings& setup, Language& language,
                        SettingsWrites writes)
{
    // The caller's language number, from the locale, is the default for CurrentLanguage and is
    // also the language kept on a first run.
    const int localeLanguage = language.Number;
    setup.CurrentLanguage = localeLanguage;
    const std::vector<std::string> bad = ReadSetupSettings(fs, mysetupPath, setup);
    const auto wasBad = [&](std::string_view key) {
        for (const auto& k : bad)
            if (k == key) return true;
        return false;
    };
    const bool write = writes == SettingsWrites::Write;
    const auto writeInt = [&](std::string_view key, int value) {
        if (write) WriteSetupInt(fs, mysetupPath, key, value);
    };

    if (setup.IsFirstRun) {
        setup.IsFirstRun = false;
        writeInt("IsFirstRun", 0);
        // On a first run the stored CurrentLanguage is discarded and language is left untouched.
        setup.CurrentLanguage = localeLanguage;
    } else {
        // Here IsFirstRun was unusable and kept a false value; it is written back as 0.
        if (wasBad("IsFirstRun")) writeInt("IsFirstRun", 0);
        // A missing CurrentLanguage leaves the locale's choice (set before reading).
        SetLanguageNumber(language, setup.CurrentLanguage);
    }
    // Handshaking and StopBit are written only when they were bad; comPort and CurrentLanguage are
    // written back every time.
    if (wasBad("Handshaking")) writeInt("Handshaking", setup.Handshaking);
    if (wasBad("StopBit")) writeInt("StopBit", setup.StopBit);
    writeInt("comPort", setup.comPort);
    writeInt("CurrentLanguage", setup.CurrentLanguage);
}

bool LoadFlagFiles(const FileSystem& fs, const std::string& appFolder, CapabilityFlags& capabilities,
                   BatchItemFlags& batchItems)
{
    // One file's failure must not reset the other's flags: the next exit
    // would write the defaults back over a capability the radio reported.
    const bool capsRead = ReadFlags(fs, JoinPath(appFolder, std::string(kSettingFileName)), capabilities);
    if (!capsRead) capabilities.fill(0);
    const bool batchRead = ReadFlags(fs, JoinPath(appFolder, std::string(kBatchFunFileName)), batchItems);
    if (!batchRead) batchItems.fill(1);
    return capsRead && batchRead;
}

bool SaveCapabilityFlags(FileSystem& fs, const std::string& appFolder, const CapabilityFlags& capabilities)
{
    return WriteFlags(fs, JoinPath(appFolder, std::string(kSettingFileName)), capabilities);
}

bool SaveBatchItemFlags(FileSystem& fs, const std::string& appFolder, const BatchItemFlags& batchItems)
{
    return WriteFlags(fs, JoinPath(appFolder, std::string(kBatchFunFileName)), batchItems);
}

void MergeCapabilityBits(CapabilityFlags& flags, std::uint8_t radioByte)
{
    // Example: with flags {0,1,0,0} and radio byte 0b1010, flag 0 takes bit 3 (1), flag 1 stays 1,
    // flag 2 takes bit 1 (1), flag 3 takes bit 0 (0), giving {1,1,1,0}. Bits above 3 are ignored.
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i] == 0) flags[i] = (radioByte >> (3 - i)) & 1;
}

}  // namespace kv
