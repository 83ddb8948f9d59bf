// IKpSelection: the items one pen has picked on the current slide. Every pen
// of the module list has its own selection; the document model asks it
// whether an item is selected and takes items in and out of it.
#pragma once

#include "interfaces/KpEnumerations.h"
#include "platform/com/KpUnknown.h"

struct IKpPrimitiveItem;
struct IKpPrimitiveItemRange;

struct IKpSelection : IUnknown {
    virtual HRESULT get_ShowRotateCenter(VARIANT_BOOL* show) = 0;
    virtual HRESULT put_ShowRotateCenter(VARIANT_BOOL show) = 0;
    // add VARIANT_TRUE takes the item in, anything else drops it.
    virtual HRESULT AddPrimitiveItem(VARIANT_BOOL add, IKpPrimitiveItem* item, LONG activeEvent) = 0;
    // A new range of the selected items in order; none selected: null and E_FAIL.
    virtual HRESULT GetItemRange(IKpPrimitiveItemRange** range) = 0;
    // E_FAIL while a gesture on the selection runs.
    virtual HRESULT ClearItems() = 0;
    // VARIANT_TRUE when an item with the same NetID is selected.
    virtual HRESULT IsItemInSelection(IKpPrimitiveItem* item, VARIANT_BOOL* selected) = 0;
    virtual HRESULT AddPrimitiveItemRange(VARIANT_BOOL add, IKpPrimitiveItemRange* range) = 0;
    virtual HRESULT Count(LONG* count) = 0;
    virtual HRESULT GetItem(LONG index, IKpPrimitiveItem** item) = 0;
    virtual HRESULT GetRotateCenterEffectedByTransform(VARIANT_BOOL* effected, TransformType type) = 0;
    virtual HRESULT PutRotateCenterEffectedByTransform(VARIANT_BOOL effected, TransformType type) = 0;
    virtual HRESULT Revert(float x, float y) = 0;
};
KP_DECLARE_IID(IKpSelection, "D8641752-10EC-48DC-B7B4-E973021FF455")
