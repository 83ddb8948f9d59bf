// Property interfaces of the value objects and the identifiers of their
// classes. The identifiers are the same in every server that carries these
// classes, since comparisons and generic code ask for them by id.
#pragma once

#include "interfaces/IKpCustomTypeBase.h"
#include "platform/com/KpUnknown.h"

// Abstract contracts through which colours, points, sizes and rectangles are read and written one
// component at a time, each getter filling the caller's pointer and reporting through its HRESULT.
// The interfaces share no base but IUnknown, so code holding one reaches another by querying for
// its identifier. The class identifiers at the end name classes, not interfaces, and cannot stand
// in for the identifiers used in such a query.
struct IKpColor : IUnknown {
    virtual HRESULT get_Red(unsigned char* value) = 0;
    // A channel holds 0 to 255; a wider number is narrowed before the call, so 256 arrives as 0.
    virtual HRESULT put_Red(unsigned char value) = 0;
    virtual HRESULT get_Green(unsigned char* value) = 0;
    virtual HRESULT put_Green(unsigned char value) = 0;
    virtual HRESULT get_Blue(unsigned char* value) = 0;
    virtual HRESULT put_Blue(unsigned char value) = 0;
    virtual HRESULT get_Alpha(unsigned char* value) = 0;
    virtual HRESULT put_Alpha(unsigned char value) = 0;
};
KP_DECLARE_IID(IKpColor, "1DA14AD6-DB3B-42BC-93A3-A6CD4A575E8D")

struct IKpRGBColor : IUnknown {
    virtual HRESULT get_Red(unsigned char* value) = 0;
    virtual HRESULT put_Red(unsigned char value) = 0;
    virtual HRESULT get_Green(unsigned char* value) = 0;
    virtual HRESULT put_Green(unsigned char value) = 0;
    virtual HRESULT get_Blue(unsigned char* value) = 0;
    virtual HRESULT put_Blue(unsigned char value) = 0;
};
// Unrelated to IKpColor and without alpha; the stroke's get_DrawRGBColor hands out an IKpColor,
// not this type.
KP_DECLARE_IID(IKpRGBColor, "65996636-4EF3-4AA4-9020-7C17D4D91364")

struct IKpPoint : IUnknown {
    virtual HRESULT get_X(float* value) = 0;
    virtual HRESULT put_X(float value) = 0;
    virtual HRESULT get_Y(float* value) = 0;
    virtual HRESULT put_Y(float value) = 0;
};
KP_DECLARE_IID(IKpPoint, "1DA14AD6-DB3B-45BC-93A3-A6CD4A575E8D")

struct IKpSize : IUnknown {
    virtual HRESULT get_X(float* value) = 0;
    virtual HRESULT put_X(float value) = 0;
    virtual HRESULT get_Y(float* value) = 0;
    virtual HRESULT put_Y(float value) = 0;
};
// The members match IKpPoint one for one, so only the type and this identifier (44BC against 45BC)
// keep the two apart.
KP_DECLARE_IID(IKpSize, "1DA14AD6-DB3B-44BC-93A3-A6CD4A575E8D")

struct IKpRect : IUnknown {
    virtual HRESULT get_Left(float* value) = 0;
    virtual HRESULT put_Left(float value) = 0;
    virtual HRESULT get_Top(float* value) = 0;
    virtual HRESULT put_Top(float value) = 0;
    // There is no width member: for left 10 and width 20 a caller passes 30.
    virtual HRESULT get_Right(float* value) = 0;
    virtual HRESULT put_Right(float value) = 0;
    virtual HRESULT get_Bottom(float* value) = 0;
    virtual HRESULT put_Bottom(float value) = 0;
};
KP_DECLARE_IID(IKpRect, "1DA14AD6-DB3B-43BC-93A3-A6CD4A575E8D")

// The font record is reached only through IKpCustomTypeBase::GetObjectPtr.
struct IKpFont : IUnknown {};
KP_DECLARE_IID(IKpFont, "1DA14AD6-DB3B-41BC-93A3-A6CD4A575E8D")

inline constexpr CLSID CLSID_KpColor = kp::guid("2174DD7D-F65D-4F67-B640-E14330E9528A");
inline constexpr CLSID CLSID_KpRGBColor = kp::guid("00674CB9-AFD6-48E2-98DC-E6A38613B377");
inline constexpr CLSID CLSID_KpPoint = kp::guid("BE2B67A8-3264-4C9D-A388-52CB72BF8544");
inline constexpr CLSID CLSID_KpSize = kp::guid("CDBC53EC-D085-48AE-B827-DFDF51896933");
inline constexpr CLSID CLSID_KpRect = kp::guid("9C64CE15-5BFE-4BAD-827E-AA87B4729996");
inline constexpr CLSID CLSID_KpFont = kp::guid("08ED9C51-0343-48F9-BAAE-C72CCA8303A0");
