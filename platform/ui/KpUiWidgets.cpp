#include "platform/ui/KpUiWidgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

Q_LOGGING_CATEGORY(uiPlaceLog, "kp.ui.place")

namespace kp::ui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closeRequested && !closeRequested()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool MainWindow::event(QEvent* e) {
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        if (firstPainted) QTimer::singleShot(0, this, [this] { if (firstPainted) firstPainted(); });
    }
    return handled;
}

QToolBar* addToolBar(QMainWindow* window, const QString& objectName, const QString& title, Qt::ToolBarArea area,
                     QSize iconSize, bool movable) {
    auto* bar = new QToolBar(title, window);
    bar->setObjectName(objectName);
    bar->setIconSize(iconSize);
    bar->setMovable(movable);
    bar->setFloatable(movable);
    if (area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea) bar->setOrientation(Qt::Vertical);
    window->addToolBar(area, bar);
    return bar;
}

QDockWidget* addPane(QMainWindow* window, const QString& objectName, const QString& title, QWidget* content,
                     Qt::DockWidgetArea area, QDockWidget* tabWith) {
    auto* pane = new QDockWidget(title, window);
    pane->setObjectName(objectName);
    pane->setWidget(content);
    window->addDockWidget(area, pane);
    if (tabWith) window->tabifyDockWidget(tabWith, pane);
    // Floated, the pane is a window of its own where it stood.
    keepPlaceKnownOnEveryMap(pane);
    return pane;
}

intptr_t windowHandleOf(QWidget* widget) {
    const intptr_t handle = reinterpret_cast<intptr_t>(widget);
    // Registered, so that the frame (another module) finds the widget by it.
    return registerWindow(handle, widget) ? handle : 0;
}

QWidget* widgetOfHandle(intptr_t handle) {
    // Only a widget handed out by windowHandleOf is found: a stale or foreign
    // value, or a new widget at a freed address, is not.
    return registeredWindow(handle);
}

bool windowManagerRunning() {
    if (QGuiApplication::platformName() != u"xcb") return false;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_t* screen = setup ? xcb_setup_roots_iterator(setup).data : nullptr;
    if (!screen) return false;
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr);
    if (!atom) return false;
    const xcb_atom_t check = atom->atom;
    free(atom);
    if (check == XCB_ATOM_NONE) return false;
    // The root names the manager's own window, which names itself again.
    const auto windowOf = [&](xcb_window_t on) -> xcb_window_t {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, on, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t found = XCB_WINDOW_NONE;
        if (reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) >= 4)
            found = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        free(reply);
        return found;
    };
    const xcb_window_t manager = windowOf(screen->root);
    return manager != XCB_WINDOW_NONE && windowOf(manager) == manager;
}

bool compositorRunning() {
    if (QGuiApplication::platformName() != u"xcb") return true;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    int screenNumber = 0;
    const char* display = std::getenv("DISPLAY");
    if (const char* dot = display ? std::strrchr(display, '.') : nullptr) screenNumber = std::atoi(dot + 1);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom) return false;
    const xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return owned;
}

void putWindowAside(QWidget* window, bool aside, const QWidget* keep) {
    if (!window) return;
    static const char* const kAside = "kpHiddenForCapture";
    QList<QWidget*> owned;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w != keep && w->parentWidget() && w->parentWidget()->window() == window &&
            (w->isVisible() || w->property(kAside).toBool()))
            owned << w;
    if (aside) {
        for (QWidget* w : owned) {
            w->setProperty(kAside, true);
            w->hide();
        }
        if (window->isVisible()) {
            window->setProperty(kAside, true);
            window->hide();
        }
        return;
    }
    if (window->property(kAside).toBool()) {
        window->setProperty(kAside, false);
        if (window->isMinimized()) window->showNormal();
        window->show();
        window->raise();
    }
    for (QWidget* w : owned)
        if (w->property(kAside).toBool()) {
            w->setProperty(kAside, false);
            w->show();
        }
}

void ensureIconTheme() {
    if (QIcon::hasThemeIcon(QStringLiteral("document-new"))) return;
    // Without a platform theme (offscreen, bare X servers) Qt searches only
    // its resources: add the icon folders of the system's data folders.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QStringLiteral("/icons");
        if (!paths.contains(icons) && QFileInfo(icons).isDir()) paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    for (const QString& base : paths) {
        if (QFileInfo::exists(base + QStringLiteral("/Adwaita/index.theme"))) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            return;
        }
    }
}

bool writeScreenshot(QWidget* window, const QString& path) {
    if (!window) return false;
    const QImage image = window->grab().toImage();
    if (image.isNull()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

namespace {

xcb_connection_t* xConnection() {
    if (QGuiApplication::platformName() != u"xcb") return nullptr;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Watches one top-level widget: each show arms it, and the first exposure of
// its native window after that compares the place Qt holds with the server's.
class PlaceKeeper final : public QObject {
public:
    explicit PlaceKeeper(QWidget* widget) : QObject(widget), m_widget(widget) {
        setObjectName(QStringLiteral("kpPlaceKeeper"));
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget) {
            if (event->type() == QEvent::Show && m_widget->isWindow()) {
                // The native window is made by the show; a widget made a window
                // again (a pane floated once more) has a new one.
                if (QWindow* native = m_widget->windowHandle(); native && native != m_native) {
                    if (m_native) m_native->removeEventFilter(this);
                    m_native = native;
                    native->installEventFilter(this);
                }
                m_armed = true;
            }
            return false;
        }
        if (event->type() == QEvent::Expose && m_armed && watched == m_native && m_native->isExposed()) {
            m_armed = false;
            confirmPlace();
        }
        return false;
    }

private:
    void confirmPlace() {
        xcb_connection_t* connection = xConnection();
        // At a scale other than 1 Qt's places are not the server's pixels.
        if (!connection || !m_widget->isWindow() || m_native->devicePixelRatio() != 1.0) return;
        const xcb_window_t window = xcb_window_t(m_native->winId());
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        if (!geometry) return;
        const xcb_window_t root = geometry->root;
        free(geometry);
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
        if (!at) return;
        const QPoint onServer(at->dst_x, at->dst_y);
        free(at);
        // The native window's place (what mapping to the screen uses) and
        // the widget's may each be the one left behind.
        const QRect held = m_native->geometry(), widget = m_widget->geometry();
        if (held.topLeft() == onServer && widget.topLeft() == onServer) return;
        qCInfo(uiPlaceLog).noquote() << "window" << m_widget->objectName() << "stands at" << onServer.x() << onServer.y()
                                     << "while Qt holds" << held.x() << held.y() << "and the widget" << widget.x()
                                     << widget.y() << ": its geometry is confirmed";
        if (held.topLeft() == onServer) {
            // Nothing asked of the server is on its way (the native window
            // would hold it): the widget alone missed the place.
            m_widget->setGeometry(QRect(onServer, widget.size()));
            return;
        }
        // The size Qt holds (one it asked for last included), no place: the
        // manager answers with a configure event that names the true place.
        const uint32_t size[] = {uint32_t(std::max(1, held.width())), uint32_t(std::max(1, held.height()))};
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(connection);
    }

    QWidget* m_widget;
    QPointer<QWindow> m_native;
    bool m_armed = false;
};

} // namespace

void keepPlaceKnownOnEveryMap(QWidget* window) {
    if (!window || window->findChild<PlaceKeeper*>(QStringLiteral("kpPlaceKeeper"), Qt::FindDirectChildrenOnly)) return;
    new PlaceKeeper(window);
}

void takeKeyboardOnceShown(QWidget* window) {
    if (!window) return;
    QMetaObject::invokeMethod(window, [window] {
        if (!window->isVisible()) return;
        window->raise();
        window->activateWindow();
        window->setFocus(Qt::ActiveWindowFocusReason);
    }, Qt::QueuedConnection);
}

} // namespace kp::ui
