// Object template with an interface map: QueryInterface, AddRef and Release
// for a server class from the list of interfaces it implements.
//
//   class CKpThing : public kp::ComObject<CKpThing, IKpThing, kp::Via<IDispatch, IKpThing>> {
//   public:
//       static constexpr bool aggregatable = true;   // optional, default false
//       HRESULT finalConstruct();                     // optional, after construction
//       void finalRelease();                          // optional, before destruction
//       ... the operations of IKpThing ...
//   };
//
// The hooks and queryInterfaceFallback must be public to be found. The class
// needs a public default constructor.
// The first interface of the list is the class's main interface. An entry may
// also be an implementation helper that derives from an interface and names
// it as KpImplementedInterface (DispatchImpl, ConnectionPointContainerImpl). Objects live
// on the GUI thread, so the reference count is a plain integer. Every live
// object holds one count of the module's lock count (KpModule.h), from before
// its parts are built until after they are gone.
#pragma once

#include "platform/com/KpUnknown.h"

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <cstddef>
#include <new>
#include <tuple>
#include <type_traits>

namespace kp {

// Lock count of the module (shared library or program) this code is linked
// into; defined in KpModule.cpp, one per module because symbols are hidden.
LONG moduleLock();
LONG moduleUnlock();

// Map entry that answers the identifier of interface Base with the object's
// Path subobject (Path derives from Base), for example IDispatch through the
// class's dual interface. The class does not derive from Base a second time.
template <class Base, class Path>
struct Via {};

namespace detail {

// A plain interface answers its own identifier; an implementation helper
// (such as DispatchImpl<Class, IKpThing>) names the interface it implements
// as KpImplementedInterface and answers that one's.
template <class Entry>
struct MapEntry {
    using Interface = Entry;
    using Path = Entry;
    using BaseClass = Entry;
};
template <class Entry>
    requires requires { typename Entry::KpImplementedInterface; }
struct MapEntry<Entry> {
    using Interface = typename Entry::KpImplementedInterface;
    using Path = Entry;
    using BaseClass = Entry;
};
// A Via entry adds no interface subobject: its base is an empty tag.
template <class Base, class Path>
struct ViaTag {};
template <class Base, class P>
struct MapEntry<Via<Base, P>> {
    // Handing out Path as Base is only sound when Path is a Base.
    static_assert(std::is_base_of_v<Base, P>, "Via<Base, Path>: Path must derive from Base");
    using Interface = Base;
    using Path = P;
    using BaseClass = ViaTag<Base, P>;
};

// The module lock count one live object holds, taken before any other part
// of the object is built and given back after the last is gone. (As the
// first base it takes the count before the object's own stores, which then
// leave nothing in between for the compiler to keep.)
struct ModuleLockHolder {
    ModuleLockHolder() { moduleLock(); }
    ~ModuleLockHolder() { moduleUnlock(); }
    ModuleLockHolder(const ModuleLockHolder&) = delete;
    ModuleLockHolder& operator=(const ModuleLockHolder&) = delete;
};

template <class First, class...>
struct FirstOf {
    using type = First;
};

template <class T>
concept HasAggregatable = requires { T::aggregatable; };
template <class T>
concept HasFinalConstruct = requires(T& t) { { t.finalConstruct() } -> std::same_as<HRESULT>; };
template <class T>
concept HasFinalRelease = requires(T& t) { t.finalRelease(); };
// The class answers QueryInterface with the object template's own (it
// declares none of its own on the way).
template <class D, class Object>
concept KeepsQueryInterface = requires {
    requires std::is_same_v<decltype(&D::QueryInterface), HRESULT (Object::*)(const IID&, void**)>;
};

// The class counts its references with the object template's AddRef and
// Release (it overrides neither on the way).
template <class D, class Object>
concept KeepsReferenceCounting = requires {
    requires std::is_same_v<decltype(&D::AddRef), ULONG (Object::*)()>;
    requires std::is_same_v<decltype(&D::Release), ULONG (Object::*)()>;
};

} // namespace detail

template <class Derived, class... Entries>
class ComObject : private detail::ModuleLockHolder, public detail::MapEntry<Entries>::BaseClass... {
    static_assert(sizeof...(Entries) > 0, "a COM object implements at least one interface");

public:
    using MainInterface = typename detail::MapEntry<typename detail::FirstOf<Entries...>::type>::Interface;

    // Delegating unknown: when aggregated, every call goes to the outer object.
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (m_outer) return m_outer->QueryInterface(iid, out);
        return internalQueryInterface(iid, out);
    }
    ULONG AddRef() override { return m_outer ? m_outer->AddRef() : internalAddRef(); }
    ULONG Release() override { return m_outer ? m_outer->Release() : internalRelease(); }

    // The creator of the class: the shape of IClassFactory::CreateInstance.
    // An outer object is refused with CLASS_E_NOAGGREGATION unless the class
    // declares itself aggregatable; an aggregating outer must ask for IUnknown
    // and receives the inner, non-delegating unknown.
    static HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer && (!isAggregatable() || iid != iidOf<IUnknown>())) return CLASS_E_NOAGGREGATION;
        Derived* object = nullptr;
        HRESULT hr = construct(outer, object);
        if (FAILED(hr)) return hr;
        ComObject* self = object;
        hr = self->internalQueryInterface(iid, out);
        self->internalRelease();
        return hr;
    }

    // Creates a stand-alone object with one reference; null when construction failed.
    static ComPtr<Derived> create() {
        Derived* object = nullptr;
        if (FAILED(createObject(&object))) return {};
        return ComPtr<Derived>::adopt(object);
    }
    // Creates a stand-alone object and hands it out with one reference.
    static HRESULT createObject(Derived** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if constexpr (detail::KeepsReferenceCounting<Derived, ComObject>) {
            // What CreateInstance does for the main interface, whose query
            // always succeeds: the count of the construction is the
            // caller's, where the query's AddRef and the closing Release
            // would leave it at one.
            Derived* object = nullptr;
            const HRESULT hr = construct(nullptr, object);
            if (SUCCEEDED(hr)) *out = object;
            return hr;
        }
        void* main = nullptr;
        HRESULT hr = CreateInstance(nullptr, iidOf<MainInterface>(), &main);
        if (FAILED(hr)) return hr;
        *out = static_cast<Derived*>(static_cast<MainInterface*>(main));
        return hr;
    }

    // What QueryInterface(iidOf<I>(), out) answers. For an interface of the
    // map the entry is chosen when compiling, so an object that is not
    // aggregated (and whose class keeps this QueryInterface) is answered
    // without a search of the map.
    template <class I>
    HRESULT queryInterfaceOf(I** out) {
        constexpr size_t at = entryIndexOf(iidOf<I>());
        if constexpr (at < sizeof...(Entries) && !sameIid(iidOf<I>(), iidOf<IUnknown>()) &&
                      detail::KeepsQueryInterface<Derived, ComObject>) {
            using E = detail::MapEntry<std::tuple_element_t<at, std::tuple<Entries...>>>;
            if constexpr (std::is_same_v<typename E::Interface, I>) {
                if (!out) return E_POINTER;
                if (!m_outer) {
                    auto* p = static_cast<I*>(static_cast<typename E::Path*>(static_cast<Derived*>(this)));
                    p->AddRef();
                    *out = p;
                    return S_OK;
                }
            }
        }
        return QueryInterface(iidOf<I>(), reinterpret_cast<void**>(out));
    }

    // The object's own implementation of I, without a reference, for the
    // object's own code during one of its calls (whoever called holds the
    // object alive): the pointer queryInterfaceOf answers without a search
    // of the map. Null where that answer needs the search or the object is
    // aggregated (the caller queries then).
    template <class I>
    I* ownInterface() {
        constexpr size_t at = entryIndexOf(iidOf<I>());
        if constexpr (at < sizeof...(Entries) && !sameIid(iidOf<I>(), iidOf<IUnknown>()) &&
                      detail::KeepsQueryInterface<Derived, ComObject>) {
            using E = detail::MapEntry<std::tuple_element_t<at, std::tuple<Entries...>>>;
            if constexpr (std::is_same_v<typename E::Interface, I>) {
                if (!m_outer) return static_cast<I*>(static_cast<typename E::Path*>(static_cast<Derived*>(this)));
            }
        }
        return nullptr;
    }

    static constexpr bool isAggregatable() {
        if constexpr (detail::HasAggregatable<Derived>) return Derived::aggregatable;
        else return false;
    }

    // The identity unknown of the object: the outer object's when aggregated.
    IUnknown* controllingUnknown() {
        return m_outer ? m_outer : static_cast<IUnknown*>(static_cast<MainInterfacePath*>(this));
    }
    // The non-delegating unknown an aggregating outer object holds.
    IUnknown* innerUnknown() { return &m_inner; }
    bool isAggregated() const { return m_outer != nullptr; }
    ULONG refCount() const { return m_refs; }

    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

protected:
    ComObject() : m_inner(this) {}
    virtual ~ComObject() = default;

    // Called when the interface map has no entry for an identifier; a class
    // that aggregates another object forwards such requests to its inner
    // unknown here. The out value is already null.
    HRESULT queryInterfaceFallback(const IID&, void**) { return E_NOINTERFACE; }

    HRESULT internalQueryInterface(const IID& iid, void** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The identifier as two words, each entry's compared a word at a
        // time: most entries differ in the first word.
        IidWords asked;
        std::memcpy(&asked, &iid, sizeof asked);
        if (asked == wordsOf<IUnknown>()) {
            IUnknown* unknown = m_outer ? static_cast<IUnknown*>(&m_inner)
                                       : static_cast<IUnknown*>(static_cast<MainInterfacePath*>(this));
            unknown->AddRef();
            *out = unknown;
            return S_OK;
        }
        if ((findEntry<Entries>(asked, out) || ...)) return S_OK;
        HRESULT hr = static_cast<Derived*>(this)->queryInterfaceFallback(iid, out);
        if (FAILED(hr)) *out = nullptr;
        return hr;
    }
    ULONG internalAddRef() { return ++m_refs; }
    ULONG internalRelease() {
        ULONG left = --m_refs;
        if (left == 0) {
            // Guard against the object being released again from its own teardown.
            m_refs = 1;
            if constexpr (detail::HasFinalRelease<Derived>) static_cast<Derived*>(this)->finalRelease();
            delete this;
        }
        return left;
    }

private:
    using MainInterfacePath = typename detail::MapEntry<typename detail::FirstOf<Entries...>::type>::Path;

    static constexpr bool sameIid(const IID& a, const IID& b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i]) return false;
        return true;
    }
    // Index of the first entry of the map answering the identifier (the one
    // internalQueryInterface finds), or the number of entries.
    static constexpr size_t entryIndexOf(const IID& iid) {
        const bool answers[] = {sameIid(iidOf<typename detail::MapEntry<Entries>::Interface>(), iid)...};
        size_t i = 0;
        while (i < sizeof...(Entries) && !answers[i]) ++i;
        return i;
    }

    // A new object with one count (its construction's, so that neither
    // finishing nor querying it can destroy it half way), finished by its
    // finalConstruct. On failure the object is gone again and `object` null.
    static HRESULT construct(IUnknown* outer, Derived*& object) {
        object = new (std::nothrow) Derived();
        if (!object) return E_OUTOFMEMORY;
        ComObject* self = object;
        self->m_outer = outer;
        self->m_refs = 1;
        if constexpr (detail::HasFinalConstruct<Derived>) {
            const HRESULT hr = object->finalConstruct();
            if (FAILED(hr)) {
                self->internalRelease();
                object = nullptr;
                return hr;
            }
        }
        return S_OK;
    }

    struct IidWords {
        uint64_t first;
        uint64_t second;
        constexpr bool operator==(const IidWords& o) const { return first == o.first && second == o.second; }
    };
    static_assert(sizeof(IidWords) == sizeof(IID));
    template <class I>
    static constexpr IidWords wordsOf() {
        return std::bit_cast<IidWords>(iidOf<I>());
    }

    template <class Entry>
    bool findEntry(const IidWords& asked, void** out) {
        using E = detail::MapEntry<Entry>;
        if (!(asked == wordsOf<typename E::Interface>())) return false;
        auto* p = static_cast<typename E::Interface*>(static_cast<typename E::Path*>(static_cast<Derived*>(this)));
        p->AddRef();
        *out = p;
        return true;
    }

    // The non-delegating unknown: QueryInterface, AddRef and Release of the
    // object itself, whatever the outer object is.
    struct Inner final : IUnknown {
        explicit Inner(ComObject* o) : owner(o) {}
        HRESULT QueryInterface(const IID& iid, void** out) override { return owner->internalQueryInterface(iid, out); }
        ULONG AddRef() override { return owner->internalAddRef(); }
        ULONG Release() override { return owner->internalRelease(); }
        ComObject* owner;
    };

    IUnknown* m_outer = nullptr;
    ULONG m_refs = 0;
    Inner m_inner;
};

} // namespace kp
