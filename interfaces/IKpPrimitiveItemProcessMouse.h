// IKpPrimitiveItemProcessMouse: whether an item handles pen input itself.
#pragma once

#include "platform/com/KpUnknown.h"

// Offers one yes-or-no question, answered through a VARIANT_BOOL whose true value is -1, plus
// three Reserved methods whose slots hold their place in the vtable.
struct IKpPrimitiveItemProcessMouse : IUnknown {
    virtual HRESULT GetProcessMouse(VARIANT_BOOL* value) = 0;
    virtual HRESULT Reserved1(LONG param1, LONG param2) = 0;
    virtual HRESULT Reserved2(LONG param1, LONG param2) = 0;
    virtual HRESULT Reserved3(LONG param1, LONG param2) = 0;
};
KP_DECLARE_IID(IKpPrimitiveItemProcessMouse, "26606F50-6A62-44E2-94A6-CCD10ABAD4E0")
