/*
 * Shows the five habit flags of ctx.Habits as check boxes. OK writes them back and saves them, and
 * Cancel leaves the record as it was. Flags() returns pointers into the record in check box order,
 * so the constructor and OK use the same index for the same flag. F1 opens help only when a
 * callback was given.
 */
#include "ui/channels/FrmHabits.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

// The flags in the order of the record and of the check boxes.
std::array<std::int16_t*, 5> Flags(kv::HabitRec& h)
{
    // This order must match the order of the box captions, which are read as ids 25007 + i.
    return {&h.NoPromptPaste, &h.PasteInserts, &h.NoPromptDelete, &h.DeleteCloses, &h.UseOffset};
}

}  // namespace

FrmHabits::FrmHabits(kv::AppContext& ctx, std::function<void(int)> showHelp, QWidget* parent)
    : QDialog(parent), ctx_(ctx), showHelp_(std::move(showHelp))
{
    setObjectName(QStringLiteral("FrmHabits"));
    const kv::Language& l = ctx_.Lang;
    setWindowTitle(LangQ(l, 25006));

    auto* checks = new QVBoxLayout;
    const auto flags = Flags(ctx_.Habits);
    for (int i = 0; i < 5; ++i) {
        Check1[i] = new QCheckBox(LangQ(l, 25007 + i), this);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        Check1[i]->setChecked(kv::IsOn(*flags[i]));
        checks->addWidget(Check1[i]);
    }

    CommandOK = new QPushButton(LangQ(l, 25004), this);
    CommandOK->setObjectName(QStringLiteral("CommandOK"));
    CommandOK->setDefault(true);
    CommandCancel = new QPushButton(LangQ(l, 25005), this);
    CommandCancel->setObjectName(QStringLiteral("CommandCancel"));
    LayOutOverButtons(this, checks, {CommandOK, CommandCancel});

    connect(CommandOK, &QPushButton::clicked, this, &FrmHabits::CommandOK_Click);
    connect(CommandCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmHabits::CommandOK_Click()
{
    const auto flags = Flags(ctx_.Habits);
    // A checked box stores -1 and an unchecked box stores 0, the same values FrmMsgConfirm writes.
    for (int i = 0; i < 5; ++i) *flags[i] = Check1[i]->isChecked() ? -1 : 0;
    // The save runs before accept(), so by the time the dialog closes through OK the habits are
    // already written to the writable app folder.
    kv::SaveHabits(*ctx_.Files, ctx_.Paths.WritableAppFolder(), ctx_.Habits);
    accept();
}

void FrmHabits::keyPressEvent(QKeyEvent* event)
{
    // Without a callback, F1 falls through to QDialog's own key handling.
    if (event->key() == Qt::Key_F1 && showHelp_) {
        showHelp_(kHelpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kv::ui
