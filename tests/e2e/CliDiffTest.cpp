// kvcps-cli diff run as a user runs it: its output and its exit status for
// equal, different and unusable inputs.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/ProcessSupport.h"

namespace {

using CliDiff = kvtest::StagedCliTest;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream writes and closes at the end of the statement.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST_F(CliDiff, ExitStatusTellsEqualDifferentOrUnusable)
{
    ASSERT_EQ(Run({"new", "--model", "RV450M", "--band", "1", "--init", "-o", tmp.File("a.dat")}).exitCode, 0);
    ASSERT_EQ(Run({"convert", tmp.File("a.dat"), tmp.File("a.json")}).exitCode, 0);
    // b: the Tot option moved from 60 s (entry 4) to 120 s (entry 8).
    std::string json = ReadFile(tmp.File("a.json"));
    const auto at = json.find("\"Tot\": ");
    ASSERT_NE(at, std::string::npos);
    // Replaces everything from "Tot" up to the next comma, so "Tot": 4, becomes "Tot": 8, whatever
    // digits stood there.
    json.replace(at, json.find(',', at) - at, "\"Tot\": 8");
    WriteFile(tmp.File("b.json"), json);
    ASSERT_EQ(Run({"convert", tmp.File("b.json"), tmp.File("b.dat")}).exitCode, 0);
    WriteFile(tmp.File("text.dat"), "not a data file at all");

    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* out;    // stdout exactly, or nullptr for "nothing checked"
        const char* err;    // a part of stderr
    } cases[] = {
        {{"a.dat", "a.json"}, 0, "", ""},
        {{"a.json", "a.dat", "--json"}, 0, "{\n  \"equal\": true,\n  \"differences\": []\n}\n", ""},
        {{"a.dat", "b.dat"}, 1, "optional features: Tot 60 s -> 120 s\n", ""},
        {{"b.dat", "a.json"}, 1, "optional features: Tot 120 s -> 60 s\n", ""},
        {{"--json", "a.dat", "b.json"}, 1, nullptr, ""},
        {{"a.dat"}, 2, "", "Usage: kvcps-cli diff A B [--json]"},
        {{"a.dat", "b.dat", "c.dat"}, 2, "", "diff needs two documents"},
        {{"a.dat", "b.dat", "--brief"}, 2, "", "unknown option --brief"},
        {{"a.dat", "missing.dat"}, 2, "", "could not be read"},
        {{"text.dat", "a.dat"}, 2, "", "not a valid data file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"diff"};
        // Arguments starting with '-' pass as they are; the rest name files in the temporary
        // folder, so .dat and .json files are compared by content.
        for (const auto& a : c.args) args.push_back(a[0] == '-' ? a : tmp.File(a));
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto r = Run(args);
        // Expected exit status: 0 for equal, 1 for different, and 2 for a usage error or an
        // unreadable or invalid input.
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.out) {
            EXPECT_EQ(r.out, c.out);
        }
        // find("") returns 0, so a case with an empty err checks nothing on stderr.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }

    // In the JSON form each difference is an object naming its section, number, field, kind of
    // change and both values.
    const auto json2 = Run({"diff", "--json", tmp.File("a.dat"), tmp.File("b.json")});
    EXPECT_NE(json2.out.find("\"equal\": false"), std::string::npos) << json2.out;
    EXPECT_NE(json2.out.find("{\"section\": \"optional features\", \"number\": null, \"field\": \"Tot\", \"change\": "
                             "\"changed\", \"before\": \"60 s\", \"after\": \"120 s\""),
              std::string::npos)
        << json2.out;
}

TEST_F(CliDiff, HelpNamesTheCommandAndItsExitStatus)
{
    const auto main = Run({"--help"});
    EXPECT_NE(main.out.find("  diff "), std::string::npos) << main.out;
    const auto help = Run({"diff", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("0 the documents are equal, 1 they differ, 2 usage error"), std::string::npos) << help.out;
}

}  // namespace
