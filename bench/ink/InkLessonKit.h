// Strokes of a lesson for the benchmarks that build lessons through the
// document API: smooth pen strokes drawn through their creation facet, each
// a wandering curve from a random start, added to a slide's item list.
#pragma once

#include "canvas/document/KpPresentation.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "interfaces/IKpCreator.h"

#include <cmath>
#include <cstdint>

namespace inkbench {

// `strokes` strokes of `points` points each on the 1024 x 768 page, from the
// seed given (which moves on, so that the next slide gets other strokes).
// The presentation needs the smooth pen's builder ("KpSmoothStroke").
inline void AddSmoothStrokes(CKpPresentation* p, CKpPrimitiveItems* list, int strokes, int points, uint32_t& seed) {
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int s = 0; s < strokes; ++s) {
        kp::ComPtr<IKpPrimitiveItem> item;
        p->CreateItemByName(QStringLiteral("KpSmoothStroke"), item.put());
        kp::ComPtr<IKpCreator> creator = kp::query<IKpCreator>(item.get());
        double x = 40 + 900 * next(), y = 40 + 650 * next(), heading = 6.283 * next();
        const double speed = 1 + 3 * next(), turn = (next() - 0.5) * 0.3;
        for (int i = 0; i < points; ++i) {
            const uint64_t t = 1000 + 8 * uint64_t(i);
            if (i == 0) creator->CreateStart(float(x), float(y), t, 0.5f, 0);
            else if (i + 1 < points) creator->CreateDrag(float(x), float(y), t, 0.5f, 0);
            else creator->CreateEnd(float(x), float(y), t, 0.5f, 0);
            heading += turn + 0.1 * std::sin(i / 5.0);
            x += speed * std::cos(heading);
            y += speed * std::sin(heading);
        }
        list->AddPrimitiveItem(-1, item.get(), 0);
    }
}

} // namespace inkbench
