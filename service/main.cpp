// The board service program: prepares the program and configuration
// folders, reads the configuration and the board data files, opens the log,
// wires the pen layer, the device layer and the links to the application,
// starts the device scan and runs the event loop. With --exit-after-start it
// leaves as soon as the start is done (used to check an installation).
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"
#include "service/shell/BoardDataFiles.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/LangInfo.h"
#include "service/shell/ServerConfig.h"
#include "service/shell/ServiceStart.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const bool exitAfterStart = app.arguments().contains(QStringLiteral("--exit-after-start"));
    if (exitAfterStart) {
        SetWarningBoxHandler(nullptr); // warnings are logged only
    } else {
        SetWarningBoxHandler([](const QString& title, const QString& text) {
            QMessageBox::warning(nullptr, title, text);
        });
    }

    InitCodecAndAppDir();
    CheckDefaultCfgFile();
    if (SetConfigDirPath() != 0) return -1;
    SetDriverVerisonInClientXml();
    const QByteArray user = UserCfgFilePath().toLocal8Bit();
    const int lang = GetConfigValue("LANGUAGE/Langtype", user.constData());
    g_nLanguage = lang == KP_CFG_ABSENT ? 1 : lang;
    const int level = GetConfigValue("COMMON/debuglevel", user.constData());
    g_nDebugLevel = level == KP_CFG_ABSENT ? 0 : level;
    if (g_nLanguage == 0) SetLanguage();
    GetLangInfo();
    if (ReadCfgValue() == -1) return -1;
    AboutDatToLog();
    ReadCommPcbDat();
    ReadPcbDesignDat();
    ReadIRUSBDat();
    if (ServerConfig.multiirtest == 1) ReadMultiIRDat();
    if (ServerConfig.lighttest == 1) ReadLightDat();
    CServiceStart service;
    if (service.Start() != 0) {
        CloseDebugLogs();
        return -1;
    }
    WriteDebugLog(LOG_CHANNEL_GUI, "main", 6, "Gallion %s started", DriverVersionText().toLatin1().constData());

    if (exitAfterStart) QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    const int rc = app.exec();
    service.Stop();
    VOS_StopAllThreads(2500);
    CloseDebugLogs();
    return rc;
}
