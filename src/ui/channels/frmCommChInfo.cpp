/*
 * Implements the channel table window: a 129-by-11 grid with floating cell editors laid over it as
 * children of its viewport, plus the detail, help and close buttons. The constructor builds the
 * controls and then runs Form_Load. Form_Load lays out the grid, fills the labels and value lists,
 * fills every row from the document, and registers the table in the shared hub. Later refills run
 * through reShowGrid, reShowAllGrid and SetGridData, which the hub's notifier calls. Most routines
 * run inside Trap, and ready_ makes editor and activation signals do nothing while the window is
 * being set up or torn down.
 */
#include "ui/channels/frmCommChInfo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "document/ChannelStore.h"
#include "document/Codecs.h"
#include "ui/channels/ChannelCellEditors.h"
#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"
#include "ui/shell/ViewRegistry.h"

namespace kv::ui {

namespace {

// Sizes are in twips and converted by TwipsToPixels. The column widths add up to 11240 twips,
// which is 358 less than this grid width.
constexpr int kGridWidthTwips = 11598;
constexpr int kHeaderHeightTwips = 500;
constexpr int kWindowWidthTwips = 11800;
constexpr int kWindowHeightTwips = 6200;
constexpr std::array<int, frmCommChInfo::kColumns> kColumnTwips = {740,  1300, 1300, 800,  1200, 1200,
                                                                   1000, 1000, 1000, 1100, 600};
// Language text ids of the column headers, indexed by column. Column 2 takes kOffsetHeaderId
// instead while offsets are shown.
constexpr std::array<int, frmCommChInfo::kColumns> kHeaderIds = {14001, 14002, 14003, 14004, 14005, 14006,
                                                                 14007, 14008, 14009, 14010, 14011};
constexpr int kOffsetHeaderId = 14100;

// Used both by the shortcut and by the detail button's tooltip, so the two always name the same
// key.
const QKeyCombination kDetailEditorKey(Qt::CTRL | Qt::Key_E);

const QColor kHeaderColor(0, 0, 155);
const QColor kNumberColor(0, 0, 255);
const QColor kDetailColor(255, 0, 0);
const QColor kDetailBackColor(220, 220, 220);

// Typing on the bare grid must not jump to a cell that starts with the key.
class ChannelGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // The empty override turns off the item view's type-to-find search.
    void keyboardSearch(const QString&) override {}
};

// A full refill redraws once at the end instead of once per cell.
class FillGuard {
public:
    // Blocks the model's signals and stops repaints until the guard goes out of scope. The
    // destructor body schedules one viewport repaint, and only then does block_ restore the
    // model's earlier blocked state.
    explicit FillGuard(QTableWidget* grid) : grid_(grid), block_(grid->model()) { grid_->setUpdatesEnabled(false); }
    ~FillGuard()
    {
        grid_->setUpdatesEnabled(true);
        grid_->viewport()->update();
    }
    FillGuard(const FillGuard&) = delete;
    FillGuard& operator=(const FillGuard&) = delete;

private:
    QTableWidget* grid_;
    QSignalBlocker block_;
};

// Record texts are bytes, shown one character per byte.
QString Latin1(const std::string& text)
{
    // Each byte 0..255 maps to the code point of the same value. The explicit length keeps any
    // embedded zero bytes.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The order matters: the controls must exist before Form_Load fills them. WatchSubWindow runs
// last, so a parent QMdiSubWindow passed in here is picked up at once.
frmCommChInfo::frmCommChInfo(kv::AppContext& ctx, ChannelHub& hub, QWidget* parent)
    : QWidget(parent), ctx_(ctx), hub_(hub)
{
    setObjectName(QStringLiteral("frmCommChInfo"));
    setProperty(kHelpProperty, kHelpContext);
    BuildControls();
    Trap("frmCommChInfo_Form_Load", [this] { Form_Load(); });
    WatchSubWindow();
}

// The hub's table pointer is cleared only if it still points here, so a newer table that
// registered itself stays in place.
frmCommChInfo::~frmCommChInfo()
{
    // The children outlive this part of the object: nothing they emit while
    // being destroyed may reach it.
    ready_ = false;
    comboTypingTimer_.disconnect(this);
    for (QObject* child : findChildren<QObject*>()) {
        child->disconnect(this);
        child->removeEventFilter(this);
    }
    if (subWindow_) subWindow_->disconnect(this);
    if (hub_.table == this) hub_.table = nullptr;
}

void frmCommChInfo::BuildControls()
{
    grid_ = new ChannelGrid(this);
    grid_->setObjectName(QStringLiteral("MSFlexGrid1"));
    QFont arial = font();
    arial.setFamily(QStringLiteral("Arial"));
    grid_->setFont(arial);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->hide();

    // The editors are children of the viewport, so they are clipped to the cell area and
    // positioned in its coordinates.
    QWidget* host = grid_->viewport();
    text1_ = new CellTextEdit(QStringLiteral("Text1"), 9, false, host);
    text2_ = new CellTextEdit(QStringLiteral("Text2"), 5, true, host);
    text2_->SetAccepts(NameCharAccepted);
    for (int i = 0; i < 5; ++i) combo_[i] = new CellCombo(QStringLiteral("Combo%1").arg(i + 1), host);

    commandCHInfoEdit_ = new QPushButton(this);
    commandCHInfoEdit_->setObjectName(QStringLiteral("CommandCHInfoEdit"));
    commandHelp_ = new QPushButton(this);
    commandHelp_->setObjectName(QStringLiteral("CommandHelp"));
    commandClose_ = new QPushButton(this);
    commandClose_->setObjectName(QStringLiteral("CommandClose"));
    for (QPushButton* b : {commandCHInfoEdit_, commandHelp_, commandClose_}) b->setAutoDefault(false);

    // The grid keeps its size; the buttons stay under its right edge.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(commandCHInfoEdit_);
    buttons->addWidget(commandHelp_);
    buttons->addWidget(commandClose_);
    auto* column = new QVBoxLayout;
    column->addWidget(grid_);
    column->addLayout(buttons);
    auto* row = new QHBoxLayout;
    row->addLayout(column);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch();

    // timerCHEdit_ runs 1 s after a double click and blocks the click handler from reopening an
    // editor. scrollTimer_ lets OnUserScroll act at most once every 500 ms.
    timerCHEdit_.setSingleShot(true);
    timerCHEdit_.setInterval(1000);
    scrollTimer_.setSingleShot(true);
    scrollTimer_.setInterval(500);
    comboTypingTimer_.setSingleShot(true);
    // Typing in a combo is treated as one search for as long as the keys come within the
    // platform's key-input interval. The commit waits until that interval passes with no further
    // key.
    comboTypingTimer_.setInterval(QApplication::keyboardInputInterval());
    connect(&comboTypingTimer_, &QTimer::timeout, this, &frmCommChInfo::FlushComboCommit);

    // Only the new row is used, converted to 1-based. The selection is tracked before the cell
    // entry so the anchor is settled first. Example: with the anchor on 5, Shift+Down to 6 keeps
    // the anchor, and rows 5..6 are painted.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        TrackRowSelection(row + 1);
        Trap("frmCommChInfo_MSFlexGrid1_EnterCell", [this, row] { OnCurrentCellChanged(row + 1); });
        PaintRowSelection();
        // A click selects its own cell after this signal: the range is painted again once it has.
        if (selectionAnchor_ != CurrentRow()) QTimer::singleShot(0, this, [this] { PaintRowSelection(); });
    });
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int col) {
        // A click on the current cell opens its editor again, unless it is
        // the tail of a double click.
        if (timerCHEdit_.isActive() || row + 1 != CurrentRow() || col != CurrentCol()) return;
        const QWidget* editor = EditorFor(col);
        if (editor && editor->isHidden()) CellEntry();
    });
    // The timer starts on every double click. Only a double click in the detail column opens the
    // detail editor.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int col) {
        timerCHEdit_.start();
        if (col == kDetailColumn && hub_.host) hub_.host->OpenDetailEditor();
    });
    QScrollBar* bar = grid_->verticalScrollBar();
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int) {
        // Only the user's scrolling triggers actions; the grid's own scrolling
        // to a cell made current does not.
        if (bar->sliderPosition() != bar->value()) userScroll_ = true;
    });
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        // A visible editor is moved so it stays over its cell.
        if (QWidget* editor = VisibleEditor()) PlaceEditor(editor);
        if (userScroll_) {
            userScroll_ = false;
            OnUserScroll();
        }
    });

    connect(text1_, &CellTextEdit::EnterPressed, this, &frmCommChInfo::OnTextEnter);
    connect(text2_, &CellTextEdit::EnterPressed, this, &frmCommChInfo::OnTextEnter);
    for (CellTextEdit* t : {text1_, text2_}) {
        connect(t, &CellTextEdit::FocusLost, this, [this] {
            // Once ready_ is false (while loading or closing), losing focus stores nothing.
            if (ready_) Trap("frmCommChInfo_Text1_LostFocus", [this] { LeaveTextEditor(); });
        });
        connect(t, &CellTextEdit::EscapePressed, this, &frmCommChInfo::OnEscape);
        connect(t, &CellTextEdit::MoveRequested, this, &frmCommChInfo::OnMoveRequested);
    }
    for (int i = 0; i < 5; ++i) {
        CellCombo* c = combo_[i];
        // OnComboEnter takes the 1-based combo number.
        connect(c, &CellCombo::EnterPressed, this, [this, i] { OnComboEnter(i + 1); });
        connect(c, &CellCombo::MoveRequested, this, &frmCommChInfo::OnMoveRequested);
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { OnComboChanged(c); });
    }
    // Ctrl+E anywhere in the table, its editors included, as the button.
    auto* detailKey = new QShortcut(kDetailEditorKey, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(detailKey, &QShortcut::activated, commandCHInfoEdit_, &QPushButton::click);
    connect(commandCHInfoEdit_, &QPushButton::clicked, this, [this] {
        // The commit runs first so the detail editor opens on the stored value. Trap's result is
        // ignored, so the editor opens even when the commit fails.
        Trap("frmCommChInfo_CommandCHInfoEdit_Click", [this] { CommitCellEdit(); });
        if (hub_.host) hub_.host->OpenDetailEditor();
    });
    connect(commandHelp_, &QPushButton::clicked, this, [this] {
        if (hub_.host) hub_.host->ShowHelp(kHelpContext);
    });
    connect(commandClose_, &QPushButton::clicked, this, [this] { CloseView(this); });

    // Every editor and button is filtered so that F1, Enter, Shift+Up/Down and right clicks are
    // handled the same way everywhere in the table.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    for (QWidget* w : Editors()) w->installEventFilter(this);
    for (QWidget* w : {commandCHInfoEdit_, commandHelp_, commandClose_}) w->installEventFilter(this);
}

void frmCommChInfo::Form_Load()
{
    // ready_ stays false until the end, so the currentCellChanged signal raised by setCurrentCell
    // below does not reach editors or activation handling.
    ready_ = false;
    skipConclude_ = skipEnterCell_ = false;
    codeMoveTopRow_ = false;
    resize(sizeHint());
    // The order matters: InitShowGrid creates the items that ChangShowByLanguage labels, and
    // ChangShowByLanguage builds the value lists that FillRow looks up during SetGridData.
    InitShowGrid();
    ChangShowByLanguage();
    SetGridData();
    firstActivation_ = true;
    // The table registers in the hub before the first current cell is set.
    hub_.table = this;
    // Cell (1, 1) is current from the start; the first activation enters it.
    grid_->setCurrentCell(0, 1);
    ready_ = true;
    text1_->setContextMenuPolicy(Qt::NoContextMenu);
    text2_->setContextMenuPolicy(Qt::NoContextMenu);
}

void frmCommChInfo::InitShowGrid()
{
    Trap("frmCommChInfo_InitShowGridError", [this] {
        // The blocker keeps the resizing and item creation from emitting currentCellChanged.
        const QSignalBlocker block(grid_);
        grid_->setRowCount(kVfoRow);
        grid_->setColumnCount(kColumns);
        QHeaderView* header = grid_->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        header->setFixedHeight(TwipsToPixels(this, kHeaderHeightTwips));
        for (int c = 0; c < kColumns; ++c) {
            grid_->setColumnWidth(c, TwipsToPixels(this, kColumnTwips[c]));
            auto* h = new QTableWidgetItem;
            h->setTextAlignment(Qt::AlignCenter);
            grid_->setHorizontalHeaderItem(c, h);
        }
        const QBrush fixedBack = palette().brush(QPalette::Button);
        for (int r = 0; r < kVfoRow; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                auto* item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                // The number column is fixed: a click there goes to the row's
                // receive cell (eventFilter).
                item->setFlags(c == 0 ? Qt::NoItemFlags : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                if (c == 0) item->setBackground(fixedBack);
                grid_->setItem(r, c, item);
            }
        }

        // Rows as tall as the combo editors, so an editor covers its cell.
        int rowHeight = std::max(combo_[0]->sizeHint().height(), text1_->sizeHint().height());
        grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid_->verticalHeader()->setMinimumSectionSize(1);
        grid_->verticalHeader()->setDefaultSectionSize(rowHeight);

        // The number of whole rows that fit in the window's hint height. Example: hint 413,
        // margins 11+11, spacing 6, buttons 30 gives 355 available. With a 33 header, a frame of 2
        // and rows of 24: (355-33-2)/24 = 13 rows, for a grid height of 33+13*24+2 = 347. At least
        // 4 rows are always kept.
        const int frame = 2 * grid_->frameWidth();
        const int buttonsHeight = commandClose_->sizeHint().height();
        const QMargins m = layout()->contentsMargins();
        const int spacing = std::max(0, style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
        const int available = sizeHint().height() - m.top() - m.bottom() - spacing - buttonsHeight;
        const int headerHeight = header->height();
        const int rows = std::max(4, (available - headerHeight - frame) / rowHeight);
        grid_->setFixedSize(TwipsToPixels(this, kGridWidthTwips), headerHeight + rows * rowHeight + frame);
        UpdateVisibleRowCount();
        HideEditors();
    });
}

void frmCommChInfo::ChangShowByLanguage()
{
    Trap("frmCommChInfo_ChangShowByLanguage", [this] {
        const kv::Language& l = ctx_.Lang;
        // langChange_ stays true while the cells are relabelled.
        langChange_ = true;
        captionPrefix_ = LangQ(l, 14012);
        SetCaption(QString::number(CurrentRow()));
        for (int c = 0; c < kColumns; ++c) {
            // Column 2 shows either transmit frequencies or offsets, according to UseOffset.
            const int id = (c == 2 && UseOffset()) ? kOffsetHeaderId : kHeaderIds[c];
            QTableWidgetItem* h = grid_->horizontalHeaderItem(c);
            h->setText(LangQ(l, id));
            h->setForeground(kHeaderColor);
        }
        {
            const FillGuard guard(grid_);
            for (int r = 1; r <= kVfoRow; ++r) {
                QTableWidgetItem* number = grid_->item(r - 1, 0);
                // The last row, 129, is labelled VFO and not by its number.
                number->setText(r == kVfoRow ? QStringLiteral("VFO") : QString::number(r));
                number->setForeground(kNumberColor);
                QTableWidgetItem* detail = grid_->item(r - 1, kDetailColumn);
                detail->setText(QStringLiteral(">>"));
                detail->setForeground(kDetailColor);
                detail->setBackground(kDetailBackColor);
            }
        }
        langChange_ = false;

        // The tone texts come from the codec table; only the "none" entry is a
        // language text.
        toneList_ = ToneTexts(LangQ(l, kv::kNoneEntryText));
        powerList_ = {LangQ(l, 14014), LangQ(l, 14015), LangQ(l, 14016)};
        scanList_ = {LangQ(l, 14017), LangQ(l, 14018)};
        signalList_ = {LangQ(l, kv::kNoneEntryText), LangQ(l, 14019)};
        bandwidthList_ = {LangQ(l, 14020), LangQ(l, 14021), LangQ(l, 14022)};
        combo_[0]->SetEntries(toneList_);
        combo_[1]->SetEntries(powerList_);
        combo_[2]->SetEntries(scanList_);
        combo_[3]->SetEntries(signalList_);
        combo_[4]->SetEntries(bandwidthList_);

        commandCHInfoEdit_->setText(LangQ(l, 14023));
        // The mnemonic ampersand is dropped: a text of "&Edit" gives "Edit (Ctrl+E)".
        commandCHInfoEdit_->setToolTip(LangQ(l, 14023).remove(QLatin1Char('&')) + QStringLiteral(" (") +
                                       QKeySequence(kDetailEditorKey).toString(QKeySequence::NativeText) +
                                       QStringLiteral(")"));
        SetCloseHelpCaptions(this, l);
    });
}

void frmCommChInfo::ReShowChInfoByLanguage()
{
    // The cell texts come from the language lists, so every row is refilled after relabelling.
    ChangShowByLanguage();
    SetGridData();
}

void frmCommChInfo::SetCaption(const QString& channel)
{
    // Example: row 12 gives the prefix, then " 12]".
    setWindowTitle(captionPrefix_ + QLatin1Char(' ') + channel + QLatin1Char(']'));
}

// ---- row fill ------------------------------------------------------------------

QString frmCommChInfo::CellText(int row, int col) const
{
    // Rows are 1-based and grid items 0-based. A row or column with no item reads as empty.
    const QTableWidgetItem* item = grid_->item(row - 1, col);
    return item ? item->text() : QString();
}

void frmCommChInfo::SetCellText(int row, int col, const QString& text)
{
    if (QTableWidgetItem* item = grid_->item(row - 1, col)) item->setText(text);
}

QString frmCommChInfo::ListText(const QStringList& list, int index) const
{
    if (list.isEmpty()) return {};
    // An index outside the list falls back to entry 0; for example a tone index of 999 shows the
    // first tone text. An empty list gives empty text.
    return index >= 0 && index < list.size() ? list[index] : list[0];
}

void frmCommChInfo::FillRow(int row, const kv::ChInfoRec& ch)
{
    const kv::CoreServices services = ctx_.Services();
    // Columns 1..9 are filled in record order: receive, transmit or offset, name, receive tone,
    // transmit tone, power, scan, signal, bandwidth.
    SetCellText(row, 1, ToQ(kv::FreqToDisplay(services, ctx_.Doc.Model, kv::StripText(ch.RxFreq.Str()))));
    SetCellText(row, 2, ToQ(kv::TxToDisplay(ch.RxFreq.Str(), ch.Offset.Str(), ch.ShiftDir, UseOffset())));
    SetCellText(row, 3, Latin1(ShownText(ch.ChName.Str())));
    SetCellText(row, 4, ListText(toneList_, ch.RxTone));
    SetCellText(row, 5, ListText(toneList_, ch.TxTone));
    SetCellText(row, 6, ListText(powerList_, ch.TxPower));
    SetCellText(row, 7, ListText(scanList_, ch.ScanSkip));
    SetCellText(row, 8, ListText(signalList_, ch.OptSignal));
    SetCellText(row, 9, ListText(bandwidthList_, ch.Bandwidth));
}

void frmCommChInfo::ClearRow(int row)
{
    // The number column 0 and the detail column 10 keep their fixed texts.
    for (int c = 1; c <= 9; ++c) SetCellText(row, c, {});
}

void frmCommChInfo::SetGridData()
{
    Trap("frmCommChInfo_SetGridData", [this] {
        {
            const FillGuard guard(grid_);
            // Every row is cleared first, so a row without a record is left empty.
            for (int r = 1; r <= kVfoRow; ++r) ClearRow(r);
            const kv::RadioDataRec& doc = ctx_.Doc.RadioData;
            // Only the first ChCount records are read, and never past the vector's end. Numbers
            // outside 1..129 are skipped, and a later record with a number already seen fills that
            // row again.
            for (int i = 0; i < doc.ChCount && i < static_cast<int>(doc.Channels.size()); ++i) {
                const kv::ChInfoRec& ch = doc.Channels[static_cast<std::size_t>(i)];
                if (ch.ChNum >= 1 && ch.ChNum <= kVfoRow) FillRow(ch.ChNum, ch);
            }
        }
        // The editor is refreshed from the refilled cells before the main window's tree is
        // reloaded.
        SetShowEditData();
        if (reloadTree) reloadTree();
    });
}

void frmCommChInfo::reShowAllGrid()
{
    const kv::RadioDataRec& doc = ctx_.Doc.RadioData;
    // Maps a channel number to its first record. Slot 0 is unused, and -1 means the number has no
    // record.
    std::array<int, kVfoRow + 1> index;
    index.fill(-1);
    for (int i = 0; i < doc.ChCount && i < static_cast<int>(doc.Channels.size()); ++i) {
        const int n = doc.Channels[static_cast<std::size_t>(i)].ChNum;
        // Only the first record with a given number is kept.
        if (n >= 1 && n <= kVfoRow && index[static_cast<std::size_t>(n)] < 0) index[static_cast<std::size_t>(n)] = i;
    }
    {
        const FillGuard guard(grid_);
        for (int r = 1; r <= kVfoRow; ++r) {
            const int i = index[static_cast<std::size_t>(r)];
            if (i >= 0) FillRow(r, doc.Channels[static_cast<std::size_t>(i)]);
            else if (!CellText(r, 1).isEmpty()) ClearRow(r);
        }
    }
    // The current row was refilled as well: its editor and commands follow.
    if (hub_.host) hub_.host->UpdateChannelEditCommands(CurrentRow());
    SetShowEditData();
}

void frmCommChInfo::reShowGrid(int row)
{
    Trap("frmCommChInfo_reShowGrid", [this, row] {
        if (row < 1 || row > kVfoRow) return;
        kv::RadioDataRec& doc = ctx_.Doc.RadioData;
        // The row is filled from the document's record for that number, or cleared when there is
        // none.
        if (const auto i = kv::FindChannel(doc, row)) {
            FillRow(row, doc.Channels[static_cast<std::size_t>(*i)]);
            // The busy-lock setting is adjusted in the document after every redraw of the row. The
            // detail editor rebuilds its list only if it shows this channel.
            kv::FixBusyLock(doc, row);
            if (hub_.detail && hub_.detail->ShownChannel() == row) hub_.detail->RebuildBusyLockList();
        } else {
            ClearRow(row);
        }
        // Edit commands and the open editor are updated only when the changed row is the current
        // one.
        if (row == CurrentRow()) {
            if (hub_.host) hub_.host->UpdateChannelEditCommands(row);
            SetShowEditData();
        }
    });
}

void frmCommChInfo::ReShowAllTxFre(bool useOffset)
{
    // Only the column 2 header and column 2 cells change. Rows with no record keep their empty
    // text.
    grid_->horizontalHeaderItem(2)->setText(LangQ(ctx_.Lang, useOffset ? kOffsetHeaderId : kHeaderIds[2]));
    const kv::RadioDataRec& doc = ctx_.Doc.RadioData;
    {
        const FillGuard guard(grid_);
        for (int i = 0; i < doc.ChCount && i < static_cast<int>(doc.Channels.size()); ++i) {
            const kv::ChInfoRec& ch = doc.Channels[static_cast<std::size_t>(i)];
            if (ch.ChNum < 1 || ch.ChNum > kVfoRow) continue;
            SetCellText(ch.ChNum, 2, ToQ(kv::TxToDisplay(ch.RxFreq.Str(), ch.Offset.Str(), ch.ShiftDir, useOffset)));
        }
    }
    // An open transmit editor switches to the new form too.
    if (editorCol_ == 2 && !text1_->isHidden()) {
        // The characters the editor accepts and its F1 help number follow the new mode.
        text1_->SetAccepts([useOffset](QChar c) { return FrequencyCharAccepted(c, useOffset); });
        text1_->setProperty(kHelpProperty, useOffset ? 3104 : 3103);
        SetShowEditData();
    }
}

// ---- window state ----------------------------------------------------------------

QSize frmCommChInfo::sizeHint() const
{
    return {TwipsToPixels(this, kWindowWidthTwips), TwipsToPixels(this, kWindowHeightTwips)};
}

bool frmCommChInfo::event(QEvent* e)
{
    // A table reparented after construction, for example into an MDI area, switches to the
    // sub-window's activation.
    if (e->type() == QEvent::ParentChange) WatchSubWindow();
    return QWidget::event(e);
}

// Inside the main window the table is an MDI child: its activation is the
// sub-window's. Standing alone it is its own window's.
void frmCommChInfo::WatchSubWindow()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub == subWindow_) return;
    if (subWindow_) subWindow_->disconnect(this);
    subWindow_ = sub;
    if (sub)
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates, Qt::WindowStates now) { SetActive(now.testFlag(Qt::WindowActive)); });
}

void frmCommChInfo::changeEvent(QEvent* e)
{
    // Only a standalone top-level table tracks its own activation. As an MDI child it goes through
    // the sub-window's state signal.
    if (e->type() == QEvent::ActivationChange && !subWindow_ && isWindow()) SetActive(isActiveWindow());
    QWidget::changeEvent(e);
}

void frmCommChInfo::SetActive(bool active)
{
    // Repeated states, and any change before Form_Load has finished, are ignored.
    if (active == active_ || !ready_) return;
    active_ = active;
    if (hub_.host) hub_.host->ShowCHInfo(active);
    if (active && firstActivation_) {
        firstActivation_ = false;
        // The first activation enters cell (1, 1), which Form_Load made current.
        CellEntry();
    } else if (active) {
        // The editor may have moved while another view had the focus.
        QWidget* editor = VisibleEditor();
        QWidget* focus = QApplication::focusWidget();
        if (editor && (!focus || !isAncestorOf(focus) || focus->isHidden()))
            editor->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void frmCommChInfo::closeEvent(QCloseEvent* e)
{
    Trap("frmCommChInfo_Form_Unload", [this] {
        // A pending edit is stored while the table is still registered and ready_ is still true.
        CommitPendingEdit();
        if (hub_.table == this) hub_.table = nullptr;
        text1_->setContextMenuPolicy(Qt::DefaultContextMenu);
        text2_->setContextMenuPolicy(Qt::DefaultContextMenu);
        // With ready_ false, focus lost by the editors afterwards stores nothing.
        ready_ = false;
        active_ = false;
        if (hub_.host) hub_.host->ShowCHInfo(false);
    });
    QWidget::closeEvent(e);
}

void frmCommChInfo::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    UpdateVisibleRowCount();
}

void frmCommChInfo::UpdateVisibleRowCount()
{
    // nearbyint rounds halves to even.
    const int rowHeight = grid_->verticalHeader()->defaultSectionSize();
    if (rowHeight > 0)
        visibleRowCount_ = static_cast<int>(std::nearbyint(static_cast<double>(grid_->height()) / rowHeight - 4));
}

// 1-based. With no current cell it reports row 1.
int frmCommChInfo::CurrentRow() const { return grid_->currentRow() < 0 ? 1 : grid_->currentRow() + 1; }

// Columns are not shifted. With no current column it reports 1, the receive column.
int frmCommChInfo::CurrentCol() const { return grid_->currentColumn() < 0 ? 1 : grid_->currentColumn(); }

void frmCommChInfo::SetCurrentRow(int row)
{
    // Keeps the current column. Rows outside 1..129 are ignored.
    if (row >= 1 && row <= kVfoRow) SetCell(row, CurrentCol());
}

// The scroll bar value is taken as the 0-based index of the top row.
int frmCommChInfo::TopRow() const { return grid_->verticalScrollBar()->value() + 1; }

void frmCommChInfo::SetTopRow(int row) { grid_->verticalScrollBar()->setValue(row - 1); }

// ---- scrolling, menu, help ---------------------------------------------------------

void frmCommChInfo::OnUserScroll()
{
    // Nothing happens while the code itself moves the top row, within 500 ms of the last move, or
    // before load finishes.
    if (codeMoveTopRow_ || scrollTimer_.isActive() || !ready_) return;
    scrollTimer_.start();
    // The current row keeps its distance from the top edge.
    const int target = TopRow() + (CurrentRow() - oldTopRow_);
    if (target >= 1 && target <= kVfoRow) SetCell(target, CurrentCol());
    // The cell is entered again only when the cursor has left the row the hub records as being
    // edited.
    if (CurrentRow() != hub_.EditRow) CellEntry();
}

void frmCommChInfo::ShowChannelMenu(const QPoint& globalPos)
{
    if (!hub_.host) return;
    if (QMenu* menu = hub_.host->ChannelEditMenu()) menu->popup(globalPos);
}

int frmCommChInfo::HelpContextOf(QObject* widget) const
{
    // Walks up from the widget to this table, stopping at the first positive help number. For
    // example, the transmit editor carries its own number, which ReShowAllTxFre sets.
    for (QObject* o = widget; o; o = o->parent()) {
        const int context = o->property(kHelpProperty).toInt();
        if (context > 0) return context;
        if (o == this) break;
    }
    return kHelpContext;
}

bool frmCommChInfo::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_F1) {
            if (hub_.host) hub_.host->ShowHelp(HelpContextOf(watched));
            // F1 is always consumed, even when there is no host to show help.
            return true;
        }
        if (watched == grid_ && IsEnterPress(key)) {
            EnterGridEdit();
            return true;
        }
        // This applies on the grid and on the editors, which are the viewport's children. The flag
        // is set before the move, so TrackRowSelection keeps the anchor.
        if (key->modifiers() == Qt::ShiftModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
            (watched == grid_ || watched->parent() == grid_->viewport())) {
            extendSelection_ = true;
            OnMoveRequested(key->key() == Qt::Key_Up ? -1 : 1, 0);
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(e);
        // Any child of the viewport other than the viewport itself is one of the floating editors.
        const bool onEditor = watched != grid_->viewport() && watched->parent() == grid_->viewport();
        if (watched == grid_->viewport()) {
            const QModelIndex index = grid_->indexAt(mouse->position().toPoint());
            // A Shift+left click only sets the flag. The grid's own handling then moves the cell,
            // and the anchor stays.
            if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ShiftModifier)) extendSelection_ = true;
            if (mouse->button() == Qt::RightButton) {
                if (index.isValid()) {
                    grid_->setFocus(Qt::MouseFocusReason);
                    // A right click on the number column goes to column 1. A right click outside
                    // any cell is swallowed with no menu.
                    SetCell(index.row() + 1, index.column() == 0 ? 1 : index.column());
                    ShowChannelMenu(mouse->globalPosition().toPoint());
                }
                return true;
            }
            // The number column never becomes current. A press moves to the row's receive cell,
            // and a double click there is swallowed, so cellDoubleClicked never fires for column
            // 0.
            if (index.isValid() && index.column() == 0) {
                if (e->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
                    SetCell(index.row() + 1, 1);
                return true;
            }
        } else if (onEditor && mouse->button() == Qt::RightButton && e->type() == QEvent::MouseButtonPress) {
            // The editor lies over the current cell: the same menu as on the grid.
            ShowChannelMenu(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---- row selection -------------------------------------------------------------------

void frmCommChInfo::TrackRowSelection(int row)
{
    // Steps inside one move (an empty row's cursor sent to its receive cell)
    // stay on the row and keep the range.
    if (row != selectionRow_ && !extendSelection_) selectionAnchor_ = row;
    selectionRow_ = row;
    // The flag applies to one row change only.
    extendSelection_ = false;
}

void frmCommChInfo::PaintRowSelection()
{
    const int row = CurrentRow();
    // A single-row range paints nothing beyond the view's own selection of the current cell.
    if (selectionAnchor_ == row) return;
    const int first = std::min(selectionAnchor_, row);
    const int last = std::max(selectionAnchor_, row);
    QAbstractItemModel* model = grid_->model();
    // Select adds columns 1..9 of each row in the range without clearing what the view has already
    // selected.
    grid_->selectionModel()->select(QItemSelection(model->index(first - 1, 1), model->index(last - 1, 9)),
                                    QItemSelectionModel::Select);
}

std::vector<int> frmCommChInfo::SelectedRows() const
{
    const int row = CurrentRow();
    std::vector<int> rows;
    // Ascending and inclusive, with at least one row. Example: anchor 7 and current row 4 give 4,
    // 5, 6, 7.
    for (int r = std::min(selectionAnchor_, row); r <= std::max(selectionAnchor_, row); ++r) rows.push_back(r);
    return rows;
}

}  // namespace kv::ui
