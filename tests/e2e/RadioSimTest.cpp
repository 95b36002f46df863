// kvradiosim as a host sees it: a terminal device answering the protocol,
// its memory kept in a file between runs, its faults switched on by options.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <thread>

#include "e2e/ProcessSupport.h"
#include "unit/TestSupport.h"

extern char** environ;

namespace {

using kvtest::Sim;

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Command words go out as raw ASCII; the radio answers nothing but PROGRAM until program mode is
// on, and END closes a session with a single 0x06.
const Bytes kProgram{'P', 'R', 'O', 'G', 'R', 'A', 'M'};
const Bytes kEnd{'E', 'N', 'D'};


// A read request is four bytes: the command byte, the address high and low bytes, and the block
// length 0x10 (16 data bytes), so Read(0x0120) gives {0x52, 0x01, 0x20, 0x10}.
Bytes Read(int address) { return {0x52, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), 0x10}; }

// Builds a 22-byte block frame (4 header bytes, 16 data bytes, a checksum, a trailing 0x06), used
// both as a write request and as the reply expected to a read of the same address; checksumDelta
// shifts the checksum to match a reply the radio corrupts on purpose.
Bytes DataFrame(int address, const Bytes& data16, int checksumDelta = 0)
{
    Bytes f;
    f.reserve(22);
    for (const std::uint8_t b : {0x57, (address >> 8) & 0xFF, address & 0xFF, 0x10}) f.push_back(b);
    for (const std::uint8_t b : data16) f.push_back(b);
    // The checksum sums every byte after the command byte as int and keeps the low 8 bits: for
    // 0x0120 and 16 bytes of 0xFF, 0x01+0x20+0x10+16×0xFF = 0x1021, giving 0x21, or 0x22 with a
    // delta of 1.
    f.push_back(static_cast<std::uint8_t>((std::accumulate(f.begin() + 1, f.end(), 0) + checksumDelta) & 0xFF));
    f.push_back(0x06);
    return f;
}

// The host's end: the terminal opened raw, as a serial port would be.
class Host {
public:
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
    explicit Host(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY))
    {
        termios t{};
        // Raw mode stops the line discipline from echoing or translating bytes; a failed open
        // leaves fd_ negative, which IsOpen reports.
        if (fd_ >= 0 && tcgetattr(fd_, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~Host()
    {
        if (fd_ >= 0) close(fd_);
    }
    bool IsOpen() const { return fd_ >= 0; }

    // Sends the request and collects up to `expected` bytes; fewer when the
    // radio stays quiet for `quiet` or the line goes away.
    Bytes Ask(const Bytes& request, std::size_t expected, std::chrono::milliseconds quiet = 2000ms)
    {
        // A short write gives an empty reply, which every comparison in the tests then rejects.
        if (write(fd_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return {};
        Bytes got;
        std::uint8_t buf[64];
        pollfd p{fd_, POLLIN, 0};
        // The poll timeout starts again before each read, so quiet bounds the gap between bytes,
        // not the whole exchange; one read takes up to 64 bytes and so can pass expected.
        while (got.size() < expected && poll(&p, 1, static_cast<int>(quiet.count())) > 0) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            // Zero or a failed read means the other end hung up.
            if (n <= 0) break;
            got.insert(got.end(), buf, buf + n);
        }
        return got;
    }

private:
    int fd_;
};

class RadioSimTest : public ::testing::Test {
protected:
    std::string Err() const { return tmp.Read("err.txt"); }
    kvtest::TempDir tmp;
};

TEST_F(RadioSimTest, ServesASessionAndKeepsItsMemoryBetweenRuns)
{
    const std::string memory = tmp.File("radio.bin"), link = tmp.File("radio");
    Bytes data(16);
    std::iota(data.begin(), data.end(), 0xA0);
    std::string slave;
    {
        // --link asks for a symlink to the terminal; model, band and capabilities set the identity
        // the radio reports.
        Sim sim({"--fast", "--memory", memory, "--link", link, "--model", "RV450", "--band", "8",
                 "--capabilities", "0x02"},
                tmp.File("err.txt"));
        // The simulator prints the terminal path as its first line; an empty line means it did not
        // start within the 5 s poll.
        slave = sim.FirstLine();
        ASSERT_FALSE(slave.empty()) << Err();
        EXPECT_EQ(std::filesystem::read_symlink(link), slave);

        {
            Host host(link);
            ASSERT_TRUE(host.IsOpen());
            EXPECT_EQ(host.Ask(kProgram, 3), (Bytes{0x52, 0x56, 0x06}));
            EXPECT_EQ(host.Ask({0x02}, 16),
                      (Bytes{0x50, 'R', 'V', '4', '5', '0', 0, 0, 0x08, '0', '5', '9', '5', 0x02, 0x00, 0x06}));
            EXPECT_EQ(host.Ask(DataFrame(0x0120, data), 1), Bytes{0x06});
            EXPECT_EQ(host.Ask(kEnd, 1), Bytes{0x06});
        }
        // The port closed and opened again, as a host does between sessions.
        Host again(slave);
        // Opening the terminal path again, not the link, shows the radio outlives the first host
        // closing its end.
        EXPECT_EQ(again.Ask(kProgram, 3), (Bytes{0x52, 0x56, 0x06}));
        EXPECT_EQ(again.Ask(Read(0x0120), 22), DataFrame(0x0120, data));
        // SIGTERM must end it with status 0 and write the memory file read below.
        EXPECT_EQ(sim.Stop(), 0) << Err();
    }
    // symlink_status looks at the link itself, so a dangling link would still count as existing.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));

    const std::string saved = tmp.Read("radio.bin");
    ASSERT_EQ(saved.size(), 0x2000u);
    // The block written at address 0x0120 sits at file offset 0x120: address and offset are the
    // same.
    EXPECT_EQ(Bytes(saved.begin() + 0x120, saved.begin() + 0x130), data);

    // A second run takes the memory, identity included, from the file.
    Sim sim({"--fast", "--memory", memory}, tmp.File("err.txt"));
    Host host(sim.FirstLine());
    ASSERT_TRUE(host.IsOpen()) << Err();
    EXPECT_EQ(host.Ask(kProgram, 3), (Bytes{0x52, 0x56, 0x06}));
    // Offset 8 is the band, which now comes from the file, not from options.
    EXPECT_EQ(host.Ask({0x02}, 16)[8], 0x08);
    EXPECT_EQ(host.Ask(Read(0x0120), 22), DataFrame(0x0120, data));
    EXPECT_EQ(sim.Stop(), 0) << Err();
}

TEST_F(RadioSimTest, FaultOptionsReachTheHostWithLineTiming)
{
    // Without --fast the line timing is kept; the options split replies, corrupt the checksum at
    // 0x0120, end after two blocks and set a password.
    Sim sim({"--split", "3", "--bad-checksum", "0x0120", "--unplug-after", "2", "--password", "12"},
            tmp.File("err.txt"));
    Host host(sim.FirstLine());
    ASSERT_TRUE(host.IsOpen()) << Err();

    EXPECT_TRUE(host.Ask({0x02}, 16, 300ms).empty());  // before PROGRAM: no answer
    EXPECT_EQ(host.Ask(kProgram, 3), (Bytes{0x52, 0x56, 0x06}));
    const Bytes password = host.Ask(Read(0x1420), 22);
    ASSERT_EQ(password.size(), 22u);
    // Frame bytes 16..19 are data bytes 12..15 of the block at 0x1420, where the password digits
    // appear padded with 0xFF.
    EXPECT_EQ(Bytes(password.begin() + 16, password.begin() + 20), (Bytes{'1', '2', 0xFF, 0xFF}));
    // Blank memory reads as 0xFF; this block's checksum comes out one higher than correct.
    EXPECT_EQ(host.Ask(Read(0x0120), 22), DataFrame(0x0120, Bytes(16, 0xFF), 1));

    // Two blocks served: the radio is gone.
    EXPECT_EQ(sim.Wait(), 0) << Err();
    EXPECT_TRUE(host.Ask(Read(0x0120), 22, 300ms).empty());
    // stderr records the 0x02 request sent before program mode.
    EXPECT_NE(Err().find("02: outside program mode"), std::string::npos) << Err();
}

TEST_F(RadioSimTest, LateAndDoubledAcknowledgements)
{
    Sim sim({"--fast", "--late", "0x0120", "--duplicate-ack", "0x0130"}, tmp.File("err.txt"));
    Host host(sim.FirstLine());
    ASSERT_TRUE(host.IsOpen()) << Err();
    EXPECT_EQ(host.Ask(kProgram, 3), (Bytes{0x52, 0x56, 0x06}));

    // Nothing within the host's 150 ms, then the acknowledgement after all; the block is stored.
    const Bytes data(16, 0x5A);
    // The 150 ms quiet ends the wait before the late acknowledgement comes.
    EXPECT_TRUE(host.Ask(DataFrame(0x0120, data), 1, 150ms).empty());
    // An empty request writes nothing and waits up to 2 s for the acknowledgement still due.
    EXPECT_EQ(host.Ask({}, 1), Bytes{0x06});
    EXPECT_EQ(host.Ask(Read(0x0120), 22), DataFrame(0x0120, data));

    EXPECT_EQ(host.Ask(DataFrame(0x0130, data), 2), (Bytes{0x06, 0x06}));
    // Asking for two, the 300 ms quiet returns after the single acknowledgement.
    EXPECT_EQ(host.Ask(DataFrame(0x0130, data), 2, 300ms), Bytes{0x06});  // only the first write
    EXPECT_EQ(sim.Stop(), 0) << Err();
}

TEST_F(RadioSimTest, LineFaultsSlowCutShortGarbageAndFlippedBytes)
{
    Sim sim({"--fast", "--slow", "0x0120", "--slow-ms", "400", "--cut-short", "0x0130", "--garbage", "0x0140",
             "--flip", "0x0150"},
            tmp.File("err.txt"));
    Host host(sim.FirstLine());
    ASSERT_TRUE(host.IsOpen()) << Err();
    EXPECT_EQ(host.Ask(kProgram, 3), (Bytes{0x52, 0x56, 0x06}));
    const Bytes blank(16, 0xFF);

    // The reply, 400 ms late, misses the 200 ms window and is then collected by an empty request.
    EXPECT_TRUE(host.Ask(Read(0x0120), 22, 200ms).empty());
    EXPECT_EQ(host.Ask({}, 22), DataFrame(0x0120, blank));

    const Bytes whole = DataFrame(0x0130, blank);
    // A cut-short reply stops after 11 of its 22 bytes.
    EXPECT_EQ(host.Ask(Read(0x0130), 22, 300ms), Bytes(whole.begin(), whole.begin() + 11));

    // The stray bytes come first, then the whole reply.
    const Bytes noisy = host.Ask(Read(0x0140), 26, 300ms);
    const Bytes clean = DataFrame(0x0140, blank);
    ASSERT_GT(noisy.size(), clean.size());
    // At most 4 stray bytes come before the 22-byte reply, which is why 26 were asked for.
    EXPECT_LE(noisy.size(), clean.size() + 4);
    EXPECT_TRUE(std::equal(clean.begin(), clean.end(), noisy.end() - static_cast<std::ptrdiff_t>(clean.size())));

    const Bytes flipped = host.Ask(Read(0x0150), 22);
    EXPECT_EQ(flipped.size(), 22u);
    EXPECT_NE(flipped, DataFrame(0x0150, blank));
    // A second read of the same block is clean, so the flip happens once.
    EXPECT_EQ(host.Ask(Read(0x0150), 22), DataFrame(0x0150, blank));
    EXPECT_EQ(sim.Stop(), 0) << Err();
}

TEST_F(RadioSimTest, RejectsBadOptions)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--firmware", "12345"}, {"--split", "0"}, {"--bad-checksum", "0x12G0"},
        {"--line-timing", "maybe"}, {"--band"}, {"--unknown"}, {"--late", "x"}, {"--duplicate-ack"},
        {"--slow-ms", "-1"}, {"--flip"}, {"--cut-short", "0x2000"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        Sim sim(args, tmp.File("err.txt"));
        // Each bad option set must make the simulator exit by itself with status 2 and print usage
        // on stderr; Wait gives -1 if it runs past 5 s.
        EXPECT_EQ(sim.Wait(), 2);
        EXPECT_NE(Err().find("Usage: kvradiosim"), std::string::npos);
    }
}

}  // namespace
