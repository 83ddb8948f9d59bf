#include "canvas/commands/KpCommandSlideChange.h"

#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "helpers/KpHelperString.h"

#include <algorithm>

using namespace kp::commands;

void CKpCommandSlideChange::show(int which) {
    if (m_ids.size() < 2) return;
    CKpSlides* slides = slideListOf(m_presentation);
    if (!slides) return;
    const uint64_t netId = m_ids[which];
    slides->SetChangeAllowed(false);
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideChange"), KpHelperString::Int64ToString(netId));
    int index = 0;
    if (CKpSlide* slide = slides->FindSlideByNetID(netId, &index)) {
        slides->SetActiveIndex(index);
        slides->SetActiveSlide(slide);
        fireSlideChanged(m_presentation, QStringLiteral("AfterSlideChange"));
    } else if (CKpSlide* held = slides->FindOwnedSlideByNetID(netId)) {
        const int at = std::min(slides->activeIndex() + 1, int(slides->visible().size()));
        slides->SetActiveIndex(at);
        slides->InsertVisible(held, at);
        slides->SetActiveSlide(held);
        fireSlideChanged(m_presentation, QStringLiteral("AfterSlideChange"));
    }
    slides->SetChangeAllowed(true);
}
