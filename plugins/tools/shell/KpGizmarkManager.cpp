/*
 * Connects the plug-in to the host application and opens its tools on command. Events of the main
 * frame arrive in onFrameEvent, which passes them to the On... handlers; from there commands go to
 * dispatchMain for the presentation or dispatchAid for the aid presentation. Both look for a tool
 * already made, and otherwise make one through the tool factory and record it in their own list.
 * The application is held module-wide from OnConnection to OnDisConnection, and m_connected guards
 * access to it, so a handler finds no frame or presentation outside that span.
 */
#include "plugins/tools/shell/KpGizmarkManager.h"

#include "plugins/tools/shell/KpToolStrings.h"
#include "plugins/tools/shell/KpToolsImpl.h"
#include "platform/win/KpScreenInfo.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSet>
#include <QWidget>

Q_LOGGING_CATEGORY(gizmarkLog, "kp.gizmark")
// The one line a run tells when the plug-in has come in.
Q_LOGGING_CATEGORY(gizmarkReadyLog, "kp.gizmark.ready")

namespace kp::gizmark {

QMap<QString, ToolMaker> carriedTools(); // KpToolFactory.cpp

namespace {

// A failed call clears whatever was put into the pointer, so callers need just the null test to
// know there is no presentation.
kp::ComPtr<IKpPresentation> presentationOf(IKpApplication* application) {
    kp::ComPtr<IKpPresentation> p;
    if (application && FAILED(application->get_Presentation(p.put()))) p.reset();
    return p;
}

LONG rootWindowOf(IKpPresentation* presentation) {
    LONG root = 0;
    if (!presentation || FAILED(presentation->get_RootWnd(&root))) root = 0;
    return root;
}

// Gives 0 when there is no frame or the call fails; callers pass that 0 on to SetLocaleID like any
// other language.
uint16_t uiLanguageOf(IKpMainFrame* frame) {
    uint16_t language = 0;
    if (!frame || FAILED(frame->get_UILanguage(&language))) language = 0;
    return language;
}

// A state that cannot be read counts as Show, so a failing tool is still shown by OnShowAidTools.
ToolsStateType stateOf(IKpTools* tool) {
    ToolsStateType state = ToolsState_Show;
    if (FAILED(tool->get_ToolsState(&state))) state = ToolsState_Show;
    return state;
}

// The result points into the caller's list and holds until that list is changed, so use it before
// appending.
const ToolRecord* findRecord(const QList<ToolRecord>& list, const QString& command) {
    if (command == kNoteCommand) return nullptr; // every note is a new one
    for (const ToolRecord& r : list)
        if (r.command == command) return &r;
    return nullptr;
}

// Windows can be placed, kept on top and looked through only on X11.
void noteWaylandOnce() {
    static bool said = false;
    if (said || QGuiApplication::platformName() != u"wayland") return;
    said = true;
    qCInfo(gizmarkLog) << "tools plug-in: on Wayland the tools cannot be placed, kept on top or made click-through,"
                          " and the screen cannot be read; they open where the compositor puts them"
                          " (QT_QPA_PLATFORM=xcb runs them under XWayland)";
}

} // namespace

// The commands dispatchMain accepts and AnswersCommand can say yes to. A tool added to the factory
// stays out of reach until its name is here too.
const QStringList& mainToolCommands() {
    static const QStringList names{
        QStringLiteral("ID_TOOL_RULER"),         QStringLiteral("ID_TOOL_3060TRIANGLE"), QStringLiteral("ID_TOOL_4545TRIANGLE"),
        QStringLiteral("ID_TOOL_COMPASS"),       QStringLiteral("ID_TOOL_PROTRACTOR"),   QStringLiteral("ID_TOOL_SPOTLIGHT"),
        QStringLiteral("ID_TOOL_CURTAIN"),       QStringLiteral("ID_TOOL_SCREENCAPTURER"), QStringLiteral("ID_TOOL_WRAPSCREEN"),
        QStringLiteral("ID_TOOL_VIEWER"),        kNoteCommand};
    return names;
}

// The commands dispatchAid accepts. These names are also main commands, but the records are kept
// apart, so one ruler can be open for the presentation and another for the aid presentation.
const QStringList& aidToolCommands() {
    static const QStringList names{QStringLiteral("ID_TOOL_SPOTLIGHT"),    QStringLiteral("ID_TOOL_PROTRACTOR"),
                                   QStringLiteral("ID_TOOL_RULER"),        QStringLiteral("ID_TOOL_COMPASS"),
                                   QStringLiteral("ID_TOOL_3060TRIANGLE"), QStringLiteral("ID_TOOL_4545TRIANGLE")};
    return names;
}

// Filled on first use and handed out by reference, so entries can be replaced while running;
// resetToolFactory() restores the carried set.
QMap<QString, ToolMaker>& toolFactory() {
    static QMap<QString, ToolMaker> table = carriedTools();
    return table;
}

void resetToolFactory() { toolFactory() = carriedTools(); }

QWidget* findWindowWidget(LONG window) { return kp::toolWindowWidget(window); }

// Gives a window's area in screen coordinates, without its frame, or a null rectangle for an
// unknown handle. The function can be replaced through the reference, and dispatchAid copes with
// an empty one.
WindowRectLookup& windowRectLookup() {
    static WindowRectLookup lookup = [](LONG window) -> QRect {
        const QWidget* widget = findWindowWidget(window);
        return widget ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : QRect();
    };
    return lookup;
}

// Set by OnConnection and released at the end of OnDisConnection. In between, mainFrame() and
// presentation() start from it.
kp::ComPtr<IKpApplication>& moduleApplication() {
    static kp::ComPtr<IKpApplication> application;
    return application;
}

kp::ComPtr<IKpPlugin>& pluginInstance() {
    static kp::ComPtr<IKpPlugin> instance;
    return instance;
}

kp::ComPtr<IKpTools>& latestNote() {
    // Let go at the plug-in's disconnection, with the other tools, while the
    // application still stands (a tool destroys its windows in its destructor).
    static kp::ComPtr<IKpTools> note;
    return note;
}

CKpGizmarkManager::CKpGizmarkManager() {
    latestNote().reset();
    // The handler holds a plain pointer to the manager and no reference, so no frame event may
    // arrive once the manager is gone.
    m_sinks.frame->handler = [this](DISPID id, const DISPPARAMS* params) { onFrameEvent(id, params); };
    // SlideChanged and PresentationQuit change nothing here.
}

CKpGizmarkManager::~CKpGizmarkManager() = default;

const kp::DispatchTable<CKpGizmarkManager>& CKpGizmarkManager::dispatchTable() {
    static const kp::DispatchTable<CKpGizmarkManager> table;
    return table;
}

// Asks the application anew at each call instead of keeping the frame. Null stands for not
// connected, no application or a failed call alike.
kp::ComPtr<IKpMainFrame> CKpGizmarkManager::mainFrame() const {
    kp::ComPtr<IKpMainFrame> frame;
    if (!m_connected || !moduleApplication() || FAILED(moduleApplication()->get_MainFrame(frame.put()))) frame.reset();
    return frame;
}

kp::ComPtr<IKpPresentation> CKpGizmarkManager::presentation() const {
    return m_connected ? presentationOf(moduleApplication().get()) : kp::ComPtr<IKpPresentation>();
}

HRESULT CKpGizmarkManager::OnConnection(IKpApplication* application) {
    kp::ComPtr<IKpApplication> own = kp::query<IKpApplication>(application);
    moduleApplication() = own;
    // Must be set before the calls below, as mainFrame() and presentation() give null while it is
    // false.
    m_connected = own != nullptr;
    // Without a usable application the plug-in stays unconnected but still reports success.
    if (!own) return S_OK;
    noteWaylandOnce();
    if (kp::ComPtr<IKpMainFrame> frame = mainFrame()) {
        if (!m_sinks.connectFrame(frame.get())) qCWarning(gizmarkLog) << "tools plug-in: the main frame offers no events";
    }
    m_sinks.connectPresentation(presentation().get());
    qCInfo(gizmarkReadyLog).noquote() << "tools plug-in connected:" << toolFactory().size() << "tools,"
                                 << (m_sinks.frame->connected() ? "following the main frame" : "without a main frame");
    return S_OK;
}

HRESULT CKpGizmarkManager::OnDisConnection() {
    // Events are cut off first, so none can open or touch a tool while the lists are being
    // emptied.
    m_sinks.disconnect();
    m_connected = false;
    kp::ComPtr<CKpGizmarkManager> keep(this); // the module's reference may be the last but the caller's
    // Every tool goes now, and with it its windows and timers.
    latestNote().reset();
    m_notes.clear();
    m_tools.clear();
    if (pluginInstance().get() == static_cast<IKpPlugin*>(this)) pluginInstance().reset();
    // Released last, so the tools let go above could still reach the application while they were
    // being destroyed.
    moduleApplication().reset();
    return S_OK;
}

HRESULT CKpGizmarkManager::get_Name(QString*) { return S_OK; }
HRESULT CKpGizmarkManager::get_Description(QString*) { return S_OK; }

HRESULT CKpGizmarkManager::get_GUID(QString* guid) {
    if (!guid) return E_POINTER;
    *guid = kp::formatGuid(CLSID_GizmarkManager);
    return S_OK;
}

// Says yes when the name is a main command and the factory holds a non-empty maker for it. A name
// found in just one of the two gets VARIANT_FALSE, and S_OK is returned either way.
HRESULT CKpGizmarkManager::AnswersCommand(const QString& name, VARIANT_BOOL* answers) {
    if (!answers) return E_POINTER;
    const auto maker = toolFactory().constFind(name);
    *answers = mainToolCommands().contains(name) && maker != toolFactory().cend() && *maker ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Unpacks the parameters by position and calls the matching handler; other event ids are ignored.
// The handlers check the connection themselves or through mainFrame() and presentation().
void CKpGizmarkManager::onFrameEvent(DISPID id, const DISPPARAMS* params) {
    namespace ev = kp::mainframe_events;
    switch (id) {
    case ev::ChangeLanguage: OnChangeLanguage(eventInt(params, 0), eventInt(params, 1)); break;
    case ev::PluginNotify: OnPluginNotify(eventInt(params, 0), eventText(params, 1)); break;
    case ev::ChangeActivePresentation: OnChangeActivePresentation(eventText(params, 0)); break;
    case ev::ProjectChanged: OnProjectChanged(eventInt(params, 0)); break;
    case ev::ShowAidTools: OnShowAidTools(eventInt(params, 0), eventText(params, 1)); break;
    case ev::SwitchPluginModule: OnSwitchPluginModule(eventInt(params, 0), eventText(params, 1)); break;
    default: break;
    }
}

void CKpGizmarkManager::OnPluginNotify(int32_t code, const QString& text) {
    if (code == pluginExecute) dispatchMain(text);
}

void CKpGizmarkManager::OnSwitchPluginModule(int32_t code, const QString& text) {
    if (code == pluginUpdateUI) dispatchAid(text);
}

// Opens a tool, or shows again the one already made for the command. It needs a presentation, a
// main frame and a known command, and otherwise does nothing.
void CKpGizmarkManager::dispatchMain(const QString& command) {
    kp::ComPtr<IKpPresentation> p = presentation();
    if (!p) return;
    const LONG root = rootWindowOf(p.get());
    kp::ComPtr<IKpMainFrame> frame = mainFrame();
    if (!frame || !mainToolCommands().contains(command)) return;
    if (const ToolRecord* found = findRecord(m_tools, command)) {
        // The language may have changed while the tool was hidden, so it is brought up to date
        // before the tool reappears.
        found->tool->SetLocaleID(uiLanguageOf(frame.get()));
        found->tool->put_ToolsState(ToolsState_Show);
        qCInfo(gizmarkLog).noquote() << "tools plug-in:" << command << "shown again";
        return;
    }
    // value() gives an empty maker for a missing command, so a missing entry, an empty maker and a
    // maker that returns nothing all end at the same test below.
    const ToolMaker maker = toolFactory().value(command);
    kp::ComPtr<IKpTools> tool = maker ? maker() : kp::ComPtr<IKpTools>();
    if (!tool) {
        qCInfo(gizmarkLog).noquote() << "tools plug-in:" << command << "has no tool here; nothing opened";
        return;
    }
    if (command == kNoteCommand) {
        latestNote() = tool;
        // A note goes into both lists, and findRecord never returns it. Three note commands thus
        // leave three entries in m_notes and three in m_tools, with the third note as
        // latestNote().
        m_notes.append(tool);
    }
    m_tools.append({command, tool});
    const QSize screen = kp::win::currentScreenInfo().primaryScreen().size();
    // Range and language come before CreateTool, because a tool may build its window from them;
    // the shades take their rectangle from the reset range there.
    tool->SetResetRange(0, 0, screen.width(), screen.height());
    tool->SetLocaleID(uiLanguageOf(frame.get()));
    LONG* window = nullptr;
    tool->CreateTool(root, 5, &window);
    tool->ShowTool(1);
    qCInfo(gizmarkLog).noquote() << "tools plug-in:" << command << "opened";
}

// The aid counterpart of dispatchMain, with its own list and the aid presentation's root window as
// parent. A main presentation must be open as well.
void CKpGizmarkManager::dispatchAid(const QString& command) {
    kp::ComPtr<IKpMainFrame> frame = mainFrame();
    if (!frame || !presentation()) return;
    kp::ComPtr<IKpPresentation> aid;
    if (FAILED(frame->GetAidPresentation(aid.put())) || !aid) return;
    if (!aidToolCommands().contains(command)) return;
    const LONG root = rootWindowOf(aid.get());
    if (const ToolRecord* found = findRecord(m_aidTools, command)) {
        found->tool->SetLocaleID(uiLanguageOf(frame.get()));
        found->tool->put_ToolsState(ToolsState_Show);
        return;
    }
    const ToolMaker maker = toolFactory().value(command);
    kp::ComPtr<IKpTools> tool = maker ? maker() : kp::ComPtr<IKpTools>();
    if (!tool) return;
    m_aidTools.append({command, tool});
    // An aid tool is confined to its window and not the screen: a window at 200,100 of 800x600
    // gives the range 200,100,800,600. If the window is not found, all four values are 0.
    const QRect range = windowRectLookup() ? windowRectLookup()(root) : QRect();
    tool->SetResetRange(range.x(), range.y(), range.width(), range.height());
    tool->SetLocaleID(uiLanguageOf(frame.get()));
    LONG* window = nullptr;
    tool->CreateTool(root, 5, &window);
    tool->ShowTool(1);
}

// The tools' texts follow the new language; the viewer and the screen
// capture rebuild their windows in it and keep their state.
void CKpGizmarkManager::OnChangeLanguage(int32_t, int32_t current) {
    if (!m_connected) return;
    // The language is the low 16 bits: 0x00010804 becomes 0x0804. It is set before the frame is
    // asked for, so it takes effect even when there is no frame.
    setToolLanguage(uint16_t(uint32_t(current) & 0xFFFFu));
    kp::ComPtr<IKpMainFrame> frame = mainFrame();
    if (!frame) return;
    // as_const keeps the loop from detaching the list, which would copy it if it were shared.
    for (const ToolRecord& r : std::as_const(m_tools)) {
        if (r.command != u"ID_TOOL_VIEWER" && r.command != u"ID_TOOL_SCREENCAPTURER") continue;
        const uint16_t language = uiLanguageOf(frame.get());
        // Read before SetLocaleID, whose rebuilding could disturb it, and put back afterwards, so
        // a hidden tool does not pop up through a change of language.
        const ToolsStateType state = stateOf(r.tool.get());
        r.tool->SetLocaleID(language);
        r.tool->put_ToolsState(state);
    }
}

// The event comes in two halves: "Before" lets go of the old presentation's events, "After"
// follows the one active by then. Other texts change nothing.
void CKpGizmarkManager::OnChangeActivePresentation(const QString& type) {
    if (!m_connected) return;
    if (type == u"Before") m_sinks.disconnectPresentation();
    else if (type == u"After") m_sinks.connectPresentation(presentation().get());
}

// Code 0 closes the notes that offer IKpToolsNoteClose and passes over the rest. The loop takes
// nothing out of m_notes, so a later event calls CloseNote on the same notes again.
void CKpGizmarkManager::OnProjectChanged(int32_t code) {
    if (!m_connected || code != 0) return;
    for (const kp::ComPtr<IKpTools>& note : std::as_const(m_notes)) {
        if (!note) continue;
        if (kp::ComPtr<IKpToolsNoteClose> closing = kp::query<IKpToolsNoteClose>(note.get())) closing->CloseNote();
    }
}

// Hides or shows the aid tools, all of them for an empty name. With a ruler in state Show and a
// compass closed by its Exit, show 1 brings up the ruler alone, while show 0 goes to both.
void CKpGizmarkManager::OnShowAidTools(int32_t show, const QString& name) {
    if (!m_connected || m_aidTools.isEmpty()) return;
    for (const ToolRecord& r : std::as_const(m_aidTools)) {
        if (!name.isEmpty() && r.command != name) continue;
        if (show == 0) r.tool->ShowTool(0);
        else if (stateOf(r.tool.get()) == ToolsState_Show) r.tool->ShowTool(1);
        // a tool closed by its own Exit (state 1) stays hidden
    }
}

} // namespace kp::gizmark
