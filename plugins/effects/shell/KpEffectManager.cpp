/*
 * Turns host events into calls on the education event router and keeps the plug-in's interface
 * elements in step with them. Sink handlers unpack the raw dispatch arguments and call the
 * manager, which filters by event text and workspace mode before passing work to the router, the
 * page effect, the panel or the tab. The router, the mode and the shared Services() callbacks are
 * set up in OnConnection and taken down in OnDisConnection. Slide changes need their before and
 * after events in that order, because a flag set by the first lets the second set up the new
 * slide.
 */
#include "plugins/effects/shell/KpEffectManager.h"

#include "plugins/effects/GlamorelStrings.h"

#include "interfaces/IKpPrimitiveItem.h"
#include "platform/win/KpThreadLocale.h"
#include "helpers/KpHelperPath.h"
#include "platform/ui/KpUiWidgets.h"
#include "platform/xml/KpXml.h"
#include "plugins/effects/education/KpPluginSupport.h"
#include "plugins/effects/ui/KpEffectPictures.h"
#include "plugins/effects/ui/KpPropertiesView.h"
#include "plugins/effects/ui/KpStoreEdits.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(glamorelLog, "kp.glamorel")

namespace kp::glamorel {

namespace {

// The arguments travel reversed: argument i of n is rgvarg[n - 1 - i].
const KpVariant* argument(const DISPPARAMS* params, UINT i) {
    // The range check also keeps the unsigned subtraction below from wrapping. With two arguments,
    // index 0 reads rgvarg[1] and index 1 reads rgvarg[0]; index 2 gives null.
    if (!params || i >= params->cArgs || !params->rgvarg) return nullptr;
    return &params->rgvarg[params->cArgs - 1 - i];
}
// Pointers travel as pointer-sized integers (or as an interface).
void* pointerArgument(const DISPPARAMS* params, UINT i) {
    const KpVariant* v = argument(params, i);
    if (!v) return nullptr;
    if (v->vt() == VT_I8) return reinterpret_cast<void*>(static_cast<intptr_t>(v->i8()));
    // A 32-bit value is sign-extended to pointer width. Any type other than the two integers gives
    // null, so callers must accept a null pointer.
    if (v->vt() == VT_I4) return reinterpret_cast<void*>(static_cast<intptr_t>(v->toInt32().value_or(0)));
    return nullptr;
}
IKpPrimitiveItem* itemArgument(const DISPPARAMS* params, UINT i) {
    const KpVariant* v = argument(params, i);
    if (v && v->unknown()) return kp::query<IKpPrimitiveItem>(v->unknown()).get();
    return static_cast<IKpPrimitiveItem*>(pointerArgument(params, i));
}


// The length counts as well as the letters: there is no prefix match, and an empty text equals
// none of the names used here.
bool same(const QString& a, const char* b, Qt::CaseSensitivity cs) {
    return a.compare(QLatin1StringView(b), cs) == 0;
}

void onFrameEvent(CKpEffectManager* manager, DISPID id, const DISPPARAMS* params) {
    namespace ev = kp::mainframe_events;
    switch (id) {
    case ev::ProjectChanged: manager->OnProjectChanged(kp::eventInt(params, 0)); break;
    case ev::ChangeLanguage: manager->OnChangeLanguage(kp::eventInt(params, 0), kp::eventInt(params, 1)); break;
    case ev::PluginNotify: manager->OnPluginNotify(kp::eventInt(params, 0), kp::eventText(params, 1)); break;
    case ev::ChangeActivePresentation: manager->OnChangeActivePresentation(kp::eventText(params, 0)); break;
    default: break;
    }
}

void onPresentationEvent(CKpEffectManager* manager, DISPID id, const DISPPARAMS* params) {
    namespace ev = kp::presentation_events;
    switch (id) {
    case ev::SlideChanged: manager->OnSlideChanged(kp::eventText(params, 0), kp::eventText(params, 1)); break;
    // This id carries more than the quit notice: the text in argument 0 also names saves and
    // opening, and OnPresentationEvent tells them apart by it.
    case ev::PresentationQuit: manager->OnPresentationEvent(kp::eventText(params, 0), kp::eventText(params, 1)); break;
    case ev::ClickSelectionItem: manager->OnClickSelectionItem(itemArgument(params, 0), pointerArgument(params, 1)); break;
    default: break;
    }
}

} // namespace

// Handing out a reference lets GetPlugin fill and OnDisConnection empty the same slot.
kp::ComPtr<IKpPlugin>& pluginInstance() {
    static kp::ComPtr<IKpPlugin> instance;
    return instance;
}

int32_t GetDocumentEdition(IKpPresentation* presentation) {
    return KpHelperSlide::GetDocumentVersion(presentation);
}

// The handlers hold a plain pointer to this object and are set once; connecting and disconnecting
// later leaves them in place. The router exists from here on and is null only after
// OnDisConnection, which is the state the event methods test for before doing anything.
CKpEffectManager::CKpEffectManager() : m_router(std::make_unique<CKpEduEventRouter>(nullptr)) {
    m_sinks.frame->handler = [this](DISPID id, const DISPPARAMS* params) { onFrameEvent(this, id, params); };
    m_sinks.presentation->handler = [this](DISPID id, const DISPPARAMS* params) { onPresentationEvent(this, id, params); };
}

CKpEffectManager::~CKpEffectManager() = default;

const kp::DispatchTable<CKpEffectManager>& CKpEffectManager::dispatchTable() {
    static const kp::DispatchTable<CKpEffectManager> table;
    return table;
}

// An empty or unknown mode matches neither this nor preschool(), which leaves both sets of
// features off.
bool CKpEffectManager::multiSubjects() const {
    return same(m_mode, "modeMultiSubjects", Qt::CaseInsensitive);
}
bool CKpEffectManager::preschool() const {
    return same(m_mode, "modePreschoolEducation", Qt::CaseInsensitive);
}

// The call's result is not checked; a null return stands for no application as well as no active
// presentation, so callers test the pointer.
kp::ComPtr<IKpPresentation> CKpEffectManager::activePresentation() const {
    kp::ComPtr<IKpPresentation> presentation;
    if (m_application) m_application->get_Presentation(presentation.put());
    return presentation;
}

void CKpEffectManager::attachPresentation(IKpPresentation* presentation) {
    if (!presentation) return;
    m_sinks.connectPresentation(presentation);
    // A centre already held means the listener is registered, so a second attach does not add it
    // twice. To move to another presentation, detachPresentation must run first, or the listener
    // stays with the old centre.
    if (!multiSubjects() || m_overlapCenter) return;
    m_overlapCenter = kp::query<ISelectionOverlapCenter>(presentation);
    if (m_overlapCenter) m_overlapCenter->AddListener(static_cast<ISelectionOverlapListener*>(this));
}

// A null presentation skips the presentation sink but still removes the overlap listener.
// OnDisConnection relies on this and disconnects the sinks itself right afterwards.
void CKpEffectManager::detachPresentation(IKpPresentation* presentation) {
    if (presentation) m_sinks.disconnectPresentation();
    if (m_overlapCenter) {
        m_overlapCenter->RemoveListener(static_cast<ISelectionOverlapListener*>(this));
        m_overlapCenter.reset();
    }
}

HRESULT CKpEffectManager::OnConnection(IKpApplication* application) {
    m_application = kp::ComPtr<IKpApplication>(application);
    m_disconnected = false;
    // The router made with the object has no application yet.
    m_router = std::make_unique<CKpEduEventRouter>(application);
    kp::ComPtr<IKpMainFrame> frame;
    if (m_application && SUCCEEDED(m_application->get_MainFrame(frame.put())) && frame) {
        if (!m_sinks.connectFrame(frame.get())) qCWarning(glamorelLog) << "effects plug-in: the main frame has no events to follow";
        QString mode;
        // Text left by a failed query is dropped, so a failure counts as having no mode.
        if (FAILED(frame->GetDiverseInfo(19, &mode))) mode.clear();
        m_mode = mode;
    }
    // The mode must be known by now: the router takes it here, and attachPresentation below
    // registers the overlap listener only in the multi-subject mode.
    m_router->SetMode(m_mode);
    publishServices();
    attachPresentation(activePresentation().get());
    qCInfo(glamorelLog).noquote() << "effects plug-in connected, mode" << (m_mode.isEmpty() ? QStringLiteral("none") : m_mode);
    return S_OK;
}

HRESULT CKpEffectManager::OnDisConnection() {
    detachPresentation(nullptr);
    m_sinks.disconnect();
    m_disconnected = true;
    // The published callbacks capture this object and the application as a plain pointer, so they
    // are replaced before the router and the application are released.
    Services() = EffectServices();
    m_router.reset();
    m_application.reset();
    // Last references of the plug-in: each proxy closes its frame.
    m_effectPanel.reset();
    m_slideEffectTab.reset();
    // Last: the instance may hold the last reference but the plug-in manager's.
    if (pluginInstance().get() == static_cast<IKpPlugin*>(this)) pluginInstance().reset();
    return S_OK;
}

// A null pointer is accepted here and in get_Description, while get_GUID answers E_POINTER.
HRESULT CKpEffectManager::get_Name(QString* name) {
    if (name) *name = QString();
    return S_OK;
}

HRESULT CKpEffectManager::get_GUID(QString* guid) {
    if (!guid) return E_POINTER;
    *guid = kp::formatGuid(kEffectManagerClsid);
    return S_OK;
}

HRESULT CKpEffectManager::get_Description(QString* description) {
    if (description) *description = QString();
    return S_OK;
}

// The default mask 6 is 4 + 2, the two bits that OnSelectionOverlap acts on. A new event bit needs
// a change in both places.
HRESULT CKpEffectManager::GetOverlapMask(LONG* mask) {
    if (!mask) return E_POINTER;
    *mask = m_listenerMask;
    return S_OK;
}

// Canvas items dragged over the interaction list (bit 4) or released on it
// (bit 2), while the effect panel shows its list.
HRESULT CKpEffectManager::OnSelectionOverlap(LONG event, LONG, IUnknown* selection) {
    CPropertiesView* view = interactionView();
    if (!view) return 0;
    // The drag bit is tested first, so an event of 6 gives drag feedback and drops nothing. An
    // event with neither bit answers 0, the same as when there is no list.
    const HRESULT answer = (event & 4) ? view->SelectionDragFeedback(selection)
                           : (event & 2) ? view->DropSelection(selection) : 0;
    qCDebug(glamorelLog) << "selection overlap" << event << "answered" << answer;
    return answer;
}

void CKpEffectManager::publishServices() {
    EffectServices& services = Services();
    services.application = m_application.get();
    // The callbacks look up m_router at each call instead of keeping its pointer, because
    // OnConnection replaces the router and OnDisConnection clears it.
    services.slideShowRunning = [this] { return m_router && m_router->presenting; };
    services.raiseEvent = [this](const QString& name, const QString& parameter, int32_t flag) {
        if (m_router) m_router->RaiseEvent(name, parameter, flag);
    };
    services.pageEffect = [this]() -> IKpPageEffectAccess* {
        if (!m_router) return nullptr;
        m_router->EnsureManager(); // the page effects come with the multi-subject mode's manager
        return IKpPageEffectAccess::Of(m_router->pageEffect());
    };
    services.renderItems = [this](const QList<uint64_t>& ids) {
        // Items the interactions took off the slide are drawn all the same.
        QString path;
        // Any result other than 0 counts as failure and yields an empty path, even if the call has
        // already written something to it.
        if (!m_router || GetInteractiveStore().SnapshotItems(m_application.get(), m_router.get(), ids, path) != 0)
            return QString();
        return path;
    };
}

// Runs at every interface update; the null checks make each element once. An element that could
// not be created is tried again at the next update, while one the frame refused is kept and not
// offered again.
void CKpEffectManager::addElements(IKpMainFrame* frame) {
    if (!frame || !multiSubjects()) return;
    if (!m_effectPanel) {
        m_effectPanel = CUIPanelSetParam::create();
        if (m_effectPanel) {
            m_effectPanel->CreateFrameWindow(); // a failure leaves no window, which the frame refuses
            if (FAILED(frame->AddPanel(m_effectPanel.get(), m_effectPanel->frameWindow())))
                qCWarning(glamorelLog) << "effects plug-in: the main frame refused the effects panel";
        }
    }
    if (!m_slideEffectTab) {
        m_slideEffectTab = CUIBtnSetParam::create();
        if (m_slideEffectTab) {
            m_slideEffectTab->CreateFrameWindow();
            if (FAILED(frame->AddSildePaneTab(m_slideEffectTab.get(), m_slideEffectTab->frameWindow())))
                qCWarning(glamorelLog) << "effects plug-in: the main frame refused the slide effects tab";
        }
    }
}

// Null when the panel, its frame or the view does not exist. Outside the multi-subject mode the
// panel is never made, so callers then do nothing without checking the mode.
CPropertiesView* CKpEffectManager::interactionView() const {
    KpMainFrame* frame = m_effectPanel ? m_effectPanel->frame() : nullptr;
    return frame ? frame->GetPropertiesView() : nullptr;
}

void CKpEffectManager::refillInteractionList() {
    if (CPropertiesView* view = interactionView()) view->Refill();
    if (KpMainFrame* frame = m_effectPanel ? m_effectPanel->frame() : nullptr) frame->UpdateCommandStates();
}

void CKpEffectManager::syncElements(const QString& type) {
    if (!multiSubjects()) return;
    if (KpSlideEffectFrame* frame = m_slideEffectTab ? m_slideEffectTab->frame() : nullptr) frame->SyncWithSlide(type);
    refillInteractionList();
}

void CKpEffectManager::OnProjectChanged(int32_t code) {
    if (!m_router) return;
    switch (code) {
    case 1:
    case 2:
    case 0:
    case 4:
        // Codes 1 and 2 set the flag, 0 and 4 clear it. It is set before the two router calls so
        // that they, and the slideShowRunning service, already see the new state.
        m_router->presenting = code == 1 || code == 2;
        m_router->OnPreSlideChange();
        m_router->OnInitCurrentSlideInteractive();
        // Preview follows the show flag.
        if (KpMainFrame* frame = m_effectPanel ? m_effectPanel->frame() : nullptr) frame->UpdateCommandStates();
        break;
    case 32:
    case 64: m_router->OnChangeToProvideMode(); break;
    case 8:
    case 16:
        // The show has started and its first slide is painted.
        if (CKpPageEffect* effect = m_router->pageEffect()) effect->ShowPageEffect();
        break;
    default: break;
    }
}

// The thread takes the language id in the low 16 bits of the new language,
// the plug-in's texts are read again in it, and the panel and tab are
// labelled anew.
void CKpEffectManager::OnChangeLanguage(int32_t previous, int32_t current) {
    kp::glamorel::SwitchStringLanguage(current);
    if (KpMainFrame* frame = m_effectPanel ? m_effectPanel->frame() : nullptr) frame->RefreshLanguage();
    if (KpSlideEffectFrame* frame = m_slideEffectTab ? m_slideEffectTab->frame() : nullptr) frame->RefreshLanguage(previous);
}

void CKpEffectManager::OnPluginNotify(int32_t code, const QString& text) {
    if (!m_router || !m_application) return;
    kp::ComPtr<IKpMainFrame> frame;
    if (FAILED(m_application->get_MainFrame(frame.put())) || !frame) return;
    // The elements come first, so they exist before any later event tries to refresh them. In the
    // preschool mode addElements returns at once, and every notice, whatever its code, goes on to
    // the router with the code as its flag.
    if (code == pluginUpdateUI) addElements(frame.get());
    if (preschool()) m_router->RaiseEvent(QStringLiteral("OnInteractiveControl"), text, code);
}

void CKpEffectManager::OnChangeActivePresentation(const QString& type) {
    if (!m_router) return;
    // Unlike the slide events, these texts are compared with case: "before" would match nothing.
    if (type == u"Before") {
        if (kp::ComPtr<IKpPresentation> p = activePresentation()) detachPresentation(p.get());
        m_router->OnPreSlideChange();
    } else if (type == u"After") {
        if (kp::ComPtr<IKpPresentation> p = activePresentation()) {
            // "After" without "Before" still leaves the earlier presentation.
            detachPresentation(p.get());
            attachPresentation(p.get());
        }
        m_router->OnInitCurrentSlideInteractive();
        refillInteractionList();
    }
}

void CKpEffectManager::OnSlideChanged(const QString& type, const QString& sourceId) {
    if (!m_router) return;
    // Each event text can match at most one of the names below, so the separate tests act as
    // alternatives. The names are matched exactly as spelled here, apart from case. A text that
    // matches none still reaches syncElements.
    const auto is = [&type](const char* name) { return same(type, name, Qt::CaseInsensitive); };
    if (is("BeforeSlideDelet")) m_router->OnBeforeSlideDelete();
    if (is("BeforeSlideAdd")) m_router->OnPreSlideChange();
    if (is("AfterSlideDelet")) m_router->OnInitCurrentSlideInteractive();
    if (is("AfterSlideAdd")) m_router->OnSlideAdded();
    if (is("BeforeSlideChange")) {
        // Set before ShowPageEffectBg, whose wait runs events: an "AfterSlideChange" arriving
        // during the wait must find the flag already up.
        m_slideChanging = true;
        m_router->OnPreSlideChange();
        // The picture of the slide being left, for the transition to come
        // (the wait for the workspace runs the events: the router may go).
        if (CKpPageEffect* effect = m_router->pageEffect()) effect->ShowPageEffectBg(sourceId);
        // Leaves without touching a member, since the wait above may have ended the connection.
        // The panel and tab are synchronised by the "AfterSlideChange" that follows.
        return;
    }
    if (is("SlidePaintOver")) {
        if (CKpPageEffect* effect = m_router->pageEffect()) effect->ShowPageEffect();
        return;
    }
    // The flag pairs each change with one set-up: after one "BeforeSlideChange", a first
    // "AfterSlideChange" sets up the slide, and a repeated one merely synchronises the elements.
    if (is("AfterSlideChange") && m_slideChanging) {
        m_slideChanging = false;
        m_router->OnInitCurrentSlideInteractive();
    }
    if (is("AfterSlidePaste")) m_router->RaiseEvent(QStringLiteral("AfterSlidePaste"), sourceId, -1);
    if (is("PreSlidesCopy")) m_router->RaiseEvent(QStringLiteral("OnPreSlideCopy"), QString(), -1);
    syncElements(type);
}

void CKpEffectManager::OnPresentationEvent(const QString& type, const QString& parameter) {
    if (!m_router) return;
    if (type == u"BeforePresentationSave") {
        if (activePresentation()) m_router->OnBeforePresentationSave();
    } else if (type == u"AfterPresentationOpen") {
        // Editions 0 to 4 are converted in the multi-subject mode. A result of -1, meaning no
        // version element, fails the lower bound and is left alone, as is 5 or above. The
        // conversion comes before the current slide is set up, so the set-up works on its result.
        const int32_t edition = GetDocumentEdition(activePresentation().get());
        // Converted file names are put under the document's extraction folder.
        if (multiSubjects() && edition >= 0 && edition <= 4)
            m_router->OnAncientEdition(edition, KpHelperPath::GetFolder(parameter) + KpHelperPath::GetFileName(parameter) +
                                                    QStringLiteral(".Directory/"));
        m_router->OnInitCurrentSlideInteractive();
    } else if (type == u"AfterPresentationSave") {
        m_router->OnAfterPresentationSave();
    } else if (type == u"PresentationQuit") {
        m_router->OnPresentationQuit();
    }
    syncElements(type);
}

void CKpEffectManager::OnClickSelectionItem(IKpPrimitiveItem* item, void* hideHandle) {
    if (m_router && multiSubjects()) m_router->OnItemClick(item, hideHandle);
}

} // namespace kp::glamorel

// C linkage keeps the exported name plain, so the host can look it up as GetPlugin. The slot
// passed here is empty again after OnDisConnection.
extern "C" KP_EXPORT int GetPlugin(IKpPlugin** out) {
    return kp::handOutPlugin<kp::glamorel::CKpEffectManager>(kp::glamorel::pluginInstance(), out);
}
