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
#include <functional>

struct IKpCommandsRecordingAndPlay;
class QAction;
class QToolBar;
class QWidget;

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

// The floating bar 13023 of a frame's window ("IDR_OWNFILE_PLAYBACK_TOOLBAR",
// made on first show): play, pause and stop with the media pictures and the
// next-command button; a button runs its command through `run`.
class PlaybackToolBar : public PlaybackBarSeam {
public:
    PlaybackToolBar(QWidget* window, std::function<void(int32_t)> run, std::function<void(bool)> enableMainUI,
                    std::function<void()> closeRecording)
        : m_window(window), m_run(std::move(run)), m_enableMainUI(std::move(enableMainUI)), m_close(std::move(closeRecording)) {}
    // The window's bar (made when `create` and missing).
    static QToolBar* barOf(QWidget* window, bool create, const std::function<void(int32_t)>& run = {});
    void showBar(bool show, bool nextCommand) override;
    bool barVisible() override;
    void moveBar(QPoint at) override;
    void enableButton(int32_t id, bool enabled) override;
    void enableMainUI(bool enabled) override { if (m_enableMainUI) m_enableMainUI(enabled); }
    void closeRecording() override { if (m_close) m_close(); }

private:
    QAction* button(int32_t id);
    QWidget* m_window;
    std::function<void(int32_t)> m_run;
    std::function<void(bool)> m_enableMainUI;
    std::function<void()> m_close;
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
