#pragma once

#include "platform/com/KpUnknown.h"

struct IATLCanvasWindow : IUnknown {};
KP_DECLARE_IID(IATLCanvasWindow, "1BB4C23F-94C3-4796-88D0-6F064A3122EE")
