// Shared pieces of the ink benchmarks: a creating painter that accepts what
// a stroke shows and does nothing with it (so only the stroke's own work is
// measured) and a handwriting-like trace.
#pragma once

#include "bench/support/OffscreenMain.h"
#include "interfaces/IKpCreatingPainter.h"
#include "platform/com/KpObject.h"

#include <QGuiApplication>
#include <QPointF>

#include <benchmark/benchmark.h>

#include <cmath>

namespace inkbench {

class QuietPainter : public kp::ComObject<QuietPainter, IKpCreatingPainter> {
public:
    HRESULT LocalPaint(IKpPrimitiveItem*) override { return S_OK; }
    HRESULT PaintScreen(IKpPrimitiveItem*, LONG, float, float, float, float) override { return S_OK; }
    HRESULT UpdateScreen(LONG, float, float, float, float) override { return S_OK; }
    HRESULT SetContextImage(LONG*) override { return S_OK; }
};

// A slow wave with small wiggles, about 2 units between samples.
inline QPointF tracePoint(int i) {
    const double t = i * 0.02;
    return QPointF(20 + i * 1.9, 500 + 120 * std::sin(t) + 6 * std::sin(i * 0.7));
}

// Runs the registered benchmarks with a GUI application on the offscreen
// platform (the strokes paint and build paths through Qt's GUI module).
using kpbench::RunOffscreen;

} // namespace inkbench
