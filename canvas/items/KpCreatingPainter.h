// CKpCreatingPainter: the painter through which items show themselves while
// they are created or changed: into the active slide's content picture,
// straight onto the canvas window with the items being drawn, or by asking
// the slide to redraw an area.
//
// The painter reaches the document through KpCreatingPainterHost, which the
// presentation implements (it owns the slide list, the module list and the
// canvas window the painter works with).
#pragma once

#include "interfaces/IKpCreatingPainter.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "platform/com/KpObject.h"

#include <QImage>
#include <QList>
#include <QRecursiveMutex>
#include <QRect>
#include <QString>

class QMutex;
class QPainter;

// {B5D23A9E-B0F8-4983-BD48-825DF697E5C0}
constexpr CLSID CLSID_KpCreatingPainter = kp::guid("B5D23A9E-B0F8-4983-BD48-825DF697E5C0");

class KpCreatingPainterHost {
public:
    virtual ~KpCreatingPainterHost() = default;
    // The active slide's content picture; null without a slide list, an
    // active slide or a picture.
    virtual QImage* ActiveSlideContentImage() = 0;
    // The active slide's type text ("Normal", "Transparent", ...).
    virtual QString ActiveSlideType() = 0;
    // The active slide marks the rectangle for update and invalidates it on
    // the canvas window; nothing without slide list or active slide.
    virtual void InvalidateActiveSlideRect(const QRectF& rect) = 0;
    // The canvas window's client rectangle.
    virtual QRect CanvasClientRect() = 0;
    // The module list's items being drawn, in list order, and the lock that
    // guards that list (may be null).
    virtual QList<IKpPrimitiveItem*> DrawItems() = 0;
    virtual QRecursiveMutex* DrawItemLock() = 0;
    // The slide list paints its overlay over a picture of the canvas.
    virtual void PaintOverlay(QPainter& painter) = 0;
    // Draws an opaque picture onto the canvas window with its top-left at `at`.
    virtual void PaintToCanvas(const QImage& picture, const QPoint& at) = 0;
};

class CKpCreatingPainter : public kp::ComObject<CKpCreatingPainter, IKpCreatingPainter> {
public:
    static constexpr bool aggregatable = true;

    // Set by the presentation when it creates the painter; not owned.
    void SetPresentation(KpCreatingPainterHost* host) { m_host = host; }
    KpCreatingPainterHost* Presentation() const { return m_host; }

    HRESULT LocalPaint(IKpPrimitiveItem* item) override;
    HRESULT PaintScreen(IKpPrimitiveItem* item, LONG canvasWnd, float x, float y, float width, float height) override;
    HRESULT UpdateScreen(LONG canvasWnd, float x, float y, float width, float height) override;
    HRESULT SetContextImage(LONG* bitmapContext) override;

private:
    KpCreatingPainterHost* m_host = nullptr;
    QRecursiveMutex m_lock;
};
