/*
 * Helpers shared by the radio-wide editors convert byte texts to and from QString as Latin-1 and
 * select drop-down entries by index or text; EditorView gives those editors common key handling.
 * Controls registered with Watch carry their help context as a property and pass their key presses
 * through eventFilter. eventFilter opens help on F1, moves along the chain from SetFocusChain on
 * Enter, and then offers the key to the FilterKey hook that subclasses override. SetFocusChain
 * must run after the controls exist, since it also sets the Qt tab order and focuses the first
 * one.
 */
#include "ui/editors/EditorView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"
#include "ui/shell/ViewRegistry.h"

namespace kv::ui {

namespace {

// Read by eventFilter on F1; a watched control without this property falls back to the view's own
// help context.
const char* const kHelpProperty = "helpContext";

}  // namespace

// The size is passed explicitly, so zero bytes inside the text are kept.
QString BytesToQ(const std::string& bytes) { return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())); }

std::string QToBytes(const QString& text)
{
    // Characters outside Latin-1 cannot survive this conversion, so only texts made of byte-sized
    // characters round-trip.
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void ShowListIndex(QComboBox* combo, int index)
{
    if (combo->count() == 0) {
        combo->setCurrentIndex(-1);
        return;
    }
    // With entries A, B, A and index 2, the text A is looked up and entry 0 is selected, so
    // duplicates always resolve to the earliest one.
    if (index < 0 || index >= combo->count()) index = 0;
    const QString text = combo->itemText(index);
    combo->setCurrentIndex(text.isEmpty() ? -1 : combo->findText(text, Qt::MatchExactly));
}

void ShowListText(QComboBox* combo, const QString& text)
{
    // A text not in the list gives -1 and so falls back to entry 0.
    const int found = combo->findText(text, Qt::MatchExactly);
    ShowListIndex(combo, found >= 0 ? found : 0);
}

kv::ListChoice ChoiceOf(const QComboBox* combo)
{
    // With no selection the choice carries index -1 and an empty text.
    const int index = combo->currentIndex();
    return kv::ListChoice{index, index >= 0 ? FromQ(combo->itemText(index)) : std::string()};
}

void FillList(QComboBox* combo, const std::vector<std::string>& entries)
{
    combo->clear();
    for (const auto& e : entries) combo->addItem(ToQ(e));
}

bool IsClipboardKey(const QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Copy) ||
        event->matches(QKeySequence::Paste))
        return true;
    const QString text = event->text();
    // A lone typed control character among these three codes also counts, so the key is caught
    // even when no standard sequence matches.
    return text.size() == 1 && (text[0].unicode() == 24 || text[0].unicode() == 22 || text[0].unicode() == 3);
}

EditorView::EditorView(const char* name, int helpContext, HelpFn showHelp, QWidget* parent)
    : QWidget(parent), helpContext_(helpContext), showHelp_(std::move(showHelp))
{
    setObjectName(QString::fromLatin1(name));
}

void EditorView::Watch(QWidget* w, int context)
{
    // A context of zero or less leaves the property unset, so F1 there uses the view's context.
    if (context > 0) w->setProperty(kHelpProperty, context);
    w->installEventFilter(this);
}

void EditorView::SetFocusChain(std::vector<QWidget*> chain)
{
    chain_ = std::move(chain);
    for (std::size_t i = 0; i + 1 < chain_.size(); ++i) setTabOrder(chain_[i], chain_[i + 1]);
    // The view opens with its first control ready for the keyboard.
    if (!chain_.empty()) chain_.front()->setFocus(Qt::OtherFocusReason);
}

void EditorView::FocusNext(QWidget* from)
{
    // A widget outside the chain gets Qt's own next-child focus.
    const auto it = std::find(chain_.begin(), chain_.end(), from);
    if (it == chain_.end()) {
        focusNextChild();
        return;
    }
    const std::size_t start = static_cast<std::size_t>(it - chain_.begin());
    // Walks forward with wrap-around over the other entries: with four entries and from at index 2
    // it tries 3, 0, then 1. If none is enabled and visible, the focus stays where it is.
    for (std::size_t step = 1; step < chain_.size(); ++step) {
        QWidget* next = chain_[(start + step) % chain_.size()];
        if (next->isEnabled() && next->isVisibleTo(this)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool EditorView::FilterKey(QWidget*, QKeyEvent*) { return false; }

QHBoxLayout* EditorView::ButtonRow()
{
    auto* closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("CommandClose"));
    auto* help = new QPushButton(this);
    help->setObjectName(QStringLiteral("CommandHelp"));
    connect(closeButton, &QPushButton::clicked, this, [this] { CloseView(this); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(helpContext_); });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(closeButton);
    row->addWidget(help);
    return row;
}

QLabel* EditorView::RightLabel(const QString& text, const QString& name)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

void EditorView::ShowHelp(int context) const
{
    // Without a callback, F1 and the Help button do nothing.
    if (showHelp_) showHelp_(context);
}

bool EditorView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // F1 is eaten, so the control never sees it; the control's own property wins over the
        // view's context.
        if (key->key() == Qt::Key_F1) {
            const QVariant context = watched->property(kHelpProperty);
            ShowHelp(context.isValid() ? context.toInt() : helpContext_);
            return true;
        }
        // An open drop-down takes Enter as its choice.
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (IsEnterPress(key) && !(combo && combo->view()->isVisible())) {
            FocusNext(widget);
            return true;
        }
        // The subclass sees only keys that were neither F1 nor a handled Enter; a watched object
        // that is not a widget skips the hook.
        if (widget && FilterKey(widget, key)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void EditorView::keyPressEvent(QKeyEvent* event)
{
    // F1 that reaches the view itself, not through a watched control, uses the view's context.
    if (event->key() == Qt::Key_F1) {
        ShowHelp(helpContext_);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace kv::ui
