#include "ui/channels/FrmCHBatch.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "document/Codecs.h"
#include "document/Document.h"
#include "ui/channels/frmCommChInfo.h"
#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

// How a text box filters typed keys.
enum InputKind { kNotInput, kRangeInput, kFreqInput, kDigitInput, kNameInput };

constexpr std::array<int, 12> kText2MaxLength{9, 6, 8, 9, 6, 2, 2, 5, 5, 5, 10, 10};
constexpr int kLabelGapTwips = 100;
constexpr int kFreqWidthTwips = 1100;
constexpr int kShortWidthTwips = 700;
constexpr int kComboWidthTwips = 1500;

QStringList Texts(const kv::Language& l, std::initializer_list<int> ids)
{
    QStringList list;
    for (int id : ids) list << LangQ(l, id);
    return list;
}

bool IsAsciiDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

FrmCHBatch::FrmCHBatch(kv::AppContext& ctx, ChannelHub& hub, std::function<void(int)> help, QWidget* parent)
    : QDialog(parent), ctx_(ctx), hub_(hub), help_(std::move(help)), services_(ctx.Services())
{
    setObjectName(QStringLiteral("FrmCHBatch"));
    setModal(true);
    BuildControls();
    BuildLayout();
    selectionShown_ = false;
    InitShowList();
    ChangShowByLanguage();
    SetShowData();
}

void FrmCHBatch::BuildControls()
{
    const auto label = [](QWidget* parent, const QString& name) {
        auto* l = new QLabel(parent);
        l->setObjectName(name);
        return l;
    };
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
        Text1[i] = textBox(this, QStringLiteral("Text1_%1").arg(i), 3);
        connect(Text1[i], &QLineEdit::textChanged, this, [this, i] { CorrectWhileTyping(Text1[i]); });
    }
    Check4 = new QCheckBox(this);
    Check4->setObjectName(QStringLiteral("Check4"));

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
    connect(CommandClose, &QPushButton::clicked, this, [this] { reject(); });

    // The controls of each item's row, shown and hidden together.
    rows_[kv::kBatchRxFreq] = {Label3[0], Label4[0], Text2[0], Label4[1], Text2[1], Option2[0], Option2[1]};
    rows_[kv::kBatchTxFreq] = {Label3[1], Option3[0], Option3[1], Option3[2], Text2[2], Option4[0], Option4[1],
                               Text2[3],  Label4[2], Text2[4],   Option5[0], Option5[1]};
    rows_[kv::kBatchRxTone] = {Label3[2], Label4[3], Combo1[0], Label4[4], Text2[5], Option9[0], Option9[1], Check3[0]};
    rows_[kv::kBatchTxTone] = {Label3[3],   Label4[5],   Combo1[1], Label4[6], Text2[6],
                               Option10[0], Option10[1], Check3[1], Check3[2]};
    rows_[kv::kBatchName] = {Label3[4], Option6[0], Option6[1], Text2[7], Text2[8], Label4[7], Text2[9],
                             Option7[0], Option7[1]};
    rows_[kv::kBatchIdCode] = {Label3[5], Label4[8], Text2[10], Label4[9], Text2[11], Option8[0], Option8[1]};
    for (int i = kv::kBatchPower; i <= kv::kBatchSigRelation; ++i) rows_[i] = {Label3[i], Combo1[i - 4]};
    for (int i = kv::kBatchScanSkip; i <= kv::kBatchCompander; ++i) rows_[i] = {Check1[i - kv::kBatchScanSkip]};
}

void FrmCHBatch::BuildLayout()
{
    const int gap = TwipsToPixels(this, kLabelGapTwips);
    for (const int i : {0, 3}) Text2[i]->setFixedWidth(TwipsToPixels(this, kFreqWidthTwips));
    Text2[2]->setFixedWidth(TwipsToPixels(this, kFreqWidthTwips));
    for (const int i : {1, 4, 5, 6, 8, 9, 11}) Text2[i]->setFixedWidth(TwipsToPixels(this, kShortWidthTwips));
    Text2[7]->setFixedWidth(TwipsToPixels(this, kShortWidthTwips));
    Text2[10]->setFixedWidth(TwipsToPixels(this, kFreqWidthTwips));
    for (auto* c : Combo1) c->setMinimumWidth(TwipsToPixels(this, kComboWidthTwips));
    for (auto* t : Text1) t->setFixedWidth(TwipsToPixels(this, kShortWidthTwips));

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
    for (const int spacer : {1, 4, 7}) grid->setColumnMinimumWidth(spacer, gap * 3);
    int row = 0;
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
    for (int i = 2; i < 10; ++i) listWidth = std::max(listWidth, Combo1[i]->sizeHint().width());
    for (int i = 2; i < 10; ++i) Combo1[i]->setFixedWidth(listWidth);
    for (int i = kv::kBatchPower; i <= kv::kBatchSigRelation; i += 2) {
        at(Label3[i], kItem);
        at(Combo1[i - 4], kLabelA, Qt::AlignLeft | Qt::AlignVCenter, 2);
        label(Label3[i + 1], kLabelB);
        at(Combo1[i - 3], kInputB, Qt::AlignLeft | Qt::AlignVCenter, 3);
        ++row;
    }
    grid->setColumnStretch(kChoices, 1);

    auto* checks = new QGridLayout;
    checks->setHorizontalSpacing(gap * 4);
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

void FrmCHBatch::InitShowList()
{
    const kv::Language& l = ctx_.Lang;
    const QStringList tones = ToneTexts(LangQ(l, 15030));
    const QStringList lists[10] = {
        tones,
        tones,
        Texts(l, {15044, 15045, 15046}),
        Texts(l, {15030, 15043}),
        Texts(l, {15030, 15037, 15038, 15039}),
        Texts(l, {15040, 15041, 15042}),
        Texts(l, {15030, 15031, 15032, 15033}),
        Texts(l, {15034, 15035}),
        {},
        Texts(l, {15050, 15051}),
    };
    for (int i = 0; i < 10; ++i) {
        Combo1[i]->clear();
        Combo1[i]->addItems(lists[i]);
    }
    // The call list offers the DTMF memories that hold a code now.
    for (const auto& entry : kv::AutoDialMemoryList(ctx_.Doc.RadioData, l)) Combo1[8]->addItem(ToQ(entry));
}

void FrmCHBatch::ChangShowByLanguage()
{
    const kv::Language& l = ctx_.Lang;
    setWindowTitle(LangQ(l, 26000));
    Label1->setText(LangQ(l, 26001));
    Option1[0]->setText(LangQ(l, 26002));
    Option1[1]->setText(LangQ(l, 26003));
    Label2->setText(LangQ(l, 26004));
    CommandFun->setText(LangQ(l, selectionShown_ ? 26006 : 26005));
    panels_->setCurrentWidget(selectionShown_ ? Frame2 : Frame1);
    CommandApply->setText(LangQ(l, 26007));
    CommandClose->setText(LangQ(l, 26008));
    CommandSelAll->setText(LangQ(l, 26045));
    CommandSelNone->setText(LangQ(l, 26046));
    Check4->setText(LangQ(l, 26099));
    for (int i = 0; i < 14; ++i) Label3[i]->setText(LangQ(l, 26010 + i));
    for (int i = 0; i < 7; ++i) Check1[i]->setText(LangQ(l, 26024 + i));
    for (int i = 0; i < static_cast<int>(Check2.size()); ++i) Check2[i]->setText(LangQ(l, 26010 + i));
    for (auto* group : {&Option2, &Option5, &Option7, &Option8, &Option9, &Option10}) {
        (*group)[0]->setText(LangQ(l, 26040));
        (*group)[1]->setText(LangQ(l, 26041));
    }
    Option4[0]->setText(LangQ(l, 26042));
    Option4[1]->setText(LangQ(l, 26043));
    Check3[0]->setText(LangQ(l, 26044));
    Check3[1]->setText(LangQ(l, 26044));
    Check3[2]->setText(LangQ(l, 26052));
    Label4[0]->setText(LangQ(l, 26050));
    Label4[1]->setText(LangQ(l, 26051));
    Option3[0]->setText(LangQ(l, 26052));
    Option3[1]->setText(LangQ(l, 26053));
    Option3[2]->setText(LangQ(l, 26050));
    Label4[2]->setText(LangQ(l, 26054));
    Label4[3]->setText(LangQ(l, 26055));
    Label4[5]->setText(LangQ(l, 26055));
    Label4[4]->setText(LangQ(l, 26056));
    Label4[6]->setText(LangQ(l, 26056));
    Option6[0]->setText(LangQ(l, 26057));
    Option6[1]->setText(LangQ(l, 26058));
    Label4[7]->setText(LangQ(l, 26059));
    Label4[8]->setText(LangQ(l, 26060));
    Label4[9]->setText(LangQ(l, 26056));

    // Buttons wide enough for their captions with a margin; the panel
    // switch for the longer of its two.
    const int margin = TwipsToPixels(this, 300);
    for (QPushButton* b : {CommandApply, CommandClose, CommandSelAll, CommandSelNone})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + margin);
    CommandFun->setMinimumWidth(std::max(CommandFun->fontMetrics().horizontalAdvance(LangQ(l, 26005)),
                                         CommandFun->fontMetrics().horizontalAdvance(LangQ(l, 26006))) + margin);
}

void FrmCHBatch::ShowBatchFun()
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        for (QWidget* w : rows_[i]) w->setVisible(ctx_.BatchItems[i] != 0);
}

void FrmCHBatch::SetShowData()
{
    for (std::size_t i = 0; i < Check2.size(); ++i) Check2[i]->setChecked(ctx_.BatchItems[i] != 0);
    ShowBatchFun();

    const QString bandLow = ToQ(kv::FormatFreq(ctx_.Doc.Model.BandLow));
    for (auto* t : Text2) t->setText(QStringLiteral("0"));
    Text2[0]->setText(bandLow);
    Text2[3]->setText(bandLow);
    Text2[2]->setText(QStringLiteral("0.00000"));
    Text2[7]->clear();
    Text2[10]->setText(QStringLiteral("000"));
    Text1[0]->setText(QStringLiteral("1"));
    Text1[1]->setText(QStringLiteral("128"));
    Check3[0]->setChecked(false);
    Check3[1]->setChecked(false);
    Check3[2]->setChecked(true);
    for (auto* g : groups_) g->button(0)->setChecked(true);
    for (auto* c : Combo1) c->setCurrentIndex(0);
    for (auto* c : Check1) c->setChecked(false);
    Check4->setChecked(false);
    // The radio takes 3-digit ID codes with DTMF signalling, 10 without.
    Text2[10]->setMaxLength(kv::BatchIdLength(ctx_.Doc.RadioData));
    Text2[11]->setMaxLength(10);
    UpdateEnabling();
}

void FrmCHBatch::UpdateEnabling()
{
    const bool range = Option1[1]->isChecked();
    for (auto* w : {static_cast<QWidget*>(Text1[0]), static_cast<QWidget*>(Text1[1]), static_cast<QWidget*>(Check4)})
        w->setEnabled(range);

    const bool offset = Option3[1]->isChecked();
    const bool start = Option3[2]->isChecked();
    Text2[2]->setEnabled(offset);
    for (auto* o : Option4) o->setEnabled(offset);
    Text2[3]->setEnabled(start);
    Text2[4]->setEnabled(start);
    for (auto* o : Option5) o->setEnabled(start);

    const bool numbered = Option6[1]->isChecked();
    Text2[8]->setEnabled(numbered);
    Text2[9]->setEnabled(numbered);
    for (auto* o : Option7) o->setEnabled(numbered);

    const bool rxStepped = !Check3[0]->isChecked();
    Combo1[0]->setEnabled(rxStepped);
    Text2[5]->setEnabled(rxStepped);
    for (auto* o : Option9) o->setEnabled(rxStepped);

    const bool sameAsRx = Check3[2]->isChecked();
    const bool txStepped = !sameAsRx && !Check3[1]->isChecked();
    Check3[1]->setEnabled(!sameAsRx);
    Combo1[1]->setEnabled(txStepped);
    Text2[6]->setEnabled(txStepped);
    for (auto* o : Option10) o->setEnabled(txStepped);
}

// ---- item selection and panels ----------------------------------------------

void FrmCHBatch::Check2_Click(int item)
{
    ctx_.BatchItems[static_cast<std::size_t>(item)] = Check2[static_cast<std::size_t>(item)]->isChecked() ? 1 : 0;
    for (QWidget* w : rows_[static_cast<std::size_t>(item)]) w->setVisible(ctx_.BatchItems[static_cast<std::size_t>(item)] != 0);
    // A selection that cannot be saved still holds for this run.
    if (ctx_.Files) kv::SaveBatchItemFlags(*ctx_.Files, ctx_.Paths.AppFolder, ctx_.BatchItems);
}

void FrmCHBatch::SelectAll(bool on)
{
    for (std::size_t i = 0; i < Check2.size(); ++i) {
        if (Check2[i]->isChecked() == on) continue;
        Check2[i]->setChecked(on);
        Check2_Click(static_cast<int>(i));
    }
}

void FrmCHBatch::CommandFun_Click()
{
    selectionShown_ = !selectionShown_;
    CommandFun->setText(LangQ(ctx_.Lang, selectionShown_ ? 26006 : 26005));
    panels_->setCurrentWidget(selectionShown_ ? Frame2 : Frame1);
}

// ---- apply ---------------------------------------------------------------------

kv::BatchInput FrmCHBatch::ReadInputs() const
{
    const auto text = [](const QLineEdit* t) { return FromQ(t->text()); };
    kv::BatchInput in;
    in.allChannels = Option1[0]->isChecked();
    in.from = text(Text1[0]);
    in.to = text(Text1[1]);
    in.clearOutside = Check4->isChecked();
    in.items = ctx_.BatchItems;

    in.rxStart = text(Text2[0]);
    in.rxStep = text(Text2[1]);
    in.rxDecrease = Option2[1]->isChecked();

    in.txMode = Option3[1]->isChecked()   ? kv::BatchTxMode::Offset
                : Option3[2]->isChecked() ? kv::BatchTxMode::Start
                                          : kv::BatchTxMode::SameAsRx;
    in.txOffset = text(Text2[2]);
    in.txOffsetDir = Option4[0]->isChecked() ? 2 : Option4[1]->isChecked() ? 1 : 0;
    in.txStart = text(Text2[3]);
    in.txStep = text(Text2[4]);
    in.txDecrease = Option5[1]->isChecked();

    in.rxTone = {std::max(0, Combo1[0]->currentIndex()), text(Text2[5]), Option9[1]->isChecked(),
                 Check3[0]->isChecked()};
    in.txTone = {std::max(0, Combo1[1]->currentIndex()), text(Text2[6]), Option10[1]->isChecked(),
                 Check3[1]->isChecked()};
    in.txToneSameAsRx = Check3[2]->isChecked();

    in.nameMode = Option6[1]->isChecked() ? kv::BatchNameMode::Numbered : kv::BatchNameMode::Fixed;
    in.nameText = text(Text2[7]);
    in.nameStart = text(Text2[8]);
    in.nameStep = text(Text2[9]);
    in.nameDecrease = Option7[1]->isChecked();

    in.idStart = text(Text2[10]);
    in.idInterval = text(Text2[11]);
    in.idDecrease = Option8[1]->isChecked();

    for (int i = 0; i < kv::kBatchListCount; ++i) in.lists[static_cast<std::size_t>(i)] = std::max(0, Combo1[i + 2]->currentIndex());
    // The call list shows memory numbers after its none entry.
    in.lists[kv::kBatchCallMem - kv::kBatchFirstList] =
        Combo1[8]->currentIndex() > 0 ? Combo1[8]->currentText().toInt() : 0;
    for (int i = 0; i < kv::kBatchCheckCount; ++i) in.checks[static_cast<std::size_t>(i)] = Check1[i]->isChecked() ? 1 : 0;
    return in;
}

void FrmCHBatch::ShowInputs(const kv::BatchInput& in)
{
    const std::pair<QLineEdit*, const std::string*> texts[] = {
        {Text1[0], &in.from},        {Text1[1], &in.to},         {Text2[0], &in.rxStart},
        {Text2[1], &in.rxStep},      {Text2[2], &in.txOffset},   {Text2[3], &in.txStart},
        {Text2[4], &in.txStep},      {Text2[5], &in.rxTone.interval}, {Text2[6], &in.txTone.interval},
        {Text2[8], &in.nameStart},   {Text2[9], &in.nameStep},   {Text2[10], &in.idStart},
        {Text2[11], &in.idInterval}};
    for (const auto& [box, value] : texts)
        if (box->text() != ToQ(*value)) box->setText(ToQ(*value));
}

void FrmCHBatch::CommandApply_Click()
{
    kv::BatchInput in = ReadInputs();
    kv::BatchRandom random = randomSource_ ? randomSource_() : kv::MakeClockBatchRandom();
    kv::ApplyBatch(ctx_.Doc.RadioData, in, kv::BatchEnv{services_, ctx_.Doc.Model, std::move(random)});
    ShowInputs(in);

    if (auto* table = dynamic_cast<frmCommChInfo*>(hub_.table)) table->SetGridData();
    else if (hub_.table) hub_.table->reShowAllGrid();
    if (hub_.detail) hub_.detail->SetGridEditData(-1);
}

// ---- keys ----------------------------------------------------------------------

int FrmCHBatch::KindOf(const QObject* o) const
{
    if (o == Text1[0] || o == Text1[1]) return kRangeInput;
    for (int i = 0; i < 12; ++i) {
        if (o != Text2[i]) continue;
        if (i <= 4) return kFreqInput;
        return i == 7 ? kNameInput : kDigitInput;
    }
    return kNotInput;
}

void FrmCHBatch::NormalizeText2(int i)
{
    QLineEdit* box = Text2[static_cast<std::size_t>(i)];
    const std::string t = FromQ(box->text());
    std::string n = t;
    switch (i) {
    case 0:
    case 3: n = kv::NormalizeStartFreq(services_, ctx_.Doc.Model, t); break;
    case 1:
    case 4: n = kv::StepData(t); break;
    case 2: n = kv::StepDataFree(t); break;
    case 5:
    case 6:
    case 8: n = kv::DefaultData(t, "0"); break;
    case 9: n = kv::NormalizeNumberStep(t, FromQ(Text2[8]->text())); break;
    case 10: n = kv::NormalizeStartId(t); break;
    case 11: n = kv::NormalizeIdInterval(t, FromQ(Text2[10]->text())); break;
    default: return;   // the name text is taken as typed
    }
    if (n != t) box->setText(ToQ(n));
}

void FrmCHBatch::CorrectWhileTyping(QLineEdit* box)
{
    if (correcting_) return;
    const std::string t = FromQ(box->text());
    const std::string c = (box == Text1[0] || box == Text1[1]) ? kv::CorrectRangeText(t) : kv::CorrectStepText(t);
    if (c == t) return;
    correcting_ = true;
    box->setText(ToQ(c));
    correcting_ = false;
}

bool FrmCHBatch::FilterKey(int kind, QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Copy) ||
        event->matches(QKeySequence::Paste))
        return true;
    const QString text = event->text();
    if (text.size() != 1) return false;
    const char16_t c = text.at(0).unicode();
    if (c == 24 || c == 22 || c == 3 || c > 127) return true;
    const bool printable = c >= 32 && c < 127;
    switch (kind) {
    case kRangeInput:
    case kDigitInput: return printable && !IsAsciiDigit(c);
    case kFreqInput: return printable && !IsAsciiDigit(c) && c != '.';
    case kNameInput:
        // Letters and digits only: not even Backspace edits a name here.
        if (IsAsciiDigit(c) || IsAsciiLetter(c)) return false;
        return printable || c == '\b' || (c < 32 && c != '\t' && c != 27);
    default: return false;
    }
}

bool FrmCHBatch::eventFilter(QObject* watched, QEvent* event)
{
    const int kind = KindOf(watched);
    if (kind == kNotInput) return QDialog::eventFilter(watched, event);
    auto* box = static_cast<QLineEdit*>(watched);
    const auto text2 = std::find(Text2.begin(), Text2.end(), box);
    const int index = text2 == Text2.end() ? -1 : static_cast<int>(text2 - Text2.begin());
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnterPress(key)) {
            if (index >= 0) NormalizeText2(index);
            focusNextChild();
            return true;
        }
        if (FilterKey(kind, key)) return true;
        break;
    }
    case QEvent::FocusIn:
        // Typing replaces what the box holds; a click must not undo the selection.
        if (index >= 0 && !box->text().isEmpty()) QTimer::singleShot(0, box, [box] { box->selectAll(); });
        break;
    case QEvent::FocusOut:
        if (index >= 0) NormalizeText2(index);
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmCHBatch::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        if (help_) help_(kHelpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kv::ui
