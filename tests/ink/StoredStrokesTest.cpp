// Strokes of the built Inkrill.so stored in a lesson's XML and read back in a
// fresh presentation: slowly drawn strokes keep their shape, the bytes of a
// lesson of real strokes are pinned, and the page they paint is pinned too.
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/paint/KpItemIndex.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpItemBuilder.h"
#include "interfaces/IKpModule.h"
#include "interfaces/IKpStroke.h"
#include "tests/canvas/document/WrittenInTurn.h"
#include "tests/support/KpTestApp.h"

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

namespace {

kp::ComPtr<IKpModule> smoothModule() {
    void* out = nullptr;
    KpHelperSystem::CreateObjectFromModule("Inkrill.dll", QStringLiteral("Inkrill.KpModuleSmooth"), &out);
    return kp::ComPtr<IKpModule>(static_cast<IKpModule*>(out));
}

// A presentation that makes smooth strokes by name.
struct InkDocument {
    kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
    kp::ComPtr<IKpModule> smooth = smoothModule();
    InkDocument() {
        kptest::ensureGuiApp();
        CKpSlide::SetScreenSize(1024, 768);
        smooth->PutPresentation(static_cast<IKpPresentation*>(presentation.get()));
        presentation->AddItemBuilder(smooth.get());
    }
    ~InkDocument() { presentation->finalRelease(); }
    CKpSlides* slides() const { return presentation->slides(); }
    CKpSlide* addSlide(uint64_t netId) {
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        CKpSlide* slide = slides()->activeSlide();
        slide->SetNetID(netId);
        return slide;
    }
    // A stroke through the points on the active slide, with that NetID.
    kp::ComPtr<IKpPrimitiveItem> draw(const std::vector<QPointF>& points, uint64_t netId) {
        kp::ComPtr<IKpPrimitiveItem> item;
        presentation->CreateItemByName(QStringLiteral("KpSmoothStroke"), item.put());
        kp::ComPtr<IKpCreator> creator = kp::query<IKpCreator>(item.get());
        if (!creator) return {};
        for (size_t i = 0; i < points.size(); ++i) {
            const float x = float(points[i].x()), y = float(points[i].y());
            const uint64_t t = 1000 + 8 * i;
            if (i == 0) creator->CreateStart(x, y, t, 0.5f, 0);
            else if (i + 1 < points.size()) creator->CreateDrag(x, y, t, 0.5f, 0);
            else creator->CreateEnd(x, y, t, 0.5f, 0);
        }
        slides()->activeSlide()->itemList()->AddPrimitiveItem(-1, item.get(), 0);
        item->put_NetID(netId);
        return item;
    }
};

std::vector<QPointF> strokePoints(kp::ComPtr<IKpPrimitiveItem> item) {
    kp::ComPtr<IKpStroke> stroke = kp::query<IKpStroke>(item.get());
    LONG count = 0;
    stroke->GetPointsCount(&count);
    std::vector<QPointF> out;
    for (LONG i = 0; i < count; ++i) {
        float x = 0, y = 0;
        stroke->GetIndexPoint(i, &x, &y);
        out.emplace_back(x, y);
    }
    return out;
}

// The numbers of an "XY" text summed up as a reader sums them.
std::vector<QPointF> readBack(const QString& text) {
    const QStringList numbers = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::vector<QPointF> out;
    double x = 0, y = 0;
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2) {
        x = out.empty() ? numbers[i].trimmed().toDouble() : x + numbers[i].trimmed().toDouble();
        y = out.empty() ? numbers[i + 1].trimmed().toDouble() : y + numbers[i + 1].trimmed().toDouble();
        out.emplace_back(float(x), float(y));
    }
    return out;
}

std::string sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

} // namespace

// A board pen writing slowly moves less than the stored precision (0.1)
// between two samples. Stored and read again in a fresh presentation, every
// point stays within half the precision of the drawn one, so the stroke
// keeps its length and shape at every speed and input grid.
TEST(StoredStrokes, ASlowStrokeKeepsItsShapeWhenStoredAndReadAgain) {
    const double speeds[] = {0.004, 0.02, 0.045, 0.07, 0.099, 0.13, 0.9};  // units per sample
    const double grids[] = {0.0, 0.01, 0.001};                            // the pen's input steps (0: none)
    for (const double speed : speeds) {
        for (const double grid : grids) {
            SCOPED_TRACE(testing::Message() << "speed " << speed << ", grid " << grid);
            std::vector<QPointF> drawn;
            for (int i = 0; i < 400; ++i) {
                double x = 300.37 + speed * i, y = 200.81 - speed * i / 3 + 0.002 * std::sin(i / 7.0);
                if (grid > 0) {
                    x = std::round(x / grid) * grid;
                    y = std::round(y / grid) * grid;
                }
                drawn.emplace_back(x, y);
            }
            QString slideXml;
            std::vector<QPointF> kept;
            {
                InkDocument doc;
                doc.addSlide(900);
                kp::ComPtr<IKpPrimitiveItem> item = doc.draw(drawn, 901);
                ASSERT_TRUE(item);
                kept = strokePoints(item);  // what the stroke holds of the drawn points
                slideXml = doc.slides()->activeSlide()->GetXml(saveBaseInformation);
            }
            const kp::xml::Document parsed = kp::xml::Document::fromXml(slideXml);
            const kp::xml::Element xy =
                parsed.documentElement().firstChildElement("Items").firstChildElement("KpSmoothStroke").firstChildElement("XY");
            const std::vector<QPointF> stored = readBack(xy.attributeOr("Value", QString()));
            ASSERT_EQ(stored.size(), kept.size());
            double worst = 0;
            for (size_t i = 0; i < kept.size(); ++i)
                worst = std::max({worst, std::fabs(stored[i].x() - kept[i].x()), std::fabs(stored[i].y() - kept[i].y())});
            EXPECT_LE(worst, 0.05 + 1e-4);

            InkDocument fresh;
            CKpSlide* slide = fresh.addSlide(900);
            ASSERT_EQ(slide->LoadXml(slideXml, loadBaseInformation), S_OK);
            const auto items = slide->itemList()->items(CKpPrimitiveItems::List::Shown);
            ASSERT_EQ(items.size(), 1u);
            const std::vector<QPointF> reread = strokePoints(kp::ComPtr<IKpPrimitiveItem>(items[0]));
            ASSERT_GE(reread.size(), 2u);
            const QPointF end = reread.back(), start = reread.front();
            EXPECT_NEAR(end.x(), kept.back().x(), 0.06);
            EXPECT_NEAR(end.y(), kept.back().y(), 0.06);
            EXPECT_NEAR(start.x(), kept.front().x(), 0.06);
            const double length = std::hypot(kept.back().x() - kept.front().x(), kept.back().y() - kept.front().y());
            EXPECT_NEAR(std::hypot(end.x() - start.x(), end.y() - start.y()), length, 0.12);
        }
    }
}

namespace {

// A lesson of real ink: 3 pages of 40 smooth strokes of 60 points each,
// written at changing speeds (a few of them slowly), with fixed NetIDs.
void realInk(InkDocument& doc, int pages = 3) {
    doc.presentation->put_NetID(1800000000000000001ull);
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int page = 0; page < pages; ++page) {
        doc.addSlide(1800000000000100000ull + uint64_t(page));
        for (int s = 0; s < 40; ++s) {
            const double x0 = 40 + 900 * next(), y0 = 40 + 650 * next();
            const double speed = s % 7 == 3 ? 0.03 : 0.8 + 4 * next();
            const double turn = (next() - 0.5) * 0.3;
            std::vector<QPointF> points;
            double x = x0, y = y0, heading = next() * 6.283;
            for (int i = 0; i < 60; ++i) {
                points.emplace_back(x, y);
                heading += turn + 0.1 * std::sin(i / 5.0);
                x += speed * std::cos(heading);
                y += speed * std::sin(heading);
            }
            doc.draw(points, 1800000000001000000ull + uint64_t(page * 100 + s));
        }
    }
    doc.slides()->SetActiveIndex(0);
    doc.slides()->SetActiveSlide(doc.slides()->visible()[0]);
}

QImage paintPage(CKpSlide* slide) {
    QImage image(1024, 768, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (IKpPrimitiveItem* item : slide->itemList()->items(CKpPrimitiveItems::List::Shown))
        item->PerformItemPaint(&painter, 0, 0, 1024, 768);
    painter.end();
    return image;
}

QByteArray imageBytes(const QImage& image) {
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), qsizetype(image.sizeInBytes()));
}

} // namespace

// Every stroke of the lesson of real ink, most of them drawn fast and 60
// points long: its stored "XY" list, summed up as a reader sums it, gives
// each of the stroke's points within half the stored precision (the
// rounding of one difference never carries into the next point).
TEST(StoredStrokes, ALessonOfRealInkStoresEveryPointWithinHalfThePrecision) {
    InkDocument doc;
    realInk(doc);
    int strokes = 0;
    for (CKpSlide* slide : doc.slides()->visible()) {
        const auto items = slide->itemList()->items(CKpPrimitiveItems::List::Shown);
        const kp::xml::Document parsed = kp::xml::Document::fromXml(slide->GetXml(saveBaseInformation));
        kp::xml::Element stroke = parsed.documentElement().firstChildElement("Items").firstChildElement("KpSmoothStroke");
        for (IKpPrimitiveItem* item : items) {
            ASSERT_FALSE(stroke.isNull());
            const std::vector<QPointF> kept = strokePoints(kp::ComPtr<IKpPrimitiveItem>(item));
            const std::vector<QPointF> stored = readBack(stroke.firstChildElement("XY").attributeOr("Value", QString()));
            ASSERT_EQ(stored.size(), kept.size());
            double worst = 0;
            for (size_t i = 0; i < kept.size(); ++i)
                worst = std::max({worst, std::fabs(stored[i].x() - kept[i].x()), std::fabs(stored[i].y() - kept[i].y())});
            EXPECT_LE(worst, 0.05 + 1e-4) << "stroke " << strokes;
            ++strokes;
            stroke = stroke.nextSiblingElement("KpSmoothStroke");
        }
    }
    EXPECT_EQ(strokes, 120);
}

// A longer lesson of real ink read back is written with its pages side by
// side (each stroke fitting its curve where its page is written) to the
// bytes of a save that writes every page in turn.
TEST(StoredStrokes, ALongLessonOfRealInkReadBackIsWrittenSideBySideToTheBytesOfASaveInTurn) {
    QByteArray bytes;
    {
        InkDocument doc;
        realInk(doc, 9);
        ASSERT_EQ(doc.presentation->SaveDocumentXml(loadBaseInformation, bytes), S_OK);
        EXPECT_EQ(bytes.toStdString(), kptest::writtenInTurn(doc.presentation.get()).toStdString());
    }
    QByteArray inTurn;
    {
        InkDocument read;
        ASSERT_EQ(read.presentation->LoadDocumentXml(bytes, loadBaseInformation), S_OK);
        inTurn = kptest::writtenInTurn(read.presentation.get());
    }
    ASSERT_NE(inTurn.toStdString(), bytes.toStdString());  // fitted to the stored points, the bounds change
    // Read again until one save wrote some page aside (the saving thread
    // takes pages no helper has taken yet).
    const bool helpers = QThread::idealThreadCount() > 1;
    size_t aside = 0;
    for (int attempt = 0; attempt < 10 && (attempt == 0 || (helpers && aside == 0)); ++attempt) {
        InkDocument read;
        ASSERT_EQ(read.presentation->LoadDocumentXml(bytes, loadBaseInformation), S_OK);
        QByteArray sideBySide;
        ASSERT_EQ(read.presentation->SaveDocumentXml(loadBaseInformation, sideBySide), S_OK);
        ASSERT_EQ(sideBySide.toStdString(), inTurn.toStdString());
        aside = CKpSlides::PagesWrittenAsideInLastSave();
    }
    if (helpers) EXPECT_GT(aside, 0u);
}

// The document bytes of a lesson of real strokes, and what a page of it
// paints once read back, are pinned (taken when the point lists came to be
// written against the points as read back; the bytes before that carried
// the rounding drift the case above shows; each slide carries its laid-out
// page rectangle "SlideSourceRect"); read back and written again,
// the bytes stay the same.
TEST(StoredStrokes, ALessonOfRealInkIsWrittenAndPaintedAsBefore) {
    QByteArray bytes;
    {
        InkDocument doc;
        realInk(doc);
        ASSERT_EQ(doc.presentation->SaveDocumentXml(loadBaseInformation, bytes), S_OK);
    }
    EXPECT_EQ(bytes.size(), 123452);
    EXPECT_EQ(sha256(bytes), "d6dc91acd567def7443a946a62e92d8ae22e951e3a10ad8531876933556d6746");

    // Read back, the strokes are fitted to the stored points and store their
    // new bounds; from then on each read and write gives the same bytes.
    QByteArray again;
    {
        InkDocument read;
        ASSERT_EQ(read.presentation->LoadDocumentXml(bytes, loadBaseInformation), S_OK);
        ASSERT_EQ(read.slides()->visible().size(), 3u);
        ASSERT_EQ(read.presentation->SaveDocumentXml(loadBaseInformation, again), S_OK);
    }
    EXPECT_EQ(sha256(again), "f17d0e2edb24b65c0fb0a3dec8c6e770b2e3f0fecef33df693e45872b35af37f");
    InkDocument read;
    ASSERT_EQ(read.presentation->LoadDocumentXml(again, loadBaseInformation), S_OK);
    QByteArray third;
    ASSERT_EQ(read.presentation->SaveDocumentXml(loadBaseInformation, third), S_OK);
    EXPECT_EQ(sha256(third), sha256(again));

    const QImage page = paintPage(read.slides()->visible()[1]);
    int inked = 0;
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2) inked += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(inked, 500) << "the page shows its strokes";
    EXPECT_EQ(sha256(imageBytes(page)), "312f290dfd15e2244508312c0596c000c302f82419d42b5358d5dd5a598e2394");
}

// A page of many strokes read from a lesson makes their outlines side by
// side when its items are first indexed for painting, or while an export
// writes the pages before: every outline, every bound and the painted page
// are those of the same strokes made one after the other, and the document
// they write is the same.
TEST(StoredStrokes, APageOfReadStrokesMadeSideBySideIsTheSameAsMadeInTurn) {
    QByteArray bytes;
    {
        InkDocument doc;
        doc.addSlide(1800000000000200000ull);
        uint32_t seed = 53;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 8) / double(1u << 24);
        };
        for (int s = 0; s < 300; ++s) {
            std::vector<QPointF> points;
            double x = 40 + 900 * next(), y = 40 + 650 * next(), heading = next() * 6.283;
            const double speed = s % 9 == 4 ? 0.04 : 0.8 + 3 * next(), turn = (next() - 0.5) * 0.3;
            for (int i = 0; i < 60; ++i) {
                points.emplace_back(x, y);
                heading += turn + 0.1 * std::sin(i / 5.0);
                x += speed * std::cos(heading);
                y += speed * std::sin(heading);
            }
            doc.draw(points, 1800000000002000000ull + uint64_t(s));
        }
        ASSERT_EQ(doc.presentation->SaveDocumentXml(loadBaseInformation, bytes), S_OK);
    }
    InkDocument inTurn;
    ASSERT_EQ(inTurn.presentation->LoadDocumentXml(bytes, loadBaseInformation), S_OK);
    const auto serialItems = inTurn.slides()->visible()[0]->itemList()->items(CKpPrimitiveItems::List::Shown);
    ASSERT_EQ(serialItems.size(), 300u);
    for (IKpPrimitiveItem* item : serialItems) {
        QPainterPath* path = nullptr;
        kp::query<IKpStroke>(item)->GetPointsGdiplusPath(&path);
    }
    // Side by side through the item index, and through the maker of an
    // export's pages (the page split in two, waited for in turn).
    for (const bool byIndex : {true, false}) {
        SCOPED_TRACE(byIndex ? "item index" : "outline maker");
        InkDocument sideBySide;
        ASSERT_EQ(sideBySide.presentation->LoadDocumentXml(bytes, loadBaseInformation), S_OK);
        CKpPrimitiveItems* parallel = sideBySide.slides()->visible()[0]->itemList();
        const auto parallelItems = parallel->items(CKpPrimitiveItems::List::Shown);
        ASSERT_EQ(parallelItems.size(), 300u);
        if (byIndex) {
            KpItemIndex index;
            index.Refresh(parallel);
            EXPECT_EQ(index.size(), 300u);
        } else {
            const std::vector<CKpPrimitiveItems::ItemVector> pages = {
                CKpPrimitiveItems::ItemVector(parallelItems.begin(), parallelItems.begin() + 120),
                CKpPrimitiveItems::ItemVector(parallelItems.begin() + 120, parallelItems.end())};
            KpStrokeOutlineMaker maker(pages);
            maker.WaitFor(0);
            maker.WaitFor(1);
        }
        for (size_t i = 0; i < serialItems.size(); ++i) {
            QPainterPath *a = nullptr, *b = nullptr;
            kp::query<IKpStroke>(serialItems[i])->GetPointsGdiplusPath(&a);
            kp::query<IKpStroke>(parallelItems[i])->GetPointsGdiplusPath(&b);
            ASSERT_TRUE(a && b);
            ASSERT_GT(a->elementCount(), 1) << i;
            ASSERT_EQ(a->elementCount(), b->elementCount()) << i;
            for (int e = 0; e < a->elementCount(); ++e) {
                ASSERT_EQ(a->elementAt(e).x, b->elementAt(e).x) << i << " " << e;
                ASSERT_EQ(a->elementAt(e).y, b->elementAt(e).y) << i << " " << e;
                ASSERT_EQ(a->elementAt(e).type, b->elementAt(e).type) << i << " " << e;
            }
            float ax, ay, aw, ah, bx, by, bw, bh;
            serialItems[i]->GetBoundingBox(&ax, &ay, &aw, &ah);
            parallelItems[i]->GetBoundingBox(&bx, &by, &bw, &bh);
            EXPECT_EQ(QRectF(ax, ay, aw, ah), QRectF(bx, by, bw, bh)) << i;
        }
        EXPECT_EQ(imageBytes(paintPage(inTurn.slides()->visible()[0])),
                  imageBytes(paintPage(sideBySide.slides()->visible()[0])));
        QByteArray a, b;
        ASSERT_EQ(inTurn.presentation->SaveDocumentXml(loadBaseInformation, a), S_OK);
        ASSERT_EQ(sideBySide.presentation->SaveDocumentXml(loadBaseInformation, b), S_OK);
        EXPECT_EQ(sha256(a), sha256(b));
    }
}
