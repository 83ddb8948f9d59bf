/*
 * Moves slides by working out a complete new order and refilling the visible list with it.
 * DoExecute turns the target position into one offset per slide, and move applies those offsets,
 * negated for undo. m_offsetPos and m_sideIds are parallel: offset i belongs to NetID i.
 */
#include "canvas/commands/KpCommandSlidesChangePos.h"

#include "helpers/KpHelperXml.h"

#include <utility>

using namespace kp::commands;

void CKpCommandSlidesChangePos::SetParameters(const std::vector<IKpSlide*>& slides, int32_t targetPos) {
    if (visibleCount(m_services) == 0 || slides.empty()) return;
    m_targetPos = targetPos;
    for (IKpSlide* slide : slides)
        if (slide) m_ids.append(netIdOf(slide));
}

void CKpCommandSlidesChangePos::DoExecute() {
    if (!hasSlideList(m_services)) return;
    // The shown slides of IDs ordered by their position.
    QList<std::pair<int, uint64_t>> pairs;
    for (uint64_t id : m_ids) {
        LONG index = 0;
        if (!findSlide(m_services, slideListVisible, id, &index)) continue;
        qsizetype at = 0;
        while (at < pairs.size() && pairs[at].first < index) ++at;
        pairs.insert(at, {int(index), id});
    }
    QList<int32_t> offsets;
    KpNetIDList sides;
    for (const auto& [index, id] : pairs) {
        // A slide already at the target needs no offset; if that holds for all of them, nothing is
        // recorded or moved.
        if (index == m_targetPos) continue;
        offsets.append(m_targetPos - index);
        sides.append(id);
    }
    if (offsets.isEmpty()) return;
    m_offsetPos = offsets;
    m_sideIds = sides;
    move(false);
}

void CKpCommandSlidesChangePos::move(bool back) {
    if (!hasSlideList(m_services)) return;
    const int n = visibleCount(m_services);
    // These references keep the slides alive while the list is emptied below; placed and lastMoved
    // hold only raw pointers.
    std::vector<kp::ComPtr<IKpSlide>> old;
    for (int i = 0; i < n; ++i) old.push_back(visibleSlide(m_services, i));
    std::vector<IKpSlide*> placed(size_t(n), nullptr);
    std::vector<bool> moved(size_t(n), false);
    IKpSlide* lastMoved = nullptr;
    // A record may hold fewer offsets than NetIDs: only the pairs are used.
    const qsizetype count = std::min(m_sideIds.size(), m_offsetPos.size());
    for (qsizetype i = 0; i < count; ++i) {
        LONG p = 0;
        if (!findSlide(m_services, slideListVisible, m_sideIds[i], &p) || moved[size_t(p)]) continue;
        // Computed in 64 bits, so that neither the sum nor the negation of an extreme offset from
        // a record can overflow.
        const int64_t t = int64_t(p) + (back ? -int64_t(m_offsetPos[i]) : int64_t(m_offsetPos[i]));
        if (t < 0 || t > n - 1 || placed[size_t(t)]) continue;
        placed[size_t(t)] = old[size_t(p)].get();
        moved[size_t(p)] = true;
        lastMoved = old[size_t(p)].get();
    }
    if (!lastMoved) return;
    // The slides that stay fill the free places in their old order.
    size_t next = 0;
    // With A B C D and offset -3 for D, D takes place 0 and A, B, C fill 1 to 3. Undo finds D at
    // 0, adds 3 and gets A B C D again. There are as many free places as staying slides, so next
    // stays in range.
    for (int p = 0; p < n; ++p) {
        if (moved[size_t(p)]) continue;
        while (placed[next]) ++next;
        placed[next] = old[size_t(p)].get();
    }
    // Removing from the end keeps the lower indices valid; inserting from 0 up appends each slide
    // to those already placed.
    for (int i = n - 1; i >= 0; --i) m_services->RemoveVisibleSlideAt(i);
    for (int i = 0; i < n; ++i) m_services->InsertVisibleSlide(placed[size_t(i)], i);
    LONG q = 0;
    if (findSlide(m_services, slideListVisible, netIdOf(lastMoved), &q)) {
        m_services->SetActiveSlideIndex(q);
        m_services->SetActiveSlide(lastMoved);
    }
}

HRESULT CKpCommandSlidesChangePos::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                SaveFileOption) {
    const HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    KpHelperXml::SetAttrIntList(element, QStringLiteral("OffsetPos"), m_offsetPos);
    KpHelperXml::SetAttrInt64List(element, QStringLiteral("ChangePosSideIDs"), m_sideIds);
    return S_OK;
}

HRESULT CKpCommandSlidesChangePos::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                  LoadFileOption) {
    const HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    KpHelperXml::GetAttrIntList(element, QStringLiteral("OffsetPos"), m_offsetPos);
    KpHelperXml::GetAttrInt64List(element, QStringLiteral("ChangePosSideIDs"), m_sideIds);
    return S_OK;
}
