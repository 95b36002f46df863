/*
 * Builds the OK/Cancel pair, the bottom button row and the whole-dialog layout that the small
 * modal dialogs share, and recognises Enter key presses.
 */
#include "ui/shell/DialogParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

#include "ui/shell/UiText.h"

namespace kv::ui {

std::pair<QPushButton*, QPushButton*> MakeOkCancelButtons(QDialog* dialog, const kv::Language& language)
{
    auto* ok = new QPushButton(dialog);
    ok->setObjectName(QStringLiteral("CommandOK"));
    // OK is the default button, so Enter anywhere in the dialog presses it unless a widget takes
    // the key first.
    ok->setDefault(true);
    auto* cancel = new QPushButton(dialog);
    cancel->setObjectName(QStringLiteral("CommandCancel"));
    // Both buttons are created without text; their captions come from SetOkCancelCaptions.
    SetOkCancelCaptions(dialog, language);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {ok, cancel};
}

void AddButtonRow(QBoxLayout* layout, std::initializer_list<QWidget*> buttons, QWidget* atLeft)
{
    auto* row = new QHBoxLayout;
    if (atLeft) row->addWidget(atLeft);
    // The stretch comes after atLeft and pushes the buttons to the right edge.
    row->addStretch(1);
    for (QWidget* button : buttons) row->addWidget(button);
    layout->addLayout(row);
}

void LayOutOverButtons(QDialog* dialog, QLayout* body, std::initializer_list<QWidget*> buttons, QWidget* atLeft)
{
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(body);
    layout->addSpacing(TwipsToPixels(dialog, 180));
    AddButtonRow(layout, buttons, atLeft);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool IsEnterPress(const QEvent* event)
{
    // The type is checked before the cast, so any event may be passed in.
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace kv::ui
