// Calibration mapping of board coordinates onto a board's screen area, the
// hotkey strip lookup, and the small geometry routines the pen layer and the
// IR multi-touch engine share. Everything here works on the records it is
// given; the Pub_* entry points that look a board up live in Pub.h.
#pragma once

#include "service/pen/ConnectPool.h"

// Distance of p from the line through a and b (Heron's formula on coordinates
// divided by 3); 0 when a and b coincide.
double PubLineDistance(const POINT& p, const POINT& a, const POINT& b);

// Maps a board point through a calibration onto absolute 0..65535 of the
// board's screen area, with the board's family (six-sector variant for 3) and
// map type. A calibration that is not OK leaves out untouched.
void PubMapPoint(const CALIBRATEINFO& cal, int boardType, int mapType, int px, int py, POINT* out);

// Hotkey strip found under a board point.
struct PubExpressKey {
    int key = -1;
    int side = 3;     // 0 left, 1 right, 2 bottom, 3 none
    int offX = 0, offY = 0;
    int centreX = 0, centreY = 0; // absolute position of the key
};

// Looks the point up on the slot's hotkey strips (hotkeyFlag from
// HOTKEYSET/hotkeyflag). Side 3 when the point is on no key.
PubExpressKey PubFindExpressKey(const CALIBRATEINFO& cal, const HOTKEYINFO& hot, int boardType,
                                int mapType, int hotkeyFlag, int px, int py);

// Bilinear transform from four source points onto four target points:
// x' = a x + b y + c x y + d, y' = e x + f y + g x y + h. False (and out
// untouched) when the source points do not determine a transform.
bool CalcTransforParam(const double src[4][2], const double dst[4][2], double out[8]);
// Gauss-Jordan inversion with full pivoting of an n x n matrix (row major);
// false and the matrix unchanged when it is singular.
bool MatrixInverse(double* m, int n);
// result (rows) = matrix (rows x columns) * vector (columns).
void MatrixMultiply(const double* matrix, const double* vector, double* result, int columns, int rows);

// 1 when the segment (x1,y1)-(x2,y2) crosses or touches (x3,y3)-(x4,y4).
int Pub_SegmentsCross(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
// 1 and the crossing point of the two lines; 0 for parallel lines.
int Pub_LineCrossPoint(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, POINT* out);

// Point smoothing of IR pens, one history per multi-touch id (0..59).
class PubSmoother {
public:
    static constexpr int kIds = 60;
    static constexpr int kRing = 60;
    // level: COMMON/PHD; slowSmooth: IRPARAM/slowsmooth.
    void smooth(int boardType, int mtID, int level, int slowSmooth, POINT* pt);
    void reset(int mtID);
    void resetAll();

private:
    struct History {
        POINT ring[kRing];
        int count = 0;
        int slow = 0;
        int lastSlowIndex = 0;
    };
    History m_h[kIds];
};
