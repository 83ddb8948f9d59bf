// What every plane geometry item shares: the measurement label, the unit
// texts, the device metrics that turn screen pixels into millimetres, raw
// access to the centre-relative shape points, the line paths (dashed by the
// line style, stroked into outlines) and the copies of the items on bases of
// their own.
#pragma once

#include "plugins/mathematics/framework/KpDisciplineObject.h"
#include "interfaces/KpPropertyBrowsing.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <span>

namespace kp::plane {

// The unit texts of a length: 0 "m", 1 "dm", 2 "cm", 3 "mm"; any other unit none.
QString UnitText(int32_t unit);
// A measured value with `precision` decimals (clamped to 0..4) and the unit
// text behind it; a value that is not finite reads "0".
QString MeasureLabel(double value, int32_t precision, const QString& unit);
// Rounds half away from zero into int range.
int32_t RoundHalfAway(double v);
// A double truncated toward zero into int range (NaN gives 0).
int32_t TruncClamp(double v);

// The horizontal resolution of the drawing device: pixels across and the
// width in millimetres. A screen that reports no physical size (0 mm, as
// virtual displays do) counts as 96 dots per inch.
struct DeviceMetrics {
    double horzRes = 0;
    double horzSizeMm = 0;
};
DeviceMetrics CurrentDeviceMetrics();
// Tests fix the metrics; a zero width restores the screen's own.
void OverrideDeviceMetrics(const DeviceMetrics& metrics);

// The box of a text in "Arial" at the pixel size, with the top-left corner
// at (0, 0). Without a GUI application (no fonts to ask) a box of 0.6 em per
// character and 1.2 em high stands in.
QSizeF TextBox(const QString& text, int pixelSize);
// Whether texts can be drawn (a GUI application with its fonts is running).
bool CanDrawText();

// The stored, centre-relative value of a shape point (not the canvas
// position a bound point's getters answer).
QPoint RawPoint(const IPoint* p);
void SetRawPoint(IPoint* p, int32_t x, int32_t y);
inline void SetRawPoint(IPoint* p, const QPoint& v) { SetRawPoint(p, v.x(), v.y()); }

// A two-node line path (move, line, end), malloc'd.
ArtVpath* LinePath(const QPointF& a, const QPointF& b);
// A polyline path through the points.
ArtVpath* PolylinePath(const QPointF* points, int count);
// The path dashed in line style `mode` with dashes of width w1, or a copy of
// it solid for style 0 and for a path so long that its dashes would not fit
// in memory.
ArtVpath* DashedLine(CArt2D& art, const ArtVpath* path, int32_t w1, int32_t mode);
// A dot of `radius` at `centre` (item space) that the item matrix draws
// round and of that radius in canvas pixels, however the matrix scales or
// turns the figure: the disc is made through the inverse of the matrix's
// linear part (as made when that cannot be inverted).
ArtVpath* RoundDot(CArt2D& art, const QPointF& centre, int32_t radius, const QTransform& matrix);
// The outline of a centre line: dashed by `style` (when not 0) with
// max(width, 1) and stroked. Takes the line (frees it).
ArtVpath* OutlineOf(CArt2D& art, ArtVpath* line, int32_t width, int32_t style);

// The point or colour child element `name` of the item element, written
// from / read into the value object; a missing child leaves the value.
void WritePointChild(const kp::xml::Document& d, const kp::xml::Element& e, const char* name, const IPoint* p);
void ReadPointChild(const kp::xml::Document& d, const kp::xml::Element& e, const char* name, IPoint* p);
void WriteColorChild(const kp::xml::Document& d, const kp::xml::Element& e, const char* name, const IColor* c);
void ReadColorChild(const kp::xml::Document& d, const kp::xml::Element& e, const char* name, IColor* c);
// An integer attribute read with a default, never failing (a log line for
// text that is no number or out of range).
int32_t ReadInt(const kp::xml::Element& e, const char* name, int32_t defaultValue);

// The line an older canvas shape stored in its render property: the width
// truncated, the draw colour (ARGB), the dash style (values above 3 taken
// as 3) and, when asked, the fill colour. A value the property does not
// answer leaves its output as it was.
void ReadOlderLine(IKpRenderProperty* render, int32_t* width, uint32_t* drawColor, int32_t* mode,
                   uint32_t* fillColor = nullptr);

// Property browsing of the plane kinds: the list label of a property and the
// names of its predefined values, as tables of the kind.
struct PropertyLabel {
    DISPID id;
    const char* label;
};
struct PropertyValueName {
    DISPID id;
    int32_t value;
    const char* label;
};
// The label of `id` (E_FAIL for a property without one).
HRESULT PropertyDisplayName(std::span<const PropertyLabel> labels, DISPID id, QString* name);
// The value names of `id` with their values as cookies (E_NOTIMPL for none).
HRESULT PredefinedStrings(std::span<const PropertyValueName> names, DISPID id, CALPOLESTR* strings, CADWORD* cookies);
// The value of a cookie PredefinedStrings gave (E_NOTIMPL for another).
HRESULT PredefinedValue(std::span<const PropertyValueName> names, DISPID id, DWORD cookie, KpVariant* value);
// A fresh value object of the type (kValuePoint, kValueColor) for the
// property grid to edit, as IUnknown.
HRESULT FreshValue(int32_t type, IUnknown** value);
// The names of the four line styles of a line-mode property.
#define KP_PLANE_LINE_STYLE_NAMES(id) {id, 0, "Solid"}, {id, 1, "Dash"}, {id, 2, "Dot"}, {id, 3, "Dash dot"}

// A property getter's answer: E_POINTER without an out.
template <class V, class S>
HRESULT Give(V* out, const S& value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// The point value object as IKpPoint (a new reference) for property getters.
HRESULT GivePoint(IPoint* p, IKpPoint** out);
// The canvas position of an IKpPoint (false without one).
bool PointOf(IKpPoint* p, float* x, float* y);

} // namespace kp::plane

// Clone and Mirror of an item on a base of its own (not the discipline
// base, which gives them to the plane figures): copies of its own type
// through its stored text.
#define KP_PLANE_ITEM_COPIES                                                                                  \
    HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override {                                     \
        return ::kp::numerion::CopyThroughStoredText(this, this->m_typeName, false, Left, dx, dy, copy);      \
    }                                                                                                         \
    HRESULT Mirror(DirectionType type, float xr, float yr, IKpPrimitiveItem** copy) override {               \
        return ::kp::numerion::CopyThroughStoredText(this, this->m_typeName, true, type, xr, yr, copy);       \
    }                                                                                                         \
    static_assert(true)

class IKpApplication;
namespace kp::plane {
// The host application the plug-in is connected to (null when none), for
// the configuration options plane items ask.
void SetHostApplication(IKpApplication* application);
IKpApplication* HostApplication();
} // namespace kp::plane
