// Shared pieces of the stroke tests: a creating painter that records what a
// stroke asks it to show, and helpers that draw a stroke through its
// creation facet.
#pragma once

#include "ink/strokes/KpSelectStroke.h"
#include "ink/strokes/KpSmoothStroke.h"
#include "interfaces/IKpCreatingPainter.h"

#include <QList>
#include <QRectF>
#include <QStringList>

#include <cmath>
#include <utility>

namespace inktest {

class RecordingPainter : public kp::ComObject<RecordingPainter, IKpCreatingPainter> {
public:
    HRESULT LocalPaint(IKpPrimitiveItem*) override {
        ++localPaints;
        return S_OK;
    }
    HRESULT PaintScreen(IKpPrimitiveItem*, LONG, float x, float y, float w, float h) override {
        shown.append(QRectF(x, y, w, h));
        return S_OK;
    }
    HRESULT UpdateScreen(LONG, float x, float y, float w, float h) override {
        updated.append(QRectF(x, y, w, h));
        return S_OK;
    }
    HRESULT SetContextImage(LONG*) override { return S_OK; }

    int localPaints = 0;
    QList<QRectF> shown;
    QList<QRectF> updated;
};

template <class S>
IKpCreator* creator(S* stroke) {
    return static_cast<IKpCreator*>(stroke);
}

// Draws the points as pen-down, drags and (unless told) pen-up, times 10 apart.
template <class S>
void draw(S* stroke, const QList<QPointF>& points, bool repaint = true, bool end = true) {
    IKpCreator* c = creator(stroke);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF& p = points[i];
        const uint64_t t = uint64_t(1000 + 10 * i);
        if (i == 0) c->CreateStart(float(p.x()), float(p.y()), t, 0.5f, repaint);
        else if (end && i + 1 == points.size()) c->CreateEnd(float(p.x()), float(p.y()), t, 0.5f, repaint);
        else c->CreateDrag(float(p.x()), float(p.y()), t, 0.5f, repaint);
    }
}

// Points along a polyline, about `step` apart, corners included.
inline QList<QPointF> along(const QList<QPointF>& corners, double step) {
    QList<QPointF> out;
    for (qsizetype i = 1; i < corners.size(); ++i) {
        const QPointF a = corners[i - 1], b = corners[i];
        const int n = std::max(1, int(std::hypot(b.x() - a.x(), b.y() - a.y()) / step));
        for (int k = 0; k < n; ++k) out.append(a + (b - a) * (double(k) / n));
    }
    out.append(corners.last());
    return out;
}

inline QList<QPointF> line(QPointF from, QPointF to, int n) {
    QList<QPointF> out;
    for (int i = 0; i < n; ++i) out.append(from + (to - from) * (double(i) / (n - 1)));
    return out;
}

} // namespace inktest
