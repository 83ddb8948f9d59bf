/*
 * Measures the finished lasso to tell a tap from a loop, paints it closed, and turns its path into
 * the canvas area used for picking.
 */
#include "ink/strokes/KpSelectStroke.h"

CKpSelectStroke::CKpSelectStroke() {
    m_marginX = m_marginY = 3.0f;
    m_isTap = 0;
    m_typeName = QStringLiteral("KpSelectStroke");
}

void CKpSelectStroke::EndStroke(std::vector<KpInkPoint>& points, const KpInkPoint& last, bool repaint) {
    CKpSmoothStrokeProxy::EndStroke(points, last, repaint);
    // The test uses the margins the lasso was drawn with (3.0 each).
    constexpr float kDrawingMargin = 3.0f;
    QMutexLocker<QRecursiveMutex> locker(&m_lock);
    const QRectF extent = placedBounds();
    // Both sides must be within 9: a 9 by 9 extent is a tap, a 9 by 10 one a loop.
    m_isTap = extent.width() <= 3 * kDrawingMargin && extent.height() <= 3 * kDrawingMargin ? 1 : 0;
}

HRESULT CKpSelectStroke::PerformItemPaint(QPainter* painter, float, float, float, float) {
    if (!painter) return E_POINTER;
    QMutexLocker<QRecursiveMutex> locker(&m_lock);
    painter->save();
    painter->setPen(m_pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(*m_outlinePath);
    // The closing line joins the first and last points on screen only; the stored path stays open.
    if (!m_points.empty())
        painter->drawLine(QPointF(m_points.front().x, m_points.front().y), QPointF(m_points.back().x, m_points.back().y));
    painter->restore();
    return S_OK;
}

QPainterPath CKpSelectStroke::SelectionRegion() const {
    // map returns a new path, so closing it leaves the live outline as it was.
    QPainterPath region = m_matrix.map(*m_outlinePath);
    region.setFillRule(Qt::OddEvenFill);
    region.closeSubpath();
    return region;
}
