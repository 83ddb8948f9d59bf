// The desktop clock tool: one clock window, made with the tool and kept;
// Exit hides it (state hidden) and the next command shows it as it was.
#pragma once

#include "interfaces/IKpToolsImpl.h"
#include "plugins/desktop/KpTrambleManager.h"
#include "plugins/desktop/KpTrambleTools.h"
#include "plugins/desktop/clock/KpClockWindow.h"

namespace kp::tramble {

class CKpToolsMiniClock
    : public kp::ComObject<CKpToolsMiniClock, kp::IKpToolsImpl<CKpToolsMiniClock, IKpToolsMiniClock>,
                           kp::Via<IDispatch, IKpToolsMiniClock>, kp::Via<IKpTools, IKpToolsMiniClock>> {
public:
    static const kp::DispatchTable<CKpToolsMiniClock>& dispatchTable();

    HRESULT CreateTool(LONG parentWindow, LONG nShow, LONG** toolWindow) override;
    // Shown again, it also comes to the front: a clock behind the board is lost.
    HRESULT ShowTool(LONG nShow) override;
    void applyToolLanguage(uint16_t language) { setTrambleLanguage(language); }

    CKpClockWindow* clock() const { return static_cast<CKpClockWindow*>(m_window.data()); }
};

} // namespace kp::tramble
