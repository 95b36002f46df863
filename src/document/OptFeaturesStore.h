#pragma once
// The store rules of the optional features view: which field each control
// writes and how (list position, number shown, function code), the fixed and
// generated list entries, the power-on text split into its twelve boxes, and
// the model rule for the programmable key.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "document/RadioData.h"
#include "settings/Language.h"

namespace kv {

constexpr int kOptComboCount = 31;     // Combo1(0..30)
constexpr int kOptCheckCount = 8;      // Check1(0..7)
constexpr int kPowerOnBoxCount = 12;   // Text1(0..11)

// Item ids of SaveOptFeat.
constexpr int kOptItemFirstCheck = 29;     // Check1(j) is 29 + j
constexpr int kOptItemPowerOnText = 40;
constexpr int kOptItemFmRadio = 46;        // Combo1(29)
constexpr int kOptItemDisplayDetail = 47;  // Combo1(30)

constexpr int kOptComboPriority = 2;
constexpr int kOptComboDisplayMode = 3;
constexpr int kOptComboSigRelation = 7;
constexpr int kOptComboWorkMode = 13;
constexpr int kOptComboFmWorkMode = 14;
constexpr int kOptComboScanMode = 15;
constexpr int kOptComboWorkCh = 17;
constexpr int kOptComboFmWorkCh = 18;
constexpr int kOptComboPF1Long = 26;
constexpr int kOptComboPF1Short = 27;
constexpr int kOptComboDisplayDetail = 30;
constexpr int kOptCheckFmRadio = 5;
constexpr int kOptCheckInitOp = 6;
constexpr int kOptCheckAlarmKey = 7;

// The item id of list Combo1(index), and of check box Check1(index).
int OptComboItem(int comboIndex);
constexpr int OptCheckItem(int checkIndex) { return kOptItemFirstCheck + checkIndex; }

// What a list shows when a control is stored: the selected position (-1 for
// none) and the text of that entry.
struct ListChoice {
    int index = -1;
    std::string text;
};

// Stores one control into the options. A list without a selection leaves its
// field unchanged, except the priority list, which then stores 0. Check boxes
// pass index 1 for checked, 0 for not; the power-on text passes its twelve
// characters as text. Ids 7 and 34 store nothing.
void SaveOptFeat(OptFeaturesRec& opt, int itemId, const ListChoice& choice);

// The stored value a list shows as its position (the inverse of the store
// rule); for the channel lists see OptChannelText. PF1 lists show the function
// code mapped back; check boxes show 0/1 with values above 1 as 0.
int OptShownIndex(const OptFeaturesRec& opt, int itemId);
// The number a channel list shows for Combo1(2), (17) or (18): empty for a
// priority channel of 0 or less (its "none" entry).
std::string OptChannelText(const OptFeaturesRec& opt, int comboIndex);

// The fixed entries of Combo1(index); empty for the three channel lists.
std::vector<std::string> OptComboEntries(int comboIndex, const Language& language);
// The label text id of Combo1(index), 0 for the display detail list.
int OptComboLabel(int comboIndex);
// F1 help contexts.
int OptComboHelp(int comboIndex);
int OptCheckHelp(int checkIndex);
constexpr int kOptHelpContext = 3200;
constexpr int kOptPowerOnHelp = 3230;

// The PF1 function codes of the four list entries, and back.
int PF1CodeOfEntry(int entry);
int PF1EntryOfCode(int code);

// For model RV450M the PF1 key is fixed to monitor (long) and FM radio
// (short); gives whether the model fixes it.
bool ApplyModelKeyRule(OptFeaturesRec& opt, std::string_view modelCode);

// The twelve boxes of the power-on text: one character each, empty for a blank.
std::array<std::string, kPowerOnBoxCount> PowerOnTextBoxes(const FixedText<12>& text);
// The text stored from the boxes: the first character of each, a blank for an empty box.
std::string PowerOnTextFromBoxes(const std::array<std::string, kPowerOnBoxCount>& boxes);
// Letters and digits are the only printable characters a box takes.
bool IsPowerOnTextChar(unsigned code);

}  // namespace kv
