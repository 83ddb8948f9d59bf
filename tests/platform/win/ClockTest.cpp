/*
 * Checks that the tick counts are the current clock's nanoseconds cut down to milliseconds, and
 * that clock and locale overrides end with their scope. A ManualClock stands still until a test
 * advances it, so exact values can be compared. ScopedClock makes it the current one for the
 * enclosing block.
 */
#include "platform/win/KpClock.h"
#include "platform/win/KpThreadLocale.h"
#include "tests/support/Waits.h"

#include <gtest/gtest.h>
#include <thread>

using namespace kp::win;

TEST(Clock, TickCountsFollowAnInstalledClockAndTheSystemClockAfterwards) {
    ManualClock manual(5'000'000'000ull); // 5 s
    {
        ScopedClock use(manual);
        EXPECT_EQ(GetTickCount64(), 5000u);
        EXPECT_EQ(GetTickCount(), 5000u);
        // 5,000,999,999 ns still divides down to 5000 ms, and one nanosecond more makes 5001: the
        // count truncates and does not round.
        manual.advanceNanoseconds(999'999); // below one millisecond
        EXPECT_EQ(GetTickCount(), 5000u);
        manual.advanceNanoseconds(1);
        EXPECT_EQ(GetTickCount(), 5001u);
        manual.advanceMilliseconds(250);
        EXPECT_EQ(GetTickCount(), 5251u);
        EXPECT_EQ(currentClock().nanoseconds(), 5'251'000'000ull);
    }
    EXPECT_NE(&currentClock(), static_cast<const MonotonicClock*>(&manual));
    const uint64_t a = currentClock().nanoseconds();
    kptest::holdStill(std::chrono::milliseconds(2)); // the time the clock must show as passed
    EXPECT_GT(currentClock().nanoseconds(), a);
}

TEST(Clock, TickCountWrapsAt32BitsLikeTheWindowsCount) {
    // 2^32 ms plus 7 ms: the 32-bit count keeps the low bits, 7, while the 64-bit count keeps the
    // whole.
    ManualClock manual((uint64_t(1) << 32) * 1'000'000ull + 7'000'000ull);
    ScopedClock use(manual);
    EXPECT_EQ(GetTickCount(), 7u);
    EXPECT_EQ(GetTickCount64(), (uint64_t(1) << 32) + 7);
}

TEST(Clock, NestedOverridesRestoreInOrder) {
    ManualClock outer(1'000'000), inner(2'000'000);
    ScopedClock a(outer);
    {
        ScopedClock b(inner);
        EXPECT_EQ(GetTickCount(), 2u);
    }
    EXPECT_EQ(GetTickCount(), 1u);
}

TEST(ThreadLocale, IsPerThreadAndRestoredByTheScope) {
    ASSERT_TRUE(SetThreadLocale(0x0407));
    {
        ScopedSystemThreadLocale s;
        EXPECT_EQ(GetThreadLocale(), GetSystemDefaultLCID());
        LCID other = 0;
        // A new thread starts with the user default, untouched by either setting made on this
        // thread.
        std::thread([&] { other = GetThreadLocale(); }).join();
        EXPECT_EQ(other, GetUserDefaultLCID());
    }
    EXPECT_EQ(GetThreadLocale(), 0x0407u);
    EXPECT_FALSE(SetThreadLocale(0));
    EXPECT_EQ(GetThreadLocale(), 0x0407u);
}
