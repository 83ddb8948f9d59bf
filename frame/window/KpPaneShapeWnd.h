// The side panel's handle: a small frameless window in the shape of its
// picture (the picture's alpha is the window's mask, drawn at 229/255),
// vertically centred on the canvas's left or right edge. It shows while the
// side panel is tucked away and hides while the panel is out; every 500 ms it
// looks at the mouse, the panel's auto-hide button and the canvas and moves
// the panel and itself. With the second board's canvas beside the main one
// the dual-board plug-in draws the handle: the window only reports the
// panel's side through the frame event.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <cstdint>

namespace kp::frame {

// What the handle needs of the frame (the standard frame answers it; tests give their own).
class PaneShapeHost {
public:
    virtual ~PaneShapeHost() = default;
    virtual bool frameVisible() const = 0;
    // The canvas windows' rectangles in desktop pixels (empty without one).
    virtual QRect canvasRect() const = 0;
    virtual QRect aidCanvasRect() const = 0;
    virtual bool aidCanvasVisible() const = 0;
    // The side panel's frame window (the floating pane), null without one.
    virtual QWidget* sidePanel() const = 0;
    // True while the side panel is docked in the frame's layout: nothing is
    // tucked away then, and the handle stays hidden.
    virtual bool panelDocked() const { return false; }
    // The panel's tab position: 1 left, 3 right.
    virtual int panelSide() const = 0;
    virtual void setPanelSide(int side) = 0;
    // The auto-hide button of the panel: whether it exists and is pressed.
    virtual bool hasAutoHideButton() const = 0;
    virtual bool autoHidePressed() const = 0;
    virtual QPoint cursor() const = 0;
    // Repaints a whole canvas (the aid one when asked).
    virtual void repaintCanvas(bool aid) = 0;
    // The UI builder's dual-board flag and the frame's dual-board layout flag.
    virtual bool dualBoardFlag() const = 0;
    virtual bool dualBoardLayout() const = 0;
    virtual bool dualBoardOption() const = 0;
    // OnDualBoardShapWndEvent(padding position, flag).
    virtual void fireShapeEvent(int32_t padding, uint32_t flag) = 0;
    // The frame's command (12009, 12320).
    virtual void sendCommand(int32_t id) = 0;
};

class CPaneShapeWnd : public QWidget {
public:
    // The tucked-away panel's place: out of every screen.
    static constexpr QPoint kTucked{99999, 99999};
    static constexpr int kAlpha = 229;
    static constexpr int kPeriodMs = 500;

    // With a parent (the frame's window) it goes with that window.
    CPaneShapeWnd(PaneShapeHost& host, QImage left, QImage right, int32_t pendingPane = 0, QWidget* parent = nullptr);
    ~CPaneShapeWnd() override;

    // Sets the window's shape from a picture's alpha; false when the picture
    // is empty or fully transparent (the window keeps its shape); true without
    // work for the picture already shown.
    bool SetShape(int alpha, const QImage& picture);
    // One timer tick: the single-board step, or the dual-board step when the
    // UI builder's dual-board flag is set and the main-side flag is 0.
    void tick();
    void singleBoardStep();
    void dualBoardStep();
    // Frame command 12009: the panel's side reported in dual-board mode.
    void announceLayout();
    // Frame command 12320: the handle on the side its position says.
    void placeBesidePanel();
    // The item commands' request: 0 left, 1 right (main canvas), 3 and 4 the
    // dual-board sides; any other code does nothing.
    void showAtSide(int code, int32_t paneId);
    // A click on the handle: the tucked panel comes out against the canvas
    // on the handle's side (under the pointer, so it stays out until the
    // pointer leaves it), and the handle hides.
    void bringPanelOut();

    int side() const { return m_side; }
    bool mainSide() const { return m_mainSide; }
    int32_t pendingPane() const { return m_pending; }
    // The picture shown (null before one).
    const QImage& shownPicture() const { return m_shown; }
    QTimer& timer() { return m_timer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Left (1) when the handle's left edge lies left of the canvas's middle, else right (3).
    int sideFromPosition(const QRect& canvas) const;
    void placeHandle(int side, const QRect& canvas);
    void step(bool dual);
    // The panel's frame against the target canvas on a side, as high as the canvas.
    void holdOut(QWidget* panel, int side, const QRect& target, bool dual);

    PaneShapeHost& m_host;
    QImage m_left, m_right, m_shown;
    int m_alpha = kAlpha;
    bool m_mainSide = true;
    int m_side = 1;
    int32_t m_pending = 0;
    QTimer m_timer;
};

} // namespace kp::frame
