// The device layer with the service's real pen layer as its host: a simulated
// EM board is registered in the real connection pool, read, and removed.
#include "BoardSims.h"

#include "service/device/EMCOM.h"
#include "service/pen/Pub.h"

using namespace devtest;

namespace {
class PenLayerLinkTest : public DeviceFixture {};
} // namespace

TEST_F(PenLayerLinkTest, TheRealPenLayerTakesAndReleasesAnEMBoard) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    PubDeps deps;
    deps.sleeps = false;
    Pub pub(deps);
    kp::device::setBoardHost(&pub);
    SimulatedEMBoard board(pty, {}, &clock);
    board.start();

    ASSERT_EQ(EMCOM_Scan(2, pty.path(), CONNECT_SERIAL, 0), 0);
    const int seq = pub.GetSeq(3);
    ASSERT_GE(seq, 0);
    CONNECTINFO* slot = pub.SlotConnectInfo(seq);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->subType, 0x312);
    for (int i = 0; i < 2000 && kp::device::runState(slot) != 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(kp::device::runState(slot), 2);
    for (int i = 0; i < 20; ++i)
        board.send(penFrame(0x11, 1000 + 10 * i, 2000, 21000));
    board.send(emFrame(0x52, {}, 0x33));
    ASSERT_TRUE(board.waitReceived(SimulatedEMBoard::isHeartbeatAnswer));

    const VOS_THREADID id = VOS_THREADID(std::atomic_ref<uint64_t>(slot->hThread).load());
    kp::device::setRunState(slot, 1); // as the pool does when it closes every connection
    EXPECT_EQ(VOS_JoinThread(id, 5000), 0);
    EXPECT_EQ(pub.GetSeq(3), -1);
    EXPECT_EQ(pub.ConnectedCount(), 0);
    board.stop();
    kp::device::setBoardHost(&host);
}
