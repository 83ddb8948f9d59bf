// Real clips, made by the ffmpeg program into a temporary folder, played by
// Qt Multimedia on the offscreen canvas: the first decoded frame becomes the
// video's still picture, the video's own size comes from the stream, a
// lesson with a video comes back from its .tev in a fresh presentation with
// the same XML and its files, and files that do not decode fall back to the
// default clip with their failure.
#include "../canvas/document/DocumentTestKit.h"
#include "MediaTestKit.h"
#include "helpers/KpHelperPath.h"
#include "interfaces/IKpItemFlash.h"
#include "resources/media/KpItemFlash.h"
#include "resources/media/KpMediaBackend.h"
#include "resources/media/KpModuleMedia.h"
#include "resources/media/KpSoundDevices.h"
#include "tests/support/TempRoot.h"
#include "support/TestOutput.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

using namespace kpmedia;

namespace {

struct VideoPlayback : ::testing::Test {
    kptest::TempRoot root;
    void SetUp() override {
        kptest::ensureWidgetApp();
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) GTEST_SKIP() << "no ffmpeg program";
    }
    QString clip(const QString& name, QSize size = {320, 240}, double seconds = 3.0, bool tone = true) {
        const QString path = root.file(QStringLiteral("clips/") + name);
        EXPECT_TRUE(makeClip(path, size, seconds, tone)) << path.toStdString();
        return path;
    }
};

// Runs the event loop until the condition holds (bounded).
template <class F>
bool until(F condition, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms) QTest::qWait(10);
    return condition();
}

// A presentation reading lessons with video items.
struct MediaLesson : DocumentFixture {
    explicit MediaLesson(const QString& data) {
        kp::ComPtr<VideoBuilder> builder = VideoBuilder::create();
        builder->dataFolder = data;
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(builder.get()));
        presentation->SetDataFolder(data);
    }
    CKpPrimitiveItems* items() const { return slides()->activeSlide()->itemList(); }
    kp::ComPtr<CKpItemVideo> itemAt(int i) const {
        kp::ComPtr<IKpPrimitiveItem> item;
        items()->Item(KpVariant(int32_t(i)), item.put());
        kp::ComPtr<IKpItemVideo> video = kp::query<IKpItemVideo>(item.get());
        return kp::ComPtr<CKpItemVideo>(static_cast<CKpItemVideo*>(video.get()));
    }
};

QString comparable(const QByteArray& bytes) {
    kp::xml::Document d;
    EXPECT_TRUE(d.loadBytes(bytes));
    for (const kp::xml::Element& e : d.documentElement().elementsByTagName("*"))
        if (const std::optional<QString> v = e.attribute(QStringLiteral("MultiMediaFile"))) {
            QStringList names;
            // A frame file is named after the time of its writing.
            for (const QString& part : v->split(QLatin1Char('|')))
                names << KpHelperPath::GetFileName(part, true).replace(QRegularExpression(QStringLiteral("^[0-9]+\\.bmp$")),
                                                                     QStringLiteral("frame.bmp"));
            e.setAttribute(QStringLiteral("MultiMediaFile"), names.join(QLatin1Char('|')));
        }
    return d.toString();
}

TEST_F(VideoPlayback, ARealClipShowsItsDecodedFrameAndItsOwnSize) {
    const QString path = clip(QStringLiteral("moving.mp4"));
    Canvas canvas;
    canvas.widget->show();
    kp::ComPtr<CKpItemVideo> video = makeItem(KpMediaType_Video, canvas.handle, {20, 20, 200, 100},
                                              root.file(QStringLiteral("data")));
    ASSERT_EQ(video->OpenFileName(path), S_OK);
    const QImage still = video->SnapshotImage();
    EXPECT_EQ(still.size(), QSize(320, 240));
    EXPECT_TRUE(hasDetail(still));
    double length = 0;
    EXPECT_EQ(video->GetLength(&length), S_OK);
    EXPECT_NEAR(length, 3.0, 0.3);
    EXPECT_EQ(video->Soriginal(), S_OK);
    EXPECT_EQ(boxOf(video.get()), QRectF(20, 20, 320, 240));
    EXPECT_EQ(video->HostWidget()->geometry(), QRect(20, 20, 320, 240));
    // It plays: the position moves and the host shows decoded frames.
    video->put_StateType(StateSelect);
    ASSERT_EQ(video->Play(), S_OK);
    EXPECT_TRUE(until([&] {
        double p = 0;
        video->GetPosition(&p);
        return p > 0.3;
    }));
    const QImage shown = video->HostWidget()->grab().toImage();
    EXPECT_EQ(shown.size(), QSize(320, 240));
    EXPECT_TRUE(hasDetail(shown));
    // Paused with a grab, the still picture is the current frame; the canvas paints it.
    ASSERT_EQ(video->Pause(VARIANT_TRUE), S_OK);
    LONG state = -1;
    video->GetState(&state);
    EXPECT_EQ(state, 1);
    QImage page(400, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        static_cast<IKpPrimitiveItem*>(video.get())->PaintThumbnailImage(&painter, 0, 0, 400, 300);
    }
    EXPECT_TRUE(hasDetail(page.copy(22, 22, 316, 236)));
    // Stop rewinds and shows the start.
    EXPECT_EQ(video->Stop(), S_OK);
    double position = -1;
    video->GetPosition(&position);
    EXPECT_LT(position, 0.2);
}

// The product's player without a view keeps its newest frame as it comes
// and makes the still picture of it when asked: the picture is that frame,
// and a view made later starts from it.
TEST_F(VideoPlayback, ThePlayersStillPictureIsItsNewestFrame) {
    const QString path = clip(QStringLiteral("still.mp4"));
    const std::unique_ptr<kp::stowery::IKpMediaBackend> player =
        kp::stowery::MakeMediaBackend(kp::stowery::MediaKind::Video);
    ASSERT_TRUE(player->open(path));
    player->run();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(player->waitForFrame());
    player->pause();
    ASSERT_TRUE(player->waitForState(kp::stowery::IKpMediaBackend::Paused));
    QTest::qWait(200);  // frames already sent reach this thread
    const QImage newest = player->videoSink()->videoFrame().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(newest.isNull());
    EXPECT_EQ(player->videoSize(), QSize(320, 240));
    EXPECT_EQ(player->lastFrame(), newest);
    EXPECT_EQ(player->lastFrame(), newest) << "asked again";
    QWidget parent;
    QWidget* view = player->createView(&parent);
    ASSERT_NE(view, nullptr);
    view->resize(320, 240);
    EXPECT_TRUE(hasDetail(view->grab().toImage()));
}

TEST_F(VideoPlayback, ALessonWithAVideoComesBackFromItsTevWithTheSameXmlAndFiles) {
    const QString path = clip(QStringLiteral("lesson.mp4"));
    const QString tev = root.file(QStringLiteral("lessons/video.tev"));
    QDir().mkpath(QFileInfo(tev).absolutePath());
    QByteArray before;
    {
        Canvas canvas;
        MediaLesson lesson(root.file(QStringLiteral("data")));
        lesson.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        kp::ComPtr<IKpPrimitiveItem> item;
        ASSERT_EQ(lesson.presentation->CreateItemByName(QStringLiteral("KpMediaVideo"), item.put()), S_OK);
        item->put_CanvasWnd(canvas.handle);
        item->Initialization(40, 30, 320, 240);
        kp::ComPtr<IKpItemVideo> video = kp::query<IKpItemVideo>(item.get());
        ASSERT_EQ(video->OpenFileName(path), S_OK);
        video->SetStartMarker(0.5);
        video->SetEndMarker(2.5);
        video->SetVolume(-1200);
        video->Stop();
        ASSERT_EQ(lesson.items()->AddPrimitiveItem(-1, item.get(), 1), S_OK);
        ASSERT_EQ(lesson.ip()->FileSaveAs(tev), S_OK);
        ASSERT_EQ(lesson.presentation->SaveDocumentXml(1, before), S_OK);
    }
    QFile::remove(path);
    MediaLesson fresh(root.file(QStringLiteral("fresh")));
    ASSERT_EQ(fresh.ip()->FileOpen(tev), S_OK);
    kp::ComPtr<CKpItemVideo> video = fresh.itemAt(0);
    ASSERT_TRUE(video);
    EXPECT_TRUE(QFileInfo(video->FilePath()).isFile()) << video->FilePath().toStdString();
    EXPECT_TRUE(video->FilePath().contains(QStringLiteral(".tev.Directory"))) << video->FilePath().toStdString();
    EXPECT_TRUE(QFileInfo(video->FrameFilePath()).isFile()) << video->FrameFilePath().toStdString();
    // Before it is selected it shows its stored frame.
    EXPECT_FALSE(video->GraphOpen());
    EXPECT_EQ(video->SnapshotImage().size(), QSize(320, 240));
    EXPECT_TRUE(hasDetail(video->SnapshotImage()));
    QImage page(400, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        EXPECT_EQ(static_cast<IKpPrimitiveItem*>(video.get())->PerformItemPaint(&painter, 0, 0, 400, 300), S_OK);
    }
    EXPECT_TRUE(hasDetail(page.copy(42, 32, 316, 236)));
    QByteArray after;
    ASSERT_EQ(fresh.presentation->SaveDocumentXml(1, after), S_OK);
    EXPECT_EQ(comparable(after).toStdString(), comparable(before).toStdString());
    const QString text = QString::fromUtf8(before);
    EXPECT_TRUE(text.contains(QStringLiteral("Volume=\"-1200\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("StartMarker=\"0.5\""))) << text.toStdString();
    // Selected and played, it plays.
    ASSERT_EQ(video->put_StateType(StateSelect), S_OK);
    EXPECT_TRUE(video->GraphOpen());
    ASSERT_EQ(video->Play(), S_OK);
    EXPECT_TRUE(until([&] {
        double p = 0;
        video->GetPosition(&p);
        return p > 0.2;
    }));
}

TEST_F(VideoPlayback, FilesThatDoNotDecodeFallBackOrFailWithALogLine) {
    Canvas canvas;
    const QString noise = root.file(QStringLiteral("clips/noise.mp4"));
    const QString empty = root.file(QStringLiteral("clips/empty.avi"));
    QDir().mkpath(root.file(QStringLiteral("clips")));
    {
        QFile f(noise);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes(4096, '\0');
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919) & 0xFF);
        f.write(bytes);
        QFile e(empty);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    }
    const QString soundOnly = clip(QStringLiteral("tone.m4a"), QSize(), 1.0, true);
    for (const QString& bad : {noise, empty, soundOnly}) {
        kp::ComPtr<CKpItemVideo> video = makeItem(KpMediaType_Video, canvas.handle);
        EXPECT_EQ(video->OpenFileName(bad), E_FAIL) << bad.toStdString();
        StateType state{};
        static_cast<IKpPrimitiveItem*>(video.get())->get_StateType(&state);
        EXPECT_EQ(state, StateStatic);
        EXPECT_FALSE(video->GraphOpen());
    }
    // A missing file plays the default clip (a picture without sound) and reports its failure.
    kp::ComPtr<CKpItemVideo> missing = makeItem(KpMediaType_Video, canvas.handle);
    EXPECT_EQ(missing->OpenFileName(root.file(QStringLiteral("clips/none.mp4"))), E_FAIL);
    EXPECT_EQ(missing->FilePath(), CKpItemVideo::DefaultMediaPath());
    EXPECT_TRUE(missing->GraphOpen());
    EXPECT_TRUE(hasDetail(missing->SnapshotImage()));
}

TEST_F(VideoPlayback, ASoundPlaysOnTheMachinesOutput) {
    if (!kp::stowery::HasAudioOutputDevice()) GTEST_SKIP() << "this machine has no audio output device";
    const QString tone = clip(QStringLiteral("tone.wav"), QSize(), 2.0, true);
    Canvas canvas;
    kp::ComPtr<CKpItemVideo> audio = makeItem(KpMediaType_Audio, canvas.handle);
    ASSERT_EQ(audio->OpenFileName(tone), S_OK);
    EXPECT_TRUE(until([&] {
        double p = 0;
        audio->GetPosition(&p);
        return p > 0.2;
    }));
    double length = 0;
    audio->GetLength(&length);
    EXPECT_NEAR(length, 2.0, 0.3);
}

// A short real sound played from its control to its end: the control shows
// "pause" while it plays and "play" again, drawn anew, once it has ended.
TEST_F(VideoPlayback, ASoundPlayedToItsEndShowsPlayAgain) {
    // Without an output the player holds the sound at its start.
    if (!kp::stowery::HasAudioOutputDevice()) GTEST_SKIP() << "this machine has no audio output device";
    const QString tone = clip(QStringLiteral("short.wav"), QSize(), 0.6, true);
    Canvas canvas;
    canvas.widget->show();
    kp::ComPtr<CKpItemVideo> audio = makeItem(KpMediaType_Audio, canvas.handle, {40, 40, 58, 34});
    ASSERT_EQ(audio->OpenFileName(tone), S_OK);
    audio->Pause(VARIANT_FALSE);
    QWidget* control = audio->ControlWidget();
    ASSERT_TRUE(control);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.widget));
    const auto state = [&] {
        LONG s = 0;
        audio->GetState(&s);
        return s;
    };
    // The control's own picture, as last drawn on the screen: the middle of
    // the face is white between the pause bars, blue in the play triangle.
    struct Drawn : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } drawn;
    const auto showsPause = [&] {
        const QImage shot = control->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2).red() > 200;
    };
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(until([&] { return state() == 3; })) << "playing";
    EXPECT_TRUE(showsPause());
    QCoreApplication::processEvents();
    control->installEventFilter(&drawn);
    ASSERT_TRUE(until([&] { return state() != 3; }, 20000)) << "the sound ends";
    EXPECT_TRUE(until([&] { return drawn.paints > 0; })) << "the control is drawn again";
    EXPECT_FALSE(showsPause());
    control->removeEventFilter(&drawn);
}

} // namespace

namespace {
// What the canvas shows around the video (page pixels are the widget's here).
QImage shownAt(CKpCanvasWidget* widget, const QRect& area) { return widget->grab().toImage().copy(area); }
} // namespace

// A real clip in the video painted from its frames, on the canvas's slide
// and turned by 30 degrees: its frames reach the item and the canvas shows
// them changing. The canvas is saved as video-painted.png in the test
// output folder.
TEST_F(VideoPlayback, AFramePaintedVideoPlaysTurnedOnTheSlide) {
    const QString path = clip(QStringLiteral("painted.mp4"), {320, 240}, 4.0, false);
    Canvas canvas;
    canvas.widget->show();
    kp::ComPtr<CKpItemVideo> video = CKpItemVideoNew::create();
    video->SetDataFolder(root.file(QStringLiteral("data")));
    video->put_CanvasWnd(canvas.handle);
    video->Initialization(200, 120, 320, 240);
    video->SetPresentation(canvas.control->presentation());
    CKpPresentation* presentation = canvas.control->presentation();
    ASSERT_TRUE(presentation);
    if (!presentation->slides() || !presentation->slides()->activeSlide()) presentation->FileNew();
    ASSERT_TRUE(presentation->slides());
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    ASSERT_EQ(presentation->slides()->get_ActiveSlide(slide.put()), S_OK);
    ASSERT_EQ(slide->get_PrimitiveItems(items.put()), S_OK);
    kp::ComPtr<IKpCreatingPainter> painter;
    presentation->GetDefaultCreatingPainter(painter.put());
    static_cast<IKpPrimitiveItem*>(video.get())->put_DefaultCreatingPainter(painter.get());
    items->AddPrimitiveItem(-1, static_cast<IKpPrimitiveItem*>(video.get()), 1);
    ASSERT_EQ(video->OpenFileName(path), S_OK);
    EXPECT_EQ(video->HostWidget(), nullptr);
    ASSERT_TRUE(until([&] { return !video->CurrentFrame().isNull(); }));
    EXPECT_EQ(video->CurrentFrame().size(), QSize(320, 240));
    ASSERT_EQ(static_cast<IKpTransform*>(video.get())->Rotate(360, 240, float(M_PI / 6), 1), S_OK);
    // The canvas shows the frames changing where the video stands.
    const QRect area(160, 80, 400, 320);
    const QImage first = shownAt(canvas.widget, area);
    EXPECT_TRUE(hasDetail(first));
    EXPECT_TRUE(until([&] { return shownAt(canvas.widget, area) != first; }, 3000)) << "the frames change";
    // Turned: the unturned box's top-left corner shows the page, the centre the video.
    const QImage turned = canvas.widget->grab().toImage();
    EXPECT_EQ(turned.pixel(204, 124), qRgb(255, 255, 255));
    EXPECT_NE(turned.pixel(360, 240), qRgb(255, 255, 255));
    canvas.widget->grab().save(kptest::testOutputFile(QStringLiteral("video-painted.png")));
    video->put_StateType(StateStatic);
    LONG state = -1;
    video->GetState(&state);
    EXPECT_NE(state, 3) << "a static video does not run";
}

// A lesson with a video, a sound and a Flash movie, made by the media tool's
// own item builder, comes back from its .tev with the three items and their
// files. The lesson is kept in the test output folder as "media-lesson.tev",
// for a look at it in the program.
TEST_F(VideoPlayback, ALessonWithAVideoASoundAndAMovieComesBackFromItsTev) {
    const QString video = clip(QStringLiteral("three.mp4"));
    const QString sound = clip(QStringLiteral("three.m4a"), QSize(), 1.0, true);
    const QString tev = root.file(QStringLiteral("lessons/media.tev"));
    QDir().mkpath(QFileInfo(tev).absolutePath());
    const struct {
        const char* type;
        QString file;
        QRectF box;
    } items[] = {{"KpMediaVideo", video, {40, 30, 320, 240}},
                 {"KpMediaAudio", sound, {420, 40, 58, 34}},
                 {"KpMediaFlash", CKpItemFlash::DefaultMoviePath(), {420, 120, 350, 280}}};
    {
        Canvas canvas;
        DocumentFixture lesson;
        kp::ComPtr<CKpModuleMedia> tool = CKpModuleMedia::create();
        static_cast<IKpModule*>(tool.get())->PutPresentation(lesson.presentation.get());
        lesson.presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(tool.get()));
        lesson.presentation->SetDataFolder(root.file(QStringLiteral("data")));
        lesson.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        for (const auto& i : items) {
            SCOPED_TRACE(i.type);
            kp::ComPtr<IKpPrimitiveItem> item;
            ASSERT_EQ(lesson.presentation->CreateItemByName(QString::fromLatin1(i.type), item.put()), S_OK);
            item->put_CanvasWnd(canvas.handle);
            item->Initialization(float(i.box.x()), float(i.box.y()), float(i.box.width()), float(i.box.height()));
            if (kp::ComPtr<IKpItemVideo> media = kp::query<IKpItemVideo>(item.get())) {
                media->SetType(QByteArray(i.type) == "KpMediaAudio" ? KpMediaType_Audio : KpMediaType_Video);
                ASSERT_EQ(media->OpenFileName(i.file), S_OK);
                media->Stop();
            } else {
                kp::ComPtr<IKpItemFlash> movie = kp::query<IKpItemFlash>(item.get());
                ASSERT_TRUE(movie);
                ASSERT_EQ(movie->OpenFileName(i.file), S_OK);
            }
            ASSERT_EQ(lesson.slides()->activeSlide()->itemList()->AddPrimitiveItem(-1, item.get(), 1), S_OK);
        }
        ASSERT_EQ(lesson.ip()->FileSaveAs(tev), S_OK);
    }
    DocumentFixture fresh;
    kp::ComPtr<CKpModuleMedia> tool = CKpModuleMedia::create();
    static_cast<IKpModule*>(tool.get())->PutPresentation(fresh.presentation.get());
    fresh.presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(tool.get()));
    fresh.presentation->SetDataFolder(root.file(QStringLiteral("fresh")));
    ASSERT_EQ(fresh.ip()->FileOpen(tev), S_OK);
    CKpPrimitiveItems* read = fresh.slides()->activeSlide()->itemList();
    ULONG count = 0;
    read->get_Count(&count);
    ASSERT_EQ(count, 3u);
    for (int k = 0; k < 3; ++k) {
        kp::ComPtr<IKpPrimitiveItem> item;
        read->Item(KpVariant(int32_t(k)), item.put());
        QString type;
        item->get_Type(&type);
        EXPECT_EQ(type, QString::fromLatin1(items[k].type));
        EXPECT_EQ(boxOf(item.get()), items[k].box) << items[k].type;
    }
    const QString kept = kptest::testOutputFile(QStringLiteral("media-lesson.tev"));
    QFile::remove(kept);
    QFile::copy(tev, kept);
}
