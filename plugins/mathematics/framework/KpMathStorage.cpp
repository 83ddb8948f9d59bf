/*
 * Turns stored texts and archives of maths items into values, falling back to a default or the
 * earlier state, with a log line, when the content is malformed. An art object passes through
 * DecodeArtObject to get its bytes and then through ReadArtArchive, which loads them into the art
 * part. The number readers share one pattern: skip spaces, parse, check the range, then report
 * leftover text. MultiSubjectMatrix and BoundPointsOf turn an art part's placement and extent into
 * an item matrix and corner points.
 */
#include "plugins/mathematics/framework/KpMathStorage.h"

#include "art/KpArchive.h"
#include "helpers/KpHelperGeometry.h"
#include "plugins/mathematics/framework/KpMathLog.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kp::numerion {

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
} // namespace

namespace {
// A log text led by the item it is about, when one is named.
QString aboutItem(const QString& item, const QString& text) { return item.isEmpty() ? text : item + QStringLiteral(": ") + text; }
} // namespace

// The output is emptied first, so a refused text leaves no old bytes behind. The size limit counts
// the text as stored, spaces and line breaks included. An empty text is accepted and gives no
// bytes.
bool DecodeArtObject(const QString& text, QByteArray& bytes, const QString& item) {
    bytes.clear();
    if (text.size() > kMaxArtObjectText) {
        qCWarning(mathLog).noquote()
            << aboutItem(item, QStringLiteral("stored art object of %1 characters is over the limit; not read").arg(text.size()));
        return false;
    }
    QByteArray compact;
    compact.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        // Must come before the narrowing to char, which would drop the high byte and turn U+0141
        // into a valid "A".
        if (c.unicode() > 0x7F) {
            qCWarning(mathLog).noquote() << aboutItem(item, QStringLiteral("stored art object is not Base64 text; not read"));
            return false;
        }
        compact.append(char(c.unicode()));
    }
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    // The length test insists on full padding: "QUI=" gives two bytes, while "QUI" is refused.
    if (!decoded || compact.size() % 4 != 0) {
        qCWarning(mathLog).noquote() << aboutItem(item, QStringLiteral("stored art object is not Base64 text; not read"));
        return false;
    }
    bytes = *decoded;
    return true;
}

// Loading overwrites the art part as it goes, so its state is first stored in memory and loaded
// back on failure. The store, load and restore passes must all call serializeClass before
// serialize, since the archive is read in the order it was written. Only what these two calls
// cover is put back.
bool ReadArtArchive(CArtInnerObj& art, const QByteArray& bytes, const QString& item) {
    // The art part as it is, to put back when the archive proves short.
    QByteArray before;
    {
        KpArchive store(&before);
        art.serializeClass(store);
        art.serialize(store);
    }
    KpArchive load(bytes);
    art.serializeClass(load);
    // A placement that already failed to load makes the rest of the archive meaningless, so the
    // kind's own part is not tried.
    if (load.ok()) art.serialize(load);
    if (load.ok()) return true;
    qCWarning(mathLog).noquote()
        << aboutItem(item, QStringLiteral("stored art object ends early or is malformed; the figure keeps its defaults"));
    KpArchive restore(before);
    art.serializeClass(restore);
    art.serialize(restore);
    return false;
}

// Parses in 64 bits and then checks the 32-bit range, so "2147483648" gives the default instead of
// wrapping. " +12px" gives 12 and a log line about the extra text, while a text of spaces alone
// counts as no integer.
int32_t ReadIntText(const char* text, int32_t defaultValue, const char* name) {
    if (!text || !*text) return defaultValue;
    const char* p = text;
    while (isSpace(*p))
        ++p;
    // std::from_chars accepts a minus sign but no plus sign, so the plus is stepped over here.
    if (*p == '+') ++p;
    const char* end = text + std::strlen(text);
    int64_t v = 0;
    const auto r = std::from_chars(p, end, v);
    if (r.ec == std::errc::invalid_argument) {
        qCWarning(mathLog) << "attribute" << name << "=" << text << "is no integer; the default is kept";
        return defaultValue;
    }
    if (r.ec == std::errc::result_out_of_range || v > INT32_MAX || v < INT32_MIN) {
        qCWarning(mathLog) << "attribute" << name << "=" << text << "is out of range; the default is kept";
        return defaultValue;
    }
    const char* rest = r.ptr;
    while (isSpace(*rest))
        ++rest;
    if (*rest) qCWarning(mathLog) << "attribute" << name << "=" << text << "has text after its integer";
    return int32_t(v);
}

// std::from_chars takes a decimal point whatever the locale is. It also accepts "nan" and "inf",
// which is why the result is tested for being finite.
float ReadRealText(const char* text, float defaultValue, const char* name) {
    if (!text || !*text) return defaultValue;
    const char* p = text;
    while (isSpace(*p))
        ++p;
    if (*p == '+') ++p;
    const char* end = text + std::strlen(text);
    double v = 0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) {
        qCWarning(mathLog) << "attribute" << name << "=" << text << "is no number; the default is kept";
        return defaultValue;
    }
    const float f = float(v);
    // The float is tested as well as the double: "1e39" fits a double but not a float. A number
    // too small for a double, such as "1e-400", also gives the default.
    if (r.ec == std::errc::result_out_of_range || !std::isfinite(v) || !std::isfinite(f)) {
        qCWarning(mathLog) << "attribute" << name << "=" << text << "is not a finite number; the default is kept";
        return defaultValue;
    }
    const char* rest = r.ptr;
    while (isSpace(*rest))
        ++rest;
    if (*rest) qCWarning(mathLog) << "attribute" << name << "=" << text << "has text after its number";
    return f;
}

// The match is exact, so "nan" or "NaN" with a space around it does not count as missing.
bool RealTextMissing(const char* text) { return !text || !*text || std::strcmp(text, "NaN") == 0; }

// QTransform multiplies points as row vectors, so the matrix rotates first, then zooms along the
// resulting axes, then flips and moves. With rotation 90, zooms 2 and 3 and a zoomMode other than
// 0, the point (1, 0) lands at (0, -3) before the move: the y zoom applies, because the point has
// turned onto the y axis.
QTransform MultiSubjectMatrix(const CArtInnerObj& art, int32_t zoomMode) {
    auto usable = [](double zoom, const char* which) {
        if (std::isfinite(zoom) && zoom > 0.0) return zoom;
        qCWarning(mathLog) << "stored art part has the" << which << "zoom" << zoom << "; 1 is used";
        return 1.0;
    };
    const double zx = usable(art.getXScale(), "x"), zy = usable(art.getYScale(), "y");
    const double alpha = -double(art.getRotateV()) * 3.141592653589793 / 180.0;
    double sx = zx, sy = zy;
    if (zoomMode == 0) {
        // One common factor: the larger when both enlarge, the smaller when
        // both shrink; for one of each the x zoom.
        double s = zx;
        // Zooms 2 and 3 give 3, 0.5 and 0.8 give 0.5, and 2 and 0.5 give 2. A zoom of exactly 1
        // fits either branch, so 1 and 0.5 give 0.5.
        if (zx >= 1.0 && zy >= 1.0)
            s = std::max(zx, zy);
        else if (zx <= 1.0 && zy <= 1.0)
            s = std::min(zx, zy);
        sx = sy = s;
    }
    double m11 = std::cos(alpha) * sx, m12 = std::sin(alpha) * sy;
    double m21 = -std::sin(alpha) * sx, m22 = std::cos(alpha) * sy;
    double dx = art.getOSX(), dy = art.getOSY();
    if (!std::isfinite(dx)) dx = 0.0;
    if (!std::isfinite(dy)) dy = 0.0;
    // A flip mirrors the offset too, but not the centre point, which is added afterwards: offset
    // 10 and centre 100 flipped give 90.
    if (art.isHorzFlip()) {
        m11 = -m11;
        m21 = -m21;
        dx = -dx;
    }
    if (art.isVertFlip()) {
        m12 = -m12;
        m22 = -m22;
        dy = -dy;
    }
    dx += art.getCenterPointX();
    dy += art.getCenterPointY();
    return QTransform(float(m11), float(m12), float(m21), float(m22), float(dx), float(dy));
}

bool BoundPointsOf(const KpArtRect& rect, float dx, float dy, QList<QPointF>& points) {
    if (rect.left <= CArtInnerObj::NoExtent || rect.top <= CArtInnerObj::NoExtent || rect.right < rect.left ||
        rect.bottom < rect.top) {
        qCWarning(mathLog) << "figure without extent: its bound points are kept";
        return false;
    }
    // The extents are subtracted in 64 bits so that edges far apart do not overflow. The rectangle
    // (0, 0, 20, 10) moved by (100, 50) starts at (94, 44) and measures 32 by 22, the 12 being 6
    // for each side.
    const QRectF box(float(rect.left) + dx - 6.0f, float(rect.top) + dy - 6.0f,
                     float(int64_t(rect.right) - rect.left) + 12.0f, float(int64_t(rect.bottom) - rect.top) + 12.0f);
    KpHelperGeometry::RectCorners(box, points);
    return true;
}

} // namespace kp::numerion
