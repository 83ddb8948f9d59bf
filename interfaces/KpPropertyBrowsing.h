// Property browsing of items: categories of properties and per-property
// display strings, as property browsers ask for them.
#pragma once

#include "platform/com/KpUnknown.h"

#include <QString>
#include <QStringList>

using PROPCAT = int32_t;

// Standard property categories.
constexpr PROPCAT PROPCAT_Nil = -1;
constexpr PROPCAT PROPCAT_Misc = -2;
constexpr PROPCAT PROPCAT_Font = -3;
constexpr PROPCAT PROPCAT_Position = -4;
constexpr PROPCAT PROPCAT_Appearance = -5;
constexpr PROPCAT PROPCAT_Behavior = -6;
constexpr PROPCAT PROPCAT_Data = -7;
constexpr PROPCAT PROPCAT_List = -8;
constexpr PROPCAT PROPCAT_Text = -9;
constexpr PROPCAT PROPCAT_Scale = -10;
constexpr PROPCAT PROPCAT_DDE = -11;

// The categorizer has an identifier of its own: the items' browsing
// interface below holds {4D07FC10-F931-11CE-B001-00AA00688886}.
struct ICategorizeProperties : IUnknown {
    virtual HRESULT MapPropertyToCategory(DISPID dispid, PROPCAT* category) = 0;
    virtual HRESULT GetCategoryName(PROPCAT category, LCID lcid, QString* name) = 0;
};
KP_DECLARE_IID(ICategorizeProperties, "9D2E6A31-5C84-4F0B-A7E3-2B61C0D48F15")

// Predefined strings with their cookies, as GetPredefinedStrings answers them.
struct CALPOLESTR {
    QStringList elems;
};
struct CADWORD {
    QList<DWORD> elems;
};

struct IPerPropertyBrowsing : IUnknown {
    virtual HRESULT GetDisplayString(DISPID dispid, QString* text) = 0;
    virtual HRESULT MapPropertyToPage(DISPID dispid, CLSID* page) = 0;
    virtual HRESULT GetPredefinedStrings(DISPID dispid, CALPOLESTR* strings, CADWORD* cookies) = 0;
    virtual HRESULT GetPredefinedValue(DISPID dispid, DWORD cookie, class KpVariant* value) = 0;
};
KP_DECLARE_IID(IPerPropertyBrowsing, "376BD3AA-3845-101B-84ED-08002B2EC713")

// The items' browsing interface: the standard operations, then the
// system's own (display names, predefined values with icons, ranges and a
// new, empty value object of a property's type). It is not the interface of
// the same name in other systems' headers.
//
// Icons of GetPredefinedStringsWithIcons: one entry per string, each the
// address of a QImage that the object keeps alive until its next call (0 for
// an entry without a picture); a browser copies them at once.
struct IPerPropertyBrowsing2 : IPerPropertyBrowsing {
    virtual HRESULT SetLocaleID(LCID lcid) = 0;
    virtual HRESULT Reserved1() = 0;
    virtual HRESULT Reserved2() = 0;
    // The caption a property browser shows for the property.
    virtual HRESULT GetPropertyDisplayName(DISPID dispid, QString* name) = 0;
    virtual HRESULT GetPredefinedStringsWithIcons(DISPID dispid, CALPOLESTR* strings, CADWORD* cookies,
                                                  QList<intptr_t>* icons) = 0;
    // The range a numeric property takes; only the outputs given are written.
    virtual HRESULT GetPropertyRange(DISPID dispid, double* minimum, double* maximum, float* step) = 0;
    virtual HRESULT CreatePropertyValue(DISPID dispid, IUnknown** value) = 0;
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
};
KP_DECLARE_IID(IPerPropertyBrowsing2, "4D07FC10-F931-11CE-B001-00AA00688886")
