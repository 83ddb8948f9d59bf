/*
 * Turns a finished pen stroke into a command when the recognizer sees a gesture in it, and
 * otherwise keeps it as ink. PerformLButtonUp takes the stroke off the drawing list, has it
 * recognized, and then deletes or selects the items its region picks, changes the slide, or clears
 * the pen's selection. The delete and select helpers report whether they achieved anything; if
 * not, the stroke is added to the active slide like ordinary writing.
 */
#include "ink/strokes/KpInkLog.h"
#include "ink/strokes/KpInkModules.h"

#include "interfaces/IKpModules.h"
#include "interfaces/IKpPickOperation.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"

HRESULT CKpModuleGesture::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    if (typeName != QLatin1String("KpSmoothStroke")) return E_FAIL;
    kp::ComPtr<CKpSmoothStroke> stroke = CKpSmoothStroke::create();
    if (!stroke) return E_OUTOFMEMORY;
    // The folder is set while the concrete type is still at hand; detach then passes the reference
    // on to the caller, who has to release it. On the failure paths above, *item is not written.
    stroke->m_textureFolder = kp::ink::DataFolder(m_presentation);
    *item = static_cast<IKpPrimitiveItem*>(stroke.detach());
    return S_OK;
}

// Keeps the order of the list. A null list leaves count at 0 and gives an empty result, and an
// item that cannot be fetched or has no pick interface is passed over.
std::vector<kp::ComPtr<IKpPrimitiveItem>> CKpModuleGesture::pick(IKpPrimitiveItems* items,
                                                                 const QPainterPath& region) const {
    std::vector<kp::ComPtr<IKpPrimitiveItem>> picked;
    ULONG count = 0;
    if (items) items->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (FAILED(items->Item(KpVariant(int32_t(i)), item.put())) || !item) continue;
        kp::ComPtr<IKpPickOperation> op = kp::query<IKpPickOperation>(item.get());
        if (!op) continue;
        // Starts as a miss, because the result code of PickByRegion is not looked at.
        VARIANT_BOOL hit = VARIANT_FALSE;
        op->PickByRegion(&region, &hit);
        if (hit == VARIANT_TRUE) picked.push_back(item);
    }
    return picked;
}

bool CKpModuleGesture::deletePicked(IKpPrimitiveItems* items, const QPainterPath& region) {
    // The hits are collected before anything is deleted, so the walk by index in pick never runs
    // over a changing list. m_presentation is used unchecked here: PerformLButtonUp calls this
    // only with a slide it obtained from that presentation.
    const std::vector<kp::ComPtr<IKpPrimitiveItem>> picked = pick(items, region);
    if (picked.empty()) return false;
    kp::ComPtr<IKpPrimitiveItemRange> range;
    if (FAILED(m_presentation->GetCommandItemRange(range.put())) || !range) return false;
    for (const kp::ComPtr<IKpPrimitiveItem>& item : picked) range->AddPrimitiveItem(VARIANT_TRUE, item.get());
    const HRESULT hr = range->Delete();
    if (FAILED(hr)) {
        qCInfo(kp::ink::inkLog) << "scribble delete failed:" << Qt::hex << uint32_t(hr);
        return false;
    }
    return true;
}

// Moves the picked items into the selection of pen penId. An item already held by some pen's
// selection is chosen only if that selection accepts the VARIANT_FALSE call, so one that is
// refused stays where it is.
bool CKpModuleGesture::selectPicked(int32_t penId, IKpPrimitiveItems* items, const QPainterPath& region) {
    kp::ComPtr<IKpModules> list = kp::ink::ModuleList(m_presentation);
    if (!list) return false;
    int32_t pens = 0;
    list->GetDevicePenCount(&pens);
    std::vector<kp::ComPtr<IKpPrimitiveItem>> chosen;
    for (const kp::ComPtr<IKpPrimitiveItem>& item : pick(items, region)) {
        bool free = true;
        // The loop covers penId's own selection as well, and stops at the first selection that
        // holds the item.
        for (int32_t i = 0; i < pens; ++i) {
            kp::ComPtr<IKpSelection> selection;
            if (FAILED(list->get_Selection(i, selection.put())) || !selection) continue;
            VARIANT_BOOL held = VARIANT_FALSE;
            selection->IsItemInSelection(item.get(), &held);
            if (held != VARIANT_TRUE) continue;
            free = SUCCEEDED(selection->AddPrimitiveItem(VARIANT_FALSE, item.get(), 1));
            break;
        }
        if (free) chosen.push_back(item);
    }
    if (chosen.empty()) return false;
    kp::ComPtr<IKpSelection> own;
    if (FAILED(list->get_Selection(penId, own.put())) || !own) return false;
    // Cleared only once there is something to put in, so a gesture that picks nothing leaves the
    // old selection alone.
    own->ClearItems();
    for (const kp::ComPtr<IKpPrimitiveItem>& item : chosen) own->AddPrimitiveItem(VARIANT_TRUE, item.get(), 1);
    return true;
}

void CKpModuleGesture::clearSelection(int32_t penId) {
    kp::ComPtr<IKpModules> list = kp::ink::ModuleList(m_presentation);
    kp::ComPtr<IKpSelection> own;
    if (list && SUCCEEDED(list->get_Selection(penId, own.put())) && own) own->ClearItems();
}

HRESULT CKpModuleGesture::PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) {
    kp::ComPtr<CKpSmoothStroke> stroke = TakeFinishedStroke(x, y, time, pressure);
    if (!stroke) return E_FAIL;
    IKpPresentation* presentation = m_presentation;
    // A borrowed pointer: the stroke reference above keeps the object alive until the method
    // returns.
    IKpPrimitiveItem* ink = item(stroke.get());
    // Done before recognition so that the gesture paths which return early do not leave the stroke
    // on the drawing list.
    kp::ink::RemoveDrawItem(presentation, ink);
    m_recognizer.Recognize(stroke->m_points);
    const int32_t gesture = m_recognizer.Gesture;

    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    if (gesture != KpGestureRecognizer::None && presentation && SUCCEEDED(presentation->get_Slides(slides.put())) &&
        slides)
        slides->get_ActiveSlide(slide.put());
    // No gesture, no slides or no active slide all skip the switch and end in
    // AddItemToActiveSlide.
    if (slide) {
        kp::ComPtr<IKpPrimitiveItems> items;
        slide->get_PrimitiveItems(items.put());
        switch (gesture) {
        case KpGestureRecognizer::Scribble:
            // Success consumes the stroke; otherwise the break leads to the code that keeps it as
            // ink.
            if (deletePicked(items.get(), stroke->GetPathRegion())) return S_OK;
            break;
        case KpGestureRecognizer::Select:
            if (selectPicked(penId, items.get(), stroke->GetPathRegion())) return S_OK;
            break;
        case KpGestureRecognizer::NextSlide:
        case KpGestureRecognizer::PreviousSlide: {
            // The stroke is not kept, so the rectangle it covered is repainted before the slide
            // changes.
            float bx = 0, by = 0, bw = 0, bh = 0;
            if (SUCCEEDED(ink->GetBoundingBox(&bx, &by, &bw, &bh)))
                presentation->RepaintRect(bx, by, bw, bh, VARIANT_TRUE);
            int32_t shown = 0;
            slides->get_ShowSlideID(&shown);
            kp::ComPtr<IKpSlide> next;
            // With 4 as the shown ID this asks for 5 or 3. The result is not examined: the stroke
            // counts as a gesture either way.
            slides->SlideChangeShow(shown + (gesture == KpGestureRecognizer::NextSlide ? 1 : -1), next.put());
            return S_OK;
        }
        case KpGestureRecognizer::Tap:
            clearSelection(penId);
            return S_OK;
        default: break;
        }
    }
    kp::ink::AddItemToActiveSlide(presentation, ink);
    return S_OK;
}
