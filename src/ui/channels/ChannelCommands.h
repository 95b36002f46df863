#pragma once
// The row commands of the channel table (Cut, Copy, Paste, Insert, Delete,
// Move up, Move down) and the Habits command. A click only records the
// command; it runs on the next tick of TimerCHEdit, after the menu has closed
// and the table has stored what was being typed.
#include <QObject>

#include "session/AppContext.h"
#include "ui/channels/ChannelViews.h"

class QTimer;
class QWidget;

namespace kv::ui {

enum ChCommand : int {
    kChCut = 1,
    kChCopy = 2,
    kChPaste = 3,
    kChInsert = 4,
    kChDelete = 5,
    kChMoveUp = 6,
    kChMoveDown = 7,
    kChHabits = 8,
};

class ChannelCommands : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 20;

    ChannelCommands(kv::AppContext& ctx, ChannelHub& hub, QObject* parent);

    // code: ChCommand. The table's edit in progress is stored first.
    void Request(int code);
    // Drops a command that has not run yet.
    void Cancel();
    int PendingChCommand() const { return pending_; }
    QTimer* TimerCHEdit() const { return timer_; }

private:
    void TimerCHEdit_Timer();
    void Run(int code, int row);
    void CutToClipboard(int row);
    void DeleteChannel(int row);
    void ConfirmDelete();
    void InsertChannel(int row);
    void PasteChannel(int row);
    void MoveUp(int row);
    void MoveDown(int row);
    void EditHabits();
    void ShowHelp(int context);
    QWidget* DialogParent() const;

    kv::AppContext& ctx_;
    ChannelHub& hub_;
    QTimer* timer_ = nullptr;
    int pending_ = 0;
};

}  // namespace kv::ui
