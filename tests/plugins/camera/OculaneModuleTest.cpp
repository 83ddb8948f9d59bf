// The built Oculane.so loaded by its full path as the plug-in manager loads
// it: one plug-in object for every GetPlugin with its class id as text, and
// its three classes made by class id through its class factory.
#include "interfaces/IKpModule.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpVisualizerNew.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {
using PlainFn = HRESULT (*)();
using GetPluginFn = int (*)(IKpPlugin**);
using GetClassFn = HRESULT (*)(const CLSID&, const IID&, void**);
} // namespace

// The library is used through its exported C functions alone, found by name, so the test sees what
// a host program sees and links nothing of the plug-in.
TEST(OculaneModule, OnePluginObjectAndItsClassesByClassId) {
    EXPECT_TRUE(QString::fromUtf8(KP_OCULANE_PATH).endsWith(QStringLiteral("/Plugin/Oculane.so")));
    // RTLD_NOW resolves all undefined functions at load time, so an unresolved one fails here and
    // not at its first call.
    void* handle = dlopen(KP_OCULANE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char* name : {"GetPlugin", "DllGetClassObject", "DllCanUnloadNow", "DllInstall", "DllRegisterServer",
                             "DllUnregisterServer"})
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    auto getPlugin = reinterpret_cast<GetPluginFn>(dlsym(handle, "GetPlugin"));
    auto canUnload = reinterpret_cast<PlainFn>(dlsym(handle, "DllCanUnloadNow"));
    auto getClass = reinterpret_cast<GetClassFn>(dlsym(handle, "DllGetClassObject"));
    ASSERT_TRUE(getPlugin && canUnload && getClass);
    EXPECT_EQ(getPlugin(nullptr), 1);
    IKpPlugin* first = nullptr;
    IKpPlugin* second = nullptr;
    ASSERT_EQ(getPlugin(&first), 0);
    ASSERT_EQ(getPlugin(&second), 0);
    // Both calls give the same object, but each gives a reference of its own, hence the two
    // releases below.
    EXPECT_EQ(first, second);
    QString guid;
    EXPECT_EQ(first->get_GUID(&guid), S_OK);
    EXPECT_EQ(guid, QStringLiteral("{891BE9CD-FDC9-46CC-9D04-DA6212653B6D}"));
    EXPECT_EQ(first->get_GUID(nullptr), E_POINTER);
    // The two getters succeed without writing, so the preset text shows that the caller's string
    // is left alone.
    QString name = QStringLiteral("untouched"), description = QStringLiteral("untouched");
    EXPECT_EQ(first->get_Name(&name), S_OK);
    EXPECT_EQ(first->get_Description(&description), S_OK);
    EXPECT_EQ(name, "untouched");
    EXPECT_EQ(description, "untouched");
    EXPECT_EQ(first->OnConnection(nullptr), S_OK);
    EXPECT_EQ(first->OnDisConnection(), S_OK);
    second->Release();
    first->Release();
    EXPECT_EQ(canUnload(), S_OK);

    // Gives an object holding one reference that the caller must release, or null when the class
    // id has no factory or the creation fails. The factory is released either way.
    const auto make = [&](const CLSID& clsid, const IID& iid) -> IUnknown* {
        IClassFactory* factory = nullptr;
        if (FAILED(getClass(clsid, kp::iidOf<IClassFactory>(), reinterpret_cast<void**>(&factory))) || !factory)
            return nullptr;
        IUnknown* made = nullptr;
        factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&made));
        factory->Release();
        return made;
    };
    IUnknown* module = make(CLSID_KpModuleVisualizer, kp::iidOf<IKpModule>());
    ASSERT_TRUE(module);
    ULONG id = 0;
    // The cast is valid because the object was asked for by IKpModule's id, so the pointer already
    // is that interface.
    static_cast<IKpModule*>(module)->get_ModuleID(&id);
    EXPECT_EQ(id, 29u);
    module->Release();
    IUnknown* item = make(CLSID_KpVisualizerNew, kp::iidOf<IKpVisualizerNew>());
    ASSERT_TRUE(item);
    kp::ComPtr<IKpPrimitiveItem> primitive = kp::query<IKpPrimitiveItem>(item);
    QString type;
    primitive->get_Type(&type);
    EXPECT_EQ(type, "KpVisualizerNew");
    // This second reference has to go before the check below, which expects no object of the
    // library to be left; only then may it be closed.
    primitive.reset();
    item->Release();
    EXPECT_EQ(canUnload(), S_OK);
    dlclose(handle);
}
