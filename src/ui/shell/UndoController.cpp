/*
 * Keeps the working document's undo history as whole snapshots. An application-wide event filter
 * starts a single-shot 0 ms timer after user input, and its timeout calls Record, which adds a
 * step only when a fresh snapshot differs from the history's current state. Run and RunReplacing
 * bracket commands so their changes carry the command's name; Undo and Redo store pending edits,
 * restore a state and reshow the views.
 */
#include "ui/shell/UndoController.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QWidget>

#include "ui/editors/EditorView.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmMain.h"

namespace kv::ui {

namespace {

constexpr int kMenuUndo = 10230;
constexpr int kMenuRedo = 10231;
constexpr int kMenuUndoStep = 10232;
constexpr int kMenuRedoStep = 10233;
constexpr int kTipUndo = 11020;
constexpr int kTipRedo = 11021;
constexpr int kTipUndoStep = 11022;
constexpr int kTipRedoStep = 11023;
// Text id of a step: this base plus its StepKind value.
constexpr int kStepTextBase = 27600;   // + the step kind

// Only Shift, Control, Alt and Meta count, matched exactly: Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y, but
// not Ctrl+Alt+Z.
bool IsUndoKey(const QKeyEvent* e)
{
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    return (e->key() == Qt::Key_Z && (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) ||
           (e->key() == Qt::Key_Y && mods == Qt::ControlModifier);
}

bool IsUserAction(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Drop:
    case QEvent::FocusOut:
    case QEvent::Close:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

}  // namespace

QString StepText(const kv::Language& language, const kv::StepName& name)
{
    const QString text = LangQ(language, kStepTextBase + static_cast<int>(name.Kind));
    if (!text.contains(QStringLiteral("%1"))) return text;
    // For OpenView the number is a language text id naming the view; otherwise a channel number
    // such as 12 fills %1 as 12.
    if (name.Kind == kv::StepKind::OpenView) return text.arg(LangQ(language, name.Number));
    if (name.Number == kv::kVfoChannel) return text.arg(QStringLiteral("VFO"));
    return text.arg(name.Number);
}

UndoController::UndoController(kv::AppContext& ctx, frmMain& main) : QObject(&main), ctx_(ctx), main_(main)
{
    setObjectName(QStringLiteral("UndoController"));
    check_.setObjectName(QStringLiteral("UndoCheckTimer"));
    // Single-shot at 0 ms, so a burst of input events handled together leads to one Record from
    // the event loop.
    check_.setSingleShot(true);
    check_.setInterval(0);
    connect(&check_, &QTimer::timeout, this, [this] { Record(); });
    // On the application, the filter also sees events in dialogs, so changes made there are found.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    history_.Reset(kv::TakeSnapshot(ctx_.Doc));
}

UndoController::~UndoController()
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool UndoController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride && IsUndoKey(static_cast<QKeyEvent*>(event))) {
        // A text box would take Ctrl+Z for its own text; in the main window
        // the document's undo wins (the box's value is stored first).
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only widgets in the main window are redirected, so a dialog's text box keeps its own
        // Ctrl+Z; ignoring the override hands the key to the undo shortcut.
        if (widget && widget->window() == &main_) {
            event->ignore();
            return true;
        }
    }
    // Once the action is handled (and what it queued has run), look for a change.
    if (IsUserAction(type) && !restoring_ && !check_.isActive()) check_.start();
    return QObject::eventFilter(watched, event);
}

void UndoController::Reset()
{
    running_.clear();
    rowCommand_.reset();
    reshown_.reset();
    history_.Reset(kv::TakeSnapshot(ctx_.Doc));
    UpdateActions();
}

void UndoController::Record(const std::optional<kv::StepName>& name)
{
    if (restoring_) return;
    kv::DocumentSnapshot now = kv::TakeSnapshot(ctx_.Doc);
    // An unchanged document, or the state views wrote back after a restore, adds no step, but the
    // actions are still refreshed.
    if (now == history_.Current() || (reshown_ && now == *reshown_)) {
        UpdateActions();
        return;
    }
    kv::StepName step;
    // Name order: the caller's, then the innermost running command's, then one derived from the
    // two states.
    if (name) step = *name;
    else if (!running_.empty()) step = running_.back();
    else step = kv::DescribeChange(history_.Current(), now);
    history_.Record(std::move(now), step);
    reshown_.reset();
    UpdateActions();
}

void UndoController::CommitEditors()
{
    main_.SetSaveEditData();
    if (ChannelDetailView* detail = main_.Hub().detail) detail->CommitPendingEdit();
}

void UndoController::Run(const kv::StepName& name, const std::function<void()>& command, bool commitFirst)
{
    if (commitFirst) CommitEditors();
    // Earlier changes become their own step first, so the command's step holds only its changes;
    // checks during its dialogs are named from running_.
    Record();
    running_.push_back(name);
    command();
    running_.pop_back();
    Record(name);
}

void UndoController::RunReplacing(const kv::StepName& name, const std::function<void()>& command)
{
    Record();
    const kv::DocumentIdentity before{ctx_.Doc.FileName, ctx_.Doc.Untitled};
    running_.push_back(name);
    command();
    running_.pop_back();
    const kv::DocumentIdentity after{ctx_.Doc.FileName, ctx_.Doc.Untitled};
    // Recorded without comparing states, with the file name and untitled flag from before and
    // after.
    history_.Record(kv::TakeSnapshot(ctx_.Doc), name, before, after);
    reshown_.reset();
    UpdateActions();
}

void UndoController::RowCommandRan()
{
    if (!rowCommand_) return;
    const kv::StepName name = *rowCommand_;
    rowCommand_.reset();
    Record(name);
}

void UndoController::BeforeSave()
{
    CommitEditors();
    Record();
}

void UndoController::AfterSave()
{
    // The snapshot is marked saved only when the commands report no unsaved change.
    if (!main_.Commands().IsModified()) history_.MarkSaved(kv::TakeSnapshot(ctx_.Doc));
    reshown_.reset();
    UpdateActions();
}

void UndoController::Undo()
{
    CommitEditors();
    // Unrecorded typing becomes a step first, so this undo takes it back instead of dropping it.
    Record();
    Restore(history_.Undo());
}

void UndoController::Redo()
{
    CommitEditors();
    Record();
    Restore(history_.Redo());
}

void UndoController::Restore(const kv::UndoHistory::Move& move)
{
    if (!move.State) return;
    // Blocks Record and the filter's check while views close, the state is replaced and views
    // reshow.
    restoring_ = true;
    kv::RadioDataRec probe;
    kv::UnpackRecord(move.State->Record.data(), move.State->Record.size(), probe);
    const bool otherModel = !(probe.Model == ctx_.Doc.RadioData.Model);
    // Views of another model or band are built anew, as after a read.
    if (otherModel) main_.CloseCurAllWindows();
    kv::RestoreSnapshot(*move.State, ctx_.Doc);
    if (move.Identity) {
        ctx_.Doc.FileName = move.Identity->FileName;
        ctx_.Doc.Untitled = move.Identity->Untitled;
    }
    if (otherModel) {
        main_.ApplyMainCaptions();
        main_.LoadTree();
        main_.Views().ShowSingleView(kChannelTableView);
    } else {
        ReshowViews();
    }
    main_.ShowMainTxt();
    restoring_ = false;
    // Views may store values back while reshowing; a differing state is kept in reshown_ so Record
    // does not count it as a change.
    kv::DocumentSnapshot now = kv::TakeSnapshot(ctx_.Doc);
    if (now == history_.Current()) reshown_.reset();
    else reshown_ = std::move(now);
    UpdateActions();
}

void UndoController::ReshowViews()
{
    ctx_.Views->AllChannelsChanged();
    for (QMdiSubWindow* sub : main_.Area()->subWindowList())
        if (auto* view = qobject_cast<EditorView*>(sub->widget())) view->ReshowDocument();
}

void UndoController::UpdateActions()
{
    const kv::Language& l = ctx_.Lang;
    const kv::StepName* undo = history_.UndoName();
    const kv::StepName* redo = history_.RedoName();
    // With a step, the menu text and tooltip put StepText in %1 and both are enabled; without one,
    // the plain texts show and both are disabled.
    auto apply = [&](const char* item, const char* button, const kv::StepName* step, int plain, int named, int tip,
                     int namedTip) {
        const QString name = step ? StepText(l, *step) : QString();
        QAction* a = main_.Action(QString::fromLatin1(item));
        QAction* b = main_.Action(QString::fromLatin1(button));
        if (a) {
            a->setEnabled(step != nullptr);
            a->setText(step ? LangQ(l, named).arg(name) : LangQ(l, plain));
        }
        if (b) {
            b->setEnabled(step != nullptr);
            b->setToolTip(step ? LangQ(l, namedTip).arg(name) : LangQ(l, tip));
        }
    };
    apply("mnuEditUndo", "Undo", undo, kMenuUndo, kMenuUndoStep, kTipUndo, kTipUndoStep);
    apply("mnuEditRedo", "Redo", redo, kMenuRedo, kMenuRedoStep, kTipRedo, kTipRedoStep);
    main_.setWindowModified(main_.Commands().IsModified());
}

}  // namespace kv::ui
