// The six value-type COM objects: colour with alpha, RGB colour, point, size,
// rectangle and font. Five keep their value in an art value class and
// forward their properties to it; the rectangle keeps four floats.
#pragma once

#include "art/ArtValues.h"
#include "interfaces/IKpCustomTypeBase.h"
#include "interfaces/IKpValueTypes.h"
#include "platform/com/KpModule.h"
#include "platform/com/KpObject.h"

class KP_EXPORT CKpColor : public kp::ComObject<CKpColor, IKpColor, kp::IKpCustomTypeBaseImpl<CKpColor>>,
                           public IColor {
public:
    static constexpr bool aggregatable = true;
    CKpColor();

    HRESULT get_Red(unsigned char* v) override;
    HRESULT put_Red(unsigned char v) override;
    HRESULT get_Green(unsigned char* v) override;
    HRESULT put_Green(unsigned char v) override;
    HRESULT get_Blue(unsigned char* v) override;
    HRESULT put_Blue(unsigned char v) override;
    HRESULT get_Alpha(unsigned char* v) override;
    HRESULT put_Alpha(unsigned char v) override;

    HRESULT valueToXml(const kp::xml::Element& e);
    HRESULT valueFromXml(const kp::xml::Element& e);
    HRESULT valueIsEqual(IUnknown* other, VARIANT_BOOL* equal);
    HRESULT valueClone(IUnknown** copy);
};

class KP_EXPORT CKpRGBColor : public kp::ComObject<CKpRGBColor, IKpRGBColor, kp::IKpCustomTypeBaseImpl<CKpRGBColor>>,
                              public IColor {
public:
    static constexpr bool aggregatable = true;
    CKpRGBColor();

    HRESULT get_Red(unsigned char* v) override;
    HRESULT put_Red(unsigned char v) override;
    HRESULT get_Green(unsigned char* v) override;
    HRESULT put_Green(unsigned char v) override;
    HRESULT get_Blue(unsigned char* v) override;
    HRESULT put_Blue(unsigned char v) override;

    HRESULT valueToXml(const kp::xml::Element& e);
    HRESULT valueFromXml(const kp::xml::Element& e);
    HRESULT valueIsEqual(IUnknown* other, VARIANT_BOOL* equal);
    HRESULT valueClone(IUnknown** copy);
};

class KP_EXPORT CKpPoint : public kp::ComObject<CKpPoint, IKpPoint, kp::IKpCustomTypeBaseImpl<CKpPoint>>,
                           public IPoint {
public:
    static constexpr bool aggregatable = true;
    CKpPoint();

    // Get converts the integer to float; put truncates toward zero.
    HRESULT get_X(float* v) override;
    HRESULT put_X(float v) override;
    HRESULT get_Y(float* v) override;
    HRESULT put_Y(float v) override;

    HRESULT valueToXml(const kp::xml::Element& e);
    HRESULT valueFromXml(const kp::xml::Element& e);
    HRESULT valueIsEqual(IUnknown* other, VARIANT_BOOL* equal);
    HRESULT valueClone(IUnknown** copy);
};

class KP_EXPORT CKpSize : public kp::ComObject<CKpSize, IKpSize, kp::IKpCustomTypeBaseImpl<CKpSize>>,
                          public ISize {
public:
    static constexpr bool aggregatable = true;
    CKpSize();

    HRESULT get_X(float* v) override;
    HRESULT put_X(float v) override;
    HRESULT get_Y(float* v) override;
    HRESULT put_Y(float v) override;

    HRESULT valueToXml(const kp::xml::Element& e);
    HRESULT valueFromXml(const kp::xml::Element& e);
    HRESULT valueIsEqual(IUnknown* other, VARIANT_BOOL* equal);
    HRESULT valueClone(IUnknown** copy);
};

class KP_EXPORT CKpRect : public kp::ComObject<CKpRect, IKpRect, kp::IKpCustomTypeBaseImpl<CKpRect>> {
public:
    static constexpr bool aggregatable = true;

    HRESULT get_Left(float* v) override;
    HRESULT put_Left(float v) override;
    HRESULT get_Top(float* v) override;
    HRESULT put_Top(float v) override;
    HRESULT get_Right(float* v) override;
    HRESULT put_Right(float v) override;
    HRESULT get_Bottom(float* v) override;
    HRESULT put_Bottom(float v) override;

    // "L", "R", "T" as before, and the bottom edge in "B" (always written, so
    // that every bottom reads back; an element without it keeps the bottom).
    HRESULT valueToXml(const kp::xml::Element& e);
    HRESULT valueFromXml(const kp::xml::Element& e);
    HRESULT valueIsEqual(IUnknown* other, VARIANT_BOOL* equal);
    HRESULT valueClone(IUnknown** copy);

private:
    float m_left = 0, m_top = 0, m_right = 10.0f, m_bottom = 10.0f;
};

class KP_EXPORT CKpFont : public kp::ComObject<CKpFont, IKpFont, kp::IKpCustomTypeBaseImpl<CKpFont>>,
                          public IFont1 {
public:
    static constexpr bool aggregatable = true;
    CKpFont();

    // The font has no XML form, no comparison and no copy: E_FAIL, no effect.
    HRESULT valueToXml(const kp::xml::Element& e);
    HRESULT valueFromXml(const kp::xml::Element& e);
    HRESULT valueIsEqual(IUnknown* other, VARIANT_BOOL* equal);
    HRESULT valueClone(IUnknown** copy);
};

// The object map of the Vectrel server: the six classes.
namespace vectrel {
const kp::ObjectMap& objects();
}
