/*
 * These tests check the binary layout of the 10860-byte document record. A fixture gives every
 * field a distinct value and writes the same value into a byte buffer at the field's offset, using
 * offset tables kept here rather than the packer's own field list. The tests then confirm that
 * those offsets cover each byte exactly once, that PackRecord and PackChannel produce the buffer,
 * and that UnpackRecord reads it back. Random bytes must also survive an unpack and repack
 * unchanged, and a short buffer must zero-fill the rest.
 */
#include "document/RadioData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kv::ChInfoRec;
using kv::DTMFCodeRec;
using kv::DTMFRec;
using kv::Integer;
using kv::OptFeaturesRec;
using Bytes = std::vector<std::uint8_t>;

// The blocks sit back to back. Channels start at 6, and 9939 - 6 = 9933 = 129 × 77. FM presets
// then take 200 bytes in tens, test frequencies 176 in sixteens, the model 9, options 88 and DTMF
// 384. Four sixteen-byte message lines end exactly at 10860.
constexpr std::size_t kSize = 10860;

// The documented offsets of every field, written out here so that the packed
// form is checked against the file layout, not against the field list the
// packer itself walks.
struct ChannelInt { std::size_t at; Integer ChInfoRec::*field; };
// Within each 77-byte channel entry, the gaps between these integers hold RxFreq (4..11), the
// ShiftDir byte (12), Offset (13..19), ChName (58..62) and IdCode (63..72).
const ChannelInt kChannelInts[] = {
    {0, &ChInfoRec::ChNum},        {2, &ChInfoRec::Invalid},     {20, &ChInfoRec::RxTone},
    {22, &ChInfoRec::TxTone},      {24, &ChInfoRec::RxStep625},  {26, &ChInfoRec::TxStep625},
    {28, &ChInfoRec::Scramble},    {30, &ChInfoRec::BusyLock},   {32, &ChInfoRec::RevTalk},
    {34, &ChInfoRec::TxInhibit},   {36, &ChInfoRec::Talkaround}, {38, &ChInfoRec::Spare54},
    {40, &ChInfoRec::PttId},       {42, &ChInfoRec::Whisper},    {44, &ChInfoRec::Bandwidth},
    {46, &ChInfoRec::OptSignal},   {48, &ChInfoRec::Compander},  {50, &ChInfoRec::Reverse},
    {52, &ChInfoRec::TxPower},     {54, &ChInfoRec::CallMem},    {56, &ChInfoRec::ScanSkip},
    {73, &ChInfoRec::IdLen},       {75, &ChInfoRec::SigRelation},
};

struct OptInt { std::size_t at; Integer OptFeaturesRec::*field; };
// The option integers run every two bytes up to 70. PowerOnText fills 72..83, and two more
// integers end the 88-byte block.
const OptInt kOptInts[] = {
    {0, &OptFeaturesRec::FreqStep},       {2, &OptFeaturesRec::SquelchLevel},
    {4, &OptFeaturesRec::PrioCh},         {6, &OptFeaturesRec::ChDisplayMode},
    {8, &OptFeaturesRec::ScreenColor},    {10, &OptFeaturesRec::Backlight},
    {12, &OptFeaturesRec::BatterySave},   {14, &OptFeaturesRec::TailElimMode},
    {16, &OptFeaturesRec::VoicePrompt},   {18, &OptFeaturesRec::KeyBeep},
    {20, &OptFeaturesRec::BeepVolume},    {22, &OptFeaturesRec::OptSpare22},
    {24, &OptFeaturesRec::VoxWithTone},   {26, &OptFeaturesRec::PowerOnScreen},
    {28, &OptFeaturesRec::WiredClone},    {30, &OptFeaturesRec::FactoryTest},
    {32, &OptFeaturesRec::WhisperFn},     {34, &OptFeaturesRec::NoSigTailElim},
    {36, &OptFeaturesRec::RadioWorkMode}, {38, &OptFeaturesRec::FMWorkMode},
    {40, &OptFeaturesRec::ScanMode},      {42, &OptFeaturesRec::FMRadio},
    {44, &OptFeaturesRec::ScrambleFreq},  {46, &OptFeaturesRec::WorkCh},
    {48, &OptFeaturesRec::FMWorkCh},      {50, &OptFeaturesRec::Tot},
    {52, &OptFeaturesRec::ScanPause},     {54, &OptFeaturesRec::TotPreAlert},
    {56, &OptFeaturesRec::TotRekey},      {58, &OptFeaturesRec::TotReset},
    {60, &OptFeaturesRec::PF1Long},       {62, &OptFeaturesRec::PF1Short},
    {64, &OptFeaturesRec::VoxLevel},      {66, &OptFeaturesRec::VoxDelay},
    {68, &OptFeaturesRec::PF2Key},        {70, &OptFeaturesRec::InitOp},
    {84, &OptFeaturesRec::OptExtra84},    {86, &OptFeaturesRec::AlarmKey},
};

struct DtmfInt { std::size_t at; Integer DTMFRec::*field; };
// Twelve integers take the first 24 DTMF bytes. Each code that follows takes 18 bytes: a two-byte
// length and sixteen characters.
const DtmfInt kDtmfInts[] = {
    {0, &DTMFRec::Rate},        {2, &DTMFRec::FirstDigitTime}, {4, &DTMFRec::FirstDigitDelay},
    {6, &DTMFRec::StarHashTime}, {8, &DTMFRec::DKey},          {10, &DTMFRec::Sidetone},
    {12, &DTMFRec::Signaling},  {14, &DTMFRec::CallAlert},     {16, &DTMFRec::AutoAnswer},
    {18, &DTMFRec::Separator},  {20, &DTMFRec::GroupCode},     {22, &DTMFRec::AutoResetTime},
};

// Gives every field of a record its own value and writes the same value into
// a byte buffer at the field's documented offset. Integers step through the
// whole 16-bit range (negatives included, both bytes different from each
// other); text bytes step through all 256 values, NUL and 0xFF included.
class LayoutFixture {
public:
    kv::RadioDataRec rec;
    Bytes bytes = Bytes(kSize, 0);
    // Counts the writes at each offset, so the coverage test can find both gaps and overlaps.
    std::vector<int> writes = std::vector<int>(kSize, 0);

    LayoutFixture()
    {
        Text(rec.FileTag, 0);
        Int(rec.ChCount, 4);
        for (std::size_t i = 0; i < rec.Channels.size(); ++i) Channel(rec.Channels[i], 6 + 77 * i);
        for (std::size_t i = 0; i < rec.FMChannels.size(); ++i) {
            // Each FM preset takes 10 bytes: an Empty integer and then the eight-character Freq.
            Int(rec.FMChannels[i].Empty, 9939 + 10 * i);
            Text(rec.FMChannels[i].Freq, 9939 + 10 * i + 2);
        }
        for (std::size_t i = 0; i < rec.TestFreqs.size(); ++i) {
            // Each test-frequency entry takes 16 bytes: two eight-character frequencies.
            Text(rec.TestFreqs[i].Freq1, 10139 + 16 * i);
            Text(rec.TestFreqs[i].Freq2, 10139 + 16 * i + 8);
        }
        // The model block has seven characters of ModelCode and then BandCode at 10322, ending at
        // 10324, where the options begin.
        Text(rec.Model.ModelCode, 10315);
        Int(rec.Model.BandCode, 10315 + 7);
        for (const auto& f : kOptInts) Int(rec.OptFeatures.*f.field, 10324 + f.at);
        Text(rec.OptFeatures.PowerOnText, 10324 + 72);
        for (const auto& f : kDtmfInts) Int(rec.DTMF.*f.field, 10412 + f.at);
        Code(rec.DTMF.Bot, 10412 + 24);
        Code(rec.DTMF.Eot, 10412 + 42);
        Code(rec.DTMF.Stun, 10412 + 60);
        Code(rec.DTMF.Kill, 10412 + 78);
        for (std::size_t k = 0; k < rec.DTMF.Memory.size(); ++k) Code(rec.DTMF.Memory[k], 10412 + 96 + 18 * k);
        for (std::size_t k = 0; k < rec.EmbMsg.Line.size(); ++k) Text(rec.EmbMsg.Line[k], 10796 + 16 * k);
    }

private:
    void Channel(ChInfoRec& ch, std::size_t base)
    {
        for (const auto& f : kChannelInts) Int(ch.*f.field, base + f.at);
        Text(ch.RxFreq, base + 4);
        // ShiftDir takes one byte, so it draws from the text sequence instead of Int.
        ch.ShiftDir = NextByte();
        Put(base + 12, ch.ShiftDir);
        Text(ch.Offset, base + 13);
        Text(ch.ChName, base + 58);
        Text(ch.IdCode, base + 63);
    }

    void Code(DTMFCodeRec& code, std::size_t at)
    {
        Int(code.Len, at);
        Text(code.Code, at + 2);
    }

    void Int(Integer& field, std::size_t at)
    {
        // Each step adds 0x0F1D, wrapping at 16 bits. The loop skips values whose two bytes are
        // equal, since swapped byte order would look the same, and skips values 0 to 2. From
        // 0x8123 the first value is 0x9040.
        do nextInt_ = static_cast<std::uint16_t>(nextInt_ + 0x0F1D);
        while ((nextInt_ & 0xFF) == (nextInt_ >> 8) || nextInt_ < 3);
        field = static_cast<Integer>(nextInt_);
        // Low byte first, matching the little-endian form PackRecord is checked for.
        Put(at, static_cast<std::uint8_t>(nextInt_ & 0xFF));
        Put(at + 1, static_cast<std::uint8_t>(nextInt_ >> 8));
    }

    template <std::size_t N>
    void Text(kv::FixedText<N>& field, std::size_t at)
    {
        for (std::size_t i = 0; i < N; ++i) {
            const std::uint8_t b = NextByte();
            field.Data()[i] = static_cast<char>(b);
            Put(at + i, b);
        }
    }

    // 37 is odd, so the byte sequence passes through all 256 values before repeating. 0xDB + 37
    // wraps to 0x00.
    std::uint8_t NextByte() { return nextByte_ = static_cast<std::uint8_t>(nextByte_ + 37); }

    void Put(std::size_t at, std::uint8_t b)
    {
        // An ASSERT here returns only from Put. The failure is still recorded for the test.
        ASSERT_LT(at, kSize);
        bytes[at] = b;
        ++writes[at];
    }

    std::uint16_t nextInt_ = 0x8123;
    std::uint8_t nextByte_ = 0xDB;  // the first text byte is 0x00
};

std::string FirstDifference(const Bytes& got, const Bytes& want)
{
    // Returns an empty string when the buffers match, so EXPECT_EQ against "" prints the first
    // differing offset and both byte values.
    if (got.size() != want.size()) return "size " + std::to_string(got.size()) + " instead of " + std::to_string(want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            std::ostringstream s;
            s << "offset " << i << ": 0x" << std::hex << int(got[i]) << " instead of 0x" << int(want[i]);
            return s.str();
        }
    }
    return "";
}

TEST(RecordLayout, FixtureCoversEveryByteOnce)
{
    // Guards the offsets written in this file: the documented fields tile the
    // 10860 bytes without gap or overlap.
    const LayoutFixture f;
    // ASSERT stops at the first offset written zero times or more than once.
    for (std::size_t i = 0; i < kSize; ++i) ASSERT_EQ(f.writes[i], 1) << "offset " << i;
}

TEST(RecordLayout, PackPutsEveryFieldAtItsOffset)
{
    const LayoutFixture f;
    EXPECT_EQ(FirstDifference(kv::PackRecord(f.rec), f.bytes), "");

    // One channel alone is the same 77 bytes it occupies in the document.
    for (std::size_t i : {std::size_t{0}, std::size_t{57}, std::size_t{128}}) {
        const Bytes want(f.bytes.begin() + 6 + 77 * i, f.bytes.begin() + 6 + 77 * (i + 1));
        EXPECT_EQ(FirstDifference(kv::PackChannel(f.rec.Channels[i]), want), "") << "channel entry " << i;
    }

    // Little-endian, negative numbers as two's complement.
    kv::RadioDataRec r;
    // -2 is 0xFFFE in two's complement, so the bytes are FE then FF.
    r.ChCount = -2;
    r.OptFeatures.AlarmKey = 0x1234;
    // -32768 is 0x8000, giving 00 then 80. Memory[15] is the last DTMF memory code, at 10412 + 96
    // + 270.
    r.DTMF.Memory[15].Len = -32768;
    const Bytes p = kv::PackRecord(r);
    ASSERT_EQ(p.size(), kSize);
    EXPECT_EQ(p[4], 0xFE);
    EXPECT_EQ(p[5], 0xFF);
    EXPECT_EQ(p[10324 + 86], 0x34);
    EXPECT_EQ(p[10324 + 87], 0x12);
    EXPECT_EQ(p[10412 + 96 + 15 * 18], 0x00);
    EXPECT_EQ(p[10412 + 96 + 15 * 18 + 1], 0x80);
}

TEST(RecordLayout, UnpackReadsEveryFieldFromItsOffset)
{
    const LayoutFixture f;
    kv::RadioDataRec r;
    kv::UnpackRecord(f.bytes.data(), f.bytes.size(), r);

    EXPECT_TRUE(r.FileTag == f.rec.FileTag);
    EXPECT_EQ(r.ChCount, f.rec.ChCount);
    for (std::size_t i = 0; i < r.Channels.size(); ++i) {
        for (const auto& field : kChannelInts)
            ASSERT_EQ(r.Channels[i].*field.field, f.rec.Channels[i].*field.field)
                << "channel entry " << i << " offset " << field.at;
        // The per-field loop above names the first wrong integer offset. This whole-entry
        // comparison also covers the text fields and ShiftDir.
        ASSERT_TRUE(r.Channels[i] == f.rec.Channels[i]) << "channel entry " << i;
    }
    EXPECT_TRUE(r.FMChannels == f.rec.FMChannels);
    EXPECT_TRUE(r.TestFreqs == f.rec.TestFreqs);
    EXPECT_TRUE(r.Model == f.rec.Model);
    for (const auto& field : kOptInts)
        EXPECT_EQ(r.OptFeatures.*field.field, f.rec.OptFeatures.*field.field) << "option offset " << field.at;
    EXPECT_EQ(r.OptFeatures.PowerOnText.Str(), f.rec.OptFeatures.PowerOnText.Str());
    for (const auto& field : kDtmfInts)
        EXPECT_EQ(r.DTMF.*field.field, f.rec.DTMF.*field.field) << "DTMF offset " << field.at;
    EXPECT_TRUE(r.DTMF == f.rec.DTMF);
    EXPECT_TRUE(r.EmbMsg == f.rec.EmbMsg);
}

TEST(RecordLayout, ArbitraryBytesRoundTripExactly)
{
    // The fixed seed makes the random bytes the same on every run. The 40 extra bytes past kSize
    // must be ignored by the unpack.
    std::mt19937 random(20240611);
    Bytes bytes(kSize + 40);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());

    kv::RadioDataRec r;
    kv::UnpackRecord(bytes.data(), bytes.size(), r);
    const Bytes first(bytes.begin(), bytes.begin() + kSize);
    EXPECT_EQ(FirstDifference(kv::PackRecord(r), first), "");

    // A short buffer fills only what it has; the rest reads as zero.
    kv::UnpackRecord(bytes.data(), 100, r);
    Bytes want(kSize, 0);
    std::copy(bytes.begin(), bytes.begin() + 100, want.begin());
    EXPECT_EQ(FirstDifference(kv::PackRecord(r), want), "");
}

}  // namespace
