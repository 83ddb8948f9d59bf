// IDispatch and its argument block: dispatch by DISPID.
#pragma once

#include "platform/com/KpUnknown.h"

#include <QString>

class KpVariant;
struct ITypeInfo; // KpTypeInfo.h

// Invoke flags.
constexpr uint16_t DISPATCH_METHOD = 0x1;
constexpr uint16_t DISPATCH_PROPERTYGET = 0x2;
constexpr uint16_t DISPATCH_PROPERTYPUT = 0x4;
constexpr uint16_t DISPATCH_PROPERTYPUTREF = 0x8;

// Reserved DISPIDs.
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;
constexpr DISPID DISPID_EVALUATE = -5;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

// Arguments of Invoke: rgvarg holds the arguments in reverse order (the last
// argument first); the first cNamedArgs of them are named by rgdispidNamedArgs
// (a property put names its value DISPID_PROPERTYPUT).
struct DISPPARAMS {
    KpVariant* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

// Exception details Invoke fills when it answers DISP_E_EXCEPTION.
struct EXCEPINFO {
    WORD wCode = 0;
    WORD wReserved = 0;
    QString bstrSource;
    QString bstrDescription;
    QString bstrHelpFile;
    DWORD dwHelpContext = 0;
    void* pvReserved = nullptr;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*) = nullptr;
    HRESULT scode = S_OK;
};

// Standard operation order. Names are passed as an array of texts.
struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) = 0;
    virtual HRESULT GetIDsOfNames(const IID& iid, const QString* names, UINT count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, WORD flags, DISPPARAMS* params, KpVariant* result,
                           EXCEPINFO* excepInfo, UINT* argErr) = 0;
};
KP_DECLARE_IID(IDispatch, "00020400-0000-0000-C000-000000000046")
