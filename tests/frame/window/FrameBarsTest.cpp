// The standard frame's further bars as a teacher meets them: the subject
// toolbars a request shows with their buttons, the floating tabbed category
// and desktop bars, the toggle toolbar sets that move as one, the galleries
// of background lines and pictures, and the timers that finish the layout.
#include "frame/window/KpFrameBars.h"
#include "frame/window/KpFrameTimers.h"
#include "frame/window/KpPenStateStrip.h"
#include "frame/window/KpToggleToolBar.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/Waits.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QWidgetAction>

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

// Counts the buttons a teacher would see with a picture: separators, hidden actions and actions
// without an icon add 0. QAction::isVisible is the action's own flag, so the count also works for
// a bar that is still hidden.
int buttonsOf(QToolBar* bar) {
    int n = 0;
    for (QAction* a : bar->actions()) n += !a->isSeparator() && a->isVisible() && !a->icon().isNull();
    return n;
}

class FrameBars : public kptest::FrameFixture {};

} // namespace

TEST_F(FrameBars, SubjectToolbarsAreBuiltHiddenAndRequestsShowThemWithTheirButtons) {
    CKpMFCMainFrame* frame = makeFrame();
    for (int32_t id : subjectToolBarIds()) {
        QToolBar* bar = frame->toolBar(id);
        ASSERT_TRUE(bar) << id;
        EXPECT_TRUE(bar->isHidden()) << id;
        EXPECT_EQ(frame->window()->toolBarArea(bar), Qt::TopToolBarArea) << id;
        EXPECT_TRUE(bar->findChild<kp::frame::ToolbarResizeProxy*>()) << id << " floated out cannot be made higher";
    }
    // The five bars of the request mask: maths, physics, chemistry, Chinese, English.
    frame->sendMessage(kWmFrameRequest, 32, 0x1F);
    settle();
    // 0x1F has its five lowest bits set, one for each bar listed here. The ids are not
    // consecutive, as 13055 lies between them but is not in the mask, so they are written out
    // instead of counted up.
    for (int32_t id : {13052, 13053, 13054, 13056, 13057}) {
        EXPECT_TRUE(frame->toolBar(id)->isVisible()) << id;
        EXPECT_GE(buttonsOf(frame->toolBar(id)), 1) << id << " shows an empty bar";
    }
    EXPECT_GE(buttonsOf(frame->toolBar(13052)), 8); // the maths shapes and expressions
    // Bars outside the mask have to stay hidden. Without this check, a request that showed every
    // subject bar would pass too.
    for (int32_t id : {13055, 13058, 13059}) EXPECT_FALSE(frame->toolBar(id)->isVisible()) << id;
}

TEST_F(FrameBars, CategoryAndDesktopBarsFloatHiddenWithTheirTabs) {
    CKpMFCMainFrame* frame = makeFrame();
    KpFrameBars* bars = frameBarsOf(*frame);
    ASSERT_TRUE(bars);
    const struct {
        int32_t bar;
        QList<int32_t> tabs;
    } cases[] = {
        {IDR_MAIN_TOOLBAR, {13101, 12254, 12253, 13103, 12251}},
        {IDR_DESKTOP_MODE_BAR, {13121}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bar);
        QToolBar* bar = frame->toolBar(c.bar);
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->isHidden());
        // As a top-level window the bar has its geometry in screen coordinates, and the distance
        // to the middle of the screen further down relies on that.
        EXPECT_TRUE(bar->isWindow()) << "a floating bar of its own";
        EXPECT_TRUE(bar->windowFlags() & Qt::WindowStaysOnTopHint);
        QTabWidget* pages = bars->tabs(c.bar);
        ASSERT_TRUE(pages);
        // Must stop the test on a mismatch, because the loop below uses the page index to read
        // c.tabs.
        ASSERT_EQ(pages->count(), c.tabs.size());
        EXPECT_EQ(pages->currentIndex(), 0);
        for (int i = 0; i < pages->count(); ++i) {
            // The tab's data holds its id, so the list in the case fixes the order of the tabs as
            // well as their number.
            EXPECT_EQ(pages->tabBar()->tabData(i).toInt(), c.tabs[i]);
            EXPECT_FALSE(pages->tabText(i).isEmpty());
            // Each page is a toolbar of its own inside the floating bar, which lets buttonsOf
            // count its pictures before the bar has been shown.
            auto* page = qobject_cast<QToolBar*>(pages->widget(i));
            ASSERT_TRUE(page);
            EXPECT_GE(buttonsOf(page), 2) << "tab " << c.tabs[i];
        }
        // The request to show it makes it appear near the middle of the screen.
        ASSERT_TRUE(frame->ShowToolBar(c.bar, true));
        settle();
        EXPECT_TRUE(bar->isVisible());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The distance is the sum of the horizontal and vertical offsets. On a screen 1280 wide it
        // must stay below 320, which leaves room for the bar's size and for rounding.
        EXPECT_LT((bar->geometry().center() - screen.center()).manhattanLength(), screen.width() / 4);
        frame->ShowToolBar(c.bar, false);
    }
    // A menu tab shows the items of that menu; captions come back from the ids.
    QTabWidget* category = bars->tabs(IDR_MAIN_TOOLBAR);
    auto* pageTab = qobject_cast<QToolBar*>(category->widget(1));
    // Compares pointers: the tab must hold the very action the frame keeps for the command, not a
    // copy with the same text, so that a change to the command's state shows here as well.
    EXPECT_TRUE(pageTab->actions().contains(frame->commandAction(36304)));
    const QString first = category->tabText(0);
    // The wrong caption is put in on purpose. If the text were left as it was, the comparison
    // after the language change would pass even when nothing had been written.
    category->setTabText(0, QStringLiteral("stale"));
    frame->languageChanged(0x409); // a language change gives the tabs their captions again
    EXPECT_EQ(category->tabText(0), first);
}

TEST(ToggleToolBar, AttachMovesTheSetAndShowDecidesByCovering) {
    kptest::frameWindowApp();
    auto bar = [](QPoint at) {
        auto* w = new QWidget(nullptr, Qt::Tool);
        w->setGeometry(QRect(at, QSize(120, 40)));
        return std::unique_ptr<QWidget>(w);
    };
    // The bars are declared before the set and so are destroyed after it; the set never outlives
    // the widgets attached to it.
    auto first = bar({100, 100}), second = bar({0, 0}), third = bar({0, 0});
    CToggleToolBar set;
    // The managed bar is the last argument. With one of the bars null, Attach answers 0 and must
    // leave the set without a managed bar, not half attached.
    EXPECT_EQ(set.Attach(nullptr, second.get(), first.get()), 0);
    EXPECT_FALSE(set.managed());
    ASSERT_EQ(set.Attach(third.get(), second.get(), first.get()), 1);
    set.Show(1);
    settle();
    // Companions follow the managed bar when it moves.
    const QPoint before = second->pos() - first->pos();
    // The offset between the two bars is compared, not their absolute places, so the check holds
    // wherever the set was first laid out. The events are drained before the positions are read.
    first->move(300, 250);
    settle();
    EXPECT_EQ(second->pos() - first->pos(), before);
    set.CenterOnDesktop(QRect(0, 0, 1000, 800));
    settle();
    // QRect(0, 0, 1000, 800).center() is (499, 399), since a QRect's last column is 999 and its
    // last row 799. The tolerance of one pixel takes up this rounding.
    EXPECT_LE(std::abs(first->frameGeometry().center().x() - 500), 1);
    EXPECT_LE(std::abs(first->frameGeometry().center().y() - 400), 1);
    EXPECT_EQ(second->pos() - first->pos(), before);

    // Show(-1): covered by more than a third comes to the front, less hides the set.
    const QRect managed = first->frameGeometry();
    // The covering window has the bar's full height, so its share of the width is its share of the
    // area. For a bar 120 wide a third is 40 pixels: 40 percent gives 48 and lies above it, 30
    // percent gives 36 and lies below.
    const struct { int percent; bool shown; } covers[] = {{40, true}, {30, false}};
    for (const auto& c : covers) {
        SCOPED_TRACE(c.percent);
        // Brings the set back to the shown state, so that the result of Show(-1) does not depend
        // on how the previous case ended.
        set.Show(1);
        auto over = bar(managed.topLeft());
        over->resize(managed.width() * c.percent / 100, managed.height());
        over->show();
        QWidget* above = over.get();
        // The hook supplies the windows lying over the bar, so the result does not hang on the
        // desktop's real stacking order. It keeps a raw pointer to this round's window and is
        // therefore set again in every round before Show(-1).
        set.windowsAbove = [above] { return QList<QWidget*>{above}; };
        set.Show(-1);
        settle();
        EXPECT_EQ(first->isVisible(), c.shown);
        EXPECT_EQ(second->isVisible(), c.shown);
        EXPECT_EQ(third->isVisible(), c.shown);
    }
    // The limit itself does not count as covered. Of an area of 300 a third is 100: a strip of 11
    // by 10 covers 110 and passes, one of 10 by 10 covers exactly 100 and does not.
    EXPECT_TRUE(coversMoreThanAThird(QRect(0, 0, 30, 10), QRect(0, 0, 11, 10)));
    EXPECT_FALSE(coversMoreThanAThird(QRect(0, 0, 30, 10), QRect(0, 0, 10, 10)));
    // Closed by the user: showing the set shows only the companions.
    set.Show(0);
    // The flag is set while the whole set is hidden, so the next Show(1) has to decide for each
    // bar from the flag and not from what was visible before.
    set.setUserClosed(true);
    set.Show(1);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(third->isVisible());
    // Wrapping puts the companions on a second row, and back.
    set.Arrange(0, 1);
    // The managed bar is still closed here. The rows are laid out from its position all the same,
    // so its y can be compared with that of a companion.
    EXPECT_EQ(set.GetCurrentRows(), 1);
    EXPECT_EQ(second->pos().y(), first->pos().y());
    set.SetWrapped();
    EXPECT_EQ(set.GetCurrentRows(), 2);
    EXPECT_GT(second->pos().y(), first->pos().y());
}

TEST_F(FrameBars, ToggleStyleBuildsTwoSetsAndTheFirstTickShowsTheMainSet) {
    // Has to be set before makeFrame, because the toggle bars are expected to exist as soon as it
    // returns.
    m_builder->toggleMainToolbarStyle = true;
    CKpMFCMainFrame* frame = makeFrame();
    KpFrameBars* bars = frameBarsOf(*frame);
    ASSERT_TRUE(bars);
    for (int32_t id : {13144, 13025, 13026, 13145, 13148, 13149}) {
        ASSERT_TRUE(frame->toolBar(id)) << id;
        EXPECT_TRUE(frame->toolBar(id)->isWindow()) << id;
        EXPECT_GE(buttonsOf(frame->toolBar(id)), 3) << id;
    }
    EXPECT_EQ(bars->mainToggle().managed(), frame->toolBar(13144));
    EXPECT_EQ(bars->secondToggle().managed(), frame->toolBar(13145));
    KpFrameTimers* timers = frameTimersOf(*frame);
    ASSERT_TRUE(timers);
    // The tick is called directly, so the test need not wait for the timer's interval. This first
    // tick is what makes the main set appear.
    timers->OnTimer(kWatchTimer);
    settle();
    EXPECT_TRUE(frame->toolBar(13144)->isVisible());
    EXPECT_TRUE(frame->toolBar(13025)->isVisible());
    EXPECT_FALSE(frame->toolBar(13145)->isVisible()) << "the second set waits for its command";

    // The layout file keeps the main set's rows and place; the toggle style starts in full screen.
    frame->toolBar(13144)->move(200, 150);
    // Puts the set into one known row before saving, so that the number of rows expected in the
    // file does not depend on the arrangement the first tick left.
    bars->mainToggle().Arrange(0, 1);
    settle();
    const QString layout = file("toggle.Interface.xml");
    ASSERT_TRUE(frame->saveUIState(layout, QString()));
    QFile saved(layout);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("ToggleToolBarMainRows=\"1\"")) << text.toStdString();
    // The match ends at the comma after 150. The values behind the position are left open, so the
    // check covers the place alone.
    EXPECT_TRUE(text.contains("ToggleToolBarMainPos=\"200,150,")) << text.toStdString();
    EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_FULLSCREEN);

    // A second frame has never had its bar moved to 200,150, so finding it there proves that the
    // place came from the layout file.
    CKpMFCMainFrame* again = makeFrame();
    ASSERT_TRUE(again->loadUIState(layout, QString()));
    settle();
    EXPECT_EQ(again->toolBar(13144)->pos(), QPoint(200, 150));
    EXPECT_EQ(frameBarsOf(*again)->mainToggle().GetCurrentRows(), 1);
    EXPECT_EQ(again->uiStateCommand(), ID_UISTATE_FULLSCREEN);
    EXPECT_EQ(again->previousUIState(), ID_UISTATE_FULLSCREEN);
    // The order matters: the layout is loaded first, then comes the tick that shows the main set.
    // The tick must respect the place it finds.
    frameTimersOf(*again)->OnTimer(kWatchTimer);
    EXPECT_EQ(again->toolBar(13144)->pos(), QPoint(200, 150)) << "a stored place is not centred again";
}

TEST(FrameTimers, FirstTicksFinishTheLayoutOnceTheFrameIsTheMainWindow) {
    kptest::frameWindowApp();
    // Every hook that does work writes its name here, so comparing the list checks the order of
    // the steps as well as which ones ran. The state flags are captured by reference, and a row of
    // the table can change them without building new hooks.
    QStringList calls;
    bool mainWindow = false, boardDone = false, closing = false;
    FrameTimerHooks hooks;
    hooks.closing = [&] { return closing; };
    hooks.watch = [&] { calls << "watch"; };
    hooks.refreshPopup = [&](int32_t id) { calls << QStringLiteral("popup %1").arg(id); };
    hooks.hasMainWindow = [&] { return mainWindow; };
    // The answer tells whether the board step is finished. As long as it is false, the layout
    // steps run again on the next tick that has a main window.
    hooks.boardTypeStep = [&] { calls << "board"; return boardDone; };
    hooks.slideZoom = [&](float zoom) { calls << QStringLiteral("zoom %1").arg(zoom); };
    hooks.selectThumbnails = [&] { calls << "thumbs"; };
    hooks.placeFirstToggleBar = [&] { calls << "toggle"; };
    hooks.afterTick = [&](int32_t id) { calls << QStringLiteral("after %1").arg(id); };
    QObject owner;
    KpFrameTimers timers(&owner, hooks);
    timers.start();
    EXPECT_TRUE(timers.isActive(kWatchTimer));
    EXPECT_TRUE(timers.isActive(kRecentFilesTimer));

    // The rows form one sequence on the same timers object, so they cannot be reordered: the third
    // row repeats the layout because the second reported the board step as unfinished, and the
    // fourth skips it because the third reported it as done.
    const struct {
        int32_t id;
        bool mainWindow, boardDone, closing;
        QStringList expected;
    } ticks[] = {
        // No main window yet: the tick ends before the layout and the after-tick work.
        {kWatchTimer, false, false, false, {"watch"}},
        // The recent-files build: once, the timer stops.
        {kRecentFilesTimer, true, false, false,
         {"popup 35377", "board", "zoom -10000", "thumbs", "toggle", "after 35377"}},
        // The board step not yet done: the next tick finishes the layout again.
        {35011, true, true, false, {"board", "zoom -10000", "thumbs", "toggle", "after 35011"}},
        // Done: later ticks only watch.
        {kWatchTimer, true, true, false, {"watch", "after 35029"}},
        // While the frame closes no tick does anything.
        {kWatchTimer, true, true, true, {}},
    };
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.id);
        calls.clear();
        mainWindow = t.mainWindow;
        boardDone = t.boardDone;
        closing = t.closing;
        timers.OnTimer(t.id);
        EXPECT_EQ(calls, t.expected);
    }
    // The state after the whole sequence: the layout is finished, the recent-files timer has
    // stopped after its single tick, and the watch timer is still active even though the last tick
    // came while closing.
    EXPECT_TRUE(timers.firstTickDone());
    EXPECT_FALSE(timers.isActive(kRecentFilesTimer));
    EXPECT_TRUE(timers.isActive(kWatchTimer));
}

TEST_F(FrameBars, GalleriesOfBackgroundLinesAndOfThePicturesFolder) {
    const GallerySet grids = backgroundGridGallery();
    EXPECT_EQ(grids.label, "Built-In");
    EXPECT_EQ(grids.itemSize, QSize(72, 56));
    ASSERT_EQ(grids.items.size(), 10);
    QSet<QByteArray> pictures;
    for (int i = 0; i < 10; ++i) {
        // The ids run on from 36356 in the order of the items, so the tenth kind of lines has
        // 36365. An item inserted in the middle would shift the ids behind it.
        EXPECT_EQ(grids.items[i].id, 36356 + i);
        const QImage image = grids.items[i].icon.pixmap(62, 46).toImage();
        // Equal pictures fall together in the set, so ten different ones are needed to reach a
        // size of 10. The bytes are copied, since the image is gone at the end of each pass.
        pictures.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(pictures.size(), 10) << "each kind of lines has its own picture";

    // The program's background folder: pictures in name order, a bad file and a folder take no index.
    const QString folder = kp::frame::programFolder() + QStringLiteral("Image/Background");
    // Creates the background folder and the subfolder in one call. The files must be in place
    // before makeFrame below, whose popup is expected to hold them.
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    QImage blue(200, 150, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // The picture that sorts second is saved first, so an order taken from the time of creation
    // would not give the expected result.
    ASSERT_TRUE(blue.save(folder + "/b-sea.png"));
    QImage green(80, 60, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(folder + "/a-meadow.jpg"));
    QFile bad(folder + "/c-broken.png");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    const GallerySet set = backgroundPictureGallery(folder);
    ASSERT_EQ(set.items.size(), 2);
    EXPECT_EQ(set.items[0].description, QDir(folder).absoluteFilePath("a-meadow.jpg"));
    EXPECT_EQ(set.items[1].description, QDir(folder).absoluteFilePath("b-sea.png"));
    // The point lies near the middle of the icon, away from any margin. The exact colour is
    // compared for the PNG because JPEG is lossy and need not return the pure green it was given.
    EXPECT_EQ(set.items[1].icon.pixmap(62, 46).toImage().pixelColor(30, 20), QColor(Qt::blue));
    EXPECT_TRUE(backgroundPictureGallery(folder + "/missing").items.isEmpty());

    // The frame offers them as the popups of their commands.
    CKpMFCMainFrame* frame = makeFrame();
    // Ten items are the kinds of lines; two are the readable pictures written above, without the
    // broken file and the subfolder.
    const struct { int32_t command; int items; } popups[] = {{ID_SLIDE_DRAWBACKGROUND_PROPERTY, 10}, {ID_SLIDE_BACKGROUND_CHANGE, 2}};
    for (const auto& p : popups) {
        QAction* action = frame->commandAction(p.command);
        ASSERT_TRUE(action && action->menu()) << p.command;
        auto* list = action->menu()->findChild<QListWidget*>("GalleryItems");
        ASSERT_TRUE(list) << p.command;
        EXPECT_EQ(list->count(), p.items) << p.command;
    }
    // The table command offers the table-size selector.
    QAction* table = frame->commandAction(ID_UTILITY_TABLE);
    ASSERT_TRUE(table && table->menu());
    EXPECT_TRUE(table->menu()->findChild<QWidget*>("TableSize"));
}

TEST_F(FrameBars, WhatTheTeacherSeesWithTheSubjectAndCategoryBarsShown) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1280, 800);
    frame->sendMessage(kWmFrameRequest, 32, 0x1);
    ASSERT_TRUE(frame->ShowToolBar(IDR_MAIN_TOOLBAR, true));
    settle();
    const QString platform = QGuiApplication::platformName();
    const struct { QWidget* widget; const char* name; } shots[] = {
        {frame->window(), "frame-subject-bar"}, {frame->toolBar(IDR_MAIN_TOOLBAR), "category-bar"}};
    for (const auto& shot : shots) {
        // The platform's name is part of the file name, so a run on another platform does not
        // overwrite these pictures.
        const QString path = kptest::testOutputFile(QStringLiteral("%1-%2.png").arg(shot.name, platform));
        ASSERT_TRUE(kp::ui::writeScreenshot(shot.widget, path)) << shot.name;
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        QSet<QRgb> colours;
        // Every third pixel in both directions is enough to tell pictures from a plain surface: an
        // image of 1280 by 800 gives 427 times 267 samples instead of about a million.
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 20) << shot.name << ": buttons with pictures, not a blank bar";
    }
    EXPECT_GT(frame->toolBar(13052)->geometry().width(), 200);
}
