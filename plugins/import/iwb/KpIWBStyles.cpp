/*
 * Turns the text of SVG attributes into numbers, colours, flags and transforms, and sets a shape's
 * stroke and fill from them. IWBGroupStyle::under gathers a group's values on top of those of the
 * groups around it; ApplyStrokeAndFill then reads the shape's own attributes and falls back on
 * that style for the values a group can supply. The QString colour functions convert to UTF-8 and
 * hand over to namespace Utf8, while the number and "none" readers there turn to the QString
 * versions where a character beyond ASCII may be a blank. An unreadable number gives the caller's
 * fallback and an unknown colour opaque black, so neither stops the caller.
 */
#include "plugins/import/iwb/KpIWBStyles.h"

#include "helpers/KpHelperString.h"
#include "interfaces/IKpRenderProperty.h"

#include <QColor>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(tiberelLog)

namespace kp::tiberel {

namespace {

// The SVG colour keywords with capital initials (the grey spellings left
// out) and Transparent, each with its colour, sorted by name.
struct NamedColour {
    // A view into a string literal of the list below, so it stays valid for the whole run.
    std::string_view name;
    Argb colour;
};
// The table is built at the first call and shared from then on. Nothing changes it afterwards, so
// the reference may be kept.
const std::vector<NamedColour>& colourNames() {
    static const std::vector<NamedColour> names = [] {
        static constexpr const char* list[] = {
            "AliceBlue", "AntiqueWhite", "Aqua", "Aquamarine", "Azure", "Beige", "Bisque", "Black", "BlanchedAlmond",
            "Blue", "BlueViolet", "Brown", "BurlyWood", "CadetBlue", "Chartreuse", "Chocolate", "Coral",
            "CornflowerBlue", "Cornsilk", "Crimson", "Cyan", "DarkBlue", "DarkCyan", "DarkGoldenrod", "DarkGray",
            "DarkGreen", "DarkKhaki", "DarkMagenta", "DarkOliveGreen", "DarkOrange", "DarkOrchid", "DarkRed",
            "DarkSalmon", "DarkSeaGreen", "DarkSlateBlue", "DarkSlateGray", "DarkTurquoise", "DarkViolet", "DeepPink",
            "DeepSkyBlue", "DimGray", "DodgerBlue", "Firebrick", "FloralWhite", "ForestGreen", "Fuchsia", "Gainsboro",
            "GhostWhite", "Gold", "Goldenrod", "Gray", "Green", "GreenYellow", "Honeydew", "HotPink", "IndianRed",
            "Indigo", "Ivory", "Khaki", "Lavender", "LavenderBlush", "LawnGreen", "LemonChiffon", "LightBlue",
            "LightCoral", "LightCyan", "LightGoldenrodYellow", "LightGray", "LightGreen", "LightPink", "LightSalmon",
            "LightSeaGreen", "LightSkyBlue", "LightSlateGray", "LightSteelBlue", "LightYellow", "Lime", "LimeGreen",
            "Linen", "Magenta", "Maroon", "MediumAquamarine", "MediumBlue", "MediumOrchid", "MediumPurple",
            "MediumSeaGreen", "MediumSlateBlue", "MediumSpringGreen", "MediumTurquoise", "MediumVioletRed",
            "MidnightBlue", "MintCream", "MistyRose", "Moccasin", "NavajoWhite", "Navy", "OldLace", "Olive",
            "OliveDrab", "Orange", "OrangeRed", "Orchid", "PaleGoldenrod", "PaleGreen", "PaleTurquoise",
            "PaleVioletRed", "PapayaWhip", "PeachPuff", "Peru", "Pink", "Plum", "PowderBlue", "Purple", "Red",
            "RosyBrown", "RoyalBlue", "SaddleBrown", "Salmon", "SandyBrown", "SeaGreen", "SeaShell", "Sienna",
            "Silver", "SkyBlue", "SlateBlue", "SlateGray", "Snow", "SpringGreen", "SteelBlue", "Tan", "Teal",
            "Thistle", "Tomato", "Transparent", "Turquoise", "Violet", "Wheat", "White", "WhiteSmoke", "Yellow",
            "YellowGreen"};
        std::vector<NamedColour> table;
        for (const char* n : list) {
            const std::string_view name(n);
            Argb colour = 0x00FFFFFFu;  // Transparent: white without alpha
            if (name != "Transparent") {
                // Qt supplies the colour values under the lower-case name. The table keeps the
                // capitalised spelling, which is the one looked up later.
                const QColor c = QColor::fromString(QString::fromLatin1(n).toLower());
                colour = c.isValid() ? Argb(c.rgba()) | 0xFF000000u : kOpaqueBlack;
            }
            table.push_back({name, colour});
        }
        // ColorFromName searches by halves with this same comparison, so the order must match it.
        // Sorting here lets a new name go anywhere in the list.
        std::sort(table.begin(), table.end(), [](const NamedColour& a, const NamedColour& b) { return a.name < b.name; });
        return table;
    }();
    return names;
}

// Blank, tab, line feed, vertical tab, form feed and carriage return, whatever the locale. Bytes
// of a UTF-8 sequence never match, even where char is signed.
bool asciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The text without the blanks at its ends; false (nothing trimmed) when a
// character that is not ASCII stands at an end, which may be a blank of
// its own (a no-break space): the caller then reads the text as a QString.
bool trimAscii(std::string_view& text) {
    while (!text.empty() && asciiSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && asciiSpace(text.back())) text.remove_suffix(1);
    // The view is changed in place, so on false the ASCII blanks outside the foreign character are
    // already gone. That does no harm to a caller that trims again as a QString.
    return text.empty() || (ascii(text.front()) && ascii(text.back()));
}

// The element's own value (UTF-8), else the group's (when the element is in
// a group and the group's is not empty, kept in `hold`); null for neither.
const char* ownOrGroup(const char* own, bool inGroup, const QString& group, QByteArray& hold) {
    // An attribute that is present but empty still counts as the element's own and hides the
    // group's value. A pointer into `hold` is good only until `hold` is next assigned.
    if (own) return own;
    if (inGroup && !group.isEmpty()) {
        hold = group.toUtf8();
        return hold.constData();
    }
    return nullptr;
}

// An opacity fraction 0..1 as the render property's 0..255.
int32_t opacityByte(double fraction) {
    // NaN has no int32_t value and converting it would be undefined, so anything not finite counts
    // as fully opaque. Otherwise the fraction is cut off: 0.5 * 255 = 127.5 gives 127.
    if (!std::isfinite(fraction)) return 255;
    return int32_t(std::clamp(fraction, 0.0, 1.0) * 255.0);
}

// The words are compared exactly, capitals included; any other text, the empty one too, gives 0.
int32_t capOfShape(std::string_view text) {
    if (text == "arrow") return 20;
    if (text == "circle") return 18;
    return 0;
}

// A dash list of more than one number (blanks or commas inside it).
bool dashed(std::string_view text) {
    // "5,3" and "5 3" are dashed; "5", "none" and an empty text are not, since no separator is
    // left once the ends are trimmed. The check is generic because it runs over char here and
    // QChar below.
    auto inside = [](auto first, auto last, auto separates) { return std::any_of(first, last, separates); };
    if (std::all_of(text.begin(), text.end(), ascii)) {
        trimAscii(text);
        return inside(text.begin(), text.end(), [](char c) { return asciiSpace(c) || c == ','; });
    }
    const QString d = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
    return inside(d.cbegin(), d.cend(), [](QChar ch) { return ch.isSpace() || ch == u','; });
}

} // namespace

// Works on a copy, so the outer group's style stays as it was for the siblings of this group. An
// empty or absent attribute keeps the outer value.
IWBGroupStyle IWBGroupStyle::under(const kp::xml::Element& group) const {
    IWBGroupStyle s = *this;
    auto take = [&](const char* name, QString& into) {
        const QString v = AttrText(group, name);
        if (!v.isEmpty()) into = v;
    };
    take("fill", s.fill);
    take("fill-opacity", s.fillOpacity);
    take("stroke-dasharray", s.strokeDasharray);
    take("stroke-linecap", s.strokeLinecap);
    take("stroke-linejoin", s.strokeLinejoin);
    take("stroke-opacity", s.strokeOpacity);
    take("stroke-width", s.strokeWidth);
    // Transforms of nested groups compose: the outer one applies last.
    const QString t = AttrText(group, "transform");
    // The outer text stands in front because ParseTransform applies the rightmost function first.
    // With "translate(10)" outside and "scale(2)" inside, x = 3 becomes 6 and then 16.
    if (!t.isEmpty()) s.transform = s.transform.isEmpty() ? t : s.transform + QLatin1Char(' ') + t;
    return s;
}

// Reads the number at the start and ignores what follows: "12.5px" gives 12.5, "px" the fallback.
double leadingNumber(const QString& text, double fallback) {
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty()) return fallback;
    // strtod reads the C locale's decimal point: "1.5" everywhere.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    // Should the C locale not be available, plain strtod reads with the program's current locale
    // instead.
    const double v = c ? strtod_l(bytes.constData(), &end, c) : std::strtod(bytes.constData(), &end);
    // An unmoved `end` means no number was found. Overflow such as "1e999" comes back as infinity
    // and takes the fallback too.
    if (end == bytes.constData() || !std::isfinite(v)) return fallback;
    return v;
}

// The limits are tested before the conversion, as a double outside the range of int has no defined
// result. Inside it the fraction is dropped towards zero: "-2.7" gives -2.
int leadingInteger(const QString& text, int fallback) {
    const double v = leadingNumber(text, double(fallback));
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int(v);
}

bool isNone(const QString& text) { return text.trimmed().compare(u"none", Qt::CaseInsensitive) == 0; }

// The byte array is a named local because the view handed on points into it and must not outlive
// it.
Argb ColorFromName(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8::ColorFromName(std::string_view(utf8.constData(), size_t(utf8.size())));
}

Argb ParseColor(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8::ParseColor(std::string_view(utf8.constData(), size_t(utf8.size())));
}

namespace Utf8 {

double leadingNumber(const char* text, double fallback) {
    if (!text) return fallback;
    const char* p = text;
    while (asciiSpace(*p)) ++p;
    // A character beyond ASCII may be a blank of its own (a no-break space).
    if (!ascii(*p)) return kp::tiberel::leadingNumber(QString::fromUtf8(text), fallback);
    if (!*p) return fallback;
    // A whole number of a few digits (most coordinates) is its own value.
    const bool negative = *p == '-';
    // The digits are unsigned, so they become a double before the sign is put on; negating them
    // first would wrap round to a large positive number.
    if (uint32_t digits = 0; KpHelperString::Utf8::ShortDigits(p + negative, digits))
        return negative ? -double(digits) : double(digits);
    // strtod reads the C locale's decimal point: "1.5" everywhere.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double v = c ? strtod_l(p, &end, c) : std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return fallback;
    return v;
}

// A null text reaches leadingNumber as it is and comes back as the fallback. The limits work as in
// the QString version.
int leadingInteger(const char* text, int fallback) {
    const double v = leadingNumber(text, double(fallback));
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int(v);
}

bool isNone(std::string_view text) {
    if (!trimAscii(text)) return kp::tiberel::isNone(QString::fromUtf8(text.data(), qsizetype(text.size())));
    return text.size() == 4 && asciiLower(text[0]) == 'n' && asciiLower(text[1]) == 'o' && asciiLower(text[2]) == 'n' &&
           asciiLower(text[3]) == 'e';
}

// Binary search in the sorted table. lower_bound gives the first name not less than the text, so
// equality still has to be tested; the spelling must match the table exactly, capitals included.
Argb ColorFromName(std::string_view text) {
    const std::vector<NamedColour>& names = colourNames();
    const auto it = std::lower_bound(names.begin(), names.end(), text,
                                     [](const NamedColour& n, std::string_view t) { return n.name < t; });
    return it != names.end() && it->name == text ? it->colour : kOpaqueBlack;
}

// Tries the "rgb" form first, then "#" digits, then a name. "rgb(50%, 0%, 100%)" reads 50, 0 and
// 100, scales them to 127, 0 and 255 and gives 0xFF7F00FF.
Argb ParseColor(std::string_view text) {
    if (text.size() >= 3 && asciiLower(text[0]) == 'r' && asciiLower(text[1]) == 'g' && asciiLower(text[2]) == 'b') {
        const bool percent = text.find('%') != std::string_view::npos;
        const size_t open = text.find('(');
        const size_t close = text.rfind(')');
        const size_t from = open == std::string_view::npos ? 0 : open + 1;
        // With no ")" after the "(" the inner text stays empty, no number is counted and the
        // result is opaque black. The test also keeps close - from from wrapping below zero.
        const std::string_view inner =
            close == std::string_view::npos || close < from ? std::string_view() : text.substr(from, close - from);
        int v[4] = {0, 0, 0, 0};
        int count = 0;
        // The last piece has no comma behind it, so `comma` is held to the end of the text and the
        // next `at` lies beyond it, which ends the loop. Empty pieces are not counted: "1,,2,3"
        // holds three numbers.
        for (size_t at = 0; at <= inner.size();) {
            const size_t comma = std::min(inner.find(',', at), inner.size());
            if (comma > at) {
                // leadingInteger needs a terminated string, which a piece of the view is not,
                // hence the copy.
                if (count < 4) v[count] = leadingInteger(std::string(inner.substr(at, comma - at)).c_str());
                // Counts on past four, although nothing more is stored, so that five numbers are
                // not taken for four.
                ++count;
            }
            at = comma + 1;
        }
        if (count == 3) {
            if (percent)
                for (int i = 0; i < 3; ++i) v[i] = int(double(v[i]) / 100.0 * 255.0);
            return 0xFF000000u | (Argb(v[0] & 0xFF) << 16) | (Argb(v[1] & 0xFF) << 8) | Argb(v[2] & 0xFF);
        }
        if (count == 4)
            return (Argb(v[0] & 0xFF) << 24) | (Argb(v[1] & 0xFF) << 16) | (Argb(v[2] & 0xFF) << 8) | Argb(v[3] & 0xFF);
        return kOpaqueBlack;
    }
    const size_t hash = text.find('#');
    if (hash != std::string_view::npos) {
        size_t end = hash + 1;
        while (end < text.size() && ascii(text[end]) && std::isxdigit(static_cast<unsigned char>(text[end]))) ++end;
        std::string digits(text.substr(hash + 1, end - hash - 1));
        // "#0F0" is the short form of "#00FF00".
        if (digits.size() == 3) digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
        if (digits.empty()) return kOpaqueBlack;
        uint64_t n = 0;
        // Sixteen hex digits fill the 64 bits exactly. The mask below keeps the last six digits of
        // those read.
        for (size_t i = 0; i < digits.size() && i < 16; ++i) {
            const char d = asciiLower(digits[i]);
            // Digits sort before letters in ASCII, so one comparison tells them apart: '7' gives
            // 7, 'c' gives 12.
            n = n * 16 + uint64_t(d <= '9' ? d - '0' : d - 'a' + 10);
        }
        return 0xFF000000u | Argb(n & 0xFFFFFFu);
    }
    return ColorFromName(text);
}

} // namespace Utf8

// An absent attribute, an empty one and a null element all give an empty text; HasAttr tells the
// first two apart.
QString AttrText(const kp::xml::Element& element, const char* name) {
    const char* value = element.isNull() ? nullptr : element.attributeUtf8(name);
    return value ? QString::fromUtf8(value) : QString();
}

bool HasAttr(const kp::xml::Element& element, const char* name) {
    return !element.isNull() && element.attributeUtf8(name) != nullptr;
}

// The fallback counts only when the attribute is absent. A present one is true unless it is
// exactly one of these three spellings, so an empty value is true.
bool GetAttrFlag(const kp::xml::Element& element, const char* name, bool fallback) {
    if (!HasAttr(element, name)) return fallback;
    const QString v = AttrText(element, name);
    return !(v == u"false" || v == u"FALSE" || v == u"0");
}

// A refused function is skipped and the others still apply, so a false `ok` comes with a usable
// but partial transform. An empty text gives the identity and true.
QTransform ParseTransform(const QString& text, bool* ok) {
    if (ok) *ok = true;
    QTransform m;
    static const QRegularExpression function(QStringLiteral("([A-Za-z]+)\\s*\\(([^)]*)\\)"));
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    auto refuse = [&](const QString& what) {
        if (ok) *ok = false;
        qCInfo(tiberelLog).noquote() << "import: transform" << what << "left out";
    };
    for (auto it = function.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch f = it.next();
        const QString name = f.captured(1);
        const QStringList parts = f.captured(2).split(separators, Qt::SkipEmptyParts);
        QList<double> a;
        bool finite = true;
        for (const QString& p : parts) {
            bool read = false;
            const double v = p.toDouble(&read);
            finite = finite && read && std::isfinite(v);
            a << v;
        }
        if (!finite) {
            refuse(f.captured(0));
            continue;
        }
        // Begins as the identity for this function alone. Qt multiplies row vectors from the left,
        // so the left factor of the product at the end of the loop acts on a point first.
        QTransform step;
        if (name == u"rotate" && (a.size() == 1 || a.size() == 3)) {
            const double cx = a.size() == 3 ? a[1] : 0, cy = a.size() == 3 ? a[2] : 0;
            // QTransform calls act on a point in reverse order: move the centre to the origin,
            // turn, move back. "rotate(90 10 10)" takes (20,10) to (10,0), then (0,10), then
            // (10,20).
            step.translate(cx, cy);
            step.rotate(a[0]);
            step.translate(-cx, -cy);
        } else if (name == u"matrix" && a.size() == 6) {
            // Qt's six arguments stand in the same order as SVG's a to f, with the translation
            // last.
            step = QTransform(a[0], a[1], a[2], a[3], a[4], a[5]);
        } else if (name == u"translate" && (a.size() == 1 || a.size() == 2)) {
            step.translate(a[0], a.size() == 2 ? a[1] : 0);
        } else if (name == u"scale" && (a.size() == 1 || a.size() == 2)) {
            step.scale(a[0], a.size() == 2 ? a[1] : a[0]); // one number scales both axes
        } else {
            refuse(f.captured(0));
            continue;
        }
        // "A B" maps a point by B first, then by A.
        m = step * m;
    }
    return m;
}

// Sets only what the element or its group states and leaves the rest of the render property alone,
// so values of an earlier shape would show through unless the caller sets it back first.
void ApplyStrokeAndFill(const kp::xml::Element& element, IKpRenderProperty* render, bool inGroup,
                        const IWBGroupStyle& style) {
    if (!render || element.isNull()) return;
    // Every value in one pass over the element's attributes.
    static constexpr const char* kNames[] = {"fill",           "fill-opacity",         "stroke",
                                             "stroke-opacity", "stroke-width",         "stroke-linecap",
                                             "stroke-lineshape-end", "stroke-lineshape-start", "stroke-dasharray"};
    // These index `own` and must keep the order of kNames: StrokeWidth is 4, and kNames[4] is
    // "stroke-width". A new name needs its enumerator at the same place.
    enum { Fill, FillOpacity, Stroke, StrokeOpacity, StrokeWidth, Linecap, ShapeEnd, ShapeStart, Dasharray };
    static constexpr kp::xml::AttributeNames kSet(kNames);
    const char* own[std::size(kNames)];
    element.attributesUtf8(kSet, own);
    // Shared by all the lookups below, so a group value must be used up before the next ownOrGroup
    // call.
    QByteArray hold;
    if (const char* fill = ownOrGroup(own[Fill], inGroup, style.fill, hold); fill && *fill) {
        if (Utf8::isNone(fill)) {
            // The value passed is an alpha despite the setter's name: 0 cannot be seen, 255 is
            // solid.
            render->SetFillColorTransparency(0);
        } else {
            const Argb colour = Utf8::ParseColor(fill);
            render->SetFillColor(colour);
            // The render property keeps its alpha apart: a colour's own one goes there.
            if ((colour >> 24) != 0xFF) render->SetFillColorTransparency(int32_t(colour >> 24));
        }
    }
    // Comes after the colour because both set the same alpha: a stated opacity replaces the one a
    // colour brought along.
    if (const char* o = ownOrGroup(own[FillOpacity], inGroup, style.fillOpacity, hold))
        render->SetFillColorTransparency(opacityByte(Utf8::leadingNumber(o, 0)));
    if (const char* stroke = own[Stroke]) {
        if (Utf8::isNone(stroke)) render->SetDrawColorTransparency(0);
        else if (*stroke) {
            const Argb colour = Utf8::ParseColor(stroke);
            render->SetDrawColor(colour);
            if ((colour >> 24) != 0xFF) render->SetDrawColorTransparency(int32_t(colour >> 24));
        }
    }
    // As with the fill, this follows the colour so that the stated opacity is the one that stays.
    if (const char* o = ownOrGroup(own[StrokeOpacity], inGroup, style.strokeOpacity, hold))
        render->SetDrawColorTransparency(opacityByte(Utf8::leadingNumber(o, 0)));
    if (const char* w = ownOrGroup(own[StrokeWidth], inGroup, style.strokeWidth, hold)) {
        // A unit after the number is ignored, so "2.5px" is 2.5; a text with no number counts as
        // 1.
        const double width = Utf8::leadingNumber(w, 1);
        if (width >= 0 && width <= 1000) render->SetWidth(float(width));
        else qCInfo(tiberelLog) << "import: stroke width" << width << "left out";
    }
    if (const char* cap = ownOrGroup(own[Linecap], inGroup, style.strokeLinecap, hold)) {
        // An empty value stands for "butt". Any word but "butt" and "square" falls to 2.
        const std::string_view c = *cap ? std::string_view(cap) : std::string_view("butt");
        render->SetEndCap(c == "butt" ? 0 : c == "square" ? 1 : 2);
    }
    // Sets the same end cap as the line cap above and has to follow it, so that a line shape wins.
    if (own[ShapeEnd]) render->SetEndCap(capOfShape(own[ShapeEnd]));
    if (own[ShapeStart]) render->SetStartCap(capOfShape(own[ShapeStart]));
    // An own list hides the group's even when it is a single number, and the dash style is then
    // left as it was.
    if (const char* dash = ownOrGroup(own[Dasharray], inGroup, style.strokeDasharray, hold); dash && dashed(dash))
        render->SetDashStyle(3);
}

} // namespace kp::tiberel
