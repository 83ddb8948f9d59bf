// The screen loupe's window: a square that shows, two or four times
// enlarged, what lies under it on a picture of the screen taken while the
// loupe itself is hidden, with an optional measuring cross whose ticks are
// labelled in screen pixels / 10. Dragged by its face, resized by its
// bottom-right corner, its menu on a click.
#pragma once

#include "platform/win/KpWindowMessages.h"

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace kp::tramble {

namespace loupecmd {
inline constexpr int TwoTimes = 1001, FourTimes = 1002, Exit = 1003, ShowStaff = 32789, Topmost = 32769;
}
// The message that closes the loupe when its wParam is 2 (WM_USER + 302).
inline constexpr unsigned kLoupeCloseMessage = 1326;

class CKpLoupeWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickSpacing = 10;
    static constexpr int kGripSize = 20;
    static constexpr int kMinSide = kGripSize / 2;
    static constexpr int kMaxSide = 1000;

    explicit CKpLoupeWindow(QWidget* parent = nullptr);
    ~CKpLoupeWindow() override;

    int magnification() const { return m_magnification; }
    bool staff() const { return m_staff; }
    bool blank() const { return m_blank; }
    bool active() const { return m_active; }
    void setActive(bool on) { m_active = on; }
    bool topmost() const { return m_topmost; }
    void setTopmost(bool on);
    QMenu* menu() const { return m_menu; }

    // The screen area shown: (width / magnification) x (height /
    // magnification) round the loupe's centre, in screen coordinates.
    QRect sourceRect() const;
    // A new picture of the screen, taken with the loupe hidden; blank cleared.
    void takeSnapshot();
    const QImage& snapshot() const { return m_shot; }
    // The cross's labels: their texts and boxes, in window coordinates.
    struct Label {
        QString text;
        QRect box;
    };
    QList<Label> staffLabels() const;

    // A menu command (ids of loupecmd); false for one it does not have.
    bool command(int id);
    // Called by Exit (the tool records itself hidden).
    std::function<void()> onExit;
    // Paints into a painter of the window's size (also the repaint).
    void paintLoupe(QPainter& p) const;
    // Sets the picture and its screen origin directly (benchmarks).
    void setSnapshot(const QImage& shot, const QPoint& origin);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Put up from a menu or a button, it takes the keyboard so Escape closes it.
    void showEvent(QShowEvent* event) override;

private:
    bool inGrip(const QPoint& at) const;
    void showMenu(const QPoint& global);

    QImage m_shot;
    QPoint m_shotOrigin;
    int m_magnification = 2;
    bool m_staff = false;
    bool m_blank = false;
    bool m_active = true;
    bool m_topmost = true;
    QPointer<QMenu> m_menu;
    bool m_pressed = false, m_resizing = false;
    QPoint m_pressPoint, m_lastPoint;
    QRect m_pressRect;
    double m_dragDistance = 0;
    HWND m_messageWindow = nullptr;

public:
    HWND messageWindow() const { return m_messageWindow; }
};

} // namespace kp::tramble
