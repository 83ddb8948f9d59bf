// The module base of the strokes server's input modules: the shared module
// template, aggregatable.
#pragma once

#include "interfaces/IKpModuleImpl.h"

// A module class of the strokes server: the module contract, IDispatch
// through it, and the item builder.
template <class T>
class CKpInkModuleBase : public CKpModuleBase<T> {
public:
    static constexpr bool aggregatable = true;
};
