// IKpCreator: drawing an item point by point (ink strokes), and the time its
// creation began.
#pragma once

#include "platform/com/KpUnknown.h"

struct IKpCreator : IUnknown {
    virtual HRESULT GetCreateTime(uint64_t* time) = 0;
    virtual HRESULT CreateInitialize(float x, float y, float width, float height) = 0;
    virtual HRESULT CreateStart(float x, float y, uint64_t time, float pressure, LONG flag) = 0;
    virtual HRESULT CreateDrag(float x, float y, uint64_t time, float pressure, LONG flag) = 0;
    virtual HRESULT CreateEnd(float x, float y, uint64_t time, float pressure, LONG flag) = 0;
    virtual HRESULT CreateFinish(float x, float y, float width, float height) = 0;

    // The name the command code knows the creation time by.
    HRESULT GetStartTime(uint64_t* time) { return GetCreateTime(time); }
};
KP_DECLARE_IID(IKpCreator, "A93955B2-942E-4BC3-8967-E8111A5CDCF4")
