// The base of probe item classes that the storage tests write: a fixed box,
// nothing painted, no copies; a class adds what its test writes or sets.
#pragma once

#include "tests/interfaces/ProbeItem.h"

template <class T>
class CKpPlainProbe : public CKpComItemControl<T, IKpProbeItem, IKpRenderPropertyImpl<T, false>> {
public:
    HRESULT GetBoundRect(QRectF* result) override {
        if (!result) return E_POINTER;
        *result = QRectF(0, 0, 20, 10);
        return S_OK;
    }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    HRESULT Clone(float, float, IKpPrimitiveItem**) override { return E_NOTIMPL; }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem**) override { return E_NOTIMPL; }
    HRESULT HitTest(float, float, VARIANT_BOOL* result) override {
        if (result) *result = VARIANT_FALSE;
        return S_OK;
    }
};
