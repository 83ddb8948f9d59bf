// The desktop tools plug-in's object between a recording frame, application,
// presentation and tools: which command opens which tool, what a second
// command does, the loupe's refreshes, the commands it answers, and a new
// object after disconnection.
#include "plugins/desktop/KpTrambleManager.h"

#include "interfaces/IKpToolsImpl.h"
#include "platform/win/KpScreenInfo.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpPluginSurroundings.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/Waits.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace kp::tramble;

namespace {

namespace pe = kp::presentation_events;

// A tool that records its calls as "name: call"; the loupe's refreshes too.
class Tool : public kp::ComObject<Tool, kp::IKpToolsImpl<Tool, IKpTools>, kp::Via<IDispatch, IKpTools>, IKpToolsRefresh> {
public:
    static const kp::DispatchTable<Tool>& dispatchTable() {
        static const kp::DispatchTable<Tool> table;
        return table;
    }
    QString name;
    // Points to the fixture's log. The factory sets it before handing the tool out, since each
    // recorded call writes through it.
    QStringList* log = nullptr;
    void note(const QString& call) { log->append(name + QStringLiteral(": ") + call); }
    HRESULT CreateTool(LONG parent, LONG nShow, LONG**) override {
        note(QStringLiteral("CreateTool(%1, %2)").arg(parent).arg(nShow));
        return S_OK;
    }
    HRESULT SetResetRange(LONG x, LONG y, LONG w, LONG h) override {
        note(QStringLiteral("SetResetRange(%1, %2, %3, %4)").arg(x).arg(y).arg(w).arg(h));
        return S_OK;
    }
    HRESULT SetLocaleID(ULONG lcid) override {
        note(QStringLiteral("SetLocaleID(%1)").arg(lcid));
        return S_OK;
    }
    HRESULT put_ToolsState(ToolsStateType s) override {
        note(QStringLiteral("put_ToolsState(%1)").arg(int(s)));
        return S_OK;
    }
    HRESULT RefreshScreen() override {
        note(QStringLiteral("RefreshScreen"));
        return S_OK;
    }
};

// The manager is driven from outside only: the frame and presentation fire events, and the
// recording tools write what reaches them into one shared log. A test therefore checks both which
// calls came and in what order.
class TrambleManager : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        screens.setScreens({{QRect(0, 0, 1920, 1080), true}, {QRect(1920, 0, 1280, 1024), false}});
        kp::win::setScreenInfo(&screens);
        toolFactory().clear();
        // Each command name gets a factory that makes a recording tool, so no real window opens.
        // The name is captured by copy because the factory runs long after the loop variable is
        // gone.
        for (const QString& name : toolCommands())
            toolFactory().insert(name, [this, name]() -> kp::ComPtr<IKpTools> {
                kp::ComPtr<Tool> t = Tool::create();
                t->name = name;
                t->log = &log;
                return kp::ComPtr<IKpTools>(static_cast<IKpTools*>(t.get()));
            });
        // Distinct values that can be recognised in the log: 77 comes back as the parent in
        // CreateTool, and 2052 below as the argument of SetLocaleID.
        presentation->root = 77;
        frame->language = 2052;
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        application->keepsPresentation = true;
        application->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(presentation.get()));
        // Connected last, when the application already has its frame and presentation to offer.
        ASSERT_EQ(manager->OnConnection(application.get()), S_OK);
    }
    void TearDown() override {
        manager->OnDisConnection();
        resetToolFactory();
        kp::win::setScreenInfo(nullptr);
    }
    // Returns the calls so far and empties the log, so that each check sees only what came since
    // the one before.
    QStringList take() {
        QStringList l = log;
        log.clear();
        return l;
    }
    void slideChanged(const QString& type) {
        presentation->events.fire(pe::SlideChanged, {KpVariant(type), KpVariant(QString())});
    }
    // Waits for the log to hold the line (bounded), then answers how long it took.
    qint64 waitFor(const QString& line, int limitMs = 3000) {
        // Returns -1 when the line does not come in time. qWait runs the event loop, without which
        // a pending timer could never fire.
        QElapsedTimer t;
        t.start();
        while (!log.contains(line) && t.elapsed() < limitMs) QTest::qWait(5);
        return log.contains(line) ? t.elapsed() : -1;
    }

    // Declared first and so destroyed last: the manager and its tools go before the log they write
    // to.
    QStringList log;
    kp::win::FixedScreenInfo screens;
    kp::ComPtr<kptest::PluginFrame> frame = kptest::PluginFrame::create();
    kp::ComPtr<kptest::PluginPresentation> presentation = kptest::PluginPresentation::create();
    kp::ComPtr<kptest::FakeApplication> application = kptest::FakeApplication::create();
    kp::ComPtr<CTrambleManager> manager = CTrambleManager::create();
};

} // namespace

TEST_F(TrambleManager, ACommandOpensItsToolOnceAndShowsItAgainAfter) {
    frame->notify(1, kLoupeCommand);
    // The range is the primary screen alone, although a second one is set, and both range and
    // language arrive before the tool is created.
    EXPECT_EQ(take(), (QStringList{u"ID_TOOL_ZOOMIN: SetResetRange(0, 0, 1920, 1080)"_qs, u"ID_TOOL_ZOOMIN: SetLocaleID(2052)"_qs,
                                   u"ID_TOOL_ZOOMIN: CreateTool(77, 5)"_qs}));
    frame->notify(1, kLoupeCommand);
    // The second command makes no new tool; the one already open gets a single state call.
    EXPECT_EQ(take(), QStringList{u"ID_TOOL_ZOOMIN: put_ToolsState(0)"_qs});
    ASSERT_EQ(manager->tools().size(), 1);
    EXPECT_NE(manager->loupe(), nullptr);
    // Each EXPAND is one more window.
    for (int i = 0; i < 3; ++i) frame->notify(1, kExpandCommand);
    // One loupe and three expanded screens: this command, unlike the loupe's, creates a tool each
    // time.
    EXPECT_EQ(manager->tools().size(), 4);
    EXPECT_EQ(take().filter(u"CreateTool"_qs).size(), 3);
}

TEST_F(TrambleManager, OnlyTheWholeNameWithTheExecuteCodeOpensATool) {
    // Lower case, another plug-in's prefix, a trailing space and an empty text must all fail to
    // match. The line after the loop sends a correct name with code 0 in place of 1.
    for (const QString& text : {u"id_tool_zoomin"_qs, u"MathematicsPlugIn.ID_TOOL_RULER"_qs, u"ID_TOOL_ZOOMIN "_qs, QString()})
        frame->notify(1, text);
    frame->notify(0, kClockCommand);
    EXPECT_TRUE(take().isEmpty());
    EXPECT_TRUE(manager->tools().isEmpty());
    // Without a presentation nothing opens either.
    application->current.reset();
    frame->notify(1, kClockCommand);
    EXPECT_TRUE(manager->tools().isEmpty());
}

TEST_F(TrambleManager, TheLoupeIsRefreshedAtOnceOrAfterItsWait) {
    slideChanged(u"SlidePaintOver"_qs); // no loupe yet: nothing
    frame->fire(kp::mainframe_events::ProjectChanged, {KpVariant::fromInt(0)});
    kptest::letTimePass(250); // a refresh that must not come has its chance
    EXPECT_TRUE(take().isEmpty());

    frame->notify(1, kLoupeCommand);
    take();
    slideChanged(u"SlidePaintOver"_qs);
    // The event loop has not run since the event was fired, so the refresh must have been made
    // inside the event call itself.
    EXPECT_EQ(take(), QStringList{u"ID_TOOL_ZOOMIN: RefreshScreen"_qs}); // at once
    slideChanged(u"SlideAdded"_qs);
    EXPECT_TRUE(take().isEmpty());

    // An event that refreshes the loupe only later, with the shortest time that must pass before
    // it does.
    struct Case {
        std::function<void()> fire;
        int waitMs;
    };
    const Case cases[] = {
        {[this] { frame->fire(kp::mainframe_events::ProjectChanged, {KpVariant::fromInt(4)}); }, kRefreshAfterProjectMs},
        {[this] { presentation->events.fire(pe::PresentationQuit, {KpVariant(u"PresentationQuit"_qs), KpVariant(QString())}); },
         kRefreshAfterShowMs},
        {[this] { frame->fire(kp::mainframe_events::ChangeActivePresentation, {KpVariant(u"After"_qs)}); },
         kRefreshAfterPresentationMs},
    };
    for (const Case& c : cases) {
        c.fire();
        // Checked before the event loop runs again, so only a refresh made directly in the event
        // call could be in the log.
        EXPECT_TRUE(log.isEmpty()) << "refreshed before its wait";
        const qint64 took = waitFor(u"ID_TOOL_ZOOMIN: RefreshScreen"_qs);
        // waitFor starts its clock only after the event has been fired, so the measured time can
        // fall a little short of the real wait; 20 ms are allowed for that.
        EXPECT_GE(took, c.waitMs - 20);
        take();
    }
    // Other project states do not refresh.
    frame->fire(kp::mainframe_events::ProjectChanged, {KpVariant::fromInt(2)});
    // Here -1, the answer for a line that never came, is the wanted result.
    EXPECT_EQ(waitFor(u"ID_TOOL_ZOOMIN: RefreshScreen"_qs, 400), -1);
}

TEST_F(TrambleManager, AnswersTheCommandsOfTheToolsItCarries) {
    // SetUp put recording tools in the factory; the question here is about the tools the plug-in
    // really carries.
    resetToolFactory();
    const struct {
        QString name;
        bool answered;
    } cases[] = {{kClockCommand, true},      {kLockScreenCommand, true}, {kLoupeCommand, true},
                 {kDictionaryCommand, true}, {kExpandCommand, true},     {u"ID_TOOL_RULER"_qs, false},
                 {u"expand"_qs, false}};
    for (const auto& c : cases) {
        // Starts as true, so for the names not carried the manager has to write the false itself.
        VARIANT_BOOL answers = VARIANT_TRUE;
        ASSERT_EQ(manager->AnswersCommand(c.name, &answers), S_OK);
        EXPECT_EQ(answers == VARIANT_TRUE, c.answered) << c.name.toStdString();
    }
    EXPECT_EQ(manager->AnswersCommand(kClockCommand, nullptr), E_POINTER);
    // The expanded screen's toolbar button names its command and has its pictures.
    kp::ComPtr<CTrambleExpandProxy> button = CTrambleExpandProxy::create();
    intptr_t value = 0;
    ASSERT_EQ(button->GetParameter(u"ID"_qs, QString(), &value), S_OK);
    // The text is handed over as a heap object that the caller must delete. The picture asked for
    // below is only read through its pointer and not taken over.
    std::unique_ptr<QString> id(reinterpret_cast<QString*>(value));
    EXPECT_EQ(*id, u"EXPAND"_qs);
    ASSERT_EQ(button->GetParameter(u"Image_Small"_qs, QString(), &value), S_OK);
    EXPECT_EQ(reinterpret_cast<const QImage*>(value)->size(), QSize(24, 24));
    QString guid;
    ASSERT_EQ(manager->get_GUID(&guid), S_OK);
    EXPECT_EQ(guid, u"{F43D74CA-44B0-4AE7-8A37-183F93A29713}"_qs);
}

extern "C" int GetPlugin(IKpPlugin** out);

TEST_F(TrambleManager, DisconnectionLetsGoOfTheToolsAndTheNextGetPluginIsNew) {
    IKpPlugin* first = nullptr;
    // GetPlugin hands out a reference that the caller owns, hence the Release calls at the end.
    ASSERT_EQ(GetPlugin(&first), 0);
    ASSERT_EQ(first->OnConnection(application.get()), S_OK);
    frame->notify(1, kClockCommand);
    // The fixture's manager stays connected to the same frame throughout, so the count goes from 2
    // to 1 and not to 0.
    EXPECT_EQ(frame->events.sinkCount(), 2); // the fixture's object and this one
    ASSERT_EQ(first->OnDisConnection(), S_OK);
    EXPECT_EQ(frame->events.sinkCount(), 1);
    IKpPlugin* second = nullptr;
    ASSERT_EQ(GetPlugin(&second), 0);
    // The first object is released only further down, so its address cannot have been used again
    // and the difference proves a new object.
    EXPECT_NE(second, first);
    EXPECT_TRUE(static_cast<CTrambleManager*>(second)->tools().isEmpty());
    first->Release();
    // Events after the disconnection reach nothing.
    frame->notify(1, kClockCommand);
    second->OnDisConnection();
    second->Release();
}
