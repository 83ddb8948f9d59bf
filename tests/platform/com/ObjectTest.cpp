#include "TestObjects.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

using namespace kptest;

namespace {

class ComObjectTest : public ::testing::Test {
protected:
    void SetUp() override { m_startLive = liveThings(); m_startLocks = kp::comModule().lockCount(); }
    void TearDown() override {
        EXPECT_EQ(liveThings(), m_startLive) << "objects leaked or destroyed twice";
        EXPECT_EQ(kp::comModule().lockCount(), m_startLocks);
    }
    int m_startLive = 0;
    LONG m_startLocks = 0;
};

IUnknown* identity(IUnknown* p) {
    IUnknown* unk = nullptr;
    EXPECT_EQ(p->QueryInterface(kp::iidOf<IUnknown>(), reinterpret_cast<void**>(&unk)), S_OK);
    if (unk) unk->Release();
    return unk;
}

TEST_F(ComObjectTest, QueryInterfaceFollowsIdentityRules) {
    kp::ComPtr<ITestThingEx> ex;
    ASSERT_EQ(CTestThing::CreateInstance(nullptr, kp::iidOf<ITestThingEx>(), ex.putVoid()), S_OK);
    ASSERT_TRUE(ex);

    auto thing = ex.as<ITestThing>();
    auto other = ex.as<ITestOther>();
    ASSERT_TRUE(thing);
    ASSERT_TRUE(other);
    // Same IUnknown from every interface.
    IUnknown* unk = identity(ex.get());
    EXPECT_EQ(identity(thing.get()), unk);
    EXPECT_EQ(identity(other.get()), unk);
    // Symmetric and transitive: each interface leads back to the others.
    EXPECT_EQ(other.as<ITestThingEx>().get(), ex.get());
    EXPECT_EQ(thing.as<ITestOther>().get(), other.get());
    // The base interface is the derived interface's subobject.
    EXPECT_EQ(static_cast<ITestThing*>(ex.get()), thing.get());

    // An interface the object lacks: E_NOINTERFACE and a null out.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(ex->QueryInterface(kp::iidOf<ITestOuter>(), &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ex->QueryInterface(kp::iidOf<IClassFactory>(), &out), E_NOINTERFACE);
    // No place for the result.
    EXPECT_EQ(ex->QueryInterface(kp::iidOf<ITestOther>(), nullptr), E_POINTER);
}

TEST_F(ComObjectTest, FinalConstructRunsBeforeTheObjectIsHandedOut) {
    auto thing = CTestThing::create();
    ASSERT_TRUE(thing);
    int32_t value = 0;
    EXPECT_EQ(thing->get_Value(&value), S_OK);
    EXPECT_EQ(value, 7);

    CTestPlain::failConstruct = true;
    void* out = reinterpret_cast<void*>(0x1);
    int before = liveThings();
    EXPECT_EQ(CTestPlain::CreateInstance(nullptr, kp::iidOf<ITestOther>(), &out), E_OUTOFMEMORY);
    CTestPlain::failConstruct = false;
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(liveThings(), before) << "a failed construction must destroy the object";

    // Creation for an interface the class lacks destroys the new object.
    EXPECT_EQ(CTestPlain::CreateInstance(nullptr, kp::iidOf<ITestThing>(), &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(liveThings(), before);
    EXPECT_EQ(CTestPlain::CreateInstance(nullptr, kp::iidOf<ITestOther>(), nullptr), E_POINTER);
}

namespace {
HRESULT twice(int32_t in, int32_t* out) {
    if (!out) return E_POINTER;
    *out = 2 * in;
    return S_OK;
}

// Counts the calls of its own AddRef and Release, which create must make as
// CreateInstance makes them.
class CCountingPlain : public kp::ComObject<CCountingPlain, ITestOther> {
public:
    static inline int addRefs = 0;
    static inline int releases = 0;
    CCountingPlain() { ++liveThings(); }
    ~CCountingPlain() override { --liveThings(); }
    ULONG AddRef() override {
        ++addRefs;
        return ComObject::AddRef();
    }
    ULONG Release() override {
        ++releases;
        return ComObject::Release();
    }
    HRESULT Twice(int32_t in, int32_t* out) override { return twice(in, out); }
};
} // namespace

// create answers as CreateInstance for the main interface: the object's main
// interface with one reference, after finalConstruct; nothing left behind
// when finalConstruct fails.
TEST_F(ComObjectTest, CreateHandsOutTheMainInterfaceAsCreateInstanceDoes) {
    const LONG locks = kp::comModule().lockCount();
    {
        auto thing = CTestThing::create();
        ASSERT_TRUE(thing);
        EXPECT_EQ(thing->refCount(), 1u);
        EXPECT_EQ(kp::comModule().lockCount(), locks + 1);
        int32_t value = 0;
        EXPECT_EQ(thing->get_Value(&value), S_OK);
        EXPECT_EQ(value, 7) << "finalConstruct ran";
        ITestThingEx* main = thing.get();
        EXPECT_EQ(main, thing.as<ITestThingEx>().get());
        EXPECT_EQ(identity(main), static_cast<IUnknown*>(main));

        CTestThing* made = nullptr;
        ASSERT_EQ(CTestThing::createObject(&made), S_OK);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->refCount(), 1u);
        EXPECT_EQ(static_cast<ITestThingEx*>(made)->Release(), 0u);
        EXPECT_EQ(CTestThing::createObject(nullptr), E_POINTER);

        auto outer = CTestOuter::create();
        ASSERT_TRUE(outer);
        EXPECT_EQ(outer->refCount(), 1u);
        EXPECT_TRUE(outer.as<ITestThing>()) << "finalConstruct aggregated the inner object";
    }
    EXPECT_EQ(kp::comModule().lockCount(), locks);

    const int before = liveThings();
    CTestPlain::failConstruct = true;
    CTestPlain* failed = reinterpret_cast<CTestPlain*>(1);
    EXPECT_EQ(CTestPlain::createObject(&failed), E_OUTOFMEMORY);
    EXPECT_EQ(failed, nullptr);
    EXPECT_FALSE(CTestPlain::create());
    CTestPlain::failConstruct = false;
    EXPECT_EQ(liveThings(), before) << "a failed construction must destroy the object";
    EXPECT_EQ(kp::comModule().lockCount(), locks);

    // A class with its own AddRef and Release sees the same calls either way.
    CCountingPlain::addRefs = CCountingPlain::releases = 0;
    kp::ComPtr<ITestOther> byInstance;
    ASSERT_EQ(CCountingPlain::CreateInstance(nullptr, kp::iidOf<ITestOther>(), byInstance.putVoid()), S_OK);
    const int addRefs = CCountingPlain::addRefs, releases = CCountingPlain::releases;
    CCountingPlain::addRefs = CCountingPlain::releases = 0;
    auto counted = CCountingPlain::create();
    ASSERT_TRUE(counted);
    EXPECT_EQ(CCountingPlain::addRefs, addRefs);
    EXPECT_EQ(CCountingPlain::releases, releases);
    EXPECT_EQ(counted->refCount(), 1u);
}

namespace {
// Sees the module lock count from its own constructor and destructor; its
// constructor fails when asked to.
class CLockWatcher : public kp::ComObject<CLockWatcher, ITestOther> {
public:
    static inline LONG seenBuilding = 0;
    static inline LONG seenGoing = 0;
    static inline bool throwInConstructor = false;
    CLockWatcher() {
        seenBuilding = kp::comModule().lockCount();
        if (throwInConstructor) throw std::runtime_error("no");
    }
    ~CLockWatcher() override { seenGoing = kp::comModule().lockCount(); }
    HRESULT Twice(int32_t in, int32_t* out) override { return twice(in, out); }
};
} // namespace

// The object holds the module from before its own constructor runs until
// after its own destructor has run, and a constructor that throws gives the
// count back.
TEST_F(ComObjectTest, ObjectHoldsTheModuleForItsWholeLife) {
    const LONG locks = kp::comModule().lockCount();
    {
        auto watcher = CLockWatcher::create();
        ASSERT_TRUE(watcher);
        EXPECT_EQ(CLockWatcher::seenBuilding, locks + 1);
        EXPECT_EQ(kp::comModule().lockCount(), locks + 1);
    }
    EXPECT_EQ(CLockWatcher::seenGoing, locks + 1);
    EXPECT_EQ(kp::comModule().lockCount(), locks);
    CLockWatcher::throwInConstructor = true;
    EXPECT_THROW(CLockWatcher::create(), std::runtime_error);
    CLockWatcher::throwInConstructor = false;
    EXPECT_EQ(CLockWatcher::seenBuilding, locks + 1);
    EXPECT_EQ(kp::comModule().lockCount(), locks);
}

TEST_F(ComObjectTest, ReferenceCountingDestroysAtZero) {
    int before = liveThings();
    LONG locks = kp::comModule().lockCount();
    ITestOther* other = nullptr;
    ASSERT_EQ(CTestThing::CreateInstance(nullptr, kp::iidOf<ITestOther>(), reinterpret_cast<void**>(&other)), S_OK);
    EXPECT_EQ(liveThings(), before + 1);
    EXPECT_EQ(kp::comModule().lockCount(), locks + 1) << "a live object holds the module";

    EXPECT_EQ(other->AddRef(), 2u);
    ITestThing* thing = nullptr;
    ASSERT_EQ(other->QueryInterface(kp::iidOf<ITestThing>(), reinterpret_cast<void**>(&thing)), S_OK);
    EXPECT_EQ(other->Release(), 2u);
    EXPECT_EQ(other->Release(), 1u);
    EXPECT_EQ(liveThings(), before + 1);
    EXPECT_EQ(thing->Release(), 0u);
    EXPECT_EQ(liveThings(), before);
    EXPECT_EQ(kp::comModule().lockCount(), locks);
}

TEST_F(ComObjectTest, AggregationIsRefusedUnlessTheClassAllowsIt) {
    auto outerThing = CTestThing::create();
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CTestPlain::CreateInstance(outerThing->controllingUnknown(), kp::iidOf<IUnknown>(), &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    // An aggregating outer object must ask for IUnknown.
    out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CTestThing::CreateInstance(outerThing->controllingUnknown(), kp::iidOf<ITestThing>(), &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ComObjectTest, AggregatedObjectDelegatesToItsOuterObject) {
    auto outer = CTestOuter::create();
    ASSERT_TRUE(outer);
    ASSERT_NE(outer->inner(), nullptr);
    EXPECT_EQ(liveThings(), m_startLive + 2);

    // The outer object answers the inner object's interfaces as its own.
    auto thing = outer.as<ITestThing>();
    auto other = outer.as<ITestOther>();
    ASSERT_TRUE(thing);
    ASSERT_TRUE(other);
    int32_t value = 0;
    EXPECT_EQ(thing->get_Value(&value), S_OK);
    EXPECT_EQ(value, 7);

    // One identity: the outer object's unknown, from inner and outer interfaces alike.
    IUnknown* unk = identity(outer.get());
    EXPECT_EQ(unk, static_cast<IUnknown*>(static_cast<ITestOuter*>(outer.get())));
    EXPECT_EQ(identity(thing.get()), unk);
    EXPECT_EQ(identity(other.get()), unk);
    // The inner object's interfaces lead back to the outer object's.
    auto back = thing.as<ITestOuter>();
    EXPECT_EQ(back.get(), static_cast<ITestOuter*>(outer.get()));

    // References on inner interfaces count on the outer object.
    ULONG outerRefs = outer->refCount();
    thing->AddRef();
    EXPECT_EQ(outer->refCount(), outerRefs + 1);
    thing->Release();
    EXPECT_EQ(outer->refCount(), outerRefs);

    // The inner unknown does not delegate: its QueryInterface(IUnknown) is itself.
    IUnknown* inner = outer->inner();
    IUnknown* innerSelf = nullptr;
    ASSERT_EQ(inner->QueryInterface(kp::iidOf<IUnknown>(), reinterpret_cast<void**>(&innerSelf)), S_OK);
    EXPECT_EQ(innerSelf, inner);
    EXPECT_NE(innerSelf, unk);
    innerSelf->Release();
    void* none = nullptr;
    EXPECT_EQ(inner->QueryInterface(kp::iidOf<ITestOuter>(), &none), E_NOINTERFACE);

    thing = nullptr;
    other = nullptr;
    back = nullptr;
    outer = nullptr;
    EXPECT_EQ(liveThings(), m_startLive) << "releasing the outer object releases the inner one";
}

} // namespace

namespace {
// queryInterfaceOf<I> against QueryInterface(iidOf<I>()) on the same object:
// the same answer, the same pointer, and the same count added on `counted`.
template <class I, class Object, class Counted>
void expectSameAnswer(Object* object, IUnknown* asked, Counted* counted) {
    SCOPED_TRACE(typeid(I).name());
    void* slow = reinterpret_cast<void*>(1);
    const ULONG before = counted->refCount();
    const HRESULT slowHr = asked->QueryInterface(kp::iidOf<I>(), &slow);
    const ULONG afterSlow = counted->refCount();
    I* fast = reinterpret_cast<I*>(1);
    const HRESULT fastHr = object->template queryInterfaceOf<I>(&fast);
    EXPECT_EQ(fastHr, slowHr);
    EXPECT_EQ(static_cast<void*>(fast), slow);
    EXPECT_EQ(counted->refCount(), afterSlow + (afterSlow - before));
    if (fast) fast->Release();
    if (slow) static_cast<IUnknown*>(static_cast<I*>(slow))->Release();
    EXPECT_EQ(counted->refCount(), before);
    EXPECT_EQ(object->template queryInterfaceOf<I>(nullptr), E_POINTER);
}
} // namespace

// The interface chosen when compiling is the one QueryInterface finds, for
// every entry of the map, the unknown, an interface the object lacks, and an
// aggregated object (which answers through its outer object).
TEST_F(ComObjectTest, InterfaceKnownWhenCompilingAnswersAsQueryInterface) {
    {
        auto thing = CTestThing::create();
        ASSERT_TRUE(thing);
        ITestThingEx* main = thing.get();
        expectSameAnswer<ITestThingEx>(thing.get(), main, thing.get());
        expectSameAnswer<ITestThing>(thing.get(), main, thing.get());
        expectSameAnswer<ITestOther>(thing.get(), main, thing.get());
        expectSameAnswer<IUnknown>(thing.get(), main, thing.get());
        expectSameAnswer<ITestOuter>(thing.get(), main, thing.get());
        auto plain = CTestPlain::create();
        ASSERT_TRUE(plain);
        expectSameAnswer<ITestOther>(plain.get(), plain.get(), plain.get());
        expectSameAnswer<ITestThing>(plain.get(), plain.get(), plain.get());
    }
    {
        auto outer = CTestOuter::create();
        ASSERT_TRUE(outer);
        // The aggregated object itself, reached through its inner unknown.
        void* ex = nullptr;
        ASSERT_EQ(outer->inner()->QueryInterface(kp::iidOf<ITestThingEx>(), &ex), S_OK);
        auto* thing = static_cast<CTestThing*>(static_cast<ITestThingEx*>(ex));
        thing->Release();  // the outer object keeps the inner one alive
        ITestThingEx* asked = thing;
        expectSameAnswer<ITestThingEx>(thing, asked, outer.get());
        expectSameAnswer<ITestThing>(thing, asked, outer.get());
        expectSameAnswer<ITestOther>(thing, asked, outer.get());
        expectSameAnswer<ITestOuter>(thing, asked, outer.get());
        expectSameAnswer<IUnknown>(thing, asked, outer.get());
        ITestOuter* fromInner = nullptr;
        ASSERT_EQ(thing->queryInterfaceOf<ITestOuter>(&fromInner), S_OK);
        EXPECT_EQ(fromInner, static_cast<ITestOuter*>(outer.get()));
        fromInner->Release();
    }
}
