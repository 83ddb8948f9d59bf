// The plug-in manager scanning the plug-in folder that CMake builds beside
// this test (see CMakeLists.txt for what lies in it).
#include "pluginmanager/KpPluginMgr.h"
#include "pluginmanager/KpPlugins.h"

#include "platform/win/KpModuleLoader.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

const QString kFixture = QStringLiteral(KP_PLUGIN_FIXTURE);

struct Counters {
    int connections;
    int disconnections;
    int objects;
};

const Counters& countersOf(const QString& path) {
    HMODULE module = kp::win::loadLibrary(path);
    using Fn = const int* (*)();
    auto fn = reinterpret_cast<Fn>(kp::win::getProcAddress(module, "TestPluginCounters"));
    if (!fn) {
        static Counters none{};
        ADD_FAILURE() << "no counters in " << path.toStdString();
        return none;
    }
    return *reinterpret_cast<const Counters*>(fn());
}

kp::ComPtr<CKpPluginMgr> makeManager() {
    auto manager = CKpPluginMgr::create();
    EXPECT_TRUE(manager);
    return manager;
}

QStringList listedFiles(CKpPluginMgr* manager) {
    kp::ComPtr<IKpPlugins> plugins;
    EXPECT_EQ(manager->get_Plugins(plugins.put()), S_OK);
    LONG count = 0;
    plugins->get_Count(&count);
    QStringList files;
    auto* list = static_cast<CKpPlugins*>(plugins.get());
    for (int i = 0; i < count; ++i) files << QDir(kFixture).relativeFilePath(list->fileNameAt(i));
    return files;
}

// Copies the fixture's plug-in files into a fresh folder with the given mode.
QString copyFixture(const QString& to, mode_t folderMode) {
    QDir().mkpath(to);
    QFile::copy(kFixture + QStringLiteral("/Accepting.so"), to + QStringLiteral("/Accepting.so"));
    ::chmod(QFile::encodeName(to).constData(), folderMode);
    return to;
}

TEST(PluginScanTest, ConnectsOnlyThePluginsThatAcceptAndSkipsEverythingElse) {
    auto manager = makeManager();
    const Counters& refusing = countersOf(kFixture + QStringLiteral("/Refusing.so"));
    const Counters& throwing = countersOf(kFixture + QStringLiteral("/Throwing.so"));
    const int refusingBefore = refusing.connections;
    const int throwingBefore = throwing.connections;

    ASSERT_EQ(manager->Init(6, nullptr, pluginMsgRegisterAll, kFixture), S_OK);

    // In name order, folders where they are met; the second Same.so, the
    // refusing and the throwing plug-in, the library without GetPlugin, the
    // text file, the link to a plug-in and the link loop are all left out.
    EXPECT_EQ(listedFiles(manager.get()),
              (QStringList{QStringLiteral("a/Same.so"), QStringLiteral("Accepting.so"), QStringLiteral("Failing.so")}));
    EXPECT_EQ(manager->knownFileNames(),
              (QStringList{QStringLiteral("Same.so"), QStringLiteral("Accepting.so"), QStringLiteral("Failing.so")}));
    // The refusing and throwing plug-ins were asked (and said no).
    EXPECT_EQ(refusing.connections, refusingBefore + 1);
    EXPECT_EQ(throwing.connections, throwingBefore + 1);
    // The second Same.so was never even loaded for a connection.
    EXPECT_EQ(countersOf(kFixture + QStringLiteral("/b/Same.so")).connections, 0);

    kp::ComPtr<IKpPlugins> plugins;
    manager->get_Plugins(plugins.put());
    auto* list = static_cast<CKpPlugins*>(plugins.get());
    EXPECT_EQ(kp::formatGuid(list->clsidAt(1)), QStringLiteral("{11111111-0000-0000-0000-000000000001}"));

    // Uninit disconnects every listed plug-in and forgets the known files.
    const Counters& accepting = countersOf(kFixture + QStringLiteral("/Accepting.so"));
    const int disconnectsBefore = accepting.disconnections;
    ASSERT_EQ(manager->Uninit(KpVariant(int32_t(0))), S_OK);
    EXPECT_EQ(accepting.disconnections, disconnectsBefore + 1);
    EXPECT_TRUE(manager->knownFileNames().isEmpty());

    // A later Init scans again; the library's single object connects again.
    const int connectsBefore = accepting.connections;
    manager->Init(6, nullptr, pluginMsgRegisterAll, kFixture);
    EXPECT_EQ(accepting.connections, connectsBefore + 1);
    EXPECT_EQ(accepting.objects, 1);
    manager->Uninit(KpVariant());
}

// A symbolic link at `link` to `target`; answers the link.
QString linkTo(const QString& target, const QString& link) {
    EXPECT_TRUE(QFile::link(target, link)) << link.toStdString();
    return link;
}

TEST(PluginScanTest, LoadsNothingFromFoldersOthersMayWriteOrThatDoNotExist) {
    kptest::TempRoot root;
    struct Case {
        const char* what;
        QString folder;
        int expected;
    };
    const Case cases[] = {
        {"owner-only folder", copyFixture(root.file(QStringLiteral("safe")), 0755), 1},
        {"group-writable folder", copyFixture(root.file(QStringLiteral("group")), 0775), 0},
        {"world-writable folder", copyFixture(root.file(QStringLiteral("world")), 0757), 0},
        {"missing folder", root.file(QStringLiteral("missing")), 0},
        // The plug-in folder may be a link: the folder it leads to is checked and read.
        {"link to an owner-only folder", linkTo(copyFixture(root.file(QStringLiteral("real")), 0755),
                                               root.file(QStringLiteral("linked"))), 1},
        {"link to a group-writable folder", linkTo(root.file(QStringLiteral("group")), root.file(QStringLiteral("linkedgroup"))), 0},
        {"link leading nowhere", linkTo(root.file(QStringLiteral("gone")), root.file(QStringLiteral("dangling"))), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto manager = makeManager();
        EXPECT_EQ(manager->Init(6, nullptr, pluginMsgRegisterAll, c.folder), S_OK);
        EXPECT_EQ(listedFiles(manager.get()).size(), c.expected);
        manager->Uninit(KpVariant());
    }

    // A sub-folder others may write to is skipped, the rest is scanned.
    const QString parent = copyFixture(root.file(QStringLiteral("parent")), 0755);
    const QString open = copyFixture(parent + QStringLiteral("/open"), 0777);
    QFile::rename(open + QStringLiteral("/Accepting.so"), open + QStringLiteral("/Other.so"));
    auto manager = makeManager();
    manager->Init(6, nullptr, pluginMsgRegisterAll, parent);
    EXPECT_EQ(listedFiles(manager.get()).size(), 1);
    manager->Uninit(KpVariant());
}

TEST(PluginScanTest, StrategiesChooseTheFolder) {
    {
        auto manager = makeManager();
        EXPECT_EQ(manager->Init(6, nullptr, pluginMsgRegisterIfNot, kFixture), S_OK);
        EXPECT_TRUE(listedFiles(manager.get()).isEmpty());
    }
    {
        // Strategy 4 scans the Plugin folder beside the manager's code, not the given one.
        auto manager = makeManager();
        EXPECT_EQ(manager->Init(6, nullptr, pluginMsgLoadList, kFixture), S_OK);
        for (const QString& file : listedFiles(manager.get())) EXPECT_FALSE(file.startsWith(QStringLiteral("Accepting")));
        EXPECT_TRUE(dockrel::defaultPluginFolder().endsWith(QStringLiteral("/Plugin")));
        manager->Uninit(KpVariant());
    }
}

TEST(PluginScanTest, EntryVerdicts) {
    kptest::TempRoot root;
    const QString dir = root.path();
    QFile(dir + QStringLiteral("/lib.so")).open(QIODevice::WriteOnly);
    QFile(dir + QStringLiteral("/lib.dll")).open(QIODevice::WriteOnly);
    QFile(dir + QStringLiteral("/.hidden.so")).open(QIODevice::WriteOnly);
    QFile::link(dir + QStringLiteral("/lib.so"), dir + QStringLiteral("/link.so"));
    ::mkfifo(QFile::encodeName(dir + QStringLiteral("/pipe.so")).constData(), 0600);
    QDir().mkpath(dir + QStringLiteral("/sub"));
    ::chmod(QFile::encodeName(dir + QStringLiteral("/sub")).constData(), 0700);
    QDir().mkpath(dir + QStringLiteral("/opensub"));
    ::chmod(QFile::encodeName(dir + QStringLiteral("/opensub")).constData(), 0770);

    using V = dockrel::EntryVerdict;
    const std::pair<const char*, V> cases[] = {
        {"lib.so", V::Accepted},         {"lib.dll", V::WrongExtension}, {".hidden.so", V::Hidden},
        {"link.so", V::SymbolicLink},    {"pipe.so", V::NotRegularFile}, {"sub", V::Accepted},
        {"opensub", V::UnsafeFolder},    {"absent.so", V::Unreadable},
    };
    for (const auto& [name, verdict] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dockrel::checkEntry(dir + QLatin1Char('/') + QLatin1String(name), nullptr), verdict);
    }
}

TEST(PluginListTest, CreatesAListedPluginFromItsFileWhenTheEntryHasNone) {
    auto list = CKpPlugins::create();
    const QString file = kFixture + QStringLiteral("/Failing.so");
    const GUID clsid = kp::guid("11111111-0000-0000-0000-000000000002");
    ASSERT_EQ(list->Add(nullptr, clsid, VARIANT_TRUE, file), S_OK);
    ASSERT_EQ(list->Add(nullptr, kp::guid("99999999-0000-0000-0000-000000000000"), VARIANT_TRUE, file), S_OK);
    ASSERT_EQ(list->Add(nullptr, clsid, VARIANT_TRUE, kFixture + QStringLiteral("/absent.so")), S_OK);

    const Counters& counters = countersOf(file);
    const int objectsBefore = counters.objects;
    const int connectsBefore = counters.connections;
    kp::ComPtr<IKpPlugin> plugin;
    ASSERT_EQ(list->get_pLugin(0, plugin.put()), S_OK);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(counters.objects, objectsBefore + 1);
    EXPECT_EQ(counters.connections, connectsBefore + 1);
    // The entry keeps its object: asking again creates nothing.
    kp::ComPtr<IKpPlugin> again;
    ASSERT_EQ(list->get_pLugin(0, again.put()), S_OK);
    EXPECT_EQ(again.get(), plugin.get());
    EXPECT_EQ(counters.objects, objectsBefore + 1);

    // An unknown class or a missing file: E_FAIL, out untouched.
    IKpPlugin* untouched = reinterpret_cast<IKpPlugin*>(0x1);
    EXPECT_EQ(list->get_pLugin(1, &untouched), E_FAIL);
    EXPECT_EQ(list->get_pLugin(2, &untouched), E_FAIL);
    EXPECT_EQ(untouched, reinterpret_cast<IKpPlugin*>(0x1));
    // Outside the list: S_FALSE and a null pointer.
    for (LONG index : {LONG(-1), LONG(3)}) {
        IKpPlugin* out = reinterpret_cast<IKpPlugin*>(0x1);
        EXPECT_EQ(list->get_pLugin(index, &out), S_FALSE);
        EXPECT_EQ(out, nullptr);
    }
    const int disconnectsBefore = counters.disconnections;
    ASSERT_EQ(list->Clear(), S_OK);
    EXPECT_EQ(counters.disconnections, disconnectsBefore + 1);
    LONG count = -1;
    list->get_Count(&count);
    EXPECT_EQ(count, 0);
}

} // namespace
