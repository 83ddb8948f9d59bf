#include "canvas/window/KpCanvasLivePainter.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

void CKpCanvasLivePainter::SetPresentation(CKpPresentation* presentation) {
    m_presentation = presentation;
    if (!presentation) m_live.clear();
}

void CKpCanvasLivePainter::keep(IKpPrimitiveItem* item) {
    if (!item) return;
    const bool known = std::any_of(m_live.begin(), m_live.end(), [&](const auto& p) { return p.get() == item; });
    if (!known) m_live.emplace_back(item);
}

void CKpCanvasLivePainter::repaint(const QRectF& area) {
    if (!m_presentation || !std::isfinite(area.x()) || !std::isfinite(area.y()) || !std::isfinite(area.width()) ||
        !std::isfinite(area.height()))
        return;
    // A stroke's pen reaches a little beyond its outline.
    const QRectF grown = area.adjusted(-8, -8, 8, 8);
    m_presentation->RepaintRect(float(grown.x()), float(grown.y()), float(grown.width()), float(grown.height()),
                                VARIANT_FALSE);
}

HRESULT CKpCanvasLivePainter::LocalPaint(IKpPrimitiveItem* item) {
    if (!item || !m_presentation) return S_FALSE;
    keep(item);
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    // A finished piece of the stroke is drawn once into the live picture; the
    // stroke keeps only its changing end to paint.
    if (m_picture.isNull()) {
        const QSize size = CKpSlide::ScreenSize().expandedTo(QSize(1, 1));
        m_picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_picture.fill(Qt::transparent);
    }
    {
        QPainter g(&m_picture);
        g.setRenderHint(QPainter::Antialiasing, true);
        item->PerformItemPaint(&g, x, y, w, h);
    }
    repaint(QRectF(x, y, w, h));
    return S_OK;
}

HRESULT CKpCanvasLivePainter::PaintScreen(IKpPrimitiveItem* item, LONG, float x, float y, float width, float height) {
    if (!item) return S_FALSE;
    keep(item);
    repaint(QRectF(x, y, width, height));
    return S_OK;
}

HRESULT CKpCanvasLivePainter::UpdateScreen(LONG, float x, float y, float width, float height) {
    repaint(QRectF(x, y, width, height));
    return S_OK;
}

void CKpCanvasLivePainter::PaintLive(QPainter* painter, const QRectF& area) {
    // A finished item is on the active slide, which paints it from now on;
    // one that left the slide (undone, erased) is not shown either.
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpSlide* slide = slides ? slides->activeSlide() : nullptr;
    CKpPrimitiveItems* items = slide ? slide->itemList() : nullptr;
    m_live.erase(std::remove_if(m_live.begin(), m_live.end(),
                                [&](const auto& item) {
                                    uint64_t netId = 0;
                                    item->get_NetID(&netId);
                                    return !items || items->FindItemByNetID(CKpPrimitiveItems::List::All, netId);
                                }),
                 m_live.end());
    // With nothing being drawn the pieces are on the slide now.
    if (m_live.empty()) m_picture = QImage();
    if (!painter) return;
    if (!m_picture.isNull()) painter->drawImage(area, m_picture, area);
    for (const auto& item : m_live) {
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        if (!QRectF(x, y, w, h).adjusted(-8, -8, 8, 8).intersects(area)) continue;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        item->PerformItemPaint(painter, float(area.x()), float(area.y()), float(area.width()), float(area.height()));
        painter->restore();
    }
}
