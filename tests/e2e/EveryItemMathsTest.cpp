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
// screenshots and both programs' logs go to "test-output/EveryItemMaths".
#include "e2e/EveryItemLessonKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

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
        waitFor([] { return false; }, 500);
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
        QDir().mkpath(QFileInfo(lesson).path());
        if (!choose(QStringLiteral("File"), QStringLiteral("Save as"))) return {};
        waitFor([] { return false; }, 1000);
        type(lesson);
        key(XK_Return);
        if (!waitFor([&] { return QFile::exists(lesson); }, 15000)) {
            grab(QStringLiteral("not-saved"));
            ADD_FAILURE() << "the lesson was not saved";
            return {};
        }
        waitFor([] { return false; }, 500);
        if (!choose(QStringLiteral("File"), QStringLiteral("Exit"))) return lesson;
        if (m_app->state() != QProcess::NotRunning && !m_app->waitForFinished(20000)) {
            grab(QStringLiteral("not-ended"));
            stacksOfApplication();
            ADD_FAILURE() << "File > Exit did not end the program";
        }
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
    const QList<QRect> cells = drawEach(figures, 5, 4);
    ASSERT_TRUE(press(QStringLiteral("Select")));
    click(m_page.bottomRight() - QPoint(20, 20));
    waitFor([] { return false; }, 500);
    expectEachShown(figures, cells, grab(QStringLiteral("02-plane-figures")), 40);
    expectSaved(saveAndExit(QStringLiteral("plane.tev")), figures);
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
    const QList<QRect> cells = drawEach(figures, 4, 3);
    ASSERT_TRUE(press(QStringLiteral("Select")));
    click(m_page.bottomRight() - QPoint(8, 8));
    waitFor([] { return false; }, 500);
    expectEachShown(figures, cells, grab(QStringLiteral("03-solids")), 40);
    const QString lesson = saveAndExit(QStringLiteral("solids.tev"));
    expectSaved(lesson, figures);
    // The prism stands on five sides.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), lesson});
    ASSERT_TRUE(unzip.waitForFinished(20000));
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    const qsizetype prism = xml.indexOf(QStringLiteral("KpMath3DMultiSurfacePrism"));
    ASSERT_GE(prism, 0) << "the file holds no many-sided prism: " << xml.left(2000).toStdString();
    EXPECT_TRUE(xml.mid(prism, 4000).contains(QStringLiteral("ArtObj_Side=\"5\""))) << xml.mid(prism, 4000).toStdString();
}
