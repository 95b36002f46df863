/*
 * Carries out the channel table's row commands on a document whose channels are entries identified
 * by their ChNum rather than by position. Each command finds entries through FindChannel or walks
 * entries 0..EntryCount, changes numbers or contents, and then tells the ViewNotifier which rows
 * to redraw. Memory rows are 1..128. The VFO row is accepted only by paste and copy, and
 * renumbering never touches it. ChannelEditCommandsFor works out which of these commands a row
 * allows.
 */
#include "document/ChannelRows.h"

#include <algorithm>
#include <optional>

namespace kv {

namespace {

constexpr int kLastMemoryChannel = 128;

bool IsMemoryRow(int row) { return row >= 1 && row <= kLastMemoryChannel; }

// Clamping keeps the loops inside the Channels array even when ChCount is negative or larger than
// kMaxChannelEntries.
int EntryCount(const RadioDataRec& doc) { return std::clamp<int>(doc.ChCount, 0, kMaxChannelEntries); }

// Exchanges the numbers of channels a and b; either may be missing.
void SwapNumbers(RadioDataRec& doc, int a, int b, ViewNotifier& views)
{
    // Both entries are looked up before either is renumbered; otherwise, once a's entry carried b,
    // looking up b could find that same entry again.
    const auto ia = FindChannel(doc, a);
    const auto ib = FindChannel(doc, b);
    if (ia) doc.Channels[*ia].ChNum = static_cast<Integer>(b);
    if (ib) doc.Channels[*ib].ChNum = static_cast<Integer>(a);
    // Both rows are redrawn even when neither had a channel.
    views.ChannelRowChanged(a);
    views.ChannelRowChanged(b);
}

}  // namespace

void CopyToClipboard(const RadioDataRec& doc, int row, ChannelClipboard& clipboard)
{
    const auto index = FindChannel(doc, row);
    // A missing channel leaves the clipboard, and its full flag, as they were.
    if (!index) return;
    clipboard.ChClipboard = doc.Channels[*index];
    clipboard.ChClipboardFull = true;
}

void ClearChannel(RadioDataRec& doc, int row, ViewNotifier& views)
{
    // Rows outside 1..128, such as the VFO, are never removed but are still redrawn.
    if (IsMemoryRow(row)) RemoveChannelNum(doc, row);
    views.ChannelRowChanged(row);
}

void CloseGapAt(RadioDataRec& doc, int row, ViewNotifier& views)
{
    for (int i = 0; i < EntryCount(doc); ++i) {
        Integer& num = doc.Channels[i].ChNum;
        // The entry numbered row keeps its number, so numbers stay unique only if that row is
        // already free. For row 5, channels 6..128 become 5..127 and the VFO is untouched.
        if (num > row && num <= kLastMemoryChannel) --num;
    }
    views.AllChannelsChanged();
}

void OpenGapAt(RadioDataRec& doc, int row, ViewNotifier& views)
{
    if (!IsMemoryRow(row)) return;
    // Channel 128 is found before renumbering, or the former 127 would be taken for it;
    // removing it only afterwards keeps every entry visited exactly once.
    const std::optional<int> last = FindChannel(doc, kLastMemoryChannel);
    for (int i = 0; i < EntryCount(doc); ++i) {
        Integer& num = doc.Channels[i].ChNum;
        // For row 10, channels 10..127 become 11..128. The old 128 is skipped by the "<", so it
        // briefly shares 128 with the former 127 until it is removed by the index found earlier;
        // renumbering does not change that index.
        if (num >= row && num < kLastMemoryChannel) ++num;
    }
    if (last) {
        RemoveChannelAt(doc, *last);
        // References are reconciled only when a channel was actually dropped.
        ReconcileChannelRefs(doc, views);
    }
    views.AllChannelsChanged();
}

void PasteFromClipboard(RadioDataRec& doc, int row, const ChannelClipboard& clipboard, ViewNotifier& views)
{
    // An empty clipboard does nothing, not even a redraw; the VFO row is accepted here.
    if (!clipboard.ChClipboardFull || row < 1 || row > kVfoChannel) return;
    ChInfoRec* target = nullptr;
    if (const auto index = FindChannel(doc, row)) {
        target = &doc.Channels[*index];
    } else if (doc.ChCount >= 0 && doc.ChCount < kMaxChannelEntries) {
        target = &doc.Channels[doc.ChCount];
        ++doc.ChCount;
    }
    if (target) {
        *target = clipboard.ChClipboard;
        // The copy carries its source channel's number, so it is renumbered to the target row.
        target->ChNum = static_cast<Integer>(row);
        // The VFO carries neither a name nor a scan skip.
        if (row == kVfoChannel) {
            target->ChName = "";
            target->ScanSkip = 0;
        }
    }
    views.ChannelRowChanged(row);
}

int MoveChannelUp(RadioDataRec& doc, int row, ViewNotifier& views)
{
    if (!IsMemoryRow(row)) return row;
    // Moving up from 1 wraps to 128; SwapNumbers works even when the target row is empty.
    const int target = row == 1 ? kLastMemoryChannel : row - 1;
    SwapNumbers(doc, row, target, views);
    return target;
}

int MoveChannelDown(RadioDataRec& doc, int row, ViewNotifier& views)
{
    if (!IsMemoryRow(row)) return row;
    const int target = row == kLastMemoryChannel ? 1 : row + 1;
    SwapNumbers(doc, row, target, views);
    return target;
}

ChannelEditCommands ChannelEditCommandsFor(const RadioDataRec& doc, int row, const ChannelClipboard& clipboard)
{
    const bool memory = IsMemoryRow(row);
    // Copy is allowed on any used row, including the VFO. Cut needs a used memory row, and Paste
    // needs only a full clipboard. Insert, Delete and the moves are allowed on memory rows even
    // when they are empty.
    const bool used = IsChannelUsed(doc, row);
    ChannelEditCommands c;
    c.Cut = memory && used;
    c.Copy = used;
    c.Paste = clipboard.ChClipboardFull;
    c.Insert = c.Delete = c.MoveUp = c.MoveDown = memory;
    return c;
}

}  // namespace kv
