// The canvas windows the strokes server's own creating painter draws on,
// found by their 32-bit window handle. A canvas registers the surface of
// its window (its client rectangle, a way to put a picture on the screen
// and to ask for a repaint); KpImageSurface is a surface over a picture,
// for off-screen canvases and tests.
#pragma once

#include "platform/com/KpUnknown.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

namespace kp::ink {

class KpCanvasSurface {
public:
    virtual ~KpCanvasSurface() = default;
    virtual QRect ClientRect() const = 0;
    // Puts the opaque picture on the window with its top-left at `at`.
    virtual void Blit(const QImage& picture, const QPoint& at) = 0;
    // Asks the window to repaint the rectangle itself, without erasing.
    virtual void Invalidate(const QRect& rect) = 0;
};

// Handles are the canvas window's; a surface stays registered until it is
// taken out again (not owned). Registering a handle again replaces it.
void RegisterCanvasSurface(LONG handle, KpCanvasSurface* surface);
void UnregisterCanvasSurface(LONG handle);
KpCanvasSurface* FindCanvasSurface(LONG handle);

// A surface whose screen is a picture of the client size.
class KpImageSurface : public KpCanvasSurface {
public:
    explicit KpImageSurface(QSize size, QColor background = Qt::black);
    QRect ClientRect() const override { return m_screen.rect(); }
    void Blit(const QImage& picture, const QPoint& at) override;
    void Invalidate(const QRect& rect) override { m_invalidated.append(rect); }

    const QImage& Screen() const { return m_screen; }
    const QList<QRect>& Invalidated() const { return m_invalidated; }
    int Blits() const { return m_blits; }

private:
    QImage m_screen;
    QList<QRect> m_invalidated;
    int m_blits = 0;
};

} // namespace kp::ink
