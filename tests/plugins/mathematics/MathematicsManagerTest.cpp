// The maths plug-in's object: its entry, its connection to the main frame's
// events and the command texts the frame hands it.
#include "plugins/mathematics/shell/KpMathCommands.h"
#include "plugins/mathematics/shell/KpMathematicsManager.h"

#include "platform/win/KpWindowMessages.h"
#include "support/KpDocumentStubs.h"
#include "support/KpFakeApplication.h"
#include "support/KpFakeModules.h"
#include "support/KpMainFrameStub.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMap>
#include <QSet>

#include <dlfcn.h>

// Drives the plug-in object with a fake application, frame and presentation, and judges it by what
// those fakes have recorded. The fixture connects a new manager for each of its tests. Commands go
// in as texts, either through RunCommand or as events fired from the frame's connection point, and
// come out as a changed current pen, a command's enabled state, an offered tool list or a posted
// window message. Only the entry test obtains its object through GetPlugin; the others that need a
// manager create it directly. The command table test and the bad input test do without the
// fixture.
extern "C" int GetPlugin(IKpPlugin** out);

namespace {

using kp::numerion::CKpMathematicsManager;
namespace ev = kp::mainframe_events;

// A frame that records what the plug-in asks of it. It is also a connection point container, which
// lets the manager find the events member by its interface id and subscribe; tests then fire
// events through that same member.
class TestFrame : public kp::ComObject<TestFrame, kptest::MainFrameStub, kp::ConnectionPointContainerImpl> {
public:
    kp::DispatchConnectionPoint events{this, kp::iidOf<_IMainFrameWindowEvents>()};
    intptr_t window = 0;
    QMap<QString, bool> enabled; // the last EnableCommand per command name
    // Only the last state per name is kept, so after a disconnection the map shows what the
    // plug-in left behind, not what it set at first.
    HRESULT EnableCommand(const QString& name, VARIANT_BOOL enable) override {
        enabled[name] = enable != VARIANT_FALSE;
        return S_OK;
    }
    // The handle stays 0 unless a test sets it, which is how the tests present a frame without a
    // window.
    HRESULT get_FrameWindow(intptr_t* out) override {
        if (!out) return E_POINTER;
        *out = window;
        return S_OK;
    }
    QString pictureFolder; // GetDiverseInfo(2)
    HRESULT GetDiverseInfo(LONG category, QString* text) override {
        if (!text) return E_POINTER;
        *text = category == 2 ? pictureFolder : QString();
        return S_OK;
    }
    QStringList subjectTools; // every list handed to AddSubjectTools
    kp::ComPtr<IKpUIElmentProxy> toolProxy;
    // The lists are appended, not replaced, so a second offer would show up as a second entry. The
    // proxy is kept so that a test can call it after the event has returned.
    HRESULT AddSubjectTools(IKpUIElmentProxy* proxy, const QString& tools) override {
        subjectTools << tools;
        toolProxy = kp::ComPtr<IKpUIElmentProxy>(proxy);
        return S_OK;
    }
};

// A presentation with a module list of its own, so that a test with two presentations can tell
// which of them had its pen switched.
class TestPresentation : public kp::ComObject<TestPresentation, kptest::PresentationStub> {
public:
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    // By COM convention the caller receives a reference of its own, which is why AddRef is called
    // on the pointer handed out.
    HRESULT get_Modules(IKpModules** out) override {
        if (!out) return E_POINTER;
        *out = modules.get();
        (*out)->AddRef();
        return S_OK;
    }
};

class MathematicsManager : public ::testing::Test {
protected:
    // The frame and the presentation must be in place before OnConnection, because connecting
    // subscribes to the frame's events and sets the command states at once.
    void SetUp() override {
        kptest::ensureGuiApp();
        app->mainFrame = kp::ComPtr<IKpMainFrame>(frame.get());
        app->keepsPresentation = true;
        app->current = kp::ComPtr<IKpPresentation>(presentation.get());
        manager = CKpMathematicsManager::create();
        ASSERT_EQ(manager->OnConnection(app.get()), S_OK);
    }
    // This also runs after tests that have already disconnected, so OnDisConnection has to accept
    // a repeated call.
    void TearDown() override { manager->OnDisConnection(); }
    // The pen the module list gave the current pen ("module/branch").
    QString currentPen() const {
        // A new presentation reads "1/0" here, so that text in a test means that nothing has
        // switched the pen.
        const auto& pen = presentation->modules->pens[0];
        return QStringLiteral("%1/%2").arg(pen.module).arg(pen.branch);
    }
    // The result is that of firing the event, not of the command, so tests that need a command's
    // own result call RunCommand.
    HRESULT notify(int32_t code, const QString& text) {
        return frame->events.fire(ev::PluginNotify, {KpVariant::fromInt(code), KpVariant(text)});
    }

    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    kp::ComPtr<TestFrame> frame = TestFrame::create();
    kp::ComPtr<TestPresentation> presentation = TestPresentation::create();
    kp::ComPtr<CKpMathematicsManager> manager;
};

TEST(MathCommands, FortyNineRowsWithTheirTextsAndTheToolList) {
    const auto commands = kp::numerion::mathCommands();
    ASSERT_EQ(commands.size(), 49u);
    QSet<int32_t> ids;
    for (const auto& c : commands) {
        ids.insert(c.id);
        // Comparing addresses instead of contents also catches two rows with the same text, since
        // the lookup could return only one of them.
        EXPECT_EQ(kp::numerion::findMathCommand(kp::numerion::commandText(c)), &c) << c.name;
    }
    EXPECT_EQ(ids.size(), 49);
    const QString list = kp::numerion::subjectToolList();
    // The list is the tool bar's name, a backslash and then the command names, each closed by a
    // semicolon. The tool bar's name has none, hence 48 semicolons against 49 rows.
    EXPECT_TRUE(list.startsWith(QStringLiteral("IDR_SUBJECT_MATH_TOOLBAR\\ID_MATH_2D_DOT;")));
    EXPECT_TRUE(list.endsWith(QStringLiteral("ID_TOOL_4545TRIANGLE;")));
    EXPECT_EQ(list.count(u';'), 48);
    EXPECT_TRUE(list.contains(QStringLiteral(";ID_MATH_TOOL_EXPRESSIONS;")));
    // Letter case, trailing blanks and another plug-in's prefix match nothing.
    for (const char* text : {"mathematicsplugin.ID_MATH_2D_CIRCLE", "MathematicsPlugIn.ID_MATH_2D_CIRCLE ",
                             "PhysicsPlugIn.ID_MATH_2D_CIRCLE", "MathematicsPlugIn.", "ID_MATH_2D_CIRCLE", ""})
        EXPECT_EQ(kp::numerion::findMathCommand(QString::fromLatin1(text)), nullptr) << text;
}

TEST(MathematicsPluginEntry, OneObjectUntilDisconnectedThenANewOne) {
    IKpPlugin* first = nullptr;
    IKpPlugin* second = nullptr;
    // Each successful call hands the caller a reference, even when it returns the same object
    // again.
    ASSERT_EQ(GetPlugin(&first), 0);
    ASSERT_EQ(GetPlugin(&second), 0);
    EXPECT_EQ(first, second);
    // The entry returns a plain int, 0 for success and 1 for a null pointer, unlike the HRESULTs
    // of the object's methods.
    EXPECT_EQ(GetPlugin(nullptr), 1);
    QString guid;
    EXPECT_EQ(first->get_GUID(&guid), S_OK);
    EXPECT_EQ(guid, QStringLiteral("{46997F36-7DD5-47AB-B4EA-6F331072CEAD}"));
    EXPECT_EQ(first->get_GUID(nullptr), E_POINTER);
    QString name;
    EXPECT_EQ(first->get_Name(&name), S_OK);
    EXPECT_FALSE(name.isEmpty());
    // Disconnecting twice, and without a connection, is harmless.
    EXPECT_EQ(first->OnDisConnection(), S_OK);
    EXPECT_EQ(first->OnDisConnection(), S_OK);
    IKpPlugin* third = nullptr;
    ASSERT_EQ(GetPlugin(&third), 0);
    // The references in first and second are still held, so the old object is alive and its
    // address cannot be reused for the new one.
    EXPECT_NE(third, first);
    third->OnDisConnection();
    // first and second are the same object, released twice because GetPlugin was called twice for
    // it.
    for (IKpPlugin* p : {first, second, third}) p->Release();
}

TEST_F(MathematicsManager, ConnectsOnceToTheFrameAndLeavesOnDisconnection) {
    // Every figure whose kind is not built is disabled; the instruments and the
    // freehand formula are left to the frame.
    EXPECT_EQ(frame->enabled.size(), 42);
    // The fallback passed to value() is the opposite of the expected state, so a name missing from
    // the map fails the check too.
    EXPECT_EQ(frame->enabled.value(QStringLiteral("ID_MATH_3D_SPHERE"), true), false);
    // The circle's kind is registered in this test program.
    EXPECT_EQ(frame->enabled.value(QStringLiteral("ID_MATH_2D_CIRCLE"), false), true);
    EXPECT_FALSE(frame->enabled.contains(QStringLiteral("ID_TOOL_RULER")));
    EXPECT_FALSE(frame->enabled.contains(QStringLiteral("ID_MATH_TOOL_EXPRESSIONS_FREEHAND")));
    EXPECT_FALSE(frame->enabled.contains(QStringLiteral("IDR_SUBJECT_MATH_TOOLBAR")));
    const DWORD cookie = manager->frameCookie();
    EXPECT_NE(cookie, kp::numerion::kNotConnected);
    // A second connection keeps the one sink.
    EXPECT_EQ(manager->OnConnection(app.get()), S_OK);
    // An unchanged cookie shows that the second OnConnection did not subscribe again; a second
    // sink would run each event's command twice.
    EXPECT_EQ(manager->frameCookie(), cookie);
    manager->OnDisConnection();
    EXPECT_EQ(manager->frameCookie(), kp::numerion::kNotConnected);
    EXPECT_EQ(manager->application(), nullptr);
    // On leaving, the plug-in must enable again what it disabled, or the frame would keep dead
    // buttons.
    for (auto it = frame->enabled.cbegin(); it != frame->enabled.cend(); ++it) EXPECT_TRUE(it.value()) << it.key().toStdString();
    // Events after disconnection reach nothing.
    notify(pluginExecute, QStringLiteral("MathematicsPlugIn.ID_MATH_TOOL_EXPRESSIONS_FREEHAND"));
    EXPECT_EQ(currentPen(), QStringLiteral("1/0"));
}

TEST_F(MathematicsManager, FreehandFormulaSwitchesToFormulaRecognition) {
    notify(pluginExecute, QStringLiteral("MathematicsPlugIn.ID_MATH_TOOL_EXPRESSIONS_FREEHAND"));
    EXPECT_EQ(currentPen(), QStringLiteral("26/0"));
}

TEST_F(MathematicsManager, FiguresSwitchToTheMathPenOnlyWhenTheirKindIsBuilt) {
    // RunCommand gives the reason for the refusal, E_NOTIMPL; the same command sent as an event
    // shows only in the unchanged pen.
    EXPECT_EQ(manager->RunCommand(QStringLiteral("MathematicsPlugIn.ID_MATH_3D_SPHERE"), nullptr), E_NOTIMPL);
    notify(pluginExecute, QStringLiteral("MathematicsPlugIn.ID_MATH_3D_SPHERE"));
    EXPECT_EQ(currentPen(), QStringLiteral("1/0"));
    notify(pluginExecute, QStringLiteral("MathematicsPlugIn.ID_MATH_2D_CIRCLE"));
    // The pen is written as module/branch. The branch 39728 is the same number for which
    // MathCaption returns "Circle" in the language test.
    EXPECT_EQ(currentPen(), QStringLiteral("17/39728"));
    // The tool bar's own command puts the pen on the maths pen drawing nothing.
    notify(pluginExecute, QStringLiteral("MathematicsPlugIn.IDR_SUBJECT_MATH_TOOLBAR"));
    EXPECT_EQ(currentPen(), QStringLiteral("17/13052"));
    notify(pluginExecute, QStringLiteral("MathematicsPlugIn.ID_TOOL_RULER")); // no window: nothing
    EXPECT_EQ(currentPen(), QStringLiteral("17/13052"));
    for (const char* text : {"mathematicsplugin.ID_MATH_TOOL_EXPRESSIONS_FREEHAND",
                             "MathematicsPlugIn.ID_MATH_TOOL_EXPRESSIONS_FREEHAND ",
                             "PhysicsPlugIn.ID_MATH_TOOL_EXPRESSIONS_FREEHAND"}) {
        // S_FALSE means that the text names no command of this plug-in. It differs from E_FAIL,
        // which a known command returns when it cannot be carried out.
        EXPECT_EQ(manager->RunCommand(QString::fromLatin1(text), nullptr), S_FALSE) << text;
        EXPECT_EQ(currentPen(), QStringLiteral("17/13052")) << text;
    }
}

TEST_F(MathematicsManager, TheSubjectToolBarIsOfferedOnceWithItsProxy) {
    EXPECT_EQ(notify(pluginUpdateUI, QString()), S_OK);
    // The second update event must not offer the list again, so one entry is expected after two
    // events.
    EXPECT_EQ(notify(pluginUpdateUI, QString()), S_OK);
    ASSERT_EQ(frame->subjectTools.size(), 1);
    EXPECT_EQ(frame->subjectTools[0], kp::numerion::subjectToolList());
    ASSERT_TRUE(frame->toolProxy);
    // The frame runs a button's command through the text the proxy names.
    intptr_t value = 0;
    // The proxy returns the address of a heap QString as an integer and the caller becomes its
    // owner, so the unique_ptr takes it over at once. value starts at 0, so an unanswered request
    // gives a null pointer.
    frame->toolProxy->GetParameter(QStringLiteral("ID"), QStringLiteral("ID_MATH_TOOL_EXPRESSIONS_FREEHAND"), &value);
    std::unique_ptr<QString> text(reinterpret_cast<QString*>(value));
    ASSERT_TRUE(text);
    notify(pluginExecute, *text);
    EXPECT_EQ(currentPen(), QStringLiteral("26/0"));
}

TEST_F(MathematicsManager, LanguageChangesPickTheCaptionTable) {
    // The second argument is the language that takes effect. The negative one in the next event
    // leaves 0x0804 standing.
    frame->events.fire(ev::ChangeLanguage, {KpVariant::fromInt(0x0409), KpVariant::fromInt(0x0804)});
    EXPECT_EQ(kp::numerion::MathCaptionLanguage(), 0x0804);
    frame->events.fire(ev::ChangeLanguage, {KpVariant::fromInt(0x0804), KpVariant::fromInt(-3)}); // ignored
    EXPECT_EQ(kp::numerion::MathCaptionLanguage(), 0x0804);
    frame->events.fire(ev::ChangeLanguage, {KpVariant::fromInt(0x0804), KpVariant::fromInt(0x0409)});
    EXPECT_EQ(kp::numerion::MathCaptionLanguage(), 0x0409);
    // No language has a table of its own but English: every one reads it.
    EXPECT_EQ(kp::numerion::MathCaption(39728, 0x0804), QStringLiteral("Circle"));
}

TEST_F(MathematicsManager, SwitchEventRunsOnTheGivenPresentation) {
    auto other = TestPresentation::create();
    // The cast to the interface comes before the conversion to an integer. The receiver can only
    // turn the number back into an IKpPresentation pointer, and the address of the whole object
    // might differ from that of its interface part.
    auto* raw = static_cast<IKpPresentation*>(other.get());
    frame->events.fire(ev::SwitchPluginModule,
                       {KpVariant::fromInt(pluginExecute),
                        KpVariant(QStringLiteral("MathematicsPlugIn.ID_MATH_TOOL_EXPRESSIONS_FREEHAND")),
                        KpVariant::fromI8(static_cast<int64_t>(reinterpret_cast<intptr_t>(raw)))});
    // Only the presentation named in the event changes its pen; the active one stays on "1/0".
    EXPECT_EQ(other->modules->pens[0].module, 26u);
    EXPECT_EQ(currentPen(), QStringLiteral("1/0"));
    // Null presentation: the active one.
    frame->events.fire(ev::SwitchPluginModule,
                       {KpVariant::fromInt(pluginExecute),
                        KpVariant(QStringLiteral("MathematicsPlugIn.ID_MATH_TOOL_EXPRESSIONS_FREEHAND")),
                        KpVariant::fromI8(0)});
    EXPECT_EQ(currentPen(), QStringLiteral("26/0"));
}

TEST_F(MathematicsManager, EventsWithMissingOrWrongArgumentsDoNothing) {
    // In order: no arguments, a code without its text, the two in swapped order, and a code other
    // than the known ones with a valid text. Each list is sent with both events, and none has the
    // third argument that the switch event carries.
    const QList<QList<KpVariant>> cases = {
        {},
        {KpVariant::fromInt(pluginExecute)},
        {KpVariant(QStringLiteral("MathematicsPlugIn.ID_MATH_TOOL_EXPRESSIONS_FREEHAND")), KpVariant::fromInt(1)},
        {KpVariant::fromInt(7), KpVariant(QStringLiteral("MathematicsPlugIn.ID_MATH_TOOL_EXPRESSIONS_FREEHAND"))},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(frame->events.fire(ev::PluginNotify, args), S_OK);
        EXPECT_EQ(frame->events.fire(ev::SwitchPluginModule, args), S_OK);
    }
    EXPECT_EQ(currentPen(), QStringLiteral("1/0"));
}

TEST_F(MathematicsManager, InstrumentsArePostedToTheFrameWindowAndSwitchNothing) {
    // The window procedure appends to this list by reference, so the list is declared before the
    // window and the window is destroyed first.
    QList<QPair<UINT, WPARAM>> received;
    HWND window = kp::win::CreateMessageWindow(QStringLiteral("KpMathTestFrame"), QString(),
                                               [&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
                                                   received.append({msg, w});
                                                   return 0;
                                               });
    ASSERT_TRUE(window);
    frame->window = reinterpret_cast<intptr_t>(window);
    // One instrument goes through RunCommand and the other through the event, so both routes must
    // end in a posted message.
    EXPECT_EQ(manager->RunCommand(QStringLiteral("MathematicsPlugIn.ID_TOOL_PROTRACTOR"), nullptr), S_OK);
    notify(pluginExecute, QStringLiteral("MathematicsPlugIn.ID_TOOL_RULER"));
    // Posted messages arrive only while events are processed. The loop stops once both are in, and
    // after 20 rounds at the latest, so a lost message fails the comparison below instead of
    // hanging the test.
    for (int i = 0; i < 20 && received.size() < 2; ++i) QCoreApplication::processEvents();
    kp::win::DestroyWindow(window);
    // 0x0111 is WM_COMMAND, whose WPARAM carries the command number. The order of the posts is
    // kept: protractor first, then ruler.
    const QList<QPair<UINT, WPARAM>> expected = {{0x0111u, 37937u}, {0x0111u, 37939u}};
    EXPECT_EQ(received, expected);
    EXPECT_EQ(currentPen(), QStringLiteral("1/0"));
    // No frame window: refused with a log line, nothing posted.
    frame->window = 0;
    EXPECT_EQ(manager->RunCommand(QStringLiteral("MathematicsPlugIn.ID_TOOL_COMPASS"), nullptr), E_FAIL);
}

TEST(MathematicsManagerBadInput, NoApplicationNoFrameNoPresentation) {
    auto manager = CKpMathematicsManager::create();
    // Before the connection the plug-in knows no commands.
    EXPECT_EQ(manager->RunCommand(QStringLiteral("MathematicsPlugIn.ID_TOOL_RULER"), nullptr), S_FALSE);
    EXPECT_EQ(manager->OnConnection(nullptr), S_OK);
    EXPECT_EQ(manager->RunCommand(QStringLiteral("MathematicsPlugIn.ID_TOOL_RULER"), nullptr), E_FAIL);
    EXPECT_EQ(manager->frameCookie(), kp::numerion::kNotConnected);
    auto app = kptest::FakeApplication::create(); // no frame, no presentation
    // This connects again without disconnecting first, now with an application that has neither
    // frame nor presentation. The commands still fail with E_FAIL.
    EXPECT_EQ(manager->OnConnection(app.get()), S_OK);
    EXPECT_EQ(manager->RunCommand(QStringLiteral("MathematicsPlugIn.ID_TOOL_RULER"), nullptr), E_FAIL);
    EXPECT_EQ(manager->RunCommand(QStringLiteral("MathematicsPlugIn.ID_MATH_TOOL_EXPRESSIONS_FREEHAND"), nullptr),
              E_FAIL);
    // These handlers are called directly, without a frame to fire them. Nothing is compared here;
    // the point is that they return although there is no presentation to switch.
    manager->OnPluginNotify(pluginExecute, QStringLiteral("MathematicsPlugIn.ID_MATH_2D_CIRCLE"));
    manager->OnSwitchPluginModule(pluginExecute, QStringLiteral("MathematicsPlugIn.ID_MATH_2D_CIRCLE"), nullptr);
    EXPECT_EQ(manager->OnDisConnection(), S_OK);
    EXPECT_EQ(manager->OnDisConnection(), S_OK);
}

} // namespace
