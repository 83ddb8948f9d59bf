/*
 * Receives a document's events over a COM connection point and turns them into calls on the frame
 * window. adviseTo connects the sink and keeps the point and cookie that unadvise needs later; in
 * between, the document calls Invoke, which unpacks the arguments by position and picks the call
 * by event id. Events that arrive while there is no frame window are dropped.
 */
#include "frame/PresentationEventSink.h"
#include "frame/KpRecentFiles.h"

#include "frame/KpFrameWindowSeam.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "platform/com/KpConnectionPoint.h"
#include "interfaces/KpBoardLink.h"

#include <QDir>
#include <QFileInfo>

namespace pe = kp::presentation_events;

namespace {

// Arguments travel reversed: argument n of count is rgvarg[count - 1 - n].
const KpVariant* argument(const DISPPARAMS* params, UINT n) {
    if (!params || n >= params->cArgs) return nullptr;
    // With two arguments, argument 0 is rgvarg[1] and argument 1 is rgvarg[0].
    return &params->rgvarg[params->cArgs - 1 - n];
}

IUnknown* unknownArg(const DISPPARAMS* params, UINT n) {
    const KpVariant* v = argument(params, n);
    if (!v) return nullptr;
    const KpVariant d = v->dereferenced();
    if (d.vt() == VT_DISPATCH) return d.dispatch();
    if (d.vt() == VT_UNKNOWN) return d.unknown();
    return nullptr;
}

// A missing argument or one that cannot be converted counts as false.
bool boolArg(const DISPPARAMS* params, UINT n) {
    const KpVariant* v = argument(params, n);
    if (!v) return false;
    KpVariant b;
    return SUCCEEDED(v->dereferenced().changeType(VT_BOOL, &b)) && b.boolVal() == VARIANT_TRUE;
}

QString textArg(const DISPPARAMS* params, UINT n) {
    const KpVariant* v = argument(params, n);
    if (!v) return {};
    KpVariant t;
    return SUCCEEDED(v->dereferenced().changeType(VT_BSTR, &t)) ? t.bstr() : QString();
}

// True when the file lies in the data folder's auto-save folder.
bool inAutoSaveFolder(const QString& path) {
    // Without a builder the data folder is unknown, and the path counts as an ordinary document.
    const CUIBuilder* b = kp::frame::state().builder;
    return b && kp::frame::isInAutoSaveFolder(path, b->dataFolder);
}

} // namespace

// The table stays empty because Invoke is overridden and switches on the event ids itself.
const kp::DispatchTable<CKpPresentationEventSink>& CKpPresentationEventSink::dispatchTable() {
    static const kp::DispatchTable<CKpPresentationEventSink> table;
    return table;
}

HRESULT CKpPresentationEventSink::Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*,
                                         EXCEPINFO*, UINT*) {
    kp::frame::KpFrameWindow* w = kp::frame::state().frameWindow;
    // Success is returned here and for unknown ids too, so the document does not see an ignored
    // event as a failure.
    if (!w) return S_OK;
    switch (id) {
    case pe::ShowSelectionOperarator: w->onBuildMenus(unknownArg(params, 0)); break;
    case pe::PropertyOwnerChanged: w->onPropertyOwnerChanged(unknownArg(params, 0)); break;
    case pe::ShowRootWnd: w->showFrameBars(boolArg(params, 0)); break;
    case pe::SelectionItemsNumberChanged: w->onSelectionChanged(unknownArg(params, 0), unknownArg(params, 1)); break;
    // The value is inverted: true sends 0, false sends 1.
    case pe::ChangeWritingState: w->sendDeviceCommand(kp::boardlink::kRequestDoubleClick, boolArg(params, 0) ? 0 : 1); break;
    case pe::ActivateSlide:
        if (boolArg(params, 0) && unknownArg(params, 1)) w->onSlideActivated(unknownArg(params, 1));
        break;
    case pe::PresentationQuit: {
        // Several notices share this event, told apart by the text in argument 0. With both sinks
        // on one document, this check keeps a notice from being handled twice.
        if (m_index != 0) break;
        const QString type = textArg(params, 0);
        if (type == u"AfterPresentationOpen") {
            const QString path = textArg(params, 1);
            // Files in the auto-save folder are not reported as opened documents.
            if (!path.isEmpty() && !inAutoSaveFolder(path)) w->documentOpened(path);
        } else if (type == u"KpUnRegisterTouchWindow") {
            w->unregisterTouchWindow();
        } else if (type == u"KpRegisterTouchWindow") {
            const CUIBuilder* b = kp::frame::state().builder;
            constexpr int32_t kDesktopState = 35334;
            // Touch is left alone only in orvaneMode with the desktop state current; without a
            // builder the request is sent.
            if (!(b && b->orvaneMode && w->uiStateCommand() == kDesktopState)) w->sendDeviceCommand(kp::boardlink::kRequestEnableTouch, 0);
        }
        break;
    }
    default: break;
    }
    return S_OK;
}

HRESULT CKpPresentationEventSink::adviseTo(IKpPresentation* presentation) {
    // Leaving the old document first means that a null document or a failed connection leaves the
    // sink connected to nothing.
    unadvise();
    if (!presentation) return S_OK;
    kp::ComPtr<IConnectionPointContainer> container;
    if (FAILED(presentation->QueryInterface(kp::iidOf<IConnectionPointContainer>(), container.putVoid())) || !container)
        return E_FAIL;
    kp::ComPtr<IConnectionPoint> point;
    if (FAILED(container->FindConnectionPoint(kp::iidOf<_IPresentationEvents>(), point.put())) || !point) return E_FAIL;
    DWORD cookie = 0;
    const HRESULT hr = point->Advise(static_cast<IDispatch*>(this), &cookie);
    if (FAILED(hr)) return hr;
    // Stored only after Advise has succeeded, so a set m_point comes with a valid cookie.
    m_point = point;
    m_cookie = cookie;
    return S_OK;
}

void CKpPresentationEventSink::unadvise() {
    // Clearing the point makes a repeated call harmless.
    if (m_point) m_point->Unadvise(m_cookie);
    m_point.reset();
    m_cookie = 0;
}
