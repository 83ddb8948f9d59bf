// The board service program.
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const bool exitAfterStart = app.arguments().contains(QStringLiteral("--exit-after-start"));
    SetServiceAppDir(QCoreApplication::applicationDirPath());
    WriteDebugLog(LOG_CHANNEL_GUI, "main", 6, "Gallion %s starting", DriverVersionText().toLatin1().constData());
    if (exitAfterStart) QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    const int rc = app.exec();
    VOS_StopAllThreads(2500);
    CloseDebugLogs();
    return rc;
}
