// The thumbnail grid and the local resource view (offscreen): layout and
// paging, the folder listing, the worker with a counting still extractor and
// the real ffmpeg, the cache on a second showing, drops scaled to the insert
// size, and hostile file names.
#include "frame/library/ThumbnailTestKit.h"
#include "frame/library/thumbnails/LocalResourceView.h"
#include "frame/library/thumbnails/ResItemDataBase.h"
#include "frame/library/thumbnails/ThumbnailWnd.h"
#include "platform/win/KpScreenInfo.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace kp::frame;

namespace {

// Processes events until the condition holds or the time is up.
template <class F>
bool waitFor(F done, int ms = 20000) {
    // The condition is tested before any events are handled, so one that already holds returns at
    // once. The time limit is checked between rounds of event handling, so a single slow handler
    // can overrun it.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A grid stops being busy when its worker has dealt with the page, whether or not the cells got a
// picture.
bool waitDrawn(CThumbnailWnd& grid, int ms = 20000) {
    return waitFor([&] { return !grid.busy(); }, ms);
}

// A still extractor that writes a 64x48 JPEG to its target and counts runs.
struct CountingLauncher {
    // The launcher runs on a worker thread while the test reads the count, hence the atomic. The
    // shared pointer keeps it alive for whichever of launcher, grid or test lasts longest.
    std::shared_ptr<std::atomic<int>> runs = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<QStringList> lastArguments = std::make_shared<QStringList>();
    StillLauncher launcher() const {
        auto r = runs;
        auto last = lastArguments;
        // Captures copies of the pointers and not the struct, so the launcher may outlive the
        // object that made it.
        return [r, last](const QString&, const QStringList& args, const std::atomic<bool>&) {
            ++*r;
            *last = args;
            // The target is the last argument, as in the list that StillArguments builds. The
            // "file:" prefix is meant for ffmpeg and has to come off before QImage can save to the
            // path.
            QString target = args.last();
            if (target.startsWith("file:")) target = target.mid(5);
            // The launcher's result is whether the picture was written, which stands in for a
            // successful run of the program.
            return kptest::halves(64, 48).save(target, "JPEG");
        };
    }
};

QString makeFolder(const kptest::TempRoot& root, const QString& name) {
    const QString folder = root.file(name);
    QDir().mkpath(folder);
    return folder;
}

// Writes PNG data whatever the name says. A failed ASSERT leaves this helper but not the test that
// called it.
void writePicture(const QString& path, int w, int h) { ASSERT_TRUE(kptest::halves(w, h).save(path, "PNG")); }

} // namespace

TEST(ThumbnailGridLayout, CellsColumnsRowsAndPageBar) {
    // In a 500 by 300 client the grid area is 494 by 282, so 80 by 98 cells give 494 / 80 = 6
    // columns and 282 / 98 = 2 rows. The 4000 by 4000 client would hold 399 * 398 = 158802 cells,
    // and the cap cuts the page to 512 while columns and rows keep their values.
    struct Case {
        QSize client, cell;
        int columns, rows, perPage;
    } cases[] = {
        {{500, 300}, {80, 98}, 6, 2, 12},
        {{40, 30}, {80, 98}, 1, 1, 1},   // smaller than a cell: still one cell
        {{0, 0}, {80, 98}, 1, 1, 1},
        {{4000, 4000}, {10, 10}, 399, 398, 512}, // never more than 512 cells
    };
    for (const Case& c : cases) {
        const ThumbGridLayout l = LayoutThumbGrid(c.client, c.cell);
        EXPECT_EQ(l.columns, c.columns) << c.client.width();
        EXPECT_EQ(l.rows, c.rows) << c.client.width();
        EXPECT_EQ(l.perPage, c.perPage) << c.client.width();
    }
    const ThumbGridLayout l = LayoutThumbGrid({500, 300}, {80, 98});
    // A QRect built from two points includes both corners: the margin is 3 pixels, and the grid
    // ends at 284 so that the page bar can start at 285.
    EXPECT_EQ(l.grid, QRect(QPoint(3, 3), QPoint(496, 284)));
    // With six columns cell 7 is in the second row, second column: 3 + 80 = 83 across and 3 + 98 =
    // 101 down.
    EXPECT_EQ(l.cell(7, {80, 98}), QRect(83, 101, 80, 98));
    EXPECT_EQ(l.pageBar, QRect(3, 285, 494, 12));
    // There is at least one page, even for an empty folder or a page of no cells; 25 entries at 12
    // a page need 3. The bar text takes a page counted from 0 and shows it counted from 1.
    EXPECT_EQ(ThumbPageCount(0, 12), 1);
    EXPECT_EQ(ThumbPageCount(25, 12), 3);
    EXPECT_EQ(ThumbPageCount(5, 0), 1);
    EXPECT_EQ(ThumbPageBarText(0, 1), " 1/1 ");
    EXPECT_EQ(ThumbPageBarText(1, 3), " 2/3 ");
}

TEST(ThumbnailGridListing, FilterKindsAndPaging) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    const QString folder = makeFolder(root, "pics");
    // A bare "gif" without a dot is listed while "picture" is not, and the upper-case MP3 ending
    // counts like the lower-case one. The contents do not matter, as the listing goes by name.
    for (const char* name : {"Cat.jpg", "dog.jpg", "gif", "picture", "a.txt", "song.MP3", "clip.avi", "m.swf"})
        ASSERT_TRUE(kptest::writeFile(folder + "/" + name, "x"));
    QDir().mkpath(folder + "/sub.jpg"); // a folder is never listed

    QStringList all = ListFolderResources(folder, QString());
    // Sorted here so that the comparison does not depend on the order in which the folder is read.
    all.sort();
    EXPECT_EQ(all, QStringList({"Cat.jpg", "clip.avi", "dog.jpg", "gif", "m.swf", "song.MP3"}));
    EXPECT_EQ(ListFolderResources(folder, "cat"), QStringList({"Cat.jpg"}));
    EXPECT_EQ(ListFolderResources(folder, "CAT"), QStringList({"Cat.jpg"}));
    EXPECT_TRUE(ListFolderResources(folder + "/gone", QString()).isEmpty());

    CThumbnailWnd grid;
    // With drawing off, listing and paging can be tested without any worker; the one-byte files
    // could not be decoded anyway.
    grid.drawThumbnails = false;
    grid.resize(500, 300);
    const QString empty = makeFolder(root, "empty");
    grid.ShowFolder(empty, QString());
    EXPECT_EQ(grid.pageBarText(), " 1/1 ");
    EXPECT_EQ(grid.totalCount(), 0);

    const QString many = makeFolder(root, "many");
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(kptest::writeFile(QString("%1/p%2.png").arg(many).arg(i, 2, 10, QChar('0')), "x"));
    // The folder may be given as a file URL. The grid keeps the plain path with a closing slash,
    // as checked below.
    grid.ShowFolder("file://" + many, QString());
    EXPECT_EQ(grid.perPage(), 12);
    EXPECT_EQ(grid.pageCount(), 3);
    EXPECT_EQ(grid.GetFolderPath(), many + "/");
    grid.NextPage();
    EXPECT_EQ(grid.pageBarText(), " 2/3 ");
    EXPECT_EQ(grid.filledSlots(), 12);
    grid.LastPage();
    // Thirty files at 12 a page leave 30 - 24 = 6 for the third page.
    EXPECT_EQ(grid.filledSlots(), 6);
    // Right on the last page shows it again.
    QSignalSpy redrawn(&grid, &CThumbnailWnd::pageDrawn);
    // The grid turns pages on key release, so the test sends the release event alone.
    QKeyEvent right(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &right);
    EXPECT_EQ(redrawn.count(), 1);
    EXPECT_EQ(grid.currentPage(), 2);
    QKeyEvent home(QEvent::KeyRelease, Qt::Key_Home, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &home);
    EXPECT_EQ(grid.currentPage(), 0);
    // With nothing selected the output string must be left as it was, so callers have to set it
    // beforehand if they rely on it.
    QString untouched = "keep";
    grid.GetSelectedItemPath(untouched);
    EXPECT_EQ(untouched, "keep");
}

// One file of each kind goes through the worker with an extractor that merely counts. A second
// grid then has to manage without it, until the cache file is deleted and the extractor is needed
// once more.
TEST(ThumbnailGridWorker, FillsEveryCellAndReadsTheCacheTheSecondTime) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    const QString folder = makeFolder(root, "media");
    writePicture(folder + "/wide.png", 600, 300);
    writePicture(folder + "/Small.PNG", 40, 20);
    ASSERT_TRUE(kptest::writeFile(folder + "/clip.avi", "not really a video"));
    ASSERT_TRUE(kptest::writeFile(folder + "/song.mp3", "x"));
    ASSERT_TRUE(kptest::writeFile(folder + "/movie.swf", kptest::fwsMovie(8, 15, 0, 550 * 20, 0, 400 * 20)));

    CountingLauncher counting;
    {
        CThumbnailWnd grid;
        // The counting launcher ignores this path; setting it keeps the test independent of an
        // installed ffmpeg, since an empty program means there is none.
        grid.setStillProgram("/usr/bin/ffmpeg");
        grid.setStillLauncher(counting.launcher());
        grid.resize(500, 300);
        grid.ShowFolder(folder, QString());
        ASSERT_TRUE(waitDrawn(grid));
        EXPECT_EQ(grid.drawnCells(), 5);
        // Of the five files just the AVI needs the extractor. Pictures are decoded directly, the
        // movie's size comes from its header, and the sound has none to extract.
        EXPECT_EQ(counting.runs->load(), 1);
        for (int i = 0; i < grid.filledSlots(); ++i) {
            const CResItem& s = grid.slot(i);
            // A sound gets a fixed 50 by 30, the AVI the 64 by 48 of the launcher's picture, and
            // the movie 550 by 400 from its header. Pictures report their original size, not that
            // of the thumbnail.
            const QSize want = s.fileName == "wide.png"    ? QSize(600, 300)
                               : s.fileName == "Small.PNG" ? QSize(40, 20)
                               : s.fileName == "clip.avi"  ? QSize(64, 48)
                               : s.fileName == "song.mp3"  ? QSize(50, 30)
                                                           : QSize(550, 400);
            EXPECT_EQ(QSize(s.width, s.height), want) << s.fileName.toStdString();
            if (s.fileName == "wide.png") {
                // The thumbnail sits at the bottom of the picture area: red left, blue right.
                const QRect cell = grid.layout().cell(i, grid.cellSize());
                // The sample lies 20 pixels in and 70 down, in the left half of the thumbnail. The
                // mask keeps the red channel and ignores green and blue.
                EXPECT_EQ(grid.GetBuffer().pixel(cell.left() + 20, cell.top() + 70) & 0xff0000, 0xdc0000u);
            }
        }
    }
    // A second grid reads the cache: no still extractor runs.
    CountingLauncher second;
    CThumbnailWnd grid;
    grid.setStillProgram("/usr/bin/ffmpeg");
    grid.setStillLauncher(second.launcher());
    grid.resize(500, 300);
    grid.ShowFolder(folder, QString());
    ASSERT_TRUE(waitDrawn(grid));
    // The fake video could not be decoded, so without the extractor its picture can have come from
    // the cache alone.
    EXPECT_EQ(second.runs->load(), 0);
    EXPECT_EQ(grid.drawnCells(), 5);
    // A double click on the page bar deletes the folder's cache file.
    QString cacheFile;
    // The file "x.png" does not exist; any name in the folder leads to the folder's cache file.
    ASSERT_TRUE(CResItemDataBase::GetDatabasePath(folder + "/x.png", cacheFile));
    EXPECT_TRUE(QFileInfo::exists(cacheFile));
    QTest::mouseDClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.layout().pageBar.center());
    EXPECT_FALSE(QFileInfo::exists(cacheFile));
    grid.Refresh();
    ASSERT_TRUE(waitDrawn(grid));
    // With the cache gone the refresh has to extract the video's still again, which shows that the
    // cache had really been answering.
    EXPECT_EQ(second.runs->load(), 1);
}

TEST(ThumbnailGridWorker, StillArgumentsKeepHostileNamesPlainFiles) {
    // The "file:" prefix keeps ffmpeg from reading a leading dash as an option or a colon as the
    // end of a protocol name. "-update 1" makes it overwrite a single picture instead of numbering
    // several. The names stay separate arguments, so no quoting is applied.
    const QStringList args = StillArguments("/m/-x;$(rm) \"q\".avi", "/t/VDO_A.jpg");
    EXPECT_EQ(args, QStringList({"-nostdin", "-i", "file:/m/-x;$(rm) \"q\".avi", "-r", "1", "-ss", "00:00:02", "-t",
                                 "00:00:03", "-update", "1", "file:/t/VDO_A.jpg"}));
}

TEST(ThumbnailGridWorker, RealFfmpegMakesStillsOfHostileNamesAndSurvivesBadVideos) {
    kptest::ensureWidgetApp();
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) GTEST_SKIP() << "ffmpeg is not installed";
    kptest::TempRoot root;
    const QString folder = makeFolder(root, "videos");
    const QString made = folder + "/made.avi";
    QProcess p;
    // Four seconds of video, so there are frames left after the two-second start that
    // StillArguments asks for.
    p.start(ffmpeg, {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=96x64:rate=5:duration=4",
                     "-c:v", "mpeg4", "file:" + made});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // These names would go wrong if a shell saw them, if the dash were taken for an option, or if
    // "concat:" were taken for an ffmpeg protocol. Each is a copy of the good video and must give
    // its 96 by 64.
    const QStringList hostile = {"it's \"q\".avi", "semi;colon $HOME.avi", "-leading.avi", "concat:x.avi"};
    for (const QString& name : hostile) ASSERT_TRUE(QFile::copy(made, folder + "/" + name));
    ASSERT_TRUE(kptest::writeFile(folder + "/broken.avi", QByteArray(4096, 'z')));
    const QString sentinel = root.file("sentinel");
    // No program or launcher is set here, so the grid uses its own and starts the real ffmpeg.
    CThumbnailWnd grid;
    grid.resize(500, 300);
    grid.ShowFolder(folder, QString());
    ASSERT_TRUE(waitDrawn(grid, 120000));
    EXPECT_EQ(grid.filledSlots(), 6);
    for (int i = 0; i < grid.filledSlots(); ++i) {
        const CResItem& s = grid.slot(i);
        // A video without a usable still falls back to 320 by 240, so it can still be placed with
        // a sensible shape.
        const QSize want = s.fileName == "broken.avi" ? QSize(320, 240) : QSize(96, 64);
        EXPECT_EQ(QSize(s.width, s.height), want) << s.fileName.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(sentinel));
    // The original, its four copies and the broken file make six, so the extractor's target must
    // lie elsewhere.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 6); // nothing written beside the videos
}

TEST(ThumbnailGridWorker, AbsentOrHangingExtractorLeavesEmptyCellsAndStaysResponsive) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    const QString folder = makeFolder(root, "hang");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(kptest::writeFile(QString("%1/v%2.mp4").arg(folder).arg(i), "x"));
    {
        CThumbnailWnd grid;
        // An empty program name stands for a missing ffmpeg. The worker must finish all the same,
        // with the fallback size for each video.
        grid.setStillProgram(QString()); // no ffmpeg
        grid.resize(500, 300);
        grid.ShowFolder(folder, QString());
        ASSERT_TRUE(waitDrawn(grid));
        EXPECT_EQ(grid.slot(0).width, 320);
        EXPECT_EQ(grid.slot(0).height, 240);
    }
    // An extractor that hangs until cancelled: a page flip, a resize and the
    // grid's end answer at once.
    std::atomic<int> started{0};
    CThumbnailWnd grid;
    grid.setStillProgram("/usr/bin/false");
    // Returns when the grid raises the cancel flag and not before. If the flag were not raised,
    // the test would hang when the grid is destroyed.
    grid.setStillLauncher([&started](const QString&, const QStringList&, const std::atomic<bool>& cancel) {
        ++started;
        while (!cancel.load()) QThread::msleep(2);
        return false;
    });
    grid.resize(500, 300);
    grid.ShowFolder(folder, QString());
    // Waits until an extractor is really running, so that the resize below has to cancel work in
    // progress and not a worker still to start.
    ASSERT_TRUE(waitFor([&] { return started.load() >= 1; }));
    EXPECT_TRUE(grid.busy());
    QElapsedTimer t;
    t.start();
    // Both calls lay out or show the page again while the old extractor hangs. The limit allows
    // for a slow machine but not for a wait on a full extraction.
    grid.resize(300, 200);
    grid.ShowPage(0);
    EXPECT_LT(t.elapsed(), 2000);
    // No extraction has come to an end, so no cell may count as drawn.
    EXPECT_EQ(grid.drawnCells(), 0);
}

TEST(ThumbnailGridWorker, PagesShownInQuickSuccessionNeverWaitForAWorkerThatHasNotStarted) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    const QString folder = makeFolder(root, "quick");
    for (int i = 0; i < 40; ++i) writePicture(QString("%1/p%2.png").arg(folder).arg(i, 2, 10, QChar('0')), 20, 20);
    CThumbnailWnd grid;
    grid.resize(500, 300);
    grid.ShowFolder(folder, QString());
    QElapsedTimer t;
    t.start();
    // Sixty page changes follow one another without an event loop in between, so many workers are
    // replaced right after they are made. Waiting for each to start or finish would add up beyond
    // the limit.
    for (int i = 0; i < 30; ++i) {
        grid.NextPage();
        grid.PreviousPage();
    }
    EXPECT_LT(t.elapsed(), 3000);
    ASSERT_TRUE(waitDrawn(grid));
    // Each round goes one page forward and one back, so the grid ends on page 0, and its 12 cells
    // must be filled by the last worker despite those dropped before it.
    EXPECT_EQ(grid.currentPage(), 0);
    EXPECT_EQ(grid.drawnCells(), 12);
}

TEST(ThumbnailGridWorker, AFolderRemovedWhileShownLeavesEmptyCells) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    const QString folder = makeFolder(root, "gone");
    for (int i = 0; i < 5; ++i) writePicture(QString("%1/p%2.png").arg(folder).arg(i), 30, 30);
    CThumbnailWnd grid;
    // Drawing stays off while the folder is listed, so the grid knows five names before any file
    // has been opened.
    grid.drawThumbnails = false;
    grid.resize(500, 300);
    grid.ShowFolder(folder, QString());
    ASSERT_EQ(grid.filledSlots(), 5);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    grid.drawThumbnails = true;
    // Shows the page from the list in memory. The worker now meets five paths that no longer
    // exist.
    grid.ShowPage(0);
    ASSERT_TRUE(waitDrawn(grid));
    // Cells count as drawn once the worker has dealt with them, even when they stay empty. An
    // unreadable picture gets width 0, unlike a video, which gets the fallback size.
    EXPECT_EQ(grid.drawnCells(), 5);
    EXPECT_EQ(grid.slot(0).width, 0);
}

TEST(LocalResourceView, DropsAreScaledToTheInsertSizeAtTheGrabCorner) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    const QString folder = makeFolder(root, "drop");
    writePicture(folder + "/a wide.png", 600, 300);
    writePicture(folder + "/small.png", 40, 20);
    ASSERT_TRUE(kptest::writeFile(folder + "/bad.swf", "not a movie at all"));
    ASSERT_TRUE(kptest::writeFile(folder + "/notes.txt", "x"));

    // Two screens side by side, the first one primary. Fixed geometry makes the drop positions and
    // the refusal on the second screen independent of the real display.
    kp::win::FixedScreenInfo screens({{QRect(0, 0, 1000, 800), true, {}}, {QRect(1000, 0, 1000, 800), false, {}}});
    // The function takes the address of a local object, so it has to be set back to null before
    // the test returns.
    kp::win::setScreenInfo(&screens);
    struct Placed {
        QString path, type;
        QRectF rect;
    };
    QList<Placed> placed;
    int switched = 0;
    QStringList clicked;
    CLocalResourceView view;
    // Stands in for the board: it records what would be inserted and where, and returns 1.
    view.insertResourceItem = [&](const QString& path, const QString& type, float x, float y, float w, float h) {
        placed.append({path, type, QRectF(x, y, w, h)});
        return 1;
    };
    view.switchPensToSelect = [&] { ++switched; };
    view.insertMediaFile = [&](const QString& path) { clicked.append(path); };
    view.resize(500, 300);
    view.move(0, 0);
    view.show();
    ASSERT_TRUE(view.ShowFolder(folder));
    // The text file is not a resource, which leaves the two pictures and the movie.
    EXPECT_EQ(view.GetItemCount(), 3);
    EXPECT_EQ(view.GetRowSize(), QSize(80, 120));
    EXPECT_EQ(view.GetInsertSize(), QSize(120, 120));
    // Once the cells are drawn their sizes are known, so the drops below can be scaled right away.
    ASSERT_TRUE(waitDrawn(*view.grid()));

    CThumbnailWnd* grid = view.grid();
    // Looks cells up by name, so the test does not depend on the order of the listing.
    auto indexOf = [&](const QString& name) {
        for (int i = 0; i < grid->filledSlots(); ++i)
            if (grid->slot(i).fileName == name) return i;
        return -1;
    };
    // Press on the cell at (10, 12) inside it, move by (5, 5) (the drag starts
    // there: the grab offset is (15, 17)), release at a screen point.
    auto drag = [&](const QString& name, const QPoint& releaseGlobal) {
        const QRect cell = grid->layout().cell(indexOf(name), grid->cellSize());
        const QPoint grab = cell.topLeft() + QPoint(10, 12);
        QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, grab);
        QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(5, 5)), QPointF(grid->mapToGlobal(grab + QPoint(5, 5))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &move);
        EXPECT_TRUE(grid->dragWindow()->isVisible());
        const QPoint local = grid->mapFromGlobal(releaseGlobal);
        // The release is sent to the grid itself although the point may lie far outside it, as
        // happens when a widget holds the mouse during a drag. The event carries both local and
        // screen coordinates.
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(local), QPointF(releaseGlobal), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &up);
        EXPECT_FALSE(grid->dragWindow()->isVisible());
        // Gives events posted by the release a chance to run before the caller counts the placed
        // items.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    };
    drag("a wide.png", QPoint(700, 500));
    ASSERT_EQ(placed.size(), 1);
    EXPECT_EQ(placed[0].type, "KpImagePic");
    EXPECT_EQ(placed[0].path, folder + "/a wide.png");
    // The corner is the release point less the grab offset: 700 - 15 = 685 and 500 - 17 = 483. The
    // 600 by 300 original is fitted into 120 by 120 at a factor of 0.2, which gives 120 by 60.
    EXPECT_EQ(placed[0].rect, QRectF(685, 483, 120, 60));
    EXPECT_EQ(switched, 1);
    drag("small.png", QPoint(600, 400));
    ASSERT_EQ(placed.size(), 2);
    // Small originals are enlarged as well: 40 by 20 times 3 is 120 by 60.
    EXPECT_EQ(placed[1].rect.size(), QSizeF(120, 60));
    drag("bad.swf", QPoint(600, 400));
    ASSERT_EQ(placed.size(), 3);
    EXPECT_EQ(placed[2].type, "KpMediaFlash");
    EXPECT_EQ(placed[2].rect.size(), QSizeF(120, 90)); // 320 by 240 before scaling
    // An insert size of 0 by 0 turns scaling off, so the picture arrives at its original 600 by
    // 300.
    view.SetInsertSize(0, 0);
    drag("a wide.png", QPoint(600, 400));
    ASSERT_EQ(placed.size(), 4);
    EXPECT_EQ(placed[3].rect.size(), QSizeF(600, 300));
    // On the other screen nothing is placed; inside the grid neither.
    drag("a wide.png", QPoint(1500, 400));
    drag("a wide.png", grid->mapToGlobal(QPoint(450, 250)));
    EXPECT_EQ(placed.size(), 4);
    EXPECT_TRUE(clicked.isEmpty());
    // A click hands the path to the media tool.
    const QRect cell = grid->layout().cell(indexOf("small.png"), grid->cellSize());
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cell.center());
    // The click is not reported from within the mouse event, so the test handles events until the
    // path arrives.
    ASSERT_TRUE(waitFor([&] { return !clicked.isEmpty(); }));
    EXPECT_EQ(clicked.last(), folder + "/small.png");
    // A double click previews (here: noted) and switches the pens to select.
    QStringList previewed;
    // Replaces the preview dialog, so a double click records the path and opens no window.
    grid->openPreview = [&](const QRect&, const QString& path) { previewed.append(path); };
    // The drops above have already raised the counter, so the double click is measured against its
    // present value.
    const int before = switched;
    QTest::mouseDClick(grid, Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_TRUE(waitFor([&] { return switched == before + 1; }));
    EXPECT_EQ(previewed, QStringList({folder + "/small.png"}));
    kp::win::setScreenInfo(nullptr);
}

// A quick hand (or a board's pen) reaches the next cell with its first move
// after the press: the entry pressed is the one dragged, grabbed where it
// was pressed.
TEST(LocalResourceView, AQuickFirstMoveDragsTheEntryPressedNotTheOneItReaches) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    const QString folder = makeFolder(root, "quick");
    writePicture(folder + "/a.png", 60, 30);
    writePicture(folder + "/b.png", 60, 30);
    kp::win::FixedScreenInfo screens({{QRect(0, 0, 1000, 800), true, {}}});
    kp::win::setScreenInfo(&screens);
    QStringList placed;
    QList<QPointF> corners;
    CLocalResourceView view;
    view.insertResourceItem = [&](const QString& path, const QString&, float x, float y, float, float) {
        placed.append(QFileInfo(path).fileName());
        corners.append(QPointF(x, y));
        return 1;
    };
    view.resize(500, 300);
    view.move(0, 0);
    view.show();
    ASSERT_TRUE(view.ShowFolder(folder));
    ASSERT_TRUE(waitDrawn(*view.grid()));
    CThumbnailWnd* grid = view.grid();
    ASSERT_EQ(grid->filledSlots(), 2);
    const QRect first = grid->layout().cell(0, grid->cellSize()), second = grid->layout().cell(1, grid->cellSize());
    const QPoint pressed = first.topLeft() + QPoint(10, 12);
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, pressed);
    // The same place within the neighbouring cell, so the first move the grid sees has already
    // left the pressed entry.
    const QPoint reached = second.topLeft() + QPoint(10, 12);
    QMouseEvent move(QEvent::MouseMove, QPointF(reached), QPointF(grid->mapToGlobal(reached)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &move);
    ASSERT_TRUE(grid->dragWindow()->isVisible());
    const QPoint release(700, 500);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(grid->mapFromGlobal(release)), QPointF(release), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &up);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(placed, QStringList{QStringLiteral("a.png")});
    ASSERT_EQ(corners.size(), 1);
    // The offset here is the press point (10, 12): 700 - 10 = 690 and 500 - 12 = 488. In the test
    // before, the first move stayed inside the cell and the offset was taken after it, at (15,
    // 17).
    EXPECT_EQ(corners[0], QPointF(690, 488)) << "the drop corner keeps the place it was grabbed at";
    kp::win::setScreenInfo(nullptr);
}

TEST(LocalResourceView, ADropBeforeTheCellWasDrawnMakesItsSizeThenAndSearchTrims) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    const QString folder = makeFolder(root, "undrawn");
    writePicture(folder + "/tree.png", 300, 600);
    writePicture(folder + "/other.png", 10, 10);
    kp::win::FixedScreenInfo screens({{QRect(0, 0, 1000, 800), true, {}}});
    kp::win::setScreenInfo(&screens);
    QList<QRectF> placed;
    CLocalResourceView view;
    view.insertResourceItem = [&](const QString&, const QString&, float x, float y, float w, float h) {
        placed.append(QRectF(x, y, w, h));
        return 1;
    };
    view.switchPensToSelect = [] {};
    view.resize(500, 300);
    view.show();
    // Without drawing no original sizes are known, so the drop itself has to bring about the
    // reading of the picture.
    view.grid()->drawThumbnails = false;
    ASSERT_TRUE(view.ShowFolder(folder));
    // The blanks around the word are removed before the search; with them "tree.png" would not
    // match.
    ASSERT_TRUE(view.SearchFiles("  tree  "));
    EXPECT_EQ(view.GetItemCount(), 1);
    CThumbnailWnd* grid = view.grid();
    const QPoint grab = grid->layout().cell(0, grid->cellSize()).topLeft() + QPoint(3, 4);
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, grab);
    // The move has no distance at all, yet it starts the drag, so the grab offset stays at the
    // pressed (3, 4).
    QMouseEvent move(QEvent::MouseMove, QPointF(grab), QPointF(grid->mapToGlobal(grab)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &move);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(grid->mapFromGlobal(QPoint(800, 700))), QPointF(800, 700),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &up);
    // The size has to be made first, so the insertion may come some time after the release.
    ASSERT_TRUE(waitFor([&] { return !placed.isEmpty(); }));
    // The corner is 800 - 3 = 797 and 700 - 4 = 696. The upright 300 by 600 picture is fitted by
    // its height, which gives 60 by 120.
    EXPECT_EQ(placed[0], QRectF(797, 696, 60, 120));
    kp::win::setScreenInfo(nullptr);
}

TEST(LocalResourceView, TenThousandFilesListQuicklyAndPageStaysBounded) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    const QString folder = makeFolder(root, "huge");
    for (int i = 0; i < 10000; ++i) {
        // The file object goes out of scope in each round and closes its handle, so ten thousand
        // files do not pile up as open ones.
        QFile f(QString("%1/f%2.jpg").arg(folder).arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    CLocalResourceView view;
    view.resize(4000, 4000);
    view.grid()->drawThumbnails = false;
    ASSERT_TRUE(view.ShowFolder(folder));
    EXPECT_EQ(view.GetItemCount(), 10000);
    EXPECT_EQ(view.grid()->perPage(), 512);
    // At 512 a page, 10000 / 512 is 19.5, so 20 pages; the last one holds 10000 - 9728 = 272
    // entries.
    EXPECT_EQ(view.GetPageCount(), 20);
    // The numbers seen here are 4 for the last page, 2 for the previous and 1 for the first. An
    // unknown number such as 9 leaves the page as it is.
    view.PageCommand(4);
    EXPECT_EQ(view.GetCurrentPage(), 19);
    EXPECT_EQ(view.grid()->filledSlots(), 10000 - 19 * 512);
    view.PageCommand(2);
    EXPECT_EQ(view.GetCurrentPage(), 18);
    view.PageCommand(1);
    EXPECT_EQ(view.GetCurrentPage(), 0);
    view.PageCommand(9);
    EXPECT_EQ(view.GetCurrentPage(), 0);
}
