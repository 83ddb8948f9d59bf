// CKpEffectWnd: where an item effect's frames show while its items are
// hidden. It covers one canvas widget: the canvas paints the frame of every
// effect window over it after the slide and its overlays, at the slide's
// place (page coordinates), so the picture lands where the items stand.
// It is an overlay of the canvas rather than a top-most window of its own:
// a see-through window of its own needs a compositor, which a plain X11
// display does not have.
//
// An effect window lives for one animation; its last frame goes from the
// canvas when it is destroyed.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QWidget>

class QPainter;

class CKpEffectWnd {
public:
    CKpEffectWnd() = default;
    ~CKpEffectWnd();
    CKpEffectWnd(const CKpEffectWnd&) = delete;
    CKpEffectWnd& operator=(const CKpEffectWnd&) = delete;

    // Covers the canvas widget (a canvas of this process; null covers nothing).
    void ShowOverTarget(QWidget* canvas);
    QWidget* target() const { return m_target.data(); }

    // The next frame: the bitmap drawn into rect (page coordinates) through
    // the transform, its own alpha scaled by alpha when alphaFlag is set and
    // kept as it is otherwise. false without a target.
    bool DrawFrame(const QTransform& transform, bool alphaFlag, double alpha, const QRectF& rect,
                   const QImage& bitmap);

    // The area of the page the current frame covers (empty before the first).
    QRectF frameArea() const;

    // Paints a frame as DrawFrame shows it; the painter maps page coordinates.
    static void PaintFrame(QPainter* painter, const QTransform& transform, double opacity, const QRectF& rect,
                           const QImage& bitmap);
    // Paints the frames of every effect window over the canvas that meet
    // area (page coordinates); the canvas calls it at the end of its paint.
    static void PaintOver(const QWidget* canvas, QPainter* painter, const QRectF& area);
    // How many effect windows cover the canvas now.
    static int CountOver(const QWidget* canvas);

private:
    void invalidate(const QRectF& page);

    QPointer<QWidget> m_target;
    QImage m_bitmap;
    QTransform m_transform;
    QRectF m_rect;
    double m_opacity = 1.0;
};
