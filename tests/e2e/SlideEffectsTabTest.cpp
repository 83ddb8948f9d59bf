// The "Slide effects" tab of the standard frame as a teacher uses it
// (Marmalo --mode 0 on an X server of the test's own, with the board
// service): a transition chosen in the gallery plays its preview over the
// canvas with the page where the canvas shows it (the margins around the
// page stay the canvas's, never the page's white), the side panes untouched;
// after a slide show the tab's Speed and Sound settings are there once; in a
// show, a white page followed by a black one with the checkerboard goes
// through frames of black and white squares.
#include "e2e/EveryItemLessonKit.h"

#include <algorithm>

namespace {

using namespace e2e;

class SlideEffectsTab : public LessonRun {
protected:
    // The labels of that name showing on the screen.
    int labelsShowing(const QString& name) {
        int n = 0;
        const std::function<void(const AccessibleRef&, int)> walk = [&](const AccessibleRef& of, int depth) {
            for (const AccessibleRef& child : m_access.children(of)) {
                if (m_access.role(child) == u"label" && m_access.name(child) == name && m_access.has(child, AccessibleState::Showing))
                    ++n;
                if (depth > 0) walk(child, depth - 1);
            }
        };
        walk(*m_program, 14);
        return n;
    }
};

} // namespace

TEST_F(SlideEffectsTab, APreviewPlaysOverTheCanvasAsItShowsThePageAndTheSettingsStayOnceAfterAShow) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    ASSERT_TRUE(openTab(QStringLiteral("Slide effects")));
    atRest();
    const QRect canvas = slideArea();
    const QImage before = grab(QStringLiteral("tab"));
    const QRect page = pageIn(before, canvas);
    ASSERT_TRUE(page.height() > 100 && page.top() > canvas.top() + 20) << "no margin above the page";
    const QPoint margin(page.center().x(), (canvas.top() + page.top()) / 2);
    const QColor canvasGrey = before.pixelColor(margin);
    ASSERT_NE(canvasGrey, QColor(Qt::white));
    // The panes beside the canvas, above the speed and sound settings.
    const QRect leftPane(0, canvas.top(), canvas.left() - 4, canvas.height() * 3 / 4),
        rightPane(canvas.right() + 4, canvas.top(), 2000, canvas.height() * 3 / 4);

    // The circle of the Erase group.
    const AccessibleRef circle = shown(QStringLiteral("list item"), QStringLiteral("Erase 15"));
    ASSERT_FALSE(circle.service.isEmpty());
    // Clicked, and looked at from the moment the click is taken (the preview
    // plays at once).
    clickAndLook(m_access.extents(circle).center());
    // The screen looked at as fast as it can be until the preview has shown
    // the circle and its last frame has gone (the canvas's corner is the
    // canvas's again), at most 30 s.
    std::vector<QImage> frames;
    int circleSeen = 0;
    const QDeadlineTimer previewEnd(30000);
    for (int i = 0; !previewEnd.hasExpired(); ++i) {
        const QImage shot = i < 30 ? grab(QStringLiteral("preview-%1").arg(i, 2, 10, QLatin1Char('0'))) : m_input->screen();
        if (frames.size() < 120) frames.push_back(shot);
        EXPECT_NE(shot.pixelColor(margin), QColor(Qt::white)) << "frame " << i << ": the page drawn over the canvas's margin";
        // The circle: the middle shows the page, the canvas's corner does not.
        const bool corner = shot.pixelColor(canvas.topLeft() + QPoint(6, 6)) != canvasGrey;
        circleSeen += shot.pixelColor(canvas.center()) == QColor(Qt::white) && corner;
        if (circleSeen > 0 && !corner) break;
        QCoreApplication::processEvents();
    }
    EXPECT_GT(circleSeen, 0) << "no frame of the preview showed the circle";
    atRest();
    const QImage after = grab(QStringLiteral("after-preview"));
    EXPECT_EQ(after.pixelColor(margin), canvasGrey) << "the canvas shows again after the preview";
    // The side panes in every frame of the preview, from the first that
    // shows it (a busy program takes the click a few frames late), as they
    // were before the click or as they are once it is over (the chosen
    // effect marked in the gallery, which a busy program paints a few
    // frames into the preview): never with the preview over them.
    size_t first = 0;
    while (first < frames.size() && changed(frames[first], before, canvas) == 0) ++first;
    EXPECT_LT(first, frames.size()) << "no frame showed the preview";
    for (size_t i = first; i < frames.size(); ++i) {
        EXPECT_LT(std::min(changed(frames[i], after, leftPane), changed(frames[i], before, leftPane)), 40)
            << "frame " << i << ": the preview over the left pane";
        EXPECT_LT(std::min(changed(frames[i], after, rightPane), changed(frames[i], before, rightPane)), 40)
            << "frame " << i << ": the preview over the right pane";
    }
    EXPECT_EQ(labelsShowing(QStringLiteral("Speed Setting:")), 1);

    // A slide show from the first page, ended with Escape.
    const AccessibleRef play = shown(QStringLiteral("push button"), QStringLiteral("Play from the first slide"));
    ASSERT_FALSE(play.service.isEmpty());
    const std::vector<Window> coveringBefore = windowsCovering(QGuiApplication::primaryScreen()->geometry());
    click(m_access.extents(play).center());
    const Window show = newWindowOverScreen(coveringBefore);
    EXPECT_NE(show, Window(0)) << "the show did not cover the screen";
    grab(QStringLiteral("show"));
    key(XK_Escape);
    // The show ends with a question whether to keep what was written during
    // it: nothing was, kept or not is the same ("No").
    const AccessibleRef no = shown(QStringLiteral("push button"), QStringLiteral("No"));
    ASSERT_FALSE(no.service.isEmpty()) << "no question on ending the show";
    click(m_access.extents(no).center());
    EXPECT_TRUE(waitFor([&] { return !overScreen(show); }, 30000)) << "the show did not end";
    atRest();
    grab(QStringLiteral("after-show"));
    EXPECT_EQ(labelsShowing(QStringLiteral("Speed Setting:")), 1);
    EXPECT_EQ(labelsShowing(QStringLiteral("Sound Setting:")), 1);
}

TEST_F(SlideEffectsTab, InAShowTheCheckerboardTurnsThePageInSquares) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    // Page 2 black, with the checkerboard across ("Stripe 3") as its transition.
    ASSERT_TRUE(choose(QStringLiteral("Page"), QStringLiteral("New black slide")));
    atRest();
    ASSERT_TRUE(openTab(QStringLiteral("Slide effects")));
    // The Stripe group lies at the gallery's end: the wheel scrolls it into view.
    const AccessibleRef firstItem = shown(QStringLiteral("list item"), QStringLiteral("Erase 1"));
    ASSERT_FALSE(firstItem.service.isEmpty());
    m_input->moveTo(m_access.extents(firstItem).center());
    taken();
    for (int i = 0; i < 30; ++i) {
        XTestFakeButtonEvent(m_input->display(), 5, True, 0);
        XTestFakeButtonEvent(m_input->display(), 5, False, 0);
        XFlush(m_input->display());
        taken();
    }
    atRest();
    const AccessibleRef checkerboard = shown(QStringLiteral("list item"), QStringLiteral("Stripe 3"));
    ASSERT_FALSE(checkerboard.service.isEmpty());
    click(m_access.extents(checkerboard).center());
    atRest(); // the preview played out

    const AccessibleRef play = shown(QStringLiteral("push button"), QStringLiteral("Play from the first slide"));
    ASSERT_FALSE(play.service.isEmpty());
    const std::vector<Window> coveringBefore = windowsCovering(QGuiApplication::primaryScreen()->geometry());
    click(m_access.extents(play).center());
    const Window show = newWindowOverScreen(coveringBefore);
    EXPECT_NE(show, Window(0)) << "the show did not cover the screen";
    const QImage first = grab(QStringLiteral("show-page-1"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(first.pixelColor(screen.center()), QColor(Qt::white)) << "the show does not start on the white page";
    key(XK_space);
    // Squares of 1/8 of the screen's longer side, every other row offset by
    // half a square: while it plays, the left of each square of the first
    // row and of each offset square of the second is black already, their
    // right still white.
    const int cell = (std::max(screen.width(), screen.height()) + 7) / 8;
    const auto black = [](const QColor& c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; };
    const auto white = [](const QColor& c) { return c.red() > 215 && c.green() > 215 && c.blue() > 215; };
    // The screen looked at as fast as it can be until the black page is
    // shown whole (the middle black), at most 30 s.
    int squares = 0, frames = 0;
    const QDeadlineTimer turned(30000);
    for (int i = 0; !turned.hasExpired(); ++i) {
        const QImage shot = i < 40 ? grab(QStringLiteral("show-turn-%1").arg(i, 2, 10, QLatin1Char('0'))) : m_input->screen();
        ++frames;
        bool all = true;
        for (int k = 0; k < 4 && all; ++k) {
            const int x0 = k * cell;
            all = black(shot.pixelColor(x0 + 6, cell / 2)) && white(shot.pixelColor(x0 + cell - 6, cell / 2)) &&
                  black(shot.pixelColor(x0 + cell / 2 + 6, cell + cell / 2)) && white(shot.pixelColor(x0 + cell / 2 - 6, cell + cell / 2));
        }
        squares += all;
        if (black(shot.pixelColor(screen.center())) && black(shot.pixelColor(cell - 6, cell / 2))) break;
        QCoreApplication::processEvents();
    }
    EXPECT_GT(squares, 0) << "no frame of the " << frames << " grabbed showed the checkerboard";
    atRest();
    const QImage second = grab(QStringLiteral("show-page-2"));
    EXPECT_TRUE(black(second.pixelColor(screen.center()))) << "the black page is not shown after the transition";
    key(XK_Escape);
    const AccessibleRef no = shown(QStringLiteral("push button"), QStringLiteral("No"));
    ASSERT_FALSE(no.service.isEmpty()) << "no question on ending the show";
    click(m_access.extents(no).center());
    EXPECT_TRUE(waitFor([&] { return !overScreen(show); }, 30000)) << "the show did not end";
}
