/*
 * Keeps the fill region records of a solid, paints them and finds which pick slot lies under a
 * point. Painting first asks the solid whether its geometry changed and lets it rebuild the
 * shapes. The frame owns each region's shape memory and releases it with std::free, so shapes must
 * come from the malloc family.
 */
#include "plugins/mathematics/solids/KpSolidFrame.h"

#include "plugins/mathematics/framework/KpMathRoutines.h"

#include <QPainter>

#include <cstdlib>

KpSolidFrame::~KpSolidFrame() {
    for (FillRegion& r : m_fillRegions) {
        std::free(r.m_shape);
        r.m_shape = nullptr;
    }
}

void KpSolidFrame::getControlEvent(int32_t handle, int32_t* x, int32_t* y) {
    if (handle != HandleCenter) return;
    if (x) *x = kp::art::truncToInt(m_originX);
    if (y) *y = kp::art::truncToInt(m_originY);
}

bool KpSolidFrame::InitFillRegions() {
    const qsizetype count = std::max<int32_t>(0, getControlCount());
    // Resizing writes 0 only into added entries; control points already in the lists keep their
    // values.
    m_controlX.resize(count, 0);
    m_controlY.resize(count, 0);
    for (FillRegion& r : m_fillRegions) {
        // The shape is freed before the record is overwritten, since the assignment would lose the
        // only pointer held here.
        std::free(r.m_shape);
        r = FillRegion{};
    }
    return true;
}

bool KpSolidFrame::DrawFillRegions(QPainter* painter) {
    if (m_fillRegions.empty()) return false;
    // The rebuild comes before the painter test, so a call without an active painter still brings
    // the shapes up to date.
    if (IsGeometryChanged()) UpdateFillRegions();
    if (!painter || !painter->isActive()) return true;
    const QTransform base = painter->worldTransform();
    const bool entryHasClip = painter->hasClipping();
    const QPainterPath entryClip = entryHasClip ? painter->clipPath() : QPainterPath();
    kp::numerion::RegionPaintContext context;
    context.originX = m_originX;
    context.originY = m_originY;
    context.controlX = &m_controlX;
    context.controlY = &m_controlY;
    for (size_t i = 0; i < m_fillRegions.size(); ++i) {
        const FillRegion& region = m_fillRegions[i];
        if (!region.m_shape || !region.m_active || (region.m_conditional && !region.m_filled)) continue;
        // Set again for each region, so a matrix given in OnBeginFillRegion does not carry over to
        // the next one.
        m_regionMatrix = m_matrix;
        OnBeginFillRegion(int32_t(i));
        context.matrix = m_regionMatrix;
        kp::numerion::PaintRegion(*painter, region, context, base, entryHasClip, entryClip);
        OnEndFillRegion(int32_t(i));
    }
    painter->setWorldTransform(base);
    return true;
}

// Shapes are relative to the creation point: with the origin at (100, 50), the point (120, 60) is
// tested as (20, 10).
int32_t KpSolidFrame::FindPickSlot(float x, float y) const {
    for (int32_t i = 0; i < kFillPickSlots; ++i)
        if (m_pickSlots[i].m_shape &&
            KpHelperGeometry::ArtPathContains(m_pickSlots[i].m_shape, x - m_originX, y - m_originY))
            return i;
    return -1;
}
