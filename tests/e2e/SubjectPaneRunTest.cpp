// The subject pane of the standard frame in the running program (Marmalo
// --mode 0 on an X server of the test's own with a window manager), used as
// a teacher does: its three tabs, the maths plug-in's tools in its tree and
// one of them dragged onto the page; a stroke kept as an item template from
// the selection's menu, found as a kit in the teacher's own folder and in the
// template tab, dragged back onto the page and saved there.
#include "e2e/EveryItemLessonKit.h"

#include <QDirIterator>
#include <QImage>

namespace {

using namespace e2e;

class EveryItemSubjectPane : public LessonRun {
protected:
    // A tab of a tab bar (a docked pane's or a pane's own pages) clicked near its start.
    bool clickTab(const QString& name) {
        const AccessibleRef tab = shown(QStringLiteral("page tab"), name);
        if (tab.service.isEmpty()) return false;
        const QRect r = m_access.extents(tab);
        click(QPoint(r.left() + std::min(r.width() / 2, 20), r.center().y()));
        return true;
    }
    // The names of the tabs beside the one named, in their order.
    QStringList tabsBeside(const QString& name, const AccessibleRef& root, int depth = 14) {
        for (const AccessibleRef& child : m_access.children(root)) {
            if (m_access.role(child) == u"page tab list") {
                QStringList names;
                for (const AccessibleRef& tab : m_access.children(child))
                    if (m_access.role(tab) == u"page tab") names << m_access.name(tab);
                if (names.contains(name)) return names;
            } else if (depth > 0) {
                if (QStringList found = tabsBeside(name, child, depth - 1); !found.isEmpty()) return found;
            }
        }
        return {};
    }
    // The item templates kept anywhere below the run's home.
    QStringList kits() const {
        QStringList found;
        for (QDirIterator it(m_root.path(), {QStringLiteral("*.kit")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            found << it.next();
        found.sort();
        return found;
    }
    // The box of the pixels that differ between two screenshots inside an area.
    static QRect changedIn(const QImage& a, const QImage& b, const QRect& area) {
        QRect box;
        if (a.size() != b.size()) return box;
        const QRect r = area & a.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (changed(a, b, QRect(x, y, 1, 1)) > 0) box |= QRect(x, y, 1, 1);
        return box;
    }
};

} // namespace

TEST_F(EveryItemSubjectPane, ThreeTabsTheMathsToolsAndAKeptStrokeDraggedBackOntoThePage) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage started = grab(QStringLiteral("sp-01-started"));
    const QRect page = pageIn(started, slideArea());
    ASSERT_GT(page.width(), 400) << "no page on the screen";

    // The subject pane brought forward by its tab: its pages are the tools,
    // the material and the templates.
    ASSERT_TRUE(clickTab(QStringLiteral("Switch Subject")));
    const AccessibleRef subject = shown(QStringLiteral("frame"), QStringLiteral("Switch Subject"));
    ASSERT_FALSE(subject.service.isEmpty());
    EXPECT_EQ(tabsBeside(QStringLiteral("Subject tools"), subject),
              (QStringList{QStringLiteral("Subject tools"), QStringLiteral("Material"), QStringLiteral("Subject templates")}));

    // The maths plug-in's category in the tool tree, clicked: its tools are listed.
    ASSERT_TRUE(clickTab(QStringLiteral("Subject tools")));
    const AccessibleRef category = shown(QStringLiteral("tree item"), QString(), &subject);
    ASSERT_FALSE(category.service.isEmpty()) << "the maths plug-in put no category into the tool tree";
    const QRect categoryBox = m_access.extents(category);
    const QImage beforeTools = grab(QStringLiteral("sp-02-tool-tree"));
    click(categoryBox.center());
    const QRect paneBox = m_access.extents(subject);
    const QRect below(paneBox.left(), categoryBox.bottom() + 40, paneBox.width(), paneBox.bottom() - categoryBox.bottom() - 40);
    QRect tools;
    ASSERT_TRUE(waitFor([&] { return (tools = changedIn(beforeTools, grab(QStringLiteral("sp-03-tools")), below)).height() > 30; }, 8000))
        << "the category listed no tools";

    // The circle (the eighth tool, in cells of 36 by 36 pixels row by row:
    // the cells of the first row are counted by their drawings, once two
    // looks agree, as the pictures come one after the other) dragged onto
    // the page makes a circle there.
    QImage empty;
    const auto drawn = [&](int column) {
        for (int y = tools.top() + 6; y < tools.top() + 30; ++y)
            for (int x = tools.left() + column * 36 + 6; x < tools.left() + column * 36 + 30; ++x)
                if (qRed(empty.pixel(x, y)) + qGreen(empty.pixel(x, y)) + qBlue(empty.pixel(x, y)) < 450) return true;
        return false;
    };
    int columns = 0;
    ASSERT_TRUE(waitFor([&] {
        const int before = columns;
        empty = grab(QStringLiteral("sp-04-before-tool"));
        columns = 0;
        while (columns < 12 && drawn(columns)) ++columns;
        return columns >= 2 && columns == before;
    }, 5000)) << "no row of tools";
    const QPoint circle(tools.left() + (7 % columns) * 36 + 18, tools.top() + (7 / columns) * 36 + 18);
    drag(circle, QPoint(page.left() + page.width() / 4, page.top() + page.height() / 4), 30);
    QRect figure;
    EXPECT_TRUE(waitFor([&] { return !(figure = changedIn(empty, grab(QStringLiteral("sp-05-tool-dropped")), page)).isEmpty(); }, 8000))
        << "the dropped tool put nothing on the page";

    // A stroke kept as a template from the selection's menu while the
    // template tab shows the teacher's own folder.
    ASSERT_TRUE(clickTab(QStringLiteral("Subject templates")));
    const AccessibleRef own = shown(QStringLiteral("tree item"), QStringLiteral("User defined templates"));
    ASSERT_FALSE(own.service.isEmpty());
    click(m_access.extents(own).center());
    const QStringList keptBefore = kits();
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    const QPoint from(page.left() + page.width() / 2, page.top() + page.height() / 5);
    const QPoint to(page.right() - page.width() / 6, page.top() + page.height() / 5 + 30);
    drag(from, to);
    ASSERT_TRUE(press(QStringLiteral("Select")));
    click((from + to) / 2);
    m_input->click((from + to) / 2, 3);
    atRest();
    grab(QStringLiteral("sp-06-item-menu"));
    // The menu is a popup, which the accessibility bus does not list: its
    // last entry but one ("Add to Templates") is chosen from the keyboard.
    key(XK_Up);
    key(XK_Up);
    key(XK_Return);
    QStringList added;
    ASSERT_TRUE(waitFor([&] {
        added = kits();
        for (const QString& k : keptBefore) added.removeAll(k);
        return added.size() == 1;
    }, 8000)) << "no kit was kept";
    EXPECT_TRUE(added.front().contains(QStringLiteral("/Users/"))) << "kept outside the teacher's folder: " << added.front().toStdString();

    // The template tab lists it; its thumbnail dragged to the page's lower half.
    QRect listed;
    ASSERT_TRUE(waitFor([&] {
        const QRect pane = m_access.extents(subject);
        const QRect lower = QRect(pane.left(), pane.center().y() - pane.height() / 4, pane.width(), pane.height() * 3 / 4) &
                            QRect(QPoint(0, 0), empty.size());
        const QImage shot = grab(QStringLiteral("sp-08-template-listed"));
        listed = QRect();
        for (int y = lower.top(); y <= lower.bottom(); ++y)
            for (int x = lower.left(); x <= lower.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                if (qRed(p) - std::max(qGreen(p), qBlue(p)) > 50) listed |= QRect(x, y, 1, 1);
            }
        return listed.width() > 20;
    }, 8000)) << "the kept stroke is not among the teacher's templates";
    const QImage beforeDrop = grab(QStringLiteral("sp-09-before-drop"));
    const QRect lowerPage(page.left(), page.center().y(), page.width(), page.height() / 2);
    // The stroke runs along the foot of its square picture: the cell's middle is half a width above.
    drag(QPoint(listed.center().x(), listed.bottom() - listed.width() / 2), QPoint(page.left() + page.width() / 3, page.bottom() - page.height() / 4), 30);
    QRect dropped;
    EXPECT_TRUE(waitFor([&] { return (dropped = changedIn(beforeDrop, grab(QStringLiteral("sp-10-template-dropped")), lowerPage)).width() > 40; }, 8000))
        << "the dropped template put no stroke on the page";

    const QString lesson = m_root.file(QStringLiteral("lessons/subject-pane.tev"));
    ASSERT_TRUE(saveAs(lesson)) << "the lesson was not saved";
    ASSERT_TRUE(exitProgram()) << "File > Exit did not end the program";
    const std::vector<QStringList> types = itemTypes(lesson);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].count(QStringLiteral("KpSmoothStroke")), 2) << "the stroke and its template's copy: " << types[0].join(u',').toStdString();
    EXPECT_EQ(types[0].count(QStringLiteral("KpMath2DCircle")), 1)
        << "and the figure of the tool: " << types[0].join(u',').toStdString();
}
