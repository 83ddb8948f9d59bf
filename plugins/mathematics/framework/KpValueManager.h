// The value-object factory of the maths plug-in: the maths items' art parts
// make the value objects they hold (points, colours, sizes, fonts, RGB
// colours) through it, and property browsing asks it for an interface of a
// new value object. Each value object lives inside its COM object (the value
// types of the art library) and lives as long as that object.
#pragma once

#include "art/ArtValues.h"
#include "interfaces/IKpValueTypes.h"
#include "platform/com/KpUnknown.h"

#include <cstdint>

class CArtInnerObj;

// Type ids of the value objects the factory makes.
namespace kp::numerion {
constexpr int32_t kValuePoint = 200;
constexpr int32_t kValueColor = 201;
constexpr int32_t kValueSize = 202;
constexpr int32_t kValueFont = 203;
constexpr int32_t kValueRGBColor = 204;
} // namespace kp::numerion

class IManager {
public:
    virtual ~IManager() = default;
    // Always false.
    virtual bool IsLocked() { return false; }
    // No effect.
    virtual void OnValueChanged(int32_t) {}
    // No effect.
    virtual void OnValuesChanged() {}
    // For type ids 200 to 204: a new COM object of the type with one
    // reference, its value bound to the owner (or to none); the value object
    // inside it. Null for other type ids or when nothing can be made.
    virtual IInnerObject* CreateValue(CArtInnerObj* owner, int32_t typeId);
    // Gives back the one reference of the COM object that holds the value.
    // Null, or a value that is not one of the factory's types: ignored.
    virtual void ReleaseValue(IInnerObject* value);
    // A new COM object of the type queried into *out for the type's
    // interface (the caller holds the only reference): S_OK; E_FAIL for
    // other type ids, E_POINTER without out.
    virtual HRESULT CreateValueInterface(void** out, int32_t typeId);
};

// The module's one factory.
IManager& ValueManager();

namespace kp::numerion {
// The COM object that holds the value (its IUnknown, not referenced), or
// null when the value is not one of the factory's value types.
IUnknown* ValueContainer(IInnerObject* value);
// The colour value's IKpColor (a new reference), or null.
kp::ComPtr<IKpColor> ColorInterface(IColor* color);
} // namespace kp::numerion
