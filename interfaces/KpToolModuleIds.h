// The ids of the pens' tool modules (IKpModule::get_ModuleID) that the frame,
// the canvas and the board devices name; the eraser's two branches beside
// them. Other servers and plug-ins register further ids with AddModule.
#pragma once

#include <cstdint>

namespace kp::modules {

enum ToolModuleId : uint32_t {
    kModuleSmoothPen = 1,
    kModuleBrushPen = 2,
    kModuleLaserPen = 3,
    kModuleCombinedPen = 4,
    kModuleHighlighter = 5,
    kModuleSelection = 6,
    kModuleEraser = 7,
    kModulePaste = 8,
    kModuleText = 9,
    kModulePicture = 10,
    kModuleMedia = 11,
    kModuleShapes = 12,
    kModuleSketchRecognition = 15,
    kModulePanZoom = 16,
    kModuleMathsPen = 17,
    kModuleMathsRecognition = 26,
    kModuleDocumentCamera = 29,
};

// Branches of the eraser.
inline constexpr uint32_t kEraserItemBranch = 244;
inline constexpr uint32_t kEraserPixelBranch = 245;

} // namespace kp::modules
