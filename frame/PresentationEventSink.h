// The main-frame object's listeners on the documents it shows: sink 0 on the
// current document, sink 1 on a second one. Each hands the document's
// events (selection menus, property owner, frame bars, writing state, slide
// activation, opened documents) to the frame window; only sink 0 takes the
// document's quit notices.
#pragma once

#include "interfaces/IKpPresentation.h"
#include "platform/com/KpConnectionPoint.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"

class CKpPresentationEventSink
    : public kp::ComObject<CKpPresentationEventSink, kp::DispatchImpl<CKpPresentationEventSink, _IPresentationEvents>,
                           kp::Via<IDispatch, _IPresentationEvents>> {
public:
    static const kp::DispatchTable<CKpPresentationEventSink>& dispatchTable();
    void setIndex(int index) { m_index = index; }

    HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, WORD flags, DISPPARAMS* params, KpVariant* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override;

    // Advises to a document (null: only leaves the current one).
    HRESULT adviseTo(IKpPresentation* presentation);
    void unadvise();

private:
    int m_index = 0;
    kp::ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};
