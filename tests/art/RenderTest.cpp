/*
 * Draws filled, stroked, dashed, gradient, hatched and picture-filled paths through CArt2D and
 * checks single pixels of the result. In each test InitArt2D binds a target first: a QPainter, the
 * image itself or its raw pixel buffer. Polygon, Ellipse or Dash then makes a path, and
 * Rendergdiplus or Render draws it with a packed colour or an IColor. The fixture gives each test
 * its own white 200 by 200 image, so a pixel that is still white shows that nothing was drawn
 * there.
 */
#include "art/Art2D.h"
#include "art/ArtValues.h"

#include <libart_lgpl/art_misc.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Paths made by CArt2D belong to the caller and are given back with art_free, the libart
// counterpart of its own allocator, so plain delete would be wrong here. unique_ptr does not call
// this for a null path.
struct PathFree {
    void operator()(void* p) const { art_free(p); }
};
using VPath = std::unique_ptr<ArtVpath, PathFree>;

// Painting needs the application object of the GUI module.
class Render : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt allows one application object per process, so one that already exists is used as it
        // is.
        if (!QGuiApplication::instance()) {
            // QGuiApplication keeps a reference to argc and the argv pointer for its whole life,
            // so these must be static and not locals that end with this function.
            static int argc = 1;
            static char name[] = "test_art";
            static char* argv[] = {name, nullptr};
            app = new QGuiApplication(argc, argv);
        }
    }
    static inline QGuiApplication* app = nullptr;

    // A new QImage holds undefined pixels until it is filled, which is why SetUp paints it white
    // before each test.
    QImage image{200, 200, QImage::Format_ARGB32};
    void SetUp() override { image.fill(Qt::white); }
    QColor at(int x, int y) const { return image.pixelColor(x, y); }
};

TEST_F(Render, PackedColourFillsAndStrokesOnTheBoundPainter) {
    QPainter painter(&image);
    CArt2D art;
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    art.InitArt2D(&painter, identity, 200, 200);
    const KpArtPoint sq[4] = {{20, 20}, {100, 20}, {100, 100}, {20, 100}};
    VPath p(art.Polygon(sq, 4));
    // Blue, green, red, alpha from the high byte down: opaque red.
    art.Rendergdiplus(p.get(), 0x0000FFFFu, 0);
    const KpArtPoint line[2] = {{120, 150}, {190, 150}};
    VPath l(art.Polygon(line, 2));
    // Read from the high byte down, this is blue FF, green 00, red 00, alpha FF.
    art.Rendergdiplus(l.get(), 0xFF0000FFu, 6); // opaque blue, 6 wide
    // Painting ends here so that the pixels read below are the finished picture.
    painter.end();
    EXPECT_EQ(at(60, 60), QColor(255, 0, 0));
    EXPECT_EQ(at(10, 10), QColor(Qt::white));
    EXPECT_EQ(at(150, 150), QColor(0, 0, 255));
    EXPECT_EQ(at(150, 155), QColor(Qt::white));
}

TEST_F(Render, DashedOutlineLeavesGaps) {
    CArt2D art;
    art.InitArt2D(&image, nullptr, 200, 200, 0);
    const KpArtPoint line[2] = {{0, 50}, {200, 50}};
    VPath l(art.Polygon(line, 2));
    VPath dashed(art.Dash(l.get(), 4, 2)); // 20 on, 20 off
    IColor black;
    black.initObject();
    art.Rendergdiplus(dashed.get(), black, 4);
    // The dashes cover x from 0 to 20 and 40 to 60, so the samples at 10, 30, 50 and 70 fall in
    // the middle of a dash or a gap, away from blended ends.
    EXPECT_EQ(at(10, 50), QColor(0, 0, 0));
    EXPECT_EQ(at(30, 50), QColor(Qt::white));
    EXPECT_EQ(at(50, 50), QColor(0, 0, 0));
    EXPECT_EQ(at(70, 50), QColor(Qt::white));
    EXPECT_EQ(at(10, 60), QColor(Qt::white));
}

TEST_F(Render, LinearGradientRunsFromTheFirstToTheSecondColour) {
    // Drawn on a bare pixel buffer.
    CArt2D art;
    // bits() hands out the image's own memory, so the result can be read through at(). The row
    // length in bytes goes along because the buffer alone does not tell where a row ends.
    art.InitArt2D(nullptr, image.bits(), 200, 200, int(image.bytesPerLine()));
    const KpArtPoint sq[4] = {{0, 0}, {199, 0}, {199, 199}, {0, 199}};
    VPath p(art.Polygon(sq, 4));
    IColor c;
    c.initObject();
    c.setRGB(0x000000); // black to
    c.setScdRGBA(0xFFFFFFFFu); // white
    c.setFillType(1);
    c.setGradientType(0); // horizontal
    art.Rendergdiplus(p.get(), c, 0);
    // Red grows by about 255/199 for each column: near 6 at x = 5, 128 at x = 100 and 250 at x =
    // 195. The limits leave room for rounding.
    EXPECT_LT(at(5, 100).red(), 20);
    EXPECT_NEAR(at(100, 100).red(), 128, 6);
    EXPECT_GT(at(195, 100).red(), 235);
    EXPECT_EQ(at(100, 5).red(), at(100, 195).red()); // constant along the vertical
    // The second fill covers the whole square again, so nothing of the horizontal gradient is left
    // to disturb these checks.
    c.setGradientType(1); // vertical
    art.Rendergdiplus(p.get(), c, 0);
    EXPECT_LT(at(100, 5).red(), 20);
    EXPECT_GT(at(100, 195).red(), 235);
}

TEST_F(Render, HatchPaintsForeAndBackColours) {
    CArt2D art;
    art.InitArt2D(&image, nullptr, 200, 200, 0);
    const KpArtPoint sq[4] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
    VPath p(art.Polygon(sq, 4));
    IColor c;
    c.initObject();
    // setRGB takes red in the low byte and leaves alpha at the 255 set by initObject.
    c.setRGB(0x0000FF); // red fore colour
    c.setScdRGBA(0xFF000000u | 0xFF); // blue back colour
    c.setFillType(2);
    c.setBrushType(0); // horizontal lines
    art.Rendergdiplus(p.get(), c, 0);
    int red = 0, blue = 0;
    for (int y = 0; y < 16; ++y) {
        const QColor px = at(100, y);
        // A comparison adds 1 or 0, and only exact colours count, so a blended pixel would add to
        // neither sum.
        red += px == QColor(255, 0, 0);
        blue += px == QColor(0, 0, 255);
    }
    EXPECT_GT(red, 0);
    // The lines are thinner than the spaces between them, so the back colour must win the count.
    EXPECT_GT(blue, red);
    // Along a hatch line the colour does not change.
    int row = 0;
    while (row < 16 && at(100, row) != QColor(255, 0, 0)) ++row;
    // Row 16 means that no line was found; stopping here keeps the next check from reading a row
    // that proves nothing.
    ASSERT_LT(row, 16);
    EXPECT_EQ(at(20, row), QColor(255, 0, 0));
}

TEST_F(Render, PictureFillTilesAndAMissingPictureDrawsNothing) {
    QTemporaryDir dir;
    QImage tile(4, 4, QImage::Format_ARGB32);
    tile.fill(QColor(0, 200, 0));
    const QString file = dir.filePath("tile.png");
    ASSERT_TRUE(tile.save(file));
    CArt2D art;
    // The missing picture is tried first, while the canvas is still white; after the green fill a
    // white pixel could no longer show it.
    art.InitArt2D(&image, nullptr, 200, 200, 0);
    const KpArtPoint sq[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    VPath p(art.Polygon(sq, 4));
    IColor c;
    c.initObject();
    c.setFillType(3);
    c.setPicturePath(dir.filePath("absent.png"));
    art.Rendergdiplus(p.get(), c, 0);
    EXPECT_EQ(at(50, 50), QColor(Qt::white));
    c.setPicturePath(file);
    art.Rendergdiplus(p.get(), c, 0);
    // The tile is 4 by 4 pixels, so green at (50, 50) can only come from repeating it.
    EXPECT_EQ(at(50, 50), QColor(0, 200, 0));
    EXPECT_EQ(at(150, 150), QColor(Qt::white));
    c.setFillType(9); // other fill types draw nothing
    c.setPicturePath({});
    // The larger square covers (150, 150), which the fills above left white, so any drawing with
    // type 9 would show there.
    const KpArtPoint all[4] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
    VPath q(art.Polygon(all, 4));
    art.Rendergdiplus(q.get(), c, 0);
    EXPECT_EQ(at(150, 150), QColor(Qt::white));
}

TEST_F(Render, RenderDrawsKeptPathsWithinTheClampedRectangle) {
    CArt2D art;
    art.InitArt2D(&image, nullptr, 200, 200, 0);
    const KpArtPoint sq[4] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
    VPath p(art.Polygon(sq, 4));
    // This wrapper is made before setKeepPath(false) below, so it still carries the path that
    // Render draws. Wrappers are released with Delete, not with PathFree.
    ArtSvpWrapper* w = art.VPToSVP(p.get());
    KpArtRect r{-50, 100, 500, 300}; // clamped to 0..200
    art.Render(w, 0x00FF00FFu, &r, 0); // green
    // Render writes the clamped rectangle back to the caller: left goes from -50 to 0, right from
    // 500 to 200 and bottom from 300 to 200.
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 200);
    EXPECT_EQ(at(100, 150), QColor(0, 255, 0));
    // The path covers the whole canvas, so white at y = 50 shows that the rectangle, which starts
    // at y = 100, limited the drawing.
    EXPECT_EQ(at(100, 50), QColor(Qt::white));
    // A sorted-path-only wrapper is not drawn.
    art.setKeepPath(false);
    ArtSvpWrapper* k1 = art.VPToSVP(p.get());
    // Opaque black without a rectangle would darken (100, 50) if this wrapper were drawn.
    art.Render(k1, 0x000000FFu, 0);
    EXPECT_EQ(at(100, 50), QColor(Qt::white));
    art.Delete(k1);
    art.Delete(w);
}

TEST_F(Render, FilledDashedFigureWithGradient) {
    // A filled ellipse with a path gradient and a dashed outline.
    CArt2D art;
    art.InitArt2D(&image, nullptr, 200, 200, 0);
    VPath e(art.Ellipse(100, 100, 80, 60, 0.25));
    IColor fill;
    fill.initObject();
    fill.setRGB(0xFFFFFF);        // white centre
    fill.setScdRGBA(0xFF0000FFu); // blue surround
    fill.setFillType(1);
    fill.setGradientType(4);
    art.Rendergdiplus(e.get(), fill, 0);
    VPath dashed(art.Dash(e.get(), 2, 2));
    art.Rendergdiplus(dashed.get(), 0x000000FFu, 3); // black dashes
    const QColor centre = at(100, 100);
    EXPECT_GT(centre.red(), 240);
    EXPECT_GT(centre.blue(), 240);
    // This point is 50 of 60 pixels from the centre to the lower rim, so red has dropped to
    // roughly 255 / 6, about 43. Blue stays high because both colours have it in full.
    const QColor edge = at(100, 150);
    EXPECT_LT(edge.red(), 120);
    EXPECT_GT(edge.blue(), 200);
    EXPECT_EQ(at(5, 5), QColor(Qt::white)); // outside the ellipse
    // Along the outline there are black dashes and gaps.
    int dark = 0, light = 0;
    // Row 40 touches the top of the ellipse at x = 100. The rim curves away from it, down to about
    // y = 48 at x = 60, so the light count also takes in white canvas outside the figure.
    for (int x = 60; x <= 140; ++x) {
        const QColor px = at(x, 40);
        dark += px.red() < 60 && px.blue() < 60;
        light += px.blue() > 150;
    }
    EXPECT_GT(dark, 5);
    EXPECT_GT(light, 5);
}

} // namespace
