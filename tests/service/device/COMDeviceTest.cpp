// The serial transport on a pseudo-terminal: packet cutting of the direct and
// the HL reading styles, heartbeat skipping, writes, hang-ups and bad input;
// and the small routines every board family uses.
#include "DeviceTestSupport.h"

#include "service/device/COM.h"
#include "service/device/COMDevice.h"

#include <QDeadlineTimer>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <random>

using namespace devtest;

namespace {

class COMDeviceTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_TRUE(pty.ok());
        ASSERT_EQ(dev.OpenCom(pty.path(), 115200, 8, '1', 'N'), 1);
    }
    void TearDown() override {
        dev.CloseCom();
        DeviceFixture::TearDown();
    }
    // Waits (bounded) until `count` bytes written on the board side wait at
    // the port, read by nobody (the count of the terminal's input queue).
    bool queued(int count) {
        const int fd = ::open(pty.path(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return false;
        int waiting = 0;
        for (QDeadlineTimer end(10000); !end.hasExpired(); ::usleep(500))
            if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting >= count) break;
        ::close(fd);
        return waiting >= count;
    }
    // Writes the bytes to the board side and waits until the port buffered them.
    void arrive(const Bytes& b) {
        pty.write(b);
        dev.WaitForBytes(int(b.size()) + (dev.EndPos() - dev.StartPos()), 2000);
    }
    Pty pty;
    COMDevice dev;
};

struct PackCase {
    const char* name;
    Bytes input;
    int result;
    Bytes delivered;
    int unreadAfter;
};

} // namespace

TEST_F(COMDeviceTest, GetOnePack1CutsWholeFramesAndKeepsPartialOnes) {
    const PackCase cases[] = {
        {"whole frame", {0x7E, 0x04, 0x01, 0x02, 0x03, 0xCE}, 6, {0x7E, 0x04, 0x01, 0x02, 0x03, 0xCE}, 0},
        {"length 18 is no frame",
         concat({{0x7E, 0x12}, Bytes(17, 0x11), {0xCE}}), -1, {}, 0},
        {"partial frame kept", {0x7E, 0x03, 0x01, 0x02}, -1, {}, 4},
        {"noise and a false start skipped",
         {0x00, 0x11, 0x7E, 0x05, 0x7E, 0x04, 0x01, 0x02, 0x03, 0xCE}, 6, {0x7E, 0x04, 0x01, 0x02, 0x03, 0xCE}, 0},
        {"frame followed by more", {0x7E, 0x01, 0xCE, 0x7E, 0x01}, 3, {0x7E, 0x01, 0xCE}, 2},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.name);
        dev.OpenCom(pty.path(), 115200, 8, '1', 'N'); // fresh positions
        arrive(c.input);
        uint8_t out[COMDevice::kMaxFrame + 1] = {};
        int remaining = -7;
        const int r = dev.GetOnePack1(out, &remaining);
        EXPECT_EQ(r, c.result);
        if (r > 0) {
            EXPECT_EQ(Bytes(out, out + r), c.delivered);
            EXPECT_EQ(remaining, c.unreadAfter);
        }
        EXPECT_EQ(dev.EndPos() - dev.StartPos(), c.unreadAfter);
    }
}

TEST_F(COMDeviceTest, GetOnePackHandsOnEveryFrameInOrderWhenTheReaderIsBehind) {
    // 40 frames of 12 bytes wait at the port at once (480 bytes, far more
    // than 50 behind the first): every one is delivered, in order; the speed
    // flag says the reader is behind until it has caught up.
    std::vector<Bytes> frames;
    Bytes all;
    for (int i = 0; i < 40; ++i) {
        frames.push_back(penFrame(0x11, 1000 + i, 2000, 21000));
        all = concat({all, frames.back()});
    }
    pty.write(all);
    ASSERT_TRUE(queued(int(all.size()))) << "the frames did not all arrive at the port";
    uint8_t out[COMDevice::kMaxFrame + 1];
    std::vector<int> speeds;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        int speed = -1;
        int r = -1;
        for (int tries = 0; tries < 200 && r < 0; ++tries) {
            r = dev.GetOnePack(out, &speed);
            if (r < 0)
                dev.WaitReadable(10);
        }
        ASSERT_EQ(r, int(frames[i].size()));
        EXPECT_EQ(Bytes(out, out + r), frames[i]);
        speeds.push_back(speed);
    }
    EXPECT_EQ(speeds.front(), 3);
    EXPECT_EQ(speeds.back(), 0);
    int speed = -1;
    EXPECT_EQ(dev.GetOnePack(out, &speed), -1);
}

TEST_F(COMDeviceTest, APacketCameAfterTheLastLookThatMissedItAndBeforeTheReadThatFoundIt) {
    uint8_t out[COMDevice::kMaxFrame + 1];
    auto take = [&](const Bytes& f) {
        int r = -1;
        for (int tries = 0; tries < 200 && r < 0; ++tries)
            if ((r = dev.GetOnePack(out, nullptr)) < 0)
                dev.WaitReadable(10);
        ASSERT_EQ(r, int(f.size()));
        EXPECT_EQ(Bytes(out, out + r), f);
    };
    const Bytes a = penFrame(0x11, 1, 2, 21000), b = penFrame(0x11, 3, 4, 21000), c = penFrame(0x11, 5, 6, 21000),
                d = penFrame(0x11, 7, 8, 21000);
    pty.write(a);
    take(a);
    const int32_t aLatest = dev.FrameLatest();
    // 30 ms in which nothing comes, then b: b came after them.
    EXPECT_EQ(dev.GetOnePack(out, nullptr), -1);
    EXPECT_EQ(dev.WaitReadable(30), 0);
    pty.write(b);
    take(b);
    EXPECT_NE(dev.FrameEarliest(), COMDevice::kUnknownTime);
    EXPECT_GE(dev.FrameEarliest() - aLatest, 30);
    EXPECT_GE(dev.FrameLatest(), dev.FrameEarliest());
    // c and d come together: nothing tells a pause between them.
    const int32_t bLatest = dev.FrameLatest();
    pty.write(concat({c, d}));
    ASSERT_TRUE(queued(int(c.size() + d.size())));
    take(c);
    EXPECT_GE(dev.FrameEarliest(), bLatest);
    const int32_t cLatest = dev.FrameLatest();
    take(d);
    EXPECT_LE(dev.FrameEarliest() - cLatest, 0);
}

TEST_F(COMDeviceTest, AReaderThatWaitsWhenNoPackMayBeThereNeverWaitsPastAFrame) {
    uint8_t out[COMDevice::kMaxFrame + 1];
    int speed = 0;
    // Takes every frame that MayHavePack promises, without waiting.
    auto takeAll = [&] {
        std::vector<Bytes> got;
        while (dev.MayHavePack()) {
            const int r = dev.GetOnePack(out, &speed);
            if (r < 0)
                break;
            got.emplace_back(out, out + r);
        }
        return got;
    };
    EXPECT_TRUE(dev.MayHavePack()); // nothing read yet

    // More frames wait at the port than the buffer holds: all of them come
    // before the reader would wait.
    std::vector<Bytes> frames;
    Bytes all;
    for (int i = 0; i < 260; ++i) {
        frames.push_back(penFrame(0x11, 1000 + i, 2000, 21000));
        all = concat({all, frames.back()});
    }
    ASSERT_GT(all.size(), size_t(COMDevice::kBufferSize));
    pty.write(all);
    ASSERT_TRUE(queued(int(all.size())));
    EXPECT_EQ(takeAll(), frames);
    EXPECT_FALSE(dev.MayHavePack());

    // A frame that comes later is found by the wait, not missed.
    const Bytes c = penFrame(0x11, 5, 6, 21000);
    pty.write(c);
    ASSERT_GT(dev.WaitReadable(10000), 0);
    EXPECT_EQ(takeAll(), std::vector<Bytes>{c});
    // A wait that runs out leaves nothing to read.
    EXPECT_EQ(dev.WaitReadable(20), 0);
    EXPECT_FALSE(dev.MayHavePack());

    // A frame in two parts: the first part is kept, the rest completes it.
    const Bytes d = penFrame(0x11, 7, 8, 21000);
    pty.write(Bytes(d.begin(), d.begin() + 5));
    ASSERT_GT(dev.WaitReadable(10000), 0);
    EXPECT_TRUE(takeAll().empty());
    EXPECT_FALSE(dev.MayHavePack());
    pty.write(Bytes(d.begin() + 5, d.end()));
    ASSERT_GT(dev.WaitReadable(10000), 0);
    EXPECT_EQ(takeAll(), std::vector<Bytes>{d});

    // The board hangs up: the wait ends and the next read finds the port lost.
    pty.hangUp();
    EXPECT_NE(dev.WaitReadable(10000), 0);
    EXPECT_TRUE(takeAll().empty());
    EXPECT_TRUE(dev.PortLost());
}

TEST_F(COMDeviceTest, GetDataSkipsNoiseAndHeartbeatsBeforeTheAnswer) {
    const Bytes answer{0x7E, 0x09, 0x00, 0xFA, 0xFF, 0x03, 0x03, 0x01, 0x25, 0x0C, 0xCE};
    pty.write(concat({{0x33, 0x44}, {0x7E, 0x04, 0x00, 0x01, 0x52, 0xCE}, answer}));
    uint8_t out[11];
    ASSERT_EQ(dev.GetData(out, 11, 1), 11);
    EXPECT_EQ(Bytes(out, out + 11), answer);
    // Nothing more comes: a time-out after the given seconds (virtual time).
    const int32_t before = clock.nowMs();
    EXPECT_EQ(dev.GetData(out, 11, 1), -1);
    EXPECT_GE(clock.nowMs() - before, 1000);
    EXPECT_EQ(dev.GetData(out, 11, 0), -1);
}

TEST_F(COMDeviceTest, ReadComDropsALeadingHeartbeatOnlyWhenItReadTheBytesItself) {
    const Bytes hb{0x7E, 0x04, 0x05, 0x06, 0x52, 0xCE};
    Bytes body(15);
    for (int i = 0; i < 15; ++i)
        body[size_t(i)] = uint8_t(0x20 + i);
    pty.write(concat({hb, body}));
    // Everything arrives at the port, not buffered by the reader yet.
    ASSERT_TRUE(queued(int(hb.size() + body.size())));
    uint8_t out[21];
    // The first read takes 15 bytes and drops the heartbeat among them, which
    // leaves too few; the next read completes the body.
    EXPECT_EQ(dev.ReadCom(out, 15), -1);
    ASSERT_EQ(dev.ReadCom(out, 15), 15);
    EXPECT_EQ(Bytes(out, out + 15), body);

    // Already buffered: the heartbeat is delivered as data.
    arrive(concat({hb, body}));
    ASSERT_EQ(dev.ReadCom(out, 15), 15);
    EXPECT_EQ(Bytes(out, out + 6), hb);
    EXPECT_EQ(dev.ReadCom(out, 15), -1); // only 6 bytes are left
    EXPECT_EQ(dev.ReadCom(out, 6), 6);
}

TEST_F(COMDeviceTest, WritesGoOutByteForByteAndRefuseBadArguments) {
    const uint8_t cmd[] = {0x7E, 0x04, 0x00, 0x7A, 0x52, 0xCE};
    EXPECT_EQ(dev.WriteCom(cmd, 6), 1);
    EXPECT_EQ(pty.read(6, 2000), Bytes(cmd, cmd + 6));
    EXPECT_EQ(dev.WriteHLCom(cmd, 6), 1);
    EXPECT_EQ(pty.read(6, 2000), Bytes(cmd, cmd + 6));
    EXPECT_EQ(dev.WriteCom(cmd, 0), 0);
    EXPECT_EQ(dev.WriteCom(nullptr, 3), 0);
    dev.CloseCom();
    EXPECT_EQ(dev.WriteCom(cmd, 6), 0);
    uint8_t out[6];
    EXPECT_EQ(dev.ReadCom(out, 6), -1);
    EXPECT_EQ(dev.GetOnePack(out, nullptr), -1);
}

TEST_F(COMDeviceTest, AMissingPortFailsToOpenWithALogLine) {
    COMDevice other;
    EXPECT_EQ(other.OpenCom("/dev/kp-no-such-port", 115200, 8, '1', 'N'), -1);
    EXPECT_EQ(other.OpenHLCom("/dev/kp-no-such-port", 57600, 8, '1', 'N'), -1);
    EXPECT_EQ(other.OpenCom(nullptr, 115200, 8, '1', 'N'), -1);
    EXPECT_FALSE(other.IsOpen());
    const QByteArray log = deviceLog();
    EXPECT_TRUE(log.contains("[COMDevice::OpenCom()]open (/dev/kp-no-such-port) failed.")) << log.constData();
    EXPECT_TRUE(log.contains("create read file (/dev/kp-no-such-port) failed."));
}

TEST_F(COMDeviceTest, AnOpenPortIsNotShared) {
    COMDevice second;
    EXPECT_EQ(second.OpenCom(pty.path(), 115200, 8, '1', 'N'), -1);
    dev.CloseCom();
    EXPECT_EQ(second.OpenCom(pty.path(), 115200, 8, '1', 'N'), 1);
}

TEST_F(COMDeviceTest, TheTerminalHangingUpMidFrameEndsReadingCleanly) {
    pty.write({0x7E, 0x0A, 0x00, 0xFA, 0x11, 0x01}); // a frame cut short
    dev.WaitForBytes(6, 2000);
    pty.hangUp();
    uint8_t out[COMDevice::kMaxFrame + 1];
    int speed = 0;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dev.GetOnePack(out, &speed), -1);
    EXPECT_TRUE(dev.PortLost());
    EXPECT_EQ(dev.GetData(out, 11, 3), -1);
    EXPECT_EQ(dev.GetIRData(out, 5, 100), 5); // what had arrived is still delivered
    EXPECT_EQ(dev.GetIRData(out, 5, 100), -1);
    EXPECT_TRUE(deviceLog().contains("hung up"));
}

TEST_F(COMDeviceTest, RandomNoiseNeverYieldsAMalformedFrame) {
    std::mt19937 gen(1234);
    Bytes stream;
    std::vector<Bytes> planted;
    for (int i = 0; i < 400; ++i) {
        for (int k = int(gen() % 40); k > 0; --k)
            stream.push_back(uint8_t(gen()));
        if (i % 4 == 0) {
            planted.push_back(penFrame(0x11, int(gen() % 30000), int(gen() % 30000), 7000));
            stream.insert(stream.end(), planted.back().begin(), planted.back().end());
        }
    }
    std::atomic<bool> written{false};
    std::thread writer([&] {
        for (size_t off = 0; off < stream.size(); off += 256) {
            pty.write(Bytes(stream.begin() + long(off), stream.begin() + long(std::min(stream.size(), off + 256))));
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        written = true;
    });
    int delivered = 0;
    int idle = 0;
    uint8_t out[COMDevice::kMaxFrame + 8];
    std::memset(out, 0xAB, sizeof out);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until && idle < 200) {
        int remaining = 0;
        const int r = dev.GetOnePack1(out, &remaining);
        ASSERT_LE(dev.EndPos(), COMDevice::kBufferSize);
        ASSERT_LE(dev.StartPos(), dev.EndPos());
        if (r < 0) {
            idle = written ? idle + 1 : 0;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        idle = 0;
        ++delivered;
        ASSERT_GE(r, 3);
        ASSERT_LE(r, COMDevice::kMaxFrame);
        EXPECT_EQ(out[0], 0x7E);
        EXPECT_EQ(out[1], r - 2);
        EXPECT_EQ(out[r - 1], 0xCE);
        EXPECT_EQ(out[COMDevice::kMaxFrame], 0xAB); // nothing written past a frame
    }
    writer.join();
    // Most planted frames survive the noise (noise can swallow one that
    // follows a false start).
    EXPECT_GE(delivered, int(planted.size()) * 3 / 4);
}

TEST_F(COMDeviceTest, HLRecordsAreCutFromTheRing) {
    ASSERT_EQ(dev.OpenHLCom(pty.path(), 57600, 8, '1', 'N'), 1);
    uint8_t out[6];
    // A heartbeat inside a would-be pen record: the header is skipped.
    pty.write({0xF1, 0x81, 0x57, 0x61, 0x26, 0x6C, 0x24});
    int first = -1;
    for (int i = 0; i < 200 && first < 0; ++i)
        first = dev.ReadHLCom(out, 6);
    ASSERT_EQ(first, 5);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{0x57, 0x61, 0x26, 0x6C, 0x24}));
    // A plain pen record.
    pty.write({0xF1, 0x81, 0x10, 0x20, 0x30, 0x40});
    int r = -1;
    for (int i = 0; i < 200 && r < 0; ++i)
        r = dev.ReadHLCom(out, 6);
    ASSERT_EQ(r, 6);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{0xF1, 0x81, 0x10, 0x20, 0x30, 0x40}));
    // Nothing: -1 after 20 ms.
    EXPECT_EQ(dev.ReadHLCom(out, 6), -1);
    EXPECT_EQ(dev.ReadHLCom(out, 0), -1);
    EXPECT_EQ(dev.ReadHLCom(nullptr, 6), -1);
}

TEST_F(COMDeviceTest, AnHLRecordAcrossTheRingEndIsDeliveredWhole) {
    ASSERT_EQ(dev.OpenHLCom(pty.path(), 57600, 8, '1', 'N'), 1);
    pty.write(concat({Bytes(2997, 0x00), {0xF2, 0x83, 0x10, 0x01, 0x20, 0x02}}));
    uint8_t out[6];
    int r = -1;
    for (int i = 0; i < 2000 && r < 0; ++i)
        r = dev.ReadHLCom(out, 6);
    ASSERT_EQ(r, 6);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{0xF2, 0x83, 0x10, 0x01, 0x20, 0x02}));
    EXPECT_EQ(dev.StartPos(), 3);
}

TEST_F(COMDeviceTest, ABurstLongerThanTheRingKeepsTheNewestBytes) {
    ASSERT_EQ(dev.OpenHLCom(pty.path(), 57600, 8, '1', 'N'), 1);
    std::mt19937 gen(99);
    Bytes burst(9000);
    for (uint8_t& b : burst)
        b = uint8_t(gen() % 0x50); // no record headers in the noise
    pty.write(concat({burst, {0xF1, 0x83, 0x05, 0x00, 0x06, 0x00}}));
    // Let the port reader overrun the ring before anything is taken.
    for (int i = 0; i < 200 && dev.HLUnread() < COMDevice::kBufferSize; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_LE(dev.HLUnread(), COMDevice::kBufferSize);
    uint8_t out[6];
    int r = -1;
    for (int i = 0; i < 2000 && r < 0; ++i)
        r = dev.ReadHLCom(out, 6);
    ASSERT_EQ(r, 6);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{0xF1, 0x83, 0x05, 0x00, 0x06, 0x00}));
    EXPECT_EQ(dev.HLUnread(), 0);
}

TEST_F(COMDeviceTest, ClosingStopsTheHLReaderEvenAfterAHangUp) {
    ASSERT_EQ(dev.OpenHLCom(pty.path(), 57600, 8, '1', 'N'), 1);
    pty.hangUp();
    uint8_t out[6];
    for (int i = 0; i < 50 && !dev.PortLost(); ++i)
        dev.ReadHLCom(out, 6);
    EXPECT_TRUE(dev.PortLost());
    EXPECT_EQ(dev.ReadHLCom(out, 6), -1);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(dev.CloseCom(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_EQ(dev.ReadHLCom(out, 6), -1);
}

// --- device-layer utilities ---------------------------------------------------

TEST(DeviceUtilities, FormatHexBytesWritesAtMost65Bytes) {
    const uint8_t b[] = {0x00, 0x7E, 0xCE, 0xFF};
    EXPECT_EQ(FormatHexBytes(b, 4), "00 7E CE FF ");
    EXPECT_EQ(FormatHexBytes(b, 0), "");
    EXPECT_EQ(FormatHexBytes(nullptr, 4), "");
    Bytes many(100, 0xAA);
    EXPECT_EQ(FormatHexBytes(many.data(), 100).size(), 65u * 3);
}

TEST(DeviceUtilities, HotkeyOverrideByMode) {
    const HOTKEYINFO board{1, 1, 0, 12, 12, 0, 0, 100, 100, 10, {}};
    struct Case {
        int mode;
        HOTKEYINFO expected;
    } cases[] = {
        {0, {0, 1, 0, 12, 0, 0, 0, 0, 0, 0, {}}},
        {1, board},
        {2, board},
        {3, {7, 1, 0, 12, 3, 4, 5, 60, 70, 8, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        kp::device::DeviceConfig& cfg = kp::device::deviceConfig();
        cfg = {};
        cfg.hotkeyFlag = c.mode;
        cfg.hotkeyExpressKey = 7;
        cfg.hotkeyLeftKey = 3;
        cfg.hotkeyRightKey = 4;
        cfg.hotkeyLevelKey = 5;
        cfg.hotkeyHeight = 60;
        cfg.hotkeyWidth = 70;
        cfg.hotkeyInterval = 8;
        HOTKEYINFO h = board;
        ApplyHotkeySetting(&h);
        EXPECT_EQ(std::memcmp(&h, &c.expected, sizeof h), 0);
    }
    ApplyHotkeySetting(nullptr);
    kp::device::deviceConfig() = {};
}

TEST(DeviceUtilities, ScalingAndCompositeMapping) {
    EXPECT_EQ(ScaleValue(1.0f, 3.0f, 100), 33);
    EXPECT_EQ(ScaleValue(-1.0f, 3.0f, 100), -33);
    EXPECT_EQ(ScaleValue(5.0f, 0.0f, 100), 0);
    const float f = 2.5f;
    EXPECT_EQ(GetFloatValue(&f), 2.5f);
    EXPECT_EQ(GetFloatValue(nullptr), 0.0f);
    int out[2];
    MapEMToIR(0, 0, out); // the constant terms of the default rates
    EXPECT_EQ(out[0], -245);
    EXPECT_EQ(out[1], 32849);
    MapEMToIR(1000, 2000, out); // 1931.5259 + 28.136 - 245.38925; 3.991 - 5422.736 + 32849.547
    EXPECT_EQ(out[0], 1714);
    EXPECT_EQ(out[1], 27430);
}

TEST(DeviceUtilities, ElapsedTimeIsAnAbsoluteDifference) {
    FakeClock clock;
    kp::device::setDeviceClock(&clock);
    const int32_t now = clock.nowMs();
    EXPECT_EQ(GetElapsedTime(now - 75), 75);
    EXPECT_EQ(GetElapsedTime(now + 40), 40); // the clock stepped backwards
    EXPECT_EQ(GetElapsedTime(-5), 0);
    kp::device::setDeviceClock(nullptr);
}

TEST(DeviceUtilities, EveryUsbSerialNodeHasAStableComNumber) {
    struct Case {
        const char* node;
        int com;
    } cases[] = {
        {"/dev/ttyUSB0", 1}, {"/dev/ttyUSB7", 8}, {"/dev/ttyUSB39", 40}, {"/dev/ttyACM0", 41},
        {"/dev/ttyACM39", 80}, {"/dev/ttyUSB40", 0}, {"/dev/ttyUSB01", 0}, {"/dev/ttyUSB", 0},
        {"/dev/ttyUSB1x", 0}, {"/dev/ttyS0", 0}, {"/dev/pts/3", 0}, {nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node ? c.node : "(null)");
        EXPECT_EQ(COM_NumberForDeviceNode(c.node), c.com);
        if (c.com > 0) {
            char name[256];
            ASSERT_EQ(COM_GetComName(c.com, name), 0);
            EXPECT_STREQ(name, c.node);
        }
    }
    char name[256] = "x";
    EXPECT_EQ(COM_GetComName(0, name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(COM_GetComName(81, name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(COM_GetComName(-1, name), -1);
    EXPECT_EQ(COM_GetComName(3, nullptr), -1);
}
