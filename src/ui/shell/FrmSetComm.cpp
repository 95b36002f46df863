/*
 * Offers sixteen serial ports as radio buttons and, when OK is pressed, stores the chosen number
 * as comPort in the settings and the setup file. ShowAvailablePorts rebuilds the text and enabled
 * state of every button from the SerialPort's port list and device names, with descriptions read
 * through the HostView. A one-second timer runs only while the dialog is shown and repeats that
 * refresh, keeping the checked button. SetHost replaces the HostView and refreshes the labels at
 * once.
 */
#include "ui/shell/FrmSetComm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <tuple>

#include "platform/PortDetails.h"
#include "platform/SerialPort.h"
#include "session/AppContext.h"
#include "settings/SettingsFiles.h"
#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

constexpr int kRefreshMs = 1000;
constexpr int kRows = 8;   // two columns of eight

}  // namespace

FrmSetComm::FrmSetComm(kv::AppContext& ctx, kv::SerialPort& port, QWidget* parent)
    : QDialog(parent), ctx_(ctx), port_(port), host_(kv::RealHost())
{
    setObjectName(QStringLiteral("FrmSetComm"));
    const kv::Language& lang = ctx_.Lang;
    setWindowTitle(LangQ(lang, 22000));

    Frame1 = new QGroupBox(LangQ(lang, 22001), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(Frame1);
    grid->setHorizontalSpacing(TwipsToPixels(this, 360));
    for (int i = 0; i < kPortCount; ++i) {
        Option1[i] = new QRadioButton(Frame1);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        // Index i goes to row i % 8 and column i / 8: port 1 (i=0) sits at row 0, column 0, port 9
        // (i=8) at row 0, column 1, and port 16 at row 7, column 1.
        grid->addWidget(Option1[i], i % kRows, i / kRows);
    }

    std::tie(CommandOK, CommandCancel) = MakeOkCancelButtons(this, lang);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    AddButtonRow(layout, {CommandOK, CommandCancel});
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ShowAvailablePorts();
    const int current = ctx_.Setup.comPort;
    // comPort is 1-based; a stored value outside 1..16 leaves every button unchecked, and OK then
    // keeps the stored value.
    if (current >= 1 && current <= kPortCount) Option1[current - 1]->setChecked(true);

    // Adapters plugged in or out while the dialog is open appear and disappear.
    ReCommTimer = new QTimer(this);
    ReCommTimer->setObjectName(QStringLiteral("ReCommTimer"));
    ReCommTimer->setInterval(kRefreshMs);
    connect(ReCommTimer, &QTimer::timeout, this, &FrmSetComm::ReCommTimer_Timer);

    connect(CommandOK, &QPushButton::clicked, this, &FrmSetComm::CommandOK_Click);
}

void FrmSetComm::ShowAvailablePorts()
{
    const QString prefix = LangQ(ctx_.Lang, 22002);
    std::array<bool, kPortCount> present{};
    // With this flag set, every button stays enabled and the port's own list is not asked for.
    if (ctx_.OsIsNt60) {
        present.fill(true);
    } else {
        for (const int n : port_.ListSerialPorts())
            if (n >= 1 && n <= kPortCount) present[n - 1] = true;
    }
    const auto devices = port_.DeviceNames(kPortCount);
    for (int i = 0; i < kPortCount; ++i) {
        QString text = prefix + QString::number(i + 1);
        // The number is what is stored; the device and its description tell
        // the user which adapter it is.
        if (const auto it = devices.find(i + 1); it != devices.end()) {
            const std::string description = kv::DescribeDevice(host_, it->second).Description;
            // With an empty description, only the device name is shown in parentheses after the
            // port label.
            text += description.empty() ? QStringLiteral("  (%1)").arg(ToQ(it->second))
                                        : QStringLiteral("  (%1 \u2014 %2)").arg(ToQ(it->second), ToQ(description));
        }
        Option1[i]->setText(text);
        Option1[i]->setEnabled(present[i]);
    }
}

void FrmSetComm::SetHost(kv::HostView host)
{
    host_ = std::move(host);
    ShowAvailablePorts();
}

int FrmSetComm::SelectedIndex() const
{
    for (int i = 0; i < kPortCount; ++i)
        if (Option1[i]->isChecked()) return i;
    return -1;
}

void FrmSetComm::ReCommTimer_Timer()
{
    const int selected = SelectedIndex();
    ShowAvailablePorts();
    // The index is read before the refresh and set again after it, so a refresh never changes the
    // user's selection.
    if (selected >= 0) Option1[selected]->setChecked(true);
}

void FrmSetComm::CommandOK_Click()
{
    if (const int selected = SelectedIndex(); selected >= 0) {
        // Stored 1-based, so index 2 is saved as comPort 3. With nothing checked, neither the
        // setting nor the file changes, yet the dialog still closes as accepted.
        ctx_.Setup.comPort = selected + 1;
        kv::WriteSetupInt(*ctx_.Files, ctx_.Paths.MySetup(), "comPort", ctx_.Setup.comPort);
    }
    accept();
}

void FrmSetComm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The timer runs only between show and hide, so a hidden dialog does not poll the ports.
    ReCommTimer->start();
}

void FrmSetComm::hideEvent(QHideEvent* event)
{
    ReCommTimer->stop();
    QDialog::hideEvent(event);
}

}  // namespace kv::ui
