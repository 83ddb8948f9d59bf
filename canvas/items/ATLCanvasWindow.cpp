/*
 * Ties a presentation, its module list and up to two widgets into one control. The presentation
 * exists from construction, while the module list, canvas widget and thumbnail board are made on
 * demand. Asking for the board also makes the canvas, because canvas paints restart the timer that
 * refreshes the board. Both widgets sit in a QPointer, since a host may parent and destroy them
 * before the control goes.
 */
#include "canvas/items/ATLCanvasWindow.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/window/KpCanvasWidget.h"
#include "canvas/window/ThumbnailBoard.h"
#include "canvas/document/KpSlides.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcCanvas)

namespace {
// Restarts the thumbnail timer whenever the canvas paints: the thumbnail of
// the shown slide is drawn again once the canvas has been still for a moment
// (drawing a thumbnail on every pen move would cost as much as the canvas).
class CanvasPaintWatch : public QObject {
public:
    CanvasPaintWatch(QTimer* timer, QObject* parent) : QObject(parent), m_timer(timer) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // Starting a running timer begins its wait again, so paints at 0, 100 and 200 ms give one
        // timeout, at about 500 ms.
        if (event->type() == QEvent::Paint && m_timer) m_timer->start();
        // False lets the paint event go on to the canvas; true would swallow it and leave the
        // widget unpainted.
        return false;
    }

private:
    QPointer<QTimer> m_timer;
};

constexpr int kThumbnailDelayMs = 300;
} // namespace

CATLCanvasWindow::CATLCanvasWindow() : m_presentation(CKpPresentation::create()) {}

// Order matters here: the widgets drop the presentation while it still exists, then the
// presentation drops its module list before that list is released, and the presentation goes last.
CATLCanvasWindow::~CATLCanvasWindow() {
    if (m_thumbnails) {
        m_thumbnails->setPresentation(nullptr);
        if (!m_thumbnails->parent()) delete m_thumbnails.data();
    }
    // A widget the host did not take is deleted with the control; one the
    // host parented goes with its parent and only loses its presentation.
    if (m_widget) {
        m_widget->setCanvasHandle(0);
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
    // An existing list is kept and the makers passed in are ignored, so custom makers must come
    // before the first canvas() call, which installs the defaults.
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
    LONG handle = 0;
    // Catches up on a handle that put_CanvasWnd stored before there was a widget; later changes
    // are forwarded there directly.
    if (SUCCEEDED(m_presentation->get_CanvasWnd(&handle))) m_widget->setCanvasHandle(handle);
    return m_widget;
}

HRESULT CATLCanvasWindow::put_CanvasWnd(LONG window) {
    if (!m_presentation) return E_FAIL;
    m_presentation->SetCanvasWnd(window);
    if (m_widget) m_widget->setCanvasHandle(window);
    return S_OK;
}

HRESULT CATLCanvasWindow::get_CanvasWidget(QWidget** widget) {
    if (!widget) return E_POINTER;
    *widget = canvas();
    return *widget ? S_OK : E_FAIL;
}

HRESULT CATLCanvasWindow::get_ThumbnailWidget(QWidget** widget) {
    if (!widget) return E_POINTER;
    *widget = nullptr;
    if (!m_thumbnails) {
        CKpCanvasWidget* painted = canvas();
        if (!painted) return E_FAIL;
        auto* board = new CThumbnailBoard();
        board->setObjectName(QStringLiteral("ThumbNail"));
        board->setMinimumWidth(190);
        board->setPresentation(m_presentation.get());
        auto* timer = new QTimer(board);
        timer->setSingleShot(true);
        timer->setInterval(kThumbnailDelayMs);
        CKpPresentation* presentation = m_presentation.get(); // the board holds a reference
        // With the board as context object, Qt drops this connection when the board is destroyed,
        // so the lambda never runs with a dead board pointer.
        QObject::connect(timer, &QTimer::timeout, board, [board, presentation] {
            if (CKpSlides* slides = presentation->slides()) board->SlideUpdateNotify(slides->activeIndex());
        });
        // The board owns both filter and timer, so they go with it, and Qt stops calling a
        // destroyed filter.
        painted->installEventFilter(new CanvasPaintWatch(timer, board));
        m_thumbnails = board;
        m_thumbnailTimer = timer;
    }
    *widget = m_thumbnails;
    return S_OK;
}
