// The overlays over the active slide: texts, panel places, bars and the clock.
#include "canvas/document/DocumentTestKit.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/paint/KpSlideOverlays.h"
#include "support/KpTestApp.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {
// The base is built before the members, so slides() can already be used to make the overlays. The
// clock and the repaint handlers capture `this`, so a fixture must stay where it was made.
struct OverlayFixture : DocumentFixture {
    KpSlideOverlays overlays{slides()};
    QDateTime now{QDate(2013, 4, 3), QTime(9, 5)};
    std::vector<QRect> invalidated;

    explicit OverlayFixture(int count = 10) {
        kptest::ensureGuiApp();
        for (int i = 0; i < count; ++i) slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
        // The clock reads `now` at each call, so a test moves time by assigning to the member.
        overlays.SetClock([this] { return now; });
        // Only slides made here get a client size and a handler; with a count of 0, slides added
        // later have neither. All handlers write to one list, so its length also shows whether
        // other slides were asked to repaint.
        for (CKpSlide* s : slides()->visible()) {
            s->cache().SetClientSize(QSize(1024, 768));
            s->cache().SetInvalidateHandler([this](const QRect& r) { invalidated.push_back(r); });
        }
    }
    // The clip is only passed on and not set on the painter, so whatever an overlay draws outside
    // it still shows in the image.
    QImage paint(const QRectF& clip) {
        QImage image(1024, 768, QImage::Format_ARGB32);
        image.fill(0xFFFFFFFFu);
        QPainter p(&image);
        overlays.PaintOverlay(&p, clip);
        return image;
    }
};
// Pixels that differ from white inside the rectangle.
int inkIn(const QImage& img, const QRect& r) {
    // Adds one for each comparison that holds. QRect's bottom and right are the last row and
    // column inside, hence <=. The rectangle must lie within the image.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += img.pixel(x, y) != 0xFFFFFFFFu;
    return n;
}
} // namespace

TEST(SlideOverlays, TextsAndColours) {
    struct Case {
        QString got, expected;
    };
    // The page index counts from 0 and the text from 1. Month, day and hour are not padded, but
    // minutes keep two digits, as in 9:05.
    const Case cases[] = {
        {KpSlideOverlays::PageNumberText(2, 10), QStringLiteral("3  /  10")},
        {KpSlideOverlays::PageNumberText(0, 1), QStringLiteral("1  /  1")},
        {KpSlideOverlays::DateTimeText({QDate(2013, 4, 3), QTime(9, 5)}), QStringLiteral("2013-4-3   9:05")},
        {KpSlideOverlays::DateTimeText({QDate(2013, 12, 31), QTime(23, 10)}), QStringLiteral("2013-12-31   23:10")},
        {KpSlideOverlays::DateTimeText({QDate(2020, 1, 1), QTime(0, 0)}), QStringLiteral("2020-1-1   0:00")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
    // Both colours carry alpha 0xC8 and depend on the page: the page number is red on white but
    // blue on a red page, and the date is black on white but magenta on black.
    EXPECT_EQ(KpSlideOverlays::PageNumberColor(0xFFFFFFFFu), 0xC8FF0000u);
    EXPECT_EQ(KpSlideOverlays::PageNumberColor(0x80FF0000u), 0xC80000FFu) << "alpha not compared";
    EXPECT_EQ(KpSlideOverlays::DateTimeColor(0xFFFFFFFFu), 0xC8000000u);
    EXPECT_EQ(KpSlideOverlays::DateTimeColor(0x00000000u), 0xC8FF00FFu);
}

TEST(SlideOverlays, PanelsAndBarsTable) {
    struct Panel {
        QRectF got, expected;
    };
    // Panels are 230 wide and end at the right edge: 1024 - 230 = 794 and 1280 - 230 = 1050. The
    // flag puts the page number 30 lower, from 30 to 60.
    const Panel panels[] = {
        {KpSlideOverlays::PageNumberPanel(1024, false), {794, 30, 230, 40}},
        {KpSlideOverlays::PageNumberPanel(1024, true), {794, 60, 230, 40}},
        {KpSlideOverlays::DateTimePanel(1280), {1050, 40, 230, 40}},
    };
    for (const Panel& p : panels) EXPECT_EQ(p.got, p.expected);
    using Bars = std::vector<QRectF>;
    // The spare width is halved: (1920 - 1440) / 2 = 240, and the right bar starts at 240 + 1440 =
    // 1680. In the next case the spare height gives two bars of 32, and equal sizes give none.
    EXPECT_EQ(KpSlideOverlays::PageBars({1920, 1080}, {1440, 1080}), (Bars{{0, 0, 240, 1080}, {1680, 0, 240, 1080}}));
    EXPECT_EQ(KpSlideOverlays::PageBars({1280, 1024}, {1280, 960}), (Bars{{0, 0, 1280, 32}, {0, 992, 1280, 32}}));
    EXPECT_TRUE(KpSlideOverlays::PageBars({1280, 1024}, {1280, 1024}).empty());
}

TEST(SlideOverlays, OnlyPanelsThatMeetTheClipArePaintedAndTheClockFollowsTheSetting) {
    OverlayFixture f;
    f.slides()->ShowSlideByIndex(2);
    f.overlays.SetShowPageNumber(true);
    // Clip away from both panels: nothing drawn, no clock.
    QImage img = f.paint(QRectF(0, 300, 500, 300));
    EXPECT_EQ(inkIn(img, QRect(0, 0, 1024, 768)), 0);
    EXPECT_FALSE(f.overlays.clockRunning());

    img = f.paint(QRectF(0, 0, 1024, 768));
    EXPECT_EQ(f.overlays.pageNumberPanel(), QRectF(794, 30, 230, 40));
    EXPECT_GT(inkIn(img, QRect(794, 30, 230, 40)), 0);
    EXPECT_EQ(inkIn(img, QRect(0, 0, 794, 768)), 0) << "text stays in its panel";
    EXPECT_FALSE(f.overlays.clockRunning()) << "ShowTime off";

    f.overlays.SetShowTime(true);
    // Rows 45 to 54 meet the date panel, which starts at 40, but not the page number's new place
    // from 60. That place must be up to date all the same.
    img = f.paint(QRectF(900, 45, 10, 10));
    EXPECT_TRUE(f.overlays.clockRunning());
    EXPECT_EQ(f.overlays.dateTimeText(), QStringLiteral("2013-4-3   9:05"));
    EXPECT_EQ(f.overlays.pageNumberPanel(), QRectF(794, 60, 230, 40));

    // A tick within the same minute asks nothing; a new minute repaints the panel only.
    f.invalidated.clear();
    // `now` has not moved since the paint, so the shown text would not change.
    f.overlays.ClockTick();
    EXPECT_TRUE(f.invalidated.empty());
    f.now = f.now.addSecs(60);
    f.overlays.ClockTick();
    // Exactly one entry: the repaint goes to one of the ten slides, and the page number panel is
    // not asked for.
    ASSERT_EQ(f.invalidated.size(), 1u);
    EXPECT_EQ(f.invalidated[0], QRect(794, 40, 230, 40));
    EXPECT_EQ(f.overlays.dateTimeText(), QStringLiteral("2013-4-3   9:06"));

    f.overlays.SetShowTime(false);
    f.paint(QRectF(0, 0, 1024, 768));
    EXPECT_FALSE(f.overlays.clockRunning());
    f.invalidated.clear();
    // One rectangle, rows 30 to 109, takes in the page number at either of its heights and the
    // date, so it also wipes a panel that has just been switched off or moved.
    f.overlays.InvalidatePanels();
    ASSERT_EQ(f.invalidated.size(), 1u);
    EXPECT_EQ(f.invalidated[0], QRect(794, 30, 230, 80));
}

TEST(SlideOverlays, ProjectedSeeThroughLecturePageGetsBlackBars) {
    OverlayFixture f(0);
    // A see-through page (with its own picture, so nothing is captured).
    f.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, QStringLiteral("given.png"), nullptr);
    CKpSlide* slide = f.slides()->activeSlide();
    ASSERT_EQ(slide->type(), QStringLiteral("Transparent"));
    // The page covers columns 128 to 895 of 1024, which leaves a bar of 128 columns on each side.
    // The pixels read below sit right on both edges.
    slide->SetShowModeRect(QRectF(128, 0, 768, 768));
    f.presentation->OnProjectChanged(1);
    ASSERT_TRUE(f.presentation->isProjecting());
    EXPECT_EQ(f.paint(QRectF(0, 300, 500, 300)).pixel(10, 10), 0xFFFFFFFFu) << "only in the lecture build";
    f.presentation->SetBuildOption(QStringLiteral("BO_Slatewell_UseSlideRangeSet"), true);
    // Bars need the build option as well as projection. They are painted at full height even
    // though the clip starts at row 300, as the black pixel in row 10 shows.
    const QImage img = f.paint(QRectF(0, 300, 500, 300));
    EXPECT_EQ(img.pixel(10, 10), 0xFF000000u);
    EXPECT_EQ(img.pixel(127, 700), 0xFF000000u);
    EXPECT_EQ(img.pixel(128, 700), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(895, 10), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(896, 10), 0xFF000000u);
    // The option stays set, so the end of projection alone must remove the bars.
    f.presentation->OnProjectChanged(0);
    EXPECT_EQ(f.paint(QRectF(0, 300, 500, 300)).pixel(10, 10), 0xFFFFFFFFu) << "not projecting";
}
