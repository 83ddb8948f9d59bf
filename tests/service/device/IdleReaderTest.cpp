// Reader threads of connected but silent serial boards sleep on their port:
// on the service clock, an idle reader wakes a few times a second (its
// time-outs), not every millisecond. Counted as the context switches of every
// thread but the test's own while one board of each family is silent.
#include "DeviceTestSupport.h"

#include "service/device/EMCOM.h"
#include "service/device/HLEMCOM.h"

#include <QDir>

using namespace devtest;

namespace {

// Context switches of the process's threads other than the calling one.
long otherThreadsSwitches() {
    long total = 0;
    const QString self = QString::number(::gettid());
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (tid == self)
            continue;
        QFile f(QStringLiteral("/proc/self/task/%1/status").arg(tid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.contains("ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLong();
    }
    return total;
}

class IdleReaderTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        kp::device::setDeviceClock(nullptr); // the service clock: real waits
        g_nDebugLevel = 0;
    }
};

} // namespace

TEST_F(IdleReaderTest, ASilentBoardsReaderSleepsOnItsPortInsteadOfWakingEveryMillisecond) {
    const struct {
        const char* family;
        int (*threadFn)(CONNECTINFO*);
    } cases[] = {{"EM", EMCOM_ThreadFn}, {"Zelk", EMCOM_ZelkThreadFn}, {"HL", HLEMCOM_ThreadFn}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        Pty pty; // the board side stays open and says nothing
        ASSERT_TRUE(pty.ok());
        CONNECTINFO con{};
        con.comNo = 3;
        con.baudrate = 57600;
        kp::device::setDeviceName(&con, pty.path());
        ASSERT_EQ(host.BoardConnected(con, HOTKEYINFO{}, FREQINFO{}), 0);
        CONNECTINFO* slot = host.SlotConnectInfo(host.GetSeq(3));
        ASSERT_TRUE(slot);
        ASSERT_EQ(kp::device::startReaderThread(slot, c.threadFn), 0);
        for (int i = 0; i < 2000 && kp::device::runState(slot) != 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(kp::device::runState(slot), 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

        const long before = otherThreadsSwitches();
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        const long woke = otherThreadsSwitches() - before;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Polling every millisecond wakes about 1000 times a second; waiting
        // on the port with the read time-outs about 3 to 70 times.
        EXPECT_LT(double(woke) / seconds, 150.0) << woke << " wake-ups in " << seconds << " s";
        EXPECT_EQ(kp::device::runState(slot), 2) << "the silent board was dropped early";

        // The reader still leaves promptly when asked to stop.
        const auto s0 = std::chrono::steady_clock::now();
        host.stopAll();
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count(), 1.5);
        EXPECT_EQ(host.GetSeq(3), -1);
    }
}
