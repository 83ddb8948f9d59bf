// The every-item lesson's maths page, made as a teacher makes it through the
// standard frame's "Math" bar (Insert > Math shows it): the plane figures,
// the plots and formulas, the solids, and the instruments and the shape pen,
// each drawn with the mouse after its button, seen on the screen, saved
// through File > Save as and read back from the file by its items' types.
// The six figures the lesson's first case draws are not drawn again.
//
// Like the rest of the every-item lesson it needs Xvfb, openbox, dbus-daemon
// and the accessibility bus (the packages install them): without them it
// fails instead of skipping. On failure (or with KP_E2E_KEEP set) the
// screenshots and both programs' logs go to "EveryItemMaths" in the test output folder.
#include "e2e/EveryItemLessonKit.h"

#include "canvas/storage/KpHelperArchiveFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <iostream>

namespace {

using namespace e2e;

// A tool of the Math bar (its button's name), the type of the item it makes,
// and how it is drawn in its cell of the page.
enum class Stroke { Drag, Click };
struct Figure {
    const char* tool;
    const char* type;
    Stroke stroke = Stroke::Drag;
};

class EveryItemMaths : public LessonRun {
protected:
    // The program started with the Math bar shown; the empty page on the screen.
    bool startWithTheMathBar() {
        if (!startApplication()) return false;
        m_empty = grab(QStringLiteral("00-started"));
        m_page = pageIn(m_empty, slideArea());
        if (m_page.width() < 400 || m_page.height() < 300) {
            ADD_FAILURE() << "no page on the screen";
            return false;
        }
        if (!choose(QStringLiteral("Insert"), QStringLiteral("Math"))) return false;
        if (shown(QStringLiteral("tool bar"), QStringLiteral("Math")).service.isEmpty()) return false;
        atRest();
        // The bar may have moved the page down: the empty page again.
        m_empty = grab(QStringLiteral("01-math-bar"));
        m_page = pageIn(m_empty, slideArea());
        return true;
    }
    // A tool of the Math bar pressed; one the bar has no room for through its
    // "More tools" button, which shows the rest of the bar.
    bool pressTool(const QString& name) {
        const AccessibleRef bar = shown(QStringLiteral("tool bar"), QStringLiteral("Math"));
        if (bar.service.isEmpty()) return false;
        if (auto found = m_access.find(bar, QStringLiteral("push button"), name, 2)) {
            click(m_access.extents(*found).center());
            return true;
        }
        const std::optional<AccessibleRef> more = m_access.find(bar, QStringLiteral("check box"), QStringLiteral("More tools"), 2);
        if (!more) {
            ADD_FAILURE() << "no \"" << name.toStdString() << "\" and no \"More tools\" on the Math bar:\n" << m_access.dump(bar, 1).toStdString();
            return false;
        }
        click(m_access.extents(*more).center());
        std::optional<AccessibleRef> found;
        waitFor([&] { return (found = m_access.find(*m_program, QStringLiteral("push button"), name)).has_value(); }, 5000);
        if (!found) {
            grab(QStringLiteral("more-tools-") + name);
            ADD_FAILURE() << "\"More tools\" shows no \"" << name.toStdString() << "\"";
            key(XK_Escape);
            return false;
        }
        click(m_access.extents(*found).center());
        return true;
    }
    // Cell i of a grid of columns x rows over the page, a margin inside it.
    QRect cell(int i, int columns, int rows) const {
        const int w = (m_page.width() - 20) / columns, h = (m_page.height() - 20) / rows;
        return QRect(m_page.left() + 10 + (i % columns) * w, m_page.top() + 10 + (i / columns) * h, w, h).adjusted(12, 12, -12, -12);
    }
    // Each figure drawn with its tool in its own cell; the cells.
    QList<QRect> drawEach(const std::vector<Figure>& figures, int columns, int rows) {
        QList<QRect> cells;
        for (size_t i = 0; i < figures.size(); ++i) {
            const QRect c = cell(int(i), columns, rows);
            cells << c;
            if (!pressTool(QString::fromLatin1(figures[i].tool))) continue;
            const QRect box = c.adjusted(c.width() / 8, c.height() / 8, -c.width() / 8, -c.height() / 8);
            if (figures[i].stroke == Stroke::Click) click(box.center());
            else drag(box.topLeft(), box.bottomRight());
        }
        return cells;
    }
    // File > Save as with the name typed into its dialog; File > Exit. The path saved.
    QString saveAndExit(const QString& name) {
        const QString lesson = m_root.file(QStringLiteral("lessons/") + name);
        if (!saveAs(lesson)) {
            ADD_FAILURE() << "the lesson was not saved";
            return {};
        }
        if (!exitProgram()) ADD_FAILURE() << "File > Exit did not end the program";
        return lesson;
    }
    // Each figure's cell shows something the empty page did not.
    void expectEachShown(const std::vector<Figure>& figures, const QList<QRect>& cells, const QImage& shot, int least) {
        for (size_t i = 0; i < figures.size() && int(i) < cells.size(); ++i)
            EXPECT_GT(changed(m_empty, shot, cells[int(i)]), least) << figures[i].tool << " shows nothing on the screen";
    }
    // The saved page holds the figures' items in the order they were drawn.
    void expectSaved(const QString& lesson, const std::vector<Figure>& figures) {
        ASSERT_FALSE(lesson.isEmpty());
        const std::vector<QStringList> types = itemTypes(lesson);
        ASSERT_EQ(types.size(), 1u);
        QStringList expected;
        for (const Figure& f : figures) expected << QString::fromLatin1(f.type);
        EXPECT_EQ(types[0].join(u',').toStdString(), expected.join(u',').toStdString());
    }

    // Every XML entry of the saved lesson, one after the other.
    QString savedXml(const QString& lesson) {
        const QString folder = m_root.file(QStringLiteral("unpacked/") + QFileInfo(lesson).baseName());
        QDir().mkpath(folder);
        if (!KpHelperArchiveFiles().ExtractAll(lesson, folder)) {
            ADD_FAILURE() << "the lesson cannot be unpacked";
            return {};
        }
        QString xml;
        for (QDirIterator it(folder, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) xml += QString::fromUtf8(f.readAll());
        }
        return xml;
    }

    QImage m_empty;
    QRect m_page;
};

} // namespace

// Every tool of the Math bar tells a teacher what it draws: assistive
// technology reads a name and a description (the tooltip) for each button,
// the one that opens the tools the bar has no room for included.
TEST_F(EveryItemMaths, EveryToolOfTheMathBarHasANameAndATooltip) {
    ASSERT_TRUE(startWithTheMathBar()) << m_appLog.toStdString();
    const AccessibleRef bar = shown(QStringLiteral("tool bar"), QStringLiteral("Math"));
    // The plug-in's 48 tools are the bar's last buttons (those out of room
    // follow the last one on the screen); the one for the tools out of room
    // stands first.
    QList<AccessibleRef> buttons;
    for (const AccessibleRef& child : m_access.children(bar))
        if (const QString role = m_access.role(child); role == u"push button" || role == u"check box") buttons << child;
    ASSERT_GE(buttons.size(), 49) << m_access.dump(bar, 1).toStdString();
    const AccessibleRef more = buttons.first();
    EXPECT_TRUE(m_access.onScreen(more)) << "the bar has room for every tool on a screen of 1280 pixels?";
    EXPECT_FALSE(m_access.name(more).isEmpty()) << "the button for the tools out of room has no name";
    EXPECT_FALSE(m_access.description(more).isEmpty()) << "the button for the tools out of room has no tooltip";
    QStringList names;
    for (const AccessibleRef& button : buttons.mid(buttons.size() - 48)) {
        const QString name = m_access.name(button), tip = m_access.description(button);
        EXPECT_FALSE(name.isEmpty()) << "button " << names.size() + 1 << " of the Math bar has no name";
        EXPECT_FALSE(tip.isEmpty()) << "\"" << name.toStdString() << "\" has no tooltip";
        EXPECT_FALSE(names.contains(name)) << "two buttons are named \"" << name.toStdString() << "\"";
        names << name;
    }
    if (HasFailure()) std::cerr << m_access.dump(bar, 1).toStdString();
}

TEST_F(EveryItemMaths, ThePlaneFiguresAreDrawnShownAndSaved) {
    ASSERT_TRUE(startWithTheMathBar()) << m_appLog.toStdString();
    const std::vector<Figure> figures = {
        {"Segment", "KpMath2DSegment"},
        {"Segment with one arrow", "KpMath2DSegmentWith1Arrow"},
        {"Segment with two arrows", "KpMath2DSegmentWith2Arrow"},
        {"Geometric line segments", "KpMath2DGeoSegment"},
        {"Angle", "KpMath2DAngle"},
        {"Arc, fan", "KpMath2DNewArc"},
        {"Circle", "KpMath2DCircle"},
        {"Ellipse", "KpMath2DEllipse"},
        {"Arbitrary triangle", "KpMath2DTriangle"},
        {"Geometric triangle", "KpMath2DGeoTriangle"},
        {"Square, rectangle", "KpMath2DRectangle"},
        {"Parallelogram, rhombus", "KpMath2DParallelogram"},
        {"Rhombus", "KpMath2DRhombus"},
        {"Trapezoid", "KpMath2DTrapezoid"},
        {"Plane", "KpMath2DPlane"},
        {"Arbitrary quadrilateral", "KpMath2DQuadrangle"},
        {"Arbitrary pentagon", "KpMath2DPentagon"},
        {"Regular hexagon", "KpMath2DNormalHexagon"},
        {"Dot", "KpMath2DDot", Stroke::Click},
    };
    QList<QRect> cells = drawEach(figures, 5, 4);

    // A sector: an arc drawn in the last cell, chosen, and made a sector by
    // its "Arc type" in the property browser.
    const QRect last = cell(19, 5, 4);
    const QRect box = last.adjusted(last.width() / 8, last.height() / 8, -last.width() / 8, -last.height() / 8);
    const QImage beforeArc = grab(QStringLiteral("02a-before-arc"));
    ASSERT_TRUE(pressTool(QStringLiteral("Arc, fan")));
    drag(box.topLeft(), box.bottomRight());
    const QImage arcDrawn = grab(QStringLiteral("02b-arc"));
    // A point of the arc: the middle one (by x) of the pixels it changed.
    QList<QPoint> arc;
    for (int y = last.top(); y <= last.bottom(); ++y)
        for (int x = last.left(); x <= last.right(); ++x)
            if (changed(beforeArc, arcDrawn, QRect(x, y, 1, 1))) arc << QPoint(x, y);
    ASSERT_GT(arc.size(), 20) << "the arc is not on the screen";
    std::sort(arc.begin(), arc.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
    ASSERT_TRUE(press(QStringLiteral("Select")));
    click(arc[arc.size() / 2]);
    atRest();
    grab(QStringLiteral("02c-arc-chosen"));
    const AccessibleRef grid = shown(QStringLiteral("frame"), QStringLiteral("Property browser"));
    ASSERT_FALSE(grid.service.isEmpty());
    const AccessibleRef arcType = shown(QStringLiteral("tree item"), QStringLiteral("Arc type"), &grid);
    ASSERT_FALSE(arcType.service.isEmpty()) << "the property browser offers no arc type";
    // Its value beside it: the list of types; "Sector" is the third.
    const QRect row = m_access.extents(arcType);
    const QRect pane = m_access.extents(grid);
    // (A click on the row puts its list there; the list lies inside the
    // tree, where assistive technology does not look: a second click at the
    // same place opens it.)
    const QPoint value((row.right() + pane.right()) / 2, row.center().y());
    click(value);
    atRest();
    pastDoubleClickTime();
    click(value);
    atRest();
    grab(QStringLiteral("02d-arc-types"));
    key(XK_Down);
    key(XK_Down);
    key(XK_Return);
    atRest();
    cells << last;

    ASSERT_TRUE(press(QStringLiteral("Select")));
    click(m_page.bottomRight() - QPoint(4, 4));
    atRest();
    std::vector<Figure> all = figures;
    all.push_back({"Arc, fan (a sector)", "KpMath2DNewArc"});
    const QImage shown = grab(QStringLiteral("02-plane-figures"));
    expectEachShown(all, cells, shown, 40);
    // The sector's radii.
    EXPECT_GT(changed(arcDrawn, shown, last), 40) << "the arc did not become a sector on the screen";
    const QString lesson = saveAndExit(QStringLiteral("plane.tev"));
    expectSaved(lesson, all);
    EXPECT_TRUE(savedXml(lesson).contains(QStringLiteral("KindType=\"2\""))) << "no sector in the file";
}

// The solids, the tetrahedron and the many-sided prism (five sides unless
// told otherwise), each dragged out in its own cell.
TEST_F(EveryItemMaths, TheSolidsAreDrawnShownAndSaved) {
    ASSERT_TRUE(startWithTheMathBar()) << m_appLog.toStdString();
    const std::vector<Figure> figures = {
        {"Sphere", "KpMath3DSphere"},
        {"Spherical crown", "KpMath3DHalfSphere"},
        {"Cone", "KpMath3DCone"},
        {"Pyramid", "KpMath3DPyramid"},
        {"Cylinder", "KpMath3DColumn"},
        {"Rotary-table", "KpMath3DFrustumofCone"},
        {"Cuboid", "KpMath3DPrism"},
        {"Frustum pyramid", "KpMath3DFrustumofPrism"},
        {"Dihedral angle", "KpMath3DIntersectantPlane"},
        {"Cube", "KpMath3DCube"},
        {"Tetrahedron", "KpMath3DTetrahedral"},
        {"Many-sided prism", "KpMath3DMultiSurfacePrism"},
    };
    const QImage empty = pageOf(grab(QStringLiteral("03-solids-empty")));
    const QList<QRect> cells = drawEach(figures, 4, 3);
    ASSERT_TRUE(press(QStringLiteral("Select")));
    click(m_page.bottomRight() - QPoint(8, 8));
    atRest();
    const QImage drawn = grab(QStringLiteral("03-solids"));
    expectEachShown(figures, cells, drawn, 40);
    // Every step undone leaves the empty page, every step redone the solids as drawn.
    const int undone = pressUntilGreyed(QStringLiteral("Undo"), 40);
    EXPECT_GE(undone, int(figures.size())) << "fewer steps to undo than solids drawn";
    EXPECT_LT(difference(empty, pageOf(grab(QStringLiteral("03a-solids-undone")))), 0.005)
        << "the page is not empty after undoing every step";
    EXPECT_EQ(pressUntilGreyed(QStringLiteral("Redo"), undone), undone);
    EXPECT_LT(difference(pageOf(drawn), pageOf(grab(QStringLiteral("03b-solids-redone")))), 0.01)
        << "the solids did not come back as they were";
    const QString lesson = saveAndExit(QStringLiteral("solids.tev"));
    expectSaved(lesson, figures);
    // The prism stands on five sides.
    const QString xml = savedXml(lesson);
    const qsizetype prism = xml.indexOf(QStringLiteral("KpMath3DMultiSurfacePrism"));
    ASSERT_GE(prism, 0) << "the file holds no many-sided prism: " << xml.left(2000).toStdString();
    EXPECT_TRUE(xml.mid(prism, 4000).contains(QStringLiteral("ArtObj_Side=\"5\""))) << xml.mid(prism, 4000).toStdString();
}

// The three plots dragged out from their tools; a formula typed into the
// formula editor that opens on the area dragged for it; a formula written by
// hand into the rectangle its pen's first stroke drags.
TEST_F(EveryItemMaths, ThePlotsAndTheFormulasAreMadeShownAndSaved) {
    ASSERT_TRUE(startWithTheMathBar()) << m_appLog.toStdString();
    const std::vector<Figure> plots = {
        {"Coordinates: explicit function", "KpMathToolCoordinateFunct"},
        {"Coordinates: polar coordinate equation", "KpMathToolCoordinatePolar"},
        {"Coordinates: parametric equation", "KpMathToolCoordinateParam"},
    };
    QList<QRect> cells = drawEach(plots, 3, 2);

    // The formula editor opens on the area dragged for the formula; "x+1"
    // typed and "Ok" (left of "Cancel" at its bottom right) put it there.
    ASSERT_TRUE(pressTool(QStringLiteral("Mathematical formula")));
    const QRect formulaCell = cell(3, 3, 2);
    cells << formulaCell;
    drag(formulaCell.topLeft() + QPoint(10, 20), formulaCell.bottomRight() - QPoint(10, 20));
    const AccessibleRef editor = shown(QString(), QStringLiteral("Formula editor"), nullptr, 10000);
    ASSERT_FALSE(editor.service.isEmpty()) << "the formula editor did not open";
    ASSERT_TRUE(keysTaken(QString(), &editor));
    type(QStringLiteral("x+1"));
    atRest();
    grab(QStringLiteral("04-formula-typed"));
    const QRect dialog = m_access.extents(editor);
    const std::optional<AccessibleRef> ok = m_access.find(editor, QStringLiteral("push button"), QStringLiteral("Ok"));
    click(ok ? m_access.extents(*ok).center() : QPoint(dialog.right() - 137, dialog.bottom() - 24));
    EXPECT_TRUE(waitFor([&] { return !m_access.find(*m_program, QString(), QStringLiteral("Formula editor"), 2); }, 10000))
        << "Ok did not close the formula editor";

    // The handwritten formula: the first stroke drags its rectangle, the
    // next ones write "1+1" into it.
    ASSERT_TRUE(pressTool(QStringLiteral("Hand-drawing mathematical formula")));
    const QRect handCell = cell(4, 3, 2);
    cells << handCell;
    const QRect box = handCell.adjusted(6, 10, -6, -10);
    drag(box.topLeft(), box.bottomRight());
    const int midY = box.center().y(), left = box.left() + box.width() / 5, step = box.width() / 5;
    drag(QPoint(left, midY - 25), QPoint(left, midY + 25), 12);                         // 1
    drag(QPoint(left + step - 20, midY), QPoint(left + step + 20, midY), 12);           // + across
    drag(QPoint(left + step, midY - 20), QPoint(left + step, midY + 20), 12);           // + down
    drag(QPoint(left + 2 * step, midY - 25), QPoint(left + 2 * step, midY + 25), 12);   // 1
    grab(QStringLiteral("05-handwritten"));

    ASSERT_TRUE(press(QStringLiteral("Select")));
    click(m_page.bottomRight() - QPoint(8, 8));
    atRest();
    std::vector<Figure> all = plots;
    all.push_back({"Mathematical formula", "KpMathToolExpressions"});
    all.push_back({"Hand-drawing mathematical formula", "KpFormulaMath"});
    expectEachShown(all, cells, grab(QStringLiteral("06-plots-and-formulas")), 40);
    const QString lesson = saveAndExit(QStringLiteral("plots.tev"));
    expectSaved(lesson, all);
}

namespace {
// p turned about c by the angle (degrees, clockwise on the screen).
QPoint turnedAbout(QPointF c, QPointF p, double degrees) {
    const double a = degrees * 3.141592653589793 / 180, dx = p.x() - c.x(), dy = p.y() - c.y();
    return QPoint(int(std::lround(c.x() + std::cos(a) * dx - std::sin(a) * dy)),
                  int(std::lround(c.y() + std::sin(a) * dx + std::cos(a) * dy)));
}
QList<QPoint> around(QPointF centre, QPoint from, double degrees) {
    QList<QPoint> path{from};
    const int steps = int(std::ceil(std::fabs(degrees) / 10));
    for (int i = 1; i <= steps; ++i) path << turnedAbout(centre, QPointF(from), degrees * i / steps);
    return path;
}
// An instrument's picture between two screenshots inside an area: the rows
// where at least `least` pixels differ (its close button beside it has
// fewer), from the leftmost differing pixel of those rows.
QRect instrumentBox(const QImage& a, const QImage& b, const QRect& area, int least) {
    QRect box;
    const QRect r = area & a.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        int n = 0, first = -1;
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60) {
                ++n;
                if (first < 0) first = x;
            }
        }
        if (n >= least) box |= QRect(first, y, n, 1);
    }
    return box;
}
} // namespace

class EveryItemMathsInstruments : public EveryItemMaths {
protected:
    // The instrument's window once it is on the screen (named for assistive technology).
    std::optional<AccessibleRef> instrument(const QString& name) {
        std::optional<AccessibleRef> found;
        waitFor([&] {
            for (const AccessibleRef& window : m_access.children(*m_program))
                if (m_access.name(window) == name && m_access.onScreen(window)) found = window;
            return found.has_value();
        }, 8000);
        if (!found) ADD_FAILURE() << "the " << name.toStdString() << " did not open";
        return found;
    }
    // A drag along the path with the left button, as a hand on the board.
    void stroke(const QList<QPoint>& path) {
        Display* display = m_input->display();
        m_input->moveTo(path.first());
        taken();
        XTestFakeButtonEvent(display, 1, True, 0);
        XFlush(display);
        // Each step taken before the next, as a hand moves.
        for (const QPoint& p : path.mid(1)) {
            m_input->moveTo(p);
            taken();
        }
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
        atRest();
    }
    // Escape puts the instrument away.
    void putAway(const QString& name) {
        key(XK_Escape);
        EXPECT_TRUE(waitFor([&] {
            for (const AccessibleRef& window : m_access.children(*m_program))
                if (m_access.name(window) == name && m_access.onScreen(window)) return false;
            return true;
        }, 5000)) << "Escape left the " << name.toStdString() << " on the screen";
    }
};

// The ruler and a set square draw segments along their edges, the
// compasses an arc round the needle, the protractor an angle round its
// centre, all opened from the Math bar; the shape pen turns a rectangle
// drawn in one stroke into the figure.
TEST_F(EveryItemMathsInstruments, TheInstrumentsAndTheShapePenDrawOnThePage) {
    ASSERT_TRUE(startWithTheMathBar()) << m_appLog.toStdString();
    QList<QRect> marks;

    // The ruler: along its scale edge (its top).
    QImage before = grab(QStringLiteral("09-before-ruler"));
    ASSERT_TRUE(pressTool(QStringLiteral("Ruler")));
    std::optional<AccessibleRef> ruler = instrument(QStringLiteral("Ruler"));
    ASSERT_TRUE(ruler);
    atRest();
    QRect skin = instrumentBox(before, grab(QStringLiteral("10-ruler")), m_access.extents(*ruler), 300);
    ASSERT_GT(skin.width(), 300) << "no ruler on the screen";
    stroke({skin.topLeft() + QPoint(40, 6), skin.topLeft() + QPoint(170, 8), skin.topLeft() + QPoint(300, 8)});
    marks << QRect(skin.left() + 60, skin.top() - 6, 220, 12);
    putAway(QStringLiteral("Ruler"));

    // The 30-60 set square: along its bottom edge.
    before = grab(QStringLiteral("10-before-set-square"));
    ASSERT_TRUE(pressTool(QStringLiteral("30-60 set square")));
    std::optional<AccessibleRef> square = instrument(QStringLiteral("30-60 set square"));
    ASSERT_TRUE(square);
    atRest();
    skin = instrumentBox(before, grab(QStringLiteral("11-set-square")), m_access.extents(*square), 250);
    ASSERT_GT(skin.width(), 250) << "no set square on the screen";
    stroke({skin.bottomLeft() + QPoint(50, -5), skin.bottomLeft() + QPoint(150, -8), skin.bottomLeft() + QPoint(250, -8)});
    marks << QRect(skin.left() + 70, skin.bottom() - 6, 160, 12);
    putAway(QStringLiteral("30-60 set square"));

    // The compasses over the screen: the pencil swung a quarter turn round
    // the needle (the legs hang 256 pixels from the hinge above the middle, 30 degrees apart).
    ASSERT_TRUE(pressTool(QStringLiteral("Compass")));
    std::optional<AccessibleRef> compasses = instrument(QStringLiteral("Compasses"));
    ASSERT_TRUE(compasses);
    atRest();
    grab(QStringLiteral("12-compasses"));
    const QRect range = m_access.extents(*compasses);
    const QPointF hinge(range.center().x(), range.center().y() - 256);
    const QPointF needle = QPointF(turnedAbout(hinge, QPointF(range.center()), -15));
    const QPoint grip = turnedAbout(hinge, hinge + QPointF(-10.5, 224), 15);
    const QList<QPoint> swing = around(needle, grip, 90);
    stroke(swing);
    const QPoint arcMiddle = turnedAbout(needle, QPointF(turnedAbout(hinge, hinge + QPointF(-10.5, 256), 15)), 45);
    marks << QRect(arcMiddle - QPoint(15, 15), QSize(30, 30));
    // "Sector" from the compasses' menu (a click on the head, which went
    // round with the pencil; the menu's second entry), then a swing on.
    click(turnedAbout(needle, QPointF(range.center().x(), hinge.y() - 79 + 30), 90));
    atRest();
    grab(QStringLiteral("12a-compasses-menu"));
    key(XK_Down);
    key(XK_Down);
    key(XK_Return);
    atRest();
    const QList<QPoint> sector = around(needle, swing.last(), 60);
    stroke(sector);
    grab(QStringLiteral("12b-compasses-sector"));
    // Where the pencil went (the drawing lies a little inside, at its tip).
    QRect swept;
    for (const QPoint& p : sector) swept |= QRect(p, QSize(1, 1));
    marks << swept.adjusted(-40, -40, 40, 40);
    putAway(QStringLiteral("Compasses"));

    // The protractor: "Angle" from its menu (a click on its flat part), then
    // a stroke round its scale.
    ASSERT_TRUE(pressTool(QStringLiteral("Protractor")));
    std::optional<AccessibleRef> protractor = instrument(QStringLiteral("Protractor"));
    ASSERT_TRUE(protractor);
    atRest();
    const QPoint centre = m_access.extents(*protractor).topLeft() + QPoint(214, 218);
    click(centre + QPoint(-60, -20));
    atRest();
    grab(QStringLiteral("13-protractor-menu"));
    key(XK_Down);
    key(XK_Return);
    atRest();
    stroke(around(QPointF(centre), centre + QPoint(0, -200), 60));
    grab(QStringLiteral("14-protractor-angle"));
    putAway(QStringLiteral("Protractor"));
    marks << QRect(centre - QPoint(20, 20), QSize(40, 40));

    // The shape pen (Insert > Shape Recognition): a rectangle drawn in one
    // unsteady stroke becomes the maths rectangle.
    ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Shape Recognition")));
    const QRect box(m_page.left() + 40, m_page.bottom() - 170, 200, 120);
    const QPoint corners[] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(), box.topLeft()};
    QList<QPoint> path;
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i <= 20; ++i)
            path << corners[side] + (corners[side + 1] - corners[side]) * i / 20 + QPoint(i % 3 - 1, (i / 2) % 3 - 1);
    stroke(path);
    marks << QRect(box.left() + 50, box.top() - 6, 100, 12);

    ASSERT_TRUE(press(QStringLiteral("Select")));
    click(m_page.bottomRight() - QPoint(8, 8));
    atRest();
    const QImage drawn = grab(QStringLiteral("15-instruments"));
    const char* what[] = {"the ruler's segment", "the set square's segment", "the compasses' arc", "the compasses' sector",
                          "the protractor's angle",
                          "the shape pen's rectangle"};
    for (int i = 0; i < marks.size(); ++i) EXPECT_GT(changed(m_empty, drawn, marks[i]), 8) << what[i] << " is not on the screen";
    const QString lesson = saveAndExit(QStringLiteral("instruments.tev"));
    ASSERT_FALSE(lesson.isEmpty());
    const std::vector<QStringList> types = itemTypes(lesson);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].join(u',').toStdString(),
              "KpMath2DGeoSegment,KpMath2DGeoSegment,KpMath2DNewArc,KpMath2DNewArc,KpMath2DAngle,KpMath2DRectangle");
    // The second arc is a sector.
    EXPECT_TRUE(savedXml(lesson).contains(QStringLiteral("KindType=\"2\""))) << "no sector in the file";
}
