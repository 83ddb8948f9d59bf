// Event sinks of a presentation for tests: DispatchSink answers the
// dispatch questions of a sink class; NetworkSink listens to the network
// events and does nothing (while one is connected the document is shared:
// commands are published, keys are off).
#pragma once

#include "interfaces/IKpPresentation.h"
#include "platform/com/KpObject.h"

namespace kptest {

template <class T, class Events>
class DispatchSink : public kp::ComObject<T, Events, kp::Via<IDispatch, Events>> {
public:
    HRESULT GetTypeInfoCount(UINT* c) override {
        if (c) *c = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override { return S_OK; }
};

class NetworkSink : public DispatchSink<NetworkSink, _IPresentationNetworkEvents> {};

} // namespace kptest
