#pragma once
// The FM broadcast presets: twenty frequencies in a two-column grid, edited
// by a small text box laid over the cell being edited. A cell is stored when
// another cell is entered, when the box loses the focus and when the view
// closes; the FM work preset of the options follows at once.
#include <string>

#include "session/AppContext.h"
#include "ui/editors/EditorView.h"

class QLineEdit;
class QTableWidget;

namespace kv::ui {

class FrmRadio : public EditorView {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 3300;
    static constexpr int kEditorHelp = 3302;
    static constexpr int kRows = 20;

    FrmRadio(kv::AppContext& ctx, HelpFn showHelp, QWidget* parent = nullptr);

    // Grid rows are preset numbers 1..20; column 1 holds the frequency.
    QString CellText(int row) const;
    // Makes (row, 1) the current cell, which commits the cell being edited
    // and starts editing that one.
    void EnterCell(int row);
    // Stores the cell being edited, if any.
    void CommitCell();
    void ReshowDocument() override;
    int EditRow() const { return editRow_; }
    QTableWidget* Grid() const { return MSFlexGrid1; }
    QLineEdit* Editor() const { return Text1; }

protected:
    bool FilterKey(QWidget* watched, QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCurrentCellChanged(int gridRow, int gridCol);
    void PlaceEditor();
    void ShowRow(int row);

    kv::AppContext& ctx_;
    const kv::CoreServices services_;
    QTableWidget* MSFlexGrid1 = nullptr;
    QLineEdit* Text1 = nullptr;
    int editRow_ = 0;   // the cell being edited; 0 when none
    int editCol_ = 0;
    bool closing_ = false;
};

}  // namespace kv::ui
