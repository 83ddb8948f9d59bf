// The tools plug-in's form of the shared tool part: a language change sets
// the language of the plug-in's own texts.
#pragma once

#include "interfaces/IKpToolsImpl.h"
#include "plugins/tools/shell/KpToolEventSink.h"
#include "plugins/tools/shell/KpToolStrings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace kp::gizmark {

// How the plug-in object closes a note for good when the project closes
// (the window hidden and destroyed, its presentation let go, state 1);
// S_FALSE when the note has no window.
struct IKpToolsNoteClose : IUnknown {
    virtual HRESULT CloseNote() = 0;
};

template <class Derived, class Interface>
class IKpToolsImpl : public kp::IKpToolsImpl<Derived, Interface> {
public:
    void applyToolLanguage(uint16_t language) { setToolLanguage(language); }
};

} // namespace kp::gizmark

KP_DECLARE_IID(kp::gizmark::IKpToolsNoteClose, "4C7B1E2A-93D5-4F61-A0B8-2E6D9C3F1A57")
