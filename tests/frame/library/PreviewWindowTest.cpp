// The picture window and the preview dialog (offscreen). With
// KP_THUMBNAIL_SHOTS naming a folder, the previews are also saved there as
// pictures to look at.
#include "frame/library/ThumbnailTestKit.h"
#include "frame/library/thumbnails/PictureWnd.h"
#include "frame/library/thumbnails/ResPlayerDialog.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QVideoWidget>

#include <gtest/gtest.h>

using namespace kp::frame;

namespace {

// Returns at once unless the variable is set, so no check depends on it. The window has to be
// shown before the call, because the picture is cut out of the screen at the window's place.
void shot(QWidget& w, const char* name) {
    const QString folder = qEnvironmentVariable("KP_THUMBNAIL_SHOTS");
    if (folder.isEmpty()) return;
    // Up to twenty rounds of at most 10 ms each let pending paint events run before the grab.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // From the screen, so the video's own surface is in the picture too.
    QScreen* screen = w.screen();
    // Window id 0 means the whole screen, so the position is the window's place on it, and the
    // frame size takes in the title bar. Without a screen the widget paints itself instead.
    const QPixmap picture = screen ? screen->grabWindow(0, w.x(), w.y(), w.frameGeometry().width(), w.frameGeometry().height())
                                   : w.grab();
    picture.save(folder + "/" + name + ".png");
}

TEST(PictureWindow, AThreeFrameGifCyclesAtItsFirstDelay) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    const QString gif = root.file("three.gif");
    ASSERT_TRUE(kptest::writeFile(gif, kptest::solidGif(40, 30, {Qt::red, Qt::green, Qt::blue}, 30)));
    CPictureWnd window;
    window.resize(120, 100);
    ASSERT_TRUE(window.SetImageFile(gif));
    EXPECT_EQ(window.FrameCount(), 3);
    // GIF delays count in hundredths of a second, so the 30 written above comes back as 300 ms.
    EXPECT_EQ(window.FrameDelay(), 300);
    EXPECT_TRUE(window.IsAnimating());
    const QPoint centre = window.PictureRect().center();
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    // The first tick shows frame 0, not frame 1, and the tick after frame 2 wraps to 0. The loop
    // runs no event loop, so the window's own timer cannot add a tick between two checks.
    for (int expected : {0, 1, 2, 0, 1}) {
        window.AdvanceFrame(); // one tick of the frame timer
        EXPECT_EQ(window.ShownFrame(), expected);
        // The mask drops the alpha byte, so only red, green and blue are compared.
        EXPECT_EQ(window.GetBuffer().pixel(centre) & 0xffffff, colours[expected] & 0xffffff);
    }
    // A still picture never starts the timer.
    const QString png = root.file("still.png");
    ASSERT_TRUE(kptest::writeFile(png, kptest::encoded(kptest::halves(40, 20), "png")));
    // The same window is used again, so loading a still picture also has to end the GIF's
    // animation.
    ASSERT_TRUE(window.SetImageFile(png));
    EXPECT_EQ(window.FrameCount(), 1);
    EXPECT_FALSE(window.IsAnimating());
    // A failed load also drops the picture shown before: the count falls from 1 to 0.
    EXPECT_FALSE(window.SetImageFile(root.file("missing.png")));
    EXPECT_EQ(window.FrameCount(), 0);
}

TEST(PictureWindow, APictureIsScaledToFitAndCentred) {
    kptest::ensureWidgetApp();
    CPictureWnd window;
    // The picture gets the window size less 8 each way, and sits one pixel left of and above the
    // exact middle. For 208 x 208 and 100 x 50 the scale is min(200/100, 200/50) = 2, giving 200 x
    // 100 at (8/2 - 1, 108/2 - 1) = (3, 53). An 8 x 8 window leaves no room, so the rectangle is
    // empty.
    struct Case {
        QSize window, picture;
        QRect drawn;
    } cases[] = {
        {{208, 208}, {100, 50}, {3, 53, 200, 100}}, // enlarged
        {{108, 58}, {1000, 1000}, {28, 3, 50, 50}},
        {{8, 8}, {10, 10}, {}},
    };
    for (const auto& c : cases) {
        window.resize(c.window);
        window.SetImage(kptest::halves(c.picture.width(), c.picture.height()));
        EXPECT_EQ(window.PictureRect(), c.drawn) << c.window.width() << "x" << c.window.height();
    }
}

TEST(PreviewDialog, EachKindOfFileHasItsView) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    const QString png = root.file("Pic.png"), txt = root.file("notes.txt"), swf = root.file("vector.swf");
    ASSERT_TRUE(kptest::writeFile(png, kptest::encoded(kptest::halves(300, 200), "png")));
    ASSERT_TRUE(kptest::writeFile(txt, "text"));
    // SWF bounds are in twips, 20 to a pixel: 11000 / 20 = 550 and 8000 / 20 = 400, the size the
    // tile's text shows below.
    ASSERT_TRUE(kptest::writeFile(swf, kptest::fwsMovie(10, 15, 0, 11000, 0, 8000)));
    {
        CResPlayerDialog dialog(QRect(0, 0, 1600, 1000), nullptr, png);
        // A child widget counts as visible only while its window is shown, so the visibility
        // checks need this call first.
        dialog.show();
        EXPECT_EQ(dialog.mode(), CResPlayerDialog::ModePicture);
        EXPECT_EQ(dialog.windowTitle(), "TevPlayer[ Pic.png ]");
        EXPECT_TRUE(dialog.pictureWindow()->isVisible());
        EXPECT_EQ(dialog.pictureWindow()->FrameCount(), 1);
        // The dialog is centred in the rectangle given to the constructor.
        EXPECT_EQ(dialog.pos(), QPoint((1600 - dialog.width()) / 2, (1000 - dialog.height()) / 2));
        shot(dialog, "preview-picture");
    }
    {
        CResPlayerDialog dialog(QRect(), nullptr, txt);
        dialog.show();
        // A file of no known kind still opens the dialog, with all three views hidden and no media
        // player made.
        EXPECT_EQ(dialog.mode(), CResPlayerDialog::ModeNothing);
        EXPECT_FALSE(dialog.pictureWindow()->isVisible());
        EXPECT_FALSE(dialog.movieTile()->isVisible());
        EXPECT_FALSE(dialog.videoWindow()->isVisible());
        EXPECT_EQ(dialog.mediaPlayer(), nullptr);
        shot(dialog, "preview-text");
    }
    {
        CResPlayerDialog dialog(QRect(), nullptr, swf);
        dialog.show();
        EXPECT_EQ(dialog.mode(), CResPlayerDialog::ModeFlash);
        EXPECT_TRUE(dialog.movieTile()->isVisible());
        EXPECT_EQ(dialog.movieTile()->TileText(), "vector.swf\n550 x 400");
        shot(dialog, "preview-movie-tile");
    }
}

TEST(PreviewDialog, AVideoPlaysInTheMediaPlayer) {
    kptest::ensureWidgetApp();
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) GTEST_SKIP() << "ffmpeg is not installed to make the video";
    kptest::TempRoot root;
    const QString video = root.file("clip.mp4");
    QProcess p;
    // Two seconds of a test pattern at 25 frames a second. The "file:" prefix keeps ffmpeg from
    // reading a colon in the path as a protocol, and "-v error" leaves only errors for the message
    // below.
    p.start(ffmpeg, {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "2", "-pix_fmt",
                     "yuv420p", "file:" + video});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    CResPlayerDialog dialog(QRect(), nullptr, video);
    dialog.show();
    EXPECT_EQ(dialog.mode(), CResPlayerDialog::ModeVideo);
    EXPECT_TRUE(dialog.videoWindow()->isVisible());
    ASSERT_NE(dialog.mediaPlayer(), nullptr);
    EXPECT_EQ(dialog.mediaPlayer()->source(), QUrl::fromLocalFile(video));
    QElapsedTimer wait;
    wait.start();
    // Loading goes on in the background and needs the event loop; the clock ends the wait after
    // ten seconds.
    while (dialog.mediaPlayer()->mediaStatus() == QMediaPlayer::LoadingMedia && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // A machine that cannot play the clip skips the test here, before the checks that need a
    // loaded video.
    if (dialog.mediaPlayer()->error() != QMediaPlayer::NoError || dialog.mediaPlayer()->mediaStatus() == QMediaPlayer::NoMedia)
        GTEST_SKIP() << "no media backend plays it here: " << dialog.mediaPlayer()->errorString().toStdString();
    EXPECT_NE(dialog.mediaPlayer()->mediaStatus(), QMediaPlayer::InvalidMedia);
    // Whole division accepts 2000 to 2499 ms, so a clip slightly longer than two seconds passes.
    EXPECT_EQ(dialog.mediaPlayer()->duration() / 500, 4) << dialog.mediaPlayer()->duration();
    // The clock was not restarted, so loading and playing share the ten seconds. Reaching half a
    // second is not checked; it only gets the video under way for the picture.
    while (dialog.mediaPlayer()->position() < 500 && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    shot(dialog, "preview-video");
}

} // namespace
