// IKpDataOptions: the presentation's numeric tuning values, read and written
// as text by key.
#pragma once

#include "interfaces/KpEnumerations.h"
#include "platform/com/KpDispatchTypes.h"

#include <QString>

namespace kp {
constexpr DISPID DISPID_DataOptionsGetProperty = 1;
constexpr DISPID DISPID_DataOptionsPutProperty = 2;
} // namespace kp

struct IKpDataOptions : IDispatch {
    // S_FALSE and the text untouched for keys that are not offered.
    virtual HRESULT GetProperty(DataOptionsType type, QString* value) = 0;
    // S_FALSE and nothing stored for keys that are not offered.
    virtual HRESULT PutProperty(DataOptionsType type, const QString& value) = 0;
};
KP_DECLARE_IID(IKpDataOptions, "D8641752-10EC-48DC-B7BE-E973021FF455")
