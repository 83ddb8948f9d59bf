// The base of a test's event sink: a dispatch event interface whose sink
// answers only Invoke (and the further interfaces named after it); type
// information and names are not offered.
#pragma once

#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"

namespace kptest {

template <class T, class Events, class... More>
class EventSink : public kp::ComObject<T, Events, kp::Via<IDispatch, Events>, More...> {
public:
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
};

} // namespace kptest
