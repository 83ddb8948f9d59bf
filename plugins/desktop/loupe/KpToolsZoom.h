// The screen loupe tool: one loupe window, made with the tool and kept.
// Shown again or refreshed by the plug-in object, it takes a new picture
// of the screen; Exit (or its close message) hides it and stops refreshes.
#pragma once

#include "interfaces/IKpToolsImpl.h"
#include "plugins/desktop/KpTrambleManager.h"
#include "plugins/desktop/KpTrambleTools.h"
#include "plugins/desktop/loupe/KpLoupeWindow.h"

namespace kp::tramble {

class CKpToolsZoom : public kp::ComObject<CKpToolsZoom, kp::IKpToolsImpl<CKpToolsZoom, IKpToolsZoom>,
                                          kp::Via<IDispatch, IKpToolsZoom>, kp::Via<IKpTools, IKpToolsZoom>, IKpToolsRefresh> {
public:
    static const kp::DispatchTable<CKpToolsZoom>& dispatchTable();

    HRESULT CreateTool(LONG parentWindow, LONG nShow, LONG** toolWindow) override;
    HRESULT ShowTool(LONG nShow) override;
    HRESULT RefreshScreen() override;
    void applyToolLanguage(uint16_t language) { setTrambleLanguage(language); }

    CKpLoupeWindow* loupe() const { return static_cast<CKpLoupeWindow*>(m_window.data()); }
};

} // namespace kp::tramble
