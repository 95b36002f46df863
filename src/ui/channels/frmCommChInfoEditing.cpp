// The channel table's in-place editing: entering a cell, the editor laid over
// it, Enter navigation and the commits that store through StoreCellValue.
#include <QScrollBar>
#include <algorithm>
#include <QTableWidget>
#include <cmath>
#include <string>

#include "document/ChannelStore.h"
#include "document/Codecs.h"
#include "ui/channels/ChannelCellEditors.h"
#include "ui/channels/frmCommChInfo.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

bool frmCommChInfo::UseOffset() const { return kv::IsOn(ctx_.Habits.UseOffset); }

QWidget* frmCommChInfo::EditorFor(int col) const
{
    if (col == 1 || col == 2) return text1_;
    if (col == 3) return text2_;
    return ComboFor(col);
}

CellCombo* frmCommChInfo::ComboFor(int col) const
{
    switch (col) {
    case 4:
    case 5: return combo_[0];
    case 6: return combo_[1];
    case 7: return combo_[2];
    case 8: return combo_[3];
    case 9: return combo_[4];
    default: return nullptr;
    }
}

std::array<QWidget*, 7> frmCommChInfo::Editors() const
{
    return {text1_, text2_, combo_[0], combo_[1], combo_[2], combo_[3], combo_[4]};
}

QWidget* frmCommChInfo::VisibleEditor() const
{
    for (QWidget* e : Editors())
        if (!e->isHidden()) return e;
    return nullptr;
}

void frmCommChInfo::HideEditors()
{
    for (QWidget* e : Editors()) {
        if (e->isHidden()) continue;
        // Hiding the focused editor would hand the focus to a button.
        if (e->hasFocus()) grid_->setFocus();
        e->hide();
    }
}

void frmCommChInfo::PlaceEditor(QWidget* editor)
{
    QRect cell = grid_->visualRect(grid_->model()->index(editorRow_ - 1, editorCol_));
    // Text boxes fill the cell; a combo keeps its own height.
    if (qobject_cast<QComboBox*>(editor)) cell.setHeight(editor->sizeHint().height());
    editor->setGeometry(cell);
}

void frmCommChInfo::SetCell(int row, int col)
{
    if (grid_->currentRow() == row - 1 && grid_->currentColumn() == col) {
        // Nothing moves, so no cell entry would consume these.
        skipEnterCell_ = skipConclude_ = false;
        return;
    }
    grid_->setCurrentCell(row - 1, col);
}

void frmCommChInfo::OnCurrentCellChanged(int row)
{
    if (grid_->currentRow() < 0) return;
    if (!langChange_ && hub_.host) hub_.host->UpdateChannelEditCommands(row);
    CellEntry();
}

void frmCommChInfo::CellEntry()
{
    if (!ready_) return;
    if (skipEnterCell_) {
        skipEnterCell_ = false;
        return;
    }
    // What was typed in the cell being left is stored before anything moves;
    // a hidden editor may never see the focus leave.
    LeaveTextEditor();
    const int row = CurrentRow();
    const int col = CurrentCol();
    SetCaption(row == kVfoRow ? QStringLiteral("VFO") : QString::number(row));
    // Moved by another view (the detail editor's channel selector), the table
    // follows without taking the focus from it.
    if (active_) grid_->setFocus();
    prevEditRow_ = hub_.EditRow;
    prevEditCol_ = hub_.EditCol;
    if (skipConclude_) {
        skipConclude_ = false;
    } else {
        if (col > 1 && col < kDetailColumn && !FlexConcludeRx()) return;
        // An encode tone needs a transmit frequency first.
        if (col == 5 && CellText(row, 2).isEmpty()) {
            hub_.EditCol = 2;
            hub_.EditRow = row;
            skipConclude_ = true;
            SetCell(row, 2);
            return;
        }
    }
    HideEditors();
    EnterGridEdit();
}

bool frmCommChInfo::FlexConcludeRx()
{
    bool hasChannel = false;
    Trap("frmCommChInfo_FlexConcludeRx", [this, &hasChannel] {
        const int row = CurrentRow();
        if (CellText(row, 1).isEmpty()) {
            // A row without a channel is edited only in its receive cell.
            hub_.EditCol = 1;
            hub_.EditRow = row;
            skipConclude_ = true;
            SetCell(row, 1);
            return;
        }
        hasChannel = true;
    });
    return hasChannel;
}

void frmCommChInfo::EnterGridEdit()
{
    Trap("frmCommChInfo_EnterGridEdit", [this] {
        LeaveTextEditor();
        const int row = CurrentRow();
        const int col = CurrentCol();
        hub_.EditCol = col;
        hub_.EditRow = row;
        oldTopRow_ = TopRow();
        editorRow_ = row;
        editorCol_ = col;
        if (hub_.detail) hub_.detail->SetGridEditData(-1);

        QWidget* editor = EditorFor(col);
        for (QWidget* e : Editors())
            if (e != editor && !e->isHidden()) e->hide();
        if (!editor) return;
        comboArmed_ = false;

        QString text = CellText(row, col);
        if (col == 1 || col == 2) {
            const bool signs = col == 2 && UseOffset();
            text1_->SetAccepts([signs](QChar c) { return FrequencyCharAccepted(c, signs); });
            text1_->setProperty(kHelpProperty, col == 1 ? 3102 : (UseOffset() ? 3104 : 3103));
            if (col == 2 && text.isEmpty() && prevEditRow_ == row && prevEditCol_ == 1) {
                // Right after the receive cell an empty transmit cell starts
                // from the receive frequency.
                text = CellText(row, 1);
                SetCellText(row, 2, text);
            }
            text1_->SetProgramText(text);
            // Leaving the cell stores it, typed into or not, so a value read
            // from a file is checked as soon as the user passes through it.
            text1_->MarkDirty();
        } else if (col == 3) {
            text2_->SetProgramText(text);
            text2_->MarkDirty();
        } else {
            static constexpr int kComboHelp[] = {3106, 3107, 3108, 3117, 3109, 3111};
            CellCombo* combo = ComboFor(col);
            combo->setProperty(kHelpProperty, kComboHelp[col - 4]);
            if (col <= 6) combo->setEnabled(true);
            combo->SetProgramText(text);
            // The program's own selection arms the combo; the next one is the user's.
            comboArmed_ = true;
        }
        PlaceEditor(editor);
        editor->show();
        editor->raise();
        if (active_) editor->setFocus(Qt::OtherFocusReason);
        if (auto* box = qobject_cast<CellTextEdit*>(editor); box && !box->text().isEmpty()) box->selectAll();
    });
}

void frmCommChInfo::LeaveTextEditor()
{
    FlushComboCommit();
    if (!text1_->isHidden() && text1_->Dirty() && (editorCol_ == 1 || editorCol_ == 2)) {
        text1_->ClearDirty();
        const QString typed = text1_->text();
        Store(editorRow_, editorCol_,
              editorCol_ == 2 && UseOffset() ? typed : ToQ(kv::FormatFreq3(FromQ(typed))));
    }
    if (!text2_->isHidden() && text2_->isEnabled() && text2_->Dirty() && editorCol_ == 3) CommitCellEdit();
}

void frmCommChInfo::CommitCellEdit()
{
    const int row = editorRow_;
    const int col = editorCol_;
    if (col == 1 || col == 2) {
        if (text1_->isHidden()) return;
        const QString typed = text1_->text();
        if (col == 1) {
            text1_->ClearDirty();
            const QString t = ToQ(kv::FormatFreq3(FromQ(typed)));
            SetCellText(row, 1, t);
            Store(row, 1, t);
            return;
        }
        const auto value = kv::ParseNumber(FromQ(typed));
        if (!value) return;  // "", "+", "1.2.3": not a value to store by Enter
        text1_->ClearDirty();
        const QString trimmed = typed.trimmed();
        const bool signed_ = trimmed.startsWith(QLatin1Char('+')) || trimmed.startsWith(QLatin1Char('-'));
        SetCellText(row, 2,
                    signed_ ? trimmed.left(1) + ToQ(kv::FormatFreq(std::fabs(*value))) : ToQ(kv::FormatFreq(*value)));
        Store(row, 2, typed);
    } else if (col == 3) {
        if (text2_->isHidden()) return;
        text2_->ClearDirty();
        SetCellText(row, 3, text2_->text());
        Store(row, 3, text2_->text());
    } else if (CellCombo* combo = ComboFor(col)) {
        if (combo->isHidden() || combo->currentIndex() < 0) return;
        SetCellText(row, col, combo->currentText());
        Store(row, col, QString::number(combo->currentIndex()));
    }
}

void frmCommChInfo::Store(int row, int fieldId, const QString& value)
{
    const kv::CoreServices services = ctx_.Services();
    const kv::ChannelEnv env{services, ctx_.Doc.Model, UseOffset()};
    // Record texts are bytes, shown one character per byte: a stored name
    // goes back byte for byte. The core redraws the row through the view
    // notifier (reShowGrid).
    const QByteArray bytes = value.toLatin1();
    const std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    kv::StoreCellValue(ctx_.Doc.RadioData, env, row, fieldId, text);
}

void frmCommChInfo::SetShowEditData()
{
    Trap("frmCommChInfo_SetShowEditData", [this] {
        const QString cell = CellText(editorRow_, editorCol_);
        if (editorCol_ == 1 || editorCol_ == 2 || editorCol_ == 3) {
            CellTextEdit* box = editorCol_ == 3 ? text2_ : text1_;
            if (box->isHidden()) return;
            box->SetProgramText(cell);
            if (box->hasFocus()) box->selectAll();
        } else if (CellCombo* combo = ComboFor(editorCol_)) {
            if (!combo->isHidden() && !cell.isEmpty() && cell != combo->currentText()) combo->SetProgramText(cell);
        }
    });
}

void frmCommChInfo::CommitPendingEdit() { LeaveTextEditor(); }

void frmCommChInfo::SetEditDisable() { HideEditors(); }

void frmCommChInfo::GridNextCol()
{
    Trap("rmCommChInfo_GridNextCol", [this] {
        const int next = CurrentCol() + 1;
        if (next > 9) {
            skipEnterCell_ = true;
            SetCell(CurrentRow(), 1);
            GridNextLine();
        } else {
            SetCell(CurrentRow(), next);
        }
    });
}

void frmCommChInfo::GridNextLine()
{
    Trap("frmCommChInfo_GridNextLine", [this] {
        const int row = CurrentRow();
        SetCell(row >= kVfoRow ? 1 : row + 1, CurrentCol());
    });
}

void frmCommChInfo::OnTextEnter()
{
    Trap("rmCommChInfo_Text1_KeyPress", [this] {
        const int col = CurrentCol();
        if (col >= 1 && col <= 3) CommitCellEdit();
        if (col == 1 && text1_->text().isEmpty()) GridNextLine();
        else if (col >= 1 && col <= kDetailColumn) GridNextCol();
    });
}

void frmCommChInfo::OnComboEnter(int comboNumber)
{
    const std::string routine = "frmCommChInfo_Combo" + std::to_string(comboNumber) + "_KeyPress";
    Trap(routine.c_str(), [this] {
        FlushComboCommit();
        const int col = CurrentCol();
        if (col > 0 && col < kDetailColumn) GridNextCol();
    });
}

void frmCommChInfo::OnComboChanged(CellCombo* combo)
{
    if (!ready_ || combo != ComboFor(editorCol_) || combo->isHidden()) return;
    if (!comboArmed_) {
        comboArmed_ = true;
        return;
    }
    if (combo->Typing()) {
        pendingCombo_ = combo;
        comboTypingTimer_.start();
        return;
    }
    pendingCombo_ = nullptr;
    comboTypingTimer_.stop();
    CommitCombo(combo);
}

void frmCommChInfo::FlushComboCommit()
{
    comboTypingTimer_.stop();
    CellCombo* combo = pendingCombo_;
    pendingCombo_ = nullptr;
    if (combo && combo == ComboFor(editorCol_) && !combo->isHidden()) CommitCombo(combo);
}

void frmCommChInfo::CommitCombo(CellCombo* combo)
{
    const auto number = std::find(combo_.begin(), combo_.end(), combo) - combo_.begin() + 1;
    const std::string routine = "frmCommChInfo_Combo" + std::to_string(number) + "_Click";
    Trap(routine.c_str(), [this] { CommitCellEdit(); });
}

void frmCommChInfo::OnMoveRequested(int rows, int cols)
{
    int row = CurrentRow();
    int col = CurrentCol();
    if (rows != 0) row = std::clamp(row + rows, 1, kVfoRow);
    if (cols > 0 && ++col > 9) {
        col = 1;
        row = row >= kVfoRow ? 1 : row + 1;
    }
    if (cols < 0 && --col < 1) {
        col = 9;
        row = row <= 1 ? kVfoRow : row - 1;
    }
    SetCell(row, col);
}

void frmCommChInfo::OnEscape()
{
    // Escape takes back what was typed: the editor shows the stored value again.
    auto* box = qobject_cast<CellTextEdit*>(sender());
    if (!box || box->isHidden()) return;
    box->SetProgramText(CellText(editorRow_, editorCol_));
    box->selectAll();
}

}  // namespace kv::ui
