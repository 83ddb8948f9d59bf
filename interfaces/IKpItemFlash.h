// IKpItemFlash: the Flash movie item's own interface, as the item list's
// movie factory uses it.
#pragma once

#include "interfaces/IKpItemProperties.h"

#include <QString>

struct IKpItemFlash : IKpItemProperties {
    virtual HRESULT OpenFileName(const QString& file) = 0;
    virtual HRESULT Stop() = 0;
};
KP_DECLARE_IID(IKpItemFlash, "292CCD79-F625-4D60-9A99-7D48D916DAB8")
