// The effects plug-in's movie window: CKpHostWindow shows a movie above the
// canvas (the native panel registered for the file) and carries calls into it
// and the commands it sends; CKpEffectHostWindow is the education
// workspace's window ("MediaFiles/Main.swf"): it answers the movie's start,
// follows the shown slide every 100 ms and reports ended effects to the
// education manager.
#pragma once

#include "platform/flash/KpMoviePanel.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace kp::glamorel {

// A manual-reset event: signalled until reset; waiters on any thread.
class KpResetEvent {
public:
    void Set();
    void Reset();
    bool IsSet() const;
    // Waits at most the time; true when the event was signalled.
    bool Wait(int milliseconds) const;
    // Called (on the signalling thread) each time the event is signalled;
    // an empty function removes it.
    void SetListener(std::function<void()> listener);

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_set = false;
    std::function<void()> m_listener;
};

class CKpHostWindow : public QObject {
    Q_OBJECT
public:
    explicit CKpHostWindow(QWidget* parent = nullptr);
    ~CKpHostWindow() override;

    // Opens the movie in a layered panel and starts it; 1 on success, 0 when
    // the file is missing or no panel can be made. The unused values stand
    // where the callers pass them.
    int LoadMovie(const QString& moviePath, int, int, int, int scale, int);
    // The movie's answer with every "<string>", ";</string>" and "</string>"
    // removed; a null string without a movie, an empty one for no answer.
    QString CallFunction(const QString& request);

    // Called for every command the movie sends.
    virtual void OnFlashCommand(const QString& command, const QString& arguments);
    // Called for every tick of the window timer.
    virtual int OnHostTimer();

    // The window (the panel); null before LoadMovie and after Destroy.
    kp::flash::CKpMoviePanel* window() const { return m_panel.data(); }
    bool windowExists() const { return !m_panel.isNull(); }
    void Destroy();
    // Starts (or restarts) the window timer 1 with the period; Stop ends it.
    void StartTimer(int milliseconds);
    void StopTimer();
    bool timerRunning() const { return m_timerId != 0; }
    int scaleMode = 0;
    bool buttonDown() const { return m_buttonDown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QPointer<QWidget> m_parent;
    QPointer<kp::flash::CKpMoviePanel> m_panel;
    int m_timerId = 0;
    bool m_buttonDown = false;
};

// Where the workspace window stands: the seam to the presentation.
struct KpEffectHostPlacement {
    // The education workspace's show-mode flag.
    std::function<bool()> showMode;
    // The canvas window's rectangle on the screen; none without a
    // presentation.
    std::function<std::optional<QRect>()> canvasScreenRect;
    // The current slide's "ShowMode-SlideSize" texts; none without a slide.
    std::function<std::optional<QStringList>()> slideSize;
};

class CKpEffectHostWindow : public CKpHostWindow {
    Q_OBJECT
public:
    // Receives the requests for the education workspace's manager: name,
    // argument, end flag (1 or 0; -1 when the request has none).
    using ManagerRequest = std::function<void(const QString& name, const QString& param, int32_t flag)>;

    explicit CKpEffectHostWindow(QWidget* parent = nullptr);
    ~CKpEffectHostWindow() override;

    void OnFlashCommand(const QString& command, const QString& arguments) override;
    int OnHostTimer() override;

    KpResetEvent backgroundReady;  // signalled by "effectPageEffectBgCreated"
    bool effectOut = true;         // set by "effectOut"; the page effects clear it
    ManagerRequest toManager;
    KpEffectHostPlacement placement;

    // The call answering the movie's "effectScreenInit".
    static QString ScreenCreateCompleteCall();
};

// The rectangle "ShowMode-SlideSize" asks for (x + 2, y + 2, width, height,
// each cut toward zero); none unless it holds exactly four numbers.
std::optional<QRect> ShowModeRect(const QStringList& values);

} // namespace kp::glamorel
