// The global pen hook's system side on an X display: XInput 2 raw events of
// the whole screen (button 1 down and up, motion while it is down) reach the
// hook wherever the pointer is, with the pointer's screen position. Without
// the mouse flag only devices that are pens (their name says pen, stylus,
// eraser or tablet) count; with it every pointer does.
#pragma once

#include "canvas/window/KpPenHook.h"

#include <QString>

#include <functional>

class QSocketNotifier;
struct _XDisplay;

class KpXInputPenHook : public KpPenHookBackend {
public:
    using Sink = std::function<void(CKpPenHook::Event, QPoint)>;
    // `display`: the X display to watch (empty: $DISPLAY); `sink` receives
    // the events (empty: the process's hook).
    explicit KpXInputPenHook(QString display = {}, Sink sink = {});
    ~KpXInputPenHook() override;
    bool Install(bool withMouse) override;
    void Uninstall() override;

    // A backend for the display Qt runs on when that is X with XInput 2;
    // null otherwise (Wayland, offscreen, no extension).
    static std::unique_ptr<KpPenHookBackend> CreateForCurrentDisplay();

private:
    void readEvents();
    bool countsAsPen(int deviceId);

    QString m_name;
    Sink m_sink;
    _XDisplay* m_display = nullptr;
    int m_opcode = 0;
    bool m_withMouse = false;
    bool m_down = false;
    QSocketNotifier* m_notifier = nullptr;
};
