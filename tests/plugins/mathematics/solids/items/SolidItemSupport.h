// The solid items' tests: an item made by its type name through the maths
// class registry, and the class object behind its interface.
#pragma once

#include "interfaces/IKpPrimitiveItem.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"

#include <QString>

namespace solidtest {

inline kp::ComPtr<IKpPrimitiveItem> makeItem(const QString& type) {
    kp::ComPtr<IKpPrimitiveItem> item;
    kp::numerion::CreateMathItem(type, kp::iidOf<IKpPrimitiveItem>(), item.putVoid());
    return item;
}
template <class T>
T* objectOf(IKpPrimitiveItem* item) {
    void* object = nullptr;
    if (!item || item->GetCOMObj(&object) != S_OK) return nullptr;
    return static_cast<T*>(object);
}

} // namespace solidtest
