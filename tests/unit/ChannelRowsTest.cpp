/*
 * Tests for the channel-row edit operations on a RadioDataRec: clearing a row, closing and opening
 * gaps, copy and paste through a ChannelClipboard, moving rows, and enabling edit commands. Each
 * test builds a document with Doc, runs an operation against a RecordingViews, then checks two
 * things: the number-to-name map from Layout, and the list of view refreshes that were recorded.
 * Each channel's name holds its starting number, so Layout shows where every channel ended up
 * after renumbering. Channel 129 is the VFO entry throughout.
 */
#include "document/ChannelRows.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/Codecs.h"
#include "unit/TestSupport.h"

namespace {

using kv::ChInfoRec;
using kv::Integer;
using kv::RadioDataRec;
using kvtest::RecordingViews;

// Each channel carries its original number in its name, so renumbering shows.
ChInfoRec Ch(int num)
{
    // Every channel gets the same receive frequency and offset, so records differ only in number
    // and name.
    ChInfoRec c;
    c.ChNum = static_cast<Integer>(num);
    c.RxFreq = "43000000";
    c.Offset = "0000000";
    c.ChName = "C" + std::to_string(num);
    return c;
}

RadioDataRec Doc(const std::vector<int>& nums)
{
    RadioDataRec d;
    // Channels are stored in the order given, not sorted by number, so Channels[i] is the i-th
    // number in nums.
    for (int n : nums) d.Channels[d.ChCount++] = Ch(n);
    return d;
}

// 1..128 in a scrambled order with the VFO in the middle.
std::vector<int> FullScrambled()
{
    std::vector<int> v;
    for (int i = 0; i < 128; ++i) {
        // 37 and 128 share no factor, so i from 0 to 127 hits each of 1..128 exactly once: i=0
        // gives 1, i=1 gives 38, i=2 gives 75. With 129 added after i=60, the vector holds 129
        // entries.
        v.push_back((i * 37) % 128 + 1);
        if (i == 60) v.push_back(129);
    }
    return v;
}

// Channel number -> original number (from the name), checking numbers are unique.
std::map<int, std::string> Layout(const RadioDataRec& d)
{
    std::map<int, std::string> m;
    for (int i = 0; i < d.ChCount; ++i) {
        // The stripped name is compared with plain "C<n>" strings, and emplace's second member
        // flags a number seen twice.
        const bool fresh = m.emplace(d.Channels[i].ChNum, kv::StripText(d.Channels[i].ChName.Str())).second;
        EXPECT_TRUE(fresh) << "duplicate number " << d.Channels[i].ChNum;
    }
    return m;
}

TEST(ChannelRows, DeleteLeavesTheRowEmptyOrClosesTheGap)
{
    for (bool closes : {false, true}) {
        SCOPED_TRACE(closes ? "closing" : "leaving the gap");
        std::vector<int> nums{7, 3, 129, 10, 1, 5, 2, 9, 4, 6, 8};
        RadioDataRec d = Doc(nums);
        RecordingViews views;
        // ClearChannel empties row 5 and refreshes only that row. CloseGapAt then moves 6..10 down
        // by one, leaves 129 alone and asks for a full redraw ("all").
        kv::ClearChannel(d, 5, views);
        if (closes) kv::CloseGapAt(d, 5, views);

        std::map<int, std::string> want;
        for (int n : {1, 2, 3, 4}) want[n] = "C" + std::to_string(n);
        // When closing, C6..C10 land on 5..9; when not, they keep their numbers and row 5 stays
        // empty.
        for (int n = 6; n <= 10; ++n) want[closes ? n - 1 : n] = "C" + std::to_string(n);
        want[129] = "C129";
        EXPECT_EQ(Layout(d), want);
        EXPECT_EQ(views.calls, closes ? (std::vector<std::string>{"row 5", "all"})
                                      : (std::vector<std::string>{"row 5"}));
    }
}

TEST(ChannelRows, ClearNeverRemovesTheVfo)
{
    RadioDataRec d = Doc({1, 129, 2});
    RecordingViews views;
    // Neither call changes a document whose target is the VFO, yet both still report their
    // refresh.
    kv::ClearChannel(d, 129, views);
    kv::CloseGapAt(d, 129, views);
    EXPECT_EQ(d, Doc({1, 129, 2}));
    EXPECT_EQ(views.calls, (std::vector<std::string>{"row 129", "all"}));
}

TEST(ChannelRows, OpenGapMovesEveryChannelOnceAndDropsChannel128)
{
    RadioDataRec d = Doc(FullScrambled());
    d.OptFeatures.PrioCh = 3;
    d.OptFeatures.WorkCh = 3;
    RecordingViews views;

    // With all 129 entries present, opening a gap at 3 moves 3..127 up by one and drops the
    // channel that was 128. ChCount therefore goes from 129 to 128.
    kv::OpenGapAt(d, 3, views);

    std::map<int, std::string> want{{1, "C1"}, {2, "C2"}, {129, "C129"}};
    for (int n = 3; n <= 127; ++n) want[n + 1] = "C" + std::to_string(n);
    EXPECT_EQ(Layout(d), want);
    EXPECT_EQ(d.ChCount, 128);
    // Reconciled after the renumbering: no channel 3 any more.
    EXPECT_EQ(d.OptFeatures.PrioCh, 0);
    // Only the priority channel is pinned to 0; the work channel just has to point somewhere other
    // than the now empty 3.
    EXPECT_NE(d.OptFeatures.WorkCh, 3);
    EXPECT_EQ(views.calls, (std::vector<std::string>{"all"}));
}

TEST(ChannelRows, PasteOverwritesOrAppendsUnderTheRowNumber)
{
    kv::ChannelClipboard clip;
    clip.ChClipboard = Ch(40);
    clip.ChClipboard.RxTone = 12;
    clip.ChClipboard.ChName = "AB1";
    clip.ChClipboard.ScanSkip = 1;
    clip.ChClipboardFull = true;

    struct Case { std::vector<int> nums; int row; int count; };
    // Overwriting row 2 keeps the count at 3; pasting on empty row 7 appends and gives 4; pasting
    // on 129 replaces the VFO or creates it when missing.
    const Case cases[] = {
        {{1, 2, 129}, 2, 3},   // overwrite
        {{1, 2, 129}, 7, 4},   // append
        {{1, 2, 129}, 129, 3}, // the VFO entry is overwritten
        {{1, 2}, 129, 3},      // or created
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        RadioDataRec d = Doc(c.nums);
        RecordingViews views;
        kv::PasteFromClipboard(d, c.row, clip, views);
        EXPECT_EQ(d.ChCount, c.count);
        const auto i = kv::FindChannel(d, c.row);
        ASSERT_TRUE(i);
        // The pasted record is the clipboard record with ChNum replaced by the target row.
        ChInfoRec want = clip.ChClipboard;
        want.ChNum = static_cast<Integer>(c.row);
        if (c.row == 129) {   // the VFO takes everything but the name and the scan skip
            want.ChName = "";
            want.ScanSkip = 0;
        }
        EXPECT_EQ(d.Channels[*i], want);
        EXPECT_EQ(views.calls, (std::vector<std::string>{"row " + std::to_string(c.row)}));
    }

    RadioDataRec d = Doc({1, 2});
    RecordingViews views;
    // A default clipboard has ChClipboardFull false, so pasting leaves the document equal to
    // before.
    kv::PasteFromClipboard(d, 5, kv::ChannelClipboard{}, views);
    EXPECT_EQ(d, Doc({1, 2}));
}

TEST(ChannelRows, PasteWithInsertOnAFullTable)
{
    RadioDataRec d = Doc(FullScrambled());
    kv::ChannelClipboard clip;
    // Channel 50 is copied before the gap opens, so the clipboard holds the record named C50.
    kv::CopyToClipboard(d, 50, clip);
    ASSERT_TRUE(clip.ChClipboardFull);
    RecordingViews views;

    kv::OpenGapAt(d, 4, views);
    kv::PasteFromClipboard(d, 4, clip, views);

    std::map<int, std::string> want{{1, "C1"}, {2, "C2"}, {3, "C3"}, {4, "C50"}, {129, "C129"}};
    for (int n = 4; n <= 127; ++n) want[n + 1] = "C" + std::to_string(n);
    EXPECT_EQ(Layout(d), want);
    // Opening the gap leaves 128 entries, and pasting on the now missing row 4 appends one, giving
    // 129.
    EXPECT_EQ(d.ChCount, 129);
}

TEST(ChannelRows, MovesSwapWithTheNeighbourAndWrap)
{
    struct Case { bool up; int row, target; std::vector<int> nums; std::map<int, std::string> want; };
    // Moving row 1 up wraps to 128 and row 128 down wraps to 1, swapping the two. The returned row
    // is where the moved channel now sits. For the VFO it stays 129 and nothing moves.
    const Case cases[] = {
        {true, 1, 128, {1, 128, 129}, {{128, "C1"}, {1, "C128"}, {129, "C129"}}},
        {false, 128, 1, {1, 128, 129}, {{128, "C1"}, {1, "C128"}, {129, "C129"}}},
        {true, 5, 4, {5, 4}, {{4, "C5"}, {5, "C4"}}},
        {false, 5, 6, {5}, {{6, "C5"}}},           // the neighbour may be missing
        {true, 5, 4, {4}, {{5, "C4"}}},            // or the moved row itself
        {false, 129, 129, {129, 1}, {{129, "C129"}, {1, "C1"}}},  // the VFO stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.up ? "up from " : "down from ") + std::to_string(c.row));
        RadioDataRec d = Doc(c.nums);
        RecordingViews views;
        const int current = c.up ? kv::MoveChannelUp(d, c.row, views) : kv::MoveChannelDown(d, c.row, views);
        EXPECT_EQ(current, c.target);
        EXPECT_EQ(Layout(d), c.want);
        // Refreshes are only checked when the row changed, because the VFO case moves nothing.
        if (c.row != c.target) {
            EXPECT_EQ(views.calls, (std::vector<std::string>{"row " + std::to_string(c.row),
                                                             "row " + std::to_string(c.target)}));
        }
    }
}

TEST(ChannelRows, CopyTakesAnyExistingEntryIncludingTheVfo)
{
    // Channels[1] is the VFO entry, since Doc keeps the given order.
    RadioDataRec d = Doc({1, 129});
    d.Channels[1].RxTone = 9;
    kv::ChannelClipboard clip;

    kv::CopyToClipboard(d, 7, clip);
    EXPECT_FALSE(clip.ChClipboardFull);

    kv::CopyToClipboard(d, 129, clip);
    EXPECT_TRUE(clip.ChClipboardFull);
    EXPECT_EQ(clip.ChClipboard, d.Channels[1]);
    // Once the clipboard is full, Paste is offered even on row 5, which holds no channel.
    EXPECT_TRUE(kv::ChannelEditCommandsFor(d, 5, clip).Paste);

    kv::CopyToClipboard(d, 7, clip);  // a row without a channel keeps the clipboard
    EXPECT_EQ(clip.ChClipboard, d.Channels[1]);
}

TEST(ChannelRows, EditCommandEnabling)
{
    RadioDataRec d = Doc({1, 129, 7, 8});
    d.Channels[2].RxFreq = "FFFFFFFF";  // 7 exists but is not in use
    d.Channels[3].Invalid = 1;          // 8 likewise

    kv::ChannelClipboard empty;
    kv::ChannelClipboard full;
    full.ChClipboardFull = true;

    struct Case { int row; bool cut, copy, rowOps; };
    // Cut and Copy need a channel in use on the row. Insert, Delete and the moves are on for each
    // memory row tested, filled or not, and off for the VFO. Paste depends only on the clipboard
    // flag.
    const Case cases[] = {
        {1, true, true, true},
        {5, false, false, true},
        {7, false, false, true},
        {8, false, false, true},
        {128, false, false, true},
        {129, false, true, false},  // the VFO can be copied, nothing else
    };
    for (const auto& c : cases) {
        for (const auto* clip : {&empty, &full}) {
            const kv::ChannelEditCommands e = kv::ChannelEditCommandsFor(d, c.row, *clip);
            EXPECT_EQ(e.Cut, c.cut) << c.row;
            EXPECT_EQ(e.Copy, c.copy) << c.row;
            EXPECT_EQ(e.Paste, clip->ChClipboardFull) << c.row;
            EXPECT_EQ(e.Insert, c.rowOps) << c.row;
            EXPECT_EQ(e.Delete, c.rowOps) << c.row;
            EXPECT_EQ(e.MoveUp, c.rowOps) << c.row;
            EXPECT_EQ(e.MoveDown, c.rowOps) << c.row;
        }
    }
    // Without a VFO entry there is nothing to copy on its row.
    EXPECT_FALSE(kv::ChannelEditCommandsFor(Doc({1}), 129, full).Copy);
}

}  // namespace
