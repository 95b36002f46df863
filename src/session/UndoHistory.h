#pragma once
// One undo history for the whole document. Each state is a snapshot of the
// document as the file stores it (the packed record, plus the factory bytes
// that live beside it), so a step puts back every byte, including fields no
// view shows. The history is bounded by a step count and a byte budget; the
// oldest steps go first.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"

namespace kv {

// What a step did, for the menu text ("Undo typing in channel 12").
enum class StepKind {
    Change,        // anything the other kinds do not name
    ChannelTyping, // one channel (Number)
    Channels,      // several channels
    RowCut,
    RowPaste,
    RowInsert,
    RowDelete,
    RowMoveUp,
    RowMoveDown,
    Batch,
    Import,
    SheetPaste,
    Read,
    OptFeatures,
    PowerOnText,
    Dtmf,
    DtmfCode,
    EmbMsg,
    FmPreset,      // one preset (Number)
    FmPresets,
    OpenView,      // the values a view stores when it opens (Number: which view)
};

struct StepName {
    StepKind Kind = StepKind::Change;
    int Number = 0;
    // Steps with the same non-empty key in a row are one step: a value stored
    // key by key while it is typed.
    std::string Key;
    bool operator==(const StepName&) const = default;
};

struct DocumentSnapshot {
    std::vector<std::uint8_t> Record;   // the packed RadioDataRec
    std::array<TestFreqRec, kExtraTestFreqCount> ExtraTestFreqs{};
    std::array<std::uint8_t, kTestDataSize> TestData{};
    bool operator==(const DocumentSnapshot&) const = default;
    std::size_t Bytes() const { return Record.size() + sizeof(ExtraTestFreqs) + sizeof(TestData); }
};

DocumentSnapshot TakeSnapshot(const DocumentState& state);
// Puts the snapshot back into the working copy; the model state follows the
// restored model record. True when the model or band changed.
bool RestoreSnapshot(const DocumentSnapshot& snapshot, DocumentState& state);
// Names the change from before to after by the part of the document it touched.
StepName DescribeChange(const DocumentSnapshot& before, const DocumentSnapshot& after);

// The file a document belongs to; a step that replaced the document (a read
// from the radio) takes it back with its undo.
struct DocumentIdentity {
    std::string FileName;
    bool Untitled = true;
    bool operator==(const DocumentIdentity&) const = default;
};

class UndoHistory {
public:
    static constexpr std::size_t kDefaultMaxSteps = 1000;
    static constexpr std::size_t kDefaultMaxBytes = 20u * 1024u * 1024u;

    explicit UndoHistory(std::size_t maxSteps = kDefaultMaxSteps, std::size_t maxBytes = kDefaultMaxBytes);

    // A new history whose only state is current, counted as saved.
    void Reset(DocumentSnapshot current);
    // Records the change from the current state to now as a step (nothing
    // when now is the current state), dropping what could be redone.
    // Returns true when the history changed.
    bool Record(DocumentSnapshot now, const StepName& name,
                std::optional<DocumentIdentity> identityBefore = std::nullopt,
                std::optional<DocumentIdentity> identityAfter = std::nullopt);
    // The next Record starts a step of its own even with the same key.
    void Seal() { sealed_ = true; }

    struct Move {
        const DocumentSnapshot* State = nullptr;        // the state to put back; null: nothing to do
        const DocumentIdentity* Identity = nullptr;     // the file to go back to, when the step changed it
    };
    bool CanUndo() const { return pos_ > 0; }
    bool CanRedo() const { return pos_ + 1 < states_.size(); }
    const StepName* UndoName() const { return CanUndo() ? &steps_[pos_ - 1].Name : nullptr; }
    const StepName* RedoName() const { return CanRedo() ? &steps_[pos_].Name : nullptr; }
    Move Undo();
    Move Redo();

    const DocumentSnapshot& Current() const { return states_[pos_]; }
    // The document was saved as now: the current state becomes now (saving
    // may store the model record again) and carries the saved marker.
    void MarkSaved(DocumentSnapshot now);
    bool AtSaved() const { return saved_ && *saved_ == pos_; }

    std::size_t StepCount() const { return steps_.size(); }
    std::size_t UndoCount() const { return pos_; }
    std::size_t Bytes() const { return bytes_; }

private:
    struct Step {
        StepName Name;
        std::optional<DocumentIdentity> IdentityBefore, IdentityAfter;
    };
    void DropRedo();
    void Trim();

    std::size_t maxSteps_;
    std::size_t maxBytes_;
    std::deque<DocumentSnapshot> states_;   // states_[i + 1] is states_[i] after steps_[i]
    std::deque<Step> steps_;
    std::size_t pos_ = 0;                   // the state the document is in
    std::optional<std::size_t> saved_;      // the state the file holds, while it is in the history
    std::size_t bytes_ = 0;
    bool sealed_ = true;
};

}  // namespace kv
