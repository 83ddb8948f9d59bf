#include "canvas/items/KpDataOptions.h"

#include "helpers/KpHelperString.h"

namespace {

bool offeredAsReal(DataOptionsType type) {
    return type == dataOptionsFitError || type == dataOptionsPixelWidthRatio ||
           type == dataOptionsFlurescentWidthRatio;
}

} // namespace

CKpDataOptions::CKpDataOptions()
    : m_values{3.0f,  3.0f, 0.1f, 10.0f, 10.0f, 10.0f,      26.0f,      26.0f, 2.0f,  0.93f, 0.2f, 1.5f,
               5.8343863f, 6.7319841f, 0.8f, 30.0f, 2.0f, 30.0f, 5.5f, 0.3f, 0.18f, 0.5f, 1.0f, 1.0f} {}

float CKpDataOptions::Value(DataOptionsType type) const {
    if (type == dataOptionsFlurescentInitTrans) return float(m_flurescentInitTrans);
    if (type < dataOptionsDeterPickWidth || type > dataOptionsFlurescentWidthRatio) return 0.0f;
    return m_values[size_t(type - 1)];
}

HRESULT CKpDataOptions::GetProperty(DataOptionsType type, QString* value) {
    if (!value) return E_POINTER;
    if (offeredAsReal(type)) {
        *value = QString::number(double(m_values[size_t(type - 1)]), 'f', 6);
        return S_OK;
    }
    if (type == dataOptionsFlurescentInitTrans) {
        *value = KpHelperString::FormatInt(m_flurescentInitTrans);
        return S_OK;
    }
    return S_FALSE;
}

HRESULT CKpDataOptions::PutProperty(DataOptionsType type, const QString& value) {
    if (offeredAsReal(type)) {
        m_values[size_t(type - 1)] = KpHelperString::StringToFloat(value);
        return S_OK;
    }
    if (type == dataOptionsFlurescentInitTrans) {
        m_flurescentInitTrans = KpHelperString::StringToInt(value);
        return S_OK;
    }
    return S_FALSE;
}

HRESULT CKpDataOptions::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CKpDataOptions::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

HRESULT CKpDataOptions::GetIDsOfNames(const IID&, const QString* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        if (i == 0 && names[i].compare(QLatin1String("GetProperty"), Qt::CaseInsensitive) == 0)
            ids[i] = kp::DISPID_DataOptionsGetProperty;
        else if (i == 0 && names[i].compare(QLatin1String("PutProperty"), Qt::CaseInsensitive) == 0)
            ids[i] = kp::DISPID_DataOptionsPutProperty;
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// GetProperty(type) answers the text as the result; PutProperty(type, text)
// takes its arguments in reverse order, as dispatch passes them.
HRESULT CKpDataOptions::Invoke(DISPID id, const IID&, LCID, WORD flags, DISPPARAMS* params, KpVariant* result,
                               EXCEPINFO*, UINT* argErr) {
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    const UINT wanted = id == kp::DISPID_DataOptionsGetProperty   ? 1
                        : id == kp::DISPID_DataOptionsPutProperty ? 2
                                                                  : 0;
    if (wanted == 0) return DISP_E_MEMBERNOTFOUND;
    if (!params || params->cArgs != wanted || !params->rgvarg) return DISP_E_BADPARAMCOUNT;
    const std::optional<int32_t> type = params->rgvarg[wanted - 1].toInt32();
    if (!type) {
        if (argErr) *argErr = wanted - 1;
        return DISP_E_TYPEMISMATCH;
    }
    if (id == kp::DISPID_DataOptionsGetProperty) {
        QString text;
        const HRESULT hr = GetProperty(DataOptionsType(*type), &text);
        if (result && hr == S_OK) *result = KpVariant(text);
        return hr;
    }
    const std::optional<QString> text = params->rgvarg[0].toText();
    if (!text) {
        if (argErr) *argErr = 0;
        return DISP_E_TYPEMISMATCH;
    }
    return PutProperty(DataOptionsType(*type), *text);
}
