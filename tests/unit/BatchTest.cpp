/*
 * Tests ApplyBatch, the batch edit that writes chosen items across a channel range, and the
 * normalisers that correct its inputs. The fixture holds a document whose only entry is the VFO
 * channel, a model in the 420 - 490 MHz band, and recording prompt and views objects. Helpers add
 * channels, build a BatchInput with chosen items over a range, run ApplyBatch with an optional
 * random source and read channels back as display text. Each test edits the document through
 * Apply, then checks fields, created and removed counts, option fields that name channels, and
 * that no message was raised.
 */
#include "document/Batch.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "document/ChannelStore.h"
#include "document/Codecs.h"
#include "unit/TestSupport.h"

namespace {

using kv::BatchInput;
using kv::ChInfoRec;

class Batch : public ::testing::Test {
protected:
    Batch()
    {
        model.BandText = "420 - 490 MHz";
        kv::SetBandLimits(model);
        // Emptying first puts the VFO entry at index 0, so the next channel added lands at
        // Channels[1], which several tests write directly.
        doc.ChCount = 0;
        kv::AppendChannel(doc, model, views, kv::kVfoChannel, "430.00000");
        // Clearing the recorded view calls leaves only those the test itself causes.
        views.calls.clear();
    }

    void Add(int n, const std::string& freq = "430.00000") { kv::AppendChannel(doc, model, views, n, freq); }
    void AddRange(int from, int to)
    {
        // Channel n gets 430 + n × 0.025 MHz, so channel 4 is at 430.1.
        for (int n = from; n <= to; ++n) Add(n, kv::FormatFreq(430 + n * 0.025));
    }
    // Only the given items selected, over from..to.
    static BatchInput Input(std::initializer_list<int> items, int from, int to)
    {
        // Items are flags indexed by the kBatch constants; allChannels false makes from and to,
        // given as text, the range.
        BatchInput in;
        for (int item : items) in.items[static_cast<std::size_t>(item)] = 1;
        in.allChannels = false;
        in.from = std::to_string(from);
        in.to = std::to_string(to);
        return in;
    }
    // Tests that draw no random tones pass a default-constructed BatchRandom.
    kv::BatchResult Apply(BatchInput& in, kv::BatchRandom random = {})
    {
        return kv::ApplyBatch(doc, in, kv::BatchEnv{services, model, std::move(random)});
    }
    // Looks the channel up by number, not index; it must only be called for a channel that exists.
    const ChInfoRec& Ch(int n) const { return doc.Channels[static_cast<std::size_t>(kv::FindChannel(doc, n).value())]; }
    std::string Rx(int n) const { return kv::FreqToDisplay(services, model, Ch(n).RxFreq.Str()); }
    std::string Tx(int n) const
    {
        // The transmit frequency is worked out from the receive frequency, offset and shift
        // direction.
        return kv::TxToDisplay(Ch(n).RxFreq.Str(), Ch(n).Offset.Str(), Ch(n).ShiftDir, false);
    }
    std::vector<int> RxTones(int from, int to) const
    {
        std::vector<int> v;
        for (int n = from; n <= to; ++n) v.push_back(Ch(n).RxTone);
        return v;
    }

    kvtest::ScriptedPrompt prompt;
    kvtest::RecordingViews views;
    kv::Language language = kvtest::StagedLanguage();
    kv::CoreServices services{prompt, views, language};
    kv::ModelState model;
    kv::RadioDataRec doc;
};

TEST_F(Batch, InputsAreNormalisedSilently)
{
    const struct {
        const char* what;
        std::string actual, expected;
    } cases[] = {
        {"step 7 kHz", kv::StepData("7"), "5"},
        {"step 6.25 kHz", kv::StepData("6.25"), "6.25"},
        {"step 12.5 kHz", kv::StepData("12.5"), "12.5"},
        {"step 25 kHz", kv::StepData("25"), "25"},
        {"empty step", kv::StepData(""), "0"},
        {"step while typed", kv::CorrectStepText("2000"), "1000"},
        {"step at the cap", kv::CorrectStepText("1000"), "1000"},
        {"start inside the raster", kv::NormalizeStartFreq(services, model, "430.0012"), "430.00000"},
        {"start on 6.25 kHz", kv::NormalizeStartFreq(services, model, "430.00625"), "430.00625"},
        {"start above the band", kv::NormalizeStartFreq(services, model, "500"), "490.00000"},
        {"start below the band", kv::NormalizeStartFreq(services, model, "400"), "420.00000"},
        {"start not a number", kv::NormalizeStartFreq(services, model, ""), "420.00000"},
        {"offset", kv::StepDataFree("0.6"), "0.60000"},
        {"offset off the raster", kv::StepDataFree("0.0123"), "0.01000"},
        {"offset not a number", kv::StepDataFree("x"), "0.00000"},
        {"range above 128", kv::CorrectRangeText("300"), "128"},
        {"range emptied", kv::CorrectRangeText(""), "1"},
        {"range 0", kv::CorrectRangeText("0"), "1"},
        {"range 50", kv::CorrectRangeText("050"), "50"},
        {"tone interval", kv::DefaultData("", "0"), "0"},
        {"number step cut", kv::NormalizeNumberStep("123", "05"), "12"},
        {"number step empty", kv::NormalizeNumberStep("", "05"), "0"},
        {"short start ID", kv::NormalizeStartId("7"), "000"},
        {"start ID", kv::NormalizeStartId("0123"), "0123"},
        {"ID interval cut", kv::NormalizeIdInterval("12345", "000"), "123"},
    };
    // Each normaliser returns the corrected text; an empty prompt list shows none of them raised a
    // message.
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
    EXPECT_TRUE(prompt.ids.empty());
}

TEST_F(Batch, ApplyNormalisesTheSelectedInputsOnly)
{
    BatchInput in = Input({kv::kBatchRxFreq, kv::kBatchIdCode}, 1, 1);
    in.rxStart = "430.0012";
    in.rxStep = "2000";
    in.idStart = "7";
    // The transmit step is not selected, so Apply leaves it as typed.
    in.txStep = "7";   // transmit item not selected: left as typed
    Apply(in);
    EXPECT_EQ(in.rxStart, "430.00000");
    EXPECT_EQ(in.rxStep, "1000");
    EXPECT_EQ(in.idStart, "000");
    EXPECT_EQ(in.txStep, "7");
}

TEST_F(Batch, ReceiveFrequenciesStepAndStayInTheBand)
{
    const struct {
        const char* what;
        std::string start, step;
        bool decrease;
        std::vector<std::string> rx;
        std::vector<int> step625;
    } cases[] = {
        {"12.5 kHz up", "430", "12.5", false, {"430.00000", "430.01250", "430.02500"}, {0, 1, 0}},
        {"past the low edge", "420.01", "5", true, {"420.01000", "420.00500", "420.00000", "420.00000"}, {0, 0, 0, 0}},
        {"past the high edge", "489.99", "10", false, {"489.99000", "490.00000", "490.00000"}, {0, 0, 0}},
        {"7 kHz taken as 5", "430", "7", false, {"430.00000", "430.00500", "430.01000"}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Back to the VFO entry alone, so every case creates its channels afresh.
        doc.ChCount = 1;   // the VFO entry only
        BatchInput in = Input({kv::kBatchRxFreq}, 1, static_cast<int>(c.rx.size()));
        in.rxStart = c.start;
        in.rxStep = c.step;
        in.rxDecrease = c.decrease;
        const auto result = Apply(in);
        EXPECT_EQ(result.created, static_cast<int>(c.rx.size())) << c.what;
        for (std::size_t i = 0; i < c.rx.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            EXPECT_EQ(Rx(n), c.rx[i]) << c.what << " channel " << n;
            EXPECT_EQ(Ch(n).RxStep625, c.step625[i]) << c.what << " channel " << n;
            // Created channels have no shift, so transmit equals receive.
            EXPECT_EQ(Tx(n), c.rx[i]) << c.what << " channel " << n;
        }
    }
    // Created channels hold the defaults of a new channel.
    EXPECT_EQ(Ch(1).TxPower, 2);
    EXPECT_EQ(kv::StripText(Ch(1).IdCode.Str()), "000");
    EXPECT_EQ(kv::StripText(Ch(1).ChName.Str()), "");
    EXPECT_TRUE(prompt.ids.empty()) << "no message 9021 from the clamping";
}

TEST_F(Batch, ReceiveFrequencyAloneKeepsTheOffset)
{
    Add(1);
    doc.Channels[1].ShiftDir = 2;
    doc.Channels[1].Offset = "0500000";
    BatchInput in = Input({kv::kBatchRxFreq}, 1, 1);
    in.rxStart = "440";
    Apply(in);
    EXPECT_EQ(Ch(1).ShiftDir, 2);
    // Offset records hold tenths of kilohertz (units of 10 Hz) here, so 5 MHz is 0500000; with
    // direction 2 (plus) the channel transmits at 440 + 5 = 445.
    EXPECT_EQ(Ch(1).Offset.Str(), "0500000");
    EXPECT_EQ(Tx(1), "445.00000");
}

TEST_F(Batch, TransmitModes)
{
    const struct {
        const char* what;
        kv::BatchTxMode mode;
        std::string offset;
        int dir;
        std::string start, step;
        bool decrease;
        std::vector<std::string> rx;
        std::vector<int> shiftDir;
        std::vector<std::string> offsetRecord;
    } cases[] = {
        {"plus 5", kv::BatchTxMode::Offset, "5", 2, "", "", false, {"435.00000"}, {2}, {"0500000"}},
        {"plus 5 clamped at the band edge", kv::BatchTxMode::Offset, "5", 2, "", "", false, {"487.00000"}, {2}, {"0300000"}},
        {"minus 0.6", kv::BatchTxMode::Offset, "0.6", 1, "", "", false, {"435.00000"}, {1}, {"0060000"}},
        {"minus past the low edge", kv::BatchTxMode::Offset, "10", 1, "", "", false, {"425.00000"}, {1}, {"0500000"}},
        {"offset snapped", kv::BatchTxMode::Offset, "0.0123", 2, "", "", false, {"435.00000"}, {2}, {"0001000"}},
        {"no direction", kv::BatchTxMode::Offset, "5", 0, "", "", false, {"435.00000"}, {0}, {"0000000"}},
        {"same as receive", kv::BatchTxMode::SameAsRx, "", 0, "", "", false, {"435.00000"}, {0}, {"0000000"}},
        {"own start, 12.5 kHz up", kv::BatchTxMode::Start, "", 0, "440", "12.5", false,
         {"430.00000", "430.00000", "440.02500"}, {2, 2, 0}, {"1000000", "1001250", "0000000"}},
        {"own start down past the low edge", kv::BatchTxMode::Start, "", 0, "420.5", "1000", true,
         {"430.00000", "430.00000"}, {1, 1}, {"0950000", "1000000"}},
    };
    for (const auto& c : cases) {
        doc.ChCount = 1;
        for (std::size_t i = 0; i < c.rx.size(); ++i) {
            Add(static_cast<int>(i) + 1, c.rx[i]);
            // An old offset that every mode replaces.
            doc.Channels[doc.ChCount - 1].ShiftDir = 1;
            doc.Channels[doc.ChCount - 1].Offset = "0120000";
        }
        BatchInput in = Input({kv::kBatchTxFreq}, 1, static_cast<int>(c.rx.size()));
        in.txMode = c.mode;
        in.txOffset = c.offset;
        in.txOffsetDir = c.dir;
        in.txStart = c.start;
        in.txStep = c.step;
        in.txDecrease = c.decrease;
        Apply(in);
        for (std::size_t i = 0; i < c.rx.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            EXPECT_EQ(Ch(n).ShiftDir, c.shiftDir[i]) << c.what << " channel " << n;
            EXPECT_EQ(Ch(n).Offset.Str(), c.offsetRecord[i]) << c.what << " channel " << n;
            EXPECT_EQ(Rx(n), c.rx[i]) << c.what << " channel " << n;
        }
    }
    EXPECT_TRUE(prompt.ids.empty());
}

TEST_F(Batch, TransmitOffsetOnAChannelWithoutReceiveFrequencyChangesNothing)
{
    Add(1);
    // The receive field is not numeric, so the offset is left alone and no message is shown.
    doc.Channels[1].RxFreq = "FFFFFFFF";
    doc.Channels[1].ShiftDir = 1;
    doc.Channels[1].Offset = "0120000";
    BatchInput in = Input({kv::kBatchTxFreq}, 1, 1);
    in.txMode = kv::BatchTxMode::Offset;
    in.txOffset = "5";
    Apply(in);
    EXPECT_EQ(Ch(1).ShiftDir, 1);
    EXPECT_EQ(Ch(1).Offset.Str(), "0120000");
    EXPECT_TRUE(prompt.ids.empty()) << "no Not IsNumeric box";
}

TEST_F(Batch, TonesStepAroundTheToneList)
{
    const struct {
        int start;
        std::string interval;
        bool decrease;
        std::vector<int> tones;
    } cases[] = {
        {280, "2", false, {280, 282, 1, 3}},
        {1, "2", true, {1, 282, 280}},
        {5, "", false, {5, 5, 5}},
        {0, "99", false, {0, 99, 198, 14}},
    };
    AddRange(1, 4);
    for (const auto& c : cases) {
        const int to = static_cast<int>(c.tones.size());
        BatchInput in = Input({kv::kBatchRxTone, kv::kBatchTxTone}, 1, to);
        in.rxTone = {c.start, c.interval, c.decrease, false};
        // Unticked, so the encode tone steps on its own, in the opposite direction.
        in.txToneSameAsRx = false;
        in.txTone = {c.start, c.interval, !c.decrease, false};
        Apply(in);
        EXPECT_EQ(RxTones(1, to), c.tones) << "from " << c.start;
        // Counting the other way from the same tone mirrors the steps.
        EXPECT_EQ(Ch(2).TxTone, ((2 * c.start - c.tones[1]) % 283 + 283) % 283) << "from " << c.start;
    }
}

TEST_F(Batch, EncodeToneSameAsDecodeOrDrawnAtRandom)
{
    AddRange(1, 3);
    for (int n = 1; n <= 3; ++n) doc.Channels[static_cast<std::size_t>(n)].RxTone = static_cast<kv::Integer>(10 * n);

    BatchInput same = Input({kv::kBatchTxTone}, 1, 3);
    same.txToneSameAsRx = true;
    same.txTone.random = true;   // ignored while same as decode is ticked
    Apply(same);
    EXPECT_EQ(Ch(1).TxTone, 10);
    EXPECT_EQ(Ch(3).TxTone, 30);

    // Draws 0 and just below 1 reach both ends of the list, the no-tone entry included.
    std::deque<double> draws{0.0, 0.9999999, 0.5, 0.25, 0.75, 0.1};
    BatchInput random = Input({kv::kBatchRxTone, kv::kBatchTxTone}, 1, 3);
    random.rxTone.random = true;
    random.txToneSameAsRx = false;
    random.txTone.random = true;
    // Draws are taken per channel, decode then encode; the expected tones equal floor(draw × 283):
    // 0.5 gives 141, 0.25 gives 70 and 0.9999999 gives 282.
    Apply(random, [&draws] {
        const double d = draws.front();
        draws.pop_front();
        return d;
    });
    EXPECT_EQ(RxTones(1, 3), (std::vector<int>{0, 141, 212}));
    EXPECT_EQ(Ch(1).TxTone, 282);
    EXPECT_EQ(Ch(2).TxTone, 70);
    EXPECT_EQ(Ch(3).TxTone, 28);

    // A fixed seed gives the same channels again.
    const auto tonesWithSeed = [this](std::uint64_t seed) {
        BatchInput in = Input({kv::kBatchRxTone}, 1, 3);
        in.rxTone.random = true;
        Apply(in, kv::MakeBatchRandom(seed));
        return RxTones(1, 3);
    };
    EXPECT_EQ(tonesWithSeed(7), tonesWithSeed(7));
    EXPECT_NE(tonesWithSeed(7), tonesWithSeed(8));
}

TEST_F(Batch, NamesAndIdCodesCountWithinTheirWidth)
{
    const struct {
        const char* what;
        int item;
        kv::BatchNameMode mode;
        std::string text, start, step;
        bool decrease;
        std::vector<std::string> values;
    } cases[] = {
        {"numbered", kv::kBatchName, kv::BatchNameMode::Numbered, "CH", "01", "1", false, {"CH01 ", "CH02 ", "CH03 "}},
        {"numbered past 99", kv::kBatchName, kv::BatchNameMode::Numbered, "CH", "99", "1", false, {"CH99 ", "CH00 ", "CH01 "}},
        {"numbered down", kv::kBatchName, kv::BatchNameMode::Numbered, "CH", "01", "1", true, {"CH01 ", "CH00 ", "CH99 "}},
        {"prefix cut", kv::kBatchName, kv::BatchNameMode::Numbered, "ABCDE", "001", "5", false, {"AB001", "AB006", "AB011"}},
        {"number of five digits", kv::kBatchName, kv::BatchNameMode::Numbered, "AB", "99999", "1", false, {"99999", "00000", "00001"}},
        {"step longer than the start", kv::kBatchName, kv::BatchNameMode::Numbered, "N", "5", "123", false, {"N5   ", "N6   ", "N7   "}},
        {"fixed keeps the case", kv::kBatchName, kv::BatchNameMode::Fixed, "abc", "", "", false, {"abc  ", "abc  ", "abc  "}},
        {"fixed empty", kv::kBatchName, kv::BatchNameMode::Fixed, "", "", "", false, {"     ", "     ", "     "}},
        {"ID up", kv::kBatchIdCode, kv::BatchNameMode::Fixed, "", "998", "1", false, {"998       ", "999       ", "000       "}},
        {"ID down", kv::kBatchIdCode, kv::BatchNameMode::Fixed, "", "001", "2", true, {"001       ", "999       ", "997       "}},
        {"ID of ten digits", kv::kBatchIdCode, kv::BatchNameMode::Fixed, "", "9999999999", "1", false, {"9999999999", "0000000000", "0000000001"}},
        {"ID too short", kv::kBatchIdCode, kv::BatchNameMode::Fixed, "", "7", "1", false, {"000       ", "001       ", "002       "}},
    };
    AddRange(1, 3);
    for (const auto& c : cases) {
        BatchInput in = Input({c.item}, 1, 3);
        in.nameMode = c.mode;
        in.nameText = c.text;
        in.nameStart = in.idStart = c.start;
        in.nameStep = in.idInterval = c.step;
        in.nameDecrease = in.idDecrease = c.decrease;
        Apply(in);
        for (int n = 1; n <= 3; ++n) {
            const std::string value = c.item == kv::kBatchName ? Ch(n).ChName.Str() : Ch(n).IdCode.Str();
            EXPECT_EQ(value, c.values[static_cast<std::size_t>(n - 1)]) << c.what << " channel " << n;
        }
    }
    EXPECT_EQ(Ch(1).IdLen, 10) << "the ID length is the document's, not the width typed";
}

TEST_F(Batch, ClearOutsideKeepsTheRangeAndTheVfoAndReconcilesOnce)
{
    AddRange(1, 128);
    doc.OptFeatures.PrioCh = 5;
    doc.OptFeatures.WorkCh = 30;
    const ChInfoRec vfo = Ch(kv::kVfoChannel);
    views.calls.clear();

    // The range is given as 20 to 10; the result shows it turned to 10 to 20.
    BatchInput in = Input({kv::kBatchPower}, 20, 10);   // turned around
    in.clearOutside = true;
    // lists holds only the list items, so it is indexed from kBatchFirstList.
    in.lists[kv::kBatchPower - kv::kBatchFirstList] = 0;
    const auto result = Apply(in);

    EXPECT_EQ(result.from, 10);
    EXPECT_EQ(result.to, 20);
    // 128 channels, 11 kept in 10..20, so 117 are removed; the VFO entry makes ChCount 12.
    EXPECT_EQ(result.removed, 117);
    ASSERT_EQ(doc.ChCount, 12);
    for (int n = 10; n <= 20; ++n) EXPECT_EQ(Ch(n).TxPower, 0) << n;
    EXPECT_FALSE(kv::FindChannel(doc, 9));
    EXPECT_FALSE(kv::FindChannel(doc, 21));
    EXPECT_EQ(Ch(kv::kVfoChannel), vfo);
    // Neither option field may name a deleted channel.
    EXPECT_EQ(doc.OptFeatures.PrioCh, 0);
    // The priority channel 5 was deleted and becomes 0; the work channel 30 becomes 20.
    EXPECT_EQ(doc.OptFeatures.WorkCh, 20);

    // With the optional features view open, the view reconciles, once.
    views.optFeaturesOpen = true;
    BatchInput again = Input({kv::kBatchPower}, 12, 15);
    again.clearOutside = true;
    Apply(again);
    EXPECT_EQ(doc.ChCount, 5);
    // 12..15 leaves four channels plus the VFO, and the open view is reshown by channel just once.
    EXPECT_EQ(views.reshowByCh, 1);
}

TEST_F(Batch, ScanSkipOnThePriorityChannelClearsIt)
{
    AddRange(1, 5);
    doc.OptFeatures.PrioCh = 3;
    BatchInput in = Input({kv::kBatchScanSkip}, 1, 5);
    in.checks[0] = 1;
    Apply(in);
    EXPECT_EQ(Ch(3).ScanSkip, 1);
    // Skipping the priority channel in scans clears the priority setting.
    EXPECT_EQ(doc.OptFeatures.PrioCh, 0);
}

TEST_F(Batch, BusyLockoutByToneNeedsAGuardTone)
{
    const struct {
        int rxTone, txTone, reverse, chosen, expected;
    } cases[] = {
        {0, 0, 0, 2, 1},   // no tones
        {5, 0, 0, 2, 2},   // decode tone guards
        {5, 0, 1, 2, 1},   // reversed: the encode tone decides
        {0, 7, 1, 2, 2},
        {0, 0, 0, 3, 3},   // other choices are kept
        {0, 0, 0, 0, 0},
    };
    Add(1);
    for (const auto& c : cases) {
        ChInfoRec& ch = doc.Channels[1];
        ch.RxTone = static_cast<kv::Integer>(c.rxTone);
        ch.TxTone = static_cast<kv::Integer>(c.txTone);
        ch.Reverse = static_cast<kv::Integer>(c.reverse);
        BatchInput in = Input({kv::kBatchBusyLock}, 1, 1);
        in.lists[kv::kBatchBusyLock - kv::kBatchFirstList] = c.chosen;
        Apply(in);
        EXPECT_EQ(Ch(1).BusyLock, c.expected) << c.rxTone << "/" << c.txTone << " reverse " << c.reverse;
    }

    // Removing the guard tone under a lockout set before drops it to 1 too.
    BatchInput tones = Input({kv::kBatchRxTone}, 1, 1);
    doc.Channels[1].RxTone = 5;
    doc.Channels[1].Reverse = 0;
    doc.Channels[1].BusyLock = 2;
    Apply(tones);
    // Only the decode tone was batch-edited, yet the lockout of 2 is checked again against the new
    // tones.
    EXPECT_EQ(Ch(1).BusyLock, 1);
}

TEST_F(Batch, FixedSettingsGoIntoEveryChannelOfTheRange)
{
    AddRange(1, 4);
    BatchInput in;
    in.items.fill(1);
    in.items[kv::kBatchRxFreq] = in.items[kv::kBatchTxFreq] = 0;
    in.allChannels = false;
    in.from = "2";
    in.to = "3";
    // The list and check values go into the fields in the order compared below.
    in.lists = {1, 1, 3, 2, 3, 1, 16, 1};
    in.checks = {1, 1, 0, 1, 1, 0, 1};
    const ChInfoRec before1 = Ch(1), before4 = Ch(4), vfo = Ch(kv::kVfoChannel);
    Apply(in);
    for (int n = 2; n <= 3; ++n) {
        const ChInfoRec& c = Ch(n);
        EXPECT_EQ(std::vector<int>({c.TxPower, c.OptSignal, c.PttId, c.Bandwidth, c.BusyLock, c.RevTalk, c.CallMem,
                                    c.SigRelation}),
                  std::vector<int>({1, 1, 3, 2, 3, 1, 16, 1}))
            << n;
        EXPECT_EQ(std::vector<int>({c.ScanSkip, c.Scramble, c.TxInhibit, c.Talkaround, c.Reverse, c.Whisper,
                                    c.Compander}),
                  std::vector<int>({1, 1, 0, 1, 1, 0, 1}))
            << n;
    }
    // Channels outside 2..3 and the VFO entry stay unchanged, byte for byte.
    EXPECT_EQ(Ch(1), before1);
    EXPECT_EQ(Ch(4), before4);
    EXPECT_EQ(Ch(kv::kVfoChannel), vfo);
}

TEST_F(Batch, MissingChannelsAreCreatedOnlyByTheReceiveFrequency)
{
    Add(2);
    BatchInput in;
    in.items.fill(1);
    in.items[kv::kBatchRxFreq] = 0;
    in.nameText = "X";
    in.allChannels = true;
    const auto result = Apply(in);
    // Without the receive frequency no channel is created; only channel 2, which exists, gets the
    // name.
    EXPECT_EQ(result.created, 0);
    EXPECT_EQ(doc.ChCount, 2);
    EXPECT_EQ(kv::StripText(Ch(2).ChName.Str()), "X");

    // All channels with the receive frequency: 1..128 exist, the VFO is untouched.
    const ChInfoRec vfo = Ch(kv::kVfoChannel);
    BatchInput all;
    all.items[kv::kBatchRxFreq] = 1;
    all.rxStart = "440";
    all.rxStep = "25";
    // With no range given, channels 1..128 are filled: 127 are created beside the existing channel
    // 2.
    EXPECT_EQ(Apply(all).created, 127);
    EXPECT_EQ(doc.ChCount, 129);
    EXPECT_EQ(Rx(2), "440.02500");
    // Channel 128 gets 440 + 127 × 0.025 = 443.175 MHz.
    EXPECT_EQ(Rx(128), "443.17500");
    EXPECT_EQ(Ch(kv::kVfoChannel), vfo);
}

}  // namespace
