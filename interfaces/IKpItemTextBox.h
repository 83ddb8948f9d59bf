// IKpItemTextBox: the text box item's own interface, as the item list's
// text factory uses it.
#pragma once

#include "interfaces/IKpItemProperties.h"

#include <QString>

struct IKpPresentation;

struct IKpItemTextBox : IKpItemProperties {
    // Binds the text box to the presentation it works in.
    virtual HRESULT SetPresentation(IKpPresentation* presentation) = 0;
    virtual HRESULT PutString(const QString& text) = 0;
};
KP_DECLARE_IID(IKpItemTextBox, "4CA2992D-7DAF-4868-A2F0-D78291EFAF5B")
