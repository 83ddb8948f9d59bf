// Eight reader threads feed eight boards at once, with boards coming and
// going and the GUI thread switching modes, the way the service runs.
#include "PenTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace pentest;

namespace {

TEST(ConcurrentReaders, EightReadersAtOnceLoseNoEndOfStrokeAndLeaveNoPenDown) {
    Rig rig;
    rig.pub.settings().pressHoldRight = 0;
    for (int b = 0; b < 8; ++b)
        ASSERT_EQ(rig.connect(10 + b, b % 2 ? 1 : 0), 0);
    rig.rec.clear();

    constexpr int kStrokes = 60;
    constexpr int kPoints = 40;
    std::atomic<bool> go{false};
    std::atomic<int> sent{0};
    std::vector<std::thread> readers;
    for (int b = 0; b < 8; ++b) {
        readers.emplace_back([&, b] {
            while (!go.load())
                std::this_thread::yield();
            const int comNo = 10 + b;
            for (int s = 0; s < kStrokes; ++s) {
                for (int i = 0; i < kPoints; ++i) {
                    const int pen = 1 + (i % 3);
                    rig.pub.ProcessCursorData(comNo, pen, 1, 10000 + 200 * i + 50 * b, 20000 + 100 * s,
                                              0, 0, 0, 0);
                    sent.fetch_add(1);
                }
                rig.pub.ProcessCursorData(comNo, 1, 3, 18000, 20000, 0, 0, 0, 0);
                rig.pub.ProcessCursorData(comNo, 1, 3, 18000, 20000, 0, 0, 0, 0);
                sent.fetch_add(2);
                rig.pub.PenLeftBoard(comNo, 0, 0, 0);
            }
        });
    }
    // The GUI thread meanwhile reads the pool and moves a board through test mode.
    std::thread gui([&] {
        while (!go.load())
            std::this_thread::yield();
        for (int i = 0; i < 50; ++i) {
            rig.pub.StartTestMode(0);
            rig.pub.EndTestMode();
            char desc[64];
            rig.pub.pool().GetBoardDescription(i % 8, nullptr, nullptr, desc, nullptr);
        }
    });
    go.store(true);
    for (auto& t : readers)
        t.join();
    gui.join();

    RecordProperty("handled", std::to_string(rig.pub.handledReports()));
    RecordProperty("dropped", std::to_string(rig.pub.droppedReports()));
    EXPECT_EQ(rig.pub.handledReports() + rig.pub.droppedReports(), uint64_t(sent.load()));
    // Every report waited its turn: none was lost to another board's.
    EXPECT_EQ(rig.pub.handledReports(), uint64_t(sent.load()));
    EXPECT_GT(rig.pub.handledReports(), 0u);
    // Every stroke was ended: no pen is down, no working pen remains, and the
    // injected button was released as often as it was pressed.
    EXPECT_EQ(rig.pub.workPenID(), 0);
    EXPECT_EQ(rig.rec.count("Down"), rig.rec.count("Up"));
    for (int id = 1; id < 30; ++id)
        EXPECT_EQ(rig.pub.GetPenIndexOfMTPenID(id), 10) << "multi-touch id " << id << " was kept";
}

TEST(ConcurrentReaders, BoardsConnectAndDisconnectWhileOthersReport) {
    Rig rig;
    ASSERT_EQ(rig.connect(1, 1), 0);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        int i = 0;
        while (!stop.load()) {
            rig.pub.ProcessCursorData(1, 1, 1, 20000 + (i % 50), 20000, 0, 0, 0, 0);
            if (++i % 20 == 0)
                rig.pub.PenLeftBoard(1, 0, 0, 0);
        }
    });
    std::vector<std::thread> scanners;
    for (int t = 0; t < 3; ++t) {
        scanners.emplace_back([&, t] {
            for (int k = 0; k < 100; ++k) {
                const int comNo = 50 + t;
                CONNECTINFO c = board(comNo, 0);
                if (rig.pub.BoardConnected(c, HOTKEYINFO{}, FREQINFO{}) == 0) {
                    rig.pub.ProcessCursorData(comNo, 1, 1, 30000, 30000, 0, 0, 0, 0);
                    rig.pub.BoardDisconnected(comNo);
                }
            }
        });
    }
    for (auto& t : scanners)
        t.join();
    stop.store(true);
    reader.join();
    EXPECT_EQ(rig.pub.ConnectedCount(), 1);
    EXPECT_EQ(rig.pub.GetSeq(1), 0);
}

} // namespace

// A board's pen switching to the brush pauses its reader 20 ms; the pause is
// taken with the dispatcher's lock let go, so another board's reports pass
// while it lasts.
TEST(ConcurrentReaders, ABoardsPauseAtAModeSwitchHoldsUpNoOtherBoard) {
    Rig rig;
    std::mutex m;
    std::condition_variable cv;
    int pausedMs = 0;
    bool release = false;
    PubDeps d;
    d.injection = &rig.rec;
    d.app = &rig.rec;
    d.events = &rig.rec;
    d.keys = &rig.rec;
    d.calibrations = &rig.store;
    d.clock = &rig.clock;
    d.screens = &rig.screens;
    d.sleeps = true;
    d.pause = [&](int ms) {
        std::unique_lock<std::mutex> g(m);
        pausedMs += ms;
        cv.notify_all();
        cv.wait_for(g, std::chrono::seconds(30), [&] { return release; });
    };
    rig.pub.setDeps(d);
    rig.pub.settings().pressHoldRight = 0;
    ASSERT_EQ(rig.connect(10, BOARD_EM), 0);
    ASSERT_EQ(rig.connect(11, BOARD_EM), 0);
    rig.rec.clear();

    std::thread brush([&] { rig.report(10, 1, PEN_BRUSHDOWN, 30000, 30000, 300, 1); });
    {
        std::unique_lock<std::mutex> g(m);
        ASSERT_TRUE(cv.wait_for(g, std::chrono::seconds(30), [&] { return pausedMs > 0; }))
            << "the brush's reader never paused";
        EXPECT_EQ(pausedMs, 20);
    }
    // Board 11's stroke while board 10's reader still pauses.
    std::atomic<bool> passed{false};
    std::thread other([&] {
        rig.report(11, 1, PEN_LEFTDOWN, 20000, 20000, 300, 1);
        rig.report(11, 1, PEN_LEFTDOWN, 20100, 20000, 300, 1);
        rig.pub.PenLeftBoard(11, 0, 0, 0);
        passed = true;
        std::lock_guard<std::mutex> g(m);
        cv.notify_all();
    });
    {
        std::unique_lock<std::mutex> g(m);
        EXPECT_TRUE(cv.wait_for(g, std::chrono::seconds(30), [&] { return passed.load(); }))
            << "another board's reports waited for the paused reader";
        release = true;
        cv.notify_all();
    }
    other.join();
    brush.join();
    // Board 10's pen works the brush: board 11's stroke went to the
    // application as a second pen's, from its tips to its lift.
    EXPECT_EQ(rig.rec.count("PenSignal 11 1 1"), 2);
    EXPECT_EQ(rig.rec.count("PenSignal 11 1 3"), 1);
}
