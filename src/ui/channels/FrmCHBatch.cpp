/*
 * Implements the batch channel dialog. The constructor builds the controls, fills the lists, sets
 * the captions and resets every input, in that order. Which item rows show follows
 * ctx_.BatchItems, which are saved again on each toggle. Apply collects the controls into a
 * BatchInput, lets ApplyBatch write the document, puts the input texts back into the boxes and
 * refreshes the open table and detail editor. One event filter serves all the text boxes: KindOf
 * picks a key filter, Enter or leaving a box normalizes its text, and entering a box selects its
 * text.
 */
#include "ui/channels/FrmCHBatch.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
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

// Entries keep the order of the ids, so list index i holds the text for ids[i].
QStringList Texts(const kv::Language& l, std::initializer_list<int> ids)
{
    QStringList list;
    for (int id : ids) list << LangQ(l, id);
    return list;
}

// ASCII only: full-width digits and non-Latin letters do not count.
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
    // Set to false before the captions are set, so the dialog opens on Frame1.
    selectionShown_ = false;
    InitShowList();
    ChangShowByLanguage();
    SetShowData();
}

void FrmCHBatch::InitShowList()
{
    const kv::Language& l = ctx_.Lang;
    const QStringList tones = ToneTexts(LangQ(l, 15030));
    // Entry i fills Combo1[i]; the two tone lists share one text list, and entry 8 starts empty.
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
    // Each combo is cleared first, so a second call does not double the entries.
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
    // Row label i and item checkbox i take the same text id, 26010 + i.
    for (int i = 0; i < 14; ++i) Label3[i]->setText(LangQ(l, 26010 + i));
    for (int i = 0; i < 7; ++i) Check1[i]->setText(LangQ(l, 26024 + i));
    for (int i = 0; i < static_cast<int>(Check2.size()); ++i) Check2[i]->setText(LangQ(l, 26010 + i));
    // These six two-way groups share the same pair of captions.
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
    // The button is sized for the wider of its two captions, so toggling the panel does not change
    // its width.
    CommandFun->setMinimumWidth(std::max(CommandFun->fontMetrics().horizontalAdvance(LangQ(l, 26005)),
                                         CommandFun->fontMetrics().horizontalAdvance(LangQ(l, 26006))) + margin);
}

void FrmCHBatch::ShowBatchFun()
{
    // Row i of widgets follows flag i; any nonzero flag shows the row.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        for (QWidget* w : rows_[i]) w->setVisible(ctx_.BatchItems[i] != 0);
}

void FrmCHBatch::SetShowData()
{
    for (std::size_t i = 0; i < Check2.size(); ++i) Check2[i]->setChecked(ctx_.BatchItems[i] != 0);
    ShowBatchFun();

    const QString bandLow = ToQ(kv::FormatFreq(ctx_.Doc.Model.BandLow));
    // Every box is set to "0" first; the lines below then overwrite the ones that have other
    // defaults.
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
    // In each group, the button with id 0 is checked.
    for (auto* g : groups_) g->button(0)->setChecked(true);
    for (auto* c : Combo1) c->setCurrentIndex(0);
    for (auto* c : Check1) c->setChecked(false);
    Check4->setChecked(false);
    // The radio takes 3-digit ID codes with DTMF signalling, 10 without.
    Text2[10]->setMaxLength(kv::IdLengthFor(ctx_.Doc.RadioData.DTMF));
    Text2[11]->setMaxLength(10);
    UpdateEnabling();
}

void FrmCHBatch::UpdateEnabling()
{
    // The range boxes and Check4 work only while Option1[1] selects a range.
    const bool range = Option1[1]->isChecked();
    for (auto* w : {static_cast<QWidget*>(Text1[0]), static_cast<QWidget*>(Text1[1]), static_cast<QWidget*>(Check4)})
        w->setEnabled(range);

    // Option3[1] enables the offset box and its direction; Option3[2] enables the start, step and
    // direction controls; otherwise neither set is enabled.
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

    // When Check3[0] is checked, the receive tone controls are turned off.
    const bool rxStepped = !Check3[0]->isChecked();
    Combo1[0]->setEnabled(rxStepped);
    Text2[5]->setEnabled(rxStepped);
    for (auto* o : Option9) o->setEnabled(rxStepped);

    const bool sameAsRx = Check3[2]->isChecked();
    // The transmit tone controls work only when neither Check3[2] nor Check3[1] is checked; while
    // Check3[2] is checked, Check3[1] is disabled too.
    const bool txStepped = !sameAsRx && !Check3[1]->isChecked();
    Check3[1]->setEnabled(!sameAsRx);
    Combo1[1]->setEnabled(txStepped);
    Text2[6]->setEnabled(txStepped);
    for (auto* o : Option10) o->setEnabled(txStepped);
}

// ---- item selection and panels ----------------------------------------------

void FrmCHBatch::Check2_Click(int item)
{
    // The flag is stored, the item's row is shown or hidden, and then all flags are saved.
    ctx_.BatchItems[static_cast<std::size_t>(item)] = Check2[static_cast<std::size_t>(item)]->isChecked() ? 1 : 0;
    for (QWidget* w : rows_[static_cast<std::size_t>(item)]) w->setVisible(ctx_.BatchItems[static_cast<std::size_t>(item)] != 0);
    // A selection that cannot be saved still holds for this run.
    if (ctx_.Files) kv::SaveBatchItemFlags(*ctx_.Files, ctx_.Paths.WritableAppFolder(), ctx_.BatchItems);
}

void FrmCHBatch::SelectAll(bool on)
{
    for (std::size_t i = 0; i < Check2.size(); ++i) {
        // Unchanged items are skipped, so each Check2_Click call, which saves the flags, follows a
        // real change.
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
    // Boxes are read as typed; no normalizing happens here.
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

    // Option3[1] means offset, Option3[2] means start, and otherwise transmit follows receive.
    in.txMode = Option3[1]->isChecked()   ? kv::BatchTxMode::Offset
                : Option3[2]->isChecked() ? kv::BatchTxMode::Start
                                          : kv::BatchTxMode::SameAsRx;
    in.txOffset = text(Text2[2]);
    // Option4[0] gives 2, Option4[1] gives 1, and neither gives 0.
    in.txOffsetDir = Option4[0]->isChecked() ? 2 : Option4[1]->isChecked() ? 1 : 0;
    in.txStart = text(Text2[3]);
    in.txStep = text(Text2[4]);
    in.txDecrease = Option5[1]->isChecked();

    // currentIndex() is -1 for an empty list; max turns that into 0.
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

    // List i comes from Combo1[i + 2]. The call-memory slot is then replaced by the memory number
    // in the entry's text, "5" giving 5, or by 0 for the first entry.
    for (int i = 0; i < kv::kBatchListCount; ++i) in.lists[static_cast<std::size_t>(i)] = std::max(0, Combo1[i + 2]->currentIndex());
    // The call list shows memory numbers after its none entry.
    in.lists[kv::kBatchCallMem - kv::kBatchFirstList] =
        Combo1[8]->currentIndex() > 0 ? Combo1[8]->currentText().toInt() : 0;
    for (int i = 0; i < kv::kBatchCheckCount; ++i) in.checks[static_cast<std::size_t>(i)] = Check1[i]->isChecked() ? 1 : 0;
    return in;
}

void FrmCHBatch::ShowInputs(const kv::BatchInput& in)
{
    // Text2[7], the name text, is not written back.
    const std::pair<QLineEdit*, const std::string*> texts[] = {
        {Text1[0], &in.from},        {Text1[1], &in.to},         {Text2[0], &in.rxStart},
        {Text2[1], &in.rxStep},      {Text2[2], &in.txOffset},   {Text2[3], &in.txStart},
        {Text2[4], &in.txStep},      {Text2[5], &in.rxTone.interval}, {Text2[6], &in.txTone.interval},
        {Text2[8], &in.nameStart},   {Text2[9], &in.nameStep},   {Text2[10], &in.idStart},
        {Text2[11], &in.idInterval}};
    // Only boxes whose text differs are set, so the others keep their cursor and selection.
    for (const auto& [box, value] : texts)
        if (box->text() != ToQ(*value)) box->setText(ToQ(*value));
}

void FrmCHBatch::CommandApply_Click()
{
    kv::BatchInput in = ReadInputs();
    kv::ApplyBatch(ctx_.Doc.RadioData, in, kv::BatchEnv{services_, ctx_.Doc.Model, kv::MakeClockBatchRandom()});
    // Shows the values of in after ApplyBatch, so any value it changed appears in the boxes.
    ShowInputs(in);

    // The frmCommChInfo table refills through SetGridData and any other table through
    // reShowAllGrid; the detail editor refills everything for EditRow.
    if (auto* table = dynamic_cast<frmCommChInfo*>(hub_.table)) table->SetGridData();
    else if (hub_.table) hub_.table->reShowAllGrid();
    if (hub_.detail) hub_.detail->SetGridEditData(-1);
}

// ---- keys ----------------------------------------------------------------------

int FrmCHBatch::KindOf(const QObject* o) const
{
    // Text1 boxes are range inputs; Text2[0..4] are frequencies, Text2[7] is the name, and the
    // other Text2 boxes take digits.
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
    // Each box has its own rule. Boxes 9 and 11 also read Text2[8] and Text2[10], so the step is
    // normalized against the start as it stands at that moment.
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
    // setText runs only on a change, so an unchanged box keeps its cursor.
    if (n != t) box->setText(ToQ(n));
}

void FrmCHBatch::CorrectWhileTyping(QLineEdit* box)
{
    // setText below could call back into this method through a text-change signal; the flag ends
    // that loop.
    if (correcting_) return;
    const std::string t = FromQ(box->text());
    // Range boxes use the range correction, and every other box uses the step correction.
    const std::string c = (box == Text1[0] || box == Text1[1]) ? kv::CorrectRangeText(t) : kv::CorrectStepText(t);
    if (c == t) return;
    correcting_ = true;
    box->setText(ToQ(c));
    correcting_ = false;
}

bool FrmCHBatch::FilterKey(int kind, QKeyEvent* event)
{
    // Cut, copy and paste are swallowed in every input box, so pasted text cannot get past the
    // filter.
    if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Copy) ||
        event->matches(QKeySequence::Paste))
        return true;
    const QString text = event->text();
    // Keys with no text or with more than one character, such as the arrow keys, pass.
    if (text.size() != 1) return false;
    const char16_t c = text.at(0).unicode();
    // These control characters and anything beyond ASCII are swallowed in every kind of box.
    if (c == 24 || c == 22 || c == 3 || c > 127) return true;
    const bool printable = c >= 32 && c < 127;
    switch (kind) {
    case kRangeInput:
    // Printable characters other than digits are refused, while control characters such as
    // Backspace pass: '5' passes and 'a' is refused.
    case kDigitInput: return printable && !IsAsciiDigit(c);
    case kFreqInput: return printable && !IsAsciiDigit(c) && c != '.';
    case kNameInput:
        // Letters and digits only: not even Backspace edits a name here.
        if (IsAsciiDigit(c) || IsAsciiLetter(c)) return false;
        // Of the control characters, only Tab and Escape pass.
        return printable || c == '\b' || (c < 32 && c != '\t' && c != 27);
    default: return false;
    }
}

bool FrmCHBatch::eventFilter(QObject* watched, QEvent* event)
{
    const int kind = KindOf(watched);
    // Widgets that are not input boxes get the dialog's default filtering.
    if (kind == kNotInput) return QDialog::eventFilter(watched, event);
    auto* box = static_cast<QLineEdit*>(watched);
    const auto text2 = std::find(Text2.begin(), Text2.end(), box);
    // The index is -1 for the Text1 boxes, so they get no normalizing and no select-on-focus.
    const int index = text2 == Text2.end() ? -1 : static_cast<int>(text2 - Text2.begin());
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter normalizes the box, moves focus on and is consumed, so neither the box nor the
        // dialog acts on it.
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
        // Leaving a box by click or Tab normalizes it just as Enter does.
        if (index >= 0) NormalizeText2(index);
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmCHBatch::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        // F1 calls help_ with kHelpContext; with no help function set, the key is still consumed.
        if (help_) help_(kHelpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kv::ui
