#include "canvas/items/ATLCanvasWindow.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/window/KpCanvasWidget.h"

#include <QApplication>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCanvas)

CATLCanvasWindow::CATLCanvasWindow() : m_presentation(CKpPresentation::create()) {}

CATLCanvasWindow::~CATLCanvasWindow() {
    // A widget the host did not take is deleted with the control; one the
    // host parented goes with its parent and only loses its presentation.
    if (m_widget) {
        m_widget->setPresentation(nullptr);
        if (!m_widget->parent()) delete m_widget.data();
    }
    if (m_presentation) m_presentation->SetModules(nullptr);
    if (m_modules) m_modules->finalRelease();
    if (m_presentation) m_presentation->finalRelease();
}

HRESULT CATLCanvasWindow::get_Presentation(IKpPresentation** presentation) {
    if (!presentation) return E_POINTER;
    *presentation = nullptr;
    if (!m_presentation) return E_FAIL;
    kp::ComPtr<IKpPresentation> p(static_cast<IKpPresentation*>(m_presentation.get()));
    *presentation = p.detach();
    return S_OK;
}

HRESULT CATLCanvasWindow::UseModules(CKpModules::ModuleLoader loader, CKpModules::RenderPropertyMaker maker) {
    if (!m_presentation) return E_FAIL;
    if (m_presentation->modules()) return S_FALSE;
    m_modules = CKpModules::CreateFor(m_presentation.get(), std::move(loader), std::move(maker));
    return m_modules ? S_OK : E_FAIL;
}

CKpCanvasWidget* CATLCanvasWindow::canvas() {
    if (m_widget) return m_widget;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qCWarning(lcCanvas) << "the canvas needs a widget application; none is running";
        return nullptr;
    }
    if (!m_presentation) return nullptr;
    if (!m_presentation->modules()) UseModules();
    m_widget = new CKpCanvasWidget();
    m_widget->setPresentation(m_presentation.get());
    return m_widget;
}

HRESULT CATLCanvasWindow::put_CanvasWnd(LONG window) {
    if (!m_presentation) return E_FAIL;
    m_presentation->SetCanvasWnd(window);
    return S_OK;
}

HRESULT CATLCanvasWindow::get_CanvasWidget(QWidget** widget) {
    if (!widget) return E_POINTER;
    *widget = canvas();
    return *widget ? S_OK : E_FAIL;
}
