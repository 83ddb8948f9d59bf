// The disc-chain pen stroke and the highlighter: the disc radius, taps,
// the resampled samples, painting into real images (opaque ink, fill-only
// pens), the stroke XML with its pressures and smoothed points, and bad
// input (pressures outside 0..1, width 0, damaged pressure text).
#include "tests/ink/InkTestKit.h"

#include "ink/strokes/KpBrushStroke.h"
#include "ink/strokes/KpFluorescentStroke.h"
#include "tests/support/KpTestApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using inktest::RecordingPainter;

namespace {

struct PenPoint {
    float x, y, pressure;
};

// Spreads a list of points over the creator calls: the first is the pen-down, the last the pen-up
// and those between are drags, at times 1000, 1010, 1020 and so on. For a single point the first
// branch wins, so that stroke gets a start and no end; an empty list makes no call.
template <class S>
void drawWith(S* stroke, const std::vector<PenPoint>& points, bool repaint = false) {
    IKpCreator* c = static_cast<IKpCreator*>(stroke);
    for (size_t i = 0; i < points.size(); ++i) {
        const PenPoint& p = points[i];
        const uint64_t t = 1000 + 10 * i;
        if (i == 0) c->CreateStart(p.x, p.y, t, p.pressure, repaint);
        else if (i + 1 == points.size()) c->CreateEnd(p.x, p.y, t, p.pressure, repaint);
        else c->CreateDrag(p.x, p.y, t, p.pressure, repaint);
    }
}

// A sine wave with points 3 apart in x and up to 15 above or below y = 50. Since x only rises, a
// test can judge the order of samples by x. 60 points run from x = 20 to 197, which still fits the
// default image of paint.
std::vector<PenPoint> wave(int n, float pressure = 0.5f) {
    std::vector<PenPoint> out;
    for (int i = 0; i < n; ++i)
        out.push_back({20.0f + 3.0f * i, 50.0f + 15.0f * std::sin(i * 0.2f), pressure});
    return out;
}

QImage paint(IKpPrimitiveItem* item, bool antialias = true, QSize size = QSize(200, 120)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    item->PerformItemPaint(&painter, 0, 0, float(size.width()), float(size.height()));
    return image;
}

// Counts partly covered edge pixels like full ones, so the result serves to compare sizes and is
// not an exact area.
int inkedPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

class PenStroke : public ::testing::Test {
protected:
    void SetUp() override { kptest::ensureGuiApp(); }
    kp::ComPtr<CKpBrushStroke> stroke = CKpBrushStroke::create();
    IKpPrimitiveItem* item() { return static_cast<IKpPrimitiveItem*>(stroke.get()); }
    QString toXml(int option = saveBaseInformation) {
        QString xml;
        static_cast<IKpStorage*>(stroke.get())->ToString(SaveFileOption(option), &xml);
        return xml;
    }
    static kp::ComPtr<CKpBrushStroke> fromXml(const QString& xml) {
        kp::ComPtr<CKpBrushStroke> s = CKpBrushStroke::create();
        static_cast<IKpStorage*>(s.get())->FromString(xml, loadBaseInformation);
        return s;
    }
};

} // namespace

TEST(DiscRadius, FollowsPressureWidthFactorAndSurface) {
    struct Case {
        float pressure, width, factor;
        bool antialiased;
        float radius;
    } cases[] = {
        {0.5f, 4.0f, 1.0f, true, 1.7f},     {0.5f, 4.0f, 1.0f, false, 2.7f},   {1.0f, 10.0f, 1.0f, true, 6.0f},
        {0.0f, 0.0f, 1.0f, true, 0.5f},     {0.5f, 4.0f, 0.55f, true, 0.935f}, {0.5f, 20.0f, 2.0f, true, 13.0f},
        {-5.0f, 4.0f, 1.0f, true, 0.0f},    {NAN, 4.0f, 1.0f, true, 0.0f},     {2.0f, 10.0f, 1.0f, true, 11.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(kp::ink::DiscRadius(c.pressure, c.width, c.factor, c.antialiased), c.radius, 1e-5f)
            << c.pressure << " " << c.width << " " << c.factor << " " << c.antialiased;
}

TEST(TwoCircleOutline, JoinsTheDiscsOrKeepsTheLargerOne) {
    struct Case {
        float x1, y1, r1, x2, y2, r2;
        QRectF bounds;
    } cases[] = {
        {0, 0, 2, 10, 0, 1, QRectF(-2, -2, 13, 4)},    // two discs: from the first's back to the second's front
        {0, 0, 2, 0, 0, 3, QRectF(-3, -3, 6, 6)},      // same centre: the larger circle
        {0, 0, 5, 1, 0, 1, QRectF(-5, -5, 10, 10)},    // the first holds the second
        {0, 0, 1, 0, 20, 1, QRectF(-1, -1, 2, 22)},    // vertical
        {0, 0, 1, 10, 0, 3, QRectF(-1, -3, 14, 6)},    // the second disc larger
        {0, 0, 1, 1, 0, 5, QRectF(-4, -5, 10, 10)},    // the second holds the first
    };
    for (const Case& c : cases) {
        QPainterPath path;
        kp::ink::AddTwoCircleOutline(c.x1, c.y1, c.r1, c.x2, c.y2, c.r2, path);
        const QRectF b = path.boundingRect();
        EXPECT_NEAR(b.left(), c.bounds.left(), 0.05);
        EXPECT_NEAR(b.right(), c.bounds.right(), 0.05);
        EXPECT_NEAR(b.top(), c.bounds.top(), 0.05);
        EXPECT_NEAR(b.bottom(), c.bounds.bottom(), 0.05);
        // The bounds alone could not tell a joined shape from two loose circles. With radii 2 and
        // 1 at a distance of 10, the midpoint (5, 0) is in neither disc, so only the body between
        // them can hold it.
        EXPECT_TRUE(path.contains(QPointF(c.x1, c.y1)));
        EXPECT_TRUE(path.contains(QPointF((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2)));
    }
    QPainterPath none;
    // Input that describes no shape, with no positive radius or with a centre that is not a
    // number, must add no element at all.
    kp::ink::AddTwoCircleOutline(0, 0, 0, 0, 0, -1, none);
    kp::ink::AddTwoCircleOutline(NAN, 0, 3, 0, 0, 3, none);
    EXPECT_TRUE(none.isEmpty());
}

// Start and end fall on the same spot, which leaves no length to run a curve along. The end point
// is stored as (31, 41) instead of (30, 40), about 1.4 away from the start.
TEST_F(PenStroke, ATapGetsASecondPointOneRightOneDownAndIsShown) {
    kp::ComPtr<RecordingPainter> painter = RecordingPainter::create();
    item()->put_DefaultCreatingPainter(painter.get());
    IKpCreator* c = static_cast<IKpCreator*>(stroke.get());
    c->CreateStart(30, 40, 0, 0.2f, 1);
    c->CreateEnd(30, 40, 5, 0.8f, 1);
    ASSERT_EQ(stroke->m_points.size(), 2u);
    EXPECT_FLOAT_EQ(stroke->m_points[1].x, 31.0f);
    EXPECT_FLOAT_EQ(stroke->m_points[1].y, 41.0f);
    EXPECT_FLOAT_EQ(stroke->m_points[0].pressure, 0.8f);  // the first takes the last one's pressure
    EXPECT_EQ(stroke->m_committedPoints.size(), 0u);      // working lists emptied at the end
    EXPECT_FALSE(stroke->m_drawing);
    ASSERT_GE(stroke->m_smoothPoints.size(), 2u);
    EXPECT_EQ(painter->shown.size(), 1);                  // length <= 5: shown at the end
    EXPECT_GT(inkedPixels(paint(item())), 10);
}

TEST_F(PenStroke, SamplesFollowTheCurveAndKeepPressures) {
    std::vector<PenPoint> pts = wave(60);
    // Pressure climbs evenly from 0 to 1, so the pressure of a sample tells which part of the
    // stroke it came from.
    for (size_t i = 0; i < pts.size(); ++i) pts[i].pressure = float(i) / float(pts.size() - 1);
    drawWith(stroke.get(), pts);
    const auto& s = stroke->m_smoothPoints;
    ASSERT_GT(s.size(), pts.size() / 2);
    // Samples advance along the stroke, none doubled at a junction, and
    // carry the rising pressure with them.
    for (size_t i = 1; i < s.size(); ++i) {
        EXPECT_GE(s[i].x, s[i - 1].x - 0.5f) << i;
        EXPECT_GT(kp::ink::Distance(s[i], s[i - 1]), 1e-6f) << i;
    }
    EXPECT_LT(s.front().pressure, 0.2f);
    EXPECT_GT(s.back().pressure, 0.8f);
    EXPECT_NEAR(s.front().x, 20.0f, 1.0f);
    EXPECT_NEAR(s.back().x, pts.back().x, 1.0f);
}

// While the pen is down, the stroke itself paints just its newest, still changing piece; finished
// pieces go into the picture through the painter, which counts them in localPaints. After pen-up
// the stroke paints itself whole, which is why the last image must hold more than twice the ink of
// the one taken before CreateEnd.
TEST_F(PenStroke, WhileDrawnOnlyTheTentativePieceIsPaintedAndCommitsReachThePicture) {
    kp::ComPtr<RecordingPainter> painter = RecordingPainter::create();
    item()->put_DefaultCreatingPainter(painter.get());
    std::vector<PenPoint> pts = wave(40);
    IKpCreator* c = static_cast<IKpCreator*>(stroke.get());
    c->CreateStart(pts[0].x, pts[0].y, 0, 0.5f, 1);
    for (size_t i = 1; i < pts.size(); ++i) c->CreateDrag(pts[i].x, pts[i].y, uint32_t(10 * i), 0.5f, 1);
    EXPECT_TRUE(stroke->m_drawing);
    EXPECT_GT(painter->localPaints, 2);                    // ~117 units of travel, split every 20
    EXPECT_EQ(painter->shown.size(), int(pts.size()) - 1);  // one area per added point
    // The tentative piece starts at the input point where the split was made.
    EXPECT_LT(stroke->m_pieceSamples.front().x, pts.back().x - 5);
    const QImage drawing = paint(item());
    c->CreateEnd(pts.back().x + 3, pts.back().y, 500, 0.5f, 1);
    EXPECT_GT(inkedPixels(paint(item())), inkedPixels(drawing) * 2);
}

TEST_F(PenStroke, RadiusShowsInThePaintedWidthOnBothSurfaces) {
    stroke->SetWidth(20.0f);
    drawWith(stroke.get(), {{20, 50.5f, 0.5f}, {100, 50.5f, 0.5f}, {180, 50.5f, 0.5f}});
    // r = 6.5 anti-aliased, 7.5 on a surface without anti-aliasing.
    const QImage smooth = paint(item(), true), hard = paint(item(), false);
    // The line at y = 50.5 runs through the middle of pixel row 50, so its edges fall on whole
    // numbers. Radius 6.5 reaches down to y = 57: row 56 is fully covered and row 57 is not.
    // Radius 7.5 reaches 58, which fills row 57 and leaves row 59 empty.
    EXPECT_EQ(qAlpha(smooth.pixel(100, 56)), 255);
    EXPECT_LT(qAlpha(smooth.pixel(100, 58)), 10);
    EXPECT_LT(qAlpha(smooth.pixel(100, 57)), 200);
    EXPECT_EQ(qAlpha(hard.pixel(100, 57)), 255);
    EXPECT_EQ(qAlpha(hard.pixel(100, 59)), 0);
}

TEST_F(PenStroke, InkIsOpaqueWhateverTheTransparencyAndFillOnlyPensPaintNoInk) {
    stroke->SetWidth(10.0f);
    stroke->SetDrawColor(0xFF0000FFu);
    stroke->SetDrawColorTransparency(128);
    drawWith(stroke.get(), wave(40));
    const QImage image = paint(item());
    bool opaqueBlue = false;
    for (int x = 0; x < image.width() && !opaqueBlue; ++x)
        for (int y = 0; y < image.height() && !opaqueBlue; ++y)
            opaqueBlue = image.pixel(x, y) == 0xFF0000FFu;
    EXPECT_TRUE(opaqueBlue);

    stroke->m_penType = 1;  // neither solid nor texture: only the fill areas
    EXPECT_EQ(inkedPixels(paint(item())), 0);
    stroke->m_visible = VARIANT_FALSE;
    QImage image2(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image2);
    // Only the return value counts here: an invisible stroke answers S_FALSE, and the image, which
    // was never filled, is not read.
    EXPECT_EQ(item()->PerformItemPaint(&p, 0, 0, 10, 10), S_FALSE);
}

// Width 0 still leaves discs of radius (0 + 1) / 2 = 0.5, so there is ink to find. The pressures
// are below 0, above 1, not a number and huge; none of them may get into the coordinates or the
// bounds, where a NaN or an infinity would spoil whatever is computed from them.
TEST_F(PenStroke, WidthZeroAndWildPressuresStillPaintAFiniteChain) {
    stroke->SetWidth(0.0f);
    drawWith(stroke.get(), {{10, 10, -3.0f}, {40, 20, 7.0f}, {70, 10, NAN}, {90, 30, 1e30f}});
    const QImage image = paint(item());
    EXPECT_GT(inkedPixels(image), 0);
    QRectF box;
    stroke->GetBoundRect(&box);
    EXPECT_TRUE(std::isfinite(box.width()));
    for (const KpInkPoint& s : stroke->m_smoothPoints) EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
}

TEST_F(PenStroke, XmlKeepsFactorPressuresAndSmoothedPoints) {
    std::vector<PenPoint> pts = wave(30);
    for (size_t i = 0; i < pts.size(); ++i) pts[i].pressure = 0.25f + 0.02f * float(i);
    drawWith(stroke.get(), pts);
    stroke->m_factor = 1.5f;
    const QString xml = toXml();
    EXPECT_TRUE(xml.contains(QStringLiteral("Factor=\"1.5\""))) << xml.toStdString();
    // The first value is written whole and the others as differences with two decimals: 0.27,
    // 0.27, 0.29 become 0.27, 0.00, 0.02. The list starts with 0.27 and not 0.25 because the first
    // point has taken over the pressure of the second.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Pressure Value=\"0.27,0.00,0.02,"))) << xml.left(400).toStdString();
    kp::ComPtr<CKpBrushStroke> back = fromXml(xml);
    EXPECT_FLOAT_EQ(back->m_factor, 1.5f);
    ASSERT_EQ(back->m_points.size(), stroke->m_points.size());
    pts[0].pressure = pts[1].pressure;  // the first point takes the second one's pressure
    for (size_t i = 0; i < pts.size(); ++i) EXPECT_NEAR(back->m_points[i].pressure, pts[i].pressure, 0.01f) << i;
    ASSERT_EQ(back->m_smoothPoints.size(), stroke->m_smoothPoints.size());
    for (size_t i = 0; i < back->m_smoothPoints.size(); ++i) {
        // Adding up rounded differences adds up their errors too, at most 0.05 for each: the
        // sample at index 9 may be off by ten of them, 0.5. Pressures are kept to 0.01 and so get
        // 0.005 per step.
        const float tolerance = 0.05f * float(i + 1) + 0.01f;  // each stored difference rounded to 0.1
        EXPECT_NEAR(back->m_smoothPoints[i].x, stroke->m_smoothPoints[i].x, tolerance) << i;
        EXPECT_NEAR(back->m_smoothPoints[i].pressure, stroke->m_smoothPoints[i].pressure, 0.005f * (i + 1)) << i;
    }
    // Never refitted: the working lists stay empty and the outline is the polyline.
    EXPECT_FALSE(back->m_drawing);
    EXPECT_TRUE(back->m_committedPoints.empty());
    // A polyline has one element per point, here a start and 29 line ends. A fitted curve would
    // have more, since QPainterPath stores each cubic as three elements.
    EXPECT_EQ(back->m_outlinePath->elementCount(), int(pts.size()));
    EXPECT_GT(inkedPixels(paint(static_cast<IKpPrimitiveItem*>(back.get()))), 100);
}

// A factor that is missing, negative or not a number reads as 0.55, while a newly made stroke has
// 1. Coordinates after the first pair are differences, so 10,10,20,0 stands for the two points
// (10, 10) and (30, 10).
TEST_F(PenStroke, DocumentStrokesWithoutFactorOrSmoothPointsReadDefaults) {
    struct Case {
        const char* xml;
        float factor;
        size_t smooth;
    } cases[] = {
        {"<KpBrushStroke><XY Value=\"10,10,20,0,\"/><SmoothPoints><XY Value=\"10,10,10,0,10,0,\"/></SmoothPoints>"
         "</KpBrushStroke>", 0.55f, 3},
        {"<KpBrushStroke Factor=\"1\"><XY Value=\"10,10,20,0,\"/></KpBrushStroke>", 1.0f, 0},
        {"<KpBrushStroke Factor=\"-2\"><XY Value=\"10,10,20,0,\"/></KpBrushStroke>", 0.55f, 0},
        {"<KpBrushStroke Factor=\"nan\"><XY Value=\"10,10,20,0,\"/><Pressure Value=\"0.3,x,\"/></KpBrushStroke>",
         0.55f, 0},
    };
    for (const Case& c : cases) {
        kp::ComPtr<CKpBrushStroke> s = fromXml(QString::fromLatin1(c.xml));
        EXPECT_FLOAT_EQ(s->m_factor, c.factor) << c.xml;
        EXPECT_EQ(s->m_smoothPoints.size(), c.smooth) << c.xml;
        EXPECT_EQ(s->m_points.size(), 2u);
        // Loading does not compute samples from the points, and the ink is painted from the
        // samples, so a stroke stored without them shows nothing.
        if (c.smooth == 0) {
            EXPECT_EQ(inkedPixels(paint(static_cast<IKpPrimitiveItem*>(s.get()))), 0) << c.xml;
        }
    }
    // A pressure list that breaks off keeps what it read.
    kp::ComPtr<CKpBrushStroke> s = fromXml(QString::fromLatin1(cases[3].xml));
    EXPECT_FLOAT_EQ(s->m_points[0].pressure, 0.3f);
    EXPECT_FLOAT_EQ(s->m_points[1].pressure, 0.5f);
}

// The factor takes effect at painting time: the same stroke is painted twice and only m_factor
// changes in between. The radius falls from 6.5 to 3.575. On a long straight line the area shrinks
// about as much as the radius, to 0.55, which lies between the bounds 0.4 and 0.7.
TEST_F(PenStroke, FactorScalesTheDiscs) {
    stroke->SetWidth(20.0f);
    drawWith(stroke.get(), {{20, 50.5f, 0.5f}, {100, 50.5f, 0.5f}, {180, 50.5f, 0.5f}});
    const int full = inkedPixels(paint(item()));
    stroke->m_factor = 0.55f;
    const int small = inkedPixels(paint(item()));
    EXPECT_LT(small, full * 0.7);
    EXPECT_GT(small, full * 0.4);
}

TEST(Highlighter, NamesDifferFromTheSmoothStrokeAndXmlHasTheSameShape) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpFluorescentStroke> h = CKpFluorescentStroke::create();
    kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
    QString hType, sType, hName, sName;
    static_cast<IKpPrimitiveItem*>(h.get())->get_Type(&hType);
    static_cast<IKpPrimitiveItem*>(s.get())->get_Type(&sType);
    static_cast<IKpPrimitiveItem*>(h.get())->get_Name(&hName);
    static_cast<IKpPrimitiveItem*>(s.get())->get_Name(&sName);
    EXPECT_EQ(hType, QStringLiteral("KpFluorescentStroke"));
    EXPECT_EQ(hName, QStringLiteral("Highlight Pen"));
    EXPECT_NE(hName, sName);
    const QList<QPointF> pts = inktest::line(QPointF(10, 10), QPointF(80, 30), 20);
    inktest::draw(h.get(), pts, false);
    inktest::draw(s.get(), pts, false);
    // The ids are made equal by hand so that, once the type name is swapped, a remaining
    // difference in the text would be one of format.
    h->m_netId = s->m_netId = 7;
    QString hx, sx;
    static_cast<IKpStorage*>(h.get())->ToString(saveBaseInformation, &hx);
    static_cast<IKpStorage*>(s.get())->ToString(saveBaseInformation, &sx);
    hx.replace(QStringLiteral("KpFluorescentStroke"), QStringLiteral("KpSmoothStroke"));
    EXPECT_EQ(hx, sx);
}

TEST(Highlighter, PropertyBrushCarriesAlphaOnlyIntoTheHighlighter) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpFluorescentStroke> h = CKpFluorescentStroke::create();
    kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
    const QBrush brush(QColor(255, 255, 0, 100));
    EXPECT_EQ(static_cast<IKpClickToChangeProperty*>(h.get())
                  ->ApplyProperty(QStringLiteral("Stroke"), QStringLiteral("BrushTypeSolidColor"), {}, &brush),
              S_OK);
    static_cast<IKpClickToChangeProperty*>(s.get())
        ->ApplyProperty(QStringLiteral("Stroke"), QStringLiteral("BrushTypeSolidColor"), {}, &brush);
    LONG ht = 0, st = 0;
    h->get_DrawTransparency(&ht);
    s->get_DrawTransparency(&st);
    // The value works as an opacity: the highlighter takes over the brush's alpha of 100, while
    // the smooth stroke stays solid at 255.
    EXPECT_EQ(ht, 100);
    EXPECT_EQ(st, 255);
    // The translucent highlighter paints translucent ink.
    h->SetWidth(12.0f);
    inktest::draw(h.get(), inktest::line(QPointF(10, 20), QPointF(90, 20), 20), false);
    QImage image(100, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    static_cast<IKpPrimitiveItem*>(h.get())->PerformItemPaint(&p, 0, 0, 100, 40);
    p.end();
    const QRgb c = image.pixel(50, 20);
    EXPECT_EQ(qRed(c), 255);
    // Yellow has no blue of its own, so what is left is the white behind it: 255 * (1 - 100 / 255)
    // = 155.
    EXPECT_GT(qBlue(c), 80);   // white shows through
    EXPECT_LT(qBlue(c), 200);  // but yellow is over it
}

// Painted without anti-aliasing, which gives the larger discs, and with a pressure and a factor
// above 1, so bounds that reckon only with ordinary values would be too small. Width 60, pressure
// 1 and factor 1.6 already make a radius of 33.5 * 1.6 = 53.6 before that extra, which still fits
// into 320 x 240 around these points.
TEST_F(PenStroke, TheBoundsHoldEveryPaintedPixel) {
    struct Case {
        float width, factor, pressure;
    } cases[] = {{4, 1, 0.5f}, {60, 1, 1.0f}, {60, 1.6f, 1.0f}, {30, 1, 3.0f}};
    for (const Case& c : cases) {
        kp::ComPtr<CKpBrushStroke> s = CKpBrushStroke::create();
        s->SetWidth(c.width);
        s->m_factor = c.factor;
        drawWith(s.get(), {{100, 100, c.pressure}, {150, 120, c.pressure}, {200, 100, c.pressure}});
        const QImage image = paint(static_cast<IKpPrimitiveItem*>(s.get()), false, QSize(320, 240));
        QRectF box;
        s->GetBoundRect(&box);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    ASSERT_TRUE(box.contains(QPointF(x + 0.5, y + 0.5))) << c.width << " " << c.factor << " " << x << "," << y;
    }
}
