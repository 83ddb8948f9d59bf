// The HID device library over the fake HID backend: finding a device by its
// ids and ordinal, the ring and read time-out, the closing report, failing
// devices, the debug log, and the exports of the built library.
#include "hid/Cordax.h"
#include "platform/hid/KpFakeHid.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <thread>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

const std::string kBoard = "hid#vid_4623&pid_0117&mi_01#/dev/hidraw-a";
const std::string kOther = "hid#vid_1cbe&pid_0114&mi_01#/dev/hidraw-b";

// Every test gets its own fake backend with two devices and a closed Cordax. The backend is
// declared before hid, so it is destroyed after it.
class CordaxLib : public ::testing::Test {
protected:
    void SetUp() override {
        kp::hid::setHidBackend(&backend);
        backend.addDevice(kBoard);
        backend.setAttributes(kBoard, {0x4623, 0x0117, 0x0200});
        backend.addDevice(kOther);
        backend.setAttributes(kOther, {0x1cbe, 0x0114, 0x0100});
    }
    // Close comes first because it sends the closing report and gives back its handles through the
    // backend, which must still be set at that point.
    void TearDown() override {
        hid.Close();
        kp::hid::setHidBackend(nullptr);
    }
    // Waits (bounded) until the reader has stored n reports since the open.
    bool waitStored(int n) {
        // The steady clock keeps the three-second bound right even if the system time is changed
        // meanwhile.
        const auto end = Clock::now() + std::chrono::seconds(3);
        while (Clock::now() < end) {
            if (stored() == n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    int stored() { return hid.endPos; }

    kp::hid::FakeHidBackend backend;
    Cordax hid;
};

TEST_F(CordaxLib, DevicesAreFoundByTheirThreeIdsAndAOneBasedOrdinal) {
    const struct {
        int vid, pid, pvn, index, result;
    } cases[] = {
        {0x4623, 0x0117, 0x0200, 1, 1},
        {0x4623, 0x0117, 0x0200, 2, 0}, // one matching device only
        {0x4623, 0x0117, 0x0200, 0, 0}, // index 0 never matches
        {0x4623, 0x0117, 0x0201, 1, 0}, // another version
        {0x1cbe, 0x0114, 0x0100, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hid.Open(c.vid, c.pid, c.pvn, c.index, 20), c.result) << c.index << " " << c.pvn;
        EXPECT_EQ(hid.IsOpen(), c.result);
        // Close is also called after an Open that failed, and must leave the object closed and
        // ready for the next case.
        hid.Close();
        EXPECT_EQ(hid.IsOpen(), 0);
    }
    // A second device with the same ids makes ordinal 2, refused above, a valid choice; the stored
    // name shows which of the two was taken.
    backend.addDevice("hid#vid_4623&pid_0117&mi_01#/dev/hidraw-c");
    backend.setAttributes("hid#vid_4623&pid_0117&mi_01#/dev/hidraw-c", {0x4623, 0x0117, 0x0200});
    ASSERT_EQ(hid.Open(0x4623, 0x0117, 0x0200, 2, 20), 1);
    EXPECT_STREQ(hid.sDeviceName, "hid#vid_4623&pid_0117&mi_01#/dev/hidraw-c");
}

TEST_F(CordaxLib, ReadsCheckTheirLengthAndWaitNoLongerThanTheTimeOut) {
    // Larger than the longest length tried, so the refused read of 65 bytes would stay inside the
    // buffer even if it were carried out.
    unsigned char buf[80];
    EXPECT_EQ(hid.Read(buf, 8), 0); // not open
    ASSERT_EQ(hid.Open(0x4623, 0x0117, 0x0200, 1, 20), 1);
    EXPECT_EQ(hid.Read(buf, 0), 0);
    EXPECT_EQ(hid.Read(buf, 65), 0);
    EXPECT_EQ(hid.Read(nullptr, 8), 0);
    const auto t0 = Clock::now();
    EXPECT_EQ(hid.Read(buf, 64), 0);
    const auto spent = Clock::now() - t0;
    // The lower bound shows that the read really waited for the 20 ms given to Open; the upper one
    // is loose so that a busy machine does not fail the test.
    EXPECT_GE(spent, std::chrono::milliseconds(20));
    EXPECT_LT(spent, std::chrono::milliseconds(1000));
    // A read that timed out must not move the read position, or the next report would be skipped.
    EXPECT_EQ(hid.startPos, 0);
}

TEST_F(CordaxLib, ReportsComeOutInOrderAndAFullRingKeepsTheNewest) {
    ASSERT_EQ(hid.Open(0x4623, 0x0117, 0x0200, 1, 50), 1);
    unsigned char buf[64];
    EXPECT_EQ(hid.Read(buf, 64), 0); // the first read sets the report length
    // The count stays below 256, so each report carries a different byte value and a lost or
    // repeated one shows.
    for (int i = 0; i < 250; ++i) {
        Bytes r(64, uint8_t(i));
        r[1] = uint8_t(i);
        backend.push(kBoard, r);
    }
    ASSERT_TRUE(waitStored(250 % 200));
    // 199 reports fit beside the empty slot that tells a full ring from an empty one.
    for (int i = 51; i < 250; ++i) {
        // Of 250 reports the ring of 200 slots keeps 199, so the oldest left is 250 - 199 = 51 and
        // the last is 249.
        ASSERT_EQ(hid.Read(buf, 64), 64);
        ASSERT_EQ(buf[1], i);
        ASSERT_EQ(buf[63], i);
    }
    EXPECT_EQ(hid.Read(buf, 64), 0);
}

TEST_F(CordaxLib, ShortReportsAreZeroFilledToTheAskedLength) {
    // The long time-out gives the reader thread time to deliver the report while the second Read
    // waits; the first Read, with nothing pushed, uses all of it.
    ASSERT_EQ(hid.Open(0x1cbe, 0x0114, 0x0100, 1, 500), 1);
    unsigned char buf[64];
    EXPECT_EQ(hid.Read(buf, 32), 0);
    backend.push(kOther, Bytes{2, 3, 1});
    // The buffer is filled with a non-zero byte, so zeros found later can only come from the read.
    // Three bytes arrive, 32 are reported, and the byte at index 32, just past the asked length,
    // must stay as it was.
    std::memset(buf, 0x77, sizeof buf);
    ASSERT_EQ(hid.Read(buf, 32), 32);
    EXPECT_EQ(Bytes(buf, buf + 5), (Bytes{2, 3, 1, 0, 0}));
    EXPECT_EQ(buf[32], 0x77);
}

TEST_F(CordaxLib, CloseSendsTheNoDriverReportInTheDevicesLength) {
    const struct {
        int vid, pid, pvn;
        std::string path;
        size_t length;
    } cases[] = {{0x4623, 0x0117, 0x0200, kBoard, 64}, {0x1cbe, 0x0114, 0x0100, kOther, 32}};
    for (const auto& c : cases) {
        ASSERT_EQ(hid.Open(c.vid, c.pid, c.pvn, 1, 20), 1);
        EXPECT_EQ(hid.Close(), 1);
        const auto w = backend.written(c.path);
        ASSERT_EQ(w.size(), 1u);
        // The report is three bytes padded with zeros to 64 or 32. No Read has run here, so Close
        // must know the length without one.
        Bytes expected = {2, 4, 2};
        expected.resize(c.length, 0);
        EXPECT_EQ(w[0], expected);
        // Closing clears the ids but leaves the time-out in place.
        EXPECT_EQ(hid.nVID, 0);
        EXPECT_EQ(hid.m_nReadTimeout, 20);
        EXPECT_EQ(backend.openHandles(c.path), 0);
    }
    // A device whose ids are all 0 gets no closing report.
    const std::string blank = "hid#vid_0000&pid_0000#/dev/hidraw-z";
    // No attributes are set for this device, and Open still finds it under the ids 0, 0, 0.
    backend.addDevice(blank);
    ASSERT_EQ(hid.Open(0, 0, 0, 1, 20), 1);
    hid.Close();
    EXPECT_TRUE(backend.written(blank).empty());
    // Closing an object that is already closed counts as success.
    EXPECT_EQ(hid.Close(), 1);
}

TEST_F(CordaxLib, WritesReportWhatTheDeviceTook) {
    unsigned char r[3] = {2, 4, 1};
    EXPECT_EQ(hid.Write(r, 3), 0); // no write handle
    ASSERT_EQ(hid.Open(0x4623, 0x0117, 0x0200, 1, 20), 1);
    EXPECT_EQ(hid.Write(r, 3), 3); // shorter than eight bytes: nothing read past it
    EXPECT_EQ(hid.Write(nullptr, 3), 0);
    backend.setWriteLimit(kBoard, 2);
    EXPECT_EQ(hid.Write(r, 3), 2);
    // The first write is looked at, made before the limit was set, so all three bytes are there.
    EXPECT_EQ(backend.written(kBoard).front(), (Bytes{2, 4, 1}));
}

TEST_F(CordaxLib, AHalfOpenedDeviceIsClosedAgain) {
    // Open needs more than one handle, so allowing one makes it fail halfway; the handle count of
    // 0 shows that the one already obtained was given back.
    backend.setOpenLimit(kBoard, 1);
    EXPECT_EQ(hid.Open(0x4623, 0x0117, 0x0200, 1, 20), 0);
    EXPECT_EQ(hid.IsOpen(), 0);
    EXPECT_EQ(backend.openHandles(kBoard), 0);
}

TEST_F(CordaxLib, ADeviceThatKeepsFailingIsClosedByItsReader) {
    ASSERT_EQ(hid.Open(0x4623, 0x0117, 0x0200, 1, 20), 1);
    unsigned char buf[64];
    hid.Read(buf, 64);
    backend.removeDevice(kBoard);
    // The close happens on the reader's thread some time after the removal, so the test polls for
    // it, for at most three seconds.
    const auto end = Clock::now() + std::chrono::seconds(3);
    while (hid.IsOpen() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(hid.IsOpen(), 0);
    EXPECT_EQ(backend.openHandles(kBoard), 0);
    EXPECT_EQ(hid.Read(buf, 64), 0);
}

TEST_F(CordaxLib, ClosingOneInstanceLeavesTheOtherRunning) {
    Cordax other;
    ASSERT_EQ(hid.Open(0x4623, 0x0117, 0x0200, 1, 50), 1);
    ASSERT_EQ(other.Open(0x1cbe, 0x0114, 0x0100, 1, 500), 1);
    unsigned char buf[64];
    other.Read(buf, 32);
    hid.Close();
    // The report is pushed only after hid is closed, so its arrival shows that the other
    // instance's reader is still running.
    backend.push(kOther, Bytes(32, 5));
    EXPECT_EQ(other.Read(buf, 32), 32);
    EXPECT_EQ(buf[0], 5);
    other.Close();
}

TEST_F(CordaxLib, TheDebugLogIsWrittenOnlyWhileOpen) {
    kptest::TempRoot root;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The log goes to the current directory, so the test moves into a temporary one. Only
    // non-fatal checks stand between here and the way back, so the old directory is restored even
    // if one of them fails.
    ASSERT_EQ(chdir(root.path().toLocal8Bit().constData()), 0);
    const QString log = root.file("debug_hid.txt");
    hid.Open(0x4623, 0x0117, 0x0200, 1, 20);
    hid.Close();
    EXPECT_FALSE(QFile::exists(log));
    hid.OpenDebug();
    hid.OpenDebug(); // already open: nothing changes
    hid.Open(0x4623, 0x0117, 0x0200, 1, 20);
    hid.Close();
    hid.CloseDebug();
    // This third open comes after CloseDebug and must add nothing: of three opens only the middle
    // one is logged, as the count of 1 at the end checks.
    hid.Open(0x4623, 0x0117, 0x0200, 1, 20);
    hid.Close();
    ASSERT_EQ(chdir(previous), 0);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // Matches a line start such as "(03-07 14:05:09 123)".
    const QRegularExpression prefix(R"(^\(\d\d-\d\d \d\d:\d\d:\d\d \d+\))");
    EXPECT_TRUE(lines.first().contains("Begin Cordax::Open(vid=0X4623, pid=0X117, pvn=0x200, index=1)"));
    EXPECT_TRUE(prefix.match(lines.first()).hasMatch()) << lines.first().toStdString();
    EXPECT_TRUE(lines.last().contains("Cordax::Closed")); // nothing after CloseDebug
    EXPECT_EQ(lines.filter("Begin Cordax::Open").size(), 1);
}

TEST(CordaxModule, TheBuiltLibraryExportsTheClassAndTheInstance) {
    // RTLD_NOW resolves every function at load, so an unresolved one fails here and not at a later
    // call; RTLD_LOCAL keeps the library's symbols apart from the test's own.
    void* lib = dlopen(KP_CORDAX_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    // Mangled names carry the parameter types, as the five i's of Open do for its five ints.
    // Changing a type in the header changes the name and breaks programs already built against the
    // library, even if the source still compiles.
    for (const char* symbol : {"g_UsbHid", "_ZN6CordaxC1Ev", "_ZN6CordaxD1Ev", "_ZN6CordaxaSERKS_",
                               "_ZN6Cordax4OpenEiiiii", "_ZN6Cordax4ReadEPhi", "_ZN6Cordax5WriteEPhi",
                               "_ZN6Cordax5CloseEv", "_ZN6Cordax6IsOpenEv", "_ZN6Cordax9OpenDebugEv",
                               "_ZN6Cordax10CloseDebugEv"})
        EXPECT_NE(dlsym(lib, symbol), nullptr) << symbol;
    // The field is read at the offset the test's header gives it, so the class layout must be the
    // same in the library.
    auto* instance = static_cast<Cordax*>(dlsym(lib, "g_UsbHid"));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->m_nReadTimeout, 20);
    dlclose(lib);
}

} // namespace
