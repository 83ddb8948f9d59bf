// The discipline base's transforms: moving, scaling, turning and mirroring the item matrix.
// Part of CDisciplineObject (KpDisciplineObject.h includes it after the class).
#pragma once

// Moves, scales, turns and mirrors the item by multiplying a new step onto the right of its
// matrix, so the step acts after everything already applied. The four transforms return S_FALSE on
// a locked item and leave it unchanged. Translate, Scale and Rotate go through applyMatrix, while
// Flip checks and stores m_matrix itself.
template <class T, class I, class... Own>
HRESULT CDisciplineObject<T, I, Own...>::Translate(float dx, float dy, int32_t update) {
    if (this->m_lockIn) return S_FALSE;
    return applyMatrix(QTransform::fromTranslate(dx, dy), update);
}

template <class T, class I, class... Own>
HRESULT CDisciplineObject<T, I, Own...>::Scale(float cx, float cy, float sx, float sy, int32_t update) {
    if (this->m_lockIn) return S_FALSE;
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0.0f || sy == 0.0f) return E_INVALIDARG;
    const HRESULT hr = applyMatrix(
        QTransform::fromTranslate(-cx, -cy) * QTransform::fromScale(sx, sy) * QTransform::fromTranslate(cx, cy),
        update);
    // The factors below change after the matrix step succeeded, which keeps them in line with it.
    if (hr != S_OK) return hr;
    // Scaling by 4 and 1 gives g = 2, so m_factor is halved while m_strokeScale grows by 4.
    // Shrinking leaves m_factor alone.
    const double g = std::sqrt(std::fabs(double(sx) * double(sy)));
    if (g > 1e-6 && g > 1.0 && this->m_factor > 0.0001f) this->m_factor = float(this->m_factor / g);
    m_strokeScale *= std::max(std::fabs(sx), std::fabs(sy));
    return S_OK;
}

template <class T, class I, class... Own>
HRESULT CDisciplineObject<T, I, Own...>::Rotate(float cx, float cy, float angle, int32_t update) {
    if (this->m_lockIn) return S_FALSE;
    if (!std::isfinite(angle)) return E_INVALIDARG;
    QTransform rotation;
    // The angle arrives in radians and QTransform::rotate takes degrees; m_rotateAngle sums the
    // radians without wrapping.
    rotation.rotate(double(angle) * 180.0 / kp::kPi);
    const HRESULT hr =
        applyMatrix(QTransform::fromTranslate(-cx, -cy) * rotation * QTransform::fromTranslate(cx, cy), update);
    if (hr == S_OK) this->m_rotateAngle += angle;
    return hr;
}

template <class T, class I, class... Own>
HRESULT CDisciplineObject<T, I, Own...>::Flip(VARIANT_BOOL horizontal, VARIANT_BOOL inPlace, float xr, float yr,
                                              int32_t update) {
    if (this->m_lockIn) return S_FALSE;
    const QRectF b = ItemBounds();
    // Mirrors about the centre of the bounds: with x = 10 and width 20, x becomes 40 - x, which
    // swaps 10 and 30.
    QTransform mirror = horizontal ? QTransform(-1, 0, 0, 1, 2 * b.x() + b.width(), 0)
                                   : QTransform(1, 0, 0, -1, 0, 2 * b.y() + b.height());
    // The extra shift cancels the bounds and leaves 2 * xr - x, a mirror about the line at xr. Any
    // value other than VARIANT_TRUE, even 1, takes this path.
    if (inPlace != VARIANT_TRUE)
        mirror = mirror * (horizontal ? QTransform::fromTranslate(2.0 * xr - 2 * b.x() - b.width(), 0)
                                      : QTransform::fromTranslate(0, 2.0 * yr - 2 * b.y() - b.height()));
    const QTransform next = this->m_matrix * mirror;
    if (!usableItemMatrix(next)) return E_INVALIDARG;
    this->m_matrix = next;
    if (update && this->m_defaultCreatingPainter)
        this->m_defaultCreatingPainter->UpdateScreen(this->m_canvasWnd, float(b.x()), float(b.y()), float(b.width()),
                                                     float(b.height()));
    return S_OK;
}

template <class T, class I, class... Own>
HRESULT CDisciplineObject<T, I, Own...>::GetTransformFlag(VARIANT_BOOL* flag) {
    if (!flag) return E_POINTER;
    *flag = VARIANT_TRUE;
    return S_OK;
}

template <class T, class I, class... Own>
QRectF CDisciplineObject<T, I, Own...>::ItemBounds() {
    QRectF b;
    GetBoundRect(&b);
    // Flat or empty bounds grow to the right and down to 2 units, so a straight line still has an
    // area to hit.
    if (b.width() < 2) b.setWidth(2);
    if (b.height() < 2) b.setHeight(2);
    return b;
}
