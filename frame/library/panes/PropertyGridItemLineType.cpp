/*
 * Paints dash-style and cap values as black lines, for property rows and for drop-down lists.
 * OnDrawItemValue and OnDrawItemConstraint turn an editor kind or an image marker into one dash
 * code and two cap codes, and drawLine paints them with penStyle and drawCap. entryIcon sends the
 * drop-down painting into a pixmap, so list icons match the painted entries. No state is kept
 * between calls, and both painting entry points answer false before touching the painter when the
 * kind or marker is foreign.
 */
#include "frame/library/panes/PropertyGridItemLineType.h"

#include "frame/library/panes/PanePropertyGrid.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <cmath>

namespace {

// Cap codes of stored line styles.
constexpr int kCapFlat = 0, kCapSquare = 1, kCapRound = 2, kCapTriangle = 3, kCapNoAnchor = 16,
              kCapSquareAnchor = 17, kCapRoundAnchor = 18, kCapDiamondAnchor = 19, kCapArrowAnchor = 20;

// Codes outside 1 to 4 fall back to a solid line, so an unexpected stored value still draws.
Qt::PenStyle penStyle(int dash) {
    switch (dash) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

// The cap at point p of a line of the width going in direction dir (+1 to the right).
void drawCap(QPainter& painter, QPointF p, qreal width, int dir, int cap) {
    // Leaves the painter without a pen and with a black brush; drawLine's save and restore keep
    // that from the caller.
    const qreal h = width / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    switch (cap) {
    // The square covers only the outer side of the end: with width 12 (h = 6), a right end at x =
    // 100 fills 100 to 106 and a left end at x = 50 fills 44 to 50.
    case kCapSquare: painter.drawRect(QRectF(p.x() - (dir > 0 ? 0 : h), p.y() - h, h, width)); break;
    // A full circle is enough, since its inner half falls on the line.
    case kCapRound: painter.drawEllipse(p, h, h); break;
    case kCapTriangle: {
        QPainterPath path;
        path.moveTo(p.x(), p.y() - h);
        path.lineTo(p.x() + dir * h, p.y());
        path.lineTo(p.x(), p.y() + h);
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    case kCapSquareAnchor: painter.drawRect(QRectF(p.x() - width, p.y() - width, 2 * width, 2 * width)); break;
    case kCapRoundAnchor: painter.drawEllipse(p, width, width); break;
    case kCapDiamondAnchor: {
        QPainterPath path;
        path.moveTo(p.x() - width, p.y());
        path.lineTo(p.x(), p.y() - width);
        path.lineTo(p.x() + width, p.y());
        path.lineTo(p.x(), p.y() + width);
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    case kCapArrowAnchor: {
        QPainterPath path;
        // The tip lies two line widths beyond the end, and the base stands across the end itself.
        path.moveTo(p.x() + dir * 2 * width, p.y());
        path.lineTo(p.x(), p.y() - width);
        path.lineTo(p.x(), p.y() + width);
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    default: break; // flat, no anchor
    }
}

} // namespace

// The order of these lists is the order of the entries; kinds without line pictures get an empty
// list.
QList<int> CPropertyGridItemLineType::entriesOf(int kind) {
    if (kind == kp::panes::ItemKindDashStyle) return dashStyles();
    if (kind == kp::panes::ItemKindStartCap || kind == kp::panes::ItemKindEndCap) return caps();
    return {};
}

// Gives the marker that OnDrawItemConstraint recognises; 0 equals none of the three, so it is
// refused there.
int CPropertyGridItemLineType::markerOf(int kind) {
    if (kind == kp::panes::ItemKindDashStyle) return kMarkerDashStyle;
    if (kind == kp::panes::ItemKindStartCap) return kMarkerStartCap;
    if (kind == kp::panes::ItemKindEndCap) return kMarkerEndCap;
    return 0;
}

void CPropertyGridItemLineType::drawLine(QPainter& painter, const QRect& box, int left, int right, int dash,
                                         int startCap, int endCap) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal width = std::max(1, box.height() - 8);
    const qreal y = box.top() + box.height() / 2.0;
    QPen pen(QColor::fromRgba(0xFF000000));
    pen.setWidthF(width);
    pen.setStyle(penStyle(dash));
    // A flat pen ends exactly at left and right. Qt's default square cap would add half a width at
    // both ends and make a flat cap look like a square one.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    const QPointF a(left, y), b(right, y);
    painter.drawLine(a, b);
    // Direction -1 makes the start cap grow to the left, away from the line, as +1 does to the
    // right at the end.
    if (startCap != kCapNoAnchor && startCap != kCapFlat) drawCap(painter, a, width, -1, startCap);
    if (endCap != kCapNoAnchor && endCap != kCapFlat) drawCap(painter, b, width, +1, endCap);
    painter.restore();
}

bool CPropertyGridItemLineType::OnDrawItemValue(QPainter& painter, const QRect& cell, int kind, int value) {
    using namespace kp::panes;
    if (kind != ItemKindDashStyle && kind != ItemKindStartCap && kind != ItemKindEndCap) return false;
    // The value fills just one of the three slots; a cap row is drawn solid and a dash row without
    // caps.
    drawLine(painter, cell, cell.left() + 10, cell.right() - 30, kind == ItemKindDashStyle ? value : 0,
             kind == ItemKindStartCap ? value : kCapNoAnchor, kind == ItemKindEndCap ? value : kCapNoAnchor);
    return true;
}

bool CPropertyGridItemLineType::OnDrawItemConstraint(QPainter& painter, const QRect& entry, int marker, int value,
                                                     bool selected) {
    if (marker != kMarkerDashStyle && marker != kMarkerStartCap && marker != kMarkerEndCap) return false;
    const QPalette palette;
    painter.fillRect(entry, selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
    drawLine(painter, entry, entry.left() + 12, entry.right() - 12, marker == kMarkerDashStyle ? value : 0,
             marker == kMarkerStartCap ? value : kCapNoAnchor, marker == kMarkerEndCap ? value : kCapNoAnchor);
    return true;
}

QIcon CPropertyGridItemLineType::entryIcon(int marker, int value, const QSize& size) {
    // The white shows only if the marker is refused; a known marker paints the palette's base
    // colour over it.
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    OnDrawItemConstraint(painter, QRect(QPoint(0, 0), size), marker, value, false);
    // Painting must end before the icon takes the pixmap.
    painter.end();
    return QIcon(picture);
}
