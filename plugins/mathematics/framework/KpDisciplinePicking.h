// The discipline base's picking: the hit test on the regions.
// Part of CDisciplineObject (KpDisciplineObject.h includes it after the class).
#pragma once

// Decides whether a point touches the item. HitTest first rejects points outside ItemBounds,
// accepts the rest at once when m_wholeBox is set, and otherwise walks the fill regions until one
// matches. Each region path is mapped through m_matrix first, so the comparison happens in the
// same coordinates as the point. A miss is S_OK with VARIANT_FALSE, not an error.
template <class T, class I, class... Own>
HRESULT CDisciplineObject<T, I, Own...>::PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) {
    return kp::numerion::PickBoundsByRegion(ItemBounds(), region, picked);
}

template <class T, class I, class... Own>
HRESULT CDisciplineObject<T, I, Own...>::HitTest(float x, float y, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    const QRectF b = ItemBounds();
    const bool inBounds = x >= b.left() && x <= b.right() && y >= b.top() && y <= b.bottom();
    if (!inBounds) return S_OK;
    if (m_wholeBox) {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    // The stroke is widened to at least 10 so that thin lines can be picked. A thinner item pen
    // lends just its dash style, which means a point in a dash gap does not hit.
    QPen pen(Qt::black, 10);
    if (auto render = this->template facet<IKpRenderProperty>()) {
        QPen* itemPen = nullptr;
        render->GetDrawPen(&itemPen);
        if (itemPen && itemPen->widthF() >= 10)
            pen = *itemPen;
        else if (itemPen && itemPen->style() != Qt::SolidLine) {
            pen.setStyle(itemPen->style());
            if (itemPen->style() == Qt::CustomDashLine) pen.setDashPattern(itemPen->dashPattern());
        }
    }
    const QPointF point(x, y);
    for (size_t i = 0; i < m_fillRegions.size(); ++i) {
        const QPainterPath* path = RegionPath(i);
        if (!path || !m_fillRegions[i].m_active) continue;
        const QPainterPath placed = this->m_matrix.map(*path);
        if (m_fillRegions[i].m_outlineWidth != 0) {
            QPainterPathStroker stroker(pen);
            stroker.setCurveThreshold(0.25);
            if (stroker.createStroke(placed).contains(point)) {
                *result = VARIANT_TRUE;
                return S_OK;
            }
        } else {
            // Filled regions are tested by bounding box, not by shape. A box from 10.2 to 19.5
            // aligns to left 10, width 10, so x from 10 to 20 hits; QRect::right() would give 19.
            const QRect box = placed.boundingRect().toAlignedRect();
            if (x >= box.left() && x <= box.left() + box.width() && y >= box.top() && y <= box.top() + box.height()) {
                *result = VARIANT_TRUE;
                return S_OK;
            }
        }
    }
    return S_OK;
}
