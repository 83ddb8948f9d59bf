// Saving a screen recording: the user chooses the target (asked before an
// existing file is replaced), the target's disk must hold 1.2 times the
// recording, the target folder must take a new file, the picture and sound
// are merged into an AVI in the recorder's folder, and the target is written
// under a temporary name in its folder and renamed over the target only when
// complete: copied for ".avi", converted by ffmpeg for any other extension
// (in the background, with a cancel and a time limit). Whatever fails, the
// recording is kept as an AVI file and the user is told where it is.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QProcess;
class QTimer;
class QWidget;

namespace kp::frame {

class RecorderSave {
public:
    enum class Outcome { Saved, Cancelled, KeptAvi, Failed };

    struct Hooks {
        // The save dialog: the suggested path in, the chosen path out (empty: cancel).
        std::function<QString(const QString& suggested)> chooseTarget;
        // "Replace the existing file?"; without a hook the answer is no.
        std::function<bool(const QString& target)> confirmOverwrite;
        std::function<void(const QString& text)> tell;
        // Bytes free to the user in a folder, negative when unknown; QStorageInfo without a hook.
        std::function<qint64(const QString& folder)> freeBytes;
        // The conversion's progress window: shown (true) and gone (false).
        std::function<void(bool shown)> converting;
    };

    // The product's dialogs over `parent`: the save dialog (AVI, or any
    // extension ffmpeg writes), the replace question, messages, and a
    // progress window whose Cancel or Escape stops the conversion.
    static Hooks dialogHooks(QWidget* parent, RecorderSave& saver);

    static QString insufficientSpaceText() { return QStringLiteral("Insufficient disk space. Please select another disk!"); }

    // `ffmpeg` empty when there is none; `folder` holds the merged file.
    RecorderSave(Hooks hooks, QString ffmpeg, QString folder);
    ~RecorderSave();
    RecorderSave(const RecorderSave&) = delete;
    RecorderSave& operator=(const RecorderSave&) = delete;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // The longest a conversion may take before it is stopped.
    void setConversionTimeLimit(int ms) { m_timeLimitMs = ms; }
    // Runs the save of the recorded video and sound (sound may be empty);
    // `done` is called once at the end, possibly before start returns.
    void start(const QString& video, const QString& sound, std::function<void(Outcome)> done);
    // Stops a running conversion; the recording is kept as an AVI file.
    void cancel();
    bool converting() const { return m_process != nullptr; }

    QString target() const { return m_target; }
    // Where the recording was kept when it could not be written to the target.
    QString keptAvi() const { return m_kept; }
    int mergeResult() const { return m_mergeResult; }
    // The folder the next save dialog opens in (the last chosen one).
    static QString& lastFolder();

private:
    bool chooseTarget();
    void writeTarget();
    void conversionEnded(bool ok, const QString& why);
    void keep(const QString& why);
    void finish(Outcome outcome);
    void tellWithoutSound();
    void removeTemporaries(bool keepSource);

    Hooks m_hooks;
    QString m_ffmpeg, m_folder;
    QString m_video, m_sound, m_merged, m_source, m_target, m_partial, m_kept;
    int m_mergeResult = -1;
    int m_timeLimitMs = 10 * 60 * 1000;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTimer> m_timer;
    std::function<void(Outcome)> m_done;
    bool m_cancelled = false;
};

} // namespace kp::frame
