// The video painted from its frames: no window on the canvas, the newest
// frame drawn in the item's own transform (it turns with the slide), its
// still picture stored as a ".bmp" and read back, photos cascading beside
// it, and a missing media file, on a scripted player whose frames the test
// hands to the item's frame queue as a decoder would.
#include "MediaTestKit.h"
#include "interfaces/IKpStorage.h"
#include "tests/support/TempRoot.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace kpmedia;
using kp::stowery::PaintVideoFrame;
using kp::stowery::TurnedVideoFrame;

namespace {

struct VideoNewItem : ::testing::Test {
    kptest::TempRoot root;
    Canvas canvas;
    FakePlayers players;
    QString clip, data;
    void SetUp() override {
        data = root.file(QStringLiteral("data"));
        clip = root.file(QStringLiteral("clip.mp4"));
        QFile f(clip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("scripted");
    }
    kp::ComPtr<CKpItemVideo> placed(const QRectF& box = {100, 50, 320, 240}) {
        kp::ComPtr<CKpItemVideo> item = CKpItemVideoNew::create();
        item->SetDataFolder(data);
        item->put_CanvasWnd(canvas.handle);
        item->Initialization(float(box.x()), float(box.y()), float(box.width()), float(box.height()));
        return item;
    }
    // A frame as the decoder hands it over, then delivered on this thread.
    static void deliver(CKpItemVideo* item, QColor colour, QSize size = {320, 240}, QSize claimed = {}) {
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(colour);
        item->FrameQueue()->pushImage(frame, claimed.isValid() ? claimed : size);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    static QImage paint(CKpItemVideo* item, HRESULT* result = nullptr) {
        QImage page(800, 600, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        const HRESULT hr = static_cast<IKpPrimitiveItem*>(item)->PerformItemPaint(&p, 0, 0, 800, 600);
        if (result) *result = hr;
        return page;
    }
    // The item's matrix, as the page's paint puts it under.
    static QTransform boxMatrix(CKpItemVideo* item) {
        QTransform matrix;
        static_cast<IKpPrimitiveItem*>(item)->GetItemMatrix(&matrix);
        return matrix;
    }
};

TEST_F(VideoNewItem, FramesArePaintedInTheItemAndTurnWithIt) {
    kp::ComPtr<CKpItemVideo> item = placed();
    EXPECT_TRUE(item->PaintsFrames());
    QImage* image = reinterpret_cast<QImage*>(0x1);
    EXPECT_EQ(item->GetGdiplusImage(&image), S_OK);
    EXPECT_EQ(image, nullptr) << "no picture before the player is built";
    ASSERT_EQ(item->OpenFileName(clip), S_OK);
    EXPECT_EQ(item->HostWidget(), nullptr) << "no window on the canvas";
    ASSERT_TRUE(item->FrameQueue());
    HRESULT hr = S_OK;
    paint(item.get(), &hr);
    EXPECT_EQ(hr, S_FALSE) << "nothing is drawn before the first frame";

    deliver(item.get(), Qt::green);
    QImage page = paint(item.get(), &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(page.pixelColor(260, 170), QColor(Qt::green));
    EXPECT_EQ(page.pixelColor(105, 55), QColor(Qt::green));
    ASSERT_EQ(item->GetGdiplusImage(&image), S_OK);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(320, 240));

    // Turned by 30 degrees about its centre: the centre stays, the corner leaves.
    ASSERT_EQ(static_cast<IKpTransform*>(item.get())->Rotate(260, 170, float(M_PI / 6), 0), S_OK);
    page = paint(item.get());
    EXPECT_EQ(page.pixelColor(260, 170), QColor(Qt::green));
    EXPECT_EQ(page.pixelColor(105, 55), QColor(Qt::white));
    // The thumbnail paints the same frame.
    QImage thumb(800, 600, QImage::Format_RGB32);
    thumb.fill(Qt::white);
    {
        QPainter p(&thumb);
        static_cast<IKpPrimitiveItem*>(item.get())->PaintThumbnailImage(&p, 0, 0, 800, 600);
    }
    EXPECT_EQ(thumb.pixelColor(260, 170), QColor(Qt::green));

    // A frame from the decoder after that paint comes turned for where the
    // page painted it, and lands there as the frame drawn there would; the
    // thumbnail's paint does not move that place.
    {
        QPainter p(&thumb);
        p.scale(0.25, 0.25);
        static_cast<IKpPrimitiveItem*>(item.get())->PaintThumbnailImage(&p, 0, 0, 800, 600);
    }
    QVideoFrame decoded(QVideoFrameFormat(QSize(320, 240), QVideoFrameFormat::Format_BGRA8888));
    ASSERT_TRUE(decoded.map(QVideoFrame::WriteOnly));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            reinterpret_cast<uint32_t*>(decoded.bits(0) + y * decoded.bytesPerLine(0))[x] = x < 160 ? 0xFFFF0000u : 0xFF0000FFu;
    decoded.unmap();
    const int before = item->FrameQueue()->delivered();
    item->FrameQueue()->push(decoded);
    for (int i = 0; i < 400 && item->FrameQueue()->delivered() == before; ++i) QTest::qWait(5);
    const TurnedVideoFrame& turned = item->FrameQueue()->latestTurned();
    ASSERT_FALSE(turned.picture.isNull());
    QImage expected(800, 600, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        PaintVideoFrame(&p, boxMatrix(item.get()), QRectF(100, 50, 320, 240), item->FrameQueue()->latest());
    }
    page = paint(item.get());
    EXPECT_EQ(turned.placement.device, boxMatrix(item.get()));
    EXPECT_LE(largestDifference(page, expected), 1);
    EXPECT_EQ(page.pixelColor(250, 170), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(270, 170), QColor(Qt::blue));

    // A frame whose picture is not its size is dropped; the last one stays.
    deliver(item.get(), Qt::blue, {100, 100}, {320, 240});
    EXPECT_EQ(paint(item.get()).pixelColor(250, 170), QColor(Qt::red));
    // A frame of another size mid-stream is painted in the same box.
    deliver(item.get(), Qt::blue, {160, 90});
    EXPECT_EQ(paint(item.get()).pixelColor(260, 170), QColor(Qt::blue));
}

TEST_F(VideoNewItem, NativeSizePhotosAndASecondFile) {
    players.script->size = QSize(640, 480);
    kp::ComPtr<CKpItemVideo> item = placed();
    ASSERT_EQ(item->OpenFileName(clip), S_OK);
    ASSERT_EQ(item->Soriginal(), S_OK);
    EXPECT_EQ(boxOf(item.get()).size(), QSizeF(640, 480));
    // Photos cascade beside the video; a move starts again beside it.
    static_cast<IKpPrimitiveItem*>(item.get())->Initialization(100, 50, 320, 240);
    const QPoint expected[] = {{443, 50}, {463, 70}, {483, 90}};
    LONG x = 0, y = 0, w = 0, h = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(item->TakePhoto(root.file(QStringLiteral("photos/%1.bmp").arg(i)), &x, &y, &w, &h), S_OK);
        EXPECT_EQ(QPoint(x, y), expected[i]);
    }
    static_cast<IKpTransform*>(item.get())->Translate(0, 0, 0);
    item->TakePhoto(root.file(QStringLiteral("photos/3.bmp")), &x, &y, &w, &h);
    EXPECT_EQ(QPoint(x, y), QPoint(443, 50));
    // A second file gets a player of its own: the new file is the one that plays.
    const QString other = root.file(QStringLiteral("other.mp4"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("scripted");
    }
    const int opened = int(players.script->opened.size());
    ASSERT_EQ(item->OpenFileName(other), S_OK);
    ASSERT_EQ(int(players.script->opened.size()), opened + 1);
    EXPECT_EQ(players.script->opened.last(), other);
    EXPECT_EQ(item->FilePath(), other);
}

TEST_F(VideoNewItem, ItsStillPictureIsStoredAndReadBackAndAMissingFileLeavesItUnready) {
    kp::ComPtr<CKpItemVideo> item = placed();
    ASSERT_EQ(item->OpenFileName(clip), S_OK);
    deliver(item.get(), Qt::green);
    kp::xml::Document doc = kp::xml::Document::fromXml(QStringLiteral("<KpMediaVideo/>"));
    ASSERT_EQ(static_cast<IKpStorage*>(item.get())->ToXmlElement(doc, doc.documentElement(), saveBaseInformation), S_OK);
    const QStringList files = doc.documentElement().attribute(QStringLiteral("MultiMediaFile")).value_or(QString()).split(u'|');
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files[1].endsWith(QLatin1String(".bmp")));
    EXPECT_FALSE(QImage(files[1]).isNull());

    kp::ComPtr<CKpItemVideo> again = CKpItemVideoNew::create();
    again->SetDataFolder(data);
    again->put_CanvasWnd(canvas.handle);
    ASSERT_EQ(static_cast<IKpStorage*>(again.get())->FromXmlElement(doc, doc.documentElement(), loadBaseInformation), S_OK);
    QCoreApplication::processEvents();
    QImage* image = nullptr;
    ASSERT_EQ(again->GetGdiplusImage(&image), S_OK);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(320, 240));
    EXPECT_TRUE(again->MediaReady());

    // The media file gone: not ready, and it cannot be selected.
    QFile::remove(clip);
    kp::ComPtr<CKpItemVideo> missing = CKpItemVideoNew::create();
    missing->SetDataFolder(data);
    missing->put_CanvasWnd(canvas.handle);
    static_cast<IKpStorage*>(missing.get())->FromXmlElement(doc, doc.documentElement(), loadBaseInformation);
    EXPECT_FALSE(missing->MediaReady());
    EXPECT_EQ(static_cast<IKpPrimitiveItem*>(missing.get())->put_StateType(StateSelect), S_FALSE);
}

} // namespace
