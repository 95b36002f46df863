// Help > Check the Cable and the device descriptions of the port dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <cstdlib>

#include "platform/qt/QtSerialPort.h"
#include "session/StartUp.h"
#include "settings/CableReport.h"
#include "ui/shell/FrmCableDoctor.h"
#include "ui/shell/FrmSetComm.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmMain.h"
#include "unit/FakeHost.h"
#include "unit/LinkTestSupport.h"
#include "widgets/WidgetTestSupport.h"

namespace {

using kv::CableFinding;
using kv::ui::FrmCableDoctor;
using kv::ui::LangQ;
using kvtest::Child;

// A fake port that reports a device path for each port number in names, and an empty string for
// any other port.
class NamedPort : public kvtest::FakeSerialPort {
public:
    std::string DeviceName(int port) const override { return names.count(port) ? names.at(port) : std::string(); }
    std::map<int, std::string> names;
};

// Builds a check with only its kind, device and subject set; the other fields keep their defaults.
kv::CableCheck Check(CableFinding kind, std::string device = {}, std::string subject = {})
{
    kv::CableCheck c;
    c.Kind = kind;
    c.Device = std::move(device);
    c.Subject = std::move(subject);
    return c;
}

TEST(PortDialog, EachPortShowsItsDeviceAndTheSystemsDescription)
{
    kvtest::LinkBench bench;
    kvtest::FakeHost f;
    // The host gets two USB devices, only one with a description string, and a device file that is
    // not USB.
    f.Usb("1-2", "067b", "2303", "ttyUSB0", "USB-Serial Controller D");
    f.Usb("1-3", "1a86", "7523", "ttyUSB1");
    f.Write("/dev/pts/4", "");
    NamedPort port;
    port.lines[1];
    port.lines[2];
    port.lines[3];
    // Port 5 is named but has no lines entry, yet its caption below still shows its path.
    port.names = {{1, "/dev/ttyUSB0"}, {2, "/dev/ttyUSB1"}, {3, "/dev/pts/4"}, {5, "/dev/ttyUSB7"}};
    kv::ui::FrmSetComm dlg(bench.Ctx(), port);
    dlg.SetHost(f.host);
    // The option buttons are numbered from zero, so port n is Option1_(n-1).
    const auto caption = [&](int n) { return Child<QRadioButton>(dlg, QStringLiteral("Option1_%1").arg(n - 1))->text(); };
    // The caption is the COM number, two spaces, then the device path and the system's description
    // joined by a dash.
    EXPECT_EQ(caption(1), QStringLiteral("COM1  (/dev/ttyUSB0 \u2014 USB-Serial Controller D)"));
    EXPECT_EQ(caption(2), QStringLiteral("COM2  (/dev/ttyUSB1 \u2014 QinHeng CH340)"));
    // A device that is not on the USB list shows its path alone.
    EXPECT_EQ(caption(3), QStringLiteral("COM3  (/dev/pts/4)"));
    EXPECT_EQ(caption(5), QStringLiteral("COM5  (/dev/ttyUSB7)"));
}

TEST(CableDoctorDialog, ShowsTheReportAndChecksAgainOnRequest)
{
    kvtest::LinkBench bench;
    kv::AppContext& ctx = bench.Ctx();
    int runs = 0;
    // Counts its calls: the first reports no serial device, every later one reports a device found
    // and all well.
    const auto runner = [&] {
        ++runs;
        if (runs == 1) return std::vector<kv::CableCheck>{Check(CableFinding::NoSerialDevice)};
        return std::vector<kv::CableCheck>{Check(CableFinding::DeviceFound, "/dev/ttyUSB0", "CP2102"),
                                           Check(CableFinding::AllWell)};
    };
    for (const int language : {kv::kEnglish, kv::kChinese}) {
        SCOPED_TRACE(language);
        kv::SetLanguageNumber(ctx.Lang, language);
        // The counter restarts for each language, so each new dialog's first check is the
        // no-device one.
        runs = 0;
        FrmCableDoctor dlg(ctx, runner);
        auto* report = Child<QPlainTextEdit>(dlg, "txtReport");
        EXPECT_EQ(dlg.windowTitle(), LangQ(ctx.Lang, kv::kCableDoctorTitle));
        // Building the dialog runs the check once.
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(report->toPlainText(), LangQ(ctx.Lang, 22111));
        EXPECT_TRUE(report->isReadOnly());

        QTest::mouseClick(Child<QPushButton>(dlg, "CommandAgain"), Qt::LeftButton);
        EXPECT_EQ(runs, 2);
        // The expected text calls runner again; runs is above 1, so it returns the same list the
        // dialog showed.
        EXPECT_EQ(report->toPlainText().toStdString(),
                  kv::CableReportText(ctx.Lang, runner()));
        QTest::mouseClick(Child<QPushButton>(dlg, "CommandClose"), Qt::LeftButton);
        // Close accepts rather than rejects the dialog.
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
}

TEST(CableDoctorDialog, HelpMenuOpensIt)
{
    kvtest::TempDir dir;
    kvtest::ScriptedPrompt prompt;
    kv::ViewNotifier views;
    auto ctx = kvtest::StartInstallation(dir, prompt, views, {"V200/Init", "V200/PIC", "Version.ini"});
    kvtest::FakeSerialPort port;
    kv::QtOneShotTimer timer;
    kv::ui::frmMain w(*ctx, port, timer);
    w.show();
    w.Start();
    QAction* item = w.Action(QStringLiteral("mnuHelpCable"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), LangQ(ctx->Lang, 10710));

    QString title, report;
    // The handler runs when a modal dialog with this object name opens; accepting it ends the
    // modal loop so trigger returns.
    kvtest::WhenModal doctor(QStringLiteral("FrmCableDoctor"), [&](QDialog& dlg) {
        title = dlg.windowTitle();
        report = Child<QPlainTextEdit>(dlg, "txtReport")->toPlainText();
        dlg.accept();
    });
    item->trigger();
    EXPECT_EQ(doctor.seen, 1);
    EXPECT_EQ(title, LangQ(ctx->Lang, kv::kCableDoctorTitle));
    EXPECT_FALSE(report.isEmpty());
}

// Saves the dialog in both languages to $KVCPS_SCREENSHOTS; skipped when unset.
TEST(CableDoctorDialog, Screenshots)
{
    const char* folder = std::getenv("KVCPS_SCREENSHOTS");
    // Nothing below runs unless a folder is given.
    if (!folder || !*folder) GTEST_SKIP() << "KVCPS_SCREENSHOTS not set";
    kvtest::LinkBench bench;
    kv::AppContext& ctx = bench.Ctx();
    // Busy and gone checks carry extra fields, a process id and a port with a file path, so the
    // picture shows those report lines.
    kv::CableCheck busy = Check(CableFinding::PortBusy, "/dev/ttyUSB0", "ModemManager");
    busy.Pid = 812;
    kv::CableCheck gone = Check(CableFinding::MappedDeviceGone, "/dev/ttyUSB3");
    gone.Port = 2;
    gone.Detail = "/home/ham/.config/kvcps/language/mysetup.ini";
    const std::vector<kv::CableCheck> checks{Check(CableFinding::DeviceFound, "/dev/ttyUSB0", "USB-Serial Controller D"),
                                             Check(CableFinding::NoPermission, "/dev/ttyUSB0", "dialout"), busy, gone};
    kvtest::FakeHost f;
    f.Usb("1-2", "067b", "2303", "ttyUSB0", "USB-Serial Controller D");
    f.Usb("1-3", "1a86", "7523", "ttyUSB1");
    NamedPort port;
    port.lines[1];
    port.lines[2];
    port.names = {{1, "/dev/ttyUSB0"}, {2, "/dev/ttyUSB1"}};
    for (const int language : {kv::kEnglish, kv::kChinese}) {
        kv::SetLanguageNumber(ctx.Lang, language);
        kv::ui::FrmSetComm comm(ctx, port);
        comm.SetHost(f.host);
        // adjustSize fits the window to its content before it is grabbed.
        comm.adjustSize();
        EXPECT_TRUE(comm.grab().save(QStringLiteral("%1/FrmSetCommDescribed_%2.png")
                                         .arg(QString::fromLocal8Bit(folder), language == kv::kChinese ? "C" : "E")));
        FrmCableDoctor dlg(ctx, [&] { return checks; });
        dlg.adjustSize();
        const QString file = QStringLiteral("%1/FrmCableDoctor_%2.png")
                                 .arg(QString::fromLocal8Bit(folder), language == kv::kChinese ? "C" : "E");
        EXPECT_TRUE(dlg.grab().save(file));
    }
}

}  // namespace
