// IKpRecognizeCommand: the command shape recognition records, as the pen
// that recognised the strokes fills it: it takes over the strokes the user
// drew, in drawing order, so that a lesson can show them being drawn.
#pragma once

#include "platform/com/KpUnknown.h"

struct IKpPrimitiveItem;

struct IKpRecognizeCommand : IUnknown {
    // Appends a recognised stroke (the command takes one reference); a null
    // stroke is E_INVALIDARG.
    virtual HRESULT AddRecognizedStroke(IKpPrimitiveItem* stroke) = 0;
    virtual HRESULT get_RecognizedStrokeCount(LONG* count) = 0;
};
KP_DECLARE_IID(IKpRecognizeCommand, "ADEC5E19-311D-434C-8951-952497EBBC5A")
