// The two event sinks of a plug-in object: one on the main frame's events,
// one on the active presentation's. Each follows one source at a time; what
// an event does is the sink's handler, which the owner sets and which is
// cleared (and both sinks disconnected) when the sinks go.
#pragma once

#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPresentation.h"
#include "platform/com/KpEventSink.h"

namespace kp {

class KpPluginEventSinks {
public:
    KpPluginEventSinks() = default;
    ~KpPluginEventSinks() {
        frame->handler = nullptr;
        presentation->handler = nullptr;
        disconnect();
    }
    KpPluginEventSinks(const KpPluginEventSinks&) = delete;
    KpPluginEventSinks& operator=(const KpPluginEventSinks&) = delete;

    // Follows the frame's events: true when the frame sink is connected
    // afterwards (also when it was connected already), false when the frame
    // offers no events or refuses the sink.
    bool connectFrame(IKpMainFrame* source) {
        if (!source) return false;
        return SUCCEEDED(frame->Connect(source, kp::iidOf<_IMainFrameWindowEvents>())) || frame->connected();
    }
    // Follows the presentation's events: false when there is none, it has no
    // events, refuses the sink, or the sink follows a presentation already.
    bool connectPresentation(IKpPresentation* source) {
        return source && SUCCEEDED(presentation->Connect(source, kp::iidOf<_IPresentationEvents>()));
    }
    void disconnectPresentation() { presentation->Disconnect(); }
    void disconnect() {
        frame->Disconnect();
        presentation->Disconnect();
    }

    const kp::ComPtr<CKpEventSink> frame = CKpEventSink::create();
    const kp::ComPtr<CKpEventSink> presentation = CKpEventSink::create();
};

} // namespace kp
