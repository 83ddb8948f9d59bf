// The discipline base's fill regions: their records, painting, pick slots and release.
// Part of CDisciplineObject (KpDisciplineObject.h includes it after the class).
#pragma once

// Keeps the fill regions of an item from set-up through painting and picking to release. Set-up
// expects m_fillRegions already sized by the kind and holding no shapes or colours, because it
// overwrites those pointers without freeing them. Painting rebuilds the shapes when the geometry
// changed and stores one path per region, which RegionPath hands out by the same index. Release
// gives back colours, paths and shapes once, until another set-up arms it again.
template <class T, class I, class... Own>
bool CDisciplineObject<T, I, Own...>::InitFillRegions() {
    const qsizetype count = std::max<int32_t>(0, getControlCount());
    for (QList<int32_t>* list : {&m_controlX, &m_controlY, &m_screenX, &m_screenY})
        list->resize(count, 0);
    m_regionPaths.clear();
    m_regionPaths.resize(m_fillRegions.size());
    for (FillRegion& r : m_fillRegions) {
        r.m_shape = nullptr;
        r.m_color = nullptr;
        r.m_outlineWidth = 1;
        r.m_linkedControlPoint = -1;
        r.m_active = true;
        r.m_bandX1 = r.m_bandY1 = r.m_bandX2 = r.m_bandY2 = 0;
    }
    m_fillDataReleased = false;
    return true;
}

template <class T, class I, class... Own>
void CDisciplineObject<T, I, Own...>::ClearFillRegionBuffers() {
    for (FillRegion& r : m_fillRegions) {
        // Shapes are released with free, so a kind must allocate them with malloc or its
        // relatives. Nulling the pointer makes a repeated call harmless.
        std::free(r.m_shape);
        r.m_shape = nullptr;
    }
}

template <class T, class I, class... Own>
bool CDisciplineObject<T, I, Own...>::DrawFillRegions(QPainter* painter) {
    if (m_fillRegions.empty()) return false;
    // IsGeometryChanged also takes a new copy of the geometry, so a change is reported once and
    // the rebuild must follow at once. It comes before the painter check, so shapes are current
    // even without a painter.
    if (IsGeometryChanged()) UpdateFillRegions();
    if (!m_fillRegions[0].m_shape) return true;
    if (!painter || !painter->isActive()) return true;
    if (m_regionPaths.size() < m_fillRegions.size()) m_regionPaths.resize(m_fillRegions.size());
    const QTransform base = painter->worldTransform();
    const bool entryHasClip = painter->hasClipping();
    // clipPath answers in the painter's current logical coordinates, so it is read before the item
    // matrix is set.
    const QPainterPath entryClip = entryHasClip ? painter->clipPath() : QPainterPath();
    kp::numerion::RegionPaintContext context = paintContext();
    painter->setWorldTransform(this->m_matrix * base);
    for (size_t i = 0; i < m_fillRegions.size(); ++i) {
        const FillRegion& region = m_fillRegions[i];
        // A skipped region gets neither hook call and keeps the path of its earlier painting.
        if (region.m_conditional && !region.m_filled) continue;
        m_regionMatrix = this->m_matrix;
        OnBeginFillRegion(int32_t(i));
        // Copied after the begin hook, which may have replaced the matrix through SetRegionMatrix.
        context.matrix = m_regionMatrix;
        if (region.m_shape) {
            if (!region.m_active) {
                // An inactive region gets an empty path, replacing the one from when it was
                // active.
                m_regionPaths[i] = std::make_unique<QPainterPath>();
            } else {
                m_regionPaths[i] = std::make_unique<QPainterPath>(
                    kp::numerion::PaintRegion(*painter, region, context, base, entryHasClip, entryClip));
            }
        }
        OnEndFillRegion(int32_t(i));
    }
    return true;
}

template <class T, class I, class... Own>
bool CDisciplineObject<T, I, Own...>::DrawFilledRegionOne(int32_t fillFlag) {
    if (m_fillRegions.size() > 1) m_fillRegions[1].m_filled = fillFlag != 0;
    DrawFillRegions();
    return true;
}

template <class T, class I, class... Own>
int32_t CDisciplineObject<T, I, Own...>::FindPickSlot(float canvasX, float canvasY) const {
    bool invertible = false;
    const QTransform inverse = this->m_matrix.inverted(&invertible);
    if (!invertible) {
        qCWarning(kp::numerion::mathLog) << "item matrix cannot be inverted; no fill region is picked";
        return -1;
    }
    const QPointF p = inverse.map(QPointF(canvasX, canvasY));
    // With a matrix that only moves by (100, 50) and origin (20, 10), canvas point (130, 75) maps
    // to (30, 25) and is tested as (10, 15).
    const float x = float(p.x()) - m_originX, y = float(p.y()) - m_originY;
    for (int32_t i = 0; i < kFillPickSlots; ++i)
        if (m_pickSlots[i].m_shape && KpHelperGeometry::ArtPathContains(m_pickSlots[i].m_shape, x, y)) return i;
    return -1;
}

template <class T, class I, class... Own>
void CDisciplineObject<T, I, Own...>::ReleaseFillData() {
    if (m_fillDataReleased) return;
    m_fillDataReleased = true;
    const size_t n = std::min(m_regionPaths.size(), m_fillRegions.size());
    m_fillValues.clear();
    for (size_t i = 0; i < n; ++i) {
        IColor* c = m_fillRegions[i].m_color;
        // Regions may share a colour: A, A, B is gathered as A, B, so A is not released twice.
        if (c && std::find(m_fillValues.begin(), m_fillValues.end(), c) == m_fillValues.end())
            m_fillValues.push_back(c);
    }
    for (IColor* c : m_fillValues)
        ValueManager().ReleaseValue(c);
    for (size_t i = 0; i < n; ++i) {
        m_regionPaths[i].reset();
        std::free(m_fillRegions[i].m_shape);
        m_fillRegions[i].m_shape = nullptr;
    }
    // Records whose colour was given back no longer point at it; the
    // pick slots neither.
    for (FillRegion& r : m_fillRegions)
        if (std::find(m_fillValues.begin(), m_fillValues.end(), r.m_color) != m_fillValues.end()) r.m_color = nullptr;
    for (FillPickSlot& slot : m_pickSlots)
        slot = FillPickSlot{};
    // Emptied last, since the loop over the records compares against this list.
    m_fillValues.clear();
}

template <class T, class I, class... Own>
const QPainterPath* CDisciplineObject<T, I, Own...>::RegionPath(size_t i) const {
    // The path stays owned by the list; painting the region again or releasing the fill data ends
    // the pointer's life.
    return i < m_regionPaths.size() ? m_regionPaths[i].get() : nullptr;
}
