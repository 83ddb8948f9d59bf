/*
 * Maps window handles to canvas surfaces and provides a surface that draws into an image. One
 * mutex guards the map; both are function-local statics, built on first use. The lock ends when a
 * lookup returns, so the surface must stay alive while the caller uses the pointer.
 */
#include "ink/strokes/KpCanvasSurface.h"

#include <QHash>
#include <QMutex>
#include <QPainter>

namespace kp::ink {

namespace {
QMutex& registryLock() {
    static QMutex lock;
    return lock;
}
QHash<LONG, KpCanvasSurface*>& registry() {
    static QHash<LONG, KpCanvasSurface*> surfaces;
    return surfaces;
}
} // namespace

void RegisterCanvasSurface(LONG handle, KpCanvasSurface* surface) {
    QMutexLocker locker(&registryLock());
    // A null surface takes the handle out of the map instead of storing a null entry.
    if (surface) registry().insert(handle, surface);
    else registry().remove(handle);
}
void UnregisterCanvasSurface(LONG handle) {
    QMutexLocker locker(&registryLock());
    registry().remove(handle);
}
KpCanvasSurface* FindCanvasSurface(LONG handle) {
    QMutexLocker locker(&registryLock());
    return registry().value(handle, nullptr);
}

KpImageSurface::KpImageSurface(QSize size, QColor background) : m_screen(size, QImage::Format_RGB32) {
    m_screen.fill(background);
}

void KpImageSurface::Blit(const QImage& picture, const QPoint& at) {
    QPainter painter(&m_screen);
    // Source mode replaces the covered pixels instead of blending with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(at, picture);
    ++m_blits;
}

} // namespace kp::ink
