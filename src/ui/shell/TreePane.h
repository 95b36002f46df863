#pragma once
// The tree pane on the left of the main window: its title, a close button,
// the tree of views and the splitter bar that widens or narrows it.
#include <QFrame>
#include <QLabel>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>

namespace kv::ui {

class TreePane;

// The bar at the pane's right edge; dragging it changes the pane's width.
class SplitterBar : public QFrame {
    Q_OBJECT
public:
    explicit SplitterBar(TreePane& pane, QWidget* parent = nullptr);
    bool Dragging() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TreePane& pane_;
    bool dragging_ = false;
};

class TreePane : public QFrame {
    Q_OBJECT
public:
    // clientWidth gives the width of the main window's client area in pixels.
    TreePane(std::function<int()> clientWidth, QWidget* parent = nullptr);

    QTreeWidget* Tree() const { return tree_; }
    QLabel* Title() const { return title_; }
    SplitterBar* Splitter() const { return splitter_; }
    // The drag rule: x pixels right of the splitter's left edge.
    void DragTo(int x);

signals:
    void closeRequested();

private:
    std::function<int()> clientWidth_;
    QLabel* title_;
    QToolBar* toolbar_;
    QTreeWidget* tree_;
    SplitterBar* splitter_;
};

}  // namespace kv::ui
