// The resource grid over the standard frame on a real X display
// (ResourceGridUnderXvfb): a picture and a sound are dragged through XTest
// from the grid onto the canvas; the picture appears there as a selected
// picture item and comes back with the lesson after save and reopen, the
// sound plays from its button. Screenshots go to the screenshots folder.
#include "frame/commands/XTestBackend.h"
#include "frame/library/frames/PaneSubject.h"
#include "frame/library/frames/ResourceObjectTemplateFrame.h"
#include "frame/library/frames/ResourceLibFrame.h"
#include "frame/library/frames/SubjectToolFrame.h"
#include "frame/KpCommandNames.h"
#include "interfaces/IKpPluginMgr.h"
#include "frame/library/thumbnails/LocalResourceView.h"
#include "frame/library/thumbnails/LocalResourceViewFrame.h"
#include "frame/window/KpFrameWnd.h"
#include "interfaces/IKpItemVideo.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/input/KpInput.h"
#include "tests/support/KpSoundFiles.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QtEndian>

#include "support/Waits.h"
#include "tests/frame/window/XInputKit.h"

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

// What the program's XTest backend sent, processed by the X server (the
// pointer at `at` with `buttons` held) and taken by the windows.
void taken(const QPoint& at, unsigned buttons) {
    // A miss is recorded with EXPECT rather than ending anything, so a drag that loses one step
    // still goes on to its button release.
    EXPECT_TRUE(kptest::backendInputTaken(at, buttons)) << "the pointer's input was not taken";
}

// The condition is tested before the clock, so one that already holds returns at once, and it is
// tested again after each drain of the event queue. The time limit is looked at between drains, so
// a long drain can overrun `ms`. A timeout only returns false: the caller decides whether that
// fails the test.
template <class F>
bool waitFor(F done, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        settle();
    }
    return true;
}

// Walks from the presentation to the slides, the active slide and its items, and stops at the
// first call that fails or hands back null. The answer is then an empty pointer, which the helpers
// below test for, so they can be polled while a lesson is still opening.
kp::ComPtr<IKpPrimitiveItems> itemsOfActive(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) &&
        slide)
        slide->get_PrimitiveItems(items.put());
    return items;
}

// Zero means an empty slide and also a null presentation or a missing slide. Waiting for a count
// of 1 or 2 is therefore meaningful, while a count of 0 proves little.
int countOf(IKpPresentation* p) {
    ULONG n = 0;
    if (auto items = itemsOfActive(p)) items->get_Count(&n);
    return int(n);
}

// The index is zero-based: the first item dropped is asked for as 0. The pointer is empty when the
// slide cannot be reached, so callers check the count or the pointer before they use it.
kp::ComPtr<IKpPrimitiveItem> itemAt(IKpPresentation* p, int i) {
    kp::ComPtr<IKpPrimitiveItem> item;
    if (auto items = itemsOfActive(p)) items->Item(KpVariant(int32_t(i)), item.put());
    return item;
}

// Starts from -1, so a selection that cannot be reached differs from an empty one, which counts 0.
// Unlike countOf, it needs a presentation that is not null.
LONG selectedCount(IKpPresentation* p) {
    kp::ComPtr<IKpModules> modules;
    kp::ComPtr<IKpSelection> selection;
    LONG n = -1;
    if (SUCCEEDED(p->get_Modules(modules.put())) && modules && SUCCEEDED(modules->get_Selection(-1, selection.put())) &&
        selection)
        selection->Count(&n);
    return n;
}

// Counts the pixels near a colour, so that smoothing and scaling do not spoil an exact match. The
// area is first cut to the image, which keeps pixelColor inside its bounds; an area wholly outside
// gives an empty rectangle and a count of 0.
int colourIn(const QImage& image, const QRect& area, QColor colour) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are summed and the comparison adds 1 or 0. Against
            // (220, 30, 30), a pixel of (210, 40, 45) differs by 10 + 10 + 15 = 35 and counts; one
            // of (200, 45, 40) differs by 45 and does not.
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                         std::abs(c.blue() - colour.blue()) < 40;
        }
    return n;
}

// The image is returned as well as saved, so the pixel checks look at the same picture that is
// left in the output folder.
QImage screenShot(const QString& name) {
    const QImage shot = kptest::screenAtRest(30000, 300);
    shot.save(kptest::testOutputFile(QStringLiteral("resource-grid-%1.png").arg(name)));
    return shot;
}

// Two seconds of a quiet 440 Hz tone, 16-bit mono PCM at 22050 Hz.
QByteArray toneWav() {
    // 44100 samples of two bytes each make 88200 bytes of data. The peak of 2000 is about a
    // sixteenth of the 16-bit range, and the samples are written little-endian whatever the
    // machine's own byte order.
    const int rate = 22050, samples = rate * 2;
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(2000 * std::sin(2 * M_PI * 440 * i / rate)), data.data() + 2 * i);
    return kptest::monoPcmWave(rate, 16, data);
}

// Adds the X display requirement and a frame at a known place to the common frame fixture. The
// tests aim at screen coordinates, so both have to hold before any pointer input is sent.
class ResourceGridFrame : public kptest::FrameFixture {
protected:
    // The base set-up runs first, since the platform name is asked of the running application. A
    // skip raised here keeps the test body from running at all.
    void SetUp() override {
        kptest::FrameFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    }
    // The standard frame at the screen's top left, 1200 by 860, active.
    CKpMFCMainFrame* shownFrame();
};

// Moving and showing a window under X takes effect later, so the frame is waited for before anyone
// maps a widget point to the screen; coordinates taken too early would miss their target. The
// check is an EXPECT because a fatal assertion cannot be used in a function that returns a value.
CKpMFCMainFrame* ResourceGridFrame::shownFrame() {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->move(0, 0);
    frame->window()->resize(1200, 860);
    frame->window()->show();
    frame->window()->activateWindow();
    EXPECT_TRUE(kptest::waitUntilPlaced(frame->window())) << "the window is not where it was put";
    settle();
    return frame;
}

// Press on the centre of a grid cell, travel in steps to `to` (screen), release.
void dragTo(kp::input::InputBackend& pointer, const QPoint& from, const QPoint& to) {
    using kp::input::Button;
    using kp::input::Source;
    // Each pointer action is followed by a wait for the server and the windows to take it. Without
    // these waits the moves could run together and the widgets would see a press and a release
    // with little travel between them.
    pointer.moveTo(Source::System, from.x(), from.y());
    taken(from, 0);
    pointer.button(Source::System, Button::Left, true);
    taken(from, Button1Mask);
    // The drag starts at the first move: 3 pixels right and down of the centre.
    pointer.moveTo(Source::System, from.x() + 3, from.y() + 3);
    taken(QPoint(from.x() + 3, from.y() + 3), Button1Mask);
    // Twelve steps give the windows under the way their enter and move events. From (100, 100) to
    // (220, 160) the first step is (110, 105) and the twelfth is exactly `to`, so the release
    // happens at the target and not at a rounded neighbour.
    for (int step = 1; step <= 12; ++step) {
        const QPoint at = from + (to - from) * step / 12;
        pointer.moveTo(Source::System, at.x(), at.y());
        taken(at, Button1Mask);
    }
    pointer.button(Source::System, Button::Left, false);
    taken(to, 0);
}

} // namespace

TEST_F(ResourceGridFrame, APictureAndASoundDraggedOntoTheCanvasArePlacedSavedAndPlayed) {
    CKpMFCMainFrame* frame = shownFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(lesson && canvas);

    const QString folder = file(QStringLiteral("library"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QColor red(220, 30, 30);
    // The picture is twice as wide as high, so fitted into the insert size of 240 by 240 set below
    // it should measure 240 by 120.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(red);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/Red Square.png")));
    {
        // The block ends the life of the QFile, which flushes and closes it, so the whole sound is
        // on disk before the view reads the folder.
        QFile wav(folder + QStringLiteral("/tone.wav"));
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
        wav.write(toneWav());
    }

    // The view as a tool window beside the frame.
    CLocalResourceView view;
    view.setWindowFlags(Qt::Tool);
    view.setWindowTitle(QStringLiteral("Resources"));
    BindResourceViewToFrame(view, frame);
    view.SetInsertSize(240, 240);
    // The left edge at 1260 lies beyond the frame's width of 1200, so the tool window does not
    // cover the canvas that receives the drop.
    view.setGeometry(1260, 80, 300, 420);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 30000));
    settle();
    ASSERT_TRUE(view.ShowFolder(folder));
    CThumbnailWnd* grid = view.grid();
    // The slots are counted only once the grid has stopped working, as a count taken earlier might
    // see the folder half listed.
    ASSERT_TRUE(waitFor([&] { return !grid->busy(); }));
    ASSERT_EQ(grid->filledSlots(), 2);
    // Finds the cell by file name, so the test does not depend on the order in which the grid
    // sorts. The position is worked out at each call from the current layout; a name that is not
    // there gives a null point.
    auto cellOnScreen = [&](const QString& name) {
        for (int i = 0; i < grid->filledSlots(); ++i)
            if (grid->slot(i).fileName == name) return grid->mapToGlobal(grid->layout().cell(i, grid->cellSize()).center());
        return QPoint();
    };
    screenShot(QStringLiteral("before"));

    QString why;
    // The backend is asked for after the folder has been listed, so those checks run even on a
    // display where XTest input is not to be had and the rest is skipped.
    std::unique_ptr<kp::input::InputBackend> pointer = createXTestBackend(&why);
    if (!pointer) GTEST_SKIP() << why.toStdString();

    const QPoint target = canvas->mapToGlobal(QPoint(canvas->width() / 3, canvas->height() / 3));
    dragTo(*pointer, cellOnScreen(QStringLiteral("Red Square.png")), target);
    // The wait is for exactly one item, so it also relies on the new lesson's slide being empty at
    // the start.
    ASSERT_TRUE(waitFor([&] { return countOf(lesson) == 1; })) << "the picture is on the slide";
    kp::ComPtr<IKpPrimitiveItem> placed = itemAt(lesson, 0);
    ASSERT_TRUE(placed);
    QString type;
    placed->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpImagePic"));
    EXPECT_EQ(selectedCount(lesson), 1) << "the placed picture is selected";
    const QImage dropped = screenShot(QStringLiteral("picture-dropped"));
    // Its top-left is where the dragged cell's top-left was let go: 240 by 120 on screen.
    const QRect around(target - QPoint(43, 52), QSize(240, 120));
    // Ten pixels are trimmed from each side, which leaves 220 by 100, or 22000 pixels. At least
    // 14401 of them must be red, so a small shift or marks drawn over the picture are tolerated,
    // but a wrong place or size is not.
    EXPECT_GT(colourIn(dropped, around.adjusted(10, 10, -10, -10), red), 200 * 90 * 8 / 10)
        << "the red picture shows where it was dropped";

    // The sound, dropped lower down, plays from its button.
    const QPoint soundTarget = canvas->mapToGlobal(QPoint(canvas->width() / 3, canvas->height() * 2 / 3));
    dragTo(*pointer, cellOnScreen(QStringLiteral("tone.wav")), soundTarget);
    ASSERT_TRUE(waitFor([&] { return countOf(lesson) == 2; })) << "the sound is on the slide";
    // The second drop is expected behind the first in the slide's order, hence index 1.
    kp::ComPtr<IKpPrimitiveItem> sound = itemAt(lesson, 1);
    sound->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpMediaAudio"));
    kp::ComPtr<IKpItemVideo> player = kp::query<IKpItemVideo>(sound.get());
    ASSERT_TRUE(player);
    // The play button is the sound's control widget on the canvas.
    QWidget* button = nullptr;
    // The button is recognised by its size of 58 by 34 among the visible descendants of the
    // canvas. Another visible widget of that size would be taken for it, and a change of the
    // button's size has to be followed here.
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* w : canvas->findChildren<QWidget*>())
            if (w->isVisible() && w->size() == QSize(58, 34)) button = w;
        return button != nullptr;
    })) << "the sound's play button shows";
    screenShot(QStringLiteral("sound-dropped"));
    const QPoint press = button->mapToGlobal(button->rect().center());
    pointer->moveTo(kp::input::Source::System, press.x(), press.y());
    taken(press, 0);
    pointer->button(kp::input::Source::System, kp::input::Button::Left, true);
    taken(press, Button1Mask);
    pointer->button(kp::input::Source::System, kp::input::Button::Left, false);
    // Declared outside the wait so that the failure message can show the last state read.
    LONG state = 0;
    EXPECT_TRUE(waitFor([&] { return SUCCEEDED(player->GetState(&state)) && state == 3; }))
        << "the sound plays; its state is " << state;
    screenShot(QStringLiteral("sound-playing"));
    player->Stop();
    settle();

    // Saved and opened again: the picture and the sound are in the lesson.
    const QString saved = file(QStringLiteral("grid.tev"));
    ASSERT_EQ(lesson->FileSaveAs(saved), S_OK);
    view.hide();
    CKpMFCMainFrame* again = makeFrame();
    again->window()->move(0, 0);
    again->window()->resize(1200, 860);
    // Answers the file question without a dialog: a question about opening gets the saved path,
    // one about saving gets an empty name. It has to be in place before the Open command, which
    // asks it.
    kptest::scriptedQuestions(*again).file = [saved](bool save, const QString&) { return save ? QString() : saved; };
    again->OnFrameCommand(35356); // File > Open
    // The result is not looked at here, because the two assertions below tell a lesson that never
    // opened from one that opened with the wrong number of items.
    waitFor([&] { return again->currentPresentation() && countOf(again->currentPresentation()) == 2; }, 30000);
    IKpPresentation* reopened = again->currentPresentation();
    ASSERT_TRUE(reopened);
    ASSERT_EQ(countOf(reopened), 2);
    QStringList types;
    for (int i = 0; i < 2; ++i) {
        itemAt(reopened, i)->get_Type(&type);
        types << type;
    }
    // Sorted so that the check is on which items came back and not on their order.
    types.sort();
    EXPECT_EQ(types, QStringList({"KpImagePic", "KpMediaAudio"}));
    const QImage shown = screenShot(QStringLiteral("reopened"));
    // The whole window is searched, as the picture's screen position in the second frame is not
    // worked out. The same 14400 pixels are half of the 240 by 120 it covered when dropped.
    EXPECT_GT(colourIn(shown, again->window()->geometry(), red), 200 * 90 * 8 / 10) << "the red picture after the reopen";
}

// Insert > Resource Library through the menu bar: the strip shows the
// annotation folder along the bottom of the canvas; a picture dragged from
// it lands on the slide, selected; the strip's edge dragged left keeps whole
// cells; a click on it and Escape put it away.
TEST_F(ResourceGridFrame, TheResourceStripFromTheInsertMenuPlacesADraggedPicture) {
    CKpMFCMainFrame* frame = shownFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(lesson && canvas);
    // The two parts are joined without a separator, so the library folder has to end with one for
    // this to be a subfolder of it.
    const QString annotation = m_builder->imageLibFolder + QStringLiteral("Annotation");
    ASSERT_TRUE(QDir().mkpath(annotation));
    const QColor blue(30, 60, 220);
    // Only number 2 is blue. The others take hues 0, 25, 75, 100 and 125 with a blue channel of
    // roughly 131 at most, at least 80 away from the 220 looked for, so none of them can pass for
    // it in colourIn.
    for (int i = 0; i < 6; ++i) {
        QImage picture(90, 60, QImage::Format_RGB32);
        picture.fill(i == 2 ? blue : QColor::fromHsv(i * 25, 120, 230));
        // The number is padded to two digits, so the blue one is "mark 02.png", the name looked up
        // in the grid further down.
        ASSERT_TRUE(picture.save(annotation + QStringLiteral("/mark %1.png").arg(i, 2, 10, QLatin1Char('0'))));
    }

    QString why;
    std::unique_ptr<kp::input::InputBackend> pointer = createXTestBackend(&why);
    if (!pointer) GTEST_SKIP() << why.toStdString();
    using kp::input::Button;
    using kp::input::Source;
    // Waits after the move, the press and the release, so when it returns the windows have handled
    // the whole click and the next coordinates can be read.
    auto click = [&](QPoint at) {
        pointer->moveTo(Source::System, at.x(), at.y());
        taken(at, 0);
        pointer->button(Source::System, Button::Left, true);
        taken(at, Button1Mask);
        pointer->button(Source::System, Button::Left, false);
        taken(at, 0);
    };
    QMenuBar* bar = frame->window()->menuBar();
    QMenu* insert = frame->window()->findChild<QMenu*>(QStringLiteral("Menu12253"));
    ASSERT_TRUE(bar && insert);
    QAction* entry = nullptr;
    // The entry is found by the command number in its data, so its caption may change or be
    // translated.
    for (QAction* a : insert->actions())
        if (a->data().toInt() == ID_RESOURCE_LIBRARY) entry = a;
    ASSERT_TRUE(entry);
    frame->idleUpdate();
    click(bar->mapToGlobal(bar->actionGeometry(insert->menuAction()).center()));
    ASSERT_TRUE(waitFor([&] { return insert->isVisible(); }, 5000)) << "the Insert menu opens";
    screenShot(QStringLiteral("strip-menu"));
    click(insert->mapToGlobal(insert->actionGeometry(entry).center()));
    // The strip is asked for without a wait, so it must exist once the click on the entry has been
    // taken. Its showing and the filling of its grid may come later and are waited for.
    CResourceLibFrame* strip = frame->resourceLibFrame();
    ASSERT_TRUE(strip);
    ASSERT_TRUE(waitFor([&] { return strip->isVisible() && !strip->view()->grid()->busy(); }));
    EXPECT_EQ(strip->GetFolder(), annotation);
    const QRect onScreen(canvas->mapToGlobal(QPoint(0, 0)), canvas->size());
    // The canvas rectangle is mapped to the screen because the strip's own geometry is in screen
    // coordinates, as a top-level window's is.
    EXPECT_EQ(strip->geometry().bottom(), onScreen.bottom());
    screenShot(QStringLiteral("strip-shown"));

    // The blue picture's cell dragged onto the canvas.
    CThumbnailWnd* grid = strip->view()->grid();
    QPoint cell;
    for (int i = 0; i < grid->filledSlots(); ++i)
        if (grid->slot(i).fileName == u"mark 02.png") cell = grid->mapToGlobal(grid->layout().cell(i, grid->cellSize()).center());
    ASSERT_FALSE(cell.isNull()) << "the blue picture is on the first page";
    const QPoint target = canvas->mapToGlobal(QPoint(canvas->width() / 2, canvas->height() / 3));
    dragTo(*pointer, cell, target);
    ASSERT_TRUE(waitFor([&] { return countOf(lesson) == 1; })) << "the picture is on the slide";
    QString type;
    itemAt(lesson, 0)->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpImagePic"));
    EXPECT_EQ(selectedCount(lesson), 1);
    const QImage dropped = screenShot(QStringLiteral("strip-picture-dropped"));
    // More than 1600 blue pixels are wanted in a box of 160 by 160 around the drop. That is loose
    // on purpose of size and offset: it shows that the right picture landed near the pointer, not
    // its exact measure.
    EXPECT_GT(colourIn(dropped, QRect(target - QPoint(60, 60), QSize(160, 160)), blue), 40 * 40)
        << "the blue picture shows where it was dropped";

    // The right edge dragged 150 pixels left: whole cells again, two fewer columns.
    const QRect before = strip->geometry();
    const int cellWidth = strip->view()->GetCellSize().width();
    // One pixel inside the right border at half height, where a press takes hold of the edge.
    const QPoint edge(before.right() - 1, before.top() + before.height() / 2);
    pointer->moveTo(Source::System, edge.x(), edge.y());
    taken(edge, 0);
    pointer->button(Source::System, Button::Left, true);
    taken(edge, Button1Mask);
    // Ten moves of 15 pixels make the 150 in all, and the release below is expected at the last of
    // them.
    for (int step = 1; step <= 10; ++step) {
        pointer->moveTo(Source::System, edge.x() - 15 * step, edge.y());
        taken(QPoint(edge.x() - 15 * step, edge.y()), Button1Mask);
    }
    pointer->button(Source::System, Button::Left, false);
    taken(QPoint(edge.x() - 150, edge.y()), 0);
    const QRect after = strip->geometry();
    EXPECT_EQ(after.left(), before.left());
    // Without the border the width must be a whole number of cells. The next check divides the
    // lost width as integers: with cells 70 wide, a strip 140 narrower would give 140 / 70 = 2.
    EXPECT_EQ((after.width() - strip->frameExtra().width()) % cellWidth, 0);
    EXPECT_EQ((before.width() - after.width()) / cellWidth, 2);
    screenShot(QStringLiteral("strip-narrower"));

    // A click on the strip's bar, then Escape: put away.
    const QPoint onBar = strip->toolBar()->mapToGlobal(QPoint(20, strip->toolBar()->height() / 2));
    // The click comes before the key because X sends key input to the window that has the focus,
    // and the drag before it ended elsewhere.
    click(onBar);
    pointer->key(0x1B, true, false); // VK_ESCAPE
    pointer->key(0x1B, false, false);
    EXPECT_TRUE(waitFor([&] { return !strip->isVisible(); }, 3000)) << "Escape puts the strip away";
    // The picture must still be alone on the slide: neither the click on the bar nor Escape may
    // add or remove an item.
    EXPECT_EQ(countOf(lesson), 1);
}

// The maths plug-in, connected for real, puts its tools into the subject
// pane: its category clicked through XTest lists them with their pictures,
// and the circle dragged onto the slide makes a figure there.
TEST_F(ResourceGridFrame, TheMathsToolsOfTheSubjectPaneDraggedOntoTheSlideMakeAFigure) {
    CKpMFCMainFrame* frame = shownFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(lesson && canvas);
    auto app = connectBuiltPlugins(lesson);
    if (!app) GTEST_SKIP() << "the built plug-ins do not start";
    frame->loadUIState(file(QStringLiteral("missing.xml")), QString()); // the plug-ins offer their tools
    // The pane may not exist yet, so it is tested before its tree is read. A timeout is left to
    // the assertions below, which tell a missing pane from one without categories.
    waitFor([&] { return frame->subjectToolFrame() && frame->subjectToolFrame()->tree()->topLevelItemCount() >= 1; }, 30000);
    CSubjectToolFrame* tools = frame->subjectToolFrame();
    ASSERT_TRUE(tools);
    ASSERT_GE(tools->tree()->topLevelItemCount(), 1) << "the maths plug-in's category";
    frame->placeSidePanel(12044);
    frame->selectResourceTab(ID_PANE_SUBJECT_TOOLS);
    waitFor([&] { return tools->isVisible(); }, 30000);
    kptest::screenAtRest(30000, 300); // the pane laid out where its items are clicked
    ASSERT_TRUE(tools->isVisible());

    QString why;
    std::unique_ptr<kp::input::InputBackend> pointer = createXTestBackend(&why);
    if (!pointer) GTEST_SKIP() << why.toStdString();
    using kp::input::Button;
    using kp::input::Source;
    QTreeWidgetItem* maths = tools->tree()->topLevelItem(0);
    // visualItemRect answers in the viewport's coordinates, so the mapping starts from the
    // viewport; starting from the tree itself would be off by its border and any header.
    const QPoint onItem = tools->tree()->viewport()->mapToGlobal(tools->tree()->visualItemRect(maths).center());
    pointer->moveTo(Source::System, onItem.x(), onItem.y());
    taken(onItem, 0);
    pointer->button(Source::System, Button::Left, true);
    taken(onItem, Button1Mask);
    pointer->button(Source::System, Button::Left, false);
    CThumbnailWnd* grid = tools->list()->grid();
    // Both conditions are needed: before the click has had its effect the grid may be idle simply
    // because it has nothing to show.
    ASSERT_TRUE(waitFor([&] { return tools->list()->GetItemCount() > 0 && !grid->busy(); })) << "the category lists its tools";
    const QString circleName = kp::frame::GetCommandNameById(39728); // the circle of the maths tools
    QPoint cell;
    // The dot before the name makes the last part of the key match as a whole. For a name "Circle"
    // the key "x.Circle" fits, while "x.HalfCircle" does not.
    for (int i = 0; i < grid->filledSlots(); ++i)
        if (grid->slot(i).key.endsWith(u'.' + circleName)) cell = grid->mapToGlobal(grid->layout().cell(i, grid->cellSize()).center());
    ASSERT_FALSE(cell.isNull()) << "the circle is on the first page";
    screenShot(QStringLiteral("subject-tools"));

    const QPoint target = canvas->mapToGlobal(QPoint(canvas->width() / 2, canvas->height() / 2));
    dragTo(*pointer, cell, target);
    // An EXPECT, so that a failed drop still goes on to the plug-in shutdown on the last line.
    EXPECT_TRUE(waitFor([&] { return countOf(lesson) == 1; })) << "the circle tool makes a figure where it was dropped";
    screenShot(QStringLiteral("subject-tool-dropped"));
    if (IKpPluginMgr* manager = m_object->pluginManager()) manager->Uninit(KpVariant(int32_t(0)));
}


namespace {
// Turns a point on the page into a screen point through the transform the canvas publishes as a
// property. Without that property the page point is taken as a canvas point unchanged. The result
// is rounded to whole pixels.
QPoint pageOnScreen(QWidget* canvas, QPointF page) {
    const QVariant view = canvas->property("kpPageTransform");
    return canvas->mapToGlobal((view.canConvert<QTransform>() ? view.value<QTransform>().map(page) : page).toPoint());
}
} // namespace

// A picture on the slide kept through the selection's menu as a template
// ("Add to Templates", chosen through XTest): the subject pane's template
// tab lists it in the user's own folder, and the thumbnail dragged onto the
// slide places the picture again there.
TEST_F(ResourceGridFrame, ASelectionKeptAsATemplateIsListedAndDraggedBackOntoTheSlide) {
    CKpMFCMainFrame* frame = shownFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(lesson && canvas);
    CPaneSubject* pane = frame->subjectPane();
    ASSERT_TRUE(pane && pane->templates());
    EXPECT_EQ(pane->count(), 3);

    const QString picture = file(QStringLiteral("green.png"));
    QImage green(160, 100, QImage::Format_RGB32);
    green.fill(QColor(20, 170, 40));
    ASSERT_TRUE(green.save(picture));
    kp::ComPtr<IKpPrimitiveItem> item;
    // Placed at (100, 100) and measuring 160 by 100, the picture has its centre at (180, 150),
    // which is the page point clicked below.
    ASSERT_EQ(itemsOfActive(lesson)->AddImageAccordName(picture, 100, 100, 160, 100, -1, item.put()), S_OK);
    SwitchPensToSelect(frame);
    settle();

    QString why;
    std::unique_ptr<kp::input::InputBackend> pointer = createXTestBackend(&why);
    if (!pointer) GTEST_SKIP() << why.toStdString();
    using kp::input::Button;
    using kp::input::Source;
    const QPoint onItem = pageOnScreen(canvas, QPointF(180, 150));
    pointer->moveTo(Source::System, onItem.x(), onItem.y());
    taken(onItem, 0);
    pointer->button(Source::System, Button::Left, true);
    taken(onItem, Button1Mask);
    pointer->button(Source::System, Button::Left, false);
    ASSERT_TRUE(waitFor([&] { return selectedCount(lesson) == 1; })) << "the picture is selected";
    // The menu runs its own loop: the entry is found and clicked from inside it.
    bool offered = false, enabled = false, clicked = false;
    // The handler captures the locals above by reference, so they have to outlive the timer; being
    // declared before it, they are destroyed after it.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (clicked || !menu || menu->objectName() != u"ItemMenu12202" || !menu->isVisible()) return;
        QAction* keep = nullptr;
        for (QAction* a : menu->actions())
            if (a->data().toInt() == cmd::ID_KP_ITEM_ADDTOTEMPLATE) keep = a;
        // Set before the screenshot and the pointer waits, because those handle events and the
        // timer can fire again in the middle of them. The guard above then turns the second call
        // away.
        clicked = true;
        // Without the entry the menu must be closed here, or its loop would go on and the test
        // would never get past it. `clicked` is true but `offered` stays false, and that is what
        // the assertion after the wait reports.
        if (!keep) {
            menu->close();
            return;
        }
        offered = true;
        enabled = keep->isEnabled();
        screenShot(QStringLiteral("template-menu"));
        const QPoint entry = menu->mapToGlobal(menu->actionGeometry(keep).center());
        pointer->moveTo(Source::System, entry.x(), entry.y());
        taken(entry, 0);
        pointer->button(Source::System, Button::Left, true);
        taken(entry, Button1Mask);
        // No wait follows this release: it is left to the menu's own loop, which ends once the
        // entry has been chosen.
        pointer->button(Source::System, Button::Left, false);
    });
    watch.start();
    pointer->button(Source::System, Button::Right, true);
    taken(onItem, Button3Mask);
    pointer->button(Source::System, Button::Right, false);
    ASSERT_TRUE(waitFor([&] { return clicked; })) << "the selection's menu came up";
    watch.stop();
    ASSERT_TRUE(offered) << "the menu offers Add to Templates";
    EXPECT_TRUE(enabled);

    CResourceObjectTemplateFrame* templates = pane->templates();
    const QString userFolder = m_builder->GetObjectTemplateFolder();
    ASSERT_TRUE(waitFor([&] { return templates->listFrame()->GetItemCount() == 1; })) << "the new template is listed";
    EXPECT_EQ(templates->GetCurrentFolder(), userFolder);
    EXPECT_EQ(QDir(userFolder).entryList({QStringLiteral("*.kit")}, QDir::Files).size(), 1);

    // The teacher brings the subject pane forward by its tab beside the
    // property browser, opens the template tab and drags the thumbnail onto the slide.
    const auto clickAt = [&](const QPoint& at) {
        pointer->moveTo(Source::System, at.x(), at.y());
        taken(at, 0);
        pointer->button(Source::System, Button::Left, true);
        taken(at, Button1Mask);
        pointer->button(Source::System, Button::Left, false);
    };
    const QString subjectTitle = frame->pane(QStringLiteral("IDR_MENU_SUBJECT_SWITCH"))->windowTitle();
    // Qt keeps the tab bars of stacked dock windows as direct children of the main window, so the
    // search leaves out tab bars deeper inside the panes. If no visible tab bears the title
    // nothing is clicked, and the wait below decides.
    for (QTabBar* docks : frame->window()->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
        for (int i = 0; i < docks->count(); ++i)
            if (docks->isVisible() && docks->tabText(i) == subjectTitle) clickAt(docks->mapToGlobal(docks->tabRect(i).center()));
    ASSERT_TRUE(waitFor([&] { return pane->isVisible(); })) << "the subject pane is in front";
    for (int i = 0; i < pane->count(); ++i)
        EXPECT_LE(pane->tabBar()->tabRect(i).right(), pane->tabBar()->width()) << "every tab in sight: " << i;
    // The tab is found by its pane's number, so the order of the tabs may change.
    const QRect tab = pane->tabBar()->tabRect(FindPaneTab(pane, ID_PANE_SUBJECT_TEMPLATES));
    clickAt(pane->tabBar()->mapToGlobal(tab.center()));
    ASSERT_TRUE(waitFor([&] { return templates->isVisible(); })) << "the template tab is in front";
    CThumbnailWnd* grid = templates->listFrame()->view()->grid();
    ASSERT_TRUE(waitFor([&] { return !grid->busy() && grid->filledSlots() == 1; }));
    screenShot(QStringLiteral("template-tab"));
    const int before = countOf(lesson);
    const QPoint cell = grid->mapToGlobal(grid->layout().cell(0, grid->cellSize()).center());
    // Far from where the first picture stands, which reaches only from 100 to 260 across the page,
    // so the two cannot be mistaken for each other.
    const QPoint target = pageOnScreen(canvas, QPointF(500, 350));
    dragTo(*pointer, cell, target);
    ASSERT_TRUE(waitFor([&] { return countOf(lesson) == before + 1; })) << "the template's picture is placed again";
    // The newest item is expected last in the slide's order.
    kp::ComPtr<IKpPrimitiveItem> placed = itemAt(lesson, countOf(lesson) - 1);
    ASSERT_TRUE(placed);
    float x = 0, y = 0, w = 0, h = 0;
    placed->GetBoundingBox(&x, &y, &w, &h);
    // A picture put back in its old place would have x = 100 and fail this.
    EXPECT_GT(x, 250.f) << "where it was dropped, not where it was kept";
    const QImage shot = screenShot(QStringLiteral("template-dropped"));
    // The rectangle comes from the item's own bounding box mapped to the screen, so the colour
    // check follows the picture wherever it landed and at whatever scale the page is shown.
    const QRect around(pageOnScreen(canvas, QPointF(x, y)), pageOnScreen(canvas, QPointF(x + w, y + h)));
    EXPECT_GT(colourIn(shot, around, QColor(20, 170, 40)), around.width() * around.height() / 3) << "the picture shows there";
}
