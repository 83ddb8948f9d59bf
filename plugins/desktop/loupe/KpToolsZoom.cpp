/*
 * Makes one loupe window on the first CreateTool and keeps it; later calls of CreateTool, ShowTool
 * and RefreshScreen work on that same window. ShowTool needs CreateTool to have run and answers
 * E_FAIL otherwise.
 */
#include "plugins/desktop/loupe/KpToolsZoom.h"

#include "platform/win/KpScreenInfo.h"

namespace kp::tramble {

const kp::DispatchTable<CKpToolsZoom>& CKpToolsZoom::dispatchTable() {
    static const kp::DispatchTable<CKpToolsZoom> table;
    return table;
}

HRESULT CKpToolsZoom::CreateTool(LONG, LONG nShow, LONG**) {
    if (!m_window) {
        auto* loupe = new CKpLoupeWindow;
        loupe->onExit = [this] { m_state = ToolsState_Hide; };
        m_window = loupe;
        // Set only for a new window, so a later CreateTool applies whatever m_topmost holds by
        // then.
        m_topmost = true;
        // First centred on the primary screen, with its picture.
        const QRect screen = kp::win::currentScreenInfo().primaryScreen();
        loupe->move(screen.center() - QPoint(loupe->width() / 2, loupe->height() / 2));
        loupe->takeSnapshot();
        loupe->show();
    }
    CKpLoupeWindow* loupe = this->loupe();
    loupe->setTopmost(m_topmost);
    const QRect range = resetRange();
    loupe->move((range.width() - range.x() - loupe->width()) / 2, (range.height() - range.y() - loupe->height()) / 2);
    if (nShow != 0) {
        loupe->show();
        loupe->setActive(true);
    } else {
        loupe->hide();
    }
    return S_OK;
}

HRESULT CKpToolsZoom::ShowTool(LONG) {
    CKpLoupeWindow* loupe = this->loupe();
    if (!loupe) return E_FAIL;
    loupe->takeSnapshot();
    loupe->show();
    loupe->raise();
    loupe->setActive(true);
    loupe->update();
    return S_OK;
}

HRESULT CKpToolsZoom::RefreshScreen() {
    CKpLoupeWindow* loupe = this->loupe();
    // S_FALSE still counts as success under SUCCEEDED, so a caller must compare with S_OK to learn
    // whether a new picture was taken.
    if (!loupe || !loupe->active()) return S_FALSE;
    loupe->takeSnapshot();
    loupe->setActive(true);
    return S_OK;
}

} // namespace kp::tramble
