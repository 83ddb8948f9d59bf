// Flash movie headers: sizes of plain and compressed movies, and what gives
// no size.
#include "frame/library/ThumbnailTestKit.h"
#include "frame/library/thumbnails/ResPlayerDialog.h"
#include "frame/library/thumbnails/SWFFile.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace kp::frame;

namespace {

// Each case goes through a real file and GetMovieSize. The remaining fields of the plain movie are
// then checked through ParseHeader, which takes bytes instead of a path.
TEST(SwfHeader, PlainAndCompressedMoviesGiveTheirSize) {
    const QByteArray fws = kptest::fwsMovie(10, 15, 0, 11000, 0, 8000);
    ASSERT_EQ(fws.size(), 25);
    // The rectangle is in twips, 20 to a pixel, and a size is maximum less minimum: 11000 / 20
    // gives 550, and with Xmin at -200 it is 11200 / 20 = 560. The 31-bit case spans 2,000,000,000
    // twips, which still fits a signed 32-bit integer. Zero-bit fields count as a valid empty
    // rectangle, so the call succeeds with 0 by 0. A length field that disagrees with the real
    // file size does not spoil the result.
    struct Case {
        const char* what;
        QByteArray movie;
        int width, height;
    } cases[] = {
        {"FWS", fws, 550, 400},
        {"CWS", kptest::cwsOf(fws), 550, 400},
        {"negative Xmin", kptest::fwsMovie(10, 15, -200, 11000, 0, 8000), 560, 400},
        {"negative Ymin, CWS", kptest::cwsOf(kptest::fwsMovie(15, 16, 0, 11000, -4000, 8000)), 550, 600},
        {"31-bit fields", kptest::fwsMovie(8, 31, -1000000000, 1000000000, 0, 20), 100000000, 1},
        {"zero-bit fields", kptest::fwsMovie(8, 0, 0, 0, 0, 0), 0, 0},
        {"a 4 GiB length", [&] { QByteArray m = fws; m.replace(4, 4, "\xff\xff\xff\xff"); return m; }(), 550, 400},
        {"CWS of a 4 GiB length", [&] { QByteArray m = kptest::cwsOf(fws); m.replace(4, 4, "\xff\xff\xff\xff"); return m; }(), 550, 400},
    };
    kptest::TempRoot root;
    for (const auto& c : cases) {
        const QString path = root.file("m.swf");
        ASSERT_TRUE(kptest::writeFile(path, c.movie));
        // Starting at -1 shows that the 0 by 0 of the zero-bit case was written by the call.
        int w = -1, h = -1;
        ASSERT_TRUE(CSWFFile::GetMovieSize(path, w, h)) << c.what;
        EXPECT_EQ(w, c.width) << c.what;
        EXPECT_EQ(h, c.height) << c.what;
    }
    const auto header = CSWFFile::ParseHeader(fws);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->version, 10);
    EXPECT_EQ(header->fileLength, 25u);
    EXPECT_DOUBLE_EQ(header->framesPerSecond(), 24.0);
    EXPECT_EQ(header->frameCount, 1);
    // In a compressed movie the frame rate lies inside the zlib body, behind the rectangle, so
    // equal rates show that enough of the body is inflated.
    EXPECT_EQ(CSWFFile::ParseHeader(kptest::cwsOf(fws))->frameRate, header->frameRate);
}

TEST(SwfHeader, NewerDamagedOrForeignMoviesGiveNoSize) {
    const QByteArray fws = kptest::fwsMovie(10, 15, 0, 11000, 0, 8000);
    QByteArray lzma = fws;
    lzma[0] = 'Z';
    QByteArray fwx = fws;
    fwx[2] = 'X';
    const QByteArray cws = kptest::cwsOf(fws);
    QByteArray badZlib = cws;
    // The first eight bytes stay uncompressed, so byte 9 is the second byte of the zlib stream;
    // 0xff there spoils the stream's own header.
    badZlib[9] = char(0xff);
    // Version 15 still gives a size in the test above, 16 does not. The cut 31-bit rectangle needs
    // 5 + 4 * 31 = 129 bits, so 17 bytes, but 20 bytes of file leave 12 for it.
    struct Case {
        const char* what;
        QByteArray movie;
    } cases[] = {
        {"version 16", kptest::fwsMovie(16, 15, 0, 11000, 0, 8000)},
        {"version 16, CWS", kptest::cwsOf(kptest::fwsMovie(16, 15, 0, 11000, 0, 8000))},
        {"7 bytes", fws.left(7)},
        {"FWX", fwx},
        {"ZWS whose body is no LZMA stream", lzma},
        {"no rectangle", fws.left(8)},
        {"31-bit fields cut", kptest::fwsMovie(8, 31, 0, 1000, 0, 1000).left(20)},
        {"zlib cut after its header", cws.left(10)},
        {"zlib damaged", badZlib},
        {"nothing", QByteArray()},
    };
    kptest::TempRoot root;
    for (const auto& c : cases) {
        const QString path = root.file("m.swf");
        ASSERT_TRUE(kptest::writeFile(path, c.movie));
        int w = 123, h = 456;
        EXPECT_FALSE(CSWFFile::GetMovieSize(path, w, h)) << c.what;
        EXPECT_EQ(w, 123) << c.what << ": the caller's size stays";
        EXPECT_EQ(h, 456) << c.what;
    }
    int w = 0, h = 0;
    EXPECT_FALSE(CSWFFile::GetMovieSize(root.file("missing.swf"), w, h));
}

TEST(SwfHeader, AMovieOfEmbeddedVideoHasAStill) {
    kptest::ensureWidgetApp();
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) GTEST_SKIP() << "ffmpeg is not installed";
    kptest::TempRoot root;
    // The quote, the dollar sign and the line break must reach ffmpeg unchanged; QProcess passes
    // arguments without a shell, and the "file:" prefix makes ffmpeg take the rest as a plain
    // path.
    const QString movie = root.file("it's $x\n.swf");
    QProcess p;
    p.start(ffmpeg, {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "3", "-c:v", "flv1",
                     "-f", "swf", "file:" + movie});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    int w = 0, h = 0;
    ASSERT_TRUE(CSWFFile::GetMovieSize(movie, w, h));
    EXPECT_EQ(QSize(w, h), QSize(320, 240));
    const QImage still = MovieStillImage(movie);
    ASSERT_FALSE(still.isNull());
    EXPECT_EQ(still.size(), QSize(320, 240));
    {
        CResPlayerDialog dialog(QRect(), nullptr, movie);
        dialog.show();
        EXPECT_EQ(dialog.mode(), CResPlayerDialog::ModeFlash);
        EXPECT_TRUE(dialog.pictureWindow()->isVisible());
        EXPECT_FALSE(dialog.movieTile()->isVisible());
        EXPECT_EQ(dialog.pictureWindow()->FrameCount(), 1);
        // The preview is saved for a person to look at when the variable names a folder; otherwise
        // nothing is written.
        const QString folder = qEnvironmentVariable("KP_THUMBNAIL_SHOTS");
        if (!folder.isEmpty()) dialog.pictureWindow()->GetBuffer().save(folder + "/preview-movie-still.png");
    }
    // A vector movie has no still.
    const QString vector = root.file("vector.swf");
    // This header gives 550 by 400 in the first test, so a readable size does not imply a still.
    ASSERT_TRUE(kptest::writeFile(vector, kptest::fwsMovie(10, 15, 0, 11000, 0, 8000)));
    EXPECT_TRUE(MovieStillImage(vector).isNull());
}

} // namespace
