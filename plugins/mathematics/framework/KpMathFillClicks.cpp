/*
 * Translates between the texts and brushes of the fill tool and the colour objects that hold a
 * region's fill. ChangeFillRegion in the header first has ParseFillName read the region and state,
 * then hands the region's colour to FillColorFromBrush; FillRegionValue goes the other way through
 * BrushFromColor. The fill type number stored in the colour (0 solid, 1 linear gradient, 2 hatch,
 * 3 texture) links both directions, so the two functions must agree on it. No state is kept
 * between calls.
 */
#include "plugins/mathematics/framework/KpMathFillClicks.h"

#include "interfaces/KpRenderPropertyDrawing.h"

#include <QGradient>
#include <QImage>
#include <QLinearGradient>

namespace kp::numerion {

namespace {

// Writes the first colour's four channels and nothing else; the callers set the fill type and the
// second colour themselves.
void setFirst(IColor& c, const QColor& q) {
    c.setr(q.red());
    c.setg(q.green());
    c.setb(q.blue());
    c.seta(q.alpha());
}

} // namespace

QString FillRegionName(int32_t region) { return QStringLiteral("FillRegion%1").arg(region); }
// ParseFillName reads this text back only for regions 0 to 5 and one-digit states: state 12 makes
// it 19 characters long, which is refused.
QString FillRegionShownName(int32_t region, int32_t state) {
    return QStringLiteral("FillRegion%1 Fill=%2").arg(region).arg(state);
}

// The two lengths do most of the work: the prefix is 10 characters, the region digit makes 11, and
// " Fill=" with its digit makes 18. "FillRegion3 Fill=2" gives region 3 and state 2, "FillRegion3"
// gives state 1. The request can be partly written when the answer is false, so use it only on
// true.
bool ParseFillName(const QString& name, FillNameRequest& request) {
    static const QString prefix = QStringLiteral("FillRegion");
    if (name.size() != 11 && name.size() != 18) return false;
    if (!name.startsWith(prefix)) return false;
    const QChar digit = name.at(10);
    if (digit < QLatin1Char('0') || digit > QLatin1Char('5')) return false;
    request.region = digit.unicode() - '0';
    request.state = 1;
    if (name.size() == 18) {
        if (name.mid(11, 6) != QLatin1String(" Fill=")) return false;
        const QChar state = name.at(17);
        if (state < QLatin1Char('0') || state > QLatin1Char('9')) return false;
        request.state = state.unicode() - '0';
    }
    return true;
}

// Recovers the style by trial: it takes the tile's two colours, redraws each known style with them
// and compares whole images. The outputs are written only on a match, which lets callers preset
// their defaults.
bool ReadHatchBrush(const QBrush& brush, int32_t& style, uint32_t& foreColor, uint32_t& backColor) {
    const QImage tile = brush.textureImage().convertToFormat(QImage::Format_ARGB32);
    if (tile.width() != 8 || tile.height() != 8) return false;
    const QRgb a = tile.pixel(0, 0);
    QRgb b = a;
    for (int y = 0; y < 8 && b == a; ++y)
        for (int x = 0; x < 8 && b == a; ++x)
            b = tile.pixel(x, y);
    // Nothing in the tile tells which colour is the foreground, so each style is tried both ways
    // round, with the top left pixel as background first.
    for (int32_t s = kHatchStyleMin; s <= kHatchStyleMax; ++s)
        for (const auto& [fore, back] : {std::pair{b, a}, std::pair{a, b}}) {
            if (kp::hatchTile(s, fore, back) == tile) {
                style = s;
                foreColor = fore;
                backColor = back;
                return true;
            }
        }
    return false;
}

HRESULT FillColorFromBrush(IColor& color, const QString& brushType, const QString& parameter, const QBrush* brush) {
    if (brushType == QLatin1String(kBrushSolid)) {
        // Without a brush the colour keeps its channels and just becomes a solid fill.
        if (brush) setFirst(color, brush->color());
        color.setFillType(0);
        return S_OK;
    }
    if (brushType == QLatin1String(kBrushLinearGradient)) {
        QColor first(0, 0, 0, 255), second(0, 0, 0, 255);
        const QGradient* gradient = brush ? brush->gradient() : nullptr;
        if (gradient && gradient->type() == QGradient::LinearGradient && gradient->stops().size() >= 2) {
            // Only the end stops survive, since the colour stores two colours; with no usable
            // linear gradient both stay opaque black.
            first = gradient->stops().first().second;
            second = gradient->stops().last().second;
        }
        setFirst(color, first);
        SetSecondColor(color, second);
        color.setGradientType(parameter.toInt());
        color.setFillType(1);
        return S_OK;
    }
    if (brushType == QLatin1String(kBrushHatch)) {
        int32_t style = 0;
        uint32_t fore = 0xFF000000u, back = 0xFFFFFFFFu;
        // When there is no brush, or it is no known hatch, the presets stand: style 0, black on
        // white.
        if (brush) ReadHatchBrush(*brush, style, fore, back);
        setFirst(color, QColor::fromRgba(fore));
        SetSecondColor(color, QColor::fromRgba(back));
        color.setBrushType(style);
        color.setFillType(2);
        return S_OK;
    }
    if (brushType == QLatin1String(kBrushTexture)) {
        color.setPicturePath(parameter);
        color.setFillType(3);
        return S_OK;
    }
    return S_FALSE;
}

void BrushFromColor(const IColor& color, bool solidOnly, const QString& documentFolder, QString& brushType,
                    QBrush& brush) {
    // A solid-only region ignores its stored fill type, and an unknown type also ends in the solid
    // default below.
    const int32_t type = solidOnly ? 0 : color.getFillType();
    switch (type) {
    case 1: {
        QLinearGradient gradient(0, 0, 1, 1);
        gradient.setColorAt(0, FirstColorOf(color));
        gradient.setColorAt(1, SecondColorOf(color));
        brushType = QLatin1String(kBrushLinearGradient);
        brush = QBrush(gradient);
        return;
    }
    case 2:
        brushType = QLatin1String(kBrushHatch);
        brush = kp::makeHatchBrush(color.getBrushType(), FirstColorOf(color).rgba(), SecondColorOf(color).rgba());
        return;
    case 3: {
        brushType = QLatin1String(kBrushTexture);
        const QImage picture = CachedTexture(TexturePathInside(color.getPicturePath(), documentFolder));
        // A picture that does not load gives an empty brush, while the brush type still answers
        // texture.
        brush = picture.isNull() ? QBrush(Qt::NoBrush) : QBrush(picture);
        return;
    }
    default:
        brushType = QLatin1String(kBrushSolid);
        brush = QBrush(FirstColorOf(color));
        return;
    }
}

} // namespace kp::numerion
