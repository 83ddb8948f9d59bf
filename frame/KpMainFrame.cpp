/*
 * Serves the main-frame interface: it builds the frame window, passes calls on to it, keeps the
 * proxies of plug-in elements, routes pen messages to presentations and fires events to listeners.
 * The window, the builder and this object reach one another through the shared state(), and
 * frame() is null until a window exists, so methods test it before use. finalConstruct has to
 * obtain the plug-in manager before CreateMainFrame or CreateFrame can succeed. Both end in
 * buildFrame, which loads configuration and language, makes the window, starts the plug-ins and
 * then loads the users. finalRelease gives up the proxies, plug-ins, presentations and event
 * connections.
 */
#include "frame/KpMainFrame.h"

#include "frame/young/YoungMovies.h"

#include "frame/commands/FrameUIState.h"
#include "frame/commands/MainFrameCommandHost.h"
#include "frame/commands/SubjectTools.h"

#include "frame/KpCommandNames.h"
#include "frame/KpFrameWindowSeam.h"
#include "frame/KpNotice.h"
#include "frame/KpPane.h"
#include "frame/LanguageManager.h"
#include "frame/PresentationEventSink.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "helpers/KpHelperString.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/KpBoardLink.h"

#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(frameLog)

namespace ev = kp::mainframe_events;
using kp::frame::state;

namespace {
// These three are routed by pen slot in MessageRouting; other message numbers go to the current
// presentation.
constexpr UINT kPenDown = 1326;
constexpr UINT kPenMove = 1328;
constexpr UINT kPenUp = 1329;
constexpr UINT kPenState = kp::boardlink::kFrameMsgPenState;
constexpr uint32_t kWmCommand = 0x0111;
// ShowSubjectToolbars posts this with 32 to show or 33 to hide in wParam and the subjects in
// lParam.
constexpr uint32_t kFrameRequest = 0x8000 + 1010;

// Interface pointers and answer addresses travel as integers without a
// reference; a 64-bit integer holds them whole.
KpVariant pointerArg(const void* p) { return KpVariant::fromI8(static_cast<int64_t>(reinterpret_cast<intptr_t>(p))); }

} // namespace

namespace kp::frame {
// The text a proxy answers for "ID" or "Caption" (the frame owns and deletes it).
bool proxyText(IKpUIElmentProxy* proxy, const char16_t* index, QString* out) {
    // The proxy answers with the address of a QString that passes to this side; the unique_ptr
    // deletes it once the text is copied. On failure out keeps its old value, which is why callers
    // can ignore the result for an optional caption and go on with an empty one.
    if (!proxy) return false;
    intptr_t value = 0;
    if (FAILED(proxy->GetParameter(QString::fromUtf16(index), QString(), &value))) return false;
    std::unique_ptr<QString> text(reinterpret_cast<QString*>(value));
    if (!text) return false;
    *out = *text;
    return true;
}
// Unlike the text of proxyText, the image behind the address is only copied and must not be
// deleted here.
QImage proxyImage(IKpUIElmentProxy* proxy, const char16_t* index) {
    if (!proxy) return {};
    intptr_t value = 0;
    if (FAILED(proxy->GetParameter(QString::fromUtf16(index), QString(), &value)) || !value) return {};
    return *reinterpret_cast<const QImage*>(value);
}
} // namespace kp::frame

using kp::frame::proxyImage;
using kp::frame::proxyText;

Q_LOGGING_CATEGORY(frameRouteLog, "kp.frame.route")

CKpMainFrame::CKpMainFrame() {
    // Published in the shared state so that other frame code can reach this object. The destructor
    // takes the entry back.
    state().mainFrame = this;
    // Movies without a native panel show their still or a sized name tile.
    kp::young::InstallMovieDescriber();
    // The index lets a sink say which of the connections it stands for. A sink that could not be
    // created stays null, and advisePresentationEvents and finalRelease allow for that.
    for (size_t i = 0; i < m_presentationSinks.size(); ++i) {
        m_presentationSinks[i] = CKpPresentationEventSink::create();
        if (m_presentationSinks[i]) m_presentationSinks[i]->setIndex(static_cast<int>(i));
    }
}

HRESULT CKpMainFrame::advisePresentationEvents(int sink, IKpPresentation* presentation) {
    if (sink < 0 || sink >= static_cast<int>(m_presentationSinks.size()) || !m_presentationSinks[static_cast<size_t>(sink)])
        return E_FAIL;
    return m_presentationSinks[static_cast<size_t>(sink)]->adviseTo(presentation);
}

// Both shared pointers are cleared only while they still refer to this object and its window, so
// an entry set by someone else survives. This happens before the members are destroyed, so the
// shared state does not point at a window that is going away.
CKpMainFrame::~CKpMainFrame() {
    if (state().mainFrame == this) state().mainFrame = nullptr;
    if (m_frameWindow && state().frameWindow == m_frameWindow.get()) state().frameWindow = nullptr;
}

HRESULT CKpMainFrame::finalConstruct() {
    const HRESULT hr = KpHelperSystem::CreateObjectFromModule(QStringLiteral("Dockrel.dll"),
                                                              QStringLiteral("Dockrel.KpPluginMgr"), m_pluginMgr.put());
    // A failed call and a successful one without an object are different cases: the second leaves
    // the object usable for everything but making a frame, and CreateMainFrame and CreateFrame
    // then answer E_FAIL.
    if (FAILED(hr)) return hr;
    if (!m_pluginMgr) qCWarning(frameLog) << "no plug-in manager (Dockrel missing); the frame cannot be created";
    return S_OK;
}

// The two containers are cleared together because m_buttons only marks which names in m_proxies
// are buttons.
void CKpMainFrame::releaseProxies() {
    m_proxies.clear();
    m_buttons.clear();
}

// The order matters: the proxies come from plug-ins, so they are released before the manager shuts
// the plug-ins down. The listeners are disconnected last and can still receive events during
// Uninit.
void CKpMainFrame::finalRelease() {
    releaseProxies();
    if (m_pluginMgr) {
        m_pluginMgr->Uninit(KpVariant(int32_t{0}));
        m_pluginMgr.reset();
    }
    m_aidPresentation.reset();
    m_aid.clear();
    for (PenSlot& slot : m_pens) {
        slot.presentation.reset();
        slot.window = 0;
    }
    for (auto& sink : m_presentationSinks)
        if (sink) sink->unadvise();
    events.unadviseAll();
}

// The table is built on the first call and shared by all instances. Callers that go through
// dispatch find a method by its id or its name, so changing either breaks them.
const kp::DispatchTable<CKpMainFrame>& CKpMainFrame::dispatchTable() {
    static const auto table = kp::DispatchTable<CKpMainFrame>()
                                  .method(201, u"CreateMainFrame", &CKpMainFrame::CreateMainFrame)
                                  .method(3001, u"Require", &CKpMainFrame::Require)
                                  .method(305, u"EnableCommand", &CKpMainFrame::EnableCommand)
                                  .method(306, u"ExecuteCommand", &CKpMainFrame::ExecuteCommand)
                                  .method(307, u"GetCommandString", &CKpMainFrame::GetCommandString)
                                  .method(208, u"FileOpen", &CKpMainFrame::FileOpen);
    return table;
}

// Reads the shared pointer rather than m_frameWindow. It is set before the window's create() runs
// and is null again after a failed build.
kp::frame::KpFrameWindow* CKpMainFrame::frame() const { return state().frameWindow; }

// Edition and window kind must both be standard. Methods that use toolbars, resource panes or the
// aid document test this, since a window of the other kind does not serve them.
bool CKpMainFrame::standardFrame() const {
    return state().editionKind == kp::frame::editionStandard && frame() &&
           frame()->kind() == kp::frame::FrameWindowKind::Standard;
}

// ---------------------------------------------------------------- lifecycle

HRESULT CKpMainFrame::put_Application(IKpApplication* application) {
    // The application can be set once; a later call leaves the first one in place and answers
    // S_FALSE.
    if (m_application) return S_FALSE;
    m_application = application;
    return S_OK;
}

HRESULT CKpMainFrame::get_Application(IKpApplication** application) {
    if (!application) return E_POINTER;
    // S_FALSE passes a SUCCEEDED test although the caller's pointer is left untouched, so callers
    // must compare with S_OK or start from null.
    if (!m_application) return S_FALSE;
    return m_application->QueryInterface(kp::iidOf<IKpApplication>(), reinterpret_cast<void**>(application));
}

HRESULT CKpMainFrame::CreateMainFrame(FrameMode mode) {
    // One frame window at a time: a second call fails while the shared state still names a window.
    if (state().frameWindow || !m_pluginMgr) return E_FAIL;
    if (!CUIBuilder::CreateForMode(mode)) return E_FAIL;
    // These three modes get the young-pupil window and all others the standard one. CreateFrame
    // makes the same choice by mode name, so a new mode of this kind has to be added in both
    // places.
    return buildFrame(mode == modeLummBoard || mode == modeTottSparkDesk || mode == modeMovapTottBoard);
}

HRESULT CKpMainFrame::CreateFrame(const QString& modeName, const QString& configurationPath) {
    if (state().frameWindow || !m_pluginMgr) return E_FAIL;
    // Any ".." refuses the path, wherever it stands: "a/../../b" is refused, and so is a folder
    // called "a..b". The test comes before the builder is made, so a refused path changes nothing.
    if (configurationPath.contains(QStringLiteral(".."))) {
        qCWarning(frameLog) << "edition folder" << configurationPath << "refused: it leaves the data folder";
        return E_FAIL;
    }
    // The result is not looked at here; buildFrame stops when the shared state has no builder.
    CUIBuilder::CreateForModeName(modeName, configurationPath);
    return buildFrame(modeName == u"modeLummBoard" || modeName == u"modeTottSparkDesk" ||
                      modeName == u"modeMovapTottBoard");
}

void CKpMainFrame::endFrameCreation() {
    // The splash screen belongs to the frame window's start; nothing is held here.
}

HRESULT CKpMainFrame::buildFrame(bool youngPupilWindow) {
    CUIBuilder* builder = state().builder;
    if (!builder || builder->LoadConfiguration() < 0) {
        endFrameCreation();
        return E_FAIL;
    }
    // The language has to be loaded before the command names, because applyLanguage is given what
    // GetLangID answers at that moment.
    kp::frame::languageManager().LoadLanguageID(builder->configurePath);
    // A translated string table beside the program is a language to choose.
    kp::frame::languageManager().OfferTranslatedLanguages(kp::frame::commandStringsFolder());
    kp::frame::GetCommandNameTable().applyLanguage(kp::frame::commandStringsFolder(),
                                                   kp::frame::languageManager().GetLangID());
    const auto& factory = kp::frame::frameWindowFactory();
    // Returning here leaves the shared window pointer null, so creation can be tried again once a
    // factory is registered.
    if (!factory) {
        qCWarning(frameLog) << "no frame window is built into this program; the frame cannot be created";
        return E_FAIL;
    }
    m_frameWindow = factory(youngPupilWindow ? kp::frame::FrameWindowKind::YoungPupil
                                            : kp::frame::FrameWindowKind::Standard);
    if (!m_frameWindow) return E_FAIL;
    // The window is published before create() so that code running during creation, and the
    // plug-ins started after it, find it through frame().
    state().frameWindow = m_frameWindow.get();
    // The shared pointer is cleared before the window is destroyed, so that nothing reached during
    // destruction finds a half-gone window. Afterwards the null pointer lets a new attempt pass
    // the first test of CreateMainFrame.
    auto fail = [this](const char* why) {
        qCWarning(frameLog) << "frame creation failed:" << why;
        endFrameCreation();
        state().frameWindow = nullptr;
        m_frameWindow.reset();
        return E_FAIL;
    };
    if (!m_frameWindow->create()) return fail("the frame window could not be created");
    // The plug-ins start after the window exists, because the buttons, panels and tabs they add
    // need a window to go into.
    if (FAILED(m_pluginMgr->Init(6, m_application, pluginMsgRegisterAll, QString()))) return fail("the plug-ins did not start");
    const int32_t language = kp::frame::languageManager().GetLangID();
    // Previous and current language are the same here: listeners are told the language in use at
    // the start, not a change. The plug-ins are already running and can hear it.
    Fire_ChangeLanguage(language, language);
    Fire_FirstCreateNewChild(0, 0);
    if (!builder->LoadUsers()) return fail("the users could not be loaded (no usable hidden-command list)");
    endFrameCreation();
    return S_OK;
}

// ---------------------------------------------------------------- queries

HRESULT CKpMainFrame::get_FrameWindow(intptr_t* window) {
    // Having no window is not an error: the handle is then 0 with S_OK. Only a null pointer fails.
    if (!window) return E_FAIL;
    *window = frame() ? frame()->handle() : 0;
    return S_OK;
}

HRESULT CKpMainFrame::get_CommandBars(IKpCommandBars** bars) {
    // This object implements the command bars itself, so the interface is asked from it and the
    // caller gets a reference.
    return QueryInterface(kp::iidOf<IKpCommandBars>(), reinterpret_cast<void**>(bars));
}

HRESULT CKpMainFrame::get_UIState(LONG* value) {
    if (!value) return E_FAIL;
    // Outside the standard frame the call succeeds without writing a value, so the caller should
    // set one beforehand.
    if (standardFrame()) *value = frame()->uiStateIndex();
    return S_OK;
}

HRESULT CKpMainFrame::put_UIState(LONG value) {
    if (standardFrame()) frame()->switchUIStateByIndex(value);
    return S_OK;
}

HRESULT CKpMainFrame::get_UILanguage(uint16_t* language) {
    if (!language) return E_FAIL;
    *language = kp::frame::languageManager().GetLangID();
    return S_OK;
}

HRESULT CKpMainFrame::get_PresentationCount(LONG* count) {
    // A frame without tabs counts as one document, and so does a missing window, so a count of 1
    // does not promise that get_Presentation succeeds.
    if (!count) return E_FAIL;
    *count = frame() && frame()->multiDocument() ? frame()->documentCount() : 1;
    return S_OK;
}

HRESULT CKpMainFrame::get_Presentation(LONG index, IKpPresentation** presentation) {
    if (!presentation) return E_FAIL;
    if (!frame()) return E_FAIL;
    // With a single document the index is ignored and the current presentation is given for any
    // number.
    IKpPresentation* current =
        frame()->multiDocument() ? frame()->documentPresentation(index) : frame()->currentPresentation();
    if (!current) return E_FAIL;
    // The window hands out its presentation without a reference; QueryInterface adds the one the
    // caller has to release.
    return current->QueryInterface(kp::iidOf<IKpPresentation>(), reinterpret_cast<void**>(presentation));
}

HRESULT CKpMainFrame::get_SystemEnable(VARIANT_BOOL* enabled) {
    if (!enabled) return E_POINTER;
    *enabled = state().builder && state().builder->mainUIEnabled ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CKpMainFrame::put_SystemEnable(VARIANT_BOOL enabled) {
    // Any nonzero value enables here. Methods such as EnableCommand and ShowPane compare with
    // VARIANT_TRUE, which is -1, so a plain 1 counts as false there.
    if (state().builder) state().builder->EnableMainUI(enabled != 0);
    return S_OK;
}

HRESULT CKpMainFrame::IdleHandler() {
    if (frame()) frame()->idleUpdate();
    return S_OK;
}

HRESULT CKpMainFrame::PreTranslateMessageFilter(KpLoopMessage* message, VARIANT_BOOL* filtered) {
    // The answer is set to false first, so it is defined on every path. The filtered test stands
    // last in the condition below, so the window still gets the message when the caller does not
    // ask for the answer.
    if (filtered) *filtered = VARIANT_FALSE;
    if (frame() && frame()->handle() && frame()->preTranslateMessage(message) && filtered) *filtered = VARIANT_TRUE;
    return S_OK;
}

HRESULT CKpMainFrame::AddExtraSupportLang(uint16_t languageId, const QString& languageText) {
    kp::frame::languageManager().RegisterExtraLanguage(languageId, languageText);
    return S_OK;
}

HRESULT CKpMainFrame::ShowSubjectToolbars(LONG show, int32_t subjects) {
    // Posted, not sent: the call returns before the toolbars have changed.
    if (frame()) frame()->postMessage(kFrameRequest, show ? 32 : 33, subjects);
    return S_OK;
}

HRESULT CKpMainFrame::SetToolBarVisable_ID(LONG toolbarId, LONG visible) {
    if (!standardFrame()) return E_FAIL;
    // An id without a toolbar is passed over and still answers S_OK; only a frame that is not the
    // standard one fails.
    if (frame()->hasToolBar(toolbarId)) frame()->setToolBarVisible(toolbarId, visible != 0);
    return S_OK;
}

HRESULT CKpMainFrame::LoadUIState(const QString& profileName, LONG layout) {
    if (!state().builder) return E_FAIL;
    // The layout number names the section in decimal, so layout 2 is section "2". SaveUIState
    // forms it the same way, which lets the two find each other's data.
    state().builder->LoadUIState(profileName, QString::number(layout));
    return S_OK;
}

HRESULT CKpMainFrame::SaveUIState(const QString& profileName, LONG layout) {
    if (!state().builder) return E_FAIL;
    state().builder->SaveUIState(profileName, QString::number(layout));
    return S_OK;
}

HRESULT CKpMainFrame::TotalHitTest(LONG x, LONG y, LONG* code, LONG*) {
    // Without a builder the code is -1 and the call still succeeds. The second output is not
    // written.
    if (!code) return E_FAIL;
    *code = state().builder ? state().builder->TotalHitTest(QPoint(x, y)) : -1;
    return S_OK;
}

HRESULT CKpMainFrame::GetDiverseInfo(LONG category, QString* text) {
    if (!text || !state().builder) return E_FAIL;
    // The text is collected in a local, so the caller's string stays unchanged when the builder
    // has no answer.
    QString value;
    if (!state().builder->GetDiverseInfo(category, &value)) return E_FAIL;
    *text = value;
    return S_OK;
}

HRESULT CKpMainFrame::AddToResource(LONG category, const QString& file) {
    if (!standardFrame() || (category != 16 && category != 17)) return E_FAIL;
    // The window is given the folder, not the file: "/a/b/c.png" becomes "/a/b". A text without a
    // slash is passed on whole.
    const int slash = file.lastIndexOf(u'/');
    const QString folder = slash < 0 ? file : file.left(slash);
    return frame()->addResourceFolder(category, folder) ? S_OK : E_FAIL;
}

HRESULT CKpMainFrame::ShowResourceLib(VARIANT_BOOL show, const QString* path) {
    if (standardFrame())
        frame()->showResourceLibrary(show == VARIANT_TRUE, path ? *path : QString());
    return S_OK;
}

// ---------------------------------------------------------------- documents

HRESULT CKpMainFrame::FileOpen(const QString& fileName) {
    // The prefix is matched with exact case. A cloud document goes to the listeners as a plug-in
    // notice and no presentation is touched.
    if (fileName.startsWith(u"TevCloud")) {
        // The plug-in serving cloud documents takes the request; the teacher
        // sees the name asked for.
        Fire_PluginNotify(pluginExecute, fileName);
        kp::frame::ShowNotice(state().builder, nullptr, fileName, fileName, kp::frame::MB_OK);
        return S_OK;
    }
    IKpPresentation* current = frame() ? frame()->currentPresentation() : nullptr;
    // Having no current document answers S_OK here, while FileNew and FileClose answer E_FAIL in
    // that case.
    if (!current) return S_OK;
    // With a single document the presentation is reused: the old file is closed, the new one is
    // loaded into the same object, and the title shows the file name without its folder.
    if (!frame()->multiDocument()) {
        current->FileClose();
        current->FileOpen(fileName);
        frame()->setDocumentTitle(QFileInfo(fileName).fileName());
        return S_OK;
    }
    // A tab of its own, which becomes the current document.
    if (frame()->newDocument() < 0 || !(current = frame()->currentPresentation())) return E_FAIL;
    current->FileClose(); // the file takes the place of the new document's first page
    // The title is set after this test, so it does not name a file that could not be opened.
    if (FAILED(current->FileOpen(fileName))) return E_FAIL;
    frame()->setDocumentTitle(QFileInfo(fileName).fileName());
    return S_OK;
}

HRESULT CKpMainFrame::FileNew(const KpVariant&) {
    IKpPresentation* current = frame() ? frame()->currentPresentation() : nullptr;
    if (!current) return E_FAIL;
    if (frame()->multiDocument()) {
        // The new tab comes with its new document.
        return frame()->newDocument() >= 0 ? S_OK : E_FAIL;
    }
    // The single document is emptied and started afresh in the same presentation, so references to
    // it stay good.
    current->FileClose();
    current->FileNew();
    return S_OK;
}

HRESULT CKpMainFrame::FileClose(uint64_t netId) {
    IKpPresentation* current = frame() ? frame()->currentPresentation() : nullptr;
    if (!current) return E_FAIL;
    // netId chooses the tab. In a frame with one document it is ignored and the current document
    // is closed.
    if (frame()->multiDocument()) {
        // Any tab: it goes (the last one is emptied), and the title follows the current document.
        const int index = documentIndexOf(netId);
        if (index < 0) return E_FAIL;
        frame()->closeDocument(index);
        QString path;
        // The current presentation is asked again, because closing a tab can make another one
        // current and the earlier pointer may no longer be good. Without a document the path stays
        // empty and so does the name given to the title.
        if (IKpPresentation* now = frame()->currentPresentation()) now->get_PathName(&path);
        frame()->setDocumentTitle(QFileInfo(path).fileName());
        return S_OK;
    }
    current->FileClose();
    return S_OK;
}

// Goes through the tabs in order and answers the first with this id, or -1. Presentations that
// cannot give an id are skipped. The index is a tab position and holds only until tabs are opened,
// closed or moved, so use it at once.
int CKpMainFrame::documentIndexOf(uint64_t netId) const {
    if (!frame()) return -1;
    for (int i = 0; i < frame()->documentCount(); ++i) {
        uint64_t id = 0;
        IKpPresentation* p = frame()->documentPresentation(i);
        if (p && SUCCEEDED(p->get_NetID(&id)) && id == netId) return i;
    }
    return -1;
}

HRESULT CKpMainFrame::DocumentsSwitch(uint64_t netId) {
    if (!frame() || !frame()->multiDocument()) return E_FAIL;
    const int index = documentIndexOf(netId);
    if (index < 0) return E_FAIL;
    return frame()->activateDocument(index) ? S_OK : E_FAIL;
}

HRESULT CKpMainFrame::SetUIState(const QString& commandIds, const QString& paneIds, const QString& value) {
    QStringList commands, panes;
    KpHelperString::Split(commandIds, QStringLiteral(";"), commands);
    KpHelperString::Split(paneIds, QStringLiteral(";"), panes);
    // Both lists are separated by ";", so "a;b" names two entries. A frame other than the standard
    // one is refused before the value is read.
    if (!standardFrame()) return E_FAIL;
    int enable = -1;
    if (value.compare(u"TRUE", Qt::CaseInsensitive) == 0) enable = 1;
    else if (value.compare(u"FALSE", Qt::CaseInsensitive) == 0) enable = 0;
    // A value other than TRUE or FALSE, in any case, changes nothing and still answers S_OK.
    if (enable < 0) return S_OK;
    if (!state().builder) return E_FAIL;
    // The host lives for this one call and links the command code to this object and the current
    // window, so ApplyUIState must be done with it on return.
    kp::frame::MainFrameCommandHost host(*this, frame());
    kp::frame::ApplyUIState(commands, panes, enable == 1, *state().builder, kp::frame::frameUIState(), host);
    return S_OK;
}

// ---------------------------------------------------------------- commands

HRESULT CKpMainFrame::ShowUserCommands(const QString& commandNames, VARIANT_BOOL show) {
    if (!state().builder) return E_FAIL;
    state().builder->ShowUserCommands(commandNames, show == VARIANT_TRUE);
    return S_OK;
}

HRESULT CKpMainFrame::ShowTabbedDocTabButton(VARIANT_BOOL show) {
    if (frame() && frame()->multiDocument())
        frame()->showTabButton(show == VARIANT_TRUE);
    return S_OK;
}

HRESULT CKpMainFrame::GetIconSize(VARIANT_BOOL large, LONG* x, LONG* y) {
    if (!x || !y) return E_FAIL;
    // Without a window the sizes are 48 and 32, the same numbers KpFrameWindow answers by default,
    // so icons asked for early match a window that does not override them.
    const int size = frame() ? (large == VARIANT_TRUE ? frame()->largeIconSize() : frame()->normalIconSize())
                             : (large == VARIANT_TRUE ? 48 : 32);
    *x = size;
    *y = size;
    return S_OK;
}

HRESULT CKpMainFrame::SetCommandIcon(const QString& commandName, QImage* bitmap) {
    // Null and empty pictures are refused before the name is looked up. Unlike the plug-in
    // methods, this one does not assign an id to an unknown name.
    if (!bitmap || bitmap->isNull()) return E_FAIL;
    const int32_t id = kp::frame::GetCommandIdByName(commandName);
    if (id < 0) return E_FAIL;
    if (!frame()) return E_FAIL;
    return frame()->setCommandIcon(id, *bitmap) ? S_OK : E_FAIL;
}

HRESULT CKpMainFrame::EnableCommand(const QString& commandName, VARIANT_BOOL enable) {
    const int32_t id = kp::frame::GetCommandIdByName(commandName);
    if (id < 0 || !state().builder) return E_FAIL;
    state().builder->Enable(id, enable == VARIANT_TRUE);
    return S_OK;
}

HRESULT CKpMainFrame::ExecuteCommand(const QString& commandName, VARIANT_BOOL asynchronous) {
    const int32_t id = kp::frame::GetCommandIdByName(commandName);
    if (id < 0) return E_FAIL;
    if (!frame()) return E_FAIL;
    // Posting returns before the command has run. Sending waits for it, and its result is dropped,
    // so S_OK says that the command was delivered, not that it succeeded.
    if (asynchronous == VARIANT_TRUE) frame()->postMessage(kWmCommand, static_cast<uintptr_t>(id), 0);
    else frame()->sendMessage(kWmCommand, static_cast<uintptr_t>(id), 0);
    return S_OK;
}

HRESULT CKpMainFrame::GetCommandString(const QString& commandName, QString* text) {
    if (!text) return E_FAIL;
    const int32_t id = kp::frame::GetCommandIdByName(commandName);
    if (id < 0) return E_FAIL;
    const QString s = kp::frame::GetCommandNameTable().commandString(id);
    if (s.isEmpty()) return E_FAIL;
    // The text may hold several parts divided by line breaks: "a" gives "a", "a\nb" gives "b", and
    // three or more parts, as in "a\nb\nc", give the third, "c". An empty text has failed before
    // this.
    const QStringList parts = s.split(u'\n');
    *text = parts.size() == 1 ? s : (parts.size() > 2 ? parts.at(2) : parts.at(1));
    return S_OK;
}

HRESULT CKpMainFrame::AddToolBar(IKpUIElmentProxy* proxy, LONG, LONG, VARIANT_BOOL, IKpCommandBar**) {
    return proxy ? S_OK : E_FAIL;
}

// ---------------------------------------------------------------- panes

HRESULT CKpMainFrame::AddPane(IKpUIElmentProxy* proxy, LONG, LONG, LONG, LONG, const QString& name, const QString&,
                              VARIANT_BOOL, IKpPane** pane) {
    if (!proxy) return E_FAIL;
    FindPane(name, pane);
    return S_OK;
}

HRESULT CKpMainFrame::FindPane(const QString& name, IKpPane** pane) {
    if (!pane) return E_FAIL;
    if (name.isEmpty() || !frame() || !frame()->hasPane(name)) return E_FAIL;
    // Each call makes a new pane object that carries the name, so two results for one pane are
    // different pointers and should be compared by name. The application is handed over only when
    // it has been set.
    kp::ComPtr<CKpPane> object = CKpPane::create();
    if (!object) return E_FAIL;
    object->setPaneName(name);
    if (m_application) object->put_Application(m_application);
    // The caller gets a reference of its own; the local one is released on return.
    return object->QueryInterface(kp::iidOf<IKpPane>(), reinterpret_cast<void**>(pane));
}

namespace {
// The common path of the pane methods: the pane must exist, and the action name and the argument
// order must be the ones the window's paneAction expects. A missing window, an empty name, an
// unknown pane and a refused action all give E_FAIL.
HRESULT paneResult(kp::frame::KpFrameWindow* w, const QString& name, const char16_t* action, const QVariantList& args) {
    if (!w || name.isEmpty() || !w->hasPane(name)) return E_FAIL;
    return w->paneAction(name, QString::fromUtf16(action), args) ? S_OK : E_FAIL;
}
} // namespace

HRESULT CKpMainFrame::DockPane(const QString& name, LONG direction, const QString& neighbour) {
    return paneResult(frame(), name, u"Dock", {static_cast<int>(direction), neighbour});
}
HRESULT CKpMainFrame::AttachPane(const QString& name, const QString& neighbour) {
    // The neighbour is checked here because paneResult tests only the pane that is being moved.
    // DockPane hands its neighbour on without this test.
    if (!frame() || !frame()->hasPane(neighbour)) return E_FAIL;
    return paneResult(frame(), name, u"Attach", {neighbour});
}
HRESULT CKpMainFrame::ShowPane(const QString& name, VARIANT_BOOL setFocus) {
    return paneResult(frame(), name, u"Show", {setFocus == VARIANT_TRUE});
}
HRESULT CKpMainFrame::FloatPane(const QString& name, LONG x, LONG y, LONG width, LONG height) {
    // The window expects edges, not a size: x 10, y 20, width 300 and height 200 are passed as 10,
    // 20, 310, 220.
    return paneResult(frame(), name, u"Float", {static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + width),
                                                static_cast<int>(y + height)});
}
HRESULT CKpMainFrame::ToggleDockingPane(const QString& name) { return paneResult(frame(), name, u"Toggle", {}); }
HRESULT CKpMainFrame::ClosePane(const QString& name) { return paneResult(frame(), name, u"Close", {}); }
HRESULT CKpMainFrame::HidePane(const QString& name) { return paneResult(frame(), name, u"Hide", {}); }
HRESULT CKpMainFrame::DestroyPane(const QString& name) {
    // The result is dropped on purpose of the contract: destroying a pane that is not there counts
    // as done.
    paneResult(frame(), name, u"Destroy", {});
    return S_OK;
}
HRESULT CKpMainFrame::EnablePane(const QString& name, VARIANT_BOOL enable) {
    // Only the low 16 bits decide: VARIANT_TRUE gives 0xFFFF and so 3, zero gives 2. A missing
    // pane is not reported.
    paneResult(frame(), name, u"Enable", {(enable & 0xFFFF) ? 3 : 2});
    return S_OK;
}

HRESULT CKpMainFrame::AddWritingPanel(IKpPresentation* presentation) {
    if (!presentation) return E_FAIL;
    // The list keeps a reference until finalRelease clears it. Adding the same presentation twice
    // stores it twice.
    m_aid.append(kp::ComPtr<IKpPresentation>(presentation));
    return S_OK;
}

HRESULT CKpMainFrame::AddPanel(IKpUIElmentProxy* proxy, intptr_t childWindow) {
    if (!proxy || !childWindow) return E_FAIL;
    QString name;
    if (!proxyText(proxy, u"ID", &name)) return E_FAIL;
    if (!frame()) return E_FAIL;
    // A pane of this name already there means success without any change: the new child window is
    // not attached and the earlier proxy stays in charge.
    if (frame()->hasPane(name)) return S_OK;
    const int32_t id = kp::frame::GetOrAssignCommandId(name);
    if (id < 0) return E_FAIL;
    QString caption;
    proxyText(proxy, u"Caption", &caption);
    // The proxy is stored after the window has accepted the panel, so a refused panel leaves
    // nothing to undo.
    if (!frame()->addPanel(name, id, caption, proxyImage(proxy), childWindow)) return E_FAIL;
    m_proxies[name] = kp::ComPtr<IKpUIElmentProxy>(proxy);
    return S_OK;
}

HRESULT CKpMainFrame::addTab(int pane, IKpUIElmentProxy* proxy, intptr_t childWindow) {
    if (!proxy || !childWindow || !frame()) return E_FAIL;
    QString name;
    if (!proxyText(proxy, u"ID", &name)) return E_FAIL;
    const int32_t id = kp::frame::GetOrAssignCommandId(name);
    if (id < 0) return E_FAIL;
    QString caption;
    proxyText(proxy, u"Caption", &caption);
    // Three outcomes: 1 stores the proxy, 0 means that a tab with this id exists and keeps its
    // earlier proxy while the call still succeeds, and -1 fails.
    const int added = frame()->addPaneTab(static_cast<kp::frame::KpFrameWindow::TabPane>(pane), id, caption,
                                          proxyImage(proxy), childWindow);
    if (added < 0) return E_FAIL;
    if (added > 0) m_proxies[name] = kp::ComPtr<IKpUIElmentProxy>(proxy);
    return S_OK;
}

HRESULT CKpMainFrame::AddResourceTab(IKpUIElmentProxy* proxy, intptr_t childWindow) {
    return addTab(static_cast<int>(kp::frame::KpFrameWindow::TabPane::Resource), proxy, childWindow);
}

HRESULT CKpMainFrame::AddSubjectTools(IKpUIElmentProxy* proxy, const QString& subjectTools) {
    if (!proxy || !standardFrame()) return E_FAIL;
    // The whole list is read before anything is registered, so a text that cannot be read leaves
    // the proxies and command ids as they were.
    const std::optional<kp::frame::SubjectToolList> list = kp::frame::ReadSubjectTools(proxy, subjectTools);
    if (!list) return E_FAIL;
    // Registered before the window builds the tools, so that ids and proxies are in place when it
    // needs them. The entries are not taken back if the window then refuses.
    registerSubjectTools(proxy, *list);
    return frame()->addSubjectTools(proxy, subjectTools) ? S_OK : E_FAIL;
}

// A tool whose command the frame does not know becomes a plug-in button of
// its command text, answered by the plug-in's proxy; the frame's own
// commands keep their ids and routes, and the proxy answers for those the
// frame has no text of its own for.
void CKpMainFrame::registerSubjectTools(IKpUIElmentProxy* proxy, const kp::frame::SubjectToolList& list) {
    for (const QStringList* texts : {&list.categories, &list.tools})
        for (const QString& text : *texts) {
            const QString name = kp::frame::SubjectToolName(text);
            if (const int32_t known = kp::frame::GetCommandIdByName(name); known >= 0) {
                // try_emplace keeps an entry that is already there, so a second plug-in offering
                // the same tool does not take it over from the first.
                if (kp::frame::GetCommandNameTable().commandString(known).isEmpty())
                    m_proxies.try_emplace(name, kp::ComPtr<IKpUIElmentProxy>(proxy));
                continue;
            }
            // From here the full text is the key, not the shorter name used for the lookup above.
            // pluginButtonProxy must be asked with that same text.
            if (kp::frame::GetOrAssignCommandId(text) < 0) continue;
            m_proxies.try_emplace(text, kp::ComPtr<IKpUIElmentProxy>(proxy));
            m_buttons.insert(text);
        }
}

HRESULT CKpMainFrame::AddSildePaneTab(IKpUIElmentProxy* proxy, intptr_t childWindow) {
    return addTab(static_cast<int>(kp::frame::KpFrameWindow::TabPane::Slide), proxy, childWindow);
}

// True only when this very proxy is stored under the name. Another proxy registered later under
// the same name makes it false.
bool CKpMainFrame::holdsProxy(const QString& name, IKpUIElmentProxy* proxy) const {
    auto it = m_proxies.find(name);
    return it != m_proxies.end() && it->second.get() == proxy;
}

// Answers for any plug-in element: panel, tab, button or subject tool. The pointer carries no
// reference, so it is good only while the entry stays in m_proxies.
IKpUIElmentProxy* CKpMainFrame::pluginElementProxy(const QString& name) const {
    auto it = m_proxies.find(name);
    return it != m_proxies.end() ? it->second.get() : nullptr;
}

IKpUIElmentProxy* CKpMainFrame::pluginButtonProxy(const QString& name) const {
    // Names of panels and tabs are in m_proxies but not in m_buttons, so they give null here
    // although pluginElementProxy finds them.
    if (!m_buttons.count(name)) return nullptr;
    auto it = m_proxies.find(name);
    return it != m_proxies.end() ? it->second.get() : nullptr;
}

HRESULT CKpMainFrame::AddToolbarButton(IKpUIElmentProxy* proxy, const QString& toolbarName, const QString& tabName) {
    if (!proxy) return E_FAIL;
    QString name;
    if (!proxyText(proxy, u"ID", &name)) return E_FAIL;
    // An earlier registration of this name is dropped before the further checks, so it is gone
    // even when the new button is then refused.
    m_proxies.erase(name);
    m_buttons.erase(name);
    if (!frame()) return E_FAIL;
    // A name not in this list leaves 0, which is put to hasToolBar like any other id.
    // "IDR_TOOLBAR_MAIN" means 13150 in orvaneMode and 13002 otherwise or without a builder.
    int32_t toolbar = 0;
    if (toolbarName == u"IDR_MAIN_TOOLBAR") toolbar = 13107;
    else if (toolbarName == u"IDR_DESKTOP_MODE_BAR") toolbar = 13121;
    else if (toolbarName == u"IDR_TOOLBAR_MAIN") toolbar = state().builder && state().builder->orvaneMode ? 13150 : 13002;
    if (!frame()->hasToolBar(toolbar)) return E_FAIL;
    const int32_t id = kp::frame::GetOrAssignCommandId(name);
    if (id < 0) return E_FAIL;
    QString caption;
    proxyText(proxy, u"Caption", &caption);
    // Stored before the button is made, so pluginElementProxy already answers while the window
    // adds it. A refusal takes the entry back, and the name becomes a button only after success.
    m_proxies[name] = kp::ComPtr<IKpUIElmentProxy>(proxy);
    if (!frame()->addToolBarButton(toolbar, id, name, caption, tabName)) {
        m_proxies.erase(name);
        m_buttons.erase(name);
        return E_FAIL;
    }
    m_buttons.insert(name);
    return S_OK;
}

HRESULT CKpMainFrame::AddMenuButton(IKpUIElmentProxy* proxy, const QString& menuCommandName) {
    if (!proxy) return E_FAIL;
    const int32_t menuId = kp::frame::GetCommandIdByName(menuCommandName);
    // The menu is checked before the proxy is asked for its name, so an unknown menu leaves an
    // earlier registration alone. AddToolbarButton drops the old one first.
    if (menuId < 0 || !frame() || !frame()->hasPopupControl(menuId)) return E_FAIL;
    QString name;
    if (!proxyText(proxy, u"ID", &name)) return E_FAIL;
    m_proxies.erase(name);
    m_buttons.erase(name);
    const int32_t id = kp::frame::GetOrAssignCommandId(name);
    QString caption;
    proxyText(proxy, u"Caption", &caption);
    m_proxies[name] = kp::ComPtr<IKpUIElmentProxy>(proxy);
    if (!frame()->addMenuButton(menuId, id, caption)) {
        m_proxies.erase(name);
        m_buttons.erase(name);
        return E_FAIL;
    }
    m_buttons.insert(name);
    return S_OK;
}

HRESULT CKpMainFrame::SetAidPresentation(IKpPresentation* presentation) {
    if (!standardFrame()) return S_FALSE;
    // The reference is taken before the event goes out, so a listener that calls
    // GetAidPresentation at once gets the new presentation. Passing null clears the old one.
    m_aidPresentation = kp::ComPtr<IKpPresentation>(presentation);
    Fire_AddPluginModule(presentation);
    return S_OK;
}

HRESULT CKpMainFrame::GetAidPresentation(IKpPresentation** presentation) {
    // S_FALSE covers a frame that is not standard, no aid presentation and a null argument alike.
    // The output is not written, so callers must test for S_OK.
    if (!standardFrame() || !m_aidPresentation || !presentation) return S_FALSE;
    return m_aidPresentation->QueryInterface(kp::iidOf<IKpPresentation>(), reinterpret_cast<void**>(presentation));
}

HRESULT CKpMainFrame::Require(const QString& request) {
    // Requests are compared without regard to case. A text that matches none of the cases below
    // does nothing and answers S_OK.
    auto is = [&](const char16_t* text) { return request.compare(QStringView(text), Qt::CaseInsensitive) == 0; };
    const bool young = CUIBuilder::isYoungPupilMode(state().mode);
    HRESULT result = S_OK;
    if (is(u"disableUI") || is(u"enableUI")) {
        // Enabling and disabling acts only in the young-pupil modes; in the others the request is
        // accepted and ignored.
        if (young) {
            if (!frame() || frame()->kind() != kp::frame::FrameWindowKind::YoungPupil) return S_FALSE;
            frame()->setEnabled(is(u"enableUI"));
        }
    }
    if (is(u"Twinpane.UIPanelSetParam") && frame()) frame()->sendMessage(kWmCommand, 12320, 0);
    if ((is(u"Twinpane.ShowAidTools") || is(u"Twinpane.HideAidTools")) && !young && standardFrame() &&
        frame()->hasAidToolWindow())
        Fire_ShowAidTools(is(u"Twinpane.ShowAidTools") ? 1 : 0, QString());
    // Requests the standard frame serves itself (side panel, tray, aid
    // document, desktop bar); the Office viewer ones only outside the
    // young-pupil modes.
    static const char16_t* const kFrameRequests[] = {
        u"Twinpane.ShapeWndStopLeft", u"Twinpane.ShapeWndStopRight", u"Twinpane.SideChangeToShowPane",
        u"Twinpane.OfficeViewerShow", u"Twinpane.OfficeViewerShowEnd"};
    for (const char16_t* r : kFrameRequests) {
        if (!is(r) || !standardFrame()) continue;
        if (young && QStringView(r).startsWith(u"Twinpane.OfficeViewer")) continue;
        // The window expects the exact spelling, so the text from the table is passed on and not
        // the caller's: "twinpane.shapewndstopleft" arrives as "Twinpane.ShapeWndStopLeft".
        frame()->frameRequest(QString::fromUtf16(r));
    }
    static const char16_t* const kAidRequests[] = {
        u"Twinpane.SetAidPresentationGeometryFreehand", u"Twinpane.SetAidPresentationEraseTools",
        u"Twinpane.SlideShowOver", u"Twinpane.SetAidRenderpropertyTotalcolor", u"NoPopupMenu"};
    for (const char16_t* r : kAidRequests) {
        if (!is(r)) continue;
        // These requests report a frame that is not standard with S_FALSE, while the ones in the
        // table above are skipped silently with S_OK.
        if (!standardFrame()) result = S_FALSE;
        else frame()->frameRequest(QString::fromUtf16(r));
    }
    return result;
}

// ---------------------------------------------------------------- pen routing

bool CKpMainFrame::penSlotHeld(int pen, intptr_t* window) const {
    if (pen < 0 || pen >= kPenSlots) return false;
    // The window is written even when the slot is free; what tells whether the pen is down on a
    // canvas is the return value.
    if (window) *window = m_pens[static_cast<size_t>(pen)].window;
    return m_pens[static_cast<size_t>(pen)].presentation.get() != nullptr;
}

HRESULT CKpMainFrame::routeTo(IKpPresentation* presentation, UINT message, const QString& text) {
    if (!presentation) return S_OK;
    kp::ComPtr<IKpMessageMgr> manager;
    // A presentation without the message interface is passed over, and the answer is S_OK either
    // way, so a caller cannot tell from it whether the message was taken.
    if (SUCCEEDED(presentation->QueryInterface(kp::iidOf<IKpMessageMgr>(), manager.putVoid())) && manager)
        manager->MessageRouting(message, text);
    return S_OK;
}

HRESULT CKpMainFrame::MessageRouting(UINT message, const QString& parameter) {
    // While this flag is set every message is swallowed, pen-up included, so a slot filled earlier
    // stays filled.
    if (handwritingTool) return S_OK;
    if (message != kPenDown && message != kPenMove && message != kPenUp) {
        if (frame()) {
            routeTo(frame()->currentPresentation(), message, parameter);
            // The pen state goes to two places: the current presentation, and through the window
            // to the aid presentations.
            if (message == kPenState) frame()->forwardPenState(parameter);
        }
        return S_OK;
    }
    QStringList pieces;
    KpHelperString::Split(parameter, QStringLiteral(";"), pieces);
    bool ok = false;
    const int pen = pieces.isEmpty() ? -1 : pieces.first().toInt(&ok, 10);
    // The text has the form "pen;x;y" with optional further pieces. The index selects an element
    // of m_pens, so a missing, non-numeric or out-of-range one must stop here.
    if (!ok || pen < 0 || pen >= kPenSlots) {
        qCWarning(frameRouteLog) << "pen message" << message << "refused: pen index" << (pieces.isEmpty() ? QString() : pieces.first())
                                 << "is not in 0..9";
        return S_OK;
    }
    PenSlot& slot = m_pens[static_cast<size_t>(pen)];
    QPoint screen;
    // A point needs both coordinates: "3" and "3;100" have none. A move or up without a point is
    // still routed, with its text unchanged.
    const bool hasPoint = pieces.size() >= 3;
    if (hasPoint) {
        bool okX = false, okY = false;
        screen = QPoint(pieces.at(1).toInt(&okX, 10), pieces.at(2).toInt(&okY, 10));
        if (!okX || !okY) {
            qCWarning(frameRouteLog) << "pen message" << message << "refused: the point" << pieces.at(1) << pieces.at(2)
                                     << "is not a pair of integers";
            return S_OK;
        }
    }
    if (message == kPenDown) {
        // For down, down, up the second down empties the slot, and the up then finds nothing and
        // is ignored. The next down starts normally.
        if (slot.presentation) {
            // A second down without an up: the earlier one is dropped and
            // this one is not routed either.
            slot.presentation.reset();
            slot.window = 0;
            return S_OK;
        }
        if (!frame() || !hasPoint) return S_OK;
        intptr_t window = 0;
        // presentationAt hands over a reference, so it is attached without adding another; a plain
        // assignment would leak one.
        slot.presentation.attach(frame()->presentationAt(screen, &window));
        slot.window = window;
        if (!slot.presentation || !slot.window) return S_OK;
    }
    // Moves and ups go to the presentation the pen came down on, even when the pen is now over
    // another canvas. A pen that came down outside any canvas has an empty slot, so its later
    // messages end here.
    if (!slot.presentation || !slot.window || !frame()) return S_OK;
    if (hasPoint) {
        // With the client area starting at screen point 100,50, the text "2;130;90;a" becomes
        // "2;30;40;a". Pen index and extra pieces pass through unchanged.
        const QPoint client = frame()->screenToClient(slot.window, screen);
        pieces[1] = QString::number(client.x());
        pieces[2] = QString::number(client.y());
    }
    const QString text = pieces.join(u';');
    if (message == kPenUp) {
        // The slot is emptied before the up is routed, so a new down for this pen arriving during
        // the call finds it free. The local reference keeps the presentation alive until routing
        // ends.
        slot.window = 0;
        kp::ComPtr<IKpPresentation> presentation = std::move(slot.presentation);
        routeTo(presentation.get(), message, text);
        return S_OK;
    }
    return routeTo(slot.presentation.get(), message, text);
}

// ---------------------------------------------------------------- events

HRESULT CKpMainFrame::Fire_ShowMainFrame(int32_t show) { return events.fire(ev::ShowMainFrame, {KpVariant::fromInt(show)}); }
HRESULT CKpMainFrame::Fire_Execute(ExecuteCode code, IKpMainFrame* f) {
    // The frame travels as a plain integer without a reference; a listener that wants to keep it
    // has to take its own.
    return events.fire(ev::Execute, {KpVariant::fromInt(code), pointerArg(f)});
}
HRESULT CKpMainFrame::Fire_ChangeLanguage(int32_t previous, int32_t current) {
    return events.fire(ev::ChangeLanguage, {KpVariant::fromInt(previous), KpVariant::fromInt(current)});
}
HRESULT CKpMainFrame::Fire_PluginNotify(int32_t code, const QString& text) {
    return events.fire(ev::PluginNotify, {KpVariant::fromInt(code), KpVariant(text)});
}
HRESULT CKpMainFrame::Fire_UIModeChanged(int32_t mode) { return events.fire(ev::UIModeChanged, {KpVariant::fromInt(mode)}); }
HRESULT CKpMainFrame::Fire_ApplicationClosed() { return events.fire(ev::ApplicationClosed); }
HRESULT CKpMainFrame::Fire_ChangeActivePresentation(const QString& type) {
    return events.fire(ev::ChangeActivePresentation, {KpVariant(type)});
}
HRESULT CKpMainFrame::Fire_PaneNotify(int32_t code, intptr_t nameAddress) {
    // The address of the name is passed as a 64-bit integer, so the text it points to must stay
    // alive until the event has been delivered.
    return events.fire(ev::PaneNotify, {KpVariant::fromInt(code), KpVariant::fromI8(nameAddress)});
}
HRESULT CKpMainFrame::Fire_FileOperateEvent(const QString& type, const QString& fileNames, const QString& netId) {
    return events.fire(ev::FileOperateEvent, {KpVariant(type), KpVariant(fileNames), KpVariant(netId)});
}
HRESULT CKpMainFrame::Fire_ProjectChanged(int32_t code) { return events.fire(ev::ProjectChanged, {KpVariant::fromInt(code)}); }
HRESULT CKpMainFrame::Fire_OnTextInfor(int32_t type, int32_t number) {
    return events.fire(ev::OnTextInfor, {KpVariant::fromInt(type), KpVariant::fromInt(number)});
}
HRESULT CKpMainFrame::Fire_FirstCreateNewChild(int32_t previous, int32_t current) {
    return events.fire(ev::FirstCreateNewChild, {KpVariant::fromInt(previous), KpVariant::fromInt(current)});
}
HRESULT CKpMainFrame::Fire_OnDualBoardHotKeyEvent(int32_t* answer, uint32_t flag, uint32_t keyId) {
    // Listeners answer by writing through the address. Nothing here sets a first value, so the
    // caller does that, and the variable must outlive the call. Fire_OnDualBoardSlideRange works
    // the same way.
    return events.fire(ev::OnDualBoardHotKeyEvent, {pointerArg(answer), KpVariant::fromUInt(flag), KpVariant::fromUInt(keyId)});
}
HRESULT CKpMainFrame::Fire_OnDualBoardShapWndEvent(int32_t paddingPosition, uint32_t flag, const QString& type) {
    return events.fire(ev::OnDualBoardShapWndEvent,
                       {KpVariant::fromInt(paddingPosition), KpVariant::fromUInt(flag), KpVariant(type)});
}
HRESULT CKpMainFrame::Fire_ShowAidTools(int32_t show, const QString& text) {
    return events.fire(ev::ShowAidTools, {KpVariant::fromInt(show), KpVariant(text)});
}
HRESULT CKpMainFrame::Fire_OnDualBoardSlideRange(int32_t* answer, uint32_t flag, uint32_t keyId) {
    return events.fire(ev::OnDualBoardSlideRange, {pointerArg(answer), KpVariant::fromUInt(flag), KpVariant::fromUInt(keyId)});
}
HRESULT CKpMainFrame::Fire_AddPluginModule(IKpPresentation* presentation) {
    // As with Fire_Execute, no reference goes along. SetAidPresentation holds one of its own while
    // it fires this.
    return events.fire(ev::AddPluginModule, {pointerArg(presentation)});
}
HRESULT CKpMainFrame::Fire_SwitchPluginModule(int32_t code, const QString& text, IKpPresentation* presentation) {
    return events.fire(ev::SwitchPluginModule, {KpVariant::fromInt(code), KpVariant(text), pointerArg(presentation)});
}
