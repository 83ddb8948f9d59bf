/*
 * Paints one frame of a page change from the two page pictures and a progress value, keeping no
 * state between frames. A clip name is looked up in a table to get a kind and a direction. Kinds
 * that move, fade or scale a page are drawn directly in PaintPageTransition; the ones that uncover
 * the new page in place get a region from revealed, which becomes the clip for the new page. Since
 * a frame depends on its arguments alone, frames may be skipped or repeated freely.
 */
#include "plugins/effects/host/KpPageTransitions.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kp::glamorel {

namespace {

using K = PageTransition;

struct ClipTransition {
    const char* clip;
    PageTransition transition;
};

// The gallery's clips with the PowerPoint entry effect each one stands for.
constexpr ClipTransition kClips[] = {
    {"erase_1_mc", {K::Wipe, 0, 1}},        // wipe down
    {"erase_2_mc", {K::Wipe, -1, 0}},       // wipe left
    {"erase_3_mc", {K::Wipe, 1, 0}},        // wipe right
    {"erase_4_mc", {K::Wipe, 0, -1}},       // wipe up
    {"erase_6_mc", {K::Uncover, 0, 1}},     // uncover down
    {"erase_7_mc", {K::Uncover, -1, 0}},    // uncover left
    {"erase_8_mc", {K::Uncover, 1, 0}},     // uncover right
    {"erase_9_mc", {K::Uncover, 0, -1}},    // uncover up
    {"erase_10_mc", {K::Uncover, -1, 1}},   // uncover left-down
    {"erase_11_mc", {K::Uncover, -1, -1}},  // uncover left-up
    {"erase_12_mc", {K::Uncover, 1, 1}},    // uncover right-down
    {"erase_13_mc", {K::Uncover, 1, -1}},   // uncover right-up
    {"erase_22_mc", {K::SplitOut, 0, 1}},   // split horizontal out
    {"erase_24_mc", {K::SplitOut, 1, 0}},   // split vertical out
    {"erase_29_mc", {K::CircleOut, 0, 0}},  // the shapes from the middle (circle, plus, diamond ...)
    {"erase_32_mc", {K::Newsflash, 0, 0}},  // newsflash
    {"fade_1_mc", {K::CrossFade, 0, 0}},    // fade smoothly
    {"fade_2_mc", {K::FadeThroughBlack, 0, 0}},
    {"fade_3_mc", {K::Cut, 0, 0}},
    {"fade_4_mc", {K::CutThroughBlack, 0, 0}},
    {"fade_5_mc", {K::Dissolve, 0, 0}},
    {"push_1_mc", {K::Push, 0, 1}},         // push down
    {"push_2_mc", {K::Push, -1, 0}},        // push left
    {"push_3_mc", {K::Push, 1, 0}},         // push right
    {"push_4_mc", {K::Push, 0, -1}},        // push up
    {"push_5_mc", {K::Cover, 0, 1}},        // cover down
    {"push_6_mc", {K::Cover, -1, 0}},       // cover left
    {"push_7_mc", {K::Cover, 1, 0}},        // cover right
    {"push_8_mc", {K::Cover, 0, -1}},       // cover up
    {"push_9_mc", {K::Cover, -1, 1}},       // cover left-down
    {"push_10_mc", {K::Cover, -1, -1}},     // cover left-up
    {"push_11_mc", {K::Cover, 1, 1}},       // cover right-down
    {"push_12_mc", {K::Cover, 1, -1}},      // cover right-up
    {"stripe_1_mc", {K::Blinds, 0, 1}},     // horizontal blinds
    {"stripe_2_mc", {K::Blinds, 1, 0}},     // vertical blinds
    {"stripe_3_mc", {K::Checkerboard, 1, 0}},  // checkerboard across
    {"stripe_4_mc", {K::Checkerboard, 0, 1}},  // checkerboard down
    {"stripe_5_mc", {K::RandomBars, 0, 1}},    // random horizontal bars
    {"stripe_6_mc", {K::RandomBars, 1, 0}},    // random vertical bars
};

// A fixed scattered order: the same cells come first on every frame.
double scatter(uint32_t a, uint32_t b) {
    // Mixes the two inputs with unsigned arithmetic, which wraps by definition, so the result is
    // the same on every run.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Dividing by 2 to the 32nd gives a value from 0 up to but not including 1. With the test
    // "scatter < t", nothing is shown at t = 0 and everything at t = 1.
    return double(h) / 4294967296.0;
}

void draw(QPainter& p, const QRectF& at, const QImage& image) {
    if (!image.isNull()) p.drawImage(at, image);
}

// The part of the page where the new page stands, for the transitions
// that reveal it in place.
QRegion revealed(const PageTransition& tr, int w, int h, double t) {
    QRegion region;
    switch (tr.kind) {
    case K::Wipe: {
        // For a page 800 wide at t = 0.25, rw is 200: a wipe to the right shows x 0 to 199, a wipe
        // to the left starts at 800 - 200 = 600.
        const int rw = int(std::lround(w * t)), rh = int(std::lround(h * t));
        if (tr.dx > 0) region = QRect(0, 0, rw, h);
        else if (tr.dx < 0) region = QRect(w - rw, 0, rw, h);
        else if (tr.dy > 0) region = QRect(0, 0, w, rh);
        else region = QRect(0, h - rh, w, rh);
        break;
    }
    case K::SplitOut:
        if (tr.dx) {
            // Rounding the half up lets odd sizes fill completely: for w = 801 at t = 1, half is
            // 401 and the strip runs from -1 with width 802. The overhang is cut off at the end of
            // the function.
            const int half = int(std::lround(w * t / 2));
            region = QRect(w / 2 - half, 0, 2 * half, h);
        } else {
            const int half = int(std::lround(h * t / 2));
            region = QRect(0, h / 2 - half, w, 2 * half);
        }
        break;
    case K::Dissolve: {
        // A 1280 x 720 page gives squares of 720 / 40 = 18 pixels. The lower limit of 4 keeps the
        // step above zero on tiny pages, where the loops would otherwise not advance, and bounds
        // the number of rectangles.
        const int cell = std::max(4, std::min(w, h) / 40);
        for (int y = 0, row = 0; y < h; y += cell, ++row)
            for (int x = 0, col = 0; x < w; x += cell, ++col)
                if (scatter(uint32_t(col), uint32_t(row)) < t) region += QRect(x, y, cell, cell);
        break;
    }
    case K::Blinds: {
        const int bands = 8;
        if (tr.dx) {
            // The band is kept as a fraction and each strip is rounded outwards, so at t = 1 no
            // gap is left between strips when the size isn't a multiple of 8.
            const double band = double(w) / bands;
            for (int i = 0; i < bands; ++i)
                region += QRectF(i * band, 0, band * t, h).toAlignedRect();
        } else {
            const double band = double(h) / bands;
            for (int i = 0; i < bands; ++i)
                region += QRectF(0, i * band, w, band * t).toAlignedRect();
        }
        break;
    }
    case K::Checkerboard: {
        // Eight squares across the page's longer side; every other row (or
        // column) is offset by half a square, so half-way the page is a
        // checkerboard of the two pages.
        const bool across = tr.dx != 0;
        // Rounded up, so eight squares reach across the longer side: 1280 gives 160.
        const int cell = std::max(4, (std::max(w, h) + 7) / 8);
        // The extra line covers the remainder: 720 / 160 is 4 with 80 pixels left, so five rows
        // are needed.
        const int lines = (across ? h : w) / cell + 1;
        const int along = across ? w : h;
        const int filled = int(std::lround(cell * t));
        for (int line = 0; line < lines; ++line) {
            const int offset = (line % 2) ? cell / 2 : 0;
            // Starts one square before the page, because the shifted lines would otherwise leave
            // their first half square empty. With squares of 160, odd lines start at -80, 80, 240
            // and so on.
            for (int start = offset - cell; start < along; start += cell) {
                const QRect r = across ? QRect(start, line * cell, filled, cell) : QRect(line * cell, start, cell, filled);
                region += r;
            }
        }
        break;
    }
    case K::RandomBars: {
        const bool vertical = tr.dx != 0;
        const int length = vertical ? w : h;
        // A width of 1280 gives bars of 10 pixels; the minimum of 2 keeps the loop moving on small
        // pages.
        const int bar = std::max(2, length / 120);
        for (int at = 0, i = 0; at < length; at += bar, ++i)
            if (scatter(uint32_t(i), 7u) < t) region += vertical ? QRect(at, 0, bar, h) : QRect(0, at, w, bar);
        break;
    }
    default: break;
    }
    // Squares and bars at the far edges may stick out of the page; this trims them.
    return region & QRegion(0, 0, w, h);
}

} // namespace

// The name must match exactly, including case. A gap in the numbering such as "erase_5_mc" isn't
// in the table and so gives the default value, a cross-fade.
PageTransition PageTransitionOfClip(const QString& clip) {
    for (const ClipTransition& c : kClips)
        if (clip == QLatin1StringView(c.clip)) return c.transition;
    return PageTransition{};
}

void PaintPageTransition(QPainter& p, const QSize& size, const PageTransition& tr, const QImage& oldPage, const QImage& newPage,
                         double t) {
    // A progress that isn't a finite number counts as finished and shows the new page.
    t = std::clamp(std::isfinite(t) ? t : 1.0, 0.0, 1.0);
    const QRectF full(QPointF(0, 0), QSizeF(size));
    const double w = full.width(), h = full.height();
    // The branches change opacity, clip and transform; the restore at the end gives the caller its
    // painter back as it was.
    p.save();
    switch (tr.kind) {
    case K::CrossFade:
        draw(p, full, oldPage);
        p.setOpacity(t);
        draw(p, full, newPage);
        break;
    case K::FadeThroughBlack:
        // The first half darkens the old page, the second brings in the new one over black. At t =
        // 0.25 the black is at 0.5, at t = 0.5 the page is fully black, and at t = 0.75 the new
        // page is at 0.5.
        if (t < 0.5) {
            draw(p, full, oldPage);
            p.setOpacity(2 * t);
            p.fillRect(full, Qt::black);
        } else {
            p.fillRect(full, Qt::black);
            p.setOpacity(2 * t - 1);
            draw(p, full, newPage);
        }
        break;
    case K::Cut: draw(p, full, t > 0 ? newPage : oldPage); break;
    case K::CutThroughBlack:
        if (t <= 0) draw(p, full, oldPage);
        else if (t < 0.5) p.fillRect(full, Qt::black);
        else draw(p, full, newPage);
        break;
    case K::Uncover:
        draw(p, full, newPage);
        // Drawn last because the departing page lies on top. With dx = -1, w = 800 and t = 0.25 it
        // stands at x = -200.
        draw(p, full.translated(tr.dx * w * t, tr.dy * h * t), oldPage);
        break;
    case K::Push:
        draw(p, full.translated(tr.dx * w * t, tr.dy * h * t), oldPage);
        // Offset by t - 1, the new page stays exactly one page behind the old: with dx = -1, w =
        // 800 and t = 0.25 it starts at 600, just where the old page, moved to -200, ends.
        draw(p, full.translated(tr.dx * w * (t - 1), tr.dy * h * (t - 1)), newPage);
        break;
    case K::Cover:
        draw(p, full, oldPage);
        draw(p, full.translated(tr.dx * w * (t - 1), tr.dy * h * (t - 1)), newPage);
        break;
    case K::CircleOut: {
        draw(p, full, oldPage);
        // Half the diagonal is the distance from the middle to a corner, so the circle covers the
        // page at t = 1: for 800 x 600 the radius grows to 500.
        const double r = std::hypot(w, h) / 2 * t;
        QPainterPath circle;
        circle.addEllipse(full.center(), r, r);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(circle);
        draw(p, full, newPage);
        break;
    }
    case K::Newsflash:
        draw(p, full, oldPage);
        // At t = 0 the scale would be zero and the transform couldn't be inverted, so only the old
        // page is drawn.
        if (t > 0) {
            p.translate(full.center());
            // At t = 0.25 the page is turned by 180 degrees at a quarter of its size; at t = 1 the
            // angle is back to 0 and the page fits exactly.
            p.rotate(std::fmod(720.0 * t, 360.0)); // two turns
            p.scale(t, t);
            p.translate(-full.center());
            draw(p, full, newPage);
        }
        break;
    // Wipe, split, dissolve, blinds, checkerboard and bars come here. The old page lies below and
    // the new one is drawn in full through the clip, so neither picture moves.
    default: {
        draw(p, full, oldPage);
        const QRegion region = revealed(tr, size.width(), size.height(), t);
        if (!region.isEmpty()) {
            p.setClipRegion(region);
            draw(p, full, newPage);
        }
        break;
    }
    }
    p.restore();
}

} // namespace kp::glamorel
