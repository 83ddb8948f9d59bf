#include "platform/com/KpEventSink.h"

namespace kp {

const kp::DispatchTable<CKpEventSink>& CKpEventSink::dispatchTable() {
    static const kp::DispatchTable<CKpEventSink> table;
    return table;
}

HRESULT CKpEventSink::Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) {
    // A copy: the handler may disconnect or clear this sink.
    if (Handler run = handler) run(id, params);
    return S_OK;
}

HRESULT CKpEventSink::queryInterfaceFallback(const IID& iid, void** out) {
    if (m_events == GUID_NULL || !(iid == m_events)) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

HRESULT CKpEventSink::Connect(IUnknown* source, const IID& events) {
    if (connected()) return E_FAIL;
    kp::ComPtr<IConnectionPoint> point = kp::ConnectionPointOf(source, events);
    if (!point) return E_FAIL;
    m_events = events;
    DWORD cookie = 0;
    if (FAILED(point->Advise(static_cast<IDispatch*>(this), &cookie))) {
        m_events = GUID_NULL;
        return E_FAIL;
    }
    m_point = point;
    m_cookie = cookie;
    return S_OK;
}

void CKpEventSink::Disconnect() {
    if (m_point && connected()) m_point->Unadvise(m_cookie);
    m_point.reset();
    m_cookie = kSinkNotConnected;
    m_events = GUID_NULL;
}

int32_t eventInt(const DISPPARAMS* params, UINT index) {
    if (!params || !params->rgvarg || index >= params->cArgs) return -1;
    return params->rgvarg[params->cArgs - 1 - index].toInt32().value_or(-1);
}

QString eventText(const DISPPARAMS* params, UINT index) {
    if (!params || !params->rgvarg || index >= params->cArgs) return {};
    return params->rgvarg[params->cArgs - 1 - index].toText().value_or(QString());
}

} // namespace kp
