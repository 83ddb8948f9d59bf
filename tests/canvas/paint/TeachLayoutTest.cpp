// Prepare and teach layouts of a lecture page: the page fitted to the screen
// while projecting, and back to its place in the window afterwards.
#include "PaintTestKit.h"
#include "canvas/paint/KpPrepareTeachState.h"

#include <gtest/gtest.h>

using kptest::ProjectionFixture;

TEST(TeachLayout, TeachRectangleAndTheWayBack) {
    ProjectionFixture f({1920, 1080});
    f.slide->SetSlideRect(QRectF(128, 0, 1024, 768)); // the prepare layout in a 1280 x 700 window
    auto item = f.addProbe(630, 379);                  // 20 x 10 about the page centre (640, 384)
    f.slide->SetOffsets(3, 4);
    CKpSlideStateMachine machine;

    f.presentation->OnProjectChanged(1);
    machine.UpdateUiState(*f.slide); // first frame state seen: the layout follows projection
    EXPECT_EQ(machine.mode(), 1);
    EXPECT_EQ(machine.state().teachRect, QRectF(240, 0, 1440, 1080));
    EXPECT_EQ(machine.state().prepareRect, QRectF(128, 0, 1024, 768));
    EXPECT_EQ(f.slide->slideRect(), QRectF(240, 0, 1440, 1080));
    EXPECT_EQ(f.slide->showModeRect(), QRectF(240, 0, 1440, 1080));
    EXPECT_NEAR(f.box(item).center().x(), 960, 1e-3);
    EXPECT_NEAR(f.box(item).center().y(), 540, 1e-3);
    machine.UpdateUiState(*f.slide); // same frame state: nothing happens
    EXPECT_EQ(machine.mode(), 1);

    f.presentation->OnProjectChanged(0);
    f.frame->uiState = 2;
    machine.UpdateUiState(*f.slide);
    EXPECT_EQ(machine.mode(), 0);
    EXPECT_EQ(f.slide->slideRect(), QRectF(128, 0, 1024, 768));
    EXPECT_TRUE(f.slide->showModeRect().isEmpty());
    EXPECT_TRUE(machine.state().teachRect.isEmpty()) << "leaving clears the teach rectangle";
    EXPECT_NEAR(f.box(item).x(), 630, 1e-3);
    EXPECT_NEAR(f.box(item).width(), 20, 1e-3);
    EXPECT_EQ(f.slide->xOffset(), 3) << "the view saved on entering teach is restored";
    EXPECT_EQ(f.slide->yOffset(), 4);

    // The next projection fits the page anew (a 1280 x 1024 screen now).
    CKpSlide::SetScreenSize(1280, 1024);
    machine.SwitchState(*f.slide, 1);
    EXPECT_EQ(machine.state().teachRect, QRectF(0, 32, 1280, 960));
}

TEST(TeachLayout, SeeThroughPagesAreNotScaledAndEmptyPagesStay) {
    ProjectionFixture f({1920, 1080});
    f.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, QStringLiteral("given.png"), nullptr);
    CKpSlide* slide = f.slides()->activeSlide();
    slide->SetSlideRect(QRectF(128, 0, 1024, 768));
    auto item = f.addProbe(630, 379);
    CKpSlideStateMachine machine;
    machine.SwitchState(*slide, 1);
    EXPECT_EQ(slide->slideRect(), QRectF(240, 0, 1440, 1080));
    EXPECT_EQ(f.box(item), QRectF(630, 379, 20, 10)) << "items keep their screen places";

    // A page of zero size (rates 0) leaves the layouts as they are.
    CKpSlideStateMachine other;
    f.slide->SetRates(0, 0);
    other.SwitchState(*f.slide, 1);
    EXPECT_TRUE(other.state().teachRect.isEmpty());
    EXPECT_EQ(f.slide->slideRect(), QRectF(100, 50, 1024, 768));
}
