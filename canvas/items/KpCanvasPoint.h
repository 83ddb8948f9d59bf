// The canvas server's own point value: two floats stored unchanged, handed to
// the items that the figure factories create.
#pragma once

#include "interfaces/IKpCustomTypeBase.h"
#include "interfaces/IKpValueTypes.h"
#include "platform/com/KpObject.h"

class CKpCanvasPoint : public kp::ComObject<CKpCanvasPoint, IKpPoint, kp::IKpCustomTypeBaseImpl<CKpCanvasPoint>> {
public:
    HRESULT get_X(float* v) override;
    HRESULT put_X(float v) override;
    HRESULT get_Y(float* v) override;
    HRESULT put_Y(float v) override;

    HRESULT valueToXml(const kp::xml::Element& e);
    HRESULT valueFromXml(const kp::xml::Element& e);
    HRESULT valueIsEqual(IUnknown* other, VARIANT_BOOL* equal);
    HRESULT valueClone(IUnknown** copy);

private:
    float m_x = 0, m_y = 0;
};

// A new canvas point with one reference: E_INVALIDARG for a null out
// pointer, E_OUTOFMEMORY when it cannot be made.
HRESULT CreateCanvasPoint(CKpCanvasPoint** out);
