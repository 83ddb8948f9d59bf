// IKpContentChangeCommand: the command an item editor records after a
// dialog replaced an item's content (the formula editor, the geometric
// segment's settings). The editor gives it the item and the item's stored
// form from before the edit; the command takes the stored form after it
// when it is performed.
#pragma once

#include "platform/com/KpUnknown.h"

#include <QString>

struct IKpPrimitiveItem;

struct IKpContentChangeCommand : IUnknown {
    // The edited item (kept by NetID, not referenced) and its stored text
    // before the edit; a null item or an empty text is E_INVALIDARG.
    virtual HRESULT SetContentChange(IKpPrimitiveItem* item, const QString& before) = 0;
};
KP_DECLARE_IID(IKpContentChangeCommand, "B352C37F-0F06-4550-92A4-74D12614977A")
