/*
 * FrmDTMF edits the DTMF record of the radio data on three tab pages of drop-down lists, code
 * boxes and call memories. Each list, the side-tone check box and each code box writes into
 * ctx_.Doc.RadioData.DTMF through its own signal handler. ShowValues fills the controls from the
 * document. At construction it leaves the signals unblocked, so each value is stored back once;
 * after undo or redo it blocks them and only redisplays. ApplyListRules then sets the enabled
 * state of the separator and auto-answer lists from the stored record. FilterKey and the
 * textEdited handler limit code boxes to code characters.
 */
#include "ui/editors/FrmDTMF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

using kv::DtmfList;

// Help contexts for the four code boxes, in the order CodeOf maps boxes to codes.
constexpr int kCodeBoxHelp[4] = {3407, 3408, 3414, 3415};
constexpr int kMemoryHelp = 3416;
constexpr int kSideToneHelp = 3406;

}  // namespace

FrmDTMF::FrmDTMF(kv::AppContext& ctx, HelpFn showHelp, QWidget* parent)
    : EditorView("FrmDTMF", kHelpContext, std::move(showHelp), parent), ctx_(ctx)
{
    const kv::Language& l = ctx_.Lang;
    setWindowTitle(LangQ(l, 18000));
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    Watch(SSTab1->tabBar(), kHelpContext);
    // One spacing unit converted from twips; it sets the column gaps and, tripled, the space
    // between the two memory columns.
    const int gap = TwipsToPixels(this, 100);

    // Lists 0 to 4 go into Combo1 and the rest into Combo2 at i-5, the split ListOf relies on.
    // Each combo is filled before any signal is connected, so filling stores nothing.
    for (int i = 0; i < kv::kDtmfListCount; ++i) {
        const auto list = static_cast<DtmfList>(i);
        auto* combo = new QComboBox(this);
        combo->setObjectName(i < 5 ? QStringLiteral("Combo1_%1").arg(i) : QStringLiteral("Combo2_%1").arg(i - 5));
        FillList(combo, kv::DtmfListEntries(list, l));
        Watch(combo, kv::DtmfListHelp(list));
        if (i < 5) Combo1[i] = combo;
        else Combo2[i - 5] = combo;
    }
    Check1 = new QCheckBox(LangQ(l, 18030), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Watch(Check1, kSideToneHelp);
    for (int i = 0; i < 4; ++i) Text1[i] = MakeCodeBox(QStringLiteral("Text1_%1").arg(i), kCodeBoxHelp[i]);
    for (int i = 0; i < kv::kDtmfMemoryCount; ++i) Text2[i] = MakeCodeBox(QStringLiteral("Text2_%1").arg(i), kMemoryHelp);

    // The page widget is created without a parent; addTab reparents it into the tab widget.
    auto page = [this, gap](int captionId, const char* name) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        auto* grid = new QGridLayout(w);
        grid->setHorizontalSpacing(gap);
        SSTab1->addTab(w, LangQ(ctx_.Lang, captionId));
        return grid;
    };
    // A right-aligned label goes in column c and its control in column c+1.
    auto row = [this](QGridLayout* grid, int r, int c, int labelId, const QString& labelName, QWidget* control) {
        grid->addWidget(RightLabel(LangQ(ctx_.Lang, labelId), labelName), r, c);
        grid->addWidget(control, r, c + 1);
    };

    QGridLayout* encode = page(18002, "Page1");
    // Row 5 holds the check box in the control column and rows 6 and 7 the first two code boxes,
    // while row 8 and column 2 take the spare space.
    for (int i = 0; i < 5; ++i) row(encode, i, 0, kv::DtmfListLabel(static_cast<DtmfList>(i)), QStringLiteral("Label1_%1").arg(i), Combo1[i]);
    encode->addWidget(Check1, 5, 1);
    row(encode, 6, 0, 18016, QStringLiteral("Label2_0"), Text1[0]);
    row(encode, 7, 0, 18017, QStringLiteral("Label2_1"), Text1[1]);
    encode->setRowStretch(8, 1);
    encode->setColumnStretch(2, 1);

    QGridLayout* decode = page(18003, "Page2");
    int r = 0;
    // Rows are counted by r, not i, so the skipped list leaves no gap in the grid.
    for (int i = 0; i < 6; ++i) {
        const auto list = static_cast<DtmfList>(5 + i);
        QLabel* label = RightLabel(LangQ(l, kv::DtmfListLabel(list)), QStringLiteral("Label3_%1").arg(i));
        if (list == DtmfList::AutoAnswer) {
            // Kept for its enabled state only; the radio sets auto answer itself.
            label->hide();
            // The hidden combo still gets its signal and its enabled state from ApplyListRules,
            // and FocusNext passes over it because it is hidden.
            Combo2[i]->hide();
            continue;
        }
        decode->addWidget(label, r, 0);
        decode->addWidget(Combo2[i], r++, 1);
    }
    row(decode, r++, 0, 18018, QStringLiteral("Label2_2"), Text1[2]);
    row(decode, r++, 0, 18019, QStringLiteral("Label2_3"), Text1[3]);
    decode->setRowStretch(r, 1);
    decode->setColumnStretch(2, 1);

    QGridLayout* memories = page(18004, "Page3");
    // Memory i goes to row i % half, with its label in column (i / half) * 2. With a count of 8,
    // memory 5 lands in row 1, with its label in column 2 and its box in column 3.
    for (int i = 0; i < kv::kDtmfMemoryCount; ++i) {
        const int half = kv::kDtmfMemoryCount / 2;
        memories->addWidget(RightLabel(QString::number(i + 1), QStringLiteral("Label4_%1").arg(i)), i % half, (i / half) * 2);
        memories->addWidget(Text2[i], i % half, (i / half) * 2 + 1);
    }
    // Column 2 holds the second column of memory labels; its minimum width keeps the two halves
    // apart.
    memories->setColumnMinimumWidth(2, gap * 3);

    QHBoxLayout* buttons = ButtonRow();
    SetCloseHelpCaptions(this, l);
    // The chain runs through the tab bar, the first page, the second page (including the hidden
    // combo), the memories, and then the Close and Help buttons found by the object names
    // ButtonRow gave them.
    std::vector<QWidget*> chain{SSTab1->tabBar()};
    for (QComboBox* c : Combo1) chain.push_back(c);
    chain.insert(chain.end(), {Check1, Text1[0], Text1[1]});
    for (QComboBox* c : Combo2) chain.push_back(c);
    chain.insert(chain.end(), {Text1[2], Text1[3]});
    for (QLineEdit* t : Text2) chain.push_back(t);
    chain.push_back(findChild<QWidget*>(QStringLiteral("CommandClose")));
    chain.push_back(findChild<QWidget*>(QStringLiteral("CommandHelp")));
    SetFocusChain(chain);

    auto* column = new QVBoxLayout(this);
    column->addWidget(SSTab1);
    column->addLayout(buttons);
    // The window takes its layout's size and cannot be resized.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // Signals are connected only after every control is filled and placed, so nothing is stored
    // before ShowValues.
    for (int i = 0; i < kv::kDtmfListCount; ++i) {
        const auto list = static_cast<DtmfList>(i);
        connect(ListOf(list), &QComboBox::currentIndexChanged, this, [this, list] { ListChanged(list); });
    }
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) { ctx_.Doc.RadioData.DTMF.Sidetone = on ? 1 : 0; });
    for (int i = 0; i < 4; ++i)
        connect(Text1[i], &QLineEdit::textChanged, this, [this, i] { CodeChanged(Text1[i], CodeOf(i), false); });
    for (int i = 0; i < kv::kDtmfMemoryCount; ++i) {
        connect(Text2[i], &QLineEdit::textChanged, this, [this, i] {
            CodeChanged(Text2[i], ctx_.Doc.RadioData.DTMF.Memory[static_cast<std::size_t>(i)], true);
        });
    }
    // Showing the stored values stores them back as a user's choice would,
    // which puts out-of-range positions to the first entry and runs the rules.
    ShowValues(true);
}

kv::DTMFCodeRec& FrmDTMF::CodeOf(int box)
{
    kv::DTMFRec& dtmf = ctx_.Doc.RadioData.DTMF;
    // Box 0 maps to Bot, 1 to Eot, 2 to Stun and 3 to Kill.
    kv::DTMFCodeRec* codes[4] = {&dtmf.Bot, &dtmf.Eot, &dtmf.Stun, &dtmf.Kill};
    return *codes[box];
}

// Redisplay only: ShowValues(false) blocks every signal that would store a value back.
void FrmDTMF::ReshowDocument() { ShowValues(false); }

void FrmDTMF::ShowValues(bool storeBack)
{
    kv::DTMFRec& dtmf = ctx_.Doc.RadioData.DTMF;
    // The copy keeps the values as first shown, because storing each list back may change the
    // record while the loop still reads from it.
    const kv::DTMFRec shown = dtmf;
    for (int i = 0; i < kv::kDtmfListCount; ++i) {
        const auto list = static_cast<DtmfList>(i);
        QComboBox* combo = ListOf(list);
        {
            const QSignalBlocker block(combo);
            // Blocked so that ListChanged runs at most once per list, explicitly, and only when
            // storing back.
            ShowListIndex(combo, kv::DtmfShownIndex(shown, list));
        }
        if (storeBack) ListChanged(list);
    }
    // Run again after all lists are shown; without storing back, ListChanged never ran, so this is
    // the only place the rules apply.
    ApplyListRules();
    // A side-tone value above 1 shows unchecked and, when storing back, is put to 0 to match.
    if (storeBack && shown.Sidetone > 1) dtmf.Sidetone = 0;
    {
        const QSignalBlocker block(Check1);
        Check1->setChecked(dtmf.Sidetone == 1);
    }
    // Setting a box's text stores it back in its stored form, unless blocked.
    auto show = [storeBack](QLineEdit* box, const kv::DTMFCodeRec& code) {
        // A null blocker blocks nothing, so when storing back the textChanged handler stores the
        // shown form.
        const QSignalBlocker block(storeBack ? nullptr : box);
        box->setText(BytesToQ(kv::DtmfCodeShown(code)));
    };
    for (int i = 0; i < 4; ++i) show(Text1[i], CodeOf(i));
    for (int i = 0; i < kv::kDtmfMemoryCount; ++i) show(Text2[i], dtmf.Memory[static_cast<std::size_t>(i)]);
}

QLineEdit* FrmDTMF::MakeCodeBox(const QString& name, int help)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    // The minimum width fits the full code length of wide characters plus a margin.
    box->setMaxLength(kv::kDtmfCodeLength);
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(kv::kDtmfCodeLength, QLatin1Char('#'))) + 16);
    Watch(box, help);
    // Text that came by other ways than single keys keeps only code digits.
    connect(box, &QLineEdit::textEdited, this, [box](const QString& text) {
        const QString kept = BytesToQ(kv::DtmfCodeFiltered(QToBytes(text)));
        if (kept != text) box->setText(kept);
    });
    return box;
}

QComboBox* FrmDTMF::ListOf(DtmfList list) const
{
    const int i = static_cast<int>(list);
    return i < 5 ? Combo1[i] : Combo2[i - 5];
}

void FrmDTMF::ListChanged(DtmfList list)
{
    // A position of -1 (no selection) is passed on unchanged.
    const int position = ListOf(list)->currentIndex();
    kv::RadioDataRec& doc = ctx_.Doc.RadioData;
    // The signaling list is stored through the whole radio data and the view hub; every other list
    // only touches the DTMF record.
    if (list == DtmfList::Signaling) kv::StoreDtmfSignaling(doc, position, *ctx_.Views);
    else kv::StoreDtmfList(doc.DTMF, list, position);
    // Rules run after every store, so the dependent lists follow at once.
    ApplyListRules();
}

void FrmDTMF::ApplyListRules()
{
    const kv::DTMFRec& dtmf = ctx_.Doc.RadioData.DTMF;
    ListOf(DtmfList::Separator)->setEnabled(kv::DtmfSeparatorEnabled(dtmf));
    ListOf(DtmfList::AutoAnswer)->setEnabled(kv::DtmfAutoAnswerEnabled(dtmf));
}

void FrmDTMF::CodeChanged(QLineEdit* box, kv::DTMFCodeRec& code, bool memory)
{
    kv::StoreDtmfCode(code, QToBytes(box->text()));
    // The detail editor's call-memory list offers the memories in use.
    if (memory) ctx_.Views->DetailEditorRefresh();
}

void FrmDTMF::FocusNext(QWidget* from)
{
    const auto it = std::find(chain_.begin(), chain_.end(), from);
    if (it == chain_.end()) {
        EditorView::FocusNext(from);
        return;
    }
    // Climbs parents until a page of SSTab1 is found; widgets outside the pages, such as the tab
    // bar and buttons, give -1 and leave the page as it is.
    auto pageOf = [this](QWidget* w) {
        for (; w && w != this; w = w->parentWidget())
            if (const int page = SSTab1->indexOf(w); page >= 0) return page;
        return -1;
    };
    for (auto next = it + 1; next != chain_.end(); ++next) {
        QWidget* w = *next;
        if (!w->isEnabled() || w->isHidden()) continue;
        if (const int page = pageOf(w); page >= 0) SSTab1->setCurrentIndex(page);
        w->setFocus(Qt::TabFocusReason);
        return;
    }
    EditorView::FocusNext(from);
}

bool FrmDTMF::FilterKey(QWidget* watched, QKeyEvent* event)
{
    // Only code boxes are filtered; other watched controls get every key.
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box) return false;
    // Clipboard keys are eaten, so text reaches a code box only key by key.
    if (IsClipboardKey(event)) return true;
    const QString text = event->text();
    if (text.size() != 1) return false;
    const char16_t c = text[0].unicode();
    // Non-ASCII characters are dropped.
    if (c > 127) return true;
    if (c < 32 || c == 127) return false;   // editing keys
    // Zero means the character has no code character and the key is eaten. A key that maps to a
    // different character is eaten and that character is inserted instead; a key that maps to
    // itself passes on unchanged.
    const char digit = kv::DtmfCodeChar(c);
    if (!digit) return true;
    if (digit != static_cast<char>(c)) {
        box->insert(QString(QLatin1Char(digit)));
        return true;
    }
    return false;
}

}  // namespace kv::ui
