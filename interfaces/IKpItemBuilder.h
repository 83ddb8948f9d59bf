// IKpItemBuilder: a maker of items by type name, registered with the
// presentation by item servers and modules.
#pragma once

#include "interfaces/IKpPrimitiveItem.h"
#include "platform/com/KpUnknown.h"

#include <QString>

struct IKpItemBuilder : IUnknown {
    // A new item (one reference) for a type name the builder serves.
    virtual HRESULT GetSupportItem(const QString& typeName, IKpPrimitiveItem** item) = 0;
    // A new item for a shape of an outside presentation page.
    virtual HRESULT GetSupportPPTShapeItem(IUnknown* shape, IKpPrimitiveItem** item) = 0;
};
KP_DECLARE_IID(IKpItemBuilder, "956B7188-4902-426B-A6E3-47D5E167FB67")

struct IKpCommand;

// IKpCommandBuilder: a module's maker of its own commands by name, asked by
// the presentation after the built-in factory. It answers a new command (one
// reference) or leaves the result null.
struct IKpCommandBuilder : IUnknown {
    virtual HRESULT GetSupportCommand(const QString& name, IKpCommand** command) = 0;
};
KP_DECLARE_IID(IKpCommandBuilder, "E9C7B3E3-1262-448A-87E4-6DAA1E8C56CF")
