// Registration entry points of the built Slatewell.so and the entries they
// leave in the registry files.
#include "canvas/SlatewellModule.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpModuleLoader.h"
#include "platform/win/KpRegistry.h"
#include "platform/win/KpThreadLocale.h"

#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using kp::win::Hive;
using kp::win::readRegistry;

namespace {

// The ids are kept as text with braces because they serve both as parts of key paths and as values
// compared as strings.
const QString kClsid = "{0B58B73A-718E-4942-A8D6-627FA63827C7}";
const QString kAppId = "{086BD1CC-E016-42CE-A9B7-D10FF09AE2E4}";
const QString kLibId = "{BFB72627-FF15-4DCB-A2C8-29C48664CC52}";

// A pointer stays null when the library lacks that export, which is what the tests' assertions on
// these fields look for.
struct Exports {
    HRESULT (*registerServer)() = nullptr;
    HRESULT (*unregisterServer)() = nullptr;
    HRESULT (*install)(int32_t, const char16_t*) = nullptr;
};

Exports exports() {
    HMODULE m = kp::win::loadLibrary(kp::win::programFolder() + "/Slatewell.dll");
    Exports e;
    e.registerServer = reinterpret_cast<HRESULT (*)()>(kp::win::getProcAddress(m, "DllRegisterServer"));
    e.unregisterServer = reinterpret_cast<HRESULT (*)()>(kp::win::getProcAddress(m, "DllUnregisterServer"));
    e.install = reinterpret_cast<HRESULT (*)(int32_t, const char16_t*)>(kp::win::getProcAddress(m, "DllInstall"));
    return e;
}

// The library is loaded under its .dll name, but the entries must hold the path of the .so file.
QString modulePath() { return kp::win::programFolder() + "/Slatewell.so"; }

// Every entry the server writes, below the prefix of the hive.
void expectRegistered(const kp::win::RegistryHive& h, const QString& prefix) {
    // An empty prefix gives paths from the root of the hive. "Software\\Classes" turns the first
    // one into "Software\\Classes\\CLSID\\{0B58...}", so the same checks serve the machine's hive
    // and the user's.
    const QString p = prefix.isEmpty() ? QString() : prefix + "\\";
    const QString cls = p + "CLSID\\" + kClsid;
    // An empty value name reads the key's default value. The checks are EXPECTs, so one run
    // reports every entry that is missing or wrong.
    EXPECT_EQ(h.string(cls, ""), QString("ATLCanvasWindow"));
    EXPECT_EQ(h.string(cls + "\\InprocServer32", ""), modulePath());
    EXPECT_EQ(h.string(cls + "\\InprocServer32", "ThreadingModel"), QString("Apartment"));
    EXPECT_EQ(h.string(cls, "AppID"), kAppId);
    EXPECT_EQ(h.string(cls + "\\TypeLib", ""), kLibId);
    EXPECT_EQ(h.string(cls + "\\Version", ""), QString("1.0"));
    EXPECT_EQ(h.string(cls + "\\ProgID", ""), QString("Slatewell.ATLCanvasWindow.1"));
    EXPECT_EQ(h.string(cls + "\\VersionIndependentProgID", ""), QString("Slatewell.ATLCanvasWindow"));
    // These keys are marks: only their presence is checked, not a value.
    for (const char* mark : {"Programmable", "Control", "Insertable"}) EXPECT_TRUE(h.keyExists(cls + "\\" + mark)) << mark;
    EXPECT_EQ(h.string(cls + "\\ToolboxBitmap32", ""), modulePath() + ", 112");
    EXPECT_EQ(h.string(cls + "\\MiscStatus", ""), QString("0"));
    EXPECT_EQ(h.string(cls + "\\MiscStatus\\1", ""), QString("131473"));
    EXPECT_EQ(h.string(p + "Slatewell.ATLCanvasWindow.1\\CLSID", ""), kClsid);
    EXPECT_EQ(h.string(p + "Slatewell.ATLCanvasWindow\\CLSID", ""), kClsid);
    // The name without a version leads to the versioned one through CurVer, and both names carry
    // the class id themselves.
    EXPECT_EQ(h.string(p + "Slatewell.ATLCanvasWindow\\CurVer", ""), QString("Slatewell.ATLCanvasWindow.1"));
    EXPECT_EQ(h.string(p + "AppID\\" + kAppId, ""), QString("Slatewell"));
    // The module's file name leads back to the application id, and here it is spelled with .DLL
    // although the paths above end in .so.
    EXPECT_EQ(h.string(p + "AppID\\Slatewell.DLL", "AppID"), kAppId);
    const QString lib = p + "TypeLib\\" + kLibId + "\\1.0";
    EXPECT_EQ(h.string(lib, ""), QString("SlatewellLib"));
    // The folder keeps its closing slash, in line with the help folder test at the end, where the
    // path is cut after the separator.
    EXPECT_EQ(h.string(lib + "\\HELPDIR", ""), kp::win::programFolder() + "/");
    EXPECT_EQ(h.string(lib + "\\0\\win64", ""), modulePath());
    // The presentation and the group item are in the object map and get their entries.
    EXPECT_TRUE(h.keyExists(p + "CLSID\\{A8BF08B6-3C8E-4381-9E87-BE27BCF50370}"));
    EXPECT_EQ(h.string(p + "Slatewell.KpPresentation\\CurVer", ""), QString("Slatewell.KpPresentation.1"));
    EXPECT_TRUE(h.keyExists(p + "CLSID\\{6B3A4A11-5EF3-4F81-B0D0-B5AAA732A410}"));
    EXPECT_TRUE(h.keyExists(p + "Slatewell.KpGroupItem"));
    EXPECT_TRUE(h.keyExists(p + "CLSID\\{222D7AF1-4776-4D96-A552-FA967FF0AC0B}"));
    EXPECT_TRUE(h.keyExists(p + "Slatewell.KpActionButton"));
    EXPECT_TRUE(h.keyExists(p + "CLSID\\{20D50A1A-C793-459B-B3F6-7050D45FD68D}"));
    EXPECT_TRUE(h.keyExists(p + "Slatewell.KpItemEffect"));
    EXPECT_TRUE(h.keyExists(p + "CLSID\\{6467E172-A3D4-4A6D-B8FF-31A10575DFF9}"));
    EXPECT_TRUE(h.keyExists(p + "Slatewell.KpItemEffectInfos"));
    EXPECT_TRUE(h.keyExists(p + "CLSID\\{4B7B2F1E-F79A-4358-8EE7-1C5A299D16EE}"));
    EXPECT_TRUE(h.keyExists(p + "Slatewell.KpVisualizer"));
    EXPECT_TRUE(h.keyExists(p + "CLSID\\{0D65A09E-F3A0-4B80-8219-155E2ED6A3AC}"));
    EXPECT_TRUE(h.keyExists(p + "Slatewell.KpItemsTemplates"));
    EXPECT_TRUE(h.keyExists(p + "CLSID\\{EBA56DEC-D432-4640-A99A-B5D32E1600A6}"));
    EXPECT_TRUE(h.keyExists(p + "Slatewell.KpSlideTemplates"));
    // A class not in the object map yet (the creating painter) gets none.
    EXPECT_FALSE(h.keyExists(p + "CLSID\\{B5D23A9E-B0F8-4983-BD48-825DF697E5C0}"));
    EXPECT_FALSE(h.keyExists(p + "Slatewell.KpCreatingPainter"));
}

// True as soon as one of the server's main keys exists. Tests expect false from it, which
// therefore proves that all of them are absent: the canvas class, its two names, both AppID keys
// and the type library.
bool anyServerEntry(const kp::win::RegistryHive& h, const QString& prefix) {
    const QString p = prefix.isEmpty() ? QString() : prefix + "\\";
    return h.keyExists(p + "CLSID\\" + kClsid) || h.keyExists(p + "Slatewell.ATLCanvasWindow") ||
           h.keyExists(p + "Slatewell.ATLCanvasWindow.1") || h.keyExists(p + "AppID\\" + kAppId) ||
           h.keyExists(p + "AppID\\Slatewell.DLL") || h.keyExists(p + "TypeLib\\" + kLibId);
}

} // namespace

TEST(Registration, RegisterWritesTheServersEntriesAndUnregisterTakesThemOut) {
    kptest::TempRoot root;
    const Exports e = exports();
    ASSERT_TRUE(e.registerServer && e.unregisterServer && e.install);
    // Entries of another server share the parent keys.
    ASSERT_TRUE(kp::win::updateRegistry(Hive::ClassesRoot, [](kp::win::RegistryHive& h) {
        // The other server's keys sit directly beside those of this one, so an unregister that
        // removed a whole CLSID or AppID parent would be caught below.
        return h.setString("CLSID\\{11111111-2222-3333-4444-555555555555}", "", "other") &&
               h.setString("AppID\\{66666666-2222-3333-4444-555555555555}", "", "other");
    }));

    ASSERT_EQ(e.registerServer(), S_OK);
    expectRegistered(readRegistry(Hive::ClassesRoot), QString());
    // Plain registration must write to the machine's hive alone.
    EXPECT_FALSE(anyServerEntry(readRegistry(Hive::CurrentUser), "Software\\Classes"));
    ASSERT_EQ(e.registerServer(), S_OK); // again: the same entries
    expectRegistered(readRegistry(Hive::ClassesRoot), QString());

    ASSERT_EQ(e.unregisterServer(), S_OK);
    const auto h = readRegistry(Hive::ClassesRoot);
    EXPECT_FALSE(anyServerEntry(h, QString()));
    EXPECT_EQ(h.string("CLSID\\{11111111-2222-3333-4444-555555555555}", ""), QString("other"));
    EXPECT_EQ(h.string("AppID\\{66666666-2222-3333-4444-555555555555}", ""), QString("other"));
    // The shared parent key stays even though no other library was entered below it; only the
    // server's own subkey goes.
    EXPECT_TRUE(h.keyExists("TypeLib"));
    EXPECT_EQ(e.unregisterServer(), S_OK); // nothing left to take out
}

TEST(Registration, InstallSwitchesToTheUsersHiveOnlyForTheWholeWordUser) {
    const Exports e = exports();
    ASSERT_TRUE(e.install);
    // Case is ignored but the whole text must match: "USER" selects the user's hive, while "user "
    // with a trailing blank, "users", an empty text and null all fall back to the machine's hive
    // without an error.
    const struct { const char16_t* command; bool perUser; } cases[] = {
        {u"user", true}, {u"USER", true}, {u"User", true},
        {u"user ", false}, {u"users", false}, {u" user", false}, {u"", false}, {nullptr, false},
    };
    for (const auto& c : cases) {
        // Made anew for each row, before the install call and the reads.
        kptest::TempRoot root;
        // Null gets a label of its own, as its row could not otherwise be told from the empty text
        // in a failure message.
        const std::string label = c.command ? QString::fromUtf16(c.command).toStdString() : "(none)";
        ASSERT_EQ(e.install(1, c.command), S_OK) << label;
        const auto user = readRegistry(Hive::CurrentUser);
        const auto machine = readRegistry(Hive::ClassesRoot);
        if (c.perUser) {
            expectRegistered(user, "Software\\Classes");
            EXPECT_FALSE(anyServerEntry(machine, QString())) << label;
        } else {
            expectRegistered(machine, QString());
            EXPECT_FALSE(anyServerEntry(user, "Software\\Classes")) << label;
        }
        // Removal takes the same command as the install, because the command picks the hive.
        // Removing with null after "user" would look in the machine's hive and leave the user's
        // entries behind.
        ASSERT_EQ(e.install(0, c.command), S_OK) << label;
        EXPECT_FALSE(anyServerEntry(readRegistry(Hive::CurrentUser), "Software\\Classes")) << label;
        EXPECT_FALSE(anyServerEntry(readRegistry(Hive::ClassesRoot), QString())) << label;
    }
}

namespace {
// Stands in for the register step of installServer. The results of both scripts are ignored, since
// the function has to report failure whatever they did.
HRESULT registerThenFail() {
    // Writes part of the entries, then fails as a later step would.
    kp::win::runRegistryScript(kp::canvas::appIdScript(), true);
    kp::win::runRegistryScript(kp::canvas::classScript(kp::canvas::classRegistrations()[1], "/x/Slatewell.so"), true);
    return E_ACCESSDENIED;
}
} // namespace

TEST(Registration, AFailedInstallTakesOutWhatItWroteAndReportsTheError) {
    kptest::TempRoot root;
    // Called directly rather than through DllInstall, because only this form lets the test pass in
    // its own register step. The real unregister step then cleans up, and the result must still be
    // the first error, not the outcome of the cleanup.
    EXPECT_EQ(kp::canvas::installServer(true, nullptr, &registerThenFail, &kp::canvas::unregisterServer), E_ACCESSDENIED);
    EXPECT_FALSE(anyServerEntry(readRegistry(Hive::ClassesRoot), QString()));
    // Null steps are refused with an error code instead of being called.
    EXPECT_EQ(kp::canvas::installServer(true, nullptr, nullptr, nullptr), E_POINTER);
}

TEST(Registration, AHiveThatCannotBeWrittenGivesAnErrorNotACrash) {
    kptest::TempRoot root;
    // A folder where the hive file belongs: it can be neither read nor replaced.
    ASSERT_TRUE(QDir().mkpath(kp::win::hiveFilePath(Hive::ClassesRoot)));
    const Exports e = exports();
    EXPECT_TRUE(FAILED(e.registerServer()));
    // "machine" is not the word "user", so this install also goes to the blocked hive.
    EXPECT_TRUE(FAILED(e.install(1, u"machine")));
    // A failure on the machine's hive must not make the server fall back to the user's.
    EXPECT_FALSE(anyServerEntry(readRegistry(Hive::CurrentUser), "Software\\Classes"));
    // Per user still works.
    EXPECT_EQ(e.install(1, u"user"), S_OK);
    // Each hive has its own file, so the blocked one does not hinder this install.
    expectRegistered(readRegistry(Hive::CurrentUser), "Software\\Classes");
}

TEST(Registration, TheThreadLocaleIsRestoredOnSuccessAndOnFailure) {
    kptest::TempRoot root;
    // Set by the test so that there is a known value to find again after each call, whether it
    // succeeds or fails.
    ASSERT_TRUE(kp::win::SetThreadLocale(0x0407));
    EXPECT_EQ(kp::canvas::registerServer(), S_OK);
    EXPECT_EQ(kp::win::GetThreadLocale(), 0x0407u);
    // The registration above has created the hive file, and a folder cannot be made at that path
    // until the file is gone. From here on both calls fail, which exercises their error paths.
    ASSERT_TRUE(QFile::remove(kp::win::hiveFilePath(Hive::ClassesRoot)));
    ASSERT_TRUE(QDir().mkpath(kp::win::hiveFilePath(Hive::ClassesRoot)));
    EXPECT_TRUE(FAILED(kp::canvas::unregisterServer()));
    EXPECT_EQ(kp::win::GetThreadLocale(), 0x0407u);
    EXPECT_TRUE(FAILED(kp::canvas::registerServer()));
    EXPECT_EQ(kp::win::GetThreadLocale(), 0x0407u);
}

TEST(Registration, HelpFolderIsThePathCutAfterItsLastSeparator) {
    // Backslash, slash and colon all count as separators, and the last one in the path decides.
    // "C:Slatewell.dll" is cut after the colon to "C:", and a bare file name gives an empty
    // folder.
    const struct { const char* path; const char* dir; } cases[] = {
        {"/opt/suite/Slatewell.so", "/opt/suite/"},
        {"C:\\Suite\\Slatewell.dll", "C:\\Suite\\"},
        {"C:Slatewell.dll", "C:"},
        {"C:\\Suite/mixed\\Slatewell.dll", "C:\\Suite/mixed\\"},
        {"Slatewell.so", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kp::canvas::typeLibraryHelpDir(c.path), QString(c.dir)) << c.path;
}
