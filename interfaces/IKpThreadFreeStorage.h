// IKpThreadFreeStorage: whether an item's element (IKpStorage::ToXmlElement)
// may be written on a thread other than the one that owns the lesson, while
// that thread writes other pages. It may when writing touches nothing but the
// item's own state and the document written into: no shared objects of the
// lesson, no reference counts of objects other than the item's own. A save
// writes the pages whose items all answer yes side by side.
#pragma once

#include "platform/com/KpUnknown.h"

struct IKpThreadFreeStorage : IUnknown {
    virtual HRESULT GetWritesOnAnyThread(VARIANT_BOOL* value) = 0;
};
KP_DECLARE_IID(IKpThreadFreeStorage, "341A2F96-F96A-4E9F-9D50-3B98B5DA7B1A")
