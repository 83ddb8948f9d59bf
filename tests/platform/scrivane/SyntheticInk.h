// Pen strokes made up in code for the recognition tests: straight lines and
// arcs sampled at a fixed step, block capitals built from them, and the two
// simplest Chinese characters.
#pragma once

#include "platform/scrivane/Scrivane.h"

#include <cmath>
#include <string>
#include <vector>

namespace kptest::ink {

using scrivane::InkPoint;
using scrivane::Stroke;

// Points from (x0, y0) to (x1, y1) about `step` apart, both ends included.
inline Stroke Line(float x0, float y0, float x1, float y1, float step = 2.0f) {
    Stroke s;
    const float length = std::hypot(x1 - x0, y1 - y0);
    const int n = std::max(1, int(std::ceil(length / step)));
    for (int i = 0; i <= n; ++i) {
        const float t = float(i) / float(n);
        s.push_back({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 10 * i});
    }
    return s;
}

// An elliptic arc about (cx, cy) from angle a0 to a1 (radians, y down).
inline Stroke Arc(float cx, float cy, float rx, float ry, float a0, float a1, int steps = 40) {
    Stroke s;
    for (int i = 0; i <= steps; ++i) {
        const float a = a0 + (a1 - a0) * float(i) / float(steps);
        s.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a), 10 * i});
    }
    return s;
}

// Block capitals of height h (width 0.6 h, gap 0.35 h) from (x, y), one
// stroke per pen line, as a pupil writes them. Unknown letters leave a gap.
inline std::vector<Stroke> BlockWord(const std::string& word, float x, float y, float h) {
    std::vector<Stroke> out;
    const float w = 0.6f * h, pi = 3.14159265f;
    for (char c : word) {
        const float r = x + w, b = y + h, m = y + h / 2;
        switch (c) {
        case 'H': out.push_back(Line(x, y, x, b)); out.push_back(Line(r, y, r, b)); out.push_back(Line(x, m, r, m)); break;
        case 'E':
            out.push_back(Line(x, y, x, b)); out.push_back(Line(x, y, r, y));
            out.push_back(Line(x, m, r * 0.9f + x * 0.1f, m)); out.push_back(Line(x, b, r, b));
            break;
        case 'L': out.push_back(Line(x, y, x, b)); out.push_back(Line(x, b, r, b)); break;
        case 'O': out.push_back(Arc(x + w / 2, m, w / 2, h / 2, -pi / 2, 3 * pi / 2, 60)); break;
        case 'T': out.push_back(Line(x, y, r, y)); out.push_back(Line(x + w / 2, y, x + w / 2, b)); break;
        case 'I': out.push_back(Line(x + w / 2, y, x + w / 2, b)); break;
        case 'C': out.push_back(Arc(x + w / 2, m, w / 2, h / 2, -pi / 4, -7 * pi / 4, 50)); break;
        case 'A':
            out.push_back(Line(x, b, x + w / 2, y)); out.push_back(Line(x + w / 2, y, r, b));
            out.push_back(Line(x + w / 4, m + h / 8, r - w / 4, m + h / 8));
            break;
        default: break;
        }
        x += w + 0.35f * h;
    }
    return out;
}

// 一 and 十 in a square of side s from (x, y).
inline std::vector<Stroke> ChineseOne(float x, float y, float s) { return {Line(x + 0.05f * s, y + s / 2, x + 0.95f * s, y + s / 2)}; }
inline std::vector<Stroke> ChineseTen(float x, float y, float s) {
    return {Line(x + 0.05f * s, y + 0.45f * s, x + 0.95f * s, y + 0.45f * s), Line(x + s / 2, y + 0.05f * s, x + s / 2, y + 0.95f * s)};
}

inline std::vector<Stroke> Joined(std::vector<Stroke> a, const std::vector<Stroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace kptest::ink
