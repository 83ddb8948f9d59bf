/*
 * Checks the lesson file, looks for xdg-email, runs it with the file attached and turns its exit
 * into one MailResult. With an owner the call returns at once and the process signals bring the
 * answer; without one it blocks until the answer is there. A bad file or a missing mail program is
 * reported through done before the call returns, in both cases.
 */
#include "frame/KpMail.h"

#include "frame/KpNotice.h"
#include "frame/ShellwardState.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

Q_LOGGING_CATEGORY(mailLog, "kp.frame.mail")

namespace kp::frame {

QString mailErrorText() { return QStringLiteral("E-mail sending error"); }

QString noMailProgramText() {
    return mailErrorText() + QStringLiteral("\n\nNo mail program is set up on this computer, so the lesson was not "
                                            "sent. Save the lesson and attach its file to a mail yourself.");
}

void SendDocumentByMail(QObject* owner, const QString& path, std::function<void(MailResult)> done,
                        std::function<void(const QString&)> notify) {
    QPointer<QObject> guard(owner);
    // The lambdas hold copies of the callbacks, because the answer can come after this function
    // has returned. An owner that is not a widget gives the notice no parent window.
    auto tell = [guard, notify](const QString& text) {
        if (notify) notify(text);
        else ShowNotice(state().builder, qobject_cast<QWidget*>(guard.data()), text, QString(), MB_OK | MB_ICONERROR);
    };
    auto finish = [done](MailResult r) { if (done) done(r); };
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        qCInfo(mailLog).noquote() << "no file to mail:" << path;
        finish(MailResult::BadFile);
        return;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        qCInfo(mailLog) << "no mail program (xdg-email) is installed";
        tell(noMailProgramText());
        finish(MailResult::NoMailClient);
        return;
    }
    const QString file = info.absoluteFilePath();
    // The path is one argument of its own: no shell ever sees it.
    const QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Mail"),
                                QStringLiteral("--attach"), file};
    auto* process = new QProcess(owner);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Deletion is deferred because this can run inside one of the process's own signals.
    auto answered = [process, file, tell, finish](bool started, int code) {
        process->deleteLater();
        if (started && code == 0) {
            finish(MailResult::HandedOver);
            return;
        }
        qCWarning(mailLog) << "xdg-email answered" << code << (started ? "" : "(not started)");
        // 3: no tool to compose the mail, 4: the mail program did not take it.
        tell(started && (code == 3 || code == 4) ? noMailProgramText() : mailErrorText());
        // Each failure that ends here removes the file, so callers must pass a copy they can
        // spare.
        if (QFile::exists(file) && !QFile::remove(file)) qCWarning(mailLog).noquote() << "could not remove" << file;
        finish(MailResult::Failed);
    };
    // The wait is limited to 10 seconds for the start and 60 for the end; running out of either
    // counts as Failed with code -1.
    if (!owner) {
        process->start();
        const bool started = process->waitForStarted(10000);
        const bool ended = started && process->waitForFinished(60000);
        answered(started && ended && process->exitStatus() == QProcess::NormalExit, ended ? process->exitCode() : -1);
        return;
    }
    QObject::connect(process, &QProcess::finished, process, [process, answered](int code, QProcess::ExitStatus status) {
        answered(status == QProcess::NormalExit, code);
    });
    // A program that fails to start sends no finished signal, so it is answered here. A crash is
    // left to the finished handler, which keeps it to one answer per run.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answered](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) answered(false, -1);
    });
    // Started after both connections, since a failure may be signalled during start itself.
    process->start();
}

} // namespace kp::frame
