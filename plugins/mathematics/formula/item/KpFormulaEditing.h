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

// Runs the dialog; true for OK. The default shows it modally.
using FormulaDialogRunner = std::function<bool(kp::formula::CFormulaDlg&)>;

// Edits a formula item in the formula editor over `parent`: Ok when the
// dialog ended with OK and the item took the edited formula; Cancel for
// Cancel and for anything that is not a formula item.
IMathEditDialogs::Result EditFormulaItem(IKpPrimitiveItem* item, QWidget* parent,
                                         const FormulaDialogRunner& run = {});

class CFormulaEditDialogs final : public IMathEditDialogs {
public:
    explicit CFormulaEditDialogs(FormulaDialogRunner run = {}) : m_run(std::move(run)) {}
    Result EditFormula(IKpPrimitiveItem* item, intptr_t canvasWindow) override;
    Result EditGeoSegment(IKpPrimitiveItem*, intptr_t) override { return Cancel; }

private:
    FormulaDialogRunner m_run;
};

// Makes the formula editor the maths pen's formula dialog (the plug-in's
// entry does so once).
void InstallFormulaEditDialogs();

} // namespace kp::numerion
