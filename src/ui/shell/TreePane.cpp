/*
 * A fixed-width side pane holding a bold title, a close button and a tree without a header, with a
 * thin bar on its right edge that resizes the pane when dragged. The bar passes each mouse x,
 * taken relative to itself, to DragTo. DragTo adds that x to the pane width and applies the result
 * only between a minimum and the width reported by the caller's function. The close action is
 * forwarded as the closeRequested signal.
 */
#include "ui/shell/TreePane.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {
constexpr int kPaneWidthTwips = 2565;
constexpr int kSplitterWidthTwips = 90;
constexpr int kMinPaneTwips = 300;
}  // namespace

SplitterBar::SplitterBar(TreePane& pane, QWidget* parent) : QFrame(parent), pane_(pane)
{
    setObjectName(QStringLiteral("CommandMove"));
    setCursor(Qt::SplitHCursor);
    setFrameShape(QFrame::VLine);
    setFrameShadow(QFrame::Raised);
    setMouseTracking(true);
}

void SplitterBar::mousePressEvent(QMouseEvent* event)
{
    // Only the left button starts a drag, while releasing any button ends it.
    if (event->button() == Qt::LeftButton) dragging_ = true;
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(Qt::SplitHCursor);
    // Mouse tracking also delivers moves with no button held; those only reset the cursor.
    if (dragging_) pane_.DragTo(static_cast<int>(event->position().x()));
}

void SplitterBar::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

TreePane::TreePane(std::function<int()> clientWidth, QWidget* parent)
    : QFrame(parent), clientWidth_(std::move(clientWidth))
{
    setObjectName(QStringLiteral("TreePane"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("PaneFrame"));
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(TwipsToPixels(this, 120) / 2, 4, 0, 0);
    auto* header = new QHBoxLayout;
    title_ = new QLabel(inner);
    title_->setObjectName(QStringLiteral("PaneTitle"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    toolbar_ = new QToolBar(inner);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setIconSize(QSize(12, 12));
    QAction* close = toolbar_->addAction(style()->standardIcon(QStyle::SP_TitleBarCloseButton), QString());
    close->setObjectName(QStringLiteral("PaneClose"));
    close->setToolTip(QStringLiteral("关闭"));
    connect(close, &QAction::triggered, this, &TreePane::closeRequested);
    header->addWidget(title_, 1);
    header->addWidget(toolbar_);
    column->addLayout(header);

    tree_ = new QTreeWidget(inner);
    tree_->setObjectName(QStringLiteral("TreeView1"));
    tree_->header()->hide();
    tree_->setRootIsDecorated(true);
    // A narrow pane scrolls its tree sideways instead of cutting the node texts short.
    tree_->setTextElideMode(Qt::ElideNone);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    column->addWidget(tree_, 1);

    splitter_ = new SplitterBar(*this, this);
    // Never narrower than three pixels, however few pixels the twips convert to.
    splitter_->setFixedWidth(std::max(3, TwipsToPixels(this, kSplitterWidthTwips)));
    outer->addWidget(inner, 1);
    outer->addWidget(splitter_);
    setFixedWidth(TwipsToPixels(this, kPaneWidthTwips));
}

void TreePane::DragTo(int x)
{
    // x is relative to the bar at the pane's right edge, so a move 20 pixels to the right of the
    // bar's left side widens a 171-pixel pane to 191, and a negative x narrows it. A width below
    // the minimum or above the client width is ignored rather than clamped.
    const int w = width() + x;
    if (w >= TwipsToPixels(this, kMinPaneTwips) && w <= clientWidth_()) setFixedWidth(w);
}

}  // namespace kv::ui
