// IKpGdiplusInit: marks an item that set up its drawing library; no
// operations of its own.
#pragma once

#include "platform/com/KpUnknown.h"

struct IKpGdiplusInit : IUnknown {};
KP_DECLARE_IID(IKpGdiplusInit, "8DDB1C1F-E726-4528-9E3C-43CA47D3F0B0")
