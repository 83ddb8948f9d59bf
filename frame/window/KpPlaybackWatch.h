// The recording playback bar's watcher on the frame's 200 ms tick: entering
// playback disables the main interface and shows the bar; the first tick on
// which the playback is not stopped puts the bar at its place near the
// bottom right of the primary screen; play and pause follow the state; the
// tick that sees the playback stopped enables the interface again, hides the
// bar, and a later tick closes the finished recording when it asks for it.
#pragma once

#include "frame/commands/BuiltinCommands.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>

struct IKpCommandsRecordingAndPlay;
class QAction;
class QToolBar;
class QWidget;
struct IKpOfficeDocOperating;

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

// The bars of an Office document lying under a transparent canvas, on the
// same tick: the slide-show bar (13127) while a slide show lies there, the
// embed bar (13153) for any other Office window. The first appearance puts
// the bar near the bottom right of the primary screen; later ones keep the
// place the teacher gave it until no Office window has been seen. When the
// slide show ends during a desktop annotation the frame returns to mouse
// mode (the annotation kept) and the tray floats again over the desktop.
constexpr int32_t kSlideShowBar = 13127, kEmbedBar = 13153;
constexpr int32_t kDocEmbed = cmd::ID_DOCPROCESS_DOC_EMBED, kPptPrevious = cmd::ID_DOCPROCESS_PPT_PREVIOUS, kPptNext = cmd::ID_DOCPROCESS_PPT_NEXT,
                  kPptEnd = cmd::ID_DOCPROCESS_PPT_END, kOfficeMouseMode = cmd::ID_DOCPROCESS_MOUSE_MODE;
constexpr int32_t kNewTransparentSlide = cmd::ID_SLIDE_NEW_TRANSPARENT, kDeleteSlide = cmd::ID_SLIDE_DELETE;

class OfficeBarsSeam {
public:
    virtual ~OfficeBarsSeam() = default;
    // Shows the bar (made when missing; fixed in place) or hides it.
    virtual void showBar(int32_t bar, bool show) = 0;
    virtual bool barVisible(int32_t bar) = 0;
    virtual QPoint barPlace(int32_t bar) = 0;
    virtual void moveBar(int32_t bar, QPoint at) = 0;
    virtual void showButton(int32_t bar, int32_t id, bool show) = 0;
    virtual void enableCommand(int32_t id, bool enabled) = 0;
    virtual bool transparentSlide() = 0;
    virtual bool desktopAnnotating() = 0;
    // The annotation slide forgotten (kept) and the frame back in mouse mode.
    virtual void returnToMouseMode() = 0;
    // The tray over the desktop (when the frame keeps one there) shown again on top.
    virtual void trayToFront() = 0;
};

struct OfficeTick {
    bool playback = false;      // the recording playback runs
    bool frameVisible = true;   // the frame's window is on the screen
    bool desktop = false;       // the desktop state is current
    bool orvane = false;        // the edition that hides the frame in the desktop state
    bool hasLesson = true;
    bool canvasShown = true;    // the lesson's canvas is on the screen
    QRect primary;
};

class KpOfficeBarsWatch {
public:
    static QPoint barPlace(const QRect& primary) { return QPoint(primary.x() + primary.width() - 400, primary.y() + primary.height() - 150); }
    // One tick with the lesson's Office document object (null: nothing to watch).
    void Tick(OfficeBarsSeam& seam, IKpOfficeDocOperating* office, const OfficeTick& tick);
    // Both bars hidden (the desktop's Office annotation or the playback owns the screen).
    static void HideBars(OfficeBarsSeam& seam);
    bool inSlideShow() const { return m_inSlideShow; }

private:
    // The new transparent page and page delete are off during a slide show;
    // only what the watcher turned off it turns on again (a lesson mode
    // that locked them keeps them locked).
    void slideCommands(OfficeBarsSeam& seam, bool enabled);
    bool m_slideCommandsOff = false;
    bool m_placeBar = true;
    bool m_reposition = true;
    bool m_inSlideShow = false;
};

} // namespace kp::frame
