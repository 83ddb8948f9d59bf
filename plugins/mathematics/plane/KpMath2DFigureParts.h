// What the circle, the ellipse and the two triangles share beyond the plane
// items' common parts: the property category ruled by the "hatch" option,
// colours as packed ARGB, the line of an older canvas figure read from its
// render property, the triangle's polygon in one winding, the law of
// cosines that never answers NaN, and upright red labels in Arial.
#pragma once

#include "interfaces/KpPropertyBrowsing.h"
#include "plugins/mathematics/plane/KpPlaneItem.h"

#include <QPoint>
#include <QPointF>
#include <QString>

#include <cmath>
#include <span>

class CArt2D;
class IColor;
class QPainter;
struct IKpRenderProperty;

namespace kp::plane {

// The category of a property shown only with the extended hatch option:
// 0 (none) when the host answers "BO_MathMatics_ExtendHatch" as not found
// or "0" (any case), -5 for any other answer and without a host.
int32_t ExtendHatchCategory();

// A colour value as 0xAARRGGBB, and back.
uint32_t ArgbOf(const IColor* color);
void SetArgb(IColor* color, uint32_t argb);

// The line of an older canvas figure: width (truncated), fill and line
// colours and dash style (outside 0..3 read as 3) from its render property,
// each only when the stored "RenderProperty" element carries it; an element
// that carries none of them changes nothing (a log line).
void ReadOlderLine(const kp::xml::Element& item, IKpRenderProperty* render, int32_t* width, IColor* fill, IColor* line,
                   int32_t* mode);

// An attribute that chooses one of the values lo..hi: a value outside them
// (other than the missing-attribute value) is read as `fallback`, with a log line.
int32_t ReadChoice(const kp::xml::Element& e, const char* name, int32_t missing, int32_t lo, int32_t hi,
                   int32_t fallback);

// The closed polygon through three vertices, always in one winding: 0, 1, 2
// when they turn one way, else 2, 1, 0.
ArtVpath* TrianglePath(const QPoint (&v)[3]);

// The outline of a closed figure's path: dashed in the line style (when not
// 0) with dashes of width w1 and stroked; `widthPath`, when given, takes the
// outline as an area of the line's width. The path stays the caller's.
ArtVpath* ClosedOutline(CArt2D& art, const ArtVpath* path, int32_t w1, int32_t mode, ArtVpath** widthPath = nullptr);

// The angle (radians) opposite side c of a triangle with sides a, b and c:
// the cosine quotient clamped to [-1, 1]; a side of length 0 gives 0.
double AngleOpposite(double a, double b, double c);

// Draws text in Arial at the pixel size (fractional sizes too) in solid red,
// its top-left corner at `topLeft` in the painter's current coordinates.
void DrawRedLabel(QPainter* painter, const QPointF& topLeft, const QString& text, double pixelSize);

// The largest radius a figure's circle is drawn with: beyond it the curve
// would take millions of points for a figure far off the board.
constexpr int32_t kLargestRadius = 1000000;
inline int32_t DrawnRadius(double r) {
    const double a = std::fabs(r);
    return !(a < kLargestRadius) ? kLargestRadius : int32_t(a);
}

// What the property browser is told of a figure's property: its label
// (none: the label query fails), the choices it offers and the value object
// a new value of it is.
enum class FigureChoices { None, LineStyles, LengthUnits, TriangleCircles, TriangleKinds, AngleUnits, Precisions };
enum class FigureValue { None, Point, Colour };
struct FigureProperty {
    DISPID dispid;
    const char* label;
    FigureChoices choices = FigureChoices::None;
    FigureValue value = FigureValue::None;
};
// The label of the property (E_FAIL for one without).
HRESULT FigureDisplayName(std::span<const FigureProperty> table, DISPID dispid, QString* name);
// The texts and cookies of the property's choices (E_NOTIMPL for none).
HRESULT FigurePredefinedStrings(std::span<const FigureProperty> table, DISPID dispid, CALPOLESTR* strings,
                                CADWORD* cookies);
// The value put when the choice of the cookie is taken: the number, or the
// unit's text (E_INVALIDARG for a cookie the property does not offer).
HRESULT FigurePredefinedValue(std::span<const FigureProperty> table, DISPID dispid, DWORD cookie, KpVariant* value);
// A new point or colour value object for the property (E_FAIL for others).
HRESULT FigurePropertyValue(std::span<const FigureProperty> table, DISPID dispid, IUnknown** value);

// The property browser's operations of a figure class whose static
// BrowsedProperties() answers its table.
#define KP_FIGURE_PROPERTY_BROWSING                                                                                 \
    HRESULT GetPropertyDisplayName(DISPID d, QString* name) override {                                              \
        return kp::plane::FigureDisplayName(BrowsedProperties(), d, name);                                          \
    }                                                                                                               \
    HRESULT GetPredefinedStrings(DISPID d, CALPOLESTR* strings, CADWORD* cookies) override {                        \
        return kp::plane::FigurePredefinedStrings(BrowsedProperties(), d, strings, cookies);                        \
    }                                                                                                               \
    HRESULT GetPredefinedValue(DISPID d, DWORD cookie, KpVariant* value) override {                                 \
        return kp::plane::FigurePredefinedValue(BrowsedProperties(), d, cookie, value);                             \
    }                                                                                                               \
    HRESULT CreatePropertyValue(DISPID d, IUnknown** value) override {                                              \
        return kp::plane::FigurePropertyValue(BrowsedProperties(), d, value);                                       \
    }                                                                                                               \
    static std::span<const kp::plane::FigureProperty> BrowsedProperties()

// A pen width for an outline region: at least 1 (0 would make it an area).
inline int32_t OutlinePen(int32_t width) { return width < 1 ? 1 : width; }

// --- the puts the figures share (the property protocol of the items) --------------
// A flag kept as an int: E_FAIL when it already has the state.
template <class Item>
HRESULT PutIntFlag(Item& item, DISPID id, int32_t& stored, VARIANT_BOOL value) {
    const int32_t next = value != 0 ? 1 : 0;
    if ((stored != 0) == (next != 0)) return E_FAIL;
    return kp::numerion::NotifiedPut(item, id, true, [&] {
        stored = next;
        return S_OK;
    });
}
// A text: E_FAIL when it is the text there.
template <class Item>
HRESULT PutText(Item& item, DISPID id, QString& stored, const QString& value) {
    if (value == stored) return E_FAIL;
    return kp::numerion::NotifiedPut(item, id, true, [&] {
        stored = value;
        return S_OK;
    });
}
// The line width, also the pen of the outline's record (when there is one).
template <class Item>
HRESULT PutLineWidth(Item& item, DISPID id, int32_t& stored, int32_t value) {
    if (value == stored) return E_FAIL;
    return kp::numerion::NotifiedPut(item, id, true, [&] {
        stored = value;
        if (!item.m_fillRegions.empty()) item.m_fillRegions[0].m_outlineWidth = OutlinePen(value);
        return S_OK;
    });
}
// A shape point put as a canvas position: stored relative to the centre
// point (or, with `moveCentre`, the centre point moves there and the shape
// point becomes (0, 0), so that the figure moves with it); then the handles
// (`refresh`) and the bound points follow.
template <class Item, class Refresh>
HRESULT PutShapePoint(Item& item, DISPID id, IPoint* target, IKpPoint* value, bool moveCentre, Refresh&& refresh) {
    return kp::numerion::NotifiedPut(item, id, true, [&] {
        float x = 0, y = 0;
        if (PointOf(value, &x, &y)) {
            if (moveCentre) {
                item.m_originX = x;
                item.m_originY = y;
                SetRawPoint(target, 0, 0);
            } else {
                SetRawPoint(target, TruncClamp(double(x) - item.m_originX), TruncClamp(double(y) - item.m_originY));
            }
        }
        refresh();
        item.UpdateBoundPoints();
        return S_OK;
    });
}
// The fill query of a figure's filled region: the flag is set and its
// previous state answered.
inline int32_t TakeFillFlag(int32_t& flag) {
    const int32_t before = flag;
    flag = 1;
    return before;
}

} // namespace kp::plane
