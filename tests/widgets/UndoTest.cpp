// Undo and redo in the main window as the user drives them: typing in every
// view, commands, a read from the simulated radio, the saved state.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QDir>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "document/Bands.h"
#include "document/Batch.h"
#include "document/Codecs.h"
#include "document/FmPresets.h"
#include "platform/qt/QtSerialPort.h"
#include "ui/channels/frmCommChInfo.h"
#include "ui/editors/FrmRadio.h"
#include "ui/shell/UiText.h"
#include "ui/shell/UndoController.h"
#include "ui/shell/ViewRegistry.h"
#include "ui/shell/frmMain.h"
#include "unit/LinkTestSupport.h"
#include "widgets/WidgetTestSupport.h"

// Gives googletest a printer for QString, so a failed comparison of two QStrings shows their text
// in quotes.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using kv::StepKind;
using kv::ui::frmCommChInfo;
using kv::ui::frmMain;
using kv::ui::LangQ;

namespace {

// Replies reach the engine from the event loop, as a serial line delivers them.
class QueuedPort : public kvtest::FakeSerialPort {
public:
    // Records the bytes through the base port, then hands the replies over on a later turn of the
    // event loop rather than inside Write. The loop delivers at most as many replies as are queued
    // when the callback runs, and stops at the first Deliver that returns false.
    bool Write(const kv::Bytes& bytes) override
    {
        const bool ok = FakeSerialPort::Write(bytes);
        // The callback is tied to pump_, so Qt drops it if the port is destroyed before the event
        // loop gets to it.
        QTimer::singleShot(0, &pump_, [this] {
            for (std::size_t n = incoming.size(); n > 0 && Deliver(); --n) {
            }
        });
        return ok;
    }

private:
    // Serves only as the context object of the queued delivery callbacks.
    QObject pump_;
};

// Runs the event loop until the condition holds or 5000 ms pass. It returns false on timeout, so
// an ASSERT_TRUE around it fails instead of hanging.
bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

// Members are built in declaration order and destroyed in reverse. The window w is declared last,
// so it goes before the context, timer, port and radio it was given.
struct Rig {
    explicit Rig(kv::SimRadioConfig config = {}) : radio(std::move(config))
    {
        // The context is made in the body, once every member it is handed (dir, prompt, views)
        // exists.
        ctx = kvtest::StartInstallation(dir, prompt, views, {"V200/Init", "V200/PIC", "Version.ini"});
        port.lines[1].radio = &radio;
        ctx->Habits.NoPromptDelete = 1;
    }
    // Every helper below dereferences w, so Show must be called first. The window is shown and
    // active before Start, so later key presses have a window to go to.
    frmMain& Show()
    {
        w = std::make_unique<frmMain>(*ctx, port, timer);
        kvtest::ShowActive(*w);
        w->Start();
        return *w;
    }
    // The document's radio data packed into its record bytes. The tests compare whole document
    // states through these vectors.
    std::vector<std::uint8_t> Bytes() const { return kv::PackRecord(ctx->Doc.RadioData); }
    QString UndoText() const { return w->Action(QStringLiteral("mnuEditUndo"))->text(); }
    QString RedoText() const { return w->Action(QStringLiteral("mnuEditRedo"))->text(); }
    // The menu text expected for a step: the language string menuId, with its argument filled by
    // the step's own text. The test passes 10232 when checking undo texts and 10233 when checking
    // redo texts.
    QString Named(int menuId, StepKind kind, int number = 0) const
    {
        return LangQ(ctx->Lang, menuId).arg(kv::ui::StepText(ctx->Lang, {kind, number, {}}));
    }
    // Ctrl+Z / Ctrl+Y where the keyboard focus is, as the user presses them.
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        // Waits for activation so the key reaches the focused widget. It falls back to the window
        // when nothing has focus, and processes events so the undo's view updates land before the
        // caller checks.
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
        QTest::keyClick(target, key, mods);
        QApplication::processEvents();
    }
    template <class View>
    View* Open(const char* action, const QString& name)
    {
        w->Action(QString::fromLatin1(action))->trigger();
        QMdiSubWindow* sub = w->Views().Find(name);
        return sub ? qobject_cast<View*>(sub->widget()) : nullptr;
    }
    frmCommChInfo* Table() const
    {
        QMdiSubWindow* sub = w->Views().Find(kv::ui::kChannelTableView);
        return sub ? qobject_cast<frmCommChInfo*>(sub->widget()) : nullptr;
    }
    // Finds a channel by its number, not its index. It returns nullptr when there is none, and the
    // pointer into Channels lasts only until that vector changes.
    const kv::ChInfoRec* Channel(int n) const
    {
        const auto i = kv::FindChannel(ctx->Doc.RadioData, n);
        return i ? &ctx->Doc.RadioData.Channels[static_cast<std::size_t>(*i)] : nullptr;
    }
    void TypeInTable(int row, int col, const QString& keys)
    {
        // Row is 1-based here (row - 1 on the grid). Column 3 is edited in Text2, every other
        // column in Text1.
        w->Area()->setActiveSubWindow(w->Views().Find(kv::ui::kChannelTableView));
        Table()->Grid()->setCurrentCell(row - 1, col);
        auto* box = Table()->findChild<QLineEdit*>(col == 3 ? QStringLiteral("Text2") : QStringLiteral("Text1"));
        // Being visible shows the grid opened its editor on that cell. A failed ASSERT ends only
        // this helper, not the test.
        ASSERT_TRUE(box->isVisible());
        box->setFocus();
        // Selecting all makes the keys replace the old value, and Return commits it.
        box->selectAll();
        QTest::keyClicks(box, keys);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
    }
    kv::UndoHistory& History() { return w->Undo().History(); }

    kvtest::TempDir dir;
    kvtest::ScriptedPrompt prompt;
    kv::ViewNotifier views;
    kv::SimulatedRadio radio;
    QueuedPort port;
    kv::QtOneShotTimer timer;
    std::unique_ptr<kv::AppContext> ctx;
    std::unique_ptr<frmMain> w;
};

QLineEdit* Box(QWidget* view, const QString& name) { return view->findChild<QLineEdit*>(name); }

// Types with no Return. The step checks that follow require the whole word typed to count as one
// undo step.
void TypeInto(QLineEdit* box, const QString& keys)
{
    box->setFocus();
    QTest::keyClicks(box, keys);
    QApplication::processEvents();
}

TEST(Undo, EveryViewsChangeIsOneStepUndoneAndRedoneWithTheViewsShowingIt)
{
    Rig rig;
    frmMain& w = rig.Show();
    EXPECT_FALSE(w.Action(QStringLiteral("mnuEditUndo"))->isEnabled());
    EXPECT_FALSE(w.Action(QStringLiteral("Redo"))->isEnabled());
    EXPECT_EQ(rig.UndoText(), LangQ(rig.ctx->Lang, 10230));
    // states[0] is the document as built, and each step appends the state after it. A step check
    // therefore expects UndoCount to equal states.size() before its push: after the first change,
    // one step and one entry.
    std::vector<std::vector<std::uint8_t>> states{rig.Bytes()};
    std::vector<QString> names, redoNames;
    // names[i] is the undo text after change i+1; redoNames[i] is the redo text expected once that
    // change is undone.
    auto step = [&](StepKind kind, int number = 0) {
        SCOPED_TRACE(static_cast<int>(kind));
        ASSERT_EQ(rig.History().UndoCount(), states.size()) << "one step, not one per key";
        EXPECT_EQ(rig.UndoText(), rig.Named(10232, kind, number));
        EXPECT_TRUE(w.Action(QStringLiteral("Undo"))->isEnabled());
        states.push_back(rig.Bytes());
        names.push_back(rig.UndoText());
        redoNames.push_back(rig.Named(10233, kind, number));
    };

    rig.TypeInTable(3, 1, QStringLiteral("441.125"));
    ASSERT_EQ(rig.Channel(3)->RxFreq.Str(), "44112500");
    // Kept to compare with the cell after redo.
    const QString typedCell = rig.Table()->CellText(3, 1);
    step(StepKind::ChannelTyping, 3);

    // What a view stores when it opens is a step of its own, when it changes anything.
    auto opened = [&](int titleId) {
        // Only when opening the view added a step does the count match states.size(); otherwise
        // nothing is recorded.
        if (rig.History().UndoCount() == states.size()) step(StepKind::OpenView, titleId);
    };
    QWidget* msg = rig.Open<QWidget>("mnuEmbeddedMsg", kv::ui::kEmbMsgView);
    ASSERT_NE(msg, nullptr);
    opened(12006);
    TypeInto(Box(msg, QStringLiteral("Text1_1")), QStringLiteral("HELLO"));
    step(StepKind::EmbMsg, 2);

    QWidget* dtmf = rig.Open<QWidget>("MnuDTMF", kv::ui::kDtmfView);
    ASSERT_NE(dtmf, nullptr);
    opened(12004);
    // The page at index 2 is brought to front before typing into Text2_0, since keyboard focus
    // goes only to a visible widget.
    dtmf->findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(2);
    TypeInto(Box(dtmf, QStringLiteral("Text2_0")), QStringLiteral("123"));
    step(StepKind::DtmfCode, 5);

    auto* fm = rig.Open<kv::ui::FrmRadio>("MnuRadioFre", kv::ui::kFmPresetsView);
    ASSERT_NE(fm, nullptr);
    opened(12003);
    fm->EnterCell(2);
    TypeInto(fm->Editor(), QStringLiteral("99.5"));
    QTest::keyClick(fm->Editor(), Qt::Key_Return);   // stored, the next row is edited
    QApplication::processEvents();
    // Only the prefix is checked, as the shown text may carry more than the number typed.
    const QString typedPreset = fm->CellText(2);
    ASSERT_TRUE(typedPreset.startsWith(QStringLiteral("99.5"))) << typedPreset.toStdString();
    step(StepKind::FmPreset, 2);

    QWidget* opt = rig.Open<QWidget>("mnuOptFeature", kv::ui::kOptFeaturesView);
    ASSERT_NE(opt, nullptr);
    opened(12002);
    auto* combo = opt->findChild<QComboBox*>(QStringLiteral("Combo1_1"));
    combo->setFocus();
    // Moves down unless already on the last item, then up, so the index changes. With 3 items at
    // index 2, Key_Up gives 1.
    QTest::keyClick(combo, combo->currentIndex() + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
    QApplication::processEvents();
    const int optIndex = combo->currentIndex();
    step(StepKind::OptFeatures);

    // Back, one step at a time, from wherever the focus is; every open view follows.
    const auto cell = std::make_pair(rig.Table()->CurrentRow(), rig.Table()->CurrentCol());
    // Walks back from the newest change. With no open-view steps, states has 6 entries and k runs
    // 5 down to 1. Before each press the undo text must be names[k-1]; after it the bytes must
    // equal states[k-1].
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rig.UndoText(), names[k - 1]);
        rig.Press(Qt::Key_Z);
        ASSERT_EQ(rig.Bytes(), states[k - 1]);
        EXPECT_EQ(rig.RedoText(), redoNames[k - 1]);
    }
    EXPECT_NE(combo->currentIndex(), optIndex);
    // Cell 2 shows FMChannels[1], so the view's preset cells count from 1.
    EXPECT_EQ(fm->CellText(2), QString::fromStdString(kv::FmPresetShown(rig.ctx->Services(), rig.ctx->Doc.Model,
                                                                         rig.ctx->Doc.RadioData.FMChannels[1])));
    EXPECT_NE(fm->CellText(2), typedPreset);
    EXPECT_EQ(Box(dtmf, QStringLiteral("Text2_0"))->text(), QString());
    EXPECT_EQ(Box(msg, QStringLiteral("Text1_1"))->text(), QString());
    EXPECT_EQ(rig.Table()->CellText(3, 1), QString());
    EXPECT_EQ(std::make_pair(rig.Table()->CurrentRow(), rig.Table()->CurrentCol()), cell);
    EXPECT_FALSE(w.Action(QStringLiteral("mnuEditUndo"))->isEnabled());
    // Undoing every step also clears the modified state and the window's modified mark.
    EXPECT_FALSE(w.Commands().IsModified());   // back at the document as built
    EXPECT_FALSE(w.isWindowModified());

    // And forward again with both redo keys.
    for (std::size_t k = 1; k < states.size(); ++k) {
        SCOPED_TRACE(k);
        if (k % 2) rig.Press(Qt::Key_Y);
        else rig.Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(rig.Bytes(), states[k]);
    }
    EXPECT_EQ(combo->currentIndex(), optIndex);
    EXPECT_EQ(fm->CellText(2), typedPreset);
    EXPECT_EQ(Box(dtmf, QStringLiteral("Text2_0"))->text(), QStringLiteral("123"));
    EXPECT_EQ(Box(msg, QStringLiteral("Text1_1"))->text(), QStringLiteral("HELLO"));
    EXPECT_EQ(rig.Table()->CellText(3, 1), typedCell);
    EXPECT_FALSE(w.Action(QStringLiteral("mnuEditRedo"))->isEnabled());
    EXPECT_TRUE(w.isWindowModified());
}

TEST(Undo, AValueStillBeingTypedIsStoredAsItsOwnStepBeforeTheUndo)
{
    Rig rig;
    rig.Show();
    rig.TypeInTable(1, 3, QStringLiteral("ONE"));
    const auto afterName = rig.Bytes();
    rig.w->Area()->setActiveSubWindow(rig.w->Views().Find(kv::ui::kChannelTableView));
    // Row 0 on the grid is channel 1, column 3 its name cell.
    rig.Table()->Grid()->setCurrentCell(0, 3);
    auto* box = rig.Table()->findChild<QLineEdit*>(QStringLiteral("Text2"));
    ASSERT_TRUE(box->isVisible());
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("TWO"));   // not committed yet

    rig.Press(Qt::Key_Z);   // the text box does not keep Ctrl+Z for itself

    // The pending "TWO" was stored as a step and that step undone, leaving the state after "ONE";
    // the redo below brings it back.
    EXPECT_EQ(rig.Bytes(), afterName);
    rig.Press(Qt::Key_Y);
    EXPECT_EQ(kv::StripText(rig.Channel(1)->ChName.Str()), "TWO");   // nothing typed was lost
}

TEST(Undo, CommandsAreOneStepEachAndANewDocumentStartsANewHistory)
{
    Rig rig;
    frmMain& w = rig.Show();
    const auto start = rig.Bytes();
    rig.TypeInTable(3, 1, QStringLiteral("441.125"));
    const auto typed = rig.Bytes();

    // A row command runs on the table's timer.
    w.Area()->setActiveSubWindow(w.Views().Find(kv::ui::kChannelTableView));
    // Row 3 holds channel 3, typed above.
    rig.Table()->SetCurrentRow(3);
    w.Action(QStringLiteral("MnuCHDelete"))->trigger();
    // The delete runs later on the table's timer, so the test waits for channel 3 to go. It then
    // processes events once more so the menu texts are updated before they are read. Two steps:
    // the typing and the delete.
    ASSERT_TRUE(WaitFor([&] { return rig.Channel(3) == nullptr; }));
    QApplication::processEvents();
    EXPECT_EQ(rig.UndoText(), rig.Named(10232, StepKind::RowDelete, 3));
    EXPECT_EQ(rig.History().UndoCount(), 2u);

    // An import replaces the channels in one step.
    const std::string csv = rig.dir.File("plan.csv");
    // Locations 1, 2 and 5. Channel 5 exists only after the import, so it is the wait condition.
    std::ofstream(csv) << "Location,Frequency\n1,440.000000\n2,441.000000\n5,442.500000\n";
    rig.prompt.files.push_back(csv);
    rig.prompt.answers.push_back(kv::PromptAnswer::Yes);
    w.Action(QStringLiteral("mnuFileImportCh"))->trigger();
    // A modal still active once trigger returns is closed, so it cannot hold the test.
    if (QWidget* report = QApplication::activeModalWidget()) report->close();
    ASSERT_TRUE(WaitFor([&] { return rig.Channel(5) != nullptr; }));
    QApplication::processEvents();
    EXPECT_EQ(rig.UndoText(), rig.Named(10232, StepKind::Import));
    EXPECT_EQ(rig.History().UndoCount(), 3u);

    // Three undos, newest first: the import, the delete, the typing.
    w.Undo().Undo();
    EXPECT_EQ(rig.Channel(5), nullptr);
    EXPECT_EQ(rig.Table()->CellText(5, 1), QString());
    w.Undo().Undo();
    EXPECT_EQ(rig.Bytes(), typed);
    EXPECT_NE(rig.Table()->CellText(3, 1), QString());
    w.Undo().Undo();
    EXPECT_EQ(rig.Bytes(), start);

    // Saved, changed, undone: unmodified again.
    rig.prompt.files.push_back(rig.dir.File("saved.dat"));
    w.Action(QStringLiteral("mnuFileSaveAs"))->trigger();
    ASSERT_FALSE(w.Commands().IsModified());
    // Saving adds no step, so the undone steps stay redoable.
    EXPECT_TRUE(w.Action(QStringLiteral("mnuEditRedo"))->isEnabled());   // saving is no change
    const std::size_t savedAt = rig.History().UndoCount();
    EXPECT_TRUE(rig.History().AtSaved());
    // One typed value is exactly one step past the saved point, and undoing it returns to AtSaved.
    rig.TypeInTable(1, 3, QStringLiteral("AFTER"));
    EXPECT_EQ(rig.History().UndoCount(), savedAt + 1);
    EXPECT_TRUE(w.Commands().IsModified());
    EXPECT_TRUE(w.isWindowModified());
    w.Action(QStringLiteral("Undo"))->trigger();   // the tool bar button
    EXPECT_EQ(rig.History().UndoCount(), savedAt);
    EXPECT_TRUE(rig.History().AtSaved());
    EXPECT_FALSE(w.Commands().IsModified());
    EXPECT_FALSE(w.isWindowModified());

    // Redo puts a step on the undo side, so the disabled actions after the new document show its
    // history was cleared.
    rig.Press(Qt::Key_Y);
    w.Commands().NewFileButton();
    // The new document is made on a timer, so the test waits for the timer to stop.
    ASSERT_TRUE(WaitFor([&] { return !w.Commands().NewDocTimer().isActive(); }));
    EXPECT_FALSE(w.Action(QStringLiteral("mnuEditUndo"))->isEnabled());
    EXPECT_FALSE(w.Action(QStringLiteral("mnuEditRedo"))->isEnabled());
}

TEST(Undo, EachBatchApplyIsOneStep)
{
    Rig rig;
    frmMain& w = rig.Show();
    rig.ctx->BatchItems[kv::kBatchName] = 1;
    const auto start = rig.Bytes();
    std::vector<std::vector<std::uint8_t>> applied;
    // Runs inside the dialog's event loop. It sets the range fields to 1, applies twice with two
    // names, records the bytes after each apply, then closes. trigger returns once the dialog has
    // closed.
    kvtest::WhenModal batch(QStringLiteral("FrmCHBatch"), [&](QDialog& d) {
        d.findChild<QRadioButton*>(QStringLiteral("Option1_1"))->click();
        d.findChild<QLineEdit*>(QStringLiteral("Text1_0"))->setText(QStringLiteral("1"));
        d.findChild<QLineEdit*>(QStringLiteral("Text1_1"))->setText(QStringLiteral("1"));
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("Text2_7"));
        for (const char* text : {"FLEET", "CREW"}) {
            name->setText(QString::fromLatin1(text));
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("CommandApply")), Qt::LeftButton);
            QApplication::processEvents();
            applied.push_back(rig.Bytes());
        }
        d.findChild<QPushButton*>(QStringLiteral("CommandClose"))->click();
    });
    w.Action(QStringLiteral("MnuCHBatch"))->trigger();
    ASSERT_EQ(batch.seen, 1);
    ASSERT_EQ(applied.size(), 2u);
    ASSERT_EQ(kv::StripText(rig.Channel(1)->ChName.Str()), "CREW");
    EXPECT_EQ(rig.UndoText(), rig.Named(10232, StepKind::Batch));
    // Two applies, two steps; the dialog itself adds none.
    EXPECT_EQ(rig.History().UndoCount(), 2u);

    // Each undo steps back one apply: first to the "FLEET" state, then to the start.
    rig.Press(Qt::Key_Z);
    EXPECT_EQ(rig.Bytes(), applied[0]);
    EXPECT_EQ(rig.Table()->CellText(1, 3), QStringLiteral("FLEET"));
    rig.Press(Qt::Key_Z);
    EXPECT_EQ(rig.Bytes(), start);
}

TEST(Undo, AReadFromTheRadioIsOneStepBackToTheDocumentAndFileBeforeIt)
{
    Rig rig;
    kvtest::LoadRadioPlan(*rig.ctx, rig.radio);  // a plan unlike the new document
    frmMain& w = rig.Show();
    const std::string old = rig.dir.File("old.dat");
    rig.prompt.files.push_back(old);
    // Saving first gives the document a file name, which the undo of the read must bring back.
    w.Action(QStringLiteral("mnuFileSaveAs"))->trigger();
    ASSERT_FALSE(rig.ctx->Doc.Untitled);
    rig.TypeInTable(1, 3, QStringLiteral("MINE"));
    const auto before = rig.Bytes();

    w.Action(QStringLiteral("mnuReadFromRadio"))->trigger();
    // The read reaches the engine through QueuedPort's delayed replies. Its end is seen when the
    // document's channel count becomes 7.
    ASSERT_TRUE(WaitFor([&] { return rig.ctx->Doc.RadioData.ChCount == 7; }));
    QApplication::processEvents();
    const auto read = rig.Bytes();
    EXPECT_EQ(rig.UndoText(), rig.Named(10232, StepKind::Read));
    // The typing and the read; the save added no step.
    EXPECT_EQ(rig.History().UndoCount(), 2u);

    // Undo restores the document, its file name, its titled state and the window title together.
    rig.Press(Qt::Key_Z);
    EXPECT_EQ(rig.Bytes(), before);
    EXPECT_EQ(rig.ctx->Doc.FileName, old);
    EXPECT_FALSE(rig.ctx->Doc.Untitled);
    EXPECT_EQ(rig.Table()->CellText(1, 3), QStringLiteral("MINE"));
    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("old.dat")));

    // Redo brings back the read document, which is untitled again.
    rig.Press(Qt::Key_Y);
    EXPECT_EQ(rig.Bytes(), read);
    EXPECT_TRUE(rig.ctx->Doc.Untitled);
    EXPECT_EQ(rig.Table()->CellText(1, 3), QStringLiteral("RADIO"));
}

TEST(Undo, Screenshots)
{
    const char* folder = std::getenv("KVCPS_SCREENSHOTS");
    // Runs only when the variable names a folder.
    if (!folder) GTEST_SKIP() << "set KVCPS_SCREENSHOTS to a folder to save them";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    for (const int language : {kv::kEnglish, kv::kChinese}) {
        const QString suffix = language == kv::kEnglish ? QStringLiteral("en") : QStringLiteral("zh");
        // A fresh Rig per language, so each shot starts from the document as built.
        Rig rig;
        rig.ctx->Lang.Number = language;
        rig.ctx->Lang.FileName = language == kv::kEnglish ? "english.ini" : "chinese.ini";
        frmMain& w = rig.Show();
        rig.TypeInTable(3, 1, QStringLiteral("441.125"));
        rig.TypeInTable(3, 3, QStringLiteral("TOWER"));
        // After two typed values one is undone, so both Undo and Redo carry step names in the Edit
        // menu.
        rig.Press(Qt::Key_Z);
        auto* edit = w.menuBar()->findChild<QMenu*>(QStringLiteral("mnuEdit"));
        edit->popup(w.mapToGlobal(QPoint(60, 30)));
        // Gives the popup time to show and paint before the grab.
        QTest::qWait(150);
        EXPECT_TRUE(w.grab().save(QString::fromLocal8Bit(folder) + "/undo-main-" + suffix + ".png"));
        EXPECT_TRUE(edit->grab().save(QString::fromLocal8Bit(folder) + "/undo-menu-" + suffix + ".png"));
        edit->close();
    }
}

}  // namespace
