/*
 * Shows the result of the cable checks as read-only text in a dialog, with buttons to check again
 * and to close. The constructor chooses the check runner, builds the report view and buttons, and
 * runs the first check, so the report is filled before the window opens. CheckAgain is the only
 * way the text changes: each click runs the checks again and replaces the whole report.
 */
#include "ui/shell/FrmCableDoctor.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "session/AppContext.h"
#include "settings/CableReport.h"
#include "settings/SettingsFiles.h"
#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

FrmCableDoctor::FrmCableDoctor(kv::AppContext& ctx, CheckRunner runChecks, QWidget* parent)
    : QDialog(parent), ctx_(ctx), runChecks_(std::move(runChecks))
{
    setObjectName(QStringLiteral("FrmCableDoctor"));
    setWindowTitle(LangQ(ctx_.Lang, kv::kCableDoctorTitle));
    // An empty runner falls back to the real host checks. The setup path is copied into the lambda
    // when the dialog is built, so later changes to ctx_.Paths do not reach it.
    if (!runChecks_) {
        const std::string mysetup = ctx_.Paths.MySetup();
        runChecks_ = [mysetup] { return kv::RunCableChecks(kv::RealHost(), mysetup); };
    }

    txtReport = new QPlainTextEdit(this);
    txtReport->setObjectName(QStringLiteral("txtReport"));
    txtReport->setReadOnly(true);
    // Selectable, so the commands can be copied into a terminal.
    txtReport->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    const QFontMetrics metrics(txtReport->font());
    // Minimum size from the report font: 72 average characters wide and 16 lines tall.
    txtReport->setMinimumSize(metrics.averageCharWidth() * 72, metrics.lineSpacing() * 16);

    CommandAgain = new QPushButton(LangQ(ctx_.Lang, kv::kCableCheckAgain), this);
    CommandAgain->setObjectName(QStringLiteral("CommandAgain"));
    CommandClose = new QPushButton(LangQ(ctx_.Lang, 9023), this);
    CommandClose->setObjectName(QStringLiteral("CommandClose"));
    CommandClose->setDefault(true);
    connect(CommandAgain, &QPushButton::clicked, this, &FrmCableDoctor::CheckAgain);
    connect(CommandClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtReport);
    AddButtonRow(layout, {CommandAgain, CommandClose});
    // Runs after runChecks_ and txtReport exist, because CheckAgain uses both.
    CheckAgain();
}

void FrmCableDoctor::CheckAgain()
{
    // Each call runs the checks again and turns the result into text in the current language.
    txtReport->setPlainText(ToQ(kv::CableReportText(ctx_.Lang, runChecks_())));
}

}  // namespace kv::ui
