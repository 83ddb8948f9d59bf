/*
 * Makes small COM value objects from a type id and hands them out in two ways. CreateValue returns
 * the inner value and leaves the creation reference with it, so each such value has to come back
 * through ReleaseValue, which finds the COM object again by way of ValueContainer.
 * CreateValueInterface returns a COM interface instead, which the caller ends with Release.
 */
#include "plugins/mathematics/framework/KpValueManager.h"

#include "art/KpValueObjects.h"
#include "plugins/mathematics/framework/KpMathLog.h"

#include <new>

namespace {

// A new object of the class with one reference, or null.
template <class C>
C* makeObject() {
    // Allocation failure and a failed HRESULT both end as null, so no exception for lack of memory
    // leaves the factory.
    C* object = nullptr;
    try {
        if (FAILED(C::createObject(&object))) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return object;
}

template <class C, class V>
V* bound(C* object, CArtInnerObj* owner) {
    if (!object) return nullptr;
    V* value = static_cast<V*>(object);
    value->bindArtObject(owner);
    return value;
}

bool isFactoryType(int32_t typeId) {
    // Works as a range test because the ids run from 200 to 204 without a gap.
    return typeId >= kp::numerion::kValuePoint && typeId <= kp::numerion::kValueRGBColor;
}

template <class C, class I>
HRESULT handInterface(void** out) {
    C* object = makeObject<C>();
    if (!object) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(kp::iidOf<I>(), out);
    // After a successful query the count goes from 2 to 1; after a failed one this drops the last
    // reference and the object goes away.
    object->Release(); // the creation reference: the caller holds the only one
    return hr;
}

} // namespace

IInnerObject* IManager::CreateValue(CArtInnerObj* owner, int32_t typeId) {
    using namespace kp::numerion;
    switch (typeId) {
    case kValuePoint: return bound<CKpPoint, IPoint>(makeObject<CKpPoint>(), owner);
    case kValueColor: return bound<CKpColor, IColor>(makeObject<CKpColor>(), owner);
    case kValueSize: return bound<CKpSize, ISize>(makeObject<CKpSize>(), owner);
    case kValueFont: return bound<CKpFont, IFont1>(makeObject<CKpFont>(), owner);
    case kValueRGBColor: return bound<CKpRGBColor, IColor>(makeObject<CKpRGBColor>(), owner);
    default: return nullptr;
    }
}

void IManager::ReleaseValue(IInnerObject* value) {
    if (!value || !isFactoryType(value->getType())) return;
    if (IUnknown* container = kp::numerion::ValueContainer(value)) container->Release();
}

HRESULT IManager::CreateValueInterface(void** out, int32_t typeId) {
    using namespace kp::numerion;
    // On E_FAIL for an unknown type id, *out is not written, so the caller cannot rely on it being
    // cleared.
    if (!out) return E_POINTER;
    switch (typeId) {
    case kValuePoint: return handInterface<CKpPoint, IKpPoint>(out);
    case kValueColor: return handInterface<CKpColor, IKpColor>(out);
    case kValueSize: return handInterface<CKpSize, IKpSize>(out);
    case kValueFont: return handInterface<CKpFont, IKpFont>(out);
    case kValueRGBColor: return handInterface<CKpRGBColor, IKpRGBColor>(out);
    default: return E_FAIL;
    }
}

IManager& ValueManager() {
    // Built at the first call and shared from then on.
    static IManager manager;
    return manager;
}

namespace kp::numerion {

IUnknown* ValueContainer(IInnerObject* value) {
    if (!value) return nullptr;
    // The RGB colour derives from the colour value class and reports its type
    // id; the object itself tells the two apart.
    if (auto* c = dynamic_cast<CKpColor*>(value)) return static_cast<IKpColor*>(c);
    if (auto* c = dynamic_cast<CKpRGBColor*>(value)) return static_cast<IKpRGBColor*>(c);
    if (auto* c = dynamic_cast<CKpPoint*>(value)) return static_cast<IKpPoint*>(c);
    if (auto* c = dynamic_cast<CKpSize*>(value)) return static_cast<IKpSize*>(c);
    if (auto* c = dynamic_cast<CKpFont*>(value)) return static_cast<IKpFont*>(c);
    return nullptr;
}

kp::ComPtr<IKpColor> ColorInterface(IColor* color) {
    if (auto* c = dynamic_cast<CKpColor*>(color)) return kp::ComPtr<IKpColor>(static_cast<IKpColor*>(c));
    return {};
}

} // namespace kp::numerion
