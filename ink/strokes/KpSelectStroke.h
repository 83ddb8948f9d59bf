// CKpSelectStroke ("KpSelectStroke"): the selection lasso the selection pen
// draws while the user encircles items. It always shows closed, and once
// finished it tells whether it was a tap (no larger than 9 by 9 with its
// pen) or an enclosing loop.
#pragma once

#include "ink/strokes/KpSmoothStrokeProxy.h"

// {7A4F5741-53F1-404B-888F-D8CFC91E7587}
constexpr CLSID CLSID_KpSelectStroke = kp::guid("7A4F5741-53F1-404B-888F-D8CFC91E7587");

class CKpSelectStroke : public CKpSmoothStrokeProxy<CKpSelectStroke, IKpStroke> {
public:
    CKpSelectStroke();

    void EndStroke(std::vector<KpInkPoint>& points, const KpInkPoint& last, bool repaint) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;

    // The area the lasso encloses (its live path, closed implicitly,
    // alternate fill), in canvas coordinates.
    QPainterPath SelectionRegion() const;

    int32_t m_isTap = 0;
};
