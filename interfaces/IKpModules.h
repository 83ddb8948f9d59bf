// IKpModules: the module list of a presentation. It keeps one record per
// physical pen with that pen's tool (module), render property and selection,
// and switches tools. The document model uses it to clear every pen's
// selection, to put pens back on a safe tool and to ask whether a pen is
// writing at this moment.
#pragma once

#include "platform/com/KpUnknown.h"
#include "platform/com/KpVariant.h"

#include <QImage>
#include <cstdint>

struct IKpModule;
struct IKpSelection;
struct IKpRenderProperty;
struct IKpPrimitiveItem;
struct IKpActionPool;

// Which remembered tool Switch2PreCommand returns a pen to.
enum PreCommandType : int32_t {
    PreStrokeCommand = 0,
    PreDeleteCommand = 1,
    PreCommonCommand = 2,
};

struct IKpModules : IUnknown {
    // penId: a pen-record index; a negative value is the current pen; any
    // other value is looked up as a board pen or touch contact id.
    virtual HRESULT get_Selection(LONG penId, IKpSelection** selection) = 0;
    virtual HRESULT AddModule(IKpModule* module) = 0;
    virtual HRESULT ProcessSwitchModule(ULONG moduleId, ULONG branchId, const KpVariant& parameter, LONG penId) = 0;
    virtual HRESULT FindModules(ULONG moduleId, VARIANT_BOOL create, IKpModule** module) = 0;
    virtual HRESULT GetModuleRenderProperty(IKpModule* module, IKpRenderProperty** property) = 0;
    virtual HRESULT AddDrawItem(IKpPrimitiveItem* item) = 0;
    virtual HRESULT RemoveDrawItem(IKpPrimitiveItem* item) = 0;
    virtual HRESULT GetPenRenderProperty(LONG penId, IKpRenderProperty** property) = 0;
    virtual HRESULT GetPenModuleID(LONG penId, ULONG* moduleId, ULONG* branchId) = 0;
    virtual HRESULT GetDevicePenCount(int32_t* count) = 0;
    virtual HRESULT Switch2PreCommand(LONG penId, PreCommandType type, const KpVariant& parameter) = 0;
    virtual HRESULT GetPenModulePreviewBitmap(int32_t width, int32_t height, ULONG moduleId, ULONG branchId,
                                              IKpRenderProperty* property, QImage* bitmap) = 0;
    virtual HRESULT ModuleEditPrimitiveItem(IKpPrimitiveItem* item) = 0;
    // cursor: an opaque cursor handle of the canvas window.
    virtual HRESULT SetPenCursor(LONG penId, intptr_t cursor) = 0;
    virtual HRESULT GetActionPool(IKpActionPool** pool) = 0;
    // VARIANT_TRUE while any pen is down on the canvas.
    virtual HRESULT IsWriting(VARIANT_BOOL* writing) = 0;
    virtual HRESULT SetPensSame(VARIANT_BOOL same) = 0;
    virtual HRESULT SetPenRenderProperty(LONG penId, IKpRenderProperty* property) = 0;
    virtual HRESULT SetDeviceType(int32_t type) = 0;
};
KP_DECLARE_IID(IKpModules, "278D98DF-27A5-4C80-84C4-74AD08236A22")

