// The note (writing panel) on the offscreen platform between a recording
// canvas control, presentation and main frame: two commands make two notes,
// each with its own presentation and one "Normal" slide, both registered as
// writing panels; the canvas fills the note when it is resized; without the
// canvas module an empty note and no panel; a closed note has no
// presentation but keeps its canvas number. And once with the real canvas
// control of the program folder, when it loads.
#include "plugins/tools/panels/KpToolsNote.h"

#include "interfaces/IKpSlides.h"
#include "platform/win/KpScreenInfo.h"
#include "tests/plugins/tools/ToolFakes.h"
#include "tests/support/KpTestApp.h"

#include <gtest/gtest.h>

#include "tests/support/KpCanvasControlFakes.h"

using namespace kp::gizmark;

namespace {

using kptest::canvas::Control;
using kptest::canvas::Lesson;
using kptest::canvas::PanelFrame;

// Each test gets a new fixture, but the screen info, the module's application and the canvas maker
// are process-wide. SetUp points them at this fixture's members and TearDown takes them back.
class Note : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        screens.setScreens({{QRect(0, 0, 1920, 1080), true, QRect(0, 0, 1920, 1040)}});
        kp::win::setScreenInfo(&screens);
        app->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        moduleApplication() = kp::ComPtr<IKpApplication>(app.get());
        // The maker runs once for each canvas a note asks for and appends the control it makes, so
        // controls[0] belongs to the first note opened and controls[1] to the second. It captures
        // this and so must not outlive the fixture.
        noteCanvasMaker() = [this]() -> kp::ComPtr<IATLCanvasWindow> {
            kp::ComPtr<Control> c = Control::create();
            controls << c;
            return kp::ComPtr<IATLCanvasWindow>(static_cast<IATLCanvasWindow*>(c.get()));
        };
    }
    // The maker and the screen info both point into this object. Left in place, they would lead
    // the next test into a destroyed fixture.
    void TearDown() override {
        resetNoteCanvasMaker();
        moduleApplication().reset();
        kp::win::setScreenInfo(nullptr);
    }
    // The range goes in before CreateTool, and the geometry checks below count on that order.
    // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
    kp::ComPtr<CKpToolsNote> open(QRect range = QRect(0, 0, 1920, 1080)) {
        kp::ComPtr<CKpToolsNote> note = CKpToolsNote::create();
        note->SetResetRange(range.x(), range.y(), range.width(), range.height());
        LONG* none = nullptr;
        EXPECT_EQ(note->CreateTool(0, 5, &none), S_OK);
        note->ShowTool(1);
        return note;
    }
    kp::win::FixedScreenInfo screens;
    kp::ComPtr<PanelFrame> frame = PanelFrame::create();
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    QList<kp::ComPtr<Control>> controls;
};

} // namespace

TEST_F(Note, TwoNotesAreTwoWritingPanelsEachWithOneSlide) {
    kp::ComPtr<CKpToolsNote> first = open(), second = open();
    ASSERT_EQ(controls.size(), 2);
    // Centred in the range: (1920 - 640) / 2 = 640 across and (1080 - 360) / 2 = 360 down.
    EXPECT_EQ(first->window()->geometry(), QRect(640, 360, 640, 360));
    EXPECT_TRUE(first->window()->isVisible());
    for (int i = 0; i < 2; ++i) {
        Lesson* lesson = controls[i]->lesson.get();
        // The whole list is compared, so a second slide fails the test as surely as a missing one.
        EXPECT_EQ(lesson->slides->added, QStringList{QStringLiteral("-1 Normal ffffffff ''")});
        EXPECT_TRUE(lesson->hasApplication);
        EXPECT_EQ(lesson->devices, 1);
        EXPECT_NE(lesson->canvasWnd, 0) << "the canvas has a window number";
    }
    ASSERT_EQ(frame->panels.size(), 2);
    kp::ComPtr<IKpPresentation> p1, p2;
    ASSERT_EQ(first->get_Presentation(p1.put()), S_OK);
    ASSERT_EQ(second->get_Presentation(p2.put()), S_OK);
    EXPECT_NE(p1.get(), p2.get());
    // The panels are listed in the order in which the notes were opened, and each is the very
    // object that get_Presentation hands out.
    EXPECT_EQ(frame->panels[0], p1.get());
    EXPECT_EQ(frame->panels[1], p2.get());
    LONG wnd = 0;
    first->get_CanvasWnd(&wnd);
    EXPECT_EQ(wnd, controls[0]->lesson->canvasWnd);
    EXPECT_NE(wnd, controls[1]->lesson->canvasWnd);

    // Resizing fills the canvas.
    first->window()->resize(900, 500);
    // Lets queued resize and layout events arrive before the canvas is measured.
    QCoreApplication::processEvents();
    ASSERT_TRUE(first->canvasWidget());
    EXPECT_EQ(first->canvasWidget()->size(), QSize(900, 500));
    // QWidget::window() gives the top-level ancestor, so this shows that the canvas sits inside
    // the note and is no window of its own.
    EXPECT_EQ(first->canvasWidget()->window(), first->window());
}

TEST_F(Note, ClosingLetsThePresentationGoAndKeepsTheCanvasNumber) {
    kp::ComPtr<CKpToolsNote> note = open();
    LONG before = 0;
    note->get_CanvasWnd(&before);
    // A QPointer turns null when its widget is destroyed, which makes the check below possible; a
    // plain pointer would dangle.
    QPointer<QWidget> window = note->window();
    window->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isNull()) << "the window is destroyed";
    kp::ComPtr<IKpPresentation> p;
    EXPECT_EQ(note->get_Presentation(p.put()), E_FAIL);
    EXPECT_FALSE(p);
    // Starts from another value than before did, so a call that succeeds without writing its
    // output would show.
    LONG after = -1;
    EXPECT_EQ(note->get_CanvasWnd(&after), S_OK);
    EXPECT_EQ(after, before);
    EXPECT_EQ(note->ShowTool(1), E_FAIL) << "a closed note stays closed";
    VARIANT_BOOL hidden = 0;
    note->IsHide(&hidden);
    // The flag is a plain 1, not VARIANT_TRUE, which is -1.
    EXPECT_EQ(hidden, 1);
    // S_FALSE is still a success code: closing a second time finds nothing to do but is no error.
    EXPECT_EQ(note->CloseNote(), S_FALSE);
}

TEST_F(Note, WithoutTheCanvasModuleAnEmptyNoteAndNoPanel) {
    // Replaces the fixture's maker for this test only; an empty pointer plays the module that
    // cannot be loaded.
    noteCanvasMaker() = [] { return kp::ComPtr<IATLCanvasWindow>(); };
    kp::ComPtr<CKpToolsNote> note = open();
    ASSERT_TRUE(note->window());
    EXPECT_TRUE(note->window()->isVisible()) << "shown by ShowTool(1)";
    EXPECT_TRUE(frame->panels.isEmpty());
    kp::ComPtr<IKpPresentation> p;
    EXPECT_EQ(note->get_Presentation(p.put()), E_FAIL);
    kp::ComPtr<CKpToolsNote> unmade = CKpToolsNote::create();
    EXPECT_EQ(unmade->get_Presentation(p.put()), E_FAIL) << "before CreateTool";
    EXPECT_EQ(unmade->ShowTool(1), E_FAIL);
}

TEST_F(Note, ARangeAwayFromTheOriginKeepsTheNoteOnIt) {
    kp::ComPtr<CKpToolsNote> note = open(QRect(1920, 0, 1280, 1024));
    // This gives x = 1920 + 320 = 2240 and y = 332. The fake screen ends at x = 1919, so the place
    // has to come from the range and not from the screen.
    EXPECT_EQ(note->window()->geometry(), QRect(1920 + (1280 - 640) / 2, (1024 - 360) / 2, 640, 360));
}

TEST_F(Note, TheRealCanvasControlGivesTheNoteItsOwnLesson) {
    // Takes out the recording maker that SetUp installed, so the note goes to its default one.
    resetNoteCanvasMaker();
    kp::ComPtr<CKpToolsNote> note = open();
    kp::ComPtr<IKpPresentation> p;
    // open() has already expected S_OK from CreateTool by now, so creating the note must succeed
    // even where this test is then skipped.
    if (note->get_Presentation(p.put()) != S_OK) GTEST_SKIP() << "the canvas module does not load here";
    ASSERT_TRUE(note->canvasWidget());
    kp::ComPtr<IKpSlides> slides;
    ASSERT_EQ(p->get_Slides(slides.put()), S_OK);
    LONG count = 0;
    slides->get_SlideCount(&count);
    EXPECT_GE(count, 1);
    EXPECT_EQ(frame->panels.size(), 1);
    note->CloseNote();
}
