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

QList<ScreenGeometry> QtScreenInfo::screens() const {
    QList<ScreenGeometry> out;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* s : QGuiApplication::screens())
        out.append({s->geometry(), s == primary});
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
    g_installed.store(info, std::memory_order_release);
}

} // namespace kp::win
