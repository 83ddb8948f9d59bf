/*
 * Routes pen events from a swappable backend to one canvas widget. An installer call starts the
 * backend and stores the target; Deliver then also needs the enabled flag, which EnableHook sets
 * and uninstalling clears. Installing over a running hook passes through the uninstaller, so the
 * hook has to be enabled again afterwards.
 */
#include "canvas/window/KpPenHook.h"

#include "canvas/window/KpCanvasWidget.h"
#include "canvas/window/KpXInputPenHook.h"

#include <QLoggingCategory>
#include <QMetaObject>

Q_DECLARE_LOGGING_CATEGORY(lcCanvas)

namespace {

// The system side on a display that offers no global pen input to us.
class CKpNoPenHookBackend : public KpPenHookBackend {
public:
    bool Install(bool) override { return false; }
    void Uninstall() override {}
};

} // namespace

namespace {
// The display's own backend where there is one (X with XInput 2), else none.
std::unique_ptr<KpPenHookBackend> defaultBackend() {
    if (auto backend = KpXInputPenHook::CreateForCurrentDisplay()) return backend;
    return std::make_unique<CKpNoPenHookBackend>();
}
} // namespace

CKpPenHook::CKpPenHook() : m_backend(defaultBackend()) {}

CKpPenHook& CKpPenHook::GetHook() {
    static CKpPenHook hook;
    return hook;
}

void CKpPenHook::SetBackend(std::unique_ptr<KpPenHookBackend> backend) {
    // The old backend is stopped before it is destroyed, which also drops the target and the
    // enabled state.
    HookUninstaller();
    m_backend = backend ? std::move(backend) : defaultBackend();
    m_toldUnavailable = false;
}

bool CKpPenHook::install(CKpCanvasWidget* target, bool withMouse) {
    if (!target) return false;
    // A running hook is stopped first, so a refusal by the backend below leaves nothing installed
    // rather than the old target.
    if (m_installed) HookUninstaller();
    if (!m_backend->Install(withMouse)) {
        // One warning per backend: SetBackend clears the flag, so a replacement can report once as
        // well.
        if (!m_toldUnavailable)
            qCWarning(lcCanvas) << "the global pen hook is unavailable on this display; pen input over other"
                                   " windows does not reach the canvas";
        m_toldUnavailable = true;
        return false;
    }
    m_target = target;
    m_installed = true;
    return true;
}

bool CKpPenHook::PenHookInstaller(CKpCanvasWidget* target) { return install(target, false); }
bool CKpPenHook::PenWithMouseHookInstaller(CKpCanvasWidget* target) { return install(target, true); }

void CKpPenHook::HookUninstaller() {
    if (m_installed) m_backend->Uninstall();
    m_installed = false;
    m_enabled = false;
    m_target = nullptr;
}

bool CKpPenHook::Deliver(Event event, QPoint screen) {
    // m_target is a QPointer and turns null when the widget is destroyed, so late events end here.
    if (!m_installed || !m_enabled || !m_target) return false;
    if (event != Activate && !m_rcPenCanvasRange.contains(screen)) {
        qCDebug(lcCanvas) << "pen hook event outside the canvas ignored at" << screen;
        return false;
    }
    m_target->queuePenHookEvent(int(event), screen);
    return true;
}
