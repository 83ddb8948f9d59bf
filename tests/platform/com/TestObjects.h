// Small server classes built from the com layer's templates, shared by the tests.
#pragma once

#include "platform/com/KpModule.h"

struct ITestThing : IUnknown {
    virtual HRESULT get_Value(int32_t* value) = 0;
    virtual HRESULT put_Value(int32_t value) = 0;
};
KP_DECLARE_IID(ITestThing, "6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E01")

struct ITestOther : IUnknown {
    virtual HRESULT Twice(int32_t in, int32_t* out) = 0;
};
KP_DECLARE_IID(ITestOther, "6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E02")

// Derives from ITestThing; answered through it.
struct ITestThingEx : ITestThing {
    virtual HRESULT Reset() = 0;
};
KP_DECLARE_IID(ITestThingEx, "6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E03")

struct ITestOuter : IUnknown {
    virtual HRESULT Name(QString* out) = 0;
};
KP_DECLARE_IID(ITestOuter, "6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E04")

namespace kptest {

// An inline function has one static for the whole program, so all test sources share this counter.
// Constructors add and destructors subtract; a difference between two readings reveals a leak or a
// double destruction. It is a plain int, so create and destroy the objects on one thread.
inline int& liveThings() {
    static int count = 0;
    return count;
}

// Plain value object: aggregatable, two interfaces plus a base reached through its derived one.
class CTestThing : public kp::ComObject<CTestThing, ITestThingEx, kp::Via<ITestThing, ITestThingEx>, ITestOther> {
public:
    // Lets CreateInstance take an outer object, which must then ask for IUnknown, as CTestOuter
    // does.
    static constexpr bool aggregatable = true;
    CTestThing() { ++liveThings(); }
    ~CTestThing() override { --liveThings(); }

    HRESULT get_Value(int32_t* value) override {
        if (!value) return E_POINTER;
        *value = m_value;
        return S_OK;
    }
    HRESULT put_Value(int32_t value) override {
        m_value = value;
        return S_OK;
    }
    // Goes to 0, not back to the 7 of a newly created object.
    HRESULT Reset() override {
        m_value = 0;
        return S_OK;
    }
    HRESULT Twice(int32_t in, int32_t* out) override {
        if (!out) return E_POINTER;
        *out = 2 * in;
        return S_OK;
    }

    // Runs after the constructor and before the caller gets the object; 7 differs from the initial
    // 0, so a test can tell that it ran.
    HRESULT finalConstruct() {
        m_value = 7;
        return S_OK;
    }

private:
    int32_t m_value = 0;
};

// Refuses aggregation (the default) and fails construction when asked to.
class CTestPlain : public kp::ComObject<CTestPlain, ITestOther> {
public:
    // Shared by all instances and stays set until a test clears it.
    static inline bool failConstruct = false;
    CTestPlain() { ++liveThings(); }
    ~CTestPlain() override { --liveThings(); }
    // On failure the new object is destroyed and the creation returns this code with a null out
    // value.
    HRESULT finalConstruct() { return failConstruct ? E_OUTOFMEMORY : S_OK; }
    HRESULT Twice(int32_t in, int32_t* out) override {
        if (!out) return E_POINTER;
        *out = 2 * in;
        return S_OK;
    }
};

// Aggregates a CTestThing and exposes its interfaces as its own.
class CTestOuter : public kp::ComObject<CTestOuter, ITestOuter> {
public:
    CTestOuter() { ++liveThings(); }
    ~CTestOuter() override { --liveThings(); }
    // Passes this object's unknown as the outer one, so references on the inner interfaces count
    // here. m_inner must hold the inner object's own IUnknown, which does not delegate: a stored
    // reference to another inner interface would count on this object and keep it alive forever.
    HRESULT finalConstruct() {
        return CTestThing::CreateInstance(controllingUnknown(), kp::iidOf<IUnknown>(), m_inner.putVoid());
    }
    // Answers for interfaces outside this class's own list, such as ITestThing, by asking the
    // inner object; pointers obtained this way lead back to the outer identity.
    HRESULT queryInterfaceFallback(const IID& iid, void** out) {
        return m_inner ? m_inner->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    HRESULT Name(QString* out) override {
        if (!out) return E_POINTER;
        *out = QStringLiteral("outer");
        return S_OK;
    }
    // Borrowed: no reference is added, so the pointer is good only while this object lives.
    IUnknown* inner() const { return m_inner.get(); }

private:
    kp::ComPtr<IUnknown> m_inner;
};

constexpr CLSID CLSID_TestThing = kp::guid("6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E10");
constexpr CLSID CLSID_TestPlain = kp::guid("6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E11");
constexpr CLSID CLSID_TestBroken = kp::guid("6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E12");
constexpr CLSID CLSID_TestHidden = kp::guid("6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E13");

// Defined in ModuleTest.cpp beside the server exports that use it.
const kp::ObjectMap& testObjects();

} // namespace kptest
