/*
 * Shows one COM object in a grid pane and keeps the grid in step with it. SetObject hands the
 * object to the pane and, once the pane holds it, subscribes this control to the object's
 * IPropertyNotifySink connection point; a notification then arrives in OnChanged, which goes
 * through Update to the pane's Refresh. The advised object and its cookie form one state, which
 * unadvise ends before a new object is set and in the destructor. CreateControlWindow has to run
 * before SetObject, because it makes the pane that shows the object.
 */
#include "frame/library/panes/KpPropertyBrowser.h"

#include "frame/library/panes/PanePropertyGrid.h"

#include <QLoggingCategory>
#include <QVBoxLayout>
#include <QWidget>

Q_LOGGING_CATEGORY(lcPropertyBrowser, "kp.frame.propertybrowser")

CKpPropertyBrowser::~CKpPropertyBrowser() { unadvise(); }

const kp::DispatchTable<CKpPropertyBrowser>& CKpPropertyBrowser::dispatchTable() {
    using namespace kp::property_browser;
    // Built on the first call and shared by all instances. The negative ids are the standard OLE
    // stock property ids, so callers can address these properties by number as well as by name.
    static const auto table = kp::DispatchTable<CKpPropertyBrowser>()
                                  .property(-501, u"BackColor", &CKpPropertyBrowser::get_BackColor,
                                            &CKpPropertyBrowser::put_BackColor)
                                  .property(-513, u"ForeColor", &CKpPropertyBrowser::get_ForeColor,
                                            &CKpPropertyBrowser::put_ForeColor)
                                  .property(-514, u"Enabled", &CKpPropertyBrowser::get_Enabled,
                                            &CKpPropertyBrowser::put_Enabled)
                                  .property(-518, u"Caption", &CKpPropertyBrowser::get_Caption,
                                            &CKpPropertyBrowser::put_Caption)
                                  .property(-517, u"Text", &CKpPropertyBrowser::get_Text, &CKpPropertyBrowser::put_Text)
                                  .method(DISPID_SetObject, u"SetObject", &CKpPropertyBrowser::SetObject)
                                  .custom(DISPID_SetObjects, u"SetObjects",
                                          [](CKpPropertyBrowser&, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) {
                                              return E_FAIL;
                                          })
                                  .method(DISPID_Update, u"Update", &CKpPropertyBrowser::Update);
    return table;
}

QWidget* CKpPropertyBrowser::CreateControlWindow(QWidget* parent) {
    // m_window is a QPointer: once Qt has destroyed the window it reads null, and the next call
    // builds a new one. While the window lives, a different parent is ignored.
    if (m_window) return m_window;
    auto* window = new QWidget(parent);
    window->setObjectName(QStringLiteral("KpPropertyBrowser"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new CPanePropertyGrid(window);
    // Hands over what was set before the pane existed; the setters store the value and forward it
    // only when there is a pane.
    pane->setLanguageId(m_languageId);
    pane->setEnabled(m_enabled != VARIANT_FALSE);
    layout->addWidget(pane);
    pane->raise();
    m_window = window;
    m_pane = pane;
    return window;
}

void CKpPropertyBrowser::setLanguageId(uint16_t id) {
    m_languageId = id;
    if (m_pane) m_pane->setLanguageId(id);
}

HRESULT CKpPropertyBrowser::put_Enabled(VARIANT_BOOL v) {
    // Nonzero input is normalised: 1 is stored and read back as VARIANT_TRUE, which is -1.
    m_enabled = v ? VARIANT_TRUE : VARIANT_FALSE;
    if (m_pane) m_pane->setEnabled(m_enabled != VARIANT_FALSE);
    return S_OK;
}

void CKpPropertyBrowser::unadvise() {
    // A cookie of zero means no subscription, so a repeated call ends here.
    if (!m_advised || !m_cookie) {
        m_advised.reset();
        m_cookie = 0;
        return;
    }
    // The connection point is not kept from SetObject but looked up again on the advised object,
    // the only one the cookie is valid for.
    kp::ComPtr<IConnectionPointContainer> container = kp::query<IConnectionPointContainer>(m_advised.get());
    kp::ComPtr<IConnectionPoint> point;
    if (container && SUCCEEDED(container->FindConnectionPoint(kp::iidOf<IPropertyNotifySink>(), point.put())) && point)
        point->Unadvise(m_cookie);
    m_advised.reset();
    m_cookie = 0;
}

HRESULT CKpPropertyBrowser::SetObject(IUnknown* object) {
    if (!m_pane) return E_FAIL;
    // Tested before unadvise, so a refused call leaves the current object and its subscription in
    // place.
    if (m_pane->busy()) {
        qCInfo(lcPropertyBrowser) << "a new object while the grid is busy: refused";
        return E_FAIL;
    }
    unadvise();
    const HRESULT hr = m_pane->SetObject(object);
    if (hr == S_OK && m_pane->hasObject()) {
        kp::ComPtr<IConnectionPointContainer> container = kp::query<IConnectionPointContainer>(object);
        kp::ComPtr<IConnectionPoint> point;
        DWORD cookie = 0;
        // Listening is optional: an object without this connection point is still shown and hr is
        // unchanged, but no notification will rebuild the grid.
        if (container && SUCCEEDED(container->FindConnectionPoint(kp::iidOf<IPropertyNotifySink>(), point.put()))
            && point && SUCCEEDED(point->Advise(static_cast<IPropertyNotifySink*>(this), &cookie))) {
            m_advised = kp::query<IUnknown>(object);
            m_cookie = cookie;
        }
    }
    return hr;
}

HRESULT CKpPropertyBrowser::SetObjects(ULONG, IUnknown**) { return E_FAIL; }

HRESULT CKpPropertyBrowser::Update() {
    if (!m_pane) return S_OK;
    if (m_pane->Refresh()) return S_OK;
    ++m_refusedRebuilds;
    return E_FAIL;
}

// The id is ignored: whichever property changed, the whole grid is refreshed.
HRESULT CKpPropertyBrowser::OnChanged(DISPID) { return Update(); }
// S_OK lets the object go ahead with the change; S_FALSE would forbid it.
HRESULT CKpPropertyBrowser::OnRequestEdit(DISPID) { return S_OK; }
