// Moving and zooming a slide with its items, and bringing every item into view.
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/paint/KpSlideCache.h"
#include "interfaces/IKpTransform.h"

#include <QDateTime>
#include <cmath>

namespace {
// Qt applies the factors from left to right: centre to the origin, scale, then back. With cx = 100
// and rx = 2, x = 150 goes to 50, 100 and finally 200.
QTransform aboutCentre(float cx, float cy, float rx, float ry) {
    return QTransform::fromTranslate(-cx, -cy) * QTransform::fromScale(rx, ry) * QTransform::fromTranslate(cx, cy);
}
QRectF scaledAbout(const QRectF& r, float cx, float cy, float rx, float ry) {
    return aboutCentre(cx, cy, rx, ry).mapRect(r);
}
// Decided by the type string alone; moveItems passes over the items refused here.
bool movesWithThePage(IKpPrimitiveItem* item) {
    QString type;
    item->get_Type(&type);
    return type != QLatin1String("KpGroupItem") && type != QLatin1String("KpItemsTemplates");
}
} // namespace

void CKpSlide::FreeCacheBitmaps() {
    if (m_cache) m_cache->FreeCacheBitmaps();
}

// Scale and matrix of the lines change together or not at all, so they can't drift apart.
// Enlarging is always taken; a shrink is refused if the scale would fall below 0.05: from 0.08, a
// rate of 0.5 would give 0.04, so both stay. The caller's page still shrinks in that case.
void CKpSlide::applyGridRule(float rx, const QTransform& m) {
    if (rx > 1.0f || m_lineScale * rx >= 0.05f) {
        m_lineScale *= rx;
        m_lineMatrix = m_lineMatrix * m;
    }
}

// A null scale means a plain shift; otherwise it points to four floats: cx, cy, rx, ry. The shift
// comes first, so the centre is meant in coordinates after the move. The cache is told once, after
// the whole loop.
void CKpSlide::moveItems(float dx, float dy, const float* scale) {
    if (!m_items) return;
    for (IKpPrimitiveItem* item : m_items->items(CKpPrimitiveItems::List::Shown)) {
        if (!movesWithThePage(item)) continue;
        kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item);
        if (!t) continue;
        t->Translate(dx, dy, 1);
        if (scale) t->Scale(scale[0], scale[1], scale[2], scale[3], 1);
    }
    cache().ItemsMoved();
}

// Without back nothing changes at all. The items and the line matrix are left alone here;
// OffsetSlide shifts the line matrix itself.
HRESULT CKpSlide::Translate(float dx, float dy, VARIANT_BOOL back) {
    if (!back) return S_OK;
    m_xOffset += dx;
    m_yOffset += dy;
    m_slideRect.translate(dx, dy);
    m_slideMatrix = m_slideMatrix * QTransform::fromTranslate(dx, dy);
    m_needUpdate = VARIANT_TRUE;
    return S_OK;
}

// The rates and the page rectangle change whatever back says; it decides only whether
// m_slideMatrix follows. Items are not touched.
HRESULT CKpSlide::Scale(float cx, float cy, float rx, float ry, VARIANT_BOOL back) {
    m_xRate *= rx;
    m_yRate *= ry;
    m_slideRect = scaledAbout(m_slideRect, cx, cy, rx, ry);
    const QTransform m = aboutCentre(cx, cy, rx, ry);
    applyGridRule(rx, m);
    if (back) m_slideMatrix = m_slideMatrix * m;
    m_needUpdate = VARIANT_TRUE;
    return S_OK;
}

// The page rectangle scales about its own moved centre, the items and matrices about (cx, cy). The
// two agree when the caller passes the centre the page is moved to, as the projection code does.
// m_xRate and m_yRate stay as they are, so a projection does not alter the page size
// AdaptToSlideSize derives from them.
HRESULT CKpSlide::TranslateAndScale(float dx, float dy, float cx, float cy, float rx, float ry, VARIANT_BOOL back) {
    const QRectF moved = m_slideRect.translated(dx, dy);
    m_slideRect = scaledAbout(moved, float(moved.center().x()), float(moved.center().y()), rx, ry);
    const float scale[4] = {cx, cy, rx, ry};
    moveItems(dx, dy, scale);
    const QTransform m = QTransform::fromTranslate(dx, dy) * aboutCentre(cx, cy, rx, ry);
    applyGridRule(rx, m);
    if (back) m_slideMatrix = m_slideMatrix * m;
    m_needUpdate = VARIANT_TRUE;
    return S_OK;
}

void CKpSlide::OffsetSlide(float dx, float dy, bool moveContent) {
    m_lineMatrix = m_lineMatrix * QTransform::fromTranslate(dx, dy);
    if (moveContent) Translate(dx, dy, VARIANT_TRUE);
    m_needUpdate = VARIANT_TRUE;
}

// Unlike Scale, this leaves m_xRate and m_yRate alone and always updates m_slideMatrix.
void CKpSlide::ScaleSlideFrame(float cx, float cy, float rx, float ry) {
    m_slideRect = scaledAbout(m_slideRect, cx, cy, rx, ry);
    const QTransform m = aboutCentre(cx, cy, rx, ry);
    applyGridRule(rx, m);
    m_slideMatrix = m_slideMatrix * m;
    m_needUpdate = VARIANT_TRUE;
}

// S_OK also covers having nothing to show, while E_FAIL is also the answer when every shown item
// is already in view. The change itself goes through the command buffer, not by a direct call.
HRESULT CKpSlide::SlideAllItemsVisible() {
    if (!m_items) return S_OK;
    QRectF u;
    bool first = true;
    for (IKpPrimitiveItem* item : m_items->items(CKpPrimitiveItems::List::Shown)) {
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        const QRectF b(x, y, w, h);
        u = first ? b : u.united(b);
        first = false;
    }
    if (!(u.width() > 1.1920929e-7) || !(u.height() > 1.1920929e-7)) return S_OK;
    const QSize client = cache().clientSize();
    // The client area widened by 5 pixels on each side, so items slightly over the edge still
    // count as visible.
    const QRectF v(-5, -5, client.width() + 10, client.height() + 10);
    if (v.contains(u)) return E_FAIL;
    const float dx = float(v.center().x() - u.center().x()), dy = float(v.center().y() - u.center().y());
    if (!m_presentation) return E_FAIL;
    IKpPresentation* p = static_cast<IKpPresentation*>(m_presentation);
    HRESULT hr = S_OK;
    if (v.contains(u.translated(dx, dy))) {
        if (std::abs(dx) < 1.0f || std::abs(dy) < 1.0f) return E_FAIL;
        hr = CKpCommandsBuffer::SubmitCommand(
            p, QStringLiteral("Slide_Translate"),
            {.objects = {static_cast<IKpSlide*>(this)}, .values = {dx, dy}});
    } else {
        // The tighter axis sets the scale: a view of 810 x 610 and items spanning 1620 x 610 give
        // 0.5. The cap at 1 / m_xRate can lower it further; with m_xRate = 4 the result is 0.25.
        float s = float(std::min(v.width() / u.width(), v.height() / u.height()));
        if (m_xRate > 0) s = std::min(s, 1.0f / m_xRate);
        hr = CKpCommandsBuffer::SubmitCommand(
            p, QStringLiteral("Slide_Translate_And_Scale"),
            {.objects = {static_cast<IKpSlide*>(this)},
             .values = {dx, dy, float(v.center().x()), float(v.center().y()), s, s}});
    }
    return FAILED(hr) ? E_FAIL : S_OK;
}
