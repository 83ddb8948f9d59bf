// IKpClickToChangeProperty: items whose properties a click changes (ink
// strokes). The first operation tests the point (x, y) against the item.
#pragma once

#include "platform/com/KpUnknown.h"

#include <QString>

struct IKpClickToChangeProperty : IUnknown {
    virtual HRESULT ClickOperation1(float x, float y, const QString& typeName, LONG param1, LONG param2,
                                    LONG param3) = 0;
    virtual HRESULT ClickOperation2(LONG param1, LONG param2, LONG param3, LONG param4) = 0;
    virtual HRESULT ClickOperation3(LONG param1, LONG param2, LONG param3, LONG param4, LONG param5) = 0;
};
KP_DECLARE_IID(IKpClickToChangeProperty, "9F51003E-9FDD-4A8D-A2FF-6F458F049F80")
