// The main window's commands that run a radio session or open a dialog.
#include "ui/shell/frmMain.h"

#include <QAction>

#include "platform/qt/QtSerialPort.h"
#include "ui/shell/FrmBackups.h"
#include "ui/shell/FrmCompare.h"
#include "ui/shell/FrmFleetWrite.h"
#include "ui/shell/FrmModelInfo.h"
#include "ui/shell/FrmPassWord.h"
#include "ui/shell/FrmSetComm.h"
#include "ui/shell/FrmSetLanguage.h"
#include "ui/shell/frmAbout.h"
#include "ui/editors/FrmTestData.h"
#include "ui/channels/FrmCHBatch.h"

namespace kv::ui {

void frmMain::ReadRMGDataFromRadio() { engine_->ReadRadioInfo(); }

void frmMain::MnuLocalInfo_Click()
{
    views_->CloseViewsNamed(kRadioInfoView);
    ReadRMGDataFromRadio();
}

void frmMain::mnuReadFromRadio_Click()
{
    SetSaveEditData();
    engine_->ReadFromRadio();
}

void frmMain::mnuWriteToRadio_Click()
{
    // Every open editor commits what is still being typed before the image is built.
    if (hub_.table) hub_.table->CommitPendingEdit();
    if (hub_.detail) hub_.detail->CommitPendingEdit();
    CommitFmPresetEdit();
    waitSaveDataTimer_.start();
}

void frmMain::WriteWithVerify()
{
    engine_->WriteToRadio();
    if (Action(QStringLiteral("mnuVerifyAfterWrite"))->isChecked() && safe_->WriteSucceeded())
        safe_->StartVerify(*engine_);
}

void frmMain::mnuFileBackups_Click()
{
    SetSaveEditData();
    if (hub_.detail) hub_.detail->CommitPendingEdit();
    FrmBackups dialog(ctx_, *backups_, this);
    if (dialog.exec() == QDialog::Accepted && !dialog.Chosen().empty()) commands_->OpenBackup(dialog.Chosen());
}

void frmMain::mnuComm_Click()
{
    FrmSetComm dialog(ctx_, port_, this);
    dialog.exec();
    ApplyMainCaptions();
}

void frmMain::mnuLanguage_Click()
{
    FrmSetLanguage dialog(ctx_, this);
    dialog.exec();
    // Under a window manager activation follows; check at once as well.
    CheckLanguageOnActivation();
}

void frmMain::mnuModelInfo_Click()
{
    FrmModelInfo dialog(
        ctx_, [this] { CloseCurAllOtherWindows(QString()); }, [this] { LoadNewDoc(); }, this);
    dialog.exec();
}

void frmMain::mnuFileCompare_Click()
{
    // The comparison shows a value still being typed as part of the document.
    if (hub_.table) hub_.table->CommitPendingEdit();
    if (hub_.detail) hub_.detail->CommitPendingEdit();
    FrmCompare::CompareWithFile(ctx_, [this](int context) { ShowHelp(context); }, this);
}

void frmMain::mnuTestData_Click()
{
    // Only factory mode shows the item and the node; shortcuts reach hidden items too.
    if (!ctx_.Doc.Factory.TestMode) return;
    FrmTestData dialog(ctx_, this);
    dialog.exec();
}

void frmMain::MnuCHBatch_Click()
{
    // A value still being typed in a channel view is stored before the batch overwrites channels.
    SetSaveEditData();
    if (hub_.detail) hub_.detail->CommitPendingEdit();
    FrmCHBatch dialog(ctx_, hub_, [this](int context) { ShowHelp(context); }, this);
    // Each Apply is one step.
    undo_->Run({kv::StepKind::Batch, 0, {}}, [&dialog] { dialog.exec(); });
}

void frmMain::MnuProPassWord_Click()
{
    FrmPassWord dialog(ctx_.Lang, ctx_.Link.Password, this);
    dialog.exec();
}

void frmMain::MnuFleetWrite_Click()
{
    // One window at a time; it stays open beside the main window while radios are written.
    if (auto* open = findChild<FrmFleetWrite*>()) {
        open->raise();
        open->activateWindow();
        return;
    }
    SetSaveEditData();
    if (hub_.detail) hub_.detail->CommitPendingEdit();
    CommitFmPresetEdit();
    const std::string mysetup = ctx_.Paths.MySetup();
    auto makePort = [this, mysetup](int portNumber, int sessionNumber) -> std::unique_ptr<kv::SerialPort> {
        auto port = std::make_unique<kv::QtSerialPort>(mysetup);
        port->SetDeviceOverride(port_.DeviceName(portNumber), sessionNumber);
        return port;
    };
    auto* dialog = new FrmFleetWrite(ctx_, port_, makePort, [this](int context) { ShowHelp(context); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void frmMain::mnuHelpAbout_Click()
{
    frmAbout dialog(ctx_.Lang, this);
    dialog.exec();
}

}  // namespace kv::ui
