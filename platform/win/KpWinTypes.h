// Plain Windows value types that the suite's modules pass to each other.
// Layouts are the Windows ones; no behaviour lives here.
#pragma once

#include "platform/com/KpTypes.h"

// Integer rectangle: left and top inclusive, right and bottom exclusive.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct POINT {
    LONG x = 0;
    LONG y = 0;
};
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

// Handle of a loaded module (the loader's own handle; never unloaded).
using HMODULE = void*;
