/*
 * Keeps the current frame of each running effect and paints it as part of the canvas's own
 * painting. DrawFrame only stores the frame and requests a repaint; the picture appears when the
 * canvas paints and calls PaintOver, which walks the shared list of shown windows. A window joins
 * that list in ShowOverTarget and leaves it in its destructor, so PaintOver never meets a
 * destroyed one.
 */
#include "canvas/lesson/KpEffectWindow.h"

#include "canvas/window/KpCanvasWidget.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace {
// The effect windows showing now, in the order they were shown (all on the
// user-interface thread).
std::vector<CKpEffectWnd*>& shown() {
    static std::vector<CKpEffectWnd*> windows;
    return windows;
}
} // namespace

CKpEffectWnd::~CKpEffectWnd() {
    auto& windows = shown();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    // The last frame goes from the canvas.
    invalidate(frameArea());
}

void CKpEffectWnd::ShowOverTarget(QWidget* canvas) {
    m_target = canvas;
    auto& windows = shown();
    if (canvas && std::find(windows.begin(), windows.end(), this) == windows.end()) windows.push_back(this);
}

bool CKpEffectWnd::DrawFrame(const QTransform& transform, bool alphaFlag, double alpha, const QRectF& rect,
                             const QImage& bitmap) {
    // The target is a QPointer, so this also holds once the canvas widget has been destroyed.
    if (!m_target) return false;
    const QRectF before = frameArea();
    m_transform = transform;
    m_opacity = alphaFlag ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    m_rect = rect;
    m_bitmap = bitmap;
    // The old area is repainted together with the new one; otherwise a moving frame would leave
    // its previous picture behind.
    invalidate(before.united(frameArea()));
    return true;
}

QRectF CKpEffectWnd::frameArea() const {
    if (m_bitmap.isNull() || m_rect.isEmpty()) return {};
    return m_transform.mapRect(m_rect);
}

void CKpEffectWnd::invalidate(const QRectF& page) {
    auto* canvas = dynamic_cast<CKpCanvasWidget*>(m_target.data());
    if (!canvas || page.isEmpty()) return;
    // Anti-aliased edges and rounding reach a pixel or two beyond the box.
    canvas->update(canvas->toWindow(page).adjusted(-2, -2, 2, 2));
}

void CKpEffectWnd::PaintFrame(QPainter* painter, const QTransform& transform, double opacity, const QRectF& rect,
                              const QImage& bitmap) {
    if (!painter || bitmap.isNull() || rect.isEmpty() || opacity <= 0) return;
    painter->save();
    // Combined with the painter's present transform, not put in its place, so the mapping from
    // page to window coordinates stays in force.
    painter->setTransform(transform, true);
    painter->setOpacity(opacity);
    // A moved or scaled frame is smoothed; a turned one needs it most.
    if (!transform.isIdentity() || rect.size() != QSizeF(bitmap.size()))
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(rect, bitmap);
    painter->restore();
}

void CKpEffectWnd::PaintOver(const QWidget* canvas, QPainter* painter, const QRectF& area) {
    if (!canvas || !painter) return;
    // Windows are painted in the order they were shown, so a later effect lies over an earlier
    // one.
    for (const CKpEffectWnd* window : shown()) {
        if (window->m_target.data() != canvas) continue;
        const QRectF covered = window->frameArea();
        if (covered.isEmpty() || !covered.intersects(area)) continue;
        PaintFrame(painter, window->m_transform, window->m_opacity, window->m_rect, window->m_bitmap);
    }
}

int CKpEffectWnd::CountOver(const QWidget* canvas) {
    return int(std::count_if(shown().begin(), shown().end(),
                             [canvas](const CKpEffectWnd* w) { return w->m_target.data() == canvas; }));
}
