/*
 * Finds question items by walking the lesson's slides and hands changes on to the command buffer
 * or the lesson's item range. The slides are read anew on each call, so an ordinal holds only
 * until slides or questions change. GetQuestionFromSlide settles which question stands for a
 * slide, findQuestion builds ordinals on top of it, and onRange turns an ordinal into a delete,
 * cut or copy. A new question takes two steps: AppendQuestion makes the item, then one of the
 * AddQuestion2 calls submits the command that places it.
 */
#include "canvas/lesson/KpQuestionManager.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlides.h"
#include "canvas/lesson/KpQuestion.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcQuestions, "kp.lesson.questions")

using kp::ComPtr;

namespace {
// Null both without a lesson and when the lesson gives no slide list, so callers need a single
// check. A non-null result also proves that m_presentation is set, which later code in the callers
// relies on.
ComPtr<IKpSlides> slidesOf(CKpPresentation* presentation) {
    ComPtr<IKpSlides> slides;
    if (presentation) static_cast<IKpPresentation*>(presentation)->get_Slides(slides.put());
    return slides;
}

// An item whose type cannot be read counts as no question.
bool isQuestion(IKpPrimitiveItem* item) {
    QString type;
    return item && SUCCEEDED(item->get_Type(&type)) && type == QLatin1String(CKpQuestion::kTypeName);
}

// The items that the slide's item list counts.
template <class F>
void eachItem(IKpSlide* slide, F&& f) {
    // The count is read once before the loop, so f must not add or remove items of the slide. Each
    // item is held only while f runs; a callback that wants to keep it has to take its own
    // reference.
    ComPtr<IKpPrimitiveItems> items;
    if (!slide || FAILED(slide->get_PrimitiveItems(items.put())) || !items) return;
    ULONG count = 0;
    items->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        ComPtr<IKpPrimitiveItem> item;
        if (SUCCEEDED(items->Item(KpVariant::fromI4(int32_t(i)), item.put())) && item) f(item.get());
    }
}
} // namespace

void CKpQuestionManager::fireActivate(IKpSlide* slide) {
    if (m_presentation && slide)
        m_presentation->Fire(kp::presentation_events::ActivateSlide,
                             {KpVariant::fromBool(VARIANT_TRUE), KpVariant(static_cast<IUnknown*>(slide))});
}

// Counts items, not slides: two questions on one slide add two. A slide that cannot be fetched is
// skipped and the rest are still counted.
HRESULT CKpQuestionManager::GetQuestionCount(int32_t* count) {
    if (!count) return E_POINTER;
    *count = 0;
    ComPtr<IKpSlides> slides = slidesOf(m_presentation);
    if (!slides) return E_FAIL;
    LONG n = 0;
    slides->get_SlideCount(&n);
    for (LONG j = 0; j < n; ++j) {
        ComPtr<IKpSlide> slide;
        if (FAILED(slides->get_Slide(j, slide.put())) || !slide) continue;
        eachItem(slide.get(), [&](IKpPrimitiveItem* item) {
            if (isQuestion(item)) ++*count;
        });
    }
    return S_OK;
}

// The index is the zero-based slide position, not a question ordinal. A slide without a question
// gives S_OK with a null pointer, so callers have to test the pointer as well as the result.
HRESULT CKpQuestionManager::GetQuestionFromSlide(int32_t index, IKpQuestion** question) {
    if (!question) return E_POINTER;
    *question = nullptr;
    ComPtr<IKpSlides> slides = slidesOf(m_presentation);
    if (!slides) return E_FAIL;
    LONG n = 0;
    slides->get_SlideCount(&n);
    // If reading the count fails, n stays 0 and every index is refused here.
    if (index < 0 || index >= n) return E_INVALIDARG;
    ComPtr<IKpSlide> slide;
    if (FAILED(slides->get_Slide(index, slide.put())) || !slide) return E_FAIL;
    ComPtr<IKpQuestion> last;
    eachItem(slide.get(), [&](IKpPrimitiveItem* item) {
        if (!isQuestion(item)) return;
        if (ComPtr<IKpQuestion> q = kp::query<IKpQuestion>(item)) last = q;  // the last one wins
    });
    *question = last.detach();
    return S_OK;
}

HRESULT CKpQuestionManager::AddQuestion2CurrentSlide(IKpQuestion* question) {
    ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(question);
    if (!item) return E_FAIL;
    ComPtr<IKpSlides> slides = slidesOf(m_presentation);
    ComPtr<IKpSlide> active;
    // Checked before the command is recorded: without an active slide there
    // is nothing to place the question on.
    if (!slides || FAILED(slides->get_ActiveSlide(active.put())) || !active) return E_FAIL;
    const HRESULT hr = CKpCommandsBuffer::SubmitCommand(
        m_presentation, QStringLiteral("InsertQuestion_CurrentSlide"),
        KpCommandArguments{.objects = {item.get()}, .values = {1}});
    if (FAILED(hr)) qCWarning(lcQuestions) << "the question was not placed:" << Qt::hex << hr;
    fireActivate(active.get());
    return S_OK;
}

HRESULT CKpQuestionManager::AddQuestion2NewSlide(IKpQuestion* question) {
    ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(question);
    if (!item) return E_FAIL;
    ComPtr<IKpSlides> slides = slidesOf(m_presentation);
    if (!slides) return E_FAIL;
    // Without an active slide this is -1, so the new slide goes to position 0; with slide 2 active
    // it goes to position 3. The index is taken before the command runs, because the same position
    // is used afterwards to fetch the slide for the event.
    const LONG active = m_presentation->slides() ? m_presentation->slides()->activeIndex() : -1;
    const HRESULT hr = CKpCommandsBuffer::SubmitCommand(
        m_presentation, QStringLiteral("InsertQuestion_NewSlide"),
        KpCommandArguments{.objects = {item.get()}, .values = {int(active + 1), 1}});
    if (FAILED(hr)) qCWarning(lcQuestions) << "the question's slide was not made:" << Qt::hex << hr;
    ComPtr<IKpSlide> slide;
    if (SUCCEEDED(slides->get_Slide(active + 1, slide.put())) && slide) fireActivate(slide.get());
    return S_OK;
}

// Ordinals start at 1 and advance once for each slide that yields a question. With questions on
// slides 0 and 2, ordinal 2 skips slide 1 and returns the one on slide 2; ordinal 0 or a negative
// one matches nothing. The caller receives a reference to the question and, if it passed a slide
// pointer, to the slide.
HRESULT CKpQuestionManager::findQuestion(int32_t ordinal, IKpQuestion** question, IKpSlide** slide) {
    ComPtr<IKpSlides> slides = slidesOf(m_presentation);
    if (!slides) return E_FAIL;
    LONG n = 0;
    slides->get_SlideCount(&n);
    int32_t counted = 0;
    for (LONG j = 0; j < n; ++j) {
        ComPtr<IKpQuestion> q;
        // The pointer test is what passes over slides without a question, since those report
        // success too.
        if (FAILED(GetQuestionFromSlide(j, q.put())) || !q) continue;
        if (++counted != ordinal) continue;
        if (slide) slides->get_Slide(j, slide);
        *question = q.detach();
        return S_OK;
    }
    return S_FALSE;
}

// Shared path of delete, cut and copy. An ordinal that matches nothing is not an error: S_FALSE
// from the search becomes S_OK and no range is built.
HRESULT CKpQuestionManager::onRange(int32_t ordinal, RangeAction action) {
    ComPtr<IKpQuestion> question;
    ComPtr<IKpSlide> slide;
    const HRESULT found = findQuestion(ordinal, question.put(), slide.put());
    if (found != S_OK) return FAILED(found) ? found : S_OK;
    ComPtr<IKpPrimitiveItemRange> range;
    // m_presentation needs no check here, because the search cannot return S_OK without a lesson.
    if (FAILED(m_presentation->GetCommandItemRange(range.put())) || !range) return E_FAIL;
    if (ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(question.get())) {
        // A question's children are slide items of their own, so they join the range one by one
        // ahead of the question. With the question alone in the range, its text boxes and
        // attachments would not be part of the selection acted on.
        if (ComPtr<IKpCommonParent> parent = kp::query<IKpCommonParent>(item.get())) {
            int32_t count = 0;
            parent->GetChildCount(&count);
            for (int32_t i = 0; i < count; ++i) {
                ComPtr<IKpPrimitiveItem> child;
                if (SUCCEEDED(parent->GetChild(i, child.put())) && child)
                    range->AddPrimitiveItem(VARIANT_TRUE, child.get());
            }
        }
        range->AddPrimitiveItem(VARIANT_TRUE, item.get());
    }
    QString text;
    switch (action) {
    case RangeAction::Delete: range->Delete(); break;
    case RangeAction::Cut: range->Cut(&text); break;
    // Copying leaves the slide as it was, so this case returns before the activation event that
    // delete and cut send.
    case RangeAction::Copy: range->Copy(&text); return S_OK;
    }
    fireActivate(slide.get());
    return S_OK;
}

HRESULT CKpQuestionManager::DeleteQuestion(int32_t ordinal) { return onRange(ordinal, RangeAction::Delete); }
HRESULT CKpQuestionManager::CutQuestion(int32_t ordinal) { return onRange(ordinal, RangeAction::Cut); }
HRESULT CKpQuestionManager::CopyQuestion(int32_t ordinal) { return onRange(ordinal, RangeAction::Copy); }

// Changes nothing itself: it hands out the question found on the slide, with a reference the
// caller must release, and the caller edits through that interface.
HRESULT CKpQuestionManager::ModifyQuestion(int32_t ordinal, IKpQuestion** question) {
    if (!question) return E_POINTER;
    *question = nullptr;  // no match writes null
    ComPtr<IKpQuestion> found;
    const HRESULT hr = findQuestion(ordinal, found.put(), nullptr);
    if (FAILED(hr)) return hr;
    *question = found.detach();
    return S_OK;
}

// Only creates the item through the lesson; no slide is touched here. The caller owns the returned
// reference and passes the question to AddQuestion2CurrentSlide or AddQuestion2NewSlide to place
// it.
HRESULT CKpQuestionManager::AppendQuestion(IKpQuestion** question) {
    if (!question) return E_POINTER;
    *question = nullptr;
    if (!m_presentation) return E_FAIL;
    ComPtr<IKpPrimitiveItem> item;
    if (FAILED(m_presentation->CreateItemByName(QString::fromLatin1(CKpQuestion::kTypeName), item.put())) || !item)
        return E_OUTOFMEMORY;
    ComPtr<IKpQuestion> q = kp::query<IKpQuestion>(item.get());
    if (!q) return E_FAIL;
    *question = q.detach();
    return S_OK;
}
