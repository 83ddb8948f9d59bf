#include "frame/library/panes/KpPaneFrame.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QIcon>
#include <QResizeEvent>
#include <QToolBar>

namespace kp::panes {

namespace {

// The view's posted size event: the size type and the size it was posted with.
class PaneSizeEvent : public QEvent {
public:
    static QEvent::Type type() {
        static const auto t = QEvent::Type(QEvent::registerEventType());
        return t;
    }
    explicit PaneSizeEvent(int sizeType) : QEvent(type()), sizeType(sizeType) {}
    int sizeType;
};

} // namespace

CKpPaneView::CKpPaneView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaneView"));
    setProperty("kpWindowId", kPaneViewId);
    setFocusPolicy(Qt::StrongFocus);
}

void CKpPaneView::SetContent(QWidget* window) {
    if (!window) return;
    if (m_content && m_content != window && m_content->parentWidget() == this) m_content->hide();
    m_content = window;
    // A window of its own (a popup, a top-level) becomes the view's child.
    if (window->parentWidget() != this || window->isWindow()) window->setParent(this, Qt::Widget);
    window->setGeometry(rect());
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
    setFocusProxy(window);
    updateGeometry();
}

QSize CKpPaneView::sizeHint() const {
    return m_content && m_content->parentWidget() == this ? m_content->sizeHint() : QWidget::sizeHint();
}

QSize CKpPaneView::minimumSizeHint() const {
    if (!m_content || m_content->parentWidget() != this) return QWidget::minimumSizeHint();
    // A minimum the window was given holds over the one it would ask for.
    const QSize given = m_content->minimumSize(), asked = m_content->minimumSizeHint();
    return QSize(given.width() > 0 ? given.width() : asked.width(), given.height() > 0 ? given.height() : asked.height());
}

void CKpPaneView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The content follows one event later, with the size the view has then.
    m_pendingSize = e->size();
    if (m_sizePosted) return;
    m_sizePosted = true;
    QCoreApplication::postEvent(this, new PaneSizeEvent(kPaneDeferredSizeType));
}

bool CKpPaneView::event(QEvent* e) {
    if (e->type() != PaneSizeEvent::type()) return QWidget::event(e);
    if (static_cast<PaneSizeEvent*>(e)->sizeType != kPaneDeferredSizeType) return true;
    m_sizePosted = false;
    if (m_content && m_content->parentWidget() == this) m_content->setGeometry(QRect(QPoint(0, 0), m_pendingSize));
    if (repaintCanvas) repaintCanvas();
    return true;
}

CKpPaneFrame::CKpPaneFrame(QWidget* parent) : QMainWindow(parent, Qt::Widget), m_view(new CKpPaneView) {
    setObjectName(QStringLiteral("PaneFrame"));
    // The frame paints its own background: its content need not cover the
    // view (labels and tab bars draw none, and after a resize the content
    // keeps its old size until the posted event), and what it leaves must
    // not show the pixels of another tab or of the window before full screen.
    setAutoFillBackground(true);
    setCentralWidget(m_view);
    setFocusProxy(m_view);
}

QToolBar* CKpPaneFrame::AddBar(const QString& name, const QString& title, Qt::ToolBarArea area) {
    auto* bar = new QToolBar(title, this);
    bar->setObjectName(name);
    bar->setMovable(false);
    bar->setFloatable(false);
    addToolBar(area, bar);
    return bar;
}

QAction* CKpPaneFrame::AddCommand(QToolBar* bar, int id, const QString& text, const QIcon& icon) {
    if (!bar || bar->parentWidget() != this) return nullptr;
    QAction* action = bar->addAction(icon, text);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    return action;
}

bool CKpPaneFrame::RouteCommand(int id) {
    if (id < kPaneCommandFirst || id > kPaneCommandLast || !dispatchCommand) return false;
    return dispatchCommand(id);
}

QList<QAction*> CKpPaneFrame::commandActions() const {
    QList<QAction*> found;
    for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        for (QAction* a : bar->actions()) {
            const int id = a->data().toInt();
            if (id >= kPaneCommandFirst && id <= kPaneCommandLast) found << a;
        }
    return found;
}

CKpPaneFrame* PaneFrameOf(const QDockWidget* pane) { return pane ? qobject_cast<CKpPaneFrame*>(pane->widget()) : nullptr; }

QWidget* PaneContent(const QDockWidget* pane) {
    if (!pane) return nullptr;
    if (CKpPaneFrame* frame = PaneFrameOf(pane)) return frame->view()->content();
    return pane->widget();
}

} // namespace kp::panes
