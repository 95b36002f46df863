// kvcps-cli's document commands, run as a user runs them, from a copy of the
// staged installation tree.
#include <gtest/gtest.h>


#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "e2e/ProcessSupport.h"


namespace {

using CliTest = kvtest::StagedCliTest;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(CliTest, NewTakesChannelOneAndTheVfoAndInitTakesEveryChannel)
{
    // Without --init the document holds two entries, channel 1 and the VFO, in 10860 bytes.
    const auto plain = Run({"new", "--model", "RV450M", "--band", "1", "-o", tmp.File("new.dat")});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(std::filesystem::file_size(tmp.File("new.dat")), 10860u);
    const auto init = Run({"new", "--model", "KV-720", "--band", "1", "--init", "-o", tmp.File("init.dat")});
    ASSERT_EQ(init.exitCode, 0) << init.err;

    const auto newDump = Run({"dump", tmp.File("new.dat")});
    ASSERT_EQ(newDump.exitCode, 0) << newDump.err;
    EXPECT_NE(newDump.out.find("Channels (2)"), std::string::npos) << newDump.out;
    EXPECT_NE(newDump.out.find("462.55000"), std::string::npos);
    EXPECT_NE(newDump.out.find("420 - 490 MHz"), std::string::npos);

    const auto initDump = Run({"dump", tmp.File("init.dat")});
    // --init gives seven channel entries, and the dump shows SIMP3.
    EXPECT_NE(initDump.out.find("Channels (7)"), std::string::npos) << initDump.out;
    EXPECT_NE(initDump.out.find("SIMP3"), std::string::npos);
}

TEST_F(CliTest, JsonRoundTripGivesTheIdenticalBytes)
{
    ASSERT_EQ(Run({"new", "--model", "RV450", "--band", "8", "--init", "-o", tmp.File("a.dat")}).exitCode, 0);
    const auto toJson = Run({"convert", tmp.File("a.dat"), tmp.File("a.json")});
    ASSERT_EQ(toJson.exitCode, 0) << toJson.err;
    const auto dumpJson = Run({"dump", "--json", tmp.File("a.dat")});
    // convert and dump --json must produce the same text.
    EXPECT_EQ(dumpJson.out, ReadFile(tmp.File("a.json")));
    EXPECT_NE(dumpJson.out.find("\"SigRelation\""), std::string::npos);

    const auto back = Run({"convert", tmp.File("a.json"), tmp.File("b.dat")});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    // Converting JSON back to data must give byte-identical output, so nothing is lost between the
    // two forms.
    EXPECT_EQ(ReadFile(tmp.File("a.dat")), ReadFile(tmp.File("b.dat")));
}

TEST_F(CliTest, RefusedInputsWriteNothing)
{
    ASSERT_EQ(Run({"new", "--model", "RV450M", "--band", "0", "-o", tmp.File("a.dat")}).exitCode, 0);
    ASSERT_EQ(Run({"convert", tmp.File("a.dat"), tmp.File("a.json")}).exitCode, 0);
    std::string json = ReadFile(tmp.File("a.json"));

    // Each case edits the JSON text and must then exit 1, name the field in stderr and write no
    // output. The first empties RxFreq and moves its old value to an extra key x, the second sets
    // a count of 130, and the third sets a wrong tag.
    struct Case {
        std::string what, from, to, field;
    } cases[] = {
        {"text too short", "\"RxFreq\": \"", "\"RxFreq\": \"\", \"x\": \"", "Channels[0]"},
        {"count out of range", "\"ChCount\": 2", "\"ChCount\": 130", "ChCount"},
        {"bad tag", "\"FileTag\": \"V200\"", "\"FileTag\": \"ABCD\"", "FileTag"},
    };
    for (const auto& c : cases) {
        std::string bad = json;
        const auto at = bad.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        bad.replace(at, c.from.size(), c.to);
        tmp.Write("bad.json", bad);
        const auto r = Run({"convert", tmp.File("bad.json"), tmp.File("bad.dat")});
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_NE(r.err.find(c.field), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(tmp.File("bad.dat"))) << c.what;
    }

    // A data file whose tag is not a version tag: message 9065 in the current language.
    tmp.Write("letters.dat", "ABCD" + std::string(10856, '\0'));
    const auto english = Run({"dump", tmp.File("letters.dat")});
    EXPECT_EQ(english.exitCode, 1);
    EXPECT_FALSE(english.err.empty());
    // The language chosen later (mysetup.ini) wins over the locale.
    tmp.Write("stage/language/mysetup.ini", "[language]\nIsFirstRun=0\nCurrentLanguage=2\n");
    const auto chinese = Run({"dump", tmp.File("letters.dat")});
    EXPECT_EQ(chinese.exitCode, 1);
    // Only the language file changed between the two runs, so differing messages show that it was
    // read.
    EXPECT_NE(chinese.err, english.err);
}

TEST_F(CliTest, FirstRunInChinaSpeaksChinese)
{
    tmp.Write("letters.dat", "ABCD" + std::string(10856, '\0'));
    // The second argument sets the locale of the run, which on a first run decides the language of
    // the messages.
    const auto first = Run({"dump", tmp.File("letters.dat")}, "zh_CN.UTF-8");
    EXPECT_EQ(first.exitCode, 1);
    const bool cjk = std::any_of(first.err.begin(), first.err.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0xE4 && b <= 0xE9;  // lead byte of a CJK character in UTF-8
    });
    EXPECT_TRUE(cjk) << first.err;
}

TEST_F(CliTest, WithoutLanguageFilesMessagesStillNameTheProblem)
{
    // With the language files removed, the message still carries its number.
    std::filesystem::remove_all(tmp.File("stage/V200/language"));
    tmp.Write("letters.dat", "ABCD" + std::string(10856, '\0'));
    const auto r = Run({"dump", tmp.File("letters.dat")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("message 9065"), std::string::npos) << r.err;
}

TEST_F(CliTest, UsageErrorsAndHelp)
{
    // Each must be a usage error, exit 2: no command, an unknown command, --band missing, an
    // unknown model, band 15, dump without a file, and convert between .txt files.
    const std::vector<std::vector<std::string>> usage = {
        {}, {"bogus"}, {"new", "--model", "RV450M", "-o", "x.dat"}, {"new", "--model", "X", "--band", "1", "-o", "x.dat"},
        {"new", "--model", "RV450M", "--band", "15", "-o", "x.dat"}, {"dump"}, {"convert", "a.txt", "b.txt"}};
    for (const auto& args : usage) EXPECT_EQ(Run(args).exitCode, 2) << (args.empty() ? "" : args[0]);
    // std::string rather than const char*, so the concatenation below compiles.
    for (const std::string command : {"new", "dump", "convert"}) {
        const auto r = Run({command, "--help"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.out.find("Usage: kvcps-cli " + command), std::string::npos);
    }
}

TEST_F(CliTest, FactoryMarkerSavesTheTestDataBesideTheFile)
{
    // With this marker file in the application folder, new also writes a 16-byte .ted file with
    // the same stem beside the output.
    tmp.Write("stage/V200/TestData.ini", "RA093_3468_Tabdvqt_QuedYruxQbjv");
    ASSERT_EQ(Run({"new", "--model", "RV450M", "--band", "1", "-o", tmp.File("f.dat")}).exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists(tmp.File("f.ted")));
    EXPECT_EQ(std::filesystem::file_size(tmp.File("f.ted")), 16u);
}

// The command line reads the settings and writes none: a later first start of
// the GUI still takes its language from the locale.
TEST_F(CliTest, CommandsLeaveTheSettingsFilesAlone)
{
    const std::string setup = ReadFile(tmp.File("stage/language/mysetup.ini"));
    // Precondition: the staged tree starts as a first run.
    ASSERT_NE(setup.find("IsFirstRun=1"), std::string::npos);
    const auto namesIn = [](const std::string& folder) {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename());
        return names;
    };
    const auto appFiles = namesIn(tmp.File("stage/V200"));

    // The Chinese locale of this run must not be saved as a language choice.
    ASSERT_EQ(Run({"new", "--model", "RV450M", "--band", "1", "-o", tmp.File("a.dat")}, "zh_CN.UTF-8").exitCode, 0);
    ASSERT_EQ(Run({"dump", tmp.File("a.dat")}).exitCode, 0);
    ASSERT_EQ(Run({"convert", tmp.File("a.dat"), tmp.File("a.json")}).exitCode, 0);

    EXPECT_EQ(ReadFile(tmp.File("stage/language/mysetup.ini")), setup);
    EXPECT_EQ(namesIn(tmp.File("stage/V200")), appFiles);  // no Setting.ini, BatchFun.ini or Habit.ini
}

TEST_F(CliTest, ReadOnlyFileIsRefusedAndALinkIsWrittenThrough)
{
    tmp.Write("ro.dat", "OLD");
    // Read-only for owner and group: new must fail with exit 1 and leave both the content and the
    // permissions as they were.
    std::filesystem::permissions(tmp.File("ro.dat"), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const auto refused = Run({"new", "--model", "RV450M", "--band", "1", "-o", tmp.File("ro.dat")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("could not be read or written"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile(tmp.File("ro.dat")), "OLD");
    EXPECT_EQ(std::filesystem::status(tmp.File("ro.dat")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read);

    tmp.Write("store/plan.dat", "OLD");
    // The relative link target resolves against the link's folder. new writes through the link, so
    // the link stays and its target grows to 10860 bytes.
    std::filesystem::create_symlink("store/plan.dat", tmp.File("plan.dat"));
    ASSERT_EQ(Run({"new", "--model", "RV450M", "--band", "1", "-o", tmp.File("plan.dat")}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(tmp.File("plan.dat")));
    EXPECT_EQ(std::filesystem::file_size(tmp.File("store/plan.dat")), 10860u);
}

TEST_F(CliTest, NewWithoutInitFilesKeepsChannelOneAsTheWorkChannel)
{
    // Without the Init folder, new must still make a document whose work channel is 1.
    std::filesystem::remove_all(tmp.File("stage/V200/Init"));
    ASSERT_EQ(Run({"new", "--model", "RV450M", "--band", "0", "-o", tmp.File("n.dat")}).exitCode, 0);
    const auto json = Run({"dump", "--json", tmp.File("n.dat")});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("\"WorkCh\": 1,"), std::string::npos);
}

}  // namespace
