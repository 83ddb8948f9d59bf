// The panels and slide-pane tabs that plug-ins add to the standard frame
// (IKpMainFrame::AddPanel and AddSildePaneTab): the plug-in hands the frame
// its content window, and the frame docks it.
#include "frame/window/KpMFCMainFrame.h"
#include "frame/library/frames/PaneSubject.h"
#include "frame/library/panes/KpPaneFrame.h"

#include "platform/ui/KpUiWidgets.h"

#include <QDockWidget>
#include <QLoggingCategory>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {
// A plug-in's pane or tab may be made this narrow whatever its contents ask.
constexpr int kPluginPaneMinimumWidth = 120;
} // namespace

namespace {

const QString& slidePaneName() {
    static const QString name = QStringLiteral("ID_TABS_THUMBNAIL");
    return name;
}

constexpr auto kSlidePaneTabs = "SlidePaneTabs";

// A plug-in's window becomes a child of the frame: whatever kind of window
// it was made as (plug-ins make theirs hidden and without parent).
void adoptAsChild(QWidget* child) {
    if (child->isWindow()) child->setWindowFlags(Qt::Widget);
}

QIcon iconOf(const QImage& image, int size) {
    if (image.isNull()) return {};
    const QImage scaled = image.size() == QSize(size, size)
                              ? image
                              : image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QIcon(QPixmap::fromImage(scaled));
}

} // namespace

QTabWidget* CKpMFCMainFrame::slidePaneTabs() const {
    QDockWidget* pane = m_panes.value(slidePaneName());
    if (!pane) return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(kp::panes::PaneContent(pane));
    return tabs && tabs->objectName() == QLatin1String(kSlidePaneTabs) ? tabs : nullptr;
}

QWidget* CKpMFCMainFrame::slidePaneThumbnails(const QDockWidget* pane) const {
    if (!pane) return nullptr;
    QWidget* content = kp::panes::PaneContent(pane);
    if (auto* tabs = qobject_cast<QTabWidget*>(content); tabs && tabs->objectName() == QLatin1String(kSlidePaneTabs))
        return tabs->widget(0);
    return content;
}

void CKpMFCMainFrame::showInSlidePane(QDockWidget* pane, QWidget* thumbnails) {
    if (!pane || !thumbnails) return;
    QTabWidget* tabs = pane == m_panes.value(slidePaneName()) ? slidePaneTabs() : nullptr;
    if (!tabs) {
        // The thumbnails shown before are hidden; they stay with their document.
        if (kp::panes::PaneContent(pane) != thumbnails) AttachWindowToPane(pane->objectName(), thumbnails);
        return;
    }
    if (tabs->widget(0) == thumbnails) return;
    // The first tab holds the thumbnails of the current document; the ones
    // it held before are hidden, as a pane keeps its replaced content.
    const QString title = tabs->tabText(0);
    const bool current = tabs->currentIndex() == 0;
    QWidget* old = tabs->widget(0);
    tabs->removeTab(0);
    if (old) old->hide();
    tabs->insertTab(0, thumbnails, title);
    thumbnails->show();
    if (current) tabs->setCurrentIndex(0);
}

bool CKpMFCMainFrame::addPanel(const QString& name, int32_t id, const QString& caption, const QImage& icon,
                               intptr_t child) {
    if (!m_window || name.isEmpty()) return false;
    QWidget* content = kp::ui::widgetOfHandle(child);
    if (!content || content == m_window) {
        qCInfo(frameWindowLog).noquote() << "panel" << name << ": the child is no window, refused";
        return false;
    }
    // The pane made last is the one the panel joins; without panes there is none to join.
    const QList<QDockWidget*> panes = m_panes.panes();
    QDockWidget* last = panes.isEmpty() ? nullptr : panes.last();
    if (!last) {
        qCInfo(frameWindowLog).noquote() << "panel" << name << ": the frame has no pane to join";
        return false;
    }
    // The panes keep the width they had: a plug-in's window may not widen
    // them (and narrow the canvas) by the size its own contents ask for.
    const int keepWidth = last->width();
    auto* pane = new QDockWidget(caption, m_window);
    pane->setObjectName(name);
    pane->resize(200, 600);
    kp::ui::keepPlaceKnownOnEveryMap(pane);
    m_window->addDockWidget(Qt::LeftDockWidgetArea, pane);
    m_panes.insert(name, pane);
    adoptAsChild(content);
    if (!AttachWindowToPane(name, content)) {
        m_panes.remove(name);
        m_window->removeDockWidget(pane);
        delete pane;
        return false;
    }
    content->show();
    if (!caption.isEmpty()) pane->setWindowTitle(caption);
    if (const QIcon i = iconOf(icon, normalIconSize()); !i.isNull()) pane->setWindowIcon(i);
    content->setMinimumWidth(std::min(content->minimumSizeHint().width(), kPluginPaneMinimumWidth));
    m_window->tabifyDockWidget(last, pane);
    m_window->resizeDocks({last}, {keepWidth}, Qt::Horizontal);
    pane->setProperty("kpCommandId", id);
    qCInfo(frameWindowLog).noquote() << "panel" << name << "added beside" << last->objectName();
    return true;
}

int CKpMFCMainFrame::addPaneTab(TabPane which, int32_t id, const QString& caption, const QImage& icon, intptr_t child) {
    if (which == TabPane::Resource) {
        // A tab of the resource pane (the subject pane's material tab).
        CPaneResource* resource = resourcePane();
        QWidget* content = kp::ui::widgetOfHandle(child);
        if (!resource || !content || content == m_window) return -1;
        if (FindPaneTab(resource, id) >= 0) return 0;
        adoptAsChild(content);
        const int index = AddPaneTab(resource, content, id, caption);
        if (index < 0) return -1;
        if (const QIcon i = iconOf(icon, normalIconSize()); !i.isNull()) resource->setTabIcon(index, i);
        qCInfo(frameWindowLog).noquote() << "resource pane tab" << caption << "added, id" << id;
        return 1;
    }
    if (which != TabPane::Slide) return -1;
    QDockWidget* pane = m_panes.value(slidePaneName());
    QWidget* content = kp::ui::widgetOfHandle(child);
    if (!pane || !content || content == m_window) return -1;
    QTabWidget* tabs = slidePaneTabs();
    if (tabs) {
        if (FindSlidePaneTab(id) >= 0) return 0; // that tab is there already
    } else {
        // The tab control comes with the first plug-in tab; the thumbnails
        // become its first tab, under the pane's title.
        QWidget* thumbnails = kp::panes::PaneContent(pane);
        tabs = new QTabWidget;
        tabs->setObjectName(QString::fromLatin1(kSlidePaneTabs));
        tabs->setTabPosition(QTabWidget::South);
        tabs->setDocumentMode(true);
        if (thumbnails) tabs->addTab(thumbnails, pane->windowTitle());
        AttachWindowToPane(pane->objectName(), tabs);
    }
    const int keepWidth = pane->width();
    adoptAsChild(content);
    content->setMinimumWidth(std::min(content->minimumSizeHint().width(), kPluginPaneMinimumWidth));
    const int index = tabs->addTab(content, caption);
    if (index < 0) return -1;
    m_window->resizeDocks({pane}, {keepWidth}, Qt::Horizontal);
    tabs->tabBar()->setTabData(index, id);
    if (const QIcon i = iconOf(icon, normalIconSize()); !i.isNull()) tabs->setTabIcon(index, i);
    qCInfo(frameWindowLog).noquote() << "slide pane tab" << caption << "added, id" << id;
    return 1;
}

} // namespace kp::frame
