// The two pens that write handwritten formulas: module 26 makes and fills
// mathematical formulas ("KpFormulaMath"), module 27 chemical ones
// ("KpFormulaChem"). The first stroke on an empty place drags the rectangle
// of a new formula, which goes onto the slide selected for the pen and in
// edit state; every following stroke is written into it as a smooth stroke
// until it leaves edit state. A pen-down on an unselected formula of the
// pen's kind takes it up for more writing. The module never asks the engine:
// the formula makes its picture when it is next painted.
#pragma once

#include "ink/formula/KpFormulaItems.h"
#include "ink/strokes/KpModuleImpl.h"

namespace kp::ink {

// Cursors: drawing a formula's rectangle, writing into a formula.
inline constexpr intptr_t kFormulaAreaCursor = 203;
inline constexpr intptr_t kFormulaWriteCursor = 201;

template <class T, class Item>
class CKpFormulaRecoModule : public CKpInkModuleBase<T> {
public:
    CKpFormulaRecoModule() { this->m_cursor = kFormulaAreaCursor; }

    // A new formula of the module's type name (compared exactly); E_FAIL for any other.
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);

    HRESULT Clearup() override {
        forget();
        return S_OK;
    }
    HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    // E_FAIL while the formula being written is in edit state; otherwise the
    // item becomes the formula being written, in edit state.
    HRESULT EditPrimitiveItem(IKpPrimitiveItem* item) override;
    HRESULT Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant& parameter) override;

    Item* currentFormula() const { return m_formula.get(); }
    IKpPrimitiveItem* currentStroke() const { return m_stroke.get(); }
    bool taken() const { return m_taken; }

private:
    void forget() {
        m_formula.reset();
        m_stroke.reset();
        m_taken = false;
    }
    // The formula of this kind under the point among the active slide's
    // unselected items, or null.
    kp::ComPtr<Item> formulaAt(float x, float y) const;
    void writingCursor(int32_t penId);
    void redrawOnSlide();

    // Held with a reference whether the module made the formula or took it
    // up: an undo or a delete meanwhile must not free it under the module.
    kp::ComPtr<Item> m_formula;
    kp::ComPtr<IKpPrimitiveItem> m_stroke;
    bool m_taken = false;
};

class CKpModuleMathReco : public CKpFormulaRecoModule<CKpModuleMathReco, CKpFormulaMath> {
public:
    CKpModuleMathReco() { m_moduleId = 26; }
};

class CKpModuleChemistryReco : public CKpFormulaRecoModule<CKpModuleChemistryReco, CKpFormulaChem> {
public:
    CKpModuleChemistryReco() { m_moduleId = 27; }
};

} // namespace kp::ink

using kp::ink::CKpModuleChemistryReco;
using kp::ink::CKpModuleMathReco;
