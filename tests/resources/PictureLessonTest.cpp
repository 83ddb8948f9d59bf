// Pictures in whole lessons: a lesson saved and opened again with the picture
// server linked in reads its pictures' headers only, decodes each file once
// for all items showing it when a slide is painted, keeps pictures that do
// not decode in the lesson as they were, and exports each picture once into
// a PDF, PNG pictures pixel for pixel and JPEG pictures as their files
// (read back with poppler's pdfimages).
#include "resources/media/KpItemPic.h"
#include "resources/media/KpModuleImage.h"
#include "resources/media/KpPictureCache.h"

#include "PictureFiles.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using kp::stowery::KpPictureCache;

namespace {

// A picture that compresses badly and shows any lossy step: every pixel
// differs from its neighbours, with lines of text over it.
QImage screenshot(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * y) & 255, (x ^ (y * 3)) & 255));
    QPainter painter(&image);
    painter.setPen(Qt::black);
    for (int y = 20; y < height; y += 24) painter.drawText(8, y, QStringLiteral("File  Edit  View  Insert  0123456789"));
    return image;
}

bool save(const QImage& image, const QString& path, const char* format) { return image.save(path, format, 90); }

// Log lines of the picture server that name a text.
std::atomic<int> g_linesNaming{0};
QByteArray g_named;
void countingHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (!g_named.isEmpty() && message.toUtf8().contains(g_named)) ++g_linesNaming;
}

struct PictureLesson : ::testing::Test {
    kptest::TempRoot root;
    void SetUp() override {
        kptest::ensureGuiApp();
        CKpSlide::SetScreenSize(1024, 768);
    }
    kp::ComPtr<CKpPresentation> presentation() {
        kp::ComPtr<CKpPresentation> p = CKpPresentation::create();
        p->SetDataFolder(root.file(QStringLiteral("data")));
        kp::ComPtr<CKpModuleImage> pictures = CKpModuleImage::create();
        pictures->PutPresentation(static_cast<IKpPresentation*>(p.get()));
        p->AddItemBuilder(static_cast<IKpItemBuilder*>(pictures.get()));
        return p;
    }
    // Picture items of the files on new slides, one slide per list.
    QString lesson(const std::vector<std::vector<std::pair<QString, QRectF>>>& slides) {
        kp::ComPtr<CKpPresentation> p = presentation();
        for (const auto& slide : slides) {
            p->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
            CKpPrimitiveItems* list = p->slides()->activeSlide()->itemList();
            for (const auto& [file, box] : slide) {
                kp::ComPtr<CKpItemPic> item = CKpItemPic::create();
                EXPECT_EQ(item->OpenFileName(file), S_OK) << file.toStdString();
                static_cast<IKpPrimitiveItem*>(item.get())
                    ->Initialization(float(box.x()), float(box.y()), float(box.width()), float(box.height()));
                list->AddPrimitiveItem(-1, static_cast<IKpPrimitiveItem*>(item.get()), 0);
            }
        }
        const QString file = root.file(QStringLiteral("lesson.tev"));
        p->SetDirty(VARIANT_TRUE);
        EXPECT_EQ(p->FileSaveAs(file), S_OK);
        p->finalRelease();
        return file;
    }
    static std::vector<CKpItemPic*> picturesOf(CKpPresentation* p, int slide) {
        std::vector<CKpItemPic*> out;
        for (IKpPrimitiveItem* item : p->slides()->visible()[size_t(slide)]->itemList()->items(CKpPrimitiveItems::List::All))
            if (kp::ComPtr<IKpItemPic> pic = kp::query<IKpItemPic>(item)) out.push_back(static_cast<CKpItemPic*>(pic.get()));
        return out;
    }
};

// Runs pdfimages on a PDF: "-list" gives its table, otherwise the images are
// written as PNG files under `prefix`.
QString pdfimages(const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    if (program.isEmpty()) return QString();
    QProcess run;
    run.start(program, arguments);
    if (!run.waitForFinished(60000) || run.exitCode() != 0) return QString();
    return QString::fromUtf8(run.readAllStandardOutput());
}

struct ListedImage {
    int page, width, height;
    QString encoding;
    int object;
};
// The distinct image objects of a PDF, in the order pages first show them.
std::vector<ListedImage> listImages(const QString& pdf) {
    std::vector<ListedImage> out;
    const QStringList lines = pdfimages({QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        // page num type width height color comp bpc enc interp object ID ...
        if (f.size() < 11 || f[2] != QLatin1String("image")) continue;
        const int object = f[10].toInt();
        if (std::any_of(out.begin(), out.end(), [&](const ListedImage& seen) { return seen.object == object; })) continue;
        out.push_back({f[0].toInt(), f[3].toInt(), f[4].toInt(), f[8], object});
    }
    return out;
}

} // namespace

TEST_F(PictureLesson, TwentyItemsOfOneFileShareOneDecodedImageDecodedAtTheFirstPaint) {
    const QString png = root.file(QStringLiteral("shared.png"));
    ASSERT_TRUE(save(screenshot(160, 120), png, "PNG"));
    std::vector<std::pair<QString, QRectF>> items;
    for (int i = 0; i < 20; ++i) items.emplace_back(png, QRectF(10 + 200 * (i % 5), 10 + 150 * (i / 5), 160, 120));
    const QString file = lesson({items});

    KpPictureCache& cache = KpPictureCache::Instance();
    cache.DropDecoded();
    const int64_t before = cache.DecodeCount();
    kp::ComPtr<CKpPresentation> p = presentation();
    ASSERT_EQ(p->FileOpen(file), S_OK);
    const std::vector<CKpItemPic*> read = picturesOf(p.get(), 0);
    ASSERT_EQ(read.size(), 20u);
    // Reading the lesson read headers only: sizes are known, no pixels are.
    EXPECT_EQ(cache.DecodeCount(), before);
    EXPECT_EQ(cache.DecodedCount(), 0);
    for (CKpItemPic* item : read) {
        EXPECT_EQ(item->PictureSize(), QSize(160, 120));
        EXPECT_EQ(item->SharedPicture(), read.front()->SharedPicture()) << "every item shares the one picture";
    }
    EXPECT_EQ(cache.PictureCount(), 1);

    const QImage slide = p->SlideImage(0);
    ASSERT_FALSE(slide.isNull());
    EXPECT_EQ(cache.DecodeCount() - before, 1) << "the file is decoded once for the twenty items";
    EXPECT_EQ(cache.DecodedCount(), 1);
    // Every item shows the picture.
    const QImage source = screenshot(160, 120);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slide.pixel(10 + 200 * (i % 5) + 80, 10 + 150 * (i / 5) + 60) & 0xFFFFFF, source.pixel(80, 60) & 0xFFFFFF);
    }
    p->SlideImage(0);
    EXPECT_EQ(cache.DecodeCount() - before, 1) << "a repaint decodes nothing";
    p->finalRelease();
}

TEST_F(PictureLesson, ReadingALessonReadsNoPixelsOfAnyFormatUntilAPaint) {
    const QImage picture = screenshot(300, 200);
    const struct {
        const char* name;
        const char* format;  // null: a hand-made GIF of two 1 x 1 frames
    } formats[] = {{"a.png", "PNG"}, {"b.jpg", "JPEG"}, {"c.bmp", "BMP"}, {"d.gif", nullptr}, {"e.tif", "TIFF"}};
    std::vector<std::pair<QString, QRectF>> items;
    std::vector<QSize> sizes;
    for (const auto& f : formats) {
        const QString path = root.file(QString::fromLatin1(f.name));
        if (f.format) ASSERT_TRUE(save(picture, path, f.format)) << f.name;
        else ASSERT_TRUE(kppic::write(path, kppic::gif({10, 10})));
        items.emplace_back(path, QRectF(20 + 200 * double(items.size()), 20, 150, 100));
        sizes.push_back(f.format ? picture.size() : QSize(1, 1));
    }
    const QString file = lesson({items, items});
    KpPictureCache& cache = KpPictureCache::Instance();
    cache.DropDecoded();
    const int64_t before = cache.DecodeCount();
    kp::ComPtr<CKpPresentation> p = presentation();
    ASSERT_EQ(p->FileOpen(file), S_OK);
    for (int slide : {0, 1}) {
        const std::vector<CKpItemPic*> read = picturesOf(p.get(), slide);
        ASSERT_EQ(read.size(), sizes.size());
        for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i]->PictureSize(), sizes[i]) << formats[i].name;
    }
    EXPECT_EQ(cache.DecodeCount(), before) << "the lesson decoded pictures while it was read";
    // The export paints both slides: the BMP, GIF and TIFF files decode
    // once; the PNG and JPEG files go into the PDF as they are, undecoded.
    const QString pdf = root.file(QStringLiteral("both.pdf"));
    ASSERT_EQ(static_cast<IKpPresentation*>(p.get())->FileExport(3, pdf, 0, 1, VARIANT_FALSE), S_OK);
    EXPECT_EQ(cache.DecodeCount() - before, 3);
    // A paint of the slide decodes the PNG and the JPEG file too, once each.
    p->SlideImage(0);
    EXPECT_EQ(cache.DecodeCount() - before, 5);
    p->finalRelease();
}

TEST_F(PictureLesson, ThePdfHoldsEachPictureOncePngPixelForPixelJpegAsInItsFile) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty()) GTEST_SKIP() << "pdfimages is not installed";
    const QImage shot = screenshot(400, 300);
    const QString png = root.file(QStringLiteral("screen.png"));
    const QString jpg = root.file(QStringLiteral("photo.jpg"));
    const QString large = root.file(QStringLiteral("large.png"));
    ASSERT_TRUE(save(shot, png, "PNG"));
    ASSERT_TRUE(save(screenshot(320, 240), jpg, "JPEG"));
    ASSERT_TRUE(save(screenshot(1600, 1200), large, "PNG"));
    // The screenshot at its own size on two slides and larger on one (never
    // embedded above its own size); the large picture shown 40 x 30 (at 300
    // dpi 167 x 125 pixels).
    const QString file = lesson({{{png, QRectF(10, 10, 400, 300)}, {jpg, QRectF(420, 10, 320, 240)}, {png, QRectF(10, 320, 800, 600)}},
                                 {{png, QRectF(100, 100, 400, 300)}, {jpg, QRectF(500, 100, 160, 120)}, {large, QRectF(0, 0, 40, 30)}}});
    kp::ComPtr<CKpPresentation> p = presentation();
    ASSERT_EQ(p->FileOpen(file), S_OK);
    const QString pdf = root.file(QStringLiteral("lesson.pdf"));
    ASSERT_EQ(static_cast<IKpPresentation*>(p.get())->FileExport(3, pdf, 0, 1, VARIANT_FALSE), S_OK);
    p->finalRelease();

    const std::vector<ListedImage> images = listImages(pdf);
    ASSERT_EQ(images.size(), 3u) << "each distinct picture once: " << pdfimages({QStringLiteral("-list"), pdf}).toStdString();
    EXPECT_EQ(images[0].width, 400);
    EXPECT_EQ(images[0].height, 300);
    EXPECT_EQ(images[0].encoding, QStringLiteral("image")) << "the PNG is kept lossless (Flate)";
    EXPECT_EQ(images[1].width, 320);
    EXPECT_EQ(images[1].encoding, QStringLiteral("jpeg"));
    EXPECT_EQ(images[2].page, 2);
    EXPECT_EQ(images[2].width, 167);
    EXPECT_EQ(images[2].height, 125);
    EXPECT_EQ(images[2].encoding, QStringLiteral("image"));

    // Each image as the PDF holds it: the Flate one as PNG, the JPEG one as its bytes.
    const QString prefix = root.file(QStringLiteral("out"));
    pdfimages({QStringLiteral("-all"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, prefix});
    QFile heldJpeg(prefix + QStringLiteral("-001.jpg")), fileJpeg(jpg);
    ASSERT_TRUE(heldJpeg.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fileJpeg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(heldJpeg.readAll() == fileJpeg.readAll()) << "the JPEG picture is in the PDF as it is in its file";
    const QImage back = QImage(prefix + QStringLiteral("-000.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), shot.size());
    int differing = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) differing += (back.pixel(x, y) & 0xFFFFFF) != (shot.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differing, 0) << "the PNG picture read back from the PDF differs";
    // The PNG files' own image data is in the PDF, read through its row predictors.
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().count("/Predictor 15 /Colors 3 /BitsPerComponent 8"), 1);
}

// The export puts PNG and JPEG files into the PDF without decoding them,
// but never a file whose data does not decode: a PNG whose image data is
// damaged shows the default picture in the PDF (one log line), and no
// stand-in of the export is left in the file.
TEST_F(PictureLesson, APngThatDoesNotDecodeIsExportedAsTheDefaultPictureNeverAsItsBytes) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty()) GTEST_SKIP() << "pdfimages is not installed";
    const QString good = root.file(QStringLiteral("fine.png"));
    ASSERT_TRUE(save(screenshot(120, 90), good, "PNG"));
    // An RGB PNG (of the kind the PDF holds as it is) with damaged image data.
    QByteArray broken;
    {
        QBuffer buffer(&broken);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(screenshot(64, 48).convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG"));
    }
    ASSERT_EQ(broken[25], char(2)) << "an RGB picture";
    const qsizetype idat = broken.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    for (qsizetype i = idat + 4; i < broken.size() - 16; ++i) broken[i] = char(0x5A);
    const QString bad = root.file(QStringLiteral("damaged.png"));
    ASSERT_TRUE(kppic::write(bad, broken));
    const QString file = lesson({{{good, QRectF(10, 10, 120, 90)}, {bad, QRectF(200, 10, 64, 48)}, {bad, QRectF(300, 10, 64, 48)}}});
    kp::ComPtr<CKpPresentation> p = presentation();
    ASSERT_EQ(p->FileOpen(file), S_OK);
    const QString pdf = root.file(QStringLiteral("damaged.pdf"));
    g_named = "damaged.png";
    g_linesNaming = 0;
    QtMessageHandler previous = qInstallMessageHandler(countingHandler);
    ASSERT_EQ(static_cast<IKpPresentation*>(p.get())->FileExport(3, pdf, 0, 0, VARIANT_FALSE), S_OK);
    qInstallMessageHandler(previous);
    g_named.clear();
    EXPECT_EQ(g_linesNaming.load(), 1) << "one log line for the damaged file";
    const std::vector<CKpItemPic*> pics = picturesOf(p.get(), 0);
    ASSERT_EQ(pics.size(), 3u);
    EXPECT_TRUE(pics[1]->ShowsDefaultPicture());
    p->finalRelease();

    const std::vector<ListedImage> images = listImages(pdf);
    ASSERT_EQ(images.size(), 2u) << pdfimages({QStringLiteral("-list"), pdf}).toStdString();
    EXPECT_EQ(images[0].width, 120);
    EXPECT_EQ(images[0].height, 90);
    const QImage fallback(CKpItemPic::DefaultPicturePath());
    EXPECT_EQ(QSize(images[1].width, images[1].height), fallback.size()) << "the default picture stands in";
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_FALSE(bytes.contains(broken.mid(idat + 4, 64))) << "the damaged data is in the PDF";
    EXPECT_FALSE(bytes.contains("/Width 16\n/Height 2\n")) << "a stand-in image is left in the PDF";
}

TEST_F(PictureLesson, APictureThatDoesNotDecodeShowsTheDefaultOnceAndStaysInTheLesson) {
    const QString good = root.file(QStringLiteral("good.png"));
    ASSERT_TRUE(kppic::write(good, kppic::png(64, 48, QColor(200, 40, 40))));
    // A header of 64 x 48 pixels over image data that is no picture.
    QByteArray broken = kppic::png(64, 48);
    const qsizetype idat = broken.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    for (qsizetype i = idat + 4; i < broken.size() - 16; ++i) broken[i] = char(0x5A);
    const QString bad = root.file(QStringLiteral("broken.png"));
    ASSERT_TRUE(kppic::write(bad, broken));
    // A header claiming a picture far beyond what a picture may have.
    const QByteArray hugeBytes = kppic::hugePng(30000, 30000);
    const QString huge = root.file(QStringLiteral("huge.png"));
    ASSERT_TRUE(kppic::write(huge, hugeBytes));

    // The items are read from the elements a lesson stores.
    kp::ComPtr<CKpPresentation> made = presentation();
    made->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    CKpPrimitiveItems* list = made->slides()->activeSlide()->itemList();
    const std::vector<std::pair<QString, QRectF>> placed = {
        {bad, QRectF(10, 10, 64, 48)}, {bad, QRectF(100, 10, 64, 48)}, {huge, QRectF(200, 10, 64, 48)}, {good, QRectF(300, 10, 64, 48)}};
    for (const auto& [path, box] : placed) {
        kp::ComPtr<CKpItemPic> item = CKpItemPic::create();
        const QString element = QStringLiteral("<KpImagePic Bound=\"%1,%2,%3,%2,%3,%4,%1,%4,\" MultiMediaFile=\"%5\"/>")
                                    .arg(box.left()).arg(box.top()).arg(box.right()).arg(box.bottom()).arg(path);
        static_cast<IKpStorage*>(item.get())->FromString(element, loadBaseInformation);
        QString named;
        item->GetFileName(&named);
        EXPECT_EQ(named, path) << "a stored picture keeps its file";
        list->AddPrimitiveItem(-1, static_cast<IKpPrimitiveItem*>(item.get()), 0);
    }
    g_named = "broken.png";
    g_linesNaming = 0;
    QtMessageHandler previous = qInstallMessageHandler(countingHandler);
    const QImage shown = made->SlideImage(0);
    made->SlideImage(0);
    qInstallMessageHandler(previous);
    g_named.clear();
    EXPECT_EQ(g_linesNaming.load(), 1) << "one log line for the file, whatever the items and paints";
    // The good picture paints; the bad ones show the default picture.
    EXPECT_EQ(shown.pixelColor(330, 30), QColor(200, 40, 40));
    const std::vector<CKpItemPic*> pics = picturesOf(made.get(), 0);
    ASSERT_EQ(pics.size(), 4u);
    EXPECT_TRUE(pics[0]->ShowsDefaultPicture());
    EXPECT_TRUE(pics[1]->ShowsDefaultPicture());
    EXPECT_TRUE(pics[2]->ShowsDefaultPicture());
    EXPECT_FALSE(pics[3]->ShowsDefaultPicture());
    int painted = 0;
    for (int y = 12; y < 56; ++y)
        for (int x = 12; x < 72; ++x) painted += shown.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(painted, 1000) << "the default picture stands in";

    // Saved and opened again, the lesson holds the bad files as they were.
    const QString file = root.file(QStringLiteral("kept.tev"));
    made->SetDirty(VARIANT_TRUE);
    ASSERT_EQ(made->FileSaveAs(file), S_OK);
    made->finalRelease();
    kp::ComPtr<CKpPresentation> p = presentation();
    ASSERT_EQ(p->FileOpen(file), S_OK);
    const std::vector<CKpItemPic*> again = picturesOf(p.get(), 0);
    ASSERT_EQ(again.size(), 4u);
    const QByteArray expected[] = {broken, broken, hugeBytes, kppic::png(64, 48, QColor(200, 40, 40))};
    for (size_t i = 0; i < again.size(); ++i) {
        SCOPED_TRACE(i);
        QString path;
        again[i]->GetFileName(&path);
        EXPECT_NE(path, CKpItemPic::DefaultPicturePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(f.readAll(), expected[i]);
    }
    p->finalRelease();
}

TEST(PictureCache, DecodedImagesPastTheBudgetAreDroppedAndDecodedAgain) {
    kptest::ensureGuiApp();
    kptest::TempRoot root;
    KpPictureCache& cache = KpPictureCache::Instance();
    const qsizetype budget = cache.Budget();
    EXPECT_EQ(budget, kp::stowery::kPictureCacheBudgetBytes);
    QString paths[3];
    kp::stowery::PictureRef pictures[3];
    for (int i = 0; i < 3; ++i) {
        paths[i] = root.file(QStringLiteral("p%1.png").arg(i));
        ASSERT_TRUE(kppic::write(paths[i], kppic::png(100, 100, QColor(i * 80, 0, 0))));
        pictures[i] = cache.Open(paths[i]);
        ASSERT_TRUE(pictures[i]);
        EXPECT_EQ(pictures[i]->size(), QSize(100, 100));
    }
    EXPECT_EQ(cache.Open(paths[0]), pictures[0]) << "one picture per file";
    // Room for two decoded pictures (40,000 bytes each).
    cache.SetBudget(90000);
    const int64_t before = cache.DecodeCount();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cache.Image(pictures[i]).pixelColor(5, 5), QColor(i * 80, 0, 0));
    EXPECT_EQ(cache.DecodedCount(), 2);
    EXPECT_LE(cache.DecodedBytes(), 90000);
    EXPECT_EQ(cache.DecodeCount() - before, 3);
    cache.Image(pictures[2]);
    EXPECT_EQ(cache.DecodeCount() - before, 3) << "the newest is held";
    EXPECT_EQ(cache.Image(pictures[0]).pixelColor(5, 5), QColor(0, 0, 0));
    EXPECT_EQ(cache.DecodeCount() - before, 4) << "the oldest was dropped and decodes again";
    // A scaled copy of a held image is made without a decode.
    EXPECT_EQ(cache.Image(pictures[0], QSize(10, 10)).size(), QSize(10, 10));
    EXPECT_EQ(cache.DecodeCount() - before, 4);
    cache.SetBudget(budget);
    // A picture no item holds goes with its images; a changed file is a new picture.
    pictures[1].reset();
    EXPECT_EQ(cache.PictureCount(), 2);
    ASSERT_TRUE(kppic::write(paths[0], kppic::png(50, 20)));
    QFile(paths[0]).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    const kp::stowery::PictureRef changed = cache.Open(paths[0]);
    EXPECT_NE(changed, pictures[0]);
    EXPECT_EQ(changed->size(), QSize(50, 20));
}
