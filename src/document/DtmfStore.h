#pragma once
// The store rules of the DTMF view: the entries of its lists, which field
// each list writes, the code records with their key filter, and what a change
// of the signalling or of an auto-dial memory means for the channels.
#include <string>
#include <string_view>
#include <vector>

#include "document/RadioData.h"
#include "platform/ViewNotifier.h"
#include "settings/Language.h"

namespace kv {

constexpr int kDtmfCodeLength = 16;

// The lists of the view: Combo1(0..4) on the first page, Combo2(0..5) on the second.
enum class DtmfList {
    Rate, FirstDigitTime, FirstDigitDelay, StarHashTime, DKey,          // Combo1(0..4)
    Signaling, CallAlert, AutoAnswer, Separator, GroupCode, AutoResetTime  // Combo2(0..5)
};
constexpr int kDtmfListCount = 11;

std::vector<std::string> DtmfListEntries(DtmfList list, const Language& language);
int DtmfListLabel(DtmfList list);
// F1 help context, 0 for the hidden auto-answer list.
int DtmfListHelp(DtmfList list);

// The position a list shows for the stored field (FirstDigitDelay counts from 1).
int DtmfShownIndex(const DTMFRec& dtmf, DtmfList list);
// Stores the selected position; a list without a selection (-1) stores nothing.
// Gives whether the field changed.
bool StoreDtmfList(DTMFRec& dtmf, DtmfList list, int position);

// A change of the signalling: every channel's own ID code gets the length
// the signalling asks for; the open channel windows show the new codes.
void StoreDtmfSignaling(RadioDataRec& doc, int position, ViewNotifier& views);

// The separator list is offered with signalling on; the auto-answer list
// with the call alert set to answer.
bool DtmfSeparatorEnabled(const DTMFRec& dtmf);
bool DtmfAutoAnswerEnabled(const DTMFRec& dtmf);

// What a code box shows: the first Len characters of Code; empty for a Len
// outside 0..16 (damaged records stay as they are until edited).
std::string DtmfCodeShown(const DTMFCodeRec& code);
// Stores a code box's text: blanks at the end removed, Len its length.
void StoreDtmfCode(DTMFCodeRec& code, std::string_view text);
// The character a code box takes for a typed one: 0-9, *, # and A-D as
// they are, a-d as A-D; 0 when it is refused.
char DtmfCodeChar(unsigned code);
// A text with every refused character removed and letters upper-cased,
// cut to 16 characters (for text that did not come from single keys).
std::string DtmfCodeFiltered(std::string_view text);

}  // namespace kv
