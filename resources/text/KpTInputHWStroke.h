// CKpTInputHWStroke: the canvas item that shows one handwritten stroke while
// a pupil writes into a text box by hand. The recognition module makes one
// at every pen-down, gives it an input stroke (TevInputStroke) and feeds the
// stroke with pen points; the stroke's repaints reach the canvas through the
// item's default creating painter. Made by class id only, never stored with
// its ink: a clone or a stored copy has no input stroke.
#pragma once

#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/KpComItemControl.h"
#include "resources/text/KpHwInputStroke.h"

#include <memory>

// {65E91CE3-054B-445C-A2CA-F1C1CA9B9B87}
constexpr CLSID CLSID_KpTInputHWStroke = kp::guid("65E91CE3-054B-445C-A2CA-F1C1CA9B9B87");

// The item's dual interface: the shared item properties only.
struct IKpTInputHWStroke : IKpItemProperties {};
KP_DECLARE_IID(IKpTInputHWStroke, "9E85E4D1-E848-4E89-9A03-A2C3B92D33B5")

// The item's event interface, without members; events go out through the
// framework's item-event connection point.
constexpr IID DIID__IKpTInputHWStrokeEvents = kp::guid("12233004-0D03-4548-B2D8-1D9B03BFAB2A");

class CKpTInputHWStroke
    : public CKpComItemControl<CKpTInputHWStroke, IKpTInputHWStroke, IKpRenderPropertyImpl<CKpTInputHWStroke, false>> {
public:
    CKpTInputHWStroke() { m_typeName = QStringLiteral("KpTInputHWStroke"); }
    ~CKpTInputHWStroke() override;

    // Replaces the input stroke with a new one of that owner (may be null).
    void CreateInputStroke(ITevInputStrokeOwner* owner);
    // The input stroke; std::logic_error when there is none.
    TevInputStroke* GetInputStroke();
    bool HasInputStroke() const { return bool(m_inputStroke); }

    // The input stroke's bounds; std::logic_error without one.
    QRectF GetItemRect();

    // The two ways the stroke's repaints reach the canvas, through the
    // default creating painter; nothing without one.
    virtual void PaintScreenRect(float x, float y, float width, float height);
    virtual void PaintLocal();

    // CKpComItemBase: the item rectangle; empty without an input stroke.
    HRESULT GetBoundRect(QRectF* result) override;
    // E_FAIL when invisible or without an input stroke; the whole outline
    // is drawn whatever the rectangle, the painter's clip decides.
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    // Picked inside the item rectangle on the stroke's outline drawn with its pen.
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override;
    // Copies made from the stored form: the shared attributes, no input stroke.
    HRESULT Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType type, float xRef, float yRef, IKpPrimitiveItem** copy) override;

private:
    std::unique_ptr<TevInputStroke> m_inputStroke;
};
