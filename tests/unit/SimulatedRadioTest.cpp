// The simulated radio: its frames byte for byte, request assembly, faults and
// the protocol violations it reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "link/SimulatedRadio.h"

using kv::Bytes;
using kv::SimRadioConfig;
using kv::SimulatedRadio;

namespace {

// The request that enters program mode; the radio answers kProgramAck and logs it in Requests() as
// "PROGRAM".
const Bytes kProgram{0x50, 0x52, 0x4F, 0x47, 0x52, 0x41, 0x4D};
const Bytes kProgramAck{0x52, 0x56, 0x06};
// A one-byte request, logged as "02"; in program mode its reply is the 16-byte identification
// frame.
const Bytes kIdent{0x02};
// Leaves program mode and is answered with the single byte kAck.
const Bytes kEnd{0x45, 0x4E, 0x44};
const Bytes kAck{0x06};

// Block read request: 0x52, address high byte, address low byte, length 0x10. The casts keep only
// the low eight bits of each part, so Read(0x0120) is 52 01 20 10 and the radio logs it as "R
// 0120".
Bytes Read(int address) { return {0x52, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), 0x10}; }

// 'W', address, 10, data, checksum over address..data, 06: the write request
// and the read reply have the same layout.
Bytes DataFrame(int address, const Bytes& data16, int checksumDelta = 0, std::uint8_t last = 0x06)
{
    Bytes f{0x57, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), 0x10};
    f.insert(f.end(), data16.begin(), data16.end());
    // The checksum skips the 0x57 command byte and adds the address, length and data, keeping the
    // low byte. For address 0x0120 and sixteen 0xFF bytes that is 0x01+0x20+0x10+16*0xFF = 0x1021,
    // giving 0x21 as in the session test. A nonzero checksumDelta shifts the sum to build a
    // deliberately wrong frame.
    const int sum = std::accumulate(f.begin() + 1, f.end(), 0) + checksumDelta;
    f.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    // Passing another value for last builds a frame with a wrong ending.
    f.push_back(last);
    return f;
}

// Sixteen consecutive byte values starting at first. They wrap past 0xFF, so Counting(0xF8) runs
// F8..FF and then 00..07.
Bytes Counting(std::uint8_t first)
{
    Bytes b(16);
    std::iota(b.begin(), b.end(), first);
    return b;
}

// Concatenates reply chunks so a test can compare the bytes without caring how the radio split
// them.
Bytes Joined(const std::vector<Bytes>& chunks)
{
    Bytes all;
    for (const auto& c : chunks) all.insert(all.end(), c.begin(), c.end());
    return all;
}

// Feeds one request and returns everything delivered, joined.
Bytes Ask(SimulatedRadio& radio, const Bytes& request) { return Joined(radio.Receive(request)); }

// The kProgram acknowledgement is discarded, so the returned radio already accepts block requests.
SimulatedRadio InProgramMode(SimRadioConfig config = {})
{
    SimulatedRadio radio(std::move(config));
    radio.Receive(kProgram);
    return radio;
}

}  // namespace

// The identification reply pads the configured model code with 00 to seven bytes, then carries the
// band, the four firmware characters, the capability, 00 and the closing 06.
TEST(SimulatedRadioTest, SessionFramesAreByteExact)
{
    SimRadioConfig config;
    config.ModelCode = "RV450";
    config.BandCode = 8;
    config.Firmware = "0595";
    config.Capabilities = 0x05;
    SimulatedRadio radio(config);

    EXPECT_EQ(Ask(radio, kProgram), kProgramAck);
    EXPECT_TRUE(radio.ProgramMode());
    EXPECT_EQ(Ask(radio, kIdent),
              (Bytes{0x50, 'R', 'V', '4', '5', '0', 0x00, 0x00, 0x08, '0', '5', '9', '5', 0x05, 0x00, 0x06}));

    // A blank block as read back: the reply starts with the same 0x57 byte as a write and ends
    // with the checksum 0x21 worked out in DataFrame.
    Bytes block0120{0x57, 0x01, 0x20, 0x10};
    block0120.insert(block0120.end(), 16, 0xFF);
    block0120.insert(block0120.end(), {0x21, 0x06});
    EXPECT_EQ(Ask(radio, {0x52, 0x01, 0x20, 0x10}), block0120);

    EXPECT_EQ(Ask(radio, kEnd), kAck);
    EXPECT_FALSE(radio.ProgramMode());
    // Requests() logs each request in readable form, in arrival order.
    EXPECT_EQ(radio.Requests(), (std::vector<std::string>{"PROGRAM", "02", "R 0120", "END"}));
    EXPECT_TRUE(radio.Violations().empty());
}

TEST(SimulatedRadioTest, WrittenBlocksAreStoredAndReadBack)
{
    auto radio = InProgramMode();
    // Counting(0xF8) wraps, so the block at 0x0120 starts with 0xF8 and ends with 0x07 at 0x012F.
    EXPECT_EQ(Ask(radio, DataFrame(0x0120, Counting(0xF8))), kAck);
    EXPECT_EQ(Ask(radio, DataFrame(0x1FF0, Counting(1))), kAck);

    EXPECT_EQ(Ask(radio, Read(0x0120)), DataFrame(0x0120, Counting(0xF8)));
    EXPECT_EQ(Ask(radio, Read(0x1FF0)), DataFrame(0x1FF0, Counting(1)));
    EXPECT_EQ(radio.Memory()[0x0120], 0xF8);
    EXPECT_EQ(radio.Memory()[0x012F], 0x07);
    // Only sixteen bytes are written, so the byte after the block stays blank 0xFF.
    EXPECT_EQ(radio.Memory()[0x0130], 0xFF);
    // Both writes and both reads count as served blocks.
    EXPECT_EQ(radio.BlocksServed(), 4);
    EXPECT_EQ(radio.LastRequestText(), "R 1FF0");
}

TEST(SimulatedRadioTest, TheIdentificationFollowsTheMemory)
{
    // kIdent is answered from the identity block at 0x12F0, so writing that block changes the
    // reply. Bytes 0..6 are the model code, 7 the band, 8..11 the firmware and 12 the capability.
    auto radio = InProgramMode();
    Bytes identityBlock(16, 0xFF);
    const std::string code = "RV450\0\0";
    std::copy(code.begin(), code.begin() + 7, identityBlock.begin());
    identityBlock[7] = 0x03;                                         // band
    std::copy_n("V200", 4, identityBlock.begin() + 8);               // firmware
    identityBlock[12] = 0x08;                                        // capability
    ASSERT_EQ(Ask(radio, DataFrame(0x12F0, identityBlock)), kAck);

    EXPECT_EQ(Ask(radio, kIdent),
              (Bytes{0x50, 'R', 'V', '4', '5', '0', 0x00, 0x00, 0x03, 'V', '2', '0', '0', 0x08, 0x00, 0x06}));
}

// A fresh radio is 0xFF below 0x12F0. The identity block holds the default model, the configured
// password sits at 0x142C padded with 0xFF, and everything from 0x1FF0 to the end is 00.
TEST(SimulatedRadioTest, AFreshRadioIsBlankButForItsIdentityInformationAndTestData)
{
    SimRadioConfig config;
    config.Password = "12";
    SimulatedRadio radio(config);
    const auto& m = radio.Memory();

    EXPECT_TRUE(std::all_of(m.begin(), m.begin() + 0x12F0, [](auto b) { return b == 0xFF; }));
    EXPECT_EQ(Bytes(m.begin() + 0x12F0, m.begin() + 0x1300),
              (Bytes{'R', 'V', '4', '5', '0', 'M', 0x00, 0x01, '0', '5', '9', '5', 0x00, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(m.begin() + 0x142C, m.begin() + 0x1430), (Bytes{'1', '2', 0xFF, 0xFF}));
    EXPECT_TRUE(std::all_of(m.begin() + 0x1FF0, m.end(), [](auto b) { return b == 0x00; }));
    // The information read shows a serial number: text ended by 00.
    const std::string serial(reinterpret_cast<const char*>(&m[0x1430]));
    // The string constructor stops at the first 00; the size check keeps the serial inside the 16
    // bytes from 0x1430.
    EXPECT_FALSE(serial.empty());
    EXPECT_LT(serial.size(), 16u);
}

TEST(SimulatedRadioTest, RequestsAreAssembledFromFragmentsAndSplitWhenSeveralArriveAtOnce)
{
    SimulatedRadio radio;
    // The four requests back to back are PROGRAM, identification, a 22-byte write and END, so four
    // replies are expected.
    Bytes stream = kProgram;
    stream.insert(stream.end(), kIdent.begin(), kIdent.end());
    const Bytes write = DataFrame(0x0000, Counting(0x10));
    stream.insert(stream.end(), write.begin(), write.end());
    stream.insert(stream.end(), kEnd.begin(), kEnd.end());

    // One byte at a time: a reply only when a request is complete.
    Bytes replies;
    int replyEvents = 0;
    for (auto b : stream) {
        const auto chunks = radio.Receive({b});
        // Counts only the feeds that produced a reply, which happens at the last byte of each
        // request.
        replyEvents += chunks.empty() ? 0 : 1;
        const auto joined = Joined(chunks);
        replies.insert(replies.end(), joined.begin(), joined.end());
    }
    EXPECT_EQ(replyEvents, 4);
    EXPECT_EQ(Bytes(replies.begin(), replies.begin() + 3), kProgramAck);
    // The stream ends with the write's 06 followed by END's 06.
    EXPECT_EQ(Bytes(replies.end() - 2, replies.end()), (Bytes{0x06, 0x06}));
    // Counting(0x10) ends with 0x1F at offset 15, which shows the write assembled byte by byte was
    // stored.
    EXPECT_EQ(radio.Memory()[0x000F], 0x1F);

    // The whole stream in one feed: one chunk per reply, in order.
    SimulatedRadio again;
    const auto chunks = again.Receive(stream);
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0], kProgramAck);
    // The second chunk is the 16-byte identification reply.
    EXPECT_EQ(chunks[1].size(), 16u);
    EXPECT_EQ(chunks[2], kAck);
    EXPECT_EQ(chunks[3], kAck);
    EXPECT_TRUE(again.Violations().empty());
}

TEST(SimulatedRadioTest, ProtocolViolationsAreNotAnsweredAndLeaveTheMemoryAlone)
{
    // Each case says whether kProgram goes first, the bytes sent, and the prefix that the single
    // recorded violation must start with.
    const struct {
        const char* name;
        bool programFirst;
        Bytes request;
        std::string violation;  // start of the recorded text
    } cases[] = {
        {"identification before PROGRAM", false, kIdent, "02: outside program mode"},
        {"read before PROGRAM", false, Read(0x0000), "R 0000: outside program mode"},
        {"END before PROGRAM", false, kEnd, "END: outside program mode"},
        {"bad checksum", true, DataFrame(0x0120, Counting(0), 1), "W 0120: checksum"},
        {"missing trailing 06", true, DataFrame(0x0120, Counting(0), 0, 0x0A), "W 0120: frame ends"},
        {"write into the information area", true, DataFrame(0x1420, Counting(0)), "W 1420: write into the information"},
        {"write past the programmable memory", true, DataFrame(0x1300, Counting(0)), "W 1300: write outside"},
        {"unaligned read", true, Read(0x0125), "R 0125: not the start"},
        {"read outside the memory", true, Read(0x2000), "R 2000: outside the memory"},
        {"length other than 16", true, {0x52, 0x01, 0x20, 0x08}, "R 0120: length 08"},
        {"unknown byte", true, {0x33}, "unknown byte 33"},
        {"garbled PROGRAM", true, {0x50, 0x52, 0x58}, "unknown request 50 52 58"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh radio per case keeps one violation from affecting the next.
        SimulatedRadio radio;
        if (c.programFirst) radio.Receive(kProgram);
        // This copy of the memory lets the test show the rejected request changed nothing.
        const auto before = radio.Memory();

        EXPECT_TRUE(radio.Receive(c.request).empty());
        ASSERT_EQ(radio.Violations().size(), 1u);
        // rfind with position 0 can only match at the start, so this is a prefix test; the full
        // text is printed on failure.
        EXPECT_EQ(radio.Violations()[0].rfind(c.violation, 0), 0u) << radio.Violations()[0];
        EXPECT_EQ(radio.Memory(), before);
        // No rejected request counts as a served block.
        EXPECT_EQ(radio.BlocksServed(), 0);
        // The radio resynchronises on the next request.
        EXPECT_EQ(Ask(radio, kProgram), kProgramAck);
    }
}

TEST(SimulatedRadioTest, SilentAndDroppedRepliesAreLostButTheRequestsStillAct)
{
    SimRadioConfig silent;
    silent.Silent = true;
    SimulatedRadio quiet(silent);
    // With Silent set, PROGRAM and identification get no reply but are still logged.
    EXPECT_TRUE(quiet.Receive(kProgram).empty());
    EXPECT_TRUE(quiet.Receive(kIdent).empty());
    EXPECT_EQ(quiet.Requests(), (std::vector<std::string>{"PROGRAM", "02"}));

    SimRadioConfig dropping;
    // DropFirstReplies = 2 swallows the PROGRAM acknowledgement and the write acknowledgement. The
    // write is still accepted and stored, and the third reply comes through.
    dropping.DropFirstReplies = 2;
    SimulatedRadio radio(dropping);
    EXPECT_TRUE(radio.Receive(kProgram).empty());
    EXPECT_TRUE(radio.Receive(DataFrame(0x0000, Counting(0))).empty());
    EXPECT_EQ(radio.Memory()[0x0001], 0x01);  // stored although its 06 was lost
    EXPECT_EQ(Ask(radio, kProgram), kProgramAck);
}

TEST(SimulatedRadioTest, BadChecksumOnlyOnTheFirstReadOfEachListedBlock)
{
    SimRadioConfig config;
    // The first read reply of a listed block has its checksum one too high, exactly DataFrame with
    // delta 1. Later reads of it, and reads of other blocks, are correct.
    config.BadChecksumBlocks = {0x0120};
    auto radio = InProgramMode(config);
    const Bytes blank(16, 0xFF);

    EXPECT_EQ(Ask(radio, Read(0x0120)), DataFrame(0x0120, blank, 1));
    EXPECT_EQ(Ask(radio, Read(0x0120)), DataFrame(0x0120, blank));
    EXPECT_EQ(Ask(radio, Read(0x0130)), DataFrame(0x0130, blank));
}

TEST(SimulatedRadioTest, RepeatAnswers0AToTheFirstWriteAndStoresNothing)
{
    SimRadioConfig config;
    config.RepeatBlocks = {0x0010};
    auto radio = InProgramMode(config);

    // The first write to a repeat block is answered 0x0A and is neither stored nor counted. The
    // retry is stored and acknowledged, and other blocks are unaffected.
    EXPECT_EQ(Ask(radio, DataFrame(0x0010, Counting(0))), Bytes{0x0A});
    EXPECT_EQ(radio.Memory()[0x0011], 0xFF);
    EXPECT_EQ(radio.BlocksServed(), 0);
    EXPECT_EQ(Ask(radio, DataFrame(0x0010, Counting(0))), kAck);
    EXPECT_EQ(radio.Memory()[0x0011], 0x01);
    EXPECT_EQ(Ask(radio, DataFrame(0x0020, Counting(0))), kAck);
}

TEST(SimulatedRadioTest, LateRepliesAreHeldUntilTakenAndDuplicateAcksComeBackToBack)
{
    SimRadioConfig config;
    // The reply to the first access of a late block is withheld from Receive and queued.
    // TakeLateReplies returns the queue in request order and empties it.
    config.LateReplyBlocks = {0x0010, 0x0020};
    config.DuplicateAckBlocks = {0x0030};
    auto radio = InProgramMode(config);

    // A late write is stored at once; only its acknowledgement waits.
    EXPECT_TRUE(radio.Receive(DataFrame(0x0010, Counting(0))).empty());
    EXPECT_EQ(radio.Memory()[0x0011], 0x01);
    EXPECT_TRUE(radio.Receive(Read(0x0020)).empty());
    EXPECT_EQ(radio.TakeLateReplies(), (std::vector<Bytes>{kAck, DataFrame(0x0020, Bytes(16, 0xFF))}));
    EXPECT_TRUE(radio.TakeLateReplies().empty());
    // Only the first access of each is late.
    EXPECT_EQ(Ask(radio, Read(0x0020)), DataFrame(0x0020, Bytes(16, 0xFF)));

    // A duplicate-ack block answers its first write with 06 06 in a single chunk; later writes get
    // one 06.
    EXPECT_EQ(radio.Receive(DataFrame(0x0030, Counting(0))), (std::vector<Bytes>{Bytes{0x06, 0x06}}));
    EXPECT_EQ(Ask(radio, DataFrame(0x0030, Counting(0))), kAck);
}

TEST(SimulatedRadioTest, LineFaultsHitOnlyTheFirstReplyToTheirBlock)
{
    SimRadioConfig config;
    config.FlipByteBlocks = {0x0010, 0x0050};
    config.CutShortBlocks = {0x0020, 0x0060};
    config.GarbageBlocks = {0x0030};
    config.SlowBlocks = {0x0040, 0x0070};
    auto radio = InProgramMode(config);
    // Counts differing bits over the common length only, so sizes are checked separately.
    // __builtin_popcount is a GCC/Clang builtin.
    const auto bitsDiffering = [](const Bytes& a, const Bytes& b) {
        int bits = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) bits += __builtin_popcount(a[i] ^ b[i]);
        return bits;
    };
    const Bytes blank = DataFrame(0x0010, Bytes(16, 0xFF));

    // A flip-byte block's first reply keeps its length with exactly one bit changed; the next read
    // is clean.
    const Bytes flipped = Ask(radio, Read(0x0010));
    EXPECT_EQ(flipped.size(), blank.size());
    EXPECT_EQ(bitsDiffering(flipped, blank), 1);
    EXPECT_EQ(Ask(radio, Read(0x0010)), blank);
    // A write is stored even when its acknowledgement is garbled or lost.
    EXPECT_EQ(bitsDiffering(Ask(radio, DataFrame(0x0050, Counting(0))), kAck), 1);
    EXPECT_EQ(radio.Memory()[0x0051], 0x01);

    const Bytes whole = DataFrame(0x0020, Bytes(16, 0xFF));
    // A cut-short block's first reply stops after 11 of its 22 bytes. Cutting the one-byte write
    // acknowledgement leaves nothing, so Receive returns no chunk.
    EXPECT_EQ(Ask(radio, Read(0x0020)), Bytes(whole.begin(), whole.begin() + 11));
    EXPECT_EQ(Ask(radio, Read(0x0020)), whole);
    EXPECT_TRUE(radio.Receive(DataFrame(0x0060, Counting(0))).empty());
    EXPECT_EQ(radio.Memory()[0x0061], 0x01);

    // A garbage block's first reply is preceded by a separate chunk of one to four stray bytes;
    // the second read returns only the frame.
    const auto noisy = radio.Receive(Read(0x0030));
    ASSERT_EQ(noisy.size(), 2u);
    EXPECT_GE(noisy[0].size(), 1u);
    EXPECT_LE(noisy[0].size(), 4u);
    EXPECT_EQ(noisy[1], DataFrame(0x0030, Bytes(16, 0xFF)));
    EXPECT_EQ(radio.Receive(Read(0x0030)).size(), 1u);

    // Slow blocks hold the first reply in a queue separate from the late one. TakeSlowReplies
    // drains it in request order.
    EXPECT_TRUE(radio.Receive(Read(0x0040)).empty());
    EXPECT_TRUE(radio.Receive(DataFrame(0x0070, Counting(0))).empty());
    EXPECT_EQ(radio.Memory()[0x0071], 0x01);
    EXPECT_EQ(radio.TakeSlowReplies(), (std::vector<Bytes>{DataFrame(0x0040, Bytes(16, 0xFF)), kAck}));
    EXPECT_TRUE(radio.TakeSlowReplies().empty());
    EXPECT_TRUE(radio.TakeLateReplies().empty());
    EXPECT_EQ(Ask(radio, Read(0x0040)), DataFrame(0x0040, Bytes(16, 0xFF)));
}

TEST(SimulatedRadioTest, SplitRepliesArriveInPiecesOfTheWholeReply)
{
    SimRadioConfig config;
    // Each reply is divided into three chunks. The three-byte PROGRAM acknowledgement becomes one
    // byte per chunk, and the 16-byte identification becomes three chunks ending with 06.
    config.SplitPieces = 3;
    SimulatedRadio radio(config);

    const auto program = radio.Receive(kProgram);
    EXPECT_EQ(program, (std::vector<Bytes>{{0x52}, {0x56}, {0x06}}));
    const auto ident = radio.Receive(kIdent);
    ASSERT_EQ(ident.size(), 3u);
    EXPECT_EQ(Joined(ident).size(), 16u);
    EXPECT_EQ(ident[2].back(), 0x06);
    EXPECT_EQ(radio.Receive(kEnd), std::vector<Bytes>{kAck});  // one byte cannot be split
}

TEST(SimulatedRadioTest, UnpluggedAfterTheGivenNumberOfBlocks)
{
    SimRadioConfig config;
    config.UnplugAfterBlocks = 2;
    auto radio = InProgramMode(config);

    // This read of the information area is the first served block; reads there are allowed, unlike
    // writes. A full reply frame is 4 + 16 + 2 = 22 bytes.
    EXPECT_EQ(Ask(radio, Read(0x1420)).size(), 22u);
    EXPECT_FALSE(radio.Unplugged());
    Bytes twoRequests = Read(0x0000);
    const Bytes next = Read(0x0010);
    twoRequests.insert(twoRequests.end(), next.begin(), next.end());
    // The second block is answered, then the radio is gone.
    EXPECT_EQ(radio.Receive(twoRequests).size(), 1u);
    EXPECT_TRUE(radio.Unplugged());
    EXPECT_EQ(radio.BlocksServed(), 2);
    // Once unplugged, the radio ignores even kProgram.
    EXPECT_TRUE(radio.Receive(kProgram).empty());

    SimRadioConfig none;
    // With zero, the radio unplugs at the first block request: that read gets no reply and records
    // no violation.
    none.UnplugAfterBlocks = 0;
    auto gone = InProgramMode(none);
    EXPECT_TRUE(gone.Receive(Read(0x0000)).empty());
    EXPECT_TRUE(gone.Unplugged());
    EXPECT_TRUE(gone.Violations().empty());
}
