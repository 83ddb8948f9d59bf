// The desktop's windows over a fixed table: the window at a point is the
// topmost visible one, the windows above one come nearest first and are
// found by the program's window or the frame around it, and a desktop that
// cannot be asked answers nothing.
#include "platform/win/KpDesktopWindows.h"

#include <gtest/gtest.h>

namespace {

kp::win::DesktopWindow window(uint64_t id, QRect rect, bool visible = true, uint64_t frame = 0) {
    kp::win::DesktopWindow w;
    w.id = id;
    w.frame = frame ? frame : id;
    w.rect = rect;
    w.visible = visible;
    return w;
}

std::vector<uint64_t> ids(const std::vector<kp::win::DesktopWindow>& list) {
    std::vector<uint64_t> out;
    for (const auto& w : list) out.push_back(w.id);
    return out;
}

} // namespace

TEST(DesktopWindows, AFixedDesktopAnswersByItsStacking) {
    kp::win::KpFakeDesktopWindows desktop;
    // Bottom to top: a large window, a hidden one over it, a framed one, a small one on top.
    desktop.windows = {window(1, QRect(0, 0, 800, 600)), window(2, QRect(100, 100, 200, 200), false),
                       window(3, QRect(150, 150, 300, 300), true, 30), window(4, QRect(400, 400, 50, 50))};
    const struct { QPoint point; uint64_t found; } points[] = {
        {QPoint(10, 10), 1}, {QPoint(120, 120), 1}, {QPoint(200, 200), 3}, {QPoint(420, 420), 4},
        {QPoint(449, 449), 4}, {QPoint(300, 449), 3}, {QPoint(450, 450), 1}, {QPoint(900, 900), 0}};
    for (const auto& p : points) {
        const auto at = desktop.windowAt(p.point);
        EXPECT_EQ(at ? at->id : 0, p.found) << p.point.x() << "," << p.point.y();
    }
    EXPECT_EQ(ids(desktop.windowsAbove(1)), (std::vector<uint64_t>{2, 3, 4}));
    EXPECT_EQ(ids(desktop.windowsAbove(30)), (std::vector<uint64_t>{4})) << "found by its frame";
    EXPECT_TRUE(desktop.windowsAbove(4).empty());
    EXPECT_TRUE(desktop.windowsAbove(99).empty());
    EXPECT_TRUE(desktop.windowsAbove(0).empty());
    ASSERT_TRUE(desktop.find(30));
    EXPECT_EQ(desktop.find(30)->id, 3u);

    desktop.setAvailable(false);
    EXPECT_FALSE(desktop.windowAt(QPoint(10, 10)));
    EXPECT_TRUE(desktop.windowsAbove(1).empty());
    EXPECT_EQ(desktop.focusProcess(), -1);
}

// Without a display to ask (no application, or another platform) the layer says "unknown".
TEST(DesktopWindows, WithoutAnXDisplayEveryAnswerIsUnknown) {
    kp::win::KpDesktopWindows& desktop = kp::win::desktopWindows();
    EXPECT_FALSE(desktop.available());
    EXPECT_TRUE(desktop.stacking().empty());
    EXPECT_FALSE(desktop.windowAt(QPoint(1, 1)));
    EXPECT_EQ(desktop.focusProcess(), -1);
    // An installed layer stands in for it, and goes again.
    kp::win::KpFakeDesktopWindows fake;
    kp::win::setDesktopWindows(&fake);
    EXPECT_TRUE(kp::win::desktopWindows().available());
    kp::win::setDesktopWindows(nullptr);
    EXPECT_FALSE(kp::win::desktopWindows().available());
}
