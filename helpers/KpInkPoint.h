// One sampled pen point: position, the time the input module passed and the
// pressure. A plain value of 16 bytes: a lesson holds millions of them.
#pragma once

#include <cstdint>

class KpInkPoint {
public:
    KpInkPoint() = default;
    KpInkPoint(float px, float py, int32_t ptime, float ppressure) : x(px), y(py), time(ptime), pressure(ppressure) {}
    KpInkPoint(const KpInkPoint&) = default;
    KpInkPoint& operator=(const KpInkPoint&) = default;

    // Rotates x and y about (cx, cy) as KpHelperGeometry::RotatePoint does;
    // time and pressure stay.
    void Rotate(float angle, float cx, float cy);

    // Two points differ when their positions lie more than 1e-6 apart; time
    // and pressure are not compared.
    bool operator!=(const KpInkPoint& other) const;

    float x = 0.0f;
    float y = 0.0f;
    int32_t time = 0;
    float pressure = 0.5f;
};
static_assert(sizeof(KpInkPoint) == 16);
