// Device discovery of the serial boards: which present ports count as board
// ports, the scan thread's start and stop, and a pass that finds a simulated
// EM board on a pseudo-terminal and records it as the last connection.
#include "BoardSims.h"

#include "service/device/DeviceScan.h"

using namespace devtest;
using kp::device::SerialPortEntry;

namespace {

// Feeds the discovery code made-up port lists and checks what it accepts, first through the index
// lookups alone and then through a live scan thread. The lister, scan settings, last connection
// and device configuration are process-wide, so each test sets what it needs and the teardown puts
// defaults back. In the scan test the lister leads the thread to a pseudo-terminal, the simulated
// board answers there, and the result shows up in the recording host and the last connection.
class DeviceScanTest : public DeviceFixture {
protected:
    void TearDown() override {
        // The scan stops first, so no pass runs while the state below is reset or after the base
        // class removes the host and clock.
        DeviceScan_Stop();
        DeviceScan_SetPassInterval(0);
        // The installed lambdas capture locals of the test body by reference, and those are gone
        // by now.
        kp::device::setSerialPortLister(nullptr);
        kp::device::setLastConnection({});
        kp::device::scanSettings() = kp::device::ScanSettings{};
        InitDeviceLists();
        DeviceFixture::TearDown();
    }
};

} // namespace

TEST_F(DeviceScanTest, OnlyPortsOfKnownBridgesAreListedAndAtMostEight) {
    struct Row {
        int manufacture;
        std::vector<SerialPortEntry> present;
        std::vector<int> listed;
    };
    std::vector<SerialPortEntry> many;
    for (int k = 0; k < 10; ++k)
        many.push_back({1 + k, "/dev/ttyUSB" + std::to_string(k), "cp210x"});
    // With manufacture 1 the ftdi_sio and cdc_acm ports drop out, leaving COM 1 and 3; with 10 the
    // ftdi_sio port counts, giving 2 and 4. Port number 0 or an empty path rules out even a cp210x
    // entry.
    const Row rows[] = {
        {1, {}, {}},
        {1, {{1, "/dev/ttyUSB0", "pl2303"}, {2, "/dev/ttyUSB1", "ftdi_sio"}, {41, "/dev/ttyACM0", "cdc_acm"},
             {3, "/dev/ttyUSB2", "ch341-uart"}},
         {1, 3}},
        {10, {{2, "/dev/ttyUSB1", "ftdi_sio"}, {4, "/dev/ttyUSB3", "cp210x"}}, {2, 4}},
        {1, {{0, "/dev/ttyX", "cp210x"}, {5, "", "cp210x"}}, {}},
        {1, many, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Row& r : rows) {
        kp::device::deviceConfig().manufacture = r.manufacture;
        kp::device::setSerialPortLister([&r] { return r.present; });
        EXPECT_EQ(COM_GetValidWBCom(), int(r.listed.size()));
        for (int i = 0; i < 8; ++i) {
            // Starts non-empty, so the empty string expected past the end proves that the call
            // cleared the buffer.
            char name[256] = "x";
            const int com = COM_GetValidComName(i, name);
            if (i < int(r.listed.size())) {
                EXPECT_EQ(com, r.listed[size_t(i)]);
                EXPECT_GE(std::strlen(name), 3u);
            } else {
                EXPECT_EQ(com, -1);
                EXPECT_STREQ(name, "");
            }
        }
    }
    char name[256];
    EXPECT_EQ(COM_GetValidComName(-1, name), -1);
    EXPECT_EQ(COM_GetValidComName(8, name), -1);
    // Eight ports are still listed from the last row, so index 0 is valid and only the null buffer
    // can cause the -1.
    EXPECT_EQ(COM_GetValidComName(0, nullptr), -1);
}

TEST_F(DeviceScanTest, APassFindsTheBoardAndAStopEndsTheThreadWithoutWaitingForThePause) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    SimulatedEMBoard board(pty, {}, &clock);
    board.start();
    const std::string node = pty.path();
    kp::device::setSerialPortLister([&] { return std::vector<SerialPortEntry>{{4, node, "cp210x"}}; });
    kp::device::scanSettings().scanType = 4;
    // Port and baud start at -1, so the 4 and 115200 checked later must come from the pass.
    kp::device::setLastConnection({1, 0, -1, -1});

    ASSERT_EQ(DeviceScan_Start(), 1);
    EXPECT_EQ(DeviceScan_Start(), 0); // one scan thread only
    // The pass registers the board, then records it as the last connection.
    for (int i = 0; i < 500 && (host.GetSeq(5) < 0 || kp::device::lastConnection().port != 4); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Connection numbers run one above the port here: COM 4 is pooled as 5.
    EXPECT_GE(host.GetSeq(5), 0) << "the board on COM 4 was not registered as connection 5";
    EXPECT_EQ(DeviceScan_Passes() > 0, true);

    const kp::device::LastConnection last = kp::device::lastConnection();
    EXPECT_EQ(last.boardType, 1); // kept
    EXPECT_EQ(last.connType, 0);
    EXPECT_EQ(last.port, 4);
    EXPECT_EQ(last.baud, 115200);

    // Measured in real time, since the fixture's clock jumps ahead with each sleep.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(DeviceScan_Stop(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(DeviceScan_State(), 0);
    // The host frees a slot only on BoardDisconnected, so the -1 below shows that the disconnect
    // was reported.
    Threads_Stop();
    EXPECT_EQ(host.GetSeq(5), -1);
    board.stop();
}
