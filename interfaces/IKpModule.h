// IKpModule: an input module, the tool that turns one pen's pointer input
// into items or other effects. The module list keeps one registered module
// per class and gives every pen its own clone.
#pragma once

#include "platform/com/KpDispatchTypes.h"
#include "platform/com/KpVariant.h"

#include <QString>
#include <cstdint>

class QPainter;
struct IKpPresentation;
struct IKpPrimitiveItem;

struct IKpModule : IDispatch {
    virtual HRESULT get_ModuleID(ULONG* id) = 0;
    virtual HRESULT get_ModuleBranchID(ULONG* branch) = 0;
    // An opaque cursor handle of the canvas window.
    virtual HRESULT get_ModuleCursor(intptr_t* cursor) = 0;
    virtual HRESULT Clearup() = 0;
    virtual HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) = 0;
    virtual HRESULT PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) = 0;
    virtual HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) = 0;
    virtual HRESULT Startup(VARIANT_BOOL start) = 0;
    virtual HRESULT OnProcessCommand(ULONG commandId, const KpVariant& parameter) = 0;
    virtual HRESULT Clone(IKpModule** copy) = 0;
    virtual HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) = 0;
    // E_FAIL when a presentation is already set; kept without a reference.
    virtual HRESULT PutPresentation(IKpPresentation* presentation) = 0;
    virtual HRESULT EditPrimitiveItem(IKpPrimitiveItem* item) = 0;
    virtual HRESULT SetConfigFileName(const QString& name) = 0;
    virtual HRESULT AfterPenUpIsNeedSwitchModule(ULONG* moduleId, ULONG* branchId, KpVariant* parameter) = 0;
    virtual HRESULT Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant& parameter) = 0;
};
KP_DECLARE_IID(IKpModule, "2BBCF9F0-8714-4B9E-A88B-D468BCBC7888")
