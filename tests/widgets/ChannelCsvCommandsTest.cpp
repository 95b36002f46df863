// Channel lists through the main window: Import and Export Channels in the
// File menu, and the spreadsheet side of the channel table's clipboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>

#include "document/ChannelStore.h"
#include "document/Codecs.h"
#include "platform/qt/QtSerialPort.h"
#include "ui/channels/FrmCsvReport.h"
#include "ui/channels/frmCommChInfo.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmMain.h"
#include "unit/LinkTestSupport.h"
#include "widgets/WidgetTestSupport.h"

namespace {

using kv::ui::frmCommChInfo;
using kv::ui::FrmCsvReport;

struct Rig {
    // The constructor only prepares the installation with the three listed paths; the window is
    // built later in Show, so a test can change the context first, as Screenshots does when it
    // sets the language before Show.
    Rig() { ctx = kvtest::StartInstallation(dir, prompt, views, {"V200/Init", "V200/PIC", "Version.ini"}); }

    kv::ui::frmMain& Show()
    {
        // The window is built on the context, the fake serial port and the one-shot timer held by
        // the rig. Because w is declared last, it is destroyed before ctx, port and timer, which
        // it holds references to.
        w = std::make_unique<kv::ui::frmMain>(*ctx, port, timer);
        w->show();
        w->Start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // Prompts raised while the window starts are dropped here, so each test's expectations on
        // prompt.ids see only the prompts its own commands raise.
        prompt.ids.clear();
        return *w;
    }
    frmCommChInfo* Table() const
    {
        // Returns nullptr when the channel table view is not open or its subwindow holds another
        // widget type; callers assert on the result before using it.
        QMdiSubWindow* sub = w->Views().Find(kv::ui::kChannelTableView);
        return sub ? qobject_cast<frmCommChInfo*>(sub->widget()) : nullptr;
    }
    void Trigger(const char* name)
    {
        // Actions are looked up by object name. An ASSERT inside this void helper ends only the
        // helper: it records a fatal failure, and the test goes on to its next line.
        QAction* a = w->Action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
    const kv::ChInfoRec* Channel(int n) const
    {
        // FindChannel maps a channel number to an index into Channels, or to nothing when no
        // channel has that number. The pointer returned points into the vector, so it must be
        // fetched again after any command that adds or removes channels.
        const auto i = kv::FindChannel(ctx->Doc.RadioData, n);
        return i ? &ctx->Doc.RadioData.Channels[static_cast<std::size_t>(*i)] : nullptr;
    }
    // The report window is found by object name among the main window's children; it is nullptr
    // when no paste or import has produced one.
    FrmCsvReport* Report() const { return w->findChild<FrmCsvReport*>(QStringLiteral("FrmCsvReport")); }

    kvtest::TempDir dir;
    kvtest::ScriptedPrompt prompt;
    kv::ViewNotifier views;
    kvtest::FakeSerialPort port;
    kv::QtOneShotTimer timer;
    std::unique_ptr<kv::AppContext> ctx;
    std::unique_ptr<kv::ui::frmMain> w;
};

TEST(ChannelCsvCommands, PastingThreeSpreadsheetRowsStoresThemFromTheCurrentRow)
{
    Rig rig;
    rig.Show();
    frmCommChInfo* table = rig.Table();
    ASSERT_NE(table, nullptr);
    table->SetCurrentRow(10);
    // A copy of the program's own channel clipboard is kept, so the last check can show that a
    // spreadsheet paste leaves it untouched.
    const kv::ChannelClipboard before = rig.ctx->Clipboard;
    // As a spreadsheet puts three rows with their header on the clipboard.
    QGuiApplication::clipboard()->setText(
        "Location\tName\tFrequency\tDuplex\tOffset\tTone\trToneFreq\tPower\r\n"
        "1\tbase\t440.012500\t\t0\t\t88.5\tLow\r\n"
        "2\trpt one\t441.000000\t+\t5.000000\tTone\t100.0\t5W\r\n"
        "3\tfar\t495.000000\t\t0\t\t88.5\tHigh\r\n");
    // The header row maps columns by name, and the first data row goes to the current row, 10. So
    // Location values 1 to 3 land on rows 10 to 12.
    rig.Trigger("MnuCHPasteSheet");

    EXPECT_EQ(table->CellText(10, 1), "440.01250");
    EXPECT_EQ(table->CellText(10, 3), "BASE");
    EXPECT_EQ(table->CellText(10, 6), kv::ui::LangQ(rig.ctx->Lang, 14014));
    // Row 11 had duplex + with offset 5, so the transmit column shows 441 + 5 = 446.00000. The
    // name "rpt one" is shown as RPTON.
    EXPECT_EQ(table->CellText(11, 2), "446.00000");
    EXPECT_EQ(table->CellText(11, 3), "RPTON");
    EXPECT_EQ(table->CellText(11, 5), "100.0");
    EXPECT_EQ(table->CellText(12, 1), "490.00000");   // the band of the new document ends at 490 MHz
    ASSERT_NE(rig.Channel(11), nullptr);
    // The row's tone mode "Tone" sets only the tone shown in column 5; the receive tone stays 0.
    EXPECT_EQ(rig.Channel(11)->RxTone, 0);
    EXPECT_EQ(rig.ctx->Clipboard.ChClipboardFull, before.ChClipboardFull);   // the channel clipboard is another thing

    // The report names what was corrected: the blank left out, the cut name, the clamped frequency.
    FrmCsvReport* report = rig.Report();
    ASSERT_NE(report, nullptr);
    QTableWidget* grid = report->Grid();
    // There is one report row per correction. Columns 4 and 5 hold the value as read and as
    // stored, as the third row shows with 495.000000 clamped to 490.000000.
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(0, 1)->text(), "11");
    EXPECT_EQ(grid->item(0, 2)->text(), "Name");
    EXPECT_EQ(grid->item(1, 5)->text(), "RPTON");
    EXPECT_EQ(grid->item(2, 1)->text(), "12");
    EXPECT_EQ(grid->item(2, 4)->text(), "495.000000");
    EXPECT_EQ(grid->item(2, 5)->text(), "490.000000");
    // Corrections appear only in the report window; the paste raises no message box.
    EXPECT_TRUE(rig.prompt.ids.empty());
}

TEST(ChannelCsvCommands, CopyPutsTheSelectedRowsOnTheClipboardForASpreadsheet)
{
    Rig rig;
    rig.Show();
    frmCommChInfo* table = rig.Table();
    ASSERT_NE(table, nullptr);
    const kv::CoreServices services = rig.ctx->Services();
    const kv::ChannelEnv env{services, rig.ctx->Doc.Model, false};
    // Receive frequencies are written straight into the document for channels 2 and 3, without
    // going through the table, so the copied rows have known contents.
    for (int n : {2, 3}) kv::StoreCellValue(rig.ctx->Doc.RadioData, env, n, kv::kFieldRxFreq, "445.5");
    // The sentinel text lets the wait below tell when the copy has replaced the clipboard.
    QGuiApplication::clipboard()->setText("untouched");

    // Shift+Down twice from row 1 selects rows 1 to 3.
    table->SetCurrentRow(1);
    QTest::keyClick(table->Grid(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(table->Grid(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(table->SelectedRows(), (std::vector<int>{1, 2, 3}));
    rig.Trigger("MnuCHCopy");
    // The clipboard may change after the action returns, so the test polls until the sentinel is
    // gone.
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->text() != "untouched"; }));
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    // The copy gives one header line and three rows. SkipEmptyParts drops the empty piece after
    // the final line break.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("Location\tName\tFrequency\t"));
    // The third line is channel 2: location 2, an empty name, because the channel was made by
    // storing a frequency only, and 445.5 written with six decimals.
    EXPECT_TRUE(lines[2].startsWith("2\t\t445.500000\t"));
    // The channel clipboard still takes the current row only.
    EXPECT_TRUE(rig.ctx->Clipboard.ChClipboardFull);
    // After two Shift+Down presses the current row is 3, and that is the row the channel clipboard
    // took.
    EXPECT_EQ(rig.ctx->Clipboard.ChClipboard.ChNum, 3);

    // Pasted back lower down, the same rows make the same channels.
    table->SetCurrentRow(50);
    // The copied text carries Locations 1 to 3. Pasted from row 50, these land on 50 to 52, so 52
    // must match channel 3.
    rig.Trigger("MnuCHPasteSheet");
    ASSERT_NE(rig.Channel(52), nullptr);
    EXPECT_EQ(rig.Channel(52)->RxFreq.Str(), rig.Channel(3)->RxFreq.Str());
    // The rows came from the program's own copy, so nothing needed correcting and no report window
    // opens.
    EXPECT_EQ(rig.Report(), nullptr);   // nothing to report
}

TEST(ChannelCsvCommands, ImportAsksReplaceOrMergeAndRefusesGarbageUntouched)
{
    Rig rig;
    rig.Show();
    // The length is given explicitly because the bytes include a NUL, which would otherwise end
    // the string early.
    rig.dir.Write("garbage.csv", std::string("\x1F\x8B\x08\0binary", 10));
    rig.dir.Write("plan.csv", "Location,Name,Frequency\r\n7,seven,431.000000\r\n");
    // The packed document bytes are kept so the check after the refused import can compare the
    // whole document.
    const auto packed = kv::PackRecord(rig.ctx->Doc.RadioData);

    rig.prompt.files = {rig.dir.File("garbage.csv")};
    rig.Trigger("mnuFileImportCh");
    // The replace-or-merge question comes first. The file is then refused as not text, and the
    // document stays as it was.
    EXPECT_EQ(rig.prompt.ids, (std::vector<int>{kv::ui::kMsgCsvReplaceOrMerge, kv::kMsgCsvNotText}));
    EXPECT_EQ(kv::PackRecord(rig.ctx->Doc.RadioData), packed);

    // Yes replaces: channel 1 of the new document goes, channel 7 comes.
    rig.prompt.ids.clear();
    rig.prompt.files = {rig.dir.File("plan.csv")};
    // The scripted Yes answers the replace-or-merge question with replace.
    rig.prompt.answers = {kv::PromptAnswer::Yes};
    rig.Trigger("mnuFileImportCh");
    EXPECT_EQ(rig.prompt.ids, std::vector<int>{kv::ui::kMsgCsvReplaceOrMerge});
    EXPECT_EQ(rig.Channel(1), nullptr);
    ASSERT_NE(rig.Channel(7), nullptr);
    EXPECT_EQ(rig.Table()->CellText(7, 3), "SEVEN");
    ASSERT_NE(rig.Report(), nullptr);
    // The summary line must mention the single imported row.
    EXPECT_TRUE(rig.Report()->Summary()->text().contains("1"));
    EXPECT_TRUE(rig.w->Commands().IsModified());

    // Export writes the plan back out, with the extension added.
    rig.prompt.files = {rig.dir.File("out")};
    rig.Trigger("mnuFileExportCh");
    // Given "out", the export adds the .csv extension. The file uses commas, where the clipboard
    // text used tabs.
    EXPECT_EQ(rig.dir.Read("out.csv").substr(0, 23), "Location,Name,Frequency");
    // Rows end in CRLF, and the imported name "seven" was stored upper-cased.
    EXPECT_NE(rig.dir.Read("out.csv").find("\r\n7,SEVEN,431.000000,"), std::string::npos);
}

// Saves pictures of the report window and of a row selection in both
// languages to $KVCPS_SCREENSHOTS; skipped when the variable is unset.
TEST(ChannelCsvCommands, Screenshots)
{
    const char* folder = std::getenv("KVCPS_SCREENSHOTS");
    if (!folder || !*folder) GTEST_SKIP() << "KVCPS_SCREENSHOTS not set";
    // A fresh rig is built for each language, so each window is built from scratch in the language
    // set before Show.
    for (const int language : {kv::kEnglish, kv::kChinese}) {
        Rig rig;
        kv::SetLanguageNumber(rig.ctx->Lang, language);
        rig.Show();
        const QString suffix = language == kv::kChinese ? "C" : "E";
        rig.Table()->SetCurrentRow(3);
        // The data has no Location column, so rows go from the current row, 3. The values include
        // an over-long name and a frequency of 500 so that the report window opens.
        QGuiApplication::clipboard()->setText("Name\tFrequency\tTone\trToneFreq\nfirst one\t500\tTone\t69.4\n"
                                              "b-2\t445.0001\t\t\n");
        rig.Trigger("MnuCHPasteSheet");
        ASSERT_NE(rig.Report(), nullptr);
        rig.Report()->grab().save(QStringLiteral("%1/FrmCsvReport_%2.png").arg(QString::fromLocal8Bit(folder), suffix));
        rig.Report()->close();
        rig.Table()->SetCurrentRow(2);
        QTest::keyClick(rig.Table()->Grid(), Qt::Key_Down, Qt::ShiftModifier);
        // The short wait lets the selection repaint before the window is grabbed.
        QTest::qWait(50);
        rig.w->grab().save(QStringLiteral("%1/ChannelRowSelection_%2.png").arg(QString::fromLocal8Bit(folder), suffix));
    }
}

}  // namespace
