/*
 * Tests the settings layer on files in a fresh temporary folder for each case. Version.ini becomes
 * a table of program versions and firmware tags, and that table decides whether and how the
 * program hands over to another installed version through a fake process controller. mysetup.ini
 * is read key by key, keeping earlier values for keys that are missing or bad, and startup chooses
 * the language from it or from the locale. The binary flag files Setting.ini and BatchFun.ini each
 * fall back to their own defaults. Every writer leaves the old file intact when a file operation
 * fails.
 */
#include "settings/SettingsFiles.h"

#include <gtest/gtest.h>

#include "settings/Habits.h"
#include "settings/VersionTable.h"
#include "unit/FaultyFileOps.h"
#include "unit/TestSupport.h"

namespace {

using kv::BatchItemFlags;
using kv::CapabilityFlags;

// ---------------------------------------------------------------- version table

TEST(VersionTable, LoadsEntriesInFileOrder)
{
    kvtest::TempDir dir;
    // Values are trimmed of spaces, and SoftVersionCount=2 keeps Version2 out of the list. Each
    // Firm entry joins a program version with a tag, so V2000595 pairs V200 with 0595.
    dir.Write("Version.ini",
              "[Version]\r\nCurrentVersion= V210 \r\nSoftVersionCount=2\r\nFirmVersionCount=3\r\n"
              "[Soft]\r\nVersion0=V200\r\nVersion1=V210\r\nVersion2=ignored\r\n"
              "[Firm]\r\nFirm0=V2000595\r\nFirm1=V2100595\r\nFirm2=V210V210\r\n");
    const auto t = kv::LoadVersionTable(kv::RealFileSystem(), dir.File("Version.ini"));
    EXPECT_EQ(t.CurrentVersion, "V210");
    EXPECT_EQ(t.SoftVersions, (std::vector<std::string>{"V200", "V210"}));
    ASSERT_EQ(t.Firm.size(), 3u);

    EXPECT_TRUE(t.Pairs("V200", "0595"));
    EXPECT_TRUE(t.Pairs("V210", "V210"));
    EXPECT_FALSE(t.Pairs("V200", "V200"));   // no entry pairs V200 with its own files here
    EXPECT_FALSE(t.Pairs("V200", "V210"));
    // Both Firm0 and Firm1 carry tag 0595; HandlerOf returns the version of the first of them.
    EXPECT_EQ(t.HandlerOf("0595"), "V200");  // the first handling entry wins
    EXPECT_EQ(t.HandlerOf("V210"), "V210");
    EXPECT_EQ(t.HandlerOf("V300"), std::nullopt);
}

TEST(VersionTable, MissingFileActsAsShippedButBadCountsGiveNoEntries)
{
    kvtest::TempDir dir;
    // With no file at all, the shipped table is used: current version V200, one soft version, and
    // two Firm entries pairing V200 with V200 and with 0595.
    const auto shipped = kv::LoadVersionTable(kv::RealFileSystem(), dir.File("Version.ini"));
    EXPECT_EQ(shipped.CurrentVersion, "V200");
    EXPECT_EQ(shipped.SoftVersions, std::vector<std::string>{"V200"});
    EXPECT_TRUE(shipped.Pairs("V200", "V200"));
    EXPECT_TRUE(shipped.Pairs("V200", "0595"));
    EXPECT_EQ(shipped.Firm.size(), 2u);

    // A file that exists is never replaced by the shipped table. A non-numeric SoftVersionCount
    // and an absent FirmVersionCount leave both lists empty, even though Firm0 is present.
    dir.Write("Version.ini", "[Version]\nCurrentVersion=V200\nSoftVersionCount=x\n[Firm]\nFirm0=V200V200\n");
    const auto t = kv::LoadVersionTable(kv::RealFileSystem(), dir.File("Version.ini"));
    EXPECT_TRUE(t.SoftVersions.empty());
    EXPECT_TRUE(t.Firm.empty());
    EXPECT_FALSE(t.Pairs("V200", "V200"));
}

TEST(VersionTable, CountsStopAtTheLastEntryPresent)
{
    // Each count is capped at the highest index actually present. A missing index inside that
    // range becomes an empty string. Only plain decimal indexes count as entries, so Version01,
    // Version-1 and Version are skipped. FirmVersionCount=30000 still yields the single Firm0.
    const struct {
        const char* name;
        std::string soft;
        std::vector<std::string> expected;
    } cases[] = {
        {"huge count, two entries", "SoftVersionCount=32767\n[Soft]\nVersion0=V200\nVersion1=V210\n", {"V200", "V210"}},
        {"a gap stays an empty entry", "SoftVersionCount=3\n[Soft]\nVersion0=V200\nVersion2=V300\n",
         {"V200", "", "V300"}},
        {"count below the entries", "SoftVersionCount=1\n[Soft]\nVersion0=V200\nVersion1=V210\n", {"V200"}},
        {"other spellings are no entries", "SoftVersionCount=9\n[Soft]\nVersion01=V201\nVersion-1=V2\nVersion=V\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TempDir dir;
        dir.Write("Version.ini", "[Version]\nCurrentVersion=V200\nFirmVersionCount=30000\n" + c.soft +
                                     "[Firm]\nFirm0=V200V200\n");
        const auto t = kv::LoadVersionTable(kv::RealFileSystem(), dir.File("Version.ini"));
        EXPECT_EQ(t.SoftVersions, c.expected);
        ASSERT_EQ(t.Firm.size(), 1u);
        EXPECT_TRUE(t.Pairs("V200", "V200"));
    }
}

TEST(VersionTable, MessageComposesTextsAndDisplayForms)
{
    kvtest::TempDir dir;
    kv::Language language;
    language.AppFolder = dir.Path();
    // With this language file, the question comes from 9062, the radio label from 9060, the file
    // label from 9064 and the program label from 9061, as the expected texts below show.
    dir.Write("language/english.ini",
              "[Msg]\n9060=Radio version:\n9061=Program version:\n9062=Switch?\n9064=File version:\n");
    // A dot goes after the first digit: V200 becomes V2.00, and the radio's tag 0595 becomes
    // 05.95.
    EXPECT_EQ(kv::VersionDisplay("V200"), "V2.00");
    EXPECT_EQ(kv::VersionMessage(language, "V200", "0595", kv::kVersionOfRadio),
              "Switch?\r\nRadio version: 05.95\r\nProgram version: V2.00");
    EXPECT_EQ(kv::VersionMessage(language, "V200", "V210", kv::kVersionOfFile),
              "Switch?\r\nFile version: V2.10\r\nProgram version: V2.00");
}

// Records each start request and runs the hooks, so the test can interleave starts and exits with
// its own close and ask steps. ExitNow only counts instead of ending the process.
class FakeProcess : public kv::ProcessControl {
public:
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override
    {
        started.push_back(program);
        startArgs = args;
        if (onStart) onStart(program);
        return startWorks;
    }
    void ExitNow() override
    {
        ++exits;
        if (onExit) onExit();
    }
    std::function<void(const std::string&)> onStart;
    std::function<void()> onExit;

    bool startWorks = true;
    std::vector<std::string> started;
    // Starts as "unset" so the test can tell an empty argument list was really passed.
    std::vector<std::string> startArgs{"unset"};
    int exits = 0;
};

TEST(SwitchToVersion, AsksBeforeLeavingAndHandsOverOnlyWhenAVersionHandlesTheTag)
{
    kv::VersionTable table = kv::ShippedVersionTable();
    // Adds a second version, V210, that handles tag 0600.
    table.Firm.push_back({"V210", "0600"});
    using H = kv::HandOver;
    const struct {
        const char* name;
        const char* other;
        bool leave, startWorks;
        H result;
        std::vector<int> messages;
        std::vector<std::string> steps;
    } cases[] = {
        {"no handler", "0700", true, true, H::NoHandler, {9063}, {}},
        {"user stays", "0600", false, true, H::Cancelled, {}, {"ask"}},
        {"start fails", "0600", true, false, H::NotStarted, {}, {"ask", "close", "start /opt/kv/V210/kvcps"}},
        {"handed over", "0600", true, true, H::Started, {}, {"ask", "close", "start /opt/kv/V210/kvcps", "exit"}},
        {"own firmware", "0595", true, true, H::Started, {}, {"ask", "close", "start /opt/kv/V200/kvcps", "exit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TestServices services;
        FakeProcess process;
        process.startWorks = c.startWorks;
        std::vector<std::string> steps;
        process.onStart = [&](const std::string& program) { steps.push_back("start " + program); };
        process.onExit = [&] { steps.push_back("exit"); };
        const auto result = kv::SwitchToVersion(
            services.Services(), table, "/opt/kv", "kvcps", c.other, process, [&] { steps.push_back("close"); },
            [&] {
                steps.push_back("ask");
                return c.leave;
            });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(services.prompt.ids, c.messages);
        EXPECT_EQ(steps, c.steps);
        // Whenever a program is started, it gets no command-line arguments.
        if (!process.started.empty()) {
            EXPECT_TRUE(process.startArgs.empty());
        }
    }
}

// ---------------------------------------------------------------- mysetup.ini

TEST(MySetup, ReadKeepsEarlierValuesForMissingOrBadKeys)
{
    kvtest::TempDir dir;
    // comPort's surrounding spaces are trimmed. "two" is not a number and 70000 is rejected, so
    // both keep their earlier values and are named in the result. CurrentLanguage, being absent,
    // is named too. IsFirstRun=0 is accepted.
    dir.Write("mysetup.ini", "[Language]\nIsFirstRun=0\ncomPort= 3 \nHandshaking=two\nStopBit=70000\n");
    kv::SetupSettings s;
    s.IsFirstRun = true;
    s.Handshaking = 2;
    s.StopBit = 2;
    s.CurrentLanguage = 2;
    const auto bad = kv::ReadSetupSettings(kv::RealFileSystem(), dir.File("mysetup.ini"), s);
    EXPECT_EQ(bad, (std::vector<std::string>{"Handshaking", "StopBit", "CurrentLanguage"}));
    EXPECT_FALSE(s.IsFirstRun);
    EXPECT_EQ(s.comPort, 3);
    EXPECT_EQ(s.Handshaking, 2);
    EXPECT_EQ(s.StopBit, 2);
    EXPECT_EQ(s.CurrentLanguage, 2);

    // Field order is IsFirstRun, comPort, Handshaking, StopBit, CurrentLanguage, as the read-back
    // checks confirm. The round trip reports no bad keys.
    const kv::SetupSettings written{true, 4, 1, 2, 1};
    ASSERT_TRUE(kv::WriteSetupSettings(kv::RealFileSystem(), dir.File("mysetup.ini"), written));
    kv::SetupSettings back;
    EXPECT_TRUE(kv::ReadSetupSettings(kv::RealFileSystem(), dir.File("mysetup.ini"), back).empty());
    EXPECT_TRUE(back.IsFirstRun);
    EXPECT_EQ(back.comPort, 4);
    EXPECT_EQ(back.Handshaking, 1);
    EXPECT_EQ(back.StopBit, 2);
    EXPECT_EQ(back.CurrentLanguage, 1);
}

// A language as the locale would choose it, set by number only.
kv::Language LocaleLanguage(int number)
{
    kv::Language l;
    kv::SetLanguageNumber(l, number);
    return l;
}

// On a first run the locale's language wins over CurrentLanguage=1 in the file. The file is then
// rewritten with IsFirstRun=0 and the chosen number 2, keeping its other keys and its CRLF line
// ends.
TEST(MySetup, FirstRunKeepsTheLocaleLanguageAndClearsTheFlag)
{
    kvtest::TempDir dir;
    dir.Write("mysetup.ini", "[language]\r\nIsFirstRun=1\r\ncomPort=2\r\nHandshaking=1\r\nStopBit=2\r\nCurrentLanguage=1\r\n");
    kv::SetupSettings s;
    kv::Language language = LocaleLanguage(kv::kChinese);
    kv::LoadSetupAtStartup(kv::RealFileSystem(), dir.File("mysetup.ini"), s, language);
    EXPECT_EQ(language.Number, kv::kChinese);
    EXPECT_EQ(language.FileName, "chinese.ini");
    EXPECT_EQ(s.comPort, 2);
    EXPECT_EQ(s.StopBit, 2);
    EXPECT_EQ(dir.Read("mysetup.ini"),
              "[language]\r\nIsFirstRun=0\r\ncomPort=2\r\nHandshaking=1\r\nStopBit=2\r\nCurrentLanguage=2\r\n");
}

// Under SettingsWrites::None the same language is chosen as in a writing run, but the file's bytes
// stay exactly as they were. A damaged IsFirstRun leaves the locale's choice in place.
TEST(MySetup, WithoutWritesMakesTheSameChoicesAndLeavesTheFileAlone)
{
    const struct {
        const char* name;
        std::string file;
        int language;
    } cases[] = {
        {"first run", "[language]\r\nIsFirstRun=1\r\ncomPort=2\r\nCurrentLanguage=1\r\n", kv::kChinese},
        {"later run", "[language]\nIsFirstRun=0\ncomPort=2\nCurrentLanguage=1\n", kv::kEnglish},
        {"damaged", "[language]\nIsFirstRun=x\n", kv::kChinese},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TempDir dir;
        dir.Write("mysetup.ini", c.file);
        kv::SetupSettings s;
        kv::Language language = LocaleLanguage(kv::kChinese);
        kv::LoadSetupAtStartup(kv::RealFileSystem(), dir.File("mysetup.ini"), s, language, kv::SettingsWrites::None);
        EXPECT_EQ(language.Number, c.language);
        EXPECT_EQ(dir.Read("mysetup.ini"), c.file);
    }
}

TEST(MySetup, LaterRunsTakeCurrentLanguage)
{
    const std::pair<const char*, std::pair<int, const char*>> cases[] = {
        {"2", {kv::kChinese, "chinese.ini"}},
        {"1", {kv::kEnglish, "english.ini"}},
        {"5", {5, "chinese.ini"}},               // an unknown number is kept; the file stays
        {"x", {kv::kChinese, "chinese.ini"}},    // not a number: the locale's choice stays
    };
    for (const auto& [value, expected] : cases) {
        kvtest::TempDir dir;
        dir.Write("mysetup.ini", std::string("[language]\nIsFirstRun=0\ncomPort=1\nHandshaking=0\nStopBit=1\n"
                                             "CurrentLanguage=") + value + "\n");
        kv::SetupSettings s;
        kv::Language language = LocaleLanguage(kv::kChinese);
        kv::LoadSetupAtStartup(kv::RealFileSystem(), dir.File("mysetup.ini"), s, language);
        EXPECT_EQ(language.Number, expected.first) << value;
        EXPECT_EQ(language.FileName, expected.second) << value;
        EXPECT_EQ(kv::ReadProfileInt16(dir.File("mysetup.ini"), "language", "CurrentLanguage"), expected.first);
    }
}

TEST(MySetup, MissingFileIsWrittenWhole)
{
    kvtest::TempDir dir;
    const std::string path = kv::MySetupPath(dir.Path());
    std::filesystem::create_directories(kv::ParentFolder(path));
    kv::SetupSettings s;
    kv::Language language = LocaleLanguage(kv::kEnglish);
    kv::LoadSetupAtStartup(kv::RealFileSystem(), path, s, language);
    EXPECT_EQ(language.FileName, "english.ini");
    // Preloaded with 9s and true so each expected value must have come from the file just created:
    // not a first run, port 1, handshaking 0, stop bit 1, language 1.
    kv::SetupSettings back{true, 9, 9, 9, 9};
    EXPECT_TRUE(kv::ReadSetupSettings(kv::RealFileSystem(), path, back).empty());
    EXPECT_FALSE(back.IsFirstRun);
    EXPECT_EQ(back.comPort, 1);
    EXPECT_EQ(back.Handshaking, 0);
    EXPECT_EQ(back.StopBit, 1);
    EXPECT_EQ(back.CurrentLanguage, 1);
}

TEST(Folders, RootAndFilePaths)
{
    // The root is the parent of the app folder, with or without a trailing slash. mysetup.ini
    // lives under root/language, and Version.ini in the root itself.
    EXPECT_EQ(kv::RootFolder("/opt/kv/V200"), "/opt/kv");
    EXPECT_EQ(kv::RootFolder("/opt/kv/V200/"), "/opt/kv");
    EXPECT_EQ(kv::MySetupPath("/opt/kv"), "/opt/kv/language/mysetup.ini");
    EXPECT_EQ(kv::VersionIniPath("/opt/kv"), "/opt/kv/Version.ini");
}

// ---------------------------------------------------------------- Setting.ini, BatchFun.ini

class FaultyFileSystem : public kv::FileSystem {
public:
    // A read or replacing write fails only for the file name chosen in failRead or failWrite;
    // every other path uses the base FileSystem.
    std::optional<kv::Bytes> Read(const std::string& path, std::size_t maxBytes) const override
    {
        if (kv::FileNameOf(path) == failRead) return std::nullopt;
        return FileSystem::Read(path, maxBytes);
    }
    bool WriteReplacing(const std::string& path, const kv::Bytes& bytes) override
    {
        if (kv::FileNameOf(path) == failWrite) return false;
        return FileSystem::WriteReplacing(path, bytes);
    }
    std::string failRead, failWrite;
};

TEST(FlagFiles, EachFileFallsBackOnItsOwn)
{
    // Setting.ini holds four flag bytes, 1 0 1 0, and BatchFun.ini holds 21 bytes alternating 0
    // and 1 from index 0.
    const std::string caps("\x01\x00\x01\x00", 4);
    const std::string batch("\x00\x01\x00\x01\x00\x01\x00\x01\x00\x01\x00\x01\x00\x01\x00\x01\x00\x01\x00\x01\x00", 21);
    struct Case {
        const char* name;
        std::optional<std::string> setting, batchFun;
        const char* failRead;
        bool capsRead, batchRead;
    };
    const Case cases[] = {
        {"both read", caps, batch, "", true, true},
        {"Setting.ini missing", std::nullopt, batch, "", false, true},
        {"BatchFun.ini missing", caps, std::nullopt, "", true, false},
        {"Setting.ini short", caps.substr(0, 3), batch, "", false, true},
        {"BatchFun.ini short", caps, batch.substr(0, 20), "", true, false},
        {"BatchFun.ini unreadable", caps, batch, "BatchFun.ini", true, false},
        {"both missing", std::nullopt, std::nullopt, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TempDir dir;
        if (c.setting) dir.Write("Setting.ini", *c.setting);
        if (c.batchFun) dir.Write("BatchFun.ini", *c.batchFun);
        FaultyFileSystem fs;
        fs.failRead = c.failRead;
        // Outputs start at 9, so each element has to be written by LoadFlagFiles.
        CapabilityFlags capsOut{9, 9, 9, 9};
        BatchItemFlags batchOut{};
        batchOut.fill(9);
        // The result is true only when both files were read. A missing, short or unreadable file
        // resets only its own flags: capabilities to all 0, batch items to all 1.
        EXPECT_EQ(kv::LoadFlagFiles(fs, dir.Path(), capsOut, batchOut), c.capsRead && c.batchRead);
        EXPECT_EQ(capsOut, c.capsRead ? (CapabilityFlags{1, 0, 1, 0}) : (CapabilityFlags{0, 0, 0, 0}));
        for (std::size_t i = 0; i < batchOut.size(); ++i) EXPECT_EQ(batchOut[i], c.batchRead ? i % 2 : 1) << i;
    }
}

TEST(FlagFiles, WritersStoreRawBytes)
{
    kvtest::TempDir dir;
    FaultyFileSystem fs;
    BatchItemFlags batch{};
    batch[0] = 1;
    batch[20] = 1;
    // Bytes are written as given, with no INI text around them: batch items 0 and 20 set give
    // 0x01, nineteen zero bytes and 0x01.
    ASSERT_TRUE(kv::SaveCapabilityFlags(fs, dir.Path(), CapabilityFlags{0, 1, 0, 1}));
    ASSERT_TRUE(kv::SaveBatchItemFlags(fs, dir.Path(), batch));
    EXPECT_EQ(dir.Read("Setting.ini"), std::string("\x00\x01\x00\x01", 4));
    EXPECT_EQ(dir.Read("BatchFun.ini"), "\x01" + std::string(19, '\0') + "\x01");

    // A refused replacing write returns false and leaves the earlier Setting.ini bytes in place.
    fs.failWrite = "Setting.ini";
    EXPECT_FALSE(kv::SaveCapabilityFlags(fs, dir.Path(), CapabilityFlags{1, 1, 1, 1}));
    EXPECT_EQ(dir.Read("Setting.ini"), std::string("\x00\x01\x00\x01", 4));
}

TEST(SettingsWriters, AFailingStepKeepsEachOldFile)
{
    struct Writer {
        const char* file;
        std::function<void(kv::FileSystem&, const std::string& folder)> write;
    };
    const Writer writers[] = {
        {"Setting.ini", [](kv::FileSystem& fs, const std::string& f) {
             EXPECT_FALSE(kv::SaveCapabilityFlags(fs, f, CapabilityFlags{1, 1, 1, 1}));
         }},
        {"BatchFun.ini", [](kv::FileSystem& fs, const std::string& f) {
             EXPECT_FALSE(kv::SaveBatchItemFlags(fs, f, BatchItemFlags{}));
         }},
        {"Habit.ini", [](kv::FileSystem& fs, const std::string& f) {
             kv::HabitRec habits;
             habits.UseOffset = -1;
             kv::SaveHabits(fs, f, habits);
         }},
        {"mysetup.ini", [](kv::FileSystem& fs, const std::string& f) {
             EXPECT_FALSE(kv::WriteSetupInt(fs, kv::JoinPath(f, "mysetup.ini"), "comPort", 7));
         }},
    };
    // Each writer is run once under every fault in kEveryFileFault. faultsHit shows the fault was
    // reached. The old content must survive byte for byte, and no other file may be left in the
    // folder.
    for (const auto& w : writers) {
        for (const auto& c : kvtest::kEveryFileFault) {
            SCOPED_TRACE(std::string(w.file) + ": " + c.name);
            kvtest::TempDir dir;
            dir.Write(w.file, "[language]\ncomPort=1\n");
            kvtest::FaultyFileOps ops;
            ops.fault = c.fault;
            kv::FileSystem files(ops);
            w.write(files, dir.Path());
            EXPECT_GT(ops.faultsHit, 0);
            EXPECT_EQ(dir.Read(w.file), "[language]\ncomPort=1\n");
            EXPECT_EQ(kvtest::FileNamesIn(dir.Path()), std::set<std::string>{w.file});
        }
    }
}

// Merging only sets flags and never clears one. Flag i mirrors bit 3 - i of the radio byte, so
// 0x0A, with bits 3 and 1 set, sets flags 0 and 2; the high nibble is ignored.
TEST(CapabilityBits, SetFlagsStaySet)
{
    struct Case { CapabilityFlags before; std::uint8_t radio; CapabilityFlags after; };
    const Case cases[] = {
        {{1, 0, 0, 0}, 0x0F, {1, 1, 1, 1}},
        {{1, 0, 0, 1}, 0x00, {1, 0, 0, 1}},
        {{0, 0, 0, 0}, 0x0A, {1, 0, 1, 0}},   // byte i mirrors bit 3 - i
        {{0, 0, 0, 0}, 0x01, {0, 0, 0, 1}},
        {{0, 0, 0, 0}, 0xF0, {0, 0, 0, 0}},   // the high nibble is no capability
    };
    for (const auto& c : cases) {
        CapabilityFlags flags = c.before;
        kv::MergeCapabilityBits(flags, c.radio);
        EXPECT_EQ(flags, c.after) << int(c.radio);
    }
}

}  // namespace
