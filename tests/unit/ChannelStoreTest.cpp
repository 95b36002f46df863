/*
 * Tests for turning text typed into a channel cell into record fields with StoreCellValue, along
 * with SnapChannelToStep, FixBusyLock and the frequency formatters. The fixture holds channel 1
 * and the VFO 129, takes its band limits from a 400 - 470 MHz band text, and records prompts and
 * redraws. Tests can then check the prompt id 9021 raised by each clamp and which rows and the
 * detail view were redrawn. As the expected values show, frequencies are stored as eight-digit
 * text in 10 Hz units and offsets as seven digits: 435.1 MHz becomes "43510000" and a 5 MHz offset
 * "0500000".
 */
#include "document/ChannelStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/Codecs.h"
#include "unit/TestSupport.h"

namespace {

using namespace std::string_literals;
using kv::ChInfoRec;
using kv::Integer;
using kvtest::RecordingViews;

class ChannelStore : public ::testing::Test {
protected:
    ChannelStore()
    {
        model.BandText = "400 - 470 MHz";
        // BandText is set first, so the limits that give the clamps to 400 and 470 MHz in the
        // tests below come from it.
        kv::SetBandLimits(model);
        // The usual shape of a document: channel 1 and the VFO.
        Add(1, "43000000");
        Add(129, "43000000");
    }

    // TxPower 2 and IdCode "000" match the defaults a channel gets when it is created by typing a
    // receive frequency, as the first test checks.
    static ChInfoRec Ch(int num, const std::string& rx, int shiftDir = 0, const std::string& offset = "0000000")
    {
        ChInfoRec c;
        c.ChNum = static_cast<Integer>(num);
        c.RxFreq = rx;
        c.ShiftDir = static_cast<kv::Byte>(shiftDir);
        c.Offset = offset;
        c.TxPower = 2;
        c.IdCode = "000";
        return c;
    }
    void Add(int num, const std::string& rx) { doc.Channels[doc.ChCount++] = Ch(num, rx); }

    // useOffset chooses whether the transmit cell is read as a signed offset or as a transmit
    // frequency.
    kv::ChannelEnv Env(bool useOffset = false) { return {services, model, useOffset}; }
    void Store(int row, int fieldId, const std::string& value, bool useOffset = false)
    {
        kv::StoreCellValue(doc, Env(useOffset), row, fieldId, value);
    }
    const ChInfoRec* Find(int num) const
    {
        const auto i = kv::FindChannel(doc, num);
        return i ? &doc.Channels[*i] : nullptr;
    }
    static std::string Tx(const ChInfoRec& c)
    {
        // Renders the transmit value as shown in the grid: receive 43510000 with no shift shows
        // "435.10000".
        return kv::TxToDisplay(c.RxFreq.Str(), c.Offset.Str(), c.ShiftDir, false);
    }

    kvtest::ScriptedPrompt prompt;
    RecordingViews views;
    kv::Language language = kvtest::StagedLanguage();
    kv::CoreServices services{prompt, views, language};
    kv::ModelState model;
    kv::RadioDataRec doc;
};

TEST_F(ChannelStore, ReceiveFrequencyOnAnEmptyRowCreatesTheChannel)
{
    // Typing a receive frequency on empty row 7 creates the channel with default fields and no
    // prompt, redrawing row 7 and the detail view.
    Store(7, kv::kFieldRxFreq, "435.1");

    const ChInfoRec* c = Find(7);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->RxFreq.Str(), "43510000");
    EXPECT_EQ(Tx(*c), "435.10000");
    EXPECT_EQ(c->ShiftDir, 0);
    EXPECT_EQ(c->TxPower, 2);
    EXPECT_EQ(c->RxTone, 0);
    EXPECT_EQ(c->TxTone, 0);
    EXPECT_EQ(kv::StripText(c->IdCode.Str()), "000");
    EXPECT_EQ(c->RxStep625, 0);
    EXPECT_TRUE(prompt.ids.empty());
    EXPECT_EQ(views.calls, (std::vector<std::string>{"row 7", "detail"}));
}

TEST_F(ChannelStore, OtherFieldsOfAMissingChannelAreDroppedButTheRowIsRedrawn)
{
    const kv::RadioDataRec before = doc;
    // Only a receive frequency can create a channel; other fields on a missing row, and an empty
    // frequency, change nothing but still redraw.
    Store(8, kv::kFieldName, "ABC");
    Store(8, kv::kFieldRxTone, "5");
    Store(8, kv::kFieldRxFreq, "");
    EXPECT_EQ(doc, before);
    EXPECT_EQ(views.calls, (std::vector<std::string>{"row 8", "detail", "row 8", "detail", "row 8", "detail"}));
}

TEST_F(ChannelStore, ReceiveFrequencySnapsToTheRasterAndIsClampedIntoTheBand)
{
    struct Case { std::string typed, record; Integer step625; bool warned; };
    // Values are cut down onto the raster, not rounded: 435.00999 MHz is stored as 43500500, that
    // is 435.005 MHz, with RxStep625 0. Out-of-band or unreadable text is clamped to the nearer
    // band edge, or to the bottom for "abc", with a warning.
    const Case cases[] = {
        {"435.00625", "43500625", 1, false},
        {"435.0125", "43501250", 1, false},   // 12.5 kHz lies on the 6.25 kHz raster only
        {"435.0001", "43500000", 0, false},
        {"435.00999", "43500500", 0, false},  // cut down, not rounded
        {"475", "47000000", 0, true},
        {"399", "40000000", 0, true},
        {"abc", "40000000", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        prompt.ids.clear();
        // New channel and existing channel take the same path.
        Store(20, kv::kFieldRxFreq, c.typed);
        Store(1, kv::kFieldRxFreq, c.typed);
        for (int num : {20, 1}) {
            const ChInfoRec* ch = Find(num);
            ASSERT_NE(ch, nullptr);
            EXPECT_EQ(ch->RxFreq.Str(), c.record) << num;
            EXPECT_EQ(ch->RxStep625, c.step625) << num;
        }
        // Each clamp warns once per store, so the two stores give two 9021 ids.
        EXPECT_EQ(prompt.ids, c.warned ? (std::vector<int>{9021, 9021}) : std::vector<int>{});
        // Deleting channel 20 again works because three entries exist, so the next case creates it
        // afresh.
        Store(20, kv::kFieldRxFreq, "");
    }
}

TEST_F(ChannelStore, SnapKeepsOrCutsTheOffsetOnItsRaster)
{
    struct Case { std::string offset; int dir; std::string snapped; Integer step625; };
    // The offset gets the same treatment as a receive frequency: 12.3 kHz ("0001230") is cut to 10
    // kHz, while 6.25 kHz stays and sets TxStep625.
    const Case cases[] = {
        {"0060000", 2, "0060000", 0},
        {"0000625", 2, "0000625", 1},
        {"0001230", 1, "0001000", 0},
        {"0001230", 0, "0001000", 0},  // a dormant magnitude is snapped as well
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset + " dir " + std::to_string(c.dir));
        ChInfoRec ch = Ch(30, "43500000", c.dir, c.offset);
        // A leftover value of 7 shows that snapping recomputes TxStep625 rather than keeping it.
        ch.TxStep625 = 7;
        kv::SnapChannelToStep(ch, Env());
        EXPECT_EQ(ch.Offset.Str(), c.snapped);
        EXPECT_EQ(ch.ShiftDir, c.dir);
        EXPECT_EQ(ch.TxStep625, c.step625);
        EXPECT_EQ(ch.RxFreq.Str(), "43500000");
    }

    // A channel whose receive frequency is FFFFFFFF is left exactly as it was, and nothing is
    // prompted.
    ChInfoRec none = Ch(31, "FFFFFFFF", 2, "0001230");
    const ChInfoRec before = none;
    kv::SnapChannelToStep(none, Env());
    EXPECT_EQ(none, before);
    EXPECT_TRUE(prompt.ids.empty());
}

TEST_F(ChannelStore, EmptyReceiveFrequencyDeletesOnlyWithMoreThanTwoEntriesAndNeverTheVfo)
{
    // Two entries: nothing is deleted.
    Store(1, kv::kFieldRxFreq, "");
    EXPECT_NE(Find(1), nullptr);

    Add(5, "43500000");
    doc.OptFeatures.PrioCh = 5;
    // Even with three entries, emptying the VFO's frequency does not delete it.
    Store(129, kv::kFieldRxFreq, "");
    EXPECT_NE(Find(129), nullptr);

    views.calls.clear();
    Store(5, kv::kFieldRxFreq, "");
    EXPECT_EQ(Find(5), nullptr);
    EXPECT_EQ(doc.ChCount, 2);
    EXPECT_EQ(doc.OptFeatures.PrioCh, 0);  // references reconciled
    // Deletion redraws only row 5 and the detail view, with no "all", since other channels keep
    // their numbers.
    EXPECT_EQ(views.calls, (std::vector<std::string>{"row 5", "detail"}));
    EXPECT_TRUE(prompt.ids.empty());
}

TEST_F(ChannelStore, ToneRulesCopyTheFirstToneAndKeepBusyLockValid)
{
    struct Case {
        const char* name;
        Integer rx, tx, busy;
        int field;
        std::string value;
        Integer wantRx, wantTx, wantBusy;
    };
    // A first tone typed when both are zero is copied to the other tone. BusyLock 2 falls to 1
    // when the decode tone becomes zero, or when OptSignal is set without a decode tone; the lock
    // 3 case falls to 1 as well.
    const Case cases[] = {
        {"decode on no tones copies to encode", 0, 0, 0, kv::kFieldRxTone, "5", 5, 5, 0},
        {"encode on no tones copies to decode", 0, 0, 0, kv::kFieldTxTone, "7", 7, 7, 0},
        {"encode beside a decode tone", 3, 0, 0, kv::kFieldTxTone, "7", 3, 7, 0},
        {"decode beside an encode tone", 0, 9, 0, kv::kFieldRxTone, "5", 5, 9, 0},
        {"decode changed", 3, 0, 2, kv::kFieldRxTone, "6", 6, 0, 2},
        {"no decode tone drops busy lock 2", 3, 3, 2, kv::kFieldRxTone, "0", 0, 3, 1},
        {"no decode tone keeps busy lock 1", 3, 4, 1, kv::kFieldRxTone, "0", 0, 4, 1},
        {"opt signal without decode tone", 0, 4, 2, kv::kFieldOptSignal, "1", 0, 4, 1},
        {"opt signal without decode tone, lock 3", 0, 4, 3, kv::kFieldOptSignal, "1", 0, 4, 1},
        {"opt signal with decode tone", 4, 0, 2, kv::kFieldOptSignal, "1", 4, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same record is reused across cases, so fields no case resets, such as OptSignal,
        // carry over; that is why OptSignal is 1 at the end.
        ChInfoRec& ch = doc.Channels[0];
        ch.RxTone = c.rx;
        ch.TxTone = c.tx;
        ch.BusyLock = c.busy;
        Store(1, c.field, c.value);
        EXPECT_EQ(ch.RxTone, c.wantRx);
        EXPECT_EQ(ch.TxTone, c.wantTx);
        EXPECT_EQ(ch.BusyLock, c.wantBusy);
    }
    EXPECT_EQ(doc.Channels[0].OptSignal, 1);
}

TEST_F(ChannelStore, FixBusyLockFollowsTheGoverningTone)
{
    struct Case { Integer rx, tx, reverse, busy, want; };
    // The governing tone is RxTone, or TxTone when Reverse is set. BusyLock 2 drops to 1 when that
    // tone is zero, and other values stay. FixBusyLock returns true for an existing channel and
    // false for missing channel 50.
    const Case cases[] = {
        {0, 5, 0, 2, 1},  // decode tone governs
        {5, 0, 0, 2, 2},
        {5, 0, 1, 2, 1},  // reversed: encode tone governs
        {0, 5, 1, 2, 2},
        {0, 0, 0, 1, 1},
        {0, 0, 0, 3, 3},  // only value 2 needs a guard tone
    };
    for (const auto& c : cases) {
        ChInfoRec& ch = doc.Channels[0];
        ch.RxTone = c.rx;
        ch.TxTone = c.tx;
        ch.Reverse = c.reverse;
        ch.BusyLock = c.busy;
        EXPECT_TRUE(kv::FixBusyLock(doc, 1));
        EXPECT_EQ(ch.BusyLock, c.want) << c.rx << " " << c.tx << " " << c.reverse << " " << c.busy;
    }
    EXPECT_FALSE(kv::FixBusyLock(doc, 50));
}

TEST_F(ChannelStore, NameAndScanSkipOnlyForMemoryChannels)
{
    // Names are cut to five characters and padded with spaces to five.
    Store(1, kv::kFieldName, "ABCDEFG");
    EXPECT_EQ(doc.Channels[0].ChName.Str(), "ABCDE");
    Store(1, kv::kFieldName, "ab");
    EXPECT_EQ(doc.Channels[0].ChName.Str(), "ab   ");

    ChInfoRec& vfo = doc.Channels[1];
    const ChInfoRec vfoBefore = vfo;
    // The VFO ignores both name and scan skip, so its record stays byte for byte equal.
    Store(129, kv::kFieldName, "X");
    Store(129, kv::kFieldScanSkip, "1");
    EXPECT_EQ(vfo, vfoBefore);

    doc.OptFeatures.PrioCh = 1;
    Store(1, kv::kFieldScanSkip, "1");
    EXPECT_EQ(doc.Channels[0].ScanSkip, 1);
    EXPECT_EQ(doc.OptFeatures.PrioCh, 0);  // a skipped channel cannot be the priority channel
}

TEST_F(ChannelStore, IdCodeIsCutAtNulThenTrimmed)
{
    struct Case { std::string value, stored; };
    // The id code is cut at the first NUL, trailing spaces are trimmed, and the result is padded
    // or cut to ten: "12 \0 " becomes "12" and then "12        ".
    const Case cases[] = {
        {"12345\0"s "99", "12345     "},
        {"123  ", "123       "},
        {"12 \0 "s, "12        "},
        {"12345678901", "1234567890"},
    };
    for (const auto& c : cases) {
        Store(1, kv::kFieldIdCode, c.value);
        EXPECT_EQ(doc.Channels[0].IdCode.Str(), c.stored);
    }
}

TEST_F(ChannelStore, ListAndFlagFieldsStoreTheirValue)
{
    struct Case { int field; Integer ChInfoRec::*member; };
    const Case cases[] = {
        {kv::kFieldPower, &ChInfoRec::TxPower},       {kv::kFieldBandwidth, &ChInfoRec::Bandwidth},
        {kv::kFieldPttId, &ChInfoRec::PttId},         {kv::kFieldBusyLock, &ChInfoRec::BusyLock},
        {kv::kFieldRevTalk, &ChInfoRec::RevTalk},     {kv::kFieldCallMem, &ChInfoRec::CallMem},
        {kv::kFieldScramble, &ChInfoRec::Scramble},   {kv::kFieldTxInhibit, &ChInfoRec::TxInhibit},
        {kv::kFieldTalkaround, &ChInfoRec::Talkaround}, {kv::kFieldReverse, &ChInfoRec::Reverse},
        {kv::kFieldWhisper, &ChInfoRec::Whisper},     {kv::kFieldCompander, &ChInfoRec::Compander},
        {kv::kFieldSigRelation, &ChInfoRec::SigRelation},
    };
    for (const auto& c : cases) {
        ChInfoRec before = doc.Channels[0];
        // The typed number is stored as given.
        Store(1, c.field, "13");
        ChInfoRec& after = doc.Channels[0];
        EXPECT_EQ(after.*c.member, 13) << c.field;
        // Restoring the one member and comparing the whole record proves that no other field
        // changed.
        after.*c.member = before.*c.member;
        EXPECT_EQ(after, before) << "field " << c.field << " changed something else";
        // Text that is no number leaves the record unchanged.
        Store(1, c.field, "x");  // not a number: nothing stored
        EXPECT_EQ(doc.Channels[0], before) << c.field;
    }
}

TEST_F(ChannelStore, TransmitValueInOffsetAndFrequencyMode)
{
    struct Case {
        const char* name;
        std::string rx;
        bool useOffset;
        std::string value;
        int dir;
        std::string offset;
        Integer txStep625;
        bool warned;
    };
    // In offset mode the sign picks ShiftDir (- gives 1, + gives 2, none gives 0). +50 from 440
    // MHz is clamped to 470, leaving a 30 MHz offset. In frequency mode 480 is clamped to 470, an
    // offset of 35 MHz up from 435, and typing the receive frequency itself gives dir 0 but keeps
    // the old magnitude.
    const Case cases[] = {
        {"offset down", "43500000", true, "-5", 1, "0500000", 0, false},
        {"offset clamped", "44000000", true, "+50", 2, "3000000", 0, true},
        {"offset below the band", "41000000", true, "-20", 1, "1000000", 0, true},
        {"small offset", "43500000", true, "-0.6", 1, "0060000", 0, false},
        {"offset off the raster", "43500000", true, "+0.0123", 2, "0001000", 0, false},
        {"offset on 6.25 kHz", "43500000", true, "+0.00625", 2, "0000625", 1, false},
        {"unsigned offset", "43500000", true, "5", 0, "0500000", 0, false},
        {"frequency below", "43500000", false, "430", 1, "0500000", 0, false},
        {"frequency clamped", "43500000", false, "480", 2, "3500000", 0, true},
        {"frequency equal keeps magnitude", "43500000", false, "435", 0, "0100000", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.ids.clear();
        ChInfoRec& ch = doc.Channels[0];
        ch.RxFreq = c.rx;
        ch.ShiftDir = 0;
        // Every case starts from no shift and a 1 MHz offset, so the equal-frequency case can show
        // the old magnitude kept.
        ch.Offset = "0100000";
        Store(1, kv::kFieldTx, c.value, c.useOffset);
        EXPECT_EQ(ch.ShiftDir, c.dir);
        EXPECT_EQ(ch.Offset.Str(), c.offset);
        EXPECT_EQ(ch.TxStep625, c.txStep625);
        EXPECT_EQ(ch.RxFreq.Str(), c.rx);
        EXPECT_EQ(prompt.ids, c.warned ? std::vector<int>{9021} : std::vector<int>{});
    }
}

TEST_F(ChannelStore, NewReceiveFrequencyKeepsTheVisibleTransmitValue)
{
    struct Case {
        const char* name;
        bool useOffset;
        std::string oldRx, newRx;
        int dir;
        std::string offset;
        bool warned;
    };
    // In frequency mode the transmit frequency of 440 MHz stays put: receive 437 gives 3 MHz up,
    // and receive 450 gives 10 MHz down. In offset mode 468 + 5 would pass 470, so the offset
    // shrinks to 2 MHz with a warning.
    const Case cases[] = {
        {"offset mode keeps the offset", true, "43500000", "440", 2, "0500000", false},
        {"frequency mode keeps the transmit frequency", false, "43500000", "437", 2, "0300000", false},
        {"frequency mode, transmit now below", false, "43500000", "450", 1, "1000000", false},
        {"offset mode, transmit clamped", true, "46500000", "468", 2, "0200000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.ids.clear();
        ChInfoRec& ch = doc.Channels[0];
        ch.RxFreq = c.oldRx;
        ch.ShiftDir = 2;
        ch.Offset = "0500000";
        Store(1, kv::kFieldRxFreq, c.newRx, c.useOffset);
        EXPECT_EQ(kv::FreqToDisplay(services, model, ch.RxFreq.Str()), kv::FormatFreq1(c.newRx));
        EXPECT_EQ(ch.ShiftDir, c.dir);
        EXPECT_EQ(ch.Offset.Str(), c.offset);
        EXPECT_EQ(prompt.ids, c.warned ? std::vector<int>{9021} : std::vector<int>{});
    }
}

TEST(ChannelStoreFormats, FreqFormatsPadAndLeaveTextsThatAreNoNumber)
{
    struct Case { std::string in, three, one; };
    // FormatFreq3 pads the whole part to three digits and FormatFreq1 does not. Both give five
    // decimals, rounding so that 12.3456789 shows 12.34568, and return text that is no number
    // unchanged.
    const Case cases[] = {
        {"430.125", "430.12500", "430.12500"},
        {"0.6", "000.60000", "0.60000"},
        {"-0.6", "-000.60000", "-0.60000"},
        {"12.3456789", "012.34568", "12.34568"},
        {"abc", "abc", "abc"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kv::FormatFreq3(c.in), c.three) << c.in;
        EXPECT_EQ(kv::FormatFreq1(c.in), c.one) << c.in;
    }
}

}  // namespace

// A stored receive frequency that only looks like a number ("9e99", as a data
// file may hold) is no frequency: typing a transmit value or an offset neither
// warns nor invents a shift from it.
TEST_F(ChannelStore, NumberLikeStoredFrequencyIsNoFrequencyWhenTransmitIsTyped)
{
    struct Case { const char* rx; const char* typed; bool useOffset; };
    const Case cases[] = {
        {"9e99", "440", false}, {"123e99", "440", false}, {"123e99", "+5", true}, {"-4351250", "-5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rx) + " " + c.typed);
        prompt.ids.clear();
        ChInfoRec& ch = doc.Channels[0];
        ch.RxFreq = c.rx;
        ch.ShiftDir = 0;
        ch.Offset = "0100000";
        Store(1, kv::kFieldTx, c.typed, c.useOffset);
        EXPECT_EQ(ch.ShiftDir, 0);
        EXPECT_EQ(ch.Offset.Str(), "0100000");
        // The expectation goes through FixedText<8> so it has the same fixed width as the stored
        // field.
        EXPECT_EQ(ch.RxFreq.Str(), kv::FixedText<8>(c.rx).Str());
        EXPECT_TRUE(prompt.ids.empty());
        EXPECT_FALSE(kv::IsChannelUsed(doc, 1));
        EXPECT_EQ(Tx(ch), "");
    }
}
