/*
 * Keeps a line of document snapshots with the named steps between them, a position in that line
 * and an optional marker for the saved state. Record drops what could be redone and then either
 * appends a step or merges continued typing into the last step. Undo and Redo move the position
 * and hand back the state to restore and the file identity it belongs to. Trim drops the oldest
 * states to stay within the step and byte limits. TakeSnapshot and RestoreSnapshot move data
 * between the document and a snapshot, and DescribeChange names a step for the menu.
 */
#include "session/UndoHistory.h"

#include <algorithm>
#include <map>

#include "document/Bands.h"

namespace kv {

DocumentSnapshot TakeSnapshot(const DocumentState& state)
{
    DocumentSnapshot s;
    // The record is packed so that two snapshots compare and count bytes as flat data.
    s.Record = PackRecord(state.RadioData);
    s.ExtraTestFreqs = state.ExtraTestFreqs;
    s.TestData = state.Factory.TestData;
    return s;
}

bool RestoreSnapshot(const DocumentSnapshot& snapshot, DocumentState& state)
{
    // The model is compared before and after the restore. The model state is applied again only
    // when the restore changed it.
    const ModelInfoRec modelBefore = state.RadioData.Model;
    UnpackRecord(snapshot.Record.data(), snapshot.Record.size(), state.RadioData);
    state.ExtraTestFreqs = snapshot.ExtraTestFreqs;
    state.Factory.TestData = snapshot.TestData;
    if (state.RadioData.Model == modelBefore) return false;
    ApplyModel(state.RadioData.Model, state.Model, &state.RadioInfo);
    return true;
}

namespace {

// Channel numbers whose entry differs (added, removed, changed or moved).
std::vector<int> ChangedChannels(const RadioDataRec& a, const RadioDataRec& b)
{
    auto entries = [](const RadioDataRec& d) {
        std::map<int, std::pair<int, const ChInfoRec*>> m;
        // ChCount is clamped to 0..kMaxChannelEntries. Each channel number maps to its row and
        // entry; with a duplicate number, emplace keeps the first row.
        const int count = std::clamp<int>(d.ChCount, 0, kMaxChannelEntries);
        for (int i = 0; i < count; ++i) m.emplace(d.Channels[static_cast<std::size_t>(i)].ChNum, std::pair{i, &d.Channels[static_cast<std::size_t>(i)]});
        return m;
    };
    const auto ma = entries(a), mb = entries(b);
    std::vector<int> changed;
    for (const auto& [num, entry] : ma) {
        const auto it = mb.find(num);
        // A number counts as changed when it is missing from b, sits on another row or has a
        // different entry. Swapping rows 1 and 2 therefore marks both numbers.
        if (it == mb.end() || it->second.first != entry.first || !(*it->second.second == *entry.second))
            changed.push_back(num);
    }
    // Numbers found only in b are channels that were added.
    for (const auto& [num, entry] : mb)
        if (!ma.count(num)) changed.push_back(num);
    return changed;
}

}  // namespace

// Parts are checked in a fixed order: DTMF, message, channels, FM presets, optional features. The
// first part that differs names the step, so a change to several parts takes the first one's name.
StepName DescribeChange(const DocumentSnapshot& before, const DocumentSnapshot& after)
{
    RadioDataRec a, b;
    UnpackRecord(before.Record.data(), before.Record.size(), a);
    UnpackRecord(after.Record.data(), after.Record.size(), b);
    if (!(a.DTMF == b.DTMF)) {
        // One code box typed into: the codes are stored key by key.
        std::vector<const DTMFCodeRec*> ca{&a.DTMF.Bot, &a.DTMF.Eot, &a.DTMF.Stun, &a.DTMF.Kill};
        std::vector<const DTMFCodeRec*> cb{&b.DTMF.Bot, &b.DTMF.Eot, &b.DTMF.Stun, &b.DTMF.Kill};
        for (int m = 0; m < kDtmfMemoryCount; ++m) {
            ca.push_back(&a.DTMF.Memory[static_cast<std::size_t>(m)]);
            cb.push_back(&b.DTMF.Memory[static_cast<std::size_t>(m)]);
        }
        // codesAlike is b with a's codes put back. It equals a only when nothing but the codes
        // changed.
        DTMFRec codesAlike = b.DTMF;
        codesAlike.Bot = a.DTMF.Bot, codesAlike.Eot = a.DTMF.Eot, codesAlike.Stun = a.DTMF.Stun, codesAlike.Kill = a.DTMF.Kill;
        codesAlike.Memory = a.DTMF.Memory;
        int changed = -1, count = 0;
        for (std::size_t i = 0; i < ca.size(); ++i)
            if (!(*ca[i] == *cb[i])) changed = static_cast<int>(i), ++count;
        // If only Memory[2] differs, its index is 4 + 2 = 6, giving Number 7 and key "dtmf:6". The
        // key lets typing in that box merge into one step.
        if (count == 1 && codesAlike == a.DTMF)
            return {StepKind::DtmfCode, changed + 1, "dtmf:" + std::to_string(changed)};
        return {StepKind::Dtmf, 0, {}};
    }
    if (!(a.EmbMsg == b.EmbMsg)) {
        int line = -1, count = 0;
        for (int k = 0; k < 4; ++k)
            if (!(a.EmbMsg.Line[static_cast<std::size_t>(k)] == b.EmbMsg.Line[static_cast<std::size_t>(k)])) line = k, ++count;
        // With a single changed line the key lets typing in it merge into one step; several lines
        // give Number 0 and no key.
        if (count == 1) return {StepKind::EmbMsg, line + 1, "msg:" + std::to_string(line)};
        return {StepKind::EmbMsg, 0, {}};
    }
    if (a.ChCount != b.ChCount || !(a.Channels == b.Channels)) {
        const std::vector<int> changed = ChangedChannels(a, b);
        // A single channel gets no key, so every change to it is a step of its own.
        if (changed.size() == 1) return {StepKind::ChannelTyping, changed.front(), {}};
        return {StepKind::Channels, 0, {}};
    }
    if (!(a.FMChannels == b.FMChannels)) {
        int preset = -1, count = 0;
        for (int i = 0; i < kFmPresetCount; ++i)
            if (!(a.FMChannels[static_cast<std::size_t>(i)] == b.FMChannels[static_cast<std::size_t>(i)])) preset = i, ++count;
        if (count == 1) return {StepKind::FmPreset, preset + 1, {}};
        return {StepKind::FmPresets, 0, {}};
    }
    if (!(a.OptFeatures == b.OptFeatures)) {
        OptFeaturesRec textAlike = b.OptFeatures;
        textAlike.PowerOnText = a.OptFeatures.PowerOnText;
        // When only PowerOnText differs, the key "poweron" merges typing in it.
        if (textAlike == a.OptFeatures) return {StepKind::PowerOnText, 0, "poweron"};
        return {StepKind::OptFeatures, 0, {}};
    }
    // This is reached when only ExtraTestFreqs or TestData differ, since neither is checked above.
    return {StepKind::Change, 0, {}};
}

// maxSteps is at least 1. The history starts from an empty snapshot until Reset.
UndoHistory::UndoHistory(std::size_t maxSteps, std::size_t maxBytes)
    : maxSteps_(std::max<std::size_t>(maxSteps, 1)), maxBytes_(maxBytes)
{
    Reset(DocumentSnapshot{});
}

void UndoHistory::Reset(DocumentSnapshot current)
{
    states_.clear();
    steps_.clear();
    bytes_ = current.Bytes();
    states_.push_back(std::move(current));
    pos_ = 0;
    saved_ = 0;
    // The saved marker is at 0 and the history is sealed, so the first Record begins a new step.
    sealed_ = true;
}

void UndoHistory::DropRedo()
{
    // states_ always holds one more entry than steps_, so each state removed past pos_ removes one
    // step. A saved marker beyond pos_ is dropped with its state.
    while (states_.size() > pos_ + 1) {
        bytes_ -= states_.back().Bytes();
        states_.pop_back();
        steps_.pop_back();
    }
    if (saved_ && *saved_ > pos_) saved_.reset();
}

bool UndoHistory::Record(DocumentSnapshot now, const StepName& name, std::optional<DocumentIdentity> identityBefore,
                         std::optional<DocumentIdentity> identityAfter)
{
    // A change of identity alone, with an identical snapshot, still records a step.
    if (now == states_[pos_] && identityBefore == identityAfter) return false;
    DropRedo();
    // Typing on in the same place extends the step; never across the saved state.
    const bool extend = !sealed_ && pos_ > 0 && !name.Key.empty() && steps_.back().Name == name &&
                        !(saved_ && *saved_ == pos_) && !steps_.back().IdentityAfter && !identityAfter;
    // Extending needs all of these: the history is not sealed, there is a previous step, the name
    // matches with a non-empty key, the current state is not the saved one, and neither step
    // changes identity. The merged state replaces the last one.
    if (extend) {
        bytes_ -= states_.back().Bytes();
        // Typing a character and deleting it again returns to states_[pos_ - 1]. The step is then
        // removed and the history sealed; bytes_ already had the old state subtracted.
        if (now == states_[pos_ - 1]) {
            // Typed back to where the step started: no step at all.
            states_.pop_back();
            steps_.pop_back();
            --pos_;
            sealed_ = true;
            return true;
        }
        bytes_ += now.Bytes();
        states_.back() = std::move(now);
        return true;
    }
    bytes_ += now.Bytes();
    states_.push_back(std::move(now));
    steps_.push_back(Step{name, std::move(identityBefore), std::move(identityAfter)});
    ++pos_;
    sealed_ = false;
    Trim();
    return true;
}

void UndoHistory::Trim()
{
    // pos_ > 0 keeps the current state. The saved marker moves down one place, and a marker at 0
    // is dropped with that state.
    while (!steps_.empty() && (steps_.size() > maxSteps_ || bytes_ > maxBytes_) && pos_ > 0) {
        bytes_ -= states_.front().Bytes();
        states_.pop_front();
        steps_.pop_front();
        --pos_;
        if (saved_) saved_ = *saved_ == 0 ? std::nullopt : std::optional(*saved_ - 1);
    }
}

UndoHistory::Move UndoHistory::Undo()
{
    if (!CanUndo()) return {};
    const Step& step = steps_[pos_ - 1];
    --pos_;
    // Sealing means typing after an undo or redo starts a new step instead of extending an old
    // one.
    sealed_ = true;
    return {&states_[pos_], step.IdentityBefore ? &*step.IdentityBefore : nullptr};
}

UndoHistory::Move UndoHistory::Redo()
{
    if (!CanRedo()) return {};
    const Step& step = steps_[pos_];
    ++pos_;
    sealed_ = true;
    return {&states_[pos_], step.IdentityAfter ? &*step.IdentityAfter : nullptr};
}

// The current snapshot is replaced because saving may store the model record again. bytes_ follows
// the size change.
void UndoHistory::MarkSaved(DocumentSnapshot now)
{
    bytes_ -= states_[pos_].Bytes();
    bytes_ += now.Bytes();
    states_[pos_] = std::move(now);
    saved_ = pos_;
    sealed_ = true;
}

}  // namespace kv
