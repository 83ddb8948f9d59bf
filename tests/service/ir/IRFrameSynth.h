// A synthetic IR multi-touch frame for tests and benchmarks: a 1000 x 600 mm
// frame with 100 senders on each long edge and 60 on each short edge at a
// 10 mm pitch, and two receivers in the corners of every edge, each seeing the
// whole opposite edge. Fingers are discs that shadow the light paths passing
// near their centre; transfers are built byte for byte as the board sends
// them.
#pragma once

#include "service/device/ir/BulkBuffer.h"
#include "service/device/ir/IRTouchEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace irsynth {

struct Finger {
    double x = 0, y = 0; // millimetres, y up from the bottom edge
    double radius = 9;
};

struct Frame {
    static constexpr double kWidth = 1000, kHeight = 600, kPitch = 10;
    static constexpr int kTbSnd = 100, kRlSnd = 60, kTbRcv = 2, kRlRcv = 2;
    static constexpr int kBaseline = 2000;

    struct Tube { double x, y; };
    std::vector<Tube> senders;   // in sender numbering around the frame
    struct Receiver { double x, y; int edge, ledgrp, submin, submax; };
    std::vector<Receiver> receivers;

    // copies: every corner receiver stands that many times (a larger board's
    // light-path count with the same geometry); sideTrim: senders left out
    // at each end of the short-edge receivers' range.
    explicit Frame(int copies = 1, int sideTrim = 0) {
        for (int k = 0; k < kTbSnd; ++k) senders.push_back({5 + kPitch * k, kHeight});
        for (int k = 0; k < kRlSnd; ++k) senders.push_back({kWidth, 595 - kPitch * k});
        for (int k = 0; k < kTbSnd; ++k) senders.push_back({995 - kPitch * k, 0});
        for (int k = 0; k < kRlSnd; ++k) senders.push_back({0, 5 + kPitch * k});
        const int top0 = 0, right0 = kTbSnd, bottom0 = kTbSnd + kRlSnd, left0 = 2 * kTbSnd + kRlSnd;
        // Receiver numbering and scanning groups as the board's geometry gives them.
        const int t = sideTrim;
        const Receiver corners[8] = {
            {2, kHeight, 3, 2, bottom0, bottom0 + kTbSnd - 1},
            {998, kHeight, 3, 3, bottom0, bottom0 + kTbSnd - 1},
            {kWidth, 598, 2, 0, left0 + t, left0 + kRlSnd - 1 - t},
            {kWidth, 2, 2, 1, left0 + t, left0 + kRlSnd - 1 - t},
            {998, 0, 1, 2, top0, top0 + kTbSnd - 1},
            {2, 0, 1, 3, top0, top0 + kTbSnd - 1},
            {0, 2, 0, 0, right0 + t, right0 + kRlSnd - 1 - t},
            {0, 598, 0, 1, right0 + t, right0 + kRlSnd - 1 - t},
        };
        for (const Receiver& r : corners)
            for (int c = 0; c < copies; ++c)
                receivers.push_back(r);
    }

    static int LX(double mm) { return int(mm * irtouch::kLogical / kWidth); }
    static int LY(double mm) { return int(mm * irtouch::kLogical / kHeight); }
    static double MmX(int l) { return l * kWidth / irtouch::kLogical; }
    static double MmY(int l) { return l * kHeight / irtouch::kLogical; }

    // A frame with receivers on the two long edges only: two in the corners
    // of each long edge per scanning pair, each seeing the whole opposite edge.
    static Frame XEdgesOnly() {
        Frame f;
        f.xOnly = true;
        f.senders.clear();
        for (int k = 0; k < kTbSnd; ++k) f.senders.push_back({5 + kPitch * k, kHeight});
        for (int k = 0; k < kTbSnd; ++k) f.senders.push_back({995 - kPitch * k, 0});
        const int top0 = 0, bottom0 = kTbSnd;
        // Scanning groups by the two-edge rule: top i % 4, bottom 2, 1, 0, 3.
        f.receivers = {
            {2, kHeight, 3, 0, bottom0, bottom0 + kTbSnd - 1},   {10, kHeight, 3, 1, bottom0, bottom0 + kTbSnd - 1},
            {998, kHeight, 3, 2, bottom0, bottom0 + kTbSnd - 1}, {990, kHeight, 3, 3, bottom0, bottom0 + kTbSnd - 1},
            {2, 0, 1, 2, top0, top0 + kTbSnd - 1},               {10, 0, 1, 1, top0, top0 + kTbSnd - 1},
            {998, 0, 1, 0, top0, top0 + kTbSnd - 1},             {990, 0, 1, 3, top0, top0 + kTbSnd - 1},
        };
        return f;
    }
    bool xOnly = false;

    int lightPaths() const {
        int n = 0;
        for (const auto& r : receivers) n += r.submax - r.submin + 1;
        return n;
    }
    int packets() const { return (2 * lightPaths() + 128 + 63) / 64; }

    // Configures an engine as the board's control thread does.
    void Configure(irtouch::IRTouchEngine& e, int slot = 0) const {
        const float first[4] = {5, 595, 995, 5};
        const int perEdge = xOnly ? int(receivers.size()) / 2 : int(receivers.size()) / 8 * 2;
        e.base.SetRcvSideMode(xOnly ? 1 : 0);
        e.base.SetTubeConfig(perEdge, xOnly ? 0 : perEdge, kTbSnd, xOnly ? 0 : kRlSnd, float(kWidth), float(kHeight), float(kPitch),
                             float(kPitch), first);
        for (size_t i = 0; i < senders.size(); ++i)
            e.base.SetSenderPos(int(i), LX(senders[i].x), LY(senders[i].y));
        for (size_t i = 0; i < receivers.size(); ++i) {
            irtouch::RCVGROUP g;
            const auto& r = receivers[i];
            g[0] = int(i);
            g[1] = r.submin;
            g[2] = r.submax;
            g[4] = r.edge;
            g[5] = r.ledgrp;
            g[6] = LX(r.x);
            g[7] = LY(r.y);
            e.base.SetGroupInfo(int(i), g);
        }
        e.base.FinishSet(slot);
    }

    static double SegmentDistance(double px, double py, const Tube& a, const Tube& b) {
        const double vx = b.x - a.x, vy = b.y - a.y;
        const double len = vx * vx + vy * vy;
        double t = len > 0 ? ((px - a.x) * vx + (py - a.y) * vy) / len : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double dx = a.x + t * vx - px, dy = a.y + t * vy - py;
        return std::sqrt(dx * dx + dy * dy);
    }

    // The light-path values of one scan in the board's order.
    std::vector<uint16_t> Values(const std::vector<Finger>& fingers, int baseline = kBaseline) const {
        std::vector<uint16_t> v;
        for (const auto& r : receivers)
            for (int s = r.submin; s <= r.submax; ++s) {
                double shade = 0;
                for (const auto& f : fingers) {
                    const double d = SegmentDistance(f.x, f.y, {r.x, r.y}, senders[size_t(s)]);
                    shade = std::max(shade, std::clamp(1.2 * (1.0 - d / f.radius), 0.0, 0.95));
                }
                v.push_back(uint16_t(baseline * (1.0 - shade)));
            }
        return v;
    }

    // One full-data transfer carrying the values.
    std::vector<uint8_t> Transfer(const std::vector<uint16_t>& values) const {
        std::vector<uint8_t> t(size_t(packets()) * 64, 0);
        std::memcpy(t.data(), irtouch::kFullStartPattern, 6);
        std::memcpy(t.data() + t.size() - 64, irtouch::kFullEndPattern, 6);
        for (size_t i = 0; i < values.size(); ++i) {
            t[64 + 2 * i] = uint8_t(values[i] & 0xff);
            t[64 + 2 * i + 1] = uint8_t(values[i] >> 8);
        }
        return t;
    }
    std::vector<uint8_t> Scan(const std::vector<Finger>& fingers) const { return Transfer(Values(fingers)); }
};

} // namespace irsynth
