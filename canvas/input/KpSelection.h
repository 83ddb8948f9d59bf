// CKpSelection: the items one pen has picked on the current slide. It marks
// them selected, works out the frame and its handles, and turns a pen drag on
// the items into a move of the items that is recorded as one undoable step.
#pragma once

#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSelection.h"
#include "canvas/input/KpTranslateWnd.h"
#include "platform/com/KpObject.h"

#include <QPointF>
#include <QRectF>
#include <QVariant>
#include <array>
#include <vector>

class CKpPresentation;
class QPainter;

class CKpSelection : public kp::ComObject<CKpSelection, IKpSelection> {
public:
    // Gesture modes of the pick test.
    enum Mode : int32_t { Idle = 0, ScaleMode = 1, RotateMode = 2, MoveMode = 3, MenuMode = 4, CentreMode = 5 };
    struct Step {
        float a = 0;
        float b = 0;
        uint32_t tick = 0;
    };

    void SetPresentation(CKpPresentation* presentation) { m_presentation = presentation; }

    HRESULT get_ShowRotateCenter(VARIANT_BOOL* show) override;
    HRESULT put_ShowRotateCenter(VARIANT_BOOL show) override;
    HRESULT AddPrimitiveItem(VARIANT_BOOL add, IKpPrimitiveItem* item, LONG activeEvent) override;
    HRESULT GetItemRange(IKpPrimitiveItemRange** range) override;
    HRESULT ClearItems() override;
    HRESULT IsItemInSelection(IKpPrimitiveItem* item, VARIANT_BOOL* selected) override;
    HRESULT AddPrimitiveItemRange(VARIANT_BOOL add, IKpPrimitiveItemRange* range) override;
    HRESULT Count(LONG* count) override;
    HRESULT GetItem(LONG index, IKpPrimitiveItem** item) override;
    HRESULT GetRotateCenterEffectedByTransform(VARIANT_BOOL* effected, TransformType type) override;
    HRESULT PutRotateCenterEffectedByTransform(VARIANT_BOOL effected, TransformType type) override;
    HRESULT Revert(float x, float y) override;

    // Gestures driven by the module list's routing.
    void PressItem(float x, float y);
    // Tests the handles and items at (x, y); the gesture mode it starts.
    int32_t PenDown(float x, float y);
    void PenMove(float x, float y);
    void PenUp(float x, float y);
    int32_t mode() const { return m_mode; }
    // The pen that runs this selection's operation, -1 when none.
    int32_t ownerPen() const { return m_ownerPen; }
    void setOwnerPen(int32_t pen) { m_ownerPen = pen; }

    // Union of the items' bounding boxes (empty when nothing is selected).
    QRectF frame() const;
    // Corners of the frame: scale (right-bottom), rotate (right-top), move
    // (left-top), operations menu (left-bottom); none when nothing is selected.
    std::vector<QPointF> handlePoints() const;
    int32_t PickTest(float x, float y) const;
    // Draws the four handles (scale, rotate, move, operations menu) and,
    // when shown, the rotate centre; nothing when empty or outside clip.
    void PaintFrame(QPainter* painter, const QRectF& clip) const;
    const std::vector<Step>& transformHistory() const { return m_history; }
    float angle() const { return m_angle; }
    QPointF scale() const { return {m_scaleX, m_scaleY}; }
    QPointF rotateCentre() const { return m_rotateCentre; }
    QPointF totalOffset() const { return m_last - m_press; }

    // With the translate window in use, a move shows a translucent picture
    // of the items that follows the pen; canvasOrigin is the canvas's
    // top-left corner on the screen.
    void SetTranslateWindowUsed(bool used, QPoint canvasOrigin = {});
    CKpTranslateWnd* translateWindow() const { return m_translateWnd.get(); }

private:
    int find(IKpPrimitiveItem* item) const;
    // The frame is rebuilt from the items: handles at its corners, the
    // rotate centre in its middle, angle 0 and scales 1.
    void rebuildFrame();
    void submitGesture(const QString& name, const QVariantList& values);
    // The steps of the gesture as the transform commands keep them.
    QVariant track() const;
    void beginMove(float x, float y);
    void endDragImage();

    std::vector<kp::ComPtr<IKpPrimitiveItem>> m_items;
    std::vector<Step> m_history;
    CKpPresentation* m_presentation = nullptr;
    VARIANT_BOOL m_showRotateCenter = 0;
    int32_t m_rotateMask = 15;
    int32_t m_mode = Idle;
    int32_t m_ownerPen = -1;
    std::vector<QPointF> m_handles;
    QPointF m_rotateCentre;
    float m_angle = 0;
    float m_scaleX = 1;
    float m_scaleY = 1;
    QPointF m_press;
    QPointF m_last;
    uint64_t m_pressTime = 0;
    kp::ComPtr<CKpTranslateWnd> m_translateWnd;
    bool m_useTranslateWnd = false;
    bool m_dragImage = false;
    QPoint m_canvasOrigin;
    QRect m_dragRect;

public:
    static constexpr float kHandleSize = 24.0f;
};
