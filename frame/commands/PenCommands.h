// Pens, erasers and drawing tools: each command switches the tool module
// of every pen of a presentation's module list and repaints the pen-state
// overlay (the erasers and the preset return do not repaint).
#pragma once

#include "frame/commands/CommandFrame.h"

namespace kp::frame {

// Switches every pen (-1) of the presentation to the module, branch and
// parameter; false without a presentation or module list.
bool SwitchAllPens(IKpPresentation* presentation, uint32_t module, uint32_t branch,
                   const QString& parameter = QString());

// The frame command of a tool module and branch; 0 for none.
int32_t GetToolCommandId(uint32_t module, uint32_t branch);

void SelectBrushPen(CommandFrame& frame);
void SelectTexturePen(CommandFrame& frame);
void SelectCombinePen(CommandFrame& frame);
void SelectFreehandGeometry(CommandFrame& frame);
void SelectAidFreehandGeometry(CommandFrame& frame);
void SelectGestureTool(CommandFrame& frame);
void OnStrokePresetProperty(CommandFrame& frame);
// 38729 .. 38928.
void OnGeometryShapeTool(CommandFrame& frame, int32_t id);
// 36925 .. 36945.
void OnItemDelete(CommandFrame& frame, int32_t id);

// The pen-kind blocks 36947 .. 37126: true when the id belongs to them
// (also for the ids that change nothing).
bool OnPenCommand(CommandFrame& frame, int32_t id);

} // namespace kp::frame
