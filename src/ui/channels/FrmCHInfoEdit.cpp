/*
 * Edits one channel's fields: Combo1 picks channel 1 to 128 or VFO, and SetGridEditData loads that
 * channel's record from the document into the text boxes, lists and check boxes; when no record
 * exists, only the receive frequency stays enabled. Edits go back through Store, which hands a
 * field id and text to kv::StoreCellValue. Text boxes store on Enter, on focus-out and on close,
 * and each text store reloads the panel. Lists store when chosen or left, and check boxes when
 * clicked. The wandToSave_, storing_ and closing_ flags hold stores back while loading, during a
 * store and once closing has begun. The panel registers itself as hub_.detail.
 */
#include "ui/channels/FrmCHInfoEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/ChannelStore.h"
#include "document/Codecs.h"
#include "document/Document.h"
#include "ui/editors/EditorView.h"
#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"
#include "ui/shell/ViewRegistry.h"

namespace kv::ui {

namespace {

// Combo1 lists this many numbered channels before VFO, and LoadChannel treats a ChNum up to this
// value as a memory channel.
constexpr int kChannelCount = 128;
constexpr int kFreqMaxLength = 9;
constexpr int kNameLength = 5;
// Longest ID code Text4 accepts, and the limit used when a record's IdLen is out of range.
constexpr int kMaxIdLength = 10;
// Dynamic property that holds a help context. On F1, the first widget from the focus upward that
// carries it chooses the page.
const char* const kHelpProperty = "helpContext";

// Combo2(k): the field it edits.
constexpr std::array<int, 10> kComboField{kv::kFieldRxTone,   kv::kFieldTxTone,   kv::kFieldPower,
                                          kv::kFieldOptSignal, kv::kFieldPttId,   kv::kFieldBandwidth,
                                          kv::kFieldBusyLock, kv::kFieldRevTalk,  kv::kFieldCallMem,
                                          kv::kFieldSigRelation};
// Caption ids for Label3[k], in the same order as kComboField.
constexpr std::array<int, 10> kComboCaption{15005, 15006, 15007, 15008, 15009, 15010, 15011, 15012, 15013, 15022};
// Help context for each Combo2[k]; BuildControls stores it on the list as the help property.
constexpr std::array<int, 10> kComboHelp{3106, 3107, 3108, 3109, 3110, 3111, 3112, 3113, 3114, 3115};
// Check1(k): the field it edits.
constexpr std::array<int, 7> kCheckField{kv::kFieldScanSkip,   kv::kFieldScramble, kv::kFieldTxInhibit,
                                         kv::kFieldTalkaround, kv::kFieldReverse,  kv::kFieldWhisper,
                                         kv::kFieldCompander};
constexpr int kSelectorWidthTwips = 1300;
constexpr int kFreqWidthTwips = 1300;
constexpr int kComboWidthTwips = 1700;
constexpr int kLabelGapTwips = 100;
constexpr int kColumnGapTwips = 400;

// A value in 10 Hz units as "#0.00000" (minDigits 1) or "000.00000" (3).
std::string FormatUnits(long long units, int minDigits)
{
    // Splits the magnitude at 100000 units. For example, 14652000 gives whole 146 and part 52000,
    // so the result is "146.52000". With minDigits 3, the value 500000 gives "005.00000", and
    // -150000 gives "-1.50000".
    const long long whole = std::llabs(units) / 100000;
    const long long part = std::llabs(units) % 100000;
    std::string w = std::to_string(whole);
    if (static_cast<int>(w.size()) < minDigits) w.insert(0, minDigits - w.size(), '0');
    std::string p = std::to_string(part);
    p.insert(0, 5 - p.size(), '0');
    return (units < 0 ? "-" : "") + w + "." + p;
}

// Looks up each language id in the order given.
QStringList Texts(const kv::Language& l, std::initializer_list<int> ids)
{
    QStringList list;
    for (int id : ids) list << LangQ(l, id);
    return list;
}

}  // namespace

FrmCHInfoEdit::FrmCHInfoEdit(kv::AppContext& ctx, ChannelHub& hub, QWidget* parent)
    : QWidget(parent), ctx_(ctx), hub_(hub), services_(ctx.Services())
{
    setObjectName(QStringLiteral("FrmCHInfoEdit"));
    BuildControls();
    // Taken before any SetFieldState call, since disabled fields get a different base colour and
    // this is the colour they return to.
    normalBase_ = Text1->palette().color(QPalette::Base);
    FillChannelLists();
    ApplyEditLanguage();
    BuildLayout();
    // Sets the transmit label and help for the current habit. The boxes are still empty here, so
    // its conversion step returns early.
    ReShowEditTxFre(kv::IsOn(ctx_.Habits.UseOffset));
    wandToSave_ = true;
    hub_.detail = this;
    // A nonzero mode makes the panel open on hub_.EditRow's channel.
    SetGridEditData(-1);
}

FrmCHInfoEdit::~FrmCHInfoEdit()
{
    // Set first, so any handler that still runs during destruction skips storing.
    closing_ = true;
    if (hub_.detail == this) hub_.detail = nullptr;
}

void FrmCHInfoEdit::BuildControls()
{
    const auto label = [this](const QString& name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // Every text box carries its own help context as the help property.
    const auto textBox = [this](const QString& name, int maxLength, int help) {
        auto* t = new QLineEdit(this);
        t->setObjectName(name);
        t->setMaxLength(maxLength);
        t->setProperty(kHelpProperty, help);
        // Only the filtered keys may bring text in: no pasting by menu, drop
        // or input method.
        t->setContextMenuPolicy(Qt::NoContextMenu);
        t->setAcceptDrops(false);
        t->setAttribute(Qt::WA_InputMethodEnabled, false);
        t->installEventFilter(this);
        return t;
    };

    Label1 = label(QStringLiteral("Label1"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setMaxVisibleItems(20);
    Combo1->installEventFilter(this);
    // activated fires only on a user's choice, so SetGridEditData's setCurrentIndex does not
    // re-enter this handler.
    connect(Combo1, &QComboBox::activated, this, &FrmCHInfoEdit::Combo1_Click);

    for (int i = 0; i < 4; ++i) Label2[i] = label(QStringLiteral("Label2_%1").arg(i));
    Text1 = textBox(QStringLiteral("Text1"), kFreqMaxLength, 3102);
    Text2 = textBox(QStringLiteral("Text2"), kFreqMaxLength, 3103);
    nameBoxes_ = new QWidget(this);
    for (int i = 0; i < kNameLength; ++i) {
        Text3[i] = textBox(QStringLiteral("Text3_%1").arg(i), 1, 3105);
        // All five name boxes live in one container widget, so BuildLayout can put them in a
        // single grid cell.
        Text3[i]->setParent(nameBoxes_);
        Text3[i]->setAlignment(Qt::AlignCenter);
    }
    Text4 = textBox(QStringLiteral("Text4"), kMaxIdLength, 3116);

    for (int k = 0; k < 10; ++k) {
        Label3[k] = label(QStringLiteral("Label3_%1").arg(k));
        Combo2[k] = new QComboBox(this);
        Combo2[k]->setObjectName(QStringLiteral("Combo2_%1").arg(k));
        Combo2[k]->setProperty(kHelpProperty, kComboHelp[k]);
        Combo2[k]->setMaxVisibleItems(20);
        Combo2[k]->installEventFilter(this);
        // currentIndexChanged also fires when code changes the index, which is why Combo2_Click
        // checks wandToSave_ before storing.
        connect(Combo2[k], &QComboBox::currentIndexChanged, this, [this, k] { Combo2_Click(k); });
    }
    Combo3 = new QComboBox(this);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    // Hidden list that holds the full busy-lock master list and mirrors the stored busy-lock
    // index.
    Combo3->hide();

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setProperty(kHelpProperty, 3113);
    for (int k = 0; k < 7; ++k) {
        // Check1[3] and Check1[4] go inside Frame1; the other five sit on the panel itself.
        Check1[k] = new QCheckBox(k == 3 || k == 4 ? static_cast<QWidget*>(Frame1) : this);
        Check1[k]->setObjectName(QStringLiteral("Check1_%1").arg(k));
        Check1[k]->installEventFilter(this);
        connect(Check1[k], &QCheckBox::clicked, this, [this, k] { Check1_Click(k); });
    }
    Check1[0]->setProperty(kHelpProperty, 3117);

    CommandClose = new QPushButton(this);
    CommandClose->setObjectName(QStringLiteral("CommandClose"));
    CommandHelp = new QPushButton(this);
    CommandHelp->setObjectName(QStringLiteral("CommandHelp"));
    connect(CommandClose, &QPushButton::clicked, this, [this] { CloseView(this); });
    connect(CommandHelp, &QPushButton::clicked, this, [this] { ShowHelp(kHelpContext); });

    tabOrder_ = {Combo1, Text1, Text2};
    for (auto* t : Text3) tabOrder_.push_back(t);
    tabOrder_.push_back(Text4);
    for (auto* c : Combo2) tabOrder_.push_back(c);
    // The check boxes follow their on-screen order: options row 0 (0, 1, 2), row 1 (5, 6), then
    // Frame1 (4, 3).
    for (const int k : {0, 1, 2, 5, 6, 4, 3}) tabOrder_.push_back(Check1[k]);
    tabOrder_.push_back(CommandClose);
    tabOrder_.push_back(CommandHelp);
    // Qt's tab chain and FocusNext both follow tabOrder_, so Enter and Tab move through the fields
    // alike.
    for (std::size_t i = 1; i < tabOrder_.size(); ++i) setTabOrder(tabOrder_[i - 1], tabOrder_[i]);
}

void FrmCHInfoEdit::BuildLayout()
{
    const int gap = TwipsToPixels(this, kLabelGapTwips);
    Combo1->setMinimumWidth(TwipsToPixels(this, kSelectorWidthTwips));
    Text1->setMinimumWidth(TwipsToPixels(this, kFreqWidthTwips));
    Text2->setMinimumWidth(TwipsToPixels(this, kFreqWidthTwips));
    // Each name box is two 'W' widths plus 8 pixels wide, enough for one character.
    const int boxWidth = Text3[0]->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 2 + 8;
    auto* names = new QHBoxLayout(nameBoxes_);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(TwipsToPixels(this, 40));
    for (auto* t : Text3) {
        t->setFixedWidth(boxWidth);
        names->addWidget(t);
    }
    names->addStretch(1);
    for (auto* c : Combo2) c->setMinimumWidth(TwipsToPixels(this, kComboWidthTwips));

    // Two columns of label and field; each label sits right against its field.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(gap);
    // Column 2 is an empty gap between the two label/field columns; columns 1 and 4, which hold
    // the fields, take the stretch.
    grid->setColumnMinimumWidth(2, TwipsToPixels(this, kColumnGapTwips));
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    const auto pair = [grid](QLabel* l, QWidget* field, int row, int column) {
        grid->addWidget(l, row, column, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, row, column + 1);
    };
    pair(Label1, Combo1, 0, 0);
    pair(Label2[0], Text1, 1, 0);
    pair(Label2[1], Text2, 1, 3);
    pair(Label2[2], nameBoxes_, 2, 0);
    pair(Label2[3], Text4, 2, 3);
    // The ten lists fill five rows from row 3: even k on the left, odd k on the right. For
    // example, k = 5 goes to row 5, column 3.
    for (int k = 0; k < 10; ++k) pair(Label3[k], Combo2[k], 3 + k / 2, (k % 2) * 3);
    grid->setRowMinimumHeight(1, Text1->sizeHint().height());

    auto* options = new QGridLayout;
    options->setHorizontalSpacing(TwipsToPixels(this, 300));
    options->addWidget(Check1[0], 0, 0);
    options->addWidget(Check1[1], 0, 1);
    options->addWidget(Check1[2], 0, 2);
    options->addWidget(Check1[5], 1, 0);
    options->addWidget(Check1[6], 1, 1);
    auto* keyMode = new QHBoxLayout(Frame1);
    keyMode->addWidget(Check1[4]);
    keyMode->addWidget(Check1[3]);
    keyMode->addStretch(1);
    auto* lower = new QHBoxLayout;
    lower->addLayout(options, 1);
    lower->addWidget(Frame1);

    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addSpacing(TwipsToPixels(this, 120));
    column->addLayout(lower);
    column->addSpacing(TwipsToPixels(this, 120));
    AddButtonRow(column, {CommandClose, CommandHelp});
    column->addStretch(1);
}

void FrmCHInfoEdit::FillChannelLists()
{
    Combo1->clear();
    // VFO is index 128, so ShownChannel reports it as 129.
    for (int n = 1; n <= kChannelCount; ++n) Combo1->addItem(QString::number(n));
    Combo1->addItem(QStringLiteral("VFO"));
}

void FrmCHInfoEdit::ApplyEditLanguage()
{
    const kv::Language& l = ctx_.Lang;
    setWindowTitle(LangQ(l, 15000));
    Label1->setText(LangQ(l, 15001));
    Label2[0]->setText(LangQ(l, 15002));
    Label2[2]->setText(LangQ(l, 15004));
    Label2[3]->setText(LangQ(l, 15021));
    for (int k = 0; k < 10; ++k) Label3[k]->setText(LangQ(l, kComboCaption[k]));
    // Check1[k] takes its caption from id 15014 + k.
    for (int k = 0; k < 7; ++k) Check1[k]->setText(LangQ(l, 15014 + k));

    // Lists are rebuilt in the current language; SetList puts them into a combo only where the
    // combo's items differ.
    toneList_ = ToneTexts(LangQ(l, 15030));
    powerList_ = Texts(l, {15044, 15045, 15046});
    optSignalList_ = Texts(l, {15030, 15043});
    pttIdList_ = Texts(l, {15030, 15037, 15038, 15039});
    bandwidthList_ = Texts(l, {15040, 15041, 15042});
    revTalkList_ = Texts(l, {15034, 15035});
    sigRelationList_ = Texts(l, {15050, 15051});
    // The master list has four entries. RebuildBusyLockList offers the first two or three, and
    // Combo3 holds all four.
    busyLockMaster_ = Texts(l, {15030, 15031, 15032, 15033});
    Combo3->clear();
    Combo3->addItems(busyLockMaster_);
    SetCloseHelpCaptions(this, l);
}

// ---- loading ---------------------------------------------------------------

int FrmCHInfoEdit::ShownChannel() const { return Combo1->currentIndex() + 1; }

void FrmCHInfoEdit::SetGridEditData(int mode)
{
    if (closing_) return;
    // Cleared while loading, so the list changes that loading causes are not stored back.
    wandToSave_ = false;
    // A nonzero mode makes the panel follow hub_.EditRow, clamped into the channel range; mode 0
    // instead makes the panel's choice the new hub_.EditRow.
    if (mode != 0)
        Combo1->setCurrentIndex(std::clamp(hub_.EditRow, 1, kv::kVfoChannel) - 1);
    else
        hub_.EditRow = ShownChannel();
    const auto index = kv::FindChannel(ctx_.Doc.RadioData, ShownChannel());
    if (index)
        LoadChannel(ctx_.Doc.RadioData.Channels[*index]);
    else
        LoadEmpty();
    wandToSave_ = true;
}

void FrmCHInfoEdit::LoadChannel(kv::ChInfoRec& ch)
{
    const bool useOffset = kv::IsOn(ctx_.Habits.UseOffset);
    const bool memory = ch.ChNum <= kChannelCount;
    SetFieldState(Text1, true);
    Text1->setText(ToQ(kv::FreqToDisplay(services_, ctx_.Doc.Model, ch.RxFreq.Str())));
    SetFieldState(Text2, true);
    // Depending on the habit, shows either the transmit frequency or the signed offset.
    Text2->setText(ToQ(kv::TxToDisplay(ch.RxFreq.Str(), ch.Offset.Str(), ch.ShiftDir, useOffset)));

    // Only memory channels show a name; for VFO the name boxes stay empty and disabled.
    const QString name = memory ? BytesToQ(ShownText(ch.ChName.Str())) : QString();
    for (int i = 0; i < kNameLength; ++i) {
        SetFieldState(Text3[i], memory);
        // One character per box; a shorter name leaves the trailing boxes blank.
        Text3[i]->setText(i < name.size() ? name.mid(i, 1) : QString());
    }

    SetList(Combo2[0], toneList_, ch.RxTone);
    SetList(Combo2[1], toneList_, ch.TxTone);
    SetList(Combo2[2], powerList_, ch.TxPower);
    SetList(Combo2[3], optSignalList_, ch.OptSignal);
    SetList(Combo2[4], pttIdList_, ch.PttId);
    SetList(Combo2[5], bandwidthList_, ch.Bandwidth);
    SetList(Combo2[7], revTalkList_, ch.RevTalk);
    SetList(Combo2[9], sigRelationList_, ch.SigRelation);
    RebuildBusyLockList();
    QStringList memories;
    for (const auto& m : kv::AutoDialMemoryList(ctx_.Doc.RadioData, ctx_.Lang)) memories << ToQ(m);
    // CallMem is a memory number, found by its text in the list. When it is 0 or not found
    // (indexOf gives -1), the first entry is chosen.
    const int callMem = ch.CallMem > 0 ? static_cast<int>(memories.indexOf(QString::number(ch.CallMem))) : 0;
    SetList(Combo2[8], memories, std::max(callMem, 0));

    const std::array<std::int16_t*, 7> checks{&ch.ScanSkip,   &ch.Scramble, &ch.TxInhibit, &ch.Talkaround,
                                              &ch.Reverse,    &ch.Whisper,  &ch.Compander};
    for (int k = 0; k < 7; ++k) {
        // Check1[0] is enabled only for memory channels; the other six are always enabled here.
        Check1[k]->setEnabled(k != 0 || memory);
        // A flag above 1 is no valid setting: it counts as off.
        if (*checks[k] > 1) *checks[k] = 0;
        Check1[k]->setChecked(*checks[k] == 1);
    }

    SetFieldState(Text4, true);
    // The length limits typing only: a longer stored code is shown whole.
    idLimit_ = ch.IdLen >= 1 && ch.IdLen <= kMaxIdLength ? ch.IdLen : kMaxIdLength;
    const QString id = BytesToQ(ShownText(ch.IdCode.Str()));
    Text4->setMaxLength(std::max(idLimit_, static_cast<int>(id.size())));
    Text4->setText(id);
    // Must follow the Combo2[7] load above, since the key mode is read from it.
    ApplyKeyMode();
}

void FrmCHInfoEdit::LoadEmpty()
{
    // Only a receive frequency can be typed: it creates the channel.
    SetFieldState(Text1, true);
    Text1->clear();
    SetFieldState(Text2, false);
    Text2->clear();
    for (auto* t : Text3) {
        SetFieldState(t, false);
        t->clear();
    }
    SetFieldState(Text4, false);
    Text4->clear();
    for (auto* c : Combo2) {
        // The single-space item is a placeholder that StoreCombo ignores. SetList enables the
        // list, so it is disabled again right after.
        SetList(c, {QStringLiteral(" ")}, 0);
        SetFieldState(c, false);
    }
    for (auto* c : Check1) {
        c->setChecked(false);
        c->setEnabled(false);
    }
}

// The items are replaced only when they differ, so reloading a channel keeps the list as it is and
// only moves the index. An index outside the items falls back to 0; for example, index 5 in a
// three-item list selects item 0.
void FrmCHInfoEdit::SetList(QComboBox* combo, const QStringList& items, int index)
{
    bool same = combo->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = combo->itemText(i) == items[i];
    if (!same) {
        combo->clear();
        combo->addItems(items);
    }
    combo->setCurrentIndex(index >= 0 && index < items.size() ? index : 0);
    SetFieldState(combo, true);
}

void FrmCHInfoEdit::SetFieldState(QWidget* field, bool enabled)
{
    field->setEnabled(enabled);
    QPalette p = field->palette();
    // A disabled field takes the window colour as its base, and an enabled one gets back
    // normalBase_.
    p.setColor(QPalette::Base, enabled ? normalBase_ : palette().color(QPalette::Window));
    field->setPalette(p);
}

void FrmCHInfoEdit::RebuildBusyLockList()
{
    const auto index = kv::FindChannel(ctx_.Doc.RadioData, ShownChannel());
    // With no record for the channel, the list is left as it is.
    if (!index) return;
    kv::ChInfoRec& ch = ctx_.Doc.RadioData.Channels[*index];
    kv::FixBusyLock(ctx_.Doc.RadioData, ch.ChNum);
    // Busy lockout by tone needs a guard tone to compare with.
    QStringList entries = busyLockMaster_.mid(0, kv::HasGuardTone(ch) ? 3 : 2);
    // A value this list does not offer (signalling, set by the batch editor)
    // is shown as the master list names it; any other is shown as no entry.
    // Showing a channel never changes it.
    const QString stored =
        ch.BusyLock >= 0 && ch.BusyLock < busyLockMaster_.size() ? busyLockMaster_[ch.BusyLock] : QString();
    // Example: stored index 3 with no guard tone gives the entries master 0, master 1 and master
    // 3.
    if (!stored.isEmpty() && !entries.contains(stored)) entries << stored;
    // Saving is held back while the list is rebuilt, so the index changes below do not fire a
    // store through Combo2_Click; the flag is then restored to its former value.
    const bool wand = wandToSave_;
    wandToSave_ = false;
    SetList(Combo2[6], entries, 0);
    // An empty stored text gives -1, so no entry is selected.
    Combo2[6]->setCurrentIndex(static_cast<int>(entries.indexOf(stored)));
    Combo3->setCurrentIndex(static_cast<int>(busyLockMaster_.indexOf(stored)));
    wandToSave_ = wand;
}

void FrmCHInfoEdit::ApplyKeyMode()
{
    // The key either reverses (the reverse box sets its start state) or
    // talks around (the talkaround box does).
    const bool reverseKey = Combo2[7]->currentIndex() == 0;
    Check1[4]->setEnabled(reverseKey);
    Check1[3]->setEnabled(!reverseKey);
}

void FrmCHInfoEdit::ReShowEditTxFre(bool useOffset)
{
    Label2[1]->setText(LangQ(ctx_.Lang, useOffset ? 15100 : 15003));
    Text2->setProperty(kHelpProperty, useOffset ? 3104 : 3103);
    const auto rx = kv::ParseNumber(FromQ(Text1->text()));
    const auto tx = kv::ParseNumber(FromQ(Text2->text()));
    if (!rx || !tx) return;   // an empty channel has nothing to convert
    // Both values are worked in 10 Hz units. For example, with offsets, rx 146.52 and tx 147.12
    // give d = 60000, shown as "+0.60000".
    const long long rxUnits = std::llround(*rx * 100000);
    const long long txUnits = std::llround(*tx * 100000);
    std::string shown;
    if (useOffset) {
        const long long d = txUnits - rxUnits;
        // A zero difference gets no sign, so converting back treats it as unsigned and yields the
        // receive frequency.
        shown = d == 0 ? "0.00000" : (d > 0 ? "+" : "-") + FormatUnits(std::llabs(d), 1);
    } else {
        // An offset without a sign is a simplex channel's kept magnitude:
        // it transmits on the receive frequency.
        const QString offset = Text2->text().trimmed();
        const bool sign = offset.startsWith(QLatin1Char('+')) || offset.startsWith(QLatin1Char('-'));
        // Example: rx 146.52 and the text "+0.60000" give 14652000 + 60000 units, shown as
        // "147.12000".
        shown = FormatUnits(sign ? rxUnits + txUnits : rxUnits, 3);
    }
    Text2->setText(ToQ(shown));
}

// ---- storing ---------------------------------------------------------------

void FrmCHInfoEdit::Store(int fieldId, const std::string& value)
{
    // Built on each call, so the UseOffset habit is read at store time.
    const kv::ChannelEnv env{services_, ctx_.Doc.Model, kv::IsOn(ctx_.Habits.UseOffset)};
    kv::StoreCellValue(ctx_.Doc.RadioData, env, ShownChannel(), fieldId, value);
}

void FrmCHInfoEdit::StoreText(QLineEdit* box)
{
    // A message shown while storing takes the focus; that must not store again.
    if (storing_ || closing_) return;
    storing_ = true;
    // The modified flag is cleared first, so a later focus-out does not store the same text again.
    box->setModified(false);
    const std::string text = FromQ(box->text());
    if (box == Text1) {
        Store(kv::kFieldRxFreq, kv::FormatFreq3(text));
    } else if (box == Text2) {
        Store(kv::kFieldTx, text);
    } else if (box == Text4) {
        // The radio needs at least three digits.
        const std::string id = QToBytes(box->text());
        // A code shorter than three characters is replaced, not padded: "12" is stored as "000".
        Store(kv::kFieldIdCode, id.size() < 3 ? "000" : id);
    } else if (IsNameBox(box)) {
        // The name is rebuilt from all five boxes, with an empty box counting as a space. Every
        // box's modified flag is cleared, so leaving another name box does not store the name
        // again.
        std::string name;
        for (auto* t : Text3) {
            t->setModified(false);
            name += t->text().isEmpty() ? std::string(" ") : QToBytes(t->text());
        }
        Store(kv::kFieldName, name);
    }
    storing_ = false;
    // Reloading shows the value as the store kept it; mode 0 also sets hub_.EditRow.
    SetGridEditData(0);
}

void FrmCHInfoEdit::Combo2_Click(int k)
{
    // Index changes made while loading reach this handler too and are dropped here.
    if (wandToSave_) StoreCombo(k);
}

void FrmCHInfoEdit::StoreCombo(int k)
{
    if (storing_ || closing_) return;
    QComboBox* combo = Combo2[k];
    const QString text = combo->currentText();
    // Blank entries and the empty channel's placeholder never store.
    if (text.isEmpty() || text == QStringLiteral(" ")) return;
    int value = combo->currentIndex();
    if (k == 6) {
        // Busy lock stores the master index of the chosen text, not its list position, since the
        // offered list may be shortened or have an entry appended.
        value = static_cast<int>(busyLockMaster_.indexOf(text));
        if (value < 0) return;
        Combo3->setCurrentIndex(value);
    } else if (k == 8) {
        // For call memory, the first entry stores 0 and every other entry stores its number.
        value = value == 0 ? 0 : text.toInt();
    }
    Store(kComboField[k], std::to_string(value));
}

void FrmCHInfoEdit::Check1_Click(int k)
{
    if (!wandToSave_) return;
    Store(kCheckField[k], Check1[k]->isChecked() ? "1" : "0");
}

void FrmCHInfoEdit::Combo1_Click(int index)
{
    const bool hadFocus = Combo1->hasFocus();
    Combo1->setCurrentIndex(index);
    // Mode 0 loads the chosen channel and makes it hub_.EditRow.
    SetGridEditData(0);
    if (hub_.table) {
        hub_.table->SetCurrentRow(hub_.EditRow);
        // The table takes the focus when it enters the cell; the user is
        // still choosing here.
        if (hadFocus && !Combo1->hasFocus()) Combo1->setFocus();
    }
}

// Called from closeEvent, so closing stores the focused field's edit without waiting for a
// focus-out.
void FrmCHInfoEdit::CommitPendingEdit()
{
    QWidget* focus = QApplication::focusWidget();
    // A text field is stored only if it was edited or entered; a list field is stored whenever it
    // is enabled.
    if (IsTextField(focus)) {
        auto* box = static_cast<QLineEdit*>(focus);
        if (box->isModified()) StoreText(box);
    } else if (const int k = ComboIndex(focus); k >= 0 && Combo2[k]->isEnabled()) {
        StoreCombo(k);
    }
}

int FrmCHInfoEdit::ComboIndex(const QObject* o) const
{
    const auto it = std::find(Combo2.begin(), Combo2.end(), o);
    // Gives -1 for anything that is not a Combo2 list, including a null pointer.
    return it == Combo2.end() ? -1 : static_cast<int>(it - Combo2.begin());
}

// ---- keys and focus --------------------------------------------------------

bool FrmCHInfoEdit::IsNameBox(const QObject* o) const
{
    return std::find(Text3.begin(), Text3.end(), o) != Text3.end();
}

bool FrmCHInfoEdit::IsTextField(const QObject* o) const
{
    return o == Text1 || o == Text2 || o == Text4 || IsNameBox(o);
}

bool FrmCHInfoEdit::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* box = IsTextField(watched) ? static_cast<QLineEdit*>(watched) : nullptr;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1) {
            // Walks up from the watched widget to the first one that carries a help context. For
            // example, Check1[3] has none of its own, so it gets Frame1's 3113, while Combo1 falls
            // back to the panel's context.
            int context = kHelpContext;
            for (QWidget* w = widget; w && w != this; w = w->parentWidget())
                if (w->property(kHelpProperty).isValid()) {
                    context = w->property(kHelpProperty).toInt();
                    break;
                }
            ShowHelp(context);
            return true;
        }
        // Enter stores the text field, moves on, and is eaten.
        if (IsEnterPress(key)) {
            if (box) StoreText(box);
            FocusNext(widget);
            return true;
        }
        if (box) return FilterKey(box, key);
        break;
    }
    case QEvent::FocusIn:
        if (box) {
            // The transmit frequency starts as the receive frequency.
            if (box == Text2 && Text2->text().isEmpty() && !Text1->text().isEmpty()) Text2->setText(Text1->text());
            // A field that had the focus is stored when it loses it, typed into or not.
            box->setModified(true);
            box->selectAll();
            // A click into a field selects its whole text, as Tab does: the
            // click that gave the focus must not place the cursor.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) clickSelected_ = box;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick:
        // Presses and moves on the box just clicked into are eaten, so the select-all from FocusIn
        // stays; the next release ends this.
        if (box && box == clickSelected_) return true;
        break;
    case QEvent::MouseButtonRelease:
        if (box && box == clickSelected_) {
            clickSelected_ = nullptr;
            return true;
        }
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus going to a popup, such as a list's drop-down, does not count as leaving the field.
        if (reason == Qt::PopupFocusReason) break;
        if (box == clickSelected_) clickSelected_ = nullptr;
        if (box && box->isModified()) StoreText(box);
        // A list field is stored when it is left, chosen from or not.
        if (const int k = ComboIndex(watched); k >= 0 && Combo2[k]->isEnabled()) StoreCombo(k);
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

bool FrmCHInfoEdit::FilterKey(QLineEdit* box, QKeyEvent* event)
{
    // Returning true eats the key. Clipboard shortcuts are always eaten.
    if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Copy) ||
        event->matches(QKeySequence::Paste))
        return true;
    const QString text = event->text();
    if (text.size() != 1) return false;
    const char16_t c = text.at(0).unicode();
    // Non-ASCII characters and the three listed codes are refused.
    if (c == 24 || c == 22 || c == 3 || c > 127) return true;
    if (c < 32 || c > 126) return false;   // editing keys
    const bool digit = c >= '0' && c <= '9';
    if (box == Text1 || box == Text2) {
        // A sign is accepted only in Text2, and only while offsets are used.
        const bool sign = box == Text2 && (c == '+' || c == '-') && kv::IsOn(ctx_.Habits.UseOffset);
        return !(digit || c == '.' || sign);
    }
    if (box == Text4) {
        // Counts the characters that stay once the typed key replaces the selection. For example,
        // with a limit of 4 and "1234" fully selected, kept is 0, so the digit is accepted.
        const auto kept = box->text().size() - box->selectedText().size();
        return !digit || kept >= idLimit_;
    }
    // Name boxes: one upper-case letter or digit each, typed straight through.
    const char16_t upper = c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 'a' + 'A') : c;
    if (!digit && !(upper >= 'A' && upper <= 'Z')) return true;
    // Replaces the box's one character and moves the focus on; the box's focus-out then stores the
    // name because it is marked modified.
    box->setText(QString(QChar(upper)));
    box->setModified(true);
    FocusNext(box);
    return true;
}

void FrmCHInfoEdit::FocusNext(QWidget* from)
{
    // Nothing happens for a widget outside tabOrder_. Otherwise the search wraps around, skipping
    // disabled or hidden fields.
    const auto it = std::find(tabOrder_.begin(), tabOrder_.end(), from);
    if (it == tabOrder_.end()) return;
    const std::size_t start = static_cast<std::size_t>(it - tabOrder_.begin());
    for (std::size_t step = 1; step < tabOrder_.size(); ++step) {
        QWidget* next = tabOrder_[(start + step) % tabOrder_.size()];
        if (next->isEnabled() && next->isVisibleTo(this)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void FrmCHInfoEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        // F1 that reaches the panel itself uses the panel's own help context.
        ShowHelp(kHelpContext);
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmCHInfoEdit::ShowHelp(int context)
{
    // Without a host in the hub, nothing is shown.
    if (hub_.host) hub_.host->ShowHelp(context);
}

// ---- closing ---------------------------------------------------------------

void FrmCHInfoEdit::closeEvent(QCloseEvent* event)
{
    // Must run before closing_ is set, because StoreText and StoreCombo return early once it is.
    CommitPendingEdit();
    closing_ = true;
    if (hub_.detail == this) hub_.detail = nullptr;
    QWidget::closeEvent(event);
}

}  // namespace kv::ui
