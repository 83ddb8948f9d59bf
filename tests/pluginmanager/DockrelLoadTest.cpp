// The built Dockrel.so, created by name the way the main frame creates it.
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpPluginMgr.h"

#include <gtest/gtest.h>

namespace {

TEST(DockrelLoadTest, ServesExactlyItsTwoClassNames) {
    struct Case {
        const char* name;
        HRESULT expected;
        // Null for the names that must fail; the loop leaves those rows before it dereferences
        // this pointer.
        const IID* iid;
    };
    // Matching is by exact letter case. Stray dots around and between the two parts are tolerated,
    // while a missing part or an extra one such as .1 is refused.
    const Case cases[] = {
        {"Dockrel.KpPluginMgr", S_OK, &kp::iidOf<IKpPluginMgr>()},
        {"Dockrel.KpPlugins", S_OK, &kp::iidOf<IKpPlugins>()},
        {".Dockrel..KpPluginMgr.", S_OK, &kp::iidOf<IKpPluginMgr>()},
        {"dockrel.KpPluginMgr", E_FAIL, nullptr},
        {"Dockrel.kppluginmgr", E_FAIL, nullptr},
        {"Dockrel", E_FAIL, nullptr},
        {"KpPluginMgr", E_FAIL, nullptr},
        {"Dockrel.KpPluginMgr.1", E_FAIL, nullptr},
        {"Dockrel.KpPlugin", E_FAIL, nullptr},
        {"", E_FAIL, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker that is neither null nor a real object, so a failed creation that wrote to the
        // out pointer would show.
        IUnknown* object = reinterpret_cast<IUnknown*>(0x1);
        const HRESULT hr = KpHelperSystem::CreateObjectFromModule(QStringLiteral("Dockrel.dll"),
                                                                  QString::fromLatin1(c.name), &object);
        EXPECT_EQ(hr, c.expected);
        if (c.expected != S_OK) {
            EXPECT_EQ(object, reinterpret_cast<IUnknown*>(0x1));
            continue;
        }
        ASSERT_NE(object, nullptr);
        void* asked = nullptr;
        EXPECT_EQ(object->QueryInterface(*c.iid, &asked), S_OK);
        // QueryInterface hands out a reference of its own, to be given back besides the one from
        // the creation.
        if (asked) static_cast<IUnknown*>(asked)->Release();
        object->Release();
    }

    // The manager from the module scans nothing with strategy 2 and answers S_OK.
    IKpPluginMgr* manager = nullptr;
    ASSERT_EQ(KpHelperSystem::CreateObjectFromModule(QStringLiteral("Dockrel.dll"), QStringLiteral("Dockrel.KpPluginMgr"),
                                                     &manager),
              S_OK);
    EXPECT_EQ(manager->Init(6, nullptr, pluginMsgRegisterIfNot, QString()), S_OK);
    IKpPlugins* plugins = nullptr;
    ASSERT_EQ(manager->get_Plugins(&plugins), S_OK);
    // Starting from -1 proves that the 0 expected below was written by get_Count.
    LONG count = -1;
    plugins->get_Count(&count);
    EXPECT_EQ(count, 0);
    plugins->Release();
    // The list is released and the manager uninitialised before the manager's own reference goes.
    manager->Uninit(KpVariant());
    manager->Release();
}

} // namespace
