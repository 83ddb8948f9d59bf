// Edge docking for a small floating window: a window left within the dock
// border of a screen edge slides out past that edge once the pointer has
// left it for the delay, in steps of the interval, until a strip of it stays
// on the screen; the pointer on that strip slides it back in.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>

class QWidget;

namespace kp::tramble {

class KpEdgeAutoHide : public QObject {
    Q_OBJECT
public:
    enum Edge { None, Left, Top, Right, Bottom };
    static constexpr int kStrip = 4;  // pixels that stay on the screen

    explicit KpEdgeAutoHide(QObject* parent = nullptr);

    void SetAnimationInterval(int ms) { m_step.setInterval(ms); }
    void SetAnimationDelay(int ms) { m_delay.setInterval(ms); }
    void SetDockBorderSize(int pixels) { m_border = pixels; }
    void SetPopupEnable(bool enabled);
    bool popupEnabled() const { return m_enabled; }
    void Attach(QWidget* window);

    // The edge the window is docked at within the screen (None when it is not).
    static Edge DockedEdge(const QRect& window, const QRect& screen, int border);
    // Where the window stands slid out past that edge.
    static QPoint HiddenPosition(const QRect& window, const QRect& screen, Edge edge);

    bool hidden() const { return m_hidden; }
    // The window's place before it slid out (valid while hidden or moving).
    QPoint shownPosition() const { return m_shown; }
    // Slides the window out now (as the delay's end does) or back in.
    void slideOut();
    void slideIn();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step();
    QRect screen() const;

    QPointer<QWidget> m_window;
    QTimer m_delay, m_step;
    int m_border = 10;
    bool m_enabled = true;
    bool m_hidden = false;
    bool m_moving = false;
    Edge m_edge = None;
    QPoint m_shown, m_target;
};

} // namespace kp::tramble
