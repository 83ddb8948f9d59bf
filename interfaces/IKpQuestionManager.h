// IKpQuestionManager: the slide list's keeper of the lesson's questions. A
// question item goes onto a slide only through it, so that the lesson's
// question bookkeeping sees every question.
#pragma once

#include "platform/com/KpUnknown.h"

struct IKpPrimitiveItem;

struct IKpQuestionManager : IUnknown {
    // Adds the question item to the active slide.
    virtual HRESULT AddQuestion2CurrentSlide(IKpPrimitiveItem* question) = 0;
};
KP_DECLARE_IID(IKpQuestionManager, "55846EF3-A835-4F9A-8F2A-A9EB8134C9F4")
