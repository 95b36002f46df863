#pragma once
// The floating editors of the channel table: Text1 (frequencies), Text2
// (names) and Combo1..Combo5 (value lists), laid over the cell being edited.
// They keep refused characters out by every route (keys, input method, drop,
// paste) and report the keys and choices the table acts on; the table decides
// what is stored.
#include <QComboBox>
#include <QLineEdit>
#include <QValidator>
#include <array>
#include <functional>

namespace kv::ui {

// Refuses any text that holds a refused character the text did not already
// hold when the program set it. So a stored name with odd characters can still
// be shown and shortened, while nothing refused can be added to it.
class CellTextValidator : public QValidator {
public:
    using Accepts = std::function<bool(QChar)>;
    CellTextValidator(Accepts accepts, QObject* parent) : QValidator(parent), accepts_(std::move(accepts)) {}
    void SetAccepts(Accepts accepts) { accepts_ = std::move(accepts); }
    void SetBaseline(const QString& text) { baseline_ = text; }
    State validate(QString& input, int& pos) const override;

private:
    Accepts accepts_;
    QString baseline_;
};

// Text1 and Text2.
class CellTextEdit : public QLineEdit {
    Q_OBJECT
public:
    CellTextEdit(const QString& name, int maxLength, bool upperCase, QWidget* parent);

    // A text set by the program: not an edit, and its characters are allowed.
    void SetProgramText(const QString& text);
    // Which characters typing may add.
    void SetAccepts(CellTextValidator::Accepts accepts) { validator_->SetAccepts(std::move(accepts)); }
    // The text is still to be stored: the table marks it when it shows the
    // editor, typing marks it, a store or a text set by the program clears it.
    bool Dirty() const { return dirty_; }
    void ClearDirty() { dirty_ = false; }
    void MarkDirty() { dirty_ = true; }

signals:
    void EnterPressed();
    void EscapePressed();
    // Tab, Shift+Tab, Up and Down: move to another cell.
    void MoveRequested(int rows, int cols);
    void FocusLost();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    CellTextValidator* validator_;
    bool upperCase_;
    bool dirty_ = false;
};

// Combo1..Combo5: drop-down lists.
class CellCombo : public QComboBox {
    Q_OBJECT
public:
    CellCombo(const QString& name, QWidget* parent);
    // Replaces the entries without reporting a choice.
    void SetEntries(const QStringList& entries);
    // Shows the entry with this text without reporting a choice (-1: none).
    void SetProgramText(const QString& text);
    // True while a typed key searches the entries: the choice it reports may
    // be a step on the way ("8" before "88.5").
    bool Typing() const { return typing_; }

signals:
    void EnterPressed();
    void MoveRequested(int rows, int cols);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    bool typing_ = false;
};

// True for the characters the frequency editor accepts: digits, the point,
// and the signs while offsets are edited.
bool FrequencyCharAccepted(QChar c, bool signs);
// True for the characters a name may hold: A-Z and 0-9.
bool NameCharAccepted(QChar c);

}  // namespace kv::ui
