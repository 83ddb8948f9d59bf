/*
 * Draws a stroke in progress: LocalPaint paints an item into the context picture for good, while
 * PaintScreen composes it over a copy of part of that picture and hands the copy to the canvas
 * surface, so the picture stays as it was. UpdateScreen paints nothing and only invalidates a
 * rectangle of the surface. Both painting methods need a non-null picture from SetContextImage
 * first.
 */
#include "ink/strokes/KpDefaultCreatingPainter.h"

#include "ink/strokes/KpCanvasSurface.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Truncation toward zero of a coordinate, kept inside the int range.
int truncated(double v) { return int(std::trunc(std::clamp(v, -1e9, 1e9))); }

} // namespace

HRESULT CKpDefaultCreatingPainter::LocalPaint(IKpPrimitiveItem* item) {
    if (!item) return S_FALSE;
    float x = 0, y = 0, w = 0, h = 0;
    if (FAILED(item->GetBoundingBox(&x, &y, &w, &h))) return S_FALSE;
    // Written as negated comparisons so that a width or height that is not a number is refused
    // too.
    if (!(w > 1e-6f) || !(h > 1e-6f)) return S_FALSE;
    if (!m_context || m_context->isNull()) return S_FALSE;
    QPainter painter(m_context);
    painter.setRenderHint(QPainter::Antialiasing, true);
    item->PerformItemPaint(&painter, x, y, w, h);
    return S_OK;
}

HRESULT CKpDefaultCreatingPainter::PaintScreen(IKpPrimitiveItem* item, LONG canvasWnd, float x, float y,
                                               float width, float height) {
    if (!m_context || m_context->isNull()) return S_FALSE;
    kp::ink::KpCanvasSurface* surface = kp::ink::FindCanvasSurface(canvasWnd);
    if (!surface) return S_FALSE;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return S_FALSE;
    const QRectF area = QRectF(surface->ClientRect()).intersected(QRectF(x, y, width, height));
    if (area.isEmpty() || area.width() <= 1.1920929e-7 || area.height() <= 1.1920929e-7) return S_FALSE;
    // A width of 1.6 becomes 1, and one of 0.6 becomes 0, which the isEmpty test below catches.
    const QRect r(truncated(area.x()), truncated(area.y()), truncated(area.width()), truncated(area.height()));
    // The copy is of the context picture only: a rectangle beyond it fails.
    if (r.isEmpty() || !m_context->rect().contains(r)) return S_FALSE;
    QImage copy = m_context->copy(r);
    if (copy.isNull()) return S_FALSE;
    // Without an item the plain picture is still shown, which wipes an earlier composition off the
    // screen.
    if (item) {
        QPainter painter(&copy);
        // The copy starts at r's corner, but the item paints in canvas coordinates: with r at (40,
        // 30), canvas point (45, 32) lands on pixel (5, 2).
        painter.translate(-r.x(), -r.y());
        painter.setRenderHint(QPainter::Antialiasing, true);
        item->PerformItemPaint(&painter, x, y, width, height);
    }
    // The window takes an opaque picture: what is transparent shows black.
    QImage shown(copy.size(), QImage::Format_RGB32);
    shown.fill(Qt::black);
    {
        QPainter painter(&shown);
        painter.drawImage(0, 0, copy);
    }
    surface->Blit(shown, r.topLeft());
    return S_OK;
}

HRESULT CKpDefaultCreatingPainter::UpdateScreen(LONG canvasWnd, float x, float y, float width, float height) {
    kp::ink::KpCanvasSurface* surface = kp::ink::FindCanvasSurface(canvasWnd);
    if (!surface || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height))
        return S_OK;
    const int left = truncated(x), top = truncated(y);
    const int right = truncated(double(x) + width), bottom = truncated(double(y) + height);
    // QRect's corner points are inclusive, hence the minus one: left 10 and right 15 cover columns
    // 10 to 14.
    if (right > left && bottom > top) surface->Invalidate(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    return S_OK;
}

HRESULT CKpDefaultCreatingPainter::SetContextImage(LONG* bitmapContext) {
    m_context = reinterpret_cast<QImage*>(bitmapContext);
    return S_OK;
}
