// The canvas server's own colour value: alpha, red, green and blue bytes,
// opaque white when made.
#pragma once

#include "interfaces/IKpCustomTypeBase.h"
#include "interfaces/IKpValueTypes.h"
#include "platform/com/KpObject.h"

class CKpCanvasColor : public kp::ComObject<CKpCanvasColor, IKpColor, kp::IKpCustomTypeBaseImpl<CKpCanvasColor>> {
public:
    HRESULT get_Red(unsigned char* v) override;
    HRESULT put_Red(unsigned char v) override;
    HRESULT get_Green(unsigned char* v) override;
    HRESULT put_Green(unsigned char v) override;
    HRESULT get_Blue(unsigned char* v) override;
    HRESULT put_Blue(unsigned char v) override;
    HRESULT get_Alpha(unsigned char* v) override;
    HRESULT put_Alpha(unsigned char v) override;

    // The colour of a render property: 32-bit ARGB (alpha bits 24-31, red
    // 16-23, green 8-15, blue 0-7).
    void setArgb(uint32_t argb);

    HRESULT valueToXml(const kp::xml::Element& e);
    HRESULT valueFromXml(const kp::xml::Element& e);
    HRESULT valueIsEqual(IUnknown* other, VARIANT_BOOL* equal);
    HRESULT valueClone(IUnknown** copy);

private:
    unsigned char m_alpha = 255, m_red = 255, m_green = 255, m_blue = 255;
};

// A new canvas colour with one reference: E_INVALIDARG for a null out
// pointer, E_OUTOFMEMORY when it cannot be made.
HRESULT CreateCanvasColor(CKpCanvasColor** out);
