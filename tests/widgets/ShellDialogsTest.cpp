// The modal dialogs of the application shell driven through their widgets:
// language, model, serial port, password, progress, about and splash.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "document/Bands.h"
#include "platform/IniFile.h"
#include "session/StartUp.h"
#include "settings/SettingsFiles.h"
#include "ui/shell/FrmModelInfo.h"
#include "ui/shell/FrmPassWord.h"
#include "ui/shell/FrmProgress.h"
#include "ui/shell/FrmSetComm.h"
#include "ui/shell/FrmSetLanguage.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmAbout.h"
#include "ui/shell/frmSplash.h"
#include "unit/LinkTestSupport.h"
#include "widgets/WidgetTestSupport.h"

using kv::ui::FrmModelInfo;
using kv::ui::FrmPassWord;
using kv::ui::FrmProgress;
using kv::ui::FrmSetComm;
using kv::ui::FrmSetLanguage;
using kv::ui::LangQ;
using kvtest::Child;
using kvtest::ClickButton;
using kvtest::ShowActive;

namespace {

// A context as start-up builds it, in a temporary installation.
class ShellDialogs : public ::testing::Test {
protected:
    // The setup file lives under the installation's root folder, and every key here is read from
    // its "language" section, so a missing or unreadable key shows up as -1 instead of failing the
    // read.
    std::string MySetup() { return kv::MySetupPath(ctx.Paths.RootFolder); }
    int SetupValue(const char* key) { return kv::ReadProfileInt16(MySetup(), "language", key).value_or(-1); }

    // The members initialise in declaration order, so bench must come before ctx: ctx is a
    // reference into the context that bench owns, and every dialog below shares that one context.
    kvtest::LinkBench bench;
    kv::AppContext& ctx = bench.Ctx();
};

// Enter in a list moves the focus on and neither closes nor confirms the dialog.
void ExpectEnterMovesFocus(QDialog& dlg, QComboBox* combo)
{
    // The combo gets the focus first and the assert confirms it, which only holds when the dialog
    // is the active window (ShowActive). Without this, the key would go to no widget and the
    // checks would pass for the wrong reason.
    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    // A result of 0 with the dialog still visible shows that done() was never called, so Enter
    // neither accepted nor rejected it.
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_FALSE(combo->hasFocus());
    EXPECT_NE(QApplication::focusWidget(), nullptr);
}

// ---- language dialog ---------------------------------------------------------

TEST_F(ShellDialogs, LanguageOkTakesTheChoiceAndAlwaysWritesMySetup)
{
    // Each case starts from one language, presses one key in the list and expects a language after
    // OK. Down from English lands on Chinese, Up from Chinese returns to English, and Up from
    // English stays on the first entry, which still counts as a choice that must be written.
    struct Case {
        int from;
        Qt::Key key;
        int expected;
    };
    for (const Case c : {Case{kv::kEnglish, Qt::Key_Down, kv::kChinese}, Case{kv::kChinese, Qt::Key_Up, kv::kEnglish},
                         Case{kv::kEnglish, Qt::Key_Up, kv::kEnglish}}) {
        // Both language numbers are folded into one integer, so a failing iteration can be
        // identified.
        SCOPED_TRACE(c.from * 10 + c.expected);
        kv::SetLanguageNumber(ctx.Lang, c.from);
        ctx.HelpFile = kv::HelpFileFor(ctx.Paths.AppFolder, c.from);
        // A value that differs from each expected result is written first, so the check below
        // proves the dialog wrote the setup even when the language did not change.
        kv::WriteSetupInt(kv::RealFileSystem(), MySetup(), "CurrentLanguage", 7);

        FrmSetLanguage dlg(ctx);
        dlg.show();
        auto* combo = Child<QComboBox>(dlg, "Combo1");
        // The list starts at the current language: index 0 holds the language numbered one below
        // it.
        EXPECT_EQ(combo->currentIndex(), c.from - 1);
        QTest::keyClick(combo, c.key);
        ClickButton(dlg, "CommandOK");

        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(ctx.Lang.Number, c.expected);
        EXPECT_EQ(ctx.Lang.FileName, c.expected == kv::kChinese ? "chinese.ini" : "english.ini");
        EXPECT_EQ(ctx.HelpFile, kv::HelpFileFor(ctx.Paths.AppFolder, c.expected));
        EXPECT_EQ(SetupValue("CurrentLanguage"), c.expected);
    }
}

// Down moves the selection before Cancel. The language, help file and stored value must all stay
// as they were, so nothing is applied until OK.
TEST_F(ShellDialogs, LanguageCancelChangesNothing)
{
    kv::WriteSetupInt(kv::RealFileSystem(), MySetup(), "CurrentLanguage", 7);
    const std::string help = ctx.HelpFile;
    FrmSetLanguage dlg(ctx);
    dlg.show();
    QTest::keyClick(Child<QComboBox>(dlg, "Combo1"), Qt::Key_Down);
    ClickButton(dlg, "CommandCancel");

    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(ctx.Lang.Number, kv::kEnglish);
    EXPECT_EQ(ctx.Lang.FileName, "english.ini");
    EXPECT_EQ(ctx.HelpFile, help);
    // The 7 written above survives, which shows that Cancel writes nothing to the setup file.
    EXPECT_EQ(SetupValue("CurrentLanguage"), 7);
}

TEST_F(ShellDialogs, LanguageEnterInTheListMovesOn)
{
    FrmSetLanguage dlg(ctx);
    ShowActive(dlg);
    ExpectEnterMovesFocus(dlg, Child<QComboBox>(dlg, "Combo1"));
    // The stored language stays at 1 because Enter only moved the focus and did not confirm
    // anything.
    EXPECT_EQ(SetupValue("CurrentLanguage"), 1);
}

// ---- model dialog ------------------------------------------------------------

struct ModelRun {
    // This records the order of the two callbacks and takes a snapshot of the model at the moment
    // the new document is loaded.
    std::vector<std::string> calls;
    std::string codeAtLoad;
    std::string bandAtLoad;
};

// Both callbacks capture run and ctx by reference, so run must outlive the dialog; each test
// declares run before dlg, which destroys the dialog first. The load callback copies the code and
// band as they are when it fires, which shows whether the dialog updated the model before or after
// asking for the new document.
std::unique_ptr<FrmModelInfo> MakeModelDialog(kv::AppContext& ctx, ModelRun& run)
{
    return std::make_unique<FrmModelInfo>(
        ctx, [&run] { run.calls.push_back("closeOtherViews"); },
        [&run, &ctx] {
            run.calls.push_back("loadNewDoc");
            run.codeAtLoad = ctx.Doc.Model.ModelCode;
            run.bandAtLoad = ctx.Doc.Model.BandText;
        });
}

TEST_F(ShellDialogs, ModelListsStartAtTheCurrentModelAndBand)
{
    // Each case gives a stored code and band and the texts the two lists must show. RV450M shows
    // as KV-720 and RV450 as KV-720M. An unknown code such as XYZ falls back to the first model,
    // and a band missing from the list falls back to the first band entry.
    struct Case {
        std::string code;
        std::string band;
        QString shownModel;
        QString shownBand;
    };
    for (const auto& c : {Case{"RV450M", "420 - 490 MHz", "KV-720", "420 - 490 MHz"},
                          Case{"RV450", "450 - 520 MHz", "KV-720M", "450 - 520 MHz"},
                          Case{"RV450", "146 - 148 MHz", "KV-720M", "400 - 470 MHz"},   // unlisted band: first entry
                          Case{"XYZ", "136 - 174 MHz", "KV-720", "136 - 174 MHz"}}) {
        SCOPED_TRACE(c.code + " " + c.band);
        ctx.Doc.Model.ModelCode = c.code;
        ctx.Doc.Model.BandText = c.band;
        ModelRun run;
        auto dlg = MakeModelDialog(ctx, run);
        auto* models = Child<QComboBox>(*dlg, "Combo1");
        auto* bands = Child<QComboBox>(*dlg, "Combo2");
        // The model list always holds exactly these two entries, and the band list mirrors kBands
        // entry by entry in the same order.
        ASSERT_EQ(models->count(), 2);
        EXPECT_EQ(models->itemText(0), "KV-720");
        EXPECT_EQ(models->itemText(1), "KV-720M");
        EXPECT_EQ(models->currentText(), c.shownModel);
        ASSERT_EQ(bands->count(), 17);
        for (int i = 0; i < 17; ++i) EXPECT_EQ(kv::ui::FromQ(bands->itemText(i)), kv::kBands[i].Text);
        EXPECT_EQ(bands->currentText(), c.shownBand);
    }
}

TEST_F(ShellDialogs, ModelOkAsksOnlyWhenModelOrBandChanges)
{
    // answer is queued for the warning prompt. asks says whether that prompt must appear, changes
    // says whether the document is rebuilt, and code is the model code expected afterwards. For
    // example, choosing index 1 (KV-720M) with the same band asks, and once confirmed it leaves
    // code RV450.
    struct Case {
        const char* name;
        int modelIndex;
        QString band;
        kv::PromptAnswer answer;
        bool asks;
        bool changes;
        std::string code;
    };
    const Case cases[] = {
        {"same", 0, "420 - 490 MHz", kv::PromptAnswer::Ok, false, false, "RV450M"},
        {"band, confirmed", 0, "136 - 174 MHz", kv::PromptAnswer::Ok, true, true, "RV450M"},
        {"model, confirmed", 1, "420 - 490 MHz", kv::PromptAnswer::Ok, true, true, "RV450"},
        {"band, cancelled", 0, "136 - 174 MHz", kv::PromptAnswer::Cancel, true, false, "RV450M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same model, band limits, stored radio data and band code, so
        // only the dialog's own writes can make the checks below differ.
        ctx.Doc.Model.ModelCode = "RV450M";
        ctx.Doc.Model.BandText = "420 - 490 MHz";
        kv::SetBandLimits(ctx.Doc.Model);
        kv::StoreModel(ctx.Doc.Model, ctx.Doc.RadioData);
        ctx.Doc.RadioInfo.BandCode = 1;
        bench.prompt.ids.clear();
        bench.prompt.messages.clear();
        // The fake prompt answers from this queue, one entry per prompt, and records each prompt's
        // id and message.
        bench.prompt.answers = {c.answer};

        ModelRun run;
        auto dlg = MakeModelDialog(ctx, run);
        dlg->show();
        Child<QComboBox>(*dlg, "Combo1")->setCurrentIndex(c.modelIndex);
        auto* bands = Child<QComboBox>(*dlg, "Combo2");
        bands->setCurrentIndex(bands->findText(c.band));
        ClickButton(*dlg, "CommandOK");

        EXPECT_FALSE(dlg->isVisible());
        if (c.asks) {
            // A change leads to exactly one prompt, an OK/Cancel warning, and no other prompt.
            ASSERT_EQ(bench.prompt.ids, std::vector<int>{9016});
            const kv::PromptMessage& m = bench.prompt.messages[0];
            EXPECT_EQ(m.title, kv::LangText(ctx.Lang, 9019));
            EXPECT_EQ(m.buttons, kv::PromptButtons::OkCancel);
            EXPECT_EQ(m.icon, kv::PromptIcon::Warning);
        } else {
            EXPECT_TRUE(bench.prompt.ids.empty());
        }
        // The band expected afterwards is the one chosen when the change went through, and the
        // original band when nothing changed or the prompt was cancelled. The rest of the model,
        // the radio data and the radio info must all agree with it.
        const std::string band = kv::ui::FromQ(c.changes ? c.band : QStringLiteral("420 - 490 MHz"));
        const int bandCode = kv::BandCodeOf(band);
        EXPECT_EQ(ctx.Doc.Model.ModelCode, c.code);
        EXPECT_EQ(ctx.Doc.Model.BandText, band);
        EXPECT_EQ(ctx.Doc.Model.BandLow, kv::BandLimits(band).Low);
        EXPECT_EQ(ctx.Doc.Model.BandHigh, kv::BandLimits(band).High);
        // The code stored in the radio data is padded with spaces to seven characters, so RV450 is
        // stored as RV450 followed by two spaces.
        EXPECT_EQ(ctx.Doc.RadioData.Model.ModelCode.Str(), c.code + std::string(7 - c.code.size(), ' '));
        EXPECT_EQ(ctx.Doc.RadioData.Model.BandCode, bandCode);
        EXPECT_EQ(ctx.Doc.RadioInfo.BandCode, bandCode);
        if (c.changes) {
            // Other views are closed before the new document is loaded, and the snapshot taken at
            // load time already holds the new code and band.
            EXPECT_EQ(run.calls, (std::vector<std::string>{"closeOtherViews", "loadNewDoc"}));
            EXPECT_EQ(run.codeAtLoad, c.code);   // the new document is built for the new model and band
            EXPECT_EQ(run.bandAtLoad, band);
        } else {
            EXPECT_TRUE(run.calls.empty());
        }
    }
}

// Enter is tried in both lists in turn. The empty prompt log shows that neither list treated Enter
// as OK, because OK on a changed model would have asked.
TEST_F(ShellDialogs, ModelEnterInEitherListMovesOn)
{
    ModelRun run;
    auto dlg = MakeModelDialog(ctx, run);
    ShowActive(*dlg);
    ExpectEnterMovesFocus(*dlg, Child<QComboBox>(*dlg, "Combo1"));
    ExpectEnterMovesFocus(*dlg, Child<QComboBox>(*dlg, "Combo2"));
    EXPECT_TRUE(bench.prompt.ids.empty());
}

// ---- port dialog -------------------------------------------------------------

// Ports with device names, as the Qt port names them.
class NamedPort : public kvtest::FakeSerialPort {
public:
    // A present port p is named "/dev/ttyUSB" followed by p minus one, so port 3 is /dev/ttyUSB2.
    // A port that is not present has an empty name.
    std::string DeviceName(int port) const override
    {
        return lines.count(port) ? "/dev/ttyUSB" + std::to_string(port - 1) : std::string();
    }
    // Present replaces the whole set of present ports. lines[p] inserts a default entry, and that
    // entry alone marks the port as present.
    void Present(const std::vector<int>& ports)
    {
        lines.clear();
        for (int p : ports) lines[p];
    }
};

// The option buttons are named Option1_0 upwards, one per port number, so index i stands for port
// i + 1.
std::vector<int> EnabledPorts(FrmSetComm& dlg)
{
    std::vector<int> ports;
    for (int i = 0; i < FrmSetComm::kPortCount; ++i)
        if (Child<QRadioButton>(dlg, QStringLiteral("Option1_%1").arg(i))->isEnabled()) ports.push_back(i + 1);
    return ports;
}

// Returns 0 when no option is checked, for example when the configured port has no button.
int CheckedPort(FrmSetComm& dlg)
{
    for (int i = 0; i < FrmSetComm::kPortCount; ++i)
        if (Child<QRadioButton>(dlg, QStringLiteral("Option1_%1").arg(i))->isChecked()) return i + 1;
    return 0;
}

// Converts a port number to its button, so port 5 is Option1_4.
QRadioButton* Option(FrmSetComm& dlg, int port)
{
    return Child<QRadioButton>(dlg, QStringLiteral("Option1_%1").arg(port - 1));
}

// The timeout signal is emitted directly, so the refresh runs at once instead of waiting for the
// timer interval.
void RefreshPorts(FrmSetComm& dlg)
{
    auto* timer = Child<QTimer>(dlg, "ReCommTimer");
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
}

TEST_F(ShellDialogs, PortOptionsFollowThePresentPorts)
{
    // Each case lists the present ports, the OS flag, the configured port, the options expected to
    // be enabled and the one expected to be checked. With {3, 20} only 3 is enabled, but with the
    // flag set all 16 are. With no port present the configured port 1 is still checked. A
    // configured port 20 has no option, so none is checked (0).
    struct Case {
        std::vector<int> present;
        bool nt60;
        int current;
        std::vector<int> enabled;
        int checked;
    };
    std::vector<int> all(16);
    for (int i = 0; i < 16; ++i) all[i] = i + 1;
    for (const auto& c : {Case{{3, 20}, false, 3, {3}, 3}, Case{{3, 20}, true, 16, all, 16},
                          Case{{}, false, 1, {}, 1}, Case{{1, 2}, false, 20, {1, 2}, 0}}) {
        SCOPED_TRACE(c.current);
        NamedPort port;
        port.Present(c.present);
        ctx.OsIsNt60 = c.nt60;
        ctx.Setup.comPort = c.current;
        // The dialog is never shown here, so it reads the ports and the selection when it is
        // constructed.
        FrmSetComm dlg(ctx, port);
        EXPECT_EQ(EnabledPorts(dlg), c.enabled);
        EXPECT_EQ(CheckedPort(dlg), c.checked);
    }
}

TEST_F(ShellDialogs, PortCaptionsNameTheDevice)
{
    NamedPort port;
    port.Present({3});
    FrmSetComm dlg(ctx, port);
    // A present port's caption adds its device name after two spaces. An absent port shows only
    // its COM name.
    EXPECT_EQ(Option(dlg, 3)->text(), "COM3  (/dev/ttyUSB2)");
    EXPECT_EQ(Option(dlg, 4)->text(), "COM4");
    EXPECT_EQ(Child<QGroupBox>(dlg, "Frame1")->title(), LangQ(ctx.Lang, 22001));
}

TEST_F(ShellDialogs, PortRefreshKeepsTheSelectionWhileThePortsChange)
{
    NamedPort port;
    port.Present({3, 5});
    ctx.Setup.comPort = 3;
    FrmSetComm dlg(ctx, port);
    dlg.show();
    auto* timer = Child<QTimer>(dlg, "ReCommTimer");
    // Showing the dialog starts the refresh timer.
    EXPECT_TRUE(timer->isActive());
    QTest::mouseClick(Option(dlg, 5), Qt::LeftButton);
    ASSERT_EQ(CheckedPort(dlg), 5);

    // After the refresh, port 5 is disabled but stays checked, so a port that vanishes for a
    // moment does not lose the user's choice. Port 7, which just appeared, is enabled and gets its
    // device name.
    port.Present({3, 7});   // the adapter of COM5 unplugged, another one plugged in
    RefreshPorts(dlg);
    EXPECT_EQ(EnabledPorts(dlg), (std::vector<int>{3, 7}));
    EXPECT_EQ(CheckedPort(dlg), 5);
    EXPECT_EQ(Option(dlg, 7)->text(), "COM7  (/dev/ttyUSB6)");

    port.Present({3, 5, 7});
    RefreshPorts(dlg);
    EXPECT_EQ(EnabledPorts(dlg), (std::vector<int>{3, 5, 7}));
    EXPECT_EQ(CheckedPort(dlg), 5);

    ClickButton(dlg, "CommandCancel");
    // Closing the dialog stops the timer, so no refresh runs after it closes.
    EXPECT_FALSE(timer->isActive());
}

TEST_F(ShellDialogs, PortOkWritesTheChosenPortCancelKeepsIt)
{
    // Cancel runs before OK, and each run resets the context and the file to port 3, so the OK run
    // cannot pass merely because of what Cancel left behind.
    for (const char* button : {"CommandCancel", "CommandOK"}) {
        SCOPED_TRACE(button);
        const bool ok = std::string(button) == "CommandOK";
        NamedPort port;
        port.Present({3, 5});
        ctx.Setup.comPort = 3;
        kv::WriteSetupInt(kv::RealFileSystem(), MySetup(), "comPort", 3);
        FrmSetComm dlg(ctx, port);
        dlg.show();
        // Port 4 is disabled, so the click leaves port 3 checked; the click on 5 then changes the
        // choice.
        QTest::mouseClick(Option(dlg, 4), Qt::LeftButton);   // not present: cannot be chosen
        EXPECT_EQ(CheckedPort(dlg), 3);
        QTest::mouseClick(Option(dlg, 5), Qt::LeftButton);
        ClickButton(dlg, button);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(ctx.Setup.comPort, ok ? 5 : 3);
        EXPECT_EQ(SetupValue("comPort"), ok ? 5 : 3);
        // Handshaking is expected to be 0 after either button, both in the context and in the
        // file.
        EXPECT_EQ(ctx.Setup.Handshaking, 0);
        EXPECT_EQ(SetupValue("Handshaking"), 0);
    }
}

// ---- password dialog ---------------------------------------------------------

TEST_F(ShellDialogs, PasswordOkStoresAtMostFourStrippedCharactersCancelKeeps)
{
    // Tracing the cases: "12345" is cut off by the field at four characters, giving "1234"; "x  "
    // loses its trailing spaces, giving "x"; an empty field stores an empty password; Cancel keeps
    // "ab" whatever was typed.
    struct Case {
        std::string typed;
        const char* button;
        std::string expected;
    };
    for (const auto& c : {Case{"12345", "CommandOK", "1234"}, Case{"x  ", "CommandOK", "x"},
                          Case{"", "CommandOK", ""}, Case{"zz", "CommandCancel", "ab"}}) {
        SCOPED_TRACE(c.typed + "/" + c.button);
        std::string password = "ab";
        // The dialog gets the caller's string by reference, shows it in the field and writes back
        // to it only on OK.
        FrmPassWord dlg(ctx.Lang, password);
        dlg.show();
        auto* text = Child<QLineEdit>(dlg, "Text1");
        EXPECT_EQ(text->text(), "ab");
        EXPECT_EQ(text->echoMode(), QLineEdit::Password);
        // Ctrl+A and Delete clear the prefilled "ab" so the typed text is the field's entire
        // content.
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_Delete);
        QTest::keyClicks(text, QString::fromStdString(c.typed));
        EXPECT_LE(text->text().size(), 4);
        ClickButton(dlg, c.button);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(password, c.expected);
    }
}

// ---- progress window ---------------------------------------------------------

// The link's windows as the main window provides them: the progress window is
// shown modally and the session updates and closes it.
class DialogLinkUi : public kvtest::RecordingLinkUi {
public:
    // Stands in for the main window. It keeps a pointer to the progress window only while that
    // window exists, so the session's calls can update it.
    explicit DialogLinkUi(kv::AppContext& ctx) : ctx_(ctx) {}

    // exec() blocks here for the whole session, with the window on the stack. The pointer is
    // cleared right after exec returns, so a late call cannot reach a destroyed window.
    void OpenProgress(kv::LinkEngine& engine) override
    {
        ++progressOpened;
        FrmProgress dlg(ctx_, engine);
        window = &dlg;
        execResult = dlg.exec();
        window = nullptr;
    }
    // The bar and label are read before closing, because once exec returns the window is gone.
    // With no window open this only marks the progress window as closed.
    void CloseProgress() override
    {
        progressOpen = false;
        if (!window) return;
        barAtClose = Child<QProgressBar>(*window, "ProgressBar1")->value();
        labelAtClose = Child<QLabel>(*window, "Label2")->text();
        window->CloseFromSession();
    }
    void SetProgress(int percent) override
    {
        RecordingLinkUi::SetProgress(percent);
        if (window) window->SetProgressValue(percent);
    }
    // Without an open window the caption is empty.
    std::string ProgressCaption() const override { return window ? window->Caption() : std::string(); }
    void SetProgressCaption(const std::string& c) override
    {
        captions.push_back(c);
        if (window) window->SetCaption(c);
    }

    FrmProgress* window = nullptr;
    int execResult = -1;
    int barAtClose = -1;
    QString labelAtClose;

private:
    kv::AppContext& ctx_;
};

// Feeds the session from the event loop while the modal window is open: one
// reply, or one expired response timer, per turn. step sees the window each turn.
class Pump {
public:
    // The timer has a zero interval, so it fires on every turn of the event loop, including the
    // nested loop that exec() runs inside OpenProgress. The lambda holds references to bench and
    // ui, so both must outlive the Pump.
    Pump(kvtest::LinkBench& bench, DialogLinkUi& ui, std::function<void(FrmProgress&)> step = {})
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [&bench, &ui, step, this] {
            // After 100000 turns the window is ended with -1, so a stuck session fails the test
            // instead of blocking it. Tests check for this value through execResult.
            if (++turns > 100000 && ui.window) ui.window->done(-1);   // never hang the test run
            if (!ui.window) return;
            titles.push_back(ui.window->windowTitle());
            if (step) step(*ui.window);
            // A pending reply always goes first; the response timer is expired only when no reply
            // was delivered and the timer is armed. This makes the response timeout the only way
            // time passes.
            if (!bench.port.Deliver() && bench.timer.active) bench.timer.Expire();
        });
        timer_.start();
    }
    int turns = 0;
    QStringList titles;

private:
    QTimer timer_;
};

// Members initialise in declaration order, so radio and ui exist before engine receives ui. The
// radio is attached to port 1, where the session looks first.
struct ProgressRig {
    explicit ProgressRig(kvtest::LinkBench& b) : bench(b), ui(b.Ctx()), engine(b.Ctx(), b.port, b.timer, ui)
    {
        bench.port.lines[1].radio = &radio;
    }
    kvtest::LinkBench& bench;
    kv::SimulatedRadio radio;
    DialogLinkUi ui;
    kv::LinkEngine engine;
};

// ReadFromRadio returns only after the whole session has run, because the progress window's exec
// runs inside it while the Pump feeds the replies.
TEST_F(ShellDialogs, ProgressWindowRunsAReadAndClosesAtTheEnd)
{
    ProgressRig rig(bench);
    Pump pump(bench, rig.ui);
    rig.engine.ReadFromRadio();

    EXPECT_EQ(rig.ui.progressOpened, 1);
    EXPECT_EQ(rig.ui.results, std::vector<bool>{true});
    EXPECT_EQ(rig.ui.execResult, 0);
    // At close the bar stands at 100 and the label reads "100%", both read while the window still
    // existed.
    EXPECT_EQ(rig.ui.barAtClose, 100);
    EXPECT_EQ(rig.ui.labelAtClose, "100%");
    EXPECT_EQ(bench.prompt.ids, (std::vector<int>{9004, 9009}));
    ASSERT_FALSE(pump.titles.isEmpty());
    EXPECT_EQ(pump.titles.front(), LangQ(ctx.Lang, 9027));
    EXPECT_EQ(rig.radio.LastRequestText(), "END");
}

TEST_F(ShellDialogs, ProgressCancelEndsTheSessionAsAFailure)
{
    // The step waits until the bar reaches 5 and cancels only once, so each way ends the transfer
    // partway through.
    const std::pair<const char*, std::function<void(FrmProgress&)>> ways[] = {
        {"Cancel button", [](FrmProgress& w) { ClickButton(w, "CommandCancel"); }},
        {"close box", [](FrmProgress& w) { w.close(); }},
        {"Esc", [](FrmProgress& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
    };
    for (const auto& [name, cancel] : ways) {
        SCOPED_TRACE(name);
        bench.prompt.ids.clear();
        ProgressRig rig(bench);
        bool cancelled = false;
        Pump pump(bench, rig.ui, [&](FrmProgress& w) {
            if (cancelled || Child<QProgressBar>(w, "ProgressBar1")->value() < 5) return;
            cancelled = true;
            cancel(w);
        });
        rig.engine.ReadFromRadio();

        EXPECT_TRUE(cancelled);
        EXPECT_EQ(rig.ui.results, std::vector<bool>{false});
        // A result other than -1 shows that the window ended because of the cancel and not because
        // of the Pump's guard.
        EXPECT_NE(rig.ui.execResult, -1);
        EXPECT_EQ(rig.ui.readSucceeded, 0);
        // Only the first prompt appears; the prompt that followed a successful read is missing.
        EXPECT_EQ(bench.prompt.ids, std::vector<int>{9004});
        EXPECT_FALSE(bench.port.IsOpen());
        ASSERT_FALSE(bench.port.written.empty());
        // Even a cancelled session ends with the end frame, closes the port, returns to idle and
        // stops the response timer.
        EXPECT_EQ(bench.port.written.back(), kv::EndFrame());
        EXPECT_EQ(ctx.Link.CommOpKind, kv::kCommIdle);
        EXPECT_FALSE(bench.timer.active);
    }
}

TEST_F(ShellDialogs, ProgressCaptionShowsThePortSearchAndComesBack)
{
    ProgressRig rig(bench);
    // Port 1 has no radio, so the session must search the ports before it can read.
    bench.port.lines[1].radio = nullptr;   // the radio is on the second port
    bench.port.lines[2].radio = &rig.radio;
    Pump pump(bench, rig.ui);
    rig.engine.ReadFromRadio();

    ASSERT_EQ(rig.ui.results, std::vector<bool>{true});
    QStringList shown = pump.titles;
    shown.removeDuplicates();
    // After duplicates are removed, the titles show the normal caption, then the search caption,
    // in the order they first appeared. The last title shows that the normal caption comes back.
    EXPECT_EQ(shown, (QStringList{LangQ(ctx.Lang, 9027), kv::ui::ToQ(kv::SearchCaption(kv::kEnglish))}));
    EXPECT_EQ(pump.titles.back(), LangQ(ctx.Lang, 9027));
    // The port where the radio answered becomes the configured port.
    EXPECT_EQ(ctx.Setup.comPort, 2);
}

// ---- about and captions ------------------------------------------------------

TEST_F(ShellDialogs, CaptionsComeFromTheLanguageInUse)
{
    // Each entry names a dialog by its object name, a control by its object name (or the window
    // title), and the text id the caption must equal in the language in use.
    struct Caption {
        const char* dialog;
        const char* control;   // nullptr: the window title
        int id;
    };
    const Caption captions[] = {
        {"FrmSetLanguage", nullptr, 23000}, {"FrmSetLanguage", "Label1", 23001}, {"FrmSetLanguage", "CommandOK", 9017},
        {"FrmSetLanguage", "CommandCancel", 9018},
        {"FrmModelInfo", nullptr, 13000}, {"FrmModelInfo", "Label1", 13001}, {"FrmModelInfo", "Label2", 13002},
        {"FrmModelInfo", "CommandOK", 9017},
        {"FrmSetComm", nullptr, 22000}, {"FrmSetComm", "CommandCancel", 9018},
        {"FrmPassWord", nullptr, 23100}, {"FrmPassWord", "Label1", 23101}, {"FrmPassWord", "CommandOK", 9017},
        {"FrmProgress", nullptr, 9028}, {"FrmProgress", "Label1", 9029}, {"FrmProgress", "CommandCancel", 9018},
        {"frmAbout", nullptr, 24000}, {"frmAbout", "lblTitle", 24001}, {"frmAbout", "lblVersion", 24002},
        {"frmAbout", "lblDescription", 24003}, {"frmAbout", "lblDisclaimer", 24004}, {"frmAbout", "cmdOK", 24005},
    };
    for (const int language : {kv::kEnglish, kv::kChinese}) {
        kv::SetLanguageNumber(ctx.Lang, language);
        NamedPort port;
        std::string password;
        // The operation kind is set to write only while the dialogs are built, and reset before
        // the checks.
        ctx.Link.CommOpKind = kv::kCommWrite;
        std::vector<std::unique_ptr<QWidget>> dialogs;
        dialogs.emplace_back(new FrmSetLanguage(ctx));
        dialogs.emplace_back(new FrmModelInfo(ctx, {}, {}));
        dialogs.emplace_back(new FrmSetComm(ctx, port));
        dialogs.emplace_back(new FrmPassWord(ctx.Lang, password));
        dialogs.emplace_back(new FrmProgress(ctx, *bench.engine));
        dialogs.emplace_back(new kv::ui::frmAbout(ctx.Lang));
        ctx.Link.CommOpKind = kv::kCommIdle;
        for (const auto& c : captions) {
            SCOPED_TRACE(std::string(c.dialog) + " " + std::to_string(c.id) + " language " + std::to_string(language));
            const QString expected = LangQ(ctx.Lang, c.id);
            // An empty expected text could match an empty caption, so every id must have text in
            // both languages.
            ASSERT_FALSE(expected.isEmpty());
            QWidget* dlg = nullptr;
            for (const auto& d : dialogs)
                if (d->objectName() == QLatin1String(c.dialog)) dlg = d.get();
            ASSERT_NE(dlg, nullptr);
            if (!c.control) {
                EXPECT_EQ(dlg->windowTitle(), expected);
            } else if (auto* b = dlg->findChild<QAbstractButton*>(QLatin1String(c.control))) {
                EXPECT_EQ(b->text(), expected);
            } else {
                EXPECT_EQ(Child<QLabel>(*dlg, QLatin1String(c.control))->text(), expected);
            }
        }
    }
}

TEST_F(ShellDialogs, AboutShowsTheApplicationIconWhenThereIsOne)
{
    {
        // Without an application icon the dialog has no icon label at all, and OK accepts it.
        kv::ui::frmAbout about(ctx.Lang);
        EXPECT_EQ(about.findChild<QLabel*>("picIcon"), nullptr);
        about.show();
        ClickButton(about, "cmdOK");
        EXPECT_EQ(about.result(), QDialog::Accepted);
    }
    QPixmap icon(32, 32);
    icon.fill(Qt::darkBlue);
    // The icon is set only around construction and cleared right after, so the check below shows
    // the dialog took the icon when it was built. Clearing it also keeps the other tests
    // unaffected.
    QApplication::setWindowIcon(QIcon(icon));
    kv::ui::frmAbout about(ctx.Lang);
    QApplication::setWindowIcon(QIcon());
    auto* pic = about.findChild<QLabel*>("picIcon");
    ASSERT_NE(pic, nullptr);
    EXPECT_FALSE(pic->pixmap().isNull());
}

// ---- splash ------------------------------------------------------------------

class Splash : public ShellDialogs {
protected:
    // Two pictures of different sizes so the test can tell which was loaded.
    void WritePictures()
    {
        // The pictures are written to the application folder, the English one at 40 x 30 and the
        // Chinese one at 60 x 20.
        QImage english(40, 30, QImage::Format_RGB32);
        english.fill(Qt::red);
        ASSERT_TRUE(english.save(kv::ui::ToQ(kv::JoinPath(ctx.Paths.AppFolder, "StartE.jpg"))));
        QImage chinese(60, 20, QImage::Format_RGB32);
        chinese.fill(Qt::blue);
        ASSERT_TRUE(chinese.save(kv::ui::ToQ(kv::JoinPath(ctx.Paths.AppFolder, "StartC.jpg"))));
    }
    // Counts the calls to openMain, the callback each splash receives.
    int opened = 0;
    std::function<void()> openMain = [this] { ++opened; };
};

TEST_F(Splash, PictureFollowsTheLanguage)
{
    // Tracing the cases: English loads the 40 x 30 picture and Chinese the 60 x 20 one. Chinese
    // without pictures shows text id 12000 instead. Language 3 with pictures shows neither a
    // picture nor the title.
    struct Case {
        int language;
        bool pictures;
        QSize size;       // of the picture; 0 x 0: none
        bool titleShown;
    };
    for (const auto& c : {Case{kv::kEnglish, true, {40, 30}, false}, Case{kv::kChinese, true, {60, 20}, false},
                          Case{kv::kChinese, false, {0, 0}, true}, Case{3, true, {0, 0}, false}}) {
        SCOPED_TRACE(c.language * 10 + c.pictures);
        // Both pictures are removed first, so a case without pictures cannot see files left by an
        // earlier case. A missing file makes remove return false instead of failing.
        std::filesystem::remove(kv::JoinPath(ctx.Paths.AppFolder, "StartE.jpg"));
        std::filesystem::remove(kv::JoinPath(ctx.Paths.AppFolder, "StartC.jpg"));
        if (c.pictures) WritePictures();
        kv::SetLanguageNumber(ctx.Lang, c.language);
        // Each splash is deleted before its timer can fire, which is why opened stays 0 after the
        // loop.
        auto* splash = new kv::ui::frmSplash(ctx, openMain);
        auto* logo = Child<QLabel>(*splash, "picLogo");
        EXPECT_EQ(logo->pixmap().size(), c.size);
        EXPECT_EQ(logo->text(), c.titleShown ? LangQ(ctx.Lang, 12000) : QString());
        EXPECT_TRUE(Child<QTimer>(*splash, "Timer1")->isActive());
        delete splash;
    }
    EXPECT_EQ(opened, 0);
}

TEST_F(Splash, ClickOpensTheMainWindowOnceAndTheTimerStaysQuiet)
{
    WritePictures();
    // QPointer is used because the splash deletes itself after the click, and its timer goes with
    // it. Waiting past the display time afterwards shows that the timer does not open the main
    // window a second time.
    QPointer<kv::ui::frmSplash> splash = new kv::ui::frmSplash(ctx, openMain);
    splash->show();
    QPointer<QTimer> timer = Child<QTimer>(*splash, "Timer1");
    QTest::mouseClick(Child<QLabel>(*splash, "picLogo"), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(timer.isNull() || !timer->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 5000));
    QTest::qWait(kv::ui::frmSplash::kShowMs + 300);
    EXPECT_EQ(opened, 1);
}

TEST_F(Splash, TimerOpensTheMainWindowAndCloses)
{
    // With no click, the timer alone opens the main window once, and the splash then deletes
    // itself.
    QPointer<kv::ui::frmSplash> splash = new kv::ui::frmSplash(ctx, openMain);
    splash->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened == 1; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 5000));
    EXPECT_EQ(opened, 1);
}

// ---- screenshots -------------------------------------------------------------

// Saves a picture of every dialog in both languages to $KVCPS_SCREENSHOTS, for
// looking at the layouts; skipped when the variable is unset.
TEST_F(ShellDialogs, Screenshots)
{
    // An unset or empty variable skips the test.
    const char* folder = std::getenv("KVCPS_SCREENSHOTS");
    if (!folder || !*folder) GTEST_SKIP() << "KVCPS_SCREENSHOTS not set";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    // Polishing, activating the layout and sizing a widget that was never resized reproduce what
    // show() would do, so a widget that was never shown is grabbed at its shown size. The file is
    // named after the widget, with _E or _C for the language.
    const auto save = [&](QWidget& w, const QString& name, int language) {
        w.ensurePolished();
        if (w.layout()) w.layout()->activate();
        if (!w.testAttribute(Qt::WA_Resized)) w.adjustSize();   // as show() does
        const QString file = QStringLiteral("%1/%2_%3.png").arg(QString::fromLocal8Bit(folder), name,
                                                                 language == kv::kChinese ? "C" : "E");
        EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
    };
    NamedPort port;
    port.Present({1, 3, 4});
    ctx.Setup.comPort = 3;
    for (const int language : {kv::kEnglish, kv::kChinese}) {
        kv::SetLanguageNumber(ctx.Lang, language);
        FrmSetLanguage lang(ctx);
        save(lang, "FrmSetLanguage", language);
        FrmModelInfo model(ctx, {}, {});
        save(model, "FrmModelInfo", language);
        FrmSetComm comm(ctx, port);
        save(comm, "FrmSetComm", language);
        std::string password = "12";
        FrmPassWord pass(ctx.Lang, password);
        save(pass, "FrmPassWord", language);
        // The read kind applies only while the progress window is built.
        ctx.Link.CommOpKind = kv::kCommRead;
        FrmProgress progress(ctx, *bench.engine);
        ctx.Link.CommOpKind = kv::kCommIdle;
        progress.SetProgressValue(42);
        save(progress, "FrmProgress", language);
        kv::ui::frmAbout about(ctx.Lang);
        save(about, "frmAbout", language);
        // The icon is set only around construction, so only this second About dialog shows it.
        QApplication::setWindowIcon(QIcon(kv::ui::ToQ(kvtest::StagedAppFolder() + "/kvcps.png")));
        kv::ui::frmAbout aboutWithIcon(ctx.Lang);
        QApplication::setWindowIcon(QIcon());
        save(aboutWithIcon, "frmAboutIcon", language);

        const std::string appFolder = ctx.Paths.AppFolder;
        // The splash is built with the staged application folder so that it finds real pictures.
        // The folder is restored right after construction, since the splash loads its picture when
        // it is built.
        ctx.Paths.AppFolder = kvtest::StagedAppFolder();
        auto* splash = new kv::ui::frmSplash(ctx, {});
        ctx.Paths.AppFolder = appFolder;
        save(*splash, "frmSplash", language);
        delete splash;
        auto* plain = new kv::ui::frmSplash(ctx, {});   // no picture in the temporary installation
        save(*plain, "frmSplashPlain", language);
        delete plain;
    }
}

}  // namespace
