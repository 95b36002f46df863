/*
 * Tests the channel-table operations on RadioDataRec: lookup and use rules, appending and removing
 * entries, reconciling option fields that name channels or FM presets, the ID-length rule, the
 * working-copy comparison, and the commit and take steps. The Ch, Doc and ChNums helpers build
 * documents whose first ChCount slots form the channel list. Several cases also fill slots past
 * ChCount to check that only the counted slots are read or changed. RecordingViews records which
 * refreshes a call asks for, such as reshowByCh or the count for "detail", so tests can check
 * requests to open views as well as data.
 */
#include "document/Document.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "document/Codecs.h"
#include "unit/TestSupport.h"

namespace {

using namespace std::string_literals;
using kv::ChInfoRec;
using kv::Integer;
using kv::RadioDataRec;
using kvtest::RecordingViews;

// Builds one entry with the given number and receive text, plus zero offset, TxPower 2, ID code
// "000" and IdLen 10. Every other field keeps what ChInfoRec default-constructs to, so
// whole-record comparisons against Ch(n) are exact.
ChInfoRec Ch(int num, const std::string& rxFreq = "43012500")
{
    ChInfoRec c;
    c.ChNum = static_cast<Integer>(num);
    c.RxFreq = rxFreq;
    c.Offset = "0000000";
    c.TxPower = 2;
    c.IdCode = "000";
    c.IdLen = 10;
    return c;
}

// Copies the entries in order into the first slots and counts them in ChCount. For example,
// Doc({Ch(5), Ch(7)}) gives ChCount 2, with 5 at index 0 and 7 at index 1. There is no bound
// check, so the list must fit the Channels array.
RadioDataRec Doc(std::initializer_list<ChInfoRec> channels)
{
    RadioDataRec d;
    for (const auto& c : channels) d.Channels[d.ChCount++] = c;
    return d;
}

// Reads only the first ChCount entries, so numbers left in stale slots never appear. Used to
// compare list order after removals.
std::vector<int> ChNums(const RadioDataRec& d)
{
    std::vector<int> out;
    for (int i = 0; i < d.ChCount; ++i) out.push_back(d.Channels[i].ChNum);
    return out;
}

TEST(Document, ChannelLookupAndUse)
{
    ChInfoRec invalid = Ch(12);
    invalid.Invalid = 1;
    ChInfoRec skipped = Ch(13);
    skipped.ScanSkip = 1;
    // "FFFFFFFF", an empty text and a lone NUL are the three no-frequency forms checked. Number
    // 129 is placed last to test the top of the range.
    RadioDataRec d = Doc({Ch(5), Ch(7, "FFFFFFFF"), Ch(9, ""), Ch(11, "\0"s), invalid, skipped, Ch(129)});
    d.Channels[d.ChCount] = Ch(20);  // beyond ChCount: not part of the list

    // index is the expected FindChannel result. used and scanned are the expected answers of the
    // two rules, which split apart for Invalid (unused yet scanned) and ScanSkip (used yet not
    // scanned).
    struct Case { int num; std::optional<int> index; bool used, scanned; };
    const Case cases[] = {
        {5, 0, true, true},
        {7, 1, false, false},     // "FFFFFFFF": present but no frequency
        {9, 2, false, false},     // blank
        {11, 3, false, false},    // NUL then blanks counts as blank
        {12, 4, false, true},     // Invalid makes it unused; the scan rule ignores Invalid
        {13, 5, true, false},
        {129, 6, true, true},
        {20, std::nullopt, false, false},
        {1, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        // Streaming the number labels whichever case fails.
        EXPECT_EQ(kv::FindChannel(d, c.num), c.index) << c.num;
        EXPECT_EQ(kv::IsChannelUsed(d, c.num), c.used) << c.num;
        EXPECT_EQ(kv::IsChannelScanned(d, c.num), c.scanned) << c.num;
    }
}

TEST(Document, AppendedChannelFields)
{
    // Both Signaling values are tried because the new entry's IdLen depends on it: 3 when
    // Signaling is nonzero, 10 when it is zero.
    for (const Integer signaling : {0, 1}) {
        RadioDataRec d = Doc({Ch(1)});
        d.DTMF.Signaling = signaling;
        d.OptFeatures.WorkCh = 1;
        // Whatever the free slot held before must not leak into the new entry,
        // except the unused field that is carried.
        ChInfoRec& slot = d.Channels[1];
        // Slot 1 is the one AppendChannel fills, so every field gets a non-default value here. Any
        // field the append fails to reset then breaks the whole-record comparison below.
        slot = Ch(99, "14612500");
        slot.Invalid = 1;
        slot.ShiftDir = 2;
        slot.Offset = "0500000";
        slot.RxTone = slot.TxTone = 7;
        slot.BusyLock = slot.PttId = slot.Bandwidth = slot.CallMem = slot.ScanSkip = slot.SigRelation = 1;
        slot.TxPower = 0;
        slot.ChName = "ABCDE";
        slot.IdCode = "1234567890";
        slot.Spare54 = 77;

        RecordingViews views;
        // The frequency is passed as display text with a dot. The expected entry stores it as the
        // eight digits "43012500".
        kv::AppendChannel(d, kv::ModelState{}, views, 42, "430.12500");

        ASSERT_EQ(d.ChCount, 2);
        ChInfoRec want;  // every field 0 ...
        want.ChNum = 42;
        want.RxFreq = "43012500";
        want.Offset = "0000000";
        want.ChName = "     ";
        want.TxPower = 2;
        // The expected code is "000" followed by a NUL. The next check shows the stored field is
        // blank-padded after that NUL to ten characters.
        want.IdCode = "000\0"s;
        want.IdLen = signaling != 0 ? 3 : 10;
        want.Spare54 = 77;  // ... but this one, left as the slot had it
        const ChInfoRec& got = d.Channels[1];
        EXPECT_EQ(got.IdCode.Str(), "000\0      "s);
        EXPECT_EQ(got.ChName.Str(), "     ");
        EXPECT_EQ(got.IdLen, want.IdLen) << "Signaling " << signaling;
        EXPECT_TRUE(got == want) << "Signaling " << signaling;
        // Appending must leave the existing entry untouched.
        EXPECT_TRUE(d.Channels[0] == Ch(1));
    }
}

TEST(Document, AppendReconcilesOptionFields)
{
    RadioDataRec d;
    d.OptFeatures.WorkCh = 9;
    d.OptFeatures.RadioWorkMode = 1;
    RecordingViews views;
    // WorkCh 9 names no channel. After 3 is appended as the only entry, WorkCh becomes 3 while
    // RadioWorkMode stays 1.
    kv::AppendChannel(d, kv::ModelState{}, views, 3, "430.00000");
    EXPECT_EQ(d.OptFeatures.WorkCh, 3);
    EXPECT_EQ(d.OptFeatures.RadioWorkMode, 1);

    // With the option view open, the second append asks for exactly one reshow by channel.
    views.optFeaturesOpen = true;
    kv::AppendChannel(d, kv::ModelState{}, views, 4, "430.00000");
    EXPECT_EQ(views.reshowByCh, 1);
}

TEST(Document, AppendRefusesFullDuplicateAndOutOfRange)
{
    RadioDataRec full;
    // Numbers 1 to 128 fill the first slots, and 128 repeats in any further slot. So 129 is
    // absent, yet there is no free slot.
    for (int i = 0; i < kv::kMaxChannelEntries; ++i) full.Channels[i] = Ch(i < 128 ? i + 1 : 128);
    full.ChCount = kv::kMaxChannelEntries;  // 129 is still free, but there is no room

    struct Case { const char* name; RadioDataRec doc; int num; };
    const Case cases[] = {
        {"full", full, 129},
        {"duplicate", Doc({Ch(1), Ch(2)}), 2},
        {"duplicate VFO", Doc({Ch(129)}), 129},
        {"zero", Doc({Ch(1)}), 0},
        {"negative", Doc({Ch(1)}), -3},
        {"above VFO", Doc({Ch(1)}), 130},
    };
    for (const auto& c : cases) {
        RadioDataRec d = c.doc;
        RecordingViews views;
        kv::AppendChannel(d, kv::ModelState{}, views, c.num, "430.00000");
        // A refused append must leave the document equal to its untouched copy. Numbers 0,
        // negative and 130 are all refused.
        EXPECT_TRUE(d == c.doc) << c.name;
    }
}

TEST(Document, RemoveChannel)
{
    RadioDataRec base = Doc({Ch(1), Ch(2), Ch(3), Ch(129)});
    // Gives each entry a distinct RxTone (10, 11, 12, 13), so the later check can tell whether
    // whole entries moved or only their numbers.
    for (int i = 0; i < base.ChCount; ++i) base.Channels[i].RxTone = static_cast<Integer>(10 + i);

    struct Case { const char* name; std::function<void(RadioDataRec&)> op; std::vector<int> nums; };
    // Removing at an index shifts later entries down by one. Indices outside 0..ChCount-1 and
    // numbers not in the list leave the list unchanged.
    const Case cases[] = {
        {"first", [](RadioDataRec& d) { kv::RemoveChannelAt(d, 0); }, {2, 3, 129}},
        {"middle", [](RadioDataRec& d) { kv::RemoveChannelAt(d, 1); }, {1, 3, 129}},
        {"last", [](RadioDataRec& d) { kv::RemoveChannelAt(d, 3); }, {1, 2, 3}},
        {"index past the list", [](RadioDataRec& d) { kv::RemoveChannelAt(d, 4); }, {1, 2, 3, 129}},
        {"negative index", [](RadioDataRec& d) { kv::RemoveChannelAt(d, -1); }, {1, 2, 3, 129}},
        {"by number", [](RadioDataRec& d) { kv::RemoveChannelNum(d, 3); }, {1, 2, 129}},
        {"VFO by number", [](RadioDataRec& d) { kv::RemoveChannelNum(d, 129); }, {1, 2, 3}},
        {"absent number", [](RadioDataRec& d) { kv::RemoveChannelNum(d, 4); }, {1, 2, 3, 129}},
    };
    for (const auto& c : cases) {
        RadioDataRec d = base;
        c.op(d);
        EXPECT_EQ(ChNums(d), c.nums) << c.name;
        // Entries move whole, not only their numbers.
        for (int i = 0; i < d.ChCount; ++i) {
            // Numbers in base are unique, so finding the original by number and comparing every
            // field proves the entry moved whole.
            const auto from = kv::FindChannel(base, d.Channels[i].ChNum);
            ASSERT_TRUE(from);
            EXPECT_TRUE(d.Channels[i] == base.Channels[*from]) << c.name << " entry " << i;
        }
    }

    RadioDataRec empty;
    // Removing from an empty list must not drive ChCount below zero.
    kv::RemoveChannelAt(empty, 0);
    EXPECT_EQ(empty.ChCount, 0);
}

// VFO, 1, 5, 3 with priority and work channel 5, FM presets 4 and 7 filled.
RadioDataRec ReconcileBase()
{
    // The entries are not in number order, and the VFO entry 129 is first, so the "last entry"
    // fallback for the work channel lands on 3.
    RadioDataRec d = Doc({Ch(129), Ch(1), Ch(5), Ch(3)});
    auto& o = d.OptFeatures;
    o.PrioCh = 5;
    o.WorkCh = 5;
    o.RadioWorkMode = 1;
    o.FMWorkCh = 4;
    o.FMWorkMode = 1;
    // ScanMode and Tot are set so that the whole-record comparison notices if reconciling touches
    // options it should leave alone.
    o.ScanMode = 2;
    o.Tot = 3;
    for (int n : {4, 7}) {
        // FMChannels is zero-based, so preset n lives at index n - 1.
        d.FMChannels[n - 1].Empty = 0;
        d.FMChannels[n - 1].Freq = "08800000";
    }
    return d;
}

TEST(Document, ReconcileChannelRefs)
{
    struct Want { Integer prio, work, radioMode, fmCh, fmMode; };
    struct Case { const char* name; std::function<void(RadioDataRec&)> setup; Want want; };
    // The cases show these rules. PrioCh becomes 0 when its channel is missing or not scanned. A
    // missing WorkCh becomes the number of the last listed entry: 3, or 129 when the VFO entry is
    // last or is all that remains. With no entries, RadioWorkMode becomes 0 and WorkCh is left
    // alone. An empty, zero or out-of-range FM preset moves to the first filled one (4, or 7 when
    // 4 is emptied). With no filled preset, FMWorkCh stays and FMWorkMode becomes 0.
    const Case cases[] = {
        {"all valid", [](RadioDataRec&) {}, {5, 5, 1, 4, 1}},
        {"priority channel deleted",
         [](RadioDataRec& d) { kv::RemoveChannelNum(d, 5); }, {0, 3, 1, 4, 1}},
        {"priority channel skipped by scan",
         [](RadioDataRec& d) { d.Channels[2].ScanSkip = 1; }, {0, 5, 1, 4, 1}},
        {"priority channel without frequency",
         [](RadioDataRec& d) { d.Channels[2].RxFreq = "FFFFFFFF"; }, {0, 5, 1, 4, 1}},
        {"priority channel blank",
         [](RadioDataRec& d) { d.Channels[2].RxFreq = ""; }, {0, 5, 1, 4, 1}},
        {"priority channel marked invalid is still scanned",
         [](RadioDataRec& d) { d.Channels[2].Invalid = 1; }, {5, 5, 1, 4, 1}},
        {"no priority channel",
         [](RadioDataRec& d) { d.OptFeatures.PrioCh = 0; }, {0, 5, 1, 4, 1}},
        {"work channel missing: last entry's number",
         [](RadioDataRec& d) { d.OptFeatures.WorkCh = 8; }, {5, 3, 1, 4, 1}},
        {"work channel missing, VFO entry last",
         [](RadioDataRec& d) { std::swap(d.Channels[0], d.Channels[3]); d.OptFeatures.WorkCh = 7; }, {5, 129, 1, 4, 1}},
        {"every memory channel deleted, VFO entry left",
         [](RadioDataRec& d) { for (int n : {1, 5, 3}) kv::RemoveChannelNum(d, n); }, {0, 129, 1, 4, 1}},
        {"no entries at all",
         [](RadioDataRec& d) { d.ChCount = 0; }, {0, 5, 0, 4, 1}},
        {"FM work preset emptied",
         [](RadioDataRec& d) { d.FMChannels[3].Empty = 1; }, {5, 5, 1, 7, 1}},
        {"FM work preset zero",
         [](RadioDataRec& d) { d.OptFeatures.FMWorkCh = 0; }, {5, 5, 1, 4, 1}},
        {"FM work preset 21",
         [](RadioDataRec& d) { d.OptFeatures.FMWorkCh = 21; }, {5, 5, 1, 4, 1}},
        {"FM work preset 7 kept",
         [](RadioDataRec& d) { d.OptFeatures.FMWorkCh = 7; }, {5, 5, 1, 7, 1}},
        {"all FM presets empty",
         [](RadioDataRec& d) { d.FMChannels[3].Empty = 1; d.FMChannels[6].Empty = 1; }, {5, 5, 1, 4, 0}},
    };
    for (const auto& c : cases) {
        RadioDataRec d = ReconcileBase();
        c.setup(d);
        // want starts from the state after setup, so only the five option fields may differ after
        // reconciling.
        RadioDataRec want = d;
        want.OptFeatures.PrioCh = c.want.prio;
        want.OptFeatures.WorkCh = c.want.work;
        want.OptFeatures.RadioWorkMode = c.want.radioMode;
        want.OptFeatures.FMWorkCh = c.want.fmCh;
        want.OptFeatures.FMWorkMode = c.want.fmMode;

        RecordingViews views;
        kv::ReconcileChannelRefs(d, views);
        EXPECT_EQ(d.OptFeatures.PrioCh, c.want.prio) << c.name;
        EXPECT_EQ(d.OptFeatures.WorkCh, c.want.work) << c.name;
        EXPECT_EQ(d.OptFeatures.RadioWorkMode, c.want.radioMode) << c.name;
        EXPECT_EQ(d.OptFeatures.FMWorkCh, c.want.fmCh) << c.name;
        EXPECT_EQ(d.OptFeatures.FMWorkMode, c.want.fmMode) << c.name;
        EXPECT_TRUE(d == want) << c.name << ": something else changed";
        // With no option view open, no reshow is requested.
        EXPECT_EQ(views.reshowByCh, 0) << c.name;
    }
}

TEST(Document, ReconcileLeavesItToOpenOptionView)
{
    RadioDataRec d = ReconcileBase();
    d.ChCount = 0;
    d.OptFeatures.FMWorkCh = 9;
    const RadioDataRec before = d;
    RecordingViews views;
    views.optFeaturesOpen = true;
    // With the option view open, reconciling changes nothing, even with no entries and an empty FM
    // preset 9. It only asks that view to reshow once.
    kv::ReconcileChannelRefs(d, views);
    EXPECT_TRUE(d == before);
    EXPECT_EQ(views.reshowByCh, 1);
}

TEST(Document, IdLengthRule)
{
    struct Case { Integer signaling; Integer len; };
    // Any nonzero Signaling, including a negative one, gives IdLen 3. Zero gives 10.
    for (const Case c : {Case{0, 10}, Case{1, 3}, Case{2, 3}, Case{-1, 3}}) {
        RadioDataRec d = Doc({Ch(1), Ch(2), Ch(3)});
        // One starting IdLen per entry: 3, 10, and 0, which matches neither target. An entry
        // already at the target keeps its ID code; the others are reset to "000".
        const Integer before[] = {3, 10, 0};
        for (int i = 0; i < 3; ++i) {
            d.Channels[i].IdLen = before[i];
            d.Channels[i].IdCode = "1234567890";
        }
        d.Channels[3] = Ch(4);  // beyond ChCount: untouched
        d.Channels[3].IdLen = 0;
        d.Channels[3].IdCode = "555";
        d.DTMF.Signaling = c.signaling;

        RecordingViews views;
        kv::ApplyIdLengthRule(d, views);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(d.Channels[i].IdLen, c.len) << "Signaling " << c.signaling << " entry " << i;
            EXPECT_EQ(kv::StripText(d.Channels[i].IdCode.Str()), before[i] == c.len ? "1234567890" : "000")
                << "Signaling " << c.signaling << " entry " << i;
        }
        EXPECT_EQ(d.Channels[3].IdLen, 0);
        EXPECT_EQ(kv::StripText(d.Channels[3].IdCode.Str()), "555");
        // The rule asks the detail view to refresh exactly once, however many entries change.
        EXPECT_EQ(views.Count("detail"), 1);
    }
}

// A document with every compared text filled to its full width, so that any
// changed byte changes the stripped value as well.
kv::DocumentState FilledState()
{
    kv::DocumentState s;
    RadioDataRec& d = s.RadioData;
    d = Doc({Ch(129), Ch(1), Ch(2)});
    for (int i = 0; i < d.ChCount; ++i) {
        ChInfoRec& c = d.Channels[i];
        c.Offset = "0500000";
        c.ShiftDir = 1;
        // Names and codes differ per entry (entry 2 gets "NAME2" and "1234567892"), so swapping
        // contents between entries is visible.
        c.ChName = "NAME" + std::to_string(i);
        c.IdCode = "123456789" + std::to_string(i);
        c.RxTone = static_cast<Integer>(3 + i);
        c.Spare54 = 5;
    }
    d.Channels[3] = Ch(44);  // a stale slot past ChCount
    // Gives each preset a distinct eight-digit text: "08750000", "08750001", and so on. Only index
    // 2 is marked filled.
    for (int n = 0; n < kv::kFmPresetCount; ++n) d.FMChannels[n].Freq = "0" + std::to_string(8750000 + n);
    d.FMChannels[2].Empty = 0;
    for (auto& t : d.TestFreqs) {
        t.Freq1 = "43000000";
        t.Freq2 = "44000000";
    }
    d.OptFeatures.PowerOnText = "WELCOME!1234";
    d.OptFeatures.WorkCh = 1;
    d.DTMF.Signaling = 1;
    auto code = [](char first) {
        kv::DTMFCodeRec c;
        c.Len = 16;
        c.Code = first + "123456789ABCD*#"s;
        return c;
    };
    d.DTMF.Bot = code('0');
    d.DTMF.Eot = code('1');
    d.DTMF.Stun = code('2');
    d.DTMF.Kill = code('3');
    for (auto& m : d.DTMF.Memory) m = code('4');
    for (auto& line : d.EmbMsg.Line) line = "ABCDEFGHIJKLMNOP";
    // TestData is filled while TestMode keeps its default. CommitToTmp then copies RadioData to
    // RadioDataTmp, so the returned state starts out matching.
    s.Factory.TestData.fill(0x11);
    kv::CommitToTmp(s);
    return s;
}

TEST(Document, EveryComparedByteCountsAsModified)
{
    // Flipping one byte of the working copy's file form must make it differ,
    // except in the fields the comparison leaves out.
    const kv::DocumentState base = FilledState();
    ASSERT_TRUE(kv::DocumentMatchesTmp(base));
    // The file form holds every byte the comparison must account for. Each byte has one bit
    // flipped in turn and is unpacked back into the working copy.
    const std::vector<std::uint8_t> bytes = kv::PackRecord(base.RadioData);
    const int count = base.RadioData.ChCount;

    // These are the offsets the comparison should skip: the first four bytes, and, from offset 6,
    // a table of 129 entries of 77 bytes each. Within that table, whole entries past ChCount are
    // skipped, as are the listed field offsets. For example, 6 + 77 + 38 = 121 is entry 1, field
    // 38, so it is ignored. 6 + 3 * 77 = 237 is entry 3, past ChCount 3, so it is ignored too.
    auto ignored = [&](std::size_t at) {
        if (at < 4) return true;  // FileTag
        if (at >= 6 && at < 6 + 129 * 77) {
            const std::size_t entry = (at - 6) / 77, field = (at - 6) % 77;
            if (entry >= static_cast<std::size_t>(count)) return true;
            return field == 2 || field == 3 || field == 38 || field == 39 || field == 73 || field == 74;  // Invalid, Spare54, IdLen
        }
        return false;
    };
    // Reusing s is sound because each unpack rewrites RadioData from a fresh copy with a single
    // flipped bit.
    kv::DocumentState s = base;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::vector<std::uint8_t> flipped = bytes;
        flipped[at] ^= 0x01;
        kv::UnpackRecord(flipped.data(), flipped.size(), s.RadioData);
        // ASSERT stops at the first offset where the comparison disagrees, instead of flooding the
        // output.
        ASSERT_EQ(kv::DocumentMatchesTmp(s), ignored(at)) << "byte " << at;
    }
}

TEST(Document, ModifiedComparisonCases)
{
    struct Case { const char* name; std::function<void(kv::DocumentState&)> change; bool matches; };
    // The cases show that text is compared up to the first NUL, with trailing blanks dropped.
    // Entries are matched by number rather than position. TestData is compared with TestDataTmp
    // only in test mode.
    const Case cases[] = {
        {"trailing NUL instead of blanks in a name",
         [](kv::DocumentState& s) { s.RadioData.Channels[1].ChName = "NAM\0"s; s.RadioDataTmp.Channels[1].ChName = "NAM"; },
         true},
        {"bytes after a NUL in the ID code",
         [](kv::DocumentState& s) { s.RadioData.Channels[1].IdCode = "000\0xyz"s; s.RadioDataTmp.Channels[1].IdCode = "000"; },
         true},
        {"blank frequency vs NUL frequency",
         [](kv::DocumentState& s) { s.RadioData.Channels[1].RxFreq = "\0"s; s.RadioDataTmp.Channels[1].RxFreq = ""; },
         true},
        {"message line with NUL",
         [](kv::DocumentState& s) { s.RadioData.EmbMsg.Line[2] = "HI\0"s; s.RadioDataTmp.EmbMsg.Line[2] = "HI"; }, true},
        {"test frequency with NUL",
         [](kv::DocumentState& s) { s.RadioData.TestFreqs[4].Freq2 = "4\0"s; s.RadioDataTmp.TestFreqs[4].Freq2 = "4"; },
         true},
        {"DTMF code with NUL",
         [](kv::DocumentState& s) { s.RadioData.DTMF.Memory[3].Code = "12\0"s; s.RadioDataTmp.DTMF.Memory[3].Code = "12"; },
         true},
        {"entries reordered with equal content",
         [](kv::DocumentState& s) { std::swap(s.RadioData.Channels[0], s.RadioData.Channels[2]); }, true},
        {"numbers swapped between entries",
         [](kv::DocumentState& s) { std::swap(s.RadioData.Channels[1].ChNum, s.RadioData.Channels[2].ChNum); }, false},
        {"entry renumbered",
         [](kv::DocumentState& s) { s.RadioData.Channels[1].ChNum = 7; }, false},
        {"channel appended",
         [](kv::DocumentState& s) { s.RadioData.Channels[3] = s.RadioData.Channels[1]; s.RadioData.Channels[3].ChNum = 9;
                                    ++s.RadioData.ChCount; }, false},
        {"test data differs outside test mode",
         [](kv::DocumentState& s) { s.Factory.TestData[15] = 0x12; }, true},
        {"test data differs in test mode",
         [](kv::DocumentState& s) { s.Factory.TestMode = true; s.Factory.TestData[15] = 0x12; }, false},
        {"test data equal in test mode",
         [](kv::DocumentState& s) { s.Factory.TestMode = true; s.Factory.TestDataTmp = s.Factory.TestData; }, true},
    };
    for (const auto& c : cases) {
        kv::DocumentState s = FilledState();
        c.change(s);
        EXPECT_EQ(kv::DocumentMatchesTmp(s), c.matches) << c.name;
    }
}

TEST(Document, CommitToTmpStoresModelAndTestData)
{
    for (const bool testMode : {false, true}) {
        kv::DocumentState s;
        s.Model.ModelCode = "RV450";
        s.Model.BandText = "136 - 174 MHz";
        s.RadioData = Doc({Ch(1)});
        s.RadioData.Model.ModelCode = "XXXXXXX";
        s.RadioData.Model.BandCode = 3;
        s.Factory.TestMode = testMode;
        s.Factory.TestData.fill(0x42);

        kv::CommitToTmp(s);
        // The record's model code is replaced by the model state's, blank-padded to seven
        // characters. BandCode becomes 8 for this band text.
        EXPECT_EQ(s.RadioData.Model.ModelCode.Str(), "RV450  ");
        EXPECT_EQ(s.RadioData.Model.BandCode, 8);
        EXPECT_TRUE(s.RadioDataTmp == s.RadioData);
        // TestDataTmp takes TestData only in test mode; otherwise it is all zero.
        EXPECT_EQ(s.Factory.TestDataTmp[0], testMode ? 0x42 : 0x00) << "test mode " << testMode;
        EXPECT_TRUE(kv::DocumentMatchesTmp(s));
    }
}

TEST(Document, TakeFromTmpAppliesModelAndIdLength)
{
    for (const bool testMode : {false, true}) {
        kv::DocumentState s;
        RadioDataRec& t = s.RadioDataTmp;
        t = Doc({Ch(1), Ch(2)});
        t.Channels[0].IdLen = 10;
        t.Channels[0].IdCode = "1234567890";
        t.Channels[1].IdLen = 3;
        t.Channels[1].IdCode = "123";
        t.DTMF.Signaling = 1;
        t.OptFeatures.Tot = 4;
        t.Model.ModelCode = "RV450";
        t.Model.BandCode = 8;
        s.Factory.TestMode = testMode;
        s.Factory.TestDataTmp.fill(0x24);
        s.Factory.TestData.fill(0x01);

        RecordingViews views;
        kv::TakeFromTmp(s, views);

        // Signaling 1 forces IdLen 3. So entry 0 (IdLen 10) is expected with IdLen 3 and code
        // "000", while entry 1, already 3, keeps "123".
        RadioDataRec want = t;
        want.Channels[0].IdLen = 3;
        want.Channels[0].IdCode = "000";
        EXPECT_EQ(kv::StripText(s.RadioData.Channels[0].IdCode.Str()), "000");
        EXPECT_EQ(s.RadioData.Channels[0].IdLen, 3);
        EXPECT_EQ(kv::StripText(s.RadioData.Channels[1].IdCode.Str()), "123");
        // The stored code may carry padding after "000", so it is set to the plain text before the
        // whole-record comparison.
        s.RadioData.Channels[0].IdCode = "000";
        EXPECT_TRUE(s.RadioData == want);
        EXPECT_GE(views.Count("detail"), 1);

        EXPECT_EQ(s.Model.ModelCode, "RV450");
        EXPECT_EQ(s.Model.BandText, "136 - 174 MHz");
        // BandLow and BandHigh come out as the two numbers in the band text.
        EXPECT_EQ(s.Model.BandLow, 136);
        EXPECT_EQ(s.Model.BandHigh, 174);
        EXPECT_EQ(s.RadioInfo.ModelCode, "RV450");
        EXPECT_EQ(s.RadioInfo.BandCode, 8);
        // TestData is taken from TestDataTmp only in test mode; otherwise it keeps its previous
        // bytes.
        EXPECT_EQ(s.Factory.TestData[7], testMode ? 0x24 : 0x01) << "test mode " << testMode;
    }
}

TEST(Document, ValueLists)
{
    const kv::Language language = kvtest::StagedLanguage();
    const std::string none = kv::LangText(language, kv::kNoneEntryText);
    ASSERT_FALSE(none.empty());

    ChInfoRec skipped = Ch(11);
    skipped.ScanSkip = 1;
    RadioDataRec d = Doc({Ch(129), Ch(10), Ch(9), Ch(2, "FFFFFFFF"), Ch(100), skipped, Ch(1)});
    d.Channels[d.ChCount] = Ch(3);  // past ChCount
    using List = std::vector<std::string>;
    // Both lists are in ascending number order and leave out the VFO entry 129 and the slot past
    // ChCount. The frequency-less entry 2 still appears in both. Only the priority list starts
    // with the none text and drops the ScanSkip entry 11.
    EXPECT_EQ(kv::PriorityChannelList(d, language), (List{none, "1", "2", "9", "10", "100"}));
    EXPECT_EQ(kv::WorkChannelList(d), (List{"1", "2", "9", "10", "11", "100"}));
    EXPECT_EQ(kv::PriorityChannelList(RadioDataRec{}, language), (List{none}));
    EXPECT_EQ(kv::WorkChannelList(RadioDataRec{}), List{});

    for (int n : {2, 5, 20}) d.FMChannels[n - 1].Empty = 0;
    // Each non-empty preset is listed by its one-based number.
    EXPECT_EQ(kv::FMWorkChannelList(d), (List{"2", "5", "20"}));

    d.DTMF.Memory[0].Len = 3;
    d.DTMF.Memory[9].Len = 1;
    d.DTMF.Memory[15].Len = 16;
    d.DTMF.Memory[3].Code = "123";  // a code without a length is an empty entry
    d.DTMF.Memory[4].Len = -1;
    // After the none text, the list holds the one-based numbers of memories with a positive Len.
    // Len -1, and Len 0 even with a code, are left out.
    EXPECT_EQ(kv::AutoDialMemoryList(d, language), (List{none, "1", "10", "16"}));
}

}  // namespace
