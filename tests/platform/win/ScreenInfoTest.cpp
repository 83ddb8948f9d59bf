// The work area a window is placed in: the nearest screen's, without its
// panels when the screen reports them.
#include "platform/win/KpScreenInfo.h"

#include <gtest/gtest.h>

TEST(ScreenInfo, TheWorkAreaIsTheNearestScreens) {
    const kp::win::FixedScreenInfo screens({{QRect(0, 0, 1920, 1080), true, QRect(0, 32, 1920, 1048)},
                                            {QRect(1920, 0, 1280, 1024), false, QRect()}});
    const struct {
        QPoint point;
        QRect area;
    } cases[] = {
        {{100, 100}, QRect(0, 32, 1920, 1048)},    // on the first screen: without its panel
        {{1919, 1079}, QRect(0, 32, 1920, 1048)},  // its last pixel
        {{2000, 500}, QRect(1920, 0, 1280, 1024)}, // the second reports no panels: all of it
        {{-300, 200}, QRect(0, 32, 1920, 1048)},   // left of everything: the nearest
        {{2500, 1070}, QRect(1920, 0, 1280, 1024)}, // below the second screen, beside the first
        {{3400, -50}, QRect(1920, 0, 1280, 1024)},
    };
    for (const auto& c : cases) EXPECT_EQ(screens.workAreaNearest(c.point), c.area) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(kp::win::FixedScreenInfo().workAreaNearest(QPoint(5, 5)), QRect()) << "no screens";
}
