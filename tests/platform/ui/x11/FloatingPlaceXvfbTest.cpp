// A floating pane on a real X display under a window manager that takes a
// window as a busy one does: it makes its frame at the screen's corner, puts
// the window into it and configures it there, and only later moves the frame
// to the place the window asked for, without a word to the window (it stands
// where it asked to). Qt, asking the server where the window stands when it
// takes that first configure event, is told the corner. The pane's place as
// Qt holds it must still become the place it stands at on the screen, when it
// is floated and again each time it is shown.
#include "platform/ui/KpUiWidgets.h"
#include "support/XvfbWidgetApp.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <map>

namespace {

class SlowFramingManager {
public:
    ~SlowFramingManager() {
        if (m_connection) xcb_disconnect(m_connection);
    }
    // Takes the display's root as its window manager; false when another
    // manager has it (or there is no display).
    bool start() {
        m_connection = xcb_connect(nullptr, nullptr);
        if (!m_connection || xcb_connection_has_error(m_connection)) return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t* error =
            xcb_request_check(m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask));
        free(error);
        return error == nullptr;
    }
    // The window to take slowly when it asks to be mapped (others are mapped as they are).
    void takeSlowly(xcb_window_t window) { m_slow = window; }
    // Framed at the corner and waiting for `release`.
    bool waiting() const { return m_waiting != 0; }
    // Moves the waiting window's frame to the place the window asked for and maps them.
    void release() {
        const auto it = m_frames.find(m_waiting);
        if (it == m_frames.end()) return;
        const uint32_t place[] = {uint32_t(it->second.x), uint32_t(it->second.y)};
        xcb_configure_window(m_connection, it->second.frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        xcb_map_window(m_connection, m_waiting);
        xcb_map_window(m_connection, it->second.frame);
        xcb_flush(m_connection);
        m_waiting = 0;
    }
    // Where the window stands on the screen, as the server says.
    QPoint placeOnScreen(xcb_window_t window) const {
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        const QPoint place = at ? QPoint(at->dst_x, at->dst_y) : QPoint(-1, -1);
        free(at);
        return place;
    }
    bool framed(xcb_window_t window) const { return m_frames.count(window) != 0; }

    // Handles what came in.
    void pump() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & 0x7f) {
            case XCB_MAP_REQUEST: mapRequest(reinterpret_cast<xcb_map_request_event_t*>(event)->window); break;
            case XCB_CONFIGURE_REQUEST: configureRequest(reinterpret_cast<xcb_configure_request_event_t*>(event)); break;
            case XCB_UNMAP_NOTIFY: unmapped(reinterpret_cast<xcb_unmap_notify_event_t*>(event)); break;
            default: break;
            }
            free(event);
        }
        xcb_flush(m_connection);
    }

private:
    struct Frame {
        xcb_window_t frame = 0;
        int x = 0, y = 0, width = 1, height = 1;
    };

    void mapRequest(xcb_window_t window) {
        if (window != m_slow || framed(window)) {
            xcb_map_window(m_connection, window);
            return;
        }
        xcb_get_geometry_reply_t* asked =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (!asked) return;
        Frame f{xcb_generate_id(m_connection), asked->x, asked->y, asked->width, asked->height};
        free(asked);
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, f.frame, m_root, 0, 0, uint16_t(f.width),
                          uint16_t(f.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &mask);
        // Into the frame, then configured at its corner: the window's first
        // configure event, while the frame still stands at the screen's corner.
        xcb_reparent_window(m_connection, window, f.frame, 1, 1);
        const uint32_t corner[] = {0, 0};
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, corner);
        m_frames[window] = f;
        m_waiting = window;
    }

    // As a manager must: the request carried out, and the window told its
    // true geometry in a synthetic configure event.
    void configureRequest(const xcb_configure_request_event_t* e) {
        const auto it = m_frames.find(e->window);
        if (it == m_frames.end()) {
            uint32_t values[7];
            int n = 0;
            uint16_t mask = 0;
            const auto put = [&](uint16_t bit, uint32_t value) {
                if (e->value_mask & bit) {
                    mask |= bit;
                    values[n++] = value;
                }
            };
            put(XCB_CONFIG_WINDOW_X, uint32_t(e->x));
            put(XCB_CONFIG_WINDOW_Y, uint32_t(e->y));
            put(XCB_CONFIG_WINDOW_WIDTH, e->width);
            put(XCB_CONFIG_WINDOW_HEIGHT, e->height);
            xcb_configure_window(m_connection, e->window, mask, values);
            return;
        }
        Frame& f = it->second;
        if (e->value_mask & XCB_CONFIG_WINDOW_X) f.x = e->x;
        if (e->value_mask & XCB_CONFIG_WINDOW_Y) f.y = e->y;
        if (e->value_mask & XCB_CONFIG_WINDOW_WIDTH) f.width = e->width;
        if (e->value_mask & XCB_CONFIG_WINDOW_HEIGHT) f.height = e->height;
        const uint32_t frame[] = {uint32_t(f.x), uint32_t(f.y), uint32_t(f.width), uint32_t(f.height)};
        const bool waiting = m_waiting == e->window;
        // A window still waiting keeps its frame at the corner.
        if (!waiting)
            xcb_configure_window(m_connection, f.frame,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 frame);
        const uint32_t size[] = {uint32_t(f.width), uint32_t(f.height)};
        xcb_configure_window(m_connection, e->window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_configure_notify_event_t told{};
        told.response_type = XCB_CONFIGURE_NOTIFY;
        told.event = e->window;
        told.window = e->window;
        told.x = int16_t(waiting ? 0 : f.x);
        told.y = int16_t(waiting ? 0 : f.y);
        told.width = uint16_t(f.width);
        told.height = uint16_t(f.height);
        xcb_send_event(m_connection, 0, e->window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&told));
    }

    // A framed window withdrawn: back on the root where its frame stood, the frame gone.
    void unmapped(const xcb_unmap_notify_event_t* e) {
        const auto it = m_frames.find(e->window);
        if (it == m_frames.end() || e->event != it->second.frame) return;
        xcb_reparent_window(m_connection, e->window, m_root, int16_t(it->second.x), int16_t(it->second.y));
        xcb_destroy_window(m_connection, it->second.frame);
        m_frames.erase(it);
        if (m_waiting == e->window) m_waiting = 0;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0, m_slow = 0, m_waiting = 0;
    std::map<xcb_window_t, Frame> m_frames;
};

// The manager's and the application's events taken until `done` holds or `ms` pass.
bool pumpUntil(SlowFramingManager& wm, const std::function<bool()>& done, int ms = 20000) {
    const QDeadlineTimer end(ms);
    while (!done()) {
        if (end.hasExpired()) return false;
        wm.pump();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

TEST(FloatingPlaceXvfbTest, AFloatedPaneIsKnownWhereItStandsAfterItsFrameWasMovedWithoutAWord) {
    if (!kptest::xvfbWidgetApp()) GTEST_SKIP() << "no Xvfb";
    SlowFramingManager wm;
    if (!wm.start()) GTEST_SKIP() << "another window manager runs on the display";
    QMainWindow window;
    window.setGeometry(60, 40, 900, 600);
    QDockWidget* pane = kp::ui::addPane(&window, QStringLiteral("Thumbnail"), QStringLiteral("Thumbnail"),
                                        new QLabel(QStringLiteral("Pages")), Qt::LeftDockWidgetArea);
    window.setCentralWidget(new QLabel(QStringLiteral("Canvas")));
    window.show();
    ASSERT_TRUE(pumpUntil(wm, [&] { return window.windowHandle() && window.windowHandle()->isExposed(); }))
        << "the main window did not come";

    for (const bool floated : {true, false}) {
        SCOPED_TRACE(floated ? "floated" : "shown again");
        if (floated) {
            pane->setFloating(true);
        } else {
            pane->hide();
            ASSERT_TRUE(pumpUntil(wm, [&] { return !wm.framed(xcb_window_t(pane->winId())); })) << "the pane was not withdrawn";
            pane->show();
        }
        ASSERT_TRUE(pane->isWindow());
        const QPoint asked = pane->geometry().topLeft();
        ASSERT_NE(asked, QPoint(0, 0));
        const xcb_window_t native = xcb_window_t(pane->winId());
        wm.takeSlowly(native);
        ASSERT_TRUE(pumpUntil(wm, [&] { return wm.waiting(); })) << "the pane was not mapped";
        // Qt takes the configure event inside the frame and asks where that is.
        const bool tookCorner = pumpUntil(
            wm, [&] { return pane->geometry().topLeft() == QPoint(0, 0) || pane->mapToGlobal(QPoint(0, 0)) == QPoint(0, 0); },
            10000);
        SCOPED_TRACE(tookCorner ? "Qt held the frame's first place" : "Qt did not take the frame's first place");
        wm.release();
        ASSERT_TRUE(pumpUntil(wm, [&] { return pane->windowHandle() && pane->windowHandle()->isExposed(); }))
            << "the pane did not come onto the screen";
        // Where the pane stands, as the widget and its native window (what
        // menus and the accessibility tools are placed from) hold it.
        const auto known = [&] {
            const QPoint place = wm.placeOnScreen(native);
            return pane->geometry().topLeft() == place && pane->mapToGlobal(QPoint(0, 0)) == place;
        };
        EXPECT_TRUE(pumpUntil(wm, known)) << "the pane stands at " << wm.placeOnScreen(native).x() << ","
                                          << wm.placeOnScreen(native).y() << " while Qt holds " << pane->geometry().x()
                                          << "," << pane->geometry().y() << " and maps its corner to "
                                          << pane->mapToGlobal(QPoint(0, 0)).x() << ","
                                          << pane->mapToGlobal(QPoint(0, 0)).y();
        EXPECT_EQ(wm.placeOnScreen(native), asked) << "the pane does not stand where it was put";
    }
}
