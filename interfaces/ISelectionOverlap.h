// Selection-overlap listeners: objects that may stop or change what the
// selection does when items overlap, and the presentation's list of them.
#pragma once

#include "platform/com/KpUnknown.h"

namespace kp::overlap {
constexpr LONG StopAsking = 2;   // stop asking further listeners
constexpr LONG ResultFour = 4;   // stops the selection's gesture step
constexpr LONG ResultEight = 8;  // passed back to the caller
} // namespace kp::overlap

struct ISelectionOverlapListener : IUnknown {
    // The events the listener wants, as bits.
    virtual HRESULT GetOverlapMask(LONG* mask) = 0;
    // Answers the result bits themselves: 2 stop, 4 and 8 results.
    virtual HRESULT OnSelectionOverlap(LONG event, LONG argument, IUnknown* object) = 0;
};
KP_DECLARE_IID(ISelectionOverlapListener, "C0A2E440-2FC7-43DD-A38C-A5C662DEA17F")

struct ISelectionOverlapCenter : IUnknown {
    virtual HRESULT GetListenerCount(LONG* count) = 0;
    virtual HRESULT GetListener(LONG index, ISelectionOverlapListener** listener) = 0;
    virtual HRESULT AddListener(IUnknown* listener) = 0;
    virtual HRESULT RemoveListener(IUnknown* listener) = 0;
};
KP_DECLARE_IID(ISelectionOverlapCenter, "8B907510-29DB-4C3F-A201-79AE1D56D79A")
