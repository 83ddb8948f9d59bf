// A stroke on a PDF page: the page strokes the pen itself, its points in
// whole hundredths of a unit, and the page looks as the stroke painted onto
// it point for point did (rendered by Qt Pdf at four times the page size);
// pens and transforms the page cannot stroke as they are are painted as
// before, to the same page bytes.
#include "tests/ink/InkTestKit.h"

#include "interfaces/IKpRenderProperty.h"
#include "interfaces/KpRenderPropertyDrawing.h"
#include "tests/support/KpTestApp.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <functional>

using inktest::draw;

namespace {

struct StrokePdfPage : ::testing::Test {
    void SetUp() override { kptest::ensureGuiApp(); }
    QTemporaryDir dir;
};

// A one-page PDF of 300 x 240 units painted through `view` by `paint`.
QString pdfOf(const QString& path, const QTransform& view, const std::function<void(QPainter&)>& paint) {
    QPdfWriter pdf(path);
    pdf.setResolution(72);
    pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(300, 240), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                  QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter(&pdf);
    painter.setWorldTransform(view);
    paint(painter);
    painter.end();
    return path;
}

// The page's content: every FlateDecode stream of the file inflated.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray file = f.readAll();
    QByteArray all;
    qsizetype at = 0;
    while ((at = file.indexOf("stream\n", at)) >= 0) {
        at += 7;
        const qsizetype end = file.indexOf("endstream", at);
        if (end < 0) break;
        QByteArray out(1 << 22, '\0');
        uLongf size = uLongf(out.size());
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(file.constData() + at),
                       uLong(end - at)) == Z_OK)
            all += out.left(qsizetype(size));
        at = end;
    }
    return all;
}

QImage renderedPage(const QString& path) {
    QPdfDocument doc;
    doc.load(path);
    // Qt Pdf leaves the page transparent: onto white paper.
    QImage page(1200, 960, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, doc.render(0, QSize(1200, 960)));
    return page;
}

struct Difference {
    int largest = 0, pixels = 0, beyondEdgeShading = 0; // the last: more than 8 levels apart
};
Difference differenceOf(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int m = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            d.largest = std::max(d.largest, m);
            d.pixels += m > 0;
            d.beyondEdgeShading += m > 8;
        }
    return d;
}

int inkOf(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 160;
    return n;
}

} // namespace

TEST_F(StrokePdfPage, TheStrokeIsThePagesOwnStrokeInWholeHundredthsAndLooksAsBefore) {
    struct Case {
        const char* name;
        QTransform view;
        ULONG colour;
        int transparency;
        int startCap, endCap;
        bool native; // whether the page strokes it itself
    };
    const Case cases[] = {
        {"at one to one", QTransform(), 0xFF0000, 255, kp::kLineCapRound, kp::kLineCapRound, true},
        {"scaled and moved", QTransform::fromScale(0.75, 0.75) * QTransform::fromTranslate(20.3, 11.7), 0x2040C0, 255,
         kp::kLineCapRound, kp::kLineCapRound, true},
        {"turned", QTransform().translate(150, 120).rotate(30).translate(-150, -120), 0x000000, 255, kp::kLineCapSquare,
         kp::kLineCapSquare, true},
        {"mirrored", QTransform(-1, 0, 0, 1, 300, 0), 0x008000, 255, kp::kLineCapFlat, kp::kLineCapFlat, true},
        {"stretched one way", QTransform::fromScale(1.3, 0.8), 0xFF0000, 255, kp::kLineCapRound, kp::kLineCapRound, false},
        {"translucent", QTransform(), 0xFF0000, 128, kp::kLineCapRound, kp::kLineCapRound, false},
        {"arrow cap drawn as a shape", QTransform(), 0xFF0000, 255, kp::kLineCapRound, kp::kLineCapArrowAnchor, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ComPtr<CKpSmoothStroke> stroke = CKpSmoothStroke::create();
        auto* render = static_cast<IKpRenderProperty*>(stroke.get());
        render->SetDrawColor(c.colour);
        render->SetDrawColorTransparency(c.transparency);
        render->SetWidth(6);
        render->SetStartCap(c.startCap);
        render->SetEndCap(c.endCap);
        QList<QPointF> points;
        for (int i = 0; i <= 60; ++i)
            points << QPointF(40 + 3.7 * i, 120 + 70 * std::sin(i / 7.0) + 0.013 * i * i);
        draw(stroke.get(), points, false);
        auto* item = static_cast<IKpPrimitiveItem*>(stroke.get());
        const QString ours = pdfOf(dir.filePath(QStringLiteral("ours.pdf")), c.view,
                                   [&](QPainter& p) { item->PerformItemPaint(&p, 0, 0, 300, 240); });
        // The stroke painted onto the page point for point, as it always was.
        const QString before = pdfOf(dir.filePath(QStringLiteral("before.pdf")), c.view, [&](QPainter& p) {
            p.save();
            p.setWorldTransform(stroke->m_matrix * p.worldTransform());
            QPen pen = stroke->m_pen;
            pen.setWidthF(pen.widthF() * stroke->m_factor);
            kp::strokeWithCaps(p, *stroke->m_outlinePath, pen, c.startCap, c.endCap);
            p.restore();
        });
        const QByteArray content = contentOf(ours), earlier = contentOf(before);
        ASSERT_FALSE(content.isEmpty());
        if (!c.native) {
            EXPECT_EQ(content, earlier) << "painted as before";
            continue;
        }
        // One stroke of the page, its curve points whole numbers.
        EXPECT_EQ(content.count("\nS\n"), 1);
        const QRegularExpression curve(QStringLiteral("^(-?\\d+(\\.\\d+)? ){6}c$"), QRegularExpression::MultilineOption);
        const QRegularExpression whole(QStringLiteral("^(-?\\d+ ){6}c$"), QRegularExpression::MultilineOption);
        const QString text = QString::fromLatin1(content);
        const int curves = int(text.count(curve));
        EXPECT_GT(curves, 3);
        EXPECT_EQ(int(text.count(whole)), curves);
        EXPECT_LT(content.size(), earlier.size() * 3 / 4) << "fewer digits";
        // The same look: Qt Pdf renders both pages alike but for the shading
        // of edge pixels (edges moved by at most 0.005 units, curves
        // flattened a little apart); the stroke's body is the same.
        const QImage a = renderedPage(ours), b = renderedPage(before);
        ASSERT_FALSE(a.isNull());
        const int ink = inkOf(b);
        EXPECT_GT(ink, 10000);
        EXPECT_NEAR(inkOf(a), ink, ink / 200);
        const Difference d = differenceOf(a, b);
        EXPECT_LE(d.largest, 48);
        EXPECT_LT(d.pixels, ink / 4);
        EXPECT_LT(d.beyondEdgeShading, ink / 100);
    }
}
