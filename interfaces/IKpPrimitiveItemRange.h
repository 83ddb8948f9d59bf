// IKpPrimitiveItemRange: an ordered set of items (the selection's range, the
// children of a group, the result ranges of commands). Every changing
// operation becomes a command.
#pragma once

#include "interfaces/KpEnumerations.h"
#include "platform/com/KpUnknown.h"
#include "platform/com/KpVariant.h"

#include <QString>

struct IKpPrimitiveItem;

struct IKpPrimitiveItemRange : IUnknown {
    virtual HRESULT get_Count(ULONG* count) = 0;
    // A VT_INT index selects that entry; any other type the first one.
    virtual HRESULT GetItem(const KpVariant& index, IKpPrimitiveItem** item) = 0;
    virtual HRESULT Group(IKpPrimitiveItem** group) = 0;
    virtual HRESULT AddPrimitiveItem(VARIANT_BOOL add, IKpPrimitiveItem* item) = 0;
    virtual HRESULT Copy(QString* xml) = 0;
    virtual HRESULT Cut(QString* xml) = 0;
    virtual HRESULT Delete() = 0;
    virtual HRESULT Clone(float xOffset, float yOffset, IKpPrimitiveItemRange** cloned) = 0;
    virtual HRESULT LockIn(VARIANT_BOOL value) = 0;
    virtual HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItemRange** mirrored) = 0;
    virtual HRESULT Visiable(VARIANT_BOOL value) = 0;
    virtual HRESULT ZOrder(ZOrderType order) = 0;
    virtual HRESULT InfiniteClone(VARIANT_BOOL value) = 0;
    virtual HRESULT PixelDelete(IUnknown* eraser) = 0;
    virtual HRESULT PartDelete(IUnknown* stroke) = 0;
    virtual HRESULT Align(int32_t alignType) = 0;
    virtual HRESULT PlayBack(VARIANT_BOOL loop) = 0;
};
KP_DECLARE_IID(IKpPrimitiveItemRange, "FD8F20E2-F753-4543-A3B0-03B0771A3045")
