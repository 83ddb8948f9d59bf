#include "canvas/commands/KpCommandSlidesDelete.h"

#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "helpers/KpHelperXml.h"

#include <algorithm>
#include <numeric>

using namespace kp::commands;

void CKpCommandSlidesDelete::record(CKpSlides* slides) {
    m_pos.clear();
    KpNetIDList found;
    for (uint64_t id : m_ids) {
        int index = -1;
        // A slide that is not shown, or named twice, is left out of the
        // record: its position would not pair with an id and the undo
        // could not put the deleted slides back.
        if (found.contains(id) || !slides->FindSlideByNetID(id, &index)) continue;
        found.append(id);
        m_pos.append(index);
    }
    m_ids = found;
}

HRESULT CKpCommandSlidesDelete::Submit(IKpPresentation* presentation, const KpNetIDList& netIds) {
    if (!presentation) return E_FAIL;
    CKpCommandSlidesDelete* raw = nullptr;
    if (FAILED(Create(presentation, &raw)) || !raw) return E_FAIL;
    kp::ComPtr<CKpCommandSlidesDelete> command = kp::ComPtr<CKpCommandSlidesDelete>::adopt(raw);
    command->SetSlides(netIds);
    return FAILED(presentation->AddCommand(static_cast<IKpCommand*>(command.get()))) ? E_FAIL : S_OK;
}

void CKpCommandSlidesDelete::DoExecute() {
    CKpSlides* slides = slideListOf(m_presentation);
    if (!slides) return;
    m_savedActiveIndex = slides->activeIndex();
    record(slides);
    removal(slides);
}

void CKpCommandSlidesDelete::DoNetExecute() { DoExecute(); }

void CKpCommandSlidesDelete::DoRedo() {
    if (CKpSlides* slides = slideListOf(m_presentation)) removal(slides);
}

void CKpCommandSlidesDelete::removal(CKpSlides* slides) {
    if (slides->visible().empty()) return;
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideDelet"));
    for (int i = int(slides->visible().size()) - 1; i >= 0; --i)
        if (m_ids.contains(slides->visible()[size_t(i)]->netId())) slides->RemoveVisibleAt(i);
    const int count = int(slides->visible().size());
    if (count == 0) {
        slides->SetActiveSlide(nullptr);
        slides->SetActiveIndex(-1);
        slides->SetSelectedThumbnails({});
    } else if (m_pos.isEmpty()) {
        slides->SetSelectedThumbnails({});
        fireSlideChanged(m_presentation, QStringLiteral("AfterSlideDelet"));
        return;
    } else {
        const int q = m_pos[0];
        if (q < 0) {
            fireSlideChanged(m_presentation, QStringLiteral("AfterSlideDelet"));
            return;
        }
        // The slide before the first deleted one; the last slide when that
        // position lies beyond the shortened list.
        const int shown = q == 0 ? 0 : std::min(q - 1, count - 1);
        slides->SetActiveSlide(slides->GetSlideAt(shown));
        slides->SetActiveIndex(shown);
        slides->SetSelectedThumbnails({shown});
    }
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideDelet"));
}

void CKpCommandSlidesDelete::DoUndo() {
    CKpSlides* slides = slideListOf(m_presentation);
    if (!slides) return;
    if (m_oldDpbFormat) {
        if (m_ids.isEmpty()) return;
        int index = -1;
        if (CKpSlide* shown = slides->FindSlideByNetID(m_ids[0], &index)) {
            slides->SetActiveSlide(shown);
            slides->SetActiveIndex(index);
        } else {
            CKpSlide* slide = slides->FindOwnedSlideByNetID(m_ids[0]);
            if (!slide) return;
            fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));
            const int at = slides->visible().empty() ? 0 : 1;
            slides->InsertVisible(slide, at);
            slides->SetActiveSlide(slide);
            slides->SetActiveIndex(at);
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
    std::stable_sort(order.begin(), order.end(), [&](qsizetype l, qsizetype r) { return m_pos[l] < m_pos[r]; });
    for (qsizetype i : order) {
        if (slides->FindSlideByNetID(m_ids[i])) continue;  // shown already: never twice
        CKpSlide* slide = slides->FindOwnedSlideByNetID(m_ids[i]);
        if (!slide) continue;
        slides->InsertVisible(slide, m_pos[i]);
        slides->SetActiveIndex(std::min(int(m_pos[i]), int(slides->visible().size()) - 1));
    }
    slides->SetActiveIndex(m_savedActiveIndex);
    if (m_savedActiveIndex >= 0 && size_t(m_savedActiveIndex) < slides->visible().size())
        slides->SetActiveSlide(slides->GetSlideAt(m_savedActiveIndex));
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
    if (int32_t(option) & loadOldDpbInformation) m_oldDpbFormat = true;
    return S_OK;
}
