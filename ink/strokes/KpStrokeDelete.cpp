/*
 * Turns pen movement into two eraser trails that both rely on the base stroke to fit points into a
 * curve. The first keeps its curve as a centre line and closes it on demand into an area. The
 * second swaps its curve at pen-up for a filled shape, so its painting and cut area read the same
 * outline differently before and after that moment. Both decide at pen-up, once the base has built
 * the final outline, whether the trail was a tap.
 */
#include "ink/strokes/KpStrokeDelete.h"

#include "helpers/modules/KpPenModuleRoutines.h"
#include "interfaces/IKpPixelDelete.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"

namespace kp::ink {

// The pen-tool routines shared with the other item servers.
using namespace kp::modules;
// Both sides must fit, limits included: 9 by 9 is a tap, 4 by 10 is not.
bool IsEraserTap(const QRectF& penBounds) { return penBounds.width() <= 9.0 && penBounds.height() <= 9.0; }
} // namespace kp::ink

// --- stroke eraser ------------------------------------------------------------------------------

CKpStrokeDelete::CKpStrokeDelete() { m_typeName = QStringLiteral("KpStrokeDelete"); }

// The style is set before the base call because the base picks its drawing mode from the dash
// style there; a dashed pen selects whole-path mode.
void CKpStrokeDelete::BeginStroke(std::vector<KpInkPoint>& points, const KpInkPoint& first, bool repaint) {
    SetWidth(2.0f);
    SetDashStyle(kp::kDashStyleDash);
    SetDrawColor(0xFFFF0000u);
    Base::BeginStroke(points, first, repaint);
}

void CKpStrokeDelete::EndStroke(std::vector<KpInkPoint>& points, const KpInkPoint& last, bool repaint) {
    Base::EndStroke(points, last, repaint);
    m_tap = kp::ink::IsEraserTap(placedBounds()) ? 1 : 0;
}

QPainterPath CKpStrokeDelete::EnclosedArea() const {
    QPainterPath area = m_matrix.map(*m_outlinePath);
    area.closeSubpath();
    // With winding fill, a region circled twice in the same direction stays inside; odd-even fill
    // would make it a hole.
    area.setFillRule(Qt::WindingFill);
    return area;
}

HRESULT CKpStrokeDelete::PerformItemPaint(QPainter* painter, float, float, float, float) {
    if (!painter) return E_POINTER;
    if (!m_visible) return S_FALSE;
    QMutexLocker<QRecursiveMutex> locker(&m_lock);
    painter->save();
    const QPainterPath placed = m_matrix.map(*m_outlinePath);
    painter->strokePath(placed, m_pen);
    if (!m_points.empty()) {
        // The lasso is closed from the last point back to the first.
        painter->setPen(m_pen);
        painter->drawLine(m_matrix.map(QPointF(m_points.front().x, m_points.front().y)),
                          m_matrix.map(QPointF(m_points.back().x, m_points.back().y)));
    }
    painter->restore();
    return S_OK;
}

// --- pixel eraser -------------------------------------------------------------------------------

CKpStrokeDeletePixel::CKpStrokeDeletePixel() { m_typeName = QStringLiteral("KpStrokeDeletePixel"); }

void CKpStrokeDeletePixel::BeginStroke(std::vector<KpInkPoint>& points, const KpInkPoint& first, bool repaint) {
    // The base call computes the mode from the pen, so the override has to follow it.
    Base::BeginStroke(points, first, repaint);
    // The trail is always drawn piece by piece, whatever the pen.
    m_wholePathMode = 0;
}

void CKpStrokeDeletePixel::EndStroke(std::vector<KpInkPoint>& points, const KpInkPoint& last, bool repaint) {
    Base::EndStroke(points, last, repaint);
    // Measured before the outline is replaced below, so the tap test sees the trail itself.
    m_tap = kp::ink::IsEraserTap(placedBounds()) ? 1 : 0;
    if (points.empty()) return;
    if (m_tap) {
        const KpInkPoint p = points.back();
        KpInkPoint before = p;
        before.x -= 1.0f;
        before.y -= 1.0f;
        // A tap keeps two points one unit apart. A press and release at (20, 30) reaches here
        // ending in (21, 31), because the base shifts a coincident last point, and becomes (21,
        // 31), (20, 30).
        points = {p, before};
        QPainterPath dot;
        const qreal r = m_pen.widthF() / 2.0;
        dot.addEllipse(QPointF(p.x, p.y), r, r);
        *m_outlinePath = dot;
    } else {
        QPainterPathStroker stroker(m_pen);
        stroker.setCurveThreshold(0.25);
        QPainterPath widened = stroker.createStroke(*m_outlinePath);
        widened.setFillRule(Qt::WindingFill);
        *m_outlinePath = widened;
    }
}

QPainterPath CKpStrokeDeletePixel::CutArea() const {
    QPainterPath area = m_matrix.map(*m_outlinePath);
    area.setFillRule(Qt::WindingFill);
    return area;
}

HRESULT CKpStrokeDeletePixel::PerformItemPaint(QPainter* painter, float x, float y, float width, float height) {
    if (!painter) return E_POINTER;
    if (!m_visible) return S_FALSE;
    QMutexLocker<QRecursiveMutex> locker(&m_lock);
    kp::ComPtr<IKpSlide> slide = kp::ink::ActiveSlide(m_presentation);
    QImage picture;
    if (!slide || FAILED(slide->GetBackgroundImage(x, y, width, height, &picture)) || picture.isNull()) return E_FAIL;
    {
        // The background and every item the pixel eraser cannot cut.
        QPainter under(&picture);
        under.setRenderHint(QPainter::Antialiasing);
        // Canvas point (x, y) lands on picture pixel (0, 0): with x = 100, an item at 110 is
        // painted at 10. The brush transform below shifts it back.
        under.translate(-x, -y);
        under.setClipRect(QRectF(x, y, width, height));
        kp::ComPtr<IKpPrimitiveItems> items;
        slide->get_PrimitiveItems(items.put());
        ULONG count = 0;
        if (items) items->get_Count(&count);
        for (ULONG i = 0; i < count; ++i) {
            kp::ComPtr<IKpPrimitiveItem> item;
            if (FAILED(items->Item(KpVariant(int32_t(i)), item.put())) || !item) continue;
            // Skipping items that can be cut makes the trail look as if their ink were already
            // gone.
            if (kp::query<IKpPixelDelete>(item.get())) continue;
            item->PerformItemPaint(&under, x, y, width, height);
        }
    }
    QBrush brush(picture);
    brush.setTransform(QTransform::fromTranslate(x, y));
    QPen pen(brush, m_pen.widthF(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->save();
    // The base fills the arc lengths from the first point and clears them at pen-up, so empty
    // means the outline is already widened; stroking it again would make it too wide.
    if (m_arcLengths.empty()) {
        // Finished: the outline is already the area.
        painter->fillPath(m_matrix.map(*m_outlinePath), brush);
    } else {
        painter->strokePath(m_matrix.map(*m_outlinePath), pen);
    }
    painter->restore();
    return S_OK;
}
