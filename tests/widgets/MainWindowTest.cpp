// The main window driven as the user drives it: the document commands with
// their questions, the tree pane, the language switch, the view rules, and
// read, write and radio-information sessions against a simulated radio.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "document/Bands.h"
#include "document/Codecs.h"
#include "link/RadioImage.h"
#include "platform/qt/QtSerialPort.h"
#include "ui/channels/FrmCHInfoEdit.h"
#include "ui/channels/frmCommChInfo.h"
#include "ui/shell/FrmSetLanguage.h"
#include "ui/shell/QtUserPrompt.h"
#include "ui/shell/TreePane.h"
#include "ui/shell/UiText.h"
#include "ui/shell/ViewRegistry.h"
#include "ui/shell/frmMain.h"
#include "unit/LinkTestSupport.h"
#include "widgets/WidgetTestSupport.h"

// Readable QString values in failure messages.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using kv::PromptAnswer;
using kv::ui::FrmCHInfoEdit;
using kv::ui::frmCommChInfo;
using kv::ui::frmMain;
using kv::ui::LangQ;
using kvtest::ClickButton;
using kvtest::WhenModal;

namespace {

namespace fs = std::filesystem;

// Replies reach the engine from the event loop, one event per request, as a
// serial line delivers them; hold keeps them back.
class QueuedPort : public kvtest::FakeSerialPort {
public:
    // Records the bytes as the base port does, then posts a zero-delay call that delivers the
    // queued replies one at a time. The count is taken when the call runs, and the loop stops
    // early when Deliver returns false.
    bool Write(const kv::Bytes& bytes) override
    {
        const bool ok = FakeSerialPort::Write(bytes);
        // pump_ is the context object, so a call still queued when the port is destroyed is
        // dropped by Qt and never runs.
        QTimer::singleShot(0, &pump_, [this] {
            // With hold set, the replies stay in incoming and nothing delivers them, so the engine
            // waits as it would on a silent line.
            if (hold) return;
            for (std::size_t n = incoming.size(); n > 0 && Deliver(); --n) {
            }
        });
        return ok;
    }
    bool hold = false;

private:
    QObject pump_;
};

bool WaitFor(const std::function<bool()>& condition, int ms = 5000) { return QTest::qWaitFor(condition, ms); }

// Reads the whole file as bytes; a missing file gives an empty vector.
std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A temporary installation, a context as start-up builds it, a simulated
// radio on port 1 and, once Show() is called, the main window.
struct Rig {
    explicit Rig(kv::SimRadioConfig config = {}) : radio(std::move(config))
    {
        ctx = kvtest::StartInstallation(dir, prompt, views, {"V200/Init", "V200/PIC", "V200/icons", "Version.ini"});
        port.lines[1].radio = &radio;
    }

    frmMain& Show()
    {
        // The window uses the queued fake port and a real one-shot timer, so delayed steps run on
        // the event loop.
        w = std::make_unique<frmMain>(*ctx, port, timer);
        w->show();
        w->Start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // Questions raised during start-up are cleared, so each test sees only those its own
        // actions raise.
        prompt.ids.clear();
        prompt.messages.clear();
        return *w;
    }

    void Trigger(const char* name)
    {
        QAction* a = w->Action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    void Answer(std::initializer_list<PromptAnswer> answers) { prompt.answers.assign(answers); }

    // Changes the working copy only: the document counts as modified.
    void Modify()
    {
        // XOR flips the flag, so two calls restore the original value.
        ctx->Doc.RadioData.Channels[0].Scramble ^= 1;
        ASSERT_TRUE(w->Commands().IsModified());
    }
    // Changes both copies: a document unlike a new one that is not modified.
    void Mark()
    {
        ctx->Doc.RadioData.Channels[0].Scramble ^= 1;
        // CommitToTmp copies the working data to the committed copy, so the document differs from
        // a new one yet is not modified.
        kv::CommitToTmp(ctx->Doc);
    }
    // Tests expect this false again once a new document has been built.
    bool Marked() const { return ctx->Doc.RadioData.Channels[0].Scramble != 0; }
    void Title(const std::string& path)
    {
        // Only the name and the titled flag change; the data stays as it is.
        ctx->Doc.FileName = path;
        ctx->Doc.Untitled = false;
        w->ShowMainTxt();
    }

    // Some view other than the channel table, to watch the commands close it.
    QPointer<QMdiSubWindow> OpenAView() { return w->Views().ShowSingleView(kv::ui::kRadioInfoView); }
    int ViewCount() const { return static_cast<int>(w->Area()->subWindowList().size()); }
    template <class View>
    View* ViewNamed(const QString& name) const
    {
        QMdiSubWindow* sub = w->Views().Find(name);
        // Null when no view has that name or its widget is of another type.
        return sub ? qobject_cast<View*>(sub->widget()) : nullptr;
    }
    frmCommChInfo* Table() const { return ViewNamed<frmCommChInfo>(kv::ui::kChannelTableView); }
    FrmCHInfoEdit* Detail() const { return ViewNamed<FrmCHInfoEdit>(kv::ui::kChannelDetailView); }
    // The one open view is the channel table, and its grid shows the working document.
    void ExpectOnlyTheTableShowingTheDocument() const
    {
        EXPECT_EQ(ViewCount(), 1);
        const frmCommChInfo* table = Table();
        ASSERT_NE(table, nullptr);
        const kv::RadioDataRec& doc = ctx->Doc.RadioData;
        // Rows 1 to 129 are checked, row 129 holding the VFO. A row with no channel must show an
        // empty first cell.
        for (int row = 1; row <= 129; ++row) {
            SCOPED_TRACE(row);
            const auto i = kv::FindChannel(doc, row);
            if (!i) {
                EXPECT_EQ(table->CellText(row, 1), QString());
                continue;
            }
            const kv::ChInfoRec& ch = doc.Channels[static_cast<std::size_t>(*i)];
            // The record form counts 10 Hz steps; the cell shows MHz.
            EXPECT_EQ(std::llround(table->CellText(row, 1).toDouble() * 100000), std::stoll(ch.RxFreq.Str()));
            EXPECT_EQ(table->CellText(row, 3), QString::fromStdString(kv::StripText(ch.ChName.Str())));
        }
    }
    // An active NewDocTimer means a new document is scheduled but not yet built.
    bool NewDocPending() { return w->Commands().NewDocTimer().isActive(); }
    bool WaitNewDoc() { return WaitFor([this] { return !NewDocPending(); }); }

    QString TitleFile() const
    {
        // The name, without the place of the modified mark.
        QString t = w->windowTitle();
        t.remove(QStringLiteral("[*]"));
        // A title ending "...:new.dat[*]]" becomes "...:new.dat]" once [*] is removed. The text
        // after the last ':' is "new.dat]", and chopped(1) drops the bracket.
        return t.mid(t.lastIndexOf(':') + 1).chopped(1);
    }
    QString MenuTitle(const char* name) const { return w->menuBar()->findChild<QMenu*>(QString::fromLatin1(name))->title(); }
    QTreeWidgetItem* Node(const QString& key) const
    {
        QTreeWidget* tree = w->Pane()->Tree();
        // Each node keeps its key, such as N0 or N4, as UserRole data in column 0.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key) return *it;
        return nullptr;
    }
    // The status bar labels are named Panel1, Panel2 and so on.
    QString Panel(int n) const { return w->findChild<QLabel*>(QStringLiteral("Panel%1").arg(n))->text(); }

    kvtest::TempDir dir;
    kvtest::ScriptedPrompt prompt;
    kv::ViewNotifier views;
    kv::SimulatedRadio radio;
    QueuedPort port;
    kv::QtOneShotTimer timer;
    std::unique_ptr<kv::AppContext> ctx;
    std::unique_ptr<frmMain> w;
};

using Ids = std::vector<int>;

// ---- title, status bar, tree --------------------------------------------------

TEST(MainWindow, TitleAndStatusPanelsShowModelBandPortAndFileName)
{
    Rig rig;
    // Port 7 must then appear in panel 3 after text 12008.
    rig.ctx->Setup.comPort = 7;
    frmMain& w = rig.Show();
    const kv::Language& l = rig.ctx->Lang;

    // Expected layout: text 12000, the model and band in brackets, then text 12009 with the file
    // name and the modified placeholder in a second pair of brackets.
    EXPECT_EQ(w.windowTitle(), LangQ(l, 12000) + "[KV-720:420 - 490 MHz][" + LangQ(l, 12009) + ":new.dat[*]]");
    EXPECT_EQ(rig.Panel(1), QString());
    EXPECT_EQ(rig.Panel(2), "KV-720[420 - 490 MHz]");
    EXPECT_EQ(rig.Panel(3), LangQ(l, 12008) + "7");
    EXPECT_FALSE(rig.Panel(4).isEmpty());
    EXPECT_FALSE(rig.Panel(5).isEmpty());
    EXPECT_EQ(w.Pane()->Title()->text(), "KV-720");
    EXPECT_EQ(rig.Node("N0")->text(0), "KV-720");
}

TEST(MainWindow, TreeNodeTextsShowWholeAtStart)
{
    Rig rig;
    frmMain& w = rig.Show();
    QTreeWidget* tree = w.Pane()->Tree();
    const QFontMetrics metrics(tree->font());
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        SCOPED_TRACE((*it)->text(0).toStdString());
        const QRect cell = tree->visualItemRect(*it);
        // Each node must end inside the viewport and be at least as wide as its caption, so no
        // caption is cut off.
        EXPECT_LE(cell.right(), tree->viewport()->width());
        EXPECT_GE(cell.width(), metrics.horizontalAdvance((*it)->text(0)));
    }
}

TEST(MainWindow, OpenTakesTheFileWithItsModelAndClosingThenAsksNothing)
{
    Rig rig;
    frmMain& w = rig.Show();
    fs::create_directories(rig.dir.File("plans"));
    const std::string path = rig.dir.File("plans/m8.dat");
    // The copy carries another model than the one the installation starts with.
    fs::copy_file(rig.dir.File("V200/Init/KV-720M_8.dat"), path);
    rig.prompt.files = {path};

    rig.Trigger("mnuFileOpen");

    // The document is unmodified, so Open asks nothing before it loads.
    EXPECT_EQ(rig.prompt.ids, Ids{});
    EXPECT_EQ(rig.ctx->Doc.FileName, path);
    EXPECT_FALSE(rig.ctx->Doc.Untitled);
    EXPECT_FALSE(w.Commands().IsModified());
    const kv::Language& l = rig.ctx->Lang;
    EXPECT_EQ(w.windowTitle(), LangQ(l, 12000) + "[KV-720M:136 - 174 MHz][" + LangQ(l, 12009) + ":m8.dat[*]]");
    EXPECT_EQ(rig.Panel(2), "KV-720M[136 - 174 MHz]");
    EXPECT_EQ(rig.Node("N0")->text(0), "KV-720M");
    rig.ExpectOnlyTheTableShowingTheDocument();

    // Right after opening, the document counts as unmodified, so closing raises no question.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(rig.prompt.ids, Ids{});
}

TEST(MainWindow, DtmfNodeAndMenuItemOnlyWithCapabilityByte3)
{
    for (const int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        Rig rig;
        // Capability byte 3 decides whether the N4 node and the DTMF menu item exist. Each flag
        // gets its own rig because the tree is built in Show.
        rig.ctx->Capabilities[3] = static_cast<std::uint8_t>(flag);
        rig.Show();
        EXPECT_EQ(rig.Node("N4") != nullptr, flag != 0);
        EXPECT_EQ(rig.w->Action("MnuDTMF")->isVisible(), flag != 0);
        // The node order of the tree does not depend on it.
        QTreeWidgetItem* root = rig.Node("N0");
        QStringList keys;
        for (int i = 0; i < root->childCount(); ++i) keys << root->child(i)->data(0, Qt::UserRole).toString();
        EXPECT_EQ(keys, flag ? QStringList({"N1", "N2", "N3", "N4", "N6", "N7"})
                             : QStringList({"N1", "N2", "N3", "N6", "N7"}));
    }
}

// ---- views ------------------------------------------------------------------

TEST(MainWindow, ViewRegistryKeepsOneWindowPerKindAndDisablesKindsNotBuilt)
{
    Rig rig;
    // With byte 3 set, the N4 kind exists, so every kind in the table below can be checked.
    rig.ctx->Capabilities[3] = 1;
    frmMain& w = rig.Show();
    QPointer<QMdiSubWindow> table = w.Views().Find(kv::ui::kChannelTableView);
    ASSERT_FALSE(table.isNull());  // opened with the first document

    QMdiSubWindow* first = w.Views().ShowSingleView(kv::ui::kRadioInfoView);
    ASSERT_NE(first, nullptr);
    // A second request for the same kind returns the same sub-window and makes it active.
    EXPECT_EQ(w.Views().ShowSingleView(kv::ui::kRadioInfoView), first);
    EXPECT_EQ(rig.ViewCount(), 2);
    EXPECT_EQ(w.Area()->activeSubWindow(), first);
    // A kind nobody registered has nothing to show.
    EXPECT_EQ(w.Views().ShowSingleView(QStringLiteral("NoSuchView")), nullptr);

    const struct {
        const char* item;
        const char* node;
        bool enabled;
    } kinds[] = {{"mnuChannelInfo", "N1", true}, {"mnuOptFeature", "N2", true}, {"MnuRadioFre", "N3", true},
                 {"MnuDTMF", "N4", true},        {"mnuEmbeddedMsg", "N6", true}, {"MnuLocalInfo", "N7", true}};
    // Each menu item and its tree node must agree on being enabled.
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.item);
        EXPECT_EQ(w.Action(k.item)->isEnabled(), k.enabled);
        ASSERT_NE(rig.Node(k.node), nullptr);
        EXPECT_EQ(rig.Node(k.node)->isDisabled(), !k.enabled);
    }
    // Clicking the root opens nothing.
    for (const char* key : {"N0"}) emit w.Pane()->Tree()->itemClicked(rig.Node(key), 0);
    EXPECT_EQ(rig.ViewCount(), 2);
    EXPECT_EQ(rig.prompt.ids, Ids{});

    // The node and the menu item of the open table bring it to the front without cascading again:
    // windows the user placed stay where they are.
    table->move(30, 20);
    first->move(5, 40);
    // The positions are recorded after the moves, so any cascade or re-placement would show in the
    // geometry.
    const QRect tableAt = table->geometry();
    const QRect firstAt = first->geometry();
    emit w.Pane()->Tree()->itemClicked(rig.Node("N1"), 0);
    EXPECT_EQ(w.Area()->activeSubWindow(), table.data());
    // Another window is made active first, so the menu item has to bring the table back.
    w.Area()->setActiveSubWindow(first);
    rig.Trigger("mnuChannelInfo");
    EXPECT_EQ(w.Area()->activeSubWindow(), table.data());
    EXPECT_EQ(rig.ViewCount(), 2);
    EXPECT_EQ(table->geometry(), tableAt);
    EXPECT_EQ(first->geometry(), firstAt);
}

TEST(MainWindow, SplitterDragFollowsTheWidthRule)
{
    // Without a press, the move and release alone must not resize the pane.
    enum Drag { Press, NoPress };
    struct Case {
        const char* name;
        Drag drag;
        std::function<int(int width, int min, int client)> target;  // pane width the drag asks for
        bool changes;
    };
    const Case cases[] = {
        {"wider", Press, [](int w, int, int) { return w + 40; }, true},
        {"narrower", Press, [](int w, int, int) { return w - 40; }, true},
        {"at the minimum", Press, [](int, int min, int) { return min; }, true},
        {"below the minimum", Press, [](int, int min, int) { return min - 1; }, false},
        {"beyond the client area", Press, [](int, int, int client) { return client + 1; }, false},
        {"moving without a press", NoPress, [](int w, int, int) { return w + 40; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        frmMain& w = rig.Show();
        kv::ui::TreePane* pane = w.Pane();
        QWidget* bar = w.findChild<QWidget*>(QStringLiteral("CommandMove"));
        ASSERT_NE(bar, nullptr);
        const int before = pane->width();
        // 300 twips in pixels is the narrowest pane the drag may set.
        const int min = kv::ui::TwipsToPixels(pane, 300);
        // The pane may grow at most to the area plus its own current width.
        const int client = w.Area()->width() + before;
        // For example, with a pane 200 wide and the wider case, the target is 240 and x is 40, so
        // the pane is expected at 240.
        const int x = c.target(before, min, client) - before;  // relative to the splitter's left edge

        // Mouse events are sent straight to the bar widget, with x measured from the splitter's
        // left edge.
        auto send = [bar](QEvent::Type type, int at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(at, 5), bar->mapToGlobal(QPointF(at, 5)), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(bar, &e);
        };
        // The press is at x 1, inside the bar, so the drag counts from there.
        if (c.drag == Press) send(QEvent::MouseButtonPress, 1, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, x, Qt::NoButton, c.drag == Press ? Qt::LeftButton : Qt::NoButton);
        send(QEvent::MouseButtonRelease, x, Qt::LeftButton, Qt::NoButton);

        EXPECT_EQ(pane->width(), c.changes ? before + x : before);
        // After the release further moves change nothing.
        const int after = pane->width();
        // A plain move after the release, with no button held.
        send(QEvent::MouseMove, 20, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(pane->width(), after);
    }
}

TEST(MainWindow, TreePaneCloseButtonClearsTheMenuCheck)
{
    Rig rig;
    frmMain& w = rig.Show();
    QAction* treeItem = w.Action("mnuTreeView");
    ASSERT_TRUE(treeItem->isChecked());
    auto* toolbar = w.Pane()->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    ASSERT_NE(toolbar, nullptr);
    QAction* closeButton = toolbar->findChild<QAction*>(QStringLiteral("PaneClose"));
    ASSERT_NE(closeButton, nullptr);

    // The pane's own close button must also clear the check of the menu item.
    QTest::mouseClick(toolbar->widgetForAction(closeButton), Qt::LeftButton);
    EXPECT_FALSE(w.Pane()->isVisible());
    EXPECT_FALSE(treeItem->isChecked());

    // The menu item then toggles the pane and its check together.
    treeItem->trigger();
    EXPECT_TRUE(w.Pane()->isVisible());
    EXPECT_TRUE(treeItem->isChecked());
    treeItem->trigger();
    EXPECT_FALSE(w.Pane()->isVisible());
}

// ---- language ------------------------------------------------------------------

// Chooses an entry of the language dialog and confirms it.
void ChooseLanguage(Rig& rig, int entry)
{
    // WhenModal runs the callback once the named dialog is modal. The tests use entry 0 for
    // English and entry 1 for Chinese.
    WhenModal dialog(QStringLiteral("FrmSetLanguage"), [entry](QDialog& d) {
        d.findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentIndex(entry);
        ClickButton(d, "CommandOK");
    });
    rig.Trigger("mnuLanguage");
    // The dialog must have been shown exactly once.
    EXPECT_EQ(dialog.seen, 1);
}

TEST(MainWindow, LanguageChangeRecaptionsMenusTitleAndTreeAndClosesTheViews)
{
    Rig rig;
    frmMain& w = rig.Show();
    const kv::Language english = kvtest::StagedLanguage(kv::kEnglish);
    const kv::Language chinese = kvtest::StagedLanguage(kv::kChinese);
    // The two languages must differ on this text, or the recaption checks would prove nothing.
    ASSERT_NE(LangQ(english, 10000), LangQ(chinese, 10000));
    EXPECT_EQ(rig.MenuTitle("mnuFile"), LangQ(english, 10000));
    QPointer<QMdiSubWindow> view = rig.OpenAView();
    // The detail editor is opened too, to show that the change closes it as well.
    w.OpenDetailEditor();
    QPointer<frmCommChInfo> englishTable = rig.Table();
    ASSERT_NE(rig.Detail(), nullptr);

    ChooseLanguage(rig, 1);

    EXPECT_EQ(rig.ctx->Lang.Number, kv::kChinese);
    EXPECT_EQ(rig.MenuTitle("mnuFile"), LangQ(chinese, 10000));
    EXPECT_EQ(w.Action("mnuFileNew")->text(), LangQ(chinese, 10001));
    EXPECT_EQ(w.Action("NewFile")->toolTip(), LangQ(chinese, 11000));
    EXPECT_TRUE(w.windowTitle().startsWith(LangQ(chinese, 12000) + "["));
    EXPECT_EQ(rig.Node("N1")->text(0), LangQ(chinese, 12001));
    EXPECT_EQ(rig.Node("N7")->text(0), LangQ(chinese, 12007));
    // Every view closed, the detail editor too; the channel table opened again, in the new language.
    rig.ExpectOnlyTheTableShowingTheDocument();
    // The old views are deleted later on the event loop, so their pointers are polled.
    EXPECT_TRUE(WaitFor([&] { return view.isNull() && englishTable.isNull(); }));
    ASSERT_NE(rig.Table(), nullptr);
    EXPECT_EQ(rig.Table()->Grid()->horizontalHeaderItem(1)->text(), LangQ(chinese, 14002));

    // Back to English by window activation alone, as after the dialog under a window manager.
    view = rig.OpenAView();
    kv::SetLanguageNumber(rig.ctx->Lang, kv::kEnglish);
    // Another window must take the focus first, so that activating the main window sends it a
    // fresh activation.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(rig.MenuTitle("mnuFile"), LangQ(english, 10000));
    EXPECT_EQ(rig.Node("N1")->text(0), LangQ(english, 12001));
    EXPECT_TRUE(view.isNull());
    rig.ExpectOnlyTheTableShowingTheDocument();
    ASSERT_NE(rig.Table(), nullptr);
    EXPECT_EQ(rig.Table()->Grid()->horizontalHeaderItem(1)->text(), LangQ(english, 14002));
}

TEST(MainWindow, ChoosingTheLanguageInUseClosesNoView)
{
    Rig rig;
    rig.Show();
    QPointer<frmCommChInfo> table = rig.Table();
    QPointer<QMdiSubWindow> view = rig.OpenAView();
    // Entry 0 is the language already in use, so no view may close.
    ChooseLanguage(rig, 0);
    EXPECT_EQ(rig.ctx->Lang.Number, kv::kEnglish);
    EXPECT_EQ(rig.ViewCount(), 2);
    EXPECT_FALSE(view.isNull());
    EXPECT_FALSE(table.isNull());
}

// ---- New and Initialize ------------------------------------------------------------

TEST(MainWindow, NewAsksAccordingToTheDocumentAndTheAnswers)
{
    // Plain is marked but not modified, Modified has unsaved changes, and ModifiedTitled also has
    // a file name. Message 9026 ends every New that gets past the save question, while 9006 comes
    // first only for a modified document.
    enum State { Plain, Modified, ModifiedTitled };
    struct Case {
        const char* name;
        State state;
        std::vector<PromptAnswer> answers;
        std::deque<std::optional<std::string>> files;  // Save As box
        Ids ids;
        bool rebuilt;
        const char* savedAs;  // file written, under the test folder
    };
    using A = PromptAnswer;
    const Case cases[] = {
        {"unmodified, Cancel", Plain, {A::Cancel}, {}, {9026}, false, nullptr},
        {"unmodified, OK", Plain, {A::Ok}, {}, {9026}, true, nullptr},
        {"modified, No then OK", Modified, {A::No, A::Ok}, {}, {9006, 9026}, true, nullptr},
        {"modified, Cancel then OK", Modified, {A::Cancel, A::Ok}, {}, {9006, 9026}, true, nullptr},
        {"modified, No then Cancel", Modified, {A::No, A::Cancel}, {}, {9006, 9026}, false, nullptr},
        {"untitled, Yes, Save As cancelled", Modified, {A::Yes}, {std::nullopt}, {9006}, false, nullptr},
        {"untitled, Yes, saved as", Modified, {A::Yes, A::Ok}, {"saved.dat"}, {9006, 9026}, true, "saved.dat"},
        {"titled, Yes", ModifiedTitled, {A::Yes, A::Ok}, {}, {9006, 9026}, true, "titled.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        frmMain& w = rig.Show();
        // Mark first, so that a rebuilt document shows as Marked false.
        rig.Mark();
        // The title is set before Modify so the document is modified under that name.
        if (c.state == ModifiedTitled) rig.Title(rig.dir.File("titled.dat"));
        if (c.state != Plain) rig.Modify();
        const kv::RadioDataRec before = rig.ctx->Doc.RadioData;
        const QString titleBefore = w.windowTitle();
        QPointer<QMdiSubWindow> view = rig.OpenAView();
        rig.prompt.answers.assign(c.answers.begin(), c.answers.end());
        // A nullopt entry stands for a cancelled Save As box; names are made full paths under the
        // test folder.
        for (const auto& f : c.files) rig.prompt.files.push_back(f ? std::optional(rig.dir.File(*f)) : std::nullopt);

        rig.Trigger("mnuFileNew");

        EXPECT_EQ(rig.prompt.ids, c.ids);
        EXPECT_EQ(rig.prompt.fileRequests.size(), c.files.size());
        for (const auto& r : rig.prompt.fileRequests) EXPECT_TRUE(r.save);
        if (c.savedAs) {
            ASSERT_TRUE(fs::exists(rig.dir.File(c.savedAs)));
            kv::RadioDataRec saved;
            const auto bytes = ReadBytes(rig.dir.File(c.savedAs));
            // The saved file is unpacked to show that it holds the modified data, not a new
            // document.
            kv::UnpackRecord(bytes.data(), bytes.size(), saved);
            EXPECT_EQ(saved.Channels[0].Scramble, before.Channels[0].Scramble);
        } else {
            EXPECT_FALSE(fs::exists(rig.dir.File("saved.dat")));
            EXPECT_FALSE(fs::exists(rig.dir.File("titled.dat")));
        }
        if (c.rebuilt) {
            EXPECT_EQ(rig.ViewCount(), 0);  // at once; the document and its table follow on the timer
            EXPECT_TRUE(rig.NewDocPending());
            EXPECT_TRUE(rig.WaitNewDoc());
            rig.ExpectOnlyTheTableShowingTheDocument();
            EXPECT_FALSE(rig.Marked());
            EXPECT_FALSE(w.Commands().IsModified());
            EXPECT_TRUE(rig.ctx->Doc.Untitled);
            EXPECT_EQ(rig.TitleFile(), "new.dat");
        } else {
            // When New is abandoned, nothing is scheduled and the document, title and views stay
            // as they were.
            EXPECT_FALSE(rig.NewDocPending());
            EXPECT_TRUE(rig.ctx->Doc.RadioData == before);
            EXPECT_EQ(w.windowTitle(), titleBefore);
            EXPECT_FALSE(view.isNull());
            EXPECT_EQ(rig.ViewCount(), 2);  // the table and that view
        }
        // No case leaves the initialize flag set afterwards.
        EXPECT_FALSE(rig.ctx->Doc.InitializeFlag);
    }
}

TEST(MainWindow, InitCancelledThenToolBarNewBuildsAnOrdinaryDocument)
{
    constexpr int kOrdinary = 2;     // channel 1 and the VFO of the model's Init file
    constexpr int kInitialized = 7;  // all its channels
    Rig rig;
    frmMain& w = rig.Show();
    // The first document built at start has the ordinary channel count.
    ASSERT_EQ(rig.ctx->Doc.RadioData.ChCount, kOrdinary);

    rig.Answer({PromptAnswer::Cancel});
    // Init asks 9026. Cancel leaves no document scheduled.
    rig.Trigger("MnuInit");
    EXPECT_EQ(rig.prompt.ids, Ids{9026});
    EXPECT_FALSE(rig.NewDocPending());

    // The tool bar New on an unmodified document asks nothing, which is why only two 9026 entries
    // appear at the end.
    rig.Trigger("NewFile");
    EXPECT_TRUE(rig.WaitNewDoc());
    EXPECT_EQ(rig.ctx->Doc.RadioData.ChCount, kOrdinary);

    rig.Answer({PromptAnswer::Ok});
    // Init answered OK builds the document with all the channels.
    rig.Trigger("MnuInit");
    EXPECT_TRUE(rig.WaitNewDoc());
    EXPECT_EQ(rig.ctx->Doc.RadioData.ChCount, kInitialized);
    rig.ExpectOnlyTheTableShowingTheDocument();
    EXPECT_FALSE(rig.ctx->Doc.InitializeFlag);
    EXPECT_FALSE(w.Commands().IsModified());
    EXPECT_EQ(rig.prompt.ids, (Ids{9026, 9026}));
}

// The tool bar New never shows a file box here, as the document is titled. With Yes, a save that
// fails because its folder is missing adds 9002 and keeps the document.
TEST(MainWindow, ToolBarNewAsksBeforeAModifiedDocumentIsReplaced)
{
    using A = PromptAnswer;
    const struct {
        const char* name;
        bool modified;
        std::vector<A> answers;
        const char* title;
        Ids ids;
        bool replaced, saved;
    } cases[] = {
        {"not modified", false, {}, "kept.dat", {}, true, false},
        {"Cancel keeps it", true, {A::Cancel}, "kept.dat", {9006}, false, false},
        {"No discards it", true, {A::No}, "kept.dat", {9006}, true, false},
        {"Yes saves it first", true, {A::Yes}, "kept.dat", {9006}, true, true},
        {"Yes, the save fails", true, {A::Yes}, "gone/kept.dat", {9006, 9002}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        frmMain& w = rig.Show();
        rig.Mark();
        // The saved flag of each case is tested against kept.dat, which exists only after a
        // successful save.
        rig.Title(rig.dir.File(c.title));
        if (c.modified) rig.Modify();
        rig.OpenAView();
        rig.prompt.answers.assign(c.answers.begin(), c.answers.end());

        rig.Trigger("NewFile");
        EXPECT_EQ(rig.prompt.ids, c.ids);
        EXPECT_TRUE(rig.prompt.fileRequests.empty());
        EXPECT_EQ(fs::exists(rig.dir.File("kept.dat")), c.saved);
        if (!c.replaced) {
            EXPECT_FALSE(rig.NewDocPending());
            EXPECT_EQ(rig.ViewCount(), 2);
            EXPECT_TRUE(w.Commands().IsModified());
            EXPECT_EQ(rig.TitleFile(), "kept.dat");
            EXPECT_EQ(rig.ctx->Doc.FileName, rig.dir.File(c.title));
            continue;
        }
        EXPECT_EQ(rig.ViewCount(), 0);
        EXPECT_TRUE(rig.WaitNewDoc());
        rig.ExpectOnlyTheTableShowingTheDocument();
        EXPECT_FALSE(rig.Marked());
        EXPECT_FALSE(w.Commands().IsModified());
        EXPECT_EQ(rig.TitleFile(), "new.dat");
    }
}

// ---- Save and Save As ---------------------------------------------------------------

TEST(MainWindow, SaveOfAnUntitledDocumentGoesStraightToTheSaveAsBox)
{
    Rig rig;
    frmMain& w = rig.Show();
    // The document starts untitled, so Save must go straight to the box without asking 9007.
    rig.Modify();
    rig.prompt.files = {rig.dir.File("plan.dat")};

    rig.Trigger("mnuFileSave");

    EXPECT_EQ(rig.prompt.ids, Ids{});
    ASSERT_EQ(rig.prompt.fileRequests.size(), 1u);
    EXPECT_TRUE(rig.prompt.fileRequests[0].save);
    // The box opens on the untitled name new.dat.
    EXPECT_EQ(rig.prompt.fileRequests[0].initialPath, "new.dat");
    // The file holds exactly the packed record of the document.
    EXPECT_EQ(ReadBytes(rig.dir.File("plan.dat")), kv::PackRecord(rig.ctx->Doc.RadioData));
    EXPECT_FALSE(rig.ctx->Doc.Untitled);
    EXPECT_FALSE(w.Commands().IsModified());
    EXPECT_EQ(rig.TitleFile(), "plan.dat");

    EXPECT_TRUE(w.close());
    EXPECT_EQ(rig.prompt.ids, Ids{});
}

TEST(MainWindow, SaveAsNamesTheFileWithTheDataExtension)
{
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {{"plan", "plan.dat"}, {"plan.dat", "plan.dat"}, {"PLAN.DAT", "PLAN.DAT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        Rig rig;
        rig.Show();
        rig.prompt.files = {rig.dir.File(c.chosen)};
        rig.Trigger("mnuFileSaveAs");
        EXPECT_TRUE(fs::exists(rig.dir.File(c.written)));
        EXPECT_EQ(rig.ctx->Doc.FileName, rig.dir.File(c.written));
        EXPECT_EQ(rig.TitleFile(), c.written);
        EXPECT_EQ(rig.prompt.ids, Ids{});  // nothing there to replace
    }
}

// The box asks about the name typed; the extension added after it makes
// another file, which is asked about in the program's language.
TEST(MainWindow, SaveAsAsksBeforeReplacingTheFileWithTheAddedExtension)
{
    for (const int language : {kv::kEnglish, kv::kChinese}) {
        for (const PromptAnswer answer : {PromptAnswer::Ok, PromptAnswer::Cancel}) {
            const bool ok = answer == PromptAnswer::Ok;
            SCOPED_TRACE(std::to_string(language) + (ok ? " OK" : " Cancel"));
            Rig rig;
            frmMain& w = rig.Show();
            kv::SetLanguageNumber(rig.ctx->Lang, language);
            rig.Modify();
            // An existing plan.dat holding 3 bytes, which the added extension would replace.
            rig.dir.Write("plan.dat", "OLD");
            rig.prompt.files = {rig.dir.File("plan")};
            rig.Answer({answer});

            // mnuFileSaveAs_Click returns true only when the file was written.
            EXPECT_EQ(w.Commands().mnuFileSaveAs_Click(), ok);

            ASSERT_EQ(rig.prompt.ids, Ids{9007});
            EXPECT_EQ(rig.prompt.messages[0].text, "\"plan.dat\"" + kv::LangText(rig.ctx->Lang, 9007));
            EXPECT_FALSE(kv::LangText(rig.ctx->Lang, 9007).empty());
            // OK replaces the file with the 10860 bytes this save writes; Cancel leaves the 3
            // bytes of OLD.
            EXPECT_EQ(rig.dir.Read("plan.dat").size(), ok ? 10860u : 3u);
            EXPECT_EQ(rig.ctx->Doc.FileName, ok ? rig.dir.File("plan.dat") : "new.dat");
            // The document stays modified exactly when the save was cancelled.
            EXPECT_NE(w.Commands().IsModified(), ok);
            // The bare name the user typed never becomes a file.
            EXPECT_FALSE(fs::exists(rig.dir.File("plan")));
        }
    }
}

// ---- Hand-over to another program version -------------------------------------------

class RecordingProcess : public kv::ProcessControl {
public:
    // Records the programs that would be started and counts the exits, without launching or
    // leaving anything.
    bool StartProgram(const std::string& program, const std::vector<std::string>&) override
    {
        started.push_back(program);
        return true;
    }
    // Counts instead of exiting, so the test process goes on.
    void ExitNow() override { ++exits; }
    std::vector<std::string> started;
    int exits = 0;
};

TEST(MainWindow, HandOverToAnotherVersionAsksAboutTheModifiedDocumentAndLeavesAsAnExitDoes)
{
    using A = PromptAnswer;
    const struct {
        const char* name;
        std::vector<A> answers;  // after the read confirmation and Yes to the version question
        std::deque<std::optional<std::string>> files;
        Ids ids;
        bool left, saved;
    } cases[] = {
        {"Cancel stays", {A::Cancel}, {}, {9004, 9062, 9006}, false, false},
        {"No leaves", {A::No}, {}, {9004, 9062, 9006}, true, false},
        {"Yes saves, then leaves", {A::Yes}, {"saved.dat"}, {9004, 9062, 9006}, true, true},
        {"Yes, Save As cancelled, stays", {A::Yes}, {std::nullopt}, {9004, 9062, 9006}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kv::SimRadioConfig config;
        // This firmware is listed below against V210, so the read offers the hand-over to that
        // version.
        config.Firmware = "0600";
        Rig rig(config);
        frmMain& w = rig.Show();
        rig.ctx->Versions.Firm.push_back({"V210", "0600"});
        RecordingProcess process;
        rig.ctx->Process = &process;
        // These four bytes are what Setting.ini must hold when the program leaves.
        rig.ctx->Capabilities = {0, 0, 0, 1};
        rig.Modify();
        // 9004 is answered OK and 9062 Yes, and each case's answer then goes to 9006 about the
        // modified document.
        std::vector<A> answers{A::Ok, A::Yes};
        answers.insert(answers.end(), c.answers.begin(), c.answers.end());
        rig.prompt.answers.assign(answers.begin(), answers.end());
        for (const auto& f : c.files) rig.prompt.files.push_back(f ? std::optional(rig.dir.File(*f)) : std::nullopt);

        rig.Trigger("mnuReadFromRadio");

        EXPECT_EQ(rig.prompt.ids, c.ids);
        // Leaving starts the kvcps program in the V210 folder of the installation.
        EXPECT_EQ(process.started, c.left ? std::vector<std::string>{rig.dir.File("V210/kvcps")}
                                          : std::vector<std::string>{});
        EXPECT_EQ(process.exits, c.left ? 1 : 0);
        EXPECT_EQ(fs::exists(rig.dir.File("saved.dat")), c.saved);
        // Setting.ini is written only when the program leaves, and holds the four capability
        // bytes.
        EXPECT_EQ(rig.dir.Read("V200/Setting.ini"), c.left ? std::string("\0\0\0\1", 4) : std::string());
        // Only a save clears the modified state.
        EXPECT_EQ(w.Commands().IsModified(), !c.saved);
    }
}

// Open already asked about the document: the hand-over for the file asks no second time.
TEST(MainWindow, HandOverFromOpenAsksAboutTheDocumentOnce)
{
    Rig rig;
    rig.Show();
    rig.ctx->Versions.Firm.push_back({"V300", "V300"});
    RecordingProcess process;
    rig.ctx->Process = &process;
    rig.Modify();
    // A file of 4 plus 10856 bytes that begins with V300, the version this test adds to the list.
    std::string other = "V300" + std::string(10856, '\0');
    rig.dir.Write("other.dat", other);
    rig.prompt.files = {rig.dir.File("other.dat")};
    rig.Answer({PromptAnswer::No, PromptAnswer::Yes});

    rig.Trigger("mnuFileOpen");

    // Open's own question, 9006, is answered No and the version question 9062 Yes. Nothing asks
    // 9006 a second time, and the chosen file stays as it was.
    EXPECT_EQ(rig.prompt.ids, (Ids{9006, 9062}));
    EXPECT_EQ(process.started, std::vector<std::string>{rig.dir.File("V300/kvcps")});
    EXPECT_EQ(rig.dir.Read("other.dat"), other);
}

TEST(MainWindow, SaveOfATitledDocumentAsksWithTheQuotedFileNameFirst)
{
    for (const PromptAnswer answer : {PromptAnswer::Ok, PromptAnswer::Cancel}) {
        const bool ok = answer == PromptAnswer::Ok;
        SCOPED_TRACE(ok);
        Rig rig;
        frmMain& w = rig.Show();
        rig.Title(rig.dir.File("plan.dat"));
        rig.Modify();
        rig.Answer({answer});

        rig.Trigger("mnuFileSave");

        EXPECT_EQ(rig.prompt.ids, Ids{9007});
        ASSERT_EQ(rig.prompt.messages.size(), 1u);
        EXPECT_EQ(rig.prompt.messages[0].text, "\"plan.dat\"" + kv::LangText(rig.ctx->Lang, 9007));
        // Message 9007 carries the quoted name and offers OK and Cancel.
        EXPECT_EQ(rig.prompt.messages[0].buttons, kv::PromptButtons::OkCancel);
        EXPECT_TRUE(rig.prompt.fileRequests.empty());
        // The file is written only on OK, and only then does the modified state clear.
        EXPECT_EQ(fs::exists(rig.dir.File("plan.dat")), ok);
        EXPECT_EQ(w.Commands().IsModified(), !ok);
    }
}

// ---- Open ---------------------------------------------------------------------------

TEST(MainWindow, OpenThatEndsBeforeLoadingChangesNothing)
{
    using A = PromptAnswer;
    const struct {
        const char* name;
        bool modified;
        std::vector<PromptAnswer> answers;
        std::deque<std::optional<std::string>> files;
        Ids ids;
        // Save As and Open boxes are told apart by the save flag of each request.
        std::vector<bool> saveBoxes;  // the file boxes shown: Save As (true) or Open
    } cases[] = {
        {"Cancel at the save question", true, {A::Cancel}, {}, {9006}, {}},
        {"Yes, then the Save As box cancelled", true, {A::Yes}, {std::nullopt}, {9006}, {true}},
        {"the Open box cancelled", false, {}, {std::nullopt}, {}, {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        frmMain& w = rig.Show();
        // A loadable file is ready, so any load that happened would show in the checks.
        fs::copy_file(rig.dir.File("V200/Init/KV-720M_8.dat"), rig.dir.File("other.dat"));
        if (c.modified) rig.Modify();
        const kv::RadioDataRec before = rig.ctx->Doc.RadioData;
        const QString title = w.windowTitle();
        QPointer<QMdiSubWindow> view = rig.OpenAView();
        rig.prompt.answers.assign(c.answers.begin(), c.answers.end());
        rig.prompt.files = c.files;
        rig.prompt.files.push_back(rig.dir.File("other.dat"));  // never asked for

        rig.Trigger("mnuFileOpen");

        EXPECT_EQ(rig.prompt.ids, c.ids);
        std::vector<bool> boxes;
        for (const auto& r : rig.prompt.fileRequests) boxes.push_back(r.save);
        EXPECT_EQ(boxes, c.saveBoxes);
        EXPECT_TRUE(rig.ctx->Doc.RadioData == before);
        EXPECT_EQ(rig.ctx->Doc.FileName, "new.dat");
        EXPECT_EQ(w.windowTitle(), title);
        EXPECT_FALSE(view.isNull());
        EXPECT_EQ(rig.ViewCount(), 2);  // the table and that view
    }
}

// Yes to 9006 on an untitled document leads to the Save As box first and the Open box after it,
// and the two queued names are used in that order.
TEST(MainWindow, OpenSavesAnUntitledModifiedDocumentThroughTheSaveAsBoxFirst)
{
    Rig rig;
    frmMain& w = rig.Show();
    fs::copy_file(rig.dir.File("V200/Init/KV-720M_8.dat"), rig.dir.File("other.dat"));
    rig.Modify();
    const auto modified = kv::PackRecord(rig.ctx->Doc.RadioData);
    rig.Answer({PromptAnswer::Yes});
    rig.prompt.files = {rig.dir.File("mine.dat"), rig.dir.File("other.dat")};

    rig.Trigger("mnuFileOpen");

    EXPECT_EQ(rig.prompt.ids, Ids{9006});
    ASSERT_EQ(rig.prompt.fileRequests.size(), 2u);
    EXPECT_TRUE(rig.prompt.fileRequests[0].save);
    EXPECT_FALSE(rig.prompt.fileRequests[1].save);
    EXPECT_EQ(ReadBytes(rig.dir.File("mine.dat")), modified);
    // The loaded file brings its own model code.
    EXPECT_EQ(rig.ctx->Doc.Model.ModelCode, "RV450");
    EXPECT_EQ(rig.TitleFile(), "other.dat");
    EXPECT_FALSE(w.Commands().IsModified());
}

TEST(MainWindow, RefusedLoadKeepsThePreviousDocumentItsNameAndItsTable)
{
    Rig rig;
    frmMain& w = rig.Show();
    // A 4-byte file that the load refuses with message 9065.
    rig.dir.Write("bad.dat", "ABCD");
    rig.Title(rig.dir.File("plan.dat"));
    rig.Modify();
    const kv::RadioDataRec before = rig.ctx->Doc.RadioData;
    const QString title = w.windowTitle();
    QPointer<QMdiSubWindow> view = rig.OpenAView();
    rig.Answer({PromptAnswer::No});
    rig.prompt.files = {rig.dir.File("bad.dat")};

    rig.Trigger("mnuFileOpen");

    // No is answered to 9006 so the load is tried; the refusal then keeps the earlier data, its
    // name and its modified state.
    EXPECT_EQ(rig.prompt.ids, (Ids{9006, 9065}));
    EXPECT_TRUE(rig.ctx->Doc.RadioData == before);
    EXPECT_TRUE(w.Commands().IsModified());
    EXPECT_EQ(rig.ctx->Doc.FileName, rig.dir.File("plan.dat"));
    EXPECT_FALSE(rig.ctx->Doc.Untitled);
    EXPECT_EQ(w.windowTitle(), title);
    // The extra view still closes, and the channel table is opened again for the kept document.
    EXPECT_TRUE(WaitFor([&] { return view.isNull(); }));
    rig.ExpectOnlyTheTableShowingTheDocument();

    // Saving now writes the document to its own file, never over the refused one.
    rig.Answer({PromptAnswer::Ok});
    rig.Trigger("mnuFileSave");
    EXPECT_EQ(ReadBytes(rig.dir.File("bad.dat")), (std::vector<std::uint8_t>{'A', 'B', 'C', 'D'}));
    EXPECT_EQ(ReadBytes(rig.dir.File("plan.dat")), kv::PackRecord(before));
}

// ---- closing ---------------------------------------------------------------------

TEST(MainWindow, ClosingAModifiedDocumentAsksToSave)
{
    using A = PromptAnswer;
    struct Case {
        const char* name;
        bool titled;
        std::vector<PromptAnswer> answers;
        std::deque<std::optional<std::string>> files;
        Ids ids;
        bool closes;
        bool saves;
    };
    const Case cases[] = {
        {"No", false, {A::No}, {}, {9006}, true, false},
        {"Cancel", false, {A::Cancel}, {}, {9006}, false, false},
        {"Yes, saved as", false, {A::Yes}, {"plan.dat"}, {9006}, true, true},
        {"Yes, Save As cancelled", false, {A::Yes}, {std::nullopt}, {9006}, false, false},
        {"Yes, titled, OK", true, {A::Yes, A::Ok}, {}, {9006, 9007}, true, true},
        {"Yes, titled, Cancel", true, {A::Yes, A::Cancel}, {}, {9006, 9007}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        frmMain& w = rig.Show();
        if (c.titled) rig.Title(rig.dir.File("plan.dat"));
        rig.Modify();
        // The capability bytes that a completed close writes to Setting.ini.
        rig.ctx->Capabilities = {0, 1, 0, 1};
        QPointer<QMdiSubWindow> view = rig.OpenAView();
        // The settings store is emptied first, so a stored MainWidth proves the window wrote its
        // settings itself.
        QSettings store(QStringLiteral("kvcps"), QStringLiteral("kvcps"));
        store.clear();
        store.sync();
        rig.prompt.answers.assign(c.answers.begin(), c.answers.end());
        for (const auto& f : c.files) rig.prompt.files.push_back(f ? std::optional(rig.dir.File(*f)) : std::nullopt);

        EXPECT_EQ(w.close(), c.closes);

        EXPECT_EQ(rig.prompt.ids, c.ids);
        EXPECT_EQ(w.isVisible(), !c.closes);
        EXPECT_EQ(rig.ViewCount(), 0);  // the views close first, also when the close is cancelled
        EXPECT_EQ(fs::exists(rig.dir.File("plan.dat")), c.saves);
        const std::string setting = rig.dir.File("V200/Setting.ini");
        if (c.closes) {
            // Only a completed close writes the four capability bytes; a cancelled close leaves no
            // Setting.ini.
            EXPECT_EQ(ReadBytes(setting), (std::vector<std::uint8_t>{0, 1, 0, 1}));
        } else {
            EXPECT_FALSE(fs::exists(setting));
        }
        store.sync();
        EXPECT_TRUE(store.contains(QStringLiteral("Settings/MainWidth")));  // stored before the question
    }
}

// ---- radio sessions ------------------------------------------------------------------

// A radio holding all seven channels of the model's Init file, the first named "RADIO".
void LoadRadioPlan(Rig& rig) { kvtest::LoadRadioPlan(*rig.ctx, rig.radio); }

TEST(MainWindow, ReadFromRadioReplacesTheDocumentAfterTheDelay)
{
    kv::SimRadioConfig config;
    config.Capabilities = 0x01;  // the DTMF capability
    Rig rig(config);
    LoadRadioPlan(rig);
    frmMain& w = rig.Show();
    rig.Title(rig.dir.File("old.dat"));
    rig.OpenAView();
    ASSERT_EQ(rig.Node("N4"), nullptr);
    int viewsAtMessage = -1;
    int channelsAtMessage = -1;
    // The hook records the number of views and channels when message 9009 shows. The views are
    // already closed then, and the document still holds its two channels.
    rig.prompt.onShow = [&](const kv::PromptMessage& m) {
        if (m.textId != 9009) return;
        viewsAtMessage = rig.ViewCount();
        channelsAtMessage = rig.ctx->Doc.RadioData.ChCount;
    };

    rig.Trigger("mnuReadFromRadio");  // returns when the modal progress window has closed

    EXPECT_EQ(rig.prompt.ids, (Ids{9004, 9009}));
    EXPECT_EQ(viewsAtMessage, 0);
    EXPECT_EQ(channelsAtMessage, 2);
    EXPECT_FALSE(w.Engine().Active());
    EXPECT_FALSE(rig.port.open);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(rig.radio.BlocksServed(), 1 + 304);  // the password block, then the memory
    EXPECT_EQ(rig.radio.LastRequestText(), "END");

    // The new data arrives after the completion delay, with all seven channels and the first named
    // RADIO.
    ASSERT_TRUE(WaitFor([&] { return rig.ctx->Doc.RadioData.ChCount == 7; }));
    EXPECT_EQ(kv::StripText(rig.ctx->Doc.RadioData.Channels[0].ChName.Str()), "RADIO");
    // Data read from the radio is untitled, under the name new.dat.
    EXPECT_TRUE(rig.ctx->Doc.Untitled);
    EXPECT_EQ(rig.ctx->Doc.FileName, "new.dat");
    EXPECT_EQ(rig.TitleFile(), "new.dat");
    // The radio's DTMF capability brings the N4 node and the menu item in.
    EXPECT_NE(rig.Node("N4"), nullptr);
    EXPECT_TRUE(w.Action("MnuDTMF")->isVisible());
    rig.ExpectOnlyTheTableShowingTheDocument();
}

TEST(MainWindow, ReadCancelledAtTheQuestionStartsNothing)
{
    Rig rig;
    frmMain& w = rig.Show();
    rig.Answer({PromptAnswer::Cancel});
    rig.Trigger("mnuReadFromRadio");
    EXPECT_EQ(rig.prompt.ids, Ids{9004});
    // Cancel at 9004 sends no request and never opens the port.
    EXPECT_TRUE(rig.radio.Requests().empty());
    EXPECT_FALSE(rig.port.open);
    EXPECT_FALSE(w.Engine().Active());
}

TEST(MainWindow, ProgressCancelEndsTheReadAsAFailure)
{
    Rig rig;
    LoadRadioPlan(rig);
    frmMain& w = rig.Show();
    rig.Title(rig.dir.File("old.dat"));
    QPointer<QMdiSubWindow> view = rig.OpenAView();
    const kv::RadioDataRec before = rig.ctx->Doc.RadioData;
    // The radio stops answering in the middle of the read, so the user is the one who ends it.
    rig.port.tamper = [&](const kv::Bytes&, std::vector<kv::Bytes>&) {
        // Once the radio has served the request R 0800, hold stops any further reply.
        if (rig.radio.LastRequestText() == "R 0800") rig.port.hold = true;
    };
    // The third argument is the condition: Cancel is clicked only after the replies have stopped.
    WhenModal progress(
        QStringLiteral("FrmProgress"), [](QDialog& d) { ClickButton(d, "CommandCancel"); },
        [&] { return rig.port.hold; });

    rig.Trigger("mnuReadFromRadio");

    EXPECT_EQ(progress.seen, 1);
    EXPECT_EQ(rig.prompt.ids, Ids{9004});
    EXPECT_FALSE(w.Engine().Active());
    EXPECT_FALSE(rig.port.open);
    // Ending the read sends the end frame last and closes the port.
    EXPECT_EQ(rig.port.written.back(), kv::EndFrame());
    QTest::qWait(700);  // longer than the completion delay of a good read
    // The read counts as failed, so the document, its title and the extra view stay.
    EXPECT_TRUE(rig.ctx->Doc.RadioData == before);
    EXPECT_EQ(rig.TitleFile(), "old.dat");
    EXPECT_FALSE(view.isNull());
}

TEST(MainWindow, ReadAsksForThePasswordTheRadioHolds)
{
    kv::SimRadioConfig config;
    // The radio holds a password, so the read must ask for it in FrmPassWord.
    config.Password = "1234";
    Rig rig(config);
    rig.Show();
    WhenModal password(QStringLiteral("FrmPassWord"), [](QDialog& d) {
        auto* text = d.findChild<QLineEdit*>(QStringLiteral("Text1"));
        text->clear();
        QTest::keyClicks(text, QStringLiteral("1234"));
        ClickButton(d, "CommandOK");
    });

    rig.Trigger("mnuReadFromRadio");

    EXPECT_EQ(password.seen, 1);
    // The typed password is kept in the link settings.
    EXPECT_EQ(rig.ctx->Link.Password, "1234");
    EXPECT_EQ(rig.prompt.ids, (Ids{9004, 9009}));
    EXPECT_EQ(rig.radio.BlocksServed(), 1 + 304);
}

TEST(MainWindow, WriteToRadioSendsTheDocument)
{
    Rig rig;
    frmMain& w = rig.Show();
    rig.Modify();
    QPointer<QMdiSubWindow> view = rig.OpenAView();
    // The expected image is made from a copy, so the test's own conversion leaves the document
    // alone.
    kv::DocumentState copy = rig.ctx->Doc;
    kv::RadioImage expected;
    kv::PrepareImage(expected);
    kv::DocumentToImage(copy, expected);

    rig.Trigger("mnuWriteToRadio");
    EXPECT_TRUE(rig.prompt.ids.empty());  // the question follows the short commit delay
    ASSERT_TRUE(WaitFor([&] { return rig.prompt.ids.size() == 2; }));

    EXPECT_EQ(rig.prompt.ids, (Ids{9005, 9010}));
    EXPECT_FALSE(w.Engine().Active());
    // The radio's memory must equal the first 0x12E0 bytes of the image made from the document.
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 0x12E0, rig.radio.Memory().begin()));
    EXPECT_FALSE(view.isNull());
    EXPECT_TRUE(w.Commands().IsModified());  // a write stores nothing into a file
}

TEST(MainWindow, RadioInformationShowsTheLatestReadInOneView)
{
    Rig rig;
    frmMain& w = rig.Show();
    auto viewOf = [&]() -> QWidget* {
        QMdiSubWindow* sub = w.Views().Find(kv::ui::kRadioInfoView);
        return sub ? sub->widget() : nullptr;
    };
    auto text = [&](const char* name) { return viewOf()->findChild<QLineEdit*>(QString::fromLatin1(name))->text(); };

    rig.Trigger("MnuLocalInfo");
    ASSERT_TRUE(WaitFor([&] { return viewOf() != nullptr; }));
    EXPECT_EQ(rig.prompt.ids, Ids{});
    // The view's fields show what the simulated radio holds, and the request leaves the document
    // unmodified.
    EXPECT_EQ(text("Text1_1"), "RV450M-0012345");
    EXPECT_EQ(text("Text1_11"), "Li Wei");
    EXPECT_EQ(viewOf()->findChild<QPlainTextEdit*>(QStringLiteral("Text1_4"))->toPlainText(), "Speaker replaced");
    EXPECT_EQ(viewOf()->findChild<QComboBox*>(QStringLiteral("Combo1_0"))->currentText(), "KV-720");
    EXPECT_EQ(viewOf()->findChild<QComboBox*>(QStringLiteral("Combo1_1"))->currentText(), "420 - 490 MHz");
    EXPECT_FALSE(w.Commands().IsModified());

    // The second request closes the first view; the new one shows the new answer.
    QPointer<QWidget> first = viewOf();
    const std::string serial = "SN-2";
    std::copy(serial.begin(), serial.end() + 1, rig.radio.Memory().begin() + 0x1430);
    // Clicking N7 asks the radio again; it now reports serial SN-2.
    emit w.Pane()->Tree()->itemClicked(rig.Node("N7"), 0);
    ASSERT_TRUE(WaitFor([&] { return first.isNull() && viewOf() != nullptr; }));
    EXPECT_EQ(text("Text1_1"), "SN-2");
    // The old information view closes and a new one replaces it, so only two windows remain.
    EXPECT_EQ(rig.ViewCount(), 2);  // beside the channel table
    EXPECT_FALSE(w.Commands().IsModified());
}

TEST(MainWindow, PasswordMenuItemSetsTheProgrammingPassword)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        Rig rig;
        rig.ctx->Link.Password = "0000";
        rig.Show();
        WhenModal dialog(QStringLiteral("FrmPassWord"), [ok](QDialog& d) {
            auto* text = d.findChild<QLineEdit*>(QStringLiteral("Text1"));
            // The dialog opens on the current password.
            EXPECT_EQ(text->text(), "0000");
            text->clear();
            QTest::keyClicks(text, QStringLiteral("4321"));
            ClickButton(d, ok ? "CommandOK" : "CommandCancel");
        });
        rig.Trigger("MnuProPassWord");
        EXPECT_EQ(dialog.seen, 1);
        // OK stores 4321; Cancel keeps 0000.
        EXPECT_EQ(rig.ctx->Link.Password, ok ? "4321" : "0000");
    }
}

TEST(MainWindow, ShortcutsRunTheirCommands)
{
    Rig rig;
    frmMain& w = rig.Show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const struct {
        Qt::Key key;
        int message;  // the command's first question, answered Cancel
        std::size_t fileBoxes;
    } cases[] = {{Qt::Key_N, 9026, 0}, {Qt::Key_O, 0, 1}, {Qt::Key_R, 9004, 0}, {Qt::Key_W, 9005, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        rig.prompt.ids.clear();
        rig.prompt.fileRequests.clear();
        rig.Answer({PromptAnswer::Cancel});
        QTest::keyClick(&w, c.key, Qt::ControlModifier);
        if (c.message) {
            // Write's question follows a delay, so it is polled.
            EXPECT_TRUE(WaitFor([&] { return !rig.prompt.ids.empty(); }));
        }
        EXPECT_EQ(rig.prompt.ids, c.message ? Ids{c.message} : Ids{});
        EXPECT_EQ(rig.prompt.fileRequests.size(), c.fileBoxes);
    }
}

// ---- the channel windows inside the main window --------------------------------------

// The MnuCHEdit menu, then tool bar positions 10 to 20, each shown or hidden.
std::vector<bool> ChannelCommandsShown(frmMain& w)
{
    const QList<QAction*> bar = w.findChild<QToolBar*>(QStringLiteral("tbToolBar"))->actions();
    EXPECT_EQ(bar.size(), 23);   // Undo and Redo after About
    std::vector<bool> shown{w.findChild<QMenu*>(QStringLiteral("MnuCHEdit"))->menuAction()->isVisible()};
    // Positions are 1-based, so position p is bar[p - 1]; the vector holds the menu and positions
    // 10 to 20, twelve entries.
    for (qsizetype p = 10; p <= 20 && p <= bar.size(); ++p) shown.push_back(bar[p - 1]->isVisible());
    return shown;
}
// The separator at 10 and the About button at 20 stay.
const std::vector<bool> kChannelCommandsShown(12, true);
// Hidden means the menu and positions 11 to 19 are invisible, while the separator at 10 and About
// at 20 stay.
const std::vector<bool> kChannelCommandsHidden{false, true, false, false, false, false, false,
                                               false, false, false, false, true};

// Cut, Copy, Paste, Insert, Delete, Move up, Move down: enabled in the menu;
// the tool bar buttons agree.
std::vector<bool> ChannelCommandsEnabled(frmMain& w)
{
    static const char* const kItems[][2] = {{"MnuCHCut", "CHCut"},         {"MnuCHCopy", "CHCopy"},
                                            {"MnuCHPaste", "CHPaste"},     {"MnuCHInsert", "CHInsert"},
                                            {"MnuCHDelete", "CHDelete"},   {"MnuCHMoveUp", "CHMoveUp"},
                                            {"MnuCHMoveDown", "CHMoveDown"}};
    std::vector<bool> enabled;
    // Each menu item and its tool bar button must agree on being enabled.
    for (const auto& [item, button] : kItems) {
        enabled.push_back(w.Action(item)->isEnabled());
        EXPECT_EQ(w.Action(button)->isEnabled(), enabled.back()) << button;
    }
    return enabled;
}

// Channel number -> name, for following channels as they move.
using Plan = std::map<int, std::string>;
Plan ChannelPlan(const kv::AppContext& ctx)
{
    Plan plan;
    const kv::RadioDataRec& doc = ctx.Doc.RadioData;
    // Only the first ChCount records count as channels; a name is stored under its channel number
    // with padding stripped.
    for (int i = 0; i < doc.ChCount; ++i) {
        const kv::ChInfoRec& ch = doc.Channels[static_cast<std::size_t>(i)];
        plan[ch.ChNum] = kv::StripText(ch.ChName.Str());
    }
    return plan;
}

// The main window, active, on the model's initialized document: channels 1 to 6 and the VFO.
frmMain& ShowPlan(Rig& rig)
{
    frmMain& w = rig.Show();
    // Init answered OK builds the initialized document.
    rig.Answer({PromptAnswer::Ok});
    rig.Trigger("MnuInit");
    EXPECT_TRUE(rig.WaitNewDoc());
    rig.prompt.ids.clear();
    // The window is made active so that shortcuts reach it.
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(ChannelPlan(*rig.ctx), (Plan{{1, "RPT1"}, {2, "RPT2"}, {3, "RPT3"}, {4, "SIMP1"}, {5, "SIMP2"},
                                           {6, "SIMP3"}, {129, ""}}));
    return w;
}

// Channel commands run on the tick of TimerCHEdit, so its going idle marks a finished command.
bool WaitChannelCommand(frmMain& w)
{
    return WaitFor([&] { return !w.ChannelCommandRunner().TimerCHEdit()->isActive(); });
}

TEST(MainWindowChannels, CommandsShowExactlyWhileTheTableIsTheActiveView)
{
    Rig rig;
    frmMain& w = ShowPlan(rig);
    QPointer<QMdiSubWindow> table = w.Views().Find(kv::ui::kChannelTableView);
    ASSERT_FALSE(table.isNull());
    EXPECT_EQ(w.Area()->activeSubWindow(), table.data());
    EXPECT_EQ(ChannelCommandsShown(w), kChannelCommandsShown);

    rig.OpenAView();
    // Any other active view hides the channel commands.
    EXPECT_EQ(ChannelCommandsShown(w), kChannelCommandsHidden);
    w.Area()->setActiveSubWindow(table);
    EXPECT_EQ(ChannelCommandsShown(w), kChannelCommandsShown);

    w.OpenDetailEditor();
    ASSERT_NE(rig.Detail(), nullptr);
    EXPECT_EQ(ChannelCommandsShown(w), kChannelCommandsHidden);
    // Their shortcuts are gone with them: Ctrl+I typed in the detail editor inserts nothing.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    ASSERT_TRUE(rig.Detail()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
    // Zero means no channel command was queued.
    EXPECT_EQ(w.ChannelCommandRunner().PendingChCommand(), 0);

    w.Area()->setActiveSubWindow(table);
    EXPECT_EQ(ChannelCommandsShown(w), kChannelCommandsShown);
    table->close();  // closed while active
    EXPECT_EQ(ChannelCommandsShown(w), kChannelCommandsHidden);
}

// The table is wider than the client area of the window's default size: nothing
// of it may be cut off beyond reach.
TEST(MainWindowChannels, TheWholeTableCanBeReachedInTheDefaultWindow)
{
    Rig rig;
    frmMain& w = rig.Show();
    auto reach = [&] {
        // What the area can show: its viewport plus the full range of both scroll bars.
        return QRect(QPoint(0, 0), w.Area()->viewport()->size() + QSize(w.Area()->horizontalScrollBar()->maximum(),
                                                                        w.Area()->verticalScrollBar()->maximum()));
    };
    auto expectReachable = [&] {
        QMdiSubWindow* sub = w.Views().Find(kv::ui::kChannelTableView);
        ASSERT_NE(sub, nullptr);
        // The area sets its scroll bars up on a later event.
        WaitFor([&] { return reach().contains(sub->geometry()); }, 1000);
        frmCommChInfo* table = rig.Table();
        // Inside its child window, the grid's last column and the Close button are not cut off...
        for (QWidget* part : {static_cast<QWidget*>(table->Grid()), table->findChild<QWidget*>("CommandClose")}) {
            SCOPED_TRACE(part->objectName().toStdString());
            const QRect inSub(part->mapTo(sub, QPoint(0, 0)), part->size());
            EXPECT_TRUE(sub->contentsRect().contains(inSub)) << inSub.right() << " > " << sub->contentsRect().right();
        }
        // ...and the child window lies within what the area can scroll to.
        EXPECT_TRUE(reach().contains(sub->geometry())) << sub->geometry().right() << " > " << reach().right();
    };
    // The table is wider than the viewport, so reaching it depends on the scroll bars.
    ASSERT_GT(rig.Table()->width(), w.Area()->viewport()->width());
    expectReachable();
    // Opening the table a second time checks its placement once the pane has settled.
    rig.Trigger("NewFile");  // opened again, now that the tree pane has its final width
    ASSERT_TRUE(rig.WaitNewDoc());
    expectReachable();
}

TEST(MainWindowChannels, CommandsAreEnabledForTheCurrentRow)
{
    Rig rig;
    frmMain& w = rig.Show();
    frmCommChInfo* table = rig.Table();
    ASSERT_NE(table, nullptr);
    // The ordinary document has channel 1 and the VFO at row 129, so row 2 and row 128 are empty.
    ASSERT_EQ(ChannelPlan(*rig.ctx), (Plan{{1, "RPT1"}, {129, ""}}));
    //                                       Cut    Copy   Paste  Insert Delete Up     Down
    const std::vector<bool> used{true, true, false, true, true, true, true};
    const std::vector<bool> empty{false, false, false, true, true, true, true};
    const std::vector<bool> vfo{false, true, false, false, false, false, false};
    // Paste is the third entry, index 2, and it becomes enabled once the clipboard is full.
    auto withPaste = [](std::vector<bool> v) {
        v[2] = true;
        return v;
    };
    const struct {
        int row;
        std::vector<bool> enabled;
    } before[] = {{1, used}, {2, empty}, {129, vfo}, {128, empty}},
      after[] = {{1, withPaste(used)}, {2, withPaste(empty)}, {129, withPaste(vfo)}};

    // The table opens on row 1.
    EXPECT_EQ(table->CurrentRow(), 1);
    for (const auto& c : before) {
        SCOPED_TRACE(c.row);
        table->SetCurrentRow(c.row);
        ASSERT_EQ(table->CurrentRow(), c.row);
        EXPECT_EQ(ChannelCommandsEnabled(w), c.enabled);
    }

    // Copy on the VFO row fills the clipboard: Paste from the next row entered on, on every row.
    table->SetCurrentRow(129);
    rig.Trigger("MnuCHCopy");
    ASSERT_TRUE(WaitChannelCommand(w));
    ASSERT_TRUE(rig.ctx->Clipboard.ChClipboardFull);
    for (const auto& c : after) {
        SCOPED_TRACE(c.row);
        table->SetCurrentRow(c.row);
        EXPECT_EQ(ChannelCommandsEnabled(w), c.enabled);
    }
}

TEST(MainWindowChannels, RowCommandsChangeTheDocumentAndTheGridOnTheTick)
{
    enum How { MenuItem, ToolBarButton, Shortcut };
    struct Case {
        const char* name;
        How how;
        const char* command;  // menu item or tool bar key
        bool noPromptDelete;
        // The number of times FrmMsgConfirm is shown and answered Yes.
        int confirmations;  // FrmMsgConfirm shown, answered Yes
        Plan plan;
    };
    const Case cases[] = {
        {"Delete without the question leaves the row empty", MenuItem, "MnuCHDelete", true, 0,
         {{1, "RPT1"}, {3, "RPT3"}, {4, "SIMP1"}, {5, "SIMP2"}, {6, "SIMP3"}, {129, ""}}},
        {"Delete asked and answered Yes closes the gap", ToolBarButton, "CHDelete", false, 1,
         {{1, "RPT1"}, {2, "RPT3"}, {3, "SIMP1"}, {4, "SIMP2"}, {5, "SIMP3"}, {129, ""}}},
        {"Ctrl+I inserts an empty row", Shortcut, nullptr, false, 0,
         {{1, "RPT1"}, {3, "RPT2"}, {4, "RPT3"}, {5, "SIMP1"}, {6, "SIMP2"}, {7, "SIMP3"}, {129, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        frmMain& w = ShowPlan(rig);
        // -1 turns the delete question off; 0 keeps it.
        rig.ctx->Habits.NoPromptDelete = c.noPromptDelete ? -1 : 0;
        frmCommChInfo* table = rig.Table();
        ASSERT_NE(table, nullptr);
        // Row 2 holds RPT2. Deleting with a gap leaves channel 2 empty, closing the gap moves RPT3
        // to 2 and the rest up, and inserting pushes RPT2 to 3.
        table->SetCurrentRow(2);
        const Plan before = ChannelPlan(*rig.ctx);
        WhenModal confirm(QStringLiteral("FrmMsgConfirm"), [](QDialog& d) { ClickButton(d, "CommandOK"); });

        if (c.how == Shortcut) {
            ASSERT_TRUE(table->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
        } else {
            rig.Trigger(c.command);
        }
        // Nothing has changed before the tick.
        EXPECT_NE(w.ChannelCommandRunner().PendingChCommand(), 0);
        EXPECT_EQ(ChannelPlan(*rig.ctx), before);
        ASSERT_TRUE(WaitChannelCommand(w));

        EXPECT_EQ(confirm.seen, c.confirmations);
        EXPECT_EQ(rig.prompt.ids, Ids{});
        EXPECT_EQ(ChannelPlan(*rig.ctx), c.plan);
        rig.ExpectOnlyTheTableShowingTheDocument();
        // Each row command leaves the document modified.
        EXPECT_TRUE(w.Commands().IsModified());
        if (c.confirmations) {
            EXPECT_NE(rig.ctx->Habits.DeleteCloses, 0);
            EXPECT_EQ(rig.ctx->Habits.NoPromptDelete, 0);  // the box was not ticked
        }
    }
}

TEST(MainWindowChannels, HabitsFromTheSettingsMenuSwitchTheTransmitColumnsOfBothViews)
{
    Rig rig;
    frmMain& w = ShowPlan(rig);
    w.OpenDetailEditor();
    ASSERT_NE(rig.Detail(), nullptr);
    frmCommChInfo* table = rig.Table();
    const QString absolute = table->CellText(1, 2);
    WhenModal habits(QStringLiteral("FrmHabits"), [](QDialog& d) {
        // Check1_4 is the habit that turns UseOffset on.
        d.findChild<QCheckBox*>(QStringLiteral("Check1_4"))->setChecked(true);
        ClickButton(d, "CommandOK");
    });

    rig.Trigger("MnuCHHabits");
    ASSERT_TRUE(WaitChannelCommand(w));

    EXPECT_EQ(habits.seen, 1);
    EXPECT_NE(rig.ctx->Habits.UseOffset, 0);
    // The table's transmit column is retitled to text 14100, and its cell now shows another value.
    EXPECT_EQ(table->Grid()->horizontalHeaderItem(2)->text(), LangQ(rig.ctx->Lang, 14100));
    EXPECT_NE(table->CellText(1, 2), absolute);
    // The detail editor's transmit label switches to text 15100 at the same time.
    EXPECT_EQ(rig.Detail()->findChild<QLabel*>(QStringLiteral("Label2_1"))->text(), LangQ(rig.ctx->Lang, 15100));
}

TEST(MainWindowChannels, DetailEditorOpensFromTheTableAndFollowsItsRow)
{
    Rig rig;
    frmMain& w = ShowPlan(rig);
    frmCommChInfo* table = rig.Table();
    ASSERT_NE(table, nullptr);
    table->SetCurrentRow(3);

    ClickButton(*table, "CommandCHInfoEdit");
    QPointer<FrmCHInfoEdit> detail = rig.Detail();
    ASSERT_FALSE(detail.isNull());
    // The hub tracks the open detail editor.
    EXPECT_EQ(w.Hub().detail, detail.data());
    auto* selector = detail->findChild<QComboBox*>(QStringLiteral("Combo1"));
    auto* rx = detail->findChild<QLineEdit*>(QStringLiteral("Text1"));
    EXPECT_EQ(selector->currentText(), "3");
    EXPECT_EQ(rx->text(), table->CellText(3, 1));
    ClickButton(*table, "CommandCHInfoEdit");  // a second request only brings it forward
    EXPECT_EQ(rig.ViewCount(), 2);
    EXPECT_EQ(rig.Detail(), detail.data());

    // The editor follows the table's current row, also to the VFO...
    for (const int row : {5, 129}) {
        table->SetCurrentRow(row);
        // The selector index is the row minus one, so row 129, the VFO, is index 128.
        EXPECT_EQ(selector->currentIndex(), row - 1);
        EXPECT_EQ(rx->text(), table->CellText(row, 1));
    }
    // ...the table follows the editor's selector...
    table->SetCurrentRow(5);
    selector->setFocus();
    // Down on the selector moves the editor from channel 5 to 6, and the table follows.
    QTest::keyClick(selector, Qt::Key_Down);
    EXPECT_EQ(table->CurrentRow(), 6);
    // ...and what the editor stores shows in the grid at once.
    detail->findChild<QComboBox*>(QStringLiteral("Combo2_2"))->setCurrentIndex(2);
    // Storing index 2 in Combo2_2 makes cell (6, 6) show text 14016 at once.
    EXPECT_EQ(table->CellText(6, 6), LangQ(rig.ctx->Lang, 14016));
}

TEST(MainWindowChannels, CloseAllAndANewDocumentCloseTheDetailEditorWithTheTable)
{
    Rig rig;
    frmMain& w = ShowPlan(rig);
    w.OpenDetailEditor();
    ASSERT_EQ(rig.ViewCount(), 2);

    rig.Trigger("mnuCloseAll");
    // Close All also clears the hub's table and detail links and hides the channel commands.
    EXPECT_EQ(rig.ViewCount(), 0);
    EXPECT_EQ(w.Hub().table, nullptr);
    EXPECT_EQ(w.Hub().detail, nullptr);
    EXPECT_EQ(ChannelCommandsShown(w), kChannelCommandsHidden);

    rig.Trigger("mnuChannelInfo");
    w.OpenDetailEditor();
    ASSERT_EQ(rig.ViewCount(), 2);
    rig.Trigger("NewFile");
    // New closes both windows at once; the table comes back with the new document and the commands
    // show again.
    EXPECT_EQ(rig.ViewCount(), 0);
    EXPECT_EQ(w.Hub().detail, nullptr);
    ASSERT_TRUE(rig.WaitNewDoc());
    rig.ExpectOnlyTheTableShowingTheDocument();
    EXPECT_EQ(ChannelCommandsShown(w), kChannelCommandsShown);
}

// Types into the receive field of channel 1 in the table's editor or the detail editor, without Enter.
void TypeIntoChannel1(Rig& rig, bool inDetailEditor, const QString& text)
{
    frmMain& w = *rig.w;
    QLineEdit* box = nullptr;
    if (inDetailEditor) {
        rig.Table()->SetCurrentRow(1);
        w.OpenDetailEditor();
        box = rig.Detail()->findChild<QLineEdit*>(QStringLiteral("Text1"));
    } else {
        w.Area()->setActiveSubWindow(w.Views().Find(kv::ui::kChannelTableView));
        // Grid cell (0, 1) is the receive frequency of channel 1, and selecting it shows the
        // inline editor Text1.
        rig.Table()->Grid()->setCurrentCell(0, 1);
        box = rig.Table()->findChild<QLineEdit*>(QStringLiteral("Text1"));
        ASSERT_TRUE(box->isVisible());
    }
    box->setFocus();
    // Selecting all makes the typed text replace the old value.
    box->selectAll();
    QTest::keyClicks(box, text);
    // Focus must stay in the box, so the value is still uncommitted when the test goes on.
    ASSERT_EQ(QApplication::focusWidget(), box);
}

TEST(MainWindowChannels, ClosingStoresWhatIsBeingTypedBeforeAskingToSave)
{
    for (const bool inDetailEditor : {false, true}) {
        SCOPED_TRACE(inDetailEditor ? "detail editor" : "table");
        Rig rig;
        frmMain& w = ShowPlan(rig);
        w.OpenDetailEditor();  // both open, whichever is typed into
        // The committed copy is made current, so only the typing could make the document modified.
        kv::CommitToTmp(rig.ctx->Doc);
        TypeIntoChannel1(rig, inDetailEditor, "441.125");
        // The typed text is not yet in the document.
        ASSERT_FALSE(w.Commands().IsModified());
        rig.Answer({PromptAnswer::No});

        EXPECT_TRUE(w.close());

        // The close stores what is being typed, so the document is modified and 9006 is asked.
        EXPECT_EQ(rig.prompt.ids, Ids{9006});
        const kv::RadioDataRec& doc = rig.ctx->Doc.RadioData;
        // 441.125 MHz is stored as 44112500, in 10 Hz steps.
        EXPECT_EQ(doc.Channels[kv::FindChannel(doc, 1).value()].RxFreq.Str(), "44112500");
        EXPECT_EQ(rig.ViewCount(), 0);
        rig.w.reset();
        // Destroying the window must give the context back its own notifier.
        EXPECT_EQ(rig.ctx->Views, &rig.views);  // the window's view hooks leave with it
    }
}

TEST(MainWindowChannels, WriteSendsAValueStillBeingTyped)
{
    for (const bool inDetailEditor : {false, true}) {
        SCOPED_TRACE(inDetailEditor ? "detail editor" : "table");
        Rig rig;
        frmMain& w = ShowPlan(rig);
        TypeIntoChannel1(rig, inDetailEditor, "441.125");

        // Ctrl+W is typed into the box that still has the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return rig.prompt.ids.size() == 2; }));

        EXPECT_EQ(rig.prompt.ids, (Ids{9005, 9010}));
        EXPECT_FALSE(w.Engine().Active());
        kv::RadioImage image;
        std::copy_n(rig.radio.Memory().begin(), image.size(), image.begin());
        kv::RadioDataRec received;
        // Decoding starts from an empty record, so exactly one channel must result.
        received.ChCount = 0;
        kv::ImageToChannel(image, 0, received);
        ASSERT_EQ(received.ChCount, 1);
        EXPECT_EQ(received.Channels[0].RxFreq.Str(), "44112500");
    }
}

// ---- screenshots ------------------------------------------------------------------

TEST(MainWindow, Screenshots)
{
    const char* folder = std::getenv("KVCPS_SCREENSHOTS");
    // The test is skipped when the variable is unset.
    if (!folder) GTEST_SKIP() << "set KVCPS_SCREENSHOTS to a folder to save them";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    auto save = [folder](QWidget* widget, const char* name) {
        EXPECT_TRUE(widget->grab().save(QString::fromLocal8Bit(folder) + "/" + name)) << name;
    };
    Rig rig;
    frmMain& w = rig.Show();
    QTest::qWait(200);
    save(&w, "main-en.png");
    w.OpenDetailEditor();
    QTest::qWait(100);
    save(&w, "main-channels-en.png");
    w.CloseDetailEditor();

    rig.Trigger("MnuLocalInfo");
    ASSERT_TRUE(WaitFor([&] { return w.Views().Find(kv::ui::kRadioInfoView) != nullptr; }));
    QMdiSubWindow* info = w.Views().Find(kv::ui::kRadioInfoView);
    QTest::qWait(100);
    save(&w, "main-radioinfo-en.png");
    save(info->widget(), "radioinfo-en.png");

    ChooseLanguage(rig, 1);
    QTest::qWait(200);
    save(&w, "main-zh.png");
    w.OpenDetailEditor();
    QTest::qWait(100);
    save(&w, "main-channels-zh.png");
    rig.Trigger("MnuLocalInfo");
    ASSERT_TRUE(WaitFor([&] { return w.Views().Find(kv::ui::kRadioInfoView) != nullptr; }));
    info = w.Views().Find(kv::ui::kRadioInfoView);
    // The view is sized to its hint so the picture shows it whole.
    info->resize(info->sizeHint());
    QTest::qWait(100);
    save(info->widget(), "radioinfo-zh.png");

    // A question as the program asks it, with Qt's buttons in the language.
    w.CloseCurAllWindows();
    w.Views().ShowSingleView(kv::ui::kChannelTableView);
    w.OpenDetailEditor();
    QTest::qWait(100);
    save(w.Views().Find(kv::ui::kChannelDetailView)->widget(), "detail-zh.png");
    save(w.Views().Find(kv::ui::kChannelTableView)->widget(), "table-zh.png");
    kv::ui::QtUserPrompt real;
    real.SetParent(&w);
    // Show blocks until the box closes, so a timer polls every 20 ms for the modal box, saves it,
    // and closes it to let Show return.
    QTimer grab;
    grab.setInterval(20);
    QObject::connect(&grab, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            grab.stop();
            save(box, "message-zh.png");
            box->close();
        }
    });
    grab.start();
    kv::PromptMessage m;
    m.title = kv::LangText(rig.ctx->Lang, kv::kAppTitleText);
    m.text = kv::LangText(rig.ctx->Lang, 9006);
    m.buttons = kv::PromptButtons::YesNoCancel;
    m.icon = kv::PromptIcon::Warning;
    real.Show(m);
}

// ---- window, keys, icons and Qt's own texts ---------------------------------------

TEST(MainWindow, StoredPositionIsFoundInEveryLanguageAndFittedToTheScreen)
{
    struct Case {
        const char* name;
        // Values are stored in twips, 1440 to the inch, and converted with TwipsToPixels.
        int left, top, width, height;   // twips
        bool fits;                      // the stored rectangle lies on the screen as it is
    };
    const Case cases[] = {{"on the screen", 1500, 1200, 8000, 6000, true},
                          {"beyond the right and lower edges", 9000, 7000, 8000, 6000, false},
                          {"larger than the screen", -3000, 600, 90000, 60000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QSettings store(QStringLiteral("kvcps"), QStringLiteral("kvcps"));
            store.clear();
            // Values are stored as text, under the Settings keys the window reads.
            store.setValue(QStringLiteral("Settings/MainLeft"), QString::number(c.left));
            store.setValue(QStringLiteral("Settings/MainTop"), QString::number(c.top));
            store.setValue(QStringLiteral("Settings/MainWidth"), QString::number(c.width));
            store.setValue(QStringLiteral("Settings/MainHeight"), QString::number(c.height));
        }
        Rig rig;
        // The language is switched after storing, so the position has to be found whatever
        // language is in use.
        kv::SetLanguageNumber(rig.ctx->Lang, kv::kChinese);   // stored while English was in use
        frmMain& w = rig.Show();
        const QRect room = w.screen()->availableGeometry();
        const QRect stored(kv::ui::TwipsToPixels(&w, c.left), kv::ui::TwipsToPixels(&w, c.top),
                           kv::ui::TwipsToPixels(&w, c.width), kv::ui::TwipsToPixels(&w, c.height));
        // Every case must end up wholly on the available screen.
        EXPECT_TRUE(room.contains(w.frameGeometry())) << room.width() << "x" << room.height();
        // The platform may add its frame around the stored rectangle.
        const QRect shown = w.frameGeometry();
        // A tolerance of 4 pixels allows for the frame; only a rectangle that fits must be kept as
        // stored.
        const bool asStored = std::abs(shown.left() - stored.left()) <= 4 && std::abs(shown.top() - stored.top()) <= 4 &&
                              std::abs(w.width() - stored.width()) <= 4 && std::abs(w.height() - stored.height()) <= 4;
        EXPECT_EQ(asStored, c.fits) << shown.x() << "," << shown.y() << " " << w.width() << "x" << w.height();
    }
}

TEST(MainWindow, TreePaneShowsEveryCaptionWholeAfterALanguageChange)
{
    Rig rig;
    // The pane is sized at start for the Chinese captions, so switching to English tests the wider
    // captions.
    kv::SetLanguageNumber(rig.ctx->Lang, kv::kChinese);   // the pane fits the shorter captions at start
    frmMain& w = rig.Show();
    for (const int entry : {0, 1}) {
        SCOPED_TRACE(entry);
        ChooseLanguage(rig, entry);
        QTest::qWait(20);
        QTreeWidget* tree = w.Pane()->Tree();
        // The column is as wide as its widest caption.
        tree->resizeColumnToContents(0);
        EXPECT_LE(tree->columnWidth(0), tree->viewport()->width());
        // No horizontal scroll range may remain.
        EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0);
    }
}

TEST(MainWindow, CtrlSSavesAndCtrlEOpensTheDetailEditorOnTheCurrentChannel)
{
    Rig rig;
    frmMain& w = rig.Show();
    rig.Title(rig.dir.File("plan.dat"));
    rig.Modify();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    frmCommChInfo* table = rig.Table();
    ASSERT_NE(table, nullptr);
    // Row index 2 is channel 3, and its editor takes the focus.
    table->Grid()->setCurrentCell(2, 1);   // channel 3
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);

    rig.Answer({PromptAnswer::Ok});
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    // The document is titled, so Ctrl+S asks 9007; OK writes the packed document.
    EXPECT_EQ(rig.prompt.ids, Ids{9007});
    EXPECT_EQ(ReadBytes(rig.dir.File("plan.dat")), kv::PackRecord(rig.ctx->Doc.RadioData));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return rig.Detail() != nullptr; }));
    EXPECT_EQ(rig.Detail()->ShownChannel(), 3);
    auto* button = table->findChild<QPushButton*>(QStringLiteral("CommandCHInfoEdit"));
    ASSERT_NE(button, nullptr);
    // The button's tooltip names Ctrl+E in the platform's own notation.
    EXPECT_TRUE(button->toolTip().contains(QKeySequence(Qt::CTRL | Qt::Key_E).toString(QKeySequence::NativeText)));
}

TEST(MainWindow, DetailEditorOpensInsideTheVisibleArea)
{
    Rig rig;
    frmMain& w = rig.Show();
    // A small window, so the editor has to fit a small viewport.
    w.resize(520, 420);
    QTest::qWait(20);
    w.OpenDetailEditor();
    ASSERT_TRUE(WaitFor([&] { return rig.Detail() != nullptr; }));
    QMdiSubWindow* editor = w.Views().Find(kv::ui::kChannelDetailView);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(w.Area()->viewport()->rect().contains(editor->geometry()))
        << editor->x() << "," << editor->y() << " " << editor->width() << "x" << editor->height();
}

TEST(MainWindow, EveryToolBarCommandHasItsOwnIconFromTheProgramsTheme)
{
    Rig rig;
    frmMain& w = rig.Show();
    EXPECT_EQ(QIcon::themeName(), "kvcps");
    std::map<QString, QString> owner;
    auto* bar = w.findChild<QToolBar*>(QStringLiteral("tbToolBar"));
    ASSERT_NE(bar, nullptr);
    int buttons = 0;
    for (QAction* a : bar->actions()) {
        // Print is left out of the checks of the tool bar's icons.
        if (a->isSeparator() || a->objectName() == "Print") continue;
        ++buttons;
        const QString name = a->icon().name();
        SCOPED_TRACE(a->objectName().toStdString() + " " + name.toStdString());
        EXPECT_FALSE(name.isEmpty());
        // emplace fails on a name already used, which names the other action in the message.
        EXPECT_TRUE(owner.emplace(name, a->objectName()).second) << "shared with " << owner[name].toStdString();
        // Drawn from the installation tree, whatever the desktop.
        EXPECT_TRUE(QFile::exists(QString::fromStdString(rig.dir.File("V200/icons/kvcps/24x24/actions/")) + name + ".png"));
        EXPECT_FALSE(a->icon().pixmap(22, 22).isNull());
    }
    // The tool bar holds 16 buttons besides the separators and Print.
    EXPECT_EQ(buttons, 16);
}

TEST(MainWindow, QtsOwnTextsFollowTheLanguage)
{
    Rig rig;
    rig.Show();
    const QString cancel = QStringLiteral("Cancel");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    ChooseLanguage(rig, 1);
    // Qt's own texts are translated after the switch to Chinese.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("打开"));
    // The locale follows the language too.
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);   // dates in the status bar and file dialogs
    ChooseLanguage(rig, 0);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    EXPECT_NE(QLocale().language(), QLocale::Chinese);
}


// ---- backups and verified writes ---------------------------------------------------

// Backups of the windows made meanwhile go to a folder of the test's own.
class BackupsIn {
public:
    explicit BackupsIn(const std::string& dataHome)
    {
        // The previous value is kept so it can be restored; an empty previous value counts as
        // unset when restoring.
        if (const char* was = std::getenv("XDG_DATA_HOME")) previous_ = was;
        // POSIX setenv with overwrite 1 replaces any current value.
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    }
    ~BackupsIn()
    {
        if (previous_.empty()) unsetenv("XDG_DATA_HOME");
        else setenv("XDG_DATA_HOME", previous_.c_str(), 1);
    }

private:
    std::string previous_;
};

TEST(MainWindowSafety, VerifyAfterWritingIsRememberedAndNamesWhatTheRadioLost)
{
    kv::SimRadioConfig config;
    // The simulated radio drops the write of block 0x0000, so verifying finds a difference there.
    config.DropWriteBlocks = {0x0000};  // channels 1
    Rig rig(config);
    BackupsIn backups(rig.dir.File("data"));
    {
        frmMain& first = rig.Show();
        QAction* verify = first.Action(QStringLiteral("mnuVerifyAfterWrite"));
        ASSERT_NE(verify, nullptr);
        EXPECT_TRUE(verify->isCheckable());
        EXPECT_FALSE(verify->isChecked());
        // The setting is turned on in a first window, which is then destroyed, so the second
        // window must read it back.
        verify->trigger();
        rig.w.reset();
    }
    frmMain& w = rig.Show();
    ASSERT_TRUE(w.Action(QStringLiteral("mnuVerifyAfterWrite"))->isChecked());
    rig.Modify();
    const kv::DocumentState before = rig.ctx->Doc;
    int progressWindows = 0;
    QString lastCaption;
    QTimer watch;
    QPointer<QWidget> seen;
    // Polling every millisecond counts each distinct FrmProgress and keeps the caption of the last
    // one seen.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == QStringLiteral("FrmProgress") && modal != seen) {
            seen = modal;
            ++progressWindows;
        }
        if (modal && modal->objectName() == QStringLiteral("FrmProgress")) lastCaption = modal->windowTitle();
    });
    watch.start(1);

    rig.Trigger("mnuWriteToRadio");
    ASSERT_TRUE(WaitFor([&] { return rig.prompt.ids.size() == 3; }));

    // 9005, then 9010, then the verify message naming Channel 1 as lost by the radio.
    EXPECT_EQ(rig.prompt.ids, (Ids{9005, 9010, kv::kMsgVerifyDiffers}));
    EXPECT_NE(rig.prompt.messages.back().text.find("Channel 1"), std::string::npos) << rig.prompt.messages.back().text;
    // One progress window for the write and one for the verify, the last one titled with the
    // verify caption.
    EXPECT_EQ(progressWindows, 2);
    EXPECT_EQ(lastCaption, LangQ(rig.ctx->Lang, kv::kVerifyCaptionText));
    EXPECT_FALSE(w.Engine().Active());
    // Verifying leaves the document as it was, and still modified.
    EXPECT_EQ(rig.ctx->Doc.RadioData, before.RadioData);
    EXPECT_TRUE(w.Commands().IsModified());

    // Unchecked: a write alone.
    w.Action(QStringLiteral("mnuVerifyAfterWrite"))->trigger();
    rig.prompt.ids.clear();
    rig.Trigger("mnuWriteToRadio");
    ASSERT_TRUE(WaitFor([&] { return rig.prompt.ids.size() == 2; }));
    // A short extra wait shows that no third message follows once verifying is off.
    QTest::qWait(50);
    EXPECT_EQ(rig.prompt.ids, (Ids{9005, 9010}));
}

TEST(MainWindowSafety, BackupsWindowListsTheCopiesAndOpensOneAsNewData)
{
    Rig rig;
    BackupsIn backups(rig.dir.File("data"));
    frmMain& w = rig.Show();
    // The write backs up the marked data, and the new document then clears the mark.
    rig.Mark();
    const kv::RadioDataRec written = rig.ctx->Doc.RadioData;
    rig.Trigger("mnuWriteToRadio");
    ASSERT_TRUE(WaitFor([&] { return rig.prompt.ids.size() == 2; }));
    rig.Trigger("NewFile");
    ASSERT_TRUE(rig.WaitNewDoc());
    ASSERT_FALSE(rig.Marked());

    WhenModal choose(QStringLiteral("FrmBackups"), [&](QDialog& d) {
        auto* list = kvtest::Child<QTreeWidget>(d, QStringLiteral("lstBackups"));
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("KV-720"));
        EXPECT_EQ(list->topLevelItem(0)->text(3), LangQ(rig.ctx->Lang, 9177));
        // The channel count shown matches the backup list the window keeps.
        EXPECT_EQ(list->topLevelItem(0)->text(4).toInt(), w.Backups().List().front().Channels);
        ClickButton(d, "CommandOpen");
    });
    rig.Trigger("mnuFileBackups");

    EXPECT_EQ(choose.seen, 1);
    // Opening the backup brings back the written channels as untitled, unmodified new data.
    EXPECT_TRUE(rig.Marked());
    EXPECT_EQ(rig.ctx->Doc.RadioData.Channels, written.Channels);
    EXPECT_TRUE(rig.ctx->Doc.Untitled);
    EXPECT_EQ(rig.TitleFile(), "new.dat");
    EXPECT_FALSE(w.Commands().IsModified());
    rig.ExpectOnlyTheTableShowingTheDocument();
}

TEST(MainWindowSafety, ABackupThatCannotBeWrittenIsToldInTheStatusBarAndTheWriteGoesOn)
{
    Rig rig;
    // A file where the backup folder would go, so no backup can be made.
    rig.dir.Write("blocked", "a file where the folder would go");
    BackupsIn backups(rig.dir.File("blocked"));
    frmMain& w = rig.Show();

    rig.Trigger("mnuWriteToRadio");
    ASSERT_TRUE(WaitFor([&] { return rig.prompt.ids.size() == 2; }));

    EXPECT_EQ(rig.prompt.ids, (Ids{9005, 9010}));
    // The write still ends with END, and the status bar tells of the failed backup.
    EXPECT_EQ(rig.radio.LastRequestText(), "END");
    EXPECT_TRUE(w.statusBar()->currentMessage().startsWith(LangQ(rig.ctx->Lang, kv::kMsgBackupFailed)))
        << w.statusBar()->currentMessage().toStdString();
}

TEST(MainWindowSafety, BackupsScreenshots)
{
    const char* folder = std::getenv("KVCPS_SCREENSHOTS");
    if (!folder) GTEST_SKIP() << "set KVCPS_SCREENSHOTS to a folder to save them";
    Rig rig;
    BackupsIn backups(rig.dir.File("data"));
    frmMain& w = rig.Show();
    for (int i = 0; i < 3; ++i) {
        rig.Trigger("mnuWriteToRadio");
        ASSERT_TRUE(WaitFor([&] { return rig.prompt.ids.size() == 2; }));
        rig.prompt.ids.clear();
        rig.Answer({PromptAnswer::Ok});
        rig.Trigger("mnuReadFromRadio");
        rig.prompt.ids.clear();
        // The rounds are kept apart in time so that each write leaves its own backup.
        QTest::qWait(1100);  // one second apart
    }
    // In this loop language 1 gives the English pictures and language 2 the Chinese ones.
    for (const int language : {1, 2}) {
        kv::SetLanguageNumber(rig.ctx->Lang, language);
        WhenModal shot(QStringLiteral("FrmBackups"), [&](QDialog& d) {
            QTest::qWait(100);
            d.grab().save(QString::fromLatin1(folder) + (language == 1 ? "/backups-en.png" : "/backups-zh.png"));
            d.reject();
        });
        rig.Trigger("mnuFileBackups");
        EXPECT_EQ(shot.seen, 1);
        // Main captions are applied again so the menus are shown in the language just set.
        w.ApplyMainCaptions();
        for (const char* name : {"mnuFile", "mnuProgram"}) {
            auto* menu = w.menuBar()->findChild<QMenu*>(QString::fromLatin1(name));
            menu->popup(w.mapToGlobal(QPoint(0, 0)));
            QTest::qWait(100);
            menu->grab().save(QStringLiteral("%1/%2-%3.png").arg(QString::fromLatin1(folder), QString::fromLatin1(name),
                                                                  language == 1 ? QStringLiteral("en") : QStringLiteral("zh")));
            menu->close();
        }
    }
}

}  // namespace
