// The thread table and the small utilities of the service.
#include "platform/win/KpClock.h"
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

// A reader-style loop: runs until its stop flag is set.
void stopLoop(void* arg) {
    auto* rounds = static_cast<std::atomic<int>*>(arg);
    const VOS_THREADID self = VOS_GetCurrentThreadId();
    while (VOS_GetThreadStopFlag(self) == 0) {
        rounds->fetch_add(1);
        VOS_Sleep(1);
    }
}

class VOSTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(VOS_StopAllThreads(5000), 0); }
};

TEST_F(VOSTest, ThreadRunsUntilStoppedAndIsJoined) {
    std::atomic<int> rounds{0};
    VOS_THREADID id = 0;
    ASSERT_EQ(VOS_CreateThread(&id, stopLoop, &rounds), 0);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(VOS_GetThreadStopFlag(id), 0);
    while (rounds.load() < 3) VOS_Sleep(1);
    EXPECT_EQ(VOS_DestroyThread(id), 0);
    EXPECT_EQ(VOS_JoinThread(id, 5000), 0);
    // The ended thread released its entry.
    EXPECT_EQ(VOS_GetThreadStopFlag(id), -1);
    EXPECT_EQ(VOS_DestroyThread(id), -1);
    EXPECT_EQ(VOS_GetThreadCount(), 0);
}

TEST_F(VOSTest, ThreadFindsItsOwnEntryAtOnce) {
    // The entry is made before the thread runs, so its first poll reads 0.
    std::atomic<int> firstFlag{-5};
    VOS_THREADID id = 0;
    ASSERT_EQ(VOS_CreateThread(&id, [&] { firstFlag = VOS_GetThreadStopFlag(VOS_GetCurrentThreadId()); }), 0);
    EXPECT_EQ(VOS_JoinThread(id, 5000), 0);
    EXPECT_EQ(firstFlag.load(), 0);
}

TEST_F(VOSTest, BadArgumentsAndUnknownIdentifiers) {
    VOS_THREADID id = 77;
    EXPECT_EQ(VOS_CreateThread(nullptr, stopLoop, nullptr), -1);
    EXPECT_EQ(VOS_CreateThread(&id, nullptr, nullptr), -1);
    EXPECT_EQ(VOS_CreateThread(&id, std::function<void()>()), -1);
    EXPECT_EQ(VOS_DestroyThread(0), -1);
    EXPECT_EQ(VOS_GetThreadStopFlag(0), -1);
    EXPECT_EQ(VOS_GetThreadStopFlag(0x7ffffff0u), -1);
    EXPECT_EQ(VOS_GetCurrentThreadId(), 0u);
    VOS_THREADID zero = 0;
    VOS_ReleaseThread(&zero);
    EXPECT_EQ(zero, 0u);
}

TEST_F(VOSTest, ReleaseFreesTheEntryAndClearsTheCaller) {
    std::atomic<int> rounds{0};
    VOS_THREADID id = 0;
    ASSERT_EQ(VOS_CreateThread(&id, stopLoop, &rounds), 0);
    VOS_THREADID copy = id;
    VOS_ReleaseThread(&copy);
    EXPECT_EQ(copy, 0u);
    // The loop reads -1 now and leaves by itself.
    EXPECT_EQ(VOS_JoinThread(id, 5000), 0);
}

TEST_F(VOSTest, FullTableRefusesAndEveryThreadStillStops) {
    std::atomic<int> rounds{0};
    std::vector<VOS_THREADID> ids;
    for (int i = 0; i < VOS_MAX_THREADS; ++i) {
        VOS_THREADID id = 0;
        ASSERT_EQ(VOS_CreateThread(&id, stopLoop, &rounds), 0) << i;
        ids.push_back(id);
    }
    EXPECT_EQ(VOS_GetThreadCount(), VOS_MAX_THREADS);
    VOS_THREADID extra = 5;
    EXPECT_EQ(VOS_CreateThread(&extra, stopLoop, &rounds), -1);
    EXPECT_EQ(extra, 0u);
    EXPECT_EQ(VOS_GetThreadCount(), VOS_MAX_THREADS);
    for (VOS_THREADID id : ids) EXPECT_EQ(VOS_GetThreadStopFlag(id), 0);
    EXPECT_EQ(VOS_StopAllThreads(10000), 0);
    EXPECT_EQ(VOS_GetThreadCount(), 0);
}

TEST(VOSUtilTest, BuildDateAndDriverVersion) {
    struct Case {
        const char* text;
        int year, month, day;
    } cases[] = {
        {"Jul 24 2013", 13, 7, 24}, {"Jan  4 2024", 24, 1, 4}, {"Dec 31 2099", 99, 12, 31},
        {"Xyz 15 2020", 20, -1, 15}, // unknown month leaves the output as it was
    };
    for (const Case& c : cases) {
        int y = -1, m = -1, d = -1;
        ParseBuildDate(c.text, &y, &m, &d);
        EXPECT_EQ(y, c.year) << c.text;
        EXPECT_EQ(m, c.month) << c.text;
        EXPECT_EQ(d, c.day) << c.text;
    }
    int y = -1, m = -1, d = -1;
    ParseBuildDate("Jul", &y, &m, &d);
    EXPECT_EQ(y, -1);

    // The service's own build date (its file may be built on another day
    // than this test's): a real date, the same in the number and the texts.
    char buf[16];
    GetDriverVersion(buf, sizeof buf);
    const int version = g_nDriverVersion.load();
    y = version / 65536;
    m = (version / 256) % 256;
    d = version % 256;
    EXPECT_GE(y, 24);
    EXPECT_TRUE(m >= 1 && m <= 12) << m;
    EXPECT_TRUE(d >= 1 && d <= 31) << d;
    char expected[16];
    std::snprintf(expected, sizeof expected, "%02d.%02d.%02d", y, m, d);
    EXPECT_STREQ(buf, expected);
    EXPECT_EQ(DriverVersionText(), QString::fromLatin1(expected));
    // A short buffer is cut, never overrun.
    char tiny[4] = {'x', 'x', 'x', 'x'};
    GetDriverVersion(tiny, 3);
    EXPECT_EQ(std::strlen(tiny), 2u);
}

TEST(VOSUtilTest, TrimSpaces) {
    struct Case {
        const char* in;
        const char* out;
        int before;
    } cases[] = {
        {"  abc \r\n", "abc", 8}, {"abc", "abc", 3}, {"\t\t", "", 2}, {"", "", 0}, {" a b ", "a b", 5},
    };
    for (const Case& c : cases) {
        char buf[32];
        std::strcpy(buf, c.in);
        EXPECT_EQ(TrimSpaces(buf), c.before) << c.in;
        EXPECT_STREQ(buf, c.out);
    }
    EXPECT_EQ(TrimSpaces(nullptr), 0);
}

TEST(VOSUtilTest, TickCountFollowsTheInstalledClock) {
    kp::win::ManualClock clock(5000ull * 1000000ull);
    kp::win::ScopedClock use(clock);
    const int32_t a = VOS_GetTickCount();
    clock.advanceMilliseconds(250);
    EXPECT_EQ(VOS_GetTickCount() - a, 250);
    clock.setNanoseconds((0x80000000ull + 7) * 1000000ull);
    EXPECT_EQ(VOS_GetTickCount(), 7); // stays a non-negative 32-bit value
}

} // namespace
