// Command classes for tests of the template and the buffer: they record
// which own operation ran, in order.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

#include <QStringList>

namespace kptest {

template <class T>
class RecordingCommand : public IKpCommandImpl<T> {
public:
    void DoExecute() override { calls << QStringLiteral("DoExecute"); }
    void DoNetExecute() override { calls << QStringLiteral("DoNetExecute"); }
    void DoUndo() override { calls << QStringLiteral("DoUndo"); }
    void DoRedo() override { calls << QStringLiteral("DoRedo"); }
    void CopyOwnTo(T& copy) const { copy.slideType = slideType; }
    QStringList calls;
    QString slideType;
};

class ProbeCommand : public RecordingCommand<ProbeCommand> {
public:
    static constexpr const char16_t* kName = u"Probe_Command";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Slide;
};

// Carries its slide type in "SlideType", as the slide-create command does.
class SlideCreateProbe : public RecordingCommand<SlideCreateProbe> {
public:
    static constexpr const char16_t* kName = u"Slide_Create";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::Never;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Slide;
    HRESULT ToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override {
        IKpPureCommandImpl::ToXmlElement(d, e, o);
        KpHelperXml::SetAttrString(e, QStringLiteral("SlideType"), slideType, QStringLiteral("Normal"));
        return S_OK;
    }
};

template <class T>
kp::ComPtr<T> makeCommand(IKpPresentation* presentation = nullptr) {
    T* command = nullptr;
    T::Create(presentation, &command);
    return kp::ComPtr<T>::adopt(command);
}

} // namespace kptest
