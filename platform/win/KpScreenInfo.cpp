/*
 * Answers questions about screen layout from the list that screens() returns, asking for it anew
 * on each call. QtScreenInfo fills that list from Qt, and currentScreenInfo picks between it and
 * an installed replacement.
 */
#include "platform/win/KpScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>

#include <atomic>

namespace kp::win {

QRect ScreenInfo::primaryScreen() const {
    const QList<ScreenGeometry> all = screens();
    for (const ScreenGeometry& s : all) {
        if (s.primary)
            return s.geometry;
    }
    return all.isEmpty() ? QRect() : all.first().geometry;
}

QRect ScreenInfo::virtualDesktop() const {
    // Starts as a null rectangle, which united ignores, so the origin isn't pulled into the
    // result.
    QRect r;
    for (const ScreenGeometry& s : screens())
        r = r.united(s.geometry);
    return r;
}

bool ScreenInfo::screenAt(const QPoint& p, QRect* out) const {
    for (const ScreenGeometry& s : screens()) {
        if (s.geometry.contains(p)) {
            if (out)
                *out = s.geometry;
            return true;
        }
    }
    return false;
}

QRect ScreenInfo::workAreaNearest(const QPoint& p) const {
    QRect best;
    qint64 bestDistance = -1;
    for (const ScreenGeometry& s : screens()) {
        const QRect& g = s.geometry;
        // Distance to the nearest edge, or 0 within the screen's span. With g from 0 to 1919, x =
        // 2000 gives 81.
        const qint64 dx = p.x() < g.left() ? g.left() - p.x() : p.x() > g.right() ? p.x() - g.right() : 0;
        const qint64 dy = p.y() < g.top() ? g.top() - p.y() : p.y() > g.bottom() ? p.y() - g.bottom() : 0;
        const qint64 d = dx * dx + dy * dy;
        // Strictly less, so the earlier screen wins a tie.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = s.available.isEmpty() ? g : s.available;
        }
    }
    return best;
}

QList<ScreenGeometry> QtScreenInfo::screens() const {
    QList<ScreenGeometry> out;
    // Without a GUI application the list is empty, and the rectangle queries return null
    // rectangles.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* s : QGuiApplication::screens())
        out.append({s->geometry(), s == primary, s->availableGeometry()});
    return out;
}

namespace {
const QtScreenInfo& qtScreens() {
    static const QtScreenInfo info;
    return info;
}
std::atomic<const ScreenInfo*> g_installed{nullptr};
} // namespace

const ScreenInfo& currentScreenInfo() {
    const ScreenInfo* s = g_installed.load(std::memory_order_acquire);
    return s ? *s : qtScreens();
}

void setScreenInfo(const ScreenInfo* info) {
    // Only the pointer is stored, so info must outlive its use; null brings Qt's screens back.
    g_installed.store(info, std::memory_order_release);
}

} // namespace kp::win
