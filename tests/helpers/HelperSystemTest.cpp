/*
 * Checks KpHelperSystem's nanosecond time, object creation from a module, and touch and colour key
 * settings of a window. The first two time tests put a ManualClock in place through ScopedClock,
 * so time stands still unless the test advances it; the third installs no clock and waits for real
 * time to pass. The window test first needs the application object from guiApp.
 */
#include "helpers/KpHelperSystem.h"

#include "platform/win/KpClock.h"
#include "tests/support/Waits.h"

#include <QApplication>
#include <QColor>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {
QApplication* guiApp() {
    if (!QCoreApplication::instance()) {
        // QApplication holds argc by reference and needs argv for its whole life, so these must
        // outlive the call.
        static int argc = 1;
        static char name[] = "test_helpers";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    // Null when the existing instance is a plain QCoreApplication; the window test then skips,
    // since a QWidget needs a QApplication.
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}
} // namespace

TEST(HelperSystem, NanosecondsFollowTheClockAndNeverRepeat) {
    kp::win::ManualClock manual(1'000'000'000ull);
    kp::win::ScopedClock use(manual);
    const uint64_t a = KpHelperSystem::GetTimeNanoseconds();
    const uint64_t b = KpHelperSystem::GetTimeNanoseconds(); // same tick
    EXPECT_GT(b, a);
    manual.advanceNanoseconds(1'000'000);
    const uint64_t c = KpHelperSystem::GetTimeNanoseconds();
    // 1'000'000'000 plus the step of 1'000'000. A lower bound, because values given out within one
    // tick may run ahead of the clock.
    EXPECT_GE(c, 1'001'000'000ull);
    EXPECT_GT(c, b);
}

TEST(HelperSystem, NanosecondsAreUniqueAcrossThreadsWithinOneTick) {
    kp::win::ManualClock frozen(5'000'000'000ull);
    kp::win::ScopedClock use(frozen);
    constexpr int threads = 8, perThread = 20000;
    std::vector<std::vector<uint64_t>> got(threads);
    std::vector<std::thread> pool;
    // Each thread fills only its own inner vector and the outer one is never resized, so no lock
    // is needed.
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&got, t] {
            got[t].reserve(perThread);
            for (int i = 0; i < perThread; ++i) got[t].push_back(KpHelperSystem::GetTimeNanoseconds());
        });
    for (auto& th : pool) th.join();
    std::vector<uint64_t> all;
    for (auto& v : got) {
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
        all.insert(all.end(), v.begin(), v.end());
    }
    // is_sorted lets equal neighbours pass; sorting all 160000 values together brings duplicates
    // side by side, within a thread or across threads.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(HelperSystem, SystemClockNanosecondsAdvance) {
    const uint64_t a = KpHelperSystem::GetTimeNanoseconds();
    kptest::holdStill(std::chrono::milliseconds(3)); // the time the clock must show as passed
    EXPECT_GE(KpHelperSystem::GetTimeNanoseconds() - a, 3'000'000ull);
}

TEST(HelperSystem, MissingModuleAnswersOneAndLeavesTheOutPointerAlone) {
    void* out = reinterpret_cast<void*>(0x1234);
    // S_FALSE is 1, which SUCCEEDED() accepts, so a caller must compare the result itself.
    EXPECT_EQ(KpHelperSystem::CreateObjectFromModule("NoSuchServer.dll", "NoSuchServer.Thing", &out), S_FALSE);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(KpHelperSystem::CreateObjectFromModule("", "X.Y", &out), S_FALSE);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1234));
}

TEST(HelperSystem, TouchAndColourKeySettingsOfAWindow) {
    if (!guiApp()) GTEST_SKIP() << "needs a widget application";
    QWidget w;
    EXPECT_EQ(KpHelperSystem::RegisterTouchWindow(&w), 1);
    EXPECT_TRUE(w.testAttribute(Qt::WA_AcceptTouchEvents));
    EXPECT_EQ(KpHelperSystem::UnregisterTouchWindow(&w), 1);
    EXPECT_FALSE(w.testAttribute(Qt::WA_AcceptTouchEvents));
    EXPECT_EQ(KpHelperSystem::RegisterTouchWindow(nullptr), 0);
    EXPECT_EQ(KpHelperSystem::UnregisterTouchWindow(nullptr), 0);

    KpHelperSystem::SetTransparentColorKey(&w, 0x00332211); // colour reference: red low
    EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));
    // 0x00332211 splits from the low byte up into red 0x11, green 0x22, blue 0x33.
    EXPECT_EQ(w.property("kpTransparentColorKey").value<QColor>(), QColor(0x11, 0x22, 0x33));
    KpHelperSystem::SetTransparentColorKey(nullptr, 0); // no window: nothing
}
