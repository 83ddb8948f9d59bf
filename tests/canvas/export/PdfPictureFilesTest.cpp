// Picture files' own data put into a PDF that QPdfWriter wrote: only image
// objects the writer made from the same picture are replaced (a JPEG file
// whole, an RGB PNG file's image data with its predictors), the file stays a
// PDF that poppler reads and renders, and anything else is left as the
// writer made it. The images are read back with poppler's pdfimages.
#include "canvas/export/KpPdfPictureFiles.h"

#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace {

QImage photo(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * (3 + seed) + y) & 255, (y * (5 + seed)) & 255, ((x + seed * 40) / 2) & 255));
    return image;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Written {
    QString pdf;
    QImage a, b;
};

// A page with the decoded pictures of a.jpg and b.jpg (the same size, drawn
// as JPEG by the writer), of d.png (RGB) and e.png (with transparency), both
// drawn lossless.
Written writePdf(const kptest::TempRoot& root) {
    Written w;
    photo(200, 150, 1).save(root.file(QStringLiteral("a.jpg")), "JPEG", 80);
    photo(200, 150, 2).save(root.file(QStringLiteral("b.jpg")), "JPEG", 80);
    photo(200, 150, 3).save(root.file(QStringLiteral("c.jpg")), "JPEG", 80);
    w.a = QImage(root.file(QStringLiteral("a.jpg")));
    w.b = QImage(root.file(QStringLiteral("b.jpg")));
    w.pdf = root.file(QStringLiteral("page.pdf"));
    QPdfWriter pdf(w.pdf);
    pdf.setResolution(72);
    QPainter painter(&pdf);
    painter.drawImage(QRectF(10, 10, 200, 150), w.a);
    painter.drawImage(QRectF(10, 200, 200, 150), w.b);
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    photo(120, 90, 4).save(root.file(QStringLiteral("d.png")));
    QImage alpha = photo(60, 40, 5).convertToFormat(QImage::Format_ARGB32);
    alpha.setPixel(3, 3, qRgba(10, 20, 30, 40));
    alpha.save(root.file(QStringLiteral("e.png")));
    painter.drawImage(QRectF(250, 10, 120, 90), QImage(root.file(QStringLiteral("d.png"))));
    painter.drawImage(QRectF(250, 200, 60, 40), QImage(root.file(QStringLiteral("e.png"))));
    painter.end();
    return w;
}

QString pdfimages(const QStringList& arguments) {
    QProcess run;
    run.start(QStandardPaths::findExecutable(QStringLiteral("pdfimages")), arguments);
    run.waitForFinished(60000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

} // namespace

TEST(PdfPictureFiles, OnlyTheWritersEncodingOfTheSamePictureGetsTheFileItself) {
    kptest::ensureGuiApp();
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty()) GTEST_SKIP() << "pdfimages is not installed";
    kptest::TempRoot root;
    const Written w = writePdf(root);
    const QByteArray before = bytesOf(w.pdf);
    // a.jpg and d.png are pictures drawn; c.jpg has b's size but shows
    // another picture; e.png has transparency (the writer keeps it apart).
    QString error;
    const QStringList pictures = {root.file(QStringLiteral("a.jpg")), root.file(QStringLiteral("c.jpg")),
                                  root.file(QStringLiteral("d.png")), root.file(QStringLiteral("e.png"))};
    EXPECT_EQ(kp::exporting::PutPictureFilesIntoPdf(w.pdf, pictures, &error), 2) << error.toStdString();
    EXPECT_TRUE(bytesOf(w.pdf).contains("/Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 120"));

    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(w.pdf.toStdString()));
    ASSERT_TRUE(doc) << "the rewritten file is no PDF poppler reads";
    std::unique_ptr<poppler::page> page(doc->create_page(0));
    ASSERT_TRUE(page);
    poppler::page_renderer renderer;
    EXPECT_TRUE(renderer.render_page(page.get(), 72, 72).is_valid());

    const QString prefix = root.file(QStringLiteral("img"));
    pdfimages({QStringLiteral("-all"), w.pdf, prefix});
    EXPECT_EQ(bytesOf(prefix + QStringLiteral("-000.jpg")), bytesOf(root.file(QStringLiteral("a.jpg"))));
    const QByteArray second = bytesOf(prefix + QStringLiteral("-001.jpg"));
    EXPECT_FALSE(second.isEmpty());
    EXPECT_NE(second, bytesOf(root.file(QStringLiteral("c.jpg")))) << "another picture of the same size was put in";
    EXPECT_EQ(QImage(prefix + QStringLiteral("-002.png")).convertToFormat(QImage::Format_RGB32),
              QImage(root.file(QStringLiteral("d.png"))).convertToFormat(QImage::Format_RGB32))
        << "the PNG file's data reads back as its pixels";
    EXPECT_EQ(QImage(prefix + QStringLiteral("-003.png")).size(), QSize(60, 40)) << "the picture with transparency stays";
    EXPECT_NE(bytesOf(w.pdf), before);

    // Nothing to replace, or nothing the files match: the file stays as it is.
    const QByteArray now = bytesOf(w.pdf);
    EXPECT_EQ(kp::exporting::PutPictureFilesIntoPdf(w.pdf, {}, &error), 0);
    EXPECT_EQ(kp::exporting::PutPictureFilesIntoPdf(w.pdf, {root.file(QStringLiteral("c.jpg"))}, &error), 0);
    EXPECT_EQ(bytesOf(w.pdf), now);
    // A file that is no PDF is left alone.
    const QString other = root.file(QStringLiteral("other.pdf"));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\nnot really\n");
    f.close();
    EXPECT_EQ(kp::exporting::PutPictureFilesIntoPdf(other, pictures, &error), 0);
    EXPECT_EQ(bytesOf(other), QByteArray("%PDF-1.4\nnot really\n"));
}
