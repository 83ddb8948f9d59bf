// The board service program: prepares the program and configuration
// folders, reads the configuration and the board data files, opens the log,
// wires the pen layer, the device layer and the links to the application,
// starts the device scan and runs the event loop. With --exit-after-start it
// leaves as soon as the start is done (used to check an installation): then
// a window link that cannot listen makes the check fail.
//
// Only one service runs per user (the named mutex "Gallion"): a second start
// says so and exits 0. The hidden main window "Tev-Quillpost" owns the tray
// icon and its menu (or, on a desktop without a tray, runs without one) and
// ends the service in order from the menu's Quit, a WM_CLOSE over the window
// link or a signal. The style sheet "Gallion.qss" is read from the working
// folder, else from the program folder.
//
// The program tells its user on standard error (the journal under a service
// manager): one line at start (data folder, log, input injection, window
// link, scan), and the warnings that must be seen whatever the log level
// says. SIGTERM and SIGINT quit in order: the socket link, the scan and the
// readers stop, the quit settings are saved and the window link's socket is
// removed.
#include "platform/win/KpDisplayCheck.h"
#include "platform/win/KpNamedMutex.h"
#include "platform/win/KpWindowMessages.h"
#include "service/device/ir/PCBDesign.h"
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"
#include "service/shell/BestBoardComm.h"
#include "service/shell/BoardDataFiles.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/LangInfo.h"
#include "service/shell/ServerConfig.h"
#include "service/shell/ServiceStart.h"
#include "service/shell/SingleInstance.h"
#include "service/shell/WarningBoxes.h"
#include "service/tools/update/SelfUpdate.h"
#include "service/tools/update/UpdateInstaller.h"
#include "service/pen/PUBComClass.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kExitNoDisplay = 2;
constexpr int kExitNoWindowLink = 3;
constexpr int kExitNoRuntimeFolder = 3;

// A self-update leaves the replaced program behind under this name.
void removeLeftoverProgram() {
    const QString file = ServiceAppDir() + QStringLiteral("/old_Gallion");
    const QByteArray name = QFile::encodeName(file);
    if (!QFileInfo::exists(file)) {
        WriteDebugLog(LOG_CHANNEL_GUI, "GuiInit", 6, "file: %s not exists!!It's OK!! Go on!", name.constData());
        return;
    }
    WriteDebugLog(LOG_CHANNEL_GUI, "GuiInit", 6, "file:%s exists, will be deleted", name.constData());
    if (QFile::remove(file)) WriteDebugLog(LOG_CHANNEL_GUI, "GuiInit", 6, "remove file:%s OK!!", name.constData());
    else WriteDebugLog(LOG_CHANNEL_GUI, "GuiInit", 3, "remove file:%s ERR!!", name.constData());
}

// The style sheet, as Latin-1 text; none when no file can be read.
QString readStyleSheet() {
    for (const QString& file : {QDir::current().filePath(QStringLiteral("Gallion.qss")),
                                ServiceAppDir() + QStringLiteral("/Gallion.qss")}) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) return QString::fromLatin1(f.readAll());
    }
    return {};
}

void noticeToStderr(const char* text) {
    std::fprintf(stderr, "Gallion: %s\n", text);
    std::fflush(stderr);
}

// SIGTERM and SIGINT end up as a quit of the event loop, through a pipe the
// handler writes one byte to.
int g_signalPipe[2] = {-1, -1};

void onQuitSignal(int signal) {
    const char c = char(signal);
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
    errno = saved;
}

void quitOnSignals(QApplication& app) {
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        ServiceNotice("main", "cannot watch for SIGTERM and SIGINT (%s)", std::strerror(errno));
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char c = 0;
        while (::read(g_signalPipe[0], &c, 1) == 1) {
        }
        WriteDebugLog(LOG_CHANNEL_GUI, "main", 3, "signal %d: quitting", int(c));
        QCoreApplication::exit(0);
    });
    struct sigaction sa{};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

void printStartLine(const CServiceStart& service, const QString& socketPath) {
    const QString log = g_nDebugLevel > 0
                            ? QStringLiteral("log level %1, logs in %2").arg(g_nDebugLevel.load()).arg(DebugLogFolder())
                            : QStringLiteral("log off (COMMON/debuglevel 0)");
    const QString link = socketPath.isEmpty() ? QStringLiteral("window link UNAVAILABLE")
                                              : QStringLiteral("window link %1").arg(socketPath);
    const QString line = QStringLiteral("Gallion %1 started: data folder %2; %3; input injection %4; %5; scans %6")
                             .arg(DriverVersionText(), QString::fromLocal8Bit(g_szConfigPath), log,
                                  service.InjectionText(), link, service.ScanText());
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

int main(int argc, char** argv) {
    const QString noDisplay = kp::win::displayProblem(argc, argv);
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr,
                     "Gallion: no graphical display (%s).\n"
                     "The board service needs a graphical desktop session. To try it without one, start it\n"
                     "on the offscreen platform: QT_QPA_PLATFORM=offscreen %s\n",
                     noDisplay.toLocal8Bit().constData(), argv[0]);
        return kExitNoDisplay;
    }

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Standard error carries the start line and the notices; the layers'
    // debug lines stay out of it unless QT_LOGGING_RULES asks for them.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("kp.*.debug=false"));
    SetServiceNoticeSink(noticeToStderr);
    quitOnSignals(app);
    const bool exitAfterStart = app.arguments().contains(QStringLiteral("--exit-after-start"));
    // Warnings never hold the start, the readers or the quit: their boxes are
    // shown without a modal loop once the links are up (none offscreen).
    WarningBoxes boxes;
    if (exitAfterStart) {
        SetWarningBoxHandler(nullptr); // warnings are logged only
    } else {
        SetWarningBoxHandler([&boxes](const QString& title, const QString& text) { boxes.Warn(title, text); });
    }
    struct DropHandler {
        ~DropHandler() { SetWarningBoxHandler(nullptr); }
    } dropHandler;

    InitCodecAndAppDir();
    CheckDefaultCfgFile();
    if (SetConfigDirPath() != 0) {
        ServiceNotice("main", "no configuration folder can be used (see the log); the service cannot start");
        return -1;
    }
    SetDriverVerisonInClientXml();
    const QByteArray user = UserCfgFilePath().toLocal8Bit();
    const int lang = GetConfigValue("LANGUAGE/Langtype", user.constData());
    g_nLanguage = lang == KP_CFG_ABSENT ? 1 : lang;
    const int level = GetConfigValue("COMMON/debuglevel", user.constData());
    g_nDebugLevel = level == KP_CFG_ABSENT ? 0 : level;
    if (g_nLanguage == 0) SetLanguage();
    GetLangInfo();
    if (ReadCfgValue() == -1) {
        ServiceNotice("main", "the configuration cannot be loaded; the service cannot start");
        return -1;
    }
    AboutDatToLog();
    switch (CheckAppRun()) {
    case InstanceCheck::First: break;
    case InstanceCheck::AlreadyRunning:
        ServiceNotice("main", "the board service already runs for this user; this start ends");
        check_app_run(); // the warning box
        // The box stays until it is closed (or a signal ends this start).
        if (boxes.Release() > 0) {
            QApplication::setQuitOnLastWindowClosed(true);
            app.exec();
        }
        CloseDebugLogs();
        return 0;
    case InstanceCheck::Unavailable:
        // Not "another instance": nothing runs, so this start fails.
        ServiceNotice("main", "the single-instance lock cannot be made in %s; the service cannot start",
                      kp::win::NamedMutex::lockFilePath(QStringLiteral("Gallion")).toLocal8Bit().constData());
        CloseDebugLogs();
        return kExitNoRuntimeFolder;
    }
    // A self-update killed part-way is finished or undone before anything
    // reads the files it replaces.
    kp::update::SettleUpdateAtStart(ServiceAppDir());
    removeLeftoverProgram();
    irtouch::LoadPcbTables(); // commpcb.dat, then pcbdesign.dat
    if (g_nDebugLevel > 0 && !exitAfterStart) ShowWarningBox(ShellText(671), ShellText(651));
    ReadIRUSBDat();
    if (ServerConfig.multiirtest == 1) ReadMultiIRDat();
    if (ServerConfig.lighttest == 1) ReadLightDat();
    CServiceStart service;
    if (service.Start() != 0) {
        ServiceNotice("main", "the service window cannot be made; the service cannot start");
        CloseDebugLogs();
        return -1;
    }
    WriteDebugLog(LOG_CHANNEL_GUI, "main", 6, "Gallion %s started", DriverVersionText().toLatin1().constData());
    g_gui_nIsScanning = service.scanning() ? 1 : 0;

    // The hidden main window with the tray; its quit stops what the service
    // started and saves the quit keys.
    BestBoardComm window(service.pub().pool());
    window.setMaximumSize(0, 0);
    window.showMinimized();
    window.setQuitSteps({[&service] { service.Stop(); }, [] { SaveConfigOnQuit(); }});
    g_pub_com_class->ConnectToMainWindow(&window);
    // Queued: the quit removes the window link whose procedure delivers it.
    service.link().app.setShellHandler([&window](UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg != WM_CLOSE_MSG && msg != WM_DISPLAYCHANGE_MSG) return false;
        QMetaObject::invokeMethod(&window, [&window, msg, wParam, lParam] { window.winEvent(msg, wParam, lParam); },
                                  Qt::QueuedConnection);
        return true;
    });
    window.setServiceStop([&service] {
        service.StopScan();
        g_gui_nIsScanning = 0;
    });
    window.setServiceRestart([&service] {
        service.RestartScan();
        g_gui_nIsScanning = service.scanning() ? 1 : 0;
    });
    window.CheckBoard();
    // The multi-IR signal test works in place of the board service.
    if (ServerConfig.multiirtest == 1 && !exitAfterStart) window.OpenMultiIRTest(false);
    else if (ServerConfig.lighttest == 1 && !exitAfterStart) window.LightTestDialog();
    // The production start: the board-information page in place of the scan.
    else if (ServerConfig.writeflash == 1 && !exitAfterStart) window.BurnBoardInfoDialog();
    app.setStyleSheet(readStyleSheet());

    const QString socketPath = kp::win::messageBusSocketPath();
    printStartLine(service, socketPath);
    if (!service.InjectionAvailable())
        ServiceNotice("main", "input injection is unavailable (%s): board pens do not move the pointer",
                      service.InjectionProblem().toLocal8Bit().constData());
    int rc = 0;
    if (socketPath.isEmpty()) {
        ServiceNotice("main", "the window link cannot listen in %s: the whiteboard application cannot reach the service",
                      kp::win::messageFolder().isEmpty() ? "the runtime folder (unusable)"
                                                         : kp::win::messageFolder().toLocal8Bit().constData());
        if (exitAfterStart)
            rc = kExitNoWindowLink;
    }

    // The links are up: the warnings held so far are shown once the loop runs.
    QTimer::singleShot(0, &app, [&boxes] { boxes.Release(); });
    if (exitAfterStart) QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    const int loop = app.exec();
    if (rc == 0)
        rc = loop;
    window.RunQuitSteps(); // after a signal; done already after Quit or WM_CLOSE
    service.Stop();
    VOS_StopAllThreads(2500);
    kp::win::shutdownMessageBus();
    WriteDebugLog(LOG_CHANNEL_GUI, "main", 3, "Gallion stopped");
    CloseDebugLogs();
    return rc;
}
