/*
 * Turns pen, eraser and shape commands into tool-module switches on a presentation's module list.
 * OnPenCommand, OnGeometryShapeTool and OnItemDelete sort the command ids, and the tool choices
 * among them end in a switch that covers every pen at once. Pen selections refresh the pen state
 * only after a switch that found a module list. Two of the erasers also read the frame's
 * aid-target flag, which works as a one-shot request: it sends one erase choice to the aid board
 * and is then lowered.
 */
#include "frame/commands/PenCommands.h"

#include "frame/commands/CommandAccess.h"

#include "interfaces/KpToolModuleIds.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlides.h"

namespace kp::frame {

// True means the module list was found and asked to switch; the outcome of the switch itself is
// not examined.
bool SwitchAllPens(IKpPresentation* presentation, uint32_t module, uint32_t branch, const QString& parameter) {
    auto modules = modulesOf(presentation);
    if (!modules) return false;
    modules->ProcessSwitchModule(module, branch, KpVariant(parameter), -1);
    return true;
}

// Not reversible, since six modules share 37008. Modules 9 and 16 also need the right branch: (9,
// 1) gives 37949, but (9, 2) and (16, 0) give 0.
int32_t GetToolCommandId(uint32_t module, uint32_t branch) {
    switch (module) {
    case 1: return 37028;
    case 2: case 8: case 10: case 11: case 12: case 13: return 37008;
    case 3: return 37048;
    case 4: return 37377;
    case 5: return 37068;
    case 6: return 37371;
    case 7: return 12006;
    case 9: return branch == 0 ? 37148 : branch == 1 ? 37949 : 0;
    case 14: return 37375;
    case 15: return 37109;
    case 16: return branch == 1 ? 36521 : branch == 2 ? 36523 : branch == 3 ? 36524 : 0;
    case 24: return 37110;
    case 25: return 37088;
    case 30: return 14799;
    default: return 0;
    }
}

namespace {

void switchCurrentAndRepaint(CommandFrame& frame, uint32_t module, uint32_t branch = 0) {
    if (SwitchAllPens(frame.currentPresentation(), module, branch)) frame.refreshPenState();
}

// Whole-item and pixel erasers go to the aid board once after its request.
void eraseOnTarget(CommandFrame& frame, uint32_t branch, const QString& parameter) {
    if (frame.aidTargetFlag()) {
        IKpPresentation* aid = frame.aidPresentation();
        if (!aid) return; // the request waits for the aid board
        SwitchAllPens(aid, 7, branch, parameter);
        // Lowered only once the aid board has been asked, so the next eraser command goes to the
        // current presentation again.
        frame.setAidTargetFlag(false);
        return;
    }
    SwitchAllPens(frame.currentPresentation(), 7, branch, parameter);
}

} // namespace

void SelectBrushPen(CommandFrame& frame) { switchCurrentAndRepaint(frame, 2); }
void SelectTexturePen(CommandFrame& frame) { switchCurrentAndRepaint(frame, 25); }
void SelectCombinePen(CommandFrame& frame) { switchCurrentAndRepaint(frame, 4); }
void SelectFreehandGeometry(CommandFrame& frame) { switchCurrentAndRepaint(frame, 15); }
void SelectGestureTool(CommandFrame& frame) { switchCurrentAndRepaint(frame, 24); }

// Without an aid board nothing happens; the current presentation is not used in its place.
void SelectAidFreehandGeometry(CommandFrame& frame) {
    if (IKpPresentation* aid = frame.aidPresentation()) {
        if (SwitchAllPens(aid, 15, 0)) frame.refreshPenState();
    }
}

void OnStrokePresetProperty(CommandFrame& frame) {
    IKpPresentation* current = frame.currentPresentation();
    if (!current) return;
    kp::ComPtr<IKpOfficeDocOperating> office;
    // Puts a non-zero mouse mode back to 0 before the return to the earlier command. If the
    // interface or the mode can't be had, only this step is skipped and the return still takes
    // place.
    if (SUCCEEDED(current->GetOfficeDocOperating(office.put())) && office) {
        LONG mode = 0;
        if (SUCCEEDED(office->GetMouseMode(&mode)) && mode != 0) office->PutMouseMode(0);
    }
    if (auto modules = modulesOf(current))
        modules->Switch2PreCommand(-1, PreStrokeCommand, KpVariant(QString()));
}

void OnGeometryShapeTool(CommandFrame& frame, int32_t id) {
    static const struct { int32_t id; uint32_t branch; } shapes[] = {
        {38731, 43}, {38732, 8},  {38733, 9},  {38734, 11}, {38735, 52}, {38736, 4},
        {38737, 5},  {38738, 6},  {38739, 10}, {38740, 15}, {38742, 13}, {38743, 14},
        {38744, 16}, {38745, 17}, {38746, 18}, {38747, 19},
    };
    IKpPresentation* current = frame.currentPresentation();
    if (id < 38729 || id > 38928) return;
    auto modules = modulesOf(current);
    if (!modules) return;
    // The ids in the table are unique, so at most one switch is made. An id in the range but not
    // in the table, such as 38741, switches nothing yet still refreshes the pen state.
    for (const auto& shape : shapes)
        if (shape.id == id) modules->ProcessSwitchModule(kp::modules::kModuleShapes, shape.branch, KpVariant(QString()), -1);
    frame.refreshPenState();
}

void OnItemDelete(CommandFrame& frame, int32_t id) {
    IKpPresentation* current = frame.currentPresentation();
    // This guard looks at the current presentation even when the erase is meant for the aid board;
    // without its module list the command ends here and a raised aid flag stays raised.
    if (!modulesOf(current)) return;
    switch (id) {
    case 36926: eraseOnTarget(frame, 244, QString()); break;
    case 36929: eraseOnTarget(frame, 245, QStringLiteral("Pixel")); break;
    case 36930: SwitchAllPens(current, 7, 245, QStringLiteral("Pixel_Rectangle")); break;
    case 36931:
        // This eraser ignores the aid-target flag. In dual-board mode the frame's target is
        // switched, and only while an aid board exists; otherwise the current presentation is.
        if (frame.dualBoard()) {
            if (frame.aidPresentation()) SwitchAllPens(frame.target(), 7, 245, QStringLiteral("Circle_Unchange"));
        } else {
            SwitchAllPens(current, 7, 245, QStringLiteral("Circle_Unchange"));
        }
        break;
    case 36927: {
        // Clearing the slide is ignored while a recording plays back; the other cases have no such
        // check.
        if (frame.recordingPlayback) break;
        if (auto active = activeSlideOf(current)) active->SlideClearUp();
        break;
    }
    default: break;
    }
}

bool OnPenCommand(CommandFrame& frame, int32_t id) {
    if (id >= 36947 && id <= 37006) return true; // normal, pencil and fountain pens: no tool of their own
    // Without a presentation the tool ids are still claimed: 37020 answers true although nothing
    // is switched.
    if (!frame.currentPresentation()) return id >= 37007 && id <= 37126;
    if (id >= 37007 && id <= 37026) SelectBrushPen(frame);
    else if (id >= 37027 && id <= 37046) switchCurrentAndRepaint(frame, 1);
    else if (id >= 37047 && id <= 37066) switchCurrentAndRepaint(frame, 3);
    else if (id >= 37067 && id <= 37086) switchCurrentAndRepaint(frame, 5);
    else if (id >= 37087 && id <= 37106) SelectTexturePen(frame);
    else if (id == 37108) SelectCombinePen(frame);
    else if (id == 37109) SelectFreehandGeometry(frame);
    else if (id == 37110) SelectGestureTool(frame);
    else if (id >= 37117 && id <= 37126) OnStrokePresetProperty(frame);
    else return false;
    // Says that the id was recognised here, not that a tool was really switched.
    return true;
}

} // namespace kp::frame
