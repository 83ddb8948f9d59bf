/*
 * Keeps the tuning values as floats in an array at index key minus one, with one integer held
 * apart. GetProperty and PutProperty turn three of the floats and the integer into text and back,
 * and answer S_FALSE for other keys without changing anything. Value reads every key as a float.
 */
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
    // Guards the array index: a key outside the range gives 0.0f instead of a read past the array.
    if (type < dataOptionsDeterPickWidth || type > dataOptionsFlurescentWidthRatio) return 0.0f;
    return m_values[size_t(type - 1)];
}

HRESULT CKpDataOptions::GetProperty(DataOptionsType type, QString* value) {
    if (!value) return E_POINTER;
    // Reals are written with six decimals, so a stored 1.5 reads as "1.500000".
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

const kp::DispatchTable<CKpDataOptions>& CKpDataOptions::dispatchTable() {
    // A function-local static is built once, on the first call, even when threads race for it.
    static const auto table = kp::DispatchTable<CKpDataOptions>()
                                  .method(kp::DISPID_DataOptionsGetProperty, u"GetProperty", &CKpDataOptions::GetProperty)
                                  .method(kp::DISPID_DataOptionsPutProperty, u"PutProperty", &CKpDataOptions::PutProperty);
    return table;
}
