/*
 * Runs LibreOffice as a child process and reports the result through one callback. Starting a
 * conversion first cancels the previous one, then builds a temporary profile, a process and a time
 * limit. Either the process finishing or the timer firing leads to the same ending step, which
 * takes the callback out and queues it on the application's event loop. The blocking form wraps
 * this in a local event loop. A stored callback marks a conversion that still owes an answer, so
 * the handlers do nothing once it is gone.
 */
#include "helpers/office/KpLibreOffice.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <unistd.h>

namespace kp::office {

namespace {
Q_LOGGING_CATEGORY(officeLog, "kp.office")
}

// The names are tried in order, so "soffice" wins when both are on PATH.
QString LibreOfficeProgram() {
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return {};
}

struct KpOfficeConversion::State {
    // Parent of the process and the timer; its end cancels a pending callback.
    std::unique_ptr<QObject> context;
    // The pointer turns null by itself when the context deletes the process, so the tests on it
    // hold after a cancel.
    QPointer<QProcess> process;
    QTimer* limit = nullptr;
    std::unique_ptr<QTemporaryDir> profile;
    QString made, suffix;
    int timeoutMs = 0;
    Done done;
    // Replaced by every cancel: a callback still queued for an older run is dropped.
    std::shared_ptr<int> run = std::make_shared<int>(0);

    // Killing also reaps: the wait lets QProcess notice the end, for at most 5 seconds. That can
    // emit finished() from inside this call, so callers that want no report must empty the stored
    // callback first.
    void killGroup() {
        if (!process || process->state() == QProcess::NotRunning) return;
        // The program runs in a session of its own: its helpers go with it.
        const qint64 pid = process->processId();
        // A negative id signals the whole process group. The test keeps out 0, since kill(0) would
        // hit the caller's own group.
        if (pid > 0) ::kill(pid_t(-pid), SIGKILL);
        process->kill();
        process->waitForFinished(5000);
    }
    void end(bool ok, const QString& output, const QString& error) {
        if (limit) limit->stop();
        // Taking the callback out before it is queued makes a second ending, such as a timeout
        // after a finish, return without a report.
        Done callback = std::move(done);
        done = nullptr;
        if (!callback) return;
        // Called from the event loop, never from inside the process's signal,
        // so the callback may delete or restart the conversion.
        auto call = [callback, ok, output, error, alive = std::weak_ptr<int>(run)] {
            // The weak pointer expires when a cancel or the destructor replaces or frees the run
            // token, so a queued answer of an abandoned run does nothing.
            if (alive.lock()) callback(ok, output, error);
        };
        if (QCoreApplication* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, call, Qt::QueuedConnection);
        else call();
    }
};

KpOfficeConversion::KpOfficeConversion() : m(std::make_unique<State>()) {}

KpOfficeConversion::~KpOfficeConversion() { cancel(); }

bool KpOfficeConversion::running() const { return m->process && m->process->state() != QProcess::NotRunning; }

qint64 KpOfficeConversion::processId() const { return running() ? m->process->processId() : 0; }

// The order is needed: the callback goes first so that the kill reports nothing, the process is
// killed while its object still exists, and the profile folder is removed after the program that
// writes in it has ended.
void KpOfficeConversion::cancel() {
    m->done = nullptr;
    m->run = std::make_shared<int>(0);
    m->killGroup();
    m->context.reset(); // the process and the timer with it
    m->process = nullptr;
    m->limit = nullptr;
    m->profile.reset();
}

bool KpOfficeConversion::start(const QString& input, const QString& suffix, const QString& outFolder, int timeoutMs,
                               Done done, QString* error) {
    cancel();
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QString program = LibreOfficeProgram();
    if (program.isEmpty())
        return fail(QStringLiteral("LibreOffice is not installed; the .%1 format needs it (\"soffice\" was not found)").arg(suffix));
    const QFileInfo source(input);
    if (!source.isFile()) return fail(QStringLiteral("no file to convert at %1").arg(input));
    m->profile = std::make_unique<QTemporaryDir>(QDir(outFolder).filePath(QStringLiteral("lo-profile-XXXXXX")));
    if (!m->profile->isValid()) return fail(QStringLiteral("no profile folder for LibreOffice in %1").arg(outFolder));
    m->context = std::make_unique<QObject>();
    auto* process = new QProcess(m->context.get());
    m->process = process;
    m->limit = new QTimer(m->context.get());
    m->limit->setSingleShot(true);
    // "pdf:calc_pdf_Export:{...}" names a filter and its options after the format.
    const QString extension = suffix.section(QLatin1Char(':'), 0, 0);
    // The path LibreOffice is expected to write, worked out beforehand. An input "plan.v2.xlsx"
    // with the suffix "pdf:calc_pdf_Export:{...}" gives "plan.v2.pdf": only the last extension is
    // replaced, and the filter part is dropped.
    m->made = QDir(outFolder).filePath(source.completeBaseName() + QLatin1Char('.') + extension);
    m->suffix = extension;
    m->timeoutMs = timeoutMs;
    m->done = std::move(done);
    process->setProgram(program);
    process->setArguments({QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(m->profile->path()).toString(),
                           QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), suffix,
                           QStringLiteral("--outdir"), QDir(outFolder).absolutePath(), source.absoluteFilePath()});
    // Both output streams are merged so that one readAll in the finished handler logs errors as
    // well.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // Runs in the child before the program starts. The new session makes the child's process id
    // its group id too, which the group kill relies on.
    process->setChildProcessModifier([] { ::setsid(); });
    State* state = m.get();
    // An exit code of 0 is not enough: the expected file must exist as well, or the run counts as
    // failed.
    QObject::connect(process, &QProcess::finished, m->context.get(), [state](int code, QProcess::ExitStatus status) {
        if (!state->done) return;
        const QString log = state->process ? QString::fromLocal8Bit(state->process->readAll()).trimmed() : QString();
        if (status != QProcess::NormalExit || code != 0 || !QFileInfo(state->made).isFile()) {
            qCWarning(officeLog).noquote() << "LibreOffice conversion failed:" << log;
            state->end(false, {}, QStringLiteral("LibreOffice could not convert the file to .%1").arg(state->suffix));
            return;
        }
        state->end(true, state->made, {});
    });
    QObject::connect(m->limit, &QTimer::timeout, m->context.get(), [state] {
        if (!state->done) return;
        qCWarning(officeLog) << "LibreOffice conversion stopped after" << state->timeoutMs << "ms";
        // The callback is set aside during the kill, because finished() may fire there and would
        // report a general failure. It is put back so that the timeout message is the one
        // delivered.
        Done keep = std::move(state->done);
        state->done = nullptr;
        state->killGroup();
        state->done = std::move(keep);
        state->end(false, {}, QStringLiteral("LibreOffice did not finish the conversion in %1 s").arg(state->timeoutMs / 1000.0));
    });
    process->start();
    if (!process->waitForStarted(10000)) {
        // The reason is copied before the cancel, which deletes the process that holds it.
        const QString why = process->errorString();
        m->done = nullptr;
        cancel();
        return fail(QStringLiteral("LibreOffice could not be started: %1").arg(why));
    }
    // The limit counts from the started program, so the wait for its start is not included. A
    // negative limit becomes 0 and fires as soon as the event loop turns.
    m->limit->start(std::max(timeoutMs, 0));
    return true;
}

bool ConvertWithLibreOffice(const QString& input, const QString& suffix, const QString& outFolder, QString* output,
                            QString* error, int timeoutMs) {
    KpOfficeConversion conversion;
    bool finished = false, ok = false;
    QString made, why;
    QEventLoop loop;
    if (!conversion.start(input, suffix, outFolder, timeoutMs,
                          [&](bool success, const QString& out, const QString& reason) {
                              finished = true;
                              ok = success;
                              made = out;
                              why = reason;
                              loop.quit();
                          },
                          error))
        return false;
    // A quit before exec has no effect, so entering the loop after the answer has already come
    // would wait forever.
    if (!finished) loop.exec();
    if (!ok) {
        if (error) *error = why;
        return false;
    }
    if (output) *output = made;
    return true;
}

} // namespace kp::office
