/*
 * Each control of the options view is named by an item id. ItemOf maps the id to a Kind and a
 * member pointer into OptFeaturesRec, and SaveOptFeat and OptShownIndex dispatch on that Kind to
 * write a value or read it back as a position. Combos 0..28 use their own index as item id and
 * check boxes start at 29. OptComboItem sends combos 29 and 30 to ids 46 and 47. The remaining
 * functions supply list entries, label and help ids, the PF1 code mapping, the model key rule and
 * the split of the power-on text into its boxes.
 */
#include "document/OptFeaturesStore.h"

#include <cstdint>
#include <cstdio>

#include "document/Codecs.h"

namespace kv {

namespace {

// Index stores the list position. Number parses the entry text. Priority works like Number but
// stores 0 for no selection or the first entry. PF1 maps the position to a function code. Check
// stores 0 or 1. Text stores the power-on text.
enum class Kind { None, Index, Priority, Number, PF1, Check, Text };

struct Item {
    Kind kind;
    Integer OptFeaturesRec::* field;
};

// Indexed by item id; ids 37..39 and 41..45 name no control.
Item ItemOf(int itemId)
{
    using O = OptFeaturesRec;
    // Slot k belongs to Combo1(k) for k from 0 to 28. Slot 7 is None, so combo 7 stores nothing
    // through this table.
    static const Item kCombos[29] = {
        {Kind::Index, &O::FreqStep},      {Kind::Index, &O::SquelchLevel}, {Kind::Priority, &O::PrioCh},
        {Kind::Index, &O::ChDisplayMode}, {Kind::Index, &O::ScreenColor},  {Kind::Index, &O::Backlight},
        {Kind::Index, &O::BatterySave},   {Kind::None, nullptr},           {Kind::Index, &O::TailElimMode},
        {Kind::Index, &O::VoicePrompt},   {Kind::Index, &O::KeyBeep},      {Kind::Index, &O::BeepVolume},
        {Kind::Index, &O::PowerOnScreen}, {Kind::Index, &O::RadioWorkMode}, {Kind::Index, &O::FMWorkMode},
        {Kind::Index, &O::ScanMode},      {Kind::Index, &O::ScrambleFreq}, {Kind::Number, &O::WorkCh},
        {Kind::Number, &O::FMWorkCh},     {Kind::Index, &O::Tot},          {Kind::Index, &O::ScanPause},
        {Kind::Index, &O::TotPreAlert},   {Kind::Index, &O::TotRekey},     {Kind::Index, &O::TotReset},
        {Kind::Index, &O::VoxLevel},      {Kind::Index, &O::VoxDelay},     {Kind::PF1, &O::PF1Long},
        {Kind::PF1, &O::PF1Short},        {Kind::Index, &O::PF2Key}};
    // Slot 5 (item 34) is None: the FM radio check box stores nothing here, and OptShownIndex
    // reads its FMRadio value directly.
    static const Item kChecks[kOptCheckCount] = {
        {Kind::Check, &O::VoxWithTone},   {Kind::Check, &O::WiredClone}, {Kind::Check, &O::FactoryTest},
        {Kind::Check, &O::WhisperFn},     {Kind::Check, &O::NoSigTailElim}, {Kind::None, nullptr},
        {Kind::Check, &O::InitOp},        {Kind::Check, &O::AlarmKey}};
    if (itemId >= 0 && itemId < 29) return kCombos[itemId];
    if (itemId >= kOptItemFirstCheck && itemId < kOptItemFirstCheck + kOptCheckCount)
        return kChecks[itemId - kOptItemFirstCheck];
    if (itemId == kOptItemPowerOnText) return {Kind::Text, nullptr};
    // Combo 29 writes FMRadio, the same field the FM radio check box shows.
    if (itemId == kOptItemFmRadio) return {Kind::Index, &O::FMRadio};
    if (itemId == kOptItemDisplayDetail) return {Kind::Index, &O::OptExtra84};
    return {Kind::None, nullptr};
}

Integer ToInteger(double value)
{
    // The number of a list entry, as a 16-bit integer (entries are small whole numbers).
    if (value < -32768.0) return -32768;
    if (value > 32767.0) return 32767;
    // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3. Out-of-range values are clamped
    // first, which keeps the cast in the Integer range.
    return static_cast<Integer>(value < 0 ? value - 0.5 : value + 0.5);
}

std::vector<std::string> Numbers(int from, int to, int step = 1)
{
    std::vector<std::string> list;
    for (int n = from; n <= to; n += step) list.push_back(std::to_string(n));
    return list;
}

std::vector<std::string> Texts(const Language& language, std::initializer_list<int> ids)
{
    std::vector<std::string> list;
    for (const int id : ids) list.push_back(LangText(language, id));
    return list;
}

std::vector<std::string> Prepend(std::string first, std::vector<std::string> rest)
{
    rest.insert(rest.begin(), std::move(first));
    return rest;
}

}  // namespace

int OptComboItem(int comboIndex)
{
    if (comboIndex == 29) return kOptItemFmRadio;
    if (comboIndex == kOptComboDisplayDetail) return kOptItemDisplayDetail;
    return comboIndex;
}

void SaveOptFeat(OptFeaturesRec& opt, int itemId, const ListChoice& choice)
{
    const Item item = ItemOf(itemId);
    switch (item.kind) {
    case Kind::None: return;
    case Kind::Text: opt.PowerOnText = choice.text; return;
    case Kind::Check: opt.*item.field = choice.index == 1 ? 1 : 0; return;
    case Kind::Priority:
        // Both no selection (-1) and entry 0 store 0, the value OptChannelText shows as its empty
        // "none" entry.
        if (choice.index <= 0) {
            opt.*item.field = 0;
            return;
        }
        [[fallthrough]];
    case Kind::Number:
        if (choice.index < 0) return;
        // The number comes from the entry's text, not its position: entry "12" stores 12. Text
        // that does not parse leaves the field unchanged.
        if (const auto n = ParseNumber(choice.text)) opt.*item.field = ToInteger(*n);
        return;
    case Kind::PF1:
        // Entry 3 is stored as code 4, so code 3 is never written from the list.
        if (choice.index >= 0) opt.*item.field = static_cast<Integer>(PF1CodeOfEntry(choice.index));
        return;
    case Kind::Index:
        if (choice.index >= 0) opt.*item.field = static_cast<Integer>(choice.index);
        return;
    }
}

int OptShownIndex(const OptFeaturesRec& opt, int itemId)
{
    // Checked before ItemOf because item 34 has no table slot to read through.
    if (itemId == OptCheckItem(kOptCheckFmRadio)) return opt.FMRadio == 1 ? 1 : 0;
    const Item item = ItemOf(itemId);
    switch (item.kind) {
    // The stored value is returned as a position without a range check.
    case Kind::Index: return opt.*item.field;
    case Kind::PF1: return PF1EntryOfCode(opt.*item.field);
    case Kind::Check: return opt.*item.field == 1 ? 1 : 0;
    default: return 0;
    }
}

std::string OptChannelText(const OptFeaturesRec& opt, int comboIndex)
{
    switch (comboIndex) {
    case kOptComboPriority: return opt.PrioCh > 0 ? std::to_string(opt.PrioCh) : std::string();
    case kOptComboWorkCh: return std::to_string(opt.WorkCh);
    case kOptComboFmWorkCh: return std::to_string(opt.FMWorkCh);
    default: return {};
    }
}

std::vector<std::string> OptComboEntries(int comboIndex, const Language& l)
{
    switch (comboIndex) {
    // Combos 2, 17 and 18 fall to the default and get no fixed entries, because their numbers come
    // from OptChannelText.
    case 0: return {"5K", "6.25K", "10K", "12.5K", "15K", "20K", "25K", "30K", "50K"};
    case 1: return Numbers(0, 9);
    case 3: return Texts(l, {16040, 16041, 16042});
    case 4: return Texts(l, {16043, 16044, 16045});
    case 5: return Texts(l, {16046, 16047, 16048});
    case 6: return Texts(l, {16046, 16049, 16050, 16051});
    case 7: return Texts(l, {16052, 16053});
    case 8: return Texts(l, {16300, 16301, 16054, 16055});
    case 9: return Texts(l, {16056, 16057, 16058});
    case 10: return Texts(l, {16046, 16047});
    case 11: return Numbers(1, 5);
    case 12: return Texts(l, {16059, 16060, 16061});
    case 13: return Texts(l, {16062, 16063});
    case 14: return Texts(l, {16064, 16065});
    case 15: return Texts(l, {16066, 16067, 16068});
    case 16: return Texts(l, {16069, 16070, 16071, 16072});
    // One language text followed by 15, 30, ... 240, giving 17 entries. Position 1 is 15, so a
    // stored index maps to 15 × index for nonzero values.
    case 19: return Prepend(LangText(l, 16046), Numbers(15, 240, 15));
    case 20: return Texts(l, {16073, 16074, 16075});
    case 21: return Prepend(LangText(l, 16046), Numbers(1, 10));
    case 22: return Numbers(0, 60);
    case 23: return Numbers(0, 30);
    case 24: return Prepend(LangText(l, 16046), Numbers(1, 3));
    case 25: {
        std::vector<std::string> list;
        for (int half = 1; half <= 10; ++half) {
            char text[8];
            // Half steps of one unit: half 1 gives "0.5", 2 gives "1.0", 3 gives "1.5", up to 10
            // giving "5.0".
            std::snprintf(text, sizeof text, "%d.%d", half / 2, half % 2 ? 5 : 0);
            list.emplace_back(text);
        }
        return list;
    }
    case 26:
    // Both PF1 lists share four entries, whose codes are 0, 1, 2 and 4 through PF1CodeOfEntry.
    case 27: return Texts(l, {16076, 16077, 16078, 16080});
    case 28: return Texts(l, {16085, 16084});
    case 29: return Texts(l, {16046, 16047});
    case 30: return Texts(l, {16200, 16201});
    default: return {};
    }
}

int OptComboLabel(int comboIndex)
{
    // Combos 0..28 take consecutive label ids from 16001. Combo 29 takes 16035 and every other
    // index, 30 included, gets 0.
    if (comboIndex >= 0 && comboIndex <= 28) return 16001 + comboIndex;
    return comboIndex == 29 ? 16035 : 0;
}

int OptComboHelp(int comboIndex)
{
    static const int kHelp[kOptComboCount] = {3202, 3201, 3211, 3207, 3215, 3214, 3205, 3208, 3206, 3203, 3216,
                                              3204, 3229, 3208, 3209, 3214, 3227, 3210, 3212, 3217, 3228, 3218,
                                              3219, 3220, 3221, 3222, 3224, 3225, 3226, 3213, 3207};
    // An index outside 0..30 falls back to the view's general context, 3200.
    return comboIndex >= 0 && comboIndex < kOptComboCount ? kHelp[comboIndex] : kOptHelpContext;
}

int OptCheckHelp(int checkIndex)
{
    static const int kHelp[kOptCheckCount] = {3223, 3215, 3215, 3215, 3233, 3215, 3231, 3232};
    return checkIndex >= 0 && checkIndex < kOptCheckCount ? kHelp[checkIndex] : kOptHelpContext;
}

// Entries 0, 1 and 2 are codes 0, 1 and 2. Entry 3 is code 4.
int PF1CodeOfEntry(int entry) { return entry == 3 ? 4 : entry; }

// Code 3 shows as entry 0 and codes above 3 move down by one, so code 4 shows as 3. Round trips
// hold for every code except 3.
int PF1EntryOfCode(int code)
{
    if (code == 3) return 0;
    return code > 3 ? code - 1 : code;
}

bool ApplyModelKeyRule(OptFeaturesRec& opt, std::string_view modelCode)
{
    // The model code is stripped before the comparison, so trailing blanks in the 7-byte field
    // still match.
    if (StripText(modelCode) != "RV450M") return false;
    opt.PF1Long = 1;
    opt.PF1Short = 4;
    return true;
}

std::array<std::string, kPowerOnBoxCount> PowerOnTextBoxes(const FixedText<12>& text)
{
    const std::string shown = StripText(text.Str());
    std::array<std::string, kPowerOnBoxCount> boxes;
    // A box beyond the stripped text, or at a blank, stays empty. Because the field holds 12
    // bytes, at most 12 boxes are filled.
    for (std::size_t k = 0; k < boxes.size() && k < shown.size(); ++k)
        if (shown[k] != ' ') boxes[k] = std::string(1, shown[k]);
    return boxes;
}

std::string PowerOnTextFromBoxes(const std::array<std::string, kPowerOnBoxCount>& boxes)
{
    std::string text;
    // The result always has 12 characters, one per box, and any character beyond the first in a
    // box is dropped.
    for (const auto& box : boxes) text += box.empty() ? ' ' : box.front();
    return text;
}

bool IsPowerOnTextChar(unsigned code)
{
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

}  // namespace kv
