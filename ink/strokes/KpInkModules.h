// The input modules the strokes server hands out by name. Each knows its
// module id and makes the stroke items of its own type names.
#pragma once

#include "ink/strokes/KpModuleImpl.h"
#include "ink/strokes/KpPenModules.h"

// The handwritten formula pens (modules 26 and 27).
#include "ink/formula/KpFormulaModules.h"

#include "ink/recognition/KpGestureRecognizer.h"
#include "ink/recognition/KpShapeFigure.h"
#include "ink/recognition/KpShapeRecognizer.h"

#include <QTimer>

#include <functional>
#include <memory>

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

// The shape pen: strokes drawn with it wait, collected, for a short delay
// after each pen-up (a stroke begun within it joins them); then they go to
// the shape recogniser. A recognised shape becomes a figure item of the
// active slide, and the strokes it replaced are kept in a recorded command
// so that a lesson shows them being drawn. When no shape is found or no
// figure can be made (no figure item kind, a failing builder) the strokes go
// onto the slide as ink. The delay runs on the user-interface thread.
class CKpModuleSketchRecognition
    : public kp::ComObject<CKpModuleSketchRecognition, IKpModuleImpl<CKpModuleSketchRecognition>,
                           kp::Via<IDispatch, IKpModule>, IKpItemBuilderImpl<CKpModuleSketchRecognition>,
                           IKpCommandBuilder> {
public:
    static constexpr bool aggregatable = true;
    // Makes the figure item for a recognised shape on the item list.
    using FigureBuilder = std::function<HRESULT(IKpPrimitiveItems* items, const KpShapeFigure& figure,
                                                IKpRenderProperty* render, IKpPrimitiveItem** item)>;

    CKpModuleSketchRecognition();
    ~CKpModuleSketchRecognition() override;
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);
    // "Item_Recognize" (exact case): the presentation's own record class,
    // made through its command creation. E_FAIL for any other name.
    HRESULT GetSupportCommand(const QString& name, IKpCommand** command) override;

    HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant& parameter) override;
    HRESULT Clearup() override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;

    // Records that `strokes` (in drawing order) became one recognised shape:
    // the presentation makes the command "Item_Recognize", which takes the
    // strokes over, starts when the first stroke was begun, names the active
    // slide and goes into the history without being performed. E_FAIL
    // without presentation, active slide or command; E_INVALIDARG for no
    // stroke. The caller drops its strokes only when this succeeds.
    HRESULT RecordRecognition(const std::vector<kp::ComPtr<IKpPrimitiveItem>>& strokes,
                              IKpCommand** recorded = nullptr);

    // What the delay runs: the collected strokes recognised now. Nothing
    // while the pen is down; the strokes stay collected without an active
    // slide.
    void RecognizePending();
    // The delay after pen-up in milliseconds (a tuning value; 2 by default).
    void SetRecognitionDelay(int milliseconds) { m_delayMs = milliseconds; }
    // The figure builder of the modules made from now on (null: the item
    // list's figure calls).
    static void SetFigureBuilder(FigureBuilder builder);

    bool recognitionPending() const;
    size_t collectedCount() const { return m_collected.size(); }
    const KpShapeRecognizer& recognizer() const { return m_shapes; }

private:
    void dropCurrent();
    void storeAsInk(const std::vector<kp::ComPtr<CKpSmoothStroke>>& strokes);

    kp::ComPtr<CKpSmoothStroke> m_current;
    std::vector<kp::ComPtr<CKpSmoothStroke>> m_collected;
    kp::ComPtr<IKpRenderProperty> m_render;
    std::unique_ptr<QTimer> m_timer;
    KpShapeRecognizer m_shapes;
    FigureBuilder m_builder;
    kp::ink::KpStrokeClock m_clock;
    int m_delayMs = 2;
    bool m_penDown = false;
    bool m_busy = false;
    bool m_makingCommand = false;
    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
};

// Makes the figure through the item list's figure call for its kind.
HRESULT AddShapeFigure(IKpPrimitiveItems* items, const KpShapeFigure& figure, IKpRenderProperty* render,
                       IKpPrimitiveItem** item);

// The eraser module erases whole items or cuts holes into ink.
#include "ink/strokes/KpModuleDelete.h"
