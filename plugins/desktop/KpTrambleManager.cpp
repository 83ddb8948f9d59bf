/*
 * Connects the desktop tools to the application: it listens to frame and presentation events,
 * opens a tool when a notification names its command, and keeps opened tools until disconnection.
 * A command travels from OnPluginNotify to route(), which shows the tool already open or has the
 * factory table make one. The loupe is also held by itself, so that changes on the screen can
 * refresh it, at once or after a timer. OnConnection must come first, because the event methods
 * reach the application through shared module state and do nothing while the manager is
 * unconnected.
 */
#include "plugins/desktop/KpTrambleManager.h"

#include "platform/com/KpEventSink.h"
#include "platform/win/KpScreenInfo.h"

#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(trambleLog, "kp.tramble")

namespace kp::tramble {

QMap<QString, ToolMaker> carriedTools(); // KpTrambleTools.cpp

namespace {

uint16_t g_language = 1033;

// Any failure gives null, so callers have a single case to test.
kp::ComPtr<IKpPresentation> presentationOf(IKpApplication* application) {
    kp::ComPtr<IKpPresentation> p;
    if (application && FAILED(application->get_Presentation(p.put()))) p.reset();
    return p;
}

} // namespace

uint16_t trambleLanguage() { return g_language; }
// Zero is ignored and the last language stays in force.
void setTrambleLanguage(uint16_t language) {
    if (language != 0) g_language = language;
}

// AnswersCommand and route() both test against this list, so a factory entry under any other name
// is never opened.
const QStringList& toolCommands() {
    static const QStringList names{kClockCommand, kDictionaryCommand, kLoupeCommand, kLockScreenCommand, kExpandCommand};
    return names;
}

// Filled at the first call and handed out by reference: makers replaced through it stay replaced
// until resetToolFactory().
QMap<QString, ToolMaker>& toolFactory() {
    static QMap<QString, ToolMaker> table = carriedTools();
    return table;
}

void resetToolFactory() { toolFactory() = carriedTools(); }

// This reference keeps the application alive until OnDisConnection or a later OnConnection
// replaces it.
kp::ComPtr<IKpApplication>& moduleApplication() {
    static kp::ComPtr<IKpApplication> application;
    return application;
}

kp::ComPtr<IKpPlugin>& pluginInstance() {
    static kp::ComPtr<IKpPlugin> instance;
    return instance;
}

namespace {
// Two screens side by side, the second with a pen line.
QImage expandPicture(int side) {
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything is drawn on a grid of 24 units, so both sizes look alike: at 32 pixels a unit is
    // 1.33 pixels and the 1.5 unit pen is 2 pixels wide.
    const double u = side / 24.0;
    p.setPen(QPen(QColor(40, 70, 120), 1.5 * u));
    p.setBrush(QColor(230, 238, 250));
    p.drawRect(QRectF(2 * u, 5 * u, 10 * u, 8 * u));
    p.drawRect(QRectF(12 * u, 5 * u, 10 * u, 8 * u));
    p.setPen(QPen(QColor(200, 40, 40), 1.2 * u));
    p.drawLine(QPointF(14 * u, 11 * u), QPointF(20 * u, 7 * u));
    p.setPen(QPen(QColor(40, 70, 120), 1.5 * u));
    p.drawLine(QPointF(12 * u, 13 * u), QPointF(12 * u, 18 * u));
    p.drawLine(QPointF(8 * u, 18 * u), QPointF(16 * u, 18 * u));
    return img;
}
} // namespace

// The pictures are members because GetParameter hands out their addresses.
CTrambleExpandProxy::CTrambleExpandProxy() : m_small(expandPicture(24)), m_large(expandPicture(32)) {}

const kp::DispatchTable<CTrambleExpandProxy>& CTrambleExpandProxy::dispatchTable() {
    static const kp::DispatchTable<CTrambleExpandProxy> table;
    return table;
}

// ID and Caption allocate a new QString at each call and keep no hold on it, while the image
// addresses are valid only as long as this proxy lives. An unknown name answers S_OK and leaves
// the value untouched.
HRESULT CTrambleExpandProxy::GetParameter(const QString& index, const QString&, intptr_t* value) {
    if (!value) return E_POINTER;
    if (index == u"ID") *value = reinterpret_cast<intptr_t>(new QString(kExpandCommand));
    else if (index == u"Caption") *value = reinterpret_cast<intptr_t>(new QString(QStringLiteral("Expanded Screen")));
    else if (index == u"UIEState") *value = 0;
    else if (index == u"Image_Small") *value = reinterpret_cast<intptr_t>(&m_small);
    else if (index == u"Image_Large") *value = reinterpret_cast<intptr_t>(&m_large);
    return S_OK;
}

CTrambleManager::CTrambleManager() {
    namespace fe = kp::mainframe_events;
    namespace pe = kp::presentation_events;
    // The handlers hold a bare pointer to the manager, so they must not be called once it is gone.
    m_sinks.frame->handler = [this](DISPID id, const DISPPARAMS* params) {
        switch (id) {
        case fe::ChangeLanguage: OnChangeLanguage(kp::eventInt(params, 1)); break;
        case fe::PluginNotify: OnPluginNotify(kp::eventInt(params, 0), kp::eventText(params, 1)); break;
        case fe::ChangeActivePresentation: OnChangeActivePresentation(kp::eventText(params, 0)); break;
        case fe::ProjectChanged: OnProjectChanged(kp::eventInt(params, 0)); break;
        default: break;
        }
    };
    m_sinks.presentation->handler = [this](DISPID id, const DISPPARAMS* params) {
        if (id == pe::SlideChanged) OnSlideChanged(kp::eventText(params, 0));
        else if (id == pe::PresentationQuit) OnPresentationEvent(kp::eventText(params, 0));
    };
}

CTrambleManager::~CTrambleManager() {
    // A waiting timer would call back into the manager, so it has to go too. A QPointer whose
    // timer is already deleted is null, and deleting null does nothing.
    for (const QPointer<QTimer>& t : std::as_const(m_refreshes)) delete t.data();
}

const kp::DispatchTable<CTrambleManager>& CTrambleManager::dispatchTable() {
    static const kp::DispatchTable<CTrambleManager> table;
    return table;
}

kp::ComPtr<IKpMainFrame> CTrambleManager::mainFrame() const {
    kp::ComPtr<IKpMainFrame> frame;
    if (!m_connected || !moduleApplication() || FAILED(moduleApplication()->get_MainFrame(frame.put()))) frame.reset();
    return frame;
}

kp::ComPtr<IKpPresentation> CTrambleManager::presentation() const {
    return m_connected ? presentationOf(moduleApplication().get()) : kp::ComPtr<IKpPresentation>();
}

// An application that is null or lacks the interface leaves the manager unconnected, and the
// answer is still S_OK.
HRESULT CTrambleManager::OnConnection(IKpApplication* application) {
    kp::ComPtr<IKpApplication> own = kp::query<IKpApplication>(application);
    moduleApplication() = own;
    // Must be set before mainFrame() and presentation() are used below, as both answer null while
    // it is false.
    m_connected = own != nullptr;
    if (!own) return S_OK;
    if (kp::ComPtr<IKpMainFrame> frame = mainFrame()) {
        m_sinks.connectFrame(frame.get());
        // The expanded screen opens from a button of the main toolbar.
        if (!m_expandButton) m_expandButton = CTrambleExpandProxy::create();
        // (The standard frame's main bar goes by its other name.)
        if (FAILED(frame->AddToolbarButton(m_expandButton.get(), QStringLiteral("IDR_MAIN_TOOLBAR"), QString())))
            frame->AddToolbarButton(m_expandButton.get(), QStringLiteral("IDR_TOOLBAR_MAIN"), QString());
    }
    m_sinks.connectPresentation(presentation().get());
    qCInfo(trambleLog).noquote() << "desktop tools plug-in connected:" << toolFactory().size() << "tools";
    return S_OK;
}

HRESULT CTrambleManager::OnDisConnection() {
    // Events are cut first, so that none of them opens a tool or starts a timer during the
    // teardown.
    m_sinks.disconnect();
    m_connected = false;
    kp::ComPtr<CTrambleManager> keep(this); // the module's reference may be the last but the caller's
    for (const QPointer<QTimer>& t : std::as_const(m_refreshes)) delete t.data();
    m_refreshes.clear();
    // The tools go now, while the application still stands: each takes its
    // windows with it.
    m_loupe.reset();
    m_tools.clear();
    m_expandButton.reset();
    // Cleared only if it is this manager; another instance held there stays.
    if (pluginInstance().get() == static_cast<IKpPlugin*>(this)) pluginInstance().reset();
    moduleApplication().reset();
    return S_OK;
}

// Name and description answer S_OK without writing, so the caller's text stays as it was.
HRESULT CTrambleManager::get_Name(QString*) { return S_OK; }
HRESULT CTrambleManager::get_Description(QString*) { return S_OK; }

HRESULT CTrambleManager::get_GUID(QString* guid) {
    if (!guid) return E_POINTER;
    *guid = kp::formatGuid(CLSID_TrambleManager);
    return S_OK;
}

// True only for a listed name whose table entry holds a callable maker; an empty maker counts as
// no tool. An unknown name is a false answer, not an error.
HRESULT CTrambleManager::AnswersCommand(const QString& name, VARIANT_BOOL* answers) {
    if (!answers) return E_POINTER;
    const auto maker = toolFactory().constFind(name);
    *answers = toolCommands().contains(name) && maker != toolFactory().cend() && *maker ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

void CTrambleManager::OnChangeLanguage(int32_t current) {
    // Only the plug-in's own texts follow; the thread's locale is Qt's.
    if (m_connected) setTrambleLanguage(uint16_t(uint32_t(current) & 0xFFFFu));
}

void CTrambleManager::OnPluginNotify(int32_t code, const QString& text) {
    if (code == pluginExecute) route(text);
}

// Without a presentation nothing happens, not even for a tool that is already open. A failed root
// window query is no obstacle: the tool is then created with root 0.
void CTrambleManager::route(const QString& command) {
    kp::ComPtr<IKpPresentation> p = presentation();
    if (!p) return;
    LONG root = 0;
    if (FAILED(p->get_RootWnd(&root))) root = 0;
    kp::ComPtr<IKpMainFrame> frame = mainFrame();
    if (!frame || !toolCommands().contains(command)) return; // the whole text, case counting
    if (command != kExpandCommand) { // every EXPAND opens one more window
        // Apart from EXPAND each command has one tool at most: a repeated command shows the
        // existing one and makes nothing.
        for (const ToolRecord& r : std::as_const(m_tools)) {
            if (r.command != command) continue;
            r.tool->put_ToolsState(ToolsState_Show);
            return;
        }
    }
    // A command missing from the table yields an empty maker, which must not be called; it ends in
    // the same null tool as a maker that returns none.
    const ToolMaker maker = toolFactory().value(command);
    kp::ComPtr<IKpTools> tool = maker ? maker() : kp::ComPtr<IKpTools>();
    if (!tool) {
        qCInfo(trambleLog).noquote() << "desktop tools plug-in:" << command << "has no tool here; nothing opened";
        return;
    }
    // A second reference to the tool listed below, so both must be released before the loupe can
    // go.
    if (command == kLoupeCommand) m_loupe = tool;
    // Listed before CreateTool, so that the same command arriving during that call finds this
    // tool.
    m_tools.append({command, tool});
    const QSize screen = kp::win::currentScreenInfo().primaryScreen().size();
    tool->SetResetRange(0, 0, screen.width(), screen.height());
    uint16_t language = 0;
    if (FAILED(frame->get_UILanguage(&language))) language = 0;
    tool->SetLocaleID(language);
    LONG* window = nullptr;
    // Comes last, so the reset range and the language are already set when the tool is created.
    tool->CreateTool(root, 5, &window);
    qCInfo(trambleLog).noquote() << "desktop tools plug-in:" << command << "opened";
}

void CTrambleManager::refreshLoupe() {
    if (!m_loupe) return;
    // A loupe that does not offer IKpToolsRefresh is left alone.
    if (kp::ComPtr<IKpToolsRefresh> refresh = kp::query<IKpToolsRefresh>(m_loupe.get())) refresh->RefreshScreen();
}

// The canvas finishes its painting first; the wait runs on the event loop
// instead of holding the interface.
void CTrambleManager::refreshLoupeAfter(int ms) {
    // Without a loupe no timer is made. One released during the wait is caught by the same test in
    // refreshLoupe().
    if (!m_loupe) return;
    // The timer has no parent; the list entry is what lets disconnection and the destructor delete
    // it while it waits. Each call makes its own timer, so close events cause several refreshes.
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
        // Taken off the list first, so the list holds only waiting timers; deleteLater is needed
        // because the timer is still emitting its signal here.
        m_refreshes.removeAll(QPointer<QTimer>(timer));
        timer->deleteLater();
        refreshLoupe();
    });
    m_refreshes.append(timer);
    timer->start(ms);
}

// A switch comes in two steps: "Before" lets go of the old presentation's events, "After" connects
// to the one then active. Other texts are ignored.
void CTrambleManager::OnChangeActivePresentation(const QString& type) {
    if (!m_connected) return;
    if (type == u"Before") {
        m_sinks.disconnectPresentation();
    } else if (type == u"After") {
        refreshLoupeAfter(kRefreshAfterPresentationMs);
        m_sinks.connectPresentation(presentation().get());
    }
}

void CTrambleManager::OnProjectChanged(int32_t state) {
    if (m_connected && (state == 0 || state == 4)) refreshLoupeAfter(kRefreshAfterProjectMs);
}

// Refreshes at once, unlike the other events, which go through the timer.
void CTrambleManager::OnSlideChanged(const QString& type) {
    if (m_connected && type == u"SlidePaintOver") refreshLoupe();
}

void CTrambleManager::OnPresentationEvent(const QString& type) {
    if (m_connected && type == u"PresentationQuit") refreshLoupeAfter(kRefreshAfterShowMs);
}

} // namespace kp::tramble

// No exception may leave a C entry point, so any thrown here becomes the answer 1.
extern "C" KP_EXPORT int GetPlugin(IKpPlugin** out) {
    try {
        return kp::handOutPlugin<kp::tramble::CTrambleManager>(kp::tramble::pluginInstance(), out);
    } catch (...) {
        return 1;
    }
}
