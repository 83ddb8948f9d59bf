/*
 * A rectangular frame that shows a picture stretched over its bounding box and can be picked only
 * near its border. The corner points are kept untransformed and m_matrix is applied on reading, in
 * GetBoundRect and HitTest. Whatever changes the points must rebuild the outline, as SetFrameRect
 * and Scale do, or picking would follow the old border. Clone and Mirror both start from
 * copyFrame, which copies through the storage XML.
 */
#include "canvas/paint/KpSlideRangeItem.h"

#include <QPainter>
#include <QPainterPathStroker>

HRESULT CKpSlideRangeItem::CreateSlideRangeItem(CKpPresentation* presentation, IKpPrimitiveItem** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    // The smart pointer holds the new item until detach hands its reference to the caller, who
    // then has to release it.
    kp::ComPtr<CKpSlideRangeItem> made = CKpSlideRangeItem::create();
    if (!made) return E_OUTOFMEMORY;
    made->m_presentation = presentation;
    *item = static_cast<IKpPrimitiveItem*>(made.detach());
    return S_OK;
}

void CKpSlideRangeItem::rebuildOutline() {
    auto path = std::make_unique<QPainterPath>();
    path->addPolygon(QPolygonF(QList<QPointF>(m_boundPoints)));
    // Adding a polygon doesn't close it; without this the left side would be missing from the
    // stroke.
    path->closeSubpath();
    m_outlinePath = std::move(path);
}

HRESULT CKpSlideRangeItem::SetFrameRect(float x, float y, float width, float height) {
    m_boundPoints = {QPointF(x, y), QPointF(x + width, y), QPointF(x + width, y + height), QPointF(x, y + height)};
    rebuildOutline();
    return S_OK;
}

// The upright box around the mapped corners, so a turned frame gets a larger one: a 100 x 100
// square at 45 degrees gives about 141 x 141. Without points the result is a null rectangle and
// still S_OK.
HRESULT CKpSlideRangeItem::GetBoundRect(QRectF* result) {
    if (!result) return E_POINTER;
    *result = m_boundPoints.isEmpty() ? QRectF() : m_matrix.map(QPolygonF(QList<QPointF>(m_boundPoints))).boundingRect();
    return S_OK;
}

HRESULT CKpSlideRangeItem::PerformItemPaint(QPainter* painter, float, float, float, float) {
    if (!painter) return E_POINTER;
    // S_FALSE tells "nothing painted" apart from an error.
    if (!m_picture || m_picture->isNull()) return S_FALSE;
    QRectF box;
    GetBoundRect(&box);
    painter->drawImage(box, *m_picture, QRectF(0, 0, m_picture->width(), m_picture->height()));
    return S_OK;
}

HRESULT CKpSlideRangeItem::HitTest(float x, float y, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    QRectF box;
    GetBoundRect(&box);
    const QPointF p(x, y);
    // The box test cuts off the part of the band outside an upright frame. With a solid line up to
    // 10 wide, a frame of 200 x 100 at the origin is hit at (3, 50) but not at (50, 50).
    if (!box.contains(p) || !m_outlinePath) return S_OK;
    // Picked only in a band along the border at least 10 pixels wide.
    QPen pen(QColor::fromRgba(0xFF000000u), std::max(10.0f, m_width));
    kp::applyDashStyle(pen, m_dashStyle);
    QPainterPathStroker stroker(pen);
    stroker.setCurveThreshold(0.25);
    if (stroker.createStroke(m_matrix.map(*m_outlinePath)).contains(p)) *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT CKpSlideRangeItem::Scale(float cx, float cy, float fx, float fy, int32_t) {
    // Keeps (cx, cy) fixed: with cx = 100 and fx = 2, x = 150 becomes 300 - 100 = 200. The points
    // themselves change, not m_matrix.
    for (QPointF& p : m_boundPoints) p = QPointF(fx * p.x() + (1 - fx) * cx, fy * p.y() + (1 - fy) * cy);
    rebuildOutline();
    return S_OK;
}

// The copy is created without a presentation; the canvas window and creating painter are handed
// over before the XML is read into it.
HRESULT CKpSlideRangeItem::copyFrame(kp::ComPtr<CKpSlideRangeItem>* out) {
    kp::ComPtr<IKpPrimitiveItem> made;
    if (FAILED(CreateSlideRangeItem(nullptr, made.put()))) return E_FAIL;
    kp::ComPtr<CKpSlideRangeItem> frame(static_cast<CKpSlideRangeItem*>(made.get()));
    LONG window = 0;
    get_CanvasWnd(&window);
    frame->put_CanvasWnd(window);
    kp::ComPtr<IKpCreatingPainter> painter;
    if (SUCCEEDED(get_DefaultCreatingPainter(painter.put())) && painter) frame->put_DefaultCreatingPainter(painter.get());
    QString xml;
    static_cast<IKpStorage*>(this)->ToString(SaveFileOption(3), &xml);
    static_cast<IKpStorage*>(frame.get())->FromString(xml, LoadFileOption(1));
    *out = std::move(frame);
    return S_OK;
}

HRESULT CKpSlideRangeItem::Clone(float dx, float dy, IKpPrimitiveItem** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    kp::ComPtr<CKpSlideRangeItem> frame;
    if (FAILED(copyFrame(&frame))) return E_FAIL;
    frame->Translate(dx, dy, 0);  // ignored by the frame
    // Set after the copy is filled, so a state brought in with the XML can't survive.
    frame->put_StateType(StateType(0));
    *copy = static_cast<IKpPrimitiveItem*>(frame.detach());
    return S_OK;
}

HRESULT CKpSlideRangeItem::Mirror(DirectionType type, float x, float y, IKpPrimitiveItem** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    kp::ComPtr<CKpSlideRangeItem> frame;
    if (FAILED(copyFrame(&frame))) return E_FAIL;
    const int t = int(type);
    // Types 0 and 1 flip with x, 2 and 3 with y; any other type returns an unflipped copy.
    if (t == 0 || t == 1) static_cast<IKpTransform*>(frame.get())->Flip(VARIANT_TRUE, VARIANT_FALSE, x, 0, 0);
    else if (t == 2 || t == 3) static_cast<IKpTransform*>(frame.get())->Flip(VARIANT_FALSE, VARIANT_FALSE, 0, y, 0);
    *copy = static_cast<IKpPrimitiveItem*>(frame.detach());
    return S_OK;
}
