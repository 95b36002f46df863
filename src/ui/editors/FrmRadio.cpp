/*
 * Edits the twenty FM broadcast presets in a fixed two-column table: a number column drawn like a
 * header and a frequency column. The table itself is never edited; a frameless line edit placed
 * over the current frequency cell takes the input. editRow_ records which preset that box belongs
 * to, and CommitCell stores it through StoreFmPreset and shows the stored form. Entering another
 * cell commits the old one before editRow_ changes, and closing_ stops commits and new edits once
 * the view is closing.
 */
#include "ui/editors/FrmRadio.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "document/FmPresets.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

// Sizes in twips, turned into pixels by TwipsToPixels for this widget.
constexpr int kNumberWidthTwips = 1000;
constexpr int kFreqWidthTwips = 1700;
constexpr int kRowHeightTwips = 300;

}  // namespace

FrmRadio::FrmRadio(kv::AppContext& ctx, HelpFn showHelp, QWidget* parent)
    : EditorView("FrmRadio", kHelpContext, std::move(showHelp), parent), ctx_(ctx), services_(ctx.Services())
{
    const kv::Language& l = ctx_.Lang;
    setWindowTitle(LangQ(l, 17000));

    MSFlexGrid1 = new QTableWidget(kRows, 2, this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    // The table never edits itself; all input goes through Text1.
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    MSFlexGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MSFlexGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->setHorizontalHeaderLabels({LangQ(l, 17001), LangQ(l, 17002)});
    QHeaderView* header = MSFlexGrid1->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setFixedHeight(TwipsToPixels(this, kRowHeightTwips));
    MSFlexGrid1->setColumnWidth(0, TwipsToPixels(this, kNumberWidthTwips));
    MSFlexGrid1->setColumnWidth(1, TwipsToPixels(this, kFreqWidthTwips));
    MSFlexGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    MSFlexGrid1->verticalHeader()->setDefaultSectionSize(TwipsToPixels(this, kRowHeightTwips));
    const QBrush fixedCell = palette().brush(QPalette::Button);
    for (int r = 0; r < kRows; ++r) {
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        number->setTextAlignment(Qt::AlignCenter);
        // Enabled only, not selectable, and painted with the button brush, so the number column
        // looks fixed.
        number->setFlags(Qt::ItemIsEnabled);
        number->setBackground(fixedCell);
        MSFlexGrid1->setItem(r, 0, number);
        auto* freq = new QTableWidgetItem;
        freq->setTextAlignment(Qt::AlignCenter);
        MSFlexGrid1->setItem(r, 1, freq);
    }
    // The grid shows all twenty rows; it never scrolls under the editor.
    const int frame = MSFlexGrid1->frameWidth() * 2;
    // Example: with 20-pixel rows and header and a 1-pixel frame, the height is 20 + 20 × 20 + 2 =
    // 422 pixels.
    MSFlexGrid1->setFixedSize(MSFlexGrid1->columnWidth(0) + MSFlexGrid1->columnWidth(1) + frame,
                              header->height() + kRows * MSFlexGrid1->rowHeight(0) + frame);

    // A child of the viewport, so visualRect coordinates place it straight over a cell.
    Text1 = new QLineEdit(MSFlexGrid1->viewport());
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(kv::kFmEditLength);
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setFrame(false);
    Text1->setContextMenuPolicy(Qt::NoContextMenu);
    // Hidden until a cell is entered; the cellClicked handler below tests this to tell whether
    // editing has started.
    Text1->hide();
    Watch(Text1, kEditorHelp);
    Watch(MSFlexGrid1, kHelpContext);

    QHBoxLayout* buttons = ButtonRow();
    SetCloseHelpCaptions(this, l);
    SetFocusChain({MSFlexGrid1, findChild<QWidget*>(QStringLiteral("CommandClose")),
                   findChild<QWidget*>(QStringLiteral("CommandHelp"))});
    auto* column = new QVBoxLayout(this);
    column->addWidget(MSFlexGrid1, 0, Qt::AlignHCenter);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

    for (int r = 1; r <= kRows; ++r) ShowRow(r);
    {
        // The first cell is current but not yet edited.
        const QSignalBlocker block(MSFlexGrid1);
        MSFlexGrid1->setCurrentCell(0, 1);
    }
    connect(MSFlexGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int col) { OnCurrentCellChanged(row, col); });
    // A click on the cell that is already current emits no currentCellChanged, so editing is
    // started here while the box is still hidden.
    connect(MSFlexGrid1, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (Text1->isHidden() && col == 1) OnCurrentCellChanged(row, col);
    });
}

QString FrmRadio::CellText(int row) const
{
    // row is a preset number 1..20; a missing item gives an empty text.
    const QTableWidgetItem* item = MSFlexGrid1->item(row - 1, 1);
    return item ? item->text() : QString();
}

void FrmRadio::ShowRow(int row)
{
    // Preset row r reads FMChannels[r - 1] and shows it as FmPresetShown formats it.
    const kv::FMChRec& preset = ctx_.Doc.RadioData.FMChannels[static_cast<std::size_t>(row - 1)];
    MSFlexGrid1->item(row - 1, 1)->setText(ToQ(kv::FmPresetShown(services_, ctx_.Doc.Model, preset)));
}

void FrmRadio::EnterCell(int row)
{
    if (row < 1 || row > kRows) return;
    // For the current cell setCurrentCell would emit nothing, so the handler is called directly;
    // it commits and reopens the same cell.
    if (MSFlexGrid1->currentRow() == row - 1 && MSFlexGrid1->currentColumn() == 1)
        OnCurrentCellChanged(row - 1, 1);
    else
        MSFlexGrid1->setCurrentCell(row - 1, 1);
}

void FrmRadio::OnCurrentCellChanged(int gridRow, int gridCol)
{
    // gridRow is -1 when the table has no current cell.
    if (closing_ || gridRow < 0) return;
    // Column 0 is redirected: setCurrentCell re-emits currentCellChanged for column 1, and that
    // call does the work.
    if (gridCol != 1) {
        // The number column is fixed: its row is edited in the frequency column.
        MSFlexGrid1->setCurrentCell(gridRow, 1);
        return;
    }
    // Must run before editRow_ changes, since CommitCell stores into the row editRow_ names.
    CommitCell();
    editRow_ = gridRow + 1;
    editCol_ = 1;
    const QString text = CellText(editRow_);
    // Texts of seven or more characters are cut to kFmEditLength; shorter ones show whole.
    Text1->setText(text.size() >= 7 ? text.left(kv::kFmEditLength) : text);
    PlaceEditor();
    Text1->show();
    Text1->setFocus(Qt::OtherFocusReason);
    Text1->selectAll();
}

void FrmRadio::PlaceEditor()
{
    // No edit row, nothing to place.
    if (editRow_ < 1) return;
    const QModelIndex index = MSFlexGrid1->model()->index(editRow_ - 1, editCol_);
    Text1->setGeometry(MSFlexGrid1->visualRect(index));
}

void FrmRadio::CommitCell()
{
    // Before the first cell is entered nothing is being edited, so nothing is stored.
    if (editRow_ < 1 || editCol_ < 1) return;
    // StoreFmPreset returns the text as stored, which may differ from what was typed; the cell
    // shows that text.
    const std::string shown =
        kv::StoreFmPreset(services_, ctx_.Doc.RadioData, ctx_.Doc.Model, editRow_, FromQ(Text1->text()));
    MSFlexGrid1->item(editRow_ - 1, 1)->setText(ToQ(shown));
    // The box keeps showing the cell, as stored.
    const QString text = ToQ(shown);
    // Blocked so resetting the box's text emits no textChanged.
    const QSignalBlocker block(Text1);
    Text1->setText(text.size() >= 7 ? text.left(kv::kFmEditLength) : text);
}

void FrmRadio::ReshowDocument()
{
    // Every row is redrawn; the box is refreshed only while a cell is being edited.
    for (int r = 1; r <= kRows; ++r) ShowRow(r);
    if (editRow_ < 1) return;
    // The box over the cell being edited shows the restored value.
    const QString text = CellText(editRow_);
    const QSignalBlocker block(Text1);
    Text1->setText(text.size() >= 7 ? text.left(kv::kFmEditLength) : text);
}

bool FrmRadio::FilterKey(QWidget* watched, QKeyEvent* event)
{
    if (watched == MSFlexGrid1) {
        // Enter, F2 or a digit starts editing the current row from the keyboard.
        const QString text = event->text();
        // A digit or '.' on the table starts editing and becomes the first character in the box;
        // F2 starts editing with the cell's text.
        const bool digit = text.size() == 1 && ((text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')) ||
                                                text[0] == QLatin1Char('.'));
        if (event->key() != Qt::Key_F2 && !digit) return false;
        // With no current row, editing starts at preset 1.
        EnterCell(std::max(MSFlexGrid1->currentRow(), 0) + 1);
        if (digit) Text1->setText(text);
        return true;
    }
    if (watched != Text1) return false;
    if (IsClipboardKey(event)) return true;
    const QString text = event->text();
    if (text.size() != 1) return false;
    const char16_t c = text[0].unicode();
    if (c > 127) return true;
    if (c < 32 || c == 127) return false;   // editing keys
    // In the box only digits and '.' pass; any other printable ASCII is dropped.
    return !((c >= '0' && c <= '9') || c == '.');
}

bool FrmRadio::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text1) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter moves down one preset, wrapping from 20 back to 1, committing on the way.
                EnterCell(editRow_ >= kRows ? 1 : editRow_ + 1);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Focus lost to a popup or during closing does not commit; any other focus loss stores
            // the cell.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !closing_) CommitCell();
        }
    } else if (watched == MSFlexGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EnterCell(std::max(MSFlexGrid1->currentRow(), 0) + 1);
            return true;
        }
    }
    return EditorView::eventFilter(watched, event);
}

void FrmRadio::closeEvent(QCloseEvent* event)
{
    // Committed while closing_ is still false; the flag then keeps focus changes during the close
    // from committing or opening a cell again.
    CommitCell();
    closing_ = true;
    Text1->setContextMenuPolicy(Qt::DefaultContextMenu);
    EditorView::closeEvent(event);
}

}  // namespace kv::ui
