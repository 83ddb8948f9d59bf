// A main frame and a presentation for plug-in objects under test: they fire
// their events through real connection points, and the frame answers its
// language and aid presentation as set.
#pragma once

#include "platform/com/KpConnectionPoint.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpMainFrameStub.h"

#include <QList>
#include <QString>

namespace kptest {

class PluginFrame : public kp::ComObject<PluginFrame, MainFrameStub, kp::ConnectionPointContainerImpl> {
public:
    kp::DispatchConnectionPoint events{this, kp::iidOf<_IMainFrameWindowEvents>()};
    uint16_t language = 1033;
    kp::ComPtr<IKpPresentation> aid;
    HRESULT get_UILanguage(uint16_t* out) override {
        *out = language;
        return S_OK;
    }
    HRESULT GetAidPresentation(IKpPresentation** out) override {
        *out = aid.get();
        if (!aid) return E_FAIL;
        aid->AddRef();
        return S_OK;
    }
    void notify(int32_t code, const QString& text) {
        events.fire(kp::mainframe_events::PluginNotify, {KpVariant::fromInt(code), KpVariant(text)});
    }
    void switchModule(int32_t code, const QString& text) {
        events.fire(kp::mainframe_events::SwitchPluginModule, {KpVariant::fromInt(code), KpVariant(text), KpVariant()});
    }
    void fire(DISPID id, const QList<KpVariant>& args) { events.fire(id, args); }
};

class PluginPresentation : public kp::ComObject<PluginPresentation, PresentationStub, kp::ConnectionPointContainerImpl> {
public:
    kp::DispatchConnectionPoint events{this, kp::iidOf<_IPresentationEvents>()};
    LONG root = 0;
    HRESULT get_RootWnd(LONG* out) override {
        if (!root) return E_FAIL;
        *out = root;
        return S_OK;
    }
    int sinks() const { return events.sinkCount(); }
};

} // namespace kptest
