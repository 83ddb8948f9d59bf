/*
 * Joins the update state machine to the installer and the restart. StartSelfUpdate fills
 * RenovateOptions with paths under the configuration and cache folders, and its install callback
 * passes the package to InstallPackage. A finished code of 0 leads on to RestartProgram; other
 * codes leave the running service as it is. SettleUpdateAtStart deals with the journal an
 * interrupted InstallPackage leaves in the program folder.
 */
#include "service/tools/update/SelfUpdate.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/ServerConfig.h"
#include "service/tools/update/Renovate.h"
#include "service/tools/update/UpdateInstaller.h"
#include "service/tools/update/UpdateSignature.h"
#include "service/tools/update/XmlFiles.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>

#include <unistd.h>

namespace kp::update {

QString ClientUpdateFile() { return QString::fromLocal8Bit(g_szConfigPath) + QStringLiteral("/ClientUpdate.xml"); }

bool SelfUpdateOffered() {
    // With an empty configuration path the name would become /ClientUpdate.xml, a file in the root
    // folder.
    if (!g_szConfigPath[0]) return false;
    return !XmlFiles(ClientUpdateFile()).ReadValue(QStringLiteral("Updater"), QStringLiteral("UpdateConfigUrl")).trimmed().isEmpty();
}

bool ProgramFolderIsOwn(const QString& folder) {
    const QFileInfo info(folder);
    // Ownership alone is not enough: a folder of the user's with mode 0555 fails the W_OK test for
    // an ordinary user.
    return info.isDir() && info.ownerId() == ::getuid() && ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

bool StartSelfUpdate(QObject* parent, std::function<bool()> quitSteps) {
    // The QPointer turns null once the finished object is deleted, so a later call never reads a
    // dangling pointer.
    static QPointer<Renovate> running;
    if (running && running->running()) return false;
    const QString programDir = ServiceAppDir();
    if (!ProgramFolderIsOwn(programDir)) {
        QMessageBox::information(nullptr, QStringLiteral("Gallion"), QStringLiteral("This installation is updated through the package manager."));
        return false;
    }
    // Static because Renovate gets a bare pointer to it and works on after this function has
    // returned.
    static BoxPrompter prompter;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Gallion");
    RenovateOptions o;
    o.clientXml = ClientUpdateFile();
    o.downloadFolder = cache + QStringLiteral("/download");
    o.publicKey = BuiltInPublicKey();
    o.install = [programDir, cache](const QString& package, const QString&, const QString&) {
        InstallTargets t;
        t.programDir = programDir;
        t.configDir = QString::fromLocal8Bit(g_szConfigPath);
        t.stagingParent = cache;
        QString error;
        if (InstallPackage(package, t, &error) == 0) return true;
        QMessageBox::information(nullptr, QStringLiteral("Gallion"), error);
        return false;
    };
    auto* r = new Renovate(o, &prompter, parent);
    running = r;
    QObject::connect(r, &Renovate::finished, r, [r, programDir, quitSteps](int code) {
        // Deletion is deferred because this runs inside a signal of r.
        r->deleteLater();
        if (code != 0) return;
        RestartProgram(programDir + QStringLiteral("/Gallion"), quitSteps, ExecProgram);
    });
    r->start();
    return true;
}

int SettleUpdateAtStart(const QString& programDir) {
    QString problem;
    const int settled = SettleInterruptedInstall(programDir, &problem);
    if (settled < 0)
        ShowWarningBox(QStringLiteral("Gallion"),
                       QStringLiteral("An update of the board service in %1 was interrupted and can be neither "
                                      "finished nor undone: %2. The folder may hold old and new files side by "
                                      "side; install the board service again.")
                           .arg(programDir, problem));
    return settled;
}

} // namespace kp::update
