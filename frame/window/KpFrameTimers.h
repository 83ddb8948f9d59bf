// The standard frame's timers: the 200 ms watch (35029), the one-shot
// recent-files build 100 ms after creation (35377), and the first ticks that
// finish the layout once the frame is the program's main window (the slide
// zoomed to fit, the thumbnails selected, the first toggle bar placed).
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace kp::frame {

constexpr int32_t kWatchTimer = 35029;       // 200 ms, repeating
constexpr int32_t kRecentFilesTimer = 35377; // 100 ms, once
constexpr float kSlideZoomFitWidth = -10000.f;

// What the ticks do; an unset hook is skipped.
struct FrameTimerHooks {
    std::function<bool()> closing;         // true: no tick does anything
    std::function<void()> watch;           // the 200 ms watchers (tool windows, context bars)
    std::function<void(int32_t)> refreshPopup;
    std::function<bool()> hasMainWindow;   // the frame is the program's main window
    std::function<bool()> boardTypeStep;   // true once the icon sizes of the board type are set
    std::function<void(float)> slideZoom;  // the current presentation's slide zoom
    std::function<void()> selectThumbnails;
    std::function<void()> placeFirstToggleBar;
    std::function<void(int32_t)> afterTick; // the device-switch watcher and the base frame's tick
};

class KpFrameTimers : public QObject {
public:
    KpFrameTimers(QObject* parent, FrameTimerHooks hooks);
    // Sets both timers (35029 every 200 ms, 35377 once after 100 ms).
    void start();
    // One tick of a timer id (also the ids of other timers of the frame).
    void OnTimer(int32_t id);
    bool firstTickDone() const { return m_firstTickDone; }
    bool isActive(int32_t id) const;

private:
    FrameTimerHooks m_hooks;
    QTimer m_watch;
    QTimer m_recent;
    bool m_firstTickDone = false;
};

} // namespace kp::frame
