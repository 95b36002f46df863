#pragma once
// How the channel windows reach each other and the main window: the table and
// the detail editor implement the view interfaces, the main window the host,
// and ChannelHub holds what is open plus the cell being edited.
#include <vector>

class QMenu;

namespace kv::ui {

// The channel table (frmCommChInfo). Rows are channel numbers: 1..128 and 129 (VFO).
class ChannelTableView {
public:
    virtual ~ChannelTableView() = default;
    virtual void reShowGrid(int row) = 0;          // refill one row from the document
    virtual void reShowAllGrid() = 0;              // refill every row
    virtual void ReShowAllTxFre(bool useOffset) = 0;
    virtual int CurrentRow() const = 0;
    virtual void SetCurrentRow(int row) = 0;
    virtual int TopRow() const = 0;
    virtual void SetTopRow(int row) = 0;
    virtual int VisibleRowCount() const = 0;
    virtual void SetCodeMoveTopRow(bool on) = 0;   // scrolling by a command, not by the user
    virtual void SetOldTopRow(int row) = 0;
    virtual void CommitPendingEdit() = 0;          // store a value still being typed
    virtual void SetEditDisable() = 0;             // hide the floating editors
    // The channel rows the user selected, in order (at least the current row).
    virtual std::vector<int> SelectedRows() const { return {CurrentRow()}; }
};

// The channel detail editor (FrmCHInfoEdit).
class ChannelDetailView {
public:
    virtual ~ChannelDetailView() = default;
    // mode -1: refill everything for EditRow; 0: refill the fields of the shown channel.
    virtual void SetGridEditData(int mode) = 0;
    virtual void ReShowEditTxFre(bool useOffset) = 0;
    virtual int ShownChannel() const = 0;
    // Rebuilds the busy lockout list for the shown channel's guard tone.
    virtual void RebuildBusyLockList() = 0;
    virtual void CommitPendingEdit() = 0;
};

// What the channel windows need of the main window.
class ChannelHost {
public:
    virtual ~ChannelHost() = default;
    virtual void ShowCHInfo(bool show) = 0;
    virtual void UpdateChannelEditCommands(int row) = 0;
    virtual void ShowHelp(int context) = 0;
    virtual QMenu* ChannelEditMenu() = 0;           // MnuCHEdit, shown as the grid's pop-up
    virtual void OpenDetailEditor() = 0;            // double click on the number column
    virtual void CloseDetailEditor() = 0;
};

struct ChannelHub {
    ChannelTableView* table = nullptr;    // set while the table is open
    ChannelDetailView* detail = nullptr;  // set while the detail editor is open
    ChannelHost* host = nullptr;
    int EditRow = 1;   // the channel being edited, shared by the table and the detail editor
    int EditCol = 1;
};

}  // namespace kv::ui
