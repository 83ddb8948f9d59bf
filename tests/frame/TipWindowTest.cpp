// The pool of tip windows on the offscreen platform.
#include "frame/KpTipWindows.h"
#include "FrameTestKit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using kptest::ensureWidgetsApp;

TEST(TipWindowTest, FourTipsAtOnceAndTheFifthIsDropped) {
    ensureWidgetsApp();
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    EXPECT_FALSE(kp::frame::ShowTip(nullptr, QStringLiteral("x"), QPoint(1, 1)));
    EXPECT_FALSE(kp::frame::ShowTip(&owner, QString(), QPoint(1, 1)));
    for (int i = 0; i < kp::frame::kTipWindowCount; ++i)
        EXPECT_TRUE(kp::frame::ShowTip(&owner, QStringLiteral("Tip %1").arg(i), QPoint(10 * i, 20))) << i;
    EXPECT_FALSE(kp::frame::ShowTip(&owner, QStringLiteral("one too many"), QPoint(5, 5)));
    for (int i = 0; i < kp::frame::kTipWindowCount; ++i) {
        QLabel* w = kp::frame::tipWindow(i).window();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->text(), QStringLiteral("Tip %1").arg(i));
        EXPECT_EQ(w->pos(), QPoint(10 * i, 20));
    }
}

TEST(TipWindowTest, AWindowIsFreeAgainAfterItsDisplayTime) {
    ensureWidgetsApp();
    QWidget owner;
    owner.show();
    kp::frame::CXTMultiTipWindow tip;
    tip.ShowTipWindow(&owner, QStringLiteral("Short"), QPoint(3, 4), 30);
    EXPECT_TRUE(tip.busy());
    tip.ShowTipWindow(&owner, QStringLiteral("Longer"), QPoint(3, 4), 120); // replaces the first tip
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 80) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(tip.busy()) << "the first tip's time does not end the second";
    while (tip.busy() && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(tip.busy());
    EXPECT_FALSE(tip.window()->isVisible());
}

} // namespace
