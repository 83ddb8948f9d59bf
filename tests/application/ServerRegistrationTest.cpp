// Registration entry points of the built Keystane.so, Dockrel.so and Shellward.so and the
// keys they leave in the registry files.
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpModuleLoader.h"
#include "platform/win/KpRegistry.h"

#include "support/TempRoot.h"

#include <gtest/gtest.h>

namespace {

using kp::win::Hive;
using kp::win::readRegistry;

// Expected registry data of one class. The versioned name is not stored: expectRegistered derives
// it by appending ".1".
struct ServerClass {
    const char* progId; // version-independent
    const char* clsid;
    const char* description;
    // Compared with the existence of the Programmable subkey, so false demands that the key is
    // absent.
    bool programmable;
};

// One module with its own AppID and one type library id that all its classes must name in their
// TypeLib key.
struct Server {
    const char* module;
    const char* appId;
    const char* typeLib;
    std::vector<ServerClass> classes;
};

const Server kServers[] = {
    {"Keystane", "{C2E5C259-1C23-4C0B-B63E-482E5D915D37}", "{6B2A00E3-480F-45B9-AE71-9DD84A386905}",
     {{"Keystane.Application", "{DFE0BCEA-B9E8-4332-A4ED-B5919032E2E4}", "KpApplication Class", true}}},
    {"Dockrel", "{3221B662-D9A0-4A74-AD7B-8D7A02A64844}", "{09C2989D-25E1-4A3C-9975-CA3BD2F67343}",
     {{"Dockrel.KpPluginMgr", "{64654EA6-0B66-4C98-AC16-4787905AF65B}", "KpPluginMgr Class", false},
      {"Dockrel.KpPlugins", "{FF4F4B13-C7B5-46E4-8C03-6E79ED0E5C00}", "KpPlugins Class", false}}},
    {"Shellward", "{DE460664-E080-4707-9302-A3CE8A481942}", "{1FB00DDE-B3CE-40BF-BE95-B723CC7000A7}",
     {{"Shellward.MainFrame", "{D3599458-F1C4-4882-A45B-E7848880D4B8}", "KpMainFrame Class", false},
      {"Shellward.KpCommandBar", "{1E64ACD1-BABC-4B45-9580-8781B5FEC6F4}", "KpCommandBar Class", false},
      {"Shellward.KpPane", "{C7050269-DC58-4BF0-9516-D5E998836E00}", "KpPane Class", false}}},
};

// F has to match the exported signature exactly, because the cast checks nothing. The library is
// asked for with a .dll suffix, while the registry is expected to hold the .so path. The module is
// not unloaded here, so the returned pointer stays callable.
template <class F>
F entry(const char* module, const char* name) {
    HMODULE m = kp::win::loadLibrary(kp::win::programFolder() + QLatin1Char('/') + QLatin1String(module) +
                                     QStringLiteral(".dll"));
    return reinterpret_cast<F>(kp::win::getProcAddress(m, name));
}

// Reads the hive anew on each call, so it sees what the entry point called just before has
// written. An empty prefix selects the classes root with paths starting at its top; otherwise the
// same layout is looked up below the prefix in the current user's hive.
void expectRegistered(const Server& s, const QString& prefix, bool present) {
    const kp::win::RegistryHive h = readRegistry(prefix.isEmpty() ? Hive::ClassesRoot : Hive::CurrentUser);
    const QString p = prefix.isEmpty() ? QString() : prefix + QLatin1Char('\\');
    const QString module = kp::win::programFolder() + QLatin1Char('/') + QLatin1String(s.module) + QStringLiteral(".so");
    const QString appId = QString::fromLatin1(s.appId);
    EXPECT_EQ(h.keyExists(p + QStringLiteral("AppID\\") + appId), present);
    // After removal the AppID, CLSID and version-independent name keys must be gone. Returning
    // here keeps the value comparisons below from running against missing keys.
    if (!present) {
        for (const ServerClass& c : s.classes) {
            EXPECT_FALSE(h.keyExists(p + QStringLiteral("CLSID\\") + QLatin1String(c.clsid))) << c.progId;
            EXPECT_FALSE(h.keyExists(p + QLatin1String(c.progId))) << c.progId;
        }
        return;
    }
    // An empty value name reads the key's default value, here the bare module name.
    EXPECT_EQ(h.string(p + QStringLiteral("AppID\\") + appId, {}), QString::fromLatin1(s.module));
    // The lookup in the other direction, from module file name to AppID. This key is spelled with
    // .DLL even though the server path ends in .so.
    EXPECT_EQ(h.string(p + QStringLiteral("AppID\\") + QLatin1String(s.module) + QStringLiteral(".DLL"), QStringLiteral("AppID")),
              appId);
    for (const ServerClass& c : s.classes) {
        SCOPED_TRACE(c.progId);
        const QString progId = QString::fromLatin1(c.progId);
        const QString cls = p + QStringLiteral("CLSID\\") + QLatin1String(c.clsid);
        EXPECT_EQ(h.string(cls, {}), QString::fromLatin1(c.description));
        EXPECT_EQ(h.string(cls + QStringLiteral("\\InprocServer32"), {}), module);
        EXPECT_EQ(h.string(cls + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel")), QStringLiteral("Apartment"));
        // ProgID carries the version and VersionIndependentProgID does not: Keystane.Application.1
        // against Keystane.Application.
        EXPECT_EQ(h.string(cls + QStringLiteral("\\ProgID"), {}), progId + QStringLiteral(".1"));
        EXPECT_EQ(h.string(cls + QStringLiteral("\\VersionIndependentProgID"), {}), progId);
        EXPECT_EQ(h.string(cls + QStringLiteral("\\TypeLib"), {}), QString::fromLatin1(s.typeLib));
        EXPECT_EQ(h.keyExists(cls + QStringLiteral("\\Programmable")), c.programmable);
        // Both the plain and the versioned name must lead to the same class id, and CurVer links
        // the first to the second. Creation by either name depends on these keys agreeing.
        EXPECT_EQ(h.string(p + progId + QStringLiteral("\\CLSID"), {}), QString::fromLatin1(c.clsid));
        EXPECT_EQ(h.string(p + progId + QStringLiteral("\\CurVer"), {}), progId + QStringLiteral(".1"));
        EXPECT_EQ(h.string(p + progId + QStringLiteral(".1\\CLSID"), {}), QString::fromLatin1(c.clsid));
        EXPECT_EQ(h.string(p + progId + QStringLiteral(".1"), {}), QString::fromLatin1(c.description));
    }
}

TEST(ServerRegistrationTest, RegisterInstallPerUserAndUnregister) {
    for (const Server& s : kServers) {
        SCOPED_TRACE(s.module);
        // One root per server, constructed before the module is loaded and destroyed at the end of
        // the pass; the last step leaves the server registered.
        kptest::TempRoot root;
        auto registerServer = entry<HRESULT (*)()>(s.module, "DllRegisterServer");
        auto unregisterServer = entry<HRESULT (*)()>(s.module, "DllUnregisterServer");
        auto install = entry<HRESULT (*)(int32_t, const char16_t*)>(s.module, "DllInstall");
        // A missing export would make the calls below jump through a null pointer, so the test
        // stops here.
        ASSERT_TRUE(registerServer && unregisterServer && install);

        ASSERT_EQ(registerServer(), S_OK);
        expectRegistered(s, QString(), true);
        // This removal has to precede the per-user steps, since they go on to check that the
        // machine-wide keys are absent.
        ASSERT_EQ(unregisterServer(), S_OK);
        expectRegistered(s, QString(), false);

        // "user" (any case, the whole word) registers below the user's classes.
        ASSERT_EQ(install(1, u"USER"), S_OK);
        expectRegistered(s, QStringLiteral("Software\\Classes"), true);
        expectRegistered(s, QString(), false);
        // A first argument of 0 removes and 1 registers. The lower-case word undoes what the
        // upper-case one wrote, so both select the same place.
        ASSERT_EQ(install(0, u"user"), S_OK);
        expectRegistered(s, QStringLiteral("Software\\Classes"), false);
        // "username" is not the word "user": the machine-wide classes.
        ASSERT_EQ(install(1, u"username"), S_OK);
        expectRegistered(s, QString(), true);
    }
}

} // namespace
