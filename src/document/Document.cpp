/*
 * Maintains the channel table and the references into it, and keeps the working document RadioData
 * in step with its transfer copy RadioDataTmp. Channels sit unsorted in the first ChCount slots of
 * Channels, and every walk clamps ChCount to 0..kMaxChannelEntries before indexing. AppendChannel
 * ends with ReconcileChannelRefs, which repairs the priority, work and FM work references; the
 * removals do not call it. CommitToTmp and TakeFromTmp copy whole records between the two copies,
 * and DocumentMatchesTmp compares them field by field to tell whether the document is modified.
 */
#include "document/Document.h"

#include <algorithm>
#include <cstdlib>

#include "document/Codecs.h"

namespace kv {

std::optional<int> FindChannel(const RadioDataRec& doc, int chNum)
{
    // Clamping lets a damaged ChCount such as -3 or 500 search no slots or all of them instead of
    // indexing past the array; the first entry with the number wins.
    const int count = std::clamp<int>(doc.ChCount, 0, kMaxChannelEntries);
    for (int i = 0; i < count; ++i)
        if (doc.Channels[i].ChNum == chNum) return i;
    return std::nullopt;
}

bool IsChannelUsed(const RadioDataRec& doc, int chNum)
{
    const auto i = FindChannel(doc, chNum);
    // Used means present, with a receive frequency that IsNoFreq does not reject, and not marked
    // Invalid.
    return i && !IsNoFreq(doc.Channels[*i].RxFreq.Str()) && doc.Channels[*i].Invalid == 0;
}

bool IsChannelScanned(const RadioDataRec& doc, int chNum)
{
    const auto i = FindChannel(doc, chNum);
    // The same test with ScanSkip in place of Invalid; a priority channel must pass it.
    return i && !IsNoFreq(doc.Channels[*i].RxFreq.Str()) && doc.Channels[*i].ScanSkip == 0;
}

void AppendChannel(RadioDataRec& doc, const ModelState& model, ViewNotifier& views, int chNum,
                   const std::string& freqDisplay)
{
    // Refuses a full or damaged table, a number outside 1..kVfoChannel and a number already
    // present, so appends keep the rules FindUnsoundField checks.
    if (doc.ChCount < 0 || doc.ChCount >= kMaxChannelEntries) return;
    if (chNum < 1 || chNum > kVfoChannel || FindChannel(doc, chNum)) return;
    ChInfoRec& ch = doc.Channels[doc.ChCount];
    const Integer spare = ch.Spare54;  // carried from whatever the slot held
    // Every other field starts from its value-initialised default before the fixed channel
    // defaults below.
    ch = ChInfoRec{};
    ch.Spare54 = spare;
    ch.ChNum = static_cast<Integer>(chNum);
    ch.Invalid = 0;
    ch.RxFreq = FreqToRecord(model, freqDisplay);
    ch.ShiftDir = 0;
    ch.Offset = "0000000";
    ch.ChName = "";
    ch.TxPower = 2;
    ch.IdCode = std::string("000") + '\0';
    // The ID length follows the DTMF signaling rule: 3 digits with signaling on, 10 without.
    ch.IdLen = IdLengthFor(doc.DTMF);
    ++doc.ChCount;
    ReconcileChannelRefs(doc, views);
}

void RemoveChannelAt(RadioDataRec& doc, int index)
{
    if (doc.ChCount <= 0 || doc.ChCount > kMaxChannelEntries) return;
    if (index < 0 || index >= doc.ChCount) return;
    // Entries after index move down one place; the former last slot keeps its old contents until
    // an append reuses it.
    for (int i = index; i + 1 < doc.ChCount; ++i) doc.Channels[i] = doc.Channels[i + 1];
    --doc.ChCount;
}

void RemoveChannelNum(RadioDataRec& doc, int chNum)
{
    if (const auto i = FindChannel(doc, chNum)) RemoveChannelAt(doc, *i);
}

namespace {

bool FmPresetFilled(const RadioDataRec& doc, int number)
{
    // Preset numbers are 1-based while FMChannels is indexed from 0.
    return number >= 1 && number <= kFmPresetCount && doc.FMChannels[number - 1].Empty == 0;
}

}  // namespace

void ReconcileChannelRefs(RadioDataRec& doc, ViewNotifier& views)
{
    // While the options view is open it is asked to reshow from the channels, and the document's
    // references stay unchanged.
    if (views.IsOptFeaturesOpen()) {
        views.ReshowOptFeaturesByCh();
        return;
    }
    OptFeaturesRec& opt = doc.OptFeatures;
    // A priority channel that is missing, has no frequency or is skipped from scan is cleared to
    // 0.
    if (opt.PrioCh > 0 && !IsChannelScanned(doc, opt.PrioCh)) opt.PrioCh = 0;

    if (doc.ChCount <= 0) {
        opt.RadioWorkMode = 0;
    } else if (!FindChannel(doc, opt.WorkCh)) {
        // A missing work channel falls to the last entry's number; with only the VFO channel
        // present, WorkCh becomes the VFO number.
        opt.WorkCh = doc.Channels[std::min<int>(doc.ChCount, kMaxChannelEntries) - 1].ChNum;
    }

    // A work preset outside 1..20 counts as an empty one.
    if (!FmPresetFilled(doc, opt.FMWorkCh)) {
        // Takes the lowest filled preset; with none filled, FMWorkMode is set to 0 and FMWorkCh
        // keeps its value.
        bool found = false;
        for (int n = 1; n <= kFmPresetCount && !found; ++n) {
            if (FmPresetFilled(doc, n)) {
                opt.FMWorkCh = static_cast<Integer>(n);
                found = true;
            }
        }
        if (!found) opt.FMWorkMode = 0;
    }
}

Integer IdLengthFor(const DTMFRec& dtmf) { return dtmf.Signaling != 0 ? 3 : 10; }

void ApplyIdLengthRule(RadioDataRec& doc, ViewNotifier& views)
{
    const Integer len = IdLengthFor(doc.DTMF);
    const int count = std::clamp<int>(doc.ChCount, 0, kMaxChannelEntries);
    for (int i = 0; i < count; ++i) {
        ChInfoRec& ch = doc.Channels[i];
        // Only channels whose length changes get their code reset to "000"; turning signaling on,
        // for example, moves each 10-digit ID to 3 digits and clears it.
        if (ch.IdLen != len) {
            ch.IdLen = len;
            ch.IdCode = "000";
        }
    }
    views.DetailEditorRefresh();
}

void CommitToTmp(DocumentState& state)
{
    // The model state is written into the record first, so the transfer copy carries the current
    // model.
    StoreModel(state.Model, state.RadioData);
    state.RadioDataTmp = state.RadioData;
    if (state.Factory.TestMode) state.Factory.TestDataTmp = state.Factory.TestData;
}

void TakeFromTmp(DocumentState& state, ViewNotifier& views)
{
    state.RadioData = state.RadioDataTmp;
    // The record's model is applied to the model state and radio info before the ID length rule
    // runs on the taken channels.
    ApplyModel(state.RadioData.Model, state.Model, &state.RadioInfo);
    ApplyIdLengthRule(state.RadioData, views);
    if (state.Factory.TestMode) state.Factory.TestData = state.Factory.TestDataTmp;
}

namespace {

// Texts are compared after StripText, so padding that StripText removes does not count as a
// change.
bool SameText(const std::string& a, const std::string& b) { return StripText(a) == StripText(b); }

bool ChannelsMatch(const ChInfoRec& w, const ChInfoRec& t)
{
    return SameText(w.RxFreq.Str(), t.RxFreq.Str()) && SameText(w.Offset.Str(), t.Offset.Str()) &&
           SameText(w.ChName.Str(), t.ChName.Str()) && SameText(w.IdCode.Str(), t.IdCode.Str()) &&
           w.ShiftDir == t.ShiftDir && w.RxTone == t.RxTone && w.TxTone == t.TxTone &&
           w.RxStep625 == t.RxStep625 && w.TxStep625 == t.TxStep625 && w.Scramble == t.Scramble &&
           w.BusyLock == t.BusyLock && w.RevTalk == t.RevTalk && w.TxInhibit == t.TxInhibit &&
           w.Talkaround == t.Talkaround && w.PttId == t.PttId && w.Whisper == t.Whisper &&
           w.Bandwidth == t.Bandwidth && w.OptSignal == t.OptSignal && w.Compander == t.Compander &&
           w.Reverse == t.Reverse && w.TxPower == t.TxPower && w.CallMem == t.CallMem &&
           w.ScanSkip == t.ScanSkip && w.SigRelation == t.SigRelation;
}

bool CodesMatch(const DTMFCodeRec& a, const DTMFCodeRec& b)
{
    return a.Len == b.Len && SameText(a.Code.Str(), b.Code.Str());
}

}  // namespace

bool DocumentMatchesTmp(const DocumentState& state)
{
    const RadioDataRec& w = state.RadioData;
    const RadioDataRec& t = state.RadioDataTmp;
    if (w.ChCount != t.ChCount) return false;
    const int count = std::clamp<int>(t.ChCount, 0, kMaxChannelEntries);
    for (int i = 0; i < count; ++i) {
        const ChInfoRec& tc = t.Channels[i];
        const ChInfoRec* wc = nullptr;
        // Each transfer channel is looked up by position first and by number otherwise, so the
        // same channels in another order still match: transfer [1, 5] against working [5, 1] finds
        // 1 at working position 1.
        if (w.Channels[i].ChNum == tc.ChNum) {
            wc = &w.Channels[i];
        } else if (const auto j = FindChannel(w, tc.ChNum)) {
            wc = &w.Channels[*j];
        }
        if (!wc || !ChannelsMatch(*wc, tc)) return false;
    }
    if (!(w.Model == t.Model)) return false;
    for (int k = 0; k < 4; ++k)
        if (!SameText(w.EmbMsg.Line[k].Str(), t.EmbMsg.Line[k].Str())) return false;
    if (!(w.FMChannels == t.FMChannels)) return false;
    if (!(w.OptFeatures == t.OptFeatures)) return false;
    for (int e = 0; e < kTestFreqCount; ++e)
        if (!SameText(w.TestFreqs[e].Freq1.Str(), t.TestFreqs[e].Freq1.Str()) ||
            !SameText(w.TestFreqs[e].Freq2.Str(), t.TestFreqs[e].Freq2.Str()))
            return false;
    const DTMFRec& a = w.DTMF;
    const DTMFRec& b = t.DTMF;
    if (a.Rate != b.Rate || a.FirstDigitTime != b.FirstDigitTime || a.FirstDigitDelay != b.FirstDigitDelay ||
        a.StarHashTime != b.StarHashTime || a.DKey != b.DKey || a.Sidetone != b.Sidetone ||
        a.Signaling != b.Signaling || a.CallAlert != b.CallAlert || a.AutoAnswer != b.AutoAnswer ||
        a.Separator != b.Separator || a.GroupCode != b.GroupCode || a.AutoResetTime != b.AutoResetTime)
        return false;
    if (!CodesMatch(a.Bot, b.Bot) || !CodesMatch(a.Eot, b.Eot) || !CodesMatch(a.Stun, b.Stun) ||
        !CodesMatch(a.Kill, b.Kill))
        return false;
    for (int m = 0; m < kDtmfMemoryCount; ++m)
        if (!CodesMatch(a.Memory[m], b.Memory[m])) return false;
    // The factory test data counts only in test mode.
    if (state.Factory.TestMode && state.Factory.TestData != state.Factory.TestDataTmp) return false;
    return true;
}

namespace {

// Exchange sort by numeric value from position `from` on.
void SortNumeric(std::vector<std::string>& list, std::size_t from)
{
    // Texts that ParseNumber refuses sort as 0.
    auto number = [](const std::string& s) { return ParseNumber(s).value_or(0.0); };
    for (std::size_t i = from; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (number(list[j]) < number(list[i])) std::swap(list[i], list[j]);
}

}  // namespace

std::vector<std::string> PriorityChannelList(const RadioDataRec& doc, const Language& language)
{
    // The none entry stays first because the sort starts at position 1.
    std::vector<std::string> list{LangText(language, kNoneEntryText)};
    const int count = std::clamp<int>(doc.ChCount, 0, kMaxChannelEntries);
    for (int i = 0; i < count; ++i)
        if (doc.Channels[i].ChNum <= 128 && doc.Channels[i].ScanSkip == 0)
            list.push_back(std::to_string(doc.Channels[i].ChNum));
    SortNumeric(list, 1);
    return list;
}

std::vector<std::string> WorkChannelList(const RadioDataRec& doc)
{
    std::vector<std::string> list;
    const int count = std::clamp<int>(doc.ChCount, 0, kMaxChannelEntries);
    for (int i = 0; i < count; ++i)
        if (doc.Channels[i].ChNum <= 128) list.push_back(std::to_string(doc.Channels[i].ChNum));
    SortNumeric(list, 0);
    return list;
}

std::vector<std::string> FMWorkChannelList(const RadioDataRec& doc)
{
    std::vector<std::string> list;
    for (int n = 1; n <= kFmPresetCount; ++n)
        if (doc.FMChannels[n - 1].Empty == 0) list.push_back(std::to_string(n));
    return list;
}

std::vector<std::string> AutoDialMemoryList(const RadioDataRec& doc, const Language& language)
{
    std::vector<std::string> list{LangText(language, kNoneEntryText)};
    for (int m = 1; m <= kDtmfMemoryCount; ++m)
        if (doc.DTMF.Memory[m - 1].Len > 0) list.push_back(std::to_string(m));
    return list;
}

}  // namespace kv
