// The camera item beyond the canvas: a network peer that receives the
// creation of a camera item gets its picture file ahead of the record and
// shows the same still picture; the page thumbnail and the PDF of the slide
// show the picture too.
#include "CameraPluginKit.h"

#include "../../canvas/network/LoopbackSink.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/export/KpExportFileDoc.h"
#include "tests/support/KpFakeModules.h"
#include "support/TestOutput.h"

#include <QPainter>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <gtest/gtest.h>

using namespace kptest;

namespace {

int darkIn(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

struct Board : DocumentFixture {
    kp::ComPtr<FakeModules> modules = FakeModules::create();
    kp::ComPtr<CKpModuleVisualizer> cameras = CKpModuleVisualizer::create();
    QString folder;
    explicit Board(const QString& dataFolder) : folder(dataFolder) {
        QDir().mkpath(folder);
        presentation->SetDataFolder(folder);
        presentation->SetModules(modules.get());
        presentation->SetCanvasWnd(7);
        static_cast<IKpModule*>(cameras.get())->PutPresentation(ip());
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(cameras.get()));
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    }
    CKpPrimitiveItems* items() const { return slides()->activeSlide()->itemList(); }
};

} // namespace

TEST(CameraPeer, APeerShowsTheSameStillPictureFromTheFileSentAhead) {
    ensureWidgetApp("kptest");
    TempRoot root;
    Board teacher(root.path() + QStringLiteral("/teacher/"));
    Board pupil(root.path() + QStringLiteral("/pupil/"));
    kp::ComPtr<LoopbackSink> sink = LoopbackSink::create();
    sink->senderFolder = teacher.folder;
    sink->peerFolder = pupil.folder;
    DWORD cookie = 0;
    teacher.presentation->m_networkEvents.Advise(static_cast<IDispatch*>(sink.get()), &cookie);
    kp::capture::SetFrameSourceFactory(
        [] { return std::make_unique<kp::capture::TestFrameSource>(kp::capture::TestFrameSource::ParseDevices("Desk:1600x1200")); });
    // A slide both boards share: made on the teacher's, carried to the pupil's.
    ASSERT_EQ(teacher.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
    ASSERT_TRUE(sink->waitForRecords(1));
    for (const QByteArray& record : sink->takeRecords())
        ASSERT_EQ(pupil.ip()->AddCommandString(reinterpret_cast<const uint8_t*>(record.constData()), LONG(record.size()), 0), S_OK);
    ASSERT_EQ(pupil.presentation->ProcessNetCommands(), S_OK);

    kp::ComPtr<IKpPrimitiveItem> made;
    teacher.presentation->CreateItemByName(QStringLiteral("KpVisualizerNew"), made.put());
    ASSERT_TRUE(made);
    CKpVisualizerNew* camera = CameraKit::cameraOf(made.get());
    IKpCreator* creator = static_cast<IKpCreator*>(camera);
    creator->CreateStart(20, 20, 0, 0, 0);
    ASSERT_EQ(creator->CreateEnd(420, 320, 0, 0, 0), S_OK);
    CameraKit::deliver(camera);
    camera->StopCapture();
    ASSERT_FALSE(camera->Picture().isNull());
    // Put on the slide through its creation command, which the network carries.
    ASSERT_EQ(teacher.items()->AddPrimitiveItem(-1, made.get(), 1), S_OK);
    ASSERT_TRUE(sink->waitForRecords(1));
    const QStringList events = sink->eventList();
    ASSERT_GE(events.size(), 2) << events.join(u'|').toStdString();
    EXPECT_TRUE(events[events.size() - 2].startsWith(QLatin1String("file:"))) << events.join(u'|').toStdString();
    EXPECT_EQ(events.back(), QStringLiteral("record")) << "the picture goes ahead of the record";
    for (const QByteArray& record : sink->takeRecords())
        ASSERT_EQ(pupil.ip()->AddCommandString(reinterpret_cast<const uint8_t*>(record.constData()), LONG(record.size()), 0), S_OK);
    ASSERT_EQ(pupil.presentation->ProcessNetCommands(), S_OK);
    std::vector<IKpPrimitiveItem*> shown;
    for (int i = 0; CKpSlide* slide = pupil.slides()->GetSlideAt(i); ++i)
        for (IKpPrimitiveItem* item : slide->itemList()->items(CKpPrimitiveItems::List::Shown)) shown.push_back(item);
    ASSERT_EQ(shown.size(), 1u);
    QString type;
    shown.front()->get_Type(&type);
    EXPECT_EQ(type, "KpVisualizerNew");
    CKpVisualizerNew* copy = CameraKit::cameraOf(shown.front());
    EXPECT_FALSE(copy->Capturing());
    EXPECT_EQ(copy->Picture().size(), camera->Picture().size());
    EXPECT_EQ(copy->Picture().convertToFormat(QImage::Format_RGB32), camera->Picture().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(copy->ItemRect(), camera->ItemRect());
    EXPECT_TRUE(copy->PictureFile().startsWith(pupil.folder)) << copy->PictureFile().toStdString();

    sink->release();
    teacher.presentation->m_networkEvents.Unadvise(cookie);
    kp::capture::SetFrameSourceFactory({});
}

TEST(CameraPeer, TheThumbnailAndThePdfShowThePicture) {
    CameraKit kit;
    CKpSlide::SetScreenSize(1024, 768);
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(100, 100, 500, 400);
    kit.items()->AddPrimitiveItem(-1, static_cast<IKpPrimitiveItem*>(camera.get()), 0);
    CameraKit::deliver(camera.get());
    camera->StopCapture();
    // The page thumbnail: the slide drawn at a quarter.
    QImage thumb(256, 192, QImage::Format_ARGB32);
    thumb.fill(Qt::white);
    {
        QPainter p(&thumb);
        ASSERT_EQ(kit.slides()->activeSlide()->DrawPrintViewThumbnail(&p, 0, 0, 256, 192), S_OK);
    }
    thumb.save(kptest::testOutputFile(QStringLiteral("camera-thumbnail.png")));
    EXPECT_GT(darkIn(thumb, QRect(25, 25, 100, 75)), 40) << "the picture in the thumbnail";
    EXPECT_EQ(darkIn(thumb, QRect(150, 25, 100, 75)), 0);
    // The PDF: the page rendered back by poppler shows the still picture.
    const QString pdfPath = kit.root.file(QStringLiteral("camera.pdf"));
    ASSERT_EQ(kit.presentation->exportDocument()->ExportPDF(pdfPath, 0, 0, KpVariant()), S_OK);
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(pdfPath.toStdString()));
    ASSERT_TRUE(pdf);
    std::unique_ptr<poppler::page> first(pdf->create_page(0));
    poppler::page_renderer renderer;
    const poppler::image rendered = renderer.render_page(first.get(), 72, 72);
    QImage page(reinterpret_cast<const uchar*>(rendered.const_data()), rendered.width(), rendered.height(),
                rendered.bytes_per_row(), QImage::Format_ARGB32);
    const double sx = page.width() / 1024.0, sy = page.height() / 768.0;
    EXPECT_GT(darkIn(page, QRect(int(100 * sx), int(100 * sy), int(400 * sx), int(300 * sy))), 100);
    EXPECT_EQ(darkIn(page, QRect(int(600 * sx), int(100 * sy), int(300 * sx), int(300 * sy))), 0);
}
