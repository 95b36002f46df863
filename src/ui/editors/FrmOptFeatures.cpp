/*
 * Shows the radio-wide option record as lists, check boxes and one-character power-on boxes, and
 * writes every change straight into the document's OptFeatures through SaveOptFeat. The
 * constructor builds the controls, lays them out in three columns and a bottom row, fills the
 * channel lists, then shows the stored values, which stores each one back. Signal handlers are
 * connected only after that. A value is shown through ShowIndex or ShowText, which select with
 * signals blocked and then store explicitly. Rules tie the display mode, work channel and FM
 * preset lists to the controls they force or enable.
 */
#include "ui/editors/FrmOptFeatures.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "document/Document.h"
#include "ui/channels/GuiViewNotifier.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

// Lists and check boxes the radio has but this program never shows.
constexpr int kHiddenCombos[] = {kv::kOptComboSigRelation, kv::kOptComboScanMode};
// Hidden check boxes are still set and stored by ShowValues like every other check box.
constexpr int kHiddenChecks[] = {1, 2, 3, kv::kOptCheckFmRadio};

// The three columns of the window, top to bottom.
constexpr int kColumn1[] = {0, 1, 2, 3, 30, 4, 5, 6, 9, 10, 11, 12};
// Each list gives the rows of one column and also their order in the focus chain; a combo index in
// none of the three lists is never laid out nor reached by Tab.
constexpr int kColumn2[] = {13, 17, 29, 14, 18, 16, 8, 20, 28, 26, 27};
constexpr int kColumn3[] = {19, 21, 22, 23, 24, 25};

}  // namespace

void ConnectOptFeatures(GuiViewNotifier& notifier, FrmOptFeatures* view)
{
    // The notifier holds lambdas, not the view: the QPointer turns null once the view is
    // destroyed, so both callbacks then do nothing, and IsOpen also turns them off once a close
    // has begun.
    QPointer<FrmOptFeatures> open(view);
    notifier.optFeaturesOpen = [open] { return !open.isNull() && open->IsOpen(); };
    notifier.reshowOptFeaturesByCh = [open] {
        if (!open.isNull() && open->IsOpen()) open->ReshowByCh();
    };
}

FrmOptFeatures::FrmOptFeatures(kv::AppContext& ctx, HelpFn showHelp, QWidget* parent)
    : EditorView("FrmOptFeatures", kv::kOptHelpContext, std::move(showHelp), parent), ctx_(ctx)
{
    setWindowTitle(LangQ(ctx_.Lang, 16000));
    BuildControls();
    BuildLayout();
    // The lists are filled before ShowValues so that a stored channel text can be found in them.
    FillChannelLists();

    // The KV-720 has its PF1 key fixed.
    const bool fixedKey = kv::ApplyModelKeyRule(ctx_.Doc.RadioData.OptFeatures, ctx_.Doc.Model.ModelCode);
    // The alarm-key check box is enabled exactly when the PF1 lists below are disabled.
    Check1[kv::kOptCheckAlarmKey]->setEnabled(fixedKey);
    ShowValues();
    Combo1[kv::kOptComboPF1Long]->setEnabled(!fixedKey);
    Combo1[kv::kOptComboPF1Short]->setEnabled(!fixedKey);

    // Each handler stores only the one control that changed; the stores made while showing the
    // values come from ShowValues alone.
    for (int i = 0; i < kv::kOptComboCount; ++i)
        connect(Combo1[i], &QComboBox::currentIndexChanged, this, [this, i] { ComboChanged(i); });
    for (int j = 0; j < kv::kOptCheckCount; ++j)
        connect(Check1[j], &QCheckBox::toggled, this, [this, j] { CheckChanged(j); });
    // Any edit in any box rebuilds the whole power-on text from all the boxes.
    for (QLineEdit* box : Text1) connect(box, &QLineEdit::textChanged, this, [this] { StorePowerOnText(); });
}

void FrmOptFeatures::BuildControls()
{
    const kv::Language& l = ctx_.Lang;
    for (int i = 0; i < kv::kOptComboCount; ++i) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        FillList(combo, kv::OptComboEntries(i, l));
        Watch(combo, kv::OptComboHelp(i));
        Combo1[i] = combo;
        // A combo whose OptComboLabel is 0 keeps a null Label1 entry, and BuildLayout then gives
        // it an unlabeled row.
        if (const int label = kv::OptComboLabel(i))
            Label1[i] = RightLabel(LangQ(l, label), QStringLiteral("Label1_%1").arg(i));
    }
    for (int j = 0; j < kv::kOptCheckCount; ++j) {
        // Captions come from consecutive language texts, one per check box index.
        Check1[j] = new QCheckBox(LangQ(l, 16030 + j), this);
        Check1[j]->setObjectName(QStringLiteral("Check1_%1").arg(j));
        Watch(Check1[j], kv::OptCheckHelp(j));
    }
    for (int k = 0; k < kv::kPowerOnBoxCount; ++k) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1_%1").arg(k));
        box->setMaxLength(1);
        box->setAlignment(Qt::AlignCenter);
        // One character per box, in a width of two of the widest letters plus a margin.
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 2 + 8);
        // No context menu, so nothing can be pasted in by mouse; FilterKey swallows the clipboard
        // keys.
        box->setContextMenuPolicy(Qt::NoContextMenu);
        Watch(box, kv::kOptPowerOnHelp);
        Text1[k] = box;
    }
    powerOnLabel_ = RightLabel(LangQ(l, 16039), QStringLiteral("Label1_39"));
    // Label1[i] is used unchecked here, so every index in kHiddenCombos needs a label.
    for (const int i : kHiddenCombos) {
        Combo1[i]->hide();
        Label1[i]->hide();
    }
    for (const int j : kHiddenChecks) Check1[j]->hide();
    // The display detail starts hidden; DisplayModeRule shows it only while the display mode is at
    // index 1.
    Combo1[kv::kOptComboDisplayDetail]->hide();
}

void FrmOptFeatures::BuildLayout()
{
    const int gap = TwipsToPixels(this, 100);
    std::vector<QWidget*> chain;
    // Builds one right-aligned form for a column and appends its combos to the focus chain in row
    // order.
    auto column = [&](auto& indexes) {
        auto* form = new QFormLayout;
        form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->setHorizontalSpacing(gap);
        form->setVerticalSpacing(gap);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        for (const int i : indexes) {
            if (Label1[i]) form->addRow(Label1[i], Combo1[i]);
            else form->addRow(QString(), Combo1[i]);   // the display detail, under the display mode
            chain.push_back(Combo1[i]);
        }
        return form;
    };
    auto* columns = new QHBoxLayout;
    columns->setSpacing(gap * 3);
    columns->addLayout(column(kColumn1));
    columns->addLayout(column(kColumn2));
    QFormLayout* third = column(kColumn3);
    // The third column ends with check box 0, which follows its lists in the tab order.
    third->addRow(QString(), Check1[0]);
    chain.push_back(Check1[0]);
    columns->addLayout(third);

    // The power-on text, and under it the check boxes that follow it in the tab order.
    auto* bottom = new QGridLayout;
    bottom->setHorizontalSpacing(gap);
    bottom->setVerticalSpacing(gap);
    bottom->addWidget(powerOnLabel_, 0, 0);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(2);
    for (QLineEdit* box : Text1) {
        boxes->addWidget(box);
        chain.push_back(box);
    }
    boxes->addStretch();
    bottom->addLayout(boxes, 0, 1);
    auto* checks = new QHBoxLayout;
    checks->setSpacing(gap * 3);
    // This is also the tab order after the power-on boxes, matching the jump FilterKey makes from
    // the last box to the init-op check box.
    for (const int j : {kv::kOptCheckInitOp, kv::kOptCheckAlarmKey, 4}) {
        checks->addWidget(Check1[j]);
        chain.push_back(Check1[j]);
    }
    checks->addStretch();
    bottom->addLayout(checks, 1, 1);

    QHBoxLayout* buttons = ButtonRow();
    SetCloseHelpCaptions(this, ctx_.Lang);
    chain.push_back(findChild<QWidget*>(QStringLiteral("CommandClose")));
    chain.push_back(findChild<QWidget*>(QStringLiteral("CommandHelp")));
    SetFocusChain(chain);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addSpacing(gap * 2);
    layout->addLayout(bottom);
    layout->addSpacing(gap);
    layout->addLayout(buttons);
    // The window takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void FrmOptFeatures::FillChannelLists()
{
    const kv::RadioDataRec& doc = ctx_.Doc.RadioData;
    // The three channel-bound lists are rebuilt from the current channel and preset data on every
    // call.
    const std::pair<int, std::vector<std::string>> lists[] = {
        {kv::kOptComboPriority, kv::PriorityChannelList(doc, ctx_.Lang)},
        {kv::kOptComboWorkCh, kv::WorkChannelList(doc)},
        {kv::kOptComboFmWorkCh, kv::FMWorkChannelList(doc)}};
    for (const auto& [combo, entries] : lists) {
        // Blocked so the refill's passing index changes store nothing; callers store the selection
        // afterwards through ShowText.
        const QSignalBlocker block(Combo1[combo]);
        FillList(Combo1[combo], entries);
    }
}

void FrmOptFeatures::ShowValues()
{
    // A copy: each step below stores into the live record, and rules such as DisplayModeRule can
    // change other items there, so later steps still read the values as they were before showing
    // began.
    const kv::OptFeaturesRec shown = ctx_.Doc.RadioData.OptFeatures;
    // OptShownIndex gives the list position for the stored item; ShowIndex selects it and stores
    // it back.
    auto index = [&](int combo) { ShowIndex(combo, kv::OptShownIndex(shown, kv::OptComboItem(combo))); };
    index(0);
    index(1);
    // Channel-bound lists are chosen by text, since their entries depend on which channels exist.
    ShowText(kv::kOptComboPriority, kv::OptChannelText(shown, kv::kOptComboPriority));
    // Showing the display mode runs DisplayModeRule through ComboChanged.
    index(kv::kOptComboDisplayMode);
    for (const int combo : {4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16}) index(combo);
    {
        // Never shown, never stored: the radio's own value stays.
        const QSignalBlocker block(Combo1[kv::kOptComboSigRelation]);
        ShowListIndex(Combo1[kv::kOptComboSigRelation], 0);
    }
    ShowText(kv::kOptComboWorkCh, kv::OptChannelText(shown, kv::kOptComboWorkCh));
    // Runs right after the work channel is selected, so the work mode and the list's enabling
    // follow whether an entry was selected.
    WorkChannelRule();
    ShowText(kv::kOptComboFmWorkCh, kv::OptChannelText(shown, kv::kOptComboFmWorkCh));
    // At opening a preset list with a single entry stays enabled; only a reshow disables it.
    FmPresetRule(false);
    for (const int combo : {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}) index(combo);
    // The detail carries OptExtra84 only while the display mode is at index 1; with any other mode
    // position 0 is shown and stored.
    ShowIndex(kv::kOptComboDisplayDetail,
              Combo1[kv::kOptComboDisplayMode]->currentIndex() == 1 ? shown.OptExtra84 : 0);

    for (int j = 0; j < kv::kOptCheckCount; ++j) {
        {
            const QSignalBlocker block(Check1[j]);
            // A stored value of 1 shows checked; any other value shows unchecked, and CheckChanged
            // then stores it as 0.
            Check1[j]->setChecked(kv::OptShownIndex(shown, kv::OptCheckItem(j)) == 1);
        }
        CheckChanged(j);
    }

    // PowerOnTextBoxes splits the stored text into one string per box.
    const auto boxes = kv::PowerOnTextBoxes(shown.PowerOnText);
    bool any = false;
    for (int k = 0; k < kv::kPowerOnBoxCount; ++k) {
        const QSignalBlocker block(Text1[k]);
        Text1[k]->setText(BytesToQ(boxes[k]));
        any = any || !boxes[k].empty();
    }
    // Empty boxes are no change: a text that shows nothing stays as stored.
    if (any) StorePowerOnText();
}

void FrmOptFeatures::ShowIndex(int combo, int index)
{
    {
        const QSignalBlocker block(Combo1[combo]);
        ShowListIndex(Combo1[combo], index);
    }
    // Storing here instead of through currentIndexChanged stores the value even when the index did
    // not move, and stores it once.
    ComboChanged(combo);
}

void FrmOptFeatures::ShowText(int combo, const std::string& text)
{
    {
        const QSignalBlocker block(Combo1[combo]);
        ShowListText(Combo1[combo], ToQ(text));
    }
    ComboChanged(combo);
}

void FrmOptFeatures::ComboChanged(int combo)
{
    // OptComboItem maps the combo index to the record item it stores; ChoiceOf reads the combo's
    // selection.
    kv::SaveOptFeat(ctx_.Doc.RadioData.OptFeatures, kv::OptComboItem(combo), ChoiceOf(Combo1[combo]));
    // The rule's own ShowIndex calls never touch the display mode, so this does not recurse.
    if (combo == kv::kOptComboDisplayMode) DisplayModeRule();
}

void FrmOptFeatures::CheckChanged(int check)
{
    // A check box stores index 1 or 0 with no text.
    kv::SaveOptFeat(ctx_.Doc.RadioData.OptFeatures, kv::OptCheckItem(check),
                    kv::ListChoice{Check1[check]->isChecked() ? 1 : 0, {}});
}

void FrmOptFeatures::StorePowerOnText()
{
    std::array<std::string, kv::kPowerOnBoxCount> boxes;
    for (int k = 0; k < kv::kPowerOnBoxCount; ++k) boxes[k] = QToBytes(Text1[k]->text());
    // Index -1 marks a choice carried by its text alone, here the boxes joined by
    // PowerOnTextFromBoxes.
    kv::SaveOptFeat(ctx_.Doc.RadioData.OptFeatures, kv::kOptItemPowerOnText,
                    kv::ListChoice{-1, kv::PowerOnTextFromBoxes(boxes)});
}

// ---- dependencies ----------------------------------------------------------

void FrmOptFeatures::DisplayModeRule()
{
    QComboBox* detail = Combo1[kv::kOptComboDisplayDetail];
    // Example: display mode at index 1 forces the work mode to index 1 and shows the detail; any
    // other mode stores detail 0 and hides it.
    if (Combo1[kv::kOptComboDisplayMode]->currentIndex() == 1) {
        // Showing channel numbers needs the channel work mode.
        ShowIndex(kv::kOptComboWorkMode, 1);
        // Reads the live record; ShowValues shows the detail again afterwards from its copy.
        ShowIndex(kv::kOptComboDisplayDetail, ctx_.Doc.RadioData.OptFeatures.OptExtra84);
        detail->show();
    } else {
        ShowIndex(kv::kOptComboDisplayDetail, 0);
        detail->hide();
    }
    // Work mode enabling depends on the display mode, so it is refreshed after either branch.
    UpdateWorkModeEnabled();
}

void FrmOptFeatures::UpdateWorkModeEnabled()
{
    // Enabled only with a work channel selected and the display mode not at index 1, the case
    // where DisplayModeRule has fixed the work mode.
    Combo1[kv::kOptComboWorkMode]->setEnabled(Combo1[kv::kOptComboWorkCh]->currentIndex() >= 0 &&
                                              Combo1[kv::kOptComboDisplayMode]->currentIndex() != 1);
}

void FrmOptFeatures::WorkChannelRule()
{
    // Index -1 means no entry is selected, as with an empty list.
    const bool none = Combo1[kv::kOptComboWorkCh]->currentIndex() < 0;
    // With no work channel the work mode is forced to index 0 and stored.
    if (none) ShowIndex(kv::kOptComboWorkMode, 0);
    Combo1[kv::kOptComboWorkCh]->setEnabled(!none);
    UpdateWorkModeEnabled();
}

void FrmOptFeatures::FmPresetRule(bool reshow)
{
    QComboBox* presets = Combo1[kv::kOptComboFmWorkCh];
    const bool none = presets->currentIndex() < 0;
    if (none) ShowIndex(kv::kOptComboFmWorkMode, 0);
    Combo1[kv::kOptComboFmWorkMode]->setEnabled(!none);
    // On a reshow the list is also disabled when it holds a single entry; at opening it is not.
    presets->setEnabled(!none && (!reshow || presets->count() > 1));
}

void FrmOptFeatures::ReshowByCh()
{
    FillChannelLists();
    const kv::OptFeaturesRec& opt = ctx_.Doc.RadioData.OptFeatures;
    for (const int combo : {kv::kOptComboPriority, kv::kOptComboWorkCh, kv::kOptComboFmWorkCh})
        ShowText(combo, kv::OptChannelText(opt, combo));
    WorkChannelRule();
    FmPresetRule(true);
}

void FrmOptFeatures::ReshowDocument()
{
    FillChannelLists();
    // ShowValues stores every shown value again, as at opening.
    ShowValues();
}

// ---- keys ------------------------------------------------------------------

bool FrmOptFeatures::FilterKey(QWidget* watched, QKeyEvent* event)
{
    // Only the power-on boxes are filtered; keys on any other watched widget pass.
    const auto it = std::find(Text1.begin(), Text1.end(), watched);
    if (it == Text1.end()) return false;
    if (IsClipboardKey(event)) return true;
    const QString text = event->text();
    // Empty or multi-character key text passes unchanged.
    if (text.size() != 1) return false;
    const char16_t c = text[0].unicode();
    // Returning true drops the key, so non-ASCII characters never reach a box.
    if (c > 127) return true;
    if (c < 32 || c == 127) return false;   // editing keys work as usual
    if (!kv::IsPowerOnTextChar(c)) return true;
    QLineEdit* box = *it;
    // The typed character replaces the box's one character and focus moves on, so the text is
    // typed box by box; returning true keeps the key from being inserted a second time.
    box->setText(text);
    // From the last box focus goes to the init-op check box, the next control in the focus chain.
    if (box == Text1.back()) Check1[kv::kOptCheckInitOp]->setFocus(Qt::TabFocusReason);
    else FocusNext(box);
    return true;
}

bool FrmOptFeatures::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched); box && std::find(Text1.begin(), Text1.end(), box) != Text1.end())
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    // Always passes on, so the base class still sees every event.
    return EditorView::eventFilter(watched, event);
}

void FrmOptFeatures::closeEvent(QCloseEvent* event)
{
    // Set before the base close, so IsOpen turns false and the notifier stops reaching this view
    // from then on.
    closing_ = true;
    EditorView::closeEvent(event);
}

}  // namespace kv::ui
