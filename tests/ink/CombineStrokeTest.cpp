// The combined (calligraphic) stroke: nib angles interpolated along a piece
// (across 0 the short way), the nib swept at its size in real pictures,
// opaque ink and fill-only pens, taps, tangents kept at corners, and the
// XML with its smoothed points and nib outline.
#include "ink/strokes/KpBrushStroke.h"
#include "ink/strokes/KpCombineStroke.h"
#include "tests/support/KpTestApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The picture starts fully transparent, so any pixel with alpha above 0 is ink. Antialiasing is
// turned off on the painter to keep soft edge pixels out of the measured extent.
QImage paint(IKpPrimitiveItem* item, QSize size = QSize(120, 120)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    item->PerformItemPaint(&painter, 0, 0, float(size.width()), float(size.height()));
    return image;
}

// The ink's extent in the picture: first and last inked column and row.
QRect inkExtent(const QImage& image) {
    // Uniting with a null rectangle gives the other one, so the first inked pixel starts the
    // extent and a picture without ink returns a null rectangle. right() and bottom() are the last
    // inked column and row.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) r = r.united(QRect(x, y, 1, 1));
    return r;
}

// The creator interface feeds pen input in, and the item interface paints the result. The fourth
// argument of the Create calls, a pressure for other pens, is the nib's angle in degrees here.
class CombineStroke : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureGuiApp();
        stroke->SetNib(kp::ink::DefaultCombineNib());
        stroke->SetDrawColor(0xFF202020u);
    }
    IKpPrimitiveItem* item() { return static_cast<IKpPrimitiveItem*>(stroke.get()); }
    IKpCreator* creator() { return static_cast<IKpCreator*>(stroke.get()); }
    kp::ComPtr<CKpCombineStroke> stroke = CKpCombineStroke::create();
};

} // namespace

TEST(NibAngles, InterpolateAlongThePieceAndTurnAcrossZeroTheShortWay) {
    struct Case {
        float a0, a1;
        std::vector<float> angles;
    } cases[] = {
        {350, 10, {350, 355, 360, 5, 10}},   // a 20-degree turn through 0
        {10, 350, {10, 5, 0, 355, 350}},
        {0, 90, {0, 22.5f, 45, 67.5f, 90}},
        {100, 200, {100, 125, 150, 175, 200}},
        {80, 300, {80, 45, 10, 335, 300}},    // 80 in 0..90, 300 in 270..360: d = 300 - 360 - 80
        {45, 45, {45, 45, 45, 45, 45}},
    };
    for (const Case& c : cases) {
        std::vector<KpInkPoint> samples(c.angles.size());
        // The angles are written to the pressure field, spread evenly from first to last sample.
        // For 80 to 300, d is -140, so four steps of -35 give 80, 45, 10, -25 and -60, the last
        // two stored as 335 and 300. Exactly 360 is kept, as the first case shows.
        kp::ink::AssignNibAngles(c.a0, c.a1, samples);
        for (size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(samples[i].pressure, c.angles[i], 1e-4f) << c.a0 << "->" << c.a1 << " " << i;
    }
    std::vector<KpInkPoint> one(1);
    kp::ink::AssignNibAngles(12, 34, one);
    // With a single sample there is no step to divide by; it takes the end angle.
    EXPECT_FLOAT_EQ(one[0].pressure, 34);
    // Angles outside 0..360 are brought back by one turn at most; the result stays finite.
    std::vector<KpInkPoint> wild(3);
    kp::ink::AssignNibAngles(-400, 800, wild);
    for (const KpInkPoint& s : wild) EXPECT_TRUE(std::isfinite(s.pressure));
    // One turn is added and no more: -400 + 360 = -40, still below 0.
    EXPECT_FLOAT_EQ(wild[0].pressure, -40);
}

TEST_F(CombineStroke, ANibOfWidth30IsDrawnAtItsFullSize) {
    struct Case {
        float width;
        QRect extent;
    } cases[] = {
        {30.0f, QRect(QPoint(45, 20), QPoint(55, 80))},  // 10 by 60, plus the one unit of travel
        {15.0f, QRect(QPoint(47, 35), QPoint(53, 65))},  // half size
    };
    for (const Case& c : cases) {
        // The nib is 10 by 60 at width 30 and scales with the width, so 15 gives 5 by 30. The same
        // stroke is used again: ink left over from the larger first case would break the second
        // extent.
        stroke->SetWidth(c.width);
        creator()->CreateStart(50, 50, 0, 0.0f, 0);
        creator()->CreateEnd(51, 50, 10, 0.0f, 0);
        const QRect r = inkExtent(paint(item()));
        EXPECT_NEAR(r.left(), c.extent.left(), 1) << c.width;
        EXPECT_NEAR(r.right(), c.extent.right(), 1) << c.width;
        EXPECT_NEAR(r.top(), c.extent.top(), 1) << c.width;
        EXPECT_NEAR(r.bottom(), c.extent.bottom(), 1) << c.width;
    }
    // Turned by 90 degrees the nib lies flat.
    stroke->SetWidth(30.0f);
    creator()->CreateStart(60, 60, 0, 90.0f, 0);
    creator()->CreateEnd(61, 60, 10, 90.0f, 0);
    const QRect flat = inkExtent(paint(item()));
    // The nib's 60 units now lie along x; with one unit of travel and the edge pixels that makes
    // about 62 columns, while the height is the nib's 10.
    EXPECT_NEAR(flat.width(), 62, 2);
    EXPECT_NEAR(flat.height(), 10, 2);
}

TEST_F(CombineStroke, InkIsOpaqueFillOnlyPensDrawNoNibAndNoNibDrawsNothing) {
    stroke->SetWidth(30.0f);
    stroke->SetDrawColorTransparency(128);
    creator()->CreateStart(20, 60, 0, 0.0f, 0);
    creator()->CreateDrag(60, 60, 10, 0.0f, 0);
    creator()->CreateEnd(100, 60, 20, 0.0f, 0);
    // A transparency of 128 was set, yet the pixel in the middle of the stroke must be fully
    // opaque.
    EXPECT_EQ(qAlpha(paint(item()).pixel(60, 60)), 255);
    stroke->m_penType = 1;
    EXPECT_TRUE(inkExtent(paint(item())).isNull());
    stroke->m_penType = 0;
    // This stroke never went through SetUp, so it has no nib at all and Nib() is null.
    kp::ComPtr<CKpCombineStroke> bare = CKpCombineStroke::create();
    static_cast<IKpCreator*>(bare.get())->CreateStart(20, 60, 0, 0.0f, 0);
    static_cast<IKpCreator*>(bare.get())->CreateEnd(100, 60, 0, 0.0f, 0);
    EXPECT_EQ(bare->Nib(), nullptr);
    EXPECT_TRUE(inkExtent(paint(static_cast<IKpPrimitiveItem*>(bare.get()))).isNull());
}

TEST_F(CombineStroke, ATapBecomesAShortStrokeAndKeepsItsAngle) {
    creator()->CreateStart(40, 40, 0, 30.0f, 0);
    creator()->CreateEnd(40, 40, 0, 70.0f, 0);
    ASSERT_EQ(stroke->m_points.size(), 2u);
    // The end equals the start, so the second point is moved by one unit both ways, from (40, 40)
    // to (41, 41), to give the stroke a length.
    EXPECT_FLOAT_EQ(stroke->m_points[1].x, 41.0f);
    EXPECT_FLOAT_EQ(stroke->m_points[1].y, 41.0f);
    EXPECT_FLOAT_EQ(stroke->m_points[0].pressure, 30.0f);  // pressures are angles: not copied
    ASSERT_GE(stroke->m_smoothPoints.size(), 2u);
    EXPECT_NEAR(stroke->m_smoothPoints.front().pressure, 30.0f, 1e-3f);
    EXPECT_NEAR(stroke->m_smoothPoints.back().pressure, 70.0f, 1e-3f);
}

TEST(StrokeCorners, ACornerCommitsEarlyTheCombinedStrokeKeepsTheTangentThePenDoesNot) {
    kptest::ensureGuiApp();
    // 21 units right (one commit by length, the committed curve ends at
    // x = 28), then back up and left of that end: a turn sharper than 90 degrees.
    auto run = [](auto* s) {
        // The lambda is generic so that both stroke classes get exactly the same input.
        IKpCreator* c = static_cast<IKpCreator*>(s);
        c->CreateStart(10, 100, 0, 0.5f, 0);
        int t = 0;
        for (int x = 13; x <= 31; x += 3) c->CreateDrag(float(x), 100, uint64_t(t += 10), 0.5f, 0);
        // Counted after the straight part, so the difference belongs to the corner alone.
        const size_t before = s->m_committedPoints.size();
        // Seen from the curve's end at (28, 100) this point lies at (-2, -10). Its x part runs
        // against the rightward direction, so the turn is more than 90 degrees.
        c->CreateDrag(26, 90, uint64_t(t += 10), 0.5f, 0);
        return std::make_pair(before, s->m_committedPoints.size());
    };
    kp::ComPtr<CKpCombineStroke> combined = CKpCombineStroke::create();
    kp::ComPtr<CKpBrushStroke> pen = CKpBrushStroke::create();
    const auto [cb, ca] = run(combined.get());
    const auto [pb, pa] = run(pen.get());
    EXPECT_GT(ca, cb);  // the corner committed a piece
    EXPECT_GT(pa, pb);
    EXPECT_TRUE(combined->m_continueTangent);
    EXPECT_FALSE(pen->m_continueTangent);
}

TEST_F(CombineStroke, XmlKeepsTheSamplesAndTheNibButResetsAnglesToHalfADegree) {
    stroke->SetWidth(30.0f);
    for (int i = 0; i < 25; ++i) {
        const float x = 10.0f + 4.0f * i, y = 50.0f + 10.0f * std::sin(i * 0.3f), angle = 10.0f * i;
        if (i == 0) creator()->CreateStart(x, y, 0, angle, 0);
        else if (i == 24) creator()->CreateEnd(x, y, uint64_t(10 * i), angle, 0);
        else creator()->CreateDrag(x, y, uint64_t(10 * i), angle, 0);
    }
    QString xml;
    static_cast<IKpStorage*>(stroke.get())->ToString(saveBaseInformation, &xml);
    // The first pair is a position and the rest are offsets from the point before: (5, 30), (-5,
    // 30), (-5, -30), (5, -30) and back to (5, 30). These are the five elements and the 10 by 60
    // box checked below.
    EXPECT_TRUE(xml.contains(QStringLiteral("<PathPoints><XY Value=\" 5.0,30.0,-10.0, 0.0, 0.0,-60.0,10.0, 0.0, 0.0,60.0,\"/>")))
        << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("Factor")));
    EXPECT_FALSE(xml.contains(QStringLiteral("<Pressure")));
    kp::ComPtr<CKpCombineStroke> back = CKpCombineStroke::create();
    static_cast<IKpStorage*>(back.get())->FromString(xml, loadBaseInformation);
    ASSERT_NE(back->Nib(), nullptr);
    EXPECT_EQ(back->Nib()->elementCount(), 5);
    EXPECT_EQ(back->Nib()->boundingRect(), QRectF(-5, -30, 10, 60));
    ASSERT_EQ(back->m_smoothPoints.size(), stroke->m_smoothPoints.size());
    for (size_t i = 0; i < back->m_smoothPoints.size(); ++i) {
        // The tolerance grows by 0.05 a point, half of one written decimal, because rounding
        // errors can add up along the list; at i = 9 it is 0.51.
        EXPECT_NEAR(back->m_smoothPoints[i].y, stroke->m_smoothPoints[i].y, 0.05f * float(i + 1) + 0.01f) << i;
        // The XML has no pressure element, so the nib angles are lost and every point comes back
        // with 0.5.
        EXPECT_FLOAT_EQ(back->m_smoothPoints[i].pressure, 0.5f);
    }
    EXPECT_EQ(back->m_outlinePath->elementCount(), 25);
    EXPECT_FALSE(inkExtent(paint(static_cast<IKpPrimitiveItem*>(back.get()), QSize(130, 100))).isNull());
    // Without "PathPoints" the read stroke has an empty nib and draws none.
    xml.remove(QRegularExpression(QStringLiteral("<PathPoints>.*</PathPoints>")));
    kp::ComPtr<CKpCombineStroke> noNib = CKpCombineStroke::create();
    static_cast<IKpStorage*>(noNib.get())->FromString(xml, loadBaseInformation);
    // A nib that was read but is empty differs from one never set: the pointer is not null here,
    // unlike for a new stroke. Both paint nothing.
    ASSERT_NE(noNib->Nib(), nullptr);
    EXPECT_EQ(noNib->Nib()->elementCount(), 0);
    EXPECT_TRUE(inkExtent(paint(static_cast<IKpPrimitiveItem*>(noNib.get()))).isNull());
}

TEST_F(CombineStroke, TheBoundsHoldTheWholeNib) {
    stroke->SetWidth(60.0f);  // a nib 20 by 120
    // The nib turns from upright to flat along the way, so its reach changes: 60 units above and
    // below at the start, 60 to either side at the end. Bounds made from the points alone would
    // cut it off.
    creator()->CreateStart(100, 100, 0, 0.0f, 0);
    creator()->CreateDrag(130, 100, 10, 45.0f, 0);
    creator()->CreateEnd(160, 100, 20, 90.0f, 0);
    QRectF box;
    stroke->GetBoundRect(&box);
    // Large enough for the whole nib: its corners reach about 61 units from the path, so the ink
    // stays within 39 to 221 across and 39 to 161 down, and the picture's edge cannot hide ink
    // outside the box.
    const QImage image = paint(item(), QSize(300, 220));
    const QRect ink = inkExtent(image);
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(box.contains(QRectF(ink))) << box.top() << " " << ink.top();
}
