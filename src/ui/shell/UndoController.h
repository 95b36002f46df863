#pragma once
// Undo and redo for the main window. After every user action (a key, a click,
// a view closing, a command) the working document is compared with the last
// state of the history; a difference becomes one step, named by the command
// that ran or else by what it touched. Undo and redo put a whole state back
// and every open view shows it at once.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "session/AppContext.h"
#include "session/UndoHistory.h"

namespace kv::ui {

class frmMain;

// The menu and tool bar text of a step ("typing in channel 12").
QString StepText(const kv::Language& language, const kv::StepName& name);

class UndoController : public QObject {
    Q_OBJECT
public:
    UndoController(kv::AppContext& ctx, frmMain& main);
    ~UndoController() override;

    // New, Initialize and Open: the document as it is now starts a new history.
    void Reset();
    // Records what changed since the last step (named by what it touched unless name is given).
    void Record(const std::optional<kv::StepName>& name = std::nullopt);
    // Runs a command; what it changes, also inside its dialogs, is recorded
    // under its name. commitFirst: values still being typed are stored (and
    // recorded as a step of their own) before it runs.
    void Run(const kv::StepName& name, const std::function<void()>& command, bool commitFirst = true);
    // A command that replaces the document and its file name (a read from the radio).
    void RunReplacing(const kv::StepName& name, const std::function<void()>& command);
    // A row command runs later on the table's timer: its name is kept until then.
    void ExpectRowCommand(const kv::StepName& name) { rowCommand_ = name; }
    void RowCommandRan();
    // Around Save and Save As: typed values become a step first; a good save marks the state saved.
    void BeforeSave();
    void AfterSave();

    void Undo();
    void Redo();
    // Enables the menu items and tool bar buttons and names their step.
    void UpdateActions();

    kv::UndoHistory& History() { return history_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CommitEditors();
    void Restore(const kv::UndoHistory::Move& move);
    void ReshowViews();

    kv::AppContext& ctx_;
    frmMain& main_;
    kv::UndoHistory history_;
    QTimer check_;
    std::vector<kv::StepName> running_;             // names of the commands running, innermost last
    std::optional<kv::StepName> rowCommand_;
    // What the open views stored back when they showed a restored state: not a step of its own.
    std::optional<kv::DocumentSnapshot> reshown_;
    bool restoring_ = false;
};

}  // namespace kv::ui
