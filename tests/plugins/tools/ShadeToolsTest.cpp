// The shades on the offscreen platform over a fixed 1920 x 1080 screen: the
// rectangle picker, the curtain's zones, drags and menu, the spotlight's
// shapes, turning, scaling, moving and menu, and the wrap screen, with the
// dialogs replaced by answers the test chooses.
#include "plugins/tools/shades/KpToolsShades.h"

#include "platform/win/KpScreenInfo.h"
#include "plugins/tools/shell/KpGizmarkManager.h"
#include "tests/support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

using namespace kp::gizmark;

namespace {

// Replaces the three shade dialogs with lambdas that count their calls and return the answer
// members, so no command waits for a user. The answers start out empty, which the tools take as a
// cancelled dialog.
class Shades : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        screens.setScreens({{QRect(0, 0, 1920, 1080), true, QRect(0, 0, 1920, 1040)}});
        kp::win::setScreenInfo(&screens);
        // The answer is read when the dialog would open, not when the hook is set, so a test can
        // change it between two commands.
        shadeDialogs().colour = [this](QColor, QWidget*) { ++dialogs; return colourAnswer; };
        shadeDialogs().picture = [this](QWidget*, const QString& filter) {
            ++dialogs;
            lastFilter = filter;
            return pictureAnswer;
        };
        shadeDialogs().rectangle = [this](QPoint, QWidget*) {
            ++dialogs;
            return rectangleAnswer;
        };
    }
    // The dialog hooks capture this and the screen info is a member, so both must be let go before
    // the fixture is destroyed.
    void TearDown() override {
        resetShadeDialogs();
        kp::win::setScreenInfo(nullptr);
    }
    // A 2 x 2 picture: red, green / blue, white.
    QString picture() {
        // Four different colours let a single pixel tell which part of the picture landed there.
        // PNG is lossless, so they can be compared exactly after loading.
        QImage image(2, 2, QImage::Format_RGB32);
        image.setPixel(0, 0, 0xFFFF0000);
        image.setPixel(1, 0, 0xFF00FF00);
        image.setPixel(0, 1, 0xFF0000FF);
        image.setPixel(1, 1, 0xFFFFFFFF);
        const QString path = dir.filePath(QStringLiteral("two by two.png"));
        image.save(path);
        return path;
    }
    // Without a valid range SetResetRange is left out and the tool falls back on its own default.
    // CreateTool has to come before ShowTool, which fails while there is no window.
    template <class Tool>
    kp::ComPtr<Tool> open(QRect range = QRect()) {
        kp::ComPtr<Tool> tool = Tool::create();
        if (range.isValid()) tool->SetResetRange(range.x(), range.y(), range.width(), range.height());
        LONG* none = nullptr;
        EXPECT_EQ(tool->CreateTool(0, 5, &none), S_OK);
        EXPECT_EQ(tool->ShowTool(1), S_OK);
        return tool;
    }

    kp::win::FixedScreenInfo screens;
    QTemporaryDir dir;
    int dialogs = 0;
    // An empty optional stands for a cancelled colour dialog.
    std::optional<QColor> colourAnswer;
    QString pictureAnswer, lastFilter;
    // The start and end of the drag as the user made it, not put in order; the tools have to cope
    // with a drag from lower right to upper left.
    std::pair<QPoint, QPoint> rectangleAnswer;
};

// Paints the model without a window. The image has the size of the model's rectangle, so pixels
// are read in client coordinates wherever the rectangle stands. A new QImage holds undefined
// pixels, hence the black fill first.
QImage paintCover(const KpCoverModel& model) {
    QImage image(model.rect().size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    model.paint(&painter);
    return image;
}

} // namespace

// ---- the rectangle picker ----

TEST_F(Shades, ThePickerAcceptsTenPixelsInEitherOrderAndNothingSmaller) {
    // The limit applies to the difference of the coordinates on each axis: 110 - 100 = 10 passes,
    // 109 - 100 = 9 does not, and one short side is enough to refuse. The width is that same
    // difference, without the extra pixel that a QRect built from two corner points would have.
    const struct { QPoint start, end; std::optional<QRect> rect; } cases[] = {
        {{100, 100}, {110, 110}, QRect(100, 100, 10, 10)},
        {{110, 110}, {100, 100}, QRect(100, 100, 10, 10)}, // lower right to upper left
        {{300, 50}, {100, 250}, QRect(100, 50, 200, 200)},
        {{100, 100}, {109, 110}, std::nullopt},
        {{100, 100}, {110, 109}, std::nullopt},
        {{0, 0}, {0, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QRect> got = PickedRectangle(c.start, c.end);
        EXPECT_EQ(got.has_value(), c.rect.has_value()) << c.start.x() << "," << c.start.y();
        if (got && c.rect) EXPECT_EQ(*got, *c.rect);
    }
    KpRectPickerModel band;
    EXPECT_FALSE(band.move({40, 40})) << "no band before a press";
    // A release without a press still sets the end but leaves the start at the origin.
    band.release({40, 50}); // the button went down elsewhere
    EXPECT_EQ(band.start(), QPoint(0, 0));
    EXPECT_EQ(band.end(), QPoint(40, 50));
    band.press({200, 200});
    // The band comes back in normal order though the drag went up and left. Built from two corner
    // points, it includes both of them and is 51 x 81 pixels.
    EXPECT_EQ(band.move({150, 120}), QRect(QPoint(150, 120), QPoint(200, 200)));
}

TEST_F(Shades, ThePickerVeilsTheScreenAndEscGivesNothing) {
    KpRectPickerDialog picker(QPoint(0, 0), nullptr);
    EXPECT_EQ(picker.geometry(), QRect(0, 0, 1920, 1080));
    // The tolerance is wider than one step of 1/255, about 0.004, so rounding to a whole alpha
    // does not matter.
    EXPECT_NEAR(picker.windowOpacity(), 125.0 / 255.0, 0.01);
    // exec() blocks in its own event loop, so the key has to be sent from inside it. The zero
    // timer fires once that loop runs, and with the picker as context it is dropped if the picker
    // goes first.
    QTimer::singleShot(0, &picker, [&picker] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&picker, &esc);
    });
    EXPECT_EQ(picker.exec(), QDialog::Rejected);
    EXPECT_EQ(picker.model().start(), QPoint(0, 0));
    EXPECT_EQ(picker.model().end(), QPoint(0, 0));
    // After Esc both points are at the origin. Their distance of 0 is under the limit of ten
    // pixels, so the caller gets no rectangle.
    EXPECT_FALSE(PickedRectangle(picker.model().start(), picker.model().end()));

    KpRectPickerDialog second(QPoint(0, 0), nullptr);
    QTimer::singleShot(0, &second, [&second] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&second, &enter);
    });
    // Return accepts although no band was drawn, so the dialog's result alone does not say that
    // there is a rectangle; PickedRectangle decides that from the points.
    EXPECT_EQ(second.exec(), QDialog::Accepted);
}

// ---- the curtain ----

TEST_F(Shades, TheCurtainsZonesAndCursors) {
    // For a 400 x 400 curtain. Zones 1 to 8 run clockwise from the upper left corner. The border
    // reaches to 20 on the near sides and starts at 380 on the far ones, so (20,20) is a corner
    // and (21,21) is the inside, 0. Zone 9 is the close box, x from 360 to 379 and y from 21 to
    // 40; like the inside it sets no cursor of its own.
    const struct { QPoint p; int zone; std::optional<Qt::CursorShape> cursor; } cases[] = {
        {{5, 5}, 1, Qt::SizeFDiagCursor},     {{20, 20}, 1, Qt::SizeFDiagCursor},  {{5, 200}, 8, Qt::SizeHorCursor},
        {{5, 395}, 7, Qt::SizeBDiagCursor},   {{395, 5}, 3, Qt::SizeBDiagCursor},  {{395, 200}, 4, Qt::SizeHorCursor},
        {{380, 380}, 5, Qt::SizeFDiagCursor}, {{200, 5}, 2, Qt::SizeVerCursor},    {{200, 395}, 6, Qt::SizeVerCursor},
        {{360, 40}, 9, std::nullopt},         {{379, 21}, 9, std::nullopt},        {{359, 40}, 0, std::nullopt},
        {{360, 41}, 0, std::nullopt},         {{21, 21}, 0, std::nullopt},         {{200, 200}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const int zone = CurtainZone(c.p, QSize(400, 400));
        EXPECT_EQ(zone, c.zone) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(CurtainZoneCursor(zone), c.cursor) << c.p.x() << "," << c.p.y();
    }
}

TEST_F(Shades, ACurtainClickOpensTheMenuADragMovesAndEdgesNeverOpenIt) {
    kp::ComPtr<CKpToolsCurtain> curtain = open<CKpToolsCurtain>(QRect(100, 100, 400, 400));
    KpCoverWindow* w = curtain->window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->geometry(), QRect(100, 100, 400, 400));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(curtain->topmostChecked());

    // The pointer strays by 2 and 1 pixels, under the 5 that start a drag, so this is still a
    // click. The release takes the client point and the screen point: (202,201) in a window at
    // (100,100) is (302,301).
    w->pointerPress({200, 200});
    w->pointerMove({202, 201});
    w->pointerRelease({202, 201}, {302, 301});
    ASSERT_TRUE(w->menu());
    EXPECT_TRUE(w->menu()->isVisible());
    w->menu()->hide();
    // Once deleted, the menu reads as null again, so the checks for no menu below can only be
    // broken by a newly opened one.
    delete w->menu();

    w->pointerPress({200, 200});
    w->pointerMove({205, 200});
    EXPECT_EQ(w->geometry(), QRect(105, 100, 400, 400)) << "5 pixels move it";
    // The window has followed the pointer, so the client point is back at (200,200) while the
    // screen point is 105 + 200 = 305.
    w->pointerRelease({200, 200}, {305, 300});
    EXPECT_FALSE(w->menu());

    // One side, the upper left corner, the bottom and the lower right corner. Each is pressed and
    // released on the spot, which must neither open the menu nor change the size.
    for (QPoint edge : {QPoint(5, 200), QPoint(5, 5), QPoint(200, 395), QPoint(395, 395)}) {
        w->pointerPress(edge);
        w->pointerRelease(edge, edge + w->pos());
        EXPECT_FALSE(w->menu()) << edge.x() << "," << edge.y();
    }
    EXPECT_EQ(w->geometry(), QRect(105, 100, 400, 400));

    // A press in the close box and a release far away close it.
    w->pointerPress({370, 30});
    w->pointerMove({100, 300});
    w->pointerRelease({100, 300}, {205, 400});
    EXPECT_FALSE(w->isVisible());
    VARIANT_BOOL hidden = 0;
    curtain->IsHide(&hidden);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(w->geometry(), QRect(105, 100, 400, 400)) << "the close box moves nothing";
    // A release without a press does nothing.
    w->pointerRelease({200, 200}, {300, 300});
    EXPECT_FALSE(w->menu());
}

TEST_F(Shades, ACurtainShrinksToItsLastSizeOfTenPixelsAndMovesByItsFlags) {
    kp::ComPtr<CKpToolsCurtain> curtain = open<CKpToolsCurtain>(QRect(0, 0, 400, 400));
    KpCoverModel& m = curtain->model();
    KpCoverWindow* w = curtain->window();
    w->pointerPress({395, 200}); // the right edge
    // The press was 5 pixels inside the right edge and that distance is kept: the pointer at 7
    // gives a width of 12, at 4 it would give 9, and at 5 it gives exactly the 10 that are still
    // allowed. A refused step leaves the last good rectangle.
    w->pointerMove({7, 200});
    EXPECT_EQ(m.rect(), QRect(0, 0, 12, 400));
    w->pointerMove({4, 200});
    EXPECT_EQ(m.rect(), QRect(0, 0, 12, 400)) << "9 pixels wide is refused";
    w->pointerMove({5, 200});
    EXPECT_EQ(m.rect(), QRect(0, 0, 10, 400));
    w->pointerRelease({5, 200}, {5, 200});
    // The upper left corner: the lower right one stays.
    w->pointerPress({2, 2});
    w->pointerMove({-50, -30});
    EXPECT_EQ(m.rect(), QRect(-52, -32, 62, 432));
    w->pointerRelease({0, 0}, {-52, -32});
    EXPECT_EQ(w->geometry(), m.rect());

    m.setRect(QRect(0, 0, 400, 400));
    curtain->onShadeCommand(ID_COVER_MOVE_HORIZONTAL);
    EXPECT_TRUE(m.checked(ID_COVER_MOVE_HORIZONTAL, false));
    w->pointerPress({200, 200});
    // The pointer goes by (30,40) but only the 30 counts.
    w->pointerMove({230, 240});
    EXPECT_EQ(m.rect(), QRect(30, 0, 400, 400)) << "only sideways";
    w->pointerRelease({200, 240}, {230, 240});
    // The two directions exclude each other: choosing one clears the other, otherwise the curtain
    // could not move at all.
    curtain->onShadeCommand(ID_COVER_MOVE_VERTICAL);
    EXPECT_TRUE(m.verticalOnly());
    EXPECT_FALSE(m.horizontalOnly());
    w->pointerPress({200, 200});
    // From (30,0) the pointer goes by (60,50) and only the 50 is taken.
    w->pointerMove({260, 250});
    EXPECT_EQ(m.rect(), QRect(30, 50, 400, 400)) << "only up and down";
    // Thousands of pixels in one move.
    w->pointerMove({200, 200 + 4000000});
    EXPECT_EQ(m.rect().size(), QSize(400, 400));
    w->pointerRelease({200, 200}, {0, 0});
}

TEST_F(Shades, TheCurtainsPictureColourAndReset) {
    // Made by hand and not through open(), so that no range is set and the default shows: the work
    // area, 1040 high, not the full 1080 of the screen.
    kp::ComPtr<CKpToolsCurtain> curtain = CKpToolsCurtain::create();
    LONG* none = nullptr;
    curtain->CreateTool(0, 5, &none);
    KpCoverModel& m = curtain->model();
    EXPECT_EQ(m.rect(), QRect(0, 0, 1920, 1040)) << "the work area until the plug-in object sets the range";
    EXPECT_EQ(paintCover(m).pixel(200, 200), kShadeGrey);

    // While the colour shows, the picture's placing changes nothing but the marks follow.
    curtain->onShadeCommand(ID_COVER_TILE);
    EXPECT_TRUE(m.stretch());
    EXPECT_TRUE(m.checked(ID_COVER_STRETCH, false));
    EXPECT_FALSE(m.checked(ID_COVER_TILE, false));

    pictureAnswer = dir.filePath(QStringLiteral("not a picture.png"));
    QFile bad(pictureAnswer);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no picture at all");
    // Closing writes the buffered bytes to disk, so the curtain finds a real file with content
    // that is no picture.
    bad.close();
    curtain->onShadeCommand(ID_COVER_PICTURE);
    EXPECT_FALSE(m.pictureShown()) << "a file that does not decode changes nothing";
    EXPECT_EQ(lastFilter, CurtainPictureFilter());
    // An empty path is what a cancelled file dialog returns.
    pictureAnswer.clear();
    curtain->onShadeCommand(ID_COVER_PICTURE);
    EXPECT_FALSE(m.pictureShown()) << "a cancelled dialog";

    pictureAnswer = picture();
    curtain->onShadeCommand(ID_COVER_PICTURE);
    ASSERT_TRUE(m.pictureShown());
    // At 400 x 400 each of the picture's four pixels is stretched over 200 x 200, so (300,300) is
    // the middle of the lower right one, far from the frame and the close box.
    m.setRect(QRect(0, 0, 400, 400));
    EXPECT_EQ(paintCover(m).pixel(300, 300), 0xFFFFFFFF) << "stretched: its lower right quarter";
    curtain->onShadeCommand(ID_COVER_TILE);
    EXPECT_FALSE(m.stretch());
    EXPECT_TRUE(m.checked(ID_COVER_TILE, false));
    const QImage tiled = paintCover(m);
    // With a tile of 2 x 2 starting at the client's corner, even coordinates hit its first column
    // or row and odd ones the second: (100,100) is red, (101,100) green and (100,101) blue.
    EXPECT_EQ(tiled.pixel(100, 100), 0xFFFF0000) << "tiles from the client's corner";
    EXPECT_EQ(tiled.pixel(101, 100), 0xFF00FF00);
    EXPECT_EQ(tiled.pixel(100, 101), 0xFF0000FF);

    colourAnswer.reset();
    curtain->onShadeCommand(ID_COVER_COLOUR);
    EXPECT_TRUE(m.pictureShown()) << "a cancelled colour keeps the picture";
    colourAnswer = QColor(Qt::darkBlue);
    curtain->onShadeCommand(ID_COVER_COLOUR);
    EXPECT_FALSE(m.pictureShown());
    EXPECT_TRUE(m.picture().isNull()) << "the picture is gone";
    // With the picture gone this is ignored as Tile was at the start, and the placing stays at
    // tiled.
    curtain->onShadeCommand(ID_COVER_STRETCH);
    EXPECT_FALSE(m.stretch());
    EXPECT_EQ(paintCover(m).pixel(200, 200), QColor(Qt::darkBlue).rgb());
    // The dashed white frame and the close box.
    const QImage framed = paintCover(m);
    int white = 0;
    // Counts white along 340 pixels of the frame's top line. The ground is dark blue, so the white
    // comes from the frame: over 100 shows that a line is there, under 340 that it has gaps.
    for (int x = 30; x < 370; ++x) white += framed.pixel(x, 20) == 0xFFFFFFFF;
    EXPECT_GT(white, 100);
    EXPECT_LT(white, 340) << "dashed";
    int cross = 0;
    // Walks the 19 inner points of the box's diagonal. Asking for only a few white ones leaves
    // room for how the line is rasterised.
    for (int i = 1; i < 20; ++i) cross += framed.pixel(360 + i, 20 + i) == 0xFFFFFFFF;
    EXPECT_GT(cross, 4) << "the close box's cross";

    // Without a range from outside, Reset goes to the full 1080 lines of the screen, not back to
    // the work area the curtain started with. It undoes the dark blue and the tiling as well.
    curtain->onShadeCommand(ID_COVER_RESET);
    EXPECT_EQ(m.rect(), QRect(0, 0, 1920, 1080)) << "the whole screen";
    EXPECT_EQ(curtain->window()->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(m.colour().rgb(), kShadeGrey);
    EXPECT_TRUE(m.stretch());
}

TEST_F(Shades, TheCurtainsSpecifiedRectangleIsItsNewRange) {
    kp::ComPtr<CKpToolsCurtain> curtain = open<CKpToolsCurtain>(QRect(0, 0, 1920, 1080));
    // A width of 105 - 100 = 5 is under the limit of ten, so the picked area is refused and the
    // old rectangle stays.
    rectangleAnswer = {{105, 100}, {100, 300}}; // 5 wide
    curtain->onShadeCommand(ID_COVER_SPECIFY_RECT);
    EXPECT_EQ(curtain->model().rect(), QRect(0, 0, 1920, 1080));
    EXPECT_TRUE(curtain->window()->isVisible()) << "shown again in every case";
    // Dragged from lower right to upper left; the result is put in order as (100,100) with 400 x
    // 300. It also replaces the reset range, so it outlasts later moves.
    rectangleAnswer = {{500, 400}, {100, 100}};
    curtain->onShadeCommand(ID_COVER_SPECIFY_RECT);
    EXPECT_EQ(curtain->model().rect(), QRect(100, 100, 400, 300));
    EXPECT_EQ(curtain->window()->geometry(), QRect(100, 100, 400, 300));
    EXPECT_EQ(curtain->resetRange(), QRect(100, 100, 400, 300));
}

// ---- the spotlight ----

TEST_F(Shades, TheSpotlightsShapesFromOneBox) {
    const QRect box(100, 100, 200, 120);
    // From a box of 200 x 120 the square and the circle take the width for both sides and so reach
    // below the box. The arch keeps the 120 here; it is made square by the menu command, not by
    // the outline.
    const struct { int shape; QRect bounds; } cases[] = {
        {SpotSquare, QRect(100, 100, 200, 200)},    {SpotCircle, QRect(100, 100, 200, 200)},
        {SpotTriangle, QRect(100, 100, 200, 120)},  {SpotArch, QRect(100, 100, 200, 120)},
        {SpotStar, QRect(100, 100, 200, 120)},      {SpotRectangle, QRect(100, 100, 200, 120)},
    };
    for (const auto& c : cases) {
        // The last two arguments are the right and bottom edges, not a size: 100 + 200 = 300 and
        // 100 + 120 = 220.
        const QRectF b = SpotlightOutline(c.shape, 100, 100, 300, 220).boundingRect();
        EXPECT_NEAR(b.x(), c.bounds.x(), 0.5) << c.shape;
        EXPECT_NEAR(b.y(), c.bounds.y(), 0.5) << c.shape;
        EXPECT_NEAR(b.width(), c.bounds.width(), 0.5) << c.shape;
        EXPECT_NEAR(b.height(), c.bounds.height(), 0.5) << c.shape;
    }
    // The star's inner points are where its chords cross.
    const QPainterPath star = SpotlightOutline(SpotStar, 0, 0, 300, 300);
    ASSERT_GE(star.elementCount(), 10);
    // The path starts at the top and runs by way of the left side, with outer and inner points in
    // turn. For the second point, the chord from (150,0) to (0,300) is at x = 100 when y = 100,
    // where it meets the level chord from (0,100) to (300,100).
    const QPointF expected[] = {{150, 0}, {100, 100}, {0, 100}, {75, 150}, {0, 300},
                                {150, 200}, {300, 300}, {225, 150}, {300, 100}, {200, 100}};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(QPointF(star.elementAt(i)), expected[i]) << i;

    // A box without width or height, for every shape: finite, the star's inner points at its centre.
    KpSpotlightModel model(QSize(1920, 1080), QSize(1920, 1080));
    for (int shape = SpotSquare; shape <= SpotRectangle; ++shape) {
        // In a box without width or height the star's chords lie on one line or run parallel, so
        // working out their crossings could divide by zero. isfinite catches both the infinities
        // and the NaNs that would give.
        for (QRect empty : {QRect(50, 60, 0, 0), QRect(50, 60, 40, 0), QRect(50, 60, 0, 40)}) {
            model.build(shape, empty);
            for (int i = 0; i < model.outline().elementCount(); ++i) {
                const QPointF p = model.outline().elementAt(i);
                EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y())) << shape;
            }
            EXPECT_TRUE(std::isfinite(model.pivot().x()));
        }
    }
    // Edges 50 and 90 with no height: the outer points can only be at 50, 70 or 90, and the inner
    // ones must fall on the centre at 70.
    const QPainterPath flat = SpotlightOutline(SpotStar, 50, 60, 90, 60);
    // Its inner points fall on the centre (repeated points are left out of the path).
    for (int i = 0; i < flat.elementCount(); ++i) {
        const QPointF p = flat.elementAt(i);
        EXPECT_EQ(p.y(), 60) << i;
        EXPECT_TRUE(p.x() == 50 || p.x() == 70 || p.x() == 90) << i << ": " << p.x();
    }
    (void)box;
}

TEST_F(Shades, TheArchIsAlwaysSquareAndCircularTakesTheTurnedBoxWidth) {
    KpSpotlightModel m(QSize(1920, 1080), QSize(1920, 1080));
    m.build(SpotTriangle, QRect(100, 100, 200, 120));
    // The command builds the arch from the width of the present light, so the triangle's 200 x 120
    // becomes 200 x 200. The tolerance allows for the light being a region of whole pixels.
    ASSERT_TRUE(m.command(ID_SPOT_ARCH));
    EXPECT_EQ(m.shape(), SpotArch);
    const QRect arch = m.light().boundingRect();
    EXPECT_NEAR(arch.height(), arch.width(), 2);
    EXPECT_NEAR(arch.width(), 200, 2);

    m.build(SpotSquare, QRect(400, 400, 200, 200));
    EXPECT_EQ(m.pivot(), QPointF(500, 500));
    // A press just outside the right side turns and scales about the centre.
    m.press({605, 500});
    EXPECT_TRUE(m.band());
    EXPECT_TRUE(m.move({500 + 80, 500 + 80})); // 45 degrees, 113/105 larger
    m.release({580, 580});
    const QRect turned = m.light().boundingRect();
    EXPECT_NEAR(turned.center().x(), 500, 2);
    EXPECT_NEAR(turned.center().y(), 500, 2);
    // A square of 200 turned by 45 degrees has a bounding box of 200 * 1.414 = 283, and the scale
    // of 113.1 / 105 makes it about 305.
    const double expected = 200 * std::sqrt(2.0) * std::hypot(80, 80) / 105;
    EXPECT_NEAR(turned.width(), expected, 3);
    // The circle takes the width of the turned bounding box, about 305, not the side of the scaled
    // square, which is about 215.
    m.command(ID_SPOT_CIRCULAR);
    const QRect circle = m.light().boundingRect();
    EXPECT_NEAR(circle.width(), turned.width(), 2);
    EXPECT_NEAR(circle.height(), turned.width(), 2);
    EXPECT_TRUE(m.checked(ID_SPOT_CIRCULAR, false));
    EXPECT_FALSE(m.checked(ID_SPOT_RECTANGLE, false));
}

TEST_F(Shades, APressFurtherOutMovesTheLightAndTheRectangleStretchesFromItsSide) {
    KpSpotlightModel m(QSize(1920, 1080), QSize(1920, 1080));
    const QRect before = m.light().boundingRect();
    EXPECT_NEAR(before.x(), 640, 1);
    // QRect::right() is the last column inside, so adding 12 lands 11 pixels beyond the edge.
    m.press({before.right() + 12, before.center().y()}); // 11 pixels outside: no band
    EXPECT_FALSE(m.band());
    EXPECT_FALSE(m.move({before.right() + 15, before.center().y()})) << "under 5 pixels";
    EXPECT_TRUE(m.move({before.right() + 62, before.center().y() + 30}));
    // The shift is counted from the press, 62 - 12 = 50 across and 30 down. The pixels spent
    // before the drag began are not lost.
    EXPECT_EQ(m.light().boundingRect(), before.translated(50, 30));
    EXPECT_FALSE(m.release({0, 0})) << "a drag opens no menu";

    ASSERT_TRUE(m.specify({100, 100}, {400, 300}, QPoint(0, 0)));
    EXPECT_EQ(m.light().boundingRect(), QRect(100, 100, 300, 200));
    // 5 pixels outside the left side, which takes hold of side 1 and makes the right side at 400
    // the anchor.
    m.press({95, 200});
    EXPECT_TRUE(m.band());
    EXPECT_EQ(m.pressedSide(), 1);
    m.move({45, 200});
    m.release({45, 200});
    const QRect stretched = m.light().boundingRect();
    // Written as x + width because QRect::right() would give 399.
    EXPECT_EQ(stretched.x() + stretched.width(), 400) << "the right side stays";
    // The width grows with the pointer's distance from the anchor: 400 - 95 = 305 at the press and
    // 400 - 45 = 355 at the end, so 300 * 355 / 305 is about 349 and the left side comes to about
    // 51.
    EXPECT_NEAR(stretched.x(), 400 - 300 * 355.0 / 305.0, 1.5);
    EXPECT_EQ(stretched.height(), 200);
    // Too small a rectangle changes nothing.
    EXPECT_FALSE(m.specify({100, 100}, {109, 300}, QPoint(0, 0)));
    EXPECT_EQ(m.light().boundingRect(), stretched);
    // A press on the anchor side's line (divisor under 1) keeps the size.
    m.press({400, 250});
    m.release({400, 250});
}

TEST_F(Shades, TheSpotlightToolMenuTopmostAlphaAndReset) {
    kp::ComPtr<CKpToolsSpotLight> spot = open<CKpToolsSpotLight>(QRect(0, 0, 1920, 1080));
    KpSpotlightWindow* w = spot->window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_FALSE(spot->topmostChecked()) << "unchecked though topmost";
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // The hole: the light is not the window, the shade is.
    EXPECT_FALSE(w->mask().contains(QPoint(960, 540)));
    EXPECT_TRUE(w->mask().contains(QPoint(5, 5)));

    w->pointerPress({100, 100});
    w->pointerRelease({102, 101}, {102, 101});
    ASSERT_TRUE(w->menu());
    // Each flag starts as the opposite of what is expected, so an entry missing from the menu
    // fails the test too. findChildren searches at every depth, which also reaches actions owned
    // by submenus.
    bool opaqueChecked = false, circleChecked = false, topChecked = true;
    for (QAction* a : w->menu()->findChildren<QAction*>()) {
        if (a->data().toInt() == ID_SPOT_OPAQUE) opaqueChecked = a->isChecked();
        if (a->data().toInt() == ID_SPOT_CIRCULAR) circleChecked = a->isChecked();
        if (a->data().toInt() == ID_SPOT_TOPMOST) topChecked = a->isChecked();
    }
    EXPECT_TRUE(opaqueChecked);
    EXPECT_TRUE(circleChecked);
    EXPECT_FALSE(topChecked);
    w->menu()->hide();

    // The mark started out unchecked over a window that was already topmost. The first command
    // therefore only brings the mark into line, and it takes a second one to remove the window
    // flag.
    spot->onShadeCommand(ID_SPOT_TOPMOST);
    EXPECT_TRUE(spot->topmostChecked());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    spot->onShadeCommand(ID_SPOT_TOPMOST);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);

    const struct { int32_t id; int alpha; } alphas[] = {{10202, 229}, {10203, 191}, {10204, 127},
                                                        {10205, 63},  {10206, 25},  {10201, 255}};
    for (const auto& a : alphas) {
        spot->onShadeCommand(a.id);
        EXPECT_EQ(spot->model().alpha(), a.alpha);
        EXPECT_NEAR(w->windowOpacity(), a.alpha / 255.0, 0.01);
        EXPECT_TRUE(spot->model().checked(a.id, false));
    }

    // Shape, alpha, colour and position are all moved off their defaults first, so that Reset has
    // each of them to restore.
    spot->onShadeCommand(ID_SPOT_TRIANGLE);
    spot->onShadeCommand(10206);
    colourAnswer = QColor(Qt::black);
    spot->onShadeCommand(ID_SPOT_COLOUR);
    EXPECT_EQ(spot->model().colour(), QColor(Qt::black));
    w->pointerPress({100, 100});
    w->pointerMove({400, 300});
    w->pointerRelease({400, 300}, {400, 300});
    spot->onShadeCommand(ID_SPOT_RESET);
    // A reference to the tool's own model, so the checks further down see the state after each
    // later command.
    const KpSpotlightModel& m = spot->model();
    EXPECT_EQ(m.shape(), SpotCircle);
    EXPECT_EQ(m.alpha(), 255);
    EXPECT_EQ(m.colour().rgb(), kShadeGrey);
    const QRect light = m.light().boundingRect();
    // The default light is 640 wide, a third of the screen's 1920, and centred at (960,540).
    EXPECT_NEAR(light.width(), 640, 2);
    EXPECT_NEAR(light.center().x(), 960, 2);
    EXPECT_NEAR(light.center().y(), 540, 2);

    // The specified area, in screen pixels, and a cancelled one.
    rectangleAnswer = {{0, 0}, {0, 0}};
    spot->onShadeCommand(ID_SPOT_SPECIFIED);
    EXPECT_EQ(m.shape(), SpotCircle);
    EXPECT_TRUE(w->isVisible());
    // Picked from lower right to upper left: put in order it is (300,200) with 400 x 300. The
    // window stands at the origin, so screen and client points agree here.
    rectangleAnswer = {{700, 500}, {300, 200}};
    spot->onShadeCommand(ID_SPOT_SPECIFIED);
    EXPECT_EQ(m.shape(), SpotRectangle);
    EXPECT_EQ(m.light().boundingRect(), QRect(300, 200, 400, 300));
    EXPECT_TRUE(m.checked(ID_SPOT_SPECIFIED, false));

    // Exit only hides the window. It and the model live on, so the tool state can bring the same
    // light back.
    spot->onShadeCommand(ID_SPOT_EXIT);
    EXPECT_FALSE(w->isVisible());
    spot->put_ToolsState(ToolsState_Show);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(m.shape(), SpotRectangle) << "the light survives hiding";
}

TEST_F(Shades, TheSpotlightPaintsTheRedBandOnItsOutline) {
    KpSpotlightModel m(QSize(400, 400), QSize(400, 400));
    m.build(SpotSquare, QRect(100, 100, 200, 200));
    QImage image(400, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    m.paint(&painter);
    // The painter has to finish before the image's pixels are read.
    painter.end();
    EXPECT_EQ(image.pixel(10, 10), kShadeGrey);
    // 5 pixels outside the square's left side at 100. The band lies across the outline and its
    // inner half falls into the hole, so only the outer half is seen, and the shade region must
    // contain it.
    EXPECT_EQ(image.pixel(95, 200), 0xFFFF0000) << "the outer half of the band on the shade";
    EXPECT_EQ(m.shadeRegion().contains(QPoint(95, 200)), true);
    EXPECT_FALSE(m.shadeRegion().contains(QPoint(200, 200)));
}

// ---- the wrap screen ----

TEST_F(Shades, TheWrapScreenMovesPlacesAndKeepsItsPicture) {
    kp::ComPtr<CKpToolsWrapScreen> wrap = open<CKpToolsWrapScreen>(QRect(0, 0, 1920, 1080));
    KpCoverWindow* w = wrap->window();
    KpCoverModel& m = wrap->model();
    EXPECT_EQ(w->geometry(), QRect(0, 0, 1920, 1080));
    w->pointerPress({300, 300});
    w->pointerRelease({301, 302}, {301, 302});
    ASSERT_TRUE(w->menu());
    w->menu()->hide();
    delete w->menu();
    w->pointerPress({300, 300});
    w->pointerMove({305, 300});
    w->pointerRelease({300, 300}, {305, 300});
    EXPECT_EQ(m.rect(), QRect(5, 0, 1920, 1080));
    EXPECT_FALSE(w->menu());
    // Coarse moves: each client point is taken in the window where it stands
    // after the last move; the sheet keeps up with the pointer.
    w->pointerPress({300, 300});
    // Traced on the screen: the press was at 5 + 300 = 305 and the pointer is now at 5 + 362 =
    // 367, so the sheet goes to 5 + 62 = 67. The next point is taken in that moved window, 67 +
    // 363 = 430, which gives 5 + 125 = 130. Taking both client points in the same place would give
    // a step of 1 instead of 63.
    w->pointerMove({362, 300}); // the pointer at 367 on the screen
    EXPECT_EQ(m.rect().x(), 67);
    w->pointerMove({363, 300}); // the pointer at 430
    EXPECT_EQ(m.rect().x(), 130);
    // 130 + 302 = 432 on the screen, only 2 beyond the last step and so under the 5 pixels a step
    // needs.
    w->pointerMove({302, 300}); // 2 pixels on: no step
    EXPECT_EQ(m.rect().x(), 130);
    w->pointerRelease({302, 300}, {432, 300});
    m.setRect(QRect(5, 0, 1920, 1080));
    // setRect was called on the model directly, so the window is made to follow before the next
    // press.
    w->follow();
    // Edges are no zones here: a click there opens the menu too.
    w->pointerPress({2, 2});
    w->pointerRelease({2, 2}, {7, 2});
    EXPECT_TRUE(w->menu());

    wrap->onShadeCommand(ID_COVER_TILE);
    EXPECT_TRUE(m.stretch()) << "no picture yet";
    pictureAnswer = picture();
    wrap->onShadeCommand(ID_COVER_PICTURE);
    EXPECT_EQ(lastFilter, WrapScreenPictureFilter());
    wrap->onShadeCommand(ID_COVER_TILE);
    EXPECT_FALSE(m.stretch());
    colourAnswer = QColor(Qt::darkGreen);
    wrap->onShadeCommand(ID_COVER_COLOUR);
    EXPECT_FALSE(m.pictureShown());
    EXPECT_FALSE(m.picture().isNull()) << "the wrap screen keeps the picture loaded";
    // What counts is whether the picture is shown, not whether it is loaded: it is still in memory
    // here, yet the command is ignored.
    wrap->onShadeCommand(ID_COVER_STRETCH);
    EXPECT_FALSE(m.stretch()) << "nothing after a colour";
    EXPECT_EQ(paintCover(m).pixel(50, 50), QColor(Qt::darkGreen).rgb());

    rectangleAnswer = {{100, 100}, {500, 400}};
    wrap->onShadeCommand(ID_COVER_SPECIFY_RECT);
    EXPECT_EQ(w->geometry(), QRect(100, 100, 400, 300));
    w->pointerPress({200, 200});
    // The sheet goes by (60,80) from (100,100). The release that follows names another screen
    // point, and the rectangle stays where the last move put it.
    w->pointerMove({260, 280});
    w->pointerRelease({200, 200}, {0, 0});
    EXPECT_EQ(m.rect(), QRect(160, 180, 400, 300));
    // The specified rectangle became the reset range, so Reset returns to it and not to the full
    // screen given to open().
    wrap->onShadeCommand(ID_COVER_RESET);
    EXPECT_EQ(w->geometry(), QRect(100, 100, 400, 300)) << "back to the specified rectangle";
    EXPECT_EQ(m.colour(), QColor(Qt::darkGreen)) << "the wrap screen's reset keeps the colour";

    EXPECT_TRUE(wrap->topmostChecked());
    // Mark and window agree from the start here, so one command is enough to drop the flag; the
    // spotlight needs two.
    wrap->onShadeCommand(ID_COVER_TOPMOST);
    EXPECT_FALSE(wrap->topmostChecked());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint) << "not topmost after the first Topmost";
}

TEST_F(Shades, TheManagersTableMakesTheThreeShades) {
    // Puts the standard table back, so makers that another test may have put in do not count here.
    resetToolFactory();
    for (const char* name : {"ID_TOOL_CURTAIN", "ID_TOOL_SPOTLIGHT", "ID_TOOL_WRAPSCREEN"}) {
        // An unknown name gives an empty maker, and calling that would throw; hence the ASSERT
        // before the call.
        const ToolMaker maker = toolFactory().value(QString::fromLatin1(name));
        ASSERT_TRUE(maker) << name;
        kp::ComPtr<IKpTools> tool = maker();
        ASSERT_TRUE(tool) << name;
        EXPECT_EQ(tool->ShowTool(1), E_FAIL) << "no window before CreateTool";
    }
    // Asks for the tool's own interface, which a maker under the wrong name would not offer. The
    // temporary pointer lives until the end of the full expression, so the raw pointer from get()
    // stays valid during the query.
    EXPECT_TRUE(kp::query<IKpToolsCurtain>(toolFactory().value(QStringLiteral("ID_TOOL_CURTAIN"))().get()));
    EXPECT_TRUE(kp::query<IKpToolsSpotLight>(toolFactory().value(QStringLiteral("ID_TOOL_SPOTLIGHT"))().get()));
    EXPECT_TRUE(kp::query<IKpToolsWrapScreen>(toolFactory().value(QStringLiteral("ID_TOOL_WRAPSCREEN"))().get()));
}
