// The main-frame object: creation by name through the built Shellward.so,
// frame creation over a test frame window, its events, pen routing and the
// command, pane and request operations.
#include "FrameTestKit.h"

#include "frame/KpCommandNames.h"
#include "frame/KpMainFrame.h"
#include "frame/commands/FrameUIState.h"
#include "frame/commands/MainFrameCommandHost.h"
#include "frame/commands/PluginRouting.h"
#include "frame/KpPane.h"
#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "helpers/KpHelperSystem.h"
#include "platform/com/KpDispatch.h"
#include "platform/win/KpModuleLoader.h"
#include "support/KpFakeApplication.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using kptest::RecordingCanvas;
using kptest::TestFrameWindow;

namespace {

// A dispatch sink that records the events it gets ("dispid:arg,arg").
class EventSink : public kp::ComObject<EventSink, kp::DispatchImpl<EventSink, _IMainFrameWindowEvents>,
                                       kp::Via<IDispatch, _IMainFrameWindowEvents>> {
public:
    // Stays empty because Invoke below takes each event itself and looks nothing up.
    static const kp::DispatchTable<EventSink>& dispatchTable() {
        static const kp::DispatchTable<EventSink> t;
        return t;
    }
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) override {
        QStringList args;
        // Arguments arrive last one first in rgvarg, so counting down from cArgs logs them in the
        // order they were written. A null params counts as no arguments.
        for (UINT i = params ? params->cArgs : 0; i > 0; --i) {
            const KpVariant& v = params->rgvarg[i - 1];
            QString text;
            KpVariant converted;
            // A value that cannot become text is still logged with its type number and an empty
            // text. The type numbers seen in the tests are 22 for an int, 20 for a 64-bit integer
            // and 8 for a string.
            if (SUCCEEDED(v.changeType(VT_BSTR, &converted))) text = converted.bstr();
            args << QStringLiteral("%1=%2").arg(v.vt()).arg(text);
        }
        (*log) << QStringLiteral("%1:%2:%3").arg(tag).arg(id).arg(args.join(u','));
        // Called after the event is logged, so a callback that disconnects the sink does not lose
        // its own entry.
        if (onEvent) onEvent(id, params);
        return S_OK;
    }
    QString tag;
    // Has to be set before the first event, since Invoke writes through it without a check. The
    // list belongs to the test.
    QStringList* log = nullptr;
    // Optional; lets a test act in the middle of an event, for instance to disconnect or to write
    // an answer.
    std::function<void(DISPID, DISPPARAMS*)> onEvent;
};

// A recording sink advised to the object's events, tagged "s".
kp::ComPtr<EventSink> adviseRecorder(CKpMainFrame* frame, QStringList* log) {
    auto sink = EventSink::create();
    sink->tag = QStringLiteral("s");
    sink->log = log;
    // The cookie is not handed out, so this connection cannot be ended by the caller; tests that
    // disconnect a sink call Advise themselves.
    DWORD cookie = 0;
    frame->events.Advise(static_cast<IDispatch*>(sink.get()), &cookie);
    return sink;
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        kp::frame::setProgramFolder(m_root.path() + QStringLiteral("/program"));
        kp::frame::setFrameWindowFactory([this](kp::frame::FrameWindowKind kind) {
            auto w = std::make_unique<TestFrameWindow>(kind);
            // Copied when the window is made, so m_failCreate has to be set before the frame is
            // created.
            w->failCreate = m_failCreate;
            m_madeKinds << (kind == kp::frame::FrameWindowKind::YoungPupil ? u"young"_qs : u"standard"_qs);
            // A borrowed pointer: the window itself is handed to the caller of the factory, so
            // m_window is good only as long as that owner keeps it.
            m_window = w.get();
            return w;
        });
        m_app = kptest::FakeApplication::create();
    }
    void TearDown() override {
        // The factory captures this fixture, so it must be gone before the fixture is destroyed.
        kp::frame::setFrameWindowFactory(nullptr);
        kp::frame::setProgramFolder({});
    }

    kp::ComPtr<CKpMainFrame> makeFrame() {
        // The application is bound here, before any creation call, as the tests of frame creation
        // need it.
        kp::ComPtr<CKpMainFrame> f = CKpMainFrame::create();
        if (f) f->put_Application(m_app.get());
        return f;
    }
    // Writes the Configure.xml of a mode's edition.
    void writeConfiguration(int mode, const QByteArray& xml) {
        // The builder is asked for the path, so the file lands exactly where that mode's edition
        // looks for it. A failed ASSERT ends only this helper and marks the test as failed.
        CUIBuilder* b = CUIBuilder::CreateForMode(mode);
        ASSERT_NE(b, nullptr);
        QFile f(b->configurePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
    }

    // Declared first and therefore constructed first: the process state is reset before anything
    // else of the fixture exists. Members go in reverse order, so the temporary folder outlives
    // the application.
    kptest::FreshFrameState m_fresh; // no builder of an earlier case's data root
    kptest::TempRoot m_root;
    kp::ComPtr<kptest::FakeApplication> m_app;
    TestFrameWindow* m_window = nullptr;
    bool m_failCreate = false;
    QStringList m_madeKinds;
};

TEST_F(MainFrameTest, CreationByNameGivesTheMainFrameOnlyForTheExactName) {
    // The name must match in full and in case: a changed letter, a version suffix, the bare module
    // name, another class or another module's prefix must all fail.
    const struct {
        const char16_t* name;
        bool created;
    } cases[] = {{u"Shellward.MainFrame", true}, {u"shellward.MainFrame", false}, {u"Shellward.mainframe", false},
                 {u"Shellward.MainFrame.1", false}, {u"Shellward", false}, {u"Shellward.KpPane", false},
                 {u"Dockrel.MainFrame", false}};
    for (const auto& c : cases) {
        IKpMainFrame* frame = nullptr;
        const HRESULT hr = KpHelperSystem::CreateObjectFromModule(QStringLiteral("Shellward.dll"),
                                                                  QString::fromUtf16(c.name), &frame);
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        // Success needs both a good result and a pointer, so a call that reports success but hands
        // out nothing counts as not created.
        EXPECT_EQ(SUCCEEDED(hr) && frame != nullptr, c.created) << std::hex << hr;
        if (frame) {
            IKpApplication* none = nullptr;
            EXPECT_EQ(frame->get_Application(&none), S_FALSE) << "no application yet";
            kp::ComPtr<IKpMessageMgr> router;
            EXPECT_EQ(frame->QueryInterface(kp::iidOf<IKpMessageMgr>(), router.putVoid()), S_OK);
            kp::ComPtr<IConnectionPointContainer> points;
            EXPECT_EQ(frame->QueryInterface(kp::iidOf<IConnectionPointContainer>(), points.putVoid()), S_OK);
            // The creation call gave a counted reference in a raw pointer, so it is given back by
            // hand.
            frame->Release();
        }
    }
}

TEST_F(MainFrameTest, TheApplicationIsBoundOnce) {
    kp::ComPtr<CKpMainFrame> f = CKpMainFrame::create();
    ASSERT_TRUE(f);
    EXPECT_NE(f->pluginManager(), nullptr) << "Dockrel.so beside the program";
    auto other = kptest::FakeApplication::create();
    // The first application stays for good. A second one is answered with S_FALSE, which still
    // counts as success for SUCCEEDED, so callers must compare the value.
    EXPECT_EQ(f->put_Application(m_app.get()), S_OK);
    EXPECT_EQ(f->put_Application(other.get()), S_FALSE);
    IKpApplication* got = nullptr;
    ASSERT_EQ(f->get_Application(&got), S_OK);
    // Cast to the same interface first, because with several base classes the address of the
    // object and of its interface may differ.
    EXPECT_EQ(got, static_cast<IKpApplication*>(m_app.get()));
    got->Release();
}

TEST_F(MainFrameTest, CreateMainFrameBuildsTheWindowOfTheModeOnce) {
    // Modes 5 and 8 make the young-pupil window, 1 and 0 the standard one. Only mode 0 has edition
    // 0, and it comes last, so the state left at 1 by the earlier cases must really be set back.
    const struct {
        int mode;
        const char16_t* window;
        int edition;
    } cases[] = {{5, u"young", 1}, {1, u"standard", 1}, {8, u"young", 1}, {0, u"standard", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Written before the creation call, which reads it; the next test shows that unusable
        // hidden commands make the creation fail.
        writeConfiguration(c.mode, "<Configuration><ParametersInfo HideCommand=\"NULL\"/></Configuration>");
        kp::ComPtr<CKpMainFrame> f = makeFrame();
        QStringList events;
        auto sink = EventSink::create();
        sink->tag = u"s"_qs;
        sink->log = &events;
        DWORD cookie = 0;
        // Connected before the window is created, because the two events checked below are fired
        // during CreateMainFrame.
        ASSERT_EQ(f->events.Advise(static_cast<IDispatch*>(sink.get()), &cookie), S_OK);
        m_madeKinds.clear();
        ASSERT_EQ(f->CreateMainFrame(static_cast<FrameMode>(c.mode)), S_OK);
        EXPECT_EQ(m_madeKinds, QStringList{QString::fromUtf16(c.window)});
        EXPECT_EQ(kp::frame::state().editionKind, c.edition);
        intptr_t handle = 0;
        EXPECT_EQ(f->get_FrameWindow(&handle), S_OK);
        EXPECT_EQ(handle, 0x5000);
        // An ASSERT, since at(0) and at(1) below would stop the program on a shorter list.
        ASSERT_GE(events.size(), 2);
        const QString lang = QString::number(kp::frame::languageManager().GetLangID());
        // The place marker stands twice and one arg call fills both, so the same language id is
        // expected as the first and the second argument of event 3.
        EXPECT_EQ(events.at(0), QStringLiteral("s:3:22=%1,22=%1").arg(lang)) << "ChangeLanguage(current, current)";
        EXPECT_EQ(events.at(1), u"s:31:22=0,22=0"_qs) << "FirstCreateNewChild(0, 0)";
        ASSERT_NE(kp::frame::state().builder->currentUser(), nullptr);
        EXPECT_EQ(kp::frame::state().builder->currentUser()->GetName(), u"Default"_qs);

        m_madeKinds.clear();
        // Refused for the same mode and for another one, and before the factory is asked: no new
        // window kind is noted and the old handle stays.
        EXPECT_EQ(f->CreateMainFrame(static_cast<FrameMode>(c.mode)), E_FAIL) << "a frame exists";
        EXPECT_EQ(f->CreateMainFrame(modeMultiSubjects), E_FAIL);
        EXPECT_TRUE(m_madeKinds.isEmpty());
        EXPECT_EQ(f->get_FrameWindow(&handle), S_OK);
        EXPECT_EQ(handle, 0x5000) << "nothing changed";
        f->events.Unadvise(cookie);
        // Also needed for the next round of the loop, since a second frame cannot be created while
        // one exists in the process.
        f.reset(); // the object's own window goes with it
        EXPECT_EQ(kp::frame::state().frameWindow, nullptr);
    }
}

TEST_F(MainFrameTest, FailedCreationLeavesNoWindowAndMayBeRetried) {
    // The young-pupil product without usable hidden commands cannot start.
    writeConfiguration(8, "<Configuration><ParametersInfo HideCommand=\"ID_NOT_A_COMMAND\"/></Configuration>");
    kp::ComPtr<CKpMainFrame> f = makeFrame();
    EXPECT_EQ(f->CreateMainFrame(modeTottSparkDesk), E_FAIL);
    EXPECT_EQ(kp::frame::state().frameWindow, nullptr);
    // Starts at 1 so that the 0 below proves the call wrote the answer.
    intptr_t handle = 1;
    f->get_FrameWindow(&handle);
    EXPECT_EQ(handle, 0);

    // The configuration is usable from here on, so this failure comes from the window alone.
    m_failCreate = true;
    writeConfiguration(8, "<Configuration><ParametersInfo HideCommand=\"NULL\"/></Configuration>");
    EXPECT_EQ(f->CreateMainFrame(modeTottSparkDesk), E_FAIL) << "the window could not be made";
    EXPECT_EQ(kp::frame::state().frameWindow, nullptr);
    // The retry uses the same frame object, so neither failed attempt may leave it half created.
    m_failCreate = false;
    EXPECT_EQ(f->CreateMainFrame(modeTottSparkDesk), S_OK);

    // The object f still holds its frame, so a second object must fail too: the limit is one frame
    // per process and not one per object.
    kp::frame::setFrameWindowFactory(nullptr);
    kp::ComPtr<CKpMainFrame> g = makeFrame();
    EXPECT_EQ(g->CreateMainFrame(modeTottSparkDesk), E_FAIL) << "a frame already exists in the process";
}

TEST_F(MainFrameTest, CreateFrameChoosesTheWindowByModeName) {
    // The names are sensitive to case: "modeLummBoard" gives the young-pupil window, while the
    // same name in small letters falls back to the standard one.
    const struct {
        const char16_t* name;
        const char16_t* window;
    } cases[] = {{u"modePreschoolEducation", u"standard"}, {u"modeLummBoard", u"young"}, {u"modelummboard", u"standard"}};
    for (const auto& c : cases) {
        // Twice over the same young-pupil edition: the files the first start
        // writes must not keep the second from starting.
        kp::ComPtr<CKpMainFrame> f = makeFrame();
        m_madeKinds.clear();
        EXPECT_EQ(f->CreateFrame(QString::fromUtf16(c.name), u"Edition/Named"_qs), S_OK) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(m_madeKinds, QStringList{QString::fromUtf16(c.window)});
        // Releases the frame of this round; otherwise the next CreateFrame would be refused
        // because a frame exists.
        f.reset();
    }
    kp::ComPtr<CKpMainFrame> f = makeFrame();
    // A folder that climbs out with ".." is refused.
    EXPECT_EQ(f->CreateFrame(u"modeLummBoard"_qs, u"../../elsewhere"_qs), E_FAIL);
}

TEST_F(MainFrameTest, SinksGetEventsInConnectionOrderAndMayLeaveDuringOne) {
    kp::ComPtr<CKpMainFrame> f = makeFrame();
    EXPECT_EQ(f->Fire_PluginNotify(pluginExecute, u"x"_qs), S_OK) << "no sink: 0";
    QStringList log;
    auto a = EventSink::create();
    auto b = EventSink::create();
    auto c = EventSink::create();
    a->tag = u"a"_qs, b->tag = u"b"_qs, c->tag = u"c"_qs;
    a->log = b->log = c->log = &log;
    // Each sink needs its own cookie. The callback of b captures cb by reference, and Advise has
    // filled it before the first event is fired.
    DWORD ca = 0, cb = 0, cc = 0;
    f->events.Advise(static_cast<IDispatch*>(a.get()), &ca);
    f->events.Advise(static_cast<IDispatch*>(b.get()), &cb);
    f->events.Advise(static_cast<IDispatch*>(c.get()), &cc);
    // b leaves during its own call; c must still get the event.
    b->onEvent = [&](DISPID, DISPPARAMS*) { f->events.Unadvise(cb); };
    // The first event reaches a, b and c in the order they connected; the second only a and c. An
    // entry such as "b:4:22=1,8=..." reads as tag, event number 4, then type and value of each
    // argument, with 1 for pluginExecute and 0 for pluginUpdateUI.
    f->Fire_PluginNotify(pluginExecute, u"MathematicsPlugIn.ID_TOOL_RULER"_qs);
    f->Fire_PluginNotify(pluginUpdateUI, QString());
    EXPECT_EQ(log, (QStringList{u"a:4:22=1,8=MathematicsPlugIn.ID_TOOL_RULER"_qs,
                                u"b:4:22=1,8=MathematicsPlugIn.ID_TOOL_RULER"_qs,
                                u"c:4:22=1,8=MathematicsPlugIn.ID_TOOL_RULER"_qs, u"a:4:22=0,8="_qs, u"c:4:22=0,8="_qs}));
}

TEST_F(MainFrameTest, ASinkAnswersThroughTheAddress) {
    kp::ComPtr<CKpMainFrame> f = makeFrame();
    QStringList log;
    auto s = EventSink::create();
    s->tag = u"s"_qs;
    s->log = &log;
    // The first argument is an address carried as a 64-bit integer. Other events are left alone,
    // because their arguments are no addresses to write to.
    s->onEvent = [](DISPID id, DISPPARAMS* p) {
        if (id != kp::mainframe_events::OnDualBoardSlideRange) return;
        // Arguments travel reversed: the address is the last one.
        *reinterpret_cast<int32_t*>(static_cast<intptr_t>(p->rgvarg[p->cArgs - 1].i8())) = 0;
    };
    DWORD cookie = 0;
    f->events.Advise(static_cast<IDispatch*>(s.get()), &cookie);
    // Starts at 1 so the 0 can come only from the sink. The address of this local is good because
    // the sink is called before Fire_OnDualBoardSlideRange returns.
    int32_t answer = 1;
    f->Fire_OnDualBoardSlideRange(&answer, 1, 7);
    EXPECT_EQ(answer, 0);
}

// A standard frame in mode 0 that already has its window and two canvases side by side. The left
// one was added first, so it is also the current document that receives messages other than pen
// strokes.
class PenRoutingTest : public MainFrameTest {
protected:
    void SetUp() override {
        // Runs first, since it installs the program folder and the window factory that the steps
        // below rely on.
        MainFrameTest::SetUp();
        writeConfiguration(0, "<Configuration><ParametersInfo HideCommand=\"NULL\"/></Configuration>");
        m_frame = makeFrame();
        // The factory sets m_window during this call, so the canvases can be added only
        // afterwards.
        ASSERT_EQ(m_frame->CreateMainFrame(modeMultiSubjects), S_OK);
        // The canvases cover x from 100 to 499 and from 600 to 999, with a gap between them and
        // the same height.
        m_left = m_window->addCanvas(QRect(100, 50, 400, 300), 0x71);
        m_right = m_window->addCanvas(QRect(600, 50, 400, 300), 0x72);
    }
    kp::ComPtr<CKpMainFrame> m_frame;
    // Both pointers are borrowed from the window's canvas list and end with the window.
    RecordingCanvas* m_left = nullptr;
    RecordingCanvas* m_right = nullptr;
};

TEST_F(PenRoutingTest, PenStrokesGoToTheCanvasUnderTheDownInClientCoordinates) {
    // The text is pen;x;y with an optional fourth part, which is passed on unchanged. Pen 0 goes
    // down at (150, 80) on the left canvas, whose corner is (100, 50), so it arrives as (50, 30).
    m_frame->MessageRouting(1326, u"0;150;80;512"_qs);
    // A second pen on the other canvas is followed on its own: (700, 60) less the corner (600, 50)
    // gives (100, 10).
    m_frame->MessageRouting(1326, u"1;700;60"_qs);
    m_frame->MessageRouting(1328, u"0;900;90;512"_qs); // moves off its canvas: still the one it went down on
    m_frame->MessageRouting(1328, u"1;710;70"_qs);
    m_frame->MessageRouting(1329, u"0;910;95;0"_qs);
    m_frame->MessageRouting(1328, u"0;911;96"_qs); // after the up: nothing
    // The move to x = 900 is over the right canvas, yet it goes to the left one as 900 - 100 =
    // 800, outside its rectangle. The move after the up appears in neither list.
    EXPECT_EQ(m_left->received, (QStringList{u"1326:0;50;30;512"_qs, u"1328:0;800;40;512"_qs, u"1329:0;810;45;0"_qs}));
    EXPECT_EQ(m_right->received, (QStringList{u"1326:1;100;10"_qs, u"1328:1;110;20"_qs}));
    EXPECT_FALSE(m_frame->penSlotHeld(0));
    intptr_t w = 0;
    // Pen 1 never went up, so its slot still holds the window of the right canvas.
    EXPECT_TRUE(m_frame->penSlotHeld(1, &w));
    EXPECT_EQ(w, 0x72);
}

TEST_F(PenRoutingTest, DownsOffCanvasSecondDownsAndBadPensRouteNothing) {
    m_frame->MessageRouting(1326, u"0;10;10"_qs); // no canvas there
    EXPECT_FALSE(m_frame->penSlotHeld(0));
    // A move without a down before it has no slot to follow, even though a canvas lies under the
    // point.
    m_frame->MessageRouting(1328, u"0;150;80"_qs);
    m_frame->MessageRouting(1326, u"2;150;80"_qs);
    m_frame->MessageRouting(1326, u"2;160;90"_qs); // a second down without an up clears the slot
    EXPECT_FALSE(m_frame->penSlotHeld(2));
    // The slot of pen 2 was cleared, so this move is dropped until the pen goes down anew.
    m_frame->MessageRouting(1328, u"2;170;90"_qs);
    // Pen numbers run from 0 to 9, so 10 and -1 are refused, as are text, a number too large for
    // an int and the coordinate "1e3", which is no whole number. The points lie over the left
    // canvas, so only the bad text can stop them.
    for (const char16_t* bad : {u"10;150;80", u"-1;150;80", u"x;150;80", u"", u"99999999999;150;80", u"3;1e3;80"})
        m_frame->MessageRouting(1326, QString::fromUtf16(bad));
    for (int pen = 0; pen < 10; ++pen) EXPECT_EQ(m_frame->penSlotHeld(pen), false) << pen;
    // Of everything sent so far only the first down of pen 2 was delivered; the second down
    // cleared the slot without being passed on.
    EXPECT_EQ(m_left->received, QStringList{u"1326:2;50;30"_qs});
    // With this set, a pen that goes down over a canvas takes no slot.
    m_frame->handwritingTool = 1;
    m_frame->MessageRouting(1326, u"4;150;80"_qs);
    EXPECT_FALSE(m_frame->penSlotHeld(4));
}

TEST_F(PenRoutingTest, OtherMessagesGoToTheCurrentDocumentAndPenStateToTheAidPanels) {
    // These messages keep their parameter as it is: nothing is converted to client coordinates.
    // Only 1424 is also passed to the frame window.
    m_frame->MessageRouting(1425, u"7;1"_qs);
    m_frame->MessageRouting(1424, u"2"_qs);
    EXPECT_EQ(m_left->received, (QStringList{u"1425:7;1"_qs, u"1424:2"_qs}));
    EXPECT_EQ(m_window->forwardedPenStates, QStringList{u"2"_qs});
}

TEST_F(PenRoutingTest, CommandsByName) {
    // The flag chooses the way: false sends the command at once, true posts it. Both carry message
    // 0x0111, which is WM_COMMAND, with the command id in wParam.
    EXPECT_EQ(m_frame->ExecuteCommand(u"ID_SYSTEM_SETUP"_qs, VARIANT_FALSE), S_OK);
    EXPECT_EQ(m_frame->ExecuteCommand(u"ID_SYSTEM_SETUP"_qs, VARIANT_TRUE), S_OK);
    EXPECT_EQ(m_frame->ExecuteCommand(u"ID_NO_SUCH"_qs, VARIANT_TRUE), E_FAIL);
    // Two messages after three calls show that the unknown name sent nothing.
    ASSERT_EQ(m_window->messages.size(), 2u);
    EXPECT_EQ(m_window->messages[0].message, 0x0111u);
    EXPECT_EQ(m_window->messages[0].wParam, 35307u);
    EXPECT_FALSE(m_window->messages[0].posted);
    EXPECT_TRUE(m_window->messages[1].posted);

    EXPECT_EQ(m_frame->EnableCommand(u"ID_SYSTEM_SETUP"_qs, VARIANT_FALSE), S_OK);
    // The state is asked of the builder, where EnableCommand keeps it under the command's id.
    EXPECT_FALSE(kp::frame::state().builder->GetEnable(35307));
    EXPECT_EQ(m_frame->EnableCommand(u"ID_SYSTEM_SETUP"_qs, VARIANT_TRUE), S_OK);
    EXPECT_TRUE(kp::frame::state().builder->GetEnable(35307));
    EXPECT_EQ(m_frame->EnableCommand(u"nothing"_qs, VARIANT_TRUE), E_FAIL);

    QString text;
    EXPECT_EQ(m_frame->GetCommandString(u"ID_SYSTEM_SETUP"_qs, &text), S_OK);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(m_frame->GetCommandString(u"ID_NOPE"_qs, &text), E_FAIL);

    // Names are separated by semicolons, and an unknown one is passed over without stopping the
    // others. 13027 is the id of IDR_LANG_MANAGER.
    m_frame->ShowUserCommands(u"ID_SYSTEM_SETUP;IDR_LANG_MANAGER;unknown"_qs, VARIANT_FALSE);
    EXPECT_TRUE(kp::frame::state().builder->IsCommandHidden(13027));
    m_frame->ShowUserCommands(u"IDR_LANG_MANAGER"_qs, VARIANT_TRUE);
    EXPECT_FALSE(kp::frame::state().builder->IsCommandHidden(13027));

    // This request ends as a command message with id 12320, so it can be checked in the window's
    // message list.
    EXPECT_EQ(m_frame->Require(u"TWINPANE.UIPANELSETPARAM"_qs), S_OK);
    EXPECT_EQ(m_window->messages.back().wParam, 12320u);
    EXPECT_EQ(m_frame->Require(u"disableui"_qs), S_OK) << "no young-pupil mode: nothing";
}

TEST_F(PenRoutingTest, PaneObjectsFindTheirPaneByNameOnEveryCall) {
    // Title, enable value and hidden flag, in the order of the struct.
    m_window->panes.insert(u"Notes"_qs, {u"My notes"_qs, 3, false});
    IKpPane* none = nullptr;
    EXPECT_EQ(m_frame->FindPane(u"Missing"_qs, &none), E_FAIL);
    EXPECT_EQ(m_frame->FindPane(QString(), &none), E_FAIL);
    IKpPane* raw = nullptr;
    ASSERT_EQ(m_frame->FindPane(u"Notes"_qs, &raw), S_OK);
    kp::ComPtr<IKpPane> pane;
    // FindPane has already counted a reference for the caller, so attach takes it over without
    // adding another.
    pane.attach(raw);
    QString title;
    EXPECT_EQ(pane->get_Title(&title), S_OK);
    EXPECT_EQ(title, u"My notes"_qs);
    // The pane object has to take over the new name itself, or the put_Title and get_Title after
    // it would look for "Notes" and fail.
    EXPECT_EQ(pane->put_Name(u"Jottings"_qs), S_OK);
    EXPECT_EQ(pane->put_Title(u"Renamed"_qs), S_OK);
    EXPECT_EQ(pane->get_Title(&title), S_OK);
    EXPECT_EQ(title, u"Renamed"_qs);
    // The low 16 bits of 0x10000 are 0, and the pane reads 2 afterwards, not the 3 it started
    // with.
    EXPECT_EQ(m_frame->EnablePane(u"Jottings"_qs, 0x10000), S_OK);
    int16_t state = 0;
    EXPECT_EQ(pane->get_Enable(&state), S_OK);
    EXPECT_EQ(state, 2) << "only the low 16 bits count";

    // The pane object outlives its pane. Calls that need the pane now fail, while the name and the
    // application still answer, since those do not depend on the pane.
    EXPECT_EQ(m_frame->DestroyPane(u"Jottings"_qs), S_OK);
    VARIANT_BOOL flag = 0;
    EXPECT_EQ(pane->get_Title(&title), E_FAIL);
    EXPECT_EQ(pane->get_Hide(&flag), E_FAIL);
    EXPECT_EQ(pane->HidePane(), E_FAIL);
    EXPECT_EQ(pane->put_Title(u"x"_qs), E_FAIL);
    QString name;
    EXPECT_EQ(pane->get_Name(&name), S_OK);
    EXPECT_EQ(name, u"Jottings"_qs);
    IKpApplication* app = nullptr;
    EXPECT_EQ(pane->get_Application(&app), S_OK);
    if (app) app->Release();

    // A command bar made on its own belongs to no bar of the frame, so reading and setting its
    // position both fail.
    kp::ComPtr<CKpCommandBar> bar = CKpCommandBar::create();
    LONG position = 0;
    EXPECT_EQ(bar->get_Position(&position), E_FAIL);
    EXPECT_EQ(bar->put_Position(2), E_FAIL);
}

TEST(CommandNameTableTest, BadEntriesAreRefusedAndPluginNamesGetIdsFrom43802) {
    // Plug-in command ids are shared by the process, so the start at 43802 holds only after this
    // reset.
    kptest::FreshFrameState fresh; // no plug-in name given an id yet
    kptest::TempRoot root;
    const QString path = root.file(u"Commands.xml"_qs);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only ID_A and IDR_TOP are accepted. 2147483648 is one above the largest 32-bit id, and
    // 4294967396 is 2 to the power of 32 plus 100, which a careless conversion would turn into
    // 100. Negative and partly numeric ids, a repeated name, a repeated id and a name without the
    // ID prefix are refused as well.
    f.write("<Commands><Command id=\"100\" name=\"ID_A\" string=\"a\"/>"
            "<Command id=\"2147483648\" name=\"ID_HUGE\"/><Command id=\"-5\" name=\"ID_NEG\"/>"
            "<Command id=\"4294967396\" name=\"ID_WRAPS_TO_100\"/><Command id=\"12x\" name=\"ID_TEXT\"/>"
            "<Command id=\"101\" name=\"ID_A\"/><Command id=\"100\" name=\"ID_B\"/>"
            "<Command id=\"102\" name=\"NO_PREFIX\"/><Command id=\"2147483647\" name=\"IDR_TOP\"/></Commands>");
    f.close();
    kp::frame::CommandNameTable table;
    EXPECT_EQ(table.load(path), 2);
    int32_t id = 0;
    EXPECT_TRUE(table.GetValue(u"IDR_TOP"_qs, &id));
    EXPECT_EQ(id, INT32_MAX);
    EXPECT_FALSE(table.GetValue(u"ID_WRAPS_TO_100"_qs, &id));

    // Only looks at the next id without using it up, so the first plug-in name asked for still
    // gets 43802.
    const int32_t first = kp::frame::nextPluginCommandId();
    EXPECT_EQ(first, 43802);
    EXPECT_EQ(kp::frame::GetOrAssignCommandId(u"MyPlugin.Button"_qs), 43802);
    EXPECT_EQ(kp::frame::GetOrAssignCommandId(u"MyPlugin.Other"_qs), 43803);
    // A name keeps the id it was first given, even after others were added in between.
    EXPECT_EQ(kp::frame::GetOrAssignCommandId(u"MyPlugin.Button"_qs), 43802);
    EXPECT_EQ(kp::frame::GetCommandNameById(43803), u"MyPlugin.Other"_qs);
    EXPECT_EQ(kp::frame::GetCommandIdByName(u"ID_SYSTEM_SETUP"_qs), 35307);
    EXPECT_EQ(kp::frame::GetCommandIdByName(u"id_system_setup"_qs), -1);
}

TEST(CommandNameTableTest, EveryShippedCommandHasAStringAndAnIcon) {
    // Icons are turned into pixmaps below, which Qt allows only with an application object
    // present.
    kptest::ensureWidgetsApp();
    const kp::frame::CommandNameTable& table = kp::frame::GetCommandNameTable();
    ASSERT_GT(table.count(), 250);
    kp::frame::CommandNameTable reread;
    QFile shipped(kp::frame::commandDataFile());
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    // The space after the word keeps the root element "<Commands" out of the count.
    const int entries = int(shipped.readAll().count("<Command "));
    EXPECT_EQ(reread.load(kp::frame::commandDataFile()), entries) << "no entry of the shipped file is refused";
    for (int32_t id : {35307, 38445, 13027, 35549, 12320}) {
        QString text, tip;
        EXPECT_TRUE(kp::frame::LoadCommandString(&text, &tip, id)) << id;
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(kp::frame::GetCommandNameById(id).isEmpty());
        const QIcon icon = kp::frame::commandIcon(id, 32);
        EXPECT_FALSE(icon.isNull()) << id;
        // An icon can be non-null and still have no picture, so it is also drawn once at the
        // wanted size.
        EXPECT_FALSE(icon.pixmap(32, 32).toImage().isNull());
    }
}

} // namespace

namespace {

// A plug-in's element proxy: answers "ID" and "Caption" as new texts.
class TestProxy : public kp::ComObject<TestProxy, kp::DispatchImpl<TestProxy, IKpUIElmentProxy>,
                                       kp::Via<IDispatch, IKpUIElmentProxy>> {
public:
    // Stays empty because the tests reach the proxy through GetParameter and not by dispatch
    // number.
    static const kp::DispatchTable<TestProxy>& dispatchTable() {
        static const kp::DispatchTable<TestProxy> t;
        return t;
    }
    HRESULT GetParameter(const QString& index, const QString& subindex, intptr_t* value) override {
        // Noted before answering, so questions that end in E_FAIL are recorded too.
        asked << index + u'/' + subindex;
        // The text is a new object whose address travels as an integer. The proxy keeps no pointer
        // to it, so ownership goes with the answer. Without an id or caption set the call fails
        // and *value is left alone.
        if (index == u"ID" && !id.isEmpty()) *value = reinterpret_cast<intptr_t>(new QString(id));
        else if (index == u"Caption" && !caption.isEmpty()) *value = reinterpret_cast<intptr_t>(new QString(caption));
        else return E_FAIL;
        return S_OK;
    }
    QString id, caption;
    QStringList asked;
};

TEST_F(PenRoutingTest, ToolbarButtonsOfPluginsGetIdsAndTheLastProxyIsKept) {
    // The window reports only listed toolbars as present; 13107 is the id of IDR_MAIN_TOOLBAR, as
    // the button texts below show.
    m_window->toolbars << 13107;
    auto first = TestProxy::create();
    first->id = u"Gizmo.Ruler"_qs;
    first->caption = u"Ruler"_qs;
    auto second = TestProxy::create();
    // The same command id but no caption: a missing caption gives a button with an empty one,
    // while a proxy without an id is refused further down.
    second->id = first->id;
    // Read before the first button is added, because adding it uses up this id.
    const int32_t expected = kp::frame::nextPluginCommandId();
    EXPECT_EQ(expected, 43802);
    EXPECT_EQ(m_frame->AddToolbarButton(first.get(), u"IDR_MAIN_TOOLBAR"_qs, QString()), S_OK);
    EXPECT_TRUE(m_frame->holdsProxy(u"Gizmo.Ruler"_qs, first.get()));
    EXPECT_EQ(first->asked, (QStringList{u"ID/"_qs, u"Caption/"_qs})) << "always an empty subindex";
    EXPECT_EQ(m_frame->AddToolbarButton(second.get(), u"IDR_MAIN_TOOLBAR"_qs, QString()), S_OK);
    // Proxies are kept by command name, so the second replaces the first and the count stays at 1.
    EXPECT_TRUE(m_frame->holdsProxy(u"Gizmo.Ruler"_qs, second.get()));
    EXPECT_EQ(m_frame->proxyCount(), 1);
    EXPECT_EQ(kp::frame::GetCommandIdByName(u"Gizmo.Ruler"_qs), expected) << "the same id both times";
    // Two buttons of one name have used a single id.
    EXPECT_EQ(kp::frame::nextPluginCommandId(), expected + 1);
    EXPECT_EQ(m_window->buttons, (QStringList{QStringLiteral("13107:%1:Gizmo.Ruler:Ruler:").arg(expected),
                                             QStringLiteral("13107:%1:Gizmo.Ruler::").arg(expected)}));

    auto third = TestProxy::create();
    third->id = u"Gizmo.Other"_qs;
    EXPECT_EQ(m_frame->AddToolbarButton(third.get(), u"IDR_DESKTOP_MODE_BAR"_qs, QString()), E_FAIL) << "no such toolbar";
    // A button that could not be added must not leave its proxy held by the frame.
    EXPECT_FALSE(m_frame->holdsProxy(u"Gizmo.Other"_qs, third.get()));
    auto nameless = TestProxy::create();
    EXPECT_EQ(m_frame->AddToolbarButton(nameless.get(), u"IDR_MAIN_TOOLBAR"_qs, QString()), E_FAIL);
    EXPECT_EQ(m_frame->AddToolbarButton(nullptr, u"IDR_MAIN_TOOLBAR"_qs, QString()), E_FAIL);
    EXPECT_EQ(m_frame->AddMenuButton(third.get(), u"ID_NOT_A_MENU"_qs), E_FAIL);

    // Drops all kept proxies at once and with them the references to the plug-in's objects.
    m_frame->releaseProxies();
    EXPECT_EQ(m_frame->proxyCount(), 0);
}

TEST_F(PenRoutingTest, CommandStringsAnswerTheirTooltipPart) {
    kp::frame::CommandNameTable& table = kp::frame::GetCommandNameTable();
    // The shared table is replaced after the fixture has created the frame, and the guard puts the
    // shipped commands back when the test ends.
    table.clear();
    kptest::ShippedCommandsBack restore;
    kptest::TempRoot root;
    const QString path = root.file(u"Commands.xml"_qs);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Commands><Command id=\"1\" name=\"ID_ONE\" string=\"Whole\"/>"
            "<Command id=\"2\" name=\"ID_TWO\" string=\"Prompt&#10;Second\"/>"
            "<Command id=\"3\" name=\"ID_THREE\" string=\"Prompt&#10;Second&#10;Third\"/>"
            "<Command id=\"4\" name=\"ID_EMPTY\"/></Commands>");
    f.close();
    ASSERT_EQ(table.load(path), 4);
    // The last part is the answer: the whole text, the second part or the third. A command without
    // a string fails just like an unknown name.
    const struct {
        const char16_t* name;
        HRESULT hr;
        const char16_t* text;
    } cases[] = {{u"ID_ONE", S_OK, u"Whole"}, {u"ID_TWO", S_OK, u"Second"}, {u"ID_THREE", S_OK, u"Third"},
                 {u"ID_EMPTY", E_FAIL, u""}, {u"ID_UNKNOWN", E_FAIL, u""}};
    for (const auto& c : cases) {
        QString text;
        EXPECT_EQ(m_frame->GetCommandString(QString::fromUtf16(c.name), &text), c.hr);
        EXPECT_EQ(text, QString::fromUtf16(c.text));
    }
}

TEST_F(PenRoutingTest, SwitchingUsersTellsThePluginsAndSavesTheLayouts) {
    CUIBuilder* b = kp::frame::state().builder;
    QStringList log;
    auto sink = adviseRecorder(m_frame.get(), &log);
    // Adding a user also makes it the current one, so this single call runs the whole switch:
    // saving the old layout, loading the new one and telling the plug-ins.
    ASSERT_EQ(b->AddUser(new kp::frame::KpConfigUser(u"Cleo"_qs, b->configFolder)), 1);
    EXPECT_EQ(b->currentUser()->GetName(), u"Cleo"_qs);
    EXPECT_EQ(m_frame->userSwitched, 1);
    ASSERT_EQ(log.size(), 1);
    // Only the start is compared, because the 64-bit value in the second argument is not a fixed
    // number.
    EXPECT_TRUE(log.first().startsWith(u"s:2:22=1,20="_qs)) << log.first().toStdString();
    EXPECT_TRUE(m_window->savedStates.contains(b->configFolder + u"Default.Interface.xml"_qs))
        << "the user left behind keeps the layout";
    EXPECT_EQ(m_window->loadedStates.last(), b->configFolder + u"Cleo.Interface.xml"_qs);
    // Switching to the user who is already current succeeds but does nothing, so the event count
    // stays at 1.
    EXPECT_EQ(b->SwitchUser(b->currentUser()), 1);
    EXPECT_EQ(log.size(), 1) << "no event when the user stays";

    // A reset takes the restore user's settings but keeps name and password.
    kp::frame::KpConfigUser* cleo = b->currentUser();
    ASSERT_TRUE(cleo->SetPassword(u"owl"_qs, true));
    cleo->penWidth = 11.f;
    // Two different widths are set, 11 on the user and 2.5 on the restore user, so the value after
    // the reset shows where it came from.
    b->restoreUser()->penWidth = 2.5f;
    EXPECT_EQ(b->ResetUser(cleo), 1);
    EXPECT_EQ(cleo->GetName(), u"Cleo"_qs);
    EXPECT_EQ(cleo->penWidth, 2.5f);
    EXPECT_TRUE(kp::frame::verifyPassword(cleo->passwordHash(), u"owl"_qs));
    // The reset must not bring along the restore user's file name, or saving would write to the
    // wrong file.
    EXPECT_EQ(cleo->configFile(), b->configFolder + u"Cleo.Config.xml"_qs);

    // Writes the configuration file of the current user, which is why a file for Cleo is expected.
    EXPECT_EQ(b->SaveOnClose(), 1);
    EXPECT_TRUE(QFile::exists(b->configFolder + u"Cleo.Config.xml"_qs));
}

} // namespace

namespace {

TEST_F(PenRoutingTest, DocumentEventsReachTheFrame) {
    namespace pe = kp::presentation_events;
    auto main = kptest::EventingDocument::create();
    auto second = kptest::EventingDocument::create();
    // Slot 0 is the main document and slot 1 the second; there is no slot 2. The sink count of 1
    // shows that the refused call did not connect to the main document again.
    ASSERT_EQ(m_frame->advisePresentationEvents(0, main.get()), S_OK);
    ASSERT_EQ(m_frame->advisePresentationEvents(1, second.get()), S_OK);
    EXPECT_EQ(m_frame->advisePresentationEvents(2, main.get()), E_FAIL);
    EXPECT_EQ(main->events.sinkCount(), 1);
    const QString data = kp::frame::state().builder->dataFolder;

    // Writing on gives command 220 with value 0 and writing off gives 220 with value 1, so the
    // value is the reverse of the flag.
    main->events.fire(pe::ChangeWritingState, {KpVariant(true)});
    main->events.fire(pe::ChangeWritingState, {KpVariant(false)});
    main->events.fire(pe::ShowRootWnd, {KpVariant(int32_t(-1))});
    main->events.fire(pe::PresentationQuit, {KpVariant(u"AfterPresentationOpen"_qs), KpVariant(u"/home/t/Lesson.tev"_qs)});
    // A file in the AutoSave folder under the data folder is not reported as opened. The next
    // event spells that path in capitals, so the comparison must ignore case.
    main->events.fire(pe::PresentationQuit, {KpVariant(u"AfterPresentationOpen"_qs), KpVariant(data + u"AutoSave/x.tev"_qs)});
    main->events.fire(pe::PresentationQuit,
                      {KpVariant(u"AfterPresentationOpen"_qs), KpVariant(data.toUpper() + u"AUTOSAVE/y.tev"_qs)});
    main->events.fire(pe::PresentationQuit, {KpVariant(u"KpRegisterTouchWindow"_qs), KpVariant(QString())});
    // Quit events of the second document are not passed on, but its writing state is, which gives
    // the last "220=0" in the list below.
    second->events.fire(pe::PresentationQuit, {KpVariant(u"AfterPresentationOpen"_qs), KpVariant(u"/home/t/Aid.tev"_qs)});
    second->events.fire(pe::ChangeWritingState, {KpVariant(true)});
    auto slide = kptest::EventingDocument::create();
    // The cast goes through IKpPresentation because the document has more than one base with an
    // IUnknown, and a direct cast would be ambiguous. Of this event with 0 and the next with -1,
    // only one reaches the window.
    main->events.fire(pe::ActivateSlide, {KpVariant(int32_t(0)), KpVariant(static_cast<IUnknown*>(static_cast<IKpPresentation*>(slide.get())))});
    main->events.fire(pe::ActivateSlide, {KpVariant(int32_t(-1)), KpVariant(static_cast<IUnknown*>(static_cast<IKpPresentation*>(slide.get())))});

    EXPECT_EQ(m_window->deviceCommands, (QStringList{u"220=0"_qs, u"220=1"_qs, u"bars=1"_qs, u"249=0"_qs, u"220=0"_qs}));
    EXPECT_EQ(m_window->opened, QStringList{u"/home/t/Lesson.tev"_qs}) << "auto-saved copies and the second sink's quits are not recent files";
    EXPECT_EQ(m_window->activatedSlides.size(), 1);

    // In the desktop state with the desktop option the touch window stays as it is.
    kp::frame::state().builder->orvaneMode = true;
    // Together with the option set above, this makes the touch window event do nothing, so the
    // list stays at five commands.
    m_window->uiState = 35334;
    main->events.fire(pe::PresentationQuit, {KpVariant(u"KpRegisterTouchWindow"_qs), KpVariant(QString())});
    EXPECT_EQ(m_window->deviceCommands.size(), 5);

    // A null document ends the connection of that slot and leaves the other slot alone.
    EXPECT_EQ(m_frame->advisePresentationEvents(0, nullptr), S_OK);
    EXPECT_EQ(main->events.sinkCount(), 0);
    // The second document is still connected here, so the count of 0 below comes from the release
    // of the frame object.
    m_frame.reset();
    EXPECT_EQ(second->events.sinkCount(), 0) << "the object's release leaves the documents";
}

} // namespace

namespace {

TEST_F(PenRoutingTest, RequestTextsMatchWithoutCase) {
    // Whatever the caller's spelling, the window receives the request in its one fixed form, as
    // the list below shows. An unknown request also answers S_OK but is not passed on.
    EXPECT_EQ(m_frame->Require(u"twinpane.shapewndstopleft"_qs), S_OK);
    EXPECT_EQ(m_frame->Require(u"NOPOPUPMENU"_qs), S_OK);
    EXPECT_EQ(m_frame->Require(u"Twinpane.OfficeViewerShow"_qs), S_OK);
    EXPECT_EQ(m_frame->Require(u"Twinpane.Unknown"_qs), S_OK);
    EXPECT_EQ(m_window->requests, (QStringList{u"Twinpane.ShapeWndStopLeft"_qs, u"NoPopupMenu"_qs,
                                              u"Twinpane.OfficeViewerShow"_qs}));
    QStringList log;
    // Connected only to show that nothing is fired: the request succeeds without an event when
    // there is no aid tool window.
    auto sink = adviseRecorder(m_frame.get(), &log);
    EXPECT_EQ(m_frame->Require(u"Twinpane.ShowAidTools"_qs), S_OK);
    EXPECT_TRUE(log.isEmpty()) << "no aid tool window";
}

TEST_F(MainFrameTest, RequestsOfTheStandardFrameAnswerSFalseInTheYoungPupilFrame) {
    writeConfiguration(5, "<Configuration><ParametersInfo HideCommand=\"NULL\"/></Configuration>");
    kp::ComPtr<CKpMainFrame> f = makeFrame();
    ASSERT_EQ(f->CreateMainFrame(modeLummBoard), S_OK);
    // S_FALSE tells the caller that this frame does not serve the request, while DisableUI is
    // accepted. None of the calls here may reach the window as a request.
    EXPECT_EQ(f->Require(u"Twinpane.SlideShowOver"_qs), S_FALSE);
    EXPECT_EQ(f->Require(u"DisableUI"_qs), S_OK);
    EXPECT_EQ(f->SetUIState(u"ID_SYSTEM_SETUP"_qs, QString(), u"TRUE"_qs), E_FAIL);
    EXPECT_EQ(f->SetAidPresentation(nullptr), S_FALSE);
    EXPECT_TRUE(m_window->requests.isEmpty());
}

TEST_F(PenRoutingTest, ResourceTabsOfPluginsAreAddedOnce) {
    auto proxy = TestProxy::create();
    proxy->id = u"Gizmo.Shelf"_qs;
    proxy->caption = u"Shelf"_qs;
    // Any child window other than 0 will do for this frame, since the test window ignores the
    // value.
    EXPECT_EQ(m_frame->AddResourceTab(proxy.get(), 0x99), S_OK);
    const int32_t id = kp::frame::GetCommandIdByName(u"Gizmo.Shelf"_qs);
    EXPECT_EQ(m_window->resourceTabs.value(id), u"Shelf"_qs);
    EXPECT_TRUE(m_frame->holdsProxy(u"Gizmo.Shelf"_qs, proxy.get()));
    auto again = TestProxy::create();
    again->id = proxy->id;
    EXPECT_EQ(m_frame->AddResourceTab(again.get(), 0x99), S_OK) << "a tab of that id exists";
    // The tab already there keeps its first proxy, unlike a toolbar button, where the last proxy
    // replaces the earlier one.
    EXPECT_TRUE(m_frame->holdsProxy(u"Gizmo.Shelf"_qs, proxy.get()));
    EXPECT_EQ(m_frame->AddResourceTab(proxy.get(), 0), E_FAIL) << "no child window";
    // The test window answers -1 for each pane other than the resource pane, and the frame object
    // must turn that into a failure.
    EXPECT_EQ(m_frame->AddSildePaneTab(proxy.get(), 0x99), E_FAIL) << "no slide pane";
    EXPECT_EQ(m_frame->AddPanel(proxy.get(), 0x99), E_FAIL) << "no pane to join";
}

} // namespace

// SetUIState of the standard frame locks the fixed command set and panes
// through the UI builder and the frame window, and unlocks them again.
TEST_F(PenRoutingTest, SetUIStateLocksAndUnlocksCommandsAndPanes) {
    // Indexing inserts a pane with default values, so both panes start with enable at 3.
    m_window->panes[u"ID_TABS_SLIDES"_qs];
    m_window->panes[u"ID_TABS_EFFECTS"_qs];
    CUIBuilder* builder = kp::frame::state().builder;
    ASSERT_NE(builder, nullptr);
    // Locking with no names given works on the fixed set: command 36505 and the slides pane are in
    // it, command 12009 and the effects pane are not.
    EXPECT_EQ(m_frame->SetUIState(QString(), QString(), u"false"_qs), S_OK);
    EXPECT_FALSE(builder->GetEnable(36505));
    EXPECT_TRUE(builder->GetEnable(12009));
    EXPECT_EQ(m_window->panes.value(u"ID_TABS_SLIDES"_qs).enable, 0);
    EXPECT_FALSE(m_window->actions.contains(u"ID_TABS_EFFECTS:Enable"_qs));
    EXPECT_TRUE(kp::frame::frameUIState().transparentSlideLocked);
    // Sent while the commands are locked, so a text that is neither true nor false would be
    // noticed if it unlocked them.
    EXPECT_EQ(m_frame->SetUIState(QString(), QString(), u"maybe"_qs), S_OK);
    EXPECT_FALSE(builder->GetEnable(36505)) << "another state text changes nothing";
    // Unlocks the fixed set again and also enables the pane named here. The capitals show that the
    // state text is accepted in either case.
    EXPECT_EQ(m_frame->SetUIState(QString(), u"ID_TABS_EFFECTS"_qs, u"TRUE"_qs), S_OK);
    EXPECT_TRUE(builder->GetEnable(36505));
    EXPECT_EQ(m_window->panes.value(u"ID_TABS_EFFECTS"_qs).enable, 3);
    EXPECT_FALSE(kp::frame::frameUIState().transparentSlideLocked);
}

// A subject command of the frame's bars reaches every connected plug-in, in
// connection order, through the main-frame object's PluginNotify.
TEST_F(PenRoutingTest, SubjectCommandsReachEveryPlugInInConnectionOrder) {
    QStringList log;
    auto first = adviseRecorder(m_frame.get(), &log);
    auto second = adviseRecorder(m_frame.get(), &log);
    // Both recorders start with the tag "s" and write to one list, so the second needs another tag
    // to make the order visible.
    second->tag = QStringLiteral("t");
    kp::frame::MainFrameCommandHost host(*m_frame, m_window);
    EXPECT_EQ(kp::frame::RoutePluginCommand(39725, host), kp::frame::RouteResult::Sent);
    EXPECT_EQ(kp::frame::RoutePluginCommand(43171, host), kp::frame::RouteResult::Sent);
    // No plug-in command belongs to this id, so the answer is Nothing and no event is logged.
    EXPECT_EQ(kp::frame::RoutePluginCommand(40300, host), kp::frame::RouteResult::Nothing);
    // Each subject command becomes event 4 with the value 1 and the plug-in's command text, the
    // same form as a direct Fire_PluginNotify with pluginExecute.
    const QString arc = u":4:22=1,8=MathematicsPlugIn.ID_MATH_2D_ARC_SECTOR"_qs;
    const QString cloud = u":4:22=1,8=cloudPlugin.cloudDown"_qs;
    EXPECT_EQ(log, (QStringList{u"s"_qs + arc, u"t"_qs + arc, u"s"_qs + cloud, u"t"_qs + cloud}));
}
