// A lecture page while the presentation projects: it fills the screen in its
// show-mode rectangle and returns to its edit rectangle afterwards.
#include "PaintTestKit.h"
#include "canvas/paint/KpSlideCache.h"

#include <gtest/gtest.h>

using kptest::ProjectionFixture;

TEST(SlideRange, ShowModeRectangleWhileProjectingAndBackAfterwards) {
    struct Case {
        QSize screen;
        QRectF show;
    };
    const Case cases[] = {{{1920, 1080}, {240, 0, 1440, 1080}}, {{1280, 1024}, {0, 32, 1280, 960}}};
    for (const Case& c : cases) {
        ProjectionFixture f(c.screen);
        auto item = f.addProbe(602, 429); // 20 x 10 about the page centre (612, 434)
        f.slide->AdaptToSlideSize(); // not projecting, nothing shown: the page stays
        EXPECT_EQ(f.slide->slideRect(), QRectF(100, 50, 1024, 768));
        EXPECT_EQ(f.slide->displayType(), DisplayBySlideRange);

        f.presentation->OnProjectChanged(1);
        f.slide->AdaptToSlideSize();
        EXPECT_EQ(f.slide->showModeRect(), c.show) << c.screen.width();
        EXPECT_EQ(f.slide->slideRect(), c.show);
        const double k = c.show.width() / 1024;
        EXPECT_NEAR(f.box(item).center().x(), c.show.center().x(), 1e-3) << "the item kept its place on the page";
        EXPECT_NEAR(f.box(item).width(), 20 * k, 1e-3);

        // A second run while projecting changes nothing.
        f.slide->AdaptToSlideSize();
        EXPECT_EQ(f.slide->slideRect(), c.show);

        // Projection ends; an unchanged frame state leaves the page as it is ...
        f.presentation->OnProjectChanged(0);
        f.slide->AdaptToSlideSize();
        EXPECT_EQ(f.slide->slideRect(), c.show) << "ui state unchanged, refit clear";
        // ... the frame's next change brings it back with its items.
        f.presentation->OnProjectChanged(1);
        f.slide->AdaptToSlideSize();
        f.presentation->OnProjectChanged(0);
        f.frame->uiState = 5;
        f.slide->AdaptToSlideSize();
        EXPECT_TRUE(f.slide->showModeRect().isEmpty());
        EXPECT_EQ(f.slide->slideRect(), QRectF(100, 50, 1024, 768));
        EXPECT_NEAR(f.box(item).x(), 602, 1e-3);
        EXPECT_NEAR(f.box(item).y(), 429, 1e-3);
        EXPECT_NEAR(f.box(item).width(), 20, 1e-3);
    }
}

TEST(SlideRange, WithoutAFrameOrAPageNothingMoves) {
    ProjectionFixture f({1920, 1080});
    f.application->mainFrame = kp::ComPtr<IKpMainFrame>();
    f.presentation->OnProjectChanged(1);
    f.slide->AdaptToSlideSize();
    EXPECT_TRUE(f.slide->showModeRect().isEmpty());
    EXPECT_EQ(f.slide->slideRect(), QRectF(100, 50, 1024, 768));
}

TEST(SlideRange, ItemsFollowTheSlideListRateOfChangeAboutTheScreenCentre) {
    ProjectionFixture f({1024, 768});
    kp::xml::Result result;
    kp::xml::Document doc = kp::xml::Document::fromXml(
        QStringLiteral("<DataManager SlideRateOfChange=\"3\"><Slides>"
                       "<Slide ActiveSlideRateOfChange=\"2\"/></Slides></DataManager>"),
        &result);
    ASSERT_TRUE(result);
    ASSERT_EQ(f.slides()->LoadFromXml(doc, doc.documentElement(), loadBaseInformation), S_OK);
    // The read slide joins the list after the fixture's own.
    CKpSlide* slide = f.slides()->ShowSlideByIndex(int(f.slides()->visible().size()) - 1);
    ASSERT_NE(slide, nullptr);
    ASSERT_NE(slide, f.slide);
    auto item = f.addProbe(0, 0);
    item->Initialization(612, 434, 20, 10); // 100, 50 off the screen centre (512, 384)
    slide->AdaptToSlideSize();
    // Scaled by 1/2 and then by 3 about the centre: 1.5 in all.
    const QRectF b = f.box(item);
    EXPECT_NEAR(b.x(), 512 + 150, 1e-3);
    EXPECT_NEAR(b.y(), 384 + 75, 1e-3);
    EXPECT_NEAR(b.width(), 30, 1e-3);
    EXPECT_NEAR(f.box(item).width(), 30, 1e-3) << "asked twice";
    // Now in step: a second run leaves the item alone.
    slide->AdaptToSlideSize();
    EXPECT_NEAR(f.box(item).width(), 30, 1e-3);
}
