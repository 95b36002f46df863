/*
 * Keeps view factories by name and shows each view as an MDI child window whose object name is
 * that name, which is how Find, IsActive and the close calls match it.
 */
#include "ui/shell/ViewRegistry.h"

#include <QAction>
#include <QMenu>

namespace kv::ui {

void CloseView(QWidget* view)
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget())) frame->close();
    else view->close();
}

QMdiSubWindow* ViewRegistry::Find(const QString& name) const
{
    for (QMdiSubWindow* w : area_.subWindowList())
        if (w->objectName() == name) return w;
    return nullptr;
}

QMdiSubWindow* ViewRegistry::ShowSingleView(const QString& name)
{
    if (QMdiSubWindow* open = Find(name)) {
        area_.setActiveSubWindow(open);
        open->raise();
        return open;
    }
    const auto it = factories_.find(name);
    // An unregistered name or a factory returning null opens nothing and returns null.
    if (it == factories_.end()) return nullptr;
    QWidget* view = it->second();
    if (!view) return nullptr;
    QMdiSubWindow* sub = area_.addSubWindow(view);
    sub->setObjectName(name);
    // Deleted on close, so a closed view leaves subWindowList and a later call builds it anew.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(view->windowIcon());
    // Ctrl+W writes to the radio; the child window's Close keeps its other keys.
    if (QMenu* menu = sub->systemMenu())
        for (QAction* a : menu->actions()) {
            QList<QKeySequence> keys = a->shortcuts();
            if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0) a->setShortcuts(keys);
        }
    sub->show();
    // Each new view cascades all child windows before it is made active.
    area_.cascadeSubWindows();
    area_.setActiveSubWindow(sub);
    return sub;
}

void ViewRegistry::CloseViewsNamed(const QString& name)
{
    for (QMdiSubWindow* w : area_.subWindowList())
        if (w->objectName() == name) w->close();
}

void ViewRegistry::CloseAllExcept(const QString& keepName)
{
    // An empty keepName skips the name check, so every child window is closed.
    for (QMdiSubWindow* w : area_.subWindowList())
        if (keepName.isEmpty() || w->objectName() != keepName) w->close();
}

bool ViewRegistry::IsActive(const QString& name) const
{
    const QMdiSubWindow* w = area_.activeSubWindow();
    return w && w->objectName() == name;
}

}  // namespace kv::ui
