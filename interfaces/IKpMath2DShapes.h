// The geometry items' own interfaces that the item list's figure factories
// call through their vtables: the arrow shape, the arc and the
// interactive-whiteboard shapes. The other figures are set up by their
// named automation properties (IDispatch), which need no interface here.
#pragma once

#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpMathematicsBase.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpValueTypes.h"

#include <QString>

// The straight arrow ("KpShapeZhixianjiantou").
struct IKpShapeZhixianjiantou : IKpItemProperties {
    virtual HRESULT put_StartPoint(IKpPoint* point) = 0;
    virtual HRESULT put_EndPoint(IKpPoint* point) = 0;
    virtual HRESULT put_Color(IKpColor* color) = 0;
    virtual HRESULT put_Width(int32_t width) = 0;
    // 0: one head at the end point; 1: heads at both ends.
    virtual HRESULT put_TwoHeaded(int32_t twoHeaded) = 0;
};
KP_DECLARE_IID(IKpShapeZhixianjiantou, "7BB0ECD6-95E7-459D-B9AB-068A9D2872CD")

// The arc tool item ("KpMath2DNewArc"): a piece of the ellipse inside a
// rectangle, open, closed by its chord or closed through the centre into a
// sector. Angles in degrees, measured clockwise on screen from the positive
// x axis; the sweep is signed (-90 runs a quarter turn counter-clockwise).
struct IKpMath2DNewArc : IKpMathematicsBase {
    // 0 arc, 1 chord, 2 sector.
    virtual HRESULT get_KindType(int32_t* kind) = 0;
    virtual HRESULT put_KindType(int32_t kind) = 0;
    // Line style: 0 solid, 1 dash, 2 dot, 3 dash dot.
    virtual HRESULT get_linemode(int32_t* mode) = 0;
    virtual HRESULT put_linemode(int32_t mode) = 0;
    virtual HRESULT get_IsFill(VARIANT_BOOL* filled) = 0;
    virtual HRESULT put_IsFill(VARIANT_BOOL filled) = 0;
    virtual HRESULT get_FillColor(IKpColor** color) = 0;
    virtual HRESULT put_FillColor(IKpColor* color) = 0;
    // The values of ArcType: no arrow, a head at the end, heads at both ends.
    virtual HRESULT get_ArrowNum(int32_t* arrows) = 0;
    virtual HRESULT put_ArrowNum(int32_t arrows) = 0;
    virtual HRESULT get_lineColor(IKpColor** color) = 0;
    virtual HRESULT put_lineColor(IKpColor* color) = 0;
    virtual HRESULT get_linewidth(int32_t* width) = 0;
    virtual HRESULT put_linewidth(int32_t width) = 0;
    // The rectangle of the ellipse and the two angles in one call.
    virtual HRESULT CreateNewArc(float rectX, float rectY, float rectWidth, float rectHeight, float startAngle,
                                 float sweepAngle) = 0;
};
KP_DECLARE_IID(IKpMath2DNewArc, "7834373B-7D7B-4630-A7A9-EE1DD5C1901A")

// The interactive-whiteboard shapes ("KpMath2DIWBSegment" and so on): each
// is set up from four numbers, two texts and a render property. The six
// interfaces share this one operation; each has its own identifier.
struct IKpMath2DIWBShape : IKpItemProperties {
    virtual HRESULT PostParam(float x1, float y1, float x2, float y2, const QString& text1, const QString& text2,
                              IKpRenderProperty* renderProperty) = 0;
};
struct IKpMath2DIWBSegment : IKpMath2DIWBShape {};
KP_DECLARE_IID(IKpMath2DIWBSegment, "2557C443-EFBC-4562-9BC2-1CE8009B52C2")
struct IKpMath2DIWBCircle : IKpMath2DIWBShape {};
KP_DECLARE_IID(IKpMath2DIWBCircle, "B2FD03A9-7F6C-4A1B-8AE6-E457201D3F5C")
struct IKpMath2DIWBRectangle : IKpMath2DIWBShape {};
KP_DECLARE_IID(IKpMath2DIWBRectangle, "722C67E0-1B51-4C5A-917C-1670FB545316")
struct IKpMath2DIWBEllipse : IKpMath2DIWBShape {};
KP_DECLARE_IID(IKpMath2DIWBEllipse, "F40308D8-F32C-477A-8925-934558711345")
struct IKpMath2DIWBPolygon : IKpMath2DIWBShape {};
KP_DECLARE_IID(IKpMath2DIWBPolygon, "70ACFF52-0A6C-43EA-B33B-21303FE65372")
struct IKpMath2DIWBPolyline : IKpMath2DIWBShape {};
KP_DECLARE_IID(IKpMath2DIWBPolyline, "E6519741-68ED-4703-8D8D-DCAB88DB143E")
