// The recording playback bar's watcher on the frame's 200 ms tick: entering
// playback disables the main interface and shows the bar; the first tick on
// which the playback is not stopped puts the bar at its place near the
// bottom right of the primary screen; play and pause follow the state; the
// tick that sees the playback stopped enables the interface again, hides the
// bar, and a later tick closes the finished recording when it asks for it.
#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>

struct IKpCommandsRecordingAndPlay;

namespace kp::frame {

constexpr int32_t kPlaybackToolBar = 13023;
constexpr int32_t kPlaybackPlay = 37734, kPlaybackPause = 37735, kPlaybackStop = 37736, kPlaybackNext = 37739;

class PlaybackBarSeam {
public:
    virtual ~PlaybackBarSeam() = default;
    virtual void showBar(bool show, bool nextCommand) = 0;
    virtual bool barVisible() = 0;
    virtual void moveBar(QPoint at) = 0;
    virtual void enableButton(int32_t id, bool enabled) = 0;
    virtual void enableMainUI(bool enabled) = 0;
    virtual void closeRecording() = 0;
};

class KpPlaybackWatch {
public:
    // The bar's place on the primary screen.
    static QPoint barPlace(const QRect& primary) { return QPoint(primary.x() + primary.width() - 200, primary.y() + primary.height() - 150); }
    void Enter(PlaybackBarSeam& seam, bool nextCommand);
    // One tick; nothing without a recording object.
    void Tick(PlaybackBarSeam& seam, IKpCommandsRecordingAndPlay* recording, bool hasLesson, const QRect& primary);
    bool playback() const { return m_playback; }

private:
    bool m_playback = false;
    bool m_placeBar = true;
    bool m_closePending = false;
};

} // namespace kp::frame
