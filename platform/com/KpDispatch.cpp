/*
 * Makes the caller's side of a dispatch call: invokeDispatch packs the arguments into DISPPARAMS,
 * and the property helpers go through it with their own flags.
 */
#include "platform/com/KpDispatch.h"
#include "platform/com/KpCheck.h"

#include <algorithm>

namespace kp {

void fillExceptionInfo(EXCEPINFO* excepInfo, HRESULT scode, const QString& description) {
    if (!excepInfo) return;
    *excepInfo = EXCEPINFO{};
    excepInfo->scode = scode;
    excepInfo->bstrDescription = description;
}

HRESULT invokeDispatch(IDispatch* target, DISPID id, WORD flags, const QList<KpVariant>& args, KpVariant* result,
                       EXCEPINFO* excepInfo, UINT* argErr) {
    KP_CHECK(target, E_POINTER);
    // Arguments (a, b) travel as rgvarg {b, a}; the copy must live until Invoke returns.
    QList<KpVariant> reversed(args.crbegin(), args.crend());
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = reversed.isEmpty() ? nullptr : reversed.data();
    params.cArgs = UINT(reversed.size());
    // A put must name its value, which after the reversal is rgvarg[0]; any index arguments stay
    // unnamed behind it.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    return target->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, excepInfo, argErr);
}

HRESULT getProperty(IDispatch* target, DISPID id, KpVariant* result) {
    return invokeDispatch(target, id, DISPATCH_PROPERTYGET, {}, result);
}

HRESULT putProperty(IDispatch* target, DISPID id, const KpVariant& value) {
    return invokeDispatch(target, id, DISPATCH_PROPERTYPUT, {value});
}

} // namespace kp
