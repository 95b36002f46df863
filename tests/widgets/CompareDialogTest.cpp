// File > Compare with: the differences from a chosen file to the working
// document, an equal file, a file that cannot be read, and the dialog's
// buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "document/RadioData.h"
#include "platform/qt/QtSerialPort.h"
#include "ui/shell/FrmCompare.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmMain.h"
#include "unit/LinkTestSupport.h"
#include "widgets/WidgetTestSupport.h"

// gtest prints QString values through this overload, so a failed comparison of QString or
// QStringList shows the text in quotes instead of raw bytes.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using kv::ui::FrmCompare;
using kv::ui::FromQ;
using kv::ui::LangQ;
using kvtest::ClickButton;
using kvtest::WhenModal;
using Ids = std::vector<int>;

// Returns one row's cell texts, left to right. Every cell of the row must hold an item, because
// each one is dereferenced.
QStringList Row(QTableWidget* grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c) cells << grid->item(row, c)->text();
    return cells;
}

// Fixture: the main window is shown and started on a fresh installation. The working document is
// set to a known baseline that SaveWorking writes out, so a test's later edits show up as known
// differences.
class Compare : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx = kvtest::StartInstallation(dir, prompt, views, {"V200/Init", "Version.ini"});
        w = std::make_unique<kv::ui::frmMain>(*ctx, port, timer);
        w->show();
        w->Start();
        // ASSERT inside SetUp ends the test here when the window never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // The document changes below behind the views' back: no view may hold an edit of it.
        w->CloseCurAllWindows();
        // Baseline values. The tests expect channel 1 named "OLD" at RX 435.02500 and TOT 4, which
        // is shown as "60 s".
        kv::ChInfoRec& ch = ctx->Doc.RadioData.Channels[0];
        ch.RxFreq = "43502500";
        ch.ShiftDir = 0;
        ch.ChName = "OLD";
        ctx->Doc.RadioData.OptFeatures.Tot = 4;
        // Drops any message ids raised during start-up, so each test checks only the prompts its
        // own steps cause.
        prompt.ids.clear();
    }

    // The working document as a data file.
    std::string SaveWorking(const char* name)
    {
        // Captures the document as it is at the call. Call it before the test edits the document,
        // or the file and the document will not differ.
        const auto bytes = kv::PackRecord(ctx->Doc.RadioData);
        dir.Write(name, std::string(bytes.begin(), bytes.end()));
        return dir.File(name);
    }

    // Members are destroyed in reverse order: the window goes first, while ctx, which it was built
    // from, is still alive.
    kvtest::TempDir dir;
    kvtest::ScriptedPrompt prompt;
    kv::ViewNotifier views;
    std::unique_ptr<kv::AppContext> ctx;
    kvtest::FakeSerialPort port;
    kv::QtOneShotTimer timer;
    std::unique_ptr<kv::ui::frmMain> w;
};

TEST_F(Compare, EachDifferenceShowsWithItsValueInTheFileAndInTheDocument)
{
    // plan.dat holds the baseline. Every edit below becomes one difference, file value against
    // document value.
    const std::string plan = SaveWorking("plan.dat");
    kv::RadioDataRec& doc = ctx->Doc.RadioData;
    doc.Channels[0].ChName = "NEW";
    doc.OptFeatures.Tot = 8;
    const int count = doc.ChCount;
    // Copies channel 0 into the first unused slot as channel 40 and raises ChCount by one, so the
    // document has a channel the file lacks.
    doc.Channels[static_cast<std::size_t>(count)] = doc.Channels[0];
    doc.Channels[static_cast<std::size_t>(count)].ChNum = 40;
    doc.ChCount = static_cast<kv::Integer>(count + 1);
    // Snapshot used to prove that opening, copying and closing the dialog leaves the document
    // untouched.
    const kv::RadioDataRec before = doc;
    const kv::Language& l = ctx->Lang;

    QStringList headers, rows, labels;
    QString copied;
    // The handler receives the dialog once it opens modally, and seen counts its runs. It reads
    // the grid, labels and clipboard, then closes the dialog so trigger() can return.
    WhenModal look(QStringLiteral("FrmCompare"), [&](QDialog& d) {
        auto* grid = kvtest::Child<QTableWidget>(d, "Grid1");
        for (int c = 0; c < grid->columnCount(); ++c) headers << grid->horizontalHeaderItem(c)->text();
        for (int r = 0; r < grid->rowCount(); ++r) rows << Row(grid, r).join('|');
        labels << kvtest::Child<QLabel>(d, "Label1")->text() << kvtest::Child<QLabel>(d, "Label2")->text();
        ClickButton(d, "CommandCopy");
        copied = QApplication::clipboard()->text();
        ClickButton(d, "CommandClose");
    });
    // Answers the file dialog with the saved baseline.
    prompt.files = {plan};
    w->Action("mnuFileCompare")->trigger();

    ASSERT_EQ(look.seen, 1);
    ASSERT_EQ(prompt.fileRequests.size(), 1u);
    // The file is asked for in order to be read, not saved.
    EXPECT_FALSE(prompt.fileRequests[0].save);
    EXPECT_EQ(prompt.fileRequests[0].filter, FromQ(LangQ(l, 9001)) + " (*.dat *.json)|*.dat;*.json");
    EXPECT_EQ(headers, QStringList({LangQ(l, 12104), LangQ(l, 12105), LangQ(l, 12106), LangQ(l, 12107)}));
    // Label1 shows its caption followed by the chosen path.
    EXPECT_EQ(labels, QStringList({LangQ(l, 12101) + " " + QString::fromStdString(plan), LangQ(l, 12102)}));
    // In the words of the editors.
    EXPECT_EQ(rows, QStringList({"Channel 1|Channel Name|\"OLD\"|\"NEW\"",
                                 "Channel 40||(none)|RX Freq 435.02500, TX Freq 435.02500, Name \"NEW\"",
                                 "Optional Features|TOT (s)|60 s|120 s"}));
    // Copy puts one difference per line: a changed field as "old -> new" and a channel present
    // only in the document as "added".
    EXPECT_EQ(copied, "Channel 1: Channel Name \"OLD\" -> \"NEW\"\nChannel 40: added\n"
                      "Optional Features: TOT (s) 60 s -> 120 s\n");
    EXPECT_EQ(prompt.ids, Ids{});
    EXPECT_TRUE(ctx->Doc.RadioData == before);  // looking changes nothing
}

TEST_F(Compare, AnEqualFileSaysSoAndAnUnreadableOneIsReported)
{
    const std::string same = SaveWorking("same.dat");
    dir.Write("text.dat", "not a data file");
    QString said;
    // Both start true, so the expectations fail if the handler never runs.
    bool gridShown = true, copyEnabled = true;
    WhenModal equal(QStringLiteral("FrmCompare"), [&](QDialog& d) {
        said = kvtest::Child<QLabel>(d, "Label2")->text();
        gridShown = kvtest::Child<QTableWidget>(d, "Grid1")->isVisible();
        copyEnabled = kvtest::Child<QPushButton>(d, "CommandCopy")->isEnabled();
        ClickButton(d, "CommandClose");
    });
    prompt.files = {same};
    w->Action("mnuFileCompare")->trigger();
    EXPECT_EQ(equal.seen, 1);
    EXPECT_EQ(said, LangQ(ctx->Lang, 12103));
    EXPECT_FALSE(gridShown);
    EXPECT_FALSE(copyEnabled);

    // Each refusal shows the listed message ids and never opens the dialog: a file that is not a
    // data file, a path that does not exist, and a cancelled file box with no message at all.
    const struct {
        std::optional<std::string> file;
        Ids ids;
    } refused[] = {{dir.File("text.dat"), {9065}}, {dir.File("missing.dat"), {9002}}, {std::nullopt, {}}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file.value_or("cancelled"));
        // Rejects at once if the dialog does open anyway, so the loop cannot hang. seen must still
        // stay 0.
        WhenModal none(QStringLiteral("FrmCompare"), [](QDialog& d) { d.reject(); });
        prompt.ids.clear();
        prompt.files = {c.file};
        w->Action("mnuFileCompare")->trigger();
        EXPECT_EQ(prompt.ids, c.ids);
        EXPECT_EQ(none.seen, 0);
    }
}

TEST(CompareDialog, HelpButtonAndF1OpenTheTopic)
{
    std::vector<int> contexts;
    // Built directly with a path, an empty list of differences and a help callback that records
    // each context it is given.
    FrmCompare dialog(kvtest::StagedLanguage(), "/tmp/x.dat", {}, [&](int c) { contexts.push_back(c); });
    kvtest::ShowActive(dialog);
    ClickButton(dialog, "CommandHelp");
    QTest::keyClick(&dialog, Qt::Key_F1);
    // The Help button and F1 each call the callback once with context 110.
    EXPECT_EQ(contexts, (std::vector<int>{110, 110}));
    EXPECT_EQ(kvtest::Child<QPushButton>(dialog, "CommandHelp")->text(), LangQ(kvtest::StagedLanguage(), 9025));
}

// Pictures of the dialog in both languages, saved to $KVCPS_SCREENSHOTS.
TEST(CompareDialog, Screenshots)
{
    // The test is skipped when the variable is unset or empty.
    const char* folder = std::getenv("KVCPS_SCREENSHOTS");
    if (!folder || !*folder) GTEST_SKIP() << "KVCPS_SCREENSHOTS not set";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    // The second record differs from the first in a channel's frequency and power, in an added
    // channel 40, in TOT, in a DTMF memory and in a message line. This makes the grid show several
    // kinds of rows.
    kv::RadioDataRec a;
    a.ChCount = 2;
    a.Channels[0].ChNum = 12;
    a.Channels[0].RxFreq = "43502500";
    a.Channels[1].ChNum = 129;
    a.Channels[1].RxFreq = "43500000";
    a.DTMF.Memory[2].Len = 3;
    a.DTMF.Memory[2].Code = "123";
    a.OptFeatures.Tot = 4;
    kv::RadioDataRec b = a;
    b.Channels[0].RxFreq = "43505000";
    b.Channels[0].TxPower = 2;
    b.Channels[2] = b.Channels[0];
    b.Channels[2].ChNum = 40;
    b.Channels[2].ChName = "SITE2";
    b.ChCount = 3;
    b.OptFeatures.Tot = 8;
    b.DTMF.Memory[2].Len = 4;
    b.DTMF.Memory[2].Code = "1234";
    b.EmbMsg.Line[0] = "WELCOME";
    for (const auto& [language, name] :
         {std::pair{kv::kEnglish, "compare-en.png"}, std::pair{kv::kChinese, "compare-zh.png"}}) {
        const kv::Language words = kvtest::StagedLanguage(language);
        // The differences are computed with the staged words, so row texts appear in the language
        // of the picture.
        FrmCompare dialog(words, "/home/user/plans/site.dat", kv::DiffDocuments(a, b, &words), {});
        dialog.show();
        // Gives the dialog 100 ms to lay out before grab() renders it.
        QTest::qWait(100);
        EXPECT_TRUE(dialog.grab().save(QString::fromLocal8Bit(folder) + "/" + name)) << name;
    }
    // An empty difference list shows the "files are equal" state.
    FrmCompare equal(kvtest::StagedLanguage(kv::kChinese), "/home/user/plans/site.dat", {}, {});
    equal.show();
    QTest::qWait(100);
    EXPECT_TRUE(equal.grab().save(QString::fromLocal8Bit(folder) + "/compare-equal-zh.png"));
}

}  // namespace
