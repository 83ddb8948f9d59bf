// The standard frame's property pane (38443): the property browser control,
// shown the presentation's property owner on every PropertyOwnerChanged.
#include "frame/window/KpMFCMainFrame.h"

#include "frame/LanguageManager.h"
#include "frame/library/panes/KpPropertyBrowser.h"

#include <QLoggingCategory>
#include <QWidget>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

QWidget* CKpMFCMainFrame::makePropertyBrowser() {
    m_propertyBrowser = CKpPropertyBrowser::create();
    if (!m_propertyBrowser) return nullptr;
    m_propertyBrowser->setLanguageId(languageManager().GetLangID());
    QWidget* window = m_propertyBrowser->CreateControlWindow();
    window->setMinimumWidth(200);
    return window;
}

void CKpMFCMainFrame::onPropertyOwnerChanged(IUnknown* owner) {
    if (!m_propertyBrowser) return;
    m_propertyBrowser->setLanguageId(languageManager().GetLangID());
    const HRESULT hr = m_propertyBrowser->SetObject(owner);
    if (FAILED(hr)) qCInfo(frameWindowLog) << "the property pane does not show the new property owner:" << Qt::hex << hr;
}
