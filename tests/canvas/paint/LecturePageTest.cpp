// Lecture pages: the lecture-preparing build makes them, they follow the
// projection with their own layouts, and become "Screen" pages on the page
// rectangle.
#include "PaintTestKit.h"
#include "canvas/document/KpSlidePrepareLectures.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/paint/KpSlideRangeItem.h"
#include "interfaces/IKpPickOperation.h"
#include "interfaces/IKpTransform.h"

#include <gtest/gtest.h>

using namespace kptest;

namespace {

struct LectureFixture : DocumentFixture {
    kp::ComPtr<FakeApplication> application = FakeApplication::create();
    kp::ComPtr<UiFrame> frame = UiFrame::create();

    explicit LectureFixture(QSize screen, bool lectures = true) {
        ensureGuiApp();
        CKpSlide::SetScreenSize(screen.width(), screen.height());
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        ip()->put_Application(application.get());
        presentation->SetBuildOption(QStringLiteral("BO_Slatewell_UseSlideRangeSet"), lectures);
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
    }
    ~LectureFixture() { CKpSlide::SetScreenSize(1024, 768); }
    CKpSlidePrepareLectures* page() const { return dynamic_cast<CKpSlidePrepareLectures*>(slides()->activeSlide()); }
};

} // namespace

TEST(LecturePage, OnlyTheLectureBuildMakesLecturePages) {
    EXPECT_TRUE(LectureFixture({1024, 768}, true).page());
    EXPECT_FALSE(LectureFixture({1024, 768}, false).page());
}

TEST(LecturePage, ThePageFollowsTheProjectionBetweenItsLayouts) {
    LectureFixture f({1920, 1080});
    CKpSlidePrepareLectures* page = f.page();
    ASSERT_TRUE(page);
    page->cache().SetClientSize({1280, 700});
    EXPECT_EQ(page->SlideRectChanged(), QRectF(128, 0, 1024, 768));
    page->SetSlideRect(page->SlideRectChanged());
    auto item = f.addProbe(630, 379);  // about the page centre

    f.frame->uiState = 1;
    f.presentation->OnProjectChanged(1);
    EXPECT_EQ(page->stateMachine().mode(), 1);
    EXPECT_EQ(page->slideRect(), QRectF(240, 0, 1440, 1080));
    EXPECT_NEAR(boxOf(item.get()).center().x(), 960, 1e-3);

    f.frame->uiState = 2;
    f.presentation->OnProjectChanged(0);
    EXPECT_EQ(page->stateMachine().mode(), 0);
    EXPECT_EQ(page->slideRect(), QRectF(128, 0, 1024, 768));
    EXPECT_NEAR(boxOf(item.get()).center().x(), 640, 1e-3);

    // The page takes the slide-range display once it has a rectangle.
    page->AdaptToSlideSize();
    EXPECT_EQ(page->displayType(), DisplayBySlideRange);
}

TEST(LecturePage, AScreenPageIsLaidOnThePageRectangle) {
    LectureFixture f({2048, 1536});
    CKpSlidePrepareLectures* page = f.page();
    ASSERT_TRUE(page);
    page->cache().SetClientSize({1280, 700});
    page->SetSlideRect(QRectF(128, 0, 1024, 768));
    page->SetRates(1, 1);
    auto item = f.addProbe(1014, 763);  // 20 x 10 about the screen centre (1024, 768)
    page->ConvertToScreenSlide(QPoint(7, 9));
    EXPECT_EQ(page->type(), QStringLiteral("Screen"));
    EXPECT_EQ(page->color(), 0xFFFFFFFFu);
    EXPECT_EQ(page->cache().placement(), QRectF(128, 0, 1024, 768));
    EXPECT_EQ(page->backgroundSource(), QRectF(128, 0, 1024, 768));
    const QRectF box = boxOf(item.get());
    EXPECT_NEAR(box.center().x(), 640, 1e-3);  // the screen's centre onto the page's
    EXPECT_NEAR(box.center().y(), 384, 1e-3);
    EXPECT_NEAR(box.width(), 10, 1e-3);  // the screen's size onto the page's
    EXPECT_EQ(page->slideRect(), QRectF(128, 0, 1024, 768));
}

// A thumbnail shows a lecture page's page, an ordinary slide the screen.
TEST(LecturePage, ThumbnailsOfLecturePagesShowThePage) {
    const struct {
        bool lectures;
        QRectF slideRect;
        QRectF bounds;
        QPointF from, to;
    } cases[] = {
        {true, QRectF(128, 0, 1024, 768), QRectF(128, 0, 1024, 768), QPointF(1152, 768), QPointF(150, 112.5)},
        {true, QRectF(128, 0, 512, 384), QRectF(128, 0, 512, 384), QPointF(128, 0), QPointF(0, 0)},
        {true, QRectF(), QRectF(0, 0, 1024, 768), QPointF(1024, 768), QPointF(150, 112.5)},
        {false, QRectF(128, 0, 1024, 768), QRectF(0, 0, 1024, 768), QPointF(512, 384), QPointF(75, 56.25)},
    };
    for (const auto& c : cases) {
        LectureFixture f({1024, 768}, c.lectures);
        CKpSlide* slide = f.slides()->activeSlide();
        slide->SetSlideRect(c.slideRect);
        QRectF bounds;
        const QTransform t = slide->GetThumbnailTransform(150, &bounds);
        EXPECT_EQ(bounds, c.bounds) << c.lectures;
        EXPECT_EQ(t.map(c.from), c.to) << c.lectures;
    }
}

// The frame of a lecture page: picked only near its border, scaled by its
// corners, not moved by translations; painted over the page's background
// while the page is being prepared.
TEST(LecturePage, TheFrameMarksThePageWhileItIsPrepared) {
    LectureFixture f({1024, 768});
    CKpSlidePrepareLectures* page = f.page();
    ASSERT_TRUE(page);
    auto* frame = static_cast<CKpSlideRangeItem*>(page->cache().RangeFrame());
    ASSERT_TRUE(frame);
    frame->SetFrameRect(100, 50, 400, 300);
    static_cast<IKpRenderProperty*>(frame)->SetWidth(2);
    const struct {
        QPointF at;
        bool hit;
    } picks[] = {{{104, 200}, true}, {{106, 200}, false}, {{300, 346}, true}, {{96, 200}, false}, {{300, 200}, false}};
    for (const auto& p : picks) {
        VARIANT_BOOL hit = VARIANT_FALSE;
        static_cast<IKpPickOperation*>(frame)->HitTest(float(p.at.x()), float(p.at.y()), &hit);
        EXPECT_EQ(hit == VARIANT_TRUE, p.hit) << p.at.x() << "," << p.at.y();
    }
    static_cast<IKpTransform*>(frame)->Translate(30, 30, 1);
    EXPECT_EQ(boxOf(frame), QRectF(100, 50, 400, 300));
    static_cast<IKpTransform*>(frame)->Scale(0, 0, 2, 2, 1);
    EXPECT_EQ(boxOf(frame), QRectF(200, 100, 800, 600));

    // Painted with the page: the frame picture's border on the page's edge.
    f.ip()->put_RootWnd(0x77);
    page->SetSlideRect(QRectF(100, 50, 400, 300));
    page->put_NeedUpdateRect(VARIANT_TRUE);
    page->cache().UpdateCache(QRectF(0, 0, 1024, 768));
    const QImage* shown = page->cache().cacheImage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(qRed(shown->pixel(100, 200)), 0x5A) << "the frame on the page's left edge";
    EXPECT_EQ(shown->pixel(300, 200), qRgb(255, 255, 255));
    // While projecting the frame is not drawn.
    f.presentation->OnProjectChanged(1);
    page->cache().UpdateCache(QRectF(0, 0, 1024, 768));
    EXPECT_EQ(page->cache().cacheImage()->pixel(100, 200), qRgb(255, 255, 255));
}

// A new page is laid out in the canvas client area and laid out again when
// the page size changes, in every build; a lecture page's frame follows.
TEST(LecturePage, PagesAreLaidOutWhenMadeAndWhenThePageSizeChanges) {
    for (const bool lectures : {true, false}) {
        SCOPED_TRACE(lectures);
        LectureFixture f({1024, 768}, lectures);
        CKpSlide* slide = f.slides()->activeSlide();
        EXPECT_EQ(slide->slideRect(), QRectF(0, 0, 1024, 768));
        f.slides()->put_SlidesParameter(QStringLiteral("SlideSize"),
                                        KpVariant(QList<KpVariant>{KpVariant(QStringLiteral("800")),
                                                                   KpVariant(QStringLiteral("600"))}));
        EXPECT_EQ(slide->slideRect(), QRectF(112, 84, 800, 600));
        if (lectures) EXPECT_EQ(boxOf(slide->cache().RangeFrame()), QRectF(112, 84, 800, 600));
    }
}
