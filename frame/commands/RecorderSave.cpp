/*
 * Takes a finished recording from its temporary files to the place the user picks. One save runs
 * through start, chooseTarget, the merge and writeTarget; an AVI target is finished within that
 * call, while any other extension leaves a QProcess running and ends later in conversionEnded.
 * Failures to write or convert go through keep, which leaves an AVI behind, and each outcome is
 * reported through finish. The paths in the members carry the state between these steps, and
 * m_process being set means that a conversion is under way. The conversion needs a running event
 * loop.
 */
#include "frame/commands/RecorderSave.h"

#include "frame/commands/LessonFolderHiding.h"
#include "frame/commands/RecorderMerge.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QTimer>

#include <filesystem>

Q_LOGGING_CATEGORY(recorderSaveLog, "kp.frame.recorder.save")

namespace kp::frame {

namespace {

// A missing or empty file counts as one byte, so the space asked for is never zero.
qint64 sizeOrOne(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() ? std::max<qint64>(1, info.size()) : 1;
}

// Puts `from` in place of `to` in one step (an existing target is replaced
// only by a complete file).
bool renameOver(const QString& from, const QString& to) {
    // QFile::rename refuses a target that exists, whereas this call replaces it. The new file lies
    // in the target's own folder, so no move between disks is involved.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdString()), std::filesystem::path(to.toStdString()), error);
    if (error) qCWarning(recorderSaveLog) << "cannot put" << from << "in place of" << to << error.message().c_str();
    return !error;
}

// QFile::copy would refuse here, since chooseTarget has already created the file `to`. An empty
// read means either the end or an error, which in.error() tells apart; the flush brings out a
// write error still hidden in the buffer.
bool copyInto(const QString& from, const QString& to) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size()) return false;
    return in.error() == QFileDevice::NoError && out.flush();
}

// A name in the folder no file has: base + ".avi", else base + "-N.avi".
QString freeAviName(const QString& folder, const QString& base) {
    const QDir dir(folder);
    QString path = dir.filePath(base + QStringLiteral(".avi"));
    for (int n = 1; QFileInfo::exists(path) && !QFile::remove(path); ++n)
        path = dir.filePath(QStringLiteral("%1-%2.avi").arg(base).arg(n));
    return path;
}

} // namespace

// The hooks hold `saver` by reference and `parent` as a plain pointer, so both must outlive their
// use.
RecorderSave::Hooks RecorderSave::dialogHooks(QWidget* parent, RecorderSave& saver) {
    const QString title = QStringLiteral("Save the recording");
    Hooks hooks;
    hooks.chooseTarget = [parent, title](const QString& suggested) {
        QFileDialog dialog(parent, title, suggested,
                           QStringLiteral("AVI (*.avi);;MP4 (*.mp4);;Other formats ffmpeg writes (*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);  // asked by the save itself
        HideLessonWorkingFolders(&dialog);
        dialog.setDefaultSuffix(QStringLiteral("avi"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                        : QString();
    };
    hooks.confirmOverwrite = [parent, title](const QString& target) {
        return QMessageBox::question(parent, title,
                                     QStringLiteral("%1 already exists. Do you want to replace it?")
                                         .arg(QDir::toNativeSeparators(target))) == QMessageBox::Yes;
    };
    hooks.tell = [parent, title](const QString& text) { QMessageBox::information(parent, title, text); };
    // Shared because a std::function may be copied and every copy must see the same window. The
    // QPointer turns null by itself when the parent deletes the dialog first.
    auto progress = std::make_shared<QPointer<QProgressDialog>>();
    hooks.converting = [parent, progress, &saver](bool shown) {
        if (!shown) {
            if (*progress) (*progress)->deleteLater();
            *progress = nullptr;
            return;
        }
        // A range of 0 to 0 shows a busy bar, as the length of the conversion is not known.
        auto* dialog = new QProgressDialog(QStringLiteral("Converting the recording..."), QStringLiteral("Cancel"), 0, 0,
                                           parent);
        dialog->setWindowTitle(QStringLiteral("Save the recording"));
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        // Both signals may arrive for one closing of the window; a second cancel only repeats the
        // kill.
        QObject::connect(dialog, &QProgressDialog::canceled, [&saver] { saver.cancel(); });
        QObject::connect(dialog, &QDialog::rejected, [&saver] { saver.cancel(); });
        dialog->show();
        *progress = dialog;
    };
    return hooks;
}

// One folder for all savers while the program runs, empty at first. chooseTarget sets it only
// after a choice has passed all its checks.
QString& RecorderSave::lastFolder() {
    static QString folder;
    return folder;
}

RecorderSave::RecorderSave(Hooks hooks, QString ffmpeg, QString folder)
    : m_hooks(std::move(hooks)), m_ffmpeg(std::move(ffmpeg)), m_folder(std::move(folder)) {}

RecorderSave::~RecorderSave() {
    if (m_process) {
        // Disconnected before the kill, so that the handlers, which use this object's members, do
        // not run while it is being destroyed. Calls already queued are dropped with m_timer,
        // their context object.
        m_process->disconnect();
        m_process->kill();
        m_process->waitForFinished(2000);
        if (!m_partial.isEmpty()) QFile::remove(m_partial);
    }
}

// The merge runs inside this call and blocks it; only the conversion is left to the event loop.
void RecorderSave::start(const QString& video, const QString& sound, std::function<void(Outcome)> done) {
    m_video = video;
    m_sound = sound;
    m_done = std::move(done);
    m_kept.clear();
    m_cancelled = false;
    if (!chooseTarget()) {
        // Leaving the dialog discards the recording: the recorded video and sound are deleted.
        removeTemporaries(false);
        finish(Outcome::Cancelled);
        return;
    }
    // The merge: the picture copied, the sound compressed; without a usable
    // sound (or ffmpeg) the picture alone is saved.
    m_merged = freeAviName(m_folder, QFileInfo(m_target).completeBaseName());
    m_mergeResult = m_ffmpeg.isEmpty() || m_sound.isEmpty()
                        ? MergeNoSound
                        : MergeVideoAudio(m_ffmpeg, ProbeProgramFor(m_ffmpeg), m_video, m_sound, m_merged);
    if (m_mergeResult == MergeNoVideo || m_mergeResult == MergeFirstNotVideo) {
        // A missing ffprobe also ends as MergeNoVideo, so the result alone does not prove the
        // video bad. A file with content is still saved, only without the merge.
        if (!QFileInfo(m_video).isFile() || QFileInfo(m_video).size() == 0) {
            if (m_hooks.tell) m_hooks.tell(QStringLiteral("The recording could not be read and was not saved."));
            removeTemporaries(false);
            finish(Outcome::Failed);
            return;
        }
    }
    // From here on m_source equal to m_video means that the saved file has no sound;
    // tellWithoutSound relies on it.
    m_source = m_mergeResult == MergeWritten ? m_merged : m_video;
    writeTarget();
}

// Asks until a choice passes every check or the dialog is cancelled. Space is checked before the
// replace question, so the user is not asked about a file that would not fit. After a refusal the
// dialog opens again in the folder just tried, with the same suggested name.
bool RecorderSave::chooseTarget() {
    QString folder = lastFolder();
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QDateTime now = QDateTime::currentDateTime();
    // The numbers are not padded: five past nine gives 9-5, not 09-05.
    const QString name = QStringLiteral("%1-%2-%3-%4-%5-%6.avi")
                             .arg(now.date().year()).arg(now.date().month()).arg(now.date().day())
                             .arg(now.time().hour()).arg(now.time().minute()).arg(now.time().second());
    for (;;) {
        QString target = m_hooks.chooseTarget ? m_hooks.chooseTarget(QDir(folder).filePath(name)) : QString();
        if (target.isEmpty()) return false;
        // Covers names that come from a hook without an extension; the dialog adds its own default
        // suffix.
        if (QFileInfo(target).suffix().isEmpty()) target += QStringLiteral(".avi");
        const QFileInfo info(target);
        const QString targetFolder = info.absolutePath();
        folder = targetFolder;
        // A video of 100,000,000 bytes without sound needs 1.2 * 100,000,001, cut to 120,000,001
        // bytes.
        const qint64 needed = qint64(1.2 * double(sizeOrOne(m_video) + sizeOrOne(m_sound)));
        qint64 free = -1;
        if (m_hooks.freeBytes) {
            free = m_hooks.freeBytes(targetFolder);
        } else {
            const QStorageInfo storage(targetFolder);
            if (storage.isValid()) free = storage.bytesAvailable();
        }
        // Free space that is unknown stays -1 and lets the choice through.
        if (free >= 0 && free < needed) {
            if (m_hooks.tell) m_hooks.tell(insufficientSpaceText());
            continue;
        }
        if (info.exists() && !(m_hooks.confirmOverwrite && m_hooks.confirmOverwrite(info.absoluteFilePath()))) continue;
        // The target folder must take a new file: the file the result is
        // written into, renamed over the target when complete.
        QTemporaryFile probe(QDir(targetFolder).filePath(QStringLiteral(".recording-XXXXXX.") + info.suffix()));
        // The file must outlive `probe`, because writeTarget fills it later under the name in
        // m_partial. It carries the target's suffix since ffmpeg chooses the format by it.
        probe.setAutoRemove(false);
        if (!probe.open()) {
            if (m_hooks.tell)
                m_hooks.tell(QStringLiteral("The folder %1 cannot be written. Please choose another folder.")
                                 .arg(QDir::toNativeSeparators(targetFolder)));
            continue;
        }
        m_partial = probe.fileName();
        probe.close();
        m_target = info.absoluteFilePath();
        lastFolder() = targetFolder;
        return true;
    }
}

void RecorderSave::writeTarget() {
    // Compared without case, so "talk.AVI" is copied and not converted.
    if (QFileInfo(m_target).suffix().compare(QStringLiteral("avi"), Qt::CaseInsensitive) == 0) {
        if (copyInto(m_source, m_partial) && renameOver(m_partial, m_target)) {
            // After the rename the temporary name stands for no file, so it is forgotten.
            m_partial.clear();
            removeTemporaries(false);
            tellWithoutSound();
            finish(Outcome::Saved);
        } else {
            keep(QStringLiteral("The recording could not be written to %1."));
        }
        return;
    }
    if (m_ffmpeg.isEmpty()) {
        keep(QStringLiteral("The recording could not be converted to %1: ffmpeg is not installed."));
        return;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    // The time limit only kills the process; the end is then handled by the finished signal, as
    // for any other failure.
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        qCWarning(recorderSaveLog) << "the conversion took longer than" << m_timeLimitMs << "ms";
        if (m_process) m_process->kill();
    });
    QObject::connect(m_process.get(), &QProcess::finished, [this](int code, QProcess::ExitStatus status) {
        // A process that ends well can still leave nothing, so the size is tested too. A cancel
        // counts as a failure even when the exit code is 0.
        const bool ok = !m_cancelled && status == QProcess::NormalExit && code == 0 && QFileInfo(m_partial).size() > 0;
        if (!ok) qCWarning(recorderSaveLog) << "the conversion failed:" << m_process->readAllStandardError().left(400);
        // Queued, because conversionEnded gives up m_process, which is still sending this signal.
        // `ok` is settled here, so a cancel that comes between the two no longer stops a good
        // result from being saved.
        QMetaObject::invokeMethod(m_timer.get(), [this, ok] { conversionEnded(ok, {}); }, Qt::QueuedConnection);
    });
    // A process that fails to start sends no finished signal. Other errors, such as a crash, are
    // followed by one and are left to it, so the end is handled once.
    QObject::connect(m_process.get(), &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            QMetaObject::invokeMethod(m_timer.get(), [this] { conversionEnded(false, {}); }, Qt::QueuedConnection);
    });
    // Shown before the start: the end arrives as a queued call, so the window is closed only after
    // it was opened.
    if (m_hooks.converting) m_hooks.converting(true);
    m_timer->start(m_timeLimitMs);
    m_process->start(m_ffmpeg, ConversionArguments(m_source, m_partial));
}

void RecorderSave::cancel() {
    if (!m_process) return;
    // Set before the kill, so that the finished handler and the message in conversionEnded see a
    // cancel and not a failure.
    m_cancelled = true;
    m_process->kill();
}

void RecorderSave::conversionEnded(bool ok, const QString&) {
    // Lets only the first call through; after the release below, converting() is false.
    if (!m_process) return;
    m_timer->stop();
    // The process object goes after this call: it may be the sender.
    m_process.release()->deleteLater();
    if (m_hooks.converting) m_hooks.converting(false);
    if (ok && renameOver(m_partial, m_target)) {
        m_partial.clear();
        removeTemporaries(false);
        tellWithoutSound();
        finish(Outcome::Saved);
        return;
    }
    keep(m_cancelled ? QStringLiteral("The conversion to %1 was cancelled.")
                     : QStringLiteral("The recording could not be converted to %1."));
}

// Every failed write or conversion ends here. `why` must hold a %1, which is replaced by the
// target's path.
void RecorderSave::keep(const QString& why) {
    if (!m_partial.isEmpty()) QFile::remove(m_partial);
    m_partial.clear();
    // The recording stays as an AVI beside the target when that name is
    // free, else in the recorder's folder.
    const QString beside = QFileInfo(m_target).absoluteDir().filePath(QFileInfo(m_target).completeBaseName() +
                                                                       QStringLiteral(".avi"));
    // For "talk.mp4" the recording becomes "talk.avi" in the same folder. If that name is taken or
    // the move fails, it stays where m_source is. A move that cannot be a rename is done as copy
    // and remove.
    m_kept = m_source;
    if (!QFileInfo::exists(beside) && (QFile::rename(m_source, beside) ||
                                       (QFile::copy(m_source, beside) && QFile::remove(m_source))))
        m_kept = beside;
    removeTemporaries(true);
    if (m_hooks.tell)
        m_hooks.tell(why.arg(QDir::toNativeSeparators(m_target)) + QStringLiteral(" It is kept as the AVI file %1.")
                                                                      .arg(QDir::toNativeSeparators(m_kept)));
    finish(Outcome::KeptAvi);
}

void RecorderSave::tellWithoutSound() {
    if (m_source == m_video && m_hooks.tell)
        m_hooks.tell(m_sound.isEmpty() ? QStringLiteral("No microphone could be used: the recording was saved without sound.")
                                       : QStringLiteral("The sound could not be added: the recording was saved without sound."));
}

// With keepSource only the path in m_kept is spared. Names of files that were never made or have
// been moved do no harm, as removing them just fails.
void RecorderSave::removeTemporaries(bool keepSource) {
    for (const QString& path : {m_video, m_sound, m_merged})
        if (!path.isEmpty() && !(keepSource && path == m_kept)) QFile::remove(path);
}

void RecorderSave::finish(Outcome outcome) {
    if (m_done) {
        // Moved out first, so `done` is called once and may itself start another save. All callers
        // have finish as their last step.
        auto done = std::move(m_done);
        m_done = nullptr;
        done(outcome);
    }
}

} // namespace kp::frame
