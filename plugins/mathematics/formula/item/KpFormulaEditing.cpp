#include "plugins/mathematics/formula/item/KpFormulaEditing.h"

#include "plugins/mathematics/formula/editor/FormulaDlg.h"
#include "plugins/mathematics/formula/item/KpMathToolExpressions.h"

#include <QApplication>
#include <QWidget>

namespace kp::numerion {

IMathEditDialogs::Result EditFormulaItem(IKpPrimitiveItem* item, QWidget* parent, const FormulaDialogRunner& run) {
    if (!item) return IMathEditDialogs::Cancel;
    QString type;
    if (FAILED(item->get_Type(&type)) || type != QStringView(CKpMathToolExpressions::kTypeName))
        return IMathEditDialogs::Cancel;
    void* object = nullptr;
    item->GetCOMObj(&object);
    if (!object) return IMathEditDialogs::Cancel;
    auto* formula = static_cast<CKpMathToolExpressions*>(object);
    // An item of this type name made by another class is not edited.
    if (static_cast<IKpPrimitiveItem*>(formula) != kp::query<IKpPrimitiveItem>(item).get())
        return IMathEditDialogs::Cancel;
    // The item is held while the dialog runs, so that a delete meanwhile
    // cannot take it away under the edit.
    kp::ComPtr<IKpPrimitiveItem> hold(item);
    kp::formula::CFormulaDlg dialog(parent);
    dialog.tree.CopyFrom(formula->tree());
    const bool ok = run ? run(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok) return IMathEditDialogs::Cancel;
    formula->ApplyEditedFormula(dialog.tree);
    return IMathEditDialogs::Ok;
}

IMathEditDialogs::Result CFormulaEditDialogs::EditFormula(IKpPrimitiveItem* item, intptr_t) {
    return EditFormulaItem(item, QApplication::activeWindow(), m_run);
}

void InstallFormulaEditDialogs() {
    static const bool installed = [] {
        SetMathEditDialogs(std::make_shared<CFormulaEditDialogs>());
        return true;
    }();
    (void)installed;
}

} // namespace kp::numerion
