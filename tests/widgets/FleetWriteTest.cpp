// The Write to Several Radios window with two kvradiosim radios on
// pseudo-terminals: ports chosen by tick, each radio's row and result, the
// saved report, the refusal without a port, and pictures in both languages.
#include <gtest/gtest.h>

#include <fstream>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

#include "document/Bands.h"
#include "e2e/ProcessSupport.h"
#include "platform/qt/QtSerialPort.h"
#include "session/StartUp.h"
#include "settings/SettingsFiles.h"
#include "ui/shell/FrmFleetWrite.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmMain.h"
#include "unit/LinkTestSupport.h"
#include "widgets/WidgetTestSupport.h"

using kv::ui::FrmFleetWrite;
using kv::ui::LangQ;
using kvtest::ClickButton;

namespace {

// Fixture with a started installation and a default document for the model, with the band text and
// band limits of band 1. Two simulated radios each report the pseudo-terminal they listen on as
// their first output line. MySetup then lists those terminals as ports 1 and 2, and the port
// lister reads that file.
struct FleetWindow : ::testing::Test {
    FleetWindow()
    {
        ctx = kvtest::StartInstallation(dir, prompt, views, {"V200/Init", "Version.ini"});
        ctx->Doc.Model.ModelCode = kv::kModelRV450M;
        ctx->Doc.Model.BandText = kv::BandTextOf(1);
        // The limits are taken from the model after its band text is chosen and before the default
        // document is built from it.
        kv::SetBandLimits(ctx->Doc.Model);
        ctx->BuildDefaultDocument(true);
        for (int i = 1; i <= 2; ++i) {
            const std::string name = "radio" + std::to_string(i);
            // Each simulator gets its own serial number, SN-1 or SN-2, and its own memory file, so
            // the results grid can tell the radios apart; its error output goes to a file of its
            // own.
            sims.push_back(std::make_unique<kvtest::Sim>(
                std::vector<std::string>{"--fast", "--serial", "SN-" + std::to_string(i), "--memory", dir.File(name + ".mem")},
                dir.File(name + "-err.txt")));
            // The terminal of radio i is stored at index i-1, so ptys[n-1] is the device expected
            // for port n.
            ptys.push_back(sims.back()->FirstLine());
        }
        const std::string mysetup = ctx->Paths.MySetup();
        // The setup file is written whole: the past-first-run section, then a Ports section that
        // maps 1 and 2 to the two terminals. The lister must be built after this write to see
        // them.
        std::ofstream(mysetup) << kvtest::kPastFirstRunSetup << "[Ports]\n1=" << ptys[0] << "\n2=" << ptys[1] << "\n";
        lister = std::make_unique<kv::QtSerialPort>(mysetup);
    }

    void Open()
    {
        const std::string mysetup = ctx->Paths.MySetup();
        // The window asks this factory for a port per radio. Each port gets the device the lister
        // gives for that port number, together with the session passed in.
        auto make = [this, mysetup](int number, int session) -> std::unique_ptr<kv::SerialPort> {
            auto port = std::make_unique<kv::QtSerialPort>(mysetup);
            port->SetDeviceOverride(lister->DeviceName(number), session);
            return port;
        };
        // The help callback only records the context numbers, so the F1 check can read them back.
        w = std::make_unique<FrmFleetWrite>(*ctx, *lister, make, [this](int c) { helpShown.push_back(c); });
        w->show();
    }

    // Ticks every list entry whose UserRole data equals the port number. A number that is not
    // listed ticks nothing.
    void Tick(int portNumber)
    {
        for (int i = 0; i < w->ListPorts->count(); ++i)
            if (w->ListPorts->item(i)->data(Qt::UserRole).toInt() == portNumber)
                w->ListPorts->item(i)->setCheckState(Qt::Checked);
    }

    QString Result(int row, int column) const
    {
        // Gives an empty string while the cell has no item yet, so a check fails on the comparison
        // instead of dereferencing null.
        const QTableWidgetItem* item = w->GridResults->item(row, column);
        return item ? item->text() : QString();
    }

    kvtest::TempDir dir;
    kvtest::ScriptedPrompt prompt;
    kv::ViewNotifier views;
    std::unique_ptr<kv::AppContext> ctx;
    std::vector<std::unique_ptr<kvtest::Sim>> sims;
    std::vector<std::string> ptys;
    std::unique_ptr<kv::QtSerialPort> lister;
    std::unique_ptr<FrmFleetWrite> w;
    std::vector<int> helpShown;
};

TEST_F(FleetWindow, WritesTheTickedPortsShowsEachRadioAndSavesTheReport)
{
    Open();
    Tick(1);
    Tick(2);
    // Column 7 expects "UNIT 0" plus the radio number, so {nn} becomes the number padded to two
    // digits: radio 1 gives UNIT 01 and radio 2 gives UNIT 02.
    w->CheckMsg->setChecked(true);
    w->TextMsg->setText("UNIT {nn}");
    // A copy of the plan, to show after the run that writing to the radios left the document
    // unchanged.
    const kv::RadioDataRec planBefore = ctx->Doc.RadioData;
    ClickButton(*w, "CommandStart");
    // While the run goes on, Start and the port list are locked so the set of radios cannot
    // change.
    EXPECT_FALSE(w->CommandStart->isEnabled());
    EXPECT_FALSE(w->ListPorts->isEnabled());
    // Both rows present and Start enabled again mark the end of the run. The wait is allowed up to
    // 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->GridResults->rowCount() == 2 && w->CommandStart->isEnabled(); }, 30000));

    const QString written = LangQ(ctx->Lang, 27719);
    for (int row = 0; row < 2; ++row) {
        // Rows may arrive in either order, so the port number in column 0 picks the expected
        // terminal and serial number for each row.
        const int number = Result(row, 0).toInt();
        SCOPED_TRACE(number);
        EXPECT_EQ(Result(row, 1).toStdString(), ptys[static_cast<std::size_t>(number - 1)]);
        EXPECT_EQ(Result(row, 5).toStdString(), "SN-" + std::to_string(number));
        EXPECT_EQ(Result(row, 7).toStdString(), "UNIT 0" + std::to_string(number));
        EXPECT_EQ(Result(row, 8), written);
        // The radio's own row in GridRadios, column 3, shows the same finished text 27719 as the
        // result column.
        EXPECT_EQ(w->GridRadios->item(row, 3)->text(), written);
    }
    EXPECT_TRUE(ctx->Doc.RadioData == planBefore);

    // The scripted prompt answers the save box with fleet.csv inside the test folder.
    prompt.files.push_back(dir.File("fleet.csv"));
    ClickButton(*w, "CommandSave");
    const std::string csv = dir.Read("fleet.csv");
    // Three newline characters mean the header plus one line for each of the two radios.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;
    EXPECT_EQ(csv.rfind("Radio,Finished,Port", 0), 0u) << csv;
    EXPECT_NE(csv.find(",SN-2,"), std::string::npos) << csv;

    // F1 in the window reaches the help callback with context 404 and nothing else.
    QTest::keyClick(w.get(), Qt::Key_F1);
    EXPECT_EQ(helpShown, std::vector<int>{404});
}

// With Verify ticked, each radio is read back after writing, and both the result and the radio row
// end on text 27737 in place of 27719.
TEST_F(FleetWindow, VerifyAfterWritingReadsEachRadioBack)
{
    Open();
    Tick(1);
    Tick(2);
    w->CheckVerify->setChecked(true);
    ClickButton(*w, "CommandStart");
    EXPECT_FALSE(w->CheckVerify->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->GridResults->rowCount() == 2 && w->CommandStart->isEnabled(); }, 30000));
    const QString verified = LangQ(ctx->Lang, 27737);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(Result(row, 8), verified);
        EXPECT_EQ(w->GridRadios->item(row, 3)->text(), verified);
    }
}

// No port is ticked, so Start only raises message 27732. No writer is created, and Save stays
// disabled because there is no report.
TEST_F(FleetWindow, StartWithoutAPortSaysSoAndWritesNothing)
{
    Open();
    ClickButton(*w, "CommandStart");
    EXPECT_EQ(prompt.ids, std::vector<int>{27732});
    EXPECT_EQ(w->Writer(), nullptr);
    EXPECT_FALSE(w->CommandSave->isEnabled());
}

// A third simulator, given a station cycle, stands in for a line of radios on one port. The Ports
// section is rewritten with only its terminal, and the lister is rebuilt before Open so the window
// lists port 1 alone.
TEST_F(FleetWindow, StationModeTakesOneRadioAfterAnotherAndStops)
{
    sims.push_back(std::make_unique<kvtest::Sim>(
        std::vector<std::string>{"--fast", "--serial", "LINE", "--station-cycle", "1,1,2", "--memory", dir.File("line.mem")},
        dir.File("line-err.txt")));
    const std::string line = sims.back()->FirstLine();
    const std::string mysetup = ctx->Paths.MySetup();
    std::ofstream(mysetup) << kvtest::kPastFirstRunSetup << "[Ports]\n1=" << line << "\n";
    lister = std::make_unique<kv::QtSerialPort>(mysetup);
    Open();
    Tick(1);
    w->CheckStation->setChecked(true);
    ClickButton(*w, "CommandStart");
    // Two rows on the one port mean a second radio was taken after the first; the simulator's
    // error file goes into the failure message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->GridResults->rowCount() == 2; }, 30000)) << dir.Read("line-err.txt");
    EXPECT_EQ(Result(0, 5), QStringLiteral("LINE"));
    EXPECT_EQ(Result(1, 5), QStringLiteral("LINE-2"));
    // While station mode keeps going, the first radio's status ends with text 27721 and Stop stays
    // enabled.
    EXPECT_TRUE(w->GridRadios->item(0, 3)->text().endsWith(LangQ(ctx->Lang, 27721))) << w->GridRadios->item(0, 3)->text().toStdString();
    EXPECT_TRUE(w->CommandStop->isEnabled());
    ClickButton(*w, "CommandStop");
    // After Stop, Start comes back within 10 seconds. No third row appears and the writer counts
    // no failures.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->CommandStart->isEnabled(); }, 10000));
    EXPECT_EQ(w->GridResults->rowCount(), 2);
    EXPECT_EQ(w->Writer()->Failures(), 0u);
}

TEST(FleetMenu, ProgramMenuOpensOneWindowBesideTheMainWindow)
{
    kvtest::TempDir dir, store;
    // Native settings go to a temporary store, so the main window's saved state stays out of the
    // user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(store.Path()));
    kvtest::ScriptedPrompt prompt;
    kv::ViewNotifier views;
    auto ctx = kvtest::StartInstallation(dir, prompt, views, {"V200/Init", "V200/PIC", "Version.ini"});
    kvtest::FakeSerialPort port;
    kvtest::ManualTimer timer;
    kv::ui::frmMain main(*ctx, port, timer);
    main.show();
    main.Start();
    QAction* item = main.Action(QStringLiteral("MnuFleetWrite"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), LangQ(ctx->Lang, 27736));
    // Triggering the item twice must still leave one window, a child of the main window, visible
    // and not modal.
    item->trigger();
    item->trigger();
    const auto windows = main.findChildren<FrmFleetWrite*>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows.front()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    windows.front()->close();
}

// Saves pictures of the window after a fleet run in both languages to
// $KVCPS_SCREENSHOTS; skipped when the variable is unset.
TEST_F(FleetWindow, Screenshots)
{
    const char* folder = std::getenv("KVCPS_SCREENSHOTS");
    // The test is skipped when the variable is unset or empty.
    if (!folder || !*folder) GTEST_SKIP() << "KVCPS_SCREENSHOTS not set";
    for (const int language : {kv::kEnglish, kv::kChinese}) {
        // The language is switched before Open so the new window takes its texts from it.
        kv::SetLanguageNumber(ctx->Lang, language);
        Open();
        Tick(1);
        Tick(2);
        // ID numbering is switched on from 100 so the picture shows filled ID columns as well.
        w->CheckId->setChecked(true);
        w->TextIdStart->setText("100");
        w->CheckMsg->setChecked(true);
        ClickButton(*w, "CommandStart");
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->GridResults->rowCount() == 2 && w->CommandStart->isEnabled(); }, 30000));
        QDir().mkpath(QString::fromLocal8Bit(folder));
        const QString suffix = language == kv::kChinese ? "C" : "E";
        EXPECT_TRUE(w->grab().save(QStringLiteral("%1/FrmFleetWrite_%2.png").arg(QString::fromLocal8Bit(folder), suffix)));
        // The window is destroyed before the next language, so the next Open builds a fresh one.
        w.reset();
    }
}

}  // namespace
