// The maths pen (module 17): a pen switched to it with a maths command as
// branch draws that command's figure, one item per pen stroke, put on the
// active slide and selected for the pen. The module registered in a
// presentation's module list is also the item builder of every maths kind
// (by type name, older names included), and opens the editing dialogs of
// the formula and the geometric segment.
#pragma once

#include "interfaces/IKpModuleImpl.h"
#include "interfaces/IKpPrimitiveItem.h"

#include <memory>
#include <optional>

namespace kp::numerion {

inline constexpr CLSID kModuleMathematicsClsid = kp::guid("A2DDE83B-0E63-4865-BA6A-73F15F86F1A6");
// The maths pen's cursor resource (32 x 32, hot spot at the centre).
inline constexpr intptr_t kMathCursor = 401;
inline constexpr ULONG kSelectionModuleId = 6;

// The two editing dialogs the maths pen opens modally over the item's canvas
// window: the formula editor (dialog 18034) and the geometric segment
// settings (dialog 18018). Each answers Ok or Cancel; on Ok the dialog has
// given the item its edited content. Without a dialog set every edit ends
// as Cancel.
class IMathEditDialogs {
public:
    enum Result { Cancel = 0, Ok = 1 };
    virtual ~IMathEditDialogs() = default;
    virtual Result EditFormula(IKpPrimitiveItem* item, intptr_t canvasWindow) = 0;
    virtual Result EditGeoSegment(IKpPrimitiveItem* item, intptr_t canvasWindow) = 0;
};
// The dialogs in use; null puts back the ones that answer Cancel.
void SetMathEditDialogs(std::shared_ptr<IMathEditDialogs> dialogs);
IMathEditDialogs& MathEditDialogs();

// Runs the dialog of a formula or geometric segment item over the canvas
// window. On Ok the edit becomes one undoable step of the presentation
// ("Item_Content_Change", holding the item's stored form before and after)
// that network peers receive; without a presentation nothing is recorded.
// Cancel for any other item.
IMathEditDialogs::Result EditMathItemContent(IKpPresentation* presentation, IKpPrimitiveItem* item,
                                             intptr_t canvasWindow);
// While a dialog of EditMathItemContent is open: the whole active slide of
// its presentation is drawn again (its cached picture too), so that a dialog
// writing through to its item shows each change. Nothing otherwise.
void RepaintEditedSlide();

class CKpModuleMathematics : public CKpModuleBase<CKpModuleMathematics> {
public:
    CKpModuleMathematics();
    ~CKpModuleMathematics() override;

    HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant& parameter) override;
    // The pen leaves the maths pen: an item still being drawn is dropped.
    HRESULT Clearup() override;
    HRESULT Clone(IKpModule** copy) override;
    HRESULT EditPrimitiveItem(IKpPrimitiveItem* item) override;

    // The item builder: any maths item by type name (E_FAIL otherwise).
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);

    // The item being drawn, or null.
    IKpPrimitiveItem* currentItem() const { return m_current.get(); }

private:
    void dropCurrent();

    kp::ComPtr<IKpPrimitiveItem> m_current;
};

} // namespace kp::numerion
