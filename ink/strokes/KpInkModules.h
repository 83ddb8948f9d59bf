// The input modules the strokes server hands out by name. Each knows its
// module id and makes the stroke items of its own type names.
#pragma once

#include "ink/strokes/KpModuleImpl.h"
#include "ink/strokes/KpPenModules.h"

#define KP_INK_MODULE(Name, Id)                                                  \
    class Name : public CKpInkModuleBase<Name> {                                 \
    public:                                                                      \
        Name() { m_moduleId = Id; }                                              \
        HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);      \
    };

KP_INK_MODULE(CKpModuleMathReco, 26)
KP_INK_MODULE(CKpModuleChemistryReco, 27)

#undef KP_INK_MODULE

#include "ink/recognition/KpGestureRecognizer.h"

#include <vector>

// The gesture pen: each stroke is drawn like a smooth pen's and classified at
// pen-up. A tap clears the pen's selection, a scribble deletes the items it
// covers (one undo step), a loop selects the items it picks (taking them out
// of other pens' selections), a long arrow right or left shows the next or
// the previous slide. A stroke that is no gesture, or a gesture that finds
// nothing to act on, stays on the slide as ink.
class CKpModuleGesture : public kp::ink::CKpStrokePenModule<CKpModuleGesture, CKpSmoothStroke> {
public:
    CKpModuleGesture() { m_moduleId = 24; }
    kp::ComPtr<CKpSmoothStroke> MakeStroke(float) { return CKpSmoothStroke::create(); }
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) override;

    // The gesture of the last pen-up.
    int32_t lastGesture() const { return m_recognizer.Gesture; }

private:
    // The slide items whose pick answers true for the region.
    std::vector<kp::ComPtr<IKpPrimitiveItem>> pick(IKpPrimitiveItems* items, const QPainterPath& region) const;
    bool deletePicked(IKpPrimitiveItems* items, const QPainterPath& region);
    bool selectPicked(int32_t penId, IKpPrimitiveItems* items, const QPainterPath& region);
    void clearSelection(int32_t penId);

    KpGestureRecognizer m_recognizer;
};

// The shape pen: strokes drawn with it are handed to the shape recogniser,
// and strokes that became a recognised shape are kept in a recorded command
// so that a lesson shows them being drawn.
class CKpModuleSketchRecognition : public CKpInkModuleBase<CKpModuleSketchRecognition> {
public:
    CKpModuleSketchRecognition() { m_moduleId = 15; }
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);

    // Records that `strokes` (in drawing order) became one recognised shape:
    // the presentation makes the command "Item_Recognize", which takes the
    // strokes over, starts when the first stroke was begun, names the active
    // slide and goes into the history without being performed. E_FAIL
    // without presentation, active slide or command; E_INVALIDARG for no
    // stroke. The caller drops its strokes only when this succeeds.
    HRESULT RecordRecognition(const std::vector<kp::ComPtr<IKpPrimitiveItem>>& strokes,
                              IKpCommand** recorded = nullptr);
};

// The eraser module erases whole items or cuts holes into ink.
#include "ink/strokes/KpModuleDelete.h"
