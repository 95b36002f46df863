/*
 * Maps each DTMF list to the DTMFRec field it edits through a member-pointer table, builds the
 * entries each list offers, and converts between a list's position and the stored value. The delay
 * list is the only list that is offset, by one. Code records keep Len equal to the number of
 * characters stored, and typed keys and pasted text pass through the same character filter. A
 * change of signalling goes through StoreDtmfSignaling, which stores the value, reapplies the ID
 * length rule and then refreshes every channel view.
 */
#include "document/DtmfStore.h"

#include <algorithm>

#include "document/Codecs.h"
#include "document/Document.h"

namespace kv {

namespace {

// Each number from from to to gets the unit appended: Steps(50, 500, 50) gives "50", "100", ...
// "500", ten entries, and Steps(1, 16, 1, "s") gives "1s" .. "16s".
std::vector<std::string> Steps(int from, int to, int step, const char* unit = "")
{
    std::vector<std::string> list;
    for (int n = from; n <= to; n += step) list.push_back(std::to_string(n) + unit);
    return list;
}

std::vector<std::string> Prepend(std::string first, std::vector<std::string> rest)
{
    rest.insert(rest.begin(), std::move(first));
    return rest;
}

Integer DTMFRec::* FieldOf(DtmfList list)
{
    using D = DTMFRec;
    // The table is indexed by the DtmfList value, so its order must match the enum order exactly.
    // Sidetone has no list and therefore no slot here.
    static Integer D::* const kFields[kDtmfListCount] = {
        &D::Rate,      &D::FirstDigitTime, &D::FirstDigitDelay, &D::StarHashTime, &D::DKey,     &D::Signaling,
        &D::CallAlert, &D::AutoAnswer,     &D::Separator,       &D::GroupCode,    &D::AutoResetTime};
    return kFields[static_cast<int>(list)];
}

// The delay list starts at 100 ms, stored as 1.
int Base(DtmfList list) { return list == DtmfList::FirstDigitDelay ? 1 : 0; }

}  // namespace

std::vector<std::string> DtmfListEntries(DtmfList list, const Language& l)
{
    switch (list) {
    case DtmfList::Rate: return Steps(50, 500, 50);
    case DtmfList::FirstDigitTime: return Steps(0, 1000, 100);
    case DtmfList::FirstDigitDelay: return Steps(100, 2500, 100);
    case DtmfList::StarHashTime: return {"0", "100", "500", "1000"};
    case DtmfList::DKey: return Prepend(LangText(l, 18040), Steps(1, 16, 1, "s"));
    case DtmfList::Signaling: return {LangText(l, 18041), LangText(l, 18042)};
    case DtmfList::CallAlert: return {LangText(l, 18043), LangText(l, 18044), LangText(l, 18045)};
    case DtmfList::AutoAnswer: return {LangText(l, 18046), LangText(l, 18047), LangText(l, 18048)};
    case DtmfList::Separator:
        return {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "*", "#"};
    case DtmfList::GroupCode: return {LangText(l, 18043), "A", "B", "C", "D", "*", "#"};
    case DtmfList::AutoResetTime: return Prepend(LangText(l, 18043), Steps(1, 15, 1, "s"));
    }
    return {};
}

int DtmfListLabel(DtmfList list) { return 18005 + static_cast<int>(list); }

int DtmfListHelp(DtmfList list)
{
    // Slot 7 is AutoAnswer, whose list has no help context.
    static const int kHelp[kDtmfListCount] = {3401, 3402, 3403, 3404, 3405, 3409, 3410, 0, 3411, 3412, 3413};
    return kHelp[static_cast<int>(list)];
}

int DtmfShownIndex(const DTMFRec& dtmf, DtmfList list)
{
    // Example: FirstDigitDelay stored as 3 gives position 2, which is entry "300" of Steps(100,
    // 2500, 100). Every other list shows the stored value unchanged.
    return dtmf.*FieldOf(list) - Base(list);
}

bool StoreDtmfList(DTMFRec& dtmf, DtmfList list, int position)
{
    if (position < 0) return false;
    Integer& field = dtmf.*FieldOf(list);
    // Position 0 of the delay list ("100") is stored as 1. Other lists store the position itself.
    const auto value = static_cast<Integer>(position + Base(list));
    if (field == value) return false;
    field = value;
    return true;
}

void StoreDtmfSignaling(RadioDataRec& doc, int position, ViewNotifier& views)
{
    // The result of the store is ignored, so the ID length rule and the refresh of all channels
    // run even when the value did not change.
    StoreDtmfList(doc.DTMF, DtmfList::Signaling, position);
    ApplyIdLengthRule(doc, views);
    views.AllChannelsChanged();
}

// Signalling 1 is the second entry of the Signaling list.
bool DtmfSeparatorEnabled(const DTMFRec& dtmf) { return dtmf.Signaling == 1; }
// Call alert 2 is the third entry of the CallAlert list.
bool DtmfAutoAnswerEnabled(const DTMFRec& dtmf) { return dtmf.CallAlert == 2; }

std::string DtmfCodeShown(const DTMFCodeRec& code)
{
    // A Len out of range shows nothing and leaves the record untouched, so an unedited damaged
    // record is written back as it was read.
    if (code.Len < 0 || code.Len > kDtmfCodeLength) return {};
    return code.Code.Str().substr(0, static_cast<std::size_t>(code.Len));
}

void StoreDtmfCode(DTMFCodeRec& code, std::string_view text)
{
    // The text is cut to 16 after stripping, so Len always equals the characters put into Code.
    // Assigning to Code pads the rest with blanks.
    const std::string digits = StripText(text).substr(0, kDtmfCodeLength);
    code.Len = static_cast<Integer>(digits.size());
    code.Code = digits;
}

char DtmfCodeChar(unsigned code)
{
    if ((code >= '0' && code <= '9') || code == '*' || code == '#' || (code >= 'A' && code <= 'D'))
        return static_cast<char>(code);
    // Lower-case a-d are raised to upper case: 'b' (98) becomes 'B' (66).
    if (code >= 'a' && code <= 'd') return static_cast<char>(code - 'a' + 'A');
    return 0;
}

std::string DtmfCodeFiltered(std::string_view text)
{
    std::string out;
    // Refused characters are skipped. Once 16 characters are accepted, every later one is dropped,
    // even a valid one.
    for (const char c : text)
        if (const char d = DtmfCodeChar(static_cast<unsigned char>(c)); d && out.size() < kDtmfCodeLength)
            out += d;
    return out;
}

}  // namespace kv
