/*
 * Tests start-up by building a throwaway installation in a temporary folder, then checking the
 * AppContext it returns and the mysetup.ini it leaves behind. Installation copies the staged
 * language, Init and Version.ini files and writes a first-run mysetup.ini. Run passes its prompt,
 * views, clock, file system and a chosen locale to kv::StartUp. Tests rewrite mysetup.ini or the
 * files beside the program before calling Run, and most check that start-up showed no prompt.
 */
#include "session/StartUp.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/IniFile.h"
#include "unit/FaultyFileOps.h"
#include "unit/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Returns the same date on every call, so start-up always sees one fixed day.
class FixedClock : public kv::Clock {
public:
    kv::CivilDate Today() const override { return {2024, 3, 9}; }
};

// An installation in a temporary folder: <root>/Version.ini,
// <root>/language/mysetup.ini and <root>/V200 with the program, the staged
// language files and Init files.
struct Installation {
    kvtest::TempDir root;
    kvtest::ScriptedPrompt prompt;
    kv::ViewNotifier views;
    FixedClock clock;

    // With withStagedFiles false only the program file exists, which gives the bare installation.
    // Otherwise Version.ini is taken from the folder above the staged V200 folder and placed in
    // the root.
    explicit Installation(bool withStagedFiles = true)
    {
        root.Write("V200/kvcps", "program");
        if (!withStagedFiles) return;
        const std::string staged = kvtest::StagedAppFolder();
        fs::copy(staged + "/language", App("language"), fs::copy_options::recursive);
        fs::copy(staged + "/Init", App("Init"), fs::copy_options::recursive);
        fs::copy_file(fs::path(staged).parent_path() / "Version.ini", root.File("Version.ini"));
        // The default setup is a first run with port 1 and English.
        WriteSetup("IsFirstRun=1\ncomPort=1\nHandshaking=0\nStopBit=1\nCurrentLanguage=1\n");
    }

    std::string App(const std::string& name) const { return root.File("V200/" + name); }
    std::string SetupPath() const { return root.File("language/mysetup.ini"); }
    void WriteSetup(const std::string& keys) const { root.Write("language/mysetup.ini", "[language]\n" + keys); }
    // Reads back, from the [language] section, what start-up wrote.
    std::string SetupValue(const char* key) const { return kv::ReadProfileText(SetupPath(), "language", key); }

    std::unique_ptr<kv::AppContext> Run(const std::string& locale = "en_US.UTF-8",
                                        kv::SettingsWrites writes = kv::SettingsWrites::Write,
                                        kv::FileSystem& files = kv::RealFileSystem())
    {
        // Start-up derives AppFolder, RootFolder and ProgramName from the program path, as the
        // default document test shows.
        const kv::StartUpEnv env{prompt, views, files, clock, nullptr, App("kvcps"), locale};
        return kv::StartUp(env, writes);
    }
};

// On a first run only a zh_CN locale picks Chinese (2); every other locale, zh_TW included, picks
// English (1) whatever CurrentLanguage says. Later runs take CurrentLanguage, and the locale only
// chooses the file.
TEST(StartUp, LanguageComesFromTheLocaleOnTheFirstRunAndFromMySetupLater)
{
    const struct {
        const char* name;
        std::string setup;
        std::string locale;
        int number;
        std::string fileName;
        std::string title;  // text 12000 of the chosen file
        std::string writtenLanguage;
    } cases[] = {
        {"first run, zh_CN", "IsFirstRun=1\nCurrentLanguage=1\n", "zh_CN.UTF-8", 2, "chinese.ini", "KV-720 编程软件",
         "2"},
        {"first run, en_US", "IsFirstRun=1\nCurrentLanguage=2\n", "en_US.UTF-8", 1, "english.ini",
         "KV-720 Programming Software", "1"},
        {"first run, zh_TW", "IsFirstRun=1\n", "zh_TW.UTF-8", 1, "english.ini", "KV-720 Programming Software", "1"},
        {"later run chose Chinese", "IsFirstRun=0\nCurrentLanguage=2\n", "en_US.UTF-8", 2, "chinese.ini",
         "KV-720 编程软件", "2"},
        {"later run chose English", "IsFirstRun=0\nCurrentLanguage=1\n", "zh_CN", 1, "english.ini",
         "KV-720 Programming Software", "1"},
        // Another number is kept while the file stays the one the locale chose.
        {"later run, unknown number", "IsFirstRun=0\nCurrentLanguage=3\n", "zh_CN", 3, "chinese.ini",
         "KV-720 编程软件", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Installation inst;
        // The port keys are appended so that only the language keys differ between cases.
        inst.WriteSetup(c.setup + "comPort=1\nHandshaking=0\nStopBit=1\n");
        const auto ctx = inst.Run(c.locale);
        EXPECT_EQ(ctx->Lang.Number, c.number);
        EXPECT_EQ(ctx->Lang.FileName, c.fileName);
        EXPECT_EQ(ctx->AppTitle, c.title);
        // The help file name marks Chinese with "_C" and everything else with "_E". So the unknown
        // number 3 gets "_E" although its file is chinese.ini.
        EXPECT_EQ(ctx->HelpFile.find(c.number == 2 ? "_C" : "_E") != std::string::npos, true) << ctx->HelpFile;
        // Start-up clears the first-run flag and writes back the language number it chose.
        EXPECT_EQ(inst.SetupValue("IsFirstRun"), "0");
        EXPECT_EQ(inst.SetupValue("CurrentLanguage"), c.writtenLanguage);
        EXPECT_TRUE(inst.prompt.ids.empty());
    }
}

TEST(StartUp, PortSettingsAreReadFromMySetup)
{
    Installation inst;
    inst.WriteSetup("IsFirstRun=0\ncomPort=3\nHandshaking=2\nStopBit=2\nCurrentLanguage=1\n");
    const auto ctx = inst.Run();
    EXPECT_EQ(ctx->Setup.comPort, 3);
    EXPECT_EQ(ctx->Setup.Handshaking, 2);
    EXPECT_EQ(ctx->Setup.StopBit, 2);
    EXPECT_EQ(inst.SetupValue("comPort"), "3");
}

// A value that does not parse counts as missing. "maybe" still means a first run, so zh_CN picks
// Chinese, and the port keys fall back to 1, 0 and 1.
TEST(StartUp, MissingOrDamagedMySetupKeepsTheDefaultsAndIsWrittenWhole)
{
    const struct {
        const char* name;
        std::optional<std::string> setup;
    } cases[] = {
        {"missing", std::nullopt},
        {"damaged", "IsFirstRun=maybe\ncomPort=COM1\nHandshaking=\nStopBit=x\nCurrentLanguage=abc\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Installation inst;
        // Removed first, so the missing case has no file and the damaged case writes its own.
        fs::remove(inst.SetupPath());
        if (c.setup) inst.WriteSetup(*c.setup);
        const auto ctx = inst.Run("zh_CN");
        EXPECT_EQ(ctx->Lang.Number, 2);
        EXPECT_EQ(ctx->Setup.comPort, 1);
        EXPECT_EQ(ctx->Setup.Handshaking, 0);
        EXPECT_EQ(ctx->Setup.StopBit, 1);
        // Every key is rewritten, not only the damaged ones.
        EXPECT_EQ(inst.SetupValue("IsFirstRun"), "0");
        EXPECT_EQ(inst.SetupValue("comPort"), "1");
        EXPECT_EQ(inst.SetupValue("Handshaking"), "0");
        EXPECT_EQ(inst.SetupValue("StopBit"), "1");
        EXPECT_EQ(inst.SetupValue("CurrentLanguage"), "2");
        EXPECT_TRUE(inst.prompt.ids.empty());
    }
}

// mysetup.ini is written through the file system the run is given, and not at
// all when the run writes no settings; the run starts either way.
TEST(StartUp, SettingsWritesGoThroughTheGivenFileSystemOrNowhere)
{
    kvtest::FaultyFileOps ops;
    // Renames through ops are refused, so a settings write through failing cannot replace
    // mysetup.ini.
    ops.fault = kvtest::FileFault::RenameRefused;
    kv::FileSystem failing(ops);
    const struct {
        const char* name;
        kv::SettingsWrites writes;
        kv::FileSystem& files;
    } cases[] = {
        {"writes fail", kv::SettingsWrites::Write, failing},
        {"no writes", kv::SettingsWrites::None, kv::RealFileSystem()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Installation inst;
        const std::string before = inst.root.Read("language/mysetup.ini");
        const auto ctx = inst.Run("zh_CN", c.writes, c.files);
        EXPECT_EQ(ctx->Lang.Number, kv::kChinese);  // the first run's choice, made all the same
        // In both cases mysetup.ini keeps its first-run content.
        EXPECT_EQ(inst.root.Read("language/mysetup.ini"), before);
        // No other file is left in the language folder either.
        EXPECT_EQ(kvtest::FileNamesIn(inst.root.File("language")), std::set<std::string>{"mysetup.ini"});
    }
    // faultsHit shows the "writes fail" case did try to write through the given file system.
    EXPECT_GT(ops.faultsHit, 0);
}

TEST(StartUp, VersionTableComesFromTheRootFolder)
{
    Installation shipped;
    // Without the root Version.ini, the table still pairs V200 with V200 and with 0595.
    fs::remove(shipped.root.File("Version.ini"));
    auto ctx = shipped.Run();
    EXPECT_TRUE(ctx->Versions.Pairs("V200", "V200"));
    EXPECT_TRUE(ctx->Versions.Pairs("V200", "0595"));

    Installation custom;
    // This custom table replaces that one: its single firmware entry pairs V200 with V150, so V200
    // no longer pairs with V200.
    custom.root.Write("Version.ini",
                      "[Version]\nCurrentVersion=V200\nSoftVersionCount=1\nFirmVersionCount=1\n"
                      "[Soft]\nVersion0=V200\n[Firm]\nFirm0=V200V150\n");
    ctx = custom.Run();
    EXPECT_TRUE(ctx->Versions.Pairs("V200", "V150"));
    EXPECT_FALSE(ctx->Versions.Pairs("V200", "V200"));
}

// Setting.ini sets the capability flags, Habit.ini the habits, and TestData.ini holding
// kTestMarkerText turns on test mode. A 21-byte BatchFun.ini of zeros sets every batch item to 0;
// without it each item is 1.
TEST(StartUp, FilesBesideTheProgramSetFlagsHabitsAndTestMode)
{
    const struct {
        const char* name;
        bool withFiles, withBatchFun;
        kv::CapabilityFlags caps;
        std::uint8_t batchItem;  // every batch item
        kv::HabitRec habits;
        bool testMode;
    } cases[] = {
        {"none", false, false, {0, 0, 0, 0}, 1, {}, false},
        {"all present", true, true, {1, 0, 1, 1}, 0, {-1, 0, -1, 0, -1}, true},
        // The flags a radio reported survive a missing BatchFun.ini.
        {"no BatchFun.ini", true, false, {1, 0, 1, 1}, 1, {-1, 0, -1, 0, -1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Installation inst;
        if (c.withFiles) {
            inst.root.Write("V200/Setting.ini", std::string("\x01\x00\x01\x01", 4));
            inst.root.Write("V200/Habit.ini", std::string("\x01\x00\x00\x00\x01\x00\x00\x00\xFF\xFF", 10));
            inst.root.Write("V200/TestData.ini", std::string(kv::kTestMarkerText));
        }
        if (c.withBatchFun) inst.root.Write("V200/BatchFun.ini", std::string(21, '\0'));
        const auto ctx = inst.Run();
        EXPECT_EQ(ctx->Capabilities, c.caps);
        // The streamed index names the item that failed.
        for (std::size_t i = 0; i < kv::kBatchItemCount; ++i) EXPECT_EQ(ctx->BatchItems[i], c.batchItem) << i;
        EXPECT_TRUE(ctx->Habits == c.habits);
        EXPECT_EQ(ctx->Doc.Factory.TestMode, c.testMode);
    }
}

TEST(StartUp, BuildsTheDefaultDocumentOfTheStartModelAndBand)
{
    Installation inst;
    const auto ctx = inst.Run();
    EXPECT_EQ(ctx->Paths.AppFolder, inst.root.File("V200"));
    EXPECT_EQ(ctx->Paths.RootFolder, inst.root.Path());
    EXPECT_EQ(ctx->Paths.ProgramName, "kvcps");

    const kv::DocumentState& doc = ctx->Doc;
    EXPECT_EQ(doc.Model.ModelCode, "RV450M");
    EXPECT_EQ(doc.Model.BandText, "420 - 490 MHz");
    EXPECT_EQ(doc.Model.BandLow, 420);
    EXPECT_EQ(doc.Model.BandHigh, 490);
    // KV-720_1.dat: its channel 1, then its VFO entry.
    ASSERT_EQ(doc.RadioData.ChCount, 2);
    EXPECT_EQ(doc.RadioData.Channels[0].ChNum, 1);
    EXPECT_EQ(doc.RadioData.Channels[0].RxFreq.Str(), "46255000");
    EXPECT_EQ(doc.RadioData.Channels[1].ChNum, 129);
    EXPECT_EQ(doc.RadioData.FileTag.Str(), "V200");
    EXPECT_TRUE(kv::DocumentMatchesTmp(doc));
    EXPECT_EQ(doc.FileName, "new.dat");
    EXPECT_TRUE(doc.Untitled);
    EXPECT_EQ(doc.RadioInfo.InfoText10.Str(), "03-1-E-1");
    EXPECT_TRUE(ctx->Link.Password.empty());
    EXPECT_EQ(ctx->Link.CommOpKind, kv::kCommIdle);
    EXPECT_TRUE(inst.prompt.ids.empty());

    // New and Init build it again and leave the link idle.
    ctx->Link.CommOpKind = kv::kCommWrite;
    ctx->Link.WriteState = 4;
    ctx->Doc.FileName = "/data/old.dat";
    ctx->BuildDefaultDocument(false);
    EXPECT_EQ(ctx->Doc.FileName, "new.dat");
    EXPECT_EQ(ctx->Link.CommOpKind, kv::kCommIdle);
    EXPECT_EQ(ctx->Link.WriteState, 0);
}

// Without staged files, start-up still builds a two-entry document, but a different one: channel
// 129 comes first, and 45500000 is the second entry's receive frequency. It does not create the
// Init folder.
TEST(StartUp, BareInstallationStillStarts)
{
    Installation inst(false);  // only the program file
    const auto ctx = inst.Run("zh_CN.UTF-8");
    ASSERT_NE(ctx, nullptr);
    EXPECT_TRUE(inst.prompt.ids.empty());
    EXPECT_EQ(ctx->Lang.Number, 2);
    EXPECT_TRUE(ctx->Versions.Pairs("V200", "V200"));
    ASSERT_EQ(ctx->Doc.RadioData.ChCount, 2);
    EXPECT_EQ(ctx->Doc.RadioData.Channels[0].ChNum, 129);
    EXPECT_EQ(ctx->Doc.RadioData.Channels[1].RxFreq.Str(), "45500000");
    EXPECT_TRUE(kv::DocumentMatchesTmp(ctx->Doc));
    // With no Setting.ini, every capability flag is 0.
    EXPECT_EQ(ctx->Capabilities, (kv::CapabilityFlags{0, 0, 0, 0}));
    EXPECT_FALSE(fs::exists(inst.App("Init")));
}

}  // namespace
