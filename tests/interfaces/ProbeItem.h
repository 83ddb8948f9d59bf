// A small item class built only from the item template framework: a
// polygon through its bound points, drawn with its render property. Tests
// of the framework drive it through its interfaces.
#pragma once

#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/KpComItemControl.h"

#include <QPainter>

// The probe's own dual interface: the shared item properties only.
struct IKpProbeItem : IKpItemProperties {};
KP_DECLARE_IID(IKpProbeItem, "0F7A3E25-DA75-4825-964E-F3A38882C1BA")

class CKpProbeItem : public CKpComItemControl<CKpProbeItem, IKpProbeItem, IKpRenderPropertyImpl<CKpProbeItem, false>> {
public:
    CKpProbeItem() { m_typeName = QStringLiteral("KpProbeItem"); }

    // The polygon of the bound points as the item matrix places it.
    QPolygonF placedPolygon() const { return m_matrix.map(QPolygonF(QList<QPointF>(m_boundPoints))); }

    HRESULT GetBoundRect(QRectF* result) override {
        if (!result) return E_POINTER;
        *result = m_boundPoints.isEmpty() ? QRectF() : placedPolygon().boundingRect();
        return S_OK;
    }
    HRESULT Initialization(float x, float y, float width, float height) override {
        IKpPrimitiveItemImpl<CKpProbeItem>::Initialization(x, y, width, height);
        rebuildOutline();
        return S_OK;
    }
    // As the stroke kinds do, an item read from a document makes its outline
    // only when it is first needed (picking by region); painting and hit
    // tests work from the bound points.
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override {
        const HRESULT hr = LoadItemAttributes(d, e, o);
        m_outlinePath.reset();
        m_outlineDue = true;
        return hr;
    }
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override {
        ensureOutline();
        return CKpComItemBase<CKpProbeItem>::PickByRegion(region, picked);
    }
    HRESULT PerformItemPaint(QPainter* painter, float, float, float, float) override {
        if (!painter) return E_POINTER;
        ++paintCount;
        QPainterPath path;
        path.addPolygon(placedPolygon());
        path.closeSubpath();
        StrokePath(*painter, path);
        return S_OK;
    }
    HRESULT Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) override {
        if (!copy) return E_POINTER;
        *copy = nullptr;
        QString xml;
        static_cast<IKpStorage*>(this)->ToString(saveBaseInformation | savePasteInformation, &xml);
        kp::ComPtr<CKpProbeItem> item = CKpProbeItem::create();
        if (!item) return E_OUTOFMEMORY;
        static_cast<IKpStorage*>(item.get())->FromString(xml, loadBaseInformation);
        static_cast<IKpTransform*>(item.get())->Translate(xOffset, yOffset, 0);
        *copy = static_cast<IKpPrimitiveItem*>(item.detach());
        return S_OK;
    }
    // A copy turned over the line x = xRef (left, right) or y = yRef (top, bottom).
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) override {
        const HRESULT hr = Clone(0, 0, copy);
        if (FAILED(hr) || !*copy) return hr;
        const VARIANT_BOOL horizontal = direction == Left || direction == Right ? VARIANT_TRUE : VARIANT_FALSE;
        kp::query<IKpTransform>(*copy)->Flip(horizontal, VARIANT_FALSE, xRef, yRef, 0);
        return S_OK;
    }
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override {
        if (!result) return E_POINTER;
        *result = placedPolygon().containsPoint(QPointF(x, y), Qt::OddEvenFill) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    void ensureOutline() {
        if (m_outlineDue) rebuildOutline();
    }
    void rebuildOutline() {
        m_outlineDue = false;
        if (m_boundPoints.isEmpty()) {
            m_outlinePath.reset();
            return;
        }
        auto path = std::make_unique<QPainterPath>();
        path->addPolygon(QPolygonF(QList<QPointF>(m_boundPoints)));
        path->closeSubpath();
        m_outlinePath = std::move(path);
    }
    // Uses the bound points as an open polyline outline (strokes, paths).
    void setPolylineOutline(const QList<QPointF>& points) {
        m_outlineDue = false;
        m_boundPoints = points;
        auto path = std::make_unique<QPainterPath>();
        path->addPolygon(QPolygonF(points));
        m_outlinePath = std::move(path);
    }

    int paintCount = 0;
    bool m_outlineDue = false;  // read without its outline: made on first need
};
