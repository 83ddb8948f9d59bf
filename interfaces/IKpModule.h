// IKpModule: an input module, the tool of one pen. It turns that pen's
// pointer input into items (a stroke, a picture, a text box) or into another
// effect (erasing, selecting, panning). The module list keeps one prototype
// per module class and hands every pen its own clone.
#pragma once

#include "platform/com/KpUnknown.h"
#include "platform/com/KpVariant.h"

#include <QString>
#include <cstdint>

class QPainter;
struct IKpPresentation;
struct IKpPrimitiveItem;

struct IKpModule : IUnknown {
    virtual HRESULT get_ModuleID(ULONG* id) = 0;
    // The variant of the tool (eraser kind, media kind, pan or zoom).
    virtual HRESULT get_ModuleBranchID(ULONG* branch) = 0;
    // The cursor the pen shows while this module is its tool (an opaque
    // cursor handle of the canvas window).
    virtual HRESULT get_ModuleCursor(intptr_t* cursor) = 0;
    // Ends the work in progress; called before the module is replaced.
    virtual HRESULT Clearup() = 0;
    virtual HRESULT PerformLButtonDown(LONG penId, float x, float y, ULONG time, float pressure) = 0;
    virtual HRESULT PerformDrag(LONG penId, float x, float y, ULONG time, float pressure) = 0;
    virtual HRESULT PerformLButtonUp(LONG penId, float x, float y, ULONG time, float pressure) = 0;
    // Starts or stops work that runs without input (a periodic timer).
    virtual HRESULT Startup(VARIANT_BOOL start) = 0;
    // The branch and parameter chosen by a tool switch.
    virtual HRESULT OnProcessCommand(ULONG commandId, const KpVariant& parameter) = 0;
    // A new module of the same class (constructor defaults), one reference.
    virtual HRESULT Clone(IKpModule** module) = 0;
    // Paints the work in progress within the paint rectangle, after the items.
    virtual HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) = 0;
    // Once only: E_FAIL when a presentation is already set.
    virtual HRESULT PutPresentation(IKpPresentation* presentation) = 0;
    virtual HRESULT EditPrimitiveItem(IKpPrimitiveItem* item) = 0;
    virtual HRESULT SetConfigFileName(const QString& fileName) = 0;
    // After a pen-up: the id of a module to switch to, 0 for none.
    virtual HRESULT AfterPenUpIsNeedSwitchModule(ULONG* moduleId, ULONG* branchId, KpVariant* parameter) = 0;
    virtual HRESULT Revert(LONG penId, float x, float y, ULONG time, float pressure, const KpVariant& parameter) = 0;
};
KP_DECLARE_IID(IKpModule, "6B2E7D3A-5C1F-4E8B-9A47-2D61C0F8B915")
