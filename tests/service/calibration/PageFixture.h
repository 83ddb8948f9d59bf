// Common set-up of the page tests: a widget application on the offscreen
// platform, a configuration folder with a serverconfig.dat in a temporary
// root, and a pen layer of its own (fixed 1920 x 1080 screen, manual clock)
// that the pages drive, with one board connected.
#pragma once

#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include "service/calibration/CalibrationState.h"
#include "service/pen/Pub.h"
#include "service/pen/PubConfig.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/CalibrateInfo.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"
#include "support/TestOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace pagetest {

inline bool pumpUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Saves a picture of a page for a person to look at (in the test output
// folder); on a real X server (KP_TEST_SCREEN=1, e.g. under xvfb-run) also
// what the screen shows.
inline void keepShot(const QImage& img, const char* name) {
    const QString base = kptest::testOutputFile(QLatin1String(name));
    img.save(base + QStringLiteral(".png"));
    if (qgetenv("KP_TEST_SCREEN") == "1" && QGuiApplication::primaryScreen()) {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QGuiApplication::primaryScreen()->grabWindow(0).save(base + QStringLiteral("-screen.png"));
    }
}

inline CONNECTINFO boardRecord(int comNo, int type, int connectType = 0) {
    CONNECTINFO c{};
    c.comNo = comNo;
    c.boardType = type;
    c.connectType = connectType;
    c.CalibratePoints = 3, c.CalibrateOffset = 300, c.CalibrateJump = 2000;
    c.FlashUsedTimes = -1;
    std::snprintf(c.SN, sizeof c.SN, "SN%04d", comNo);
    return c;
}

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        CloseDebugLogs();
        cfgDir = root.file("cfg");
        QDir().mkpath(cfgDir);
        QDir().mkpath(root.file("app/Config"));
        SetServiceAppDir(root.file("app"));
        QFile::copy(QStringLiteral(KP_SHIPPED_LANG), root.file("app/Config/lang.dat"));
        std::memset(g_szConfigPath, 0, sizeof g_szConfigPath);
        const QByteArray b = cfgDir.toLocal8Bit();
        std::memcpy(g_szConfigPath, b.constData(), size_t(b.size()));
        QFile f(cfgPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[COMMON]\nthreshold=0\n");
        f.close();
        std::memset(g_pCalibratePoints, 0, sizeof g_pCalibratePoints);
        std::memset(g_stBoardCalInfo, 0, sizeof g_stBoardCalInfo);
        std::memset(g_stBoardScr, 0, sizeof g_stBoardScr);
        savedHotkeyFlag = g_strForceKey.hotkeyFlag;
        PubDeps d;
        d.calibrations = &store;
        d.screens = &screens;
        d.clock = &clock;
        d.sleeps = false;
        pub = std::make_unique<Pub>(d);
        pub->FreshScreenInfo();
        kp::calibration::SetCalPub(pub.get());
        g_nCalibrateMode = 0;
        g_gui_nBoardPosition = 0;
        g_gui_bIsSubScreen = 0;
        g_nPageOpen = 0;
        g_nClassDlgOpen = 0;
        gui_WidgetType = -1;
    }
    void TearDown() override {
        kp::calibration::SetCalPub(nullptr);
        g_strForceKey.hotkeyFlag = savedHotkeyFlag;
        ServerConfig.frequencetimes = 1;
        std::memset(g_szConfigPath, 0, sizeof g_szConfigPath);
        SetServiceAppDir(QString());
        gui_seqNo = -1;
        gui_WidgetType = -1;
        CloseDebugLogs();
    }
    QString cfgPath() const { return cfgDir + "/serverconfig.dat"; }
    int connect(const CONNECTINFO& c, const HOTKEYINFO& h = HOTKEYINFO{}) {
        if (pub->BoardConnected(c, h, FREQINFO{}) < 0) return -1;
        const int seq = pub->GetSeq(c.comNo);
        gui_seqNo = seq;
        return seq;
    }
    // A calibration on an even grid (a usable mapping).
    void setGrid(int seq) {
        POINT grid[KP_CAL_POINTS] = {};
        const int xs[9] = {32768, 2048, 32768, 63488, 63488, 63488, 32768, 2048, 2048};
        const int ys[9] = {32768, 2048, 2048, 2048, 32768, 63488, 63488, 63488, 32768};
        for (int i = 0; i < 9; ++i)
            grid[i] = POINT{xs[i], ys[i]};
        ASSERT_EQ(pub->SetCalInfo(seq, KP_CAL_POINTS, &grid[0].x), 0);
    }
    QString fileValue(const char* key) { return QSettings(cfgPath(), QSettings::IniFormat).value(key).toString(); }

    kptest::TempRoot root;
    QString cfgDir;
    PubConfigCalibrations store;
    kp::win::FixedScreenInfo screens{{{QRect(0, 0, 1920, 1080), true}}};
    kp::win::ManualClock clock{1000ull * 1000000ull};
    std::unique_ptr<Pub> pub;
    int savedHotkeyFlag = 1;
};

} // namespace pagetest
