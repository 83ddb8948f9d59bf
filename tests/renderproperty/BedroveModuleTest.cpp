// The Bedrove server: creation by name, the class factory, the lock count,
// aggregation, and its registry entries.
#include "platform/win/KpRegistry.h"
#include "renderproperty/BedroveModule.h"
#include "renderproperty/KpRenderProperty.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

extern "C" HRESULT DllGetClassObject2(const char16_t* name, void** out);
extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** out);
// S_OK means that the module may be unloaded, S_FALSE that live objects or server locks still hold
// it. The tests below read the module's count through this answer.
extern "C" HRESULT DllCanUnloadNow();
extern "C" HRESULT DllRegisterServer();
extern "C" HRESULT DllUnregisterServer();
extern "C" HRESULT DllInstall(int32_t install, const char16_t* command);

namespace {

// A name is accepted when its non-empty parts between dots are exactly Bedrove and
// KpRenderProperty, in that letter case. Extra dots only add empty parts, so
// .Bedrove..KpRenderProperty. passes, while a name of dots alone has no parts left. The versioned
// name ending in .1 has a third part and is refused here, although registration writes it as the
// ProgID.
TEST(BedroveModuleTest, CreatesTheRenderPropertyOnlyUnderItsExactName) {
    struct Case {
        const char16_t* name;
        bool accepted;
    } cases[] = {
        {u"Bedrove.KpRenderProperty", true},    {u".Bedrove..KpRenderProperty.", true},
        {u"bedrove.KpRenderProperty", false},   {u"Bedrove.kprenderproperty", false},
        {u"Bedrove.KpRenderProperty.1", false}, {u"Bedrove", false},
        {u"", false},                           {u"Slatewell.KpRenderProperty", false},
        {u"...", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        void* sentinel = reinterpret_cast<void*>(0x1234);
        void* out = sentinel;
        const HRESULT hr = DllGetClassObject2(c.name, &out);
        if (c.accepted) {
            ASSERT_EQ(hr, S_OK);
            // No interface id is passed, so the void pointer must be exactly an IKpRenderProperty
            // pointer. A cast from void adjusts nothing, and another base of the object would
            // break the calls below.
            auto prop = kp::ComPtr<IKpRenderProperty>::adopt(static_cast<IKpRenderProperty*>(out));
            float width = 0;
            EXPECT_EQ(prop->GetWidth(&width), S_OK);
            EXPECT_FLOAT_EQ(width, 5.0f);
            kp::ComPtr<IUnknown> unknown = prop.as<IUnknown>();
            EXPECT_TRUE(unknown);
        } else {
            EXPECT_EQ(hr, E_FAIL);
            EXPECT_EQ(out, sentinel) << "the out value stays unset";
        }
    }
}

TEST(BedroveModuleTest, NullNamesAndOutPointersAreRefused) {
    void* out = nullptr;
    EXPECT_TRUE(FAILED(DllGetClassObject2(nullptr, &out)));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(FAILED(DllGetClassObject2(u"Bedrove.KpRenderProperty", nullptr)));
    EXPECT_TRUE(FAILED(DllGetClassObject(CLSID_KpRenderProperty, kp::iidOf<IClassFactory>(), nullptr)));
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(BedroveModuleTest, LockCountFollowsLiveObjectsAndServerLocks) {
    // The count belongs to the whole module, so the test needs it to start at zero. An object kept
    // alive by an earlier test in the same process would make it fail here.
    ASSERT_EQ(DllCanUnloadNow(), S_OK);
    kp::ComPtr<IClassFactory> factory;
    ASSERT_EQ(DllGetClassObject(CLSID_KpRenderProperty, kp::iidOf<IClassFactory>(), factory.putVoid()), S_OK);
    kp::ComPtr<IKpRenderProperty> prop;
    ASSERT_EQ(factory->CreateInstance(nullptr, kp::iidOf<IKpRenderProperty>(), prop.putVoid()), S_OK);
    // The factory goes first so that the render property alone keeps the count up.
    factory.reset();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    prop.reset();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    ASSERT_EQ(DllGetClassObject(CLSID_KpRenderProperty, kp::iidOf<IClassFactory>(), factory.putVoid()), S_OK);
    factory->LockServer(1);
    factory.reset();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    // The lock taken through the first factory is released through a second one: it is held by the
    // module and outlives the factory that set it.
    ASSERT_EQ(DllGetClassObject(CLSID_KpRenderProperty, kp::iidOf<IClassFactory>(), factory.putVoid()), S_OK);
    factory->LockServer(0);
    factory.reset();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    void* out = nullptr;
    EXPECT_NE(DllGetClassObject(kp::guid("00000000-1111-2222-3333-444444444444"), kp::iidOf<IClassFactory>(), &out),
              S_OK);
    EXPECT_EQ(out, nullptr);
}

// An outer object that aggregates the render property and hands out its
// interface as its own.
struct Outer : IUnknown {
    // Answers for the identity itself and passes only the render property's interface on to the
    // inner object. Other requests get a cleared pointer and E_NOINTERFACE.
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (iid == kp::iidOf<IUnknown>()) {
            *out = this;
            AddRef();
            return S_OK;
        }
        if (iid == kp::iidOf<IKpRenderProperty>()) return inner->QueryInterface(iid, out);
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // Reaching zero deletes nothing, since the test keeps this object on its stack. The count
    // starts at one for that owner.
    ULONG Release() override { return --refs; }
    ULONG refs = 1;
    // The inner object's own IUnknown, which controls its lifetime. The interface handed out
    // through the outer object forwards its IUnknown calls there, so it does not keep the inner
    // object alive by itself.
    kp::ComPtr<IUnknown> inner;
};

TEST(BedroveModuleTest, CanBeAggregated) {
    Outer outer;
    // Under COM's rules an object created for aggregation must be asked for IUnknown. The last
    // call of this test asks for another interface with an outer object and gets
    // CLASS_E_NOAGGREGATION.
    ASSERT_EQ(CKpRenderProperty::CreateInstance(&outer, kp::iidOf<IUnknown>(), outer.inner.putVoid()), S_OK);
    kp::ComPtr<IKpRenderProperty> prop;
    ASSERT_EQ(outer.QueryInterface(kp::iidOf<IKpRenderProperty>(), prop.putVoid()), S_OK);
    kp::ComPtr<IUnknown> identity;
    ASSERT_EQ(prop->QueryInterface(kp::iidOf<IUnknown>(), identity.putVoid()), S_OK);
    EXPECT_EQ(identity.get(), static_cast<IUnknown*>(&outer)) << "the outer object is the identity";
    // The interface pointers go before inner, because resetting inner ends the object behind prop.
    identity.reset();
    prop.reset();
    outer.inner.reset();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    void* out = nullptr;
    EXPECT_EQ(CKpRenderProperty::CreateInstance(&outer, kp::iidOf<IKpRenderProperty>(), &out),
              CLASS_E_NOAGGREGATION);
}

TEST(BedroveModuleTest, RegistersAndUnregistersItsKeys) {
    kptest::TempRoot root;
    const QString clsidKey = QStringLiteral("CLSID\\") + kp::formatGuid(CLSID_KpRenderProperty);
    ASSERT_EQ(DllRegisterServer(), S_OK);
    {
        kp::win::RegistryHive hive(kp::win::Hive::ClassesRoot);
        ASSERT_TRUE(hive.load());
        // An empty value name reads the key's default value.
        EXPECT_EQ(hive.string(clsidKey, {}).value_or(QString()), QStringLiteral("KpRenderProperty Class"));
        EXPECT_EQ(hive.string(clsidKey + "\\ProgID", {}).value_or(QString()),
                  QStringLiteral("Bedrove.KpRenderProperty.1"));
        EXPECT_EQ(hive.string(clsidKey + "\\InprocServer32", "ThreadingModel").value_or(QString()),
                  QStringLiteral("Apartment"));
        // The path is only checked for being filled, since it depends on where the module was
        // built.
        EXPECT_FALSE(hive.string(clsidKey + "\\InprocServer32", {}).value_or(QString()).isEmpty());
        EXPECT_EQ(hive.string(clsidKey + "\\TypeLib", {}).value_or(QString()),
                  QStringLiteral("{936AF0F7-423B-466A-A950-7757A8E8F201}"));
        EXPECT_EQ(hive.string("Bedrove.KpRenderProperty\\CurVer", {}).value_or(QString()),
                  QStringLiteral("Bedrove.KpRenderProperty.1"));
        EXPECT_EQ(hive.string("AppID\\Bedrove.DLL", "AppID").value_or(QString()),
                  QStringLiteral("{D341383C-1371-4E0C-8FCE-6CF8C4FB95C5}"));
        EXPECT_EQ(hive.string("AppID\\{D341383C-1371-4E0C-8FCE-6CF8C4FB95C5}", {}).value_or(QString()),
                  QStringLiteral("Bedrove"));
    }
    ASSERT_EQ(DllUnregisterServer(), S_OK);
    {
        kp::win::RegistryHive hive(kp::win::Hive::ClassesRoot);
        ASSERT_TRUE(hive.load());
        EXPECT_FALSE(hive.keyExists(clsidKey));
        EXPECT_FALSE(hive.keyExists("Bedrove.KpRenderProperty"));
        EXPECT_FALSE(hive.keyExists("Bedrove.KpRenderProperty.1"));
    }
    // Per-user installation goes to the user's classes.
    ASSERT_EQ(DllInstall(1, u"User"), S_OK);
    {
        kp::win::RegistryHive user(kp::win::Hive::CurrentUser);
        ASSERT_TRUE(user.load());
        EXPECT_TRUE(user.keyExists(QStringLiteral("Software\\Classes\\") + clsidKey));
        kp::win::RegistryHive classes(kp::win::Hive::ClassesRoot);
        ASSERT_TRUE(classes.load());
        // ClassesRoot must stay without the key, so an installation that wrote to both places
        // would fail here.
        EXPECT_FALSE(classes.keyExists(clsidKey));
    }
    // The lower-case spelling shows that the command is matched without regard to case; 0 removes
    // what 1 installed.
    ASSERT_EQ(DllInstall(0, u"user"), S_OK);
    kp::win::RegistryHive user(kp::win::Hive::CurrentUser);
    ASSERT_TRUE(user.load());
    EXPECT_FALSE(user.keyExists(QStringLiteral("Software\\Classes\\") + clsidKey));
}

} // namespace
