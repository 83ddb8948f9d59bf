// The value readers of the whiteboard-package import: colours, true/false
// flags of element records, SVG transforms and the stroke and fill
// attributes that become an item's pen and brush.
#pragma once

#include "platform/xml/KpXml.h"

#include <QString>
#include <QTransform>

#include <cstdint>
#include <optional>
#include <string_view>

struct IKpRenderProperty;

namespace kp::tiberel {

// What a group (svg:g) hands to its children. A nested group starts from
// the style around it and replaces what it sets itself, so that a child
// keeps what an outer group gave when the inner one says nothing of it.
struct IWBGroupStyle {
    QString fill;
    QString fillOpacity;
    QString strokeDasharray;
    QString strokeLinecap;
    QString strokeLinejoin;
    QString strokeOpacity;
    QString strokeWidth;
    QString transform;

    // This style with the group element's own attributes laid over it.
    IWBGroupStyle under(const kp::xml::Element& group) const;
};

// 32-bit ARGB (alpha in the high byte).
using Argb = uint32_t;
inline constexpr Argb kOpaqueBlack = 0xFF000000u;

// A colour text: "rgb(r,g,b)" (percentages allowed), "rgba" as four values
// alpha, red, green, blue; "#RRGGBB" or "#RGB"; a colour name of the table.
// Anything else is opaque black. "none" is not a colour (see isNone).
Argb ParseColor(const QString& text);
// The colour of one of the 141 names (letter case counts); opaque black for
// any other text.
Argb ColorFromName(const QString& text);
// "none" switches a stroke or fill off.
bool isNone(const QString& text);

// An absent attribute gives the fallback; "false", "FALSE" and "0" give
// false; every other text, the empty one included, gives true.
bool GetAttrFlag(const kp::xml::Element& element, const char* name, bool fallback);
// Whether the element carries the attribute (an empty value included).
bool HasAttr(const kp::xml::Element& element, const char* name);
// The attribute's text; empty when absent.
QString AttrText(const kp::xml::Element& element, const char* name);

// The C library's reading of a leading decimal number (trailing text
// ignored); the fallback when the text starts with no finite number.
double leadingNumber(const QString& text, double fallback = 0);
int leadingInteger(const QString& text, int fallback = 0);

// An SVG transform list ("translate(10 20) rotate(30)"): the functions
// composed left to right as SVG does (the last one applies to a point
// first); arguments split at runs of blanks and commas. Functions with a
// wrong number of arguments or a non-finite one are left out. Sets `ok`
// false when something was left out.
QTransform ParseTransform(const QString& text, bool* ok = nullptr);

// The stroke and fill attributes of the element, with the group's values
// where the element has none, set on the render property.
void ApplyStrokeAndFill(const kp::xml::Element& element, IKpRenderProperty* render, bool inGroup,
                        const IWBGroupStyle& style);

// The same readers on UTF-8 text (attribute values as the drawing holds
// them), without a QString in between: the results of the readers above
// for the same text.
namespace Utf8 {
Argb ParseColor(std::string_view text);
Argb ColorFromName(std::string_view text);
bool isNone(std::string_view text);
// A null text (an absent attribute) gives the fallback.
double leadingNumber(const char* text, double fallback = 0);
int leadingInteger(const char* text, int fallback = 0);
} // namespace Utf8

} // namespace kp::tiberel
