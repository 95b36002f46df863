/*
 * Asks before Paste or Delete, with the text chosen by the mode. Each answer button stores 1 or 2
 * in answer_ and closes the dialog. done() is the common exit: only after a button press does it
 * write the answer and the stop-asking box into the pair of habits for that mode and save them.
 * Escape or closing the window leaves answer_ at 0 and the habits unchanged.
 */
#include "ui/channels/FrmMsgConfirm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

FrmMsgConfirm::FrmMsgConfirm(kv::AppContext& ctx, int confirmMode, QWidget* parent)
    : QDialog(parent), ctx_(ctx), mode_(confirmMode)
{
    setObjectName(QStringLiteral("FrmMsgConfirm"));
    const kv::Language& l = ctx_.Lang;
    setWindowTitle(LangQ(l, 25000));

    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    // Any mode other than kConfirmPaste gets the Delete question.
    Label1 = new QLabel(LangQ(l, mode_ == kConfirmPaste ? 25001 : 25002), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(TwipsToPixels(this, 4800));
    Check1 = new QCheckBox(LangQ(l, 25003), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    CommandOK = new QPushButton(LangQ(l, 25004), this);
    CommandOK->setObjectName(QStringLiteral("CommandOK"));
    CommandOK->setDefault(true);
    CommandCancel = new QPushButton(LangQ(l, 25005), this);
    CommandCancel->setObjectName(QStringLiteral("CommandCancel"));

    auto* question = new QHBoxLayout;
    question->addWidget(icon);
    question->addSpacing(TwipsToPixels(this, 120));
    question->addWidget(Label1, 1);
    LayOutOverButtons(this, question, {CommandOK, CommandCancel}, Check1);

    // answer_ is set before accept() because accept() calls done(), which reads it.
    connect(CommandOK, &QPushButton::clicked, this, [this] {
        answer_ = 1;
        accept();
    });
    connect(CommandCancel, &QPushButton::clicked, this, [this] {
        answer_ = 2;
        reject();
    });
}

void FrmMsgConfirm::done(int r)
{
    // Escape or the title bar's close button answer nothing: the habits stay.
    if (answer_ != 0) {
        // For example, Yes with the box ticked in paste mode sets both PasteInserts and
        // NoPromptPaste to -1, so the next Paste inserts without asking.
        const std::int16_t answer = answer_ == 1 ? -1 : 0;
        const std::int16_t noPrompt = Check1->isChecked() ? -1 : 0;
        if (mode_ == kConfirmPaste) {
            ctx_.Habits.PasteInserts = answer;
            ctx_.Habits.NoPromptPaste = noPrompt;
        } else {
            ctx_.Habits.DeleteCloses = answer;
            ctx_.Habits.NoPromptDelete = noPrompt;
        }
        kv::SaveHabits(*ctx_.Files, ctx_.Paths.WritableAppFolder(), ctx_.Habits);
    }
    // The base done() runs in every case, so the dialog always closes with r.
    QDialog::done(r);
}

}  // namespace kv::ui
