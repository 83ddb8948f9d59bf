/*
 * Gives input devices their default pen handling. The public pen calls pass through overridable
 * Route methods, which keep the pen-down flag and send a formatted text to the message manager.
 * The flag makes downs and ups alternate and decides whether a move is drawn or only hovers. Two
 * helpers reach the current presentation through the device frame.
 */
#include "frame/devices/KpDevice.h"

#include "interfaces/IKpModules.h"

// Pen 1 at (10.5, 20), time 300 and pressure 0.5 gives "1;10.500000;20.000000;300;0.500000;0;".
QString KpBasePenText(int pen, float x, float y, uint32_t time, float pressure) {
    // QString::asprintf formats numbers in the C locale whatever LANG says.
    return QString::asprintf("%d;%f;%f;%d;%f;%d;", pen, double(x), double(y), int(time), double(pressure), 0);
}

HRESULT KpRouteText(IKpMessageMgr* mgr, UINT message, const QString& text) {
    if (!mgr) return E_POINTER;
    mgr->MessageRouting(message, text);
    return S_OK;
}

HRESULT CKpDevice::PenDown(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr) {
    return RoutePenDown(pen, x, y, time, pressure, mgr);
}

HRESULT CKpDevice::PenUp(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr) {
    return RoutePenUp(pen, x, y, time, pressure, mgr);
}

HRESULT CKpDevice::PenMove(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr) {
    // Only a move in contact is routed as a move. RoutePenMove does not test the flag itself, so
    // the choice rests here.
    if (m_penDown) return RoutePenMove(pen, x, y, time, pressure, mgr);
    return RouteHover(pen, x, y, time, pressure, mgr);
}

HRESULT CKpDevice::RoutePenDown(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr) {
    // A second down without an up between is answered with S_FALSE and not routed.
    if (m_penDown) return S_FALSE;
    // Set before routing, so the flag follows the contact even when there is no manager and the
    // call answers E_POINTER.
    m_penDown = true;
    return KpRouteText(mgr, kKpRoutePenDown, KpBasePenText(pen, x, y, time, pressure));
}

// Hovering is accepted and dropped here; a device that shows a hovering pen overrides this.
HRESULT CKpDevice::RouteHover(int, float, float, uint32_t, float, IKpMessageMgr*) { return S_OK; }

HRESULT CKpDevice::RoutePenMove(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr) {
    return KpRouteText(mgr, kKpRoutePenMove, KpBasePenText(pen, x, y, time, pressure));
}

HRESULT CKpDevice::RoutePenUp(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr) {
    // An up without a down before it is ignored, so receivers get no unmatched end of a stroke.
    if (!m_penDown) return S_FALSE;
    m_penDown = false;
    return KpRouteText(mgr, kKpRoutePenUp, KpBasePenText(pen, x, y, time, pressure));
}

kp::ComPtr<IKpModules> CKpDevice::modules() const {
    kp::ComPtr<IKpModules> out;
    if (!m_frame) return out;
    kp::ComPtr<IKpPresentation> pres;
    if (FAILED(m_frame->GetPresentation(pres.put())) || !pres) return out;
    IKpModules* m = nullptr;
    if (SUCCEEDED(pres->get_Modules(&m)) && m) out.attach(m);
    return out;
}

// The output is cleared first, so it reads 0 on the early exits. It must point to a valid LONG.
bool CKpDevice::canvasWindow(LONG* wnd) const {
    *wnd = 0;
    if (!m_frame) return false;
    kp::ComPtr<IKpPresentation> pres;
    if (FAILED(m_frame->GetPresentation(pres.put())) || !pres) return false;
    // A successful call that yields window 0 still counts as having no canvas.
    return SUCCEEDED(pres->get_CanvasWnd(wnd)) && *wnd != 0;
}
