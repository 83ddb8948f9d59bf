// Enumerations of the shared interface definition: every item server, the
// canvas server and the ink and command code use these values.
#pragma once

#include <cstdint>

// Bit sets passed to every writer of the document.
enum SaveFileOption : int32_t {
    saveBaseInformation = 1,
    savePasteInformation = 2,
    saveAttachInformation = 4,
    saveNetworkInformation = 8,
    saveDPBInformation = 16,
    saveAutoSaveProcess = 32,
    saveDefaultInformation = 1024,
};

// Bit sets passed to every reader of the document.
enum LoadFileOption : int32_t {
    loadBaseInformation = 1,
    loadPasteInformation = 2,
    loadAttachInformation = 4,
    loadNetworkInformation = 8,
    loadDPBInformation = 16,
    loadOldDpbInformation = 32,
    loadUnicodeVersion = 64,
    loadMultiSubjectVersion = 128,
    loadPrepareShowClassVersion = 256,
};

constexpr SaveFileOption operator|(SaveFileOption a, SaveFileOption b) {
    return SaveFileOption(int32_t(a) | int32_t(b));
}
constexpr LoadFileOption operator|(LoadFileOption a, LoadFileOption b) {
    return LoadFileOption(int32_t(a) | int32_t(b));
}

enum StateType : int32_t {
    StateStatic = 0,
    StateUnselect = 1,
    StateSelect = 2,
    StateEdit = 3,
};

enum ItemFlagType : int32_t {
    ItemFlagNormal = 0,
    ItemFlagUniformScale = 1,
};

// Kinds of transformation a module announces with BeginTransform (bits).
enum TransformType : int32_t {
    scaleTransform = 1,
    translateTransform = 2,
    rotateTransform = 4,
    flipTransform = 8,
};

enum DirectionType : int32_t {
    Left = 0,
    Right = 1,
    Top = 2,
    Bottom = 3,
};

enum ZOrderType : int32_t {
    ZOrderBringForward = 0,
    ZOrderBringToFront = 1,
    ZOrderSendBackward = 2,
    ZOrderSendToBack = 3,
};

// Keys of the presentation's data options.
enum DataOptionsType : int32_t {
    dataOptionsDeterPickWidth = 1,
    dataOptionsDeterPickHeight = 2,
    dataOptionsPickRegion = 3,
    dataOptionsPickPoint = 4,
    dataOptionsInnerXInflate = 5,
    dataOptionsInnerYInflate = 6,
    dataOptionsHandlerWidth = 7,
    dataOptionsHandlerHeight = 8,
    dataOptionsDisFilter = 9,
    dataOptionsLinearRate = 10,
    dataOptionsEllipseAxisRate = 11,
    dataOptionsEllipseFitError = 12,
    dataOptionsEllipseMaxTransverseAngle = 13,
    dataOptionsArcMaxTransverseAngle = 14,
    dataOptionsSpecialAngleThreshold = 15,
    dataOptionsClosureThreshold = 16,
    dataOptionsFitError = 17,
    dataOptionsSplitDis = 18,
    dataOptionsMaxVelocity = 19,
    dataOptionsRefPressure = 20,
    dataOptionsPressureChange = 21,
    dataOptionsSplitFitAngle = 22,
    dataOptionsPixelWidthRatio = 23,
    dataOptionsFlurescentWidthRatio = 24,
    dataOptionsFlurescentInitTrans = 25,
};
