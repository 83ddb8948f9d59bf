// The built Glamorel.so loaded by its full path as the plug-in manager loads
// it, connected to a frame stand-in and a real presentation, and driven by
// the frame's and the presentation's events; its server entries and
// registration.
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpTags.h"
#include "platform/com/KpConnectionPoint.h"
#include "platform/win/KpRegistry.h"
#include "pluginmanager/KpPluginMgr.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpMainFrameStub.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace {

using PlainFn = HRESULT (*)();
using InstallFn = HRESULT (*)(int32_t, const char16_t*);
using GetPluginFn = int (*)(IKpPlugin**);
using ClassObjectFn = HRESULT (*)(const CLSID&, const IID&, void**);

class ModeFrame : public kp::ComObject<ModeFrame, kptest::MainFrameStub, kp::ConnectionPointContainerImpl> {
public:
    kp::DispatchConnectionPoint events{this, kp::iidOf<_IMainFrameWindowEvents>()};
    QString mode = QStringLiteral("modeMultiSubjects");
    HRESULT GetDiverseInfo(LONG category, QString* text) override {
        // A null text pointer and a category other than 19 share one failure, so the module gets
        // no other piece of diverse information from this frame.
        if (!text || category != 19) return E_FAIL;
        *text = mode;
        return S_OK;
    }
};

// Opens the module before a test body and closes it afterwards. The body's locals are gone when
// TearDown runs, and they have to be: the Release code of the module's objects lies in the module,
// so an interface pointer that outlived the body would call into a closed library.
class GlamorelModule : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW binds the module's functions at load time, so an unresolved symbol fails here
        // with a dlerror text and not in the middle of a test. RTLD_LOCAL keeps its symbols out of
        // the lookups of libraries loaded later; the tests reach them through dlsym on this
        // handle.
        handle = dlopen(KP_GLAMOREL_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override {
        // TearDown also runs after a failed load, when the handle is still null.
        if (handle) dlclose(handle);
    }
    template <class F>
    F entry(const char* name) {
        // Nothing checks F against the function behind the name, so the caller's type must agree
        // with the module's. A missing name gives a null pointer.
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    void* handle = nullptr;
};

uint64_t netId(IKpPrimitiveItem* item) {
    uint64_t id = 0;
    item->get_NetID(&id);
    return id;
}

LONG listeners(CKpPresentation* p) {
    // Starts at -1 so that a call that fails without writing a count cannot pass for "no
    // listeners".
    LONG n = -1;
    static_cast<ISelectionOverlapCenter*>(p)->GetListenerCount(&n);
    return n;
}

} // namespace

TEST_F(GlamorelModule, OnePluginObjectHeldByItsCallers) {
    EXPECT_TRUE(QString::fromUtf8(KP_GLAMOREL_PATH).endsWith(QStringLiteral("/Plugin/Glamorel.so")));
    auto getPlugin = entry<GetPluginFn>("GetPlugin");
    auto canUnload = entry<PlainFn>("DllCanUnloadNow");
    for (const char* name : {"DllGetClassObject", "DllInstall", "DllRegisterServer", "DllUnregisterServer"})
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    ASSERT_TRUE(getPlugin && canUnload);
    // GetPlugin answers 0 for success and 1 for a null out pointer, so its result is compared with
    // plain numbers here.
    EXPECT_EQ(getPlugin(nullptr), 1);
    IKpPlugin* first = nullptr;
    IKpPlugin* second = nullptr;
    ASSERT_EQ(getPlugin(&first), 0);
    ASSERT_EQ(getPlugin(&second), 0);
    // Both calls hand out one object, and each gives its caller a reference of its own, which is
    // why two Release calls follow below.
    EXPECT_EQ(first, second);
    EXPECT_EQ(canUnload(), S_FALSE);
    QString guid;
    EXPECT_EQ(first->get_GUID(&guid), S_OK);
    EXPECT_EQ(guid, QStringLiteral("{2DB7C8A5-EF06-498A-859C-F93E19CD60B5}"));
    EXPECT_EQ(first->get_GUID(nullptr), E_POINTER);
    void* unknown = nullptr;
    EXPECT_EQ(first->QueryInterface(kp::iidOf<IDispatch>(), &unknown), E_NOINTERFACE);
    kp::ComPtr<ISelectionOverlapListener> listener;
    ASSERT_EQ(first->QueryInterface(kp::iidOf<ISelectionOverlapListener>(), listener.putVoid()), S_OK);
    LONG mask = 0;
    EXPECT_EQ(listener->GetOverlapMask(&mask), S_OK);
    // 6 is 2 + 4, so two bits of the mask are set.
    EXPECT_EQ(mask, 6);
    EXPECT_EQ(listener->GetOverlapMask(nullptr), E_POINTER);
    // This pointer holds a further reference on the plug-in object. Kept any longer, it would
    // leave DllCanUnloadNow at S_FALSE after both callers have let go.
    listener.reset();
    // Disconnection drops the module's own reference; the callers' go last.
    EXPECT_EQ(first->OnDisConnection(), S_OK);
    first->Release();
    EXPECT_EQ(canUnload(), S_FALSE);
    second->Release();
    EXPECT_EQ(canUnload(), S_OK);
}

// Both classes of the table are served; the page effects' object is a
// plain IDispatch with the type information of its table.
TEST_F(GlamorelModule, TheClassTableServesThePageEffectsObject) {
    auto classObject = entry<ClassObjectFn>("DllGetClassObject");
    auto canUnload = entry<PlainFn>("DllCanUnloadNow");
    ASSERT_TRUE(classObject && canUnload);
    kp::ComPtr<IClassFactory> factory;
    // The factory is asked for by the class's own GUID, which differs from the one the plug-in
    // object reports in get_GUID.
    ASSERT_EQ(classObject(kp::guid("3EA264A7-7E10-4CA8-ADBB-44593DB4B9D4"), kp::iidOf<IClassFactory>(), factory.putVoid()),
              S_OK);
    kp::ComPtr<IDispatch> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, kp::iidOf<IDispatch>(), object.putVoid()), S_OK);
    // Starts at a value other than the expected 1, so the check below proves that the call wrote
    // the count.
    UINT count = 7;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u); // its dispatch table describes it
    void* other = nullptr;
    EXPECT_EQ(object->QueryInterface(kp::iidOf<IKpPlugin>(), &other), E_NOINTERFACE);
    // Object and factory both come from the module and are let go before the question; the answer
    // S_OK shows that neither left a count behind.
    object.reset();
    factory.reset();
    EXPECT_EQ(canUnload(), S_OK);
}

// Runs one connected plug-in through a whole session: open, present, change slide, stop
// presenting, switch documents, connect again, disconnect. The steps build on each other, since
// each expects the listeners and shown items that the step before it left.
TEST_F(GlamorelModule, FrameAndPresentationEventsDriveTheLesson) {
    auto getPlugin = entry<GetPluginFn>("GetPlugin");
    ASSERT_TRUE(getPlugin);
    DocumentFixture doc;
    doc.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
    doc.slides()->SlideChangeShow(0, nullptr);
    const uint64_t a = netId(doc.addProbe(10, 10).get());
    const uint64_t trigger = netId(doc.addProbe(60, 10).get());
    // arg() fills the lowest numbered marker first: the trigger's id goes into %1 as the active
    // item, and a's id into %2 as the target that fades in on a click.
    const QString text = QString("<interactive><activeItem value=\"%1\" loopState=\"0\" uuid=\"7\"><targetItem value=\"%2\" "
                                 "uuid=\"8\"><activeMode value=\"click\"/><interactiveType value=\"ANIMATION_FADE_IN\"/>"
                                 "<reservation value=\"\"/><executeState value=\"0\"/><speed value=\"\"/><scale value=\"\"/>"
                                 "</targetItem></activeItem></interactive>")
                             .arg(trigger)
                             .arg(a);
    // The interactions are on the slide before the plug-in is connected, so the events fired later
    // find them there.
    static_cast<IKpTags*>(doc.slides()->activeSlide())->SetTag("EDU_ITEM_INTERACTIVE", text);
    // Reads the ids in the order of the slide's list. The comparisons below therefore check the
    // order as well: a comes before trigger even after it was taken off and put back.
    auto shown = [&] {
        QList<uint64_t> ids;
        for (IKpPrimitiveItem* item : doc.slides()->activeSlide()->itemList()->items(CKpPrimitiveItems::List::Shown))
            ids.append(netId(item));
        return ids;
    };

    kp::ComPtr<ModeFrame> frame = ModeFrame::create();
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    // Frame and current presentation are set before OnConnection, because the plug-in subscribes
    // to both during that call: one sink and one listener are expected right after it.
    app->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
    app->keepsPresentation = true;
    app->current = doc.ip();
    IKpPlugin* plugin = nullptr;
    ASSERT_EQ(getPlugin(&plugin), 0);
    ASSERT_EQ(plugin->OnConnection(static_cast<IKpApplication*>(app.get())), S_OK);
    EXPECT_EQ(frame->events.sinkCount(), 1);
    EXPECT_EQ(listeners(doc.presentation.get()), 1);
    namespace fe = kp::mainframe_events;
    namespace pe = kp::presentation_events;

    // The lesson is opened, then presented: the entrance target leaves.
    doc.presentation->Fire(pe::PresentationQuit, {KpVariant(QString("AfterPresentationOpen")), KpVariant(QString("/x.tev"))});
    frame->events.fire(fe::ProjectChanged, {KpVariant(int32_t(1))});
    // The target a has a fade-in still to come, so it is off the slide and the trigger alone is
    // left.
    EXPECT_EQ(shown(), QList<uint64_t>({trigger}));
    // Unknown events, codes and DISPIDs change nothing.
    frame->events.fire(fe::ProjectChanged, {KpVariant(int32_t(3))});
    frame->events.fire(999, {});
    // The phase text has to match as a whole: this one starts like a known phase but has one
    // letter more, and is passed over.
    doc.presentation->Fire(pe::SlideChanged, {KpVariant(QString("beforeslidechangeX")), KpVariant(QString())});
    doc.presentation->Fire(pe::PresentationQuit, {KpVariant(QString("beforepresentationsave")), KpVariant(QString())});
    EXPECT_EQ(shown(), QList<uint64_t>({trigger}));
    // The slide is left (any letter case): it is stored with everything on it.
    doc.presentation->Fire(pe::SlideChanged, {KpVariant(QString("BEFORESLIDECHANGE")), KpVariant(QString())});
    EXPECT_EQ(shown(), QList<uint64_t>({a, trigger}));
    doc.presentation->Fire(pe::SlideChanged, {KpVariant(QString("AfterSlideChange")), KpVariant(QString())});
    // The slide starts anew after the change, so a waits off it again. The active slide itself
    // never moves here; the two events alone cause both steps.
    EXPECT_EQ(shown(), QList<uint64_t>({trigger}));
    // Presenting off.
    frame->events.fire(fe::ProjectChanged, {KpVariant(int32_t(4))});
    // Code 4 ends what code 1 began, and the waiting target returns to its old place in the list.
    EXPECT_EQ(shown(), QList<uint64_t>({a, trigger}));

    // Another document about to become active, then active again.
    frame->events.fire(fe::ChangeActivePresentation, {KpVariant(QString("before"))});
    EXPECT_EQ(listeners(doc.presentation.get()), 1) << "the phase is compared with its case";
    frame->events.fire(fe::ChangeActivePresentation, {KpVariant(QString("Before"))});
    EXPECT_EQ(listeners(doc.presentation.get()), 0);
    frame->events.fire(fe::ChangeActivePresentation, {KpVariant(QString("After"))});
    // The application's current presentation is still the first document, so "After" subscribes to
    // the one that "Before" had left.
    EXPECT_EQ(listeners(doc.presentation.get()), 1);
    {
        // "After" alone moves to the newly active presentation.
        DocumentFixture second;
        second.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
        // The application has to name the new presentation before "After" is fired, as the event
        // carries no more than the phase and the plug-in finds the presentation through the
        // application.
        app->current = second.ip();
        frame->events.fire(fe::ChangeActivePresentation, {KpVariant(QString("After"))});
        EXPECT_EQ(listeners(doc.presentation.get()), 0);
        EXPECT_EQ(listeners(second.presentation.get()), 1);
        // The second document ends with this block. The plug-in leaves it first, and the
        // application is pointed back at the outer document before the next "After", so neither
        // goes on with a presentation that is gone.
        frame->events.fire(fe::ChangeActivePresentation, {KpVariant(QString("Before"))});
        EXPECT_EQ(listeners(second.presentation.get()), 0);
        app->current = doc.ip();
        frame->events.fire(fe::ChangeActivePresentation, {KpVariant(QString("After"))});
    }
    // A second connection to the same application succeeds without a disconnection in between;
    // sink and listener counts stay at one.
    plugin->OnConnection(static_cast<IKpApplication*>(app.get()));
    EXPECT_EQ(frame->events.sinkCount(), 1) << "a sink is never subscribed twice";
    EXPECT_EQ(listeners(doc.presentation.get()), 1);

    EXPECT_EQ(plugin->OnDisConnection(), S_OK);
    EXPECT_EQ(frame->events.sinkCount(), 0);
    EXPECT_EQ(listeners(doc.presentation.get()), 0);
    // Events after the disconnection do nothing.
    frame->events.fire(fe::ProjectChanged, {KpVariant(int32_t(1))});
    // Code 1 took a off the slide while the plug-in was connected. That a is still shown proves
    // the event no longer has an effect.
    EXPECT_EQ(shown(), QList<uint64_t>({a, trigger}));
    // The reference from GetPlugin outlives the disconnection and goes back here, while the module
    // is still loaded.
    plugin->Release();
}

// With an empty mode text the connection itself succeeds, but the plug-in does not listen to the
// presentation. Frame events fired in that state must pass without harm, and the disconnection
// still answers S_OK.
TEST_F(GlamorelModule, AFrameWithoutModeTextGetsNoInteractions) {
    auto getPlugin = entry<GetPluginFn>("GetPlugin");
    DocumentFixture doc;
    doc.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
    kp::ComPtr<ModeFrame> frame = ModeFrame::create();
    frame->mode.clear();
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    app->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
    app->keepsPresentation = true;
    app->current = doc.ip();
    IKpPlugin* plugin = nullptr;
    ASSERT_EQ(getPlugin(&plugin), 0);
    ASSERT_EQ(plugin->OnConnection(static_cast<IKpApplication*>(app.get())), S_OK);
    EXPECT_EQ(listeners(doc.presentation.get()), 0);
    frame->events.fire(kp::mainframe_events::ProjectChanged, {KpVariant(int32_t(1))});
    frame->events.fire(kp::mainframe_events::PluginNotify, {KpVariant(int32_t(0)), KpVariant(QString())});
    EXPECT_EQ(plugin->OnDisConnection(), S_OK);
    plugin->Release();
}

TEST_F(GlamorelModule, RegistrationWritesTheApplicationAndTheClass) {
    kptest::TempRoot root;
    auto reg = entry<PlainFn>("DllRegisterServer");
    auto unreg = entry<PlainFn>("DllUnregisterServer");
    auto install = entry<InstallFn>("DllInstall");
    ASSERT_TRUE(reg && unreg && install);
    using kp::win::Hive;
    // The same GUID that the plug-in object reports through get_GUID.
    const QString clsid = QStringLiteral("CLSID\\{2DB7C8A5-EF06-498A-859C-F93E19CD60B5}");
    ASSERT_EQ(reg(), S_OK);
    {
        const kp::win::RegistryHive h = kp::win::readRegistry(Hive::ClassesRoot);
        EXPECT_EQ(h.string(clsid, QString()), QStringLiteral("KpEffectManager Class"));
        EXPECT_TRUE(h.keyExists(QStringLiteral("Glamorel.KpEffectManager.1")));
        EXPECT_EQ(h.string(QStringLiteral("CLSID\\{3EA264A7-7E10-4CA8-ADBB-44593DB4B9D4}"), QString()),
                  QStringLiteral("KpPageEffect Class"));
        EXPECT_EQ(h.string(QStringLiteral("AppID\\{3F0B6C2E-7A41-4E5D-9C18-5B2D7E90A4C6}"), QString()),
                  QStringLiteral("Glamorel"));
    }
    ASSERT_EQ(unreg(), S_OK);
    {
        // Read anew after the removal; the hive in the block above was read while the entries
        // still existed.
        const kp::win::RegistryHive h = kp::win::readRegistry(Hive::ClassesRoot);
        EXPECT_FALSE(h.keyExists(QStringLiteral("Glamorel.KpEffectManager.1")));
        EXPECT_FALSE(h.keyExists(QStringLiteral("Glamorel.KpPageEffect.1")));
        EXPECT_FALSE(h.keyExists(clsid));
        EXPECT_FALSE(h.keyExists(QStringLiteral("AppID\\{3F0B6C2E-7A41-4E5D-9C18-5B2D7E90A4C6}")));
        // The shared roots stay for the other servers.
        EXPECT_TRUE(h.keyExists(QStringLiteral("CLSID")));
        EXPECT_TRUE(h.keyExists(QStringLiteral("AppID")));
    }
    // The word picks the hive whatever its letter case: the class then lies under Software\Classes
    // of the current user. The first argument is 1 to install and 0 to remove, so each round
    // cleans up after itself.
    for (const char16_t* word : {u"USER", u"user"}) {
        ASSERT_EQ(install(1, word), S_OK);
        EXPECT_TRUE(kp::win::readRegistry(Hive::CurrentUser).keyExists(QStringLiteral("Software\\Classes\\") + clsid));
        EXPECT_EQ(install(0, word), S_OK);
    }
    // One letter more is a different word, not a match by its beginning, and the registration goes
    // to the classes root as without a word.
    ASSERT_EQ(install(1, u"users"), S_OK);
    EXPECT_TRUE(kp::win::readRegistry(Hive::ClassesRoot).keyExists(clsid));
    EXPECT_EQ(install(0, u"users"), S_OK);
}

// The plug-in manager finds the module in its folder, connects it and
// disconnects it again.
TEST(GlamorelThroughPluginManager, LoadedConnectedAndDisconnected) {
    // Does not use the fixture above: here the manager loads the module by itself, from a copy in
    // a folder of its own.
    DocumentFixture doc;
    doc.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
    kp::ComPtr<ModeFrame> frame = ModeFrame::create();
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    app->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
    app->keepsPresentation = true;
    app->current = doc.ip();
    // A folder with this module alone, so that no other plug-in takes part.
    kptest::TempRoot root;
    const QString folder = root.file(QStringLiteral("Plugin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(KP_GLAMOREL_PATH), folder + QStringLiteral("/Glamorel.so")));
    kp::ComPtr<CKpPluginMgr> manager = CKpPluginMgr::create();
    // Init loads and connects in one go; the listener on the presentation, checked below, is the
    // proof of the connection.
    ASSERT_EQ(manager->Init(6, static_cast<IKpApplication*>(app.get()), pluginMsgRegisterAll, folder), S_OK);
    EXPECT_TRUE(manager->knownFileNames().contains(QStringLiteral("Glamorel.so")));
    kp::ComPtr<IKpPlugins> plugins;
    ASSERT_EQ(manager->get_Plugins(plugins.put()), S_OK);
    bool found = false;
    LONG count = 0;
    plugins->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPlugin> plugin;
        QString guid;
        // Entries that fail to answer are passed over rather than failing the test; what counts is
        // that one of them has the expected GUID.
        if (SUCCEEDED(plugins->get_pLugin(i, plugin.put())) && plugin && SUCCEEDED(plugin->get_GUID(&guid)))
            found |= guid == QStringLiteral("{2DB7C8A5-EF06-498A-859C-F93E19CD60B5}");
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(listeners(doc.presentation.get()), 1);
    // The collection is let go before Uninit, so the test holds no reference to it while the
    // manager disconnects the plug-in.
    plugins.reset();
    manager->Uninit(KpVariant());
    EXPECT_EQ(listeners(doc.presentation.get()), 0);
    manager->finalRelease();
}
