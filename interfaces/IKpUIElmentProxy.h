// IKpUIElmentProxy: the callback object a plug-in hands to the main frame
// with a button, menu entry, panel or tab. The frame asks it for values by
// name ("ID", "Caption", "Image_Small"), always with an empty subindex.
//
// The answer is pointer-sized here: "ID" and "Caption" answer a QString*
// made with new, which the frame deletes; "Image_Small" answers a QImage*
// that stays the plug-in's (or 0).
#pragma once

#include "platform/com/KpDispatch.h"

#include <QString>

#include <cstdint>

struct IKpUIElmentProxy : IDispatch {
    virtual HRESULT GetParameter(const QString& index, const QString& subindex, intptr_t* value) = 0;
};
KP_DECLARE_IID(IKpUIElmentProxy, "B7FF132A-03E2-44A0-91F0-EF0BED49C28B")
