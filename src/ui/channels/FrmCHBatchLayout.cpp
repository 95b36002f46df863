// The controls of the batch channel editor and their placement.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/channels/FrmCHBatch.h"
#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

// Maximum typed length of each Text2 box, by index: BuildControls passes entry i to Text2[i], so
// the order here must follow the twelve boxes as rows_ assigns them. For example, Text2[5] and
// Text2[6] in the two tone rows take at most two characters each.
constexpr std::array<int, 12> kText2MaxLength{9, 6, 8, 9, 6, 2, 2, 5, 5, 5, 10, 10};
// Base spacing unit. BuildLayout converts it to pixels once and builds every gap in the dialog as
// a multiple of it.
constexpr int kLabelGapTwips = 100;
// Width given to the four wide Text2 boxes (indexes 0, 2, 3 and 10 in BuildLayout).
constexpr int kFreqWidthTwips = 1100;
// Width of every other Text2 box and of both Text1 range boxes.
constexpr int kShortWidthTwips = 700;
// Minimum width of every Combo1 list. BuildLayout later fixes lists 2 to 9 to one shared width, so
// this minimum only holds for the two tone lists.
constexpr int kComboWidthTwips = 1500;

}  // namespace

// Creates every control and fills the pointer arrays and rows_. BuildLayout places these pointers,
// so it can only run after this has filled each entry.
void FrmCHBatch::BuildControls()
{
    const auto label = [](QWidget* parent, const QString& name) {
        auto* l = new QLabel(parent);
        l->setObjectName(name);
        return l;
    };
    // Each box gets the dialog as its event filter, so the dialog's eventFilter sees the box's key
    // events before the box does.
    const auto textBox = [this](QWidget* parent, const QString& name, int maxLength) {
        auto* t = new QLineEdit(parent);
        t->setObjectName(name);
        t->setMaxLength(maxLength);
        // Text comes in through the filtered keys only.
        t->setContextMenuPolicy(Qt::NoContextMenu);
        t->setAcceptDrops(false);
        t->setAttribute(Qt::WA_InputMethodEnabled, false);
        t->installEventFilter(this);
        return t;
    };
    // Generic over the array size, so it serves the two-button groups and the three-button Option3
    // alike. Each button's id equals its array index, and any toggle in any group re-runs
    // UpdateEnabling.
    const auto group = [this](auto& buttons, QWidget* parent, const QString& name) {
        auto* g = new QButtonGroup(this);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            buttons[i] = new QRadioButton(parent);
            buttons[i]->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
            g->addButton(buttons[i], static_cast<int>(i));
        }
        connect(g, &QButtonGroup::idToggled, this, [this] { UpdateEnabling(); });
        groups_.push_back(g);
    };
    // autoDefault is off, so a focused button does not become the Enter key's default. Every
    // button starts as a child of the dialog; the two selection buttons are moved into Frame2
    // below.
    const auto button = [this](const QString& name) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };

    Label1 = label(this, QStringLiteral("Label1"));
    Label2 = label(this, QStringLiteral("Label2"));
    group(Option1, this, QStringLiteral("Option1"));
    for (int i = 0; i < 2; ++i) {
        // The range boxes take three characters and are corrected on every text change.
        Text1[i] = textBox(this, QStringLiteral("Text1_%1").arg(i), 3);
        connect(Text1[i], &QLineEdit::textChanged, this, [this, i] { CorrectWhileTyping(Text1[i]); });
    }
    Check4 = new QCheckBox(this);
    Check4->setObjectName(QStringLiteral("Check4"));

    // The stack holds the editing panel Frame1 at index 0 and the item selection panel Frame2 at
    // index 1, and it shows one of them at a time.
    panels_ = new QStackedWidget(this);
    Frame1 = new QGroupBox(panels_);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame2 = new QGroupBox(panels_);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    panels_->addWidget(Frame1);
    panels_->addWidget(Frame2);

    for (int i = 0; i < 14; ++i) Label3[i] = label(Frame1, QStringLiteral("Label3_%1").arg(i));
    for (int i = 0; i < 10; ++i) {
        Label4[i] = label(Frame1, QStringLiteral("Label4_%1").arg(i));
        Label4[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int i = 0; i < 12; ++i) Text2[i] = textBox(Frame1, QStringLiteral("Text2_%1").arg(i), kText2MaxLength[i]);
    // Of the Text2 boxes, only Text2[1] and Text2[4] get the correction while typing.
    for (const int i : {1, 4})
        connect(Text2[i], &QLineEdit::textChanged, this, [this, i] { CorrectWhileTyping(Text2[i]); });
    for (int i = 0; i < 10; ++i) {
        Combo1[i] = new QComboBox(Frame1);
        Combo1[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        Combo1[i]->setMaxVisibleItems(20);
    }
    for (int i = 0; i < 7; ++i) {
        Check1[i] = new QCheckBox(Frame1);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
    }
    for (int i = 0; i < 3; ++i) {
        Check3[i] = new QCheckBox(Frame1);
        Check3[i]->setObjectName(QStringLiteral("Check3_%1").arg(i));
        // Ticking or clearing any Check3 box re-runs UpdateEnabling, just as the radio groups do.
        connect(Check3[i], &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    }
    group(Option2, Frame1, QStringLiteral("Option2"));
    group(Option3, Frame1, QStringLiteral("Option3"));
    group(Option4, Frame1, QStringLiteral("Option4"));
    group(Option5, Frame1, QStringLiteral("Option5"));
    group(Option6, Frame1, QStringLiteral("Option6"));
    group(Option7, Frame1, QStringLiteral("Option7"));
    group(Option8, Frame1, QStringLiteral("Option8"));
    group(Option9, Frame1, QStringLiteral("Option9"));
    group(Option10, Frame1, QStringLiteral("Option10"));

    for (std::size_t i = 0; i < Check2.size(); ++i) {
        Check2[i] = new QCheckBox(Frame2);
        Check2[i]->setObjectName(QStringLiteral("Check2_%1").arg(i));
        // This is connected to clicked, not toggled, so Check2_Click runs on user clicks only; a
        // setChecked call from code does not emit clicked.
        connect(Check2[i], &QCheckBox::clicked, this, [this, i] { Check2_Click(static_cast<int>(i)); });
    }
    CommandSelAll = button(QStringLiteral("CommandSelAll"));
    CommandSelAll->setParent(Frame2);
    CommandSelNone = button(QStringLiteral("CommandSelNone"));
    CommandSelNone->setParent(Frame2);
    connect(CommandSelAll, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(CommandSelNone, &QPushButton::clicked, this, [this] { SelectAll(false); });

    CommandFun = button(QStringLiteral("CommandFun"));
    CommandApply = button(QStringLiteral("CommandApply"));
    CommandClose = button(QStringLiteral("CommandClose"));
    connect(CommandFun, &QPushButton::clicked, this, [this] { CommandFun_Click(); });
    connect(CommandApply, &QPushButton::clicked, this, [this] { CommandApply_Click(); });
    // Close rejects the dialog, while Apply leaves it open.
    connect(CommandClose, &QPushButton::clicked, this, [this] { reject(); });

    // The controls of each item's row, shown and hidden together.
    rows_[kv::kBatchRxFreq] = {Label3[0], Label4[0], Text2[0], Label4[1], Text2[1], Option2[0], Option2[1]};
    // The transmit item owns twelve controls spread over three grid lines; hiding its row hides
    // them all.
    rows_[kv::kBatchTxFreq] = {Label3[1], Option3[0], Option3[1], Option3[2], Text2[2], Option4[0], Option4[1],
                               Text2[3],  Label4[2], Text2[4],   Option5[0], Option5[1]};
    rows_[kv::kBatchRxTone] = {Label3[2], Label4[3], Combo1[0], Label4[4], Text2[5], Option9[0], Option9[1], Check3[0]};
    rows_[kv::kBatchTxTone] = {Label3[3],   Label4[5],   Combo1[1], Label4[6], Text2[6],
                               Option10[0], Option10[1], Check3[1], Check3[2]};
    rows_[kv::kBatchName] = {Label3[4], Option6[0], Option6[1], Text2[7], Text2[8], Label4[7], Text2[9],
                             Option7[0], Option7[1]};
    rows_[kv::kBatchIdCode] = {Label3[5], Label4[8], Text2[10], Label4[9], Text2[11], Option8[0], Option8[1]};
    // Each of these items owns its Label3 entry and one list. The offset i - 4 ties each item
    // index to its list, so these item indexes must sit exactly four above their Combo1 indexes.
    for (int i = kv::kBatchPower; i <= kv::kBatchSigRelation; ++i) rows_[i] = {Label3[i], Combo1[i - 4]};
    // Each flag item owns just one check box; the first item in this range maps to Check1[0].
    for (int i = kv::kBatchScanSkip; i <= kv::kBatchCompander; ++i) rows_[i] = {Check1[i - kv::kBatchScanSkip]};
}

void FrmCHBatch::BuildLayout()
{
    const int gap = TwipsToPixels(this, kLabelGapTwips);
    for (int i = 0; i < 12; ++i) {
        const bool wide = i == 0 || i == 2 || i == 3 || i == 10;   // frequencies and the start ID
        // Text2 widths are fixed rather than minimum widths, so the columns line up however long
        // the label texts are.
        Text2[i]->setFixedWidth(TwipsToPixels(this, wide ? kFreqWidthTwips : kShortWidthTwips));
    }
    for (auto* c : Combo1) c->setMinimumWidth(TwipsToPixels(this, kComboWidthTwips));
    for (auto* t : Text1) t->setFixedWidth(TwipsToPixels(this, kShortWidthTwips));

    // Lays out one group of choices, spaced two gaps apart; the trailing stretch keeps the group
    // packed to the left.
    const auto together = [gap](std::initializer_list<QWidget*> widgets) {
        auto* box = new QHBoxLayout;
        box->setSpacing(gap * 2);
        for (auto* w : widgets) box->addWidget(w);
        box->addStretch(1);
        return box;
    };

    // Range.
    auto* range = new QHBoxLayout;
    range->setSpacing(gap * 2);
    range->addWidget(Label1);
    range->addWidget(Option1[0]);
    range->addSpacing(gap * 2);
    range->addWidget(Option1[1]);
    range->addWidget(Text1[0]);
    range->addWidget(Label2);
    range->addWidget(Text1[1]);
    range->addSpacing(gap * 3);
    range->addWidget(Check4);
    range->addStretch(1);

    // Editing panel: one line per item (the transmit item has three), in
    // columns: item, label, input, label, input, choices. Each label sits
    // one gap left of its input.
    enum { kItem = 0, kLabelA = 2, kInputA = 3, kLabelB = 5, kInputB = 6, kChoices = 8 };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(gap);
    grid->setVerticalSpacing(TwipsToPixels(this, 60));
    // Columns 1, 4 and 7 hold no widgets; their minimum width makes them spacers between the item,
    // the two label/input pairs and the choices.
    for (const int spacer : {1, 4, 7}) grid->setColumnMinimumWidth(spacer, gap * 3);
    int row = 0;
    // Captures row by reference, so a single ++row moves every helper down to the next line.
    const auto at = [grid, &row](QWidget* w, int column, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
                                 int columnSpan = 1) { grid->addWidget(w, row, column, 1, columnSpan, align); };
    const auto label = [&at](QWidget* w, int column) { at(w, column, Qt::AlignRight | Qt::AlignVCenter); };
    const auto choices = [grid, &row](QLayout* box) { grid->addLayout(box, row, kChoices); };

    at(Label3[0], kItem);
    label(Label4[0], kLabelA);
    at(Text2[0], kInputA);
    label(Label4[1], kLabelB);
    at(Text2[1], kInputB);
    choices(together({Option2[0], Option2[1]}));
    ++row;
    // The transmit item's label spans the three lines that its three Option3 choices occupy.
    grid->addWidget(Label3[1], row, kItem, 3, 1, Qt::AlignLeft | Qt::AlignVCenter);
    at(Option3[0], kLabelA);
    ++row;
    at(Option3[1], kLabelA);
    at(Text2[2], kInputA);
    choices(together({Option4[0], Option4[1]}));
    ++row;
    at(Option3[2], kLabelA);
    at(Text2[3], kInputA);
    label(Label4[2], kLabelB);
    at(Text2[4], kInputB);
    choices(together({Option5[0], Option5[1]}));
    ++row;
    at(Label3[2], kItem);
    label(Label4[3], kLabelA);
    at(Combo1[0], kInputA);
    label(Label4[4], kLabelB);
    at(Text2[5], kInputB);
    choices(together({Option9[0], Option9[1], Check3[0]}));
    ++row;
    at(Label3[3], kItem);
    label(Label4[5], kLabelA);
    at(Combo1[1], kInputA);
    label(Label4[6], kLabelB);
    at(Text2[6], kInputB);
    choices(together({Option10[0], Option10[1], Check3[1], Check3[2]}));
    ++row;
    at(Label3[4], kItem);
    {
        auto* modes = new QHBoxLayout;
        modes->setSpacing(gap * 2);
        modes->addWidget(Option6[0]);
        modes->addWidget(Option6[1]);
        // The name item's mode buttons take the label column, right-aligned, so they sit against
        // the name boxes that follow.
        grid->addLayout(modes, row, kLabelA, Qt::AlignRight);
        // The name text and the number that follows it.
        auto* name = new QHBoxLayout;
        name->setSpacing(gap);
        name->addWidget(Text2[7]);
        name->addWidget(Text2[8]);
        name->addStretch(1);
        grid->addLayout(name, row, kInputA);
    }
    label(Label4[7], kLabelB);
    at(Text2[9], kInputB);
    choices(together({Option7[0], Option7[1]}));
    ++row;
    at(Label3[5], kItem);
    label(Label4[8], kLabelA);
    at(Text2[10], kInputA);
    label(Label4[9], kLabelB);
    at(Text2[11], kInputB);
    choices(together({Option8[0], Option8[1]}));
    ++row;
    // The fixed values, two to a line, in lists of one width.
    int listWidth = 0;
    // Measures the eight fixed-value lists and gives them all the widest size hint, so the two
    // columns of lists line up; this overrides the minimum width set earlier.
    for (int i = 2; i < 10; ++i) listWidth = std::max(listWidth, Combo1[i]->sizeHint().width());
    for (int i = 2; i < 10; ++i) Combo1[i]->setFixedWidth(listWidth);
    // Each pass places items i and i + 1 on one line, so the range is taken in pairs. The second
    // item's caption sits in the label B column.
    for (int i = kv::kBatchPower; i <= kv::kBatchSigRelation; i += 2) {
        at(Label3[i], kItem);
        at(Combo1[i - 4], kLabelA, Qt::AlignLeft | Qt::AlignVCenter, 2);
        label(Label3[i + 1], kLabelB);
        // The right-hand list spans three columns, reaching into the choices column.
        at(Combo1[i - 3], kInputB, Qt::AlignLeft | Qt::AlignVCenter, 3);
        ++row;
    }
    grid->setColumnStretch(kChoices, 1);

    auto* checks = new QGridLayout;
    checks->setHorizontalSpacing(gap * 4);
    // Four boxes to a line: Check1[i] goes to row i / 4 and column i % 4, so the seven boxes fill
    // one line of four and one of three.
    for (int i = 0; i < 7; ++i) checks->addWidget(Check1[i], i / 4, i % 4);
    checks->setColumnStretch(4, 1);

    auto* editing = new QVBoxLayout(Frame1);
    editing->addLayout(grid);
    editing->addSpacing(gap);
    editing->addLayout(checks);
    editing->addStretch(1);

    // Item selection panel: the 21 boxes in three columns.
    auto* items = new QGridLayout;
    items->setHorizontalSpacing(gap * 6);
    // Column-major placement: Check2[i] goes to row i % 7 and column i / 7. For example, Check2[8]
    // lands on row 1 of the second column.
    for (int i = 0; i < static_cast<int>(Check2.size()); ++i) items->addWidget(Check2[i], i % 7, i / 7);
    auto* selecting = new QVBoxLayout(Frame2);
    selecting->addLayout(items);
    selecting->addSpacing(gap * 2);
    AddButtonRow(selecting, {CommandSelAll, CommandSelNone});
    selecting->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CommandFun);
    buttons->addStretch(1);
    buttons->addWidget(CommandApply);
    buttons->addWidget(CommandClose);

    auto* column = new QVBoxLayout(this);
    column->addLayout(range);
    column->addWidget(panels_);
    column->addLayout(buttons);
    // The window follows the rows shown; it is never larger than they need.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace kv::ui
