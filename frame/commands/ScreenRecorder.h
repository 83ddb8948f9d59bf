// The frame's screen recorder: records the whole screen into a video file in
// the data folder's Temp folder through an outside recorder program (ffmpeg
// grabbing the X display), started by its absolute path with an argument
// list, never through a shell, and the default microphone into a wave file
// beside it. After the stop the caller saves both (RecorderSave).
#pragma once

#include "frame/commands/RecorderSound.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace kp::frame {

class ScreenRecorder {
public:
    // How a start went.
    enum class StartResult { Started, AlreadyRecording, NoProgram, NoDisplay, NotStarted };

    ScreenRecorder();
    ~ScreenRecorder();

    // The recorder program: the configured path when it names an executable
    // file by an absolute path, else "ffmpeg" in the program folder, else
    // ffmpeg found on the search path (as an absolute path); empty for none.
    static QString findProgram(const QString& configured, const QString& programFolder);
    // The arguments that record the screen rectangle of an X display at 20
    // pictures a second into the output file.
    static QStringList captureArguments(const QRect& screen, const QString& display, const QString& output);
    // A free file name for the recording in the folder: "temp.avi", else "temp-N.avi".
    static QString temporaryVideoPath(const QString& folder);
    // The user's own folder for the recording's files below `folder`
    // ("recorder-<user id>", owner only); empty when it cannot be made or
    // is not a folder of this user.
    static QString privateFolder(const QString& folder);
    // A free file name for the sound: "temp001.wav", else "temp001-N.wav".
    static QString temporarySoundPath(const QString& folder);

    StartResult start(const QString& program, const QRect& screen, const QString& display, const QString& folder);
    // Ends the recording (the program is asked to finish, then stopped) and
    // answers the recorded file; empty when nothing was recorded.
    QString stop();
    bool recording() const;
    QString output() const { return m_output; }
    // The sound of the last recording (valid after the stop); empty when
    // it had none.
    QString soundOutput() const { return m_lastSound; }
    // True when the last recording found no microphone taking a format.
    bool withoutMicrophone() const { return m_noMicrophone; }
    // Off: the sound file is made but no device feeds it (a test writes into it).
    void setMicrophoneEnabled(bool enabled) { m_microphone = enabled; }
    RecorderSoundFile& soundFile() { return m_sound; }

private:
    void startSound(const QString& folder);
    std::unique_ptr<QProcess> m_process;
    QString m_program;
    bool m_soundFromDevice = false;
    QString m_output;
    RecorderSoundFile m_sound;
    std::unique_ptr<RecorderSoundCapture> m_capture;
    QString m_lastSound;
    bool m_microphone = true;
    bool m_noMicrophone = false;
};

} // namespace kp::frame
