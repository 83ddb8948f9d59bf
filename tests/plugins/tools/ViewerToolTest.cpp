// The viewer on the offscreen platform over a fixed 1920 x 1080 screen: where
// each kind of file goes, the same path twice, Exit while playing, a media
// file that never opens, the error box, dragging and the minimum size, the
// language, a missing media backend, and a picture, a text and (with
// GStreamer) a WAV file really opened.
#include "plugins/tools/panels/KpToolsViewer.h"

#include "platform/win/KpScreenInfo.h"
#include "tests/support/KpWidgetApp.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace kp::gizmark;

namespace {

class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        screens.setScreens({{QRect(0, 0, 1920, 1080), true, QRect(0, 0, 1920, 1040)}});
        kp::win::setScreenInfo(&screens);
        viewerDialogs().file = [this](QWidget*, const QString&) { return fileAnswer; };
        viewerDialogs().noPlayer = [this](QWidget*, const QString& text) { noPlayerTexts << text; };
    }
    void TearDown() override {
        resetViewerDialogs();
        kp::win::setScreenInfo(nullptr);
    }
    kp::ComPtr<CKpToolsViewer> open() {
        kp::ComPtr<CKpToolsViewer> viewer = CKpToolsViewer::create();
        viewer->SetResetRange(0, 0, 1920, 1080);
        viewer->SetLocaleID(1033);
        LONG* none = nullptr;
        EXPECT_EQ(viewer->CreateTool(0, 5, &none), S_OK);
        viewer->ShowTool(1);
        return viewer;
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QString png(const QString& name) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(0, 128, 255));
        const QString path = dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }
    kp::win::FixedScreenInfo screens;
    QTemporaryDir dir;
    QString fileAnswer;
    QStringList noPlayerTexts;
};

} // namespace

TEST_F(Viewer, FilesGoWhereTheirExtensionSays) {
    const struct { const char* name; ViewerTarget target; } cases[] = {
        {"clip.MP4", ViewerTarget::Player},  {"song.wav", ViewerTarget::Player}, {"film.Mkv", ViewerTarget::Player},
        {"song.ra", ViewerTarget::Unsupported}, {"movie.swf", ViewerTarget::Unsupported},
        {"noextension", ViewerTarget::Unsupported}, {"notes.TXT", ViewerTarget::Text},
        {"photo.PNG", ViewerTarget::Picture}, {"a.b/c", ViewerTarget::Unsupported},
    };
    for (const auto& c : cases) EXPECT_EQ(ViewerTargetOf(QString::fromUtf8(c.name)), c.target) << c.name;
}

TEST_F(Viewer, TheDialogWithItsButtonsCentredAndItsMinimumSize) {
    kp::ComPtr<CKpToolsViewer> viewer = open();
    KpViewerDialog* d = viewer->dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->geometry(), QRect(660, 315, 600, 450));
    EXPECT_EQ(d->button(ID_VIEWER_OPEN)->text(), QStringLiteral("Open the file"));
    EXPECT_EQ(d->button(ID_VIEWER_EXIT)->text(), QStringLiteral("Exit"));
    EXPECT_EQ(viewer->minimumSize(), QSize(50 + d->buttonsWidth(), 50));
    EXPECT_EQ(d->stack()->geometry(), QRect(10, 50, 580, 390));

    d->resize(100, 300);
    EXPECT_EQ(d->size(), QSize(viewer->minimumSize().width(), 300)) << "springs back to the minimum width";
    d->resize(600, 20);
    EXPECT_EQ(d->size(), QSize(600, 50));

    const QPoint at = d->pos();
    d->pointerPress({700, 400});
    d->pointerMove({703, 402});
    EXPECT_EQ(d->pos(), at) << "under 5 pixels";
    d->pointerMove({720, 400});
    EXPECT_EQ(d->pos(), at + QPoint(20, 0));
    d->pointerRelease();
    d->pointerMove({800, 400});
    EXPECT_EQ(d->pos(), at + QPoint(20, 0)) << "no drag after the release";

    viewer->command(ID_VIEWER_MINIMIZE);
    EXPECT_EQ(d->geometry(), QRect(QPoint(0, 0), viewer->minimumSize()));
    viewer->command(ID_VIEWER_MAXIMIZE);
    EXPECT_EQ(d->geometry(), QRect(0, 0, 1920, 1080));
    viewer->command(ID_VIEWER_RESTORE);
    EXPECT_EQ(d->geometry(), QRect(660, 315, 600, 450));
}

TEST_F(Viewer, MediaGoesToThePlayerOnceAndExitEmptiesIt) {
    kp::ComPtr<CKpToolsViewer> viewer = open();
    if (!viewer->player()) GTEST_SKIP() << "no media backend (GStreamer) here";
    int state = 0;
    viewer->setOpenStateSource([&state] { return state; });
    fileAnswer = dir.filePath(QStringLiteral("clip.MP4"));
    viewer->command(ID_VIEWER_OPEN);
    EXPECT_EQ(viewer->shown(), ViewerTarget::Player);
    EXPECT_EQ(viewer->player()->source(), QUrl::fromLocalFile(fileAnswer));
    EXPECT_TRUE(viewer->polling());
    viewer->command(ID_VIEWER_OPEN);
    EXPECT_EQ(viewer->loads(), 1) << "the same path twice does not reload";
    for (int i = 0; i < 5; ++i) viewer->checkMedia();
    EXPECT_TRUE(viewer->polling()) << "a file never reaching 13 or 6 keeps polling";
    state = 13;
    viewer->checkMedia();
    EXPECT_FALSE(viewer->polling());
    EXPECT_FALSE(viewer->errorBox());

    viewer->command(ID_VIEWER_EXIT);
    EXPECT_TRUE(viewer->player()->source().isEmpty());
    EXPECT_FALSE(viewer->dialog()->isVisible());
    EXPECT_TRUE(viewer->currentFile().isEmpty());
    EXPECT_EQ(viewer->put_ToolsState(ToolsState_Show), S_OK);
    EXPECT_TRUE(viewer->dialog()->isVisible());
    EXPECT_EQ(viewer->dialog()->stack()->currentIndex(), 0) << "an empty area";

    // A media file that cannot open: the error box, unless hidden.
    state = 6;
    viewer->open(dir.filePath(QStringLiteral("broken.avi")));
    viewer->checkMedia();
    ASSERT_TRUE(viewer->errorBox());
    EXPECT_TRUE(viewer->errorBox()->isVisible());
    viewer->command(ID_VIEWER_CLOSE);
    EXPECT_FALSE(viewer->errorBox()) << "a button dismisses it";
    viewer->open(dir.filePath(QStringLiteral("broken again.avi")));
    viewer->put_ToolsState(ToolsState_Hide);
    viewer->checkMedia();
    EXPECT_FALSE(viewer->errorBox()) << "hidden: no box";
}

TEST_F(Viewer, OtherFilesShowOrGetTheErrorBox) {
    kp::ComPtr<CKpToolsViewer> viewer = open();
    KpViewerDialog* d = viewer->dialog();
    viewer->open(write(QStringLiteral("song.ra"), "RealAudio"));
    ASSERT_TRUE(viewer->errorBox());
    EXPECT_TRUE(viewer->errorBox()->isVisible());

    // Names with blanks, quotes and a leading "-" open as files.
    viewer->open(png(QStringLiteral("-odd 'name' \"x\".png")));
    EXPECT_EQ(viewer->shown(), ViewerTarget::Picture);
    ASSERT_FALSE(d->picture()->pixmap().isNull());
    EXPECT_EQ(d->picture()->pixmap().size(), QSize(40, 30));
    EXPECT_EQ(d->stack()->currentWidget(), d->picture());

    viewer->open(write(QStringLiteral("notes.txt"), "<img src=\"http://example.invalid/x.png\"> plain words"));
    EXPECT_EQ(viewer->shown(), ViewerTarget::Text);
    EXPECT_TRUE(d->text()->toPlainText().contains(QStringLiteral("plain words")));
    EXPECT_TRUE(d->text()->toPlainText().contains(QStringLiteral("<img"))) << "shown as text, nothing fetched";

    viewer->open(write(QStringLiteral("broken.png"), "not a picture"));
    EXPECT_EQ(viewer->shown(), ViewerTarget::Unsupported);
    EXPECT_TRUE(viewer->errorBox());
    viewer->open(dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(viewer->shown(), ViewerTarget::Unsupported);
}

TEST_F(Viewer, TheSameLanguageRebuildsNothingAnotherRebuildsItHidden) {
    kp::ComPtr<CKpToolsViewer> viewer = open();
    viewer->open(png(QStringLiteral("photo.png")));
    QPointer<KpViewerDialog> first = viewer->dialog();
    viewer->SetLocaleID(1033);
    EXPECT_EQ(viewer->builds(), 1);
    EXPECT_EQ(viewer->dialog(), first.data());
    EXPECT_FALSE(viewer->currentFile().isEmpty()) << "the file stays open";
    viewer->SetLocaleID(1031);
    EXPECT_EQ(viewer->builds(), 2);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(viewer->rebuilt());
    EXPECT_FALSE(viewer->dialog()->isVisible());
    VARIANT_BOOL hidden = 0;
    viewer->IsHide(&hidden);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(viewer->put_ToolsState(ToolsState_Show), S_OK);
    EXPECT_TRUE(viewer->dialog()->isVisible());
}

TEST_F(Viewer, WithoutAMediaBackendShowingSaysSoAndAnswersFalse) {
    std::function<bool()> saved = CKpToolsViewer::playerAvailable();
    CKpToolsViewer::playerAvailable() = [] { return false; };
    kp::ComPtr<CKpToolsViewer> viewer = open();
    CKpToolsViewer::playerAvailable() = saved;
    EXPECT_FALSE(viewer->player());
    viewer->put_ToolsState(ToolsState_Hide);
    EXPECT_EQ(viewer->put_ToolsState(ToolsState_Show), S_FALSE);
    ASSERT_EQ(noPlayerTexts.size(), 1);
    EXPECT_TRUE(noPlayerTexts.first().contains(QStringLiteral("GStreamer")));
    viewer->open(dir.filePath(QStringLiteral("clip.mp4")));
    EXPECT_EQ(viewer->shown(), ViewerTarget::Unsupported) << "nothing shown, nothing crashes";
}

TEST_F(Viewer, AWavFilePlays) {
    kp::ComPtr<CKpToolsViewer> viewer = open();
    if (!viewer->player()) GTEST_SKIP() << "no media backend (GStreamer) here";
    // Half a second of a 440 Hz tone, 8 kHz mono 16-bit.
    QByteArray samples;
    for (int i = 0; i < 4000; ++i) {
        const qint16 v = qint16(8000 * std::sin(2 * M_PI * 440 * i / 8000.0));
        samples.append(reinterpret_cast<const char*>(&v), 2);
    }
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    out.writeRawData(samples.constData(), int(samples.size()));
    viewer->open(write(QStringLiteral("tone.wav"), wav));
    // Waits for the player's answer (bounded), then the poll sees it.
    QTest::qWaitFor([&] { return viewer->player()->mediaStatus() != QMediaPlayer::LoadingMedia &&
                                 viewer->player()->mediaStatus() != QMediaPlayer::NoMedia; }, 10000);
    if (viewer->player()->error() != QMediaPlayer::NoError)
        GTEST_SKIP() << "the media backend cannot play here: " << viewer->player()->errorString().toStdString();
    viewer->checkMedia();
    EXPECT_FALSE(viewer->polling()) << "open (13): the poll stops";
    EXPECT_FALSE(viewer->errorBox());
}
