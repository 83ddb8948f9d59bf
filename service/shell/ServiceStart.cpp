#include "service/shell/ServiceStart.h"

#include "service/calibration/CalibrationPages.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceScan.h"
#include "service/device/ExtraPorts.h"
#include "service/device/TevWireless.h"
#include "service/pen/PUBComClass.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/BoardDataFiles.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/LangInfo.h"
#include "service/shell/ServerConfig.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <iterator>

namespace {

void startLog(int level, const char* format, const char* text = "") {
    WriteDebugLog(LOG_CHANNEL_GUI, "ServiceStart", level, format, text);
}

} // namespace

QList<ButtonSolution> SolutionsFromXmlTable() {
    QList<ButtonSolution> out;
    for (int s = 0; s < KP_SOLUTIONS; ++s) {
        const SOLUTIONBUTTONINFO* row = g_stSolutionButtons[s];
        if (row[0].SolutionID == 0)
            continue;
        ButtonSolution sol;
        sol.solutionID = row[0].SolutionID;
        sol.buttonNum = std::clamp(row[0].ButtonNum, 0, KP_SOLUTION_BUTTONS);
        for (int b = 0; b < sol.buttonNum; ++b)
            sol.buttons.append(ButtonSolution::Button{row[b].Type, row[b].Function});
        out.append(sol);
    }
    return out;
}

void ApplyServiceLanguage(int language) {
    const auto apply = [language] {
        g_nLanguage = language;
        GetLangInfo();
        startLog(6, "language %s applied", CurrentLanguageCode().toLatin1().constData());
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        apply();
    else
        QMetaObject::invokeMethod(app, apply, Qt::QueuedConnection);
}

int ConfiguredSocketPort() {
    const int port = ServerConfig.socketport;
    if (port >= 1 && port <= 65535)
        return port;
    WriteDebugLog(LOG_CHANNEL_GUI, "ServiceStart", 3, "COMMON/socketport %d is no port, %d used", port,
                  KP_CFG_SOCKET_PORT_DEFAULT);
    return KP_CFG_SOCKET_PORT_DEFAULT;
}

void PublishDeviceConfig() {
    kp::device::DeviceConfig& d = kp::device::deviceConfig();
    d.totalConnect = g_nTotalConnectNum;
    d.dual = g_nDualMode;
    d.manufacture = g_nManufacture;
    d.supportZelk = ServerConfig.supportzelk;
    d.oemBoard = g_nSupportOEMBoard;
    d.hotkeyFlag = g_strForceKey.hotkeyFlag;
    d.hotkeyExpressKey = g_strForceKey.expressKey;
    d.hotkeyLeftKey = g_strForceKey.leftkey;
    d.hotkeyRightKey = g_strForceKey.rightkey;
    d.hotkeyLevelKey = g_strForceKey.levelkey;
    d.hotkeyHeight = g_strForceKey.height;
    d.hotkeyWidth = g_strForceKey.width;
    d.hotkeyInterval = g_strForceKey.interval;
    d.useBulk = ServerConfig.usebulk;
    std::copy(std::begin(g_afEM2IRPosRate), std::end(g_afEM2IRPosRate), std::begin(d.posRate));
    kp::device::ScanSettings& s = kp::device::scanSettings();
    s.scanType = g_stScanSet.scantype;
    s.com12 = g_stScanSet.com12;
    s.specialCom = g_stScanSet.specialcom;
    s.portable = g_nPortable;
    kp::device::setExtraSerialPorts(kp::device::parseExtraPortList(
        std::string(ServerConfig.extraports, strnlen(ServerConfig.extraports, sizeof ServerConfig.extraports))));
    kp::device::setLastConnection({g_stLastConnection.boardType, g_stLastConnection.conntype,
                                   g_stLastConnection.port, g_stLastConnection.baud});
}

int CServiceStart::NoticingHost::BoardConnected(const CONNECTINFO& con, const HOTKEYINFO& hot, const FREQINFO& freq) {
    const int r = m_pub.BoardConnected(con, hot, freq);
    if (r == 0)
        ServiceNotice("ServiceStart", "board connected on %.*s (connection %d, board type %d)",
                      int(strnlen(con.sDeviceName, sizeof con.sDeviceName)), con.sDeviceName, con.comNo, con.boardType);
    return r;
}

void CServiceStart::NoticingHost::BoardDisconnected(int comNo) {
    const bool known = m_pub.GetSeq(comNo) >= 0;
    m_pub.BoardDisconnected(comNo);
    if (known)
        ServiceNotice("ServiceStart", "board lost (connection %d)", comNo);
}

void CServiceStart::NoticingHost::ProcessCursorData(int comNo, int penId, int penType, int x, int y, int p1, int p2,
                                                    int p3, int p4) {
    m_pub.ProcessCursorData(comNo, penId, penType, x, y, p1, p2, p3, p4);
}
void CServiceStart::NoticingHost::ProcessPentrayData(int comNo, int selectedPen, int code) {
    m_pub.ProcessPentrayData(comNo, selectedPen, code);
}
void CServiceStart::NoticingHost::ProcessButtonData(int comNo, int key) { m_pub.ProcessButtonData(comNo, key); }
void CServiceStart::NoticingHost::PenLeftBoard(int comNo, int penId, int leftType, int position) {
    m_pub.PenLeftBoard(comNo, penId, leftType, position);
}
void CServiceStart::NoticingHost::SetMouseRate(int rate) { m_pub.SetMouseRate(rate); }
int CServiceStart::NoticingHost::ConnectedCount() { return m_pub.ConnectedCount(); }
int CServiceStart::NoticingHost::GetSeq(int comNo) { return m_pub.GetSeq(comNo); }
CONNECTINFO* CServiceStart::NoticingHost::SlotConnectInfo(int seq) { return m_pub.SlotConnectInfo(seq); }
FREQINFO* CServiceStart::NoticingHost::SlotFreqInfo(int seq) { return m_pub.SlotFreqInfo(seq); }
int CServiceStart::NoticingHost::SetCalInfo(int seq, int pointsNum, const int32_t* xy) {
    return m_pub.SetCalInfo(seq, pointsNum, xy);
}

int CServiceStart::NoticingHost::SlotScreenPoints(int seq, int32_t* xy18) {
    return m_pub.SlotScreenPoints(seq, xy18);
}

int CServiceStart::NoticingHost::SlotCalibrationValues(int seq, int32_t* values34) {
    return m_pub.SlotCalibrationValues(seq, values34);
}

bool CServiceStart::InjectionAvailable() const {
    if (!m_link || (g_nPortable != 0 && !m_opt.backend))
        return true; // nothing is to be injected
    const kp::input::InputBackend* b = m_link->injection.backend();
    return b && b->available();
}

QString CServiceStart::InjectionProblem() const {
    const kp::input::InputBackend* b = m_link ? m_link->injection.backend() : nullptr;
    return b ? b->unavailableReason() : QStringLiteral("no backend");
}

QString CServiceStart::InjectionText() const {
    if (!m_link)
        return QStringLiteral("not started");
    if (g_nPortable != 0 && !m_opt.backend)
        return QStringLiteral("off (portable installation)");
    if (!InjectionAvailable())
        return QStringLiteral("UNAVAILABLE (%1)").arg(InjectionProblem());
    return m_link->injection.isMTOK() == 1 ? QStringLiteral("works (pointer and touch)")
                                           : QStringLiteral("works (pointer only)");
}

QString CServiceStart::ScanText() const {
    if (!m_scanning)
        return QStringLiteral("no device scan in this working mode");
    const QString hid = (g_stScanSet.scantype & 1) ? QStringLiteral(", HID whiteboard interfaces") : QString();
    if (!(g_stScanSet.scantype & 4))
        return QStringLiteral("no serial ports (SCANSET/scantype %1)").arg(g_stScanSet.scantype) + hid;
    QString extra;
    for (const std::string& node : kp::device::extraSerialPorts())
        extra += QLatin1String(", ") + QString::fromLocal8Bit(node.c_str());
    const std::vector<std::string> leftOut = kp::device::extraSerialPortsLeftOut();
    if (!leftOut.empty()) {
        QStringList names;
        for (const std::string& node : leftOut)
            names << QString::fromLocal8Bit(node.c_str());
        extra += QStringLiteral(" (not scanned, past the %1 extra ports allowed: %2)")
                     .arg(kp::device::kExtraPortMax)
                     .arg(names.join(QLatin1String(", ")));
    }
    const QString usb = (g_stScanSet.scantype & 2) ? QStringLiteral(", the IR USB board") : QString();
    const QString lan = g_stLanParam.enableLan != 0 ? QStringLiteral(", the LAN board") : QString();
    return QStringLiteral("serial ports /dev/ttyUSB*, /dev/ttyACM*%1 for EM, Zelk, HL and IR boards and the "
                          "wireless receiver%2%3%4, every 8 s")
        .arg(extra, lan, usb, hid);
}

CServiceStart::CServiceStart(const ServiceStartOptions& options) : m_opt(options), m_pub(Pub::instance()) {}

CServiceStart::~CServiceStart() {
    Stop();
}

int CServiceStart::Start() {
    if (m_started)
        return 0;
    PublishDeviceConfig();

    // The pen layer with its outside parts, then its settings and screens.
    m_link = std::make_unique<CServiceLink>(m_pub, m_opt.backend);
    PubDeps deps;
    m_link->fill(deps);
    deps.calibrations = &m_calibrations;
    m_pub.setDeps(deps);
    PubLoadSettings(m_pub);
    m_pub.settings().portable = g_nPortable;
    m_link->app.LoadServerConfig();
    m_link->app.setHooks(WinAppHooks{
        [](int language) { ApplyServiceLanguage(language); },
        nullptr,
        [](const QString& program, const QStringList& args) { return QProcess::startDetached(program, args); },
        [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); },
    });
    m_link->keys.settings().hotkeyMode = ServerConfig.hotkeymode;
    m_link->keys.settings().dual = ServerConfig.DUAL;
    m_link->keys.setSolutions(SolutionsFromXmlTable());
    CalibrationPages::instance().simulateKeyPress = [this](int solution, int key) {
        m_link->keys.Pub_SimulateKeyPress(solution, key);
    };
    m_link->socket.setPort(m_opt.socketPort >= 0 ? m_opt.socketPort : ConfiguredSocketPort());
    m_pub.FreshScreenInfo();
    const Pub::ScreenState scr = m_pub.screenState();
    WriteDebugLog(LOG_CHANNEL_GUI, "GuiInit", 6, "g_nSubScreenX == %d, g_nSubScreenY == %d, g_nSubStartX == %d, g_nSubStartY == %d",
                  scr.subX, scr.subY, scr.subStartX, scr.subStartY);

    // Pen-processing state and the device lists; outside the portable
    // installation the injection driver is loaded.
    m_pub.PubInit();
    if (g_nPortable == 0)
        m_link->injection.InitMT();
    InitDeviceLists();
    kp::device::setBoardHost(&m_host);
    // The wireless receiver rebuilds the tray menu when it comes or goes and
    // starts the pen processing afresh after its setting mode.
    TevWireless::Instance().SetHooks({[] {
                                          if (g_pub_com_class)
                                              g_pub_com_class->EmitRefreshMenu();
                                      },
                                      [this] { m_pub.PubInit(); }});

    if (!m_link->app.CreateServiceWindow()) {
        startLog(3, "the service window cannot be made%s");
        kp::device::setBoardHost(nullptr);
        m_link.reset();
        return -1;
    }
    m_started = true;

    const SERVERCONFIGINFO& c = ServerConfig;
    if (c.writeflash != 1 && c.multiirtest != 1 && c.lighttest != 1 && c.needconnect == 1) {
        DeviceScan_Start();
        m_link->socket.StartSocketThread(c.usesocket);
        m_scanning = true;
    } else {
        startLog(6, "no device scan in this working mode%s");
    }
    return 0;
}

void CServiceStart::StopScan() {
    if (!m_started)
        return;
    m_link->socket.EndSocketThread();
    DeviceScan_Stop();
    Threads_Stop();
    m_scanning = false;
}

void CServiceStart::RestartScan() {
    if (!m_started || m_scanning)
        return;
    DeviceScan_Start();
    m_link->socket.StartSocketThread(ServerConfig.usesocket);
    m_scanning = true;
}

void CServiceStart::Stop() {
    if (!m_started)
        return;
    m_started = false;
    CalibrationPages::instance().simulateKeyPress = nullptr;
    m_link->socket.EndSocketThread();
    DeviceScan_Stop();
    Threads_Stop();
    m_scanning = false;
    TevWireless::Instance().SetHooks({});
    const kp::device::LastConnection last = kp::device::lastConnection();
    g_stLastConnection = CONNECTIONCFG{last.boardType, last.connType, last.port, last.baud};
    kp::device::setBoardHost(nullptr);
    if (HWND w = m_link->app.serviceWindow())
        kp::win::DestroyWindow(w);
    // The pen layer keeps no pointer into the link once it is gone.
    PubDeps deps;
    deps.calibrations = &m_calibrations;
    m_pub.setDeps(deps);
    m_link.reset();
}
