// The built Gizmark.so loaded by its full path as the plug-in manager loads
// it: one plug-in object for every GetPlugin, its server entries, and the
// keys its registration writes and takes out again.
#include "interfaces/IKpPluginCommands.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpTools.h"
#include "platform/win/KpRegistry.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

using PlainFn = HRESULT (*)();
using InstallFn = HRESULT (*)(int32_t, const char16_t*);
using GetPluginFn = int (*)(IKpPlugin**);
using GetClassFn = HRESULT (*)(const CLSID&, const IID&, void**);

// Opens the module before each test and closes it afterwards. A test must give back each object it
// got from the module before it ends, because the code behind those objects belongs to the library
// that TearDown closes.
class GizmarkModule : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves the undefined symbols during the load, so a missing one fails here
        // with its dlerror text and not in the middle of a later call. RTLD_LOCAL keeps the
        // module's symbols out of the global scope, so the tests reach its entries through this
        // handle.
        handle = dlopen(KP_GIZMARK_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when the assertion in SetUp failed, and then the handle is
        // null.
        if (handle) dlclose(handle);
    }
    template <class F>
    F entry(const char* name) {
        // A name the module does not export gives a null pointer, which the cast keeps. The cast
        // cannot check the signature either, so F has to match the exported function exactly.
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    void* handle = nullptr;
};

} // namespace

TEST_F(GizmarkModule, OnePluginObjectAndTheServerEntries) {
    EXPECT_TRUE(QString::fromUtf8(KP_GIZMARK_PATH).endsWith(QStringLiteral("/Plugin/Gizmark.so")));
    for (const char* name : {"DllGetClassObject", "DllCanUnloadNow", "DllInstall", "DllRegisterServer", "DllUnregisterServer"})
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    EXPECT_EQ(dlsym(handle, "DllGetClassObject2"), nullptr) << "the tools are not made by name";
    auto getPlugin = entry<GetPluginFn>("GetPlugin");
    auto canUnload = entry<PlainFn>("DllCanUnloadNow");
    ASSERT_TRUE(getPlugin && canUnload);
    // GetPlugin answers with a plain int, not an HRESULT: 0 is success, and a null out pointer
    // gives 1.
    EXPECT_EQ(getPlugin(nullptr), 1);
    IKpPlugin* first = nullptr;
    IKpPlugin* second = nullptr;
    ASSERT_EQ(getPlugin(&first), 0);
    ASSERT_EQ(getPlugin(&second), 0);
    // One object, but each call handed out a reference of its own, so two Release calls are due
    // below.
    EXPECT_EQ(first, second);
    QString guid;
    EXPECT_EQ(first->get_GUID(&guid), S_OK);
    EXPECT_EQ(guid, QStringLiteral("{586F436A-E914-435C-A9F3-04CE2CA0EFF0}"));
    kp::ComPtr<IKpPluginCommands> commands = kp::query<IKpPluginCommands>(first);
    ASSERT_TRUE(commands);
    // Set to true beforehand, so the false expected below must have been written by the call.
    VARIANT_BOOL answers = VARIANT_TRUE;
    EXPECT_EQ(commands->AnswersCommand(QStringLiteral("MathematicsPlugIn.ID_TOOL_RULER"), &answers), S_OK);
    EXPECT_EQ(answers, VARIANT_FALSE);
    // The queried interface holds a reference too. It is dropped here so that the unload checks
    // below depend on first and second alone.
    commands.reset();
    EXPECT_EQ(canUnload(), S_FALSE);
    // The connection and its end, without an application: nothing held afterwards but the callers'.
    EXPECT_EQ(first->OnConnection(nullptr), S_OK);
    EXPECT_EQ(first->OnDisConnection(), S_OK);
    second->Release();
    first->Release();
    EXPECT_EQ(canUnload(), S_OK);
    // The class factory makes the plug-in object by its class id.
    auto getClass = entry<GetClassFn>("DllGetClassObject");
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClass(CLSID_GizmarkManager, kp::iidOf<IClassFactory>(), reinterpret_cast<void**>(&factory)), S_OK);
    IKpPlugin* made = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, kp::iidOf<IKpPlugin>(), reinterpret_cast<void**>(&made)), S_OK);
    ASSERT_TRUE(made);
    // The object and its factory both go before the last check, which expects the module to be
    // free for unloading again.
    made->Release();
    factory->Release();
    EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(GizmarkModule, RegistrationWritesTheClassAndApplicationKeys) {
    kptest::TempRoot root;
    auto reg = entry<PlainFn>("DllRegisterServer");
    auto unreg = entry<PlainFn>("DllUnregisterServer");
    auto install = entry<InstallFn>("DllInstall");
    ASSERT_EQ(reg(), S_OK);
    kp::win::RegistryHive classes = kp::win::readRegistry(kp::win::Hive::ClassesRoot);
    const QString clsid = QStringLiteral("CLSID\\{586F436A-E914-435C-A9F3-04CE2CA0EFF0}");
    EXPECT_EQ(classes.string(clsid, QString()), QStringLiteral("GizmarkManager Class"));
    EXPECT_EQ(classes.string(clsid + QStringLiteral("\\ProgID"), QString()), QStringLiteral("Gizmark.GizmarkManager.1"));
    EXPECT_EQ(classes.string(clsid + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel")),
              QStringLiteral("Apartment"));
    // Only the end of the path is compared, since the directory depends on where the module was
    // built.
    EXPECT_TRUE(classes.string(clsid + QStringLiteral("\\InprocServer32"), QString())->endsWith(QStringLiteral("Gizmark.so")));
    EXPECT_EQ(classes.string(clsid + QStringLiteral("\\TypeLib"), QString()),
              QStringLiteral("{2C625C3B-6524-4E83-9D4B-53ECA3084FD7}"));
    EXPECT_TRUE(classes.keyExists(clsid + QStringLiteral("\\Programmable")));
    EXPECT_EQ(classes.string(QStringLiteral("Gizmark.GizmarkManager\\CurVer"), QString()),
              QStringLiteral("Gizmark.GizmarkManager.1"));
    EXPECT_EQ(classes.string(QStringLiteral("AppID\\{CAF3A8E1-02F9-4871-8B88-B8F724A2CFF1}"), QString()),
              QStringLiteral("Gizmark"));
    ASSERT_EQ(unreg(), S_OK);
    // The hive is read afresh, since the copy above was taken before the keys were removed.
    classes = kp::win::readRegistry(kp::win::Hive::ClassesRoot);
    EXPECT_FALSE(classes.keyExists(clsid));
    EXPECT_FALSE(classes.keyExists(QStringLiteral("Gizmark.GizmarkManager")));
    // Per user: the keys go below the user's classes.
    ASSERT_EQ(install(1, u"USER"), S_OK);
    kp::win::RegistryHive user = kp::win::readRegistry(kp::win::Hive::CurrentUser);
    EXPECT_TRUE(user.keyExists(QStringLiteral("Software\\Classes\\") + clsid));
    // This check means something only because DllUnregisterServer cleared the class key above;
    // otherwise the key from the first registration would still be found.
    EXPECT_FALSE(kp::win::readRegistry(kp::win::Hive::ClassesRoot).keyExists(clsid));
    ASSERT_EQ(install(0, u"USER"), S_OK);
}
