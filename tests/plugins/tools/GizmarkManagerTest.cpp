// The tools plug-in's object between a recording frame, application,
// presentations and tools: which command makes which tool, what a second
// command does, the aid presentation, language changes, notes and the
// presentation sink.
#include "tests/plugins/tools/ToolFakes.h"

#include "platform/win/KpScreenInfo.h"
#include "tests/support/KpTestApp.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <QWidget>

using namespace kp::gizmark;
using tooltest::Frame;
using tooltest::Presentation;

namespace {

namespace ev = kp::mainframe_events;

// Joins the manager to fakes of the frame, the application and the presentations. Tests fire frame
// events or call the manager directly, then compare the calls the factory's tools logged. The
// manager is declared after the fakes it uses, so it is destroyed before them.
class GizmarkManager : public ::testing::Test {
protected:
    void SetUp() override {
        // The tools own widgets, which Qt allows only once a QApplication exists, so this comes
        // first.
        kptest::ensureWidgetApp();
        screens.setScreens({{QRect(0, 0, 1920, 1080), true}, {QRect(1920, 0, 1280, 1024), false}});
        kp::win::setScreenInfo(&screens);
        // The recording makers must be in place before a test sends its first command, or real
        // tools would be made.
        factory.install();
        presentation->root = 77;
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        application->keepsPresentation = true;
        application->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(presentation.get()));
        // Only the aid presentation's root has a rectangle here; other windows give an empty one.
        // The lambda refers to this fixture, so TearDown has to replace it before the fixture is
        // gone.
        windowRectLookup() = [this](LONG window) { return window == aidRoot ? QRect(1920, 0, 1280, 1024) : QRect(); };
        ASSERT_EQ(manager->OnConnection(application.get()), S_OK);
    }
    void TearDown() override {
        // Disconnects while the fakes still exist. Some tests have already disconnected by then,
        // so a second call must do no harm.
        manager->OnDisConnection();
        // The screen information is a member of the fixture and was handed over by pointer, so the
        // pointer is withdrawn before the member dies.
        kp::win::setScreenInfo(nullptr);
        windowRectLookup() = [](LONG) { return QRect(); };
    }
    // Returns the calls logged since the last take() and empties the log, so each check sees only
    // its own step.
    QStringList take() {
        QStringList l = factory.log;
        factory.log.clear();
        return l;
    }
    // Called just by tests that need a second presentation. Without it the frame has no aid
    // presentation, and aid commands make nothing.
    void addAid() {
        aid->root = aidRoot;
        frame->aid = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(aid.get()));
    }

    kp::win::FixedScreenInfo screens;
    tooltest::RecordingFactory factory;
    kp::ComPtr<Frame> frame = Frame::create();
    kp::ComPtr<Presentation> presentation = Presentation::create();
    kp::ComPtr<Presentation> aid = Presentation::create();
    kp::ComPtr<kptest::FakeApplication> application = kptest::FakeApplication::create();
    kp::ComPtr<CKpGizmarkManager> manager = CKpGizmarkManager::create();
    const LONG aidRoot = 99;
};

} // namespace

TEST_F(GizmarkManager, ConnectingFollowsTheFrameAndThePresentation) {
    EXPECT_NE(manager->frameCookie(), kSinkNotConnected);
    EXPECT_NE(manager->presentationCookie(), kSinkNotConnected);
    EXPECT_EQ(frame->events.sinkCount(), 1);
    EXPECT_EQ(presentation->sinks(), 1);
    // A second connection makes no second subscription.
    EXPECT_EQ(manager->OnConnection(application.get()), S_OK);
    EXPECT_EQ(frame->events.sinkCount(), 1);
    EXPECT_EQ(presentation->sinks(), 1);
    // The starting texts show what each getter writes: the GUID is replaced, while the name comes
    // back unchanged although the call returns S_OK.
    QString guid = QStringLiteral("untouched"), name = QStringLiteral("as set");
    EXPECT_EQ(manager->get_GUID(&guid), S_OK);
    EXPECT_EQ(guid, QStringLiteral("{586F436A-E914-435C-A9F3-04CE2CA0EFF0}"));
    EXPECT_EQ(manager->get_GUID(nullptr), E_POINTER);
    EXPECT_EQ(manager->get_Name(&name), S_OK);
    EXPECT_EQ(name, QStringLiteral("as set"));
    EXPECT_EQ(manager->OnDisConnection(), S_OK);
    EXPECT_EQ(manager->frameCookie(), kSinkNotConnected);
    EXPECT_EQ(manager->presentationCookie(), kSinkNotConnected);
    EXPECT_EQ(frame->events.sinkCount(), 0);
    EXPECT_EQ(presentation->sinks(), 0);
    // The disconnection also clears the application shared by the whole module, which the tools
    // reach through moduleApplication().
    EXPECT_EQ(moduleApplication(), nullptr);
}

TEST_F(GizmarkManager, ANewToolIsPlacedOnThePrimaryScreenAndASecondCommandOnlyShowsItAgain) {
    // Set after the connection, so the 1031 in the log shows that the language is read when the
    // command arrives.
    frame->language = 1031;
    frame->notify(pluginExecute, QStringLiteral("ID_TOOL_RULER"));
    // The order matters as much as the calls: range and language reach the tool before CreateTool,
    // and it is shown last. The 77 is the root window of the current presentation.
    EXPECT_EQ(take(), (QStringList{"ID_TOOL_RULER: SetResetRange(0, 0, 1920, 1080)", "ID_TOOL_RULER: SetLocaleID(1031)",
                                   "ID_TOOL_RULER: CreateTool(77, 5)", "ID_TOOL_RULER: ShowTool(1)"}));
    frame->notify(pluginExecute, QStringLiteral("ID_TOOL_RULER"));
    // The existing tool gets no new range and no second CreateTool. It receives the current
    // language, has its state set back to 0 and is shown again.
    EXPECT_EQ(take(), (QStringList{"ID_TOOL_RULER: SetLocaleID(1031)", "ID_TOOL_RULER: put_ToolsState(0)",
                                   "ID_TOOL_RULER: ShowTool(1)"}));
    ASSERT_EQ(manager->tools().size(), 1);
    EXPECT_EQ(manager->tools().at(0).command, QStringLiteral("ID_TOOL_RULER"));
    EXPECT_EQ(factory.made, 1);
}

TEST_F(GizmarkManager, EveryNoteIsANewTool) {
    // Other tools are kept one per command, but this command makes a new tool each time it
    // arrives.
    for (int i = 0; i < 3; ++i) frame->notify(pluginExecute, QStringLiteral("ID_TOOL_WRITINGPANEL"));
    EXPECT_EQ(factory.made, 3);
    ASSERT_EQ(manager->tools().size(), 3);
    for (const ToolRecord& r : manager->tools()) EXPECT_EQ(r.command, QStringLiteral("ID_TOOL_WRITINGPANEL"));
    ASSERT_EQ(manager->notes().size(), 3);
    // latestNote() must be the last entry of the list, the note made most recently.
    EXPECT_EQ(latestNote().get(), manager->notes().at(2).get());
    for (const kp::ComPtr<tooltest::Tool>& note : factory.tools) ASSERT_TRUE(note->toolWindow()->isVisible());
    // The project closes: every note with a window is closed; one closed before is skipped.
    factory.tools.at(1)->CloseNote();
    take();
    frame->fire(ev::ProjectChanged, {KpVariant::fromInt(1)});
    EXPECT_TRUE(take().isEmpty()) << "only code 0 closes the notes";
    frame->fire(ev::ProjectChanged, {KpVariant::fromInt(0)});
    EXPECT_EQ(take().size(), 3);
    for (const kp::ComPtr<tooltest::Tool>& note : factory.tools) EXPECT_EQ(note->toolWindow(), nullptr);
    // Closing takes a note's window away but not its entry, so an entry in this list doesn't mean
    // an open note.
    EXPECT_EQ(manager->notes().size(), 3) << "the entries stay";
    frame->notify(pluginExecute, QStringLiteral("ID_TOOL_WRITINGPANEL"));
    // A closed note isn't used again for the next command: three were made before, and this is the
    // fourth.
    EXPECT_EQ(factory.made, 4);
}

TEST_F(GizmarkManager, TheDisconnectionLetsEveryToolAndItsWindowsGo) {
    frame->notify(pluginExecute, QStringLiteral("ID_TOOL_RULER"));
    for (int i = 0; i < 2; ++i) frame->notify(pluginExecute, QStringLiteral("ID_TOOL_WRITINGPANEL"));
    ASSERT_EQ(manager->tools().size(), 3);
    // A QPointer becomes null when its widget is deleted, so the windows can be checked after
    // their tools are gone. A plain pointer would dangle.
    QList<QPointer<QWidget>> windows;
    for (const kp::ComPtr<tooltest::Tool>& tool : factory.tools) windows << tool->toolWindow();
    factory.tools.clear(); // the manager's references are the last ones
    EXPECT_EQ(manager->OnDisConnection(), S_OK);
    EXPECT_TRUE(manager->tools().isEmpty());
    EXPECT_TRUE(manager->notes().isEmpty());
    EXPECT_EQ(latestNote().get(), nullptr);
    for (const QPointer<QWidget>& w : windows) EXPECT_TRUE(w.isNull()) << "a tool's window outlived its tool";
}

TEST_F(GizmarkManager, TextsOtherThanTheExactCommandsAreIgnored) {
    // The right text with the wrong code must do nothing. The lines below keep the right code and
    // vary the text instead, by case, by a prefix and by an empty one.
    frame->notify(pluginUpdateUI, QStringLiteral("ID_TOOL_RULER"));
    frame->notify(pluginExecute, QStringLiteral("id_tool_ruler"));
    frame->notify(pluginExecute, QStringLiteral("MathematicsPlugIn.ID_TOOL_RULER"));
    frame->notify(pluginExecute, QStringLiteral("ID_TOOL_SUBTITLE")); // a class of the plug-in no command makes
    frame->notify(pluginExecute, QString());
    frame->fire(ev::PluginNotify, {});                            // no arguments at all
    frame->fire(ev::PluginNotify, {KpVariant::fromInt(1), KpVariant::fromInt(5)}); // a number for the text
    frame->switchModule(0, QStringLiteral("ID_TOOL_CURTAIN"));   // not an aid tool
    frame->switchModule(0, QStringLiteral("ID_TOOL_RULER"));     // no aid presentation
    // A maker that ran and was then dropped would still have raised this count, so nothing was
    // even tried.
    EXPECT_EQ(factory.made, 0);
    EXPECT_TRUE(manager->tools().isEmpty());
    EXPECT_TRUE(manager->aidTools().isEmpty());
}

TEST_F(GizmarkManager, WithoutPresentationFrameOrMakerNothingIsRecorded) {
    // The presentation is fetched from the application when the command arrives, so removing it
    // after the connection is enough to stop the tool.
    application->current.reset();
    frame->notify(pluginExecute, QStringLiteral("ID_TOOL_RULER"));
    EXPECT_EQ(factory.made, 0);
    application->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(presentation.get()));
    // A tool that cannot be made: no record.
    toolFactory().insert(QStringLiteral("ID_TOOL_VIEWER"), [] { return kp::ComPtr<IKpTools>(); });
    // Two different failures: the viewer's maker runs and returns null, while the curtain has no
    // maker at all. Neither may leave a record behind.
    toolFactory().remove(QStringLiteral("ID_TOOL_CURTAIN"));
    frame->notify(pluginExecute, QStringLiteral("ID_TOOL_VIEWER"));
    frame->notify(pluginExecute, QStringLiteral("ID_TOOL_CURTAIN"));
    EXPECT_TRUE(manager->tools().isEmpty());
    // Starts as true, so the false expected below must have been written by the call. The
    // subtitle's check works the same way, as the ruler's answer has just set the value to true.
    VARIANT_BOOL answers = VARIANT_TRUE;
    EXPECT_EQ(manager->AnswersCommand(QStringLiteral("ID_TOOL_CURTAIN"), &answers), S_OK);
    EXPECT_EQ(answers, VARIANT_FALSE);
    EXPECT_EQ(manager->AnswersCommand(QStringLiteral("ID_TOOL_RULER"), &answers), S_OK);
    EXPECT_EQ(answers, VARIANT_TRUE);
    EXPECT_EQ(manager->AnswersCommand(QStringLiteral("ID_TOOL_SUBTITLE"), &answers), S_OK);
    EXPECT_EQ(answers, VARIANT_FALSE);
    // A presentation without a root window still gets its tool (root 0).
    presentation->root = 0;
    frame->notify(pluginExecute, QStringLiteral("ID_TOOL_RULER"));
    EXPECT_TRUE(take().contains("ID_TOOL_RULER: CreateTool(0, 5)"));
}

TEST_F(GizmarkManager, EventsBeforeTheConnectionAndAfterItAreIgnored) {
    // This manager has no application or frame. Its handlers are called directly, because no event
    // could reach it, and each must return without doing anything.
    kp::ComPtr<CKpGizmarkManager> loose = CKpGizmarkManager::create();
    loose->OnPluginNotify(pluginExecute, QStringLiteral("ID_TOOL_RULER"));
    loose->OnSwitchPluginModule(pluginUpdateUI, QStringLiteral("ID_TOOL_RULER"));
    loose->OnShowAidTools(1, QString());
    loose->OnChangeLanguage(1033, 1031);
    loose->OnProjectChanged(0);
    loose->OnChangeActivePresentation(QStringLiteral("After"));
    EXPECT_EQ(loose->presentationCookie(), kSinkNotConnected);
    // Connecting to null reports success but leaves the manager unconnected, so the command after
    // it is ignored too.
    EXPECT_EQ(loose->OnConnection(nullptr), S_OK);
    loose->OnPluginNotify(pluginExecute, QStringLiteral("ID_TOOL_RULER"));
    EXPECT_EQ(factory.made, 0);
    manager->OnDisConnection();
    // After the disconnection both ways in are tried: the handler itself, and the frame, which no
    // longer has a sink to tell.
    manager->OnPluginNotify(pluginExecute, QStringLiteral("ID_TOOL_RULER"));
    frame->notify(pluginExecute, QStringLiteral("ID_TOOL_RULER"));
    EXPECT_EQ(factory.made, 0);
}

TEST_F(GizmarkManager, AidToolsLieOverTheAidWindowAndAreTheirOwn) {
    addAid();
    frame->notify(pluginExecute, QStringLiteral("ID_TOOL_RULER"));
    take();
    frame->switchModule(0, QStringLiteral("ID_TOOL_RULER"));
    // The range is the aid window's rectangle, looked up by its root 99, and not the primary
    // screen's. The aid root also goes to CreateTool.
    EXPECT_EQ(take(), (QStringList{"ID_TOOL_RULER: SetResetRange(1920, 0, 1280, 1024)", "ID_TOOL_RULER: SetLocaleID(1033)",
                                   "ID_TOOL_RULER: CreateTool(99, 5)", "ID_TOOL_RULER: ShowTool(1)"}));
    // The same command already had a ruler on the main presentation. The two lists are kept apart,
    // so that ruler isn't used for the aid window.
    EXPECT_EQ(factory.made, 2) << "a ruler on each presentation";
    // Two refusals: the protractor with code 1 instead of 0, then the viewer, which isn't an aid
    // tool. With code 0 the protractor is made further down.
    frame->switchModule(1, QStringLiteral("ID_TOOL_PROTRACTOR"));
    frame->switchModule(0, QStringLiteral("ID_TOOL_VIEWER"));
    EXPECT_EQ(factory.made, 2);
    frame->switchModule(0, QStringLiteral("ID_TOOL_PROTRACTOR"));
    frame->switchModule(0, QStringLiteral("ID_TOOL_SPOTLIGHT"));
    ASSERT_EQ(manager->aidTools().size(), 3);
    ASSERT_EQ(manager->tools().size(), 1);
    // The user closes the aid protractor with its Exit: showing all aid tools leaves it hidden.
    tooltest::Tool* ruler = factory.tools.at(1).get();
    // Entry 0 of the factory's list is the main presentation's ruler, so the aid tools begin at 1.
    // The list keeps them alive while these plain pointers are used.
    tooltest::Tool* protractor = factory.tools.at(2).get();
    tooltest::Tool* spotlight = factory.tools.at(3).get();
    protractor->exit();
    // With no tool named, the event applies to the aid tools together; 0 hides them and 1 shows
    // them.
    frame->fire(ev::ShowAidTools, {KpVariant::fromInt(0), KpVariant(QString())});
    EXPECT_FALSE(ruler->toolWindow()->isVisible());
    EXPECT_FALSE(spotlight->toolWindow()->isVisible());
    frame->fire(ev::ShowAidTools, {KpVariant::fromInt(1), KpVariant(QString())});
    EXPECT_TRUE(ruler->toolWindow()->isVisible());
    EXPECT_TRUE(spotlight->toolWindow()->isVisible());
    EXPECT_FALSE(protractor->toolWindow()->isVisible());
    // A name limits the event to that one tool, so the ruler stays visible.
    frame->fire(ev::ShowAidTools, {KpVariant::fromInt(0), KpVariant(QStringLiteral("ID_TOOL_SPOTLIGHT"))});
    EXPECT_FALSE(spotlight->toolWindow()->isVisible());
    EXPECT_TRUE(ruler->toolWindow()->isVisible());
    // No curtain was made for the aid window, so naming it changes nothing.
    frame->fire(ev::ShowAidTools, {KpVariant::fromInt(0), KpVariant(QStringLiteral("ID_TOOL_CURTAIN"))});
    EXPECT_TRUE(ruler->toolWindow()->isVisible());
}

TEST_F(GizmarkManager, ALanguageChangeKeepsTheViewersState) {
    frame->notify(pluginExecute, QStringLiteral("ID_TOOL_VIEWER"));
    frame->notify(pluginExecute, QStringLiteral("ID_TOOL_SCREENCAPTURER"));
    frame->notify(pluginExecute, QStringLiteral("ID_TOOL_RULER"));
    // One tool is hidden and one visible, so that both states have to survive the change.
    factory.tools.at(0)->put_ToolsState(ToolsState_Hide); // the viewer hidden
    take();
    frame->language = 1031;
    frame->fire(ev::ChangeLanguage, {KpVariant::fromInt(1033), KpVariant::fromInt(1031)});
    // The state is read before the new language is set and put back after it. The hidden viewer
    // goes through state 1 and ShowTool(0), the visible capturer through state 0 and ShowTool(1).
    // The ruler is open as well but gets no call.
    EXPECT_EQ(take(), (QStringList{"ID_TOOL_VIEWER: get_ToolsState", "ID_TOOL_VIEWER: SetLocaleID(1031)",
                                   "ID_TOOL_VIEWER: put_ToolsState(1)", "ID_TOOL_VIEWER: ShowTool(0)",
                                   "ID_TOOL_SCREENCAPTURER: get_ToolsState", "ID_TOOL_SCREENCAPTURER: SetLocaleID(1031)",
                                   "ID_TOOL_SCREENCAPTURER: put_ToolsState(0)", "ID_TOOL_SCREENCAPTURER: ShowTool(1)"}));
    EXPECT_FALSE(factory.tools.at(0)->toolWindow()->isVisible());
    EXPECT_TRUE(factory.tools.at(1)->toolWindow()->isVisible());
    EXPECT_EQ(toolLanguage(), 1031);
    // The tool language outlives the manager, so it is put back for the tests that run later.
    setToolLanguage(kEnglish);
}

TEST_F(GizmarkManager, ThePresentationSinkFollowsTheActivePresentation) {
    // Only "Before" and "After" count. Any other text leaves the subscription as it is, whether
    // connected, as here, or not, as further down.
    frame->fire(ev::ChangeActivePresentation, {KpVariant(QStringLiteral("x"))});
    EXPECT_EQ(presentation->sinks(), 1);
    const DWORD cookie = manager->presentationCookie();
    frame->fire(ev::ChangeActivePresentation, {KpVariant(QStringLiteral("Before"))});
    // "Before" drops the subscription while the old presentation is still the current one, so no
    // sink stays behind on it.
    EXPECT_EQ(presentation->sinks(), 0);
    EXPECT_EQ(manager->presentationCookie(), kSinkNotConnected);
    frame->fire(ev::ChangeActivePresentation, {KpVariant(QStringLiteral("x"))});
    EXPECT_EQ(manager->presentationCookie(), kSinkNotConnected);
    kp::ComPtr<Presentation> next = Presentation::create();
    // The application has to hold the new presentation before "After" is fired, because the
    // manager takes the one it finds there.
    application->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(next.get()));
    frame->fire(ev::ChangeActivePresentation, {KpVariant(QStringLiteral("After"))});
    EXPECT_EQ(next->sinks(), 1);
    EXPECT_EQ(presentation->sinks(), 0);
    // "After" twice: the connection stays single.
    frame->fire(ev::ChangeActivePresentation, {KpVariant(QStringLiteral("After"))});
    EXPECT_EQ(next->sinks(), 1);
    EXPECT_NE(manager->presentationCookie(), kSinkNotConnected);
    (void)cookie;
    // The presentation's events change nothing.
    next->events.fire(kp::presentation_events::SlideChanged, {KpVariant(QStringLiteral("AfterSlideChange")), KpVariant()});
    EXPECT_EQ(factory.made, 0);
}
