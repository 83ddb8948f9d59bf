// A sink on a presentation's network events that does nothing: while one is
// connected the document is shared (commands are published, keys are off).
#pragma once

#include "interfaces/IKpPresentation.h"
#include "platform/com/KpObject.h"

namespace kptest {

class NetworkSink : public kp::ComObject<NetworkSink, _IPresentationNetworkEvents, kp::Via<IDispatch, _IPresentationNetworkEvents>> {
public:
    HRESULT GetTypeInfoCount(UINT* c) override {
        if (c) *c = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override { return S_OK; }
};

} // namespace kptest
