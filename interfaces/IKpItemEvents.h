// _IKpItemEvents: the dispatch events every item fires to its sinks (the
// selection listens): changes, and the queries for rotation and scaling
// centres, which a sink may move.
#pragma once

#include "platform/com/KpDispatchTypes.h"

namespace kp {
constexpr DISPID DISPID_OnItemChanged = 1;
constexpr DISPID DISPID_OnQueryRotateCenter = 2;
constexpr DISPID DISPID_OnQueryScaleCenter = 3;
// An item's content changed (fired by item classes; the selection makes a
// data update command of it).
constexpr DISPID DISPID_OnItemContentChanged = 4;
} // namespace kp

// A dispatch interface: its events arrive through IDispatch::Invoke.
struct _IKpItemEvents : IDispatch {};
KP_DECLARE_IID(_IKpItemEvents, "800D2BF7-84FC-465F-8591-4E4FECBE1D6F")
