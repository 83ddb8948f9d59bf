// An optional interface of a plug-in object: which of the frame's own
// commands the plug-in acts on when the frame announces them by name
// (PluginNotify). The frame greys a plug-in's tool command until a
// connected plug-in answers it here or has put up the tool's element.
#pragma once

#include "platform/com/KpGuid.h"
#include "platform/com/KpUnknown.h"

#include <QString>

struct IKpPluginCommands : IUnknown {
    // VARIANT_TRUE when the bare command name ("ID_TOOL_RULER") is answered.
    virtual HRESULT AnswersCommand(const QString& name, VARIANT_BOOL* answers) = 0;
};
KP_DECLARE_IID(IKpPluginCommands, "8E0C2A71-4F3B-4D6A-9B25-6C1E7A3D5F08")
