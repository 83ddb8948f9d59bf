#include "plugins/desktop/clock/KpToolsMiniClock.h"

namespace kp::tramble {

const kp::DispatchTable<CKpToolsMiniClock>& CKpToolsMiniClock::dispatchTable() {
    static const kp::DispatchTable<CKpToolsMiniClock> table;
    return table;
}

HRESULT CKpToolsMiniClock::CreateTool(LONG, LONG nShow, LONG**) {
    if (!m_window) {
        auto* clock = new CKpClockWindow;
        clock->onExit = [this] { m_state = ToolsState_Hide; };
        m_window = clock;
    }
    CKpClockWindow* clock = this->clock();
    clock->setTopmost(clock->topmost());
    // Centred on the reset range, at the analog size of the size setting.
    const int side = AnalogClockSize(clock->size()).width();
    const QRect range = resetRange();
    clock->move((range.width() - side - range.x()) / 2, (range.height() - side - range.y()) / 2);
    if (nShow != 0) clock->show();
    return S_OK;
}

HRESULT CKpToolsMiniClock::ShowTool(LONG nShow) {
    const HRESULT shown = IKpToolsImpl::ShowTool(nShow);
    if (shown == S_OK && nShow != 0 && clock()) clock()->raise();
    return shown;
}

} // namespace kp::tramble
