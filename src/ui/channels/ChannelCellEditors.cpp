/*
 * Implements the table's floating editors. The line edit's validator lets a refused character
 * appear only as often as it does in the text the program last set. In upper-case mode the line
 * edit rewrites typed keys, input-method commits and dropped text before the base class sees them.
 * Both editors catch Tab in event() and turn Tab, Enter, Escape and the arrow keys into signals
 * for the table. Text the program sets must go through SetProgramText, so that the baseline and
 * the dirty flag follow it.
 */
#include "ui/channels/ChannelCellEditors.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalBlocker>
#include <QWheelEvent>

#include "ui/shell/DialogParts.h"

namespace kv::ui {

namespace {

bool IsClipboardKey(const QKeyEvent* e)
{
    return e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste);
}

// Control with a letter belongs to the window's commands (channel cut, copy,
// paste, insert, move, read, write...), except the editing keys a text box
// cannot do without: select all, undo and redo.
bool IsCommandKey(const QKeyEvent* e)
{
    if (IsClipboardKey(e)) return true;
    if (!(e->modifiers() & Qt::ControlModifier) || (e->modifiers() & Qt::AltModifier)) return false;
    // Only Ctrl with a letter from A to Z and no Alt counts; Ctrl with a digit stays with the
    // editor.
    if (e->key() < Qt::Key_A || e->key() > Qt::Key_Z) return false;
    return !(e->matches(QKeySequence::SelectAll) || e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo));
}

// Tab and Shift+Tab step through the row instead of leaving the grid; 0 for
// any other event.
int TabStep(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return 0;
    const auto* e = static_cast<const QKeyEvent*>(event);
    // Backtab or Shift+Tab gives -1; Tab with Ctrl or Alt gives 0.
    if (e->key() == Qt::Key_Backtab || (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ShiftModifier))) return -1;
    if (e->key() == Qt::Key_Tab && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return 1;
    return 0;
}

QString AsciiUpper(const QString& text)
{
    QString out = text;
    // "ab1" becomes "AB1"; accented letters stay as they are.
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

}  // namespace

bool FrequencyCharAccepted(QChar c, bool signs)
{
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')) return true;
    return signs && (c == QLatin1Char('+') || c == QLatin1Char('-'));
}

bool NameCharAccepted(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

QValidator::State CellTextValidator::validate(QString& input, int& /*pos*/) const
{
    for (const QChar c : input) {
        if (accepts_(c)) continue;
        // Example with baseline "AB-": "A-" is Acceptable, while "AB--" is Invalid because '-' now
        // appears twice.
        if (input.count(c) > baseline_.count(c)) return Invalid;
    }
    return Acceptable;
}

CellTextEdit::CellTextEdit(const QString& name, int maxLength, bool upperCase, QWidget* parent)
    : QLineEdit(parent),
      validator_(new CellTextValidator([](QChar) { return false; }, this)),
      upperCase_(upperCase)
{
    setObjectName(name);
    setMaxLength(maxLength);
    setValidator(validator_);
    setAlignment(Qt::AlignCenter);
    hide();
    // textEdited fires only for user edits, so setText leaves the flag alone.
    connect(this, &QLineEdit::textEdited, this, [this] { dirty_ = true; });
}

void CellTextEdit::SetProgramText(const QString& text)
{
    // The baseline goes in first, so later edits are judged against this text.
    validator_->SetBaseline(text);
    setText(text);
    dirty_ = false;
}

bool CellTextEdit::event(QEvent* e)
{
    // Ignoring ShortcutOverride hands Ctrl+letter commands to the window's shortcuts instead of
    // letting the line edit claim them.
    if (e->type() == QEvent::ShortcutOverride && IsCommandKey(static_cast<QKeyEvent*>(e))) {
        e->ignore();
        return true;
    }
    // Tab is caught here because the base event() would move focus before keyPressEvent runs.
    if (const int step = TabStep(e)) {
        emit MoveRequested(0, step);
        return true;
    }
    return QLineEdit::event(e);
}

void CellTextEdit::keyPressEvent(QKeyEvent* e)
{
    if (IsEnterPress(e)) {
        emit EnterPressed();
        return;
    }
    if (IsClipboardKey(e)) return;  // swallowed: pasting is no way around the filter
    // Only bare or keypad keys are caught here; Shift+Up and similar keys still reach the line
    // edit.
    if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
        switch (e->key()) {
        case Qt::Key_Escape: emit EscapePressed(); return;
        case Qt::Key_Up: emit MoveRequested(-1, 0); return;
        case Qt::Key_Down: emit MoveRequested(1, 0); return;
        default: break;
        }
    }
    // The key is replayed as a copy carrying the upper-case text, and its acceptance is copied
    // back to the original event.
    if (upperCase_ && !e->text().isEmpty() && AsciiUpper(e->text()) != e->text()) {
        QKeyEvent upper(e->type(), e->key(), e->modifiers(), AsciiUpper(e->text()), e->isAutoRepeat(),
                        static_cast<quint16>(e->count()));
        QLineEdit::keyPressEvent(&upper);
        e->setAccepted(upper.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void CellTextEdit::inputMethodEvent(QInputMethodEvent* e)
{
    if (upperCase_ && AsciiUpper(e->commitString()) != e->commitString()) {
        QInputMethodEvent upper(e->preeditString(), e->attributes());
        upper.setCommitString(AsciiUpper(e->commitString()), e->replacementStart(), e->replacementLength());
        QLineEdit::inputMethodEvent(&upper);
        return;
    }
    QLineEdit::inputMethodEvent(e);
}

void CellTextEdit::dropEvent(QDropEvent* e)
{
    // Only the dropped text is kept; the drop action and acceptance are copied back to the
    // original event.
    if (upperCase_ && e->mimeData() && e->mimeData()->hasText()) {
        QMimeData upperText;
        upperText.setText(AsciiUpper(e->mimeData()->text()));
        QDropEvent upper(e->position(), e->possibleActions(), &upperText, e->buttons(), e->modifiers());
        QLineEdit::dropEvent(&upper);
        e->setDropAction(upper.dropAction());
        e->setAccepted(upper.isAccepted());
        return;
    }
    QLineEdit::dropEvent(e);
}

void CellTextEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A menu opening over the editor is no leaving.
    if (e->reason() != Qt::PopupFocusReason) emit FocusLost();
}

CellCombo::CellCombo(const QString& name, QWidget* parent) : QComboBox(parent)
{
    setObjectName(name);
    setMaxVisibleItems(20);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void CellCombo::SetEntries(const QStringList& entries)
{
    // Blocked so that refilling emits no index change the table would take for a choice.
    const QSignalBlocker block(this);
    clear();
    addItems(entries);
}

void CellCombo::SetProgramText(const QString& text)
{
    const QSignalBlocker block(this);
    // A text not in the list gives -1, and no entry is shown.
    setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // The same editor serves several columns: a search typed into the previous
    // cell must not run on into this one, however fast the next keys come.
    const QSignalBlocker blockView(view());
    // An empty search resets the view's typed prefix.
    view()->keyboardSearch(QString());
}

bool CellCombo::event(QEvent* e)
{
    if (const int step = TabStep(e)) {
        emit MoveRequested(0, step);
        return true;
    }
    return QComboBox::event(e);
}

void CellCombo::keyPressEvent(QKeyEvent* e)
{
    if (IsEnterPress(e)) {
        emit EnterPressed();
        return;
    }
    // A key counts as a search when its first character is printable and neither Ctrl nor Alt is
    // held.
    const bool search = !e->text().isEmpty() && e->text().front().isPrint() &&
                        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // typing_ is true only during the base call, so handlers of the choices that call emits can
    // ask Typing().
    typing_ = search;
    QComboBox::keyPressEvent(e);
    typing_ = false;
}

// The wheel scrolls the grid: a value changing under a passing mouse would be
// stored at once.
void CellCombo::wheelEvent(QWheelEvent* e) { e->ignore(); }

}  // namespace kv::ui
