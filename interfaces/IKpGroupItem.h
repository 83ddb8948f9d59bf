// IKpGroupItem: the own dual interface of the group item: the shared item
// properties and the question which child a handle of the group belongs to.
#pragma once

#include "interfaces/IKpItemProperties.h"

struct IKpGroupItem : IKpItemProperties {
    // True when the group-wide handle index belongs to the child (at any
    // depth) with that NetID.
    virtual HRESULT IsItemHasThisAdjuster(uint64_t itemNetId, int32_t adjusterIndex, VARIANT_BOOL* result) = 0;
};
KP_DECLARE_IID(IKpGroupItem, "815311E0-D0DA-4F61-97FB-29683C25850A")
