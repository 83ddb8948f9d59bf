// The page transitions as the workspace panel draws them half-way (or at a
// quarter): two pages of four coloured quarters each, and at chosen points
// the quarter of the old or the new page that the transition puts there,
// black, or a blend. Each clip of the gallery draws its own movement; at the
// start every clip shows the old page, at the end the new one.
#include "plugins/effects/education/KpPageEffect.h"
#include "plugins/effects/host/KpPageTransitions.h"
#include "plugins/effects/host/KpWorkspacePanel.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

using kp::glamorel::CKpWorkspacePanel;

namespace {

// Each quarter is 160 by 120, with centres at (80,60), (240,60), (80,180) and (240,180), where
// many of the probes sit. The probe points are written for this size, so another W or H means
// working them out again.
constexpr int W = 320, H = 240;

// Top-left, top-right, bottom-left, bottom-right.
const QRgb kOld[4] = {qRgb(255, 0, 0), qRgb(255, 255, 0), qRgb(255, 0, 255), qRgb(255, 128, 0)};
// Each old colour has red 255 and each new one red 0, and two colours of the same page differ by
// at least 127 in some channel. A tolerance of 12 therefore cannot take one quarter or one page
// for another.
const QRgb kNew[4] = {qRgb(0, 0, 255), qRgb(0, 255, 255), qRgb(0, 255, 0), qRgb(0, 128, 0)};
// The enumerators index the colour arrays, so their order has to match the order in which kOld and
// kNew list the quarters.
enum Q { TL, TR, BL, BR };

// Taking the array by reference keeps its length in the type, so a call with fewer than four
// colours does not compile.
QImage quarters(const QRgb (&colours)[4]) {
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.fillRect(0, 0, W / 2, H / 2, QColor(colours[TL]));
    p.fillRect(W / 2, 0, W / 2, H / 2, QColor(colours[TR]));
    p.fillRect(0, H / 2, W / 2, H / 2, QColor(colours[BL]));
    p.fillRect(W / 2, H / 2, W / 2, H / 2, QColor(colours[BR]));
    return image;
}

// The frame the panel shows for the clip at progress t.
QImage frameOf(const QString& clip, double t) {
    CKpWorkspacePanel::Effect e;
    e.kind = CKpWorkspacePanel::Effect::PageEffect;
    e.type = clip;
    e.previous = quarters(kOld);
    e.picture = quarters(kNew);
    QImage frame(W, H, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Clearing it first makes the frame depend on the effect
    // alone, so repeated runs read the same values.
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    CKpWorkspacePanel::PaintEffect(p, frame.size(), e, t);
    return frame;
}

QRgb O(Q q) { return kOld[q]; }
QRgb N(Q q) { return kNew[q]; }

struct Probe {
    QPoint at;
    QRgb colour;
};

struct Case {
    const char* clip;
    double t;
    const char* what;
    std::vector<Probe> probes;
};

// Compares each colour channel on its own and counts a difference equal to the tolerance as a
// match. Half of 255 comes out as 127 or 128 depending on rounding, and either passes against an
// expected 128.
bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString rgb(QRgb c) { return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)); }

} // namespace

TEST(PageTransitions, EachClipMovesThePagesItsOwnWay) {
    const QRgb black = qRgb(0, 0, 0);
    // Wipes leave both pages in place, so a probe expects its own quarter. Where a page moves,
    // subtract its offset: half-way through "push down" the new page stands 120 higher, so (80,60)
    // shows its point (80,180), the bottom-left quarter. The newsflash point (150,110) lies
    // (-10,-10) from the centre; undoing the half turn and the quarter scale gives (40,40), which
    // is the point (200,160) in the bottom-right quarter.
    const std::vector<Case> cases = {
        {"erase_1_mc", 0.5, "wipe down", {{{80, 60}, N(TL)}, {{80, 180}, O(BL)}}},
        {"erase_2_mc", 0.5, "wipe left", {{{80, 60}, O(TL)}, {{240, 60}, N(TR)}}},
        {"erase_3_mc", 0.5, "wipe right", {{{80, 60}, N(TL)}, {{240, 60}, O(TR)}}},
        {"erase_4_mc", 0.5, "wipe up", {{{80, 60}, O(TL)}, {{80, 180}, N(BL)}}},
        {"erase_6_mc", 0.5, "uncover down", {{{80, 60}, N(TL)}, {{80, 180}, O(TL)}}},
        {"erase_7_mc", 0.5, "uncover left", {{{80, 60}, O(TR)}, {{240, 60}, N(TR)}}},
        {"erase_8_mc", 0.5, "uncover right", {{{80, 60}, N(TL)}, {{240, 60}, O(TL)}}},
        {"erase_12_mc", 0.5, "uncover right-down", {{{80, 60}, N(TL)}, {{240, 60}, N(TR)}, {{80, 180}, N(BL)}, {{240, 180}, O(TL)}}},
        {"erase_22_mc", 0.5, "split horizontal out", {{{80, 100}, N(TL)}, {{80, 140}, N(BL)}, {{80, 20}, O(TL)}, {{240, 220}, O(BR)}}},
        {"erase_24_mc", 0.5, "split vertical out", {{{100, 60}, N(TL)}, {{220, 180}, N(BR)}, {{20, 60}, O(TL)}, {{300, 180}, O(BR)}}},
        {"erase_29_mc", 0.5, "circle out",
         {{{100, 100}, N(TL)}, {{220, 140}, N(BR)}, {{10, 10}, O(TL)}, {{310, 10}, O(TR)}, {{10, 230}, O(BL)}, {{310, 230}, O(BR)},
          {{165, 12}, O(TR)}}},
        {"erase_32_mc", 0.25, "newsflash: a quarter of the size, half a turn", {{{150, 110}, N(BR)}, {{170, 130}, N(TL)}, {{10, 10}, O(TL)}}},
        {"fade_1_mc", 0.5, "cross-fade", {{{80, 60}, qRgb(128, 0, 128)}, {{240, 180}, qRgb(128, 128, 0)}}},
        {"fade_2_mc", 0.25, "fade to black", {{{80, 60}, qRgb(128, 0, 0)}}},
        {"fade_2_mc", 0.75, "fade from black", {{{80, 60}, qRgb(0, 0, 128)}}},
        {"fade_3_mc", 0.5, "cut", {{{80, 60}, N(TL)}, {{240, 180}, N(BR)}}},
        {"fade_4_mc", 0.25, "cut through black", {{{80, 60}, black}, {{240, 180}, black}}},
        {"fade_4_mc", 0.75, "cut through black", {{{80, 60}, N(TL)}}},
        {"push_1_mc", 0.5, "push down", {{{80, 60}, N(BL)}, {{80, 180}, O(TL)}}},
        {"push_2_mc", 0.5, "push left", {{{80, 60}, O(TR)}, {{240, 60}, N(TL)}}},
        {"push_3_mc", 0.5, "push right", {{{80, 60}, N(TR)}, {{240, 60}, O(TL)}}},
        {"push_5_mc", 0.5, "cover down", {{{80, 60}, N(BL)}, {{80, 180}, O(BL)}}},
        {"push_6_mc", 0.5, "cover left", {{{80, 60}, O(TL)}, {{240, 60}, N(TL)}}},
        {"push_7_mc", 0.5, "cover right", {{{80, 60}, N(TR)}, {{240, 60}, O(TR)}}},
        {"push_9_mc", 0.5, "cover left-down", {{{240, 60}, N(BL)}, {{80, 60}, O(TL)}, {{240, 180}, O(BR)}}},
        {"stripe_1_mc", 0.5, "horizontal blinds", {{{80, 5}, N(TL)}, {{80, 20}, O(TL)}, {{80, 35}, N(TL)}, {{80, 50}, O(TL)}}},
        {"stripe_2_mc", 0.5, "vertical blinds", {{{10, 60}, N(TL)}, {{30, 60}, O(TL)}, {{50, 60}, N(TL)}}},
        {"stripe_3_mc", 0.5, "checkerboard across",
         {{{10, 20}, N(TL)}, {{30, 20}, O(TL)}, {{10, 60}, O(TL)}, {{30, 60}, N(TL)}, {{250, 20}, N(TR)}, {{250, 60}, O(TR)}}},
        {"stripe_4_mc", 0.5, "checkerboard down", {{{20, 10}, N(TL)}, {{20, 30}, O(TL)}, {{60, 10}, O(TL)}, {{60, 30}, N(TL)}}},
        {"no_such_clip", 0.5, "a name outside the gallery: cross-fade", {{{80, 60}, qRgb(128, 0, 128)}}},
    };
    for (const Case& c : cases) {
        const QImage frame = frameOf(QString::fromLatin1(c.clip), c.t);
        for (const Probe& p : c.probes) {
            const QRgb got = frame.pixel(p.at);
            // EXPECT rather than ASSERT lets the remaining probes and clips run after a miss, so
            // one run lists all the points that are off.
            EXPECT_TRUE(near(got, p.colour, 12)) << c.clip << " (" << c.what << ") at " << c.t << ", point " << p.at.x() << ","
                                                 << p.at.y() << ": " << rgb(got).toStdString() << " instead of "
                                                 << rgb(p.colour).toStdString();
        }
    }
}

TEST(PageTransitions, ScatteredTransitionsShowEachPixelFromOnePageAboutHalfAndHalf) {
    // Dissolve in squares, random bars across and down: half-way about half
    // of the first quarter is new, every pixel from one of the two pages;
    // the bars fill whole lines, the squares do not.
    struct Scattered {
        const char* clip;
        bool rowsWhole, columnsWhole;
    };
    // The type is spelled out for each element because the range loop could not deduce one from
    // bare nested braces.
    for (const Scattered& s : {Scattered{"fade_5_mc", false, false}, Scattered{"stripe_5_mc", true, false},
                               Scattered{"stripe_6_mc", false, true}}) {
        const QImage frame = frameOf(QString::fromLatin1(s.clip), 0.5);
        int fresh = 0, other = 0, mixedRows = 0, mixedColumns = 0;
        // The scan stays in the top-left quarter, 160 by 120 pixels, where each page has a single
        // colour. Any third value there is neither page.
        for (int y = 0; y < H / 2; ++y) {
            bool first = frame.pixel(0, y) == N(TL), mixed = false;
            for (int x = 0; x < W / 2; ++x) {
                const QRgb c = frame.pixel(x, y);
                // This comparison is exact, unlike near, and covers alpha as well, because qRgb
                // sets alpha to 255. A partly transparent pixel therefore counts as other.
                if (c == N(TL)) ++fresh;
                else if (c != O(TL)) ++other;
                mixed |= (c == N(TL)) != first;
            }
            mixedRows += mixed;
        }
        for (int x = 0; x < W / 2; ++x) {
            bool first = frame.pixel(x, 0) == N(TL), mixed = false;
            for (int y = 0; y < H / 2; ++y) mixed |= (frame.pixel(x, y) == N(TL)) != first;
            mixedColumns += mixed;
        }
        // Of 19200 pixels, more than 5760 and fewer than 13440 must be new, which leaves room for
        // a random pattern. The conversion to double comes before the division, which would
        // otherwise give 0.
        const double share = double(fresh) / (W / 2 * H / 2);
        EXPECT_EQ(other, 0) << s.clip << ": blended pixels";
        EXPECT_GT(share, 0.3) << s.clip;
        EXPECT_LT(share, 0.7) << s.clip;
        // The equality works both ways: a clip with rowsWhole false must show at least one mixed
        // row, so bars running along the wrong axis fail too.
        EXPECT_EQ(mixedRows == 0, s.rowsWhole) << s.clip << ": rows of both pages " << mixedRows;
        EXPECT_EQ(mixedColumns == 0, s.columnsWhole) << s.clip << ": columns of both pages " << mixedColumns;
    }
}

TEST(PageTransitions, EveryClipStartsOnTheOldPageAndEndsOnTheNewOne) {
    for (const char* clip : PageEffectClipNames) {
        for (double t : {0.0, 1.0}) {
            const QImage frame = frameOf(QString::fromLatin1(clip), t);
            // Both arrays have the same type, so the conditional yields the array itself and page
            // binds to it without a copy.
            const QRgb(&page)[4] = t == 0.0 ? kOld : kNew;
            for (const auto& [at, q] : {std::pair{QPoint(40, 30), TL}, std::pair{QPoint(280, 30), TR}, std::pair{QPoint(40, 210), BL},
                                        std::pair{QPoint(280, 210), BR}})
                EXPECT_TRUE(near(frame.pixel(at), page[q], 6)) << clip << " at " << t << ": " << rgb(frame.pixel(at)).toStdString();
        }
    }
}
