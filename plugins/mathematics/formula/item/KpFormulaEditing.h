// The product's editing dialogs of the maths pen: the formula editor runs on
// a copy of the formula item's tree and gives the item the edited formula on
// OK. The geometric segment's settings are not offered here (Cancel).
#pragma once

#include "plugins/mathematics/shell/KpModuleMathematics.h"

#include <functional>

class QWidget;

namespace kp::formula {
class CFormulaDlg;
}
namespace kp::numerion {
class CLineAPane;
}

namespace kp::numerion {

// Runs the dialog; true for OK. The default shows it modally.
using FormulaDialogRunner = std::function<bool(kp::formula::CFormulaDlg&)>;

// Edits a formula item in the formula editor over `parent`: Ok when the
// dialog ended with OK and the item took the edited formula; Cancel for
// Cancel and for anything that is not a formula item.
IMathEditDialogs::Result EditFormulaItem(IKpPrimitiveItem* item, QWidget* parent,
                                         const FormulaDialogRunner& run = {});

// Runs the segment settings dialog; true for OK. The default shows it modally.
using SegmentDialogRunner = std::function<bool(CLineAPane&)>;

// Edits a geometric segment in its settings dialog over `parent`: every
// control writes through to the segment and repaints it; Ok for OK, Cancel
// (the segment's values put back) for Cancel and for any other item. The
// segment tells it changed afterwards in both cases.
IMathEditDialogs::Result EditGeoSegmentItem(IKpPrimitiveItem* item, QWidget* parent,
                                            const SegmentDialogRunner& run = {});

class CFormulaEditDialogs final : public IMathEditDialogs {
public:
    explicit CFormulaEditDialogs(FormulaDialogRunner run = {}, SegmentDialogRunner segment = {})
        : m_run(std::move(run)), m_segment(std::move(segment)) {}
    Result EditFormula(IKpPrimitiveItem* item, intptr_t canvasWindow) override;
    Result EditGeoSegment(IKpPrimitiveItem* item, intptr_t canvasWindow) override;

private:
    FormulaDialogRunner m_run;
    SegmentDialogRunner m_segment;
};

// Makes the formula editor the maths pen's formula dialog (the plug-in's
// entry does so once).
void InstallFormulaEditDialogs();

} // namespace kp::numerion
