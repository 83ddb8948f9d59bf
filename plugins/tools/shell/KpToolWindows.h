// The two small windows the tools share: the modeless error box
// (CKpMessageBox, "Open file error") and the window that hands its left
// button and mouse moves on to a target window (CKpWindow).
#pragma once

#include <QDialog>
#include <QToolButton>
#include <QPointer>
#include <QWidget>

#include <functional>



namespace kp::gizmark {

// The error box: made over its owner, shown modeless and centred on it; its
// Ok button (and closing it) destroys the window, while the object stays
// with its owner and can make the window again.
class CKpMessageBox {
public:
    ~CKpMessageBox();
    // Makes (or makes again) the window with the owner as parent, shows it
    // centred over the owner and answers it.
    QDialog* Show(QWidget* owner);
    QDialog* window() const { return m_dialog.data(); }

private:
    QPointer<QDialog> m_dialog;
};

// A plain child window, class "CKpWindow", that forwards its left-button and
// mouse-move events to the target (the point converted through the screen).
// Without a target a press sets the pressed flag and a release clears it. It
// erases no background.
class CKpWindow : public QWidget {
public:
    explicit CKpWindow(QWidget* parent = nullptr);
    void setTarget(QWidget* target) { m_target = target; }
    QWidget* target() const { return m_target.data(); }
    bool pressed() const { return m_pressed; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override {}

private:
    void forward(QMouseEvent* event);
    QPointer<QWidget> m_target;
    bool m_pressed = false;
};

// How a teacher closes a tool's window (an instrument, a shade): Escape,
// wherever the focus is (the newest tool's window takes the key first),
// and a close button that stands at the window's top right corner while the
// window shows. Made as the window's child, it goes with the window.
class ToolWindowCloser : public QObject {
public:
    ToolWindowCloser(QWidget* window, std::function<void()> close);
    ~ToolWindowCloser() override;
    QToolButton* button() const { return m_button.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    QPointer<QWidget> m_window;
    QPointer<QToolButton> m_button;
    std::function<void()> m_close;
};

} // namespace kp::gizmark
