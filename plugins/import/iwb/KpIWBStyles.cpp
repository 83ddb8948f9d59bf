#include "plugins/import/iwb/KpIWBStyles.h"

#include "interfaces/IKpRenderProperty.h"

#include <QColor>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>

Q_DECLARE_LOGGING_CATEGORY(tiberelLog)

namespace kp::tiberel {

namespace {

// The SVG colour keywords with capital initials (the grey spellings left
// out) and Transparent.
const QSet<QString>& colourNames() {
    static const QSet<QString> names = [] {
        const char* list[] = {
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
        QSet<QString> set;
        for (const char* n : list) set.insert(QString::fromLatin1(n));
        return set;
    }();
    return names;
}

// The value of an attribute of the element, else the group's (when the
// element is in a group and the group's is not empty).
std::optional<QString> ownOrGroup(const kp::xml::Element& element, const char* name, bool inGroup,
                                  const QString& group) {
    if (HasAttr(element, name)) return AttrText(element, name);
    if (inGroup && !group.isEmpty()) return group;
    return std::nullopt;
}

// An opacity fraction 0..1 as the render property's 0..255.
int32_t opacityByte(double fraction) {
    if (!std::isfinite(fraction)) return 255;
    return int32_t(std::clamp(fraction, 0.0, 1.0) * 255.0);
}

int32_t capOfShape(const QString& text) {
    if (text == u"arrow") return 20;
    if (text == u"circle") return 18;
    return 0;
}

} // namespace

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
    if (!t.isEmpty()) s.transform = s.transform.isEmpty() ? t : s.transform + QLatin1Char(' ') + t;
    return s;
}

double leadingNumber(const QString& text, double fallback) {
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty()) return fallback;
    // strtod reads the C locale's decimal point: "1.5" everywhere.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double v = c ? strtod_l(bytes.constData(), &end, c) : std::strtod(bytes.constData(), &end);
    if (end == bytes.constData() || !std::isfinite(v)) return fallback;
    return v;
}

int leadingInteger(const QString& text, int fallback) {
    const double v = leadingNumber(text, double(fallback));
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int(v);
}

bool isNone(const QString& text) { return text.trimmed().compare(u"none", Qt::CaseInsensitive) == 0; }

Argb ColorFromName(const QString& text) {
    if (!colourNames().contains(text)) return kOpaqueBlack;
    if (text == u"Transparent") return 0x00FFFFFFu;
    const QColor c = QColor::fromString(text.toLower());
    return c.isValid() ? Argb(c.rgba()) | 0xFF000000u : kOpaqueBlack;
}

Argb ParseColor(const QString& text) {
    if (text.left(3).toLower() == u"rgb") {
        const bool percent = text.contains(QLatin1Char('%'));
        const qsizetype open = text.indexOf(QLatin1Char('('));
        const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
        const qsizetype from = open < 0 ? 0 : open + 1;
        const QString inner = close < 0 || close < from ? QString() : text.mid(from, close - from);
        const QStringList parts = inner.split(QLatin1Char(','), Qt::SkipEmptyParts);
        QList<int> v;
        for (const QString& p : parts) v << leadingInteger(p);
        if (v.size() == 3) {
            if (percent)
                for (int& x : v) x = int(double(x) / 100.0 * 255.0);
            return 0xFF000000u | (Argb(v[0] & 0xFF) << 16) | (Argb(v[1] & 0xFF) << 8) | Argb(v[2] & 0xFF);
        }
        if (v.size() == 4)
            return (Argb(v[0] & 0xFF) << 24) | (Argb(v[1] & 0xFF) << 16) | (Argb(v[2] & 0xFF) << 8) | Argb(v[3] & 0xFF);
        return kOpaqueBlack;
    }
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        QString digits;
        for (qsizetype i = hash + 1; i < text.size() && isxdigit(text[i].toLatin1()) && text[i].unicode() < 128; ++i)
            digits += text[i];
        // "#0F0" is the short form of "#00FF00".
        if (digits.size() == 3) digits = QString(digits[0]) + digits[0] + digits[1] + digits[1] + digits[2] + digits[2];
        bool ok = false;
        const uint64_t n = digits.left(16).toULongLong(&ok, 16);
        return 0xFF000000u | Argb(ok ? n & 0xFFFFFFu : 0);
    }
    return ColorFromName(text);
}

QString AttrText(const kp::xml::Element& element, const char* name) {
    const char* value = element.isNull() ? nullptr : element.attributeUtf8(name);
    return value ? QString::fromUtf8(value) : QString();
}

bool HasAttr(const kp::xml::Element& element, const char* name) {
    return !element.isNull() && element.attributeUtf8(name) != nullptr;
}

bool GetAttrFlag(const kp::xml::Element& element, const char* name, bool fallback) {
    if (!HasAttr(element, name)) return fallback;
    const QString v = AttrText(element, name);
    return !(v == u"false" || v == u"FALSE" || v == u"0");
}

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
        QTransform step;
        if (name == u"rotate" && (a.size() == 1 || a.size() == 3)) {
            const double cx = a.size() == 3 ? a[1] : 0, cy = a.size() == 3 ? a[2] : 0;
            step.translate(cx, cy);
            step.rotate(a[0]);
            step.translate(-cx, -cy);
        } else if (name == u"matrix" && a.size() == 6) {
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

void ApplyStrokeAndFill(const kp::xml::Element& element, IKpRenderProperty* render, bool inGroup,
                        const IWBGroupStyle& style) {
    if (!render || element.isNull()) return;
    if (const auto fill = ownOrGroup(element, "fill", inGroup, style.fill); fill && !fill->isEmpty()) {
        if (isNone(*fill)) {
            render->SetFillColorTransparency(0);
        } else {
            const Argb colour = ParseColor(*fill);
            render->SetFillColor(colour);
            // The render property keeps its alpha apart: a colour's own one goes there.
            if ((colour >> 24) != 0xFF) render->SetFillColorTransparency(int32_t(colour >> 24));
        }
    }
    if (const auto o = ownOrGroup(element, "fill-opacity", inGroup, style.fillOpacity))
        render->SetFillColorTransparency(opacityByte(leadingNumber(*o, 0)));
    if (HasAttr(element, "stroke")) {
        const QString stroke = AttrText(element, "stroke");
        if (isNone(stroke)) render->SetDrawColorTransparency(0);
        else if (!stroke.isEmpty()) {
            const Argb colour = ParseColor(stroke);
            render->SetDrawColor(colour);
            if ((colour >> 24) != 0xFF) render->SetDrawColorTransparency(int32_t(colour >> 24));
        }
    }
    if (const auto o = ownOrGroup(element, "stroke-opacity", inGroup, style.strokeOpacity))
        render->SetDrawColorTransparency(opacityByte(leadingNumber(*o, 0)));
    if (const auto w = ownOrGroup(element, "stroke-width", inGroup, style.strokeWidth)) {
        const double width = leadingNumber(*w, 1);
        if (width >= 0 && width <= 1000) render->SetWidth(float(width));
        else qCInfo(tiberelLog) << "import: stroke width" << width << "left out";
    }
    if (const auto cap = ownOrGroup(element, "stroke-linecap", inGroup, style.strokeLinecap)) {
        const QString c = cap->isEmpty() ? QStringLiteral("butt") : *cap;
        render->SetEndCap(c == u"butt" ? 0 : c == u"square" ? 1 : 2);
    }
    if (HasAttr(element, "stroke-lineshape-end")) render->SetEndCap(capOfShape(AttrText(element, "stroke-lineshape-end")));
    if (HasAttr(element, "stroke-lineshape-start"))
        render->SetStartCap(capOfShape(AttrText(element, "stroke-lineshape-start")));
    if (const auto dash = ownOrGroup(element, "stroke-dasharray", inGroup, style.strokeDasharray)) {
        const QString d = dash->trimmed();
        if (std::any_of(d.cbegin(), d.cend(), [](QChar ch) { return ch.isSpace() || ch == u','; })) render->SetDashStyle(3);
    }
}

} // namespace kp::tiberel
