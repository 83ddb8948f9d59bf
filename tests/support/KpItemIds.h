// NetIDs of the test's items and the entries of an item range, read
// through the interfaces.
#pragma once

#include "canvas/commands/KpCommandImpl.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItemRange.h"

#include <cstdint>
#include <vector>

namespace kptest {

// The item's NetID; 0 for null.
inline uint64_t netIdOf(IKpPrimitiveItem* item) {
    uint64_t id = 0;
    if (item) item->get_NetID(&id);
    return id;
}

// The range's entries in order (no references kept: the range holds them),
// walked by the command template's iterator.
inline std::vector<IKpPrimitiveItem*> rangeItems(IKpPrimitiveItemRange* range) {
    std::vector<IKpPrimitiveItem*> out;
    for (const kp::ComPtr<IKpPrimitiveItem>& item : kp::commands::rangeItems(range))
        out.push_back(item.get());
    return out;
}

} // namespace kptest
