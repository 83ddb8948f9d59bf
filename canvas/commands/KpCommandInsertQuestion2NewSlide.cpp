/*
 * Execute works on the live slide and question, while undo and redo keep no slide pointer: they
 * look both up again by the net IDs in m_ids, the slide by its first entry and the question by its
 * last. While m_ids is empty, as it is before DoExecute has made a slide, both return without
 * touching the lists. Undo leaves two notes for redo, m_removedAtFront and m_questionPosition.
 * SetParameters has to come before DoExecute, and the public slide fields must be filled by then
 * too, because that is when they are passed to InitializeSlide.
 */
#include "canvas/commands/KpCommandInsertQuestion2NewSlide.h"

#include "canvas/commands/KpCommandItemsShow.h"
#include "canvas/commands/KpCommandSlideCreate.h"
#include "canvas/commands/KpInsertQuestion2CurrentSlide.h"
#include "helpers/KpHelperSystem.h"

#include <algorithm>

using kp::ComPtr;
using namespace kp::commands;

HRESULT CKpCommandInsertQuestion2NewSlide::SetParameters(IKpPrimitiveItem* question, LONG insertIndex,
                                                         int32_t invalidate) {
    if (!question) return E_INVALIDARG;
    m_question = ComPtr<IKpPrimitiveItem>(question);
    // Stored unchecked: DoExecute fits the index to the visible list as it stands when the command
    // runs.
    m_insertIndex = insertIndex;
    m_invalidate = invalidate;
    return S_OK;
}

void CKpCommandInsertQuestion2NewSlide::DoExecute() {
    if (!hasSlideList(m_services) || !m_question) return;
    ComPtr<IKpSlide> slide;
    if (FAILED(m_services->CreateSlide(slide.put())) || !slide) return;
    VARIANT_BOOL annotation = VARIANT_FALSE;
    // This type name is a request for a transparent slide with the annotation flag set. The member
    // itself is rewritten, so ToXmlElement later stores "Transparent" as the slide type.
    if (m_slideType == QLatin1String("OfficePluginAnnotation")) {
        annotation = VARIANT_TRUE;
        m_slideType = QStringLiteral("Transparent");
    }
    ULONG number = 0;
    m_services->TakeSlideNumber(&number);
    m_services->InitializeSlide(slide.get(), number, m_slideType, m_slideBackColor, m_bstrFileName, annotation,
                                VARIANT_TRUE);
    // Redo depends on this: once undo has taken the slide out of the visible list, DoRedo finds it
    // again in the pool.
    m_services->AddSlideToPool(slide.get());
    // Must be read before SetActiveSlide below, after which the active slide would be the new one.
    const uint64_t previous = netIdOf(activeSlideOf(m_services).get());
    // The count is taken before the insertion, so the upper bound means appending. With 3 visible
    // slides, an index of 7 becomes 3 and -1 becomes 0.
    const int index = std::clamp(int(m_insertIndex), 0, visibleCount(m_services));
    m_services->SetActiveSlideIndex(index);
    m_services->InsertVisibleSlide(slide.get(), index);
    const uint64_t netId = KpHelperSystem::GetTimeNanoseconds();
    m_services->SetSlideNetID(slide.get(), netId);
    m_ids = {netId, previous};
    slide->put_NeedUpdateRect(VARIANT_TRUE);
    m_services->SetActiveSlide(slide.get());
    refreshThumbnails(m_services);
    placeQuestion(m_presentation, m_services, slide.get(), m_question.get(), m_invalidate);
    // The question's ID has to stay the last entry, since undo and redo read it with m_ids.back().
    m_ids << netIdOf(m_question.get());
}

void CKpCommandInsertQuestion2NewSlide::DoUndo() {
    if (!hasSlideList(m_services) || m_ids.isEmpty()) return;
    LONG p = 0;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0], &p);
    if (!slide) return;
    // The slide was looked up by ID, so p is its present position even if slides have moved since
    // the insertion. The result is kept because DoRedo picks the insertion place by it.
    m_removedAtFront = takeOutOfVisibleList(m_presentation, m_services, int(p));
    refreshThumbnails(m_services);
    LONG at = -1;
    if (ComPtr<IKpPrimitiveItem> question = findItem(m_services, slide.get(), itemListShown, m_ids.back(), &at)) {
        // Recorded only when the question is found among the shown items; otherwise the earlier
        // value stays.
        m_questionPosition = at;
        hideWithChildren(m_services, slide.get(), question.get(), at);
    }
}

void CKpCommandInsertQuestion2NewSlide::DoRedo() {
    if (!hasSlideList(m_services) || m_ids.isEmpty()) return;
    LONG index = 0;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0], &index);
    if (slide) {
        // Still shown (the undo did not take it): it only becomes active again.
        m_services->SetActiveSlideIndex(index);
        m_services->SetActiveSlide(slide.get());
    } else {
        slide = findSlide(m_services, slideListPool, m_ids[0]);
        if (!slide) return;
        // A slide that was not removed at the front goes behind the active one. With 3 visible
        // slides and active index 1, it is inserted at 2; with the front flag set and active index
        // 0, it is inserted at 0.
        if (!m_removedAtFront) m_services->SetActiveSlideIndex(activeIndex(m_services) + 1);
        const int at = std::clamp(activeIndex(m_services), 0, visibleCount(m_services));
        m_services->SetActiveSlideIndex(at);
        m_services->InsertVisibleSlide(slide.get(), at);
        m_services->SetActiveSlide(slide.get());
        refreshThumbnails(m_services);
    }
    // A question that is already shown is left alone, so it is not added to the shown list a
    // second time. A hidden one is missing there but is still found in the whole list.
    if (findItem(m_services, slide.get(), itemListShown, m_ids.back())) return;
    ComPtr<IKpPrimitiveItem> question = findItem(m_services, slide.get(), itemListWhole, m_ids.back());
    if (!question) return;
    // With 3 shown items, positions 0 to 3 are kept, 3 being the place behind the last; 4 turns
    // into -1.
    QList<IKpPrimitiveItem*> shown;
    m_services->GetItems(slide.get(), itemListShown, &shown);
    // The former place, or the end when the shown list no longer reaches it.
    const LONG at = m_questionPosition >= 0 && m_questionPosition <= LONG(shown.size()) ? m_questionPosition : -1;
    showWithChildren(m_services, slide.get(), question.get(), at);
}

HRESULT CKpCommandInsertQuestion2NewSlide::ToXmlElement(const kp::xml::Document& document,
                                                        const kp::xml::Element& element, SaveFileOption option) {
    const HRESULT hr = IKpCommandImpl::ToXmlElement(document, element, option);
    if (FAILED(hr) || !(option & saveNetworkInformation)) return hr;
    using namespace KpHelperXml;
    // These names and defaults must match those in FromXmlElement, including the spelling
    // "AttchFileCount", or stored records lose the value when read.
    SetAttrStringNotEmpty(element, "SlideType", m_slideType);
    SetAttrColor(element, QStringLiteral("SlideBackColor"), m_slideBackColor, 0xFFFFFFFFu);
    SetAttrStringNotEmpty(element, "UniqueFileName", m_uniqueFileName);
    SetAttrInt(element, "AttchFileCount", m_attachFileCount, 0);
    SetAttrStringNotEmpty(element, "BstrFileName", m_bstrFileName);
    return S_OK;
}

HRESULT CKpCommandInsertQuestion2NewSlide::FromXmlElement(const kp::xml::Document& document,
                                                          const kp::xml::Element& element, LoadFileOption option) {
    const HRESULT hr = IKpCommandImpl::FromXmlElement(document, element, option);
    if (FAILED(hr) || !(option & loadNetworkInformation)) return hr;
    using namespace KpHelperXml;
    GetAttrString(element, "SlideType", m_slideType, QString());
    GetAttrColor(element, QStringLiteral("SlideBackColor"), m_slideBackColor, 0xFFFFFFFFu);
    GetAttrString(element, "UniqueFileName", m_uniqueFileName, QString());
    GetAttrInt(element, "AttchFileCount", m_attachFileCount, 0);
    GetAttrString(element, "BstrFileName", m_bstrFileName, QString());
    return S_OK;
}

void CKpCommandInsertQuestion2NewSlide::CopyOwnTo(CKpCommandInsertQuestion2NewSlide& copy) const {
    copy.m_slideType = m_slideType;
    copy.m_slideBackColor = m_slideBackColor;
    copy.m_bstrFileName = m_bstrFileName;
    copy.m_uniqueFileName = m_uniqueFileName;
    copy.m_attachFileCount = m_attachFileCount;
    copy.m_removedAtFront = m_removedAtFront;
    copy.m_questionPosition = m_questionPosition;
    // The copy refers to the same question item; the item itself is not duplicated.
    copy.m_question = m_question;
}

HRESULT CKpCommandInsertQuestion2NewSlide::GetAttachFileCount(int32_t* count) {
    return backFileAttachCount(m_presentation, m_attachFileCount, m_bstrFileName, count);
}

HRESULT CKpCommandInsertQuestion2NewSlide::GetAttachFile(int32_t, QString* path) {
    if (!path) return E_POINTER;
    *path = m_bstrFileName;
    return S_OK;
}

HRESULT CKpCommandInsertQuestion2NewSlide::SetAttachFilePath(int32_t index, const QString& folder,
                                                             const QString& fileName) {
    // The two parts are joined without a separator, so the folder has to end with one. Indexes
    // other than 0 are accepted and ignored.
    if (index == 0) m_uniqueFileName = folder + fileName;
    return S_OK;
}
