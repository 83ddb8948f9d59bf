/*
 * Places a plain child widget over the canvas as the surface for a player, passes its mouse input
 * to another widget, and takes pictures of it. Creating the host also puts an event filter on the
 * parent, so one filter function serves two sources: view changes on the parent run the refit
 * callback, and mouse events on the host go to the target looked up from its number. A hooked
 * player control forwards its presses by the same route. Snapshots grab the host's pixels and can
 * also write them to disk.
 */
#include "resources/media/KpMediaHost.h"

#include "platform/win/KpScreenInfo.h"
#include "resources/text/KpCanvasWidgetLookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTransform>
#include <QVariant>

namespace kp::stowery {

QRect PageRectOnCanvas(QWidget* canvas, const QRectF& page) {
    const QVariant view = canvas ? canvas->property("kpPageTransform") : QVariant();
    // Without a stored view transform the page units count as pixels and are rounded. With one,
    // the mapped box grows outward to whole pixels: at scale 1.5, a 3 x 3 box at (1, 1) spans 1.5
    // to 6 and becomes 5 x 5 at (1, 1).
    if (!view.canConvert<QTransform>()) return page.toRect();
    return view.value<QTransform>().mapRect(page).toAlignedRect();
}

QWidget* MouseTargetWidget(LONG target) { return target ? FindCanvasWidget(target) : nullptr; }

// True means a target was found and the event delivered synchronously, not that the target
// accepted it.
bool ForwardMouseEvent(QWidget* from, const QMouseEvent& event, LONG target) {
    QWidget* to = MouseTargetWidget(target);
    if (!to || !from) return false;
    const QPointF global = from->mapToGlobal(event.position());
    const QPointF local = to->mapFromGlobal(global);
    QMouseEvent moved(event.type(), local, global, event.button(), event.buttons(), event.modifiers(),
                      event.pointingDevice());
    QCoreApplication::sendEvent(to, &moved);
    return true;
}

namespace {
bool isForwarded(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ||
           type == QEvent::MouseButtonDblClick;
}
} // namespace

CKpWindow::CKpWindow() = default;

CKpWindow::~CKpWindow() { Destroy(); }

QWidget* CKpWindow::Create(QWidget* parent, const QRect& rect, bool visible, std::function<void()> refit) {
    if (!parent) return nullptr;
    // Must run before the members are set, because it clears the callback and the parent. A null
    // parent has already returned, leaving an existing host in place.
    Destroy();
    m_refit = std::move(refit);
    m_parent = parent;
    parent->installEventFilter(this);
    auto* w = new QWidget(parent);
    w->setObjectName(QLatin1String(kClassName));
    w->setAttribute(Qt::WA_OpaquePaintEvent);  // never erased: the player covers it
    w->setCursor(Qt::ArrowCursor);
    w->setMouseTracking(true);
    w->setGeometry(rect);
    w->installEventFilter(this);
    m_widget = w;
    w->setVisible(visible);
    return w;
}

void CKpWindow::Destroy() {
    if (m_parent) m_parent->removeEventFilter(this);
    m_parent = nullptr;
    m_refit = nullptr;
    if (m_widget) {
        m_widget->removeEventFilter(this);
        delete m_widget.data();
    }
    m_widget = nullptr;
}

bool CKpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_parent && watched != m_widget) {
        if (event->type() == QEvent::DynamicPropertyChange && m_refit &&
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "kpPageTransform")
            m_refit();
        // The parent's events are only observed, so the canvas still handles them itself.
        return false;
    }
    if (watched != m_widget || !isForwarded(event->type())) return false;
    // Handled whether or not a target takes it: the host never acts on the mouse.
    ForwardMouseEvent(m_widget, *static_cast<QMouseEvent*>(event), m_target);
    return true;
}

bool CKpSubWindow::WindowProc(QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress) return CSubclassWnd::WindowProc(event);
    auto* widget = qobject_cast<QWidget*>(hookedWindow());
    // Without a target the press is dropped; with one it goes to the target only.
    if (!m_target || !widget) return true;
    if (ForwardMouseEvent(widget, *static_cast<QMouseEvent*>(event), m_target)) return true;
    return CSubclassWnd::WindowProc(event);
}

QImage CaptureWindowBitmap(QWidget* window) {
    if (!window) return {};
    const QImage full = window->grab().toImage();
    if (full.isNull()) return {};
    // The size test keeps the cropped picture from being empty; 1928 x 1048 becomes 1920 x 1040.
    if (window->isWindow() && window->isMaximized() && full.width() > 8 && full.height() > 8)
        return full.copy(4, 4, full.width() - 8, full.height() - 8);
    return full;
}

std::optional<QImage> TakeHostSnapshot(QWidget* host, const QRectF& itemBox, const QString& savePath) {
    if (!host) return std::nullopt;
    const QRect screen = kp::win::currentScreenInfo().primaryScreen();
    // Either side alone is enough to refuse: on a 1920-pixel-wide screen, a box 3840 wide gives no
    // picture.
    if (itemBox.width() >= 2.0 * screen.width() || itemBox.height() >= 2.0 * screen.height()) return std::nullopt;
    QImage picture;
    if (host->isHidden()) {
        host->show();
        picture = CaptureWindowBitmap(host);
        host->hide();
    } else {
        picture = CaptureWindowBitmap(host);
    }
    if (picture.isNull()) return std::nullopt;
    if (!savePath.isEmpty()) {
        QDir().mkpath(QFileInfo(savePath).absolutePath());
        // A failed save is only logged; the caller still gets the picture.
        if (!picture.save(savePath, "JPG")) qCWarning(lcStowery).noquote() << "the snapshot" << savePath << "was not saved";
    }
    return picture;
}

} // namespace kp::stowery
