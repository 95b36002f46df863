// kvcps-cli fleet-write against several kvradiosim radios on pseudo-terminals:
// exit codes, the line per radio, the summary, the CSV record, each radio's
// variant, and station mode with radios that come and go on one cable.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "e2e/ProcessSupport.h"

namespace {

using namespace std::chrono_literals;

// Splits on newlines with getline, so a text that ends in a newline gives no empty last element: a
// header plus four rows, each ending in a newline, counts as 5 lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each search resumes one character past the last match, so overlapping matches count too: "aa" in
// "aaa" counts 2.
int Occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Each test starts with the setup past the first run and a freshly made plan.dat that every
// fleet-write in this file sends.
class CliFleetTest : public kvtest::StagedCliTest {
protected:
    void SetUp() override
    {
        StagedCliTest::SetUp();
        tmp.Write("stage/language/mysetup.ini", kvtest::kPastFirstRunSetup);
        // The ASSERT stops SetUp, so a test body never runs without plan.dat.
        ASSERT_EQ(Run({"new", "--model", "RV450M", "--band", "1", "--init", "-o", tmp.File("plan.dat")}).exitCode, 0);
    }

    // The options get --fast and a memory file named after the radio, so each radio keeps its own
    // memory and its stderr goes to name-err.txt. The Sim is kept in radios so the object lives
    // until the fixture ends. The returned first line is the terminal path used as the port.
    std::string StartRadio(std::vector<std::string> options, const std::string& name)
    {
        options.insert(options.begin(), {"--fast", "--memory", tmp.File(name + ".mem")});
        radios.push_back(std::make_unique<kvtest::Sim>(options, tmp.File(name + "-err.txt")));
        return radios.back()->FirstLine();
    }

    // Reads the radio into name.dat and returns the dump text. A failed read is recorded but the
    // dump still runs, so the later checks show what came back.
    std::string DumpRadio(const std::string& port, const std::string& name)
    {
        const auto read = Run({"read", "--port", port, "-o", tmp.File(name + ".dat")});
        EXPECT_EQ(read.exitCode, 0) << read.err;
        return Run({"dump", tmp.File(name + ".dat")}).out;
    }

    std::vector<std::unique_ptr<kvtest::Sim>> radios;
};

TEST_F(CliFleetTest, WritesEveryPortRecordsEachRadioAndFailsOnlyTheFaultyOnes)
{
    // Four radios with different behaviour: a normal one with a serial, one that never answers,
    // one of another model, and one reached only through its port number.
    const std::string first = StartRadio({"--serial", "SN-0001"}, "r1");
    const std::string silent = StartRadio({"--silent"}, "r2");
    const std::string otherModel = StartRadio({"--model", "RV450"}, "r3");
    const std::string fourth = StartRadio({"--serial", "SN-0004"}, "r4");
    // The fourth port by its number, as the port dialog numbers it.
    tmp.Write("stage/language/mysetup.ini", std::string(kvtest::kPastFirstRunSetup) + "[Ports]\n7=" + fourth + "\n");
    // Snapshot of the plan, so the test can show that fleet-write leaves the plan file unchanged
    // while it changes each radio's copy.
    const std::string planBefore = tmp.Read("plan.dat");

    // The expected results trace the per-radio values. --id 100,5 gives radio 1 the code
    // 0000000100 and radio 4 the code 100 + 3 × 5 = 115, so the step counts by radio position,
    // including the failed radios 2 and 3. "3:UNIT {nn}" gives "UNIT 01" and "UNIT 04", the radio
    // number in two digits.
    const auto r = Run({"fleet-write", tmp.File("plan.dat"), "--port", first, "--port", silent, "--port", otherModel,
                        "--port", "7", "--id", "100,5", "--message-line", "3:UNIT {nn}", "--report",
                        tmp.File("fleet.csv")});
    // Exit status 1 because some radios failed, even though others were written.
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "radio 1 (" + first + "): written, serial SN-0001")) << r.out;
    EXPECT_TRUE(Has(r.out, "radio 2 (" + silent + "): failed - The radio does not answer.")) << r.out;
    EXPECT_TRUE(Has(r.out, "radio 3 (" + otherModel + "): failed - The radio model does not match")) << r.out;
    EXPECT_TRUE(Has(r.out, "radio 4 (7): written, serial SN-0004")) << r.out;
    EXPECT_TRUE(Has(r.out, "4 radio(s): 2 written, 2 failed")) << r.out;
    // A failure reason is also sent to stderr, prefixed with the program name and the radio
    // number.
    EXPECT_TRUE(Has(r.err, "kvcps-cli: radio 3: The radio model does not match")) << r.err;
    EXPECT_EQ(tmp.Read("plan.dat"), planBefore);

    const auto csv = Lines(tmp.Read("fleet.csv"));
    // One header line plus one row for each radio, the failed ones included.
    ASSERT_EQ(csv.size(), 5u) << tmp.Read("fleet.csv");
    EXPECT_EQ(csv[0], "Radio,Finished,Port,Model,Band,Firmware,Serial,IdCode,MessageLine,Result,Reason,Seconds");
    // Finds the row whose first field is the radio number, so the rows may come in any order. It
    // returns an empty string when there is no such row, which makes the Has check fail and print
    // it.
    const auto line = [&](int number) {
        const auto it = std::find_if(csv.begin() + 1, csv.end(),
                                     [&](const std::string& l) { return l.rfind(std::to_string(number) + ",", 0) == 0; });
        return it == csv.end() ? std::string() : *it;
    };
    // Port, model, band, firmware, serial, ID code and message line, then "written" with an empty
    // Reason field before Seconds.
    EXPECT_TRUE(Has(line(1), "," + first + ",KV-720,420 - 490 MHz,0595,SN-0001,0000000100,UNIT 01,written,,")) << line(1);
    EXPECT_TRUE(Has(line(2), ",failed,The radio does not answer.,")) << line(2);
    EXPECT_TRUE(Has(line(4), ",7,KV-720,420 - 490 MHz,0595,SN-0004,0000000115,UNIT 04,written,,")) << line(4);

    // What the radios hold: the plan with each radio's own ID code and message line.
    const std::string back1 = DumpRadio(first, "back1");
    const std::string back4 = DumpRadio(fourth, "back4");
    // Each radio holds its own ID code and message line, not one shared value.
    EXPECT_TRUE(Has(back1, "UNIT 01") && Has(back1, "0000000100")) << back1;
    EXPECT_TRUE(Has(back4, "UNIT 04") && Has(back4, "0000000115")) << back4;
}

// Two runs append to the same report: 1 header + 2 rows + 2 rows = 5 lines, with the header
// written only once.
TEST_F(CliFleetTest, AllWrittenExitsZeroAndTheRecordGrows)
{
    const std::string a = StartRadio({}, "a");
    const std::string b = StartRadio({}, "b");
    for (int run = 1; run <= 2; ++run) {
        const auto r = Run({"fleet-write", tmp.File("plan.dat"), "--port", a, "--port", b, "--report", tmp.File("r.csv")});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_TRUE(Has(r.out, "2 radio(s): 2 written, 0 failed")) << r.out;
    }
    const std::string csv = tmp.Read("r.csv");
    EXPECT_EQ(Lines(csv).size(), 5u) << csv;
    EXPECT_EQ(Occurrences(csv, "Radio,Finished"), 1) << csv;
}

TEST_F(CliFleetTest, VerifyReadsEachRadioBackAndFailsOnlyTheOneThatLostBlocks)
{
    const std::string good = StartRadio({}, "good");
    // The lossy radio is started with --drop-write over the range 0x0000 to 0x10C0. Its verify
    // must fail and name the part that differs.
    const std::string lossy = StartRadio({"--drop-write", "0x0000,0x10C0"}, "lossy");
    const auto r = Run({"fleet-write", tmp.File("plan.dat"), "--port", good, "--port", lossy, "--verify", "--report",
                        tmp.File("v.csv")});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "radio 1 (" + good + "): verified")) << r.out;
    EXPECT_TRUE(Has(r.out, "radio 2 (" + lossy + "): failed - Verification failed")) << r.out;
    EXPECT_TRUE(Has(r.out, "Channel 1, DTMF BOT/EOT/stun/kill codes")) << r.out;
    // With --verify the summary counts "verified" instead of "written".
    EXPECT_TRUE(Has(r.out, "2 radio(s): 1 verified, 1 failed")) << r.out;
    const auto csv = Lines(tmp.Read("v.csv"));
    ASSERT_EQ(csv.size(), 3u) << tmp.Read("v.csv");
    const auto line = [&](int number) {
        const auto it = std::find_if(csv.begin() + 1, csv.end(),
                                     [&](const std::string& l) { return l.rfind(std::to_string(number) + ",", 0) == 0; });
        return it == csv.end() ? std::string() : *it;
    };
    EXPECT_TRUE(Has(line(1), ",verified,,")) << line(1);
    // The reason contains a comma ("Channel 1, DTMF ..."), so the CSV field is quoted and starts
    // with a double quote.
    EXPECT_TRUE(Has(line(2), ",failed,\"Verification failed")) << line(2);
    EXPECT_TRUE(Has(line(2), "Channel 1, DTMF BOT/EOT/stun/kill codes")) << line(2);
}

TEST_F(CliFleetTest, UsageErrors)
{
    const std::string plan = tmp.File("plan.dat");
    // Cases: no port; no plan; the same port twice; a malformed --id; a --message-line the command
    // refuses; an unknown option.
    const std::vector<std::vector<std::string>> cases = {
        {"fleet-write", plan},
        {"fleet-write", "--port", "1"},
        {"fleet-write", plan, "--port", "1", "--port", "1"},
        {"fleet-write", plan, "--port", "1", "--id", "12x"},
        {"fleet-write", plan, "--port", "1", "--message-line", "5:X"},
        {"fleet-write", plan, "--port", "1", "--bogus"},
    };
    for (const auto& c : cases) {
        const auto r = Run(c);
        // c.back() identifies the failing case in the message.
        EXPECT_EQ(r.exitCode, 2) << c.back() << "\n" << r.err;
        EXPECT_TRUE(Has(r.err, "Usage: kvcps-cli fleet-write")) << r.err;
    }
    // A record that cannot be written stops the fleet before any radio is touched.
    const std::string radio = StartRadio({}, "untouched");
    // The report goes to a folder that does not exist. The exit status is 1 rather than the usage
    // status 2, and no "radio 1" line is printed, so no radio was touched.
    const auto r = Run({"fleet-write", plan, "--port", radio, "--report", tmp.File("no/such/folder/r.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(Has(r.out, "radio 1")) << r.out;
}

TEST_F(CliFleetTest, StationWritesEachRadioOnceAsTheyComeAndGo)
{
    // Each radio stays connected 2 s after its write, then the cable is empty for 1.5 s; two radios in all.
    const std::string line = StartRadio({"--serial", "ST", "--station-cycle", "2,1.5,2"}, "line");
    // An empty first line means the simulator gave no terminal, and every later check would be
    // meaningless.
    ASSERT_FALSE(line.empty());

    const std::string outPath = tmp.File("station-out.txt"), errPath = tmp.File("station-err.txt");
    // Spawned directly instead of through Run, because station mode keeps running until it gets a
    // signal. stdout and stderr go to files that the test polls while it runs.
    std::vector<std::string> args{cli, "fleet-write", tmp.File("plan.dat"), "--station", "--port", line,
                                  "--message-line", "1:No {nnn}", "--report", tmp.File("station.csv")};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A fixed English locale so the checked messages match, and a minimal PATH.
    std::vector<std::string> env{"LANG=en_US.UTF-8", "LC_ALL=en_US.UTF-8", "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens fds 1 and 2 onto the two files, truncated, before the program starts.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Both radios written, then a while with the second still connected and then gone.
    bool both = false;
    // Polls for up to 600 × 50 ms = 30 s until two ": written" lines appear.
    for (int i = 0; i < 600 && !both; ++i) {
        std::this_thread::sleep_for(50ms);
        both = Occurrences(tmp.Read("station-out.txt"), ": written") >= 2;
    }
    EXPECT_TRUE(both) << tmp.Read("station-out.txt") << tmp.Read("station-err.txt");
    // With 2 s connected and 1.5 s empty per cycle, 4 s covers the second radio staying connected
    // and then leaving, which gives station mode time to write it a second time if it would.
    std::this_thread::sleep_for(4s);
    // SIGINT is how station mode is ended; it must still exit normally with status 0.
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string out = tmp.Read("station-out.txt");
    EXPECT_TRUE(Has(out, "radio 1 (" + line + "): written, serial ST, message \"No 001\"")) << out;
    EXPECT_TRUE(Has(out, "connect the next radio")) << out;
    // The second radio reports serial ST-2; the "{nnn}" pattern gives a three-digit count, 002.
    EXPECT_TRUE(Has(out, "radio 2 (" + line + "): written, serial ST-2, message \"No 002\"")) << out;
    EXPECT_TRUE(Has(out, "2 radio(s): 2 written, 0 failed")) << out;
    // A header plus the two written radios.
    EXPECT_EQ(Lines(tmp.Read("station.csv")).size(), 3u) << tmp.Read("station.csv");
    // The simulator saw each radio written exactly once.
    const std::string sim = tmp.Read("line-err.txt");
    EXPECT_EQ(Occurrences(sim, "- radio 1 written"), 1) << sim;
    EXPECT_EQ(Occurrences(sim, "- radio 2 written"), 1) << sim;
    // Exactly two "written" lines in total, so no radio was written a second time.
    EXPECT_EQ(Occurrences(sim, "written"), 2) << sim;
}

}  // namespace
