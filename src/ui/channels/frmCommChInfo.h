#pragma once
// The channel table: one grid row per channel number (1..128, 129 the VFO),
// edited in place by floating editors laid over the current cell. Every value
// is stored into the working document at once through StoreCellValue, and the
// row is then redrawn from the document, so the grid always shows what was
// stored.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

#include "session/AppContext.h"
#include "ui/channels/ChannelViews.h"

class QMdiSubWindow;
class QPushButton;
class QTableWidget;

namespace kv::ui {

class CellCombo;
class CellTextEdit;

class frmCommChInfo : public QWidget, public ChannelTableView {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 3100;
    static constexpr int kVfoRow = 129;      // grid rows 1..129 are channel numbers
    static constexpr int kColumns = 11;      // 0 number, 1..9 fields, 10 detail editor
    static constexpr int kDetailColumn = 10;

    frmCommChInfo(kv::AppContext& ctx, ChannelHub& hub, QWidget* parent = nullptr);
    ~frmCommChInfo() override;

    // ChannelTableView
    void reShowGrid(int row) override;
    void reShowAllGrid() override;
    void ReShowAllTxFre(bool useOffset) override;
    int CurrentRow() const override;
    void SetCurrentRow(int row) override;
    int TopRow() const override;
    void SetTopRow(int row) override;
    int VisibleRowCount() const override { return visibleRowCount_; }
    void SetCodeMoveTopRow(bool on) override { codeMoveTopRow_ = on; }
    void SetOldTopRow(int row) override { oldTopRow_ = row; }
    void CommitPendingEdit() override;
    void SetEditDisable() override;
    std::vector<int> SelectedRows() const override;

    // Clears and refills every row from the document (load, batch editor).
    void SetGridData();
    void ReShowChInfoByLanguage();

    // Cell editing.
    void EnterGridEdit();
    bool FlexConcludeRx();
    void GridNextCol();
    void GridNextLine();
    void CommitCellEdit();
    void SetShowEditData();

    int CurrentCol() const;
    int OldTopRow() const { return oldTopRow_; }
    // Grid rows and columns as above; row 0 is the header.
    QString CellText(int row, int col) const;
    QTableWidget* Grid() const { return grid_; }

    // Run after every full refill; the main window reloads its tree here.
    std::function<void()> reloadTree;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The help number F1 opens, on the widgets that have their own.
    static constexpr const char* kHelpProperty = "HelpContextID";

    void Form_Load();
    void BuildControls();
    void InitShowGrid();
    void ChangShowByLanguage();
    void SetActive(bool active);
    void UpdateVisibleRowCount();
    void WatchSubWindow();

    // Row fill.
    void FillRow(int row, const kv::ChInfoRec& ch);
    void ClearRow(int row);
    void SetCellText(int row, int col, const QString& text);
    QString ListText(const QStringList& list, int index) const;
    void SetCaption(const QString& channel);

    // Cell entry and the editors.
    void OnCurrentCellChanged(int row);
    void CellEntry();
    void SetCell(int row, int col);
    void HideEditors();
    QWidget* EditorFor(int col) const;
    CellCombo* ComboFor(int col) const;
    std::array<QWidget*, 7> Editors() const;   // Text1, Text2, Combo1..Combo5
    QWidget* VisibleEditor() const;
    void PlaceEditor(QWidget* editor);
    // What leaving a text editor stores: the value typed since it was loaded.
    void LeaveTextEditor();
    void OnTextEnter();
    void OnComboEnter(int comboNumber);
    void OnComboChanged(CellCombo* combo);
    // Stores a choice made by typing in a combo, once the typing has settled
    // or the cell is left.
    void FlushComboCommit();
    void CommitCombo(CellCombo* combo);
    void OnMoveRequested(int rows, int cols);
    void OnEscape();
    void Store(int row, int fieldId, const QString& value);
    bool UseOffset() const;

    // The selected row range: from the anchor to the current row. A change of
    // row with Shift held keeps the anchor; any other moves it along.
    void TrackRowSelection(int row);
    void PaintRowSelection();

    // Scrolling, the pop-up menu, help.
    void OnUserScroll();
    void ShowChannelMenu(const QPoint& globalPos);
    int HelpContextOf(QObject* widget) const;

    // An unexpected failure stops the routine and names it in a message box;
    // the window stays usable.
    template <class F>
    bool Trap(const char* routine, F&& f)
    {
        try {
            f();
            return true;
        } catch (...) {
            kv::ShowText(ctx_.Services(), 0, routine, kv::PromptButtons::Ok, kv::PromptIcon::None);
            return false;
        }
    }

    kv::AppContext& ctx_;
    ChannelHub& hub_;

    QTableWidget* grid_ = nullptr;
    CellTextEdit* text1_ = nullptr;
    CellTextEdit* text2_ = nullptr;
    std::array<CellCombo*, 5> combo_{};   // Combo1..Combo5
    QPushButton* commandCHInfoEdit_ = nullptr;
    QPushButton* commandHelp_ = nullptr;
    QPushButton* commandClose_ = nullptr;
    QTimer timerCHEdit_;   // double-click guard
    QTimer scrollTimer_;   // scroll guard
    QTimer comboTypingTimer_;
    QPointer<CellCombo> pendingCombo_;
    QPointer<QMdiSubWindow> subWindow_;

    // Value lists; they double as the lookup tables of the cell texts.
    QStringList toneList_, powerList_, scanList_, signalList_, bandwidthList_;
    QString captionPrefix_;

    bool ready_ = false;
    bool firstActivation_ = false;
    bool langChange_ = false;
    bool active_ = false;
    bool codeMoveTopRow_ = false;
    bool skipConclude_ = false;
    bool skipEnterCell_ = false;
    bool comboArmed_ = false;
    bool userScroll_ = false;
    int oldTopRow_ = 1;
    int visibleRowCount_ = 0;
    int prevEditRow_ = 0;
    int prevEditCol_ = 0;
    // The cell the visible editor belongs to; commits go there even when the
    // shared EditRow was moved by the detail editor meanwhile.
    int editorRow_ = 1;
    int editorCol_ = 1;
    int selectionAnchor_ = 1;
    int selectionRow_ = 1;
    bool extendSelection_ = false;
};

}  // namespace kv::ui
