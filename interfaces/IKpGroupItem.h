// IKpGroupItem: the own dual interface of the group item; no members beyond
// the shared item properties.
#pragma once

#include "interfaces/IKpItemProperties.h"

struct IKpGroupItem : IKpItemProperties {};
KP_DECLARE_IID(IKpGroupItem, "815311E0-D0DA-4F61-97FB-29683C25850A")
