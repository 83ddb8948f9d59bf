// A teacher's first minutes with the standard frame, through its menus: a
// new lesson, a stroke drawn with the default pen, saved, a new lesson
// again, and the saved one opened from the File menu and from the recent
// files. The window is saved as a picture after each step that shows.
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/ui/KpUiWidgets.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"
#include "tests/support/Waits.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace kp::frame;

namespace {

class UserSession : public kptest::FrameFixture {
protected:
    QMenu* fileMenu() const { return m_frame->window()->menuBar()->findChild<QMenu*>(u"Menu12045"_qs); }
    // Opens the File menu as a click on the menu bar does and clicks the entry of the command.
    void clickFileMenu(int32_t command) {
        QMenu* menu = fileMenu();
        ASSERT_TRUE(menu);
        menu->popup(m_frame->window()->mapToGlobal(QPoint(10, 30)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 30000));
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            if (a->data().toInt() == command) entry = a;
        ASSERT_TRUE(entry) << command;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        settle();
    }
    // The events posted so far handled, and those they post in turn.
    void settle() { kptest::eventsDrained(); }
    ULONG strokes() const {
        kp::ComPtr<IKpSlides> slides;
        kp::ComPtr<IKpSlide> slide;
        kp::ComPtr<IKpPrimitiveItems> items;
        IKpPresentation* p = m_frame->currentPresentation();
        if (!p || FAILED(p->get_Slides(slides.put())) || FAILED(slides->get_ActiveSlide(slide.put())) || !slide ||
            FAILED(slide->get_PrimitiveItems(items.put())) || !items)
            return 0;
        ULONG count = 0;
        items->get_Count(&count);
        return count;
    }
    QImage shot(const char* step) {
        const QString path = kptest::testOutputFile(QStringLiteral("user-session-%1-%2.png"))
                                 .arg(QString::fromLatin1(step), QGuiApplication::platformName());
        EXPECT_TRUE(kp::ui::writeScreenshot(m_frame->window(), path));
        return QImage(path);
    }
};

TEST_F(UserSession, NewDrawSaveNewAndOpenThroughTheMenus) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1280, 800);
    frame->window()->activateWindow();
    const QString lesson = file(u"Lessons/Water cycle.tev"_qs);
    QDir().mkpath(file(u"Lessons"_qs));
    QStringList asked;
    kptest::scriptedQuestions(*frame).file = [&](bool save, const QString& proposed) {
        asked << (save ? u"save:"_qs : u"open:"_qs) + proposed;
        return lesson;
    };

    clickFileMenu(35353); // New
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    ASSERT_EQ(strokes(), 0u);
    // A wave drawn with the default pen across the middle of the page.
    const QPoint mid = canvas->rect().center();
    std::vector<QPoint> path;
    for (int i = 0; i <= 40; ++i) path.emplace_back(mid.x() - 200 + i * 10, mid.y() + int(60 * std::sin(i / 6.0)));
    QTest::mousePress(canvas, Qt::LeftButton, {}, path.front());
    for (size_t i = 1; i < path.size(); ++i) QTest::mouseMove(canvas, path[i]);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, path.back());
    settle();
    ASSERT_EQ(strokes(), 1u) << "the pen left no stroke";
    shot("drawn");

    clickFileMenu(35354); // Save: a new lesson asks for its name
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(u"save:"));
    ASSERT_GT(QFileInfo(lesson).size(), 0);
    EXPECT_EQ(frame->documentTitles().at(frame->currentDocument()), u"Water cycle");

    clickFileMenu(35353); // New: an empty lesson without a file
    EXPECT_EQ(strokes(), 0u);
    EXPECT_TRUE(frame->currentDocumentPath().isEmpty());

    clickFileMenu(35356); // Open
    EXPECT_EQ(asked.last(), u"open:");
    EXPECT_EQ(strokes(), 1u) << "the saved stroke came back";
    EXPECT_EQ(frame->currentDocumentPath(), lesson);
    const QImage opened = shot("opened");
    ASSERT_FALSE(opened.isNull());

    // The recent-file menu names the lesson; choosing it opens it again.
    QMenu* recent = fileMenu()->findChild<QMenu*>(u"RecentFiles"_qs);
    ASSERT_TRUE(recent);
    ASSERT_FALSE(recent->actions().isEmpty());
    EXPECT_TRUE(recent->actions().first()->text().contains(u"Water cycle.tev"));
    // What the File menu shows with its recent files open.
    fileMenu()->popup(frame->window()->mapToGlobal(QPoint(10, 30)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fileMenu(), 30000));
    fileMenu()->grab().save(
        kptest::testOutputFile(QStringLiteral("user-session-file-menu-%1.png").arg(QGuiApplication::platformName())));
    fileMenu()->close();
    clickFileMenu(35353);
    ASSERT_EQ(strokes(), 0u);
    recent->actions().first()->trigger();
    settle();
    EXPECT_EQ(strokes(), 1u);
}

// The slide pane shows the lesson's own thumbnails: ink drawn on the canvas
// shows in the page's thumbnail once the pen rests, and a new page adds one.
TEST_F(UserSession, TheSlidePaneShowsThePagesWithTheirInk) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1280, 800);
    settle();
    QDockWidget* pane = frame->pane(u"ID_TABS_THUMBNAIL"_qs);
    ASSERT_TRUE(pane);
    // The page list is the first tab of the slide pane's tab control (beside the slide templates).
    ASSERT_TRUE(frame->slidePaneTabs());
    QWidget* board = frame->slidePaneTabs()->widget(0);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->objectName(), u"ThumbNail");
    EXPECT_FALSE(qobject_cast<QListWidget*>(board)) << "the page list stands in only without a canvas";
    ASSERT_TRUE(board->isVisible());
    ASSERT_GT(board->width(), 50);
    // Ink shows as coloured (not grey or white) pixels in the board's picture.
    auto inked = [](const QImage& image) {
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40) ++coloured;
            }
        return coloured;
    };
    const QImage before = board->grab().toImage();

    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    const QPoint mid = canvas->rect().center();
    QTest::mousePress(canvas, Qt::LeftButton, {}, mid - QPoint(300, 0));
    for (int i = 1; i <= 30; ++i) QTest::mouseMove(canvas, mid + QPoint(-300 + i * 20, (i % 2) * 8));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, mid + QPoint(300, 8));
    settle();
    ASSERT_EQ(strokes(), 1u);
    // The thumbnail follows once the canvas has been still for a moment.
    QImage after;
    QTest::qWaitFor([&] {
        after = board->grab().toImage();
        return inked(after) > inked(before);
    }, 30000);
    EXPECT_GT(inked(after), inked(before)) << "the stroke never reached the page's thumbnail";
    after.save(
        kptest::testOutputFile(QStringLiteral("user-session-thumbnails-%1.png").arg(QGuiApplication::platformName())));

    // A new white page through the window's command: the board shows two pages
    // (white pictures on the board's dark ground, counted down both edges, clear of the ink).
    auto pages = [](const QImage& image) {
        int runs = INT_MAX;
        for (int x : {image.width() * 12 / 100, image.width() * 88 / 100}) {
            int found = 0, length = 0;
            for (int y = 0; y <= image.height(); ++y) {
                const bool white = y < image.height() && qGray(image.pixel(x, y)) > 240;
                if (white) ++length;
                else {
                    if (length > 20) ++found;
                    length = 0;
                }
            }
            runs = std::min(runs, found);
        }
        return runs;
    };
    EXPECT_EQ(pages(after), 1);
    frame->sendMessage(kWmCommand, 36304, 0); // ID_SLIDE_NEW_WHITE
    settle();
    kp::ComPtr<IKpSlides> slides;
    ASSERT_TRUE(SUCCEEDED(frame->currentPresentation()->get_Slides(slides.put())));
    LONG count = 0;
    slides->get_SlideCount(&count);
    ASSERT_EQ(count, 2);
    QImage two;
    QTest::qWaitFor([&] {
        two = board->grab().toImage();
        return pages(two) == 2;
    }, 30000);
    EXPECT_EQ(pages(two), 2);
}

// The idle update gives commands the pictures they borrow from others; where
// the other command has no picture, the command keeps its own instead of a
// drawn tile (the zoom buttons and the fill colour borrow from such commands).
TEST_F(UserSession, TheIdleUpdateKeepsAPictureItCannotBorrow) {
    CKpMFCMainFrame* frame = makeFrame();
    for (int32_t id : {36523, 36524, 37549}) {
        QAction* a = frame->commandAction(id);
        ASSERT_TRUE(a) << id;
        const QImage before = a->icon().pixmap(24, 24).toImage();
        frame->idleUpdate();
        EXPECT_EQ(a->icon().pixmap(24, 24).toImage(), before) << id;
    }
}

} // namespace
