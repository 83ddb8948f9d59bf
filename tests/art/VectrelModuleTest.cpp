// Loads the built Vectrel.so by its full path and makes value objects through
// its class factories, as a program that uses the server does.
#include "interfaces/IKpValueTypes.h"
#include "platform/win/KpRegistry.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

using GetClassObjectFn = HRESULT (*)(const CLSID&, const IID&, void**);
using PlainFn = HRESULT (*)();
using InstallFn = HRESULT (*)(int32_t, const char16_t*);

// Opens the library anew for each test and looks up the two entry points that the tests share.
// Other exports are looked up where they are needed.
class VectrelModule : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW makes an unresolved symbol fail here and not at some later call, and RTLD_LOCAL
        // keeps the library's symbols out of the lookup for other modules.
        handle = dlopen(KP_VECTREL_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        // dlsym returns an untyped address, so the cast has to match the exported function
        // exactly; the compiler cannot check it.
        getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
        canUnload = reinterpret_cast<PlainFn>(dlsym(handle, "DllCanUnloadNow"));
        ASSERT_NE(getClassObject, nullptr);
        ASSERT_NE(canUnload, nullptr);
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped at a failed assertion, so the handle may still be
        // null.
        if (handle) dlclose(handle);
    }
    void* handle = nullptr;
    GetClassObjectFn getClassObject = nullptr;
    PlainFn canUnload = nullptr;
};

TEST_F(VectrelModule, ClassFactoriesMakeEveryValueObject) {
    // Pairs each class with its own interface, which the factory is asked for directly.
    struct Case { CLSID clsid; IID iid; };
    const Case cases[] = {
        {CLSID_KpColor, kp::iidOf<IKpColor>()}, {CLSID_KpRGBColor, kp::iidOf<IKpRGBColor>()},
        {CLSID_KpPoint, kp::iidOf<IKpPoint>()}, {CLSID_KpSize, kp::iidOf<IKpSize>()},
        {CLSID_KpRect, kp::iidOf<IKpRect>()},   {CLSID_KpFont, kp::iidOf<IKpFont>()},
    };
    EXPECT_EQ(canUnload(), S_OK);
    for (const auto& c : cases) {
        // Factory and object are local to one pass. Both are released before the next pass, which
        // is why the module can be unloaded again after the loop.
        kp::ComPtr<IClassFactory> factory;
        ASSERT_EQ(getClassObject(c.clsid, kp::iidOf<IClassFactory>(), factory.putVoid()), S_OK)
            << kp::formatGuid(c.clsid).toStdString();
        EXPECT_EQ(canUnload(), S_FALSE); // the live factory holds the module
        kp::ComPtr<IUnknown> object;
        ASSERT_EQ(factory->CreateInstance(nullptr, c.iid, object.putVoid()), S_OK);
        // Whatever interface the object was made with, it must also offer the shared one.
        EXPECT_TRUE(object.as<IKpCustomTypeBase>());
    }
    EXPECT_EQ(canUnload(), S_OK);

    kp::ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject(CLSID_KpColor, kp::iidOf<IClassFactory>(), factory.putVoid()), S_OK);
    // These pointers end with the test body, before TearDown closes the library. Holding one any
    // longer would call Release in code that is no longer loaded.
    kp::ComPtr<IKpColor> color;
    ASSERT_EQ(factory->CreateInstance(nullptr, kp::iidOf<IKpColor>(), color.putVoid()), S_OK);
    color->put_Red(200);
    unsigned char red = 0;
    color->get_Red(&red);
    EXPECT_EQ(red, 200);
    kp::ComPtr<IKpPoint> wrong;
    // The class is found and the factory works, but a colour has no point interface, so creation
    // fails with the code for a missing interface.
    EXPECT_EQ(factory->CreateInstance(nullptr, kp::iidOf<IKpPoint>(), wrong.putVoid()), E_NOINTERFACE);
}

TEST_F(VectrelModule, UnknownClassAndNoCreationByName) {
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject(kp::guid("00000000-1111-2222-3333-444444444444"), kp::iidOf<IClassFactory>(), &out),
              CLASS_E_CLASSNOTAVAILABLE);
    // A null address means that the library exports no function of this name.
    EXPECT_EQ(dlsym(handle, "DllGetClassObject2"), nullptr);
}

TEST_F(VectrelModule, RegistrationWritesTheApplicationId) {
    kptest::TempRoot root;
    auto reg = reinterpret_cast<PlainFn>(dlsym(handle, "DllRegisterServer"));
    auto unreg = reinterpret_cast<PlainFn>(dlsym(handle, "DllUnregisterServer"));
    auto install = reinterpret_cast<InstallFn>(dlsym(handle, "DllInstall"));
    ASSERT_TRUE(reg && unreg && install);
    const QString appId = QStringLiteral("AppID\\{86A2C31C-039C-4952-BA5A-0E3845CFF05F}");
    const QString dll = QStringLiteral("AppID\\Vectrel.DLL");
    using kp::win::Hive;
    EXPECT_EQ(reg(), S_OK);
    {
        const auto hive = kp::win::readRegistry(Hive::ClassesRoot);
        // The empty value name asks for the default value of the key.
        EXPECT_EQ(hive.string(appId, QString()), QStringLiteral("Vectrel"));
        EXPECT_EQ(hive.string(dll, QStringLiteral("AppID")), QStringLiteral("{86A2C31C-039C-4952-BA5A-0E3845CFF05F}"));
    }
    EXPECT_EQ(unreg(), S_OK);
    // The registry is read afresh after each change, because the hive read above shows the state
    // before unregistering.
    EXPECT_FALSE(kp::win::readRegistry(Hive::ClassesRoot).string(appId, QString()));
    // With User the entries go below Software\Classes of the current user and ClassesRoot stays
    // without them, as the two checks that follow confirm.
    EXPECT_EQ(install(1, u"User"), S_OK);
    EXPECT_EQ(kp::win::readRegistry(Hive::CurrentUser).string(QStringLiteral("Software\\Classes\\") + appId, QString()),
              QStringLiteral("Vectrel"));
    EXPECT_FALSE(kp::win::readRegistry(Hive::ClassesRoot).string(appId, QString()));
    // 0 removes what 1 installed. The word is in lower case here, so its case must not matter.
    EXPECT_EQ(install(0, u"user"), S_OK);
    EXPECT_FALSE(kp::win::readRegistry(Hive::CurrentUser).string(QStringLiteral("Software\\Classes\\") + appId, QString()));
}

} // namespace
