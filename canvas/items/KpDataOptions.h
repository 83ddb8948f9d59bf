// CKpDataOptions: the presentation's tuning values of picking, handles,
// shape recognition, ink smoothing, the pixel eraser and the highlighter.
// Four of them are offered as text through IKpDataOptions; the others keep
// their defaults for the life of the object.
#pragma once

#include "interfaces/IKpDataOptions.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"
#include "platform/com/KpVariant.h"

#include <array>

class CKpDataOptions : public kp::ComObject<CKpDataOptions, kp::DispatchImpl<CKpDataOptions, IKpDataOptions>,
                                             kp::Via<IDispatch, IKpDataOptions>> {
public:
    CKpDataOptions();

    HRESULT GetProperty(DataOptionsType type, QString* value) override;
    HRESULT PutProperty(DataOptionsType type, const QString& value) override;

    // GetProperty (DISPID 1) answers the text as its result; PutProperty (DISPID 2).
    static const kp::DispatchTable<CKpDataOptions>& dispatchTable();

    // The real values in enumeration order (key 1 first); the last key's value
    // is an integer and kept apart.
    float Value(DataOptionsType type) const;
    int32_t FlurescentInitTrans() const { return m_flurescentInitTrans; }

private:
    std::array<float, 24> m_values;
    int32_t m_flurescentInitTrans = 35;
};
