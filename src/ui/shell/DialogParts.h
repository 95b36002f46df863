#pragma once
// Parts the small modal dialogs share: the OK/Cancel pair, the button row at
// their foot, and spotting Enter in a list.
#include <initializer_list>
#include <utility>

class QBoxLayout;
class QDialog;
class QEvent;
class QLayout;
class QPushButton;
class QWidget;

namespace kv {
struct Language;
}

namespace kv::ui {

// CommandOK, the default button, and CommandCancel, which rejects the dialog;
// OK is left to the dialog, which checks before it accepts.
std::pair<QPushButton*, QPushButton*> MakeOkCancelButtons(QDialog* dialog, const kv::Language& language);

// Ends layout with the buttons side by side at the right and, when given,
// atLeft (a check box that goes with the answer) at the left.
void AddButtonRow(QBoxLayout* layout, std::initializer_list<QWidget*> buttons, QWidget* atLeft = nullptr);

// The whole dialog: body, a gap, then the button row; the dialog keeps its
// natural size.
void LayOutOverButtons(QDialog* dialog, QLayout* body, std::initializer_list<QWidget*> buttons,
                       QWidget* atLeft = nullptr);

// A press of Return or of the keypad's Enter.
bool IsEnterPress(const QEvent* event);

}  // namespace kv::ui
