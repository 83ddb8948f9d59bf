// The global pen hook: while a "Transparent" slide is shown over the live
// desktop, pen input over the canvas's screen area reaches the canvas
// although other windows lie under it. One hook object per process; the
// system side (where pen input is caught) is a backend. Without one that
// works on this display, installing logs once that the hook is unavailable.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <memory>

class CKpCanvasWidget;

class KpPenHookBackend {
public:
    virtual ~KpPenHookBackend() = default;
    // Starts catching pen input (and mouse input with the flag); false when
    // the display offers no way to.
    virtual bool Install(bool withMouse) = 0;
    virtual void Uninstall() = 0;
};

class CKpPenHook {
public:
    enum Event { Activate = 1000, PenDown = 1001, PenUp = 1002, PenMove = 1003 };

    static CKpPenHook& GetHook();
    // Replaces the system side (tests hand in a recording one); null puts
    // back the default.
    void SetBackend(std::unique_ptr<KpPenHookBackend> backend);

    bool PenHookInstaller(CKpCanvasWidget* target);
    bool PenWithMouseHookInstaller(CKpCanvasWidget* target);
    void HookUninstaller();
    void EnableHook(bool enable) { m_enabled = enable; }
    bool enabled() const { return m_enabled; }
    bool installed() const { return m_installed; }
    CKpCanvasWidget* target() const { return m_target; }

    // The canvas's screen rectangle, kept current by the canvas.
    QRect m_rcPenCanvasRange;
    bool m_bMouseCaptured = false;

    // The backend saw pen input at a screen point: posted to the target
    // while the hook is installed and enabled and the point lies on the
    // canvas's screen area (activate goes anywhere). False when dropped.
    bool Deliver(Event event, QPoint screen);

private:
    CKpPenHook();
    bool install(CKpCanvasWidget* target, bool withMouse);

    std::unique_ptr<KpPenHookBackend> m_backend;
    QPointer<CKpCanvasWidget> m_target;
    bool m_installed = false;
    bool m_enabled = false;
    bool m_toldUnavailable = false;
};
