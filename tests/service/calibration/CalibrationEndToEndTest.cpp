// A calibration done as a teacher does it: a simulated EM board on a
// pseudo-terminal, the real device layer and pen layer, the board event
// signals queued to the GUI thread, the calibration page on the offscreen
// platform. The pen is held on each target where the board really sees it;
// afterwards the same board point lands where the screen point is.
#include "BoardSims.h"
#include "support/KpTestApp.h"

#include "service/calibration/Calibrate.h"
#include "service/calibration/CalibrationPages.h"
#include "service/calibration/CalibrationState.h"
#include "service/device/EMCOM.h"
#include "service/pen/PUBComClass.h"
#include "service/pen/PubConfig.h"
#include "service/pen/PubInterfaces.h"
#include "service/shell/CalibrateInfo.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>

#include <cstring>

using namespace devtest;
using namespace kp::calibration;

namespace {

// Where the board sees a screen pixel: the board is mounted off-centre and
// its axes are scaled unevenly, nothing like the grid the board starts with.
QPoint boardOf(QPoint pixel) { return QPoint(10000 + pixel.x() * 25, 12000 + pixel.y() * 45); }

// Mouse positions the pen layer injected, as "x y".
class Injected final : public IPubInjection {
public:
    void SimulateMouseDown(int, int, int x, int y) override { add(x, y); }
    void SimulateMouseUp(int, int, int, int) override { ++ups; }
    void SimulateMouseMove(int, int x, int y) override { add(x, y); }
    void SimulateMouseDClick(int, int, int, int) override {}
    void SimulateMouseRight(int, int, int, int) override {}
    void SimulateMouseWheel(int) override {}
    void SimulateShortcutKey(int, int) override {}
    QPoint last() {
        std::lock_guard<std::mutex> g(m);
        return points.empty() ? QPoint(-1, -1) : points.back();
    }
    size_t count() {
        std::lock_guard<std::mutex> g(m);
        return points.size();
    }

    void add(int x, int y) {
        std::lock_guard<std::mutex> g(m);
        points.push_back(QPoint(x, y));
    }
    std::atomic<int> ups{0};

private:
    std::mutex m;
    std::vector<QPoint> points;
};

// Gives a slot a calibration on an even grid.
int setGrid(Pub& pub, int seq) {
    POINT grid[KP_CAL_POINTS] = {};
    const int xs[9] = {32768, 2048, 32768, 63488, 63488, 63488, 32768, 2048, 2048};
    const int ys[9] = {32768, 2048, 2048, 2048, 32768, 63488, 63488, 63488, 32768};
    for (int i = 0; i < 9; ++i)
        grid[i] = POINT{xs[i], ys[i]};
    return pub.SetCalInfo(seq, KP_CAL_POINTS, &grid[0].x);
}

bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class CalibrationEndToEnd : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        kptest::ensureWidgetApp();
        cfgDir = root.file("cfg");
        QDir().mkpath(cfgDir);
        std::memset(g_szConfigPath, 0, sizeof g_szConfigPath);
        const QByteArray b = cfgDir.toLocal8Bit();
        std::memcpy(g_szConfigPath, b.constData(), size_t(b.size()));
        QFile f(cfgDir + "/serverconfig.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[COMMON]\nthreshold=0\n");
        f.close();
        savedHotkeyFlag = g_strForceKey.hotkeyFlag;
        g_strForceKey.hotkeyFlag = 0;
        std::memset(g_pCalibratePoints, 0, sizeof g_pCalibratePoints);
    }
    void TearDown() override {
        g_strForceKey.hotkeyFlag = savedHotkeyFlag;
        SetCalPub(nullptr);
        std::memset(g_szConfigPath, 0, sizeof g_szConfigPath);
        DeviceFixture::TearDown();
    }
    QString cfgDir;
    int savedHotkeyFlag = 1;
};

} // namespace

TEST_F(CalibrationEndToEnd, ACalibrationOfASerialBoardMovesWhereTheNextPenPointLands) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    Injected injected;
    PUBComClass bridge;
    PubEventSignals events(&bridge);
    PubConfigCalibrations store;
    kp::win::ManualClock penClock{1000ull * 1000000ull};
    kp::win::FixedScreenInfo screens{{{QRect(0, 0, 1920, 1080), true}}};
    PubDeps deps;
    deps.injection = &injected;
    deps.events = &events;
    deps.calibrations = &store;
    deps.clock = &penClock;
    deps.screens = &screens;
    deps.sleeps = false;
    Pub pub(deps);
    pub.FreshScreenInfo();
    pub.PubInit();
    SetCalPub(&pub);
    ASSERT_GE(bridge.ConnectToMainWindow(&CalibrationPages::instance()), 5);
    int samples = 0;
    QObject::connect(&bridge, &PUBComClass::GetCalibratePoint, &bridge, [&](int, int, int) { ++samples; });
    kp::device::setBoardHost(&pub);

    SimulatedEMBoard board(pty, {}, &clock);
    board.start();
    ASSERT_EQ(EMCOM_Scan(2, pty.path(), CONNECT_SERIAL, 0), 0);
    const int comNo = 3;
    const int seq = pub.GetSeq(comNo);
    ASSERT_GE(seq, 0);
    CONNECTINFO* slot = pub.SlotConnectInfo(seq);
    ASSERT_TRUE(pumpUntil([&] { return kp::device::runState(slot) == 2; }));
    // From here on the board's quiet time (which lifts the pen) runs in real
    // time, so that a burst of frames stays one stroke.
    clock.setScale(1);

    // The board starts with a calibration on an even grid.
    ASSERT_EQ(setGrid(pub, seq), 0);

    const QPoint probe(600, 300);
    const QPoint want(probe.x() * 65535 / 1920, probe.y() * 65535 / 1080);
    // Frames one at a time, each handed to the pen layer before the next.
    auto penAt = [&](
                     QPoint b, int frames, const std::function<bool()>& done = [] { return false; }) {
        for (int i = 0; i < frames && !done(); ++i) {
            const uint64_t h = pub.handledReports();
            board.send(penFrame(0x11, b.x(), b.y(), 21000));
            pumpUntil([&] { return pub.handledReports() > h; }, 200);
        }
    };
    auto landed = [&](QPoint b) {
        const size_t before = injected.count();
        const int lifted = injected.ups;
        penAt(b, 5);
        EXPECT_TRUE(pumpUntil([&] { return injected.count() > before; }));
        const QPoint at = injected.last();
        // The pen is lifted before the next stroke (the quiet time after a heartbeat).
        board.send(emFrame(0x52, {}, 0x01));
        EXPECT_TRUE(pumpUntil([&] { return injected.ups > lifted; }));
        return at;
    };
    const QPoint before = landed(boardOf(probe));
    EXPECT_GT(std::abs(before.x() - want.x()) + std::abs(before.y() - want.y()), 4000) << "the grid already fits";

    // Calibrate: hold the pen on each target until the page moves on.
    g_nCalibrateMode = CAL_NORMAL;
    g_gui_nBoardPosition = 0;
    g_gui_bIsSubScreen = 0;
    Calibrate* page = CalibrationPages::instance().StartCalibration(seq);
    ASSERT_TRUE(page)
        << QFile(DebugLogFolder() + "/" + DebugLogFileName(LOG_CHANNEL_GUI)).readAll().right(600).constData();
    ASSERT_EQ(page->area(), QSize(1920, 1080));
    EXPECT_EQ(pub.pool().GetComStatus(seq), COMSTATUS_CALIBRATE);
    const CalibrateSequence* s = page->sequence();
    const int need = pub.pool().ConInfo[seq].CalibratePoints + 1;
    for (int target = 0; target < 9; ++target) {
        ASSERT_EQ(s->paintCount(), target);
        const QRect r = CalTarget(CAL_NORMAL, 1920, 1080, target);
        // Until the page takes the point: a slow machine may see the board's
        // quiet time pass between two frames, which starts the point afresh.
        penAt(boardOf(r.topLeft() + QPoint(10, 10)), 4 * need,
              [&] { return s->adjustCount() > target || s->finished(); });
        ASSERT_TRUE(pumpUntil([&] { return s->adjustCount() > target || s->finished(); }))
            << "target " << target << " samples " << samples << " effective " << s->effectivePoints() << " need "
            << need << " dropped " << pub.droppedReports() << " handled " << pub.handledReports();
    }
    ASSERT_TRUE(s->finished());
    const QPoint centre = s->point(0);
    QPointer<Calibrate> watch(page);
    ASSERT_TRUE(pumpUntil([&] { return watch.isNull(); }, 8000)) << "the page closes after its success notice";
    EXPECT_EQ(pub.pool().GetComStatus(seq), COMSTATUS_NORMAL);
    EXPECT_EQ(gui_WidgetType, -1);

    // Stored: the pool's calibration, the family record and the file.
    EXPECT_EQ(pub.pool().CalInfo[seq].IsCalibrateOK, 1);
    EXPECT_EQ(pub.pool().CalInfo[seq].points[0].x, centre.x());
    EXPECT_EQ(g_pCalibratePoints[1][0].x, centre.x());
    QSettings file(cfgDir + "/serverconfig.dat", QSettings::IniFormat);
    EXPECT_EQ(file.value("PointInfo1/px0").toInt(), centre.x());
    EXPECT_EQ(file.value("PointInfo1/py0").toInt(), centre.y());

    // After the hold-off the same board point lands on the screen point.
    penClock.advanceMilliseconds(3000);
    const QPoint after = landed(boardOf(probe));
    EXPECT_NEAR(after.x(), want.x(), 400);
    EXPECT_NEAR(after.y(), want.y(), 400);

    const VOS_THREADID id = VOS_THREADID(std::atomic_ref<uint64_t>(slot->hThread).load());
    kp::device::setRunState(slot, 1);
    EXPECT_EQ(VOS_JoinThread(id, 5000), 0);
    board.stop();
    kp::device::setBoardHost(&host);
}

TEST_F(CalibrationEndToEnd, ABoardLostMidCalibrationEndsThePageWithTheOldCalibration) {
    PubDeps deps;
    deps.sleeps = false;
    kp::win::FixedScreenInfo screens{{{QRect(0, 0, 1280, 800), true}}};
    deps.screens = &screens;
    PubConfigCalibrations store;
    deps.calibrations = &store;
    Pub pub(deps);
    pub.FreshScreenInfo();
    SetCalPub(&pub);
    CONNECTINFO c{};
    c.comNo = 5;
    c.boardType = 1;
    c.CalibratePoints = 2, c.CalibrateOffset = 100, c.CalibrateJump = 500;
    c.FlashUsedTimes = -1;
    ASSERT_GE(pub.BoardConnected(c, HOTKEYINFO{}, FREQINFO{}), 0);
    const int seq = pub.GetSeq(5);
    ASSERT_GE(seq, 0);
    ASSERT_EQ(setGrid(pub, seq), 0);

    Calibrate* page = CalibrationPages::instance().StartCalibration(seq);
    ASSERT_TRUE(page);
    for (int n = 0; n < 5; ++n)
        for (int i = 0; i < 3; ++i)
            CalibrationPages::instance().GetCalibratePoint(1, 5000 + n * 9000, 5000);
    EXPECT_EQ(page->sequence()->adjustCount(), 5);
    page->StopFlashTimer(); // the test counts the frames itself
    CalibrationPages::instance().BoardDisconnectd(5);
    QPointer<Calibrate> watch(page);
    for (int i = 0; i < 21 && watch; ++i)
        page->FlashCalibrate();
    ASSERT_TRUE(watch);
    page->FlashCalibrate();
    ASSERT_TRUE(pumpUntil([&] { return watch.isNull(); }));
    EXPECT_EQ(pub.pool().CalInfo[seq].points[0].x, 32768);
    EXPECT_EQ(pub.pool().GetComStatus(seq), COMSTATUS_NORMAL);
    EXPECT_FALSE(QFileInfo::exists(cfgDir + "/serverconfig.dat") &&
                 QSettings(cfgDir + "/serverconfig.dat", QSettings::IniFormat).contains("PointInfo1/px0"));
}
