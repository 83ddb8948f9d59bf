// The windows that carry media players on top of the canvas and keep them
// from swallowing the pen: CKpWindow, the host widget (a child of the
// canvas widget) that hands presses, moves and releases to its mouse
// target in the target's coordinates, and CKpSubWindow, a hook on a
// player's own widget that hands on only the press, so the player keeps
// its hover effects while a click reaches the canvas. CaptureWindowBitmap
// and TakeHostSnapshot turn a host into a still picture of its item.
#pragma once

#include "platform/com/KpTypes.h"
#include "resources/KpStoweryHelpers.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

namespace kp::stowery {

// A page rectangle in the canvas widget's pixels, through the view the widget
// publishes as its property "kpPageTransform" (page to window); unchanged
// without a canvas or a view.
QRect PageRectOnCanvas(QWidget* canvas, const QRectF& page);

// The mouse target's widget: the canvas widget of the handle, or null.
QWidget* MouseTargetWidget(LONG target);
// Sends the mouse event, moved into the target's coordinates, to the target.
// False when there is no target widget.
bool ForwardMouseEvent(QWidget* from, const QMouseEvent& event, LONG target);

class CKpWindow : public QObject {
public:
    static constexpr const char* kClassName = "CKpWindow";
    CKpWindow();
    ~CKpWindow() override;
    // Creates the host widget as a child of parent with the rectangle;
    // visible when asked. The widget is the returned one (null without a
    // parent). When the parent's view of the page changes (zoom, scrolling)
    // refit is called.
    QWidget* Create(QWidget* parent, const QRect& rect, bool visible, std::function<void()> refit = {});
    void Destroy();
    QWidget* widget() const { return m_widget; }
    bool exists() const { return !m_widget.isNull(); }
    void SetMouseTarget(LONG target) { m_target = target; }
    LONG MouseTarget() const { return m_target; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_parent;
    LONG m_target = 0;
    std::function<void()> m_refit;
};

class CKpSubWindow : public CSubclassWnd {
public:
    void SetMouseTarget(LONG target) { m_target = target; }
    LONG MouseTarget() const { return m_target; }
    bool WindowProc(QEvent* event) override;

private:
    LONG m_target = 0;
};

// A picture of the widget: null for none. A maximised window loses 4
// pixels at each edge (its frame lies outside the screen).
QImage CaptureWindowBitmap(QWidget* window);

// The item's new still picture from its host, or nothing (the caller keeps
// the old one): no host, or an item box not below twice the screen size in
// either direction. A hidden host is shown for the picture and hidden
// again. With a save path the picture is also written there as a JPEG (a
// failing save is not reported).
std::optional<QImage> TakeHostSnapshot(QWidget* host, const QRectF& itemBox, const QString& savePath = {});

} // namespace kp::stowery
