/*
 * Runs the settings dialogs of formula and segment items and carries the result back to the item.
 * Both functions first prove that the item really is of the expected class, then hold a reference
 * while the dialog runs. The formula is edited as a copy and applied on OK, whereas the segment is
 * changed live and put back on anything else. CFormulaEditDialogs offers both through the
 * interface that InstallFormulaEditDialogs registers.
 */
#include "plugins/mathematics/formula/item/KpFormulaEditing.h"

#include "plugins/mathematics/formula/editor/FormulaDlg.h"
#include "plugins/mathematics/formula/item/KpMathToolExpressions.h"
#include "plugins/mathematics/formula/item/LineAPane.h"
#include "plugins/mathematics/plane/KpMath2DGeoSegment.h"
#include "interfaces/IKpCreatingPainter.h"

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
    // GetCOMObj gives an untyped pointer, so this cast is only a claim until the comparison below
    // confirms it.
    auto* formula = static_cast<CKpMathToolExpressions*>(object);
    // An item of this type name made by another class is not edited.
    if (static_cast<IKpPrimitiveItem*>(formula) != kp::query<IKpPrimitiveItem>(item).get())
        return IMathEditDialogs::Cancel;
    // The item is held while the dialog runs, so that a delete meanwhile
    // cannot take it away under the edit.
    kp::ComPtr<IKpPrimitiveItem> hold(item);
    kp::formula::CFormulaDlg dialog(parent);
    // The dialog works on its own tree, so Cancel needs no undoing.
    dialog.tree.CopyFrom(formula->tree());
    const bool ok = run ? run(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok) return IMathEditDialogs::Cancel;
    formula->ApplyEditedFormula(dialog.tree);
    return IMathEditDialogs::Ok;
}

IMathEditDialogs::Result EditGeoSegmentItem(IKpPrimitiveItem* item, QWidget* parent, const SegmentDialogRunner& run) {
    if (!item) return IMathEditDialogs::Cancel;
    QString type;
    if (FAILED(item->get_Type(&type)) || type != QStringView(CKpMath2DGeoSegment::kTypeName))
        return IMathEditDialogs::Cancel;
    void* object = nullptr;
    item->GetCOMObj(&object);
    if (!object) return IMathEditDialogs::Cancel;
    auto* segment = static_cast<CKpMath2DGeoSegment*>(object);
    if (static_cast<IKpPrimitiveItem*>(segment) != kp::query<IKpPrimitiveItem>(item).get())
        return IMathEditDialogs::Cancel;
    kp::ComPtr<IKpPrimitiveItem> hold(item);
    // Each change repaints the whole slide area the canvas host knows.
    auto repaint = [hold] {
        // The lambda has its own reference to the item, so it stays usable for as long as the
        // dialog keeps it.
        hold->Refresh();
        kp::ComPtr<IKpCreatingPainter> painter;
        LONG window = 0;
        hold->get_CanvasWnd(&window);
        if (SUCCEEDED(hold->get_DefaultCreatingPainter(painter.put())) && painter)
            painter->UpdateScreen(window, 0.0f, 0.0f, 12800.0f, 10240.0f);
        RepaintEditedSlide();
    };
    CLineAPane dialog(parent);
    dialog.Bind(segment, repaint);
    const bool ok = run ? run(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok) dialog.reject();  // whatever ended it, anything but OK puts the values back
    // Sent after a possible reject, so that listeners read the final values.
    segment->FireItemChanged();
    return ok ? IMathEditDialogs::Ok : IMathEditDialogs::Cancel;
}

// The parent is the application's active window; the canvas window passed in is not used.
IMathEditDialogs::Result CFormulaEditDialogs::EditGeoSegment(IKpPrimitiveItem* item, intptr_t) {
    return EditGeoSegmentItem(item, QApplication::activeWindow(), m_segment);
}

IMathEditDialogs::Result CFormulaEditDialogs::EditFormula(IKpPrimitiveItem* item, intptr_t) {
    return EditFormulaItem(item, QApplication::activeWindow(), m_run);
}

void InstallFormulaEditDialogs() {
    // A local static is initialised once, even with concurrent callers, so later calls do not
    // replace the registered dialogs.
    static const bool installed = [] {
        SetMathEditDialogs(std::make_shared<CFormulaEditDialogs>());
        return true;
    }();
    (void)installed;
}

} // namespace kp::numerion
