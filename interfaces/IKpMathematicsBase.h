// IKpMathematicsBase: the base of every maths item's own dual interface. It
// adds nothing to the item properties.
#pragma once

#include "interfaces/IKpItemProperties.h"

struct IKpMathematicsBase : IKpItemProperties {};
KP_DECLARE_IID(IKpMathematicsBase, "F8694770-11B4-47E2-B051-D68427E9F351")
