// The standard frame's property pane (38443): the property browser control,
// shown the presentation's property owner on every PropertyOwnerChanged.
#include "frame/window/KpMFCMainFrame.h"

#include "frame/LanguageManager.h"
#include "frame/library/panes/KpPropertyBrowser.h"

#include <QLoggingCategory>
#include <QWidget>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

QWidget* CKpMFCMainFrame::makePropertyBrowser() {
    m_propertyBrowser = CKpPropertyBrowser::create();
    if (!m_propertyBrowser) return nullptr;
    // The language goes in before the control window is created. An id of 0 counts as no language
    // and leaves the browser's own setting alone.
    if (const uint16_t language = languageManager().GetLangID()) m_propertyBrowser->setLanguageId(language);
    QWidget* window = m_propertyBrowser->CreateControlWindow();
    window->setMinimumWidth(200);
    return window;
}

void CKpMFCMainFrame::onPropertyOwnerChanged(IUnknown* owner) {
    CKpFrameWnd::onPropertyOwnerChanged(owner); // the action pane
    if (!m_propertyBrowser) return;
    // Asked again at each owner change, so a language switched since the browser was made reaches
    // it before the new object is shown.
    if (const uint16_t language = languageManager().GetLangID()) m_propertyBrowser->setLanguageId(language);
    // The owner is passed on unchecked, null included; a refusal is logged and does not reach the
    // caller.
    const HRESULT hr = m_propertyBrowser->SetObject(owner);
    if (FAILED(hr)) qCInfo(frameWindowLog) << "the property pane does not show the new property owner:" << Qt::hex << hr;
}

} // namespace kp::frame
