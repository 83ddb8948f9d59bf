// The spotlight of the tools plug-in over the standard frame on a real
// display (run by FrameToolsUnderXvfb, with a compositor when one is
// installed): Tools > Spotlight opens the shade over the screen, a stroke
// through the light reaches the canvas and writes with the pen, a drag on the
// shade with the X server's own pointer moves the light, and a click opens
// its menu, whose "50%" makes the shade translucent where a compositor runs.
#include "frame/commands/XTestBackend.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/input/KpInput.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpSmallDocx.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include "support/Waits.h"
#include "tests/frame/window/XInputKit.h"

using namespace kp::frame;

namespace {

// Pauses for a fixed time while events run, then delivers what was posted in the meantime. It
// waits for no particular condition, so each caller picks a length that suits the step before it:
// 50 ms between moves of a drag, up to 500 ms after opening a window.
void settle(int ms = 150) {
    QTest::qWait(ms);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// What the program's XTest backend sent, processed and taken.
void taken(const QPoint& at, unsigned buttons) {
    // A miss is recorded with EXPECT and the test goes on, so one late move does not hide the
    // results after it. The second argument is the button state expected along with the position:
    // 0 with nothing held, Button1Mask during a drag.
    EXPECT_TRUE(kptest::backendInputTaken(at, buttons)) << "the pointer's input was not taken";
}

// Walks from the presentation through its active slide to the item list, stopping at the first
// step that fails. A null presentation or a failed call also gives 0, so 0 does not prove an empty
// slide; the test therefore compares a count taken before the stroke with one taken after it.
ULONG itemCount(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    ULONG count = 0;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) &&
        slide && SUCCEEDED(slide->get_PrimitiveItems(items.put())) && items)
        items->get_Count(&count);
    return count;
}

// Watches the canvas without disturbing it: returning false lets every event go on to the canvas,
// so the pen still writes while the presses are counted. Returning true for a press would keep it
// from the canvas.
class PressCounter : public QObject {
public:
    int presses = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) ++presses;
        return false;
    }
};

class ToolWindowsFrame : public kptest::FrameFixture {
protected:
    // The base fixture is set up before the platform check. A skip raised in SetUp also keeps the
    // test body from running, so the tests need no platform check of their own.
    void SetUp() override {
        kptest::FrameFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    }
};

} // namespace

// Pointer positions are confirmed through taken() and results are polled with waitFor(), whose
// return value is ignored: the EXPECT or ASSERT after each wait decides, so a timeout shows up as
// a failed check there.
TEST_F(ToolWindowsFrame, TheSpotlightLetsThePenWriteThroughItsLightAndMovesByItsShade) {
    CKpMFCMainFrame* frame = makeFrame();
    // A known place and size matter because the pointer works in screen coordinates: the stroke
    // further down is aimed at the middle of the screen, which has to lie over this window's
    // canvas.
    frame->window()->move(0, 0);
    frame->window()->resize(1280, 860);
    frame->window()->activateWindow();
    EXPECT_TRUE(kptest::waitUntilPlaced(frame->window())) << "the window is not where it was put";
    kptest::eventsDrained();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    IKpPluginMgr* manager = m_object->pluginManager();
    const kp::ComPtr<kptest::FakeApplication> app = connectBuiltPlugins(lesson);
    ASSERT_TRUE(app);

    QMenu* tools = frame->window()->findChild<QMenu*>(QStringLiteral("Menu12251"));
    ASSERT_TRUE(tools);
    QAction* spotlight = nullptr;
    // The entry is found by the command number kept in the action's data, so its caption and
    // position in the menu do not matter. No match leaves the pointer null for the ASSERT.
    for (QAction* a : tools->actions())
        if (a->data().toInt() == 37932) spotlight = a;
    ASSERT_TRUE(spotlight);
    frame->idleUpdate();
    EXPECT_TRUE(spotlight->isEnabled());
    // Taken before the trigger, since the shade is recognised as a visible top-level window that
    // is missing from this list and is exactly as large as the screen.
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    spotlight->trigger();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QWidget* shade = nullptr;
    kptest::waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && w->size() == screen) shade = w;
        return shade != nullptr;
    });
    ASSERT_TRUE(shade) << "the spotlight's shade over the screen";
    const QPoint centre(screen.width() / 2, screen.height() / 2);
    // A widget's mask is the region that belongs to its window. A point outside it is a real
    // opening, so the pointer there reaches the window beneath, which is what the stroke below
    // relies on.
    EXPECT_FALSE(shade->mask().contains(centre)) << "the light is a hole";
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("shades-spotlight.png")));

    QString why;
    // Without a backend the test ends here as skipped with the reason given, after the checks on
    // opening the shade have already run.
    std::unique_ptr<kp::input::InputBackend> pointer = createXTestBackend(&why);
    if (!pointer) GTEST_SKIP() << why.toStdString();
    using kp::input::Button;
    using kp::input::Source;

    // A stroke inside the light reaches the canvas beneath and is written there.
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    // Guards the stroke: if the screen's centre were not over the canvas, a missing item would say
    // nothing about the light.
    ASSERT_TRUE(QRect(canvas->mapToGlobal(QPoint(0, 0)), canvas->size()).contains(centre));
    PressCounter counter;
    canvas->installEventFilter(&counter);
    const ULONG itemsBefore = itemCount(lesson);
    // The pointer is brought to the starting point and confirmed there with no button held, so
    // that the press lands inside the light.
    pointer->moveTo(Source::System, centre.x() - 60, centre.y());
    taken(QPoint(centre.x() - 60, centre.y()), 0);
    // The press has no check of its own; the first move after it is expected with Button1Mask,
    // which covers it.
    pointer->button(Source::System, Button::Left, true);
    // Six moves from 40 left of the centre to 60 right of it. The division drops the fraction, so
    // x = -40 gives y = -13 and x = 60 gives y = 20; the release is therefore expected at centre +
    // (60, 20).
    for (int x = -40; x <= 60; x += 20) {
        pointer->moveTo(Source::System, centre.x() + x, centre.y() + x / 3);
        taken(QPoint(centre.x() + x, centre.y() + x / 3), Button1Mask);
    }
    pointer->button(Source::System, Button::Left, false);
    taken(QPoint(centre.x() + 60, centre.y() + 20), 0);
    kptest::waitFor([&] { return itemCount(lesson) > itemsBefore; });
    // Removed as soon as the stroke is done, so the presses of the later drag and click cannot add
    // to the count.
    canvas->removeEventFilter(&counter);
    EXPECT_EQ(counter.presses, 1);
    // Exactly one more item is asked for: a stroke that was lost or split into two would both
    // fail.
    EXPECT_EQ(itemCount(lesson), itemsBefore + 1) << "the pen wrote through the light";
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("shades-spotlight-written.png")));

    // A drag on the shade moves the light with it.
    const QPoint grab(80, 80);
    // This point near the screen's corner has to lie on the shade, outside the light, or the press
    // would go to the canvas.
    pointer->moveTo(Source::System, grab.x(), grab.y());
    taken(grab, 0);
    pointer->button(Source::System, Button::Left, true);
    // Five moves of 40 carry the pointer from x = 80 to x = 280, so the light should travel 200 to
    // the right. The checks below are built on that distance.
    for (int x = 40; x <= 200; x += 40) {
        pointer->moveTo(Source::System, grab.x() + x, grab.y());
        taken(QPoint(grab.x() + x, grab.y()), Button1Mask);
    }
    pointer->button(Source::System, Button::Left, false);
    taken(QPoint(grab.x() + 200, grab.y()), 0);
    // On a screen 1280 wide the point tested is 1280 / 6 - 20 = 193 left of the centre. It has to
    // become shade once the light has moved 200 to the right, while centre + 200, where the
    // opening found at the centre has travelled, must still be a hole.
    kptest::waitFor([&] { return shade->mask().contains(centre - QPoint(shade->width() / 6 - 20, 0)); });
    EXPECT_TRUE(shade->mask().contains(centre - QPoint(shade->width() / 6 - 20, 0))) << "the light's left part is shade now";
    EXPECT_FALSE(shade->mask().contains(centre + QPoint(200, 0)));
    // The count is compared with the same value as after the stroke, so an item written by the
    // drag would fail here.
    EXPECT_EQ(itemCount(lesson), itemsBefore + 1) << "the shade's drag wrote nothing";

    // A click on the shade opens its menu; "50%" shows the board through the shade with a compositor.
    pointer->moveTo(Source::System, 60, 60);
    taken(QPoint(60, 60), 0);
    // Press and release follow at one position with no move between them, which makes this a click
    // and not another drag of the light.
    pointer->button(Source::System, Button::Left, true);
    pointer->button(Source::System, Button::Left, false);
    taken(QPoint(60, 60), 0);
    QMenu* menu = nullptr;
    // The search is repeated on each poll because the menu may not exist until the click has been
    // handled. The assignment inside the condition also leaves the result in menu for the ASSERT
    // below.
    kptest::waitFor([&] { return (menu = shade->findChild<QMenu*>(QStringLiteral("Menu208"))) && menu->isVisible(); });
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("shades-spotlight-menu.png")));
    QAction* half = nullptr;
    for (QAction* a : menu->findChildren<QAction*>())
        if (a->data().toInt() == 10204) half = a;
    ASSERT_TRUE(half);
    // The popup is closed first and the action is then triggered directly, so the choice needs no
    // pointer and the next screenshot shows the shade without its menu.
    menu->hide();
    half->trigger();
    // 127 / 255 is about 0.498, so the tolerance of 0.01 would accept 0.5 as well. The value is
    // the widget's own property, not a pixel on the screen; how it really looks is left to the
    // screenshot.
    kptest::waitFor([&] { return std::abs(shade->windowOpacity() - 127 / 255.0) < 0.01; });
    EXPECT_NEAR(shade->windowOpacity(), 127 / 255.0, 0.01);
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("shades-spotlight-half.png")));
    manager->Uninit(KpVariant(int32_t(0)));
}

// The two shades answer a drag differently, and the checks follow that: the curtain changes its
// width and keeps its height, while the wrap screen keeps its size and changes its position.
// Timing rests on settle() here, not on confirmed input.
TEST_F(ToolWindowsFrame, TheCurtainIsPulledAsideByItsEdgeAndTheWrapScreenSlidesAway) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->move(0, 0);
    frame->window()->resize(1280, 860);
    frame->window()->activateWindow();
    settle();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    IKpPluginMgr* manager = m_object->pluginManager();
    const kp::ComPtr<kptest::FakeApplication> app = connectBuiltPlugins(lesson);
    ASSERT_TRUE(app);
    QMenu* tools = frame->window()->findChild<QMenu*>(QStringLiteral("Menu12251"));
    ASSERT_TRUE(tools);
    frame->idleUpdate();
    // Gives null when the action is missing or disabled, or when no new window of the screen's
    // size is visible after 400 ms. The list of earlier windows is taken anew on each call, so the
    // curtain from the first call cannot be mistaken for the wrap screen in the second.
    const auto open = [&](int32_t id) -> QWidget* {
        QAction* action = nullptr;
        for (QAction* a : tools->actions())
            if (a->data().toInt() == id) action = a;
        if (!action || !action->isEnabled()) return nullptr;
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        action->trigger();
        settle(400);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && w->size() == QGuiApplication::primaryScreen()->size()) return w;
        return nullptr;
    };
    QString why;
    std::unique_ptr<kp::input::InputBackend> pointer = createXTestBackend(&why);
    if (!pointer) GTEST_SKIP() << why.toStdString();
    using kp::input::Button;
    using kp::input::Source;
    // Moves in eight equal parts with a pause after each, so the window sees a gradual drag. Each
    // point is worked out from the start, so rounding does not add up, and i = 8 lands exactly on
    // the target.
    const auto drag = [&](QPoint from, QPoint to) {
        pointer->moveTo(Source::System, from.x(), from.y());
        settle();
        pointer->button(Source::System, Button::Left, true);
        for (int i = 1; i <= 8; ++i) {
            const QPoint p = from + (to - from) * i / 8;
            pointer->moveTo(Source::System, p.x(), p.y());
            settle(50);
        }
        pointer->button(Source::System, Button::Left, false);
        settle(300);
    };

    QWidget* curtain = open(37950);
    ASSERT_TRUE(curtain) << "Tools > Curtain covers the screen";
    // Read before the drag, while the curtain still has the full size that open() matched against
    // the screen.
    const QSize screen = curtain->size();
    // Its right edge pulled to the middle shows the right half of the board.
    drag(QPoint(screen.width() - 8, screen.height() / 2), QPoint(screen.width() / 2, screen.height() / 2));
    // The edge keeps its distance from the pointer. On a screen 1280 wide it is gripped at 1272
    // and released at 640, a shift of -632, which leaves a width of 648, or 640 + 8.
    EXPECT_NEAR(curtain->width(), screen.width() / 2 + 8, 3);
    EXPECT_EQ(curtain->height(), screen.height());
    QGuiApplication::primaryScreen()->grabWindow(0).save(kptest::testOutputFile(QStringLiteral("shades-curtain.png")));
    // The close box hides it.
    pointer->moveTo(Source::System, curtain->x() + curtain->width() - 30, curtain->y() + 30);
    settle();
    // The pointer now rests 30 in from the curtain's current right edge and 30 below its top; the
    // position comes from the narrowed curtain, not from the screen.
    pointer->button(Source::System, Button::Left, true);
    pointer->button(Source::System, Button::Left, false);
    settle(300);
    EXPECT_FALSE(curtain->isVisible());

    QWidget* wrap = open(37934);
    ASSERT_TRUE(wrap) << "Tools > Wrap screen covers the screen";
    // Half the screen's height is dragged, so y should become that half: 360 on a screen 720 high,
    // with the pointer going from 300 to 660. The end point stays on the screen only if the screen
    // is more than 600 high.
    drag(QPoint(400, 300), QPoint(400, 300 + screen.height() / 2));
    EXPECT_NEAR(wrap->y(), screen.height() / 2, 8) << "slid down by the drag";
    EXPECT_EQ(wrap->size(), screen);
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("shades-wrapscreen.png")));
    // A click opens its menu.
    pointer->moveTo(Source::System, 300, wrap->y() + 100);
    // The click was aimed relative to the window's new top, since the drag has moved it down and a
    // fixed screen position could miss it.
    settle();
    pointer->button(Source::System, Button::Left, true);
    pointer->button(Source::System, Button::Left, false);
    settle(400);
    QMenu* menu = wrap->findChild<QMenu*>(QStringLiteral("Menu207"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("shades-wrapscreen-menu.png")));
    menu->hide();
    manager->Uninit(KpVariant(int32_t(0)));
}

TEST_F(ToolWindowsFrame, ANoteFromTheToolsMenuIsWrittenOnWithThePen) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->move(0, 0);
    frame->window()->resize(1280, 860);
    frame->window()->activateWindow();
    settle();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    IKpPluginMgr* manager = m_object->pluginManager();
    const kp::ComPtr<kptest::FakeApplication> app = connectBuiltPlugins(lesson);
    ASSERT_TRUE(app);
    QMenu* tools = frame->window()->findChild<QMenu*>(QStringLiteral("Menu12251"));
    ASSERT_TRUE(tools);
    frame->idleUpdate();
    QAction* notes = nullptr;
    for (QAction* a : tools->actions())
        if (a->data().toInt() == 37946) notes = a;
    ASSERT_TRUE(notes);
    EXPECT_TRUE(notes->isEnabled());
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    notes->trigger();
    settle(500);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QWidget* note = nullptr;
    // The note is told apart by its size, a third of the screen each way with whole-number
    // division: 426 by 240 on a screen of 1280 by 720.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->isVisible() && w->size() == QSize(screen.width() / 3, screen.height() / 3)) note = w;
    ASSERT_TRUE(note) << "the note's window";
    QWidget* host = note->findChild<QWidget*>(QStringLiteral("NoteHost"));
    ASSERT_TRUE(host);
    // Limited to direct children so that widgets nested inside the canvas are not listed. The
    // first one is taken as the canvas, which the size check below supports.
    const QList<QWidget*> inside = host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(inside.isEmpty()) << "the canvas in the note";
    QWidget* canvas = inside.first();
    EXPECT_EQ(canvas->size(), note->size());
    // Renders the canvas into an image and counts the pixels that are clearly red. Pure red
    // counts, while a pale edge pixel such as (255, 128, 128) does not, because green and blue
    // must be below 90.
    const auto inked = [canvas] {
        const QImage image = canvas->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 150 && c.green() < 90 && c.blue() < 90; // the red pen
            }
        return count;
    };
    // Taken before the stroke, so red that is already in the note does not pass for ink.
    const int inkBefore = inked();

    QString why;
    std::unique_ptr<kp::input::InputBackend> pointer = createXTestBackend(&why);
    if (!pointer) GTEST_SKIP() << why.toStdString();
    using kp::input::Button;
    using kp::input::Source;
    // Converted to screen coordinates, because the pointer is moved on the screen and not within
    // the widget.
    const QPoint middle = canvas->mapToGlobal(QPoint(canvas->width() / 2, canvas->height() / 2));
    pointer->moveTo(Source::System, middle.x() - 100, middle.y() - 40);
    settle();
    pointer->button(Source::System, Button::Left, true);
    for (int i = 1; i <= 10; ++i) {
        // Draws a zigzag: odd steps drop by an extra 30 and the whole line sinks by 4 a step. From
        // the start at (-100, -40) relative to the middle, i = 1 goes to (-80, -6), i = 2 to (-60,
        // -32) and i = 10 to (100, 0).
        pointer->moveTo(Source::System, middle.x() - 100 + 20 * i, middle.y() - 40 + (i % 2 ? 30 : 0) + 4 * i);
        settle(50);
    }
    pointer->button(Source::System, Button::Left, false);
    settle(500);
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("tools-note-written.png")));
    // The margin of 50 pixels asks for a visible line, not a few stray dots.
    EXPECT_GT(inked(), inkBefore + 50) << "the stroke shows in the note";
    note->close();
    settle(300);
    manager->Uninit(KpVariant(int32_t(0)));
}

// Tools > Viewer, then Open with the X server's pointer: the open-file dialog
// does not block, so the test answers it as a user would (the file chosen,
// accepted) without a nested event loop. A picture, a PDF and (with
// LibreOffice) a Word document are shown; Exit hides the viewer.
TEST_F(ToolWindowsFrame, TheViewerFromTheToolsMenuOpensAPicture) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->move(0, 0);
    frame->window()->resize(1280, 860);
    frame->window()->activateWindow();
    settle();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    IKpPluginMgr* manager = m_object->pluginManager();
    const kp::ComPtr<kptest::FakeApplication> app = connectBuiltPlugins(lesson);
    ASSERT_TRUE(app);
    QMenu* tools = frame->window()->findChild<QMenu*>(QStringLiteral("Menu12251"));
    ASSERT_TRUE(tools);
    frame->idleUpdate();
    QAction* viewerAction = nullptr;
    for (QAction* a : tools->actions())
        if (a->data().toInt() == 37945) viewerAction = a;
    ASSERT_TRUE(viewerAction);
    EXPECT_TRUE(viewerAction->isEnabled());
    viewerAction->trigger();
    settle(500);
    QWidget* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"Dialog211" && w->isVisible()) viewer = w;
    ASSERT_TRUE(viewer) << "the viewer's dialog";
    EXPECT_EQ(viewer->size(), QSize(600, 450));
    // The page current in this stack tells which kind of document is shown: a QLabel for the
    // picture, the widget named ViewerPdf for a PDF.
    QStackedWidget* stack = viewer->findChild<QStackedWidget*>();
    ASSERT_TRUE(stack);

    // The directory and its files are deleted when this object goes out of scope, so it has to
    // live as long as the viewer may read from them.
    QTemporaryDir dir;
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(30, 140, 60));
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawEllipse(QRect(60, 20, 200, 160));
    // Painting is finished before the image is saved; otherwise the painter would stay active on
    // it until the end of the test.
    painter.end();
    const QString path = dir.filePath(QStringLiteral("a picture.png"));
    ASSERT_TRUE(picture.save(path));
    QString why;
    std::unique_ptr<kp::input::InputBackend> pointer = createXTestBackend(&why);
    if (!pointer) GTEST_SKIP() << why.toStdString();
    using kp::input::Button;
    using kp::input::Source;
    // True means that the button exists and the click was sent, not that the viewer has reacted.
    // Callers wait for the effect themselves.
    const auto click = [&](const char* name) {
        QWidget* button = viewer->findChild<QWidget*>(QString::fromLatin1(name));
        if (!button) return false;
        const QPoint at = button->mapToGlobal(button->rect().center());
        pointer->moveTo(Source::System, at.x(), at.y());
        settle();
        pointer->button(Source::System, Button::Left, true);
        pointer->button(Source::System, Button::Left, false);
        return true;
    };
    // Open, and the file chosen in the open-file dialog.
    const auto openFile = [&](const QString& file) {
        if (!click("ctl_208")) return false;
        QFileDialog* files = nullptr;
        // Looks for a visible dialog for up to 10 seconds. The result of the wait is not used; the
        // check after it decides, and it also covers a dialog that was never found.
        QTest::qWaitFor([&] {
            files = viewer->findChild<QFileDialog*>(QStringLiteral("ViewerOpenFile"));
            return files && files->isVisible();
        }, 10000);
        if (!files || !files->isVisible()) return false;
        files->selectFile(file);
        // The cast is needed because QFileDialog declares done() as protected while QDialog has it
        // public. The call is still virtual, so the file dialog's own handling runs.
        static_cast<QDialog*>(files)->done(QDialog::Accepted); // as the Open button, without its checks
        settle(300);
        return true;
    };
    ASSERT_TRUE(openFile(path)) << "the open-file dialog";
    // The cast gives null for any page that is not a label, so the ASSERT checks the kind of page
    // as well as its presence.
    auto* shown = qobject_cast<QLabel*>(stack->currentWidget());
    ASSERT_TRUE(shown) << "the picture page";
    // Equal to the size of the image drawn above, so the label holds the picture unscaled.
    EXPECT_EQ(shown->pixmap().size(), QSize(320, 200));
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("tools-viewer-picture.png")));

    // A PDF of two pages.
    const QString pdfPath = dir.filePath(QStringLiteral("worksheet.pdf"));
    {
        // The inner block matters: at its end the painter is destroyed before the writer, which
        // completes the PDF before the viewer is asked to open it.
        QPdfWriter writer(pdfPath);
        QPainter page(&writer);
        QFont font = page.font();
        font.setPointSize(28);
        page.setFont(font);
        // Positions are in the writer's device units, 1200 to the inch by default, so the text
        // starts half an inch from the left and one inch down.
        page.drawText(QPointF(600, 1200), QStringLiteral("Worksheet: page 1"));
        page.setPen(QPen(QColor(200, 30, 30), 40));
        page.drawEllipse(QRectF(1200, 2400, 4000, 3000));
        writer.newPage();
        page.drawText(QPointF(600, 1200), QStringLiteral("Worksheet: page 2"));
    }
    ASSERT_TRUE(openFile(pdfPath));
    settle(500);
    auto* pdfView = viewer->findChild<QWidget*>(QStringLiteral("ViewerPdf"));
    ASSERT_TRUE(pdfView);
    EXPECT_EQ(stack->currentWidget(), pdfView) << "the PDF's pages";
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("tools-viewer-pdf.png")));

    // A Word document, shown as LibreOffice's PDF of it.
    if (!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        // Where soffice is not found this part is passed over without skipping the test, so the
        // Exit button is still tried.
        const QString docx = dir.filePath(QStringLiteral("lesson notes.docx"));
        ASSERT_TRUE(kptest::writeSmallDocx(docx, QStringLiteral("Lesson notes: the water cycle")));
        ASSERT_TRUE(openFile(docx));
        // The PDF page was current before this file was opened. Unless the viewer leaves it first,
        // the wait below would succeed at once on the old document.
        EXPECT_NE(stack->currentWidget(), pdfView) << "an empty page while converting";
        // Allows 150 seconds, since the conversion to PDF has to finish before the page changes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return stack->currentWidget() == pdfView; }, 150000)) << "the document's pages";
        settle(500);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            kptest::testOutputFile(QStringLiteral("tools-viewer-docx.png")));
    }

    ASSERT_TRUE(click("ctl_213"));
    settle(400);
    // The viewer is checked for being hidden, not destroyed, so its pointer is still used after
    // the click on Exit.
    EXPECT_FALSE(viewer->isVisible());
    manager->Uninit(KpVariant(int32_t(0)));
}
