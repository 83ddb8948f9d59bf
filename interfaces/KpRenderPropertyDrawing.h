// Drawing pieces of the render property that Qt does not offer as such: the
// 53 hatch patterns, the dash proportions, line caps that differ at the two
// ends of a line (triangle and anchor caps included) and the loading of
// texture pictures. Header-only so that every item server shares them.
#pragma once

#include "interfaces/IKpRenderProperty.h"

#include <QBrush>
#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QtMath>

#include <array>
#include <cmath>

namespace kp {

inline const QLoggingCategory& renderPropertyLog() {
    static const QLoggingCategory category("kp.renderproperty");
    return category;
}

constexpr int32_t kHatchStyleMin = 0;
constexpr int32_t kHatchStyleMax = 52;

namespace detail {

constexpr uint8_t rotr8(uint8_t v, int n) {
    n &= 7;
    return uint8_t((v >> n) | (v << ((8 - n) & 7)));
}
constexpr uint8_t rotl8(uint8_t v, int n) {
    n &= 7;
    return uint8_t((v << n) | (v >> ((8 - n) & 7)));
}
using HatchRows = std::array<uint8_t, 8>;

// A downward diagonal ("\") made of the given row pattern, moved one pixel
// right per row; the upward one ("/") is its mirror.
constexpr HatchRows downward(uint8_t row0) {
    HatchRows r{};
    for (int i = 0; i < 8; ++i) r[i] = rotr8(row0, i);
    return r;
}
constexpr HatchRows upward(uint8_t row0) {
    HatchRows r{};
    for (int i = 0; i < 8; ++i) r[i] = rotl8(row0, i);
    return r;
}
constexpr HatchRows rows(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e, uint8_t f, uint8_t g, uint8_t h) {
    return HatchRows{a, b, c, d, e, f, g, h};
}
constexpr HatchRows same(uint8_t v) { return rows(v, v, v, v, v, v, v, v); }

// Ordered dither: a pixel is set when its threshold lies below the coverage.
constexpr HatchRows percent(int pct) {
    constexpr int bayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
    };
    HatchRows r{};
    const int setCount = (pct * 64 + 50) / 100;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (bayer[y][x] < setCount) r[y] |= uint8_t(0x80 >> x);
    return r;
}

// Bit rows of the hatch styles 0 to 52; the top bit is the leftmost pixel,
// a set bit is drawn in the fore colour, a clear one in the back colour.
constexpr std::array<HatchRows, 53> kHatchPatterns = {
    rows(0xFF, 0, 0, 0, 0, 0, 0, 0),                          // 0 horizontal
    same(0x80),                                               // 1 vertical
    downward(0x80),                                           // 2 forward diagonal
    upward(0x01),                                             // 3 backward diagonal
    rows(0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80),     // 4 cross
    rows(0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81),     // 5 diagonal cross
    percent(5), percent(10), percent(20), percent(25),        // 6..9
    percent(30), percent(40), percent(50), percent(60),       // 10..13
    percent(70), percent(75), percent(80), percent(90),       // 14..17
    downward(0x88),                                           // 18 light downward diagonal
    upward(0x11),                                             // 19 light upward diagonal
    downward(0xCC),                                           // 20 dark downward diagonal
    upward(0x33),                                             // 21 dark upward diagonal
    downward(0xE0),                                           // 22 wide downward diagonal
    upward(0x07),                                             // 23 wide upward diagonal
    same(0x88),                                               // 24 light vertical
    rows(0xFF, 0, 0, 0, 0xFF, 0, 0, 0),                       // 25 light horizontal
    same(0xAA),                                               // 26 narrow vertical
    rows(0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0),                 // 27 narrow horizontal
    same(0xCC),                                               // 28 dark vertical
    rows(0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0),                 // 29 dark horizontal
    rows(0, 0, 0, 0, 0x88, 0x44, 0x22, 0x11),                 // 30 dashed downward diagonal
    rows(0, 0, 0, 0, 0x11, 0x22, 0x44, 0x88),                 // 31 dashed upward diagonal
    rows(0xF0, 0, 0, 0, 0x0F, 0, 0, 0),                       // 32 dashed horizontal
    rows(0x80, 0x80, 0x80, 0x80, 0x08, 0x08, 0x08, 0x08),     // 33 dashed vertical
    rows(0x80, 0x10, 0x02, 0x40, 0x04, 0x01, 0x20, 0x08),     // 34 small confetti
    rows(0xB0, 0x30, 0x03, 0x1B, 0xD8, 0xC0, 0x0C, 0x0D),     // 35 large confetti
    rows(0x81, 0x42, 0x24, 0x18, 0x81, 0x42, 0x24, 0x18),     // 36 zig zag
    rows(0x00, 0x18, 0xA4, 0x03, 0x00, 0x18, 0xA4, 0x03),     // 37 wave
    rows(0x01, 0x02, 0x04, 0x08, 0x18, 0x24, 0x42, 0x81),     // 38 diagonal brick
    rows(0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08),     // 39 horizontal brick
    rows(0x88, 0x54, 0x22, 0x45, 0x88, 0x14, 0x22, 0x51),     // 40 weave
    rows(0xAA, 0x55, 0xAA, 0x55, 0xF0, 0xF0, 0xF0, 0xF0),     // 41 plaid
    rows(0x00, 0x20, 0x10, 0x20, 0x00, 0x04, 0x08, 0x04),     // 42 divot
    rows(0xAA, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00),     // 43 dotted grid
    rows(0x80, 0x00, 0x22, 0x00, 0x08, 0x00, 0x22, 0x00),     // 44 dotted diamond
    rows(0x03, 0x0C, 0x30, 0xC0, 0x40, 0x20, 0x10, 0x08),     // 45 shingle
    rows(0xFF, 0x66, 0xFF, 0x99, 0xFF, 0x66, 0xFF, 0x99),     // 46 trellis
    rows(0x77, 0x98, 0xF8, 0xF8, 0x77, 0x89, 0x8F, 0x8F),     // 47 sphere
    rows(0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88),     // 48 small grid
    rows(0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33),     // 49 small checker board
    rows(0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F),     // 50 large checker board
    rows(0x82, 0x44, 0x28, 0x10, 0x28, 0x44, 0x82, 0x01),     // 51 outlined diamond
    rows(0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0x00),     // 52 solid diamond
};

} // namespace detail

// The 8 x 8 tile of a hatch style; styles outside 0..52 draw as style 0.
inline QImage hatchTile(int32_t style, ULONG foreColor, ULONG backColor) {
    if (style < kHatchStyleMin || style > kHatchStyleMax) style = 0;
    const auto& bits = detail::kHatchPatterns[size_t(style)];
    QImage tile(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < 8; ++x) line[x] = (bits[size_t(y)] & (0x80 >> x)) ? foreColor : backColor;
    }
    return tile;
}

inline QBrush makeHatchBrush(int32_t style, ULONG foreColor, ULONG backColor) {
    return QBrush(hatchTile(style, foreColor, backColor));
}

inline QColor argbColor(ULONG argb) { return QColor::fromRgba(QRgb(argb)); }

// Dash proportions in multiples of the pen width.
inline QList<qreal> dashPattern(int32_t dashStyle) {
    switch (dashStyle) {
    case kDashStyleDash: return {3, 1};
    case kDashStyleDot: return {1, 1};
    case kDashStyleDashDot: return {3, 1, 1, 1};
    case kDashStyleDashDotDot: return {3, 1, 1, 1, 1, 1};
    default: return {};
    }
}

inline void applyDashStyle(QPen& pen, int32_t dashStyle) {
    const QList<qreal> pattern = dashPattern(dashStyle);
    if (pattern.isEmpty()) pen.setStyle(Qt::SolidLine);
    else pen.setDashPattern(pattern);
}

// Qt's own cap for a cap value; caps Qt lacks are drawn as extra shapes
// over a flat end (see strokeWithCaps).
inline Qt::PenCapStyle qtCapFor(int32_t cap) {
    switch (cap) {
    case kLineCapSquare: return Qt::SquareCap;
    case kLineCapRound: return Qt::RoundCap;
    default: return Qt::FlatCap;
    }
}

inline bool isQtNativeCap(int32_t cap) {
    return cap == kLineCapFlat || cap == kLineCapSquare || cap == kLineCapRound || cap == kLineCapNoAnchor ||
           cap == kLineCapCustom;
}

// The pen's single cap: Qt has one cap for both ends, so it carries the cap
// only when both ends agree and Qt draws it; otherwise the ends stay flat and
// strokeWithCaps adds the cap shapes.
inline void applyCaps(QPen& pen, int32_t startCap, int32_t endCap) {
    if (startCap == endCap && isQtNativeCap(startCap)) pen.setCapStyle(qtCapFor(startCap));
    else pen.setCapStyle(Qt::FlatCap);
}

// Shape of one cap at `end` for a line arriving in direction `dir` (unit
// vector pointing out of the line), for a pen of width w.
inline QPainterPath capShape(int32_t cap, QPointF end, QPointF dir, qreal w) {
    QPainterPath shape;
    const QPointF n(-dir.y(), dir.x());  // normal
    const qreal h = w / 2;
    switch (cap) {
    case kLineCapSquare: {
        QPolygonF p{end + n * h, end + n * h + dir * h, end - n * h + dir * h, end - n * h};
        shape.addPolygon(p);
        break;
    }
    case kLineCapRound: shape.addEllipse(end, h, h); break;
    case kLineCapTriangle: {
        QPolygonF p{end + n * h, end + dir * h, end - n * h};
        shape.addPolygon(p);
        break;
    }
    case kLineCapSquareAnchor: {
        const qreal s = w;  // anchor caps are twice the pen width across
        QPolygonF p{end + n * s + dir * s, end - n * s + dir * s, end - n * s - dir * s, end + n * s - dir * s};
        shape.addPolygon(p);
        break;
    }
    case kLineCapRoundAnchor: shape.addEllipse(end, w, w); break;
    case kLineCapDiamondAnchor: {
        QPolygonF p{end + dir * w, end + n * w, end - dir * w, end - n * w};
        shape.addPolygon(p);
        break;
    }
    case kLineCapArrowAnchor: {
        QPolygonF p{end + dir * w, end + n * w - dir * w, end - n * w - dir * w};
        shape.addPolygon(p);
        break;
    }
    default: break;
    }
    shape.closeSubpath();
    return shape;
}

// The outline a pen with these caps covers along `path`, as one fillable
// area (so translucent pens do not darken where caps overlap the line).
inline QPainterPath strokeOutline(const QPainterPath& path, const QPen& pen, int32_t startCap, int32_t endCap) {
    QPainterPathStroker stroker(pen);
    const bool native = startCap == endCap && isQtNativeCap(startCap);
    stroker.setCapStyle(native ? qtCapFor(startCap) : Qt::FlatCap);
    QPainterPath outline = stroker.createStroke(path);
    if (native || path.isEmpty()) return outline.simplified();
    const qreal w = pen.widthF() > 0 ? pen.widthF() : 1.0;
    auto unit = [](qreal angleDeg) {
        const qreal a = qDegreesToRadians(angleDeg);
        return QPointF(std::cos(a), -std::sin(a));
    };
    // angleAtPercent is counter-clockwise in degrees with y up on screen.
    const QPointF startDir = -unit(path.angleAtPercent(0));
    const QPointF endDir = unit(path.angleAtPercent(1));
    outline.setFillRule(Qt::WindingFill);
    outline.addPath(capShape(startCap, path.pointAtPercent(0), startDir, w));
    outline.addPath(capShape(endCap, path.pointAtPercent(1), endDir, w));
    return outline.simplified();
}

// Strokes a path with the render property's pen and its two caps.
inline void strokeWithCaps(QPainter& painter, const QPainterPath& path, const QPen& pen, int32_t startCap,
                           int32_t endCap) {
    if (startCap == endCap && isQtNativeCap(startCap)) {
        painter.strokePath(path, pen);
        return;
    }
    painter.fillPath(strokeOutline(path, pen, startCap, endCap), pen.brush());
}

// Loads a texture picture. Only regular files are read (no folders, devices
// or pipes); a picture that cannot be read gives a null image and a log line.
inline QImage loadTexturePicture(const QString& storedPath) {
    if (storedPath.isEmpty()) return {};
    QString path = storedPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(path);
    if (!info.exists()) {
        qCWarning(renderPropertyLog) << "texture picture not found:" << storedPath;
        return {};
    }
    if (!info.isFile()) {
        qCWarning(renderPropertyLog) << "texture picture is not a regular file:" << storedPath;
        return {};
    }
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(renderPropertyLog) << "texture picture unreadable:" << storedPath << reader.errorString();
        return {};
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A tiling texture brush; a null picture gives a brush that draws nothing.
inline QBrush makeTextureBrush(const QImage& picture) {
    if (picture.isNull()) return QBrush(Qt::NoBrush);
    return QBrush(picture);
}

} // namespace kp
