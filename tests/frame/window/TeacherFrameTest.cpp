// The standard frame as a teacher uses it, on a real display when one is
// there (FrameTeacherUnderXvfb): the lesson's pages and their changes, what
// the canvas shows after each page command, the page as a whole and its
// zoom, the selection tool, and full screen and back. What is checked on the
// canvas is read back from the screen, not from a fresh paint of the widget.
#include "frame/window/KpFrameWnd.h"
#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"
#include "tests/support/Waits.h"
#include "support/TestOutput.h"

#include <QAbstractButton>
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTransform>

#include <poppler-document.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

kp::ComPtr<IKpSlides> slidesOf(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    if (p) p->get_Slides(slides.put());
    return slides;
}

kp::ComPtr<IKpModules> modulesOf(IKpPresentation* p) {
    kp::ComPtr<IKpModules> modules;
    if (p) p->get_Modules(modules.put());
    return modules;
}

// The pages' colours in their order.
QList<uint32_t> pageColours(IKpPresentation* p) {
    QList<uint32_t> colours;
    kp::ComPtr<IKpSlides> slides = slidesOf(p);
    LONG count = 0;
    if (slides) slides->get_SlideCount(&count);
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpSlide> slide;
        uint32_t colour = 0;
        if (SUCCEEDED(slides->get_Slide(i, slide.put())) && slide) slide->get_SlideColor(&colour);
        colours << colour;
    }
    return colours;
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A pen stroke as the mouse draws it, in the widget's pixels.
void drag(QWidget* w, QPoint from, QPoint to, int steps = 12) {
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) sendMouse(w, QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
    settle();
}

void tap(QWidget* w, QPoint at) { drag(w, at, at, 0); }

// What the screen shows of the canvas (the windows' pixels as they are,
// without painting anything again).
QImage canvasOnScreen(CKpMFCMainFrame* frame) {
    settle();
    const QRect canvas = frame->canvasScreenRect();
    const QImage screen = frame->window()->screen()->grabWindow(0).toImage();
    return screen.copy(canvas.translated(-frame->window()->screen()->geometry().topLeft()));
}

// Pixels of an area of a picture for which the test holds.
template <class Test>
int pixelsIn(const QImage& image, const QRect& area, Test test) {
    int n = 0;
    const QRect a = area.intersected(image.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}
// Ink: dark pixels.
int inkIn(const QImage& image, const QRect& area) {
    return pixelsIn(image, area, [](QColor c) { return c.red() + c.green() + c.blue() < 300; });
}
// The red pen's ink, also thinned out in a small picture.
int markIn(const QImage& image, const QRect& area) {
    return pixelsIn(image, area, [](QColor c) { return c.red() - c.green() > 40 && c.red() - c.blue() > 40; });
}
// One colour, within a little.
int colourIn(const QImage& image, const QRect& area, QColor colour) {
    return pixelsIn(image, area, [colour](QColor c) {
        return std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                   std::abs(c.blue() - colour.blue()) < 40;
    });
}

// Where a point of the page stands in the canvas (the canvas tells its view
// of the page in the property "kpPageTransform").
QPointF toCanvas(QWidget* canvas, QPointF page) {
    const QVariant view = canvas->property("kpPageTransform");
    return view.canConvert<QTransform>() ? view.value<QTransform>().map(page) : page;
}
QRectF toCanvas(QWidget* canvas, QRectF page) {
    const QVariant view = canvas->property("kpPageTransform");
    return view.canConvert<QTransform>() ? view.value<QTransform>().mapRect(page) : page;
}

kp::ComPtr<IKpPrimitiveItem> firstItemOf(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides = slidesOf(p);
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    kp::ComPtr<IKpPrimitiveItem> item;
    if (slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) && slide &&
        SUCCEEDED(slide->get_PrimitiveItems(items.put())) && items)
        items->Item(KpVariant(int32_t(0)), item.put());
    return item;
}

int itemCountOf(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides = slidesOf(p);
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    ULONG count = 0;
    if (slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) && slide &&
        SUCCEEDED(slide->get_PrimitiveItems(items.put())) && items)
        items->get_Count(&count);
    return int(count);
}

QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    if (item) item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

void saveShot(const QImage& image, const QString& name) {
    image.save(kptest::testOutputFile(QStringLiteral("teacher-%1-%2.png").arg(name, QGuiApplication::platformName())));
}

// Answers the next question boxes with a button, counting them.
class Answerer {
public:
    explicit Answerer(QMessageBox::StandardButton button) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++asked;
                if (QAbstractButton* b = box->button(button)) b->click();
                else box->reject();
            }
        });
        m_timer.start(20);
    }
    int asked = 0;

private:
    QTimer m_timer;
};

class TeacherFrame : public kptest::FrameFixture {
protected:
    void SetUp() override {
        kptest::FrameFixture::SetUp();
        // What the screen shows is read from a real display (FrameTeacherUnderXvfb).
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    }
    CKpMFCMainFrame* bigFrame() {
        CKpMFCMainFrame* frame = makeFrame();
        frame->window()->resize(1280, 860);
        frame->window()->activateWindow();
        settle();
        return frame;
    }
    QWidget* canvas() const { return m_frame->currentCanvasWidget(); }
    // A lesson of three pages (white, red, blue) saved in the data root; its page colours.
    QList<uint32_t> writeLesson(const QString& path) {
        CKpMFCMainFrame* frame = makeFrame();
        IKpPresentation* p = frame->currentPresentation();
        kp::ComPtr<IKpSlides> slides = slidesOf(p);
        EXPECT_TRUE(slides);
        if (!slides) return {};
        kp::ComPtr<IKpSlide> added;
        slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFF0000u, QString(), added.put());
        slides->AddSlide(-1, QStringLiteral("Normal"), 0xFF0000FFu, QString(), added.put());
        QFile::remove(path);
        EXPECT_EQ(p->FileSaveAs(path), S_OK);
        return pageColours(p);
    }
    CKpMFCMainFrame* openLesson(const QString& path) {
        CKpMFCMainFrame* frame = bigFrame();
        kptest::scriptedQuestions(*frame).file = [path](bool save, const QString&) { return save ? QString() : path; };
        frame->OnFrameCommand(35356); // File > Open
        settle();
        return frame;
    }
};

} // namespace

// ---------------------------------------------------------------- 0: page work asks before it is lost

TEST_F(TeacherFrame, PageWorkOnAnOpenedLessonIsAskedAboutAtExitAndYesSavesIt) {
    const QString path = file(QStringLiteral("pages.tev"));
    struct Case {
        const char* name;
        int32_t command;
        std::vector<int> expected; // indexes into the saved pages; -1 a new white page
    };
    const Case cases[] = {
        {"the first page moved one down", 36518, {1, 0, 2}},
        {"a white page added after the first", 36304, {0, -1, 1, 2}},
        {"the first page deleted", 36509, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<uint32_t> saved = writeLesson(path);
        ASSERT_EQ(saved.size(), 3);
        QList<uint32_t> expected;
        for (int i : c.expected) expected << saved[i < 0 ? 0 : i]; // the first page is white

        CKpMFCMainFrame* frame = openLesson(path);
        IKpPresentation* lesson = frame->currentPresentation();
        ASSERT_EQ(pageColours(lesson), saved);
        VARIANT_BOOL dirty = VARIANT_TRUE;
        lesson->IsDirty(&dirty);
        EXPECT_EQ(dirty, VARIANT_FALSE) << "a lesson just opened is unchanged";
        frame->OnFrameCommand(c.command);
        settle();
        EXPECT_EQ(pageColours(lesson), expected);
        if (pageColours(lesson) != expected) continue;
        lesson->IsDirty(&dirty);
        EXPECT_EQ(dirty, VARIANT_TRUE);
        for (int32_t asks : {35353, 35369}) {
            // New and Close ask too; Cancel keeps the lesson as it is.
            Answerer cancel(QMessageBox::Cancel);
            frame->OnFrameCommand(asks);
            settle();
            EXPECT_EQ(cancel.asked, 1) << asks;
            EXPECT_EQ(pageColours(frame->currentPresentation()), expected) << asks;
        }
        // Exit: the teacher is asked, and Yes keeps the change.
        Answerer yes(QMessageBox::Yes);
        frame->OnFrameCommand(35311);
        settle();
        EXPECT_EQ(yes.asked, 1) << "Exit";
        EXPECT_FALSE(frame->window()->isVisible()) << "Yes saves and the frame closes";
        CKpMFCMainFrame* again = openLesson(path);
        EXPECT_EQ(pageColours(again->currentPresentation()), expected) << "the saved lesson";
    }
}

// ---------------------------------------------------------------- 1: the canvas shows the page of each page command

TEST_F(TeacherFrame, TheCanvasShowsTheCurrentPageAfterEveryPageCommand) {
    CKpMFCMainFrame* frame = bigFrame();
    QWidget* w = canvas();
    ASSERT_TRUE(w);
    const QRect inkArea(w->width() / 4 - 10, w->height() / 2 - 10, w->width() / 2 + 20, 20);
    drag(w, QPoint(w->width() / 4, w->height() / 2), QPoint(w->width() * 3 / 4, w->height() / 2));
    QImage shot = canvasOnScreen(frame);
    saveShot(shot, "page1-ink");
    ASSERT_GT(inkIn(shot, inkArea), 50) << "the stroke on the first page";

    struct Step {
        const char* name;
        std::function<void()> run;
        const char* label;
        bool ink;
    };
    // The thumbnails themselves (the slide pane may hold them in its tab control).
    QWidget* pane = frame->paneContent(QStringLiteral("ID_TABS_THUMBNAIL"));
    ASSERT_TRUE(pane);
    auto* tabs = qobject_cast<QTabWidget*>(pane);
    QWidget* thumbs = tabs ? tabs->widget(0) : pane;
    ASSERT_TRUE(thumbs);
    const auto thumbnailCentre = [&](int index) {
        // The board's layout: one column of thumbnails 150 wide, 20 apart, the first 20 from the top.
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const int h = 150 * screen.height() / screen.width();
        return QPoint(thumbs->width() / 2, 20 + index * (h + 20) + h / 2);
    };
    const Step steps[] = {
        {"new white page", [&] { frame->OnFrameCommand(36304); }, "Page 2 / 2", false},
        {"previous", [&] { frame->OnFrameCommand(36504); }, "Page 1 / 2", true},
        {"next", [&] { frame->OnFrameCommand(36505); }, "Page 2 / 2", false},
        {"thumbnail of the first page", [&] { tap(thumbs, thumbnailCentre(0)); }, "Page 1 / 2", true},
        // The thumbnails keep the focus after the click; Ctrl+Z still reaches
        // the lesson and takes the page change back.
        {"Ctrl+Z after the thumbnail",
         [&] {
             QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : thumbs;
             QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
         },
         "Page 2 / 2", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        shot = canvasOnScreen(frame);
        saveShot(shot, QString::fromLatin1(step.name).replace(u' ', u'-'));
        EXPECT_EQ(frame->pageLabel()->text(), QString::fromLatin1(step.label));
        if (step.ink) EXPECT_GT(inkIn(shot, inkArea), 50);
        else EXPECT_EQ(inkIn(shot, inkArea), 0);
    }
}

// ---------------------------------------------------------------- 3: the selection tool

TEST_F(TeacherFrame, TheSelectToolSelectsMovesAndScalesWithTheCanvasFollowing) {
    CKpMFCMainFrame* frame = bigFrame();
    QWidget* w = canvas();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(w && lesson);
    const QPoint a(w->width() / 4, w->height() / 2), b(w->width() / 2, w->height() / 2);
    drag(w, a, b);
    ASSERT_EQ(itemCountOf(lesson), 1);

    // After the object eraser the select command takes over every pen: a tap selects and erases nothing.
    frame->OnFrameCommand(36926);
    frame->OnFrameCommand(37371);
    kp::ComPtr<IKpModules> modules = modulesOf(lesson);
    ULONG module = 0, branch = 0;
    modules->GetPenModuleID(-1, &module, &branch);
    EXPECT_EQ(module, 6u) << "the selection tool";
    tap(w, (a + b) / 2);
    ASSERT_EQ(itemCountOf(lesson), 1) << "the tap erased the stroke";
    kp::ComPtr<IKpSelection> selection;
    LONG selected = 0;
    ASSERT_TRUE(SUCCEEDED(modules->get_Selection(-1, selection.put())) && selection);
    selection->Count(&selected);
    ASSERT_EQ(selected, 1);
    QImage shot = canvasOnScreen(frame);
    saveShot(shot, "selected");
    const QColor scaleHandle(0, 120, 215);
    const auto handleArea = [&] {
        const QRectF box = boxOf(firstItemOf(lesson).get());
        const QPointF corner = toCanvas(w, QPointF(box.right() + 12, box.bottom() + 12));
        // Around the corner, at any zoom the narrower or wider frame gives the page.
        return QRect(corner.toPoint() - QPoint(14, 14), QSize(29, 29));
    };
    EXPECT_GT(colourIn(shot, handleArea(), scaleHandle), 20) << "the scale handle at the frame's corner";

    // Arrow keys move the stroke and its handles.
    const QRect handleBefore = handleArea();
    const QRectF boxBefore = boxOf(firstItemOf(lesson).get());
    for (int i = 0; i < 10; ++i) QTest::keyClick(w, Qt::Key_Right);
    EXPECT_NEAR(boxOf(firstItemOf(lesson).get()).left(), boxBefore.left() + 50, 1.0);
    shot = canvasOnScreen(frame);
    saveShot(shot, "moved-by-keys");
    EXPECT_GT(colourIn(shot, handleArea(), scaleHandle), 20) << "the handle went with the stroke";
    EXPECT_EQ(colourIn(shot, handleBefore, scaleHandle), 0) << "no handle left behind";

    // Scaling by the handle: the canvas shows the grown stroke at once.
    const QRectF box = boxOf(firstItemOf(lesson).get());
    const QPoint handle = handleArea().center();
    const QPoint grownTo = handle + QPoint(int(toCanvas(w, QRectF(0, 0, box.width(), 1)).width()), 0);
    const QRect grownInk = QRect(handle.x() + 20, int(toCanvas(w, box).top()) - 6, grownTo.x() - handle.x() - 40,
                                 int(toCanvas(w, box).height()) + 12);
    shot = canvasOnScreen(frame);
    EXPECT_EQ(inkIn(shot, grownInk), 0) << "nothing there before the scale";
    drag(w, handle, grownTo);
    EXPECT_GT(boxOf(firstItemOf(lesson).get()).width(), box.width() * 1.5);
    shot = canvasOnScreen(frame);
    saveShot(shot, "scaled");
    EXPECT_GT(inkIn(shot, grownInk), 30) << "the scaled ink on the canvas";
}

// Every way a selection ends takes its handles off the canvas.
TEST_F(TeacherFrame, ADeselectedItemLeavesNoHandlesBehind) {
    CKpMFCMainFrame* frame = bigFrame();
    QWidget* w = canvas();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(w && lesson);
    const QPoint a(w->width() / 4, w->height() / 2), b(w->width() / 2, w->height() / 2);
    drag(w, a, b);
    ASSERT_EQ(itemCountOf(lesson), 1);
    kp::ComPtr<IKpModules> modules = modulesOf(lesson);
    kp::ComPtr<IKpSelection> selection;
    ASSERT_TRUE(SUCCEEDED(modules->get_Selection(-1, selection.put())) && selection);
    const QColor rotateHandle(0, 160, 80), scaleHandle(0, 120, 215);
    // The frame's four corners, where the handles stand.
    const auto handlesShown = [&](const QImage& shot) {
        const QRectF box = boxOf(firstItemOf(lesson).get());
        const QRectF around = toCanvas(w, box.adjusted(-30, -30, 30, 30));
        return colourIn(shot, around.toAlignedRect(), rotateHandle) + colourIn(shot, around.toAlignedRect(), scaleHandle);
    };
    struct Way {
        const char* name;
        std::function<void()> deselect;
    };
    const Way ways[] = {
        {"a tap beside it", [&] { tap(w, QPoint(w->width() * 3 / 4, w->height() / 4)); }},
        {"taken out of the selection", [&] { selection->AddPrimitiveItem(VARIANT_FALSE, firstItemOf(lesson).get(), 1); }},
        {"the pen chosen", [&] { frame->OnFrameCommand(37028); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        frame->OnFrameCommand(37371);
        tap(w, (a + b) / 2);
        LONG selected = 0;
        selection->Count(&selected);
        ASSERT_EQ(selected, 1);
        QImage shot = canvasOnScreen(frame);
        ASSERT_GT(handlesShown(shot), 30) << "the handles while selected";
        way.deselect();
        settle();
        selection->Count(&selected);
        EXPECT_EQ(selected, 0);
        shot = canvasOnScreen(frame);
        saveShot(shot, QStringLiteral("deselected-") + QString::fromLatin1(way.name).replace(u' ', u'-'));
        EXPECT_EQ(handlesShown(shot), 0) << "handles left on the canvas";
    }
}

// An imported page as the importers place it: the page size set from the
// document, the picture at the new slide's page area. The page stands in the
// middle of the canvas at the size it was given.
TEST_F(TeacherFrame, AnImportedPageFillsThePageLaidOutForIt) {
    CKpMFCMainFrame* frame = bigFrame();
    QWidget* w = canvas();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(w && lesson);
    const QString picturePath = file(QStringLiteral("page.png"));
    QImage page(612, 792, QImage::Format_RGB32);
    page.fill(QColor(30, 90, 200));
    ASSERT_TRUE(page.save(picturePath));
    kp::ComPtr<IKpSlides> slides = slidesOf(lesson);
    kp::ComPtr<IKpSlide> slide;
    ASSERT_EQ(slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), slide.put()), S_OK);
    slides->put_SlidesParameter(QStringLiteral("SlideSize"),
                                KpVariant(QList<KpVariant>{KpVariant(QStringLiteral("622.000000")),
                                                           KpVariant(QStringLiteral("802.000000"))}));
    KpVariant area;
    slide->get_SlideParameter(QStringLiteral("EditMode-SlideSize"), &area);
    QList<double> box;
    for (const KpVariant& v : area.arrayElements()) box << v.toText().value_or(QString()).toDouble();
    ASSERT_EQ(box.size(), 4);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_NEAR(box[0], (screen.width() - 622) / 2.0, 0.5) << "the page in the canvas's middle";
    EXPECT_NEAR(box[2], 622, 0.01);
    EXPECT_NEAR(box[3], 802, 0.01);
    kp::ComPtr<IKpPrimitiveItems> items;
    ASSERT_EQ(slide->get_PrimitiveItems(items.put()), S_OK);
    kp::ComPtr<IKpPrimitiveItem> picture;
    ASSERT_EQ(items->AddImageAccordName(picturePath, float(box[0] + 2), float(box[1] + 2), 612, 792, -1, picture.put()),
              S_OK);
    settle();
    const QImage shot = canvasOnScreen(frame);
    saveShot(shot, "imported-page");
    const QColor blue(30, 90, 200);
    const QRect inside = toCanvas(w, QRectF(box[0] + 20, box[1] + 20, 572, 752)).toAlignedRect();
    EXPECT_GT(colourIn(shot, inside, blue), inside.width() * inside.height() * 9 / 10) << "the page's picture";
    const QRect corner = toCanvas(w, QRectF(0, 0, box[0] - 10, 200)).toAlignedRect();
    EXPECT_EQ(colourIn(shot, corner, blue), 0) << "nothing of it at the top left";
}

// A text put into a box lower than itself, then given larger characters (as
// an import does), shows to its last line.
TEST_F(TeacherFrame, AnImportedTextShowsToItsLastLine) {
    CKpMFCMainFrame* frame = bigFrame();
    QWidget* w = canvas();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(w && lesson);
    kp::ComPtr<IKpSlides> slides = slidesOf(lesson);
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    ASSERT_TRUE(SUCCEEDED(slides->get_ActiveSlide(slide.put())) && SUCCEEDED(slide->get_PrimitiveItems(items.put())));
    kp::ComPtr<IKpPrimitiveItem> item;
    ASSERT_EQ(items->AddTextBoard(QStringLiteral("one\ntwo\nthree\nfour\nlast"), 200, 100, 300, 40, -1, VARIANT_FALSE,
                                  item.put()),
              S_OK);
    kp::ComPtr<IKpItemTextBox> text = kp::query<IKpItemTextBox>(item.get());
    ASSERT_TRUE(text);
    item->put_StateType(StateEdit);
    text->SetSelectAll();
    text->PutSize(36);
    text->SetSelect(-1, 0);
    item->put_StateType(StateStatic);
    const QRectF box = boxOf(item.get());
    EXPECT_GT(box.height(), 5 * 36.0) << "the box holds the five lines";
    const QImage shot = canvasOnScreen(frame);
    saveShot(shot, "imported-text");
    // The last line's ink, in the lowest fifth of the box.
    const QRect last = toCanvas(w, QRectF(box.x(), box.bottom() - box.height() / 5, box.width(), box.height() / 5)).toAlignedRect();
    EXPECT_GT(inkIn(shot, last), 10) << "the last line on the canvas";
}

// ---------------------------------------------------------------- 4: full screen and back

TEST_F(TeacherFrame, FullScreenHasItsWaysBack) {
    CKpMFCMainFrame* frame = bigFrame();
    QAction* fullScreen = frame->commandAction(35337);
    ASSERT_TRUE(fullScreen);
    struct Way {
        const char* name;
        std::function<void()> leave;
    };
    const Way ways[] = {
        {"the menu entry again", [&] { frame->OnFrameCommand(35337); }},
        {"its button", [&] { fullScreen->trigger(); }},
        {"F11", [&] { QTest::keyClick(canvas(), Qt::Key_F11); }},
        {"Escape", [&] { QTest::keyClick(canvas(), Qt::Key_Escape); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        frame->OnFrameCommand(35337);
        settle();
        QTest::qWaitForWindowExposed(frame->window(), 30000);
        settle();
        EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_FULLSCREEN);
        EXPECT_TRUE(frame->window()->isFullScreen());
        saveShot(frame->window()->screen()->grabWindow(0).toImage(), QStringLiteral("full-screen"));
        way.leave();
        settle();
        EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_WINDOW);
        EXPECT_FALSE(frame->window()->isFullScreen());
    }
    // Escape outside full screen changes nothing.
    QTest::keyClick(canvas(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_WINDOW);
    saveShot(frame->window()->screen()->grabWindow(0).toImage(), QStringLiteral("back-in-the-window"));
}

// ---------------------------------------------------------------- 2: the whole page, and its zoom

TEST_F(TeacherFrame, TheWholePageIsShownWrittenToTheEdgeAndZoomed) {
    CKpMFCMainFrame* frame = bigFrame();
    QWidget* w = canvas();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(w && lesson);
    const QSize page = QGuiApplication::primaryScreen()->size();
    const QRectF pageRect(QPointF(0, 0), QSizeF(page));
    // Fitted at the start: the whole page inside the canvas, filling it one way.
    const QRectF shown = toCanvas(w, pageRect);
    EXPECT_TRUE(QRectF(w->rect()).adjusted(-1, -1, 1, 1).contains(shown)) << "the whole page in view";
    EXPECT_TRUE(std::abs(shown.width() - w->width()) <= 2 || std::abs(shown.height() - w->height()) <= 2);
    const int fitted = int(std::lround(shown.width() * 100 / page.width()));
    EXPECT_LT(fitted, 100);
    EXPECT_EQ(frame->zoomPercent()->text(), QStringLiteral("%1%").arg(fitted));
    saveShot(canvasOnScreen(frame), "fitted");

    // A stroke drawn to the canvas's right edge ends at the page's right edge.
    const QPoint from = toCanvas(w, QPointF(page.width() * 0.75, page.height() * 0.5)).toPoint();
    const QPoint to(int(shown.right()) - 2, from.y());
    drag(w, from, to);
    const QRectF ink = boxOf(firstItemOf(lesson).get());
    EXPECT_GT(ink.right(), page.width() * 0.98) << "in the page's pixels";
    // ... in the page's thumbnail,
    QWidget* thumbs = frame->paneContent(QStringLiteral("ID_TABS_THUMBNAIL"));
    const QImage board = thumbs->grab().toImage();
    saveShot(board, "thumbnail-right-edge");
    const int tw = 150, th = 150 * page.height() / page.width();
    const int gap = std::max(20, (thumbs->width() - tw) / 2);
    EXPECT_GT(markIn(board, QRect(gap + tw * 9 / 10, 20 + th / 2 - 5, tw / 10, 10)), 0) << "the thumbnail's right edge";
    EXPECT_EQ(markIn(board, QRect(gap + 2, 20 + th / 2 - 5, tw / 2, 10)), 0) << "nothing in its left half";
    // ... and in the PDF.
    const QString pdfPath = file(QStringLiteral("edge.pdf"));
    ASSERT_EQ(lesson->FileExport(3, pdfPath, 0, 0, VARIANT_FALSE), S_OK);
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(pdfPath.toStdString()));
    ASSERT_TRUE(pdf);
    std::unique_ptr<poppler::page> first(pdf->create_page(0));
    poppler::page_renderer renderer;
    const poppler::image img = renderer.render_page(first.get(), 36, 36);
    ASSERT_TRUE(img.is_valid());
    const QImage pdfPage = QImage(reinterpret_cast<const uchar*>(img.const_data()), img.width(), img.height(),
                                  img.bytes_per_row(), QImage::Format_ARGB32)
                               .copy();
    saveShot(pdfPage, "pdf-right-edge");
    EXPECT_GT(markIn(pdfPage, QRect(pdfPage.width() * 95 / 100, pdfPage.height() / 2 - 4, pdfPage.width() / 20, 8)), 0)
        << "the PDF page's right edge";

    // Zoom: the bar's controls zoom the view; zoomed in, the page scrolls; Fit Page shows it whole again.
    QSlider* slider = frame->window()->findChild<QSlider*>(QStringLiteral("ZoomSlider"));
    ASSERT_TRUE(slider);
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd); // +10 %
    settle();
    EXPECT_EQ(frame->zoomPercent()->text(), QStringLiteral("%1%").arg(fitted + 10));
    const QRectF viewZoomedIn = toCanvas(w, pageRect);
    EXPECT_NEAR(viewZoomedIn.width(), page.width() * (fitted + 10) / 100.0, 2);
    // Sane slider: 50 pixels along it change the zoom by less than half.
    const int perPixel = (slider->maximum() - slider->minimum()) / std::max(1, slider->width());
    EXPECT_LE(perPixel * 50, 200) << "positions per 50 pixels";
    // Zoomed past the canvas: scroll bars, and the whole page is reachable.
    for (int i = 0; i < 8; ++i) slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    settle();
    QScrollBar* across = w->findChild<QScrollBar*>(QStringLiteral("PageScrollH"));
    ASSERT_TRUE(across);
    EXPECT_TRUE(across->isVisible());
    across->setValue(across->maximum());
    settle();
    EXPECT_NEAR(toCanvas(w, pageRect).right(), w->width() - (w->findChild<QScrollBar*>(QStringLiteral("PageScrollV"))->isVisible()
                                                                  ? w->findChild<QScrollBar*>(QStringLiteral("PageScrollV"))->width()
                                                                  : 0),
                2);
    QImage zoomedShot = canvasOnScreen(frame);
    saveShot(zoomedShot, "zoomed-scrolled-right");
    // Fit Page from the status bar: the whole page again.
    frame->OnFrameCommand(36607);
    settle();
    EXPECT_EQ(frame->zoomPercent()->text(), QStringLiteral("%1%").arg(fitted));
    EXPECT_FALSE(across->isVisible());
    // Zoom In and Zoom Out of the toolbar: the view tool, a click zooms the page's content about it.
    const QRect whole = w->rect();
    const int before = markIn(canvasOnScreen(frame), whole);
    const double widthBefore = boxOf(firstItemOf(lesson).get()).width();
    // (About a point near the stroke's right end, so the grown stroke stays on the page.)
    const QPoint about = toCanvas(w, QPointF(page.width() * 0.92, ink.center().y())).toPoint();
    frame->OnFrameCommand(36524);
    tap(w, about);
    EXPECT_NEAR(boxOf(firstItemOf(lesson).get()).width(), widthBefore * 1.25, 2) << "zoom in";
    const int zoomedIn = markIn(canvasOnScreen(frame), whole);
    saveShot(canvasOnScreen(frame), "zoom-in-tool");
    EXPECT_GT(zoomedIn, before + before / 10) << "the canvas shows it";
    // The zoom field tells the zoom in effect, and only the tool in use is drawn pressed.
    const auto shownZoom = [frame] { return frame->zoomPercent()->text().chopped(1).toInt(); };
    EXPECT_NEAR(shownZoom(), fitted * 1.25, 1);
    frame->idleUpdate();
    EXPECT_TRUE(frame->commandAction(36524)->isChecked());
    EXPECT_FALSE(frame->commandAction(36523)->isChecked());
    frame->OnFrameCommand(36523);
    tap(w, about);
    tap(w, about);
    EXPECT_LT(markIn(canvasOnScreen(frame), whole), zoomedIn - zoomedIn / 10) << "zoom out";
    saveShot(canvasOnScreen(frame), "zoomed-in-and-out");
    EXPECT_NEAR(shownZoom(), fitted * 1.25 * 0.8 * 0.8, 1);
    frame->idleUpdate();
    EXPECT_TRUE(frame->commandAction(36523)->isChecked());
    EXPECT_FALSE(frame->commandAction(36524)->isChecked());
    // Fit Page brings the page's content back to the whole page, as one undo step.
    frame->OnFrameCommand(36607);
    settle();
    EXPECT_EQ(frame->zoomPercent()->text(), QStringLiteral("%1%").arg(fitted));
    EXPECT_NEAR(boxOf(firstItemOf(lesson).get()).width(), widthBefore, 2) << "fitted again";
    EXPECT_NEAR(boxOf(firstItemOf(lesson).get()).right(), ink.right(), 2);
    saveShot(canvasOnScreen(frame), "zoom-tools-fitted");
    // The slider zooms on from the zoom in effect.
    frame->OnFrameCommand(36524);
    tap(w, about);
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    settle();
    EXPECT_NEAR(shownZoom(), fitted * 1.25 + 10, 1);
    frame->OnFrameCommand(36607);
    settle();
    EXPECT_EQ(frame->zoomPercent()->text(), QStringLiteral("%1%").arg(fitted));
}
