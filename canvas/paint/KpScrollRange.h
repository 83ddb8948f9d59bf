// The scroll rectangle of a slide: the page frame (when the slide has one)
// joined with the boxes of every shown item, always holding the origin.
#pragma once

#include <QRectF>

class CKpSlide;

class CKpScrollRange {
public:
    CKpScrollRange(float pageWidth = 800, float pageHeight = 600) : m_pageWidth(pageWidth), m_pageHeight(pageHeight) {}
    virtual ~CKpScrollRange() = default;

    // Without a slide the last rectangle is answered. frame: the slide-range
    // frame's box, when the slide has one.
    QRectF Compute(CKpSlide* slide, const QRectF* frame = nullptr);
    QRectF last() const { return m_rect; }

private:
    float m_pageWidth, m_pageHeight;
    QRectF m_rect;
};
