// The education workspace on a real lesson and offscreen widgets: the
// forwarding table, the manager chosen by the frame's mode, the movie's
// window made from the program folder (a scripted movie records its calls),
// the quit text, the selection areas of the pre-school mode from synthetic
// mouse events, and the support routines (lookups, pictures, call text,
// the wait, conversions).
#include "plugins/effects/education/KpAreaSelect.h"
#include "plugins/effects/education/KpEduEventRouter.h"
#include "plugins/effects/education/KpPluginSupport.h"
#include "plugins/effects/education/KpPreschoolManager.h"
#include "plugins/effects/host/KpHostWindow.h"
#include "plugins/effects/host/KpWorkspacePanel.h"
#include "plugins/effects/shell/KpEffectManager.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"
#include "platform/flash/KpScriptedPanel.h"
#include "platform/win/KpClock.h"
#include "canvas/paint/KpSlideCache.h"
#include "platform/xml/KpXml.h"
#include "tests/plugins/effects/LessonKit.h"
#include "tests/support/KpFakeModules.h"
#include "tests/plugins/effects/FolderFrame.h"
#include "tests/support/KpTestApp.h"
#include "platform/ui/KpWindowRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

using kp::flash::CKpScriptedPanel;

// Adds no method to IKpItemProperties; it gives the box class below an interface type with an id
// of its own.
struct IKpColourBox : IKpItemProperties {};
KP_DECLARE_IID(IKpColourBox, "5B0C7E61-2A49-4F3D-9C8E-64D1A7B2F019")

namespace {

// A box of one colour at its place, for pictures of several items.
class CKpColourBox : public CKpComItemControl<CKpColourBox, IKpColourBox> {
public:
    CKpColourBox() { m_typeName = QStringLiteral("KpColourBox"); }
    QRectF box;
    QColor colour;
    // Gives the same field as GetBoundingBox, once as a rectangle and once as four floats, so the
    // two answers cannot disagree.
    HRESULT GetBoundRect(QRectF* r) override {
        *r = box;
        return S_OK;
    }
    // All four pointers are written without a check, so a caller has to pass four valid ones.
    HRESULT GetBoundingBox(float* x, float* y, float* w, float* h) override {
        *x = float(box.x()), *y = float(box.y()), *w = float(box.width()), *h = float(box.height());
        return S_OK;
    }
    // Paints at the box's own slide coordinates and ignores the four floats. A picture that does
    // not start at the slide's origin therefore needs a painter that is already shifted: for one
    // starting at (10, 20), the box at (10, 20) has to land on pixel (0, 0).
    HRESULT PerformItemPaint(QPainter* painter, float, float, float, float) override {
        painter->fillRect(box, colour);
        return S_OK;
    }
    // The out pointer is nulled before the failure is returned, so a caller that looks at it
    // anyway finds no stale item. Mirror does the same.
    HRESULT Clone(float, float, IKpPrimitiveItem** copy) override {
        *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** copy) override {
        *copy = nullptr;
        return E_NOTIMPL;
    }
    // QRectF::contains counts the edges as inside, so a point exactly on the border is a hit.
    HRESULT HitTest(float x, float y, VARIANT_BOOL* hit) override {
        *hit = box.contains(x, y) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
};

// A manager that keeps every event it is handed.
class RecordingManager : public CKpEduManager {
public:
    using CKpEduManager::CKpEduManager;
    // One entry per event, as name|param|flag, for example "OnEndPlayItemEffect|11;22|1".
    QStringList events;
    int clicks = 0;
    // The event is noted before the base class handles it, so it is in the list whatever the base
    // does, and the base's result is passed on unchanged.
    bool HandleEvent(const QString& name, const QString& param, int32_t flag) override {
        events.append(name + "|" + param + "|" + QString::number(flag));
        return CKpEduManager::HandleEvent(name, param, flag);
    }
    // Counts the click without calling the base class, so no item effect is started by the base
    // and the null item used in the tests is harmless here.
    bool OnItemClick(IKpPrimitiveItem*, void*) override {
        ++clicks;
        return true;
    }
};

// The movie "Main.swf" as a scripted panel for the tests of this file.
struct ScriptedWorkspaceMovie {
    // The host window object is made first and is gone when the constructor ends. The scripted
    // panel is registered after it, so that a registration made by that object cannot replace the
    // scripted one.
    ScriptedWorkspaceMovie() {
        kp::glamorel::CKpEffectHostWindow registersTheRealPanel;
        kp::flash::KpMovieHost::RegisterPanel("Main.swf", [](QWidget* parent) { return new CKpScriptedPanel(parent); });
    }
    // Puts the workspace panel back under the same name, because the registration outlives this
    // object and later tests in the process would otherwise get the scripted panel.
    ~ScriptedWorkspaceMovie() {
        kp::flash::KpMovieHost::RegisterPanel(
            "Main.swf", [](QWidget* parent) { return new kp::glamorel::CKpWorkspacePanel(parent); });
    }
};

// A lesson, frame, canvas widget and workspace wired together for one test. The order of the
// members matters: the movie is registered before anything can open it and, since members are
// destroyed in reverse, it is unregistered last. The workspace goes before the canvas and the
// lesson it works on.
struct Hub {
    ScriptedWorkspaceMovie movie;
    std::unique_ptr<Lesson> lesson;
    kp::ComPtr<kptest::FolderFrame> frame = kptest::FolderFrame::create();
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    std::unique_ptr<QWidget> canvas;
    std::unique_ptr<CKpEduWorkspace> hub;
    QString program;  // the program folder, with Plugin/ and MediaFiles/

    explicit Hub(const char* mode, bool withMovie = true) {
        // Has to come before the canvas is made, since a QWidget cannot exist without a
        // QApplication.
        kptest::ensureWidgetApp();
        lesson = std::make_unique<Lesson>(2);
        // The temp folder lies below the lesson's own root, so each test finds its pictures in a
        // folder of its own lesson.
        frame->temp = lesson->root->path() + "/Temp";
        frame->mode = mode;
        lesson->app->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        lesson->doc->presentation->SetModules(static_cast<IKpModules*>(modules.get()));
        // The presentation knows its canvas by a number. The same 77 is set as a property on the
        // widget and entered in the window registry below; the three have to agree for the number
        // to lead to this widget.
        lesson->doc->presentation->SetCanvasWnd(77);
        canvas = std::make_unique<QWidget>();
        canvas->setProperty("kpCanvasWnd", 77);
        kp::ui::registerWindow(77, canvas.get());
        // The selection tests press at points inside this size, and the transition test expects a
        // slide picture of exactly this size.
        canvas->resize(640, 480);
        program = lesson->root->path() + "/PluginSuite";
        QDir().mkpath(program + "/Plugin");
        // Without the movie the MediaFiles folder is missing too, so a test that adds the file
        // later has to make the folder first.
        if (withMovie) {
            QDir().mkpath(program + "/MediaFiles");
            QFile f(program + "/MediaFiles/Main.swf");
            // The file holds four bytes and nothing to play; what the movie answers and sends
            // comes from the scripted panel registered for its name.
            EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("FWS\x0a", 4) == 4);
        }
        hub = std::make_unique<CKpEduWorkspace>(static_cast<IKpApplication*>(lesson->app.get()));
        // Set after construction but before any call that makes the movie's window, because the
        // path of the movie is worked out from this folder.
        hub->pluginFolder = program + "/Plugin/";
    }
    // The workspace is dropped here, while the canvas, the frame and the lesson are all still
    // alive.
    ~Hub() { hub.reset(); }
    // Null while there is no window, and also when the window is another kind of panel. The window
    // may be made late by the first call, so it is looked up anew each time and not kept.
    CKpScriptedPanel* panel() const {
        return hub->hostWindow() ? qobject_cast<CKpScriptedPanel*>(hub->hostWindow()->window()) : nullptr;
    }
    // A recorded text that cannot be parsed gives an empty name and is not skipped, so the
    // positions match those in the panel's list.
    QStringList callNames() const {
        QStringList out;
        if (CKpScriptedPanel* p = panel())
            for (const QString& c : p->calls) out.append(kp::flash::ParseInvoke(c).value_or(kp::flash::KpInvoke{}).name);
        return out;
    }
    // Keeps the first argument of each onAreaOperation call. A call without arguments gives an
    // empty string, as value(0) does on an empty list, so it looks the same as a call with an
    // empty argument.
    QStringList areaCalls() const {
        QStringList out;
        if (CKpScriptedPanel* p = panel())
            for (const QString& c : p->calls)
                if (auto i = kp::flash::ParseInvoke(c); i && i->name == "onAreaOperation") out.append(i->arguments.value(0));
        return out;
    }
    // The event is sent and not posted, so it has been handled when this returns and a test can
    // check the result at once. On a release the left button is the one that changed but is no
    // longer among those held, as in a real Qt event.
    void mouse(QEvent::Type type, int x, int y) {
        QMouseEvent e(type, QPointF(x, y), canvas->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas.get(), &e);
    }
    // Changes the module of the first pen, which the tests use as the current tool; it can be
    // changed in the middle of a drag.
    void tool(ULONG module) { modules->pens[0].module = module; }
};

} // namespace

TEST(EduWorkspace, ForwardsEachEventUnderItsNameParameterAndCode) {
    Hub h("modeMultiSubjects");
    auto recording = std::make_unique<RecordingManager>(static_cast<IKpApplication*>(h.lesson->app.get()), h.hub.get());
    // The plain pointer is taken before the move. It stays valid while the workspace holds the
    // manager, and no test replaces the manager after that.
    RecordingManager* m = recording.get();
    h.hub->UseManager(std::move(recording));
    h.hub->OnBeforeSlideDelete();
    h.hub->OnPreSlideChange();
    h.hub->OnInitCurrentSlideInteractive();
    h.hub->OnSlideAdded();
    h.hub->OnBeforePresentationSave();
    h.hub->OnAfterPresentationSave();
    h.hub->OnChangeToProvideMode();
    // The number and the folder are joined into one parameter with nothing between them: "3" and
    // "C:\..." become "3C:\...".
    h.hub->OnAncientEdition(3, "C:\\Lessons\\a.tev.Directory\\");
    // The bool travels as the flag, 1 or 0, while the events without one carry -1.
    h.hub->OnEndPlayItemEffect("11;22", true);
    h.hub->OnEndPlayItemEffect("11;22", false);
    h.hub->OnPerviewTarget("0;1");
    h.hub->NotifyManager("AfterSlidePaste", "7", -1);
    EXPECT_EQ(m->events, QStringList({"OnBeforeSlideDelete||-1", "OnPreSlideChange||-1", "OnInitCurrentSlideInteractive||-1",
                                      "OnSlideAdded||-1", "OnBeforePresentationSave||-1", "OnAfterPresentationSave||-1",
                                      "OnChangeToProvideMode||-1", "AncientEdition|3C:\\Lessons\\a.tev.Directory\\|-1",
                                      "OnEndPlayItemEffect|11;22|1", "OnEndPlayItemEffect|11;22|0", "OnPerviewTarget|0;1|-1",
                                      "AfterSlidePaste|7|-1"}));
    // Item clicks only in a show; 1 either way.
    EXPECT_EQ(h.hub->OnItemClick(nullptr, nullptr), 1);
    // The click returned 1 although it was not passed on, so the return value does not tell
    // whether a manager saw it.
    EXPECT_EQ(m->clicks, 0);
    h.hub->presenting = true;
    EXPECT_EQ(h.hub->OnItemClick(nullptr, nullptr), 1);
    EXPECT_EQ(m->clicks, 1);
}

TEST(EduWorkspace, TheFramesModeTextChoosesTheManagerAndIsAskedAgainWhileThereIsNone) {
    struct Case {
        const char* mode;
        bool general, preschool;
    } cases[] = {{"modeMultiSubjects", true, false},
                 {"MODEMULTISUBJECTS", true, false},
                 {"modepreschooleducation", false, true},
                 {"modeSomethingElse", false, false},
                 {"", false, false}};
    // Each mode gets a fresh workspace, so no manager from the case before can influence the
    // choice. The upper-case and lower-case entries show that the mode is compared without regard
    // to case.
    for (const Case& c : cases) {
        Hub h(c.mode);
        // The event is what makes the workspace choose its manager; no movie window is needed for
        // that.
        h.hub->OnPreSlideChange();
        EXPECT_EQ(dynamic_cast<CKpGeneralEduManager*>(h.hub->manager()) != nullptr, c.general) << c.mode;
        EXPECT_EQ(dynamic_cast<CKpPreSchoolEduManager*>(h.hub->manager()) != nullptr, c.preschool) << c.mode;
        EXPECT_EQ(h.hub->pageEffect() != nullptr, c.general) << "page effects only with the interaction manager";
    }
    // An unknown mode leaves the workspace without a manager, and the event is simply not handled.
    // The mode is then changed in the same frame to show that the question is asked again.
    Hub h("other");
    h.hub->OnSlideAdded();
    EXPECT_EQ(h.hub->manager(), nullptr);
    h.frame->mode = "modePreschoolEducation";
    h.hub->OnSlideAdded();
    EXPECT_NE(dynamic_cast<CKpPreSchoolEduManager*>(h.hub->manager()), nullptr) << "tried again on the next event";
    // A frame that does not answer: the mode the plug-in object read.
    Hub quiet("modePreschoolEducation");
    // The frame still holds the pre-school mode but does not answer, so a general manager below
    // can only come from the text given to SetMode.
    quiet.frame->answersMode = false;
    quiet.hub->SetMode("modeMultiSubjects");
    quiet.hub->OnSlideAdded();
    EXPECT_NE(dynamic_cast<CKpGeneralEduManager*>(quiet.hub->manager()), nullptr);
}

TEST(EduWorkspace, ThePluginObjectForwardsAfterSlideChangeOnlyAfterBefore) {
    Hub h("modeMultiSubjects");
    kp::ComPtr<kp::glamorel::CKpEffectManager> plugin = kp::glamorel::CKpEffectManager::create();
    ASSERT_EQ(plugin->OnConnection(static_cast<IKpApplication*>(h.lesson->app.get())), S_OK);
    // The recording manager goes into the plug-in object's own router, not into the workspace of
    // the kit, which takes no part in this test.
    auto recording = std::make_unique<RecordingManager>(static_cast<IKpApplication*>(h.lesson->app.get()), plugin->router());
    RecordingManager* m = recording.get();
    plugin->router()->UseManager(std::move(recording));
    // No slide change was announced before this one, so nothing may reach the manager.
    plugin->OnSlideChanged("AfterSlideChange", {});
    EXPECT_TRUE(m->events.isEmpty());
    plugin->OnSlideChanged("BeforeSlideChange", "5");
    // The odd capitals show that the event name is compared without regard to case. The slide id
    // "5" given with the event before is not handed on: both entries have an empty parameter.
    plugin->OnSlideChanged("aftersLIDEchange", {});
    EXPECT_EQ(m->events, QStringList({"OnPreSlideChange||-1", "OnInitCurrentSlideInteractive||-1"}));
    // Clicks outside a show reach nothing.
    plugin->OnClickSelectionItem(nullptr, nullptr);
    EXPECT_EQ(m->clicks, 0);
    // Disconnects while the application is still alive. The recording manager belongs to the
    // router, so its pointer is not used after this.
    plugin->OnDisConnection();
}

TEST(EduWorkspace, TheMovieComesFromTheProgramFolderBesideThePluginFolder) {
    struct Case {
        const char* plugin;
        const char* movie;
    } cases[] = {{"/opt/PluginSuite/Plugin/", "/opt/PluginSuite/MediaFiles/Main.swf"},
                 {"/opt/PluginSuite/Plugin", "/opt/PluginSuite/MediaFiles/Main.swf"},
                 {"C:\\Programs\\PluginHouse\\Plugin\\", "C:/Programs/PluginHouse/MediaFiles/Main.swf"}};
    // The last folder is replaced by MediaFiles/Main.swf, with or without a separator at its end,
    // and backslashes come out as forward slashes.
    for (const Case& c : cases) EXPECT_EQ(CKpEduWorkspace::MoviePathFor(c.plugin), c.movie) << c.plugin;

    // Without the movie: 0, no window, calls unanswered, and no second try.
    {
        Hub h("modeMultiSubjects", false);
        // A missing movie also gives 0, so this result alone does not say that there is a window;
        // hostWindow() has to be asked.
        EXPECT_EQ(h.hub->CreateWorkspace(), 0);
        EXPECT_EQ(h.hub->hostWindow(), nullptr);
        // The attempt counts as made although it gave no window. That is why adding the file below
        // changes nothing.
        EXPECT_TRUE(h.hub->hostMade());
        EXPECT_TRUE(h.hub->CallWorkspace(kp::flash::FormatInvoke("x", "")).isEmpty());
        QDir().mkpath(h.program + "/MediaFiles");
        QFile f(h.program + "/MediaFiles/Main.swf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        h.hub->CallWorkspace(kp::flash::FormatInvoke("x", ""));
        EXPECT_EQ(h.hub->hostWindow(), nullptr) << "the workspace is not made again";
    }
    // The canvas window unknown: 1, no window.
    {
        Hub h("modeMultiSubjects");
        // With the canvas number 0 the attempt ends with 1 and, unlike the missing movie, does not
        // use up the one try.
        h.lesson->doc->presentation->SetCanvasWnd(0);
        EXPECT_EQ(h.hub->CreateWorkspace(), 1);
        EXPECT_EQ(h.hub->hostWindow(), nullptr);
        // A canvas that comes later: the next call makes the window.
        h.lesson->doc->presentation->SetCanvasWnd(77);
        h.hub->CallWorkspace(kp::flash::FormatInvoke("x", ""));
        EXPECT_NE(h.hub->hostWindow(), nullptr);
    }
    // With it: the window over the canvas, told the mode; the first call makes it.
    Hub h("modeMultiSubjects");
    // No CreateWorkspace is needed before this: sending makes the window, and the mode is told to
    // the movie ahead of the call itself.
    EXPECT_EQ(h.hub->SendToWorkspace(kp::flash::FormatInvoke("first", "")), 1);
    ASSERT_NE(h.panel(), nullptr);
    EXPECT_EQ(h.panel()->calls.first(), kp::flash::FormatInvoke("OnSetEduModel", "modeMultiSubjects"));
    EXPECT_EQ(h.callNames(), QStringList({"OnSetEduModel", "first"}));
    EXPECT_EQ(h.hub->areaSelect(), nullptr) << "the canvas is hooked only in the pre-school mode";
    // The scripted answer is still wrapped: the caller gets "yes", without the string element and
    // without the semicolon at the end.
    h.panel()->answers.insert("ask", "<string>yes;</string>");
    EXPECT_EQ(h.hub->CallWorkspace(kp::flash::FormatInvoke("ask", "")), "yes");

    // The quit text, and the manager's lists emptied.
    h.hub->OnPreSlideChange();
    // One group is put in so that the empty list checked after the quit proves that something was
    // removed. The slide event above makes sure there is a manager to put it in.
    h.hub->manager()->m_hiddenGroups.append(KpHiddenItemGroup{{}, 5});
    // Drops the calls recorded so far, so the comparison below sees nothing but what the quit
    // sends.
    h.panel()->calls.clear();
    h.hub->OnPresentationQuit();
    EXPECT_EQ(h.panel()->calls,
              QStringList({"<invoke name=\"onInteractive\" returntype=\"xml\"><arguments><string><workspace><command "
                           "value=\"OnPresentationQuit\"><action value=\"onPresentationQuit\"/></command></workspace>"
                           "</string></arguments></invoke>"}));
    EXPECT_TRUE(h.hub->manager()->m_hiddenGroups.isEmpty());

    // The movie's reports reach the manager.
    h.panel()->Send("onDeleteInteractive", "<entities/>");
    h.panel()->Send("effectPageEffectBgCreated");
    // The flag is the visible effect of the second report; a panel message arrives through the
    // host window.
    EXPECT_TRUE(h.hub->hostWindow()->backgroundReady.IsSet());
}

TEST(EduWorkspace, SelectionAreasFromTheCanvasGoToTheMovieInThePreschoolMode) {
    Hub h("modePreschoolEducation");
    // The event picks the pre-school manager before the window is made. In this mode the canvas
    // gets its area selection, which the general mode does not have.
    h.hub->OnPreSlideChange();
    ASSERT_EQ(h.hub->CreateWorkspace(), 0);
    ASSERT_NE(h.hub->areaSelect(), nullptr);
    EXPECT_EQ(h.hub->areaSelect()->hooked(), h.canvas.get());
    // The probe sits at (100, 100), so the later press at (105, 104) hits it while the other
    // presses fall on empty canvas.
    auto item = h.lesson->doc->addProbe(100, 100);

    // As the expected calls show, module 6 gives "moduleSelect", 7 gives "moduleDele", and 2
    // starts no area at all.
    h.tool(6);
    h.mouse(QEvent::MouseButtonPress, 10, 20);
    EXPECT_TRUE(h.hub->areaSelect()->collecting());
    // Each move adds a point between the press and the release, which gives 10;20|11;22|15;30 for
    // this drag.
    h.mouse(QEvent::MouseMove, 11, 22);
    h.mouse(QEvent::MouseButtonRelease, 15, 30);
    // A click without moving: the press and the release point.
    h.mouse(QEvent::MouseButtonPress, 3, 4);
    h.mouse(QEvent::MouseButtonRelease, 3, 4);
    // A drag beyond the left and top edges.
    h.mouse(QEvent::MouseButtonPress, 5, 5);
    // Points outside the canvas are kept as they are, negative and not clamped to the edge: -7;-12
    // is what the movie gets.
    h.mouse(QEvent::MouseMove, -7, -12);
    h.mouse(QEvent::MouseButtonRelease, -8, -13);
    // A press on an item, and one with another tool: the empty call, no area.
    h.mouse(QEvent::MouseButtonPress, 105, 104);
    // The press was refused, so the release that follows has no area to finish and adds no call.
    EXPECT_FALSE(h.hub->areaSelect()->collecting());
    h.mouse(QEvent::MouseButtonRelease, 105, 104);
    h.tool(2);
    h.mouse(QEvent::MouseButtonPress, 50, 50);
    h.mouse(QEvent::MouseMove, 60, 60);
    h.mouse(QEvent::MouseButtonRelease, 60, 60);
    // Five gestures give five calls. The two empty strings at the end are the press on the item
    // and the press with the other tool; their moves and releases add nothing.
    EXPECT_EQ(h.areaCalls(), QStringList({"moduleSelect|10;20|11;22|15;30", "moduleSelect|3;4|3;4",
                                          "moduleSelect|5;5|-7;-12|-8;-13", "", ""}));

    // The eraser: the movie's answer is the list of items to delete.
    auto* manager = dynamic_cast<CKpPreSchoolEduManager*>(h.hub->manager());
    ASSERT_NE(manager, nullptr);
    const uint64_t id = Lesson::netId(item.get());
    manager->m_hiddenGroups.append(KpHiddenItemGroup{{item}, Lesson::netId(h.lesson->active())});
    // The answer is a list separated by semicolons. The first piece is not a number and must not
    // keep the id after it from being deleted.
    h.panel()->answers.insert("onAreaOperation", "<string>junk;" + Lesson::id(id) + ";</string>");
    h.tool(7);
    h.mouse(QEvent::MouseButtonPress, 300, 300);
    // With module 6 at the release the gesture counts as a selection, so the same answer from the
    // movie deletes nothing and the item is still shown.
    h.tool(6);  // switched during the drag: the tool at release decides
    h.mouse(QEvent::MouseButtonRelease, 310, 300);
    EXPECT_TRUE(h.lesson->shown().contains(id));
    h.tool(7);
    h.mouse(QEvent::MouseButtonPress, 300, 300);
    h.mouse(QEvent::MouseButtonRelease, 310, 300);
    EXPECT_EQ(h.areaCalls().last(), "moduleDele|300;300|310;300");
    EXPECT_FALSE(h.lesson->shown().contains(id)) << "the eraser's answer went to OnDeleteItems";
    // The deletion went through the command buffer, so one undo brings the item back.
    h.lesson->doc->presentation->commandBuffer()->UndoCommand();
    EXPECT_TRUE(h.lesson->shown().contains(id));

    // The save: the request goes to the movie, whose answer (a command it
    // sends at once) reaches the manager, which keeps the page in the slide.
    const QString page = Lesson::id(Lesson::netId(h.lesson->active()));
    // When onInteractive is called, the panel at once sends this command back. The pages therefore
    // reach the manager while OnBeforePresentationSave is still running, and the tag can be
    // checked right after it.
    h.panel()->cues.insert("onInteractive", {{"onPresentationSave", "<pages><page><pageId value=\"" + page +
                                                                        "\"/><entities/></page></pages>"}});
    h.hub->OnBeforePresentationSave();
    EXPECT_TRUE(Lesson::tag(h.lesson->active()).contains("<pageId value=\"" + page + "\"/>"))
        << Lesson::tag(h.lesson->active()).toStdString();
    h.hub->OnAfterPresentationSave();
    // The canvas rectangle the manager asks for is the canvas widget's.
    EXPECT_EQ(h.hub->CanvasScreenRect().size(), h.canvas->size());
}

TEST(PluginSupport, LookupsAndTheDocumentVersion) {
    Hub h("modeMultiSubjects");
    auto a = h.lesson->doc->addProbe(10, 10);
    auto b = h.lesson->doc->addProbe(40, 40);
    // Gives the second probe the NetID of the first, so that the lookup has two candidates.
    b->put_NetID(Lesson::netId(a.get()));
    kp::ComPtr<IKpPrimitiveItem> found;
    IKpApplication* app = static_cast<IKpApplication*>(h.lesson->app.get());
    EXPECT_EQ(KpHelperSlide::FindItemByNetId(app, Lesson::netId(a.get()), found), 0);
    EXPECT_EQ(found.get(), a.get()) << "the first of two equal NetIDs";
    // The item lookup answers 0 or -1, while the slide lookup below answers true or false; the two
    // must not be tested in the same way.
    EXPECT_EQ(KpHelperSlide::FindItemByNetId(app, 424242, found), -1);
    kp::ComPtr<IKpSlide> slide;
    EXPECT_TRUE(KpHelperSlide::FindSlideByNetId(app, Lesson::netId(h.lesson->slide(1)), slide));
    EXPECT_EQ(KpHelperSlide::GetActiveSlideNetId(app), Lesson::id(Lesson::netId(h.lesson->active())));
    EXPECT_TRUE(KpHelperSlide::SetInteractiveXml(app, "<a/>"));
    // The second text replaces the first and is not added to it.
    EXPECT_TRUE(KpHelperSlide::SetInteractiveXml(app, "<b/>"));
    EXPECT_EQ(Lesson::tag(h.lesson->active()), "<b/>");
    EXPECT_EQ(KpHelperSlide::CanvasWidgetOf(app), h.canvas.get());

    EXPECT_EQ(KpHelperSlide::GetDocumentVersion(app), -1) << "no document root";
    const kp::xml::Document document = kp::xml::Document::fromXml("<Root><DataManager/></Root>");
    // Elements refer to the nodes of the document and are not copies, so the changes made below
    // through root and data are seen by the next version query without setting the root again.
    h.lesson->doc->presentation->SetXmlRoot(document.documentElement());
    kp::xml::Element root = document.documentElement();
    kp::xml::Element data = root.firstChildElement("DataManager");
    data.setAttribute("Tev-Version", "3");
    EXPECT_EQ(KpHelperSlide::GetDocumentVersion(app), 3);
    // The two kinds of missing version differ: DataManager without the attribute gives 0, no
    // DataManager at all gives -1.
    data.removeAttribute("Tev-Version");
    EXPECT_EQ(KpHelperSlide::GetDocumentVersion(app), 0) << "no Tev-Version: the old format";
    root.removeChild(data);
    EXPECT_EQ(KpHelperSlide::GetDocumentVersion(app), -1);
    EXPECT_EQ(KpHelperSlide::GetDocumentVersion(static_cast<IKpApplication*>(nullptr)), -1);
}

TEST(PluginSupport, ItemPicturesUniteTheBoxesAndPaintInListOrder) {
    Hub h("modeMultiSubjects");
    IKpApplication* app = static_cast<IKpApplication*>(h.lesson->app.get());
    // Puts a box on the active slide and returns the typed pointer, because a later step changes
    // the state of the blue box.
    const auto add = [&](QRectF box, QColor colour) {
        kp::ComPtr<CKpColourBox> item = CKpColourBox::create();
        item->box = box;
        item->colour = colour;
        h.lesson->active()->itemList()->AddPrimitiveItem(-1, static_cast<IKpPrimitiveItem*>(item.get()), 1);
        return item;
    };
    auto red = add(QRectF(10, 20, 40, 30), Qt::red);
    auto blue = add(QRectF(30, 40, 50, 20), Qt::blue);
    const uint64_t r = Lesson::netId(static_cast<IKpPrimitiveItem*>(red.get()));
    const uint64_t b = Lesson::netId(static_cast<IKpPrimitiveItem*>(blue.get()));
    std::array<float, 4> rect{};
    QString path;
    // Red covers 10 to 50 across and 20 to 50 down, blue 30 to 80 and 40 to 60. Together that is
    // 10 to 80 and 20 to 60, so the rectangle is (10, 20, 70, 40). The number, here negative,
    // becomes the file name.
    ASSERT_EQ(KpHelperGraphics::CaptureItemsToPng(app, path, rect, {r, b}, int64_t(-3)), S_OK);
    EXPECT_EQ(QRectF(rect[0], rect[1], rect[2], rect[3]), QRectF(10, 20, 70, 40));
    EXPECT_TRUE(path.endsWith("/Temp/-3.png")) << path.toStdString();
    QImage picture(path);
    ASSERT_EQ(picture.size(), QSize(70, 40));
    // Picture pixels are slide points less (10, 20). Pixel (35, 25) is slide point (45, 45),
    // inside both boxes; (5, 5) is (15, 25), red alone; (65, 5) is (75, 25), inside the union but
    // in neither box, so it stays transparent.
    EXPECT_EQ(picture.pixelColor(35, 25), QColor(Qt::blue)) << "the later item over the earlier";
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(65, 5).alpha(), 0);
    // The same boxes with the ids swapped: red is now on top, so the painting order comes from the
    // list and not from the order on the slide.
    ASSERT_EQ(KpHelperGraphics::CaptureItemsToPng(app, path, rect, {b, r}, 9), S_OK);
    EXPECT_EQ(QImage(path).pixelColor(35, 25), QColor(Qt::red));

    // Failures: a short float list, no ids, an id not on the slide, an item in editing.
    float two[2];
    // Two floats cannot hold x, y, width and height. This gives E_FAIL, while the failures below
    // give 1.
    EXPECT_EQ(KpHelperGraphics::CaptureItemsToPng(app, path, two, {r}, 1), E_FAIL);
    EXPECT_EQ(KpHelperGraphics::CaptureItemsToPng(app, path, rect, {}, 1), 1);
    // One unknown id is enough to fail the whole picture; the box that was found is not painted
    // alone.
    EXPECT_EQ(KpHelperGraphics::CaptureItemsToPng(app, path, rect, {r, 999999}, 1), 1);
    blue->put_StateType(StateEdit);
    // The path still holds the file of the last good call, so it is emptied to show that the
    // failed call sets none.
    path.clear();
    EXPECT_EQ(KpHelperGraphics::CaptureItemsToPng(app, path, rect, {r, b}, 11), 1);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_FALSE(QFile::exists(h.frame->temp + "/11.png")) << "no file for an item in editing";
    // The workspace's snapshot service is this routine.
    blue->put_StateType(StateStatic);
    // Needs the blue box out of editing again. With one id the rectangle is simply that box.
    EXPECT_EQ(h.hub->MakeTargetsSnapshot(path, rect, {b}, 12), 0);
    EXPECT_EQ(QRectF(rect[0], rect[1], rect[2], rect[3]), QRectF(30, 40, 50, 20));

    // The pictures go again (as when the slide, the lesson or the program
    // ends); what else the temp folder holds stays.
    const QString other = h.frame->temp + "/keep.png";
    // Saved by the test itself into the same folder, so it may survive only if the clean-up goes
    // by the pictures it made and not by the folder or the ending.
    ASSERT_TRUE(picture.save(other));
    const QStringList made = {h.frame->temp + "/-3.png", h.frame->temp + "/9.png", h.frame->temp + "/12.png"};
    // Without this check the files could be missing for another reason and the check after the
    // removal would prove nothing.
    for (const QString& file : made) ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    KpHelperGraphics::RemoveItemPictures();
    for (const QString& file : made) EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    EXPECT_TRUE(QFile::exists(other));
}

TEST(PluginSupport, SnapshotNamesUseAllOfTheNumberAndFailuresGiveNoPath) {
    Hub h("modeMultiSubjects");
    IKpApplication* app = static_cast<IKpApplication*>(h.lesson->app.get());
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    // 4294967295 is 2^32 - 1. Adding 2^32 gives 8589934591, which has the same low 32 bits, so a
    // name cut to 32 bits would let the second picture overwrite the first.
    const QString a = KpHelperGraphics::SaveSnapshotPng(app, picture, 4294967295LL);
    const QString b = KpHelperGraphics::SaveSnapshotPng(app, picture, 4294967295LL + (1LL << 32));
    EXPECT_TRUE(a.endsWith("/4294967295Glamorel.png")) << a.toStdString();
    EXPECT_NE(a, b) << "NetIDs with the same low half keep files of their own";
    EXPECT_EQ(QImage(a).pixelColor(1, 1), QColor(Qt::green));
    EXPECT_TRUE(KpHelperGraphics::SaveSnapshotPng(app, QImage(), 1).isEmpty());
    QFile blocker(h.lesson->root->path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The temp folder now lies below a regular file, so it cannot be created and the save has to
    // fail.
    h.frame->temp = blocker.fileName() + "/Temp";
    EXPECT_TRUE(KpHelperGraphics::SaveSnapshotPng(app, picture, 1).isEmpty());
}

TEST(PluginSupport, CallTextWaitAndConversions) {
    kptest::ensureWidgetApp();
    EXPECT_EQ(KpHelperFlash::MakeInvokeXml("f", ""),
              "<invoke name=\"f\" returntype=\"xml\"><arguments><string></string></arguments></invoke>");
    // The argument goes in as it is, not escaped: its angle brackets become elements inside the
    // string element.
    EXPECT_EQ(KpHelperFlash::MakeInvokeXml("g", "<a/>"),
              "<invoke name=\"g\" returntype=\"xml\"><arguments><string><a/></string></arguments></invoke>");

    kp::glamorel::KpResetEvent event;
    event.Set();
    QElapsedTimer clock;
    clock.start();
    // The event is already set, so the wait returns at once. It has to be reset by hand
    // afterwards, or the next wait could pass without the timer.
    EXPECT_TRUE(KpHelperSystem::WaitWithMessages(event, KpHelperSystem::Deadline(10000)));
    event.Reset();
    // The timer belongs to this same thread, so it can fire only if the wait goes on handling
    // events; a plain blocking wait would run to its deadline.
    QTimer::singleShot(10, [&] { event.Set(); });
    EXPECT_TRUE(KpHelperSystem::WaitWithMessages(event, KpHelperSystem::Deadline(10000)));
    // Both waits allow 10 seconds, so a total below 5 shows that the event ended them and not the
    // deadline.
    EXPECT_LT(clock.elapsed(), 5000);
    event.Reset();
    // Nothing sets the event this time, so the wait ends at its deadline of 30 ms and says so with
    // false.
    EXPECT_FALSE(KpHelperSystem::WaitWithMessages(event, KpHelperSystem::Deadline(30)));

    struct Text {
        const char* in;
        int64_t out;
    } numbers[] = {{"12", 12}, {"-9223372036854775808", INT64_MIN}, {"abc", 0}, {"99999999999999999999", 0}, {"", 0}};
    // A number too large for 64 bits gives 0, like text that is no number, and is not held at the
    // largest value. The smallest 64-bit value is still read correctly.
    for (const Text& t : numbers) EXPECT_EQ(KpHelperString::StringToInt64Safe(t.in), t.out) << t.in;
    EXPECT_EQ(KpHelperString::FormatFloat(2.5f), "2.500000");
    EXPECT_TRUE(KpHelperString::EqualsAnsi("Clear", "Clear"));
    EXPECT_FALSE(KpHelperString::EqualsAnsi("clear", "Clear"));
    // Each number fills one byte, the first the highest: 1,2,3,4 gives 0x01020304.
    EXPECT_EQ(KpHelperString::ParseColor4("1,2,3,4"), 0x01020304u);
    // Only the low eight bits of a number count: 257 becomes 01 and -1 becomes FF. In the next
    // case the missing last two numbers are 0.
    EXPECT_EQ(KpHelperString::ParseColor4("257,-1,0,255"), 0x01FF00FFu);
    EXPECT_EQ(KpHelperString::ParseColor4("5,6"), 0x05060000u);
    QStringList list{"kept"};
    // Either character separates, and empty pieces are dropped. The result counts the pieces
    // added, 3, not the length of the list, which is 4 with the entry it already had.
    EXPECT_EQ(KpHelperString::TokenizeAppend(";a;;b|c;", ";|", list), 3);
    EXPECT_EQ(list, QStringList({"kept", "a", "b", "c"}));
}

// The whole way in a show, from the plug-in object's events to the workspace
// movie's panel: the page left is kept, the page entered fades in over it.
TEST(EduWorkspace, ASlideChangeInAShowPlaysTheEnteredSlidesTransition) {
    // The kit registers the scripted panel, so the real one has to be registered after it and
    // before the plug-in object makes its window.
    Hub h("modeMultiSubjects");
    // The real workspace panel, on a clock the test holds still.
    kp::flash::KpMovieHost::RegisterPanel(
        "Main.swf", [](QWidget* parent) { return new kp::glamorel::CKpWorkspacePanel(parent); });
    // The progress of the effect now depends on what the test adds to this clock and not on the
    // speed of the machine. The clock is declared before the scope that installs it, so it
    // outlives that scope.
    kp::win::ManualClock clock(1'000'000'000ull);
    kp::win::ScopedClock scoped(clock);
    const QColor colours[] = {Qt::red, Qt::blue};
    for (int i = 0; i < 2; ++i) {
        CKpSlide* s = h.lesson->slide(i);
        // The cache is updated first so that there is an image to fill; the colour then replaces
        // what was drawn. cacheImage() gives a const image, hence the cast.
        s->cache().UpdateCache(QRectF(0, 0, 1024, 768));
        const_cast<QImage*>(s->cache().cacheImage())->fill(colours[i]);
    }
    KpPageEffectParam fade;
    fade.type = "fade_1_mc";
    fade.speed = 1.0f;
    // The transition is stored on the slide that is entered, the second one. The first has none,
    // so its own entry below plays nothing.
    static_cast<IKpTags*>(h.lesson->slide(1))->SetTag(PageEffectTagKey(), fade.ToXml());

    kp::ComPtr<kp::glamorel::CKpEffectManager> plugin = kp::glamorel::CKpEffectManager::create();
    ASSERT_EQ(plugin->OnConnection(static_cast<IKpApplication*>(h.lesson->app.get())), S_OK);
    // Set before the show starts, as the movie's path comes from it; the router is the plug-in
    // object's own and does not know the folder given to the kit.
    plugin->router()->pluginFolder = h.program + "/Plugin";
    plugin->OnProjectChanged(1);  // the show starts
    ASSERT_NE(plugin->router()->pageEffect(), nullptr);
    plugin->OnProjectChanged(8);  // its first slide has no transition
    // Announces the change while the first slide is still active. The window exists after this,
    // but nothing plays until the new slide has been painted.
    plugin->OnSlideChanged("BeforeSlideChange", Lesson::id(Lesson::netId(h.lesson->slide(1))));
    auto* panel = plugin->router()->hostWindow()
                      ? qobject_cast<kp::glamorel::CKpWorkspacePanel*>(plugin->router()->hostWindow()->window())
                      : nullptr;
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->playing());
    h.lesson->show(1);
    // Updating the cache after the switch draws the slide anew, so it is filled with blue once
    // more before the paint event, whose picture is expected to be blue.
    h.lesson->slide(1)->cache().UpdateCache(QRectF(0, 0, 1024, 768));
    const_cast<QImage*>(h.lesson->slide(1)->cache().cacheImage())->fill(Qt::blue);
    plugin->OnSlideChanged("SlidePaintOver", {});
    // This has to hold before the effect's fields are read below.
    ASSERT_TRUE(panel->playing());
    EXPECT_EQ(panel->effect().kind, kp::glamorel::CKpWorkspacePanel::Effect::PageEffect);
    EXPECT_EQ(panel->effect().type, "fade_1_mc");
    // The page that was left is the red one, kept from before the change; the page entered is
    // blue.
    EXPECT_EQ(panel->effect().previous.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(panel->effect().picture.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(panel->effect().picture.size(), h.canvas->size()) << "the canvas's part of the slide";
    // Half-way the two slides are blended.
    clock.advanceNanoseconds(panel->effect().durationNs / 2);
    // The frame is smaller than the canvas but has the same 4:3 shape; the effect is painted to
    // the size it is given.
    QImage frame(64, 48, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    {
        QPainter p(&frame);
        kp::glamorel::CKpWorkspacePanel::PaintEffect(p, frame.size(), panel->effect(), panel->progress());
    }
    const QColor mid = frame.pixelColor(10, 10);
    // Half-way each colour should be at about half of 255, near 128. The margin of 12 leaves room
    // for rounding, while either slide alone, at 0 or 255, would fail.
    EXPECT_NEAR(mid.red(), 128, 12);
    EXPECT_NEAR(mid.blue(), 128, 12);
    plugin->OnDisConnection();
}
