// The discipline base's adjusters: dragging the control points.
// Part of CDisciplineObject (KpDisciplineObject.h includes it after the class).
#pragma once

template <class T, class I, class... Own>
HRESULT CDisciplineObject<T, I, Own...>::GetAdjusterCount(int32_t* count) {
    if (!count) return E_POINTER;
    *count = getControlCount();
    return S_OK;
}

template <class T, class I, class... Own>
HRESULT CDisciplineObject<T, I, Own...>::FindAdjuster(float x, float y, int32_t* index) {
    if (!index) return E_POINTER;
    *index = -1;
    if (this->m_lockIn) return E_FAIL;
    for (qsizetype i = 0; i < m_controlX.size() && i < m_controlY.size(); ++i) {
        const QPointF p = this->m_matrix.map(QPointF(m_controlX[i], m_controlY[i]));
        const int32_t px = kp::art::truncToInt(p.x()), py = kp::art::truncToInt(p.y());
        if (std::fabs(px - x) < 10 && std::fabs(py - y) < 10) {
            *index = int32_t(i);
            return S_OK;
        }
    }
    return S_OK;
}

template <class T, class I, class... Own>
HRESULT CDisciplineObject<T, I, Own...>::StartAdjust(int32_t /*flags*/, float x, float y, int32_t /*reserved*/) {
    int32_t index = -1;
    FindAdjuster(x, y, &index);
    m_pickedControl = index;
    m_firstMove = true;
    return S_OK;
}

template <class T, class I, class... Own>
HRESULT CDisciplineObject<T, I, Own...>::Adjust(int32_t index, float dx, float dy, int32_t update) {
    if (index < 0 || index >= m_controlX.size() || index >= m_controlY.size()) return E_INVALIDARG;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return E_INVALIDARG;
    bool invertible = false;
    const QTransform inverse = this->m_matrix.inverted(&invertible);
    if (!invertible) {
        qCWarning(kp::numerion::mathLog) << "item matrix cannot be inverted; the control point stays";
        return E_FAIL;
    }
    const QRectF before = ItemBounds();
    const QPointF screen = this->m_matrix.map(QPointF(m_controlX[index], m_controlY[index]));
    m_screenX.resize(m_controlX.size(), 0);
    m_screenY.resize(m_controlY.size(), 0);
    m_screenX[index] = kp::art::truncToInt(screen.x() + dx);
    m_screenY[index] = kp::art::truncToInt(screen.y() + dy);
    if (m_firstMove) {
        m_adjustPoint = screen;
        m_firstMove = false;
        OnAdjustBegin(index);
    }
    m_adjustPoint += QPointF(dx, dy);
    const QPointF item = inverse.map(m_adjustPoint);
    const int32_t ix = kp::art::truncToInt(item.x()), iy = kp::art::truncToInt(item.y());
    // The control point takes the pointer, then the art part gets it (kinds
    // take their control points relative to the item origin), so that a
    // kind which holds its handles to a line or a shape has the last word.
    m_controlX[index] = ix;
    m_controlY[index] = iy;
    setControlEvent(index, ix - kp::art::truncToInt(m_originX), iy - kp::art::truncToInt(m_originY));
    UpdateBoundPoints();
    repaintWide(before, update);
    return S_OK;
}

template <class T, class I, class... Own>
HRESULT CDisciplineObject<T, I, Own...>::EndAdjust(int32_t, float, float, int32_t) {
    if (!m_firstMove) OnAdjustEnd();
    m_firstMove = true;
    return S_OK;
}
