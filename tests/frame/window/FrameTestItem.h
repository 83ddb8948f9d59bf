// A slide item for the frame-window tests.
#pragma once

#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/KpComItemControl.h"

struct IKpFrameTestItem : IKpItemProperties {};
KP_DECLARE_IID(IKpFrameTestItem, "0F3C2A61-8E9B-4D27-A1B5-6C2E9D4F7A13")

namespace kptest {

// An item of a slide: a square of the given type name and id.
class SlideItem : public CKpComItemControl<SlideItem, IKpFrameTestItem, IKpRenderPropertyImpl<SlideItem, false>> {
public:
    static kp::ComPtr<SlideItem> make(uint64_t id, const QString& type = QStringLiteral("KpStroke")) {
        kp::ComPtr<SlideItem> item = SlideItem::create();
        item->m_typeName = type;
        item->Initialization(0, 0, 10, 10);
        item->m_netId = int64_t(id);
        return item;
    }
    HRESULT GetBoundRect(QRectF* r) override { *r = QRectF(0, 0, 10, 10); return S_OK; }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    HRESULT Clone(float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT HitTest(float, float, VARIANT_BOOL* r) override { *r = VARIANT_FALSE; return S_OK; }
};

} // namespace kptest
