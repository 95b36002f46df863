#pragma once
// The one path by which the views change a channel: a value as typed or
// chosen, stored into the channel named by its number, with the band, raster,
// tone and busy-lockout rules applied; the open views are then told.
#include <string>

#include "document/Document.h"
#include "settings/Services.h"

namespace kv {

enum FieldId : int {
    kFieldRxFreq = 1,
    kFieldTx = 2,
    kFieldName = 3,
    kFieldRxTone = 4,
    kFieldTxTone = 5,
    kFieldPower = 6,
    kFieldScanSkip = 7,
    kFieldOptSignal = 8,
    kFieldBandwidth = 9,
    kFieldPttId = 10,
    kFieldBusyLock = 11,
    kFieldRevTalk = 12,
    kFieldCallMem = 13,
    kFieldScramble = 14,
    kFieldTxInhibit = 15,
    kFieldTalkaround = 16,
    kFieldReverse = 17,
    kFieldWhisper = 18,
    kFieldCompander = 19,
    kFieldIdCode = 20,
    kFieldSigRelation = 21,
};

// What storing needs besides the document: messages (9021), the current band
// and the offset habit.
struct ChannelEnv {
    const CoreServices& services;
    const ModelState& model;
    bool useOffset = false;
};

// row = channel number 1..129. Views are told through services.views:
// ChannelRowChanged(row), then DetailEditorRefresh().
void StoreCellValue(RadioDataRec& doc, const ChannelEnv& env, int row, int fieldId, const std::string& value);
void SnapChannelToStep(ChInfoRec& ch, const ChannelEnv& env);

// True when the channel has a guard tone for busy lockout value 2: its TxTone
// (when Reverse is on) or RxTone is not 0.
bool HasGuardTone(const ChInfoRec& ch);
// BusyLock 2 without a guard tone becomes 1. False when there is no channel.
bool FixBusyLock(RadioDataRec& doc, int chNum);

// "000.00000" and "#0.00000" of a numeric text; other texts unchanged.
std::string FormatFreq3(const std::string& text);
std::string FormatFreq1(const std::string& text);

}  // namespace kv
