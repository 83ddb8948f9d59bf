// The standard frame with a second board: the presentation under the
// cursor, the display change on fixed screens, the second board's hot keys,
// the aid slide's colour and the tab panel against the aid canvas.
#include "frame/window/KpCommandDispatch.h"
#include "frame/window/KpDualBoard.h"
#include "frame/window/KpPenStateStrip.h"
#include "frame/window/StandardFrameCommands.h"
#include "interfaces/IKpSlides.h"
#include "platform/ui/KpUiWidgets.h"
#include "platform/ui/KpWindowRegistry.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/KpCanvasControlFakes.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/TestOutput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QToolButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QDockWidget>
#include <QWidget>
#include "interfaces/IKpSlide.h"
#include "platform/win/KpWindowMessages.h"
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

// Xlib's names last: they clash with Qt's.
#include "tests/frame/window/XInputKit.h"


namespace {

using kp::frame::CKpMFCMainFrame;
using kp::frame::CommandFamily;
using kp::win::ScreenGeometry;

// Keeps the last colour written and the number of writes apart, so a test can tell a slide that
// was never written from one that was given the same colour again. It starts white with no writes.
class ColouredSlide : public kp::ComObject<ColouredSlide, kptest::SlideStub> {
public:
    uint32_t colour = 0xFFFFFF;
    int puts = 0;
    HRESULT put_SlideColor(uint32_t c) override {
        colour = c;
        ++puts;
        return S_OK;
    }
};

// A one-page presentation: the count is fixed at 1 and the same slide is the active one on each
// call, so a test can read back through `active` what the frame wrote.
class AidSlides : public kp::ComObject<AidSlides, kptest::SlidesStub> {
public:
    kp::ComPtr<ColouredSlide> active = ColouredSlide::create();
    HRESULT get_SlideCount(LONG* count) override {
        *count = 1;
        return S_OK;
    }
    // The caller receives a reference of its own and releases it. Without the AddRef that release
    // would use up the reference held by `active`, and the slide would die while the test still
    // reads it.
    HRESULT get_ActiveSlide(IKpSlide** out) override {
        *out = active.get();
        (*out)->AddRef();
        return S_OK;
    }
};

// A document with a canvas widget of its own, registered under its number.
class AidLesson : public kp::ComObject<AidLesson, kptest::PresentationStub, IKpMessageMgr> {
public:
    QStringList routed; // "<message>:<text>" of the messages the frame hands it
    // The number is filled in before the text, so a percent sign inside the text cannot be taken
    // for a place marker. Message 1424 with "1;" is kept as "1424:1;".
    HRESULT MessageRouting(UINT message, const QString& text) override {
        routed << QStringLiteral("%1:%2").arg(message).arg(text);
        return S_OK;
    }
    kp::ComPtr<AidSlides> aidSlides = AidSlides::create();
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    // The number under which the canvas widget is registered, not a pointer to it. It stays 0
    // until giveAid() sets it and registers the widget under the same number.
    LONG canvasWnd = 0;
    HRESULT get_Slides(IKpSlides** out) override {
        *out = aidSlides.get();
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT get_Modules(IKpModules** out) override {
        *out = modules.get();
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT get_CanvasWnd(LONG* out) override {
        *out = canvasWnd;
        return S_OK;
    }
};

// Answers the second board's hot keys: takes those in `taken`.
class HotKeyPlugin
    : public kp::ComObject<HotKeyPlugin, kp::DispatchImpl<HotKeyPlugin, _IMainFrameWindowEvents>,
                           kp::Via<IDispatch, _IMainFrameWindowEvents>> {
public:
    // The table stays empty because Invoke() is overridden below and handles the event by its id.
    // The static is built once and shared by all plug-in objects.
    static const kp::DispatchTable<HotKeyPlugin>& dispatchTable() {
        static const kp::DispatchTable<HotKeyPlugin> t;
        return t;
    }
    // Answers S_OK to everything, including events it does not know; whether a key was taken is
    // told only through the integer whose address travels in the arguments.
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) override {
        // The argument count is checked before the array is touched, since the code below reads
        // rgvarg[0] and rgvarg[2].
        if (id != kp::mainframe_events::OnDualBoardHotKeyEvent || !params || params->cArgs != 3) return S_OK;
        // Arguments come last first: the answer's address, the flag, the key.
        KpVariant key, address;
        params->rgvarg[0].changeType(VT_UI4, &key);
        params->rgvarg[2].changeType(VT_I8, &address);
        // Noted before the answer is decided, so `asked` also holds the refused keys. The tests
        // use this to show that a plug-in was consulted even when no command ran.
        asked << int(key.ui4());
        // The address arrives as a 64-bit integer and is turned back into a pointer to a 32-bit
        // flag, which must stay alive until the call returns. For a key that is not taken nothing
        // is written, so the sender's starting value stands.
        if (taken.contains(int(key.ui4()))) *reinterpret_cast<int32_t*>(static_cast<intptr_t>(address.i8())) = 1;
        return S_OK;
    }
    QList<int> taken, asked;
};

class DualBoard : public kptest::FrameFixture {
protected:
    // Each test starts with the dual-board switch on. The tests that need it off overwrite the
    // entry in this same fake application later, after the frame has been made.
    void SetUp() override {
        FrameFixture::SetUp();
        m_app = kptest::FakeApplication::create();
        m_app->switches.insert(QStringLiteral("BO_Twinpane"), QStringLiteral("1"));
        m_object->put_Application(m_app.get());
    }
    void TearDown() override {
        // The display-change test installs a pointer to a FixedScreenInfo on its own stack. It is
        // cleared before the rest of the teardown so that nothing there asks a screen list that is
        // gone.
        kp::win::setScreenInfo(nullptr);
        m_canvas.reset();
        FrameFixture::TearDown();
    }
    // The aid presentation beside the frame, with a shown canvas at `place`.
    AidLesson* giveAid(QRect place) {
        m_aid = AidLesson::create();
        // The widget has no parent, so it is a window of its own and `place` is in screen
        // coordinates. It stays hidden until a test calls show().
        m_canvas = std::make_unique<QWidget>();
        m_canvas->setGeometry(place);
        // The number is set and registered before the frame is given the document, so the frame
        // can find the canvas from the start. It must differ from 0x5A1E, which the pen-state test
        // registers for the frame's own canvas at the same time.
        m_aid->canvasWnd = 0x5A1D;
        EXPECT_TRUE(kp::ui::registerWindow(m_aid->canvasWnd, m_canvas.get()));
        EXPECT_EQ(m_object->SetAidPresentation(m_aid.get()), S_OK);
        // A borrowed pointer: m_aid keeps the document alive for the test, and the caller must not
        // release it.
        return m_aid.get();
    }
    kp::ComPtr<kptest::FakeApplication> m_app;
    kp::ComPtr<AidLesson> m_aid;
    std::unique_ptr<QWidget> m_canvas;
};

TEST_F(DualBoard, TheCursorPicksThePresentationOnlyOverTheVisibleAidCanvas) {
    CKpMFCMainFrame* frame = makeFrame();
    auto own = kptest::canvas::Lesson::create();
    ASSERT_GE(frame->addDocument(own.get()), 0);
    QPoint cursor(50, 50);
    // The lambda reads the local by reference, so assigning to `cursor` moves the pointer as the
    // frame sees it, while the real mouse plays no part.
    frame->cursorAt = [&] { return cursor; };
    // Starts as true so that the false expected below proves the call wrote the flag.
    bool isAid = true;

    // No aid presentation: the frame's own wherever the cursor is.
    EXPECT_TRUE(frame->IsCursorOutsideAidCanvas());
    EXPECT_EQ(frame->GetActivePresentation(&isAid), own.get());
    EXPECT_FALSE(isAid);

    AidLesson* aid = giveAid(QRect(1000, 100, 400, 300));
    m_canvas->show();
    ASSERT_TRUE(kptest::waitUntilPlaced(m_canvas.get()));
    // Read back from the placed window instead of taken from the rectangle asked for, because a
    // window manager may put the window elsewhere.
    const QPoint origin = m_canvas->mapToGlobal(QPoint(0, 0));
    struct Case {
        const char* what;
        QPoint at;
        bool shown;
        bool outside;
    };
    // The canvas is asked for 400 wide, so its columns run from 0 to 399 and an offset of 400 is
    // the first one outside. The last case repeats the point of the first with the canvas hidden,
    // so visibility alone changes the answer. QPoint(5, 5) is a screen position, not an offset
    // from the canvas.
    const Case cases[] = {
        {"inside, shown", origin + QPoint(200, 150), true, false},
        {"top-left pixel, shown", origin, true, false},
        {"just right of it, shown", origin + QPoint(400, 10), true, true},
        {"far away, shown", QPoint(5, 5), true, true},
        {"where it would be, hidden", origin + QPoint(200, 150), false, true},
    };
    for (const Case& c : cases) {
        m_canvas->setVisible(c.shown);
        cursor = c.at;
        EXPECT_EQ(frame->IsCursorOutsideAidCanvas(), c.outside) << c.what;
        IKpPresentation* expected = c.outside ? static_cast<IKpPresentation*>(own.get()) : aid;
        EXPECT_EQ(frame->GetActivePresentation(&isAid), expected) << c.what;
        EXPECT_EQ(isAid, !c.outside) << c.what;
        EXPECT_EQ(frame->targetPresentation(nullptr), expected) << c.what << ": the handlers follow it";
    }

    // The pens' selection follows the presentation under the cursor.
    m_canvas->show();
    // The last case of the loop left the canvas hidden, so it has to be shown again before this
    // point counts as being over it.
    cursor = origin + QPoint(10, 10);
    kp::ComPtr<IKpSelection> selection;
    ASSERT_TRUE(frame->GetPenSelection(selection.put(), 1, nullptr));
    EXPECT_EQ(selection.get(), static_cast<IKpSelection*>(aid->modules->pens[1].selection.get()));
    cursor = QPoint(5, 5);
    ASSERT_TRUE(frame->GetPenSelection(selection.put(), 1, nullptr));
    EXPECT_EQ(selection.get(), static_cast<IKpSelection*>(own->modules->pens[1].selection.get()));
    // The cursor is still at (5, 5), outside the aid canvas, so getting the aid's pen here shows
    // that a module list passed in wins over the cursor.
    ASSERT_TRUE(frame->GetPenSelection(selection.put(), 2, aid->modules.get())) << "a module list given is asked";
    EXPECT_EQ(selection.get(), static_cast<IKpSelection*>(aid->modules->pens[2].selection.get()));
    EXPECT_FALSE(frame->GetPenSelection(selection.put(), 99, nullptr)) << "a pen outside the module list";

    // Outside dual-board mode the handlers keep the frame's own.
    m_app->switches.insert(QStringLiteral("BO_Twinpane"), QStringLiteral("0"));
    // The cursor is back over the shown canvas, where the aid was chosen while the switch was on.
    // Only the switch differs now, so it alone explains the answer.
    cursor = origin + QPoint(10, 10);
    EXPECT_EQ(frame->targetPresentation(&isAid), own.get());
}

TEST_F(DualBoard, TheAidPresentationOutlivesItsPluginsLastReference) {
    CKpMFCMainFrame* frame = makeFrame();
    QPoint cursor;
    frame->cursorAt = [&] { return cursor; };
    giveAid(QRect(100, 100, 300, 200));
    m_canvas->show();
    ASSERT_TRUE(kptest::waitUntilPlaced(m_canvas.get()));
    cursor = m_canvas->mapToGlobal(QPoint(20, 20));
    // A plain pointer that holds no reference. It is kept to compare identity and to call the
    // document after m_aid has let go.
    AidLesson* raw = m_aid.get();
    m_aid = nullptr; // the plug-in lets its document go
    bool isAid = false;
    // Asserted, not just expected, because the next steps call through `raw` and make sense only
    // if the frame still answers with that document.
    ASSERT_EQ(frame->GetActivePresentation(&isAid), raw);
    EXPECT_TRUE(isAid);
    kp::ComPtr<IKpSlides> slides;
    EXPECT_EQ(raw->get_Slides(slides.put()), S_OK) << "still alive: the frame holds it";
    kp::ComPtr<IKpSelection> selection;
    EXPECT_TRUE(frame->GetPenSelection(selection.put(), 0, nullptr));
}

TEST_F(DualBoard, TheDisplayChangeKeepsTheFrameOnThePrimaryScreen) {
    struct Case {
        const char* what;
        QList<ScreenGeometry> screens;
        QRect expected;
    };
    // With two screens the frame takes the primary's rectangle as it is, negative origin included.
    // With one or three it takes the primary's size at (0, 0): the single screen at x = 200 still
    // gives a rectangle starting at 0. A null QRect means that the frame must not be moved, which
    // covers an empty list and a list without a primary.
    const Case cases[] = {
        {"two, primary at a negative origin",
         {{QRect(0, 0, 1920, 1080), false, {}}, {QRect(-1280, -200, 1280, 1024), true, {}}}, QRect(-1280, -200, 1280, 1024)},
        {"two, primary right of the other",
         {{QRect(0, 0, 1024, 768), false, {}}, {QRect(1024, 0, 1600, 900), true, {}}}, QRect(1024, 0, 1600, 900)},
        {"three: the origin at the primary's size",
         {{QRect(0, 0, 1024, 768), false, {}}, {QRect(1024, 0, 1600, 900), true, {}}, {QRect(2624, 0, 800, 600), false, {}}},
         QRect(0, 0, 1600, 900)},
        {"one", {{QRect(200, 0, 1280, 800), true, {}}}, QRect(0, 0, 1280, 800)},
        {"none: left alone", {}, QRect()},
        {"no primary: left alone", {{QRect(0, 0, 800, 600), false, {}}, {QRect(800, 0, 800, 600), false, {}}}, QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kp::frame::frameRectAfterDisplayChange(c.screens), c.expected) << c.what;

    // The frame follows a change only with the dual-board option on.
    CKpMFCMainFrame* frame = makeFrame();
    // Handed over by address, so this object has to live as long as the frame may ask for screens.
    // Case 1 has its primary at x = 1024, which gives the rectangle expected below.
    kp::win::FixedScreenInfo screens(cases[1].screens);
    kp::win::setScreenInfo(&screens);
    frame->window()->setGeometry(QRect(10, 10, 700, 500));
    // With the option off the same screens must leave the window at (10, 10) and 700 by 500. The
    // later call with the option on then shows that the change itself would have moved it.
    m_app->switches.insert(QStringLiteral("BO_Twinpane"), QStringLiteral("0"));
    frame->OnDisplayChange();
    EXPECT_EQ(frame->window()->geometry(), QRect(10, 10, 700, 500));
    m_app->switches.insert(QStringLiteral("BO_Twinpane"), QStringLiteral("1"));
    frame->OnDisplayChange();
    EXPECT_EQ(frame->window()->geometry(), QRect(1024, 0, 1600, 900));
    screens.setScreens({}); // every screen gone mid-drag
    frame->OnDisplayChange();
    EXPECT_EQ(frame->window()->geometry(), QRect(1024, 0, 1600, 900));
}

TEST_F(DualBoard, AHotKeyRunsItsCommandOnlyWhenAPluginTakesIt) {
    CKpMFCMainFrame* frame = makeFrame();
    auto own = kptest::canvas::Lesson::create();
    ASSERT_GE(frame->addDocument(own.get()), 0);
    QStringList reached;
    // Replaces the handler of the whole slide family, so a command that gets through is noted by
    // its id and no slide is turned.
    frame->commandHandlers().set(CommandFamily::Slide, [&](CKpMFCMainFrame&, int32_t id) { reached << QString::number(id); });
    auto plugin = HotKeyPlugin::create();
    DWORD cookie = 0;
    ASSERT_EQ(m_object->events.Advise(static_cast<IDispatch*>(plugin.get()), &cookie), S_OK);
    plugin->taken = {7};
    const int32_t nextSlide = kp::frame::cmd::ID_SLIDE_NEXT;

    EXPECT_FALSE(frame->OnDualBoardHotKey(nextSlide, 3, 0, 6, QPoint(10, 10))) << "no plug-in takes key 6";
    EXPECT_TRUE(reached.isEmpty());
    EXPECT_TRUE(frame->OnDualBoardHotKey(nextSlide, 3, 0, 7, QPoint(10, 10)));
    EXPECT_EQ(reached, QStringList{QString::number(nextSlide)});
    // Key 7 is taken here, so the refusal comes from the command id and not from the plug-in.
    EXPECT_FALSE(frame->OnDualBoardHotKey(987654, 3, 0, 7, QPoint(10, 10))) << "an unknown command id";
    // The second 7 belongs to the unknown command: the plug-ins are asked even though nothing can
    // run afterwards.
    EXPECT_EQ(plugin->asked, (QList<int>{6, 7, 7}));
    EXPECT_EQ(reached.size(), 1);

    // A key of either board reported by the board device (its twin-board
    // command) enters as a hot key: the plug-ins hear the command as the key,
    // and it runs only when one takes it.
    const int32_t previousSlide = kp::frame::cmd::ID_SLIDE_PRE;
    plugin->asked.clear();
    // On this path the key the plug-in hears is the command id itself, so `taken` now holds a
    // command instead of a key number.
    plugin->taken = {nextSlide};
    reached.clear();
    // Called through the device interface, the way a board device reaches the frame.
    IKpDeviceFrame* device = frame;
    device->ExecuteTwinBoardCommand(previousSlide, 3, 40, 300);
    EXPECT_TRUE(reached.isEmpty()) << "a key no plug-in takes ran its command";
    device->ExecuteTwinBoardCommand(nextSlide, 4, 1900, 300);
    EXPECT_EQ(reached, QStringList{QString::number(nextSlide)});
    EXPECT_EQ(plugin->asked, (QList<int>{previousSlide, nextSlide}));
    // Disconnects the plug-in while both it and the frame's object still exist, so no later event
    // is sent to a sink that the test has dropped.
    m_object->events.Unadvise(cookie);
}

TEST_F(DualBoard, TheSecondBoardsBackgroundColourGoesToTheAidSlide) {
    // The second board's key reaches the frame's own slide handlers.
    CKpMFCMainFrame* frame = makeFrame();
    auto own = AidLesson::create(); // the frame's lesson, with a page of its own
    ASSERT_GE(frame->addDocument(own.get()), 0);
    // A plain colour dialog (the main board's) would wait for a teacher: it is
    // counted and cancelled.
    int plainDialogs = 0;
    // A modal dialog runs an event loop of its own, and this timer keeps firing inside it every 50
    // ms. That is how a dialog that blocks the test can be closed from within the same thread.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++plainDialogs;
            modal->close();
        }
    });
    guard.start(50);
    QList<QWidget*> owners;
    QList<QColor> initial;
    QColor answer;
    // Stands in for the aid colour dialog. `answer` is read at the time of the call, so the test
    // changes the reply by assigning to it; an invalid QColor means that the dialog was cancelled.
    frame->chooseAidColor = [&](QWidget* owner, const QColor& start) {
        owners << owner;
        initial << start;
        return answer;
    };
    // No aid presentation: nothing asked.
    frame->ChooseAidSlideColor();
    EXPECT_TRUE(owners.isEmpty());

    AidLesson* aid = giveAid(QRect(0, 0, 200, 100));
    answer = QColor(); // cancelled
    // A cancelled choice still counts as a command that was handled, so true is expected here
    // although the slide must see no write.
    EXPECT_TRUE(frame->ExecuteDeviceCommandEx(kp::frame::cmd::ID_SLIDE_BACKCOLOR_CHANGE, QString(), 5, QPoint(), 3));
    EXPECT_FALSE(frame->secondBoardCommand());
    EXPECT_EQ(aid->aidSlides->active->puts, 0);
    answer = QColor(0, 128, 255);
    EXPECT_TRUE(frame->ExecuteDeviceCommandEx(kp::frame::cmd::ID_SLIDE_BACKCOLOR_CHANGE, QString(), 5, QPoint(), 3));
    // QColor(0, 128, 255) becomes 0 + 128 * 256 + 255 * 65536 = 0xFF8000. With red in the high
    // byte it would have been 0x0080FF.
    EXPECT_EQ(aid->aidSlides->active->colour, 0xFF8000u) << "a colour reference: red in the low byte";
    EXPECT_EQ(owners, (QList<QWidget*>{m_canvas.get(), m_canvas.get()})) << "owned by the aid canvas";
    // The choice starts from red, not from the slide's present white. value(0) gives an invalid
    // colour if the list is empty, so a missing call fails the check instead of stopping the
    // program.
    EXPECT_EQ(initial.value(0), QColor(255, 0, 0));
    EXPECT_EQ(plainDialogs, 0) << "the second board's colour went to the main slide's dialog";
    EXPECT_FALSE(frame->secondBoardCommand());

    // Another key of the second board runs through the handlers; afterwards
    // the flag is down, so the teacher's next colour from the menu is the
    // main slide's.
    EXPECT_TRUE(frame->ExecuteDeviceCommandEx(kp::frame::cmd::ID_SLIDE_NEXT, QString(), 5, QPoint(), 4));
    EXPECT_FALSE(frame->secondBoardCommand()) << "the second board's flag outlived its command";
    EXPECT_FALSE(kp::frame::commandFrameOf(*frame).aidCommand);
    // The same command id as above, but from the frame's menu. The owner count must stay at 2 and
    // the ordinary dialog must open once, to be closed by the timer.
    frame->OnFrameCommand(kp::frame::cmd::ID_SLIDE_BACKCOLOR_CHANGE);
    EXPECT_EQ(owners.size(), 2) << "the menu's colour went to the aid slide";
    EXPECT_EQ(plainDialogs, 1) << "the menu's colour asked no colour for the frame's slide";
}

// The side panel's auto-hide button stands there only while the panel
// floats, and pressing it is what the handle's steps read.
TEST_F(DualBoard, TheFloatingSidePanelHasItsAutoHideButton) {
    CKpMFCMainFrame* frame = makeFrame();
    QDockWidget* panel = frame->sidePanel();
    ASSERT_TRUE(panel);
    QToolButton* autoHide = nullptr;
    // The button is found by its accessible name, so changing that text in the panel breaks this
    // test.
    for (QToolButton* b : panel->findChildren<QToolButton*>())
        if (b->accessibleName() == u"Auto Hide") autoHide = b;
    ASSERT_TRUE(autoHide) << "the side panel has no auto-hide button";
    // isHidden() reads the button's own state. isVisible() would also be false whenever a parent
    // window is not shown, and would prove nothing here.
    EXPECT_TRUE(autoHide->isHidden()) << "docked, nothing is tucked away";
    panel->setFloating(true);
    EXPECT_FALSE(autoHide->isHidden());
    EXPECT_FALSE(CKpMFCMainFrame::sidePanelAutoHide(panel));
    // Each click flips the state: the first turns auto-hide on, the second turns it off again.
    autoHide->click();
    EXPECT_TRUE(CKpMFCMainFrame::sidePanelAutoHide(panel));
    autoHide->click();
    EXPECT_FALSE(CKpMFCMainFrame::sidePanelAutoHide(panel));
    panel->setFloating(false);
    EXPECT_TRUE(autoHide->isHidden());
}

TEST_F(DualBoard, TheTabPanelStandsAgainstTheAidCanvasOnItsSide) {
    // Side 1 puts the panel at the canvas's left edge.
    EXPECT_EQ(kp::frame::tabsPanelRectBeside(QRect(1000, 50, 800, 600), 1, 220), QRect(1000, 50, 220, 600));
    // Side 3 lines up the right edges: 1000 + 800 - 220 = 1580.
    EXPECT_EQ(kp::frame::tabsPanelRectBeside(QRect(1000, 50, 800, 600), 3, 220), QRect(1580, 50, 220, 600));
    // A negative width counts as 0, and side 0 is treated like the right side here: 1000 + 800 - 0
    // = 1800.
    EXPECT_EQ(kp::frame::tabsPanelRectBeside(QRect(1000, 50, 800, 600), 0, -5), QRect(1800, 50, 0, 600));

    CKpMFCMainFrame* frame = makeFrame();
    QList<QPoint> moved;
    // Notes where the frame wants the cursor instead of moving the real pointer.
    frame->moveCursor = [&](QPoint p) { moved << p; };
    QDockWidget* panel = frame->sidePanel();
    ASSERT_TRUE(panel);
    frame->PlaceTabsManagerPanel(0);
    EXPECT_TRUE(moved.isEmpty()) << "no aid canvas: the panel stays";
    giveAid(QRect(300, 120, 500, 400));
    m_canvas->show();
    ASSERT_TRUE(kptest::waitUntilPlaced(m_canvas.get()));
    const QRect canvas(m_canvas->mapToGlobal(QPoint(0, 0)), m_canvas->size());
    // The side is only stored here; the checks follow PlaceTabsManagerPanel(), which has to be
    // called after it.
    frame->setSidePanelSide(3);
    frame->PlaceTabsManagerPanel(0);
    EXPECT_TRUE(panel->isFloating());
    // QRect::right() is left + width - 1, on both sides of the comparison, so equal values mean
    // that the last columns coincide.
    EXPECT_EQ(panel->frameGeometry().right(), canvas.right());
    EXPECT_EQ(panel->frameGeometry().top(), canvas.top());
    EXPECT_EQ(panel->frameGeometry().height(), canvas.height());
    frame->setSidePanelSide(1);
    frame->PlaceTabsManagerPanel(0);
    EXPECT_EQ(panel->frameGeometry().left(), canvas.left());
    // One move for each placement with a canvas; the first call, made without an aid canvas, added
    // none.
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved.last(), panel->frameGeometry().center()) << "the cursor on the panel's centre";
}

} // namespace

namespace {

// Message 1424 through the main-frame object: the frame keeps the value, the
// strip shows over the frame's canvas and the aid one, the aid document hears it.
TEST_F(DualBoard, ThePenStateMessageShowsTheStripOnBothCanvases) {
    CKpMFCMainFrame* frame = makeFrame();
    auto own = kptest::canvas::Lesson::create();
    QWidget ownCanvas;
    ownCanvas.resize(600, 400);
    own->canvasWnd = 0x5A1E;
    // Registered before the document is added, so the frame can get from the document's number to
    // this widget.
    ASSERT_TRUE(kp::ui::registerWindow(own->canvasWnd, &ownCanvas));
    ASSERT_GE(frame->addDocument(own.get()), 0);
    AidLesson* aid = giveAid(QRect(0, 0, 300, 200));
    // The false asks only for a strip that already exists, so checking never creates one.
    // isHidden() is used because neither canvas is shown in this test, and isVisible() would be
    // false even with the strip switched on.
    auto stripOn = [](QWidget* canvas) {
        auto* strip = kp::frame::PenStateStrip::of(canvas, false);
        return strip && !strip->isHidden();
    };
    m_object->MessageRouting(1424, QStringLiteral("0;"));
    EXPECT_EQ(frame->penStateValue(), 0);
    EXPECT_EQ(kp::frame::PenStateStrip::of(&ownCanvas, false), nullptr) << "no strip is made for 0";
    m_object->MessageRouting(1424, QStringLiteral("1;"));
    EXPECT_EQ(frame->penStateValue(), 1);
    EXPECT_TRUE(stripOn(&ownCanvas));
    EXPECT_TRUE(stripOn(m_canvas.get()));
    EXPECT_EQ(aid->routed, (QStringList{QStringLiteral("1424:0;"), QStringLiteral("1424:1;")})) << "the aid document hears each once";
    // Text without a number before the semicolon is read as 0, so the strips shown by "1;" have to
    // disappear again.
    m_object->MessageRouting(1424, QStringLiteral(";"));
    EXPECT_EQ(frame->penStateValue(), 0) << "no number";
    EXPECT_FALSE(stripOn(&ownCanvas));
    EXPECT_FALSE(stripOn(m_canvas.get()));
    // The canvas is a local variable, so its entry is taken out before the widget is destroyed at
    // the end of the test.
    kp::ui::unregisterWindow(own->canvasWnd, &ownCanvas);
}

} // namespace

namespace {

// The real frame and its real canvas (under Xvfb as well): message 1424 "1;"
// puts the strip over the canvas's top, "0;" takes it away.
TEST_F(DualBoard, TheStripStandsOverTheFramesOwnCanvas) {
    CKpMFCMainFrame* frame = makeFrame();
    QWidget* w = frame->window();
    w->resize(1200, 800);
    w->show();
    QWidget* canvas = kp::frame::canvasWidgetOf(frame->currentPresentation());
    ASSERT_TRUE(canvas) << "the frame's canvas is found through the window table";
    // Events are processed until the canvas is visible, for five seconds at most, so a platform
    // that never shows it cannot hang the test.
    const QDeadlineTimer shown(5000);
    while (!canvas->isVisible() && !shown.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    auto shot = [&](const char* name) {
        // Ten short rounds let waiting layout and paint events run, so the picture shows the state
        // after the last message.
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The platform's name is part of the file name, so runs on different platforms do not
        // overwrite each other's pictures.
        const QString path = kptest::testOutputFile(
            QStringLiteral("pen-state-%1-%2.png").arg(QLatin1String(name), QGuiApplication::platformName()));
        EXPECT_TRUE(kp::ui::writeScreenshot(w, path));
        return QImage(path);
    };
    // Taken near the canvas's top right corner and converted to window coordinates, because the
    // screenshot covers the whole window and not just the canvas.
    const QPoint corner = canvas->mapTo(w, QPoint(canvas->width() - 3, 2)); // in the second pen's box
    const QImage before = shot("off");
    m_object->MessageRouting(1424, QStringLiteral("1;"));
    auto* strip = kp::frame::PenStateStrip::of(canvas, false);
    ASSERT_TRUE(strip);
    const QDeadlineTimer painted(5000);
    while (strip->paints() == 0 && !painted.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GT(strip->paints(), 0) << "the lesson's pens are drawn";
    const QImage on = shot("on");
    const QColor box = on.pixelColor(corner * on.devicePixelRatio());
    // Either colour is accepted for the box. The next check is the one that shows the pixel
    // changed from the picture without the strip.
    EXPECT_TRUE(box == Qt::black || box == Qt::white) << box.name().toStdString();
    EXPECT_NE(on.pixelColor(corner * on.devicePixelRatio()), before.pixelColor(corner * before.devicePixelRatio()));
    m_object->MessageRouting(1424, QStringLiteral("0;"));
    const QImage off = shot("off-again");
    // The pixel has to return to its first colour, which shows that the strip really uncovers the
    // canvas and is not merely marked as hidden.
    EXPECT_EQ(off.pixelColor(corner * off.devicePixelRatio()), before.pixelColor(corner * before.devicePixelRatio()));
}

} // namespace

// Last: the X headers' macros would clash with Qt's.
#include "helpers/KpHelperSystem.h"
#include "interfaces/IATLCanvasWindow.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "platform/win/KpWindowMessages.h"
#include <QMainWindow>
#include <QTest>
#include <QToolBar>

#include "tests/frame/window/XInputKit.h"

namespace {

// On a real X server: the plug-in's second board stands beside the frame; a
// stroke over either canvas lands in that canvas's lesson only, the frame's
// commands follow the lesson under the cursor, and message 1424 "1;" lays the
// pen-state strip over both canvases.
TEST_F(DualBoard, AStrokeOverEachCanvasLandsInItsOwnLesson) {
    // The strokes below are sent through the X server, so on any other platform the test is
    // skipped before a frame is built.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display (run under Xvfb)";
    CKpMFCMainFrame* frame = makeFrame();
    QMainWindow* w = frame->window();
    w->setGeometry(10, 10, 1000, 760);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 30000));
    w->activateWindow();
    IKpPresentation* own = frame->currentPresentation();
    QWidget* ownCanvas = frame->currentCanvasWidget();
    ASSERT_TRUE(own && ownCanvas);
    kptest::SecondBoardCanvas plugin;
    // The frame is asked for x = 10 and 1000 wide, so it ends near 1010. Starting at 1030 keeps
    // the two canvases apart, and each point on the screen belongs to one of them.
    ASSERT_TRUE(plugin.open(m_object.get(), m_app.get(), QRect(1030, 60, 540, 700))) << "the second board's canvas";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plugin.canvas(), 30000));
    kptest::XInput x;
    ASSERT_TRUE(x.ok());
    // The frame's smooth pen from its main bar.
    QToolBar* bar = frame->toolBar(13002);
    // Both the bar and the button can be missing; the assertion below stops the test before a null
    // pointer is used.
    QWidget* pen = bar ? bar->widgetForAction(frame->commandAction(37028)) : nullptr;
    ASSERT_TRUE(pen && pen->isVisible());
    x.click(pen->mapToGlobal(pen->rect().center())); // reaches the frame before the drag: one X server, in order

    const QPoint ownMiddle = ownCanvas->mapToGlobal(ownCanvas->rect().center());
    x.drag(ownMiddle - QPoint(150, 0), ownMiddle + QPoint(150, 40));
    // The input arrives through the X server some time after drag() returns, so the count is
    // waited for and not read once.
    ASSERT_TRUE(kptest::waitFor([&] { return kptest::activeSlideItemCount(own) == 1; })) << "no stroke on the frame's canvas";
    EXPECT_EQ(kptest::activeSlideItemCount(plugin.lesson()), 0u);
    x.moveTo(ownMiddle);
    // Starts as true, so the later false shows that the frame filled it in.
    bool aid = true;
    EXPECT_TRUE(kptest::waitFor([&] { return frame->GetActivePresentation(&aid) == own; })) << "the cursor is over the frame's canvas";
    EXPECT_FALSE(aid);

    const QPoint aidMiddle = plugin.canvas()->mapToGlobal(plugin.canvas()->rect().center());
    x.drag(aidMiddle - QPoint(150, 0), aidMiddle + QPoint(150, -40));
    ASSERT_TRUE(kptest::waitFor([&] { return kptest::activeSlideItemCount(plugin.lesson()) == 1; })) << "no stroke on the second board's canvas";
    // The frame's lesson must still hold just the first stroke. A count of 2 would mean that the
    // second one landed in both lessons.
    EXPECT_EQ(kptest::activeSlideItemCount(own), 1u) << "the second board's stroke went to the frame's lesson";
    EXPECT_EQ(frame->GetActivePresentation(&aid), plugin.lesson()) << "the cursor is over the second board";
    EXPECT_TRUE(aid);

    // The pen state shows on both canvases.
    m_object->MessageRouting(1424, QStringLiteral("1;"));
    for (QWidget* canvas : {ownCanvas, plugin.canvas()})
        EXPECT_TRUE(kptest::waitFor([&] {
            auto* strip = kp::frame::PenStateStrip::of(canvas, false);
            return strip && strip->isVisible();
        })) << "no pen state strip on a canvas";
    // Saved before "0;" is sent, so both strips are still in the picture.
    x.screen().save(kptest::testOutputFile(QStringLiteral("dual-board-two-canvases.png")));
    m_object->MessageRouting(1424, QStringLiteral("0;"));
    // Closes the second board while the main-frame object it was opened with still exists; the
    // fixture's teardown comes later.
    plugin.close(m_object.get());
}

} // namespace
