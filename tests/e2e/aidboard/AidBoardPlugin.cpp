// A plug-in for the end-to-end runs that plays the dual-board plug-in: once
// the frame has its lesson it puts a second board beside the frame's canvas
// (a window of its own holding a canvas of the canvas server, with its own
// lesson and one "Normal" page, its pens the smooth pen) and hands that lesson
// to the frame as the aid presentation.
//
// The run reads what the plug-in sees in "<home>/aid-board/state" (rewritten
// every 200 ms): per lesson the number of items on its shown page and its
// canvas's place on the screen, as
//   main <items> <x> <y> <width> <height>
//   aid <items> <x> <y> <width> <height>
// and asks it to route a message to the frame by writing
// "<message> <text>" lines into "<home>/aid-board/ask" (taken and removed).
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPluginMgr.h"
#include "platform/com/KpModule.h"
#include "tests/support/SecondBoardCanvas.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

constexpr CLSID kClsid = kp::guid("5A1DB0A2-D000-4E2E-9A1D-B0A2D0004E2E");

QString folder() { return QDir::home().filePath(QStringLiteral("aid-board")); }

QWidget* canvasOf(IKpPresentation* p) {
    LONG wnd = 0;
    if (!p || FAILED(p->get_CanvasWnd(&wnd)) || wnd == 0) return nullptr;
    return kp::ui::registeredWindow(intptr_t(wnd));
}

QString line(const char* name, IKpPresentation* p) {
    const QWidget* canvas = canvasOf(p);
    const QRect place = canvas && canvas->isVisible() ? QRect(canvas->mapToGlobal(QPoint(0, 0)), canvas->size()) : QRect();
    return QStringLiteral("%1 %2 %3 %4 %5 %6\n")
        .arg(QLatin1String(name))
        .arg(kptest::activeSlideItemCount(p))
        .arg(place.x())
        .arg(place.y())
        .arg(place.width())
        .arg(place.height());
}

class CAidBoardPlugin
    : public kp::ComObject<CAidBoardPlugin, kp::DispatchImpl<CAidBoardPlugin, IKpPlugin>, kp::Via<IDispatch, IKpPlugin>> {
public:
    HRESULT OnConnection(IKpApplication* application) override {
        m_application = kp::ComPtr<IKpApplication>(application);
        QDir().mkpath(folder());
        m_timer = std::make_unique<QTimer>();
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { tick(); });
        m_timer->start(200);
        return S_OK;
    }
    HRESULT OnDisConnection() override {
        m_timer.reset();
        kp::ComPtr<IKpMainFrame> frame = mainFrame();
        m_board.close(frame.get());
        m_opened = false;
        m_application.reset();
        return S_OK;
    }
    HRESULT get_Name(QString* name) override {
        if (name) *name = QStringLiteral("AidBoard");
        return S_OK;
    }
    HRESULT get_GUID(QString* guid) override {
        if (guid) *guid = kp::formatGuid(kClsid);
        return S_OK;
    }
    HRESULT get_Description(QString* text) override {
        if (text) *text = QStringLiteral("a second board for the end-to-end runs");
        return S_OK;
    }
    static const kp::DispatchTable<CAidBoardPlugin>& dispatchTable() {
        static const kp::DispatchTable<CAidBoardPlugin> table;
        return table;
    }

private:
    kp::ComPtr<IKpMainFrame> mainFrame() const {
        kp::ComPtr<IKpMainFrame> frame;
        if (m_application) m_application->get_MainFrame(frame.put());
        return frame;
    }
    void tick() {
        const kp::ComPtr<IKpMainFrame> frame = mainFrame();
        if (!frame) return;
        kp::ComPtr<IKpPresentation> own;
        if (FAILED(frame->get_Presentation(0, own.put())) || !own || !canvasOf(own.get())) return;
        if (!m_opened) {
            m_opened = true;
            // Beside the frame's canvas: the right third of the screen below
            // the frame's bars, kept over the frame as a second screen would be.
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            const QRect place(screen.right() - screen.width() / 3, screen.top() + screen.height() / 4, screen.width() / 3 - 20,
                              screen.height() / 2);
            if (!m_board.open(frame.get(), m_application.get(), place,
                              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint))
                qWarning("the second board could not be made");
        }
        QFile ask(QDir(folder()).filePath(QStringLiteral("ask")));
        if (ask.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = ask.readAll().split('\n');
            ask.close();
            ask.remove();
            kp::ComPtr<IKpMessageMgr> router = kp::query<IKpMessageMgr>(frame.get());
            for (const QByteArray& request : lines) {
                const int space = request.indexOf(' ');
                bool ok = false;
                const uint message = request.left(space).toUInt(&ok);
                if (ok && router) router->MessageRouting(message, QString::fromUtf8(request.mid(space + 1)));
            }
        }
        QSaveFile state(QDir(folder()).filePath(QStringLiteral("state")));
        if (!state.open(QIODevice::WriteOnly)) return;
        state.write((line("main", own.get()) + line("aid", m_board.lesson())).toUtf8());
        state.commit();
    }

    kp::ComPtr<IKpApplication> m_application;
    std::unique_ptr<QTimer> m_timer;
    kptest::SecondBoardCanvas m_board;
    bool m_opened = false;
};

kp::ComPtr<IKpPlugin>& single() {
    static kp::ComPtr<IKpPlugin> plugin;
    return plugin;
}

const kp::ObjectMap& objects() {
    static const kp::ObjectMap map(u"AidBoard", {kp::classEntry<CAidBoardPlugin>(kClsid, u"Plugin")});
    return map;
}

} // namespace

KP_COM_SERVER_EXPORTS(objects)

extern "C" KP_EXPORT int GetPlugin(IKpPlugin** out) {
    if (!single()) {
        IKpPlugin* created = nullptr;
        if (FAILED(CAidBoardPlugin::CreateInstance(nullptr, kp::iidOf<IKpPlugin>(), reinterpret_cast<void**>(&created))))
            return 1;
        single() = kp::ComPtr<IKpPlugin>::adopt(created);
    }
    single()->AddRef();
    *out = single().get();
    return 0;
}
