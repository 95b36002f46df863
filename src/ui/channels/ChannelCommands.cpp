#include "ui/channels/ChannelCommands.h"

#include <QTimer>
#include <QWidget>

#include "document/ChannelRows.h"
#include "ui/channels/ChannelCsvCommands.h"
#include "ui/channels/FrmHabits.h"
#include "ui/channels/FrmMsgConfirm.h"

namespace kv::ui {

ChannelCommands::ChannelCommands(kv::AppContext& ctx, ChannelHub& hub, QObject* parent)
    : QObject(parent), ctx_(ctx), hub_(hub)
{
    setObjectName(QStringLiteral("ChannelCommands"));
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerCHEdit"));
    timer_->setSingleShot(true);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &ChannelCommands::TimerCHEdit_Timer);
}

void ChannelCommands::Request(int code)
{
    if (code < kChCut || code > kChHabits) return;
    if (hub_.table) {
        hub_.table->CommitPendingEdit();
        hub_.table->SetEditDisable();
    }
    pending_ = code;
    timer_->start();
}

void ChannelCommands::Cancel()
{
    timer_->stop();
    pending_ = 0;
}

void ChannelCommands::TimerCHEdit_Timer()
{
    timer_->stop();
    const int code = pending_;
    pending_ = 0;
    if (code == kChHabits) {
        EditHabits();
        return;
    }
    // The row commands act on the table's current row; without the table
    // there is none (it may have closed since the click).
    if (!hub_.table) return;
    hub_.table->SetCodeMoveTopRow(true);
    Run(code, hub_.table->CurrentRow());
    if (hub_.table) hub_.table->SetCodeMoveTopRow(false);
}

void ChannelCommands::Run(int code, int row)
{
    // A command the menu would show disabled for this row (a shortcut pressed
    // before the menu caught up, a move on the VFO row) is dropped.
    const kv::ChannelEditCommands allowed = kv::ChannelEditCommandsFor(ctx_.Doc.RadioData, row, ctx_.Clipboard);
    switch (code) {
    case kChCut:
        if (!allowed.Cut) return;
        CutToClipboard(row);
        break;
    case kChCopy:
        if (allowed.Copy) kv::CopyToClipboard(ctx_.Doc.RadioData, row, ctx_.Clipboard);
        CopyRowsAsText(ctx_, hub_);   // and the selected rows for a spreadsheet
        return;   // the document did not change
    case kChPaste:
        if (!allowed.Paste) return;
        PasteChannel(row);
        break;
    case kChInsert:
        if (!allowed.Insert) return;
        InsertChannel(row);
        break;
    case kChDelete:
        if (!allowed.Delete) return;
        DeleteChannel(row);
        break;
    case kChMoveUp:
        if (!allowed.MoveUp) return;
        MoveUp(row);
        break;
    case kChMoveDown:
        if (!allowed.MoveDown) return;
        MoveDown(row);
        break;
    default: return;
    }
}

QWidget* ChannelCommands::DialogParent() const
{
    return qobject_cast<QWidget*>(parent());
}

void ChannelCommands::CutToClipboard(int row)
{
    ConfirmDelete();
    kv::CutRow(ctx_.Doc.RadioData, row, ctx_.Clipboard, kv::IsOn(ctx_.Habits.DeleteCloses), *ctx_.Views);
}

void ChannelCommands::DeleteChannel(int row)
{
    ConfirmDelete();
    kv::DeleteRow(ctx_.Doc.RadioData, row, kv::IsOn(ctx_.Habits.DeleteCloses), *ctx_.Views);
}

void ChannelCommands::ConfirmDelete()
{
    if (kv::IsOn(ctx_.Habits.NoPromptDelete)) return;
    FrmMsgConfirm confirm(ctx_, kConfirmDelete, DialogParent());
    confirm.exec();
}

void ChannelCommands::InsertChannel(int row) { kv::InsertRow(ctx_.Doc.RadioData, row, *ctx_.Views); }

void ChannelCommands::PasteChannel(int row)
{
    // The VFO row is only ever overwritten: nothing moves for it.
    const bool memory = row >= 1 && row <= 128;
    if (memory && !kv::IsOn(ctx_.Habits.NoPromptPaste)) {
        FrmMsgConfirm confirm(ctx_, kConfirmPaste, DialogParent());
        confirm.exec();
    }
    kv::PasteRow(ctx_.Doc.RadioData, row, ctx_.Clipboard, memory && kv::IsOn(ctx_.Habits.PasteInserts), *ctx_.Views);
}

void ChannelCommands::MoveUp(int row)
{
    const int t = kv::MoveChannelUp(ctx_.Doc.RadioData, row, *ctx_.Views);
    ChannelTableView* table = hub_.table;
    if (!table) return;
    table->SetCurrentRow(t);
    const int top = table->TopRow();
    if (t < top || top + table->VisibleRowCount() - 1 < t) {
        table->SetTopRow(t);
        table->SetOldTopRow(table->TopRow());
    }
}

void ChannelCommands::MoveDown(int row)
{
    const int t = kv::MoveChannelDown(ctx_.Doc.RadioData, row, *ctx_.Views);
    ChannelTableView* table = hub_.table;
    if (!table) return;
    table->SetCurrentRow(t);
    int top = table->TopRow();
    const int visible = table->VisibleRowCount();
    if (t < top) {   // wrapped round to row 1
        table->SetOldTopRow(1);
        table->SetTopRow(1);
    } else if (top + visible - 1 < t) {
        // One row at a time, so the moved row ends on the last visible line.
        // The grid stops scrolling at its end; so does this loop.
        while (top + visible - 1 < t) {
            table->SetTopRow(top + 1);
            const int now = table->TopRow();
            if (now <= top) break;
            top = now;
        }
        table->SetOldTopRow(top);
    }
}

void ChannelCommands::EditHabits()
{
    const bool useOffset = kv::IsOn(ctx_.Habits.UseOffset);
    FrmHabits habits(ctx_, [this](int context) { ShowHelp(context); }, DialogParent());
    habits.exec();
    const bool now = kv::IsOn(ctx_.Habits.UseOffset);
    if (now == useOffset) return;
    if (hub_.table) hub_.table->ReShowAllTxFre(now);
    if (hub_.detail) hub_.detail->ReShowEditTxFre(now);
}

void ChannelCommands::ShowHelp(int context)
{
    if (hub_.host) hub_.host->ShowHelp(context);
}

}  // namespace kv::ui
