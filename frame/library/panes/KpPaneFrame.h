// The frame every docking pane of the standard frame shows its window in:
// `CKpPaneFrame` gives the pane command bars of its own and hands their
// commands to the main frame; the pane's real window (its content) lives in
// the frame's view, `CKpPaneView`.
//
// The view follows its own size one event later: a resize posts a deferred
// size event, and only that moves the content to 0,0 with the new size and
// then repaints the whole canvas (the pane's resize has moved the canvas
// beside it). A second content hides the first, which stays with its owner.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QDockWidget;
class QIcon;
class QToolBar;

namespace kp::panes {

// The size type of the view's posted size event (the deferred one).
constexpr int kPaneDeferredSizeType = 168;
// The commands a pane frame's bars hand to the main frame.
constexpr int kPaneCommandFirst = 35300;
constexpr int kPaneCommandLast = 43500;
// The view's window id within its frame.
constexpr int kPaneViewId = 0xE900;

class CKpPaneView : public QWidget {
    Q_OBJECT
public:
    explicit CKpPaneView(QWidget* parent = nullptr);

    // Puts a window into the view: the previous content (while it is still
    // the view's child) is hidden, the new one becomes a child of the view,
    // sized to it and shown without being activated. Null does nothing.
    void SetContent(QWidget* window);
    QWidget* content() const { return m_content; }

    // Repaints the whole canvas; run after each deferred resize of the content.
    std::function<void()> repaintCanvas;

    // The content's sizes, so that the pane keeps the room its window asks for.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QPointer<QWidget> m_content;
    QSize m_pendingSize;
    bool m_sizePosted = false;
};

class CKpPaneFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CKpPaneFrame(QWidget* parent = nullptr);

    CKpPaneView* view() const { return m_view; }

    // A bar of the pane's own (above the view unless told otherwise).
    QToolBar* AddBar(const QString& name, const QString& title, Qt::ToolBarArea area = Qt::TopToolBarArea);
    // A command button on one of its bars; a command from 35300 to 43500
    // goes to the main frame's dispatcher when clicked. Its action.
    QAction* AddCommand(QToolBar* bar, int id, const QString& text, const QIcon& icon);
    // Hands a command to the main frame; false outside the range or without dispatcher.
    bool RouteCommand(int id);
    // The actions of the bars' commands in the range, for the main frame's update pass.
    QList<QAction*> commandActions() const;

    // The main frame's command dispatcher (set by the frame that makes the pane frame).
    std::function<bool(int)> dispatchCommand;

private:
    CKpPaneView* m_view;
};

// The pane frame a docking pane shows (null when it shows a plain window).
CKpPaneFrame* PaneFrameOf(const QDockWidget* pane);
// What a docking pane shows: its pane frame's content, else its own widget.
QWidget* PaneContent(const QDockWidget* pane);

} // namespace kp::panes
