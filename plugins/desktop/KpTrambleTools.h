// The default interfaces of the desktop tools (each adds nothing to
// IKpTools) and the tool classes this plug-in carries.
#pragma once

#include "interfaces/IKpTools.h"

struct IKpToolsMiniClock : IKpTools {};
KP_DECLARE_IID(IKpToolsMiniClock, "6A0D2F3B-8C41-4E57-9B1A-D4E27C5F8A90")
struct IKpToolsLockScreen : IKpTools {};
KP_DECLARE_IID(IKpToolsLockScreen, "B27E4C19-5D03-4A8F-8E62-1F9C3A7D6B45")
struct IKpToolsZoom : IKpTools {};
KP_DECLARE_IID(IKpToolsZoom, "0F6C93A2-4B1D-4E70-8D35-A7E4B92C61F8")
struct IStarDictionary : IKpTools {};
KP_DECLARE_IID(IStarDictionary, "8D2E61B7-0C94-4F3A-B5E8-6A17C3D9F024")
struct IKpToolsExpandScreen : IKpTools {};
KP_DECLARE_IID(IKpToolsExpandScreen, "C5A83E12-6F47-4B09-92D1-E8B4F0637A2C")
