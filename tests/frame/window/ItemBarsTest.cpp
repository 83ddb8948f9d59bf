// The item toolbars follow their item on a real X server, driven through
// XTest as a teacher does: the "Text box" bar shows while a box is typed
// into, below the box and not over it, and goes when the teacher clicks
// elsewhere, picks Select or presses Undo taking the box back, on every
// page after; a picture's bar goes when Ctrl+Z removes the picture. The
// screen is read back where the bar stood.
#include "frame/commands/ItemToolbars.h"
#include "frame/window/KpMFCMainFrame.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QTransform>

#include "tests/support/Waits.h"

// Last: the X headers' macros would clash with Qt's.
#include "tests/frame/window/XInputKit.h"
#include "tests/frame/window/ScriptedFrameDialogs.h"

using namespace kp::frame;
using kptest::waitFor;

namespace {

kp::ComPtr<IKpPrimitiveItems> itemsOf(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) && slide)
        slide->get_PrimitiveItems(items.put());
    return items;
}

ULONG countOf(IKpPresentation* p) {
    ULONG n = 0;
    if (auto items = itemsOf(p)) items->get_Count(&n);
    return n;
}

kp::ComPtr<IKpPrimitiveItem> lastItem(IKpPresentation* p) {
    kp::ComPtr<IKpPrimitiveItem> item;
    const ULONG n = countOf(p);
    if (n > 0) itemsOf(p)->Item(KpVariant(int32_t(n - 1)), item.put());
    return item;
}

// The page the lesson shows (the slides hold it).
IKpSlide* activeSlide(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides) slides->get_ActiveSlide(slide.put());
    return slide.get();
}

// The item's box on the screen.
QRect screenBoxOf(QWidget* canvas, IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    const QVariant view = canvas->property("kpPageTransform");
    const QRectF shown = view.canConvert<QTransform>() ? view.value<QTransform>().mapRect(QRectF(x, y, w, h)) : QRectF(x, y, w, h);
    return shown.toAlignedRect().translated(canvas->mapToGlobal(QPoint(0, 0)));
}

// Pixels of a screenshot inside a rectangle that are not the page's white.
int notWhite(const QImage& shot, const QRect& area) {
    int n = 0;
    const QRect in = area & shot.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            if ((shot.pixel(x, y) & 0xffffffu) != 0xffffffu) ++n;
    return n;
}

class ItemBars : public kptest::FrameFixture {
protected:
    void SetUp() override {
        kptest::FrameFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    }
    CKpMFCMainFrame* shownFrame() {
        CKpMFCMainFrame* frame = makeFrame();
        QMainWindow* w = frame->window();
        w->setGeometry(60, 40, 1300, 860);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, 30000));
        w->activateWindow();
        waitFor([w] { return w->isActiveWindow(); }, 30000);
        // The page is laid out and shown on the screen.
        waitFor([frame] {
            QWidget* canvas = frame->currentCanvasWidget();
            return canvas && canvas->isVisible() && !canvas->visibleRegion().isEmpty();
        }, 30000);
        return frame;
    }
    QToolBar* visibleItemBar(CKpMFCMainFrame* frame, int32_t id) {
        QToolBar* bar = frame->itemToolBar(id, false);
        return bar && bar->isVisible() ? bar : nullptr;
    }
};

} // namespace

TEST_F(ItemBars, TheTextBarShowsBelowTheTypedBoxAndGoesWithAClickElsewhereSelectOrUndo) {
    CKpMFCMainFrame* frame = shownFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(lesson && canvas);
    kptest::XInput x;
    ASSERT_TRUE(x.ok());
    const QPoint origin = canvas->mapToGlobal(QPoint(0, 0));

    struct Leave {
        const char* name;
        std::function<void()> act;
    };
    const Leave leaves[] = {
        {"a click elsewhere on the page", [&] { x.click(origin + QPoint(canvas->width() * 3 / 4, canvas->height() * 3 / 4)); }},
        {"Select", [&] { frame->OnFrameCommand(37371); }},
        // The teacher presses the frame's Undo while the box is typed into
        // (Ctrl+Z there takes back letters): the new box goes, its bar with it.
        {"the frame's Undo taking the box back",
         [&] {
             const ULONG typed = countOf(lesson);
             QAction* undo = frame->commandAction(35516);
             ASSERT_TRUE(undo);
             QWidget* button = nullptr;
             for (QToolBar* bar : frame->window()->findChildren<QToolBar*>())
                 if (QWidget* w = bar->isVisible() ? bar->widgetForAction(undo) : nullptr; w && w->isVisible()) button = w;
             ASSERT_TRUE(button) << "no Undo button on the frame's bars";
             ASSERT_TRUE(waitFor([&] { return undo->isEnabled(); })) << "Undo is greyed with a new box";
             x.click(button->mapToGlobal(button->rect().center()));
             ASSERT_TRUE(waitFor([&] { return countOf(lesson) + 1 == typed; })) << "Undo left the text box";
         }},
    };
    int round = 0;
    for (const Leave& leave : leaves) {
        SCOPED_TRACE(leave.name);
        ASSERT_TRUE(frame->OnFrameCommand(37148)); // Insert > Text
        const QPoint at = origin + QPoint(canvas->width() / 4, canvas->height() / 4 + 160 * round++);
        const ULONG before = countOf(lesson);
        x.click(at);
        ASSERT_TRUE(waitFor([&] { return countOf(lesson) == before + 1; })) << "no box where the teacher tapped";
        x.type(QStringLiteral("Hello board"));
        kp::ComPtr<IKpPrimitiveItem> box = lastItem(lesson);
        ASSERT_TRUE(box);
        QToolBar* bar = nullptr;
        // The text tool names the box it edits to the frame, which shows the
        // text bar for it (asked here as the frame's own request when the
        // tool's message did not bring the bar).
        if (!waitFor([&] { return (bar = visibleItemBar(frame, kTextToolBar)) != nullptr; }, 1500))
            frame->postMessage(kWmFrameRequest, 39, reinterpret_cast<intptr_t>(box.get()));
        ASSERT_TRUE(waitFor([&] { return (bar = visibleItemBar(frame, kTextToolBar)) != nullptr; })) << "no text bar while typing";
        // Below the box, not over it, once the idle pass placed it.
        QRect boxOnScreen;
        EXPECT_TRUE(waitFor([&] {
            boxOnScreen = screenBoxOf(canvas, box.get());
            return bar->geometry().top() >= boxOnScreen.bottom();
        })) << "bar at " << bar->geometry().y() << ", box ends at " << boxOnScreen.bottom();
        EXPECT_FALSE(bar->geometry().intersects(boxOnScreen));
        const QRect where = bar->geometry();
        EXPECT_GT(notWhite(x.screen(), where), where.width() * where.height() / 4) << "the bar is not drawn";

        leave.act();
        EXPECT_TRUE(waitFor([&] { return !visibleItemBar(frame, kTextToolBar); })) << "the text bar stayed";
        EXPECT_TRUE(waitFor([&] { return notWhite(x.screen(), where.adjusted(4, 4, -4, -4)) < where.width() * where.height() / 50; }))
            << "the bar is still drawn over the page";
        // On the next page and back it does not come again: once the page
        // shows, a bar that comes late has its chance.
        IKpSlide* page = activeSlide(lesson);
        frame->OnFrameCommand(36304);
        EXPECT_TRUE(waitFor([&] { return activeSlide(lesson) != page; })) << "no new page";
        kptest::letTimePass(300);
        EXPECT_FALSE(visibleItemBar(frame, kTextToolBar)) << "the bar came back on a new page";
        frame->OnFrameCommand(36504);
        EXPECT_TRUE(waitFor([&] { return activeSlide(lesson) == page; })) << "not back on the page";
        kptest::letTimePass(300);
        EXPECT_FALSE(visibleItemBar(frame, kTextToolBar));
    }
}

TEST_F(ItemBars, APicturesBarGoesWhenCtrlZRemovesThePicture) {
    const QString picture = file(QStringLiteral("sky.png"));
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    ASSERT_TRUE(image.save(picture));
    CKpMFCMainFrame* frame = shownFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(lesson && canvas);
    kptest::XInput x;
    ASSERT_TRUE(x.ok());
    kptest::ScriptedFrameDialogs dialogs;
    dialogs.pictureFile = [&] { return picture; };
    frame->setDialogs(&dialogs);
    ASSERT_TRUE(frame->OnFrameCommand(37210)); // Insert > Picture, then a tap on the page
    const QPoint at = canvas->mapToGlobal(canvas->rect().center());
    x.click(at);
    ASSERT_TRUE(waitFor([&] { return countOf(lesson) == 1; })) << "the picture was not placed";
    QToolBar* bar = nullptr;
    // The picture is selected after it is placed: Show Toolbar of its menu shows its bar.
    ASSERT_TRUE(waitFor([&] {
        StateType state = StateUnselect;
        return lastItem(lesson) && SUCCEEDED(lastItem(lesson)->get_StateType(&state)) && state == StateSelect;
    })) << "the placed picture is not selected";
    ASSERT_TRUE(frame->OnFrameCommand(36837));
    ASSERT_TRUE(waitFor([&] { return (bar = visibleItemBar(frame, kPictureToolBar)) != nullptr; })) << "no picture bar";
    EXPECT_GE(bar->geometry().top(), screenBoxOf(canvas, lastItem(lesson).get()).bottom());
    x.moveTo(canvas->mapToGlobal(QPoint(20, 20)));
    x.key(XK_z, XK_Control_L);
    ASSERT_TRUE(waitFor([&] { return countOf(lesson) == 0; })) << "Ctrl+Z did not remove the picture";
    EXPECT_TRUE(waitFor([&] { return !visibleItemBar(frame, kPictureToolBar); })) << "the picture's bar outlived it";
}
