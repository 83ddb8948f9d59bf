// A plug-in's event sink: listens to one outgoing dispatch interface of one
// source at a time (the main frame's or the presentation's events). Its cookie is 0xFEFEFEFE while it is
// not connected; connecting it again before it was disconnected is refused
// with E_FAIL and leaves the first connection as it is.
#pragma once

#include "platform/com/KpConnectionPoint.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"

#include <functional>

namespace kp {

inline constexpr DWORD kSinkNotConnected = 0xFEFEFEFE;

class CKpEventSink : public kp::ComObject<CKpEventSink, kp::DispatchImpl<CKpEventSink, IDispatch>> {
public:
    using Handler = std::function<void(DISPID id, const DISPPARAMS* params)>;

    static const kp::DispatchTable<CKpEventSink>& dispatchTable();
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) override;
    // The sink answers the interface it is connected for as IDispatch.
    HRESULT queryInterfaceFallback(const IID& iid, void** out);

    // S_OK when connected; E_FAIL when connected already, the source has no
    // connection point for the interface or refuses the sink.
    HRESULT Connect(IUnknown* source, const IID& events);
    // Disconnects from the point it was connected to (nothing when none).
    void Disconnect();
    DWORD cookie() const { return m_cookie; }
    bool connected() const { return m_cookie != kSinkNotConnected; }

    // What an event does (nothing when empty); cleared when the owner goes.
    Handler handler;

private:
    kp::ComPtr<IConnectionPoint> m_point;
    IID m_events = GUID_NULL;
    DWORD m_cookie = kSinkNotConnected;
};

// The arguments of an event in their order (they travel reversed); -1 and
// the empty text for arguments that are missing or of another kind.
int32_t eventInt(const DISPPARAMS* params, UINT index);
QString eventText(const DISPPARAMS* params, UINT index);

} // namespace kp
