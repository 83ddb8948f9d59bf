// How each page transition of the "Slide effects" gallery draws: the clip
// names of the gallery are the transitions a PowerPoint deck brings in
// (the import gives each of PowerPoint's entry effects its clip), so every
// clip draws as that effect does: wipes, uncovers, splits, a circle from
// the middle, a spinning zoom, fades, cuts, a dissolve, pushes, covers,
// blinds, checkerboards and random bars. A name outside the gallery plays
// as a cross-fade.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QPainter;

namespace kp::glamorel {

struct PageTransition {
    enum Kind {
        CrossFade,       // the new page through the old one
        FadeThroughBlack,// the old page to black, then black to the new one
        Cut,             // the new page at once
        CutThroughBlack, // black, then the new page
        Dissolve,        // the new page in small squares, in a scattered order
        Wipe,            // the new page revealed from one edge
        Uncover,         // the old page slides off, the new one stands below
        Push,            // the new page pushes the old one off
        Cover,           // the new page slides in over the old one
        SplitOut,        // the new page opens from the middle line outwards
        CircleOut,       // the new page in a growing circle from the middle
        Newsflash,       // the new page spins in, growing from the middle
        Blinds,          // bands, each filled from its own edge
        Checkerboard,    // squares, each filled from its edge, rows offset by half a square
        RandomBars,      // thin bars in a scattered order
    } kind = CrossFade;
    // The way the movement goes (Wipe, Uncover, Push, Cover: x and y each -1,
    // 0 or 1; the reveal or the pages move that way). Split, Blinds,
    // Checkerboard and RandomBars use dx for vertical lines or bars
    // (dx 1) and dy for horizontal ones (dy 1).
    int dx = 0;
    int dy = 0;
};

// The transition of a clip name of the gallery ("erase_1_mc" ...
// "stripe_6_mc"); a cross-fade for any other name.
PageTransition PageTransitionOfClip(const QString& clip);

// Draws the transition at progress t (0: the old page, 1: the new page)
// over the whole rectangle of the given size. A null old page stands for
// nothing drawn below.
void PaintPageTransition(QPainter& painter, const QSize& size, const PageTransition& transition, const QImage& oldPage,
                         const QImage& newPage, double t);

} // namespace kp::glamorel
