// The service's main window with the board event slots: the pen layer's
// signals arrive here as queued calls on the GUI thread. Connects and
// disconnects switch the tray and keep about.dat current; the hand-over check
// gives the boards to the other vendor's pen driver when it serves them and
// this service does not (COMMON/checkboard: 0 normal, 2 probing, 1 handed over).
#pragma once

#include "service/diagnostics/lighttest/LightTest.h"
#include "service/diagnostics/linetest/LinearTest.h"
#include "service/diagnostics/multiir/MultiIRTest.h"
#include "service/diagnostics/wireless/PktLossTestDlg.h"
#include "service/diagnostics/wireless/SetWirelessDlg.h"
#include "service/shell/MainWindow.h"
#include "service/tools/config/ParamDialogs.h"
#include "service/tools/config/SetConfigDetail.h"
#include "service/tools/boardinfo/BurnBoardInfo.h"
#include "service/tools/diagnose/RemoteDiagnose.h"

#include <QPointer>
#include <QTimer>

#include <functional>

// What the hand-over does to the world outside the window; tests replace it.
struct HandOverHooks {
    // Replaces this process by the program (mode 1); answers only on failure.
    std::function<bool(const QString& folder, const QString& program)> replaceProcess;
    // Starts the program beside this service (mode 2 probing).
    std::function<bool(const QString& program)> startProgram;
    std::function<void()> stopScan;
    std::function<void()> restartScan; // PubInit and the device scan
    int waitMs = 200;                  // pause between the two requests
};

// The other driver's window and program.
inline const char* const kOtherDriverClass = "BestBoardComm";
inline const char* const kOtherDriverTitleUtf8 = "\xE6\x97\xA0\xE6\xA0\x87\xE9\xA2\x98 - Wardane";
inline const char* const kOtherDriverProgram = "Wardane.exe";

class BestBoardComm final : public MainWindow {
    Q_OBJECT
public:
    explicit BestBoardComm(CConnectPool& pool, QWidget* parent = nullptr);
    ~BestBoardComm() override;

    void setHandOverHooks(HandOverHooks hooks) { m_hooks = std::move(hooks); }
    // Runs the hand-over check once after start-up (by COMMON/checkboard).
    void CheckBoard();
    QTimer& checkBoardTimer() { return m_checkBoardTimer; }
    // True after the other driver took the boards and the service ended.
    bool handedOver() const { return m_handedOver; }

public slots:
    void BoardConnected(int comNo);
    void BoardDisconnectd(int comNo);
    void GetCalibratePoint(int boardType, int x, int y);
    void GetOriginData(int boardType, int x, int y);
    void GetTestPoint(int comNo, int boardType, int penID, int mtPenID, int x, int y, int pixX, int pixY,
                      int penType, int parm1, int parm2, int parm3, int parm4);
    void GetTestButton(int comNo, int penID, int keyNo, int side, int offX, int offY, int p1, int p2);
    void PenLeftBoard(int comNo);
    void DoCalibrate(int comNo);
    void QuitCalibrate(int comNo);
    void RefreshMenu();
    void RefreshIRGui();
    void DealWithCheckBrdTimeout();
    // Tray entries that open the calibration, test and simulated-hotkey pages.
    void SetScreenDialog();
    void HotKeytest();
    void SimulateHotkeyDialog();
    void DealWithLeftCalibrate();
    void DealWithRightCalibrate();
    // Tray entry 545 (and the start with COMMON/multiirtest 1): the multi-IR
    // signal test, one at a time.
    void MultiIRTestDialog();
    // Tray entry 570: the line-drawing test of the selected board.
    void LinearTestDialog();
    // Tray entry 609 (and the start with COMMON/lighttest 1): the IR tube light test.
    void LightTestDialog();
    // Tray entry 515 (a wireless receiver present): its node dialog, in the
    // receiver's setting mode while it is open.
    void SetWirelessDialog();
    // Tray entry 540: the receiver's packet-loss test.
    void PktLossTestDialog();

    // ---- settings tools ----
    // Tray entry 650: the settings window; 505: the IR touch parameters;
    // 507: how the board is reached on the local network.
    void SetConfigDialog();
    void SetIRParamDialog();
    void SetLanParamDialog();

    // Tray entry 450 (and the start with COMMON/writeflash 1): the
    // board-information page, one object for the whole process.
    void BurnBoardInfoDialog();
    // Tray entry 593 (COMMON/remotediagnose 1, not edition 17): a new remote
    // diagnosis while no other page is open; the last one is kept.
    void RemoteDiagnoseDialog();

    // Self-update: tray entry 299 (offered when ClientUpdate.xml names an
    // update server): check, signed download, install and restart.
    void CheckUpdate();

public:
    // Opens the multi-IR signal test; `fromMenu` first disconnects the boards
    // the service serves. The dialog, or null when a page is open already.
    MultiIRTest* OpenMultiIRTest(bool fromMenu);
    MultiIRTest* multiIRTest() const { return m_multiIRTest; }
    LinearTest* linearTest() const { return m_linearTest; }
    InfraredLightTest* lightTest() const { return m_lightTest; }
    SetWirelessDlg* wirelessDialog() const { return m_wirelessDlg; }
    PktLossTestDlg* pktLossDialog() const { return m_pktLossDlg; }
    // What the wireless dialogs ask of the receiver (tests replace it).
    void setWirelessDevice(std::function<WirelessDevice()> make) { m_wirelessDevice = std::move(make); }
    // The settings tools open now (null when closed).
    SetConfigDetail* setConfig() const { return m_setConfig; }
    SetIRParam* setIRParam() const { return m_setIRParam; }
    SetLanParam* setLanParam() const { return m_setLanParam; }
    BurnBoardInfo* burnBoardInfo() const { return m_burnBoardInfo.get(); }
    RemoteDiagnose* remoteDiagnose() const { return m_remoteDiagnose.get(); }
    // What a new remote diagnosis is made with (tests shorten its run and
    // point it at a mail program of theirs).
    void setRemoteDiagnoseServices(std::function<RemoteDiagnoseServices()> make) { m_diagnoseServices = std::move(make); }
    // The normal board service again after the test (device scan and socket).
    void setServiceRestart(std::function<void()> restart) { m_serviceRestart = std::move(restart); }

private:
    void storeCheckBoard(int value);
    QString otherDriverFolder() const;

    QTimer m_checkBoardTimer;
    HandOverHooks m_hooks;
    bool m_handedOver = false;
    QPointer<MultiIRTest> m_multiIRTest;
    QPointer<LinearTest> m_linearTest;
    QPointer<InfraredLightTest> m_lightTest;
    QPointer<SetWirelessDlg> m_wirelessDlg;
    QPointer<PktLossTestDlg> m_pktLossDlg;
    std::function<WirelessDevice()> m_wirelessDevice = RealWirelessDevice;
    std::function<void()> m_serviceRestart;
    // settings tools
    QPointer<SetConfigDetail> m_setConfig;
    QPointer<SetIRParam> m_setIRParam;
    QPointer<SetLanParam> m_setLanParam;
    std::unique_ptr<BurnBoardInfo> m_burnBoardInfo;
    std::unique_ptr<RemoteDiagnose> m_remoteDiagnose;
    std::function<RemoteDiagnoseServices()> m_diagnoseServices = [] { return RealRemoteDiagnoseServices(); };
};
