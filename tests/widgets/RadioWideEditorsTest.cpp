// The radio-wide editors in the main window, driven through their widgets:
// optional features, DTMF, embedded message and FM presets, with the channel
// windows and the core's view hooks as in the program.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "document/Codecs.h"
#include "document/Document.h"
#include "platform/qt/QtSerialPort.h"
#include "settings/SettingsFiles.h"
#include "ui/channels/ChannelCommands.h"
#include "ui/channels/FrmCHInfoEdit.h"
#include "ui/editors/FrmDTMF.h"
#include "ui/editors/FrmEmbMsg.h"
#include "ui/editors/FrmOptFeatures.h"
#include "ui/editors/FrmRadio.h"
#include "ui/shell/HelpBrowser.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmMain.h"
#include "unit/LinkTestSupport.h"
#include "widgets/WidgetTestSupport.h"

// With this overload, gtest prints both sides of a failed QString comparison as quoted text
// instead of raw bytes.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using namespace std::string_literals;
using kv::ui::frmMain;
using kv::ui::LangQ;

class RadioWideEditors : public ::testing::Test {
protected:
    RadioWideEditors()
    {
        ctx = kvtest::StartInstallation(dir, prompt, views, {"V200/Init", "V200/PIC", "V200/help", "Version.ini"});
        ctx->Capabilities[3] = 1;   // the radio knows DTMF
    }

    // The main window is built only when a test asks for it, so the document or language can be
    // set up first. The Screenshots test sets the language before each call. prompt.ids is cleared
    // afterwards, so later checks on it count only the prompts raised by the test's own actions.
    frmMain& Show()
    {
        w = std::make_unique<frmMain>(*ctx, port, timer);
        w->Start();
        kvtest::ShowActive(*w);
        prompt.ids.clear();
        return *w;
    }
    kv::RadioDataRec& Doc() { return ctx->Doc.RadioData; }
    kv::OptFeaturesRec& Opt() { return Doc().OptFeatures; }
    // The document as stored, so that a change shows as "modified".
    void Stored() { kv::CommitToTmp(ctx->Doc); }
    // This compares the live document with the copy taken by Stored. Call Stored at the point the
    // test treats as unchanged.
    bool Modified() const { return !kv::DocumentMatchesTmp(ctx->Doc); }

    // Opens a view by its menu item, as the user does.
    template <class View>
    View* Open(const char* item, const QString& name)
    {
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. A
        // missing action is reported, the trigger is skipped, and the lookup below then usually
        // finds no view.
        QAction* a = w->Action(QString::fromLatin1(item));
        EXPECT_TRUE(a && a->isEnabled()) << item;
        if (a) a->trigger();
        QMdiSubWindow* sub = w->Views().Find(name);
        // qobject_cast gives null if the window holds a widget of another type. Callers then stop
        // at their ASSERT_NE.
        return sub ? qobject_cast<View*>(sub->widget()) : nullptr;
    }
    void Close(const QString& name)
    {
        // Closing a view that is not open does nothing.
        if (QMdiSubWindow* sub = w->Views().Find(name)) sub->close();
    }
    kv::ui::FrmOptFeatures* OpenOptions() { return Open<kv::ui::FrmOptFeatures>("mnuOptFeature", kv::ui::kOptFeaturesView); }
    kv::ui::FrmRadio* OpenPresets() { return Open<kv::ui::FrmRadio>("MnuRadioFre", kv::ui::kFmPresetsView); }
    kv::ui::FrmDTMF* OpenDtmf() { return Open<kv::ui::FrmDTMF>("MnuDTMF", kv::ui::kDtmfView); }
    kv::ui::FrmEmbMsg* OpenMessage() { return Open<kv::ui::FrmEmbMsg>("mnuEmbeddedMsg", kv::ui::kEmbMsgView); }

    template <class T = QComboBox>
    static T* Get(QWidget* view, const QString& name)
    {
        // A null view gives null here instead of being dereferenced.
        return view ? kvtest::Child<T>(*view, name) : nullptr;
    }
    static QComboBox* Combo1(QWidget* view, int i) { return Get(view, QStringLiteral("Combo1_%1").arg(i)); }

    // Channels 1..n with frequencies, in list order, and no FM preset.
    void Channels(std::initializer_list<int> numbers)
    {
        // The count is reset and the slots are filled from index 0, so the given numbers become
        // slots 0 to n-1 in order. Each channel gets the same receive frequency, zero offset and a
        // ten-digit ID of length 10. The signaling test watches that length shrink to 3 and return
        // to 10.
        Doc().ChCount = 0;
        for (const int n : numbers) {
            kv::ChInfoRec& ch = Doc().Channels[Doc().ChCount++];
            // Each slot is reset to its defaults first, so no field from an earlier fill remains.
            ch = kv::ChInfoRec{};
            ch.ChNum = static_cast<kv::Integer>(n);
            ch.RxFreq = "43012500";
            ch.Offset = "0000000";
            ch.IdCode = "1234567890";
            ch.IdLen = 10;
        }
    }
    void NoPresets()
    {
        for (auto& p : Doc().FMChannels) {
            // Empty = 1 with a blank frequency marks every preset unused. The FM tests start from
            // this state.
            p.Empty = 1;
            p.Freq = "";
        }
    }
    // Unlike QTest::keyClick, this sends the press and release with explicit text. That lets a
    // test deliver a character no key code stands for, such as Key_unknown with "é", or the
    // control character Ctrl+V carries.
    static void Key(QWidget* target, Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers mods = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(target, &release);
    }

    kvtest::TempDir dir;
    kvtest::ScriptedPrompt prompt;
    kv::ViewNotifier views;
    kvtest::FakeSerialPort port;
    kv::QtOneShotTimer timer;
    // The window is declared after the context, so it is destroyed first. It was built with a
    // reference to the context, the port and the timer.
    std::unique_ptr<kv::AppContext> ctx;
    std::unique_ptr<frmMain> w;
};

// ---- registration ---------------------------------------------------------------

TEST_F(RadioWideEditors, EveryViewOpensFromItsMenuItemAndTreeNodeOnce)
{
    Show();
    const struct {
        const char* item;
        const char* node;
        QString view;
    } kinds[] = {{"mnuOptFeature", "N2", kv::ui::kOptFeaturesView},
                 {"MnuRadioFre", "N3", kv::ui::kFmPresetsView},
                 {"MnuDTMF", "N4", kv::ui::kDtmfView},
                 {"mnuEmbeddedMsg", "N6", kv::ui::kEmbMsgView}};
    // Every kind must open from its tree node. Sending the same menu item a second time must not
    // add another window.
    QTreeWidget* tree = w->Pane()->Tree();
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.item);
        EXPECT_TRUE(w->Action(QString::fromLatin1(k.item))->isEnabled());
        QTreeWidgetItem* node = nullptr;
        // The whole tree is searched for the node whose UserRole data holds the id. If several
        // match, the last one wins.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String(k.node)) node = *it;
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->isDisabled());
        // The signal is emitted directly, so only the window's click handler runs and no real
        // mouse click is needed.
        emit tree->itemClicked(node, 0);
        QMdiSubWindow* sub = w->Views().Find(k.view);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(w->Area()->activeSubWindow(), sub);
        const auto count = w->Area()->subWindowList().size();
        w->Action(QString::fromLatin1(k.item))->trigger();
        EXPECT_EQ(w->Area()->subWindowList().size(), count);
    }
    // Opening the four views must raise no prompt at all.
    EXPECT_EQ(prompt.ids, std::vector<int>{});
}

// ---- optional features ------------------------------------------------------------

TEST_F(RadioWideEditors, OptionsOpeningStoresOutOfRangeValuesAsFirstEntriesAndNothingElse)
{
    Show();
    // In the first pass the document is in range, and opening the view must leave it matching the
    // stored copy.
    Stored();
    auto* view = OpenOptions();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(Modified()) << "a document in range is not changed by looking at it";
    Close(kv::ui::kOptFeaturesView);

    // Each value is set outside the range of its list. The document is then stored, so Modified
    // afterwards reflects only what the view itself corrected.
    Opt().FreqStep = 20;
    Opt().Tot = 17;          // one past "240"
    Opt().VoxWithTone = 2;
    Opt().ScanMode = -1;     // a list never shown is put right too
    Opt().OptSpare22 = 5;    // the signal relation has no editor: kept
    Stored();
    view = OpenOptions();
    // A FreqStep of 20 falls back to the first step entry, which is "5K".
    EXPECT_EQ(Combo1(view, 0)->currentText(), QStringLiteral("5K"));
    EXPECT_EQ(Combo1(view, 19)->currentIndex(), 0);
    EXPECT_FALSE(Get<QCheckBox>(view, QStringLiteral("Check1_0"))->isChecked());
    EXPECT_EQ(Opt().FreqStep, 0);
    EXPECT_EQ(Opt().Tot, 0);
    EXPECT_EQ(Opt().VoxWithTone, 0);
    EXPECT_EQ(Opt().ScanMode, 0);
    EXPECT_EQ(Opt().OptSpare22, 5);
    // The corrections were written into the document, not only into the widgets, so it now differs
    // from the stored copy.
    EXPECT_TRUE(Modified());
}

TEST_F(RadioWideEditors, DisplayModeDrivesWorkModeAndDisplayDetail)
{
    Show();
    Opt().ChDisplayMode = 1;
    Opt().RadioWorkMode = 0;
    Opt().OptExtra84 = 1;
    auto* view = OpenOptions();
    ASSERT_NE(view, nullptr);
    QComboBox* mode = Combo1(view, 3);
    QComboBox* work = Combo1(view, 13);
    QComboBox* detail = Combo1(view, 30);
    // Opened in display mode 1 the work mode shows what is stored, and stays locked.
    EXPECT_EQ(work->currentIndex(), 0);
    EXPECT_FALSE(work->isEnabled());
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(detail->currentIndex(), 1);

    // Moving away from display mode 1 hides the detail list and also clears its stored value. It
    // then unlocks the work mode.
    mode->setCurrentIndex(2);
    EXPECT_FALSE(detail->isVisible());
    EXPECT_EQ(Opt().OptExtra84, 0);
    EXPECT_TRUE(work->isEnabled());

    // Returning to mode 1 forces the work mode to entry 1 and writes it to the document, not just
    // to the combo.
    mode->setCurrentIndex(1);
    EXPECT_EQ(work->currentIndex(), 1);
    EXPECT_EQ(Opt().RadioWorkMode, 1);
    EXPECT_FALSE(work->isEnabled());
    EXPECT_TRUE(detail->isVisible());
    detail->setCurrentIndex(1);
    EXPECT_EQ(Opt().OptExtra84, 1);

    // Mode 0 clears the detail value just as mode 2 does.
    mode->setCurrentIndex(0);
    EXPECT_EQ(Opt().ChDisplayMode, 0);
    EXPECT_EQ(Opt().OptExtra84, 0);
    EXPECT_FALSE(detail->isVisible());
    EXPECT_TRUE(work->isEnabled());
}

TEST_F(RadioWideEditors, ThePF1KeyIsFixedOnTheKv720AndFreeOnTheKv720M)
{
    Show();
    // On this model code, opening the view overwrites both PF1 settings with fixed values and
    // locks their combos. The short press is stored as 4 but shown at index 3, so the stored value
    // and the list index differ by one.
    ctx->Doc.Model.ModelCode = std::string(kv::kModelRV450M);
    Opt().PF1Long = 2;
    Opt().PF1Short = 0;
    auto* view = OpenOptions();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Opt().PF1Long, 1);
    EXPECT_EQ(Opt().PF1Short, 4);
    EXPECT_EQ(Combo1(view, 26)->currentIndex(), 1);
    EXPECT_EQ(Combo1(view, 27)->currentIndex(), 3);
    EXPECT_FALSE(Combo1(view, 26)->isEnabled());
    EXPECT_FALSE(Combo1(view, 27)->isEnabled());
    EXPECT_TRUE(Get<QCheckBox>(view, QStringLiteral("Check1_7"))->isEnabled());
    Close(kv::ui::kOptFeaturesView);

    // On this model code the PF1 combos are editable and Check1_7 is disabled, the reverse of the
    // case above.
    ctx->Doc.Model.ModelCode = std::string(kv::kModelRV450);
    Opt().PF1Long = 3;   // no entry of its own: shows and stores the first
    view = OpenOptions();
    EXPECT_EQ(Combo1(view, 26)->currentIndex(), 0);
    EXPECT_EQ(Opt().PF1Long, 0);
    EXPECT_TRUE(Combo1(view, 26)->isEnabled());
    EXPECT_FALSE(Get<QCheckBox>(view, QStringLiteral("Check1_7"))->isEnabled());
    // Choosing index 3 stores 4, the same offset of one as in the fixed case.
    Combo1(view, 27)->setCurrentIndex(3);
    EXPECT_EQ(Opt().PF1Short, 4);
}

TEST_F(RadioWideEditors, ChannelsDeletedInTheTableUpdateTheOpenOptionLists)
{
    Show();
    Channels({1, 2, 5, kv::kVfoChannel});
    Opt().PrioCh = 5;
    Opt().WorkCh = 5;
    // Only the channel table is left open, so the delete below runs on its current row.
    w->Views().CloseAllExcept();
    w->Views().ShowSingleView(kv::ui::kChannelTableView);
    auto* view = OpenOptions();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Combo1(view, 2)->currentText(), QStringLiteral("5"));
    EXPECT_EQ(Combo1(view, 17)->currentText(), QStringLiteral("5"));

    // This flag is set so the delete runs without a confirmation prompt.
    ctx->Habits.NoPromptDelete = 1;
    w->Hub().table->SetCurrentRow(5);
    w->ChannelCommandRunner().Request(kv::ui::kChDelete);
    // The delete may finish after Request returns. qWaitFor processes events until channel 5 is
    // gone or its timeout ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !kv::FindChannel(Doc(), 5); }));
    EXPECT_EQ(Combo1(view, 2)->currentIndex(), 0);
    EXPECT_EQ(Opt().PrioCh, 0);
    // The work channel falls back to the first one listed (the view's rule, not the closed-view one).
    EXPECT_EQ(Combo1(view, 17)->currentText(), QStringLiteral("1"));
    EXPECT_EQ(Opt().WorkCh, 1);
    // The priority list now holds "none" plus channels 1 and 2. The VFO channel is not counted in
    // it.
    EXPECT_EQ(Combo1(view, 2)->count(), 3);   // none, 1, 2
}

TEST_F(RadioWideEditors, FmControlsFollowTheFilledPresets)
{
    Show();
    // With every preset empty, opening the options forces FM work mode 0 and disables both FM
    // combos.
    NoPresets();
    Opt().FMWorkMode = 1;
    Opt().FMWorkCh = 3;
    auto* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    QComboBox* fmMode = Combo1(options, 14);
    QComboBox* fmPreset = Combo1(options, 18);
    EXPECT_EQ(fmMode->currentIndex(), 0);
    EXPECT_EQ(Opt().FMWorkMode, 0);
    EXPECT_FALSE(fmMode->isEnabled());
    EXPECT_FALSE(fmPreset->isEnabled());

    // Presets typed while the options are open reach them at once.
    auto* presets = OpenPresets();
    ASSERT_NE(presets, nullptr);
    presets->EnterCell(4);
    QTest::keyClicks(presets->Editor(), QStringLiteral("90"));
    Key(presets->Editor(), Qt::Key_Return);
    EXPECT_EQ(fmPreset->currentText(), QStringLiteral("4"));
    EXPECT_EQ(Opt().FMWorkCh, 4);
    EXPECT_TRUE(fmMode->isEnabled());
    EXPECT_FALSE(fmPreset->isEnabled());   // one preset: nothing to choose
    // Return moved the editor on to row 5, so "100" fills a second preset and the preset list
    // becomes a real choice.
    QTest::keyClicks(presets->Editor(), QStringLiteral("100"));
    Key(presets->Editor(), Qt::Key_Return);
    EXPECT_TRUE(fmPreset->isEnabled());
    EXPECT_EQ(fmPreset->count(), 2);

    // Entering row 5 stores the cleared row 4, and CommitCell stores the cleared row 5. That
    // leaves no filled preset.
    for (const int row : {4, 5}) {
        presets->EnterCell(row);
        presets->Editor()->clear();
    }
    presets->CommitCell();
    EXPECT_EQ(fmPreset->count(), 0);
    EXPECT_FALSE(fmMode->isEnabled());
    EXPECT_FALSE(fmPreset->isEnabled());
}

TEST_F(RadioWideEditors, PowerOnBoxesTakeLettersAndDigitsAndMoveOn)
{
    Show();
    Opt().PowerOnText = "";
    auto* view = OpenOptions();
    ASSERT_NE(view, nullptr);
    std::array<QLineEdit*, 12> boxes{};
    // There are twelve one-character boxes, and they together make up the twelve-byte power-on
    // text.
    for (int k = 0; k < 12; ++k) boxes[k] = Get<QLineEdit>(view, QStringLiteral("Text1_%1").arg(k));
    boxes[0]->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes[0]->hasFocus(); }));
    // Each key goes where the focus is at that moment, as typing does.
    const auto type = [](const QString& text) {
        // Focus moves after each accepted character, so every character is sent separately to
        // whichever widget has focus at that moment.
        for (const QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    };
    // "A" and "1" fill boxes 0 and 1 and move focus on to box 2. "!" is refused, so focus stays
    // there. Unfilled positions are stored as spaces.
    type(QStringLiteral("A1!"));
    EXPECT_EQ(QApplication::focusWidget(), boxes[2]);
    EXPECT_EQ(Opt().PowerOnText.Str(), "A1          ");
    Key(boxes[2], Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
    Key(boxes[2], Qt::Key_unknown, QStringLiteral("\u00e9"));
    EXPECT_EQ(boxes[2]->text(), QString());

    // Ten characters fill boxes 2 to 11, giving "A1bcdefghijz". Focus then leaves the last box for
    // Check1_6.
    type(QStringLiteral("bcdefghijz"));
    EXPECT_EQ(Opt().PowerOnText.Str(), "A1bcdefghijz");
    EXPECT_EQ(QApplication::focusWidget(), Get<QCheckBox>(view, QStringLiteral("Check1_6")));
    // Backspace empties a box without moving on; the blank goes into the text.
    boxes[5]->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes[5]->hasFocus(); }));
    boxes[5]->selectAll();
    QTest::keyClick(boxes[5], Qt::Key_Backspace);
    EXPECT_EQ(QApplication::focusWidget(), boxes[5]);
    // Box 5 held "e", so the text becomes "A1bcd fghijz".
    EXPECT_EQ(Opt().PowerOnText.Str(), "A1bcd fghijz");
}

TEST_F(RadioWideEditors, PowerOnTextBytesAboveAsciiShowAsOneCharacterEach)
{
    Show();
    // These are three bytes. The field reads back padded with spaces to twelve, as the expectation
    // below shows.
    Opt().PowerOnText = "\xE9T\xFF";
    Stored();
    auto* view = OpenOptions();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Get<QLineEdit>(view, QStringLiteral("Text1_0"))->text(), QStringLiteral("\u00e9"));
    EXPECT_EQ(Get<QLineEdit>(view, QStringLiteral("Text1_2"))->text(), QStringLiteral("\u00ff"));
    EXPECT_EQ(Opt().PowerOnText.Str(), "\xE9T\xFF         ");
    // Opening writes the same bytes back, so the document still matches the stored copy.
    EXPECT_FALSE(Modified());
}

TEST_F(RadioWideEditors, EnterMovesOnAsTabAndF1OpensEachControlsHelp)
{
    Show();
    auto* view = OpenOptions();
    ASSERT_NE(view, nullptr);
    QComboBox* step = Combo1(view, 0);
    const kv::Integer stored = Opt().FreqStep;
    step->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return step->hasFocus(); }));
    // Return moves focus as Tab would and leaves the stored step untouched.
    QTest::keyClick(step, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Combo1(view, 1));
    EXPECT_EQ(Opt().FreqStep, stored);

    // helpAt presses F1 on the control and reads the fragment of the page the shared help browser
    // shows. It gives an empty string if no browser exists, so a failure shows up as a mismatch.
    const auto helpAt = [](QWidget* control) {
        QTest::keyClick(control, Qt::Key_F1);
        kv::ui::HelpBrowser* help = kv::ui::HelpBrowser::Instance();
        return help ? help->Browser()->source().fragment() : QString();
    };
    EXPECT_EQ(helpAt(Combo1(view, 1)), QStringLiteral("ctx3201"));
    EXPECT_EQ(helpAt(Get<QLineEdit>(view, QStringLiteral("Text1_4"))), QStringLiteral("ctx3230"));
    EXPECT_EQ(helpAt(Get<QCheckBox>(view, QStringLiteral("Check1_6"))), QStringLiteral("ctx3231"));
    auto* presets = OpenPresets();
    ASSERT_NE(presets, nullptr);
    presets->EnterCell(1);
    EXPECT_EQ(helpAt(presets->Editor()), QStringLiteral("ctx3302"));
    auto* dtmf = OpenDtmf();
    ASSERT_NE(dtmf, nullptr);
    EXPECT_EQ(helpAt(Get<QLineEdit>(dtmf, QStringLiteral("Text2_15"))), QStringLiteral("ctx3416"));
    // The shared help browser is deleted so it does not remain after this test.
    delete kv::ui::HelpBrowser::Instance();
}

// ---- DTMF --------------------------------------------------------------------------

TEST_F(RadioWideEditors, DtmfOpeningNormalisesListsButLeavesDamagedCodes)
{
    Show();
    kv::DTMFRec& d = Doc().DTMF;
    // The list values set here are off their lists, and the codes are damaged. Opening corrects
    // the lists but keeps both codes as stored.
    d.FirstDigitDelay = 0;
    d.Rate = 40;
    d.CallAlert = 2;
    d.Signaling = 0;
    d.Bot.Len = 20;
    d.Bot.Code = "1234567890123456";
    d.Eot.Len = 3;
    d.Eot.Code = "*#\xE9";   // damaged: a byte no key gives, shown and kept as one character
    auto* view = OpenDtmf();
    ASSERT_NE(view, nullptr);
    // A first-digit delay of 0 is raised to 1, whose entry reads "100".
    EXPECT_EQ(Combo1(view, 2)->currentText(), QStringLiteral("100"));
    EXPECT_EQ(d.FirstDigitDelay, 1);
    EXPECT_EQ(d.Rate, 0);
    EXPECT_FALSE(Get(view, QStringLiteral("Combo2_3"))->isEnabled());
    EXPECT_TRUE(Get(view, QStringLiteral("Combo2_2"))->isEnabled());
    EXPECT_FALSE(Get(view, QStringLiteral("Combo2_2"))->isVisibleTo(view));
    // The BOT code claims 20 digits but holds only 16. Its box is left empty, and the length stays
    // 20.
    EXPECT_EQ(Get<QLineEdit>(view, QStringLiteral("Text1_0"))->text(), QString());
    EXPECT_EQ(d.Bot.Len, 20);
    EXPECT_EQ(Get<QLineEdit>(view, QStringLiteral("Text1_1"))->text(), QStringLiteral("*#\u00e9"));
    EXPECT_EQ(d.Eot.Code.Str(), "*#\xE9             ");
    EXPECT_EQ(d.Eot.Len, 3);

    // Setting the call alert to index 1 stores 1 and disables Combo2_2.
    Get(view, QStringLiteral("Combo2_1"))->setCurrentIndex(1);
    EXPECT_FALSE(Get(view, QStringLiteral("Combo2_2"))->isEnabled());
    EXPECT_EQ(d.CallAlert, 1);
}

TEST_F(RadioWideEditors, DtmfCodeBoxesTakeOnlyDtmfDigits)
{
    Show();
    auto* view = OpenDtmf();
    ASSERT_NE(view, nullptr);
    QLineEdit* box = Get<QLineEdit>(view, QStringLiteral("Text1_2"));
    // The tab holding Text1_2 is shown first, so the box can take focus.
    Get<QTabWidget>(view, QStringLiteral("SSTab1"))->setCurrentIndex(1);
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
    box->clear();
    QApplication::clipboard()->setText(QStringLiteral("999"));
    QTest::keyClicks(box, QStringLiteral("1a#x"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    Key(box, Qt::Key_unknown, QStringLiteral("\u00e9"));
    // The lower-case "a" is stored as "A". The "x", the pasted "999" and the "é" are all refused.
    // The code is padded with spaces to sixteen bytes.
    EXPECT_EQ(box->text(), QStringLiteral("1A#"));
    EXPECT_EQ(Doc().DTMF.Stun.Len, 3);
    EXPECT_EQ(Doc().DTMF.Stun.Code.Str(), "1A#             ");
    // Only 13 of these 16 characters fit after "1A#", which fills the box to its 16-digit limit.
    QTest::keyClicks(box, QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(Doc().DTMF.Stun.Len, 16);
    // Enter moves on to the kill code, and from the last box of a page to the next page.
    QTest::keyClick(box, Qt::Key_Return);
    QLineEdit* kill = Get<QLineEdit>(view, QStringLiteral("Text1_3"));
    EXPECT_EQ(QApplication::focusWidget(), kill);
    QTest::keyClick(kill, Qt::Key_Return);
    EXPECT_EQ(Get<QTabWidget>(view, QStringLiteral("SSTab1"))->currentIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), Get<QLineEdit>(view, QStringLiteral("Text2_0")));
}

TEST_F(RadioWideEditors, SignalingSwitchesTheIdLengthOfTheChannelsOnShow)
{
    Show();
    // These are three channels with ten-digit IDs, and the detail editor shows the first of them.
    Channels({1, 2, kv::kVfoChannel});
    ctx->Doc.RadioData.DTMF.Signaling = 0;
    w->Views().CloseAllExcept();
    w->Views().ShowSingleView(kv::ui::kChannelTableView);
    w->Hub().EditRow = 1;
    w->OpenDetailEditor();
    auto* detail = qobject_cast<kv::ui::FrmCHInfoEdit*>(w->Views().Find(kv::ui::kChannelDetailView)->widget());
    ASSERT_NE(detail, nullptr);
    QLineEdit* idBox = Get<QLineEdit>(detail, QStringLiteral("Text4"));
    EXPECT_EQ(idBox->text(), QStringLiteral("1234567890"));

    auto* view = OpenDtmf();
    ASSERT_NE(view, nullptr);
    QComboBox* signaling = Get(view, QStringLiteral("Combo2_0"));
    // Signaling 1 cuts every channel's ID, the VFO included, to length 3 with code "000". The open
    // detail editor follows at once.
    signaling->setCurrentIndex(1);
    EXPECT_TRUE(Get(view, QStringLiteral("Combo2_3"))->isEnabled());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Doc().Channels[i].IdLen, 3);
        EXPECT_EQ(kv::StripText(Doc().Channels[i].IdCode.Str()), "000");
    }
    EXPECT_EQ(idBox->text(), QStringLiteral("000"));
    EXPECT_EQ(idBox->maxLength(), 3);
    // Switching back restores the length of 10. The test does not check whether the ten-digit code
    // comes back.
    signaling->setCurrentIndex(0);
    EXPECT_EQ(Doc().Channels[0].IdLen, 10);
    EXPECT_EQ(idBox->maxLength(), 10);
    EXPECT_FALSE(Get(view, QStringLiteral("Combo2_3"))->isEnabled());
}

TEST_F(RadioWideEditors, EmptyingAMemoryDropsItFromTheDetailEditorsCallList)
{
    Show();
    Channels({1, kv::kVfoChannel});
    // CallMem 5 refers to Memory[4]: the list shows each memory as its index plus one, and Text2_k
    // edits Memory[k].
    Doc().Channels[0].CallMem = 5;
    kv::StoreDtmfCode(Doc().DTMF.Memory[4], "123");
    kv::StoreDtmfCode(Doc().DTMF.Memory[6], "77");
    w->Views().CloseAllExcept();
    w->Views().ShowSingleView(kv::ui::kChannelTableView);
    w->Hub().EditRow = 1;
    w->OpenDetailEditor();
    auto* detail = qobject_cast<kv::ui::FrmCHInfoEdit*>(w->Views().Find(kv::ui::kChannelDetailView)->widget());
    ASSERT_NE(detail, nullptr);
    QComboBox* callList = Get(detail, QStringLiteral("Combo2_8"));
    EXPECT_EQ(callList->currentText(), QStringLiteral("5"));

    auto* view = OpenDtmf();
    ASSERT_NE(view, nullptr);
    // Emptying memory 5 drops it from the call list. The channel falls back to the "none" entry,
    // leaving "none" and "7".
    Get<QLineEdit>(view, QStringLiteral("Text2_4"))->clear();
    EXPECT_EQ(Doc().DTMF.Memory[4].Len, 0);
    EXPECT_EQ(callList->currentIndex(), 0);
    EXPECT_EQ(callList->currentText(), LangQ(ctx->Lang, kv::kNoneEntryText));
    EXPECT_EQ(callList->count(), 2);   // none, 7
    // Filling memory 1 adds it to the list again, so the list holds three entries.
    Get<QLineEdit>(view, QStringLiteral("Text2_0"))->setText(QStringLiteral("1"));
    EXPECT_EQ(callList->count(), 3);
}

// ---- embedded message ----------------------------------------------------------------

TEST_F(RadioWideEditors, MessageLinesAreStoredWhileTyping)
{
    Show();
    for (auto& line : Doc().EmbMsg.Line) line = "";
    Doc().EmbMsg.Line[3] = "caf\xE9";
    Stored();
    auto* view = OpenMessage();
    ASSERT_NE(view, nullptr);
    QLineEdit* first = Get<QLineEdit>(view, QStringLiteral("Text1_0"));
    // A byte above 127 shows as one character and goes back as the same byte.
    EXPECT_EQ(Get<QLineEdit>(view, QStringLiteral("Text1_3"))->text(), QStringLiteral("caf\u00e9"));
    // The s suffix keeps the embedded NUL: the stored line ends its text with one NUL and pads the
    // rest of its 16 bytes with spaces.
    EXPECT_EQ(Doc().EmbMsg.Line[3].Str(), "caf\xE9\0           "s);
    EXPECT_FALSE(Modified());

    first->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }));
    QTest::keyClicks(first, QStringLiteral("HELLO"));
    // "é" and the CJK character are refused when typed, even though a stored byte above 127 is
    // shown.
    Key(first, Qt::Key_unknown, QStringLiteral("\u00e9"));
    Key(first, Qt::Key_unknown, QStringLiteral("\u4e2d"));
    EXPECT_EQ(Doc().EmbMsg.Line[0].Str(), "HELLO\0          "s);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Get<QLineEdit>(view, QStringLiteral("Text1_1")));

    // Sixteen characters fill the line completely, so no NUL is stored.
    first->setText(QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(Doc().EmbMsg.Line[0].Str(), "0123456789ABCDEF");
    first->clear();
    // A cleared line is stored as a single NUL followed by 15 spaces.
    EXPECT_EQ(Doc().EmbMsg.Line[0].Str(), "\0               "s);
}

// ---- FM presets ------------------------------------------------------------------------

TEST_F(RadioWideEditors, PresetEntriesAreNormalisedAndEnterWrapsToTheFirstRow)
{
    Show();
    NoPresets();
    auto* view = OpenPresets();
    ASSERT_NE(view, nullptr);
    const struct {
        QString typed;
        QString shown;
        std::string stored;
    } cases[] = {
        {QStringLiteral("87.53"), QStringLiteral("87.55000"), "08755000"},
        {QStringLiteral("87.52"), QStringLiteral("87.50000"), "08750000"},
        {QStringLiteral("50"), QStringLiteral("76.00000"), "07600000"},
        {QStringLiteral("120"), QStringLiteral("108.00000"), "10800000"},
        {QStringLiteral("8.7.5"), QStringLiteral("76.00000"), "07600000"},
        {QStringLiteral("9x5-"), QStringLiteral("95.00000"), "09500000"},   // only digits and points are taken
    };
    // Row r edits FMChannels[r - 1]. Starting at row 15, the six cases fill rows 15 to 20, and
    // Enter on row 20 wraps to row 1.
    int row = 15;
    view->EnterCell(row);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_EQ(view->EditRow(), row);
        view->Editor()->selectAll();
        QTest::keyClicks(view->Editor(), c.typed);
        QTest::keyClick(view->Editor(), Qt::Key_Return);
        EXPECT_EQ(view->CellText(row), c.shown);
        EXPECT_EQ(Doc().FMChannels[row - 1].Freq.Str(), c.stored);
        EXPECT_EQ(Doc().FMChannels[row - 1].Empty, 0);
        row = row == 20 ? 1 : row + 1;
    }
    EXPECT_EQ(view->EditRow(), 1);   // Enter on row 20 went on to row 1
    // A stored preset is edited in its first six characters.
    view->EnterCell(18);
    // Row 18 holds the fourth case, 108. The editor shows only the first six characters of the
    // cell.
    EXPECT_EQ(view->Editor()->text(), QStringLiteral("108.00"));
    view->EnterCell(15);
    EXPECT_EQ(view->Editor()->text(), QStringLiteral("87.550"));
    view->Editor()->clear();
    view->EnterCell(16);
    // Clearing row 15 and moving to row 16 marks preset 15 empty again.
    EXPECT_EQ(view->CellText(15), QString());
    EXPECT_EQ(Doc().FMChannels[14].Empty, 1);
    // Rounding and clamping happen without raising any prompt.
    EXPECT_EQ(prompt.ids, std::vector<int>{});
}

TEST_F(RadioWideEditors, ClosingThePresetsStoresTheCellBeingEdited)
{
    Show();
    NoPresets();
    auto* view = OpenPresets();
    ASSERT_NE(view, nullptr);
    // Leaving the box for another control stores what it holds.
    view->EnterCell(2);
    QTest::keyClicks(view->Editor(), QStringLiteral("76.04"));
    auto* help = Get<QWidget>(view, QStringLiteral("CommandHelp"));
    help->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return help->hasFocus(); }));
    // Moving focus away stores the box: 76.04 rounds to 76.05 and is stored as "07605000".
    EXPECT_EQ(Doc().FMChannels[1].Freq.Str(), "07605000");
    EXPECT_EQ(view->CellText(2), QStringLiteral("76.05000"));

    view->EnterCell(5);
    QTest::keyClicks(view->Editor(), QStringLiteral("99.9"));
    // Text that is typed but not yet committed is not stored until the view closes.
    EXPECT_EQ(Doc().FMChannels[4].Empty, 1);
    Close(kv::ui::kFmPresetsView);
    EXPECT_EQ(Doc().FMChannels[4].Empty, 0);
    EXPECT_EQ(Doc().FMChannels[4].Freq.Str(), "09990000");
    // The FM work channel ends on preset 2, the first filled one.
    EXPECT_EQ(Opt().FMWorkCh, 2);   // the first filled preset
}

// ---- screenshots (KVCPS_SCREENSHOTS names the folder) ------------------------------------

TEST_F(RadioWideEditors, Screenshots)
{
    const char* folder = std::getenv("KVCPS_SCREENSHOTS");
    // This test runs only when the variable names a folder, and it creates that folder if it is
    // missing.
    if (!folder || !*folder) GTEST_SKIP() << "KVCPS_SCREENSHOTS not set";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    for (const int language : {kv::kEnglish, kv::kChinese}) {
        // The language is set before Show, so each window is built in that language.
        kv::SetLanguageNumber(ctx->Lang, language);
        Show();
        w->resize(1100, 760);
        const QString suffix = language == kv::kChinese ? QStringLiteral("C") : QStringLiteral("E");
        const std::pair<const char*, QString> views[] = {{"mnuOptFeature", kv::ui::kOptFeaturesView},
                                                         {"MnuRadioFre", kv::ui::kFmPresetsView},
                                                         {"MnuDTMF", kv::ui::kDtmfView},
                                                         {"mnuEmbeddedMsg", kv::ui::kEmbMsgView}};
        for (const auto& [item, name] : views) {
            w->Action(QString::fromLatin1(item))->trigger();
            QMdiSubWindow* sub = w->Views().Find(name);
            ASSERT_NE(sub, nullptr);
            // A short wait lets the new view lay itself out before it is grabbed.
            QTest::qWait(50);
            const QString base = QStringLiteral("%1/%2_%3").arg(QString::fromLocal8Bit(folder), name, suffix);
            EXPECT_TRUE(sub->grab().save(base + QStringLiteral(".png")));
            EXPECT_TRUE(w->grab().save(base + QStringLiteral("_main.png")));
            // Each view must fit entirely inside the visible area of the MDI viewport.
            EXPECT_TRUE(w->Area()->viewport()->rect().contains(sub->geometry())) << name.toStdString();
            if (auto* tabs = sub->findChild<QTabWidget*>(QStringLiteral("SSTab1"))) {
                // The first page is in the base image, so extra pages start at index 1 and are
                // numbered from 2 in their file names.
                for (int page = 1; page < tabs->count(); ++page) {
                    tabs->setCurrentIndex(page);
                    EXPECT_TRUE(sub->grab().save(base + QStringLiteral("_page%1.png").arg(page + 1)));
                }
            }
            sub->close();
        }
        // The window is destroyed before the next language is set, so the next Show starts from
        // scratch.
        w.reset();
    }
}

}  // namespace
