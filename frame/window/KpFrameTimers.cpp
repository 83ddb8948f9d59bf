#include "frame/window/KpFrameTimers.h"

namespace kp::frame {

KpFrameTimers::KpFrameTimers(QObject* parent, FrameTimerHooks hooks) : QObject(parent), m_hooks(std::move(hooks)) {
    m_watch.setInterval(200);
    m_recent.setInterval(100);
    m_recent.setSingleShot(true);
    connect(&m_watch, &QTimer::timeout, this, [this] { OnTimer(kWatchTimer); });
    connect(&m_recent, &QTimer::timeout, this, [this] { OnTimer(kRecentFilesTimer); });
}

void KpFrameTimers::start() {
    m_watch.start();
    m_recent.start();
}

bool KpFrameTimers::isActive(int32_t id) const {
    if (id == kWatchTimer) return m_watch.isActive();
    if (id == kRecentFilesTimer) return m_recent.isActive();
    return false;
}

void KpFrameTimers::OnTimer(int32_t id) {
    if (m_hooks.closing && m_hooks.closing()) return;
    if (id == kWatchTimer) {
        if (m_hooks.watch) m_hooks.watch();
    } else if (id == kRecentFilesTimer) {
        m_recent.stop();
        if (m_hooks.refreshPopup) m_hooks.refreshPopup(kRecentFilesTimer);
    }
    if (!m_firstTickDone) {
        // Until the frame is the main window the layout cannot be finished:
        // this tick ends here, a later one does it.
        if (m_hooks.hasMainWindow && !m_hooks.hasMainWindow()) return;
        if (m_hooks.boardTypeStep && m_hooks.boardTypeStep()) m_firstTickDone = true;
        if (m_hooks.slideZoom) m_hooks.slideZoom(kSlideZoomFitWidth);
        if (m_hooks.selectThumbnails) m_hooks.selectThumbnails();
        if (m_hooks.placeFirstToggleBar) m_hooks.placeFirstToggleBar();
    }
    if (m_hooks.afterTick) m_hooks.afterTick(id);
}

} // namespace kp::frame
