// IKpCustomTypeBase: the common interface of the value objects (colours,
// points, sizes, rectangles, fonts). Generic code, above all the commands
// that record property values, writes such a value into an XML element,
// reads it back, compares and copies it without knowing its kind.
#pragma once

#include "interfaces/KpEnumerations.h"
#include "platform/com/KpUnknown.h"
#include "platform/xml/KpXml.h"

#include <cstdint>

struct IKpCustomTypeBase : IUnknown {
    // Writes the value as attributes of the element.
    virtual HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                 SaveFileOption option) = 0;
    // Reads the value from the attributes of the element.
    virtual HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                   LoadFileOption option) = 0;
    // The flag tells whether the other object holds the same value.
    virtual HRESULT IsEqual(IUnknown* other, VARIANT_BOOL* equal) = 0;
    // A new object of the same class holding the same value, with one reference.
    virtual HRESULT Clone(IUnknown** copy) = 0;
    // The address of the implementing object, through which code compiled
    // with the same class reaches the wrapped value directly.
    virtual HRESULT GetObjectPtr(intptr_t* object) = 0;
};
KP_DECLARE_IID(IKpCustomTypeBase, "1DA14AD6-DB3B-46BC-93A3-A6CD4A575E8D")

namespace kp {

// Implements IKpCustomTypeBase for class T, which provides
//   HRESULT valueToXml(const kp::xml::Element&);
//   HRESULT valueFromXml(const kp::xml::Element&);
//   HRESULT valueIsEqual(IUnknown* other, VARIANT_BOOL* equal);
//   HRESULT valueClone(IUnknown** copy);
// The document and option arguments are not used by the value objects.
template <class T>
class IKpCustomTypeBaseImpl : public IKpCustomTypeBase {
public:
    HRESULT ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element, SaveFileOption) override {
        return self()->valueToXml(element);
    }
    HRESULT FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element, LoadFileOption) override {
        return self()->valueFromXml(element);
    }
    HRESULT IsEqual(IUnknown* other, VARIANT_BOOL* equal) override { return self()->valueIsEqual(other, equal); }
    HRESULT Clone(IUnknown** copy) override { return self()->valueClone(copy); }
    HRESULT GetObjectPtr(intptr_t* object) override {
        if (!object) return E_POINTER;
        *object = reinterpret_cast<intptr_t>(self());
        return S_OK;
    }

private:
    T* self() { return static_cast<T*>(this); }
};

// The implementation answers the identifier of IKpCustomTypeBase, so that it
// can stand in an object's interface map: kp::ComObject<T, IKpThing,
// kp::IKpCustomTypeBaseImpl<T>>.
template <class T>
struct IidTraits<IKpCustomTypeBaseImpl<T>> {
    static constexpr IID iid = IidTraits<IKpCustomTypeBase>::iid;
};

} // namespace kp
