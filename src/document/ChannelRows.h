#pragma once
// The row commands of the channel table on the document: the one-channel
// clipboard, clearing, closing and opening gaps, pasting and moving. The
// questions and habits around them are the windows' part.
#include "document/Document.h"
#include "settings/Habits.h"

namespace kv {

void CopyToClipboard(const RadioDataRec& doc, int row, ChannelClipboard& clipboard);
// Removes memory channel row (1..128; the VFO entry is never removed) and
// reports the row changed.
void ClearChannel(RadioDataRec& doc, int row, ViewNotifier& views);
// Every channel above row (up to 128) moves down one number; all rows change.
void CloseGapAt(RadioDataRec& doc, int row, ViewNotifier& views);
// Every channel row..127 moves up one number; channel 128 is dropped.
void OpenGapAt(RadioDataRec& doc, int row, ViewNotifier& views);
// Overwrites or creates the channel numbered row with the clipboard channel.
void PasteFromClipboard(RadioDataRec& doc, int row, const ChannelClipboard& clipboard, ViewNotifier& views);
// Swap with the row above (1 wraps to 128) or below (128 wraps to 1); gives
// the row that is current afterwards.
int MoveChannelUp(RadioDataRec& doc, int row, ViewNotifier& views);
int MoveChannelDown(RadioDataRec& doc, int row, ViewNotifier& views);

struct ChannelEditCommands {
    bool Cut = false, Copy = false, Paste = false, Insert = false, Delete = false, MoveUp = false, MoveDown = false;
};
ChannelEditCommands ChannelEditCommandsFor(const RadioDataRec& doc, int row, const ChannelClipboard& clipboard);

}  // namespace kv
