/*
 * Switches the active slide between the two NetIDs of the command: execute, net execute and redo
 * go to the second, undo to the first, all through one routine that blocks slide changes while it
 * works and fires an event before the switch and one after it.
 */
#include "canvas/commands/KpCommandSlideChange.h"

#include "helpers/KpHelperString.h"

#include <algorithm>

using namespace kp::commands;

void CKpCommandSlideChange::show(int which) {
    if (m_ids.size() < 2 || !hasSlideList(m_services)) return;
    const uint64_t netId = m_ids[which];
    m_services->SetSlideChangeAllowed(VARIANT_FALSE);
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideChange"), KpHelperString::Int64ToString(netId));
    LONG index = 0;
    if (kp::ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, netId, &index)) {
        m_services->SetActiveSlideIndex(index);
        m_services->SetActiveSlide(slide.get());
        fireSlideChanged(m_presentation, QStringLiteral("AfterSlideChange"));
    } else if (kp::ComPtr<IKpSlide> held = findSlide(m_services, slideListPool, netId)) {
        // Active index 2 of 3 slides gives min(3, 3) = 3, an append; with none active, -1 gives 0.
        const int at = std::min(activeIndex(m_services) + 1, visibleCount(m_services));
        m_services->SetActiveSlideIndex(at);
        m_services->InsertVisibleSlide(held.get(), at);
        m_services->SetActiveSlide(held.get());
        fireSlideChanged(m_presentation, QStringLiteral("AfterSlideChange"));
    }
    m_services->SetSlideChangeAllowed(VARIANT_TRUE);
}
