/*
 * Unit tests for the document's undo history. Snapshots of the document state are recorded as
 * named steps and moved back and forth with Undo and Redo, which hand back the snapshot to restore
 * and, for some steps, a file identity. The tests cover full restoration of fields no view shows,
 * model switching on restore, dropping of the redo branch, merging of keyed typing, the saved
 * marker, and limits by steps and bytes. RandomDocument and Numbered build the inputs. Each test
 * builds its own history, so no state carries from one test to another.
 */
#include <gtest/gtest.h>

#include <random>

#include "document/Bands.h"
#include "session/UndoHistory.h"

namespace {

using kv::DocumentSnapshot;
using kv::StepKind;
using kv::StepName;
using kv::UndoHistory;

// A document whose every byte was drawn at random, hidden fields included.
kv::DocumentState RandomDocument(unsigned seed)
{
    // A seeded generator gives the same document for the same seed, so a failure can be
    // reproduced.
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> bytes(kv::kRadioDataRecSize);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    kv::DocumentState state;
    // Unpacking random bytes sets every record field, spare ones included, to an arbitrary value,
    // so a restore that skipped any field would show up in the packed comparison.
    kv::UnpackRecord(bytes.data(), bytes.size(), state.RadioData);
    // The random count and channel numbers are overwritten with consistent ones: ten channels
    // numbered 1 to 10.
    state.RadioData.ChCount = 10;
    for (int i = 0; i < 10; ++i) state.RadioData.Channels[static_cast<std::size_t>(i)].ChNum = static_cast<kv::Integer>(i + 1);
    state.RadioData.Model.ModelCode = std::string(kv::kModelRV450M) + '\0';
    state.RadioData.Model.BandCode = kv::kBands[0].Code;
    // ApplyModel derives state.Model from the record's model fields, so the two agree before any
    // snapshot is taken.
    kv::ApplyModel(state.RadioData.Model, state.Model, nullptr);
    // Factory test data and the extra test frequencies lie outside the packed record; filling them
    // lets the tests check that snapshots carry them too.
    for (auto& b : state.Factory.TestData) b = static_cast<std::uint8_t>(rng());
    state.ExtraTestFreqs[2].Freq1 = "43312500";
    return state;
}

// A snapshot that differs from the empty document in one byte of the record.
DocumentSnapshot Numbered(int n)
{
    DocumentSnapshot s;
    s.Record.assign(kv::kRadioDataRecSize, 0);
    // Only a few bytes are set: byte n mod size gets 1 + n % 250, then bytes 0 and 1 get n's low
    // and high bytes. For n = 3, byte 3 = 4, byte 0 = 3, byte 1 = 0. For n = 0, byte 0 is set to 1
    // and then overwritten with 0, leaving all bytes zero.
    s.Record[static_cast<std::size_t>(n) % s.Record.size()] = static_cast<std::uint8_t>(1 + n % 250);
    s.Record[0] = static_cast<std::uint8_t>(n);
    s.Record[1] = static_cast<std::uint8_t>(n >> 8);
    return s;
}

// A step with an empty key: the comment at the Seal test says such steps never merge, so each
// Record with it makes a step of its own.
const StepName kTyping{StepKind::ChannelTyping, 12, {}};

TEST(UndoHistory, AStepPutsBackEveryByteIncludingFieldsNoViewShows)
{
    kv::DocumentState state = RandomDocument(7);
    const std::vector<std::uint8_t> before = kv::PackRecord(state.RadioData);
    const auto testDataBefore = state.Factory.TestData;
    const auto extraBefore = state.ExtraTestFreqs;
    UndoHistory history;
    // Reset makes the random document the base state, with no steps to undo.
    history.Reset(kv::TakeSnapshot(state));

    // Fields of every kind, the ones no window shows among them.
    state.RadioData.Channels[3].Spare54 = static_cast<kv::Integer>(state.RadioData.Channels[3].Spare54 + 1);
    state.RadioData.Channels[0].ChName = "ABCDE";
    state.RadioData.OptFeatures.OptSpare22 = static_cast<kv::Integer>(state.RadioData.OptFeatures.OptSpare22 ^ 0x55);
    state.RadioData.FileTag = "XXXX";
    state.RadioData.TestFreqs[10].Freq2 = "14400000";
    state.RadioData.DTMF.Memory[15].Len = 3;
    state.Factory.TestData[15] ^= 0xFF;
    state.ExtraTestFreqs[4].Freq2 = "13600000";
    const std::vector<std::uint8_t> after = kv::PackRecord(state.RadioData);
    // Guards that the edits reach the packed record; otherwise the restore check below would prove
    // nothing.
    ASSERT_NE(after, before);
    ASSERT_TRUE(history.Record(kv::TakeSnapshot(state), kTyping));

    const UndoHistory::Move undo = history.Undo();
    ASSERT_NE(undo.State, nullptr);
    // RestoreSnapshot returns false here because the model did not change; the next test shows it
    // returns true when it did.
    EXPECT_FALSE(kv::RestoreSnapshot(*undo.State, state));
    EXPECT_EQ(kv::PackRecord(state.RadioData), before);
    EXPECT_EQ(state.Factory.TestData, testDataBefore);
    EXPECT_EQ(state.ExtraTestFreqs, extraBefore);

    // Redo gives back the changed snapshot, so the record packs to `after` again and the flipped
    // test-data byte returns.
    kv::RestoreSnapshot(*history.Redo().State, state);
    EXPECT_EQ(kv::PackRecord(state.RadioData), after);
    EXPECT_EQ(state.Factory.TestData[15], static_cast<std::uint8_t>(testDataBefore[15] ^ 0xFF));
}

TEST(UndoHistory, RestoringAnotherModelMakesItTheCurrentModel)
{
    kv::DocumentState state = RandomDocument(3);
    const DocumentSnapshot first = kv::TakeSnapshot(state);
    // Switches to another model and band, so that state.Model no longer matches the first
    // snapshot.
    state.RadioData.Model.ModelCode = std::string(kv::kModelRV450) + '\0';
    state.RadioData.Model.BandCode = kv::kBands[5].Code;
    kv::ApplyModel(state.RadioData.Model, state.Model, nullptr);
    ASSERT_EQ(state.Model.ModelCode, kv::kModelRV450);

    // Restoring puts back the first model, and state.Model is derived again from it, band text
    // included.
    EXPECT_TRUE(kv::RestoreSnapshot(first, state));
    EXPECT_EQ(state.Model.ModelCode, kv::kModelRV450M);
    EXPECT_EQ(state.Model.BandText, kv::kBands[0].Text);
}

TEST(UndoHistory, UndoRedoAndANewChangeDropsWhatCouldBeRedone)
{
    UndoHistory history;
    history.Reset(Numbered(0));
    EXPECT_FALSE(history.CanUndo());
    // A snapshot equal to the current state is not a change: Record returns false and adds no
    // step.
    EXPECT_FALSE(history.Record(Numbered(0), kTyping));   // no change, no step
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(history.Record(Numbered(n), StepName{StepKind::ChannelTyping, n, {}}));
    EXPECT_EQ(history.UndoName()->Number, 3);
    // Undo yields the state from before the step, so undoing step 3 gives Numbered(2).
    EXPECT_EQ(*history.Undo().State, Numbered(2));
    EXPECT_EQ(*history.Undo().State, Numbered(1));
    EXPECT_EQ(history.RedoName()->Number, 2);
    EXPECT_EQ(*history.Redo().State, Numbered(2));
    ASSERT_TRUE(history.CanRedo());

    // Recording after two undos and one redo drops the step that could still be redone, leaving
    // steps 1 and 2 plus the new one: 3.
    history.Record(Numbered(9), StepName{StepKind::Batch, 0, {}});
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.StepCount(), 3u);
    EXPECT_EQ(history.UndoName()->Kind, StepKind::Batch);
    EXPECT_EQ(*history.Undo().State, Numbered(2));
    EXPECT_EQ(*history.Undo().State, Numbered(1));
    EXPECT_EQ(*history.Undo().State, Numbered(0));
    EXPECT_FALSE(history.CanUndo());
    // With nothing left to undo, Undo returns a null State.
    EXPECT_EQ(history.Undo().State, nullptr);
}

TEST(UndoHistory, TypingInOnePlaceIsOneStep)
{
    // Merging goes by the key, not the number: records with key "msg:0" in a row join one step.
    const StepName line1{StepKind::EmbMsg, 1, "msg:0"};
    const StepName line2{StepKind::EmbMsg, 2, "msg:1"};
    UndoHistory history;
    history.Reset(Numbered(0));
    history.Record(Numbered(1), line1);
    history.Record(Numbered(2), line1);
    history.Record(Numbered(3), line1);
    // Three records under one key make a single step from Numbered(0) to Numbered(3).
    EXPECT_EQ(history.StepCount(), 1u);
    history.Record(Numbered(4), line2);          // another place: a step of its own
    history.Record(Numbered(5), line2);
    EXPECT_EQ(history.StepCount(), 2u);
    // Seal stops the next Record from merging into the last step.
    history.Seal();                               // e.g. after a save
    history.Record(Numbered(6), line2);
    EXPECT_EQ(history.StepCount(), 3u);
    history.Record(Numbered(7), kTyping);         // steps without a key never merge
    history.Record(Numbered(8), kTyping);
    // Count: the msg:0 step, the msg:1 step (4 to 5), the sealed msg:1 step (6), and two unkeyed
    // steps: 5.
    EXPECT_EQ(history.StepCount(), 5u);

    EXPECT_EQ(*history.Undo().State, Numbered(7));
    EXPECT_EQ(*history.Undo().State, Numbered(6));
    EXPECT_EQ(*history.Undo().State, Numbered(5));
    // The merged step ran from 3 to 5, so one undo jumps straight from 5 to 3, skipping 4.
    EXPECT_EQ(*history.Undo().State, Numbered(3));
    EXPECT_EQ(*history.Undo().State, Numbered(0));

    // After an undo, typing again starts a new step.
    UndoHistory again;
    again.Reset(Numbered(0));
    again.Record(Numbered(1), line1);
    again.Record(Numbered(2), line1);
    again.Undo();
    // Undo then Redo seals as well, so the next record starts a second step instead of extending
    // the first.
    again.Redo();
    again.Record(Numbered(3), line1);
    EXPECT_EQ(again.StepCount(), 2u);
    // Typed back to where the step began: the step goes away.
    again.Record(Numbered(2), line1);
    again.Record(Numbered(4), line1);
    again.Record(Numbered(2), line1);
    // The second step began at Numbered(2); recording 2, then 4, then 2 again under the same key
    // ends where it began, so the step is dropped and only 0 to 2 remains.
    EXPECT_EQ(again.StepCount(), 1u);
    EXPECT_EQ(*again.Undo().State, Numbered(0));
}

TEST(UndoHistory, SavedMarkerFollowsUndoRedoAndIsLostWithItsState)
{
    UndoHistory history;
    history.Reset(Numbered(0));
    // Right after Reset the current state is the saved one.
    EXPECT_TRUE(history.AtSaved());
    history.Record(Numbered(1), kTyping);
    EXPECT_FALSE(history.AtSaved());
    history.Undo();
    // The marker belongs to a state, not a flag, so undoing back to it counts as unmodified.
    EXPECT_TRUE(history.AtSaved());   // back to what the file holds: unmodified
    history.Redo();
    history.Record(Numbered(2), kTyping);
    // MarkSaved replaces the current state with the given snapshot in place: the step from 1 to 2
    // becomes a step from 1 to 20.
    history.MarkSaved(Numbered(20));  // saving stored the model record again
    EXPECT_TRUE(history.AtSaved());
    EXPECT_EQ(history.Current(), Numbered(20));
    // Typing on after a save does not swallow the saved state.
    const StepName key{StepKind::PowerOnText, 0, "poweron"};
    history.Record(Numbered(21), key);
    // The save sealed the history, so these two keyed records merge into one step from 20 to 22,
    // and a single undo lands on the saved state.
    history.Record(Numbered(22), key);
    history.Undo();
    EXPECT_TRUE(history.AtSaved());
    history.Undo();
    EXPECT_FALSE(history.AtSaved());
    // Recording at Numbered(1) drops the branch that held 20, and the marker is gone; Numbered(0),
    // saved at Reset, no longer counts either.
    history.Record(Numbered(30), kTyping);   // the saved state was on the dropped branch
    history.Undo();
    history.Undo();
    EXPECT_FALSE(history.AtSaved());
    EXPECT_FALSE(history.CanUndo());
}

TEST(UndoHistory, ReadStepTakesItsFileNameBackAndForth)
{
    const kv::DocumentIdentity plan{"/data/plan.dat", false}, read{"new.dat", true};
    UndoHistory history;
    history.Reset(Numbered(0));
    // Data equal to the current state still make a step here, because the step moves the document
    // from the plan identity to the read one.
    EXPECT_TRUE(history.Record(Numbered(0), StepName{StepKind::Read, 0, {}}, plan, read));  // same data, other file
    history.Record(Numbered(1), kTyping);
    // A typing step carries no identity, so undoing it gives a null Identity.
    EXPECT_EQ(history.Undo().Identity, nullptr);
    const UndoHistory::Move undo = history.Undo();
    ASSERT_NE(undo.Identity, nullptr);
    EXPECT_EQ(*undo.Identity, plan);
    EXPECT_EQ(*history.Redo().Identity, read);
}

TEST(UndoHistory, BoundedByStepsAndBytes)
{
    UndoHistory history;
    history.Reset(Numbered(0));
    // 1200 unkeyed steps under the default limits.
    for (int n = 1; n <= 1200; ++n) history.Record(Numbered(n), kTyping);
    EXPECT_EQ(history.StepCount(), UndoHistory::kDefaultMaxSteps);
    EXPECT_LE(history.Bytes(), UndoHistory::kDefaultMaxBytes);
    EXPECT_FALSE(history.AtSaved());
    int undone = 0;
    const DocumentSnapshot* last = nullptr;
    while (history.CanUndo()) last = history.Undo().State, ++undone;
    EXPECT_EQ(undone, 1000);
    // The loop counts 1000 undos of 1200 steps, so the oldest 200 were dropped and the earliest
    // state left is Numbered(200).
    EXPECT_EQ(*last, Numbered(200));   // the oldest steps went first
    // The saved state was the Reset base, dropped with the oldest steps.
    EXPECT_FALSE(history.AtSaved());   // the saved state went with them

    const std::size_t oneState = Numbered(0).Bytes();
    // The byte budget holds five snapshots; the step limit of 1000 does not bind.
    UndoHistory small(1000, oneState * 5);
    small.Reset(Numbered(0));
    for (int n = 1; n <= 10; ++n) small.Record(Numbered(n), kTyping);
    // Five states are the current one plus four earlier ones, so four steps survive: Numbered(6)
    // through Numbered(10).
    EXPECT_EQ(small.StepCount(), 4u);   // five states fit the budget
    EXPECT_LE(small.Bytes(), oneState * 5);
    EXPECT_EQ(small.Current(), Numbered(10));
}

TEST(UndoHistory, ChangesAreNamedByWhatTheyTouched)
{
    const kv::DocumentState base = RandomDocument(11);
    // Each case pairs an edit with the step name DescribeChange should give for it.
    const struct {
        const char* name;
        void (*change)(kv::DocumentState&);
        StepName expected;
    } cases[] = {
        {"one channel", [](kv::DocumentState& s) { s.RadioData.Channels[2].ChName = "QQQQQ"; },
         {StepKind::ChannelTyping, 0, {}}},
        {"two channels", [](kv::DocumentState& s) {
             s.RadioData.Channels[2].ChName = "QQQQQ";
             s.RadioData.Channels[3].ChName = "QQQQQ";
         }, {StepKind::Channels, 0, {}}},
        {"dtmf memory 5", [](kv::DocumentState& s) { s.RadioData.DTMF.Memory[4].Code = "1234567890123456"; },
         {StepKind::DtmfCode, 9, "dtmf:8"}},
        {"dtmf list", [](kv::DocumentState& s) { ++s.RadioData.DTMF.Rate; }, {StepKind::Dtmf, 0, {}}},
        {"message line 3", [](kv::DocumentState& s) { s.RadioData.EmbMsg.Line[2] = "HELLO"; },
         {StepKind::EmbMsg, 3, "msg:2"}},
        {"fm preset 20", [](kv::DocumentState& s) { ++s.RadioData.FMChannels[19].Empty; }, {StepKind::FmPreset, 20, {}}},
        {"power-on text", [](kv::DocumentState& s) { s.RadioData.OptFeatures.PowerOnText = "WELCOME"; },
         {StepKind::PowerOnText, 0, "poweron"}},
        {"an option", [](kv::DocumentState& s) { ++s.RadioData.OptFeatures.KeyBeep; }, {StepKind::OptFeatures, 0, {}}},
        {"a test frequency", [](kv::DocumentState& s) { s.RadioData.TestFreqs[0].Freq1 = "40000000"; },
         {StepKind::Change, 0, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kv::DocumentState changed = base;
        c.change(changed);
        StepName expected = c.expected;
        // The one ChannelTyping case edits channel index 2 and is expected to carry number 3, set
        // here rather than in the table.
        if (expected.Kind == StepKind::ChannelTyping) expected.Number = 3;
        // Both sides are snapshots, so the name comes from comparing states, not from which edit
        // ran.
        EXPECT_EQ(kv::DescribeChange(kv::TakeSnapshot(base), kv::TakeSnapshot(changed)), expected);
    }
}

}  // namespace
