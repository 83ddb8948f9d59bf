#include "service/shell/BestBoardComm.h"

#include "service/device/DeviceHost.h"
#include "service/diagnostics/multiir/MultiIRTest.h"

#include "platform/win/KpWindowMessages.h"
#include "service/calibration/CalibrationPages.h"
#include "service/calibration/ClassroomDialogs.h"
#include "service/device/DeviceScan.h"
#include "service/pen/ConnectPool.h"
#include "service/pen/Pub.h"
#include "service/pen/ServiceLog.h"
#include "service/pen/WinAPP.h"
#include "service/shell/CalibrateInfo.h"
#include "service/shell/LangInfo.h"
#include "service/shell/ServerConfig.h"
#include "service/tools/update/SelfUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <unistd.h>

namespace {

void guiLog(const char* tag, int level, const char* fmt, auto... v) {
    WriteDebugLog(LOG_CHANNEL_GUI, tag, level, fmt, v...);
}

constexpr WPARAM kRegisterWindow = 1585;
constexpr WPARAM kAskBoardState = 1588;
constexpr LRESULT kBoardServed = 0xA1;
constexpr LRESULT kNoBoard = 0xA0;

bool execInFolder(const QString& folder, const QString& program) {
    if (!QDir::setCurrent(folder)) return false;
    const QByteArray path = QFile::encodeName(QDir(folder).absoluteFilePath(program));
    const QByteArray name = QFile::encodeName(program);
    char* const argv[] = {const_cast<char*>(name.constData()), nullptr};
    ::execv(path.constData(), argv);
    return false; // only reached when the program cannot be run
}

} // namespace

BestBoardComm::BestBoardComm(CConnectPool& pool, QWidget* parent) : MainWindow(pool, parent) {
    m_hooks.replaceProcess = execInFolder;
    m_hooks.startProgram = [](const QString& program) {
        return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
    };
    m_hooks.stopScan = [] { DeviceScan_Stop(); };
    m_hooks.restartScan = [] {
        Pub::instance().PubInit();
        DeviceScan_Start();
    };
    connect(&m_checkBoardTimer, &QTimer::timeout, this, &BestBoardComm::DealWithCheckBrdTimeout);
    BurnBoardServices burn;
    burn.stopService = [this] { StopBoardService(); };
    burn.restartService = [this] {
        if (m_serviceRestart) m_serviceRestart();
    };
    m_burnBoardInfo = std::make_unique<BurnBoardInfo>(std::move(burn));
    // The tray last, once every tool slot its entries run exists: before a
    // board is found, the teacher reaches the diagnosis and the settings.
    ShowErrorTray();
}

BestBoardComm::~BestBoardComm() = default;

void BestBoardComm::storeCheckBoard(int value) {
    g_nCheckBoardFlag = value;
    ChangeConfigInfo("COMMON/checkboard", value, UserCfgFilePath().toLocal8Bit().constData());
}

QString BestBoardComm::otherDriverFolder() const {
    return QString::fromLocal8Bit(ServerConfig.PqDriverPath, int(strnlen(ServerConfig.PqDriverPath, sizeof ServerConfig.PqDriverPath)));
}

void BestBoardComm::BoardConnected(int comNo) {
    guiLog("BoardConnected", 6, "BoardConnected(%d)!!!!\n", comNo);
    if (m_pool.TotalNum() >= 1) ShowNormalTray();
    SaveAboutInfoToFile();
    storeCheckBoard(0);
    bool uncalibrated = false;
    QList<int> seqs;
    if (!ConnectedSlots(m_pool, "BoardConnected", &seqs)) return;
    for (int seq : seqs) {
        if (m_pool.CalInfo[seq].IsCalibrateOK == 0) uncalibrated = true;
    }
    if (g_nFlashInfoMode != 0 || ServerConfig.multiirtest == 1 || g_gui_nIsRemoteDiagnose == 1) return;
    if (uncalibrated) ShowWarningBox(ShellText(671), ShellText(160));
}

void BestBoardComm::BoardDisconnectd(int comNo) {
    guiLog("BoardDisconnectd", 6, "BoardDisconnectd(g_cPool.m_nTotalNum%d)!!!!", m_pool.TotalNum());
    guiLog("BoardDisconnectd", 6, "BoardDisconnectd: comNo == %d", comNo);
    CalibrationPages::instance().BoardDisconnectd(comNo);
    RefreshTrayIcon();
}

// Board events reach the open full-screen page (the linear-test page is not
// part of this build: its data are logged and dropped).
void BestBoardComm::GetCalibratePoint(int boardType, int x, int y) {
    guiLog("GetCalibratePoint", 7, "boardType == %d, GetCalibratePoint(%d, %d)", boardType, x, y);
    CalibrationPages::instance().GetCalibratePoint(boardType, x, y);
}
void BestBoardComm::GetOriginData(int boardType, int x, int y) {
    guiLog("GetOriginData", 7, "  LinearTest, GetOriginData(x:%d, y:%d), boardType(%d)", x, y, boardType);
    if (m_linearTest) m_linearTest->DrawOriginPoint(boardType, x, y);
}
void BestBoardComm::GetTestPoint(int comNo, int boardType, int penID, int mtPenID, int x, int y, int pixX, int pixY,
                                 int penType, int p1, int p2, int p3, int p4) {
    guiLog("GetTestPoint", 7,
           "  GetTestPoint:(boardType=%d)(penType=%d)(penID=%d)(MTPenID=%d)(comNo==%d)(OrgX=%d ,OrgY=%d) (pixX=%d, "
           "pixY=%d)",
           boardType, penType, penID, mtPenID, comNo, x, y, pixX, pixY);
    CalibrationPages::instance().GetTestPoint(comNo, boardType, penID, mtPenID, x, y, pixX, pixY, penType, p1, p2, p3,
                                              p4);
}
void BestBoardComm::GetTestButton(int comNo, int penID, int keyNo, int side, int offX, int offY, int p1, int p2) {
    guiLog("GetTestButton", 7,
           "  GetTestButton: comNo(%d), penID(%d), buttonNo(%d), posFlag(%d), offX(%d), offY(%d), parm1(%d), parm2(%d)",
           comNo, penID, keyNo, side, offX, offY, p1, p2);
    CalibrationPages::instance().GetTestButton(comNo, penID, keyNo, side, offX, offY, p1, p2);
}
void BestBoardComm::PenLeftBoard(int comNo) {
    guiLog("PenLeftBoard", 7, "PenLeftBoard!!!comNo == %d, gui_WidgetType == %d", comNo, gui_WidgetType);
    CalibrationPages::instance().PenLeftBoard(comNo);
}
void BestBoardComm::DoCalibrate(int comNo) { guiLog("DoCalibrate", 6, "DoCalibrate(%d)!!!!", comNo); }
void BestBoardComm::QuitCalibrate(int comNo) {
    guiLog("QuitCalibrate", 6, "RightButtonDown, quit calibrate");
    guiLog("QuitCalibrate", 6, "comNo == %d", comNo);
    CalibrationPages::instance().QuitCalibrate(comNo);
}
void BestBoardComm::SetScreenDialog() { CalibrationPages::instance().OpenSetScreen(); }
void BestBoardComm::HotKeytest() { CalibrationPages::instance().StartTestPage(); }
void BestBoardComm::DealWithLeftCalibrate() { CalibrationPages::instance().StartHalfCalibration(1); }
void BestBoardComm::DealWithRightCalibrate() { CalibrationPages::instance().StartHalfCalibration(2); }
void BestBoardComm::SimulateHotkeyDialog() {
    if (g_nPageOpen) return;
    g_nPageOpen = 1;
    auto* dlg = new SimulateHotkey(CalibrationPages::instance().simulateKeyPress);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->show();
}
void BestBoardComm::MultiIRTestDialog() { OpenMultiIRTest(true); }

MultiIRTest* BestBoardComm::OpenMultiIRTest(bool fromMenu) {
    if (g_nPageOpen) return nullptr;
    gui_WidgetType = 6;
    g_nPageOpen = 1;
    MultiIRDevice device = RealMultiIRDevice();
    device.restartService = m_serviceRestart;
    auto* dlg = new MultiIRTest(std::move(device));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    m_multiIRTest = dlg;
    dlg->FocusStartButton();
    dlg->show();
    dlg->StartCheckConnectTimer(1);
    if (fromMenu && m_pool.TotalNum() > 0) {
        // The boards are served by the pen service until they are let go.
        dlg->SetStartButtonEnabled(false);
        dlg->SetBoardBoxEnabled(false);
        QTimer::singleShot(100, dlg, [this, dlg] {
            DisconnectAllBrd();
            dlg->SetStartButtonEnabled(true);
            dlg->SetBoardBoxEnabled(true);
        });
    }
    return dlg;
}

void BestBoardComm::LinearTestDialog() {
    if (g_nPageOpen) return;
    const int seq = gui_seqNo >= 0 && gui_seqNo < KP_POOL_SLOTS ? gui_seqNo : 0;
    auto* page = new LinearTest(m_pool.ConInfo[seq], m_pool.CalInfo[seq]);
    page->setAttribute(Qt::WA_DeleteOnClose);
    if (!page->Enter()) {
        delete page;
        return;
    }
    m_linearTest = page;
}

void BestBoardComm::LightTestDialog() {
    if (g_nPageOpen) return;
    LightTestDevice device = RealLightTestDevice();
    device.restartService = m_serviceRestart;
    auto* page = new InfraredLightTest(std::move(device));
    page->setAttribute(Qt::WA_DeleteOnClose);
    m_lightTest = page;
    g_nPageOpen = 1;
    // The fixture works alone: the normal board service lets its boards go.
    if (g_gui_nIsScanning) DisconnectAllBrd();
    page->show();
}

void BestBoardComm::SetWirelessDialog() {
    if (g_nPageOpen) return;
    g_nPageOpen = 1;
    WirelessDevice device = m_wirelessDevice();
    if (!device.restartService) device.restartService = m_serviceRestart;
    auto* dlg = new SetWirelessDlg(std::move(device));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    m_wirelessDlg = dlg;
    dlg->show();
    // The setting mode closes every connection and waits for the receiver:
    // on the dialog's worker, the window stays responsive meanwhile.
    dlg->EnterSettingMode([this] {
        DisconnectAllBrd();
        guiLog("SetWirelessDialog", 6, "After DisconnectAllBrd!!");
    });
}

void BestBoardComm::PktLossTestDialog() {
    if (g_nPageOpen) return;
    g_nPageOpen = 1;
    WirelessDevice device = m_wirelessDevice();
    if (!device.restartService) device.restartService = m_serviceRestart;
    auto* dlg = new PktLossTestDlg(std::move(device));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    m_pktLossDlg = dlg;
    dlg->show();
    guiLog("PktLossTestDialog", 6, "    start disconnectTimer!!");
    QTimer::singleShot(1, dlg, [this, dlg] {
        // No board connects while the test runs; the count comes back on close.
        dlg->SetSavedConnectNum(kp::device::deviceConfig().totalConnect);
        kp::device::deviceConfig().totalConnect = 0;
        DisconnectAllBrd();
        guiLog("PktLossTestDialog", 6, "Disconnect all board ok!!");
        dlg->SetStartButtonEnabled(true);
    });
}

void BestBoardComm::RefreshMenu() {
    guiLog("RefreshMenu", 6, "Receive RefreshMenu SIGNAL");
    RefreshTrayIcon();
}
void BestBoardComm::RefreshIRGui() {}

void BestBoardComm::CheckBoard() {
    const char* tag = "CheckBoard";
    switch (g_nCheckBoardFlag) {
    case 0: guiLog(tag, 6, "g_nCheckBoardFlag == 0, remain the same as normal"); break;
    case 1: {
        guiLog(tag, 6, "g_nCheckBoardFlag == 1, will run Pq Driver and quit Gallion");
        const QString folder = otherDriverFolder();
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            guiLog(tag, 6, "File: %s exist, will run it", folder.toLocal8Bit().constData());
            if (!m_hooks.replaceProcess(folder, QString::fromLatin1(kOtherDriverProgram)))
                guiLog(tag, 3, "%s cannot be run from %s; the service runs on", kOtherDriverProgram,
                       folder.toLocal8Bit().constData());
        } else {
            guiLog(tag, 3, "File: %s not exists", folder.toLocal8Bit().constData());
        }
        break;
    }
    case 2:
        guiLog(tag, 6, "g_nCheckBoardFlag == 2, will start checkBoardTimer !");
        m_checkBoardTimer.start(30000);
        break;
    default: break;
    }
}

void BestBoardComm::DealWithCheckBrdTimeout() {
    const char* tag = "DealWithCheckBrdTimeout";
    guiLog(tag, 6, "Enter DealWithCheckBrdTimeout function, g_gui_nIsScanning == %d", g_gui_nIsScanning);
    if (g_gui_nIsScanning == 1) {
        if (m_pool.TotalNum() > 0) {
            guiLog(tag, 6, "Our Gallion could recognize the board, will set g_nCheckBoardFlag to 0 !!");
            storeCheckBoard(0);
            m_checkBoardTimer.stop();
            guiLog(tag, 6, "stop checkBoardTimer !!!");
            return;
        }
        m_hooks.stopScan();
        g_gui_nIsScanning = 0;
        guiLog(tag, 6, "DeviceScan_Stop, will run Pq driver, and our Gallion will remain running");
        const QString program = otherDriverFolder() + QStringLiteral("/") + QLatin1String(kOtherDriverProgram);
        if (QFileInfo(program).isFile()) {
            guiLog(tag, 6, "File: %s exist, will run it", program.toLocal8Bit().constData());
            m_hooks.startProgram(program);
        } else {
            guiLog(tag, 3, "File: %s not exists", program.toLocal8Bit().constData());
        }
        return;
    }
    const HWND other = kp::win::FindWindow(QString::fromLatin1(kOtherDriverClass), QString::fromUtf8(kOtherDriverTitleUtf8));
    if (!other) {
        guiLog(tag, 6, "hWnd == NULL, Pq Window not found");
        return;
    }
    kp::win::SendMessage(other, WM_BOARD_COMM, kRegisterWindow, 0);
    if (m_hooks.waitMs > 0) QThread::msleep(ulong(m_hooks.waitMs));
    const LRESULT answer = kp::win::SendMessage(other, WM_BOARD_COMM, kAskBoardState, 0);
    if (answer == kNoBoard) {
        guiLog(tag, 6, "Pq Driver could not  recognize the board, will exit Pq Driver!! Our Driver will run normal !");
        m_checkBoardTimer.stop();
        kp::win::PostMessage(other, WM_CLOSE_MSG, 0, 0);
        m_hooks.restartScan();
    } else if (answer == kBoardServed) {
        guiLog(tag, 6, "Pq Driver connect the board OK!!! will set g_nCheckBoardFlag to 1");
        m_checkBoardTimer.stop();
        storeCheckBoard(1);
        guiLog(tag, 6, "Pq Driver connect the board OK!!! Our Gallion will quit");
        guiLog(tag, 6, "Quit app.  EndSocketThread().....");
        guiLog(tag, 6, "Threads_Stop().....");
        m_handedOver = true;
        EndWithoutSave();
        QCoreApplication::exit(0);
    }
}

// ---- settings tools ----

namespace {
// Opens one settings tool while no other page is open; it goes when closed.
template <class Tool>
void openTool(QPointer<Tool>& slot, Tool* tool) {
    tool->setAttribute(Qt::WA_DeleteOnClose);
    slot = tool;
    g_nPageOpen = 1;
    tool->show();
}
} // namespace

void BestBoardComm::SetConfigDialog() {
    if (g_nPageOpen) return;
    SetConfigServices services = RealSetConfigServices();
    services.refreshTray = [this] { RefreshTrayIcon(); };
    openTool(m_setConfig, new SetConfigDetail(std::move(services)));
}

void BestBoardComm::SetIRParamDialog() {
    if (g_nPageOpen) return;
    openTool(m_setIRParam, new SetIRParam());
}

void BestBoardComm::SetLanParamDialog() {
    if (g_nPageOpen) return;
    openTool(m_setLanParam, new SetLanParam());
}

void BestBoardComm::BurnBoardInfoDialog() {
    if (!m_burnBoardInfo) {
        guiLog("BurnBoardInfoDialog", 3, "guiBurnsBoardInfo == NULL");
        return;
    }
    m_burnBoardInfo->Open();
}

void BestBoardComm::RemoteDiagnoseDialog() {
    // A diagnosis that runs is never replaced by a hidden new one.
    if (g_nPageOpen) return;
    RemoteDiagnoseServices services = m_diagnoseServices();
    services.disconnectAll = [this] { DisconnectAllBrd(); };
    services.startService = [this] {
        if (m_serviceRestart) m_serviceRestart();
    };
    m_remoteDiagnose = std::make_unique<RemoteDiagnose>(std::move(services));
    if (!m_remoteDiagnose) {
        guiLog("RemoteDiagnoseDialog", 3, "remoteDiagnose == NULL");
        return;
    }
    g_nPageOpen = 1;
    g_gui_nIsRemoteDiagnose = 1;
    m_remoteDiagnose->show();
}

// Self-update (tray entry 299).
void BestBoardComm::CheckUpdate() {
    kp::update::StartSelfUpdate(this, [this] { return RunQuitSteps(); });
}
