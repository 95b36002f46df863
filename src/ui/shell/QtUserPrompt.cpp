/*
 * Shows the program's message boxes and file dialogs with Qt, parented to a guarded widget pointer
 * that becomes null if that widget is deleted. Show maps the prompt's icon and button set onto a
 * QMessageBox, then maps the pressed button back to an answer. AskFile opens an open or save
 * dialog and returns no path when the user cancels.
 */
#include "ui/shell/QtUserPrompt.h"

#include <QFileDialog>
#include <QMessageBox>

#include "ui/shell/UiText.h"

namespace kv::ui {

kv::PromptAnswer QtUserPrompt::Show(const kv::PromptMessage& m)
{
    QMessageBox box(parent_);
    box.setWindowTitle(ToQ(m.title));
    box.setText(ToQ(m.text));
    switch (m.icon) {
    case kv::PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case kv::PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case kv::PromptIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case kv::PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    case kv::PromptIcon::None: break;
    }
    switch (m.buttons) {
    case kv::PromptButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case kv::PromptButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case kv::PromptButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case kv::PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case kv::PromptButtons::RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    }
    // Any result not listed falls back to Cancel, so a box dismissed without one of the listed
    // buttons reads as Cancel.
    switch (box.exec()) {
    case QMessageBox::Ok: return kv::PromptAnswer::Ok;
    case QMessageBox::Yes: return kv::PromptAnswer::Yes;
    case QMessageBox::No: return kv::PromptAnswer::No;
    case QMessageBox::Retry: return kv::PromptAnswer::Retry;
    default: return kv::PromptAnswer::Cancel;
    }
}

std::optional<std::string> QtUserPrompt::AskFile(const kv::FileDialogRequest& r)
{
    // "Data File (*.dat)|*.dat": the part before the bar is what the dialog shows.
    QString filter = ToQ(r.filter);
    // Only the shown half is kept: "Data File (*.dat)|*.dat" becomes "Data File (*.dat)", which Qt
    // reads as the filter. A filter without a bar stays whole.
    if (const auto bar = filter.indexOf('|'); bar >= 0) filter = filter.left(bar);
    const QString path = r.save ? QFileDialog::getSaveFileName(parent_, ToQ(r.title), ToQ(r.initialPath), filter)
                                : QFileDialog::getOpenFileName(parent_, ToQ(r.title), ToQ(r.initialPath), filter);
    if (path.isEmpty()) return std::nullopt;
    return FromQ(path);
}

}  // namespace kv::ui
