#include "canvas/window/KpCanvasLivePainter.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/input/KpModules.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "interfaces/IKpItemProperties.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

void CKpCanvasLivePainter::SetPresentation(CKpPresentation* presentation) {
    m_presentation = presentation;
    if (!presentation) m_live.clear();
}

CKpCanvasLivePainter::Live& CKpCanvasLivePainter::keep(IKpPrimitiveItem* item) {
    for (Live& live : m_live)
        if (live.item.get() == item) return live;
    m_live.push_back({kp::ComPtr<IKpPrimitiveItem>(item), QImage()});
    return m_live.back();
}

void CKpCanvasLivePainter::EndContact() {
    // The module list knows which items its pens are still drawing.
    auto* modules = m_presentation ? dynamic_cast<CKpModules*>(m_presentation->modules()) : nullptr;
    if (!modules) {
        m_live.clear();
        return;
    }
    const std::vector<IKpPrimitiveItem*> drawn = modules->drawItems();
    m_live.erase(std::remove_if(m_live.begin(), m_live.end(),
                                [&](const Live& live) {
                                    return std::find(drawn.begin(), drawn.end(), live.item.get()) == drawn.end();
                                }),
                 m_live.end());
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
    Live& live = keep(item);
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    // A finished piece of the stroke is drawn once into its live picture; the
    // stroke keeps only its changing end to paint.
    if (live.picture.isNull()) {
        const QSize size = CKpSlide::ScreenSize().expandedTo(QSize(1, 1));
        live.picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        live.picture.fill(Qt::transparent);
    }
    {
        QPainter g(&live.picture);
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

HRESULT CKpCanvasLivePainter::RedrawItemArea(IKpPrimitiveItem* item, float x, float y, float width, float height) {
    if (!item || !m_presentation || !m_presentation->slides()) return S_FALSE;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return S_FALSE;
    uint64_t netId = 0;
    item->get_NetID(&netId);
    CKpSlides* slides = m_presentation->slides();
    CKpSlide* active = slides->activeSlide();
    auto holds = [&](CKpSlide* slide) {
        CKpPrimitiveItems* items = slide ? slide->itemList() : nullptr;
        return items && items->FindItemByNetID(CKpPrimitiveItems::List::All, netId) == item;
    };
    if (holds(active)) {
        // The picture is made again there at the window's next paint.
        const QRectF grown = QRectF(x, y, width, height).adjusted(-8, -8, 8, 8);
        return m_presentation->InvalidateSlideRect(static_cast<IKpSlide*>(active), float(grown.x()), float(grown.y()),
                                                   float(grown.width()), float(grown.height()), VARIANT_TRUE);
    }
    for (CKpSlide* slide : slides->visible())
        if (slide != active && holds(slide)) {
            slide->put_NeedUpdateRect(VARIANT_TRUE);
            return S_OK;
        }
    return S_FALSE;
}

HRESULT CKpCanvasLivePainter::UpdateScreen(LONG, float x, float y, float width, float height) {
    // An item that changed its look (a fill, a refresh, a transform) is drawn
    // again into the active slide's picture, not only copied from it anew.
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpSlide* active = slides ? slides->activeSlide() : nullptr;
    if (active && std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height)) {
        const QRectF grown = QRectF(x, y, width, height).adjusted(-8, -8, 8, 8);
        m_presentation->InvalidateSlideRect(static_cast<IKpSlide*>(active), float(grown.x()), float(grown.y()),
                                            float(grown.width()), float(grown.height()), VARIANT_TRUE);
        return S_OK;
    }
    repaint(QRectF(x, y, width, height));
    return S_OK;
}

void CKpCanvasLivePainter::PaintLive(QPainter* painter, const QRectF& area) {
    // A finished item is on the active slide, which paints it from now on;
    // one that left the slide (undone, erased) is not shown either.
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpSlide* slide = slides ? slides->activeSlide() : nullptr;
    CKpPrimitiveItems* items = slide ? slide->itemList() : nullptr;
    // Asked again only when items entered or left the list: finding a NetID
    // the list does not hold costs a walk over all of its items.
    const uint64_t revision = items ? items->revision() : 0;
    if (items != m_checkedList || revision != m_checkedRevision || m_live.size() != m_checkedCount) {
        m_live.erase(std::remove_if(m_live.begin(), m_live.end(),
                                    [&](const Live& live) {
                                        uint64_t netId = 0;
                                        live.item->get_NetID(&netId);
                                        return !items || items->FindItemByNetID(CKpPrimitiveItems::List::All, netId);
                                    }),
                     m_live.end());
        m_checkedList = items;
        m_checkedRevision = revision;
        m_checkedCount = m_live.size();
    }
    if (!painter) return;
    for (const Live& live : m_live) {
        // An item hidden while still live (handwriting read into text) shows no more.
        if (kp::ComPtr<IKpItemProperties> properties = kp::query<IKpItemProperties>(live.item.get())) {
            VARIANT_BOOL visible = VARIANT_TRUE;
            if (SUCCEEDED(properties->get_Visible(&visible)) && visible == VARIANT_FALSE) continue;
        }
        if (!live.picture.isNull()) painter->drawImage(area, live.picture, area);
        float x = 0, y = 0, w = 0, h = 0;
        live.item->GetBoundingBox(&x, &y, &w, &h);
        if (!QRectF(x, y, w, h).adjusted(-8, -8, 8, 8).intersects(area)) continue;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        live.item->PerformItemPaint(painter, float(area.x()), float(area.y()), float(area.width()),
                                    float(area.height()));
        painter->restore();
    }
}
