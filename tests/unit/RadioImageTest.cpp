/*
 * Checks the mapping between a document and the radio memory image, in both directions:
 * DocumentToImage writes and ImageToDocument reads. The helpers prepare a blank image, write a
 * state into it, decode an image into a fresh state and poke raw bytes. Most tests either compare
 * written regions with expected bytes or place bytes and check the decoded fields. Writing also
 * corrects the state it is given, for example Invalid and unknown step flags, so several tests
 * check the state after the write as well. The final round trip compares whole documents after
 * stripping text padding.
 */
#include "link/RadioImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "document/Codecs.h"
#include "document/DocumentJson.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<std::uint8_t>;

// Copies count bytes starting at address so that a region can be compared with an expected byte
// list.
Bytes Get(const kv::RadioImage& image, int address, int count)
{
    return Bytes(image.begin() + address, image.begin() + address + count);
}

// Overwrites only the given bytes; the rest of the image keeps what PrepareImage put there.
void Put(kv::RadioImage& image, int address, const Bytes& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) image[static_cast<std::size_t>(address) + i] = bytes[i];
}

Bytes Repeat(std::uint8_t value, int count) { return Bytes(static_cast<std::size_t>(count), value); }

// A prepared image serves as the empty radio: its present map is all 0xFF, so reading it yields
// only the VFO.
kv::RadioImage BlankImage()
{
    kv::RadioImage image;
    kv::PrepareImage(image);
    return image;
}

// The state is taken by reference because DocumentToImage corrects fields in it, which the tests
// then check.
kv::RadioImage Write(kv::DocumentState& state)
{
    kv::RadioImage image = BlankImage();
    kv::DocumentToImage(state, image);
    return image;
}

// Decodes into a fresh state, with cleared capability flags and a notifier that nobody watches.
kv::DocumentState Read(const kv::RadioImage& image)
{
    kv::DocumentState state;
    kv::CapabilityFlags flags{};
    kv::ViewNotifier views;
    kv::ImageToDocument(image, state, flags, views);
    return state;
}

// A memory channel on 435.125 MHz with the values a new channel gets.
kv::ChInfoRec Channel(int chNum, const std::string& rx = "43512500")
{
    kv::ChInfoRec ch;
    ch.ChNum = static_cast<kv::Integer>(chNum);
    ch.RxFreq = rx;
    ch.Offset = "0000000";
    ch.TxPower = 2;
    ch.IdCode = "000"s + '\0';
    return ch;
}

// Channels go into consecutive entries in the order given, with ChCount counting them; nothing is
// sorted.
kv::DocumentState WithChannels(const std::vector<kv::ChInfoRec>& channels)
{
    kv::DocumentState state;
    for (const auto& ch : channels) state.RadioData.Channels[static_cast<std::size_t>(state.RadioData.ChCount++)] = ch;
    return state;
}

std::string Stripped(const std::string& text) { return kv::StripText(text); }

// What a record field holds after the value is assigned (padding included).
template <std::size_t N>
std::string Field(const std::string& value) { return kv::FixedText<N>(value).Str(); }

kv::FMChRec Fm(int empty, std::string_view freq)
{
    kv::FMChRec r;
    r.Empty = static_cast<kv::Integer>(empty);
    r.Freq = freq;
    return r;
}

kv::TestFreqRec Pair(std::string_view freq1, std::string_view freq2)
{
    kv::TestFreqRec r;
    r.Freq1 = freq1;
    r.Freq2 = freq2;
    return r;
}

kv::DTMFCodeRec Code(int len, std::string_view code)
{
    kv::DTMFCodeRec r;
    r.Len = static_cast<kv::Integer>(len);
    r.Code = code;
    return r;
}

// Zero-pads to eight digits, for example 8750000 gives "08750000".
std::string Digits8(long value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08ld", value);
    return buf;
}

// Channel n's 16-byte record lies at 16 × (n − 1). In the present map at 0x0800 and the scan map
// at 0x0810, a clear bit n − 1 marks the channel present or scanned. Channel 10 is bit 1 of the
// second byte, hence 0xFD. ID records lie at 0x0840 + 16 × (n − 1).
TEST(RadioImage, MemoryChannelRecordAndMaps)
{
    kv::ChInfoRec one = Channel(1);
    one.ChName = "CH1";
    kv::ChInfoRec skipped = Channel(10);
    skipped.ScanSkip = 1;
    kv::ChInfoRec noFreq = Channel(2, "FFFFFFFF");
    kv::DocumentState state = WithChannels({one, skipped, noFreq});

    const kv::RadioImage image = Write(state);

    // The first three bytes hold 87025, the 5 kHz step count of 435.125 MHz (43512500 / 500), and
    // the name "CH1" starts at byte 11.
    EXPECT_EQ(Get(image, 0x0000, 16),
              (Bytes{0x01, 0x53, 0xF1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x43, 0x48, 0x31, 0x00, 0x00}));
    // Present: channels 1 and 10; scanned: channel 1 only. Channel 2 has no frequency.
    EXPECT_EQ(Get(image, 0x0800, 2), (Bytes{0xFE, 0xFD}));
    EXPECT_EQ(Get(image, 0x0810, 2), (Bytes{0xFE, 0xFF}));
    // No other channel is present, so the rest of the present map stays 0xFF.
    EXPECT_EQ(Get(image, 0x0802, 14), Repeat(0xFF, 14));
    EXPECT_EQ(Get(image, 0x0010, 16), Repeat(0x00, 16));
    // Channel 2 was left out of the image, so both its record and its ID record stay zero.
    EXPECT_EQ(Get(image, 0x0850, 16), Repeat(0x00, 16));
    // Channel 1's code "000" packs to zeros; only its length, 3, shows at byte 8.
    EXPECT_EQ(Get(image, 0x0840, 16), (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(state.RadioData.Channels[0].Invalid, 0);
    // Writing marks the entry whose frequency is unreadable as Invalid in the caller's state.
    EXPECT_EQ(state.RadioData.Channels[2].Invalid, 1);
}

TEST(RadioImage, VfoRecordsHaveNoNameAndNoMapBit)
{
    // Channel 129 is the VFO. Its record sits at 0x0820 and its ID record at 0x0830.
    kv::ChInfoRec vfo = Channel(129, "14652500");
    vfo.ChName = "VFO";
    vfo.IdCode = "4711";
    kv::DocumentState state = WithChannels({vfo});

    const kv::RadioImage image = Write(state);

    // 14652500 / 500 = 29305 = 00 72 79
    EXPECT_EQ(Get(image, 0x0820, 16),
              (Bytes{0x00, 0x72, 0x79, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    // "4711" packs two digits to a byte, and its length, 4, goes to byte 8.
    EXPECT_EQ(Get(image, 0x0830, 16), (Bytes{0x47, 0x11, 0, 0, 0, 0, 0, 0, 0x04, 0, 0, 0, 0, 0, 0, 0}));
    // The VFO sets no bit in either map, so all 32 map bytes keep 0xFF.
    EXPECT_EQ(Get(image, 0x0800, 32), Repeat(0xFF, 32));
}

// StepCount divides the frequency, given in 10 Hz units, by 500 for 5 kHz or by 625 for 6.25 kHz,
// and rounds halves to even. For example, 43512812 − 43512500 = 312, and 312 / 625 = 0.4992, which
// rounds down to 69620. One unit more gives 0.5008, which rounds up to 69621.
TEST(RadioImage, StepCountsRoundHalfToEvenAndReadBack)
{
    struct Case { const char* digits; bool step625; long count; };
    const Case cases[] = {
        {"43512500", false, 87025}, {"43512500", true, 69620},
        {"43512750", false, 87026},  // 87025.5: up to even
        {"43513250", false, 87026},  // 87026.5: down to even
        {"43512812", true, 69620},   // 0.4992 of a step
        {"43512813", true, 69621},
        {"0500000", false, 1000}, {"0500000", true, 800},
    };
    for (const auto& c : cases) EXPECT_EQ(kv::StepCount(c.digits, c.step625), c.count) << c.digits << " " << c.step625;

    // An unknown step flag is reset to the 5 kHz raster.
    struct Bytes3 { int step625; Bytes bytes; int flagAfter; };
    // Flag 1 writes 69620 as 01 0F F4. Flag 3 is written like flag 0 and is also reset to 0 in the
    // state. Every case reads back as 435.125 MHz.
    for (const auto& b : {Bytes3{0, {0x01, 0x53, 0xF1}, 0}, Bytes3{1, {0x01, 0x0F, 0xF4}, 1},
                          Bytes3{3, {0x01, 0x53, 0xF1}, 0}}) {
        kv::ChInfoRec ch = Channel(1);
        ch.RxStep625 = static_cast<kv::Integer>(b.step625);
        kv::DocumentState state = WithChannels({ch});
        const kv::RadioImage image = Write(state);
        EXPECT_EQ(Get(image, 0, 3), b.bytes) << b.step625;
        EXPECT_EQ(state.RadioData.Channels[0].RxStep625, b.flagAfter) << b.step625;
        EXPECT_EQ(Read(image).RadioData.Channels[0].RxFreq.Str(), "43512500") << b.step625;
    }
}

// The offset is a two-byte step count at record byte 3. For example, 500000 / 500 = 1000 = 0x03E8,
// 500000 / 625 = 800 = 0x0320, and 12500 / 625 = 20 = 0x14. An offset that is not all digits, or
// is empty, writes 0 and reads back as "0000000".
TEST(RadioImage, OffsetCountsAndUnreadableOffsets)
{
    struct Case { const char* offset; int txStep625; Bytes bytes; const char* readBack; };
    const Case cases[] = {
        {"0500000", 0, {0x03, 0xE8}, "0500000"},
        {"0500000", 1, {0x03, 0x20}, "0500000"},
        {"0012500", 1, {0x00, 0x14}, "0012500"},
        {"FFFFFFF", 0, {0x00, 0x00}, "0000000"},
        {"", 0, {0x00, 0x00}, "0000000"},
        {"12AB", 0, {0x00, 0x00}, "0000000"},
        // An unknown step flag is reset to the 5 kHz raster.
        {"0500000", 7, {0x03, 0xE8}, "0500000"},
    };
    for (const auto& c : cases) {
        kv::ChInfoRec ch = Channel(1);
        ch.Offset = c.offset;
        ch.TxStep625 = static_cast<kv::Integer>(c.txStep625);
        ch.ShiftDir = 1;
        kv::DocumentState state = WithChannels({ch});
        const kv::RadioImage image = Write(state);
        EXPECT_EQ(Get(image, 3, 2), c.bytes) << c.offset;
        // Only flags 0 and 1 survive the write; any larger flag is reset to 0 in the state.
        EXPECT_EQ(state.RadioData.Channels[0].TxStep625, c.txStep625 > 1 ? 0 : c.txStep625) << c.offset;
        EXPECT_EQ(Read(image).RadioData.Channels[0].Offset.Str(), c.readBack) << c.offset;
    }
}

// The compared bytes run from record byte 5, the receive tone, through the transmit tone, three
// bytes of packed flags and the call-memory byte, to the name at byte 11.
TEST(RadioImage, ChannelBitFieldsAndTones)
{
    kv::ChInfoRec ch = Channel(3);
    ch.RxTone = 200;  // stored 200 - 116 = 0x54 with the high-range flag
    ch.TxTone = 10;
    ch.RxStep625 = 1;
    ch.Offset = "0000000";
    ch.Scramble = 1;
    ch.BusyLock = 2;
    ch.TxInhibit = 1;
    ch.Talkaround = 1;
    ch.ShiftDir = 2;
    ch.PttId = 3;
    ch.SigRelation = 1;
    ch.Bandwidth = 2;
    ch.OptSignal = 1;
    ch.Reverse = 1;
    ch.TxPower = 1;
    ch.CallMem = 16;
    ch.ChName = "ABCDE";
    kv::DocumentState state = WithChannels({ch});

    const kv::RadioImage image = Write(state);

    // h+7: 1 1 0 1 10 0 1; h+8: 0 1 10 11 0 1; h+9: 10 01 0 1 01
    EXPECT_EQ(Get(image, 0x20 + 5, 11), (Bytes{0x54, 0x0A, 0xD9, 0x6D, 0x95, 0x10, 'A', 'B', 'C', 'D', 'E'}));
    // Everything comes back; only the ID length follows the signalling read.
    const kv::ChInfoRec back = Read(image).RadioData.Channels[0];
    // IdLen is expected to be 10 because this state's signalling is 0, and reading sets ID lengths
    // from the signalling.
    kv::ChInfoRec expected = ch;
    expected.IdLen = 10;
    // Packed records are compared, so every field counts, not only the visible ones.
    EXPECT_EQ(kv::PackChannel(back), kv::PackChannel(expected));
}

// Tones 0 to 166 are stored as they are. Tones 167 to 282 are stored minus 116, with the
// high-range flag in bit 7; for example, 282 − 116 = 166. The transmit tone is byte 6 and its flag
// is in byte 8.
TEST(RadioImage, ToneBytesBothWays)
{
    struct Stored { int tone; std::uint8_t stored; bool flag; };
    for (const auto& w : {Stored{0, 0x00, false}, Stored{50, 50, false}, Stored{166, 166, false},
                          Stored{167, 51, true}, Stored{200, 0x54, true}, Stored{282, 166, true}}) {
        kv::ChInfoRec ch = Channel(1);
        ch.TxTone = static_cast<kv::Integer>(w.tone);
        kv::DocumentState state = WithChannels({ch});
        const kv::RadioImage image = Write(state);
        EXPECT_EQ(image[6], w.stored) << w.tone;
        EXPECT_EQ(image[8] >> 7, w.flag ? 1 : 0) << w.tone;
    }

    // When reading, the receive tone is byte 5 and its flag is bit 7 of byte 7. Stored 50 with the
    // flag gives 166, and 0x54 without it gives 84.
    for (const auto& r : {Stored{200, 0x54, true}, Stored{50, 50, true}, Stored{167, 51, true},
                          Stored{84, 0x54, false}, Stored{166, 0xA6, false}}) {
        kv::RadioImage image = BlankImage();
        // Clearing bit 0 of the present map makes channel 1 present, so its record at 0x0000 is
        // decoded.
        Put(image, 0x0800, {0xFE});
        Put(image, 0x0000, {0x01, 0x53, 0xF1, 0, 0, r.stored, 0, std::uint8_t(r.flag ? 0x80 : 0x00), 0, 0, 0});
        EXPECT_EQ(Read(image).RadioData.Channels[0].RxTone, r.tone) << int(r.stored) << " " << r.flag;
    }
}

// A name is read up to its first 0x00 or 0xFF, and spaces inside it are kept. A shift direction of
// 3 reads as 0.
TEST(RadioImage, ReadChannelNamesAndShiftDirection)
{
    struct Case { Bytes name; const char* expected; };
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, ""},
        {{'A', 'B', 0x00, 'C', 'D'}, "AB"},
        {{'A', 'B', 'C', 0xFF, 'D'}, "ABC"},
        {{'A', ' ', 'B', 'C', 'D'}, "A BCD"},
    };
    for (const auto& c : cases) {
        kv::RadioImage image = BlankImage();
        Put(image, 0x0800, {0xFE});
        Put(image, 0x0000, {0x01, 0x53, 0xF1, 0, 0, 0, 0, 0, 0x30, 0, 0});  // ShiftDir 3
        Put(image, 0x000B, c.name);
        const kv::ChInfoRec ch = Read(image).RadioData.Channels[0];
        EXPECT_EQ(Stripped(ch.ChName.Str()), c.expected);
        EXPECT_EQ(ch.ShiftDir, 0);
    }

    // The VFO has no name: whatever the entry it lands in held is cleared.
    // Spare54, which the image does not carry, is kept.
    kv::DocumentState state;
    state.RadioData.Channels[0].ChName = "OLD";
    state.RadioData.Channels[0].ScanSkip = 1;
    state.RadioData.Channels[0].Spare54 = 77;
    kv::CapabilityFlags flags{};
    kv::ViewNotifier views;
    kv::ImageToDocument(BlankImage(), state, flags, views);
    ASSERT_EQ(state.RadioData.ChCount, 1);
    EXPECT_EQ(state.RadioData.Channels[0].ChNum, 129);
    // The name field holds five characters, so a cleared name reads as five spaces.
    EXPECT_EQ(state.RadioData.Channels[0].ChName.Str(), "     ");
    EXPECT_EQ(state.RadioData.Channels[0].ScanSkip, 0);
    EXPECT_EQ(state.RadioData.Channels[0].Spare54, 77);
}

TEST(RadioImage, IdCodeRecordsWritten)
{
    // Codes shorter than three digits are completed with zeros.
    struct Case { const char* code; int signaling; Bytes record; };
    const Case cases[] = {
        {"12345", 0, {0x12, 0x34, 0x50, 0, 0, 0, 0, 0, 5}},
        {"12345", 1, {0x12, 0x34, 0x50, 0, 0, 0, 0, 0, 3}},
        {"1234567890", 0, {0x12, 0x34, 0x56, 0x78, 0x90, 0, 0, 0, 10}},
        {"12", 0, {0x12, 0x00, 0, 0, 0, 0, 0, 0, 3}},
        {"", 0, {0x00, 0x00, 0, 0, 0, 0, 0, 0, 3}},
    };
    // With signalling on, the length byte becomes 3 while all five digits are still packed. An odd
    // digit count leaves the last low nibble 0.
    for (const auto& c : cases) {
        kv::ChInfoRec ch = Channel(5);
        ch.IdCode = c.code;
        kv::DocumentState state = WithChannels({ch});
        state.RadioData.DTMF.Signaling = static_cast<kv::Integer>(c.signaling);
        const kv::RadioImage image = Write(state);
        EXPECT_EQ(Get(image, 0x0840 + 4 * 16, 9), c.record) << c.code << " " << c.signaling;
    }
}

// The stored length decides how many digits are read. Lengths below 3 or above 10 give three
// digits, and 0xFF nibbles are not digits, so the code reads "000".
TEST(RadioImage, IdCodeRecordsRead)
{
    struct Case { Bytes record; const char* code; };
    const Case cases[] = {
        {{0x12, 0x34, 0x50, 0, 0, 0, 0, 0, 5}, "12345"},
        {{0x12, 0x34, 0x56, 0x78, 0x90, 0, 0, 0, 10}, "1234567890"},
        {{0x12, 0x34, 0, 0, 0, 0, 0, 0, 2}, "123"},   // too short: three digits
        {{0x98, 0x76, 0, 0, 0, 0, 0, 0, 11}, "987"},  // too long: three digits
        {{0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 4}, "000"},   // not a number
    };
    for (const auto& c : cases) {
        kv::RadioImage image = BlankImage();
        Put(image, 0x0800, {0xEF});  // channel 5
        Put(image, 0x0040, {0x01, 0x53, 0xF1});
        Put(image, 0x0840 + 4 * 16, c.record);
        const kv::ChInfoRec ch = Read(image).RadioData.Channels[0];
        // Field<10> produces what the ten-character ID field holds once the code plus a NUL is
        // assigned, padding included.
        EXPECT_EQ(ch.IdCode.Str(), Field<10>(c.code + "\0"s)) << c.code;
    }
}

TEST(RadioImage, PresentMapWithTwoChannelsReadsTheirOwnCodes)
{
    kv::RadioImage image = BlankImage();
    Put(image, 0x0800, {0xBB});  // channels 3 and 7
    Put(image, 0x0810, {0xFB});  // channel 7 skipped
    Put(image, 0x0020, {0x01, 0x53, 0xF1, 0, 0, 0, 0, 0x00, 0, 0, 0});
    Put(image, 0x0060, {0x01, 0x0F, 0xF4, 0, 0, 0, 0, 0x40, 0, 0, 0});  // 6.25 kHz steps
    Put(image, 0x0820, {0x00, 0x72, 0x79, 0, 0, 0, 0, 0x00, 0, 0, 0});
    Put(image, 0x0840 + 2 * 16, {0x33, 0x30, 0, 0, 0, 0, 0, 0, 3});
    Put(image, 0x0840 + 6 * 16, {0x77, 0x77, 0, 0, 0, 0, 0, 0, 4});
    Put(image, 0x0830, {0x12, 0x90, 0, 0, 0, 0, 0, 0, 3});

    const kv::RadioDataRec doc = Read(image).RadioData;

    ASSERT_EQ(doc.ChCount, 3);
    struct Want { int chNum; const char* rx; const char* id; int scanSkip; };
    const Want want[] = {{3, "43512500", "333", 0}, {7, "43512500", "7777", 1}, {129, "14652500", "129", 0}};
    for (int i = 0; i < 3; ++i) {
        const kv::ChInfoRec& ch = doc.Channels[static_cast<std::size_t>(i)];
        EXPECT_EQ(ch.ChNum, want[i].chNum);
        EXPECT_EQ(ch.RxFreq.Str(), want[i].rx);
        EXPECT_EQ(Stripped(ch.IdCode.Str()), want[i].id);
        EXPECT_EQ(ch.ScanSkip, want[i].scanSkip);
        EXPECT_EQ(ch.Invalid, 0);
    }
}

// A map with every bit set yields no memory channel, yet the VFO is still entered.
TEST(RadioImage, AllFFPresentMapGivesOnlyTheVfo)
{
    const kv::RadioDataRec doc = Read(BlankImage()).RadioData;
    ASSERT_EQ(doc.ChCount, 1);
    EXPECT_EQ(doc.Channels[0].ChNum, 129);
    EXPECT_EQ(doc.Channels[0].ScanSkip, 0);
}

// The signalling bit, bit 6 of 0x1215, sets every entry's IdLen: 3 when set and 10 when clear. It
// replaces the earlier values, while the code digits are read in full either way. The byte at
// 0x12FC is merged into the caller's flags.
TEST(RadioImage, ReadKeepsIdCodesWhateverTheSignaling)
{
    for (int signaling : {0, 1}) {
        kv::RadioImage image = BlankImage();
        Put(image, 0x0800, {0xFE});
        Put(image, 0x0000, {0x01, 0x53, 0xF1});
        Put(image, 0x0840, {0x12, 0x34, 0x56, 0, 0, 0, 0, 0, 6});
        Put(image, 0x1215, {std::uint8_t(signaling << 6)});
        Put(image, 0x12FC, {0x0A});

        kv::DocumentState state;
        state.RadioData.Channels[0].IdLen = 3;  // what the previous document held
        state.RadioData.Channels[1].IdLen = 3;
        kv::CapabilityFlags flags{0, 1, 0, 0};
        kv::ViewNotifier views;
        kv::ImageToDocument(image, state, flags, views);

        const int idLen = signaling ? 3 : 10;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(state.RadioData.Channels[static_cast<std::size_t>(i)].IdLen, idLen) << signaling;
        EXPECT_EQ(Stripped(state.RadioData.Channels[0].IdCode.Str()), "123456") << signaling;
        EXPECT_EQ(flags, (kv::CapabilityFlags{1, 1, 1, 0}));  // sticky flags merged with 0x0A
    }
}

// DTMF digits pack two to a byte, with * as E and # as F, and the length goes to byte 8. Kill sits
// at 0x10F0 and Memory[15] at 0x11F0. A length above 16 writes an all-zero record. On reading, the
// length decides the digits, so "#0" with length 4 reads "#000".
TEST(RadioImage, DtmfCodeRecords)
{
    struct Case { const char* code; int len; Bytes record; const char* readBack; };
    const Case cases[] = {
        {"12*", 3, {0x12, 0xE0, 0, 0, 0, 0, 0, 0, 3}, "12*"},
        {"#0", 4, {0xF0, 0x00, 0, 0, 0, 0, 0, 0, 4}, "#000"},
        {"ABCD1234", 5, {0xAB, 0xCD, 0x10, 0, 0, 0, 0, 0, 5}, "ABCD1"},
        {"0123456789ABCD*#", 16, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 16}, "0123456789ABCD*#"},
        {"123", 17, {0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
        {"", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
    };
    for (const auto& c : cases) {
        kv::DocumentState state;
        state.RadioData.DTMF.Kill = Code(c.len, c.code);
        state.RadioData.DTMF.Memory[15] = Code(c.len, c.code);
        const kv::RadioImage image = Write(state);
        EXPECT_EQ(Get(image, 0x10F0, 9), c.record) << c.code;
        EXPECT_EQ(Get(image, 0x11F0, 9), c.record) << c.code;
        const kv::DTMFRec back = Read(image).RadioData.DTMF;
        const int count = c.len > 16 ? 0 : c.len;
        EXPECT_EQ(back.Kill.Len, count) << c.code;
        EXPECT_EQ(back.Kill.Code.Str(), Field<16>(c.readBack + "\0"s)) << c.code;
        EXPECT_EQ(back.Memory[15], back.Kill);
    }

    // A stored count above 16 reads as an empty code.
    kv::RadioImage image = BlankImage();
    Put(image, 0x10C0, {0x12, 0x34, 0, 0, 0, 0, 0, 0, 17});
    const kv::DTMFCodeRec bot = Read(image).RadioData.DTMF.Bot;
    EXPECT_EQ(bot.Len, 0);
    EXPECT_EQ(Stripped(bot.Code.Str()), "");
}

// Distinct values are set so that a field written to the wrong bits would show up in the expected
// bytes.
kv::DocumentState OptionState(const std::string& modelCode)
{
    kv::DocumentState state;
    state.Model.ModelCode = modelCode;
    kv::OptFeaturesRec& o = state.RadioData.OptFeatures;
    o.SquelchLevel = 9; o.FreqStep = 5; o.PrioCh = 100;
    o.ChDisplayMode = 2; o.ScreenColor = 1; o.Backlight = 3; o.BatterySave = 0;
    o.InitOp = 1; o.VoicePrompt = 2; o.KeyBeep = 0; o.BeepVolume = 4;
    o.OptSpare22 = 1; o.VoxWithTone = 0; o.PowerOnScreen = 2; o.WiredClone = 1; o.FactoryTest = 0;
    o.WhisperFn = 1; o.NoSigTailElim = 0;
    o.RadioWorkMode = 1; o.FMWorkMode = 0; o.TailElimMode = 3; o.FMRadio = 0; o.OptExtra84 = 1;
    o.ScrambleFreq = 2; o.WorkCh = 128; o.FMWorkCh = 20; o.Tot = 7;
    o.AlarmKey = 1; o.ScanPause = 2; o.TotPreAlert = 6; o.TotRekey = 33; o.TotReset = 44;
    o.PF1Long = 3; o.PF1Short = 7; o.VoxDelay = 8; o.VoxLevel = 2; o.PF2Key = 1;
    o.PowerOnText = "HI";
    kv::DTMFRec& d = state.RadioData.DTMF;
    d.Rate = 4; d.FirstDigitTime = 11; d.FirstDigitDelay = 22; d.StarHashTime = 33; d.DKey = 5;
    d.Sidetone = 1; d.Signaling = 0; d.CallAlert = 3; d.AutoAnswer = 2;
    d.Separator = 12; d.GroupCode = 3; d.AutoResetTime = 200;
    return state;
}

TEST(RadioImage, OptionAndDtmfSettingBytes)
{
    kv::DocumentState state = OptionState("RV450");
    const kv::RadioImage image = Write(state);

    // 0x1200 9|5; 0x1202 10 01 11 00; 0x1203 1 0 10 0 101 (volume + 1); 0x1204 1 0 10 1 0 1 0;
    // 0x1205 1 0 11 0 1 10; 0x1208 7 x 15; 0x1209 1 0 10 0110; 0x120C 3|7; 0x120D 8|2.
    EXPECT_EQ(Get(image, 0x1200, 16), (Bytes{0x95, 0x64, 0x9C, 0xA5, 0xAA, 0xB6, 0x80, 0x14, 0x69, 0xA6, 0x21,
                                             0x2C, 0x37, 0x82, 0x01, 0x00}));
    // 0x1215 1 0 11 00 10; 0x1216 12|3.
    EXPECT_EQ(Get(image, 0x1210, 8), (Bytes{0x04, 0x0B, 0x16, 0x21, 0x05, 0xB2, 0xC3, 0xC8}));
    // The power-on text is padded with spaces to twelve bytes.
    EXPECT_EQ(Get(image, 0x10B0, 12), (Bytes{'H', 'I', 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}));

    const kv::DocumentState back = Read(image);
    // The DTMF codes are not set here, so only the DTMF settings are compared.
    EXPECT_EQ(back.RadioData.OptFeatures, state.RadioData.OptFeatures);
    const auto settings = [](const kv::DTMFRec& d) {
        return std::vector<int>{d.Rate, d.FirstDigitTime, d.FirstDigitDelay, d.StarHashTime, d.DKey, d.Sidetone,
                                d.Signaling, d.CallAlert, d.AutoAnswer, d.Separator, d.GroupCode, d.AutoResetTime};
    };
    EXPECT_EQ(settings(back.RadioData.DTMF), settings(state.RadioData.DTMF));
}

// The timeout is stored as a multiple of 15: 7 is written as 105 (0x69). A stored 23 gives 23 / 15
// = 1.53, which reads as 2. The volume is stored plus one, so a stored 0 reads −1. The power-on
// text is taken raw, with its NUL and 0xFF kept.
TEST(RadioImage, OptionBytesWithUnusualStoredValues)
{
    kv::RadioImage image = BlankImage();
    Put(image, 0x1203, {0x00});  // volume stored as 0
    Put(image, 0x1208, {23});    // not a multiple of 15: 1.53
    Put(image, 0x120E, {0x02});  // only bit 0 counts
    Put(image, 0x10B0, {'A', 'B', 0x00, 0xFF, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '});
    const kv::OptFeaturesRec o = Read(image).RadioData.OptFeatures;
    EXPECT_EQ(o.BeepVolume, -1);
    EXPECT_EQ(o.Tot, 2);
    EXPECT_EQ(o.PF2Key, 0);
    EXPECT_EQ(o.PowerOnText.Str(), "AB\0\xFF        "s);
}

// For this model the PF1 byte is written as 0x14, whatever the state holds (3 and 7). It therefore
// reads back as long 1 and short 4.
TEST(RadioImage, Pf1IsFixedForRV450M)
{
    kv::DocumentState state = OptionState("RV450M");
    const kv::RadioImage image = Write(state);
    EXPECT_EQ(image[0x120C], 0x14);
    const kv::OptFeaturesRec back = Read(image).RadioData.OptFeatures;
    EXPECT_EQ(back.PF1Long, 1);
    EXPECT_EQ(back.PF1Short, 4);
}

// In the map at 0x1040, a clear bit i marks preset i as used: presets 0 and 1 give 0xFC, preset 9
// gives 0xFD in byte 1, and preset 19 gives 0xF7 in byte 2. Frequencies are stored as digit pairs
// at 0x1060 + 4i. Unused presets get zeros.
TEST(RadioImage, FmPresets)
{
    kv::DocumentState state;
    auto& fm = state.RadioData.FMChannels;
    fm[0] = Fm(0, "08750000");
    fm[1] = Fm(0, "");          // used but without a frequency
    fm[2] = Fm(1, "10800000");  // not used: nothing stored
    fm[9] = Fm(0, "1015");      // short text: zeros on the right
    fm[19] = Fm(0, "10800000");

    const kv::RadioImage image = Write(state);

    EXPECT_EQ(Get(image, 0x1040, 16), (Bytes{0xFC, 0xFD, 0xF7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                             0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Get(image, 0x1050, 4), (Bytes{0x09, 0x05, 0x00, 0x00}));
    EXPECT_EQ(Get(image, 0x1060, 12), (Bytes{0x08, 0x75, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Get(image, 0x1060 + 4 * 9, 4), (Bytes{0x10, 0x15, 0x00, 0x00}));
    EXPECT_EQ(Get(image, 0x1060 + 4 * 19, 4), (Bytes{0x10, 0x80, 0x00, 0x00}));

    // Byte 1 = 0x0F marks presets 12 to 15 as used and presets 8 to 11 as unused. A frequency is
    // read whatever its flag says, so unused preset 1 still reads 09050000, and all-0xFF bytes
    // read as "FFFFFFFF".
    kv::RadioImage read = BlankImage();
    Put(read, 0x1040, {0xFE, 0x0F, 0xF7});
    Put(read, 0x1060, {0x08, 0x75, 0x00, 0x00, 0x09, 0x05, 0x00, 0x00});
    const auto back = Read(read).RadioData.FMChannels;
    struct Want { int i; int empty; const char* freq; };
    for (const auto& w : {Want{0, 0, "08750000"}, Want{1, 1, "09050000"}, Want{2, 1, "FFFFFFFF"},
                          Want{8, 1, "FFFFFFFF"}, Want{12, 0, "FFFFFFFF"}, Want{19, 0, "FFFFFFFF"}}) {
        EXPECT_EQ(back[static_cast<std::size_t>(w.i)].Empty, w.empty) << w.i;
        EXPECT_EQ(back[static_cast<std::size_t>(w.i)].Freq.Str(), w.freq) << w.i;
    }
}

// The extra slots follow the main ones: 0x1278 = 0x1220 + 8 × 11. On reading, an all-zero half
// comes back as "FFFFFFFF", like an unset frequency.
TEST(RadioImage, TestFrequencySlots)
{
    kv::DocumentState state;
    state.RadioData.TestFreqs[0] = Pair("43000000", "44000000");
    state.RadioData.TestFreqs[10] = Pair("", "46012500");
    state.ExtraTestFreqs[0] = Pair("40000000", "  ");
    state.ExtraTestFreqs[4] = Pair("47000000", "48000000");

    const kv::RadioImage image = Write(state);

    // Slot e at 0x1220 + 8e: Freq2 first, then Freq1; blank texts are FF.
    EXPECT_EQ(Get(image, 0x1220, 8), (Bytes{0x44, 0x00, 0x00, 0x00, 0x43, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Get(image, 0x1270, 8), (Bytes{0x46, 0x01, 0x25, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Get(image, 0x1278, 8), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Get(image, 0x1298, 8), (Bytes{0x48, 0x00, 0x00, 0x00, 0x47, 0x00, 0x00, 0x00}));

    kv::RadioImage read = BlankImage();
    Put(read, 0x1220, {0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    Put(read, 0x1298, {0x00, 0x00, 0x00, 0x00, 0x47, 0x12, 0x50, 0x00});
    const kv::DocumentState back = Read(read);
    EXPECT_EQ(back.RadioData.TestFreqs[0].Freq2.Str(), "44000000");
    EXPECT_EQ(back.RadioData.TestFreqs[0].Freq1.Str(), "FFFFFFFF");
    EXPECT_EQ(back.RadioData.TestFreqs[5].Freq1.Str(), "FFFFFFFF");
    EXPECT_EQ(back.ExtraTestFreqs[4].Freq1.Str(), "47125000");
    EXPECT_EQ(back.ExtraTestFreqs[4].Freq2.Str(), "FFFFFFFF");
}

// Message line k is written at 0x12A0 + 16k, padded with NULs, and the unused area at 0x12E0 stays
// 0xFF. Writing also stores the band code it derives from the model's band into the document. On
// reading, a text stops at 0x00 or 0xFF and is padded with spaces. Band code 16 is looked up to
// give the band text and its lower limit, and the model code is also copied into RadioInfo.
TEST(RadioImage, EmbeddedMessageModelAndUnusedAreas)
{
    kv::DocumentState state;
    state.Model = kv::ModelState{"RV450", "136 - 174 MHz", 136, 174};
    state.RadioData.EmbMsg.Line[0] = "HELLO";
    state.RadioData.EmbMsg.Line[3] = "0123456789ABCDEF";

    const kv::RadioImage image = Write(state);

    EXPECT_EQ(Get(image, 0x12A0, 16), (Bytes{'H', 'E', 'L', 'L', 'O', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Get(image, 0x12B0, 16), Repeat(0x00, 16));
    EXPECT_EQ(Get(image, 0x12D0, 16), (Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D',
                                             'E', 'F'}));
    EXPECT_EQ(Get(image, 0x12E0, 16), Repeat(0xFF, 16));
    EXPECT_EQ(Get(image, 0x12F0, 16), (Bytes{'R', 'V', '4', '5', '0', 0, 0, 8, 'V', '2', '0', '0', 0xFF, 0xFF, 0xFF,
                                             0xFF}));
    EXPECT_EQ(Stripped(state.RadioData.Model.ModelCode.Str()), "RV450");
    EXPECT_EQ(state.RadioData.Model.BandCode, 8);

    kv::RadioImage read = BlankImage();
    Put(read, 0x12A0, {'A', 'B', ' ', ' ', 0xFF, 'X'});
    Put(read, 0x12B0, {'A', 'B', 0x00, 'C', 'D', 0xFF});
    Put(read, 0x12F0, {'R', 'V', '4', '5', '0', 0x00, 'X', 16});
    const kv::DocumentState back = Read(read);
    EXPECT_EQ(back.RadioData.EmbMsg.Line[0].Str(), "AB              ");
    EXPECT_EQ(back.RadioData.EmbMsg.Line[1].Str(), "AB              ");
    EXPECT_EQ(back.RadioData.EmbMsg.Line[2].Str(), "                ");
    EXPECT_EQ(back.RadioData.Model.ModelCode.Str(), "RV450\0 "s);
    EXPECT_EQ(back.RadioData.Model.BandCode, 16);
    EXPECT_EQ(back.Model.ModelCode, "RV450");
    EXPECT_EQ(back.Model.BandText, "350 - 390 MHz");
    EXPECT_EQ(back.Model.BandLow, 350);
    EXPECT_EQ(back.RadioInfo.ModelCode, "RV450");
    EXPECT_EQ(back.RadioInfo.BandCode, 16);
}

// Each text is copied into its record field, and a 17-character text is cut to its 16-character
// field. VersionText is not touched by InfoImageToRecord.
TEST(RadioImage, InfoImageFields)
{
    kv::RadioInfoImage info;
    info.fill(0xFF);
    auto put = [&](int offset, const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) info[static_cast<std::size_t>(offset) + i] = static_cast<std::uint8_t>(bytes[i]);
    };
    put(0x000, "0595");
    put(0x010, "05-1-E-1");
    put(0x020, "AB\0D"s);
    put(0x030, "SN 1234   \xFFXYZ");
    put(0x040, "2024-05-06");
    put(0x050, "");
    put(0x060, std::string(96, 'r'));
    put(0x1C0, "DEALER 0123456789");  // longer than its field
    put(0x1D0, "  in ");
    put(0x1E0, "\0sold"s);
    put(0x1F0, "Handler");

    kv::RadioInfoRec rec;
    rec.VersionText = "V2.00";
    kv::InfoImageToRecord(info, rec);

    EXPECT_EQ(rec.InfoText00, "0595\0"s);
    EXPECT_EQ(rec.InfoText10.Str(), "05-1-E-1");
    EXPECT_EQ(rec.InfoText20.Str(), "AB\0 "s);
    EXPECT_EQ(Stripped(rec.InfoText30.Str()), "SN 1234");
    EXPECT_EQ(rec.InfoText30.Str().substr(0, 8), "SN 1234\0"s);
    EXPECT_EQ(Stripped(rec.InfoText40.Str()), "2024-05-06");
    EXPECT_EQ(rec.InfoText50.Str().substr(0, 1), "\0"s);
    EXPECT_EQ(rec.InfoText60.Str(), std::string(96, 'r'));
    EXPECT_EQ(rec.InfoText1C0.Str(), "DEALER 012345678");
    EXPECT_EQ(Stripped(rec.InfoText1D0.Str()), "  in");
    EXPECT_EQ(Stripped(rec.InfoText1E0.Str()), "");
    EXPECT_EQ(Stripped(rec.InfoText1F0.Str()), "Handler");
    EXPECT_EQ(rec.VersionText, "V2.00");
}

// Every fixed text stripped, so that padding forms compare equal.
struct StripTexts {
    // Recurses into nested records and into every element of fixed arrays, and replaces each text
    // field with its stripped form. Other fields are left as they are.
    template <class T>
    void operator()(const char*, T& field)
    {
        if constexpr (kv::FieldRecord<T>) {
            T::VisitFields(field, *this);
        } else if constexpr (requires { std::tuple_size<T>::value; }) {
            for (auto& element : field) (*this)("", element);
        } else if constexpr (requires { field.Str(); }) {
            field = kv::StripText(field.Str());
        }
    }
};

// The record is taken by value, stripped, then serialised, so a mismatch shows up as a JSON
// difference.
std::string Normalized(kv::RadioDataRec doc)
{
    StripTexts strip;
    kv::RadioDataRec::VisitFields(doc, strip);
    return kv::DocumentToJson(doc);
}

TEST(RadioImage, RichDocumentRoundTrip)
{
    kv::DocumentState state = OptionState("RV450");
    state.Model.BandText = "136 - 174 MHz";
    kv::RadioDataRec& doc = state.RadioData;
    doc.Model.ModelCode = "RV450";
    doc.Model.BandCode = 8;
    doc.DTMF.Signaling = 1;

    // The radio lists channels by number with the VFO last.
    kv::ChInfoRec a = Channel(1, "14652500");
    a.ChName = "ALPHA"; a.IdCode = "123"; a.RxTone = 282; a.TxTone = 51; a.ShiftDir = 1; a.Offset = "0060000";
    a.Scramble = 1; a.BusyLock = 3; a.RevTalk = 1; a.Talkaround = 1; a.PttId = 2; a.Whisper = 1;
    a.Bandwidth = 1; a.OptSignal = 1; a.Compander = 1; a.TxPower = 0; a.CallMem = 3; a.ScanSkip = 1;
    kv::ChInfoRec b = Channel(64, "15001250");
    b.RxStep625 = 1; b.TxStep625 = 1; b.ShiftDir = 2; b.Offset = "0012500"; b.ChName = "B"; b.IdCode = "987";
    b.TxInhibit = 1; b.Reverse = 1; b.SigRelation = 1; b.RxTone = 167; b.TxTone = 166;
    kv::ChInfoRec c = Channel(128, "17400000");
    c.IdCode = "555";
    kv::ChInfoRec vfo = Channel(129, "13600000");
    vfo.ChName = "";
    vfo.IdCode = "001";
    for (auto* ch : {&a, &b, &c, &vfo}) {
        ch->IdLen = 3;
        doc.Channels[static_cast<std::size_t>(doc.ChCount++)] = *ch;
    }
    for (int i = 0; i < kv::kFmPresetCount; ++i)
        doc.FMChannels[static_cast<std::size_t>(i)] = Fm(0, Digits8(8750000 + 100000 * i));
    doc.FMChannels[7] = Fm(1, "00000000");  // an unused slot reads back as zeros
    for (int e = 0; e < kv::kTestFreqCount; ++e)
        doc.TestFreqs[static_cast<std::size_t>(e)] = Pair(Digits8(13600000 + 100000 * e), Digits8(17400000 - 100000 * e));
    // "FFFFFFFF" marks an unset frequency, which reads back unchanged.
    doc.TestFreqs[3].Freq2 = "FFFFFFFF";
    for (int e = 0; e < kv::kExtraTestFreqCount; ++e)
        state.ExtraTestFreqs[static_cast<std::size_t>(e)] = Pair(Digits8(14000000 + e), Digits8(15000000 + e));
    doc.DTMF.Bot = Code(3, "12*");
    doc.DTMF.Eot = Code(4, "#ABC");
    doc.DTMF.Stun = Code(16, "0123456789ABCD*#");
    doc.DTMF.Kill = Code(1, "9");
    doc.DTMF.Memory[0] = Code(7, "5551234");
    doc.DTMF.Memory[15] = Code(2, "00");
    doc.EmbMsg.Line = {kv::FixedText<16>{"WELCOME"}, kv::FixedText<16>{""}, kv::FixedText<16>{"KV-720M"},
                       kv::FixedText<16>{"0123456789ABCDEF"}};
    doc.OptFeatures.PowerOnText = "POWER ON 12";

    // The copy is taken before the write because DocumentToImage may correct the state it writes.
    const kv::DocumentState original = state;
    const kv::RadioImage image = Write(state);

    kv::DocumentState back;
    kv::CapabilityFlags flags{};
    kv::ViewNotifier views;
    kv::ImageToDocument(image, back, flags, views);

    // Both sides are normalised, so padding that differs between written and read texts does not
    // count as a difference.
    EXPECT_EQ(Normalized(back.RadioData), Normalized(original.RadioData));
    EXPECT_EQ(back.ExtraTestFreqs, original.ExtraTestFreqs);
    EXPECT_EQ(back.Model.ModelCode, "RV450");
    EXPECT_EQ(back.Model.BandText, "136 - 174 MHz");
}

}  // namespace
