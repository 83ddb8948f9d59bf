// The compasses and the protractor as tools on the offscreen platform over a
// recording presentation, slide and item list: the compasses' window over the
// reset range cut to their parts, the arc, circle and sector items (in canvas
// pixels, with the black slide's white property or none), the protractor's
// angle, the event records, the trimmed menus, and a drag without a target
// slide that keeps the picture and adds nothing.
#include "plugins/tools/instruments/KpInstrumentReport.h"
#include "plugins/tools/instruments/KpToolsMathInstruments.h"
#include "tests/plugins/tools/InstrumentFakes.h"

#include "interfaces/IKpTools.h"
#include "platform/win/KpWindowMessages.h"

#include <QMenu>

#include <cmath>

using namespace kp::gizmark;
using namespace instrumenttest;

namespace {

constexpr double kPi = 3.141592653589793;
// Screen points become slide points by subtracting this corner. A point at (960, 540) on the
// screen is expected at (860, 490) in an item.
const QPointF kCanvas(100, 50); // the canvas window's top-left corner on the screen

// Pointer events take whole pixels, so points are rounded to the nearest one. A drag therefore
// ends slightly off the exact angle, which is why the sweeps below are compared with a tolerance.
QPoint at(QPointF p) { return QPoint(int(std::lround(p.x())), int(std::lround(p.y()))); }

// The y axis points down, so positive degrees turn clockwise as seen on the screen. Turning (0,
// -10) round (0, 0) by 90 gives (10, 0), from the top to the right.
QPointF turned(QPointF c, QPointF p, double degrees) {
    const double a = degrees * kPi / 180, dx = p.x() - c.x(), dy = p.y() - c.y();
    return QPointF(c.x() + std::cos(a) * dx - std::sin(a) * dy, c.y() + std::sin(a) * dx + std::cos(a) * dy);
}

// Writes each entry as its text, with "*" after a checked one and "-" for a separator. A null menu
// gives an empty list, so a comparison fails instead of crashing. Submenus are not followed; a
// test asks for their texts separately.
QStringList texts(QMenu* menu) {
    QStringList list;
    if (!menu) return list;
    for (QAction* a : menu->actions())
        list << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isChecked() ? QStringLiteral("*") : QString()));
    return list;
}

// Opens a tool and drives it through its window's pointer calls, as a user's drag would. The tests
// then read what landed in the recording slide's items.
class CompassProtractorTool : public InstrumentSlideFixture {
protected:
    template <class Tool>
    kp::ComPtr<Tool> open(QRect range = QRect(0, 0, 1920, 1080)) {
        kp::ComPtr<Tool> tool = Tool::create();
        // The range is set before CreateTool, because the tests expect the new window to be laid
        // out in it at once. The expectations here are not fatal, so the tool is returned even if
        // one of the calls fails.
        tool->SetResetRange(range.x(), range.y(), range.width(), range.height());
        LONG* none = nullptr;
        EXPECT_EQ(tool->CreateTool(77, 5, &none), S_OK);
        EXPECT_EQ(tool->ShowTool(1), S_OK);
        return tool;
    }
    // Swings the compasses' pencil leg round the needle by the angle.
    void swing(CKpToolsMathCompasses& compasses, double degrees) {
        // The needle and the starting grip are read once, before the press, so that all targets
        // lie on one fixed circle. Which lower grip holds the pencil depends on leftPencil().
        KpInstrumentWindow* w = compasses.window();
        const QPointF needle = compasses.model().needleTip();
        const KpCompassesModel::Grip pencil =
            compasses.model().leftPencil() ? KpCompassesModel::LeftLower : KpCompassesModel::RightLower;
        const QPointF from = compasses.model().grip(pencil).boundingRect().center();
        w->pointerPress(at(from));
        // Moves of at most 10 degrees let the tool follow the turn and its direction; one jump of
        // 360 would end where it began. 90 degrees gives 9 moves, 365 gives 37 of just under 10,
        // and 0 still gives one move. A negative angle takes as many moves the other way.
        const int steps = std::max(1, int(std::ceil(std::fabs(degrees) / 10)));
        QPoint last = at(from);
        for (int i = 1; i <= steps; ++i) {
            last = at(turned(needle, from, degrees * i / steps));
            w->pointerMove(last);
        }
        w->pointerRelease(last);
    }
    // Sweeps round the protractor's centre from the top of its scale.
    void sweep(CKpToolsMathProtractor& protractor, double degrees) {
        KpInstrumentWindow* w = protractor.window();
        const QPointF c = protractor.model().centre();
        // The press lands 10 pixels inside the edge, straight above the centre. With a radius of
        // 213 that is 203 pixels up. The points are in the window's own pixels, not the screen's.
        const QPointF from = c + QPointF(0, -(protractor.model().radius() - 10));
        w->pointerPress(at(from));
        QPoint last = at(from);
        const int steps = std::max(1, int(std::ceil(std::fabs(degrees) / 10)));
        for (int i = 1; i <= steps; ++i) {
            last = at(turned(c, from, degrees * i / steps));
            w->pointerMove(last);
        }
        w->pointerRelease(last);
    }
};

} // namespace

TEST_F(CompassProtractorTool, TheCompassesCoverTheRangeAndTakeInputOnlyOnTheirParts) {
    kp::ComPtr<CKpToolsMathCompasses> compasses = open<CKpToolsMathCompasses>();
    KpInstrumentWindow* w = compasses->window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), QRect(0, 0, 1920, 1080));
    // The window spans the whole range, so the mask decides which points belong to the instrument.
    // The head must be inside it, while a corner of the range and the gap between the legs must be
    // outside.
    EXPECT_TRUE(w->mask().contains(at(compasses->model().grip(KpCompassesModel::HeadLower).boundingRect().center())));
    EXPECT_FALSE(w->mask().contains(QPoint(20, 20)));
    EXPECT_FALSE(w->mask().contains(QPoint(960, 520))) << "between the legs";
    // Moved by the head, the shape follows the parts.
    const QPoint head = at(compasses->model().grip(KpCompassesModel::HeadLower).boundingRect().center());
    w->pointerPress(head);
    w->pointerMove(head + QPoint(-300, 100));
    w->pointerRelease(head + QPoint(-300, 100));
    EXPECT_TRUE(w->mask().contains(head + QPoint(-300, 100)));
    // The old place of the head must leave the mask as well, otherwise an empty spot would go on
    // taking the pointer.
    EXPECT_FALSE(w->mask().contains(head));
    // A leg length puts them back in the middle of the range.
    compasses->onInstrumentCommand(ID_INSTRUMENT_FOOT_MEDIUM);
    // Medium is also the length the compasses open with, so the head returns to exactly the point
    // saved before the drag.
    EXPECT_TRUE(w->mask().contains(head));
    EXPECT_EQ(w->geometry(), QRect(0, 0, 1920, 1080));
}

TEST_F(CompassProtractorTool, ASwingAddsAnArcAndAWholeTurnACircleInCanvasPixels) {
    kp::ComPtr<CKpToolsMathCompasses> compasses = open<CKpToolsMathCompasses>();
    const QPointF needle = compasses->model().needleTip();
    // Needle and radius are read before any swing and used for both results below, so the test
    // also relies on a swing changing neither.
    const float r = compasses->model().radius();
    swing(*compasses, 90);
    Items& items = lesson->items();
    ASSERT_EQ(items.arcs.size(), 1);
    const Arc& arc = items.arcs.at(0);
    // The centre is cut to whole screen pixels before the canvas corner is taken off. A needle at
    // (700.6, 800.2) gives (700, 800) and then (600, 750), where rounding would have given 701 for
    // x.
    const QPointF centre = QPointF(std::trunc(needle.x()), std::trunc(needle.y())) - kCanvas;
    // The item's rectangle is the square round the full circle, not round the drawn part. Centre
    // (600, 750) and radius 100 would give a corner at (500, 650) and sides of 200.
    EXPECT_EQ(arc.rect, QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r));
    EXPECT_NEAR(arc.sweep, 90, 0.3);
    EXPECT_EQ(arc.index, -1);
    EXPECT_EQ(arc.type, ARC_WITHOUT_ARROW);
    EXPECT_FALSE(arc.property.given) << "a white slide: the canvas's defaults";
    // swing() reads the grip again, so this turn starts where the first one left the pencil, 90
    // degrees further on.
    swing(*compasses, 360);
    ASSERT_EQ(items.circles.size(), 1);
    EXPECT_EQ(items.arcs.size(), 1) << "a whole turn is no arc";
    const Circle& circle = items.circles.at(0);
    EXPECT_EQ(circle.corner, QPointF(centre.x() - r, centre.y() - r));
    EXPECT_EQ(circle.side, 2 * r);
    EXPECT_EQ(circle.index, -1000) << "appended without its centre mark";
}

TEST_F(CompassProtractorTool, OnABlackSlideArcsAndSectorsAreWhiteButTheArcModesCircleIsNot) {
    // Colour 0 makes the slide black. It is set before the tool opens, while the change near the
    // end of the test comes after, so the ink has to follow the slide's current colour.
    lesson->slides->active->colour = 0;
    kp::ComPtr<CKpToolsMathCompasses> compasses = open<CKpToolsMathCompasses>();
    EXPECT_EQ(compasses->previewInk(), QColor(Qt::white));
    swing(*compasses, 120);
    // More than a whole turn also ends as one circle. The four swings thus give an arc, a circle,
    // a sector and a circle, two entries in each list.
    swing(*compasses, 370);
    compasses->onInstrumentCommand(ID_INSTRUMENT_SECTOR);
    swing(*compasses, -60);
    swing(*compasses, 365);
    Items& items = lesson->items();
    ASSERT_EQ(items.arcs.size(), 2);
    ASSERT_EQ(items.circles.size(), 2);
    for (const Arc& a : items.arcs) {
        EXPECT_TRUE(a.property.given);
        EXPECT_EQ(a.property.colour, 0xFFFFFFFFu);
        EXPECT_EQ(a.property.width, 1.0f);
    }
    // The sign of the sweep is kept, so a turn against the clock is stored as -60 and not as 300.
    EXPECT_NEAR(items.arcs.at(1).sweep, -60, 0.3) << "the sector, counter-clockwise";
    // The two circles differ only by the mode they were drawn in. Arc mode passes no property even
    // on black and uses index -1000; sector mode passes the white property and index -1.
    EXPECT_FALSE(items.circles.at(0).property.given) << "arc mode";
    EXPECT_EQ(items.circles.at(0).index, -1000);
    EXPECT_TRUE(items.circles.at(1).property.given) << "sector mode";
    EXPECT_EQ(items.circles.at(1).index, -1);
    lesson->slides->active->colour = 0x00FF00;
    EXPECT_EQ(compasses->previewInk(), QColor(Qt::black));
}

TEST_F(CompassProtractorTool, TheProtractorAddsAnglesAndArcsAndEachResultSendsOneRecord) {
    QList<KpToolsShapeRecord> records;
    const HWND window = kp::win::CreateMessageWindow(QStringLiteral("ProtractorEvents"), QString(),
                                                     [&](HWND, UINT, WPARAM, LPARAM lParam) -> LRESULT {
                                                         // The message carries a pointer to the record, so
                                                         // the handler copies the contents at once and the
                                                         // checks further down work on the copies.
                                                         records.append(*reinterpret_cast<const KpToolsShapeRecord*>(lParam));
                                                         return 0;
                                                     });
    ASSERT_TRUE(window);
    kp::ComPtr<CKpToolsMathProtractor> protractor = open<CKpToolsMathProtractor>();
    // The handle travels as a positive 32-bit number. Masking keeps its low 31 bits, so the window
    // is found again only if its handle fits in them.
    protractor->SetEventHandle(0x0400 + 9, int32_t(reinterpret_cast<uintptr_t>(window) & 0x7FFFFFFFu));
    KpInstrumentWindow* w = protractor->window();
    EXPECT_EQ(w->size(), QSize(429, 436));
    // The protractor's centre, (214, 218) in its window, is mapped to the screen because the
    // records give the centre there. The slide's items need the canvas corner taken off as well.
    const QPointF screenCentre = QPointF(w->mapToGlobal(QPoint(214, 218)));
    protractor->onInstrumentCommand(ID_INSTRUMENT_ANGLE);
    sweep(*protractor, 60);
    protractor->onInstrumentCommand(ID_INSTRUMENT_ARC);
    sweep(*protractor, 360);
    protractor->onInstrumentCommand(ID_INSTRUMENT_SECTOR);
    sweep(*protractor, -90);
    Items& items = lesson->items();
    ASSERT_EQ(items.corners.size(), 1);
    const Corner& corner = items.corners.at(0);
    EXPECT_EQ(corner.vertex, screenCentre - kCanvas);
    EXPECT_NEAR(corner.first.x(), corner.vertex.x(), 1e-3) << "the arm through the top of the scale";
    // The arm reaches the full radius of 213, although the drag began only 203 pixels above the
    // centre. Its length comes from the scale and not from the pointer.
    EXPECT_NEAR(corner.first.y(), corner.vertex.y() - 213, 1e-3);
    // Turned by 60 degrees, the offset (0, -213) becomes about (184.5, -106.5), so the third point
    // lies up and to the right of the vertex.
    const QPointF third = turned(corner.vertex, corner.first, 60);
    EXPECT_NEAR(corner.third.x(), third.x(), 0.5);
    EXPECT_NEAR(corner.third.y(), third.y(), 0.5);
    ASSERT_EQ(items.circles.size(), 1);
    EXPECT_EQ(items.circles.at(0).index, -1);
    // Twice the radius of 213.
    EXPECT_EQ(items.circles.at(0).side, 426);
    ASSERT_EQ(items.arcs.size(), 1);
    // Item angles count clockwise from the right, which puts the top of the scale at 270. Sweeping
    // -90 from there ends at 180, on the left.
    EXPECT_NEAR(items.arcs.at(0).start, 270, 0.5);
    EXPECT_NEAR(items.arcs.at(0).sweep, -90, 0.5);
    // One record per result, centre on the screen, the line's fields 0.
    ASSERT_EQ(records.size(), 3);
    const int32_t kinds[] = {SHAPE_ANGLE, SHAPE_RADIN, SHAPE_SECTOR};
    // All three sweeps start at the top of the scale, yet the angle's record gives that direction
    // as 90 while the arc's and the sector's give 270.
    const float begins[] = {90, 270, 270};
    for (int i = 0; i < 3; ++i) {
        const KpToolsShapeRecord& r = records.at(i);
        EXPECT_EQ(r.kind, kinds[i]);
        EXPECT_EQ(QPointF(r.centreX, r.centreY), screenCentre);
        EXPECT_EQ(r.radius, 213);
        EXPECT_NEAR(r.beginAngle, begins[i], 0.5);
        EXPECT_EQ(r.beginX, 0);
        EXPECT_EQ(r.beginY, 0);
        EXPECT_EQ(r.endX, 0);
        EXPECT_EQ(r.endY, 0);
    }
    // The whole turn is sent as a SHAPE_RADIN record with a sweep of 360, not folded back to 0,
    // even though the slide received a circle.
    EXPECT_NEAR(records.at(1).sweepAngle, 360, 0.5);
    // The handler holds a reference to the local list, so the window has to go before the list
    // does.
    kp::win::DestroyWindow(window);
}

TEST_F(CompassProtractorTool, TheMenusOfferWhatEachInstrumentDoes) {
    kp::ComPtr<CKpToolsMathCompasses> compasses = open<CKpToolsMathCompasses>();
    KpInstrumentWindow* cw = compasses->window();
    const QPoint head = at(compasses->model().grip(KpCompassesModel::HeadUpper).boundingRect().center());
    // A press and release on the same point, without a move between, counts as a click and opens
    // the menu.
    cw->pointerPress(head);
    cw->pointerRelease(head);
    ASSERT_TRUE(cw->menu());
    EXPECT_EQ(texts(cw->menu()), (QStringList{"Arc*", "Sector", "Foot length", "Reset", "Flip", "-", "Exit"}));
    EXPECT_EQ(texts(cw->menu()->actions().at(2)->menu()), (QStringList{"Short", "Medium*", "Length"}));
    // The left leg's lower quarter opens none.
    delete cw->menu();
    const QPoint lower = at(compasses->model().grip(KpCompassesModel::LeftLower).boundingRect().center());
    cw->pointerPress(lower);
    cw->pointerRelease(lower);
    EXPECT_EQ(cw->menu(), nullptr);

    kp::ComPtr<CKpToolsMathProtractor> protractor = open<CKpToolsMathProtractor>();
    // Choosing the sector first shows that the check mark follows the mode.
    protractor->onInstrumentCommand(ID_INSTRUMENT_SECTOR);
    KpInstrumentWindow* pw = protractor->window();
    // A click 60 pixels left of the centre and 20 above it.
    const QPoint flat = at(protractor->model().centre() + QPointF(-60, -20));
    pw->pointerPress(flat);
    pw->pointerRelease(flat);
    ASSERT_TRUE(pw->menu());
    EXPECT_EQ(texts(pw->menu()), (QStringList{"Angle", "Arc", "Sector*", "Size", "Reset", "Topmost", "-", "Exit"}));
    EXPECT_EQ(texts(pw->menu()->actions().at(3)->menu()), (QStringList{"Large", "Medium*", "Small"}));
    // A size change lays it out again, centred in the work area.
    protractor->onInstrumentCommand(ID_INSTRUMENT_LARGE);
    EXPECT_EQ(pw->size(), QSize(576, 584));
    // The work area is 1040 high and the reset range 1080, so the two centres differ: y is 519
    // here and would be 539 for the range.
    EXPECT_EQ(pw->geometry().center(), QRect(0, 0, 1920, 1040).center());
}

TEST_F(CompassProtractorTool, WithoutATargetSlideTheWindowKeepsItsPictureAndNothingIsAdded) {
    kp::ComPtr<CKpToolsMathCompasses> compasses = open<CKpToolsMathCompasses>();
    KpInstrumentWindow* w = compasses->window();
    // This second reference keeps the slide alive after the active one is reset, so its items can
    // still be counted.
    kp::ComPtr<Slide> slide = lesson->slides->active;
    lesson->slides->active.reset();
    const QImage before = w->picture();
    const QPointF needle = compasses->model().needleTip();
    const QPointF from = compasses->model().grip(KpCompassesModel::LeftLower).boundingRect().center();
    w->pointerPress(at(from));
    w->pointerMove(at(turned(needle, from, 20)));
    w->pointerMove(at(turned(needle, from, 40)));
    EXPECT_EQ(w->picture(), before) << "the repaint is skipped";
    w->pointerRelease(at(turned(needle, from, 40)));
    EXPECT_EQ(slide->items->added(), 0);
    // With the slide back the preview shows while the pencil swings.
    lesson->slides->active = slide;
    const QPointF from2 = compasses->model().grip(KpCompassesModel::LeftLower).boundingRect().center();
    // Needle and grip are read afresh, so the press hits the pencil wherever the first drag left
    // it.
    const QPointF needle2 = compasses->model().needleTip();
    w->pointerPress(at(from2));
    w->pointerMove(at(turned(needle2, from2, 30)));
    const QImage drawing = w->picture();
    EXPECT_NE(drawing, before);
    w->pointerRelease(at(turned(needle2, from2, 30)));
    EXPECT_EQ(slide->items->arcs.size(), 1);
    // No application at all: nothing, no crash.
    moduleApplication().reset();
    swing(*compasses, 50);
    // The single arc is the one from the drag before; the swing without an application added no
    // second one.
    EXPECT_EQ(slide->items->arcs.size(), 1);
}

TEST_F(CompassProtractorTool, TheManagerMakesThemByTheirCommands) {
    // Starting from a reset factory keeps makers put in by another test out of this one.
    resetToolFactory();
    for (const char* name : {"ID_TOOL_COMPASS", "ID_TOOL_PROTRACTOR"}) {
        // A name the factory doesn't know gives an empty maker, so it is checked before it is
        // called.
        const ToolMaker maker = toolFactory().value(QString::fromLatin1(name));
        ASSERT_TRUE(maker) << name;
        kp::ComPtr<IKpTools> tool = maker();
        ASSERT_TRUE(tool) << name;
        EXPECT_EQ(tool->ShowTool(1), E_FAIL) << "no window before CreateTool";
    }
    kp::ComPtr<IKpTools> compasses = toolFactory().value(QStringLiteral("ID_TOOL_COMPASS"))();
    // Each tool must answer for its own interface and offer a connection point for its own events,
    // since a caller starts from a plain IKpTools.
    EXPECT_TRUE(kp::query<IKpToolsMathCompasses>(compasses.get()));
    EXPECT_TRUE(kp::ConnectionPointOf(compasses.get(), kp::iidOf<_IToolsCompassEvents>()));
    kp::ComPtr<IKpTools> protractor = toolFactory().value(QStringLiteral("ID_TOOL_PROTRACTOR"))();
    EXPECT_TRUE(kp::query<IKpToolsMathProtractor>(protractor.get()));
    EXPECT_TRUE(kp::ConnectionPointOf(protractor.get(), kp::iidOf<_IToolsProtractorEvents>()));
}
