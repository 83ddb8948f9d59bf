// The speed stroke: the width-factor step table, the spreading of factors
// over samples, strokes at steady speeds into their tapers, the 2-unit
// point filter, its own creating painter and its XML.
#include "ink/strokes/KpBrushStrokeVelocity.h"
#include "ink/strokes/KpCanvasSurface.h"
#include "tests/support/KpTestApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A straight stroke along x with `step` units and 10 time units between points.
void drawSteady(CKpBrushStrokeVelocity* s, int n, float step, bool repaint = false) {
    IKpCreator* c = static_cast<IKpCreator*>(s);
    for (int i = 0; i < n; ++i) {
        const float x = 10.0f + step * float(i);
        if (i == 0) c->CreateStart(x, 50, 0, 0.9f, repaint);
        else if (i + 1 == n) c->CreateEnd(x, 50, uint64_t(10 * i), 0.9f, repaint);
        else c->CreateDrag(x, 50, uint64_t(10 * i), 0.9f, repaint);
    }
}

} // namespace

TEST(SpeedWidth, FactorStepTable) {
    struct Case {
        float w, v;
        bool taper;
        float next;
    } cases[] = {
        {0.5f, 0.2f, false, 0.5f},    // at the reference speed nothing changes
        {0.5f, 0.3f, false, 0.4f},    // faster: thinner by the excess
        {0.5f, 1.0f, false, 0.26f},   // at most 0.24 per computation
        {0.1f, 1.0f, false, 0.0f},    // never below 0
        {0.5f, 0.1f, false, 0.6f},    // slower: thicker
        {0.5f, 0.0f, false, 0.7f},
        {0.9f, 0.0f, false, 1.0f},    // never above 1
        {0.5f, 0.2f, true, 0.5f},     // the taper at the reference speed keeps the width
        {0.5f, 0.25f, true, 0.0f},    // 0.5 - 10 x 0.05
        {0.8f, 0.22f, true, 0.6f},    // 0.8 - 10 x 0.02
        {0.8f, 0.15f, true, 0.3f},    // slower than the reference tapers as well
        {1.0f, 1.0f, true, 0.0f},     // at most 10 x 0.24
    };
    for (const Case& c : cases)
        EXPECT_NEAR(kp::ink::NextWidthFactor(c.w, c.v, 0.2f, 0.24f, c.taper), c.next, 1e-5f)
            << c.w << " " << c.v << " " << c.taper;
}

TEST(SpeedWidth, NormalisedSpeedAndSpreading) {
    EXPECT_FLOAT_EQ(kp::ink::NormalisedSpeed(0, 100.0f, 3.7f), 0.5f);
    EXPECT_NEAR(kp::ink::NormalisedSpeed(10, 7.4f, 3.7f), 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(kp::ink::NormalisedSpeed(10, 1000.0f, 3.7f), 1.0f);
    EXPECT_FLOAT_EQ(kp::ink::NormalisedSpeed(10, 0.0f, 0.0f), 0.5f);

    std::vector<KpInkPoint> samples(5);
    kp::ink::SpreadWidthFactors({0.0f, 1.0f}, samples);
    for (int j = 0; j < 5; ++j) EXPECT_FLOAT_EQ(samples[size_t(j)].pressure, 0.25f * float(j));
    kp::ink::SpreadWidthFactors({0.2f, 0.6f, 0.4f}, samples);
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.5f, 0.4f};
    for (int j = 0; j < 5; ++j) EXPECT_FLOAT_EQ(samples[size_t(j)].pressure, expected[j]) << j;
    std::vector<KpInkPoint> two(2);
    // Ranges of one sample take the later factor; later ranges win.
    kp::ink::SpreadWidthFactors({0.1f, 0.2f, 0.3f, 0.9f}, two);
    EXPECT_FLOAT_EQ(two[0].pressure, 0.3f);
    EXPECT_FLOAT_EQ(two[1].pressure, 0.9f);
    kp::ink::SpreadWidthFactors({0.3f}, two);
    EXPECT_FLOAT_EQ(two[1].pressure, 0.9f);
}

TEST(SpeedStroke, SteadySpeedKeepsHalfWidthToTheEndAndAFasterEndTapersToNothing) {
    kptest::ensureGuiApp();
    struct Case {
        float step;  // units per 10 time units
        float lastFactor;
    } cases[] = {
        {7.4f, 0.5f},  // normalised speed 0.2
        {9.25f, 0.0f}, // normalised speed 0.25: the end loses 10 x 0.05
    };
    for (const Case& c : cases) {
        kp::ComPtr<CKpBrushStrokeVelocity> s = CKpBrushStrokeVelocity::create();
        drawSteady(s.get(), 30, c.step);
        ASSERT_GT(s->m_smoothPoints.size(), 10u);
        EXPECT_NEAR(s->m_smoothPoints.back().pressure, c.lastFactor, 1e-4f) << c.step;
        EXPECT_TRUE(s->m_widthFactors.empty());
        if (c.lastFactor == 0.5f)
            for (const KpInkPoint& p : s->m_smoothPoints) EXPECT_NEAR(p.pressure, 0.5f, 1e-4f);
    }
}

TEST(SpeedStroke, FastStrokesThinDownStepByStepAndWidthIsContinuousAcrossPieces) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpBrushStrokeVelocity> s = CKpBrushStrokeVelocity::create();
    drawSteady(s.get(), 40, 50.0f);  // normalised speed 1
    const auto& sm = s->m_smoothPoints;
    ASSERT_GT(sm.size(), 5u);
    for (size_t i = 1; i < sm.size(); ++i) EXPECT_LE(sm[i].pressure, sm[i - 1].pressure + 1e-5f) << i;
    EXPECT_FLOAT_EQ(sm.back().pressure, 0.0f);
    // The thinnest discs are ((0 + 0.1) x width + 1) x 0.5.
    EXPECT_NEAR(kp::ink::DiscRadius(sm.back().pressure, 5.0f, 1.0f, true), 0.75f, 1e-6f);
}

TEST(SpeedStroke, PointsUnderTwoUnitsApartAreDroppedButTheLastIsKept) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpBrushStrokeVelocity> s = CKpBrushStrokeVelocity::create();
    IKpCreator* c = static_cast<IKpCreator*>(s.get());
    c->CreateStart(0, 0, 0, 0.5f, 0);
    c->CreateDrag(1.9f, 0, 10, 0.3f, 0);   // dropped
    c->CreateDrag(2.0f, 0, 20, 0.3f, 0);   // kept: 2 apart
    c->CreateDrag(3.0f, 0, 30, 0.3f, 0);   // dropped
    c->CreateEnd(3.5f, 0, 40, 0.3f, 0);    // the last is always kept
    ASSERT_EQ(s->m_points.size(), 3u);
    EXPECT_FLOAT_EQ(s->m_points[1].x, 2.0f);
    EXPECT_FLOAT_EQ(s->m_points[2].x, 3.5f);
    EXPECT_FLOAT_EQ(s->m_points[0].pressure, 0.5f);  // the first keeps its own pressure
    // A tap still gets its second point.
    kp::ComPtr<CKpBrushStrokeVelocity> tap = CKpBrushStrokeVelocity::create();
    static_cast<IKpCreator*>(tap.get())->CreateStart(5, 5, 0, 0.2f, 0);
    static_cast<IKpCreator*>(tap.get())->CreateEnd(5, 5, 0, 0.7f, 0);
    ASSERT_EQ(tap->m_points.size(), 2u);
    EXPECT_FLOAT_EQ(tap->m_points[1].x, 6.0f);
    EXPECT_FLOAT_EQ(tap->m_points[0].pressure, 0.2f);
}

TEST(SpeedStroke, HoldsItsOwnPainterWhichACallerMayReplace) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpBrushStrokeVelocity> s = CKpBrushStrokeVelocity::create();
    IKpPrimitiveItem* item = static_cast<IKpPrimitiveItem*>(s.get());
    IKpCreatingPainter* own = nullptr;
    item->get_DefaultCreatingPainter(&own);
    ASSERT_NE(own, nullptr);
    // Its own painter paints it while drawn onto a registered window.
    QImage context(200, 100, QImage::Format_ARGB32_Premultiplied);
    context.fill(Qt::white);
    own->SetContextImage(reinterpret_cast<LONG*>(&context));
    kp::ink::KpImageSurface screen(QSize(200, 100));
    kp::ink::RegisterCanvasSurface(0x5E, &screen);
    s->m_canvasWnd = 0x5E;
    drawSteady(s.get(), 20, 7.4f, true);
    kp::ink::UnregisterCanvasSurface(0x5E);
    EXPECT_GT(screen.Blits(), 10);
    EXPECT_NE(context.pixel(30, 50), 0xFFFFFFFFu);  // committed pieces went into the picture
    own->Release();

    kp::ComPtr<CKpDefaultCreatingPainter> other = CKpDefaultCreatingPainter::create();
    EXPECT_EQ(item->put_DefaultCreatingPainter(other.get()), S_OK);
    IKpCreatingPainter* now = nullptr;
    item->get_DefaultCreatingPainter(&now);
    EXPECT_EQ(now, static_cast<IKpCreatingPainter*>(other.get()));
    if (now) now->Release();
    EXPECT_EQ(item->put_DefaultCreatingPainter(nullptr), S_OK);
}

TEST(SpeedStroke, XmlHoldsOnlyTheSmoothedPointsAndTheirFactors) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpBrushStrokeVelocity> s = CKpBrushStrokeVelocity::create();
    drawSteady(s.get(), 30, 20.0f);
    s->m_factor = 1.5f;
    QString xml;
    static_cast<IKpStorage*>(s.get())->ToString(saveBaseInformation, &xml);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<KpBrushStrokeVelocity")));
    EXPECT_FALSE(xml.contains(QStringLiteral("<KpBrushStrokeVelocity Factor")));
    EXPECT_FALSE(xml.contains(QStringLiteral("Factor=\"1.5\"")));
    EXPECT_EQ(xml.count(QStringLiteral("<Pressure")), 1);  // only inside SmoothPoints
    kp::ComPtr<CKpBrushStrokeVelocity> back = CKpBrushStrokeVelocity::create();
    static_cast<IKpStorage*>(back.get())->FromString(xml, loadBaseInformation);
    ASSERT_EQ(back->m_smoothPoints.size(), s->m_smoothPoints.size());
    for (size_t i = 0; i < back->m_smoothPoints.size(); ++i)
        EXPECT_NEAR(back->m_smoothPoints[i].pressure, s->m_smoothPoints[i].pressure, 0.005f * float(i + 1)) << i;
    // Without smoothed points it paints nothing.
    kp::ComPtr<CKpBrushStrokeVelocity> bare = CKpBrushStrokeVelocity::create();
    static_cast<IKpStorage*>(bare.get())
        ->FromString(QStringLiteral("<KpBrushStrokeVelocity><XY Value=\"1,1,50,0,\"/></KpBrushStrokeVelocity>"),
                     loadBaseInformation);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    static_cast<IKpPrimitiveItem*>(bare.get())->PerformItemPaint(&p, 0, 0, 100, 100);
    p.end();
    EXPECT_EQ(image, [] { QImage e(100, 100, QImage::Format_ARGB32_Premultiplied); e.fill(Qt::transparent); return e; }());
}
