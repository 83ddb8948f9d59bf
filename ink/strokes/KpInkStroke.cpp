#include "ink/strokes/KpInkStroke.h"

#include "helpers/KpHelperPaddedFixed.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kp::ink {

Q_LOGGING_CATEGORY(inkLog, "kp.ink")

bool IsSafeTextureName(const QString& name) {
    if (name.isEmpty()) return false;
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1Char('/'))) return false;
    if (n.size() >= 2 && n[1] == QLatin1Char(':')) return false;
    for (const QString& part : n.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part == QLatin1String("..")) return false;
    return true;
}

QString JoinTextureName(const QString& folder, const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString f = folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f + n;
}

namespace {
// The stored precision of a point list: one decimal.
constexpr double kPointPrecision = 0.1;
bool belowPrecision(float d) { return d != 0.0f && std::fabs(double(d)) < kPointPrecision; }
} // namespace

bool IsSlowPointList(const std::vector<KpInkPoint>& points) {
    for (size_t i = 1; i < points.size(); ++i)
        if (belowPrecision(points[i].x - points[i - 1].x) || belowPrecision(points[i].y - points[i - 1].y))
            return true;
    return false;
}

namespace {

// One piece of a stored list, between commas: the stored form, blanks,
// [-] digits [. digits] (at most 15 digits) and blanks, read in place; any
// other piece is read by Qt's reader as the earlier readers read it.
struct Piece {
    const char* begin;
    const char* end;
};

// The next non-empty piece from p on (p is moved past it and its comma);
// false at the end of the text.
inline bool nextPiece(const char*& p, Piece& piece) {
    while (*p == ',') ++p;
    if (!*p) return false;
    piece.begin = p;
    while (*p && *p != ',') ++p;
    piece.end = p;
    if (*p) ++p;
    return true;
}

constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

inline bool plainReal(const Piece& piece, double& value) {
    const char* p = piece.begin;
    while (p < piece.end && *p == ' ') ++p;
    const bool negative = p < piece.end && *p == '-';
    p += negative;
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    unsigned d;
    while (p < piece.end && (d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10) {
        mantissa = mantissa * 10 + d;
        ++digits;
        ++p;
    }
    if (digits == 0) return false;
    if (p < piece.end && *p == '.') {
        ++p;
        while (p < piece.end && (d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10) {
            mantissa = mantissa * 10 + d;
            ++decimals;
            ++p;
        }
        if (decimals == 0) return false;
    }
    if (digits + decimals > 15) return false;
    while (p < piece.end && *p == ' ') ++p;
    if (p != piece.end) return false;
    const double v = double(mantissa) / kTens[decimals];
    value = negative ? -v : v;
    return true;
}

inline bool plainInteger(const Piece& piece, int64_t& value) {
    const char* p = piece.begin;
    while (p < piece.end && *p == ' ') ++p;
    const bool negative = p < piece.end && *p == '-';
    p += negative;
    int64_t v = 0;
    int digits = 0;
    unsigned d;
    while (p < piece.end && (d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10) {
        v = v * 10 + int64_t(d);
        if (++digits > 18) return false;
        ++p;
    }
    if (digits == 0) return false;
    while (p < piece.end && *p == ' ') ++p;
    if (p != piece.end) return false;
    value = negative ? -v : v;
    return true;
}

QString pieceText(const Piece& piece) {
    return QString::fromUtf8(piece.begin, qsizetype(piece.end - piece.begin)).trimmed();
}

} // namespace

std::vector<KpInkPoint> ParsePointList(const char* text) {
    std::vector<KpInkPoint> points;
    if (!text) return points;
    // Room for the usual stored numbers (about six bytes each), never more
    // than the text can hold.
    const size_t length = std::strlen(text);
    points.reserve(std::min<size_t>(length / 10 + 1, size_t(1) << 22));
    const char* p = text;
    double x = 0, y = 0;
    Piece first, second;
    size_t count = 0;  // the pieces met
    bool ended = false;
    while (nextPiece(p, first)) {
        ++count;
        if (!nextPiece(p, second)) break;
        ++count;
        if (ended) continue;
        double dx = 0, dy = 0;
        bool okX = plainReal(first, dx), okY = plainReal(second, dy);
        if (!okX) dx = pieceText(first).toDouble(&okX);
        if (!okY) dy = pieceText(second).toDouble(&okY);
        const double nx = points.empty() ? dx : x + dx;
        const double ny = points.empty() ? dy : y + dy;
        if (!okX || !okY || !std::isfinite(nx) || !std::isfinite(ny) || std::fabs(nx) > 1e30 || std::fabs(ny) > 1e30) {
            qCWarning(inkLog) << "stroke point list ends at an unreadable or unbounded number, point" << points.size();
            ended = true;
            continue;
        }
        x = nx;
        y = ny;
        points.emplace_back(float(x), float(y), 0, 0.5f);
    }
    if (count % 2 != 0)
        qCWarning(inkLog) << "stroke point list with an odd count of numbers:" << count << "- last dropped";
    // A list of shorter numbers than reserved for grew to twice its room:
    // the points a lesson holds keep only their own size.
    if (points.capacity() - points.size() > points.size() / 8 + 2) points.shrink_to_fit();
    return points;
}

void ParseTimeList(const char* text, std::vector<KpInkPoint>& points) {
    if (!text) text = "";
    const char* p = text;
    Piece piece;
    size_t count = 0;
    int64_t t = 0;
    while (nextPiece(p, piece)) {
        const size_t i = count++;
        if (i >= points.size()) continue;
        int64_t v = 0;
        if (!plainInteger(piece, v)) v = pieceText(piece).toLongLong();
        // t stays in the 32-bit range, so the sum never leaves 64 bits
        // unless v is near their end: it is clamped first.
        v = std::clamp<int64_t>(v, std::numeric_limits<int64_t>::min() / 2, std::numeric_limits<int64_t>::max() / 2);
        t = i == 0 ? v : t + v;
        t = std::clamp<int64_t>(t, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        points[i].time = int32_t(t);
    }
    if (count > points.size())
        qCWarning(inkLog) << "stroke time list holds" << count << "values for" << points.size()
                          << "points: the rest ignored";
}

void FormatPointList(const std::vector<KpInkPoint>& points, std::string& out) {
    using KpHelperString::Utf8::AppendPaddedFixed;
    out.clear();
    out.reserve(points.size() * 12);
    // Each difference is taken from the previous point as a reader sums it
    // up from the written numbers (the rounded one), never from the exact
    // previous point: the rounding of one number then never carries into the
    // next, however long the stroke, and differences below the precision add
    // up instead of all being written as zero.
    double wx = 0, wy = 0;
    for (const KpInkPoint& point : points) {
        wx += AppendPaddedFixed(out, double(point.x) - wx, 1, 4);
        out.push_back(',');
        wy += AppendPaddedFixed(out, double(point.y) - wy, 1, 4);
        out.push_back(',');
    }
}

void FormatTimeList(const std::vector<KpInkPoint>& points, std::string& out) {
    out.clear();
    out.reserve(points.size() * 4);
    char digits[KpHelperString::Utf8::kIntegerTextRoom];
    for (size_t i = 0; i < points.size(); ++i) {
        const int64_t t = i == 0 ? points[i].time : int64_t(points[i].time) - int64_t(points[i - 1].time);
        out.append(digits, KpHelperString::Utf8::IntegerText(digits, t));
        out.push_back(',');
    }
}

QString FormatPointList(const std::vector<KpInkPoint>& points) {
    std::string text;
    FormatPointList(points, text);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString FormatTimeList(const std::vector<KpInkPoint>& points) {
    std::string text;
    FormatTimeList(points, text);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::vector<KpInkPoint> ParsePointList(const QString& text) { return ParsePointList(text.toUtf8().constData()); }

void ParseTimeList(const QString& text, std::vector<KpInkPoint>& points) {
    ParseTimeList(text.toUtf8().constData(), points);
}

int PropertyDisplayNameId(DISPID dispid) {
    switch (dispid) {
    case kp::DISPID_StrokeWidth: return 101;
    case kp::DISPID_StrokeDrawColor: return 102;
    case kp::DISPID_StrokeDrawTexture: return 103;
    case kp::DISPID_StrokeDashStyle: return 104;
    case kp::DISPID_StrokeStartCap: return 105;
    case kp::DISPID_StrokeEndCap: return 106;
    case kp::DISPID_StrokeIsFill: return 107;
    case kp::DISPID_StrokeFillColor: return 108;
    case kp::DISPID_StrokeFillTexture: return 109;
    default: return 0;
    }
}

bool PropertyHasColorValue(DISPID dispid) {
    return dispid == kp::DISPID_StrokeDrawColor || dispid == kp::DISPID_StrokeDrawRGBColor ||
           dispid == kp::DISPID_StrokeFillColor || dispid == kp::DISPID_StrokeFillRGBColor;
}

bool StrokeOntoPdfPage(QPainter& painter, const QPainterPath& path, const QPen& pen, int32_t startCap, int32_t endCap) {
    if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Pdf) return false;
    if (path.isEmpty() || pen.style() == Qt::NoPen || pen.isCosmetic() || !(pen.widthF() > 0)) return false;
    if (startCap != endCap || !kp::isQtNativeCap(startCap)) return false;
    if (pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255 || painter.opacity() != 1.0) return false;
    const QTransform world = painter.worldTransform();
    if (world.type() == QTransform::TxProject) return false;
    // A transform that keeps shapes: both axes as long, at right angles.
    const double a = world.m11(), b = world.m12(), c = world.m21(), d = world.m22();
    const double xx = a * a + b * b, yy = c * c + d * d;
    if (!(xx > 0) || std::fabs(xx - yy) > 1e-9 * xx || std::fabs(a * c + b * d) > 1e-9 * xx) return false;
    constexpr double kUnits = 100; // hundredths of a page unit
    constexpr double kLargest = 1e9;
    auto placed = [&](const QPointF& p, bool* ok) {
        const QPointF q = world.map(p) * kUnits;
        if (!(std::fabs(q.x()) < kLargest && std::fabs(q.y()) < kLargest)) *ok = false;
        return QPointF(std::round(q.x()), std::round(q.y()));
    };
    QPainterPath page;
    page.setFillRule(path.fillRule());
    bool ok = true;
    const int n = path.elementCount();
    for (int i = 0; i < n && ok; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement: page.moveTo(placed(e, &ok)); break;
        case QPainterPath::LineToElement: page.lineTo(placed(e, &ok)); break;
        case QPainterPath::CurveToElement:
            if (i + 2 >= n) return false;
            page.cubicTo(placed(e, &ok), placed(path.elementAt(i + 1), &ok), placed(path.elementAt(i + 2), &ok));
            i += 2;
            break;
        default: return false;
        }
    }
    if (!ok) return false;
    QPen onPage = pen;
    onPage.setWidthF(pen.widthF() * std::sqrt(xx) * kUnits);
    painter.setWorldTransform(QTransform::fromScale(1 / kUnits, 1 / kUnits));
    painter.strokePath(page, onPage);
    painter.setWorldTransform(world);
    return true;
}

QRectF WidenedBounds(const QPainterPath& placed, const QPen& pen) {
    const QRectF r = placed.boundingRect();
    const qreal half = pen.widthF() > 0 ? pen.widthF() / 2 : 0.5;
    return r.adjusted(-half, -half, half, half);
}

} // namespace kp::ink
