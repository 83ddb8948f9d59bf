// The HID transport: report lengths by path, the 800-report ring with its
// overflow rule, the read budget, the device table bookkeeping, half-open
// devices, short writes and boards that vanish.
#include "HIDTestSupport.h"

using namespace hidtest;

namespace {

// A path that matches none of the three interfaces falls back to 32 bytes, so a bare node path,
// another interface number or upper-case letters all give the shorter report.
TEST(HidReportLength, SixtyFourBytesOnlyForTheThreeInterfaces) {
    const struct {
        const char* path;
        int length;
    } cases[] = {
        {"hid#vid_2757&pid_0100&mi_01#/dev/hidraw1", 64},
        {"hid#vid_4623&pid_0117&mi_01#/dev/hidraw1", 64},
        {"hid#vid_4623&pid_011a&mi_01#/dev/hidraw1", 64},
        {"hid#vid_1cbe&pid_0114&mi_01#/dev/hidraw1", 32},
        {"HID#VID_4623&PID_0117&MI_01#/dev/hidraw1", 32}, // case-sensitive
        {"hid#vid_4623&pid_0117&mi_00#/dev/hidraw1", 32},
        {"/dev/hidraw1", 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HID_ReportLengthOfPath(c.path), c.length) << c.path;
    // The vendor and product become four lower-case hex digits and the interface two, so 0x117
    // turns into pid_0117; the length lookup above depends on exactly this spelling.
    EXPECT_EQ(kp::hid::interfacePath(0x4623, 0x117, 1, "/dev/hidraw4"), "hid#vid_4623&pid_0117&mi_01#/dev/hidraw4");
    EXPECT_EQ(kp::hid::nodeOfPath("hid#vid_4623&pid_0117&mi_01#/dev/hidraw4"), "/dev/hidraw4");
}

class HidTransport : public HidFixture {};

// The devices are added in reverse order, so index 0 for vid_a shows that the index is the
// position in the sorted list and not the order of arrival. Unknown and null paths both give -1.
TEST_F(HidTransport, PathListIsSortedWithoutDuplicatesAndGivesTheTableIndex) {
    backend.addDevice("hid#vid_b#2");
    backend.addDevice("hid#vid_a#1");
    EXPECT_EQ(HID_FindAllDevice(), 2);
    EXPECT_EQ(HID_GetDevIndex("hid#vid_a#1"), 0);
    EXPECT_EQ(HID_GetDevIndex("hid#vid_b#2"), 1);
    EXPECT_EQ(HID_GetDevIndex("hid#vid_c#3"), -1);
    EXPECT_EQ(HID_GetDevIndex(nullptr), -1);
}

// The one board in the list has index 0, and the table entry is found under that same index. State
// 1 with the path stored means open; closing has to reset both and release the backend handles.
TEST_F(HidTransport, OpenSetsTheTableEntryAndCloseClearsIt) {
    addBoard(kPath64, 64);
    HIDDevice d;
    ASSERT_EQ(d.OpenHID(kPath64.c_str()), 64);
    EXPECT_EQ(HID_TableState(0), 1);
    EXPECT_EQ(HID_TablePath(0), kPath64);
    EXPECT_EQ(d.CloseHID(), 1);
    EXPECT_EQ(HID_TableState(0), 0);
    EXPECT_EQ(HID_TablePath(0), "");
    EXPECT_EQ(backend.openHandles(kPath64), 0);
    EXPECT_EQ(d.CloseHID(), 1); // closing twice closes nothing
    EXPECT_TRUE(logContains(("open (" + kPath64 + ") return (64)").c_str()));
}

TEST_F(HidTransport, ReadLengthsOutsideOneToSixtyFourAreRefusedAtOnce) {
    addBoard(kPath32, 32);
    HIDDevice d;
    ASSERT_EQ(d.OpenHID(kPath32.c_str()), 32);
    uint8_t buf[80];
    const int32_t t0 = hidClock.nowMs();
    EXPECT_EQ(d.ReadHID(buf, 0), -1);
    EXPECT_EQ(d.ReadHID(buf, 65), -1);
    EXPECT_EQ(d.ReadHID(nullptr, 8), -1);
    // The virtual clock moves when the code sleeps or waits, so an unchanged time shows that the
    // bad arguments were turned down before any polling.
    EXPECT_EQ(hidClock.nowMs(), t0);
    // 64 bytes from a 32-byte device: the last 32 are zero.
    backend.push(kPath32, report(32, 0xAB));
    // The 0x55 filling tells bytes that the read zeroed from bytes it never touched: 32 to 63 must
    // become 0, while byte 64 behind the request must keep 0x55.
    std::memset(buf, 0x55, sizeof buf);
    ASSERT_EQ(d.ReadHID(buf, 64), 64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(buf[i], i < 32 ? 0xAB : 0) << i;
    EXPECT_EQ(buf[64], 0x55);
    d.CloseHID();
}

TEST_F(HidTransport, AReadWithoutReportsEndsAfterItsBudget) {
    addBoard(kPath64, 64);
    HIDDevice d;
    ASSERT_EQ(d.OpenHID(kPath64.c_str()), 64);
    uint8_t buf[64];
    // A nonzero g_nBoardInfoWriterOpen lengthens the read budget from 50 to 2000 virtual
    // milliseconds. Each polled millisecond may take three real ones, so the second pass can last
    // about six seconds.
    for (int writer : {0, 1}) {
        kp::device::g_nBoardInfoWriterOpen = writer;
        const int budget = writer ? 2000 : 50;
        const int32_t t0 = hidClock.nowMs();
        EXPECT_EQ(d.ReadHID(buf, 64), -1);
        const int32_t spent = hidClock.nowMs() - t0;
        EXPECT_GE(spent, budget);
        EXPECT_LE(spent, budget + 2);
    }
    kp::device::g_nBoardInfoWriterOpen = 0;
    d.CloseHID();
}

TEST_F(HidTransport, ReportsKeepTheirOrderAcrossTheEndOfTheRing) {
    addBoard(kPath64, 64);
    HIDDevice d;
    ASSERT_EQ(d.OpenHID(kPath64.c_str()), 64);
    uint8_t buf[64];
    int next = 0;
    // Two rounds of 500 move the write position past slot 799.
    for (int round = 0; round < 2; ++round) {
        // The running number goes low byte first into bytes 1 and 2, because counts up to 999 do
        // not fit one byte. The first round ends at slot 500, the second wraps and ends at 1000 -
        // 800 = slot 200.
        for (int i = 0; i < 500; ++i) {
            Bytes r = report(64, 0);
            r[0] = 1;
            r[1] = uint8_t((round * 500 + i) & 0xFF);
            r[2] = uint8_t((round * 500 + i) >> 8);
            backend.push(kPath64, r);
        }
        ASSERT_TRUE(waitUnread(d, 500));
        for (int i = 0; i < 500; ++i, ++next) {
            ASSERT_EQ(d.ReadHID(buf, 64), 64);
            ASSERT_EQ(buf[1] | (buf[2] << 8), next);
        }
    }
    EXPECT_EQ(d.ReadHID(buf, 64), -1);
    d.CloseHID();
}

// With no reader the ring keeps every report up to its 800 slots; past them
// the oldest unread slots are overwritten and the reads hand out only what
// lies between the read and the write position.
TEST_F(HidTransport, UnreadReportsBeyondTheRingFollowTheOverflowRule) {
    // With 1000 reports, numbers 800 to 999 land in slots 0 to 199 over the oldest ones. The read
    // position is still 0 and the write position 200, so 200 reports come out, starting with
    // number 800. With exactly 800 nothing is overwritten and all are handed out.
    const struct {
        int pushed;
        int firstHanded;
        int handed;
    } cases[] = {{800, 0, 800}, {1000, 800, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pushed);
        addBoard(kPath64, 64);
        HIDDevice d;
        ASSERT_EQ(d.OpenHID(kPath64.c_str()), 64);
        for (int i = 0; i < c.pushed; ++i) {
            Bytes r = report(64, 0x11);
            r[1] = uint8_t(i & 0xFF);
            r[2] = uint8_t(i >> 8);
            backend.push(kPath64, r);
        }
        // The unread count rises to 1000 although the ring has 800 slots. Reading must wait for
        // that count, since an earlier read would move the read position and change which reports
        // survive.
        ASSERT_TRUE(waitUnread(d, c.pushed));
        uint8_t buf[64];
        for (int i = 0; i < c.handed; ++i) {
            ASSERT_EQ(d.ReadHID(buf, 64), 64);
            ASSERT_EQ(buf[1] | (buf[2] << 8), c.firstHanded + i);
            ASSERT_EQ(buf[63], 0x11); // whole, not torn
        }
        EXPECT_EQ(d.ReadHID(buf, 64), -1);
        d.CloseHID();
    }
}

TEST_F(HidTransport, AReadOfNoBytesTakesNoSlot) {
    addBoard(kPath64, 64);
    HIDDevice d;
    ASSERT_EQ(d.OpenHID(kPath64.c_str()), 64);
    // If the empty report took a slot, the first read would return it instead of the 7, or the
    // last read would find one report too many.
    backend.push(kPath64, {});
    backend.push(kPath64, report(64, 7));
    ASSERT_TRUE(waitUnread(d, 1));
    uint8_t buf[64];
    ASSERT_EQ(d.ReadHID(buf, 64), 64);
    EXPECT_EQ(buf[0], 7);
    EXPECT_EQ(d.ReadHID(buf, 64), -1);
    d.CloseHID();
}

TEST_F(HidTransport, AFailedWriteSideLeavesAHalfOpenDeviceWithoutReader) {
    addBoard(kPath64, 64);
    // Opening takes two handles, one for each direction. A limit of 1 lets the first succeed and
    // the second fail, which gives result 0 and table state -1, with one handle held until
    // CloseHID. With a limit of 0 the first fails too and the result is -1.
    backend.setOpenLimit(kPath64, 1);
    HIDDevice d;
    EXPECT_EQ(d.OpenHID(kPath64.c_str()), 0);
    EXPECT_EQ(HID_TableState(0), -1);
    backend.push(kPath64, report(64, 1));
    uint8_t buf[64];
    EXPECT_EQ(d.ReadHID(buf, 64), -1); // nothing moves reports into the ring
    EXPECT_EQ(d.WriteHID(buf, 64), -1);
    EXPECT_EQ(backend.openHandles(kPath64), 1);
    d.CloseHID();
    EXPECT_EQ(backend.openHandles(kPath64), 0);

    backend.setOpenLimit(kPath64, 0);
    EXPECT_EQ(d.OpenHID(kPath64.c_str()), -1);
    EXPECT_EQ(d.OpenHID(nullptr), -1);
}

TEST_F(HidTransport, APathNotInTheListOpensButItsReaderEndsAtOnce) {
    backend.addDevice(kPath64); // present, but the list was not refreshed
    HIDDevice d;
    // The open itself does not need the path list; the reader does, because it works through the
    // table index. With index -1 it ends, and the pushed report never reaches the ring.
    ASSERT_EQ(d.OpenHID(kPath64.c_str()), 64);
    EXPECT_EQ(d.transport().deviceIndex(), -1);
    EXPECT_TRUE(logContains("devindex is invalid(-1)"));
    backend.push(kPath64, report(64, 1));
    uint8_t buf[64];
    EXPECT_EQ(d.ReadHID(buf, 64), -1);
    d.CloseHID();
}

TEST_F(HidTransport, TwoOpensOfOnePathShareTheEntryAndEitherCloseEndsBothReaders) {
    addBoard(kPath64, 64);
    HIDDevice a, b;
    ASSERT_EQ(a.OpenHID(kPath64.c_str()), 64);
    ASSERT_EQ(b.OpenHID(kPath64.c_str()), 64);
    backend.push(kPath64, report(64, 3));
    ASSERT_TRUE(waitUnread(a, 1));
    ASSERT_TRUE(waitUnread(b, 1));
    a.CloseHID();
    EXPECT_EQ(HID_TableState(0), 0);
    // Both readers end (each logs its end).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The next push has to wait until both readers have logged their end; a reader still running
    // could store report 4 and spoil the last read. The deadline uses real time because the
    // readers are real threads.
    while (deviceLog().count("clear list devname, index[0]") < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(deviceLog().count("clear list devname, index[0]"), 2);
    backend.push(kPath64, report(64, 4));
    uint8_t buf[64];
    ASSERT_EQ(b.ReadHID(buf, 64), 64); // what was stored stays readable
    EXPECT_EQ(buf[0], 3);
    EXPECT_EQ(b.ReadHID(buf, 64), -1); // its reader has ended
    b.CloseHID();
}

TEST_F(HidTransport, ShortWritesAreReportedAndLongReportsAreCutToTheInterface) {
    addBoard(kPath32, 32);
    HIDDevice d;
    ASSERT_EQ(d.OpenHID(kPath32.c_str()), 32);
    const Bytes r64 = report(64, 9);
    // The result is the number of bytes that went out, so a cut report returns 32 and not the 64
    // asked for. A caller that compares it with its own length sees a difference.
    EXPECT_EQ(d.WriteHID(r64.data(), 64), 32);
    ASSERT_EQ(backend.written(kPath32).size(), 1u);
    EXPECT_EQ(backend.written(kPath32)[0].size(), 32u);
    EXPECT_TRUE(logContains("report of 64 bytes cut to the interface's 32"));
    backend.setWriteLimit(kPath32, 5);
    EXPECT_EQ(d.WriteHID(r64.data(), 32), 5);
    EXPECT_TRUE(logContains("write error: bytes=5"));
    EXPECT_EQ(d.WriteHID(nullptr, 32), -1);
    EXPECT_EQ(d.WriteHID(r64.data(), 0), -1);
    d.CloseHID();
}

TEST_F(HidTransport, ABoardThatVanishesMakesReadsAndWritesFail) {
    addBoard(kPath64, 64);
    HIDDevice d;
    g_nDebugLevel = 7;
    ASSERT_EQ(d.OpenHID(kPath64.c_str()), 64);
    backend.removeDevice(kPath64);
    EXPECT_TRUE(logContains("being in disconnection"));
    uint8_t buf[64] = {2};
    EXPECT_EQ(d.ReadHID(buf, 64), -1);
    // Writing to a vanished board gives 0, unlike the -1 of a device whose write side never
    // opened. CloseHID still succeeds.
    EXPECT_EQ(d.WriteHID(buf, 64), 0);
    EXPECT_EQ(d.CloseHID(), 1);
}

} // namespace
