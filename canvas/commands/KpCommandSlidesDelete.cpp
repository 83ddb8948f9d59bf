/*
 * Takes slides off the visible list, activates a neighbour and can put the slides back. DoExecute
 * saves the active index, records ids and positions, then removes; redo removes by the same record
 * without taking it anew. Undo looks the slides up in the pool by id and inserts them at the
 * recorded positions. m_ids and m_pos are parallel lists, and listeners are told before and after
 * slides are removed or inserted.
 */
#include "canvas/commands/KpCommandSlidesDelete.h"

#include "helpers/KpHelperXml.h"

#include <algorithm>
#include <numeric>

using namespace kp::commands;

void CKpCommandSlidesDelete::record() {
    m_pos.clear();
    KpNetIDList found;
    for (uint64_t id : m_ids) {
        LONG index = -1;
        // A slide that is not shown, or named twice, is left out of the
        // record: its position would not pair with an id and the undo
        // could not put the deleted slides back.
        if (found.contains(id) || !findSlide(m_services, slideListVisible, id, &index)) continue;
        found.append(id);
        m_pos.append(int32_t(index));
    }
    // Replacing the ids keeps both lists equally long, which DoUndo requires before it pairs them
    // by index.
    m_ids = found;
}

void CKpCommandSlidesDelete::DoExecute() {
    if (!hasSlideList(m_services)) return;
    // The index and the positions must be taken before removal(), which changes the list and the
    // active slide.
    m_savedActiveIndex = activeIndex(m_services);
    record();
    removal();
}

void CKpCommandSlidesDelete::DoNetExecute() { DoExecute(); }

void CKpCommandSlidesDelete::DoRedo() {
    if (hasSlideList(m_services)) removal();
}

void CKpCommandSlidesDelete::removal() {
    if (visibleCount(m_services) == 0) return;
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideDelet"));
    // Runs from the end so that a removal does not shift the indices still to be visited.
    for (int i = visibleCount(m_services) - 1; i >= 0; --i)
        if (m_ids.contains(netIdOf(visibleSlide(m_services, i).get()))) m_services->RemoveVisibleSlideAt(i);
    const int count = visibleCount(m_services);
    if (count == 0) {
        m_services->SetActiveSlide(nullptr);
        m_services->SetActiveSlideIndex(-1);
        m_services->SetSelectedThumbnails({});
    } else if (m_pos.isEmpty()) {
        m_services->SetSelectedThumbnails({});
        fireSlideChanged(m_presentation, QStringLiteral("AfterSlideDelet"));
        return;
    } else {
        // Positions keep the order in which the slides were named, so this is the first named
        // slide, not necessarily the lowest.
        const int q = m_pos[0];
        if (q < 0) {
            fireSlideChanged(m_presentation, QStringLiteral("AfterSlideDelet"));
            return;
        }
        // The slide before the first deleted one; the last slide when that
        // position lies beyond the shortened list.
        const int shown = q == 0 ? 0 : std::min(q - 1, count - 1);
        // Deleting positions 2 and 3 of five slides leaves three and shows min(1, 2) = 1. Deleting
        // 4 and then 0 shows min(3, 2) = 2.
        m_services->SetActiveSlide(visibleSlide(m_services, shown).get());
        m_services->SetActiveSlideIndex(shown);
        m_services->SetSelectedThumbnails({shown});
    }
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideDelet"));
}

void CKpCommandSlidesDelete::DoUndo() {
    if (!hasSlideList(m_services)) return;
    // This branch uses the first id alone and no positions: a slide already shown is only
    // activated, another is inserted from the pool.
    if (m_oldDpbFormat) {
        if (m_ids.isEmpty()) return;
        LONG index = -1;
        if (kp::ComPtr<IKpSlide> shown = findSlide(m_services, slideListVisible, m_ids[0], &index)) {
            m_services->SetActiveSlide(shown.get());
            m_services->SetActiveSlideIndex(index);
        } else {
            kp::ComPtr<IKpSlide> slide = findSlide(m_services, slideListPool, m_ids[0]);
            if (!slide) return;
            fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));
            // Index 1 would lie beyond the end of an empty list.
            const int at = visibleCount(m_services) == 0 ? 0 : 1;
            m_services->InsertVisibleSlide(slide.get(), at);
            m_services->SetActiveSlide(slide.get());
            m_services->SetActiveSlideIndex(at);
        }
        fireSlideChanged(m_presentation, QStringLiteral("AfterSlideAdd"));
        return;
    }
    if (m_ids.size() != m_pos.size()) return;
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));
    // Put the slides back from the lowest position up, so that each lands
    // where it was whatever order the range named them in.
    std::vector<qsizetype> order(size_t(m_ids.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Take A B C D E with D and B deleted, recorded as positions 3 and 1. B goes into A C E at 1,
    // then D at 3, which restores the order. Inserting D first would give A C E D and finally A B
    // C E D.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype l, qsizetype r) { return m_pos[l] < m_pos[r]; });
    for (qsizetype i : order) {
        if (findSlide(m_services, slideListVisible, m_ids[i])) continue;  // shown already: never twice
        kp::ComPtr<IKpSlide> slide = findSlide(m_services, slideListPool, m_ids[i]);
        if (!slide) continue;
        m_services->InsertVisibleSlide(slide.get(), m_pos[i]);
        m_services->SetActiveSlideIndex(std::min(int(m_pos[i]), visibleCount(m_services) - 1));
    }
    // Overrides the interim index set in the loop; the slide itself is activated only if the saved
    // index lies within the refilled list.
    m_services->SetActiveSlideIndex(m_savedActiveIndex);
    if (m_savedActiveIndex >= 0 && m_savedActiveIndex < visibleCount(m_services))
        m_services->SetActiveSlide(visibleSlide(m_services, m_savedActiveIndex).get());
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideAdd"));
}

HRESULT CKpCommandSlidesDelete::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                             SaveFileOption) {
    const HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    if (!m_pos.isEmpty()) KpHelperXml::SetAttrIntList(element, QStringLiteral("Pos"), m_pos);
    return S_OK;
}

HRESULT CKpCommandSlidesDelete::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                               LoadFileOption option) {
    const HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    KpHelperXml::GetAttrIntList(element, QStringLiteral("Pos"), m_pos);
    // The option is tested as a bit mask; the flag selects the first branch of DoUndo.
    if (int32_t(option) & loadOldDpbInformation) m_oldDpbFormat = true;
    return S_OK;
}
