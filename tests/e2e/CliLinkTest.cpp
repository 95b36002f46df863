// kvcps-cli's radio commands against kvradiosim on a pseudo-terminal, through
// the real serial port code, as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/ProcessSupport.h"

namespace {

class CliLinkTest : public kvtest::StagedCliTest {
protected:
    // Only the setup past the first run; each test makes its own documents.
    void SetUp() override
    {
        StagedCliTest::SetUp();
        tmp.Write("stage/language/mysetup.ini", kvtest::kPastFirstRunSetup);
    }

    // A simulated radio; its terminal's path.
    std::string StartRadio(std::vector<std::string> options, const std::string& name = "radio")
    {
        // The memory file is named after the radio, so starting a radio again with a name already
        // used reuses the memory left behind under that name.
        options.insert(options.begin(), {"--fast", "--memory", tmp.File(name + ".mem")});
        radios.push_back(std::make_unique<kvtest::Sim>(options, tmp.File(name + "-err.txt")));
        return radios.back()->FirstLine();
    }

    // Documents are compared through their dump text, not their bytes.
    std::string Dump(const std::string& file)
    {
        const auto r = Run({"dump", file});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    std::vector<std::unique_ptr<kvtest::Sim>> radios;
};

TEST_F(CliLinkTest, WriteThenReadBackGivesTheSameDocument)
{
    const std::string port = StartRadio({});
    ASSERT_FALSE(port.empty());
    ASSERT_EQ(Run({"new", "--model", "RV450M", "--band", "1", "--init", "-o", tmp.File("plan.dat")}).exitCode, 0);

    const auto write = Run({"write", "--port", port, tmp.File("plan.dat")});
    ASSERT_EQ(write.exitCode, 0) << write.err;
    // The progress on stderr must reach 100%.
    EXPECT_NE(write.err.find("100%"), std::string::npos) << write.err;

    const auto read = Run({"read", "--port", port, "-o", tmp.File("back.dat")});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    // Writing a plan and reading it back must give the same dump.
    EXPECT_EQ(Dump(tmp.File("back.dat")), Dump(tmp.File("plan.dat")));

    const auto info = Run({"info", "--port", port});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("KV-720"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("420 - 490 MHz"), std::string::npos) << info.out;
}

TEST_F(CliLinkTest, InfoShowsEachByteOfTheRadiosTextsAsOneCharacter)
{
    ASSERT_FALSE(StartRadio({}, "dealer").empty());
    ASSERT_EQ(radios.back()->Stop(), 0);   // leaves its memory in dealer.mem
    std::string memory = tmp.Read("dealer.mem");
    // A stopped radio leaves an 8192-byte memory image.
    ASSERT_EQ(memory.size(), 8192u);
    // Puts 11 bytes and 5 padding spaces into the 16 bytes at 0x1400 + 0x1C0 = 0x15C0, the field
    // that info shows as the dealer code. The bytes include 0xE9, an escape byte and 0xB5.
    memory.replace(0x1400 + 0x1C0, 16, std::string("Caf\xE9\x1B[2J A\xB5", 11) + std::string(5, ' '));
    tmp.Write("dealer.mem", memory);

    // Restarting under the name "dealer" loads the edited memory.
    const auto info = Run({"info", "--port", StartRadio({}, "dealer")});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    // A Latin-1 reading of the bytes, in UTF-8; the escape byte cannot reach the terminal.
    EXPECT_NE(info.out.find("Dealer Code: Caf\xC3\xA9\\x1B[2J A\xC2\xB5\n"), std::string::npos) << info.out;
}

TEST_F(CliLinkTest, RefusalsAndAnswers)
{
    ASSERT_EQ(Run({"new", "--model", "RV450M", "--band", "1", "-o", tmp.File("b1.dat")}).exitCode, 0);
    struct Case {
        std::string what;
        std::vector<std::string> radio;
        std::vector<std::string> extra;
        int exitCode;
        std::string stderrHas;
    } cases[] = {
        {"protected radio, no password", {"--password", "1234"}, {}, 1, "PassWord Failure!"},
        {"protected radio, right password", {"--password", "1234"}, {"--password", "1234"}, 0, ""},
        {"another model", {"--model", "RV450"}, {}, 1, ""},
        {"band of the same group", {"--band", "0"}, {}, 1, ""},
        {"band of the same group, --yes", {"--band", "0"}, {"--yes"}, 0, ""},
        {"checksum faults and repeats", {"--bad-checksum", "0x0000,0x0120", "--repeat", "0x0100,0x12F0"}, {}, 0, ""},
    };
    // Each case gets its own radio name, so no case sees another case's memory.
    int n = 0;
    for (const auto& c : cases) {
        const std::string port = StartRadio(c.radio, "radio" + std::to_string(n++));
        std::vector<std::string> args{"write", "--port", port};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back(tmp.File("b1.dat"));
        const auto r = Run(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.err;
        if (!c.stderrHas.empty()) {
            EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << c.what << "\n" << r.err;
        }
        // Only for the faulty-link case: despite bad checksums and repeated blocks, a read must
        // give back exactly what was written.
        if (c.what == "checksum faults and repeats") {
            const auto read = Run({"read", "--port", port, "-o", tmp.File("faulty.dat")});
            EXPECT_EQ(read.exitCode, 0) << read.err;
            EXPECT_EQ(Dump(tmp.File("faulty.dat")), Dump(tmp.File("b1.dat")));
        }
    }
}

TEST_F(CliLinkTest, SilentRadioEndsInFailure)
{
    const std::string port = StartRadio({"--silent"});
    const auto r = Run({"read", "--port", port, "-o", tmp.File("none.dat")});
    EXPECT_EQ(r.exitCode, 1);
    // A failed read leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(tmp.File("none.dat")));
    EXPECT_NE(r.err.find("Search for communication setting"), std::string::npos) << r.err;
}

TEST_F(CliLinkTest, PortSearchFindsTheRadioOnTheSecondPort)
{
    const std::string silent = StartRadio({"--silent"}, "silent");
    const std::string radio = StartRadio({}, "radio");
    // Port 1 is the silent radio and port 2 the working one, so a read asked for on port 1 only
    // succeeds by searching the other ports.
    const std::string setup =
        std::string(kvtest::kPastFirstRunSetup) + "[Ports]\n1=" + silent + "\n2=" + radio + "\n";
    tmp.Write("stage/language/mysetup.ini", setup);
    const auto r = Run({"read", "--port", "1", "-o", tmp.File("found.dat")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(tmp.File("found.dat")));
    // The setting found serves this read; the command line changes no settings.
    EXPECT_EQ(tmp.Read("stage/language/mysetup.ini"), setup);
}

}  // namespace
