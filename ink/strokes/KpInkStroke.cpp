#include "ink/strokes/KpInkStroke.h"

#include <QRegularExpression>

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

QString FormatPointList(const std::vector<KpInkPoint>& points) {
    QString text;
    text.reserve(int(points.size()) * 12);
    for (size_t i = 0; i < points.size(); ++i) {
        const float x = i == 0 ? points[i].x : points[i].x - points[i - 1].x;
        const float y = i == 0 ? points[i].y : points[i].y - points[i - 1].y;
        text += QString::asprintf("%4.1f,%4.1f,", double(x), double(y));
    }
    return text;
}

QString FormatTimeList(const std::vector<KpInkPoint>& points) {
    QString text;
    for (size_t i = 0; i < points.size(); ++i) {
        const int64_t t = i == 0 ? points[i].time : int64_t(points[i].time) - int64_t(points[i - 1].time);
        text += QString::number(t) + QLatin1Char(',');
    }
    return text;
}

namespace {
// The numbers of a comma-terminated list; empty pieces (the end) skipped.
QStringList pieces(const QString& text) { return text.split(QLatin1Char(','), Qt::SkipEmptyParts); }
} // namespace

std::vector<KpInkPoint> ParsePointList(const QString& text) {
    std::vector<KpInkPoint> points;
    const QStringList numbers = pieces(text);
    if (numbers.size() % 2 != 0)
        qCWarning(inkLog) << "stroke point list with an odd count of numbers:" << numbers.size() << "- last dropped";
    points.reserve(size_t(numbers.size() / 2));
    double x = 0, y = 0;
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2) {
        bool okX = false, okY = false;
        const double dx = numbers[i].trimmed().toDouble(&okX);
        const double dy = numbers[i + 1].trimmed().toDouble(&okY);
        const double nx = points.empty() ? dx : x + dx;
        const double ny = points.empty() ? dy : y + dy;
        if (!okX || !okY || !std::isfinite(nx) || !std::isfinite(ny) || std::fabs(nx) > 1e30 ||
            std::fabs(ny) > 1e30) {
            qCWarning(inkLog) << "stroke point list ends at an unreadable or unbounded number, point" << points.size();
            break;
        }
        x = nx;
        y = ny;
        points.emplace_back(float(x), float(y), 0, 0.5f);
    }
    return points;
}

void ParseTimeList(const QString& text, std::vector<KpInkPoint>& points) {
    const QStringList numbers = pieces(text);
    if (size_t(numbers.size()) > points.size())
        qCWarning(inkLog) << "stroke time list holds" << numbers.size() << "values for" << points.size()
                          << "points: the rest ignored";
    int64_t t = 0;
    const size_t n = std::min(points.size(), size_t(numbers.size()));
    for (size_t i = 0; i < n; ++i) {
        const int64_t v = numbers[qsizetype(i)].trimmed().toLongLong();
        t = i == 0 ? v : t + v;
        t = std::clamp<int64_t>(t, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        points[i].time = int32_t(t);
    }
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

QRectF WidenedBounds(const QPainterPath& placed, const QPen& pen) {
    const QRectF r = placed.boundingRect();
    const qreal half = pen.widthF() > 0 ? pen.widthF() / 2 : 0.5;
    return r.adjusted(-half, -half, half, half);
}

} // namespace kp::ink
