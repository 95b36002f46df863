// kvcps-cli batch run as a user runs it: a batch over all 128 channels read
// back field by field from the saved file, and the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/ProcessSupport.h"

namespace {

using CliBatchTest = kvtest::StagedCliTest;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The packed data file, read by its documented offsets.
constexpr std::size_t kChannels = 6;
// Channel entries start at offset 6 and are 77 bytes each, so 129 entries end at 6 + 129 * 77 =
// 9939, exactly where kFmPresets begins.
constexpr std::size_t kChannelSize = 77;
constexpr std::size_t kFmPresets = 9939;
constexpr std::size_t kDtmf = 10412;

int Int16(const std::string& file, std::size_t at)
{
    // Little-endian, low byte first, read as signed, so the bytes FF FF give -1.
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(file[at]) | static_cast<std::uint8_t>(file[at + 1]) << 8);
}

// Entry refers to file, so it must not outlive the string it reads.
struct Entry {
    const std::string& file;
    std::size_t base;
    int Int(std::size_t offset) const { return Int16(file, base + offset); }
    std::string Text(std::size_t offset, std::size_t size) const { return file.substr(base + offset, size); }
};

// Example: entry 2 starts at 6 + 2 * 77 = 160.
Entry EntryAt(const std::string& file, int index) { return {file, kChannels + static_cast<std::size_t>(index) * kChannelSize}; }

std::string Padded(std::string text, std::size_t width)
{
    // Pads with spaces, or cuts to width, the way the fixed-width text fields are stored.
    text.resize(width, ' ');
    return text;
}

TEST_F(CliBatchTest, AllChannelsByRuleGiveTheExpectedFile)
{
    ASSERT_EQ(Run({"new", "--model", "RV450M", "--band", "1", "-o", tmp.File("in.dat")}).exitCode, 0);
    const std::string before = ReadFile(tmp.File("in.dat"));
    ASSERT_EQ(before.size(), 10860u);

    // Rules used: from 430 MHz in 12.5 kHz steps with a +5 MHz shift, tones stepped by 2, names
    // from CH:001 and ID codes from 998 counted up by 1, and fixed values for the other fields.
    const auto r = Run({"batch", tmp.File("in.dat"), "-o", tmp.File("out.dat"), "--rx", "430,12.5", "--tx", "offset:+5",
                        "--rx-tone", "743I,2", "--tx-tone", "same", "--name", "CH:001,1", "--id", "998,1", "--power",
                        "0", "--bandwidth", "2", "--busy-lock", "2", "--scan-skip", "1", "--compander", "1", "--ptt-id",
                        "3", "--reverse", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(tmp.File("in.dat")), before) << "the input file is never changed";
    const std::string out = ReadFile(tmp.File("out.dat"));
    ASSERT_EQ(out.size(), 10860u);

    // The count at offset 4 includes the VFO entry, whose number is 129.
    ASSERT_EQ(Int16(out, 4), 129) << "128 memory channels and the VFO";
    const int idLen = Int16(before, kDtmf + 12) != 0 ? 3 : 10;   // DTMF.Signaling
    int vfoIndex = -1;
    std::vector<bool> seen(129, false);
    // Entries are identified by the number in their first field, not by position. seen fails the
    // test if any number appears twice.
    for (int i = 0; i < 129; ++i) {
        const Entry e = EntryAt(out, i);
        const int n = e.Int(0);
        if (n == 129) {
            vfoIndex = i;
            continue;
        }
        ASSERT_TRUE(n >= 1 && n <= 128) << "entry " << i;
        ASSERT_FALSE(seen[static_cast<std::size_t>(n)]) << n;
        seen[static_cast<std::size_t>(n)] = true;
        SCOPED_TRACE("channel " + std::to_string(n));
        const int k = n - 1;
        char rx[16];
        // The text is eight digits in units of 10 Hz. For example, channel 3 (k 2) gives 43000000
        // + 2500 = "43002500", which is 430.025 MHz.
        std::snprintf(rx, sizeof rx, "%08d", 43000000 + 1250 * k);
        EXPECT_EQ(e.Int(2), 0);                                      // Invalid
        EXPECT_EQ(e.Text(4, 8), rx);                                  // RxFreq
        EXPECT_EQ(static_cast<int>(static_cast<std::uint8_t>(out[e.base + 12])), 2);   // ShiftDir plus
        EXPECT_EQ(e.Text(13, 7), "0500000");                          // Offset
        // Example: k 0, 1 and 2 give 280, 282 and 284 % 283 = 1, so the index wraps after 282.
        EXPECT_EQ(e.Int(20), (280 + 2 * k) % 283);                    // RxTone
        EXPECT_EQ(e.Int(22), (280 + 2 * k) % 283);                    // TxTone
        EXPECT_EQ(e.Int(24), k % 2);                                  // RxStep625: odd steps of 12.5 kHz
        EXPECT_EQ(e.Int(26), 0);                                      // TxStep625
        EXPECT_EQ(e.Int(28), 0);                                      // Scramble
        EXPECT_EQ(e.Int(30), 2);                                      // BusyLock: every channel has a tone
        EXPECT_EQ(e.Int(40), 3);                                      // PttId
        EXPECT_EQ(e.Int(44), 2);                                      // Bandwidth
        EXPECT_EQ(e.Int(48), 1);                                      // Compander
        EXPECT_EQ(e.Int(50), 0);                                      // Reverse
        EXPECT_EQ(e.Int(52), 0);                                      // TxPower
        EXPECT_EQ(e.Int(56), 1);                                      // ScanSkip
        char name[8];
        std::snprintf(name, sizeof name, "CH%03d", n);
        EXPECT_EQ(e.Text(58, 5), name);                               // ChName
        // Example: k 0 gives 1998, which becomes "998"; k 2 gives 1000 % 1000 + 1000, which
        // becomes "000". The leading 1 keeps three digits, then the text is padded to ten.
        EXPECT_EQ(e.Text(63, 10), Padded(std::to_string((998 + k) % 1000 + 1000).substr(1), 10));   // IdCode
        // Channel 1 existed in the input, so only the fields the batch sets are checked for it.
        if (n > 1) {
            // Created by the batch: the rest as a new channel has it.
            for (const std::size_t offset : {32, 34, 36, 42, 46, 54, 75}) EXPECT_EQ(e.Int(offset), 0) << offset;
            // Byte 73 of each new channel must follow the input's DTMF signaling field: 3 when
            // that field is nonzero, else 10.
            EXPECT_EQ(e.Int(73), idLen);
        }
    }
    ASSERT_GE(vfoIndex, 0);
    // The VFO entry is the input's, byte for byte.
    bool vfoFound = false;
    // The VFO is found by number in the input as well, since its position may differ from the
    // output's.
    for (int i = 0; i < Int16(before, 4); ++i) {
        if (EntryAt(before, i).Int(0) != 129) continue;
        vfoFound = true;
        EXPECT_EQ(EntryAt(out, vfoIndex).Text(0, kChannelSize), EntryAt(before, i).Text(0, kChannelSize));
    }
    EXPECT_TRUE(vfoFound);
    // FM presets, test frequencies, model, options (the work channel 1 still
    // exists), DTMF and message are untouched.
    EXPECT_EQ(out.substr(kFmPresets), before.substr(kFmPresets));
}

TEST_F(CliBatchTest, FixedSeedGivesTheSameRandomTones)
{
    ASSERT_EQ(Run({"new", "--model", "RV450M", "--band", "1", "-o", tmp.File("in.dat")}).exitCode, 0);
    for (const char* out : {"a.dat", "b.dat"}) {
        // Same input, same options and seed 42, written twice to different outputs that must be
        // identical.
        const auto r = Run({"batch", tmp.File("in.dat"), "-o", tmp.File(out), "--range", "20-1", "--rx", "440,25",
                            "--rx-tone", "random", "--tx-tone", "random", "--seed", "42"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    EXPECT_EQ(ReadFile(tmp.File("a.dat")), ReadFile(tmp.File("b.dat")));
    const std::string out = ReadFile(tmp.File("a.dat"));
    // Channels 1 to 20 and the VFO.
    EXPECT_EQ(Int16(out, 4), 21);
    int distinct = 0;
    // Counts how many of the 20 neighbouring entry pairs differ in RxTone.
    for (int i = 1; i < 21; ++i) distinct += EntryAt(out, i).Int(20) != EntryAt(out, i - 1).Int(20);
    EXPECT_GT(distinct, 10) << "the tones are drawn, not stepped";
}

TEST_F(CliBatchTest, BadOptionsAndRefusedFiles)
{
    ASSERT_EQ(Run({"new", "--model", "RV450M", "--band", "1", "-o", tmp.File("in.dat")}).exitCode, 0);
    tmp.Write("short.dat", "V200 too short");
    // Each case appends its options to the same batch command. Every one must exit 2, name the
    // option in stderr together with the usage text, and write no output. The empty case must
    // report "no item".
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* names;
    } cases[] = {
        {{"--rx", "440"}, 2, "--rx"},
        {{"--rx", "440,1x"}, 2, "--rx"},
        {{"--tx", "offset:5"}, 2, "--tx"},
        {{"--tx", "up"}, 2, "--tx"},
        {{"--rx-tone", "88.4,1"}, 2, "--rx-tone"},
        {{"--rx-tone", "88.5,100"}, 2, "--rx-tone"},
        {{"--tx-tone", "023N,1,sideways"}, 2, "--tx-tone"},
        {{"--name", "TOOLONG"}, 2, "--name"},
        {{"--name", "A-B"}, 2, "--name"},
        {{"--name", "CH:1"}, 2, "--name"},
        {{"--id", "12,1"}, 2, "--id"},
        {{"--power", "3"}, 2, "--power"},
        {{"--scan-skip", "2"}, 2, "--scan-skip"},
        {{"--call-mem", "3"}, 2, "--call-mem"},
        {{"--range", "1-2-3", "--power", "0"}, 2, "--range"},
        {{"--seed", "x", "--power", "0"}, 2, "--seed"},
        {{"--bogus", "1"}, 2, "--bogus"},
        {{}, 2, "no item"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"batch", tmp.File("in.dat"), "-o", tmp.File("out.dat")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = Run(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.names;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << c.names << ": " << r.err;
        EXPECT_NE(r.err.find("Usage: kvcps-cli batch"), std::string::npos) << c.names;
        EXPECT_FALSE(std::filesystem::exists(tmp.File("out.dat"))) << c.names;
    }

    const std::string before = ReadFile(tmp.File("in.dat"));
    // "./in.dat" spells the input path differently, yet writing over the input is still refused
    // with exit 2 and the input stays as it was.
    const auto same = Run({"batch", tmp.File("in.dat"), "-o", tmp.File("./in.dat"), "--power", "0"});
    EXPECT_EQ(same.exitCode, 2);
    EXPECT_EQ(ReadFile(tmp.File("in.dat")), before);

    // A missing or too short input is a failure, not a usage error: exit 1, with nothing written.
    for (const char* refused : {"missing.dat", "short.dat"}) {
        const auto r = Run({"batch", tmp.File(refused), "-o", tmp.File("out.dat"), "--power", "0"});
        EXPECT_EQ(r.exitCode, 1) << refused;
        EXPECT_FALSE(std::filesystem::exists(tmp.File("out.dat"))) << refused;
    }

    const auto help = Run({"batch", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // "--rx " and "--tx " carry a trailing space so they cannot match inside "--rx-tone" and
    // "--tx-tone".
    for (const char* option : {"--range", "--clear-outside", "--rx ", "--tx ", "--rx-tone", "--tx-tone", "--name",
                               "--id", "--power", "--opt-signal", "--ptt-id", "--bandwidth", "--busy-lock",
                               "--rev-talk", "--call-mem", "--sig-relation", "--scan-skip", "--scramble",
                               "--tx-inhibit", "--talkaround", "--reverse", "--whisper", "--compander", "--seed"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

}  // namespace
