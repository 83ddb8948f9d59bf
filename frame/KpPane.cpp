/*
 * Turns calls on a pane object into named property reads and named actions on the frame window
 * found in the shared state. Reads go through paneProperty and are converted from QVariant to the
 * interface's type; changes go through paneAction with a list of arguments. The object needs its
 * name from setPaneName first, since the name is the key of each of these calls. Pane and
 * command-bar objects share the two helpers that store and hand out the application.
 */
#include "frame/KpPane.h"

#include "frame/KpFrameWindowSeam.h"
#include "frame/ShellwardState.h"
#include "interfaces/IKpApplication.h"

namespace {
// Null covers three cases: no frame window, an empty name, or a name the frame has no pane for.
// The pointer is borrowed, so callers fetch it anew in each call and do not store it.
kp::frame::KpFrameWindow* paneHost(const QString& name) {
    kp::frame::KpFrameWindow* w = kp::frame::state().frameWindow;
    return w && !name.isEmpty() && w->hasPane(name) ? w : nullptr;
}

// The application is set once; a second set keeps the first.
HRESULT putApplication(IKpApplication*& stored, IKpApplication* application) {
    // S_FALSE is a success code, so a caller that tests only for failure does not notice that its
    // application was not taken. No reference is added here, so the application must outlive the
    // object.
    if (stored) return S_FALSE;
    stored = application;
    return S_OK;
}

// QueryInterface hands out a reference that the caller has to release. With no application set,
// the out pointer is left as it was, so callers should initialise it.
HRESULT getApplication(IKpApplication* stored, IKpApplication** out) {
    if (!out) return E_POINTER;
    if (!stored) return S_FALSE;
    return stored->QueryInterface(kp::iidOf<IKpApplication>(), reinterpret_cast<void**>(out));
}
} // namespace

const kp::DispatchTable<CKpCommandBar>& CKpCommandBar::dispatchTable() {
    static const auto table = kp::DispatchTable<CKpCommandBar>();
    return table;
}
HRESULT CKpCommandBar::get_Application(IKpApplication** a) { return getApplication(m_application, a); }
HRESULT CKpCommandBar::put_Application(IKpApplication* a) { return putApplication(m_application, a); }
// No toolbar is ever attached to a command-bar object.
HRESULT CKpCommandBar::get_Position(LONG*) { return E_FAIL; }
HRESULT CKpCommandBar::put_Position(LONG) { return E_FAIL; }

const kp::DispatchTable<CKpPane>& CKpPane::dispatchTable() {
    static const auto table = kp::DispatchTable<CKpPane>();
    return table;
}
HRESULT CKpPane::get_Application(IKpApplication** a) { return getApplication(m_application, a); }
HRESULT CKpPane::put_Application(IKpApplication* a) { return putApplication(m_application, a); }

HRESULT CKpPane::get_Name(QString* name) {
    if (name) *name = m_name;
    return S_OK;
}

HRESULT CKpPane::put_Name(const QString& name) {
    kp::frame::KpFrameWindow* w = paneHost(m_name);
    // The frame renames first and m_name follows only on success. After a refusal the object still
    // carries the old name and keeps finding its pane.
    if (!w || !w->paneAction(m_name, QStringLiteral("Rename"), {name})) return E_FAIL;
    m_name = name;
    return S_OK;
}

HRESULT CKpPane::get_Title(QString* title) {
    kp::frame::KpFrameWindow* w = paneHost(m_name);
    if (!w || !title) return E_FAIL;
    *title = w->paneProperty(m_name, QStringLiteral("Title")).toString();
    return S_OK;
}
HRESULT CKpPane::put_Title(const QString& title) { return action(u"SetTitle", {title}); }

// The state passes as a number, unlike the on/off properties read through flag, which are reduced
// to VARIANT_TRUE or VARIANT_FALSE.
HRESULT CKpPane::get_Enable(int16_t* s) {
    kp::frame::KpFrameWindow* w = paneHost(m_name);
    if (!w || !s) return E_FAIL;
    *s = static_cast<int16_t>(w->paneProperty(m_name, QStringLiteral("Enable")).toInt());
    return S_OK;
}
HRESULT CKpPane::put_Enable(int16_t s) { return action(u"Enable", {static_cast<int>(s)}); }

HRESULT CKpPane::get_Options(LONG* options) {
    kp::frame::KpFrameWindow* w = paneHost(m_name);
    if (!w || !options) return E_FAIL;
    *options = w->paneProperty(m_name, QStringLiteral("Options")).toInt();
    return S_OK;
}
HRESULT CKpPane::put_Options(LONG options) { return action(u"SetOptions", {static_cast<int>(options)}); }

// The explicit choice matters because VARIANT_TRUE is -1, not the 1 a converted bool would give.
// An invalid QVariant reads as false.
HRESULT CKpPane::flag(const char16_t* property, VARIANT_BOOL* out) const {
    kp::frame::KpFrameWindow* w = paneHost(m_name);
    if (!w || !out) return E_FAIL;
    *out = w->paneProperty(m_name, QString::fromUtf16(property)).toBool() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
HRESULT CKpPane::get_Focus(VARIANT_BOOL* v) { return flag(u"Focus", v); }
HRESULT CKpPane::get_Hide(VARIANT_BOOL* v) { return flag(u"Hidden", v); }
HRESULT CKpPane::get_Close(VARIANT_BOOL* v) { return flag(u"Closed", v); }
HRESULT CKpPane::get_Select(VARIANT_BOOL* v) { return flag(u"Selected", v); }
HRESULT CKpPane::get_Floating(VARIANT_BOOL* v) { return flag(u"Floating", v); }

// S_OK tells that the pane was found; the result of paneAction is not passed on. put_Name calls
// paneAction itself because it needs that result.
HRESULT CKpPane::action(const char16_t* name, const QVariantList& args) {
    kp::frame::KpFrameWindow* w = paneHost(m_name);
    if (!w) return E_FAIL;
    w->paneAction(m_name, QString::fromUtf16(name), args);
    return S_OK;
}

HRESULT CKpPane::Attach(intptr_t window) {
    if (m_name.isEmpty()) return E_FAIL;
    // The handle travels as qlonglong, a type QVariant can hold and wide enough for a 64-bit
    // handle.
    if (kp::frame::KpFrameWindow* w = kp::frame::state().frameWindow)
        w->paneAction(m_name, QStringLiteral("AttachWindow"), {static_cast<qlonglong>(window)});
    return S_OK;
}
HRESULT CKpPane::HidePane() { return action(u"Hide"); }
HRESULT CKpPane::SetFocus() { return action(u"Focus"); }
HRESULT CKpPane::ClosePane() { return action(u"Close"); }
HRESULT CKpPane::SelectPane() { return action(u"Select"); }

HRESULT CKpPane::AddToolBar(IKpUIElmentProxy* proxy, LONG, LONG, VARIANT_BOOL, IKpCommandBar**) {
    return proxy && !m_name.isEmpty() ? S_OK : E_FAIL;
}
