// The tools plug-in's event sinks are the shared plug-in sink.
#pragma once

#include "platform/com/KpEventSink.h"

namespace kp::gizmark {

using CKpToolEventSink = kp::CKpEventSink;
using kp::eventInt;
using kp::eventText;
using kp::kSinkNotConnected;

} // namespace kp::gizmark
