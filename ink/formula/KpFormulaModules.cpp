/*
 * Turns pen events into handwritten formulas on the active slide. A pen-down has three outcomes: a
 * stroke for the held formula if that one is in edit state, the pick-up of an unselected formula
 * under the pen, or a new formula whose rectangle the drag sets. m_stroke and m_taken record which
 * one it was, and pen-up reads them to decide what is added, removed and repainted. Edit state
 * itself lives in the formula and is asked for anew at each pen-down, so a formula that has left
 * it takes no further strokes unless it is picked up again.
 */
#include "ink/formula/KpFormulaModules.h"

#include "helpers/modules/KpPenModuleRoutines.h"
#include "ink/strokes/KpSmoothStroke.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"

#include <cmath>

namespace kp::ink {

// The caller receives the reference that detach gives up. When item is not null, each failure
// leaves a null pointer in it.
template <class T, class Item>
HRESULT CKpFormulaRecoModule<T, Item>::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (typeName != QStringView(Item::kTypeName)) return E_FAIL;
    kp::ComPtr<Item> made = Item::create();
    if (!made) return E_OUTOFMEMORY;
    *item = static_cast<IKpPrimitiveItem*>(made.detach());
    return S_OK;
}

// Walks the slide's items by ascending index and returns the first one that passes all the tests.
// An item that cannot be fetched or hit-tested is skipped and does not end the search. state
// starts as StateStatic, so an item that reports no state does not pass as unselected.
template <class T, class Item>
kp::ComPtr<Item> CKpFormulaRecoModule<T, Item>::formulaAt(float x, float y) const {
    kp::ComPtr<IKpSlide> slide = kp::modules::ActiveSlide(this->m_presentation);
    kp::ComPtr<IKpPrimitiveItems> items;
    if (!slide || FAILED(slide->get_PrimitiveItems(items.put())) || !items) return {};
    ULONG count = 0;
    items->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (FAILED(items->Item(KpVariant(int32_t(i)), item.put())) || !item) continue;
        StateType state = StateStatic;
        QString type;
        item->get_StateType(&state);
        item->get_Type(&type);
        if (state != StateUnselect || type != QStringView(Item::kTypeName)) continue;
        kp::ComPtr<IKpPickOperation> pick = kp::query<IKpPickOperation>(item.get());
        VARIANT_BOOL hit = VARIANT_FALSE;
        if (!pick || FAILED(pick->HitTest(x, y, &hit)) || !hit) continue;
        void* object = nullptr;
        item->GetCOMObj(&object);
        auto* formula = static_cast<Item*>(object);
        // An item of this type name made by another class is not written into.
        if (!formula || static_cast<IKpPrimitiveItem*>(formula) != item.get()) continue;
        return kp::ComPtr<Item>(formula);
    }
    return {};
}

// The slide's picture is drawn again where the formula is, so that its
// strokes and its reading stay when the pen is put away.
template <class T, class Item>
void CKpFormulaRecoModule<T, Item>::redrawOnSlide() {
    if (!m_formula) return;
    kp::ComPtr<IKpSlide> slide = kp::modules::ActiveSlide(this->m_presentation);
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(this->m_presentation);
    QRectF box;
    m_formula->GetBoundRect(&box);
    // The empty test comes before the box grows, since after adjust even an empty box would
    // measure 24 by 24. A formula of 160 by 80 at (100, 50) is redrawn from (88, 38) as 184 by
    // 104.
    if (!slide || !services || box.isEmpty()) return;
    box.adjust(-12, -12, 12, 12);
    services->InvalidateSlideRect(slide.get(), float(box.x()), float(box.y()), float(box.width()), float(box.height()),
                                  VARIANT_TRUE);
}

template <class T, class Item>
void CKpFormulaRecoModule<T, Item>::writingCursor(int32_t penId) {
    this->m_cursor = kFormulaWriteCursor;
    if (kp::ComPtr<IKpModules> list = kp::modules::ModuleList(this->m_presentation))
        list->SetPenCursor(penId, this->m_cursor);
}

template <class T, class Item>
HRESULT CKpFormulaRecoModule<T, Item>::PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) {
    // Refused before anything changes, so the held formula and the flags outlast a bad point.
    if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
    IKpPrimitiveItem* formulaItem = m_formula ? static_cast<IKpPrimitiveItem*>(m_formula.get()) : nullptr;
    StateType state = StateStatic;
    if (formulaItem) formulaItem->get_StateType(&state);
    if (formulaItem && state == StateEdit) {
        // A stroke written into the formula.
        kp::ComPtr<CKpSmoothStroke> stroke = CKpSmoothStroke::create();
        if (!stroke) return E_OUTOFMEMORY;
        kp::ComPtr<IKpPrimitiveItem> item(static_cast<IKpPrimitiveItem*>(stroke.get()));
        kp::modules::InitCreatingItem(this->m_presentation, static_cast<IKpModule*>(this), item.get());
        kp::modules::AddDrawItem(this->m_presentation, item.get());
        // The formula is given the stroke before CreateStart, so that the pen-down point already
        // finds it as the one being written. From here on the module sends the pen's points to the
        // formula and not to the stroke.
        m_formula->AddRecoStroke(kp::query<IKpStroke>(item.get()).get());
        m_formula->CreateStart(x, y, time, pressure, 1);
        // A set m_stroke tells pen-up that a stroke was written, not a rectangle drawn or a
        // formula picked up.
        m_stroke = item;
        return S_OK;
    }
    m_taken = false;
    if (kp::ComPtr<Item> found = formulaAt(x, y)) {
        m_formula = found;
        // A formula found on the slide already has its rectangle, so this pen movement must not
        // draw one. It enters edit state only at pen-up; the stroke that picks it up is not kept
        // as ink by the module.
        m_formula->SetAreaDrawing(false);
        m_stroke.reset();
        m_taken = true;
        return S_OK;
    }
    // The earlier formula is let go first. If create then fails, m_formula stays null, and the
    // drag and pen-up that follow do nothing.
    forget();
    if (kp::ComPtr<IKpModules> list = kp::modules::ModuleList(this->m_presentation)) {
        kp::ComPtr<IKpSelection> selection;
        if (SUCCEEDED(list->get_Selection(penId, selection.put())) && selection) selection->ClearItems();
    }
    m_formula = Item::create();
    if (!m_formula) return E_OUTOFMEMORY;
    IKpPrimitiveItem* made = static_cast<IKpPrimitiveItem*>(m_formula.get());
    kp::modules::InitCreatingItem(this->m_presentation, static_cast<IKpModule*>(this), made);
    m_formula->CreateStart(x, y, time, pressure, 1);
    kp::modules::AddDrawItem(this->m_presentation, made);
    return S_OK;
}

template <class T, class Item>
HRESULT CKpFormulaRecoModule<T, Item>::PerformDrag(int32_t, float x, float y, ULONG time, float pressure) {
    // A point that is not finite is dropped without an error, and the drag goes on with the next
    // one.
    if (m_formula && std::isfinite(x) && std::isfinite(y)) m_formula->CreateDrag(x, y, time, pressure, 1);
    return S_OK;
}

template <class T, class Item>
HRESULT CKpFormulaRecoModule<T, Item>::PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) {
    if (!m_formula) return S_OK;  // no pen-down before, or no formula could be made
    m_formula->CreateEnd(x, y, time, pressure, 1);
    // The end of a stroke stops here: the formula is already on its slide and in edit state, so
    // only the stroke leaves the draw items.
    if (m_stroke) {
        kp::modules::RemoveDrawItem(this->m_presentation, m_stroke.get());
        m_stroke.reset();  // the formula keeps it
        redrawOnSlide();
        return S_OK;
    }
    IKpPrimitiveItem* formula = static_cast<IKpPrimitiveItem*>(m_formula.get());
    // Only a formula made by this pen-down is added. One that was picked up is on the slide
    // already and would otherwise be added a second time.
    if (!m_taken) {
        kp::modules::AddItemToActiveSlide(this->m_presentation, formula);
        kp::modules::RemoveDrawItem(this->m_presentation, formula);
    }
    kp::modules::SelectCreatedItem(this->m_presentation, penId, formula);
    // This state makes the next PerformLButtonDown write a stroke into the formula instead of
    // looking for another or making a new one.
    formula->put_StateType(StateEdit);
    writingCursor(penId);
    redrawOnSlide();
    return S_OK;
}

template <class T, class Item>
HRESULT CKpFormulaRecoModule<T, Item>::PerformItemPaint(QPainter* painter, float x, float y, float width, float height) {
    if (m_formula) static_cast<IKpPrimitiveItem*>(m_formula.get())->PerformItemPaint(painter, x, y, width, height);
    return S_OK;
}

template <class T, class Item>
HRESULT CKpFormulaRecoModule<T, Item>::EditPrimitiveItem(IKpPrimitiveItem* item) {
    // Checked before the item is looked at, so even a null item gives E_FAIL during editing.
    // Afterwards a null item, or one of another type, gives S_OK and leaves the module as it was.
    if (m_formula) {
        StateType state = StateStatic;
        static_cast<IKpPrimitiveItem*>(m_formula.get())->get_StateType(&state);
        if (state == StateEdit) return E_FAIL;
    }
    if (!item) return S_OK;
    QString type;
    if (FAILED(item->get_Type(&type)) || type != QStringView(Item::kTypeName)) return S_OK;
    void* object = nullptr;
    item->GetCOMObj(&object);
    auto* formula = static_cast<Item*>(object);
    if (!formula || static_cast<IKpPrimitiveItem*>(formula) != kp::query<IKpPrimitiveItem>(item).get()) return S_OK;
    m_formula = kp::ComPtr<Item>(formula);
    m_formula->SetAreaDrawing(false);
    m_stroke.reset();
    // Marks the formula as not made here, so that a pen-up does not add it to the slide.
    m_taken = true;
    item->put_StateType(StateEdit);
    writingCursor(-1);
    return S_OK;
}

template <class T, class Item>
HRESULT CKpFormulaRecoModule<T, Item>::Revert(int32_t, float x, float y, ULONG time, float pressure, const KpVariant&) {
    if (m_formula) {
        IKpPrimitiveItem* formula = static_cast<IKpPrimitiveItem*>(m_formula.get());
        // formula is a plain pointer borrowed from m_formula, so the reset has to follow its last
        // use. The stroke is ended separately below, through the module's own reference, which
        // does not depend on the formula.
        m_formula->CreateEnd(x, y, time, pressure, 1);
        kp::modules::RemoveDrawItem(this->m_presentation, formula);
        formula->Refresh();
        m_formula.reset();
        m_taken = false;
    }
    if (m_stroke) {
        if (kp::ComPtr<IKpCreator> c = kp::query<IKpCreator>(m_stroke.get())) c->CreateEnd(x, y, time, pressure, 1);
        kp::modules::RemoveDrawItem(this->m_presentation, m_stroke.get());
        m_stroke->Refresh();
        m_stroke.reset();
    }
    return S_OK;
}

// The member functions are defined in this .cpp, so other sources can link only to the
// instantiations named here. A further kind of formula needs its own line.
template class CKpFormulaRecoModule<CKpModuleMathReco, CKpFormulaMath>;
template class CKpFormulaRecoModule<CKpModuleChemistryReco, CKpFormulaChem>;

} // namespace kp::ink
