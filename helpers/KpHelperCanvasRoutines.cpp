// Small routines the canvas, the slide list and the thumbnail strip share:
// the overlap test of rectangles and the Arial font.
#include "helpers/KpHelperGeometry.h"
#include "helpers/KpHelperGraphics.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace KpHelperGeometry {

bool RectFOverlap(const QRectF& a, const QRectF& b) {
    const float ax = float(a.x()), ay = float(a.y()), aw = float(a.width()), ah = float(a.height());
    const float bx = float(b.x()), by = float(b.y()), bw = float(b.width()), bh = float(b.height());
    return ax + aw > bx && ay + ah > by && ax < bx + bw && ay < by + bh;
}

} // namespace KpHelperGeometry

namespace KpHelperGraphics {

QFont CreateArialFont(float pointSize, bool* ok) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize > 0 ? double(pointSize) : 1.0);
    font.setStyle(QFont::StyleNormal);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    const QFontInfo found(font);
    // A family that only the style hint found still counts: it is the
    // system's sans-serif font, the fallback the name asks for.
    const bool any = !found.family().isEmpty();
    if (!any) {
        const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setFamily(general.family());
    }
    if (ok) *ok = any || !QFontInfo(font).family().isEmpty();
    return font;
}

} // namespace KpHelperGraphics
