/*
 * Swaps the question on the active slide and makes the swap reversible. Executing works on live
 * objects and records NetIDs in m_ids; undo and redo use only those IDs to find the slide and
 * items again. Both rely on a hidden item leaving the shown list but staying in the whole list,
 * where it can be found and shown again. The attachment methods are called while a copy of the
 * command is prepared for publishing.
 */
#include "canvas/commands/KpInsertQuestion2CurrentSlide.h"

#include "canvas/commands/KpCommandItemsShow.h"
#include "canvas/commands/KpCommandSlideCreate.h"
#include "interfaces/IKpCommonParent.h"

using kp::ComPtr;
using namespace kp::commands;

namespace kp::commands {
void placeQuestion(IKpPresentation* presentation, IKpDocumentServices* services, IKpSlide* slide,
                   IKpPrimitiveItem* question, int32_t invalidate) {
    LONG canvas = 0;
    presentation->get_CanvasWnd(&canvas);
    question->put_CanvasWnd(canvas);
    ComPtr<IKpCreatingPainter> painter;
    // Without a default painter the question keeps the one it has, and placing goes on.
    if (SUCCEEDED(presentation->GetDefaultCreatingPainter(painter.put())) && painter)
        question->put_DefaultCreatingPainter(painter.get());
    stampNewItem(services, question);
    services->InsertItemAt(slide, question, -1, itemListWhole);
    services->InsertItemAt(slide, question, -1, itemListShown);
    services->DrawItemAndNotifySlide(slide, question, invalidate ? VARIANT_TRUE : VARIANT_FALSE);
    if (ComPtr<IKpCommonParent> parent = kp::query<IKpCommonParent>(question)) parent->AttachChildrenToSlide(slide);
}
} // namespace kp::commands

// A refused call leaves the earlier question and flag in place.
HRESULT CKpInsertQuestion2CurrentSlide::SetParameters(IKpPrimitiveItem* question, int32_t invalidate) {
    if (!question) return E_INVALIDARG;
    m_question = ComPtr<IKpPrimitiveItem>(question);
    m_invalidate = invalidate;
    return S_OK;
}

void CKpInsertQuestion2CurrentSlide::DoExecute() {
    ComPtr<IKpSlide> slide = activeSlide(m_presentation);
    // Leaving here keeps m_ids as it was, so a first run that fails records nothing and undo and
    // redo then change nothing.
    if (!slide || !m_services || !m_question) return;
    m_ids = {netIdOf(slide.get())};
    QList<IKpPrimitiveItem*> shown;
    m_services->GetItems(slide.get(), itemListShown, &shown);
    for (LONG i = 0; i < LONG(shown.size()); ++i) {
        QString type;
        shown[i]->get_Type(&type);
        if (type != QLatin1String("KpQuestion")) continue;
        // Holds a reference of its own, so the item outlives its removal from the shown list.
        ComPtr<IKpPrimitiveItem> replaced(shown[i]);
        m_ids << netIdOf(replaced.get());
        hideWithChildren(m_services, slide.get(), replaced.get(), i);
        break;  // later questions stay
    }
    placeQuestion(m_presentation, m_services, slide.get(), m_question.get(), m_invalidate);
    // Read only after placeQuestion, which stamps the question with a new NetID; an ID taken
    // earlier would not find it again.
    m_ids << netIdOf(m_question.get());
}

// IDs {7, 12, 30} give added 30 and replaced 12; {7, 30} give added 30 and replaced 0.
bool CKpInsertQuestion2CurrentSlide::questions(uint64_t* added, uint64_t* replaced) const {
    if (m_ids.size() != 2 && m_ids.size() != 3) return false;
    *added = m_ids.back();
    *replaced = m_ids.size() == 3 ? m_ids[1] : 0;
    return true;
}

void CKpInsertQuestion2CurrentSlide::DoUndo() {
    if (!m_services) return;
    m_services->ClearEveryPenSelection();
    uint64_t added = 0, replaced = 0;
    if (!questions(&added, &replaced)) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0]);
    LONG index = -1;
    ComPtr<IKpPrimitiveItem> question = findItem(m_services, slide.get(), itemListShown, added, &index);
    // When the new question is no longer shown, the replaced one is not brought back either.
    if (!question) return;
    hideWithChildren(m_services, slide.get(), question.get(), index);
    // The shown list is checked first so that a question already back is not shown twice.
    if (replaced && !findItem(m_services, slide.get(), itemListShown, replaced))
        if (ComPtr<IKpPrimitiveItem> back = findItem(m_services, slide.get(), itemListWhole, replaced))
            showWithChildren(m_services, slide.get(), back.get(), -1);
    notifySlideThumbnail(m_services);
}

void CKpInsertQuestion2CurrentSlide::DoRedo() {
    if (!m_services) return;
    m_services->ClearEveryPenSelection();
    uint64_t added = 0, replaced = 0;
    if (!questions(&added, &replaced)) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0]);
    if (!slide) return;
    if (!findItem(m_services, slide.get(), itemListShown, added)) {
        LONG at = -1;
        if (ComPtr<IKpPrimitiveItem> question = findItem(m_services, slide.get(), itemListWhole, added, &at)) {
            // Its place in the whole list, where the shown list reaches that far.
            QList<IKpPrimitiveItem*> shown;
            m_services->GetItems(slide.get(), itemListShown, &shown);
            // With 3 items shown, a whole-list place of 3 is used as it is, while 5 becomes -1.
            showWithChildren(m_services, slide.get(), question.get(), at <= LONG(shown.size()) ? at : -1);
        }
    }
    // Looked up only now, because showing the new question may have shifted the old one's index.
    LONG index = -1;
    if (replaced)
        if (ComPtr<IKpPrimitiveItem> old = findItem(m_services, slide.get(), itemListShown, replaced, &index))
            hideWithChildren(m_services, slide.get(), old.get(), index);
    notifySlideThumbnail(m_services);
}

HRESULT CKpInsertQuestion2CurrentSlide::GetAttachFileCount(int32_t* count) {
    return backFileAttachCount(m_presentation, m_attachFileCount, m_attachFile, count);
}

// The index is ignored: each one yields the same path.
HRESULT CKpInsertQuestion2CurrentSlide::GetAttachFile(int32_t, QString* path) {
    if (!path) return E_POINTER;
    *path = m_attachFile;
    return S_OK;
}

HRESULT CKpInsertQuestion2CurrentSlide::SetAttachFilePath(int32_t index, const QString& folder,
                                                          const QString& fileName) {
    // Joined without a separator, so the folder must end with its own; other indexes are accepted
    // and ignored.
    if (index == 0) m_uniqueFileName = folder + fileName;
    return S_OK;
}
