#include "plugins/desktop/clock/KpToolsMiniClock.h"

namespace kp::tramble {

const kp::DispatchTable<CKpToolsMiniClock>& CKpToolsMiniClock::dispatchTable() {
    static const kp::DispatchTable<CKpToolsMiniClock> table;
    return table;
}

HRESULT CKpToolsMiniClock::CreateTool(LONG parentWindow, LONG nShow, LONG**) {
    if (!m_window) {
        // Owned by the window it was opened from: the window manager keeps
        // it above that window (the lesson never covers it) and it goes with it.
        QWidget* parent = kp::toolWindowWidget(parentWindow);
        auto* clock = new CKpClockWindow(parent ? parent->window() : nullptr);
        clock->onExit = [this] { m_state = ToolsState_Hide; };
        m_window = clock;
    }
    CKpClockWindow* clock = this->clock();
    clock->setTopmost(clock->topmost());
    // Centred on the reset range, at the analog size of the size setting.
    const int side = AnalogClockSize(clock->size()).width();
    const QRect range = resetRange();
    clock->move((range.width() - side - range.x()) / 2, (range.height() - side - range.y()) / 2);
    if (nShow != 0) {
        clock->show();
        clock->raise();
    }
    return S_OK;
}

HRESULT CKpToolsMiniClock::ShowTool(LONG nShow) {
    const HRESULT shown = IKpToolsImpl::ShowTool(nShow);
    if (shown == S_OK && nShow != 0 && clock()) {
        // Asked for again while another window covers it: it comes to the
        // top with the keyboard (a window manager takes a bare raise of a
        // window without the keyboard for a request it may refuse).
        clock()->raise();
        clock()->activateWindow();
    }
    return shown;
}

} // namespace kp::tramble
