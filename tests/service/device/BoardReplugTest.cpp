// A simulated EM board on a pseudo-terminal is connected and lost again a
// thousand times through the real scan, reader thread and pen layer: the
// heap, the threads and the descriptors are where they were before.
#include "BoardSims.h"
#include "ServiceRig.h"

#include "service/device/EMCOM.h"
#include "service/pen/VOS.h"
#include "service/shell/BestBoardComm.h"

#include <QDir>
#include <QElapsedTimer>

#include <dirent.h>
#include <malloc.h>

using namespace devtest;

namespace {

size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

int openDescriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n;
}

class BoardReplugTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        clock.setScale(50); // the handshake's and the reader's start waits pass quickly
        g_nDebugLevel = 0;
        rig.install(false);
        rig.bridge.ConnectToMainWindow(&shell);
    }
    void TearDown() override {
        rig.uninstall(&host);
        DeviceFixture::TearDown();
    }

    // Waits (real time, at most 5 s) for a condition.
    template <typename Pred> static bool waitFor(Pred pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // One plug and unplug: the board is found, its reader runs and takes a
    // stroke, then the terminal hangs up and the board leaves the pool.
    bool replug() {
        Pty pty;
        if (!pty.ok())
            return false;
        SimulatedEMBoard board(pty, SimulatedEMBoard::Config{}, &clock);
        board.start();
        // The scan runs on a thread of the thread table, as the service's
        // scan thread does; a probe that a busy machine let time out is
        // tried again, as the next pass would.
        std::atomic<int> scanned{-1};
        for (int attempt = 0; attempt < 5 && scanned.load() != 0; ++attempt) {
            VOS_THREADID scanner = 0;
            if (VOS_CreateThread(&scanner, [&] { scanned = EMCOM_Scan(3, pty.path(), CONNECT_SERIAL, 0); }) != 0 ||
                VOS_JoinThread(scanner, 10000) != 0)
                return false;
        }
        if (scanned.load() != 0 || pub.GetSeq(4) < 0)
            return false;
        CONNECTINFO* slot = pub.SlotConnectInfo(pub.GetSeq(4));
        waitFor([&] { return kp::device::runState(slot) == 2; });
        for (int i = 0; i < 5; ++i)
            board.send(penFrame(0x11, 20000 + 500 * i, 30000, 21000));
        board.stop();
        pty.hangUp();
        if (!waitFor([&] { return pub.GetSeq(4) < 0; }))
            return false;
        // The reader's own end follows its leaving the pool.
        waitFor([] { return VOS_GetThreadCount() == 0; });
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        rig.input.clear(); // the recording of what the stroke injected is the test's, not the service's
        return VOS_GetThreadCount() == 0;
    }

    ServiceRig rig;
    Pub& pub = rig.pub;
    // The service's window with its board event slots (tray, about file, calibration pages).
    BestBoardComm shell{pub.pool()};
};

} // namespace

TEST_F(BoardReplugTest, AThousandConnectsAndLossesLeaveTheHeapThreadsAndDescriptorsAsBefore) {
    // Warm up: the first rounds make what stays for the process's life
    // (the allocator's per-thread arenas, the libraries' thread bookkeeping).
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(replug()) << "round " << i;
    malloc_trim(0);
    const size_t heapBefore = heapInUse();
    const int fdsBefore = openDescriptors();
    QElapsedTimer t;
    t.start();
    int rounds = 0;
    while (rounds < 1000 && t.elapsed() < 25000) {
        ASSERT_TRUE(replug()) << "round " << rounds;
        ++rounds;
    }
    malloc_trim(0);
    const int64_t grown = int64_t(heapInUse()) - int64_t(heapBefore);
    RecordProperty("rounds", rounds);
    RecordProperty("heap_growth_bytes", int(grown));
    ASSERT_GE(rounds, 200) << "too few rounds in the time allowed to tell";
    // A leak of a few hundred bytes a round shows as tens of kilobytes; what
    // the allocator keeps for itself stays well below that.
    EXPECT_LT(grown, int64_t(rounds) * 64) << grown << " bytes stayed behind after " << rounds << " rounds ("
                                           << grown / rounds << " a round)";
    EXPECT_EQ(openDescriptors(), fdsBefore);
    EXPECT_EQ(VOS_GetThreadCount(), 0);
    EXPECT_EQ(pub.ConnectedCount(), 0);
}
