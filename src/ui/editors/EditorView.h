#pragma once
// What the radio-wide editors share: the list operations on drop-down lists,
// texts stored one byte per character, and a base window with F1 help per
// control, Enter moving on as Tab, and the Close and Help buttons.
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "document/OptFeaturesStore.h"

class QComboBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;

namespace kv::ui {

// Fixed texts of the document hold one byte per character: shown and stored
// as Latin-1, so no byte is ever decoded or re-encoded as UTF-8.
QString BytesToQ(const std::string& bytes);
std::string QToBytes(const QString& text);

// Selects the first entry with the text of entry index (entry 0 when index
// lies outside the list); an empty list or entry text leaves no selection.
void ShowListIndex(QComboBox* combo, int index);
// Selects the first entry with that text, else entry 0 (same empty rule).
void ShowListText(QComboBox* combo, const QString& text);
kv::ListChoice ChoiceOf(const QComboBox* combo);
void FillList(QComboBox* combo, const std::vector<std::string>& entries);

class EditorView : public QWidget {
    Q_OBJECT
public:
    using HelpFn = std::function<void(int)>;
    EditorView(const char* name, int helpContext, HelpFn showHelp, QWidget* parent);
    // Shows the document again after it was put back by undo or redo; the
    // focus and the page stay where they are.
    virtual void ReshowDocument() {}

protected:
    // F1 on w opens the help at context; Enter on it moves on as Tab.
    void Watch(QWidget* w, int context);
    // Tab and Enter follow this order (disabled and hidden controls skipped).
    void SetFocusChain(std::vector<QWidget*> chain);
    virtual void FocusNext(QWidget* from);
    // Key presses on watched controls after F1 and Enter; true eats the key.
    virtual bool FilterKey(QWidget* watched, QKeyEvent* event);
    // The Close and Help buttons, right-aligned.
    QHBoxLayout* ButtonRow();
    QLabel* RightLabel(const QString& text, const QString& name);
    void ShowHelp(int context) const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    std::vector<QWidget*> chain_;

private:
    int helpContext_;
    HelpFn showHelp_;
};

// Ctrl+X, Ctrl+C and Ctrl+V (and their character codes): the editors take no
// clipboard through the keyboard.
bool IsClipboardKey(const QKeyEvent* event);

}  // namespace kv::ui
