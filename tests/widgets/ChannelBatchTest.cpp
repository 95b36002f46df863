// The batch channel editor driven through its widgets: typing corrections,
// key filters, the item selection with BatchFun.ini, the dependent enabling,
// and Apply from the main window refreshing the channel views.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "document/Codecs.h"
#include "document/Document.h"
#include "platform/qt/QtSerialPort.h"
#include "session/AppContext.h"
#include "settings/SettingsFiles.h"
#include "ui/channels/FrmCHBatch.h"
#include "ui/channels/FrmCHInfoEdit.h"
#include "ui/channels/frmCommChInfo.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmMain.h"
#include "unit/LinkTestSupport.h"
#include "unit/TestSupport.h"
#include "widgets/WidgetTestSupport.h"

// Readable QString values in failure messages.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using kv::ui::FrmCHBatch;
using kv::ui::LangQ;
using kvtest::ClickButton;
using kvtest::WhenModal;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Clicks a check box or option button on its indicator.
void Tick(QAbstractButton* box)
{
    // Clicking half the height in from the top left lands on the indicator rather than the
    // caption.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
}

// Fails the writes of one file name, so a failed save can be watched.
class FaultyFiles : public kv::FileSystem {
public:
    // Counts every write and fails the one whose file name part equals failWrite; any other write
    // goes to the base class.
    bool WriteReplacing(const std::string& path, const kv::Bytes& bytes) override
    {
        ++writes;
        if (kv::FileNameOf(path) == failWrite) return false;
        return FileSystem::WriteReplacing(path, bytes);
    }
    std::string failWrite;
    int writes = 0;
};

// A started installation with band 420 - 490 MHz and the batch window open.
class BatchWindow : public ::testing::Test {
protected:
    BatchWindow()
    {
        // A started installation whose file writes go through FaultyFiles.
        ctx = kvtest::StartInstallation(dir, prompt, views);
        ctx->Files = &files;
        ctx->Doc.Model.BandText = "420 - 490 MHz";
        // Band limits are derived from the band text, so frequency boxes are held within 420 to
        // 490.
        kv::SetBandLimits(ctx->Doc.Model);
        // With signalling 0 the start ID box takes up to ten digits;
        // StartIdLengthFollowsDtmfSignalling shows 1 gives three.
        ctx->Doc.RadioData.DTMF.Signaling = 0;
        // Every batch item starts shown.
        ctx->BatchItems.fill(1);
    }

    FrmCHBatch& Open()
    {
        // F1 hands the window's help context to this callback, which records it.
        w = std::make_unique<FrmCHBatch>(*ctx, hub, [this](int context) { help.push_back(context); });
        // The window is shown and made active so typed keys and focus changes reach it.
        kvtest::ShowActive(*w);
        return *w;
    }
    template <class T>
    T* Get(const QString& name) { return kvtest::Child<T>(*w, name); }
    QLineEdit* Text2(int i) { return Get<QLineEdit>(QStringLiteral("Text2_%1").arg(i)); }
    QLineEdit* Text1(int i) { return Get<QLineEdit>(QStringLiteral("Text1_%1").arg(i)); }
    QRadioButton* Option(int group, int i) { return Get<QRadioButton>(QStringLiteral("Option%1_%2").arg(group).arg(i)); }
    QCheckBox* Check(int group, int i) { return Get<QCheckBox>(QStringLiteral("Check%1_%2").arg(group).arg(i)); }
    QComboBox* Combo1(int i) { return Get<QComboBox>(QStringLiteral("Combo1_%1").arg(i)); }
    // Replaces the text of box as typed and leaves the box with Tab.
    void Type(QLineEdit* box, const QString& keys, bool leave = true)
    {
        box->setFocus();
        // Selecting all first makes the typed keys replace the old text.
        box->selectAll();
        // With no keys, keyClicks would leave the selected text in place, so the box is cleared
        // instead.
        if (keys.isEmpty()) box->clear();
        QTest::keyClicks(box, keys);
        // Tab leaves the box, which triggers the correction made on leaving.
        if (leave) QTest::keyClick(box, Qt::Key_Tab);
    }
    std::string BatchFun() const { return ReadFile(ctx->Paths.AppFolder + "/BatchFun.ini"); }

    kvtest::TempDir dir;
    kvtest::ScriptedPrompt prompt;
    kvtest::RecordingViews views;
    FaultyFiles files;
    std::unique_ptr<kv::AppContext> ctx;
    kv::ui::ChannelHub hub;
    std::vector<int> help;
    std::unique_ptr<FrmCHBatch> w;
};

TEST_F(BatchWindow, OpensOnTheEditingPanelWithItsStartValues)
{
    Open();
    EXPECT_FALSE(w->SelectionPanelShown());
    EXPECT_TRUE(Get<QWidget>(QStringLiteral("Frame1"))->isVisible());
    EXPECT_FALSE(Get<QWidget>(QStringLiteral("Frame2"))->isVisible());
    EXPECT_EQ(w->windowTitle(), LangQ(ctx->Lang, 26000));
    EXPECT_EQ(Get<QPushButton>(QStringLiteral("CommandFun"))->text(), LangQ(ctx->Lang, 26005));

    // Frequency boxes start at the band's low limit with five decimals.
    const std::pair<int, const char*> texts[] = {{0, "420.00000"}, {1, "0"}, {2, "0.00000"}, {3, "420.00000"},
                                                 {7, ""},          {8, "0"}, {10, "000"},    {11, "0"}};
    for (const auto& [i, text] : texts) EXPECT_EQ(Text2(i)->text(), QString::fromLatin1(text)) << i;
    EXPECT_EQ(Text1(0)->text(), "1");
    EXPECT_EQ(Text1(1)->text(), "128");
    EXPECT_TRUE(Option(1, 0)->isChecked());
    EXPECT_TRUE(Check(3, 2)->isChecked());
    EXPECT_EQ(Combo1(0)->count(), 283);
    EXPECT_EQ(Combo1(0)->itemText(0), LangQ(ctx->Lang, 15030));
    EXPECT_EQ(Combo1(0)->itemText(282), "765I");
    EXPECT_EQ(Combo1(6)->count(), 4);

    // Disabled at first: the range, the transmit sub-inputs, the name
    // numbers and everything of the encode tone.
    for (QWidget* off : std::initializer_list<QWidget*>{
             Text1(0), Text1(1), Get<QCheckBox>(QStringLiteral("Check4")), Text2(2), Option(4, 0), Text2(3), Text2(4),
             Option(5, 1), Text2(8), Text2(9), Option(7, 0), Combo1(1), Text2(6), Option(10, 0), Check(3, 1)})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    // The name box and the first list start enabled.
    EXPECT_TRUE(Text2(7)->isEnabled());
    EXPECT_TRUE(Combo1(0)->isEnabled());

    QTest::keyClick(Text2(0), Qt::Key_F1);
    EXPECT_EQ(help, std::vector<int>{FrmCHBatch::kHelpContext});
}

TEST_F(BatchWindow, ChoicesEnableTheInputsTheyUse)
{
    Open();
    struct Step {
        QAbstractButton* click;
        std::vector<QWidget*> on, off;
    };
    // Steps run in order, each from the state the previous one left, listing widgets that must be
    // on or off after its click.
    const Step steps[] = {
        {Option(1, 1), {Text1(0), Text1(1), Get<QCheckBox>(QStringLiteral("Check4"))}, {}},
        {Option(1, 0), {}, {Text1(0), Get<QCheckBox>(QStringLiteral("Check4"))}},
        {Option(3, 1), {Text2(2), Option(4, 0), Option(4, 1)}, {Text2(3), Text2(4), Option(5, 0)}},
        {Option(3, 2), {Text2(3), Text2(4), Option(5, 0), Option(5, 1)}, {Text2(2), Option(4, 1)}},
        {Option(3, 0), {}, {Text2(2), Text2(3), Text2(4), Option(4, 0), Option(5, 0)}},
        {Option(6, 1), {Text2(8), Text2(9), Option(7, 0), Option(7, 1), Text2(7)}, {}},
        {Option(6, 0), {Text2(7)}, {Text2(8), Text2(9), Option(7, 1)}},
        {Check(3, 0), {}, {Combo1(0), Text2(5), Option(9, 0), Option(9, 1)}},
        {Check(3, 0), {Combo1(0), Text2(5), Option(9, 1)}, {}},
        {Check(3, 2), {Check(3, 1), Combo1(1), Text2(6), Option(10, 0), Option(10, 1)}, {}},
        {Check(3, 1), {Check(3, 1)}, {Combo1(1), Text2(6), Option(10, 0)}},
        {Check(3, 2), {}, {Check(3, 1), Combo1(1), Text2(6), Option(10, 1)}},
        // Same as decode cleared while random is ticked: the stepped inputs stay off.
        {Check(3, 2), {Check(3, 1)}, {Combo1(1), Text2(6), Option(10, 0)}},
    };
    int n = 0;
    for (const Step& s : steps) {
        Tick(s.click);
        for (QWidget* x : s.on) EXPECT_TRUE(x->isEnabled()) << "step " << n << " " << x->objectName().toStdString();
        for (QWidget* x : s.off) EXPECT_FALSE(x->isEnabled()) << "step " << n << " " << x->objectName().toStdString();
        ++n;
    }

    // Choosing by the arrow keys follows the same rules.
    Option(3, 0)->setFocus();
    QTest::keyClick(Option(3, 0), Qt::Key_Down);
    ASSERT_TRUE(Option(3, 1)->isChecked());
    EXPECT_TRUE(Text2(2)->isEnabled());
    EXPECT_FALSE(Text2(3)->isEnabled());
}

TEST_F(BatchWindow, InputsAreCorrectedWhileTypedAndWhenLeft)
{
    Open();
    Tick(Option(1, 1));
    Tick(Option(3, 1));
    Tick(Option(6, 1));
    // Text1(0) is not left, yet 300 already shows as 128: the cap applies while typing.
    Type(Text1(0), "300", false);
    EXPECT_EQ(Text1(0)->text(), "128");
    QTest::keyClick(Text1(0), Qt::Key_Backspace);
    QTest::keyClick(Text1(0), Qt::Key_Backspace);
    QTest::keyClick(Text1(0), Qt::Key_Backspace);
    // Three Backspaces empty the box, and the box then shows 1.
    EXPECT_EQ(Text1(0)->text(), "1") << "an emptied range box shows 1";
    Type(Text1(1), "0");
    EXPECT_EQ(Text1(1)->text(), "1");
    // The letter is dropped as typed, leaving 50.
    Type(Text1(1), "5x0");
    EXPECT_EQ(Text1(1)->text(), "50");

    const struct {
        int box;
        const char* typed;
        const char* shown;
    } cases[] = {
        {1, "2000", "1000"},          // capped while typed
        {1, "7", "5"},                // snapped to the raster when left
        {1, "6.25", "6.25"},
        {1, "12.5", "12.5"},
        {1, "", "0"},
        {0, "430.0012", "430.00000"},
        {0, "430.00625", "430.00625"},
        {0, "500", "490.00000"},
        {0, "4a3x0", "430.00000"},   // only digits and the point reach a frequency box
        {2, "0.6", "0.60000"},
        {2, ".", "0.00000"},
        {5, "1a2", "12"},
        {7, "ab-C1!", "abC1"},        // letters keep their case
        {8, "05", "05"},
        {9, "123", "12"},             // no longer than the start number
        {10, "7", "000"},
        {10, "0123456789", "0123456789"},
        {10, "000", "000"},
        {11, "12345", "123"},         // no longer than the start ID
    };
    for (const auto& c : cases) {
        Type(Text2(c.box), QString::fromLatin1(c.typed));
        EXPECT_EQ(Text2(c.box)->text(), QString::fromLatin1(c.shown)) << "Text2(" << c.box << ") " << c.typed;
    }
    // Messages go through the scripted prompt; none was asked.
    EXPECT_TRUE(prompt.ids.empty()) << "corrections show no message";

    // Enter normalises too and moves on.
    Type(Text2(1), "8", false);
    QTest::keyClick(Text2(1), Qt::Key_Return);
    // Enter snaps 8 to the raster like Tab does, giving 5, and moves focus on.
    EXPECT_EQ(Text2(1)->text(), "5");
    EXPECT_FALSE(Text2(1)->hasFocus());

    // The name box: Backspace does nothing, a typed letter replaces the selection.
    Type(Text2(7), "AB", false);
    QTest::keyClick(Text2(7), Qt::Key_Backspace);
    EXPECT_EQ(Text2(7)->text(), "AB");
    Text2(7)->selectAll();
    QTest::keyClicks(Text2(7), "z");
    EXPECT_EQ(Text2(7)->text(), "z");
}

TEST_F(BatchWindow, StartIdLengthFollowsDtmfSignalling)
{
    ctx->Doc.RadioData.DTMF.Signaling = 1;
    Open();
    Type(Text2(10), "12345");
    EXPECT_EQ(Text2(10)->text(), "123");
    // Destroying the window lets Open build a new one that reads the changed signalling.
    w.reset();
    ctx->Doc.RadioData.DTMF.Signaling = 0;
    Open();
    Type(Text2(10), "123456789012");
    EXPECT_EQ(Text2(10)->text(), "1234567890");
}

TEST_F(BatchWindow, ItemSelectionShowsRowsAndIsSavedAtEveryClick)
{
    Open();
    ClickButton(*w, "CommandFun");
    EXPECT_TRUE(w->SelectionPanelShown());
    EXPECT_TRUE(Get<QWidget>(QStringLiteral("Frame2"))->isVisible());
    EXPECT_FALSE(Get<QWidget>(QStringLiteral("Frame1"))->isVisible());
    EXPECT_EQ(Get<QPushButton>(QStringLiteral("CommandFun"))->text(), LangQ(ctx->Lang, 26006));
    QWidget* frame1 = Get<QWidget>(QStringLiteral("Frame1"));

    // Unticking item 3 clears its flag and writes the file at once.
    Tick(Check(2, 3));
    EXPECT_EQ(ctx->BatchItems[3], 0);
    // The file holds 21 bytes, one per item: 1 shown, 0 hidden.
    std::string expected(21, '\x01');
    expected[3] = '\0';
    EXPECT_EQ(BatchFun(), expected);
    // isVisibleTo checks against Frame1, which is hidden while the selection panel shows.
    for (QWidget* x : std::initializer_list<QWidget*>{Combo1(1), Text2(6), Check(3, 2), Option(10, 1)})
        EXPECT_FALSE(x->isVisibleTo(frame1)) << x->objectName().toStdString();
    EXPECT_TRUE(Combo1(0)->isVisibleTo(frame1));

    ClickButton(*w, "CommandSelNone");
    EXPECT_EQ(BatchFun(), std::string(21, '\0'));
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(Check(1, i)->isVisibleTo(frame1));
    EXPECT_FALSE(Text2(0)->isVisibleTo(frame1));
    EXPECT_FALSE(Combo1(9)->isVisibleTo(frame1));

    // A failed write changes nothing for this run.
    files.failWrite = "BatchFun.ini";
    // The failed write leaves the file as it was, while the flags in memory all become 1 and the
    // rows show again.
    ClickButton(*w, "CommandSelAll");
    EXPECT_EQ(BatchFun(), std::string(21, '\0'));
    kv::BatchItemFlags all;
    all.fill(1);
    EXPECT_EQ(ctx->BatchItems, all);
    EXPECT_TRUE(Text2(0)->isVisibleTo(frame1));
    EXPECT_TRUE(prompt.ids.empty());

    ClickButton(*w, "CommandFun");
    EXPECT_TRUE(frame1->isVisible());
    EXPECT_TRUE(Text2(11)->isVisible());

    // The next opening starts from the flags as they are now, on the editing panel.
    files.failWrite.clear();
    ctx->BatchItems.fill(0);
    // Only the name item remains, so the new window shows the name box and hides the frequency
    // box.
    ctx->BatchItems[kv::kBatchName] = 1;
    w.reset();
    Open();
    EXPECT_FALSE(w->SelectionPanelShown());
    EXPECT_TRUE(Text2(7)->isVisible());
    EXPECT_FALSE(Text2(0)->isVisible());
    EXPECT_FALSE(Check(2, 0)->isChecked());
    EXPECT_TRUE(Check(2, 4)->isChecked());
}

TEST_F(BatchWindow, ReadsEveryInputForTheGenerator)
{
    // Memories 2 and 5 get codes, so the list offers one fixed text plus those two; index 2 picks
    // memory 5.
    for (int m : {2, 5}) {
        ctx->Doc.RadioData.DTMF.Memory[static_cast<std::size_t>(m - 1)].Len = 3;
        ctx->Doc.RadioData.DTMF.Memory[static_cast<std::size_t>(m - 1)].Code = "123";
    }
    Open();
    EXPECT_EQ(Combo1(8)->count(), 3);
    EXPECT_EQ(Combo1(8)->itemText(0), LangQ(ctx->Lang, 14013));
    Combo1(8)->setCurrentIndex(2);
    Combo1(2)->setCurrentIndex(1);
    Combo1(6)->setCurrentIndex(3);
    Tick(Option(3, 1));
    Tick(Option(4, 1));
    Tick(Option(2, 1));
    Tick(Check(3, 2));
    Tick(Check(3, 1));
    Tick(Check(1, 4));
    Tick(Option(6, 1));
    Type(Text2(7), "CH");
    Type(Text2(8), "01");
    Type(Text2(9), "1");

    // ReadInputs collects the widget states; lists are indexed by item number minus
    // kBatchFirstList.
    const kv::BatchInput in = w->ReadInputs();
    EXPECT_EQ(in.lists[kv::kBatchCallMem - kv::kBatchFirstList], 5);
    EXPECT_EQ(in.lists[kv::kBatchPower - kv::kBatchFirstList], 1);
    EXPECT_EQ(in.lists[kv::kBatchBusyLock - kv::kBatchFirstList], 3);
    EXPECT_EQ(in.txMode, kv::BatchTxMode::Offset);
    EXPECT_EQ(in.txOffsetDir, 1);
    EXPECT_TRUE(in.rxDecrease);
    EXPECT_FALSE(in.txToneSameAsRx);
    EXPECT_TRUE(in.txTone.random);
    EXPECT_EQ(in.checks[4], 1);
    EXPECT_EQ(in.nameMode, kv::BatchNameMode::Numbered);
    EXPECT_EQ(in.nameText, "CH");
    EXPECT_EQ(in.nameStart, "01");
    EXPECT_EQ(in.items, ctx->BatchItems);
}

// ---- from the main window -------------------------------------------------------

class BatchFromMainWindow : public ::testing::Test {
protected:
    BatchFromMainWindow()
    {
        ctx = kvtest::StartInstallation(dir, prompt, views, {"V200/Init", "V200/PIC", "Version.ini"});
        // Every item starts hidden; a test sets the items it needs.
        ctx->BatchItems.fill(0);
        main = std::make_unique<kv::ui::frmMain>(*ctx, port, timer);
        main->show();
        main->Start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        // Messages from start-up are cleared so only the test's own count.
        prompt.ids.clear();
    }
    kv::ui::frmCommChInfo* Table() const
    {
        // Find gives null when the view is not open, and qobject_cast gives null for another
        // widget type.
        auto* sub = main->Views().Find(kv::ui::kChannelTableView);
        return sub ? qobject_cast<kv::ui::frmCommChInfo*>(sub->widget()) : nullptr;
    }
    kv::ui::FrmCHInfoEdit* Detail() const
    {
        auto* sub = main->Views().Find(kv::ui::kChannelDetailView);
        return sub ? qobject_cast<kv::ui::FrmCHInfoEdit*>(sub->widget()) : nullptr;
    }

    kvtest::TempDir dir;
    kvtest::ScriptedPrompt prompt;
    kvtest::RecordingViews views;
    std::unique_ptr<kv::AppContext> ctx;
    kvtest::FakeSerialPort port;
    kv::QtOneShotTimer timer;
    std::unique_ptr<kv::ui::frmMain> main;
};

TEST_F(BatchFromMainWindow, ApplyRefreshesTheOpenViewsAndTheWindowStaysOpen)
{
    ASSERT_NE(Table(), nullptr);
    ctx->BatchItems[kv::kBatchRxFreq] = 1;
    ctx->BatchItems[kv::kBatchName] = 1;
    main->OpenDetailEditor();
    ASSERT_NE(Detail(), nullptr);
    // Row 3 becomes the edited row, so the detail editor shows channel 3.
    Table()->SetCurrentRow(3);
    ASSERT_EQ(main->Hub().EditRow, 3);
    const double low = ctx->Doc.Model.BandLow;

    bool checked = false;
    WhenModal batch(QStringLiteral("FrmCHBatch"), [&](QDialog& d) {
        auto* from = d.findChild<QLineEdit*>(QStringLiteral("Text1_0"));
        auto* to = d.findChild<QLineEdit*>(QStringLiteral("Text1_1"));
        auto* step = d.findChild<QLineEdit*>(QStringLiteral("Text2_1"));
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("Text2_7"));
        // Range 4 to 2 is given backwards; channels 2 to 4 change, and step 7 is snapped to 5.
        d.findChild<QRadioButton*>(QStringLiteral("Option1_1"))->click();
        from->setText(QStringLiteral("4"));
        to->setText(QStringLiteral("2"));
        step->setText(QStringLiteral("7"));
        name->setText(QStringLiteral("Fleet"));
        d.findChild<QPushButton*>(QStringLiteral("CommandApply"))->click();

        // Channels 2..4, 5 kHz apart from the band's low limit.
        for (int n = 2; n <= 4; ++n) {
            // Channel 2 gets the low limit, channel 3 low + 0.005 MHz, channel 4 low + 0.010 MHz.
            const QString f = QString::fromStdString(kv::FormatFreq(low + (n - 2) * 0.005));
            EXPECT_EQ(Table()->CellText(n, 1), f) << n;
            EXPECT_EQ(Table()->CellText(n, 3), "Fleet") << n;
        }
        // The detail editor follows the apply, showing channel 3's new frequency.
        EXPECT_EQ(Detail()->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(),
                  QString::fromStdString(kv::FormatFreq(low + 0.005)));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(step->text(), "5") << "the inputs stay, as normalised";
        EXPECT_EQ(from->text(), "4");
        checked = true;
        // Closing ends the modal loop so trigger returns.
        d.findChild<QPushButton*>(QStringLiteral("CommandClose"))->click();
    });
    QAction* item = main->Action(QStringLiteral("MnuCHBatch"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(batch.seen, 1);
    EXPECT_TRUE(checked);
    // Apply marks the document modified.
    EXPECT_TRUE(main->Commands().IsModified());
    EXPECT_TRUE(prompt.ids.empty());
}

// Saves pictures of both panels in both languages to $KVCPS_SCREENSHOTS and
// checks that the window fits a 1280 x 800 screen with every item shown.
TEST_F(BatchWindow, FitsTheScreenAndScreenshots)
{
    for (const int language : {kv::kEnglish, kv::kChinese}) {
        kv::SetLanguageNumber(ctx->Lang, language);
        Open();
        // Activating the layout settles widget sizes before they are measured.
        w->layout()->activate();
        EXPECT_LE(w->frameGeometry().width(), 1280) << language;
        // 40 pixels of the 800 are left free.
        EXPECT_LE(w->frameGeometry().height(), 800 - 40) << language << ": room for a task bar";
        // Every caption shows whole.
        for (QLabel* label : w->findChildren<QLabel*>()) {
            // Hidden labels have no width to check.
            if (!label->isVisible()) continue;
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
        }

        const char* folder = std::getenv("KVCPS_SCREENSHOTS");
        if (folder && *folder) {
            QDir().mkpath(QString::fromLocal8Bit(folder));
            const QString suffix = language == kv::kChinese ? "C" : "E";
            EXPECT_TRUE(w->grab().save(QStringLiteral("%1/FrmCHBatch_edit_%2.png").arg(QString::fromLocal8Bit(folder), suffix)));
            ClickButton(*w, "CommandFun");
            EXPECT_TRUE(w->grab().save(QStringLiteral("%1/FrmCHBatch_items_%2.png").arg(QString::fromLocal8Bit(folder), suffix)));
        }
        // The window is destroyed so the next language builds a new one.
        w.reset();
    }
}

}  // namespace
