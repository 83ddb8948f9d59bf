// The screen recorder of a frame (the standard and the young-pupil frame
// alike): started on the frame's primary screen through ScreenRecorder, and
// after the stop its recording saved with the microphone's sound
// (RecorderSave) to the target the teacher picks.
#pragma once

#include "frame/commands/RecorderSave.h"
#include "frame/commands/ScreenRecorder.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace kp::frame {

class CommandFrame;

class FrameScreenRecording : public QObject {
public:
    FrameScreenRecording();
    ~FrameScreenRecording() override;
    // Starts recording (true, also when it already records); otherwise the
    // frame's question box says why (no recorder program, no display, no start).
    bool start(CommandFrame& frame, const QString& programFolder);
    // Stops and saves: chooseTarget picks the file (empty: the dialog over owner).
    void stop(CommandFrame& frame, const QString& programFolder, QWidget* owner,
              std::function<QString(const QString&)> chooseTarget);
    bool recording() const { return m_recorder && m_recorder->recording(); }
    ScreenRecorder& recorder();

private:
    std::unique_ptr<ScreenRecorder> m_recorder; // made on the first start, kept for the frame's life
    std::vector<std::unique_ptr<RecorderSave>> m_saves; // the saves of stopped recordings still running
};

} // namespace kp::frame
