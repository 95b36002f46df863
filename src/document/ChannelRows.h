#pragma once
// The row commands of the channel table on the document: the one-channel
// clipboard, deleting, cutting, inserting, pasting and moving rows.
#include "document/Document.h"

namespace kv {

struct ChannelClipboard {
    ChInfoRec ChClipboard;
    bool ChClipboardFull = false;
};

void CopyToClipboard(const RadioDataRec& doc, int row, ChannelClipboard& clipboard);

// The whole row commands, as the table and the command line run them. Each
// leaves every channel number unique and reconciles the option fields that
// name channels; the questions and habits around them are the callers' part.
//
// Removes memory channel row (the VFO entry is never removed); with closeGap
// every channel above it (up to 128) moves down one number.
void DeleteRow(RadioDataRec& doc, int row, bool closeGap, ViewNotifier& views);
// Copies the channel to the clipboard, then deletes it as DeleteRow.
void CutRow(RadioDataRec& doc, int row, ChannelClipboard& clipboard, bool closeGap, ViewNotifier& views);
// Every channel row..127 moves up one number (channel 128 is dropped) and row is left empty.
void InsertRow(RadioDataRec& doc, int row, ViewNotifier& views);
// Overwrites or creates the channel numbered row with the clipboard channel;
// with insert a memory row is first made free as InsertRow.
void PasteRow(RadioDataRec& doc, int row, const ChannelClipboard& clipboard, bool insert, ViewNotifier& views);
// Swap with the row above (1 wraps to 128) or below (128 wraps to 1); gives
// the row that is current afterwards.
int MoveChannelUp(RadioDataRec& doc, int row, ViewNotifier& views);
int MoveChannelDown(RadioDataRec& doc, int row, ViewNotifier& views);

struct ChannelEditCommands {
    bool Cut = false, Copy = false, Paste = false, Insert = false, Delete = false, MoveUp = false, MoveDown = false;
};
ChannelEditCommands ChannelEditCommandsFor(const RadioDataRec& doc, int row, const ChannelClipboard& clipboard);

}  // namespace kv
