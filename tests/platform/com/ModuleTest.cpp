/*
 * Builds an object map, lets the macro write the server exports over it and calls those exports
 * inside the test program. Objects are reached in two ways: by CLSID through a class factory, or
 * by a dotted name that yields the object at once. The exports share the program's own lock count,
 * so the tests compare against a base read at their start instead of zero.
 */
#include "TestObjects.h"

#include <gtest/gtest.h>

namespace kptest {

// The map is a local static, built on the first call and valid until the program ends. TestHidden
// reuses CTestPlain, which is also served as TestPlain, so its refusal by name can come only from
// the false flag.
const kp::ObjectMap& testObjects() {
    static const kp::ObjectMap map(u"Testwell", {
        kp::classEntry<CTestThing>(CLSID_TestThing, u"TestThing"),
        kp::classEntry<CTestPlain>(CLSID_TestPlain, u"TestPlain"),
        kp::ClassEntry{CLSID_TestBroken, u"TestBroken", nullptr, &kp::iidOf<ITestOther>()},
        kp::classEntry<CTestPlain>(CLSID_TestHidden, u"TestHidden", false),
    });
    return map;
}

} // namespace kptest

// The server exports, exactly as a server module writes them.
KP_COM_SERVER_EXPORTS(kptest::testObjects)

using namespace kptest;

namespace {

TEST(ComModule, ClassFactoryCreatesAndLocksTheModule) {
    const LONG base = kp::comModule().lockCount();
    const int live = liveThings();
    EXPECT_EQ(DllCanUnloadNow(), base == 0 ? S_OK : S_FALSE);

    kp::ComPtr<IClassFactory> factory;
    ASSERT_EQ(DllGetClassObject(CLSID_TestThing, kp::iidOf<IClassFactory>(), factory.putVoid()), S_OK);
    ASSERT_TRUE(factory);
    EXPECT_EQ(kp::comModule().lockCount(), base + 1) << "a held factory keeps the module";
    EXPECT_EQ(factory.as<IUnknown>().get(), static_cast<IUnknown*>(factory.get()));

    // LockServer counts up and down.
    EXPECT_EQ(factory->LockServer(1), S_OK);
    EXPECT_EQ(kp::comModule().lockCount(), base + 2);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);

    kp::ComPtr<ITestThing> thing;
    EXPECT_EQ(factory->CreateInstance(nullptr, kp::iidOf<ITestThing>(), thing.putVoid()), S_OK);
    ASSERT_TRUE(thing);
    EXPECT_EQ(liveThings(), live + 1);
    // Three holders, one count each: the factory, the LockServer call and the object.
    EXPECT_EQ(kp::comModule().lockCount(), base + 3);

    // Refused aggregation comes through the factory unchanged.
    void* out = reinterpret_cast<void*>(0x1);
    kp::ComPtr<IClassFactory> plainFactory;
    ASSERT_EQ(DllGetClassObject(CLSID_TestPlain, kp::iidOf<IClassFactory>(), plainFactory.putVoid()), S_OK);
    // Asks for IUnknown, the interface aggregation requires, so the class's own refusal is the
    // only reason left for the error. The out value starts non-null to show that the failure
    // clears it.
    EXPECT_EQ(plainFactory->CreateInstance(thing.get(), kp::iidOf<IUnknown>(), &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    // This factory holds a count too; kept alive, it would make the check below see base + 2.
    plainFactory = nullptr;

    EXPECT_EQ(factory->LockServer(0), S_OK);
    factory = nullptr;
    EXPECT_EQ(kp::comModule().lockCount(), base + 1) << "only the object holds the module now";
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    thing = nullptr;
    EXPECT_EQ(kp::comModule().lockCount(), base);
    EXPECT_EQ(DllCanUnloadNow(), base == 0 ? S_OK : S_FALSE);
    EXPECT_EQ(liveThings(), live);
}

TEST(ComModule, GetClassObjectRefusesUnknownClassesAndInterfaces) {
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(DllGetClassObject(kp::guid("00000000-0000-0000-0000-0000000000AA"), kp::iidOf<IClassFactory>(), &out),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<void*>(0x1);
    // The entry is in the map, but without a factory it answers like an unknown CLSID.
    EXPECT_EQ(DllGetClassObject(CLSID_TestBroken, kp::iidOf<IClassFactory>(), &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<void*>(0x1);
    // The interface is asked of the factory, not of the object it would create, so even one that
    // CTestThing implements is refused.
    EXPECT_EQ(DllGetClassObject(CLSID_TestThing, kp::iidOf<ITestThing>(), &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(DllGetClassObject(CLSID_TestThing, kp::iidOf<IClassFactory>(), nullptr), E_POINTER);
}

struct NameCase {
    const char16_t* name;
    HRESULT result;
};

class CreationByName : public ::testing::TestWithParam<NameCase> {};

TEST_P(CreationByName, ServesOnlyItsOwnTwoPartNames) {
    const LONG base = kp::comModule().lockCount();
    const NameCase& c = GetParam();
    void* sentinel = reinterpret_cast<void*>(0x1234);
    // Set to a marker because creation by name leaves out alone when it refuses a name, whereas
    // DllGetClassObject nulls it.
    void* out = sentinel;
    HRESULT hr = DllGetClassObject2(c.name, &out);
    EXPECT_EQ(hr, c.result) << QString::fromUtf16(c.name).toStdString();
    if (SUCCEEDED(hr)) {
        ASSERT_NE(out, sentinel);
        ASSERT_NE(out, nullptr);
        // The object comes as its class's main interface.
        auto* thing = static_cast<ITestThingEx*>(out);
        int32_t value = 0;
        EXPECT_EQ(thing->get_Value(&value), S_OK);
        // The member starts at 0 and finalConstruct sets 7, so this value shows that construction
        // was completed.
        EXPECT_EQ(value, 7);
        // The caller owns the one reference it was given; without this release the count below
        // would stay at base + 1.
        EXPECT_EQ(thing->Release(), 0u);
    } else {
        EXPECT_EQ(out, sentinel) << "a refused name leaves the out value as it was";
    }
    EXPECT_EQ(kp::comModule().lockCount(), base) << "nothing left alive";
}

// Empty parts between dots are dropped and exactly two must remain: "..Testwell...TestThing.."
// leaves Testwell and TestThing and is served, "Testwell.TestThing.1" leaves three, "TestThing"
// one and "..." none. Case must match and blanks are not trimmed, so "Testwell. TestThing" fails.
INSTANTIATE_TEST_SUITE_P(
    Names, CreationByName,
    ::testing::Values(NameCase{u"Testwell.TestThing", S_OK},
                      NameCase{u".Testwell.TestThing", S_OK},
                      NameCase{u"Testwell.TestThing.", S_OK},
                      NameCase{u"Testwell..TestThing", S_OK},
                      NameCase{u"..Testwell...TestThing..", S_OK},
                      NameCase{u"Testwell.testthing", E_FAIL},
                      NameCase{u"testwell.TestThing", E_FAIL},
                      NameCase{u"Testwell.TestThing.1", E_FAIL},
                      NameCase{u"TestThing", E_FAIL},
                      NameCase{u"Testwell", E_FAIL},
                      NameCase{u"", E_FAIL},
                      NameCase{u".", E_FAIL},
                      NameCase{u"...", E_FAIL},
                      NameCase{u"Other.TestThing", E_FAIL},
                      NameCase{u"Testwell.Unknown", E_FAIL},
                      NameCase{u"Testwell.TestHidden", E_FAIL},  // in the map, not served by name
                      NameCase{u"Testwell.TestBroken", E_FAIL},  // no class factory
                      NameCase{u"Testwell. TestThing", E_FAIL}));

TEST(CreationByNameArguments, NullNameOrOutIsAnErrorNotACrash) {
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(DllGetClassObject2(nullptr, &out), E_FAIL);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1));
    EXPECT_EQ(DllGetClassObject2(u"Testwell.TestThing", nullptr), E_POINTER);
    // With both arguments null the answer is E_FAIL, not E_POINTER: the name is judged before the
    // out pointer.
    EXPECT_EQ(DllGetClassObject2(nullptr, nullptr), E_FAIL);
}

TEST(CreationByNameArguments, FailureOfTheFactoryIsReturned) {
    // The flag is static and acts on every later CTestPlain, so it is cleared right after the
    // call, before any check.
    CTestPlain::failConstruct = true;
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(DllGetClassObject2(u"Testwell.TestPlain", &out), E_OUTOFMEMORY);
    CTestPlain::failConstruct = false;
    // Unlike a refused name, a failed construction clears the out value, since the name was
    // accepted and creation began.
    EXPECT_EQ(out, nullptr);
    // The same name works once the flag is cleared, so a failed creation does not block the class.
    ASSERT_EQ(DllGetClassObject2(u"Testwell.TestPlain", &out), S_OK);
    static_cast<ITestOther*>(out)->Release();
}

} // namespace
