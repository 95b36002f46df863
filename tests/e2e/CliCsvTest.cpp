// kvcps-cli export-csv and import-csv, run as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/ProcessSupport.h"

namespace {

using CliCsvTest = kvtest::StagedCliTest;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(CliCsvTest, ExportThenImportGivesBackTheSameFileAndAnotherPlan)
{
    // init.dat holds the initial channel set and new.dat only channel 1 and the VFO: one is used
    // for the round trip, the other as a different target.
    ASSERT_EQ(Run({"new", "--model", "KV-720", "--band", "1", "--init", "-o", tmp.File("init.dat")}).exitCode, 0);
    ASSERT_EQ(Run({"new", "--model", "KV-720", "--band", "1", "-o", tmp.File("new.dat")}).exitCode, 0);
    const auto out = Run({"export-csv", tmp.File("init.dat"), "-o", tmp.File("plan.csv")});
    ASSERT_EQ(out.exitCode, 0) << out.err;
    // rfind at position 0 matches only at the start, so this checks that the header opens the
    // file.
    EXPECT_EQ(ReadFile(tmp.File("plan.csv")).rfind("Location,Name,Frequency,Duplex,Offset,Tone,", 0), 0u);

    const auto back = Run({"import-csv", tmp.File("plan.csv"), "--into", tmp.File("init.dat"), "-o", tmp.File("back.dat")});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    // Importing the export back into its own source must give byte-identical output.
    EXPECT_EQ(ReadFile(tmp.File("back.dat")), ReadFile(tmp.File("init.dat")));

    // Into a document with channel 1 only: the plan's six channels arrive with their settings.
    const auto other = Run({"import-csv", tmp.File("plan.csv"), "--into", tmp.File("new.dat"), "-o", tmp.File("other.dat")});
    ASSERT_EQ(other.exitCode, 0) << other.err;
    const auto dump = Run({"dump", tmp.File("other.dat")});
    EXPECT_NE(dump.out.find("Channels (7)"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("SIMP3"), std::string::npos);
}

TEST_F(CliCsvTest, CorrectionsAreReportedAndRefusedListsWriteNothing)
{
    ASSERT_EQ(Run({"new", "--model", "KV-720", "--band", "1", "-o", tmp.File("a.dat")}).exitCode, 0);
    // One row for location 5 whose name and frequency both need correcting, the frequency 500
    // lying above the band.
    tmp.Write("plan.csv", "Location,Name,Frequency\n5,far away,500\n");
    // With --merge the existing channels stay beside the imported one.
    const auto merged = Run({"import-csv", tmp.File("plan.csv"), "--into", tmp.File("a.dat"), "-o", tmp.File("b.dat"), "--merge"});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    EXPECT_NE(merged.err.find("Line 2, channel 5, Frequency: clamped to the band: \"500\" -> \"490.000000\""),
              std::string::npos) << merged.err;
    EXPECT_NE(merged.err.find("Name: characters left out"), std::string::npos) << merged.err;
    const auto dump = Run({"dump", tmp.File("b.dat")});
    EXPECT_NE(dump.out.find("Channels (3)"), std::string::npos) << dump.out;   // channel 1 and the VFO stay

    // The length 12 is passed explicitly because the text holds NUL bytes that would end a plain C
    // string.
    tmp.Write("bad.csv", std::string("PK\x03\x04\0\0binary", 12));
    const auto refused = Run({"import-csv", tmp.File("bad.csv"), "--into", tmp.File("a.dat"), "-o", tmp.File("c.dat")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("UTF-8"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(tmp.File("c.dat")));

    // Without --into the command is a usage error, exit 2.
    EXPECT_EQ(Run({"import-csv", tmp.File("plan.csv"), "-o", tmp.File("c.dat")}).exitCode, 2);
    const auto help = Run({"--help"});
    EXPECT_NE(help.out.find("import-csv"), std::string::npos);
}

}  // namespace
