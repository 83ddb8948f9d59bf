/*
 * Gives the circle, ellipse and triangle items their common helpers for reading stored values,
 * building outline paths, answering the property browser and drawing labels. The browser functions
 * are stateless: each takes the figure's table, finds the entry by its dispid and answers from
 * that, with choice texts coming from one shared list. A choice's position in that list is its
 * cookie, which ties the strings answered to the value later put. Paths are passed as raw ArtVpath
 * buffers, and temporary ones are freed here.
 */
#include "plugins/mathematics/plane/KpMath2DFigureParts.h"

#include "art/Art2D.h"
#include "art/ArtMath.h"
#include "art/ArtValues.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpRenderProperty.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kp::plane {

int32_t ExtendHatchCategory() {
    IKpApplication* app = HostApplication();
    if (!app) return -5;
    QString value;
    if (app->QueryFunFromConf(QStringLiteral("BO_MathMatics_ExtendHatch"), &value) != S_OK) return 0;
    // Just the text "0" counts as off; "00", "false" or an empty answer all give -5.
    return value.compare(QLatin1String("0"), Qt::CaseInsensitive) == 0 ? 0 : -5;
}

uint32_t ArgbOf(const IColor* c) {
    // A missing colour counts as opaque black here, while ColorArgb answers 0 for it.
    if (!c) return 0xFF000000u;
    // The masks keep an out-of-range component from spilling into its neighbour. Alpha 143 with
    // blue 255 and no red or green packs to 0x8F0000FF.
    return (uint32_t(c->geta() & 0xFF) << 24) | (uint32_t(c->getr() & 0xFF) << 16) | (uint32_t(c->getg() & 0xFF) << 8) |
           uint32_t(c->getb() & 0xFF);
}

void SetArgb(IColor* c, uint32_t argb) {
    if (!c) return;
    c->seta(int(argb >> 24));
    c->setr(int((argb >> 16) & 0xFF));
    c->setg(int((argb >> 8) & 0xFF));
    c->setb(int(argb & 0xFF));
}

void ReadOlderLine(const kp::xml::Element& item, IKpRenderProperty* render, int32_t* width, IColor* fill, IColor* line,
                   int32_t* mode) {
    const kp::xml::Element stored = item.isNull() ? kp::xml::Element() : item.firstChildElement("RenderProperty");
    if (stored.isNull() || !render) return;
    // An attribute that is present but empty counts as absent.
    auto has = [&](const char* name) {
        const char* text = stored.attributeUtf8(name);
        return text && *text;
    };
    auto number = [&](const char* name) {
        bool ok = false;
        const double v = has(name) ? QByteArray(stored.attributeUtf8(name)).trimmed().toDouble(&ok) : 0;
        return ok && std::isfinite(v);
    };
    if (!number("Width") && !has("FillColor") && !has("DrawColor") && !number("DashStyle")) {
        qCWarning(kp::numerion::mathLog) << "older figure's render property carries no readable line; its defaults stay";
        return;
    }
    float w = 0;
    ULONG argb = 0;
    int32_t dash = 0;
    // The stored text only decides whether the width is taken; the value itself comes from the
    // render property. Without that test, the render property's own value would replace the
    // figure's default when nothing was stored.
    if (width && number("Width") && SUCCEEDED(render->GetWidth(&w)) && std::isfinite(w)) *width = TruncClamp(w);
    if (fill && has("FillColor") && SUCCEEDED(render->GetFillColor(&argb))) SetArgb(fill, uint32_t(argb));
    if (line && has("DrawColor") && SUCCEEDED(render->GetDrawColor(&argb))) SetArgb(line, uint32_t(argb));
    // The unsigned cast folds negative styles into the upper test: -1 becomes a huge number and so
    // gives 3, as does 5, while 2 stays 2.
    if (mode && number("DashStyle") && SUCCEEDED(render->GetDashStyle(&dash))) *mode = uint32_t(dash) > 3 ? 3 : dash;
}

int32_t ReadChoice(const kp::xml::Element& e, const char* name, int32_t missing, int32_t lo, int32_t hi,
                   int32_t fallback) {
    const int32_t v = ReadInt(e, name, missing);
    // The missing value passes even when it lies outside the range, so the caller can tell it
    // apart. With missing -1, range 0 to 3 and fallback 0, an absent attribute gives -1, a stored
    // 7 gives 0 and a stored 2 gives 2.
    if (v == missing || (v >= lo && v <= hi)) return v;
    qCWarning(kp::numerion::mathLog) << name << "holds" << v << "outside" << lo << "to" << hi << "; read as" << fallback;
    return fallback;
}

ArtVpath* TrianglePath(const QPoint (&v)[3]) {
    const KpArtPoint points[3] = {{v[0].x(), v[0].y()}, {v[1].x(), v[1].y()}, {v[2].x(), v[2].y()}};
    const bool forward = PointDirect(points, 3) != 0;
    QPointF ring[4];
    for (int i = 0; i < 3; ++i)
        ring[i] = QPointF(v[forward ? i : 2 - i]);
    // The fourth point repeats whichever vertex came first, so the ring closes in both directions.
    ring[3] = ring[0];
    return PolylinePath(ring, 4);
}

ArtVpath* ClosedOutline(CArt2D& art, const ArtVpath* path, int32_t w1, int32_t mode, ArtVpath** widthPath) {
    ArtVpath* dashed = mode != 0 ? DashedLine(art, path, w1, mode) : nullptr;
    // Without a dashed path, the plain path is stroked, and the join value below follows the same
    // choice.
    const ArtVpath* line = dashed ? dashed : path;
    const uint32_t join = dashed ? 0 : 2;
    ArtVpath* outline = art.Stroke(line, w1, join);
    if (widthPath) *widthPath = art.StrokeAsWidth(line, w1, join);
    // Both strokes read the dashed path, so it may be freed only after them. For a solid line this
    // is free(nullptr), which does nothing.
    std::free(dashed);
    return outline;
}

double AngleOpposite(double a, double b, double c) {
    const double d = 2 * a * b;
    // Written as a negated comparison so that NaN is caught along with 0.
    if (!(std::fabs(d) > 0) || !std::isfinite(d)) return 0;
    const double q = (a * a + b * b - c * c) / d;
    // Very large sides can overflow the squares to infinity, and clamp would let a NaN through to
    // acos.
    if (!std::isfinite(q)) return 0;
    // Sides 3, 4, 5 give a quotient of 0 and so a right angle. Sides 1, 2, 5 form no triangle: the
    // quotient is -5, clamped to -1, and the answer is pi.
    return std::acos(std::clamp(q, -1.0, 1.0));
}

namespace {

const FigureProperty* findProperty(std::span<const FigureProperty> table, DISPID dispid) {
    for (const FigureProperty& p : table)
        if (p.dispid == dispid) return &p;
    return nullptr;
}

// The texts of a choice list, in cookie order from 0.
QStringList choiceTexts(FigureChoices choices) {
    // Each text's position is its cookie and, except for length units, the integer that gets put,
    // so reordering a list changes what a choice means.
    switch (choices) {
    case FigureChoices::LineStyles: return {"Solid", "Dash", "Dot", "Dash dot"};
    case FigureChoices::LengthUnits: return {"m", "dm", "cm"};
    case FigureChoices::TriangleCircles:
        return {"Show neither", "Show circumcircle", "Show inscribed circle", "Show both"};
    case FigureChoices::TriangleKinds:
        return {"Arbitrary triangle", "Equilateral triangle", "Isosceles Triangle", "Right triangle"};
    case FigureChoices::AngleUnits: return {"Degree", "Radian"};
    case FigureChoices::Precisions: return {"Unit", "Deci", "Percent", "Milli", "Ten-thousandth"};
    default: return {};
    }
}

} // namespace

HRESULT FigureDisplayName(std::span<const FigureProperty> table, DISPID dispid, QString* name) {
    const FigureProperty* p = findProperty(table, dispid);
    // Tested before the pointer, so an unknown property gives E_FAIL even with a null name.
    if (!p || !p->label) return E_FAIL;
    if (!name) return E_POINTER;
    *name = QString::fromUtf8(p->label);
    return S_OK;
}

HRESULT FigurePredefinedStrings(std::span<const FigureProperty> table, DISPID dispid, CALPOLESTR* strings,
                                CADWORD* cookies) {
    if (!strings || !cookies) return E_POINTER;
    const FigureProperty* p = findProperty(table, dispid);
    const QStringList texts = p ? choiceTexts(p->choices) : QStringList();
    if (texts.isEmpty()) return E_NOTIMPL;
    strings->elems = texts;
    cookies->elems.clear();
    for (qsizetype i = 0; i < texts.size(); ++i)
        cookies->elems << DWORD(i);
    return S_OK;
}

HRESULT FigurePredefinedValue(std::span<const FigureProperty> table, DISPID dispid, DWORD cookie, KpVariant* value) {
    if (!value) return E_POINTER;
    const FigureProperty* p = findProperty(table, dispid);
    const QStringList texts = p ? choiceTexts(p->choices) : QStringList();
    if (texts.isEmpty()) return E_NOTIMPL;
    // The cookie is unsigned, so this one test covers the whole range. Cookie 2 then gives the
    // text "cm" for length units but the integer 2 for line styles.
    if (cookie >= DWORD(texts.size())) return E_INVALIDARG;
    *value = p->choices == FigureChoices::LengthUnits ? KpVariant(texts.at(qsizetype(cookie)))
                                                     : KpVariant::fromI4(int32_t(cookie));
    return S_OK;
}

HRESULT FigurePropertyValue(std::span<const FigureProperty> table, DISPID dispid, IUnknown** value) {
    // Cleared first, so the caller holds null on each failure found below.
    if (value) *value = nullptr;
    const FigureProperty* p = findProperty(table, dispid);
    if (!p || p->value == FigureValue::None) return E_FAIL;
    if (!value) return E_POINTER;
    return ValueManager().CreateValueInterface(reinterpret_cast<void**>(value), p->value == FigureValue::Point
                                                                                   ? kp::numerion::kValuePoint
                                                                                   : kp::numerion::kValueColor);
}

void DrawRedLabel(QPainter* painter, const QPointF& topLeft, const QString& text, double pixelSize) {
    if (!painter || text.isEmpty() || !CanDrawText() || !(pixelSize > 0) || !std::isfinite(pixelSize)) return;
    // The font is made at a fixed size and the painter scaled to the size
    // asked for, which may lie between whole pixels.
    constexpr int kBase = 12;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kBase);
    const qreal ascent = QFontMetricsF(font).ascent();
    // The transform and hints are saved here and put back at the end; the font and pen set below
    // stay on the painter.
    const QTransform world = painter->worldTransform();
    const QPainter::RenderHints hints = painter->renderHints();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setFont(font);
    painter->setPen(QColor::fromRgba(0xFFFF0000u));
    // Qt applies the leftmost transform first: the text is scaled, then moved to topLeft, then
    // taken through the old world transform. The position is therefore not scaled itself; a size
    // of 18 scales the glyphs by 1.5.
    painter->setWorldTransform(QTransform::fromScale(pixelSize / kBase, pixelSize / kBase) *
                               QTransform::fromTranslate(topLeft.x(), topLeft.y()) * world);
    // drawText places the baseline, so going down by the ascent puts the top of the text at
    // topLeft. The ascent is in the base font's units and scales with the glyphs.
    painter->drawText(QPointF(0, ascent), text);
    painter->setWorldTransform(world);
    painter->setRenderHints(hints, true);
    // The call before only switches hints on; this one switches off those that were not set at the
    // start.
    painter->setRenderHints(~hints, false);
}

} // namespace kp::plane
