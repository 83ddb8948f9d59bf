/*
 * Loads a server module with dlopen and drives it through its three exports alone, so the module
 * and the test program each keep their own lock count. One test moves the module's count up and
 * down with an object and a server lock; the other collects the error answers. The module is not
 * unloaded between tests, so each test must end with canUnload giving S_OK, or a leftover count
 * would spoil the next.
 */
#include "TestObjects.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

// Calls go through the module's vtable, so method order and signature here must match the
// interface the module implements.
struct IKpProbe : IUnknown {
    virtual HRESULT get_Answer(int32_t* value) = 0;
};
KP_DECLARE_IID(IKpProbe, "6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E40")

namespace {

using GetClassObject2 = HRESULT (*)(const char16_t*, void**);
using GetClassObject = HRESULT (*)(const CLSID&, const IID&, void**);
using CanUnloadNow = HRESULT (*)();

class LoadedServer : public ::testing::Test {
protected:
    void SetUp() override {
        // The module stays loaded for the life of the process, as the product's loader keeps it.
        handle = dlopen(KP_PROBE_SERVER, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        // dlsym returns an untyped address; the function types above must match the exports, as
        // nothing checks the cast.
        byName = reinterpret_cast<GetClassObject2>(dlsym(handle, "DllGetClassObject2"));
        byClsid = reinterpret_cast<GetClassObject>(dlsym(handle, "DllGetClassObject"));
        canUnload = reinterpret_cast<CanUnloadNow>(dlsym(handle, "DllCanUnloadNow"));
        ASSERT_NE(byName, nullptr);
        ASSERT_NE(byClsid, nullptr);
        ASSERT_NE(canUnload, nullptr);
    }
    void* handle = nullptr;
    GetClassObject2 byName = nullptr;
    GetClassObject byClsid = nullptr;
    CanUnloadNow canUnload = nullptr;
};

TEST_F(LoadedServer, KeepsItsOwnLockCount) {
    // An object of the test program holds the program's count, not the module's.
    auto local = kptest::CTestThing::create();
    // The program's count is above zero here, so S_OK from the module proves that the two counts
    // are separate.
    ASSERT_GT(kp::comModule().lockCount(), 0);
    EXPECT_EQ(canUnload(), S_OK);

    const LONG programLocks = kp::comModule().lockCount();
    void* out = nullptr;
    ASSERT_EQ(byName(u"Probewell.KpProbe", &out), S_OK);
    ASSERT_NE(out, nullptr);
    auto* probe = static_cast<IKpProbe*>(out);
    int32_t answer = 0;
    EXPECT_EQ(probe->get_Answer(&answer), S_OK);
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(canUnload(), S_FALSE) << "a live object holds its module";
    EXPECT_EQ(kp::comModule().lockCount(), programLocks);
    // The creation handed over one reference, and a result of 0 shows that it was the only one.
    EXPECT_EQ(probe->Release(), 0u);
    EXPECT_EQ(canUnload(), S_OK);

    kp::ComPtr<IClassFactory> factory;
    ASSERT_EQ(byClsid(kp::guid("6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E41"), kp::iidOf<IClassFactory>(), factory.putVoid()),
              S_OK);
    EXPECT_EQ(factory->LockServer(1), S_OK);
    factory = nullptr;
    EXPECT_EQ(canUnload(), S_FALSE) << "a server lock outlives the factory";
    // The lock belongs to the module, not to a factory instance, so a newly fetched factory can
    // take it back.
    ASSERT_EQ(byClsid(kp::guid("6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E41"), kp::iidOf<IClassFactory>(), factory.putVoid()),
              S_OK);
    EXPECT_EQ(factory->LockServer(0), S_OK);
    factory = nullptr;
    EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(LoadedServer, ExportsAnswerErrorsAndNeverThrow) {
    // An address that is compared but not dereferenced; it tells an out value left alone from one
    // set to null.
    void* sentinel = reinterpret_cast<void*>(0x77);
    const char16_t* refused[] = {u"Probewell.kpprobe", u"Probewell.KpProbe.KpProbe", u"KpProbe", u"", u"..",
                                 u"Testwell.TestThing"};
    for (const char16_t* name : refused) {
        void* out = sentinel;
        EXPECT_EQ(byName(name, &out), E_FAIL) << QString::fromUtf16(name).toStdString();
        EXPECT_EQ(out, sentinel);
    }
    void* out = sentinel;
    EXPECT_EQ(byName(nullptr, &out), E_FAIL);
    EXPECT_EQ(byName(u"Probewell.KpProbe", nullptr), E_POINTER);
    // A class whose construction throws gives an error result, not an exception.
    EXPECT_EQ(byName(u"Probewell.KpBroken", &out), E_FAIL);
    // Null, where a refused name leaves the sentinel: this name was found, and the failure came
    // later, in creation.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(canUnload(), S_OK);
}

} // namespace
