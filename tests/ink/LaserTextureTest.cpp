// The laser trail and its pulse under a test clock, the texture stroke with
// real picture files (and missing ones), and the texture and laser modules
// driven without a presentation.
#include "ink/strokes/KpCanvasSurface.h"
#include "ink/strokes/KpDefaultCreatingPainter.h"
#include "ink/strokes/KpPenModules.h"
#include "ink/strokes/KpBrushStroke.h"
#include "ink/strokes/KpBrushStrokeVelocity.h"
#include "ink/strokes/KpCombineStroke.h"
#include "ink/strokes/KpFluorescentStroke.h"
#include "ink/strokes/KpSmoothStroke.h"
#include "interfaces/IKpPixelDelete.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Feeds a stroke one complete pen gesture along a level line: pen-down at x = 10, nine drags at x
// = 18 to 82, pen-up at x = 90, with constant pressure 0.5. Tests that read pixels back rely on
// this span, so a change of the end points or of the default y = 40 has to be matched in the
// places they probe.
template <class S>
void drawLine(S* s, float y = 40) {
    IKpCreator* c = static_cast<IKpCreator*>(s);
    c->CreateStart(10, y, 0, 0.5f, 0);
    for (int i = 1; i < 10; ++i) c->CreateDrag(10.0f + 8 * i, y, uint64_t(10 * i), 0.5f, 0);
    c->CreateEnd(90, y, 100, 0.5f, 0);
}

// Starts from -1 so that a getter which writes nothing shows up as a mismatch: the values these
// tests expect lie between 0 and 200.
int32_t transparency(CKpLaserStroke* s) {
    int32_t t = -1;
    static_cast<IKpRenderProperty*>(s)->GetDrawColorTransparency(&t);
    return t;
}

} // namespace

// The direction flag goes in and comes out by reference, so each row checks the new value and the
// flag left for the next step. The gliding mode moves by 20 and turns round when it is called at
// an end, not when it arrives there: 20 going down gives 0 with the flag still down, and the next
// call turns 0 into 20 with the flag up. The blinking mode leaves the flag as it was.
TEST(LaserPulse, StepTable) {
    struct Case {
        int32_t t;
        bool transparent, downwards;
        int32_t next;
        bool downwardsAfter;
    } cases[] = {
        {200, false, false, 180, true}, {100, false, true, 80, true},  {100, false, false, 120, false},
        {0, false, true, 20, false},    {20, false, true, 0, true},    {255, false, false, 235, true},
        {-40, false, true, -20, false}, {200, true, true, 0, true},    {0, true, true, 200, true},
        {120, true, false, 200, false},  // anything below 200 blinks on
    };
    for (const Case& c : cases) {
        bool down = c.downwards;
        EXPECT_EQ(kp::ink::NextLaserTransparency(c.t, c.transparent, down), c.next) << c.t;
        EXPECT_EQ(down, c.downwardsAfter) << c.t;
    }
}

// Drives the pulse by hand through Poll, which returns the number of ticks it carried out, so no
// real time is involved. The gliding trail needs 21 values to show its cycle: ten steps from 200
// down to 0, ten back up to 200, and one more that proves it turns round at the top.
TEST(LaserPulse, AFinishedTrailPulsesByTheClock) {
    kptest::ensureGuiApp();
    struct Case {
        bool transparentSlide;
        int intervalMs;
        std::vector<int32_t> sequence;
    } cases[] = {
        {false, 200, {180, 160, 140, 120, 100, 80, 60, 40, 20, 0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 180}},
        {true, 500, {0, 200, 0, 200}},
    };
    for (const Case& c : cases) {
        kp::ComPtr<CKpLaserStroke> trail = CKpLaserStroke::create();
        trail->SetDrawColorTransparency(200);
        // Drawn before the painter and the window handle are attached, so the repaint requests
        // counted further down come from the ticks and not from the drawing.
        drawLine(trail.get());
        kp::ComPtr<CKpDefaultCreatingPainter> painter = CKpDefaultCreatingPainter::create();
        static_cast<IKpPrimitiveItem*>(trail.get())->put_DefaultCreatingPainter(painter.get());
        kp::ink::KpImageSurface screen(QSize(100, 100));
        kp::ink::RegisterCanvasSurface(0x1A5, &screen);
        trail->m_canvasWnd = 0x1A5;

        kp::win::ManualClock clock(5'000'000'000ull);
        kp::ink::KpLaserPulse pulse;
        pulse.SetClock(&clock);
        // The direction belongs to the class and not to one pulse object, so it is set here to
        // keep a direction left by an earlier case or test from leaking in.
        kp::ink::KpLaserPulse::Downwards() = true;
        pulse.Start(static_cast<IKpPrimitiveItem*>(trail.get()), c.transparentSlide);
        EXPECT_EQ(pulse.IntervalMs(), c.intervalMs);
        clock.advanceMilliseconds(uint64_t(c.intervalMs) - 1);
        EXPECT_EQ(pulse.Poll(), 0);  // not yet due
        std::vector<int32_t> seen;
        clock.advanceMilliseconds(1);
        for (size_t i = 0; i < c.sequence.size(); ++i) {
            EXPECT_EQ(pulse.Poll(), 1);
            seen.push_back(transparency(trail.get()));
            clock.advanceMilliseconds(uint64_t(c.intervalMs));
        }
        EXPECT_EQ(seen, c.sequence);
        // Each tick asked the window to repaint the trail's rectangle.
        EXPECT_EQ(screen.Invalidated().size(), qsizetype(c.sequence.size()));
        // A long stall does not burst: at most one full pulse of ticks.
        clock.advanceMilliseconds(uint64_t(c.intervalMs) * 1000);
        EXPECT_LE(pulse.Poll(), 21);
        pulse.Stop();
        clock.advanceMilliseconds(uint64_t(c.intervalMs) * 5);
        EXPECT_EQ(pulse.Poll(), 0);
        // The registration was made with the address of a local, so it has to go before screen is
        // destroyed at the end of this iteration. The checks above are EXPECT and not ASSERT, so a
        // failed one does not return early and skip this call.
        kp::ink::UnregisterCanvasSurface(0x1A5);
    }
}

// Nothing calls Poll here: the trail can only reach 160 if the event loop does the polling. The
// manual clock stands at 400 ms, two intervals of 200, so the value goes 200, 180, 160 and stays
// there however many more events are processed.
TEST(LaserPulse, TheGuiThreadTimerDrivesTheTicks) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpLaserStroke> trail = CKpLaserStroke::create();
    trail->SetDrawColorTransparency(200);
    kp::win::ManualClock clock(0);
    kp::ink::KpLaserPulse pulse;
    pulse.SetClock(&clock);
    kp::ink::KpLaserPulse::Downwards() = true;
    pulse.Start(static_cast<IKpPrimitiveItem*>(trail.get()), false);
    clock.advanceMilliseconds(400);  // two ticks due by the clock
    QElapsedTimer waited;
    waited.start();
    // The pulse counts on the manual clock, while this limit of 3 seconds is real time and keeps a
    // dead timer from hanging the test.
    while (transparency(trail.get()) != 160 && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(transparency(trail.get()), 160);
}

TEST(LaserStroke, NameAndNoPixelEraseFacet) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpLaserStroke> trail = CKpLaserStroke::create();
    QString name, type;
    static_cast<IKpPrimitiveItem*>(trail.get())->get_Name(&name);
    static_cast<IKpPrimitiveItem*>(trail.get())->get_Type(&type);
    EXPECT_EQ(name, QStringLiteral("Laser pen"));
    EXPECT_EQ(type, QStringLiteral("KpLaserStroke"));
    EXPECT_FALSE(kp::query<IKpPixelDelete>(static_cast<IKpPrimitiveItem*>(trail.get())));
    // Translucent: drawn in whole-path mode.
    trail->SetDrawColorTransparency(200);
    drawLine(trail.get());
    LONG global = 0;
    static_cast<IKpPrimitiveItem*>(trail.get())->IsGlobalUpdate(&global);
    EXPECT_EQ(global, 1);
}

TEST(LaserModule, ASecondPenDownClearsTheFirstTrailAndThePulseFollowsStartup) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpModuleLaser> module = CKpModuleLaser::create();
    EXPECT_EQ(module->PerformDrag(0, 1, 1, 0, 0.5f), E_FAIL);
    ASSERT_EQ(module->PerformLButtonDown(0, 10, 10, 0, 0.5f), S_OK);
    for (int i = 1; i < 10; ++i) module->PerformDrag(0, 10.0f + 5 * i, 10, ULONG(10 * i), 0.5f);
    EXPECT_EQ(module->PerformLButtonUp(0, 60, 12, 100, 0.5f), S_OK);
    // This reference keeps the first trail alive past the second pen-down. Otherwise the new trail
    // could be given the freed address, and the pointer comparison below would fail by chance.
    kp::ComPtr<CKpLaserStroke> first(module->trail());
    ASSERT_TRUE(first);
    EXPECT_EQ(transparency(first.get()), 200);
    float width = 0;
    first->get_width(&width);
    EXPECT_FLOAT_EQ(width, 15.0f);
    EXPECT_EQ(module->Startup(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(module->timerRunning());
    // The trail paints through the module after pen-up.
    QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        module->PerformItemPaint(&p, 0, 0, 100, 40);
    }
    EXPECT_GT(qAlpha(image.pixel(35, 10)), 0);
    ASSERT_EQ(module->PerformLButtonDown(0, 50, 30, 200, 0.5f), S_OK);
    EXPECT_FALSE(module->timerRunning());
    EXPECT_NE(module->trail(), first.get());
    EXPECT_EQ(module->Revert(0, 50, 30, 210, 0.5f, KpVariant()), S_OK);
    EXPECT_EQ(module->trail(), nullptr);
    // Started again without a trail: a tick has nothing to pulse, and stopping ends the timer.
    EXPECT_EQ(module->Startup(VARIANT_TRUE), S_OK);
    module->Tick();
    EXPECT_EQ(module->trail(), nullptr);
    EXPECT_EQ(module->Startup(VARIANT_FALSE), S_OK);
    EXPECT_FALSE(module->timerRunning());
    IKpPrimitiveItem* none = nullptr;
    // Success does not mean that an item was made: the laser module answers S_OK and leaves the
    // pointer null, so a caller has to test the pointer as well. The texture module instead
    // returns E_FAIL for a type it does not make.
    EXPECT_EQ(module->MakeItem(QStringLiteral("KpLaserStroke"), &none), S_OK);
    EXPECT_EQ(none, nullptr);
}

namespace {

// Gives every test a fresh stroke and an 8 x 8 picture file of 4 x 4 squares: pixel (0, 0) is red,
// (4, 0) green and (4, 4) red again. BMP keeps the colours without loss, which matters because
// painted pixels are compared with the two exact values.
class TextureStroke : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureGuiApp();
        QImage checker(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) checker.setPixel(x, y, (x / 4 + y / 4) % 2 ? 0xFF00FF00u : 0xFFFF0000u);
        picture = root.path() + QStringLiteral("/checker.bmp");
        ASSERT_TRUE(checker.save(picture, "BMP"));
    }
    kptest::TempRoot root;
    QString picture;
    kp::ComPtr<CKpStrokeTexture> stroke = CKpStrokeTexture::create();
};

} // namespace

TEST_F(TextureStroke, PaintsTheTiledPictureAndAMissingFileKeepsThePenBrush) {
    stroke->SetWidth(16.0f);
    EXPECT_EQ(stroke->put_DrawTexture(picture), S_OK);
    int32_t penType = -1;
    stroke->GetPenType(&penType);
    EXPECT_EQ(penType, 2);
    EXPECT_FALSE(stroke->m_pen.brush().textureImage().isNull());
    drawLine(stroke.get());
    QImage image(100, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        static_cast<IKpPrimitiveItem*>(stroke.get())->PerformItemPaint(&p, 0, 0, 100, 80);
    }
    bool red = false, green = false;
    // The line is 16 wide around y = 40, so this row lies inside it, and 60 columns cross more
    // than seven tiles: both colours must turn up wherever the tiling begins.
    for (int x = 20; x < 80; ++x) {
        const QRgb c = image.pixel(x, 40);
        red |= c == 0xFFFF0000u;
        green |= c == 0xFF00FF00u;
    }
    EXPECT_TRUE(red && green);

    // A file that cannot be loaded is no error to the caller: its name is stored, while the pen
    // type and the brush image stay those of the last good picture.
    const QBrush before = stroke->m_pen.brush();
    EXPECT_EQ(stroke->put_DrawTexture(root.path() + QStringLiteral("/missing.bmp")), S_OK);
    stroke->GetPenType(&penType);
    EXPECT_EQ(penType, 2);
    EXPECT_EQ(stroke->m_pen.brush().textureImage(), before.textureImage());
    QString name;
    stroke->get_DrawTexture(&name);
    EXPECT_TRUE(name.endsWith(QStringLiteral("missing.bmp")));
}

TEST_F(TextureStroke, TheSameTextureStillGoesThroughTheChangeProtocol) {
    stroke->put_DrawTexture(picture);
    // Cleared by hand so that only the second, equal assignment can set it again. A shortcut for
    // unchanged values would leave it false.
    stroke->m_requiresSave = false;
    EXPECT_EQ(stroke->put_DrawTexture(picture), S_OK);
    EXPECT_TRUE(stroke->m_requiresSave);
}

TEST_F(TextureStroke, XmlKeepsTheDrawTextureAndCopyFromCarriesIt) {
    stroke->put_DrawTexture(picture);
    drawLine(stroke.get());
    QString xml;
    static_cast<IKpStorage*>(stroke.get())->ToString(saveBaseInformation, &xml);
    kp::ComPtr<CKpStrokeTexture> back = CKpStrokeTexture::create();
    static_cast<IKpStorage*>(back.get())->FromString(xml, loadBaseInformation);
    QString name;
    back->get_DrawTexture(&name);
    EXPECT_EQ(name, picture);
    EXPECT_FALSE(back->m_pen.brush().textureImage().isNull());

    kp::ComPtr<CKpStrokeTexture> copy = CKpStrokeTexture::create();
    copy->CopyFrom(static_cast<IKpRenderProperty*>(stroke.get()));
    copy->get_DrawTexture(&name);
    EXPECT_EQ(name, picture);
    int32_t penType = -1;
    copy->GetPenType(&penType);
    EXPECT_EQ(penType, 2);
    // The common copy of the other strokes leaves pen type and texture alone.
    kp::ComPtr<CKpSmoothStroke> smooth = CKpSmoothStroke::create();
    smooth->CopyFrom(static_cast<IKpRenderProperty*>(stroke.get()));
    smooth->GetPenType(&penType);
    EXPECT_EQ(penType, 0);
}

TEST(TextureModule, PenDownMakesATexturedStrokeWithTheStoredColour) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpModuleTexture> module = CKpModuleTexture::create();
    ULONG id = 0;
    module->get_ModuleID(&id);
    EXPECT_EQ(id, 25u);
    EXPECT_EQ(module->PerformDrag(0, 1, 1, 0, 0.5f), E_FAIL);
    EXPECT_EQ(module->PerformLButtonUp(0, 1, 1, 0, 0.5f), E_FAIL);
    EXPECT_EQ(module->Revert(0, 1, 1, 0, 0.5f, KpVariant()), E_FAIL);
    ASSERT_EQ(module->PerformLButtonDown(0, 10, 10, 0, 0.5f), S_OK);
    // A plain pointer, used only while the module has the stroke as its current one, which ends at
    // pen-up.
    CKpStrokeTexture* s = module->Current();
    ASSERT_NE(s, nullptr);
    QString texture;
    s->get_DrawTexture(&texture);
    EXPECT_EQ(texture, CKpModuleTexture::DefaultTexture());
    EXPECT_TRUE(texture.endsWith(QStringLiteral("/Image/Texture/TE01.bmp")));
    kp::ComPtr<IKpColor> colour;
    s->get_DrawColor(colour.put());
    unsigned char a = 0, r = 0, g = 0, b = 0;
    colour->get_Alpha(&a);
    colour->get_Red(&r);
    colour->get_Green(&g);
    colour->get_Blue(&b);
    EXPECT_EQ(a, 0xFF);
    EXPECT_EQ(r, 0x87);
    EXPECT_EQ(g, 0x01);
    EXPECT_EQ(b, 0x84);
    EXPECT_EQ(module->PerformDrag(0, 30, 10, 10, 0.5f), S_OK);
    // Without a presentation there is no slide to put it on.
    EXPECT_EQ(module->PerformLButtonUp(0, 40, 12, 20, 0.5f), E_FAIL);
    // The failed pen-up still ends the stroke, so the module is not left holding one that it could
    // not place.
    EXPECT_EQ(module->Current(), nullptr);
    IKpPrimitiveItem* item = nullptr;
    EXPECT_EQ(module->MakeItem(QStringLiteral("KpSmoothStroke"), &item), E_FAIL);
    ASSERT_EQ(module->MakeItem(QStringLiteral("KpStrokeTexture"), &item), S_OK);
    ASSERT_NE(item, nullptr);
    // MakeItem hands over a reference and item is a plain pointer, so it has to be released by
    // hand.
    item->Release();
}

// Type and name are joined so that one comparison covers both. Two kinds share the display name
// Brush, so only the type name tells them apart.
TEST(PenFamilyNames, TypeAndDisplayNameOfEveryKind) {
    kptest::ensureGuiApp();
    auto names = [](IKpPrimitiveItem* item) {
        QString type, name;
        item->get_Type(&type);
        item->get_Name(&name);
        return type + QLatin1Char('|') + name;
    };
    EXPECT_EQ(names(CKpBrushStroke::create().get()), QStringLiteral("KpBrushStroke|Brush"));
    EXPECT_EQ(names(CKpBrushStrokeVelocity::create().get()), QStringLiteral("KpBrushStrokeVelocity|Brush"));
    EXPECT_EQ(names(CKpCombineStroke::create().get()), QStringLiteral("KpCombineStroke|Bamboo pen"));
    EXPECT_EQ(names(CKpFluorescentStroke::create().get()), QStringLiteral("KpFluorescentStroke|Highlight Pen"));
    EXPECT_EQ(names(CKpLaserStroke::create().get()), QStringLiteral("KpLaserStroke|Laser pen"));
    EXPECT_EQ(names(CKpStrokeTexture::create().get()), QStringLiteral("KpStrokeTexture|Texture pen"));
}
