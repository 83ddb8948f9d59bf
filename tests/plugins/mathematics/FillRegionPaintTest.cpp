// Fill regions of the square test kind painted offscreen: areas, outlines,
// conditional, inactive and band regions, the brushes and the picture
// files a texture may read, and the release of the fill data.
#include "TestSquare.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;

class FillRegions : public ::testing::Test {
protected:
    void SetUp() override {
        CKpTestSquare::s_regionCount = 3;
        square = CKpTestSquare::create();
        ASSERT_TRUE(square);
        square->m_originX = 20;
        square->m_originY = 20;
    }
    QImage paint(int width = 200, int height = 200) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(kWhite);
        QPainter painter(&image);
        static_cast<IKpPrimitiveItem*>(square.get())->PerformItemPaint(&painter, 0, 0, float(width), float(height));
        painter.end();
        return image;
    }
    // The ink of a blue outline along a row: the missing red, in pixels.
    static double inkAlongRow(const QImage& image, int y, int x0, int x1) {
        double sum = 0;
        for (int x = x0; x <= x1; ++x)
            sum += (255 - qRed(image.pixel(x, y))) / 255.0;
        return sum;
    }
    kp::ComPtr<CKpTestSquare> square;
};

TEST_F(FillRegions, AreasAndTheBandBelowTheControlPoint) {
    // The conditional region 1 is not filled: skipped without its hooks.
    const QImage image = paint();
    EXPECT_EQ(image.pixel(50, 40), kBlue);  // region 0, above the level
    EXPECT_EQ(image.pixel(50, 90), kGreen); // region 2, below the level (60 + nothing: item coordinates)
    EXPECT_EQ(image.pixel(50, 61), kGreen);
    EXPECT_EQ(image.pixel(50, 59), kBlue);
    EXPECT_EQ(image.pixel(10, 10), kWhite);
    EXPECT_EQ(image.pixel(130, 130), kWhite);
    EXPECT_EQ(square->hooks, (std::vector<int32_t>{0, -1, 2, -3}));

    // Filled, the inner square shows over region 0 (and the band over it).
    square->SetRegionFillState(1, 1);
    square->hooks.clear();
    const QImage filled = paint();
    EXPECT_EQ(filled.pixel(70, 50), kGreen);
    EXPECT_EQ(filled.pixel(30, 50), kBlue);
    EXPECT_EQ(square->hooks, (std::vector<int32_t>{0, -1, 1, -2, 2, -3}));
}

TEST_F(FillRegions, TheBandLimitsTheFillToAStrip) {
    square->m_originX = 0;
    square->m_originY = 0;
    FillRegion& band = square->m_fillRegions[2];
    band.m_bandX1 = 0, band.m_bandY1 = 10, band.m_bandX2 = 0, band.m_bandY2 = 40;
    const QImage image = paint();
    EXPECT_EQ(image.pixel(50, 5), kBlue);
    EXPECT_EQ(image.pixel(50, 11), kGreen);
    EXPECT_EQ(image.pixel(50, 38), kGreen);
    EXPECT_EQ(image.pixel(50, 45), kBlue);
    EXPECT_EQ(image.pixel(50, 90), kBlue);

    // The item matrix places the band in canvas heights.
    square->m_matrix = QTransform::fromTranslate(0, 50);
    const QImage moved = paint();
    EXPECT_EQ(moved.pixel(50, 58), kBlue);
    EXPECT_EQ(moved.pixel(50, 70), kGreen);
    EXPECT_EQ(moved.pixel(50, 95), kBlue);
}

TEST_F(FillRegions, BandsStayInsideTheClipThePaintingCameWith) {
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(kWhite);
    QPainter painter(&image);
    painter.setClipRect(QRect(0, 0, 200, 80));
    static_cast<IKpPrimitiveItem*>(square.get())->PerformItemPaint(&painter, 0, 0, 200, 80);
    painter.end();
    EXPECT_EQ(image.pixel(50, 70), kGreen);
    EXPECT_EQ(image.pixel(50, 90), kWhite); // below the painting's clip
}

TEST_F(FillRegions, OutlinesKeepTheirWidthOrHalveIt) {
    FillRegion& outline = square->m_fillRegions[0];
    outline.m_outlineWidth = 3;
    outline.m_color->setFillType(2); // a hatch colour: drawn as an outline all the same
    outline.m_color->setBrushType(5);
    square->m_fillRegions[2].m_active = false;
    square->m_intelligent = true;
    QImage image = paint();
    EXPECT_NEAR(inkAlongRow(image, 70, 5, 35), 3.0, 0.35);
    EXPECT_EQ(image.pixel(70, 70), kWhite); // not hatched
    EXPECT_EQ(image.pixel(20, 70), kBlue);

    // Not intelligent with an outline-style flag 1: half as wide.
    square->m_intelligent = false;
    image = paint();
    EXPECT_NEAR(inkAlongRow(image, 70, 5, 35), 1.5, 0.35);
    // Both flags clear: the item's pen-width factor.
    square->m_outlineStyleB = 0;
    square->m_factor = 2.0f;
    image = paint();
    EXPECT_NEAR(inkAlongRow(image, 70, 5, 35), 6.0, 0.5);
}

TEST_F(FillRegions, InactiveAndShapelessRegions) {
    square->m_fillRegions[2].m_active = false;
    paint();
    ASSERT_NE(square->RegionPath(2), nullptr);
    EXPECT_TRUE(square->RegionPath(2)->isEmpty());
    ASSERT_NE(square->RegionPath(0), nullptr);
    EXPECT_TRUE(square->RegionPath(0)->contains(QPointF(50, 50))); // origin added
    EXPECT_FALSE(square->RegionPath(0)->contains(QPointF(10, 10)));

    // Region 0 without a shape: nothing is painted, whatever the others have.
    auto other = CKpTestSquare::create();
    other->m_withoutShape = {true, false, false};
    square = other;
    const QImage image = paint();
    for (QPoint p : {QPoint(50, 50), QPoint(50, 90), QPoint(5, 5)})
        EXPECT_EQ(image.pixel(p), kWhite);
    EXPECT_TRUE(square->hooks.empty());
    // No records at all: false.
    square->m_fillRegions.clear();
    EXPECT_FALSE(square->DrawFillRegions(nullptr));
}

TEST_F(FillRegions, GradientHatchAndSingularMatrix) {
    square->m_fillRegions[2].m_active = false;
    IColor* c = square->m_areaColor;
    c->setFillType(1);
    c->setGradientType(0);      // horizontal
    c->setScdRGBA(0x0000FFFFu); // red, packed blue-green-red-alpha
    QImage image = paint();
    EXPECT_GT(qBlue(image.pixel(22, 50)), 200);
    EXPECT_GT(qRed(image.pixel(118, 50)), 200);

    c->setFillType(2);
    c->setBrushType(0); // horizontal lines: rows differ
    image = paint();
    bool front = false, back = false;
    for (int y = 30; y < 40; ++y) {
        front |= image.pixel(50, y) == kBlue;
        back |= qRed(image.pixel(50, y)) == 255 && qBlue(image.pixel(50, y)) == 0;
    }
    EXPECT_TRUE(front);
    EXPECT_TRUE(back);

    square->m_matrix = QTransform(0, 0, 0, 0, 0, 0);
    image = paint(); // nothing to see, nothing broken
    EXPECT_EQ(image.pixel(50, 50), kWhite);
}

TEST_F(FillRegions, TexturesAreReadOnlyInsideTheDocumentFolder) {
    kptest::TempRoot root;
    const QString folder = root.file(QStringLiteral("lesson/doc"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/media")));
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(0xFFFF0000);
    ASSERT_TRUE(red.save(folder + QStringLiteral("/media/tex.png")));
    ASSERT_TRUE(red.save(root.file(QStringLiteral("x.png"))));
    square->m_documentFolder = folder;
    square->m_fillRegions[2].m_active = false;
    IColor* c = square->m_areaColor;
    c->setFillType(3);

    struct Case {
        const char* path;
        bool painted;
    };
    const Case cases[] = {
        {"media\\tex.png", true}, {"media/tex.png", true},   {"../../x.png", false},
        {"/etc/shadow", false},   {"media/none.png", false}, {"", false},
    };
    for (const Case& k : cases) {
        c->setPicturePath(QString::fromUtf8(k.path));
        const QImage image = paint();
        EXPECT_EQ(image.pixel(50, 50) == 0xFFFF0000, k.painted) << k.path;
        if (!k.painted) EXPECT_EQ(image.pixel(50, 50), kWhite) << k.path;
    }
    c->setPicturePath(root.file(QStringLiteral("x.png"))); // absolute, outside
    EXPECT_EQ(paint().pixel(50, 50), kWhite);
    c->setPicturePath(folder + QStringLiteral("/media/tex.png")); // absolute, inside
    EXPECT_EQ(paint().pixel(50, 50), 0xFFFF0000);
    square->m_documentFolder.clear(); // no folder: nothing is read
    EXPECT_EQ(paint().pixel(50, 50), kWhite);
}

TEST_F(FillRegions, SharedColoursAreReleasedOnceAndASecondReleaseFreesNothing) {
    paint();
    IUnknown* shared = kp::numerion::ValueContainer(square->m_sharedColor);
    IUnknown* area = kp::numerion::ValueContainer(square->m_areaColor);
    ASSERT_TRUE(shared && area);
    shared->AddRef(), shared->AddRef(); // the test's own two
    area->AddRef();
    square->ReleaseFillData();
    EXPECT_EQ(shared->AddRef(), 3u); // the item's one reference went, once
    shared->Release();
    for (const FillRegion& r : square->m_fillRegions) {
        EXPECT_EQ(r.m_shape, nullptr);
        EXPECT_EQ(r.m_color, nullptr);
    }
    EXPECT_EQ(square->RegionPath(0), nullptr);
    square->ReleaseFillData(); // again: nothing more
    square->ClearFillData();
    EXPECT_EQ(shared->AddRef(), 3u);
    shared->Release();
    EXPECT_EQ(shared->Release(), 1u);
    EXPECT_EQ(shared->Release(), 0u);
    EXPECT_EQ(area->Release(), 0u);
}

TEST_F(FillRegions, AskingTheSingleFillFlagLeavesTheFillOff) {
    EXPECT_EQ(square->GetRegionFillState(1), 0);
    EXPECT_EQ(square->GetRegionFillState(1), 0);
    EXPECT_EQ(square->m_fill, 0);
    square->SetRegionFillState(3, 1);
    EXPECT_EQ(square->GetRegionFillState(0), 1);
    // The kind hands its regions to the pick slots when painted.
    paint();
    EXPECT_EQ(square->m_pickSlots[1].m_color, square->m_sharedColor);
    EXPECT_EQ(square->m_pickSlots[3].m_shape, nullptr);
}

} // namespace

namespace {

TEST_F(FillRegions, PickSlotsFindRegionsAtCanvasPoints) {
    paint(); // fills the pick slots
    square->m_matrix = QTransform::fromTranslate(100, 0);
    struct Case {
        float x, y;
        int32_t slot;
    };
    // Slot 0 (the whole square) comes first; the origin (20, 20) and the
    // matrix move it to 120..220.
    const Case cases[] = {{170, 70, 0}, {124, 70, 0}, {114, 70, -1}, {60, 70, -1}, {170, 200, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(square->FindPickSlot(c.x, c.y), c.slot) << c.x << "," << c.y;
    square->m_matrix = QTransform(0, 0, 0, 0, 5, 5); // singular
    EXPECT_EQ(square->FindPickSlot(5, 5), -1);
}

TEST_F(FillRegions, RegionOneShowsTheKindsFillFlag) {
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(kWhite);
    QPainter painter(&image);
    const float matrix[6] = {1, 0, 0, 1, 0, 0};
    square->GetArt()->InitArt2D(&painter, matrix, 200, 200);
    EXPECT_TRUE(square->DrawFilledRegionOne(1));
    painter.end();
    EXPECT_TRUE(square->m_fillRegions[1].m_filled);
    EXPECT_EQ(image.pixel(70, 50), kGreen); // the inner square, on the graphics bound to the art part
    EXPECT_EQ(image.pixel(30, 50), kBlue);
}

} // namespace
