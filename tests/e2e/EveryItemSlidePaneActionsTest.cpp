// The slide pane's template library and the action panel, driven through the
// standard frame's own menus, panes and keyboard (Marmalo --mode 0 on an X
// server of the test's own, the board service with a simulated EM board): a
// blue page kept as a slide template and applied to all pages from the
// "Slide template" tab; a hyperlink added to a stroke through the action
// panel's Add, taken back with one Ctrl+Z, given back with Ctrl+Y and found
// in the saved lesson.
#include "e2e/EveryItemLessonKit.h"
#include "canvas/storage/KpStorageSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>

namespace {

using namespace e2e;

class EveryItemSlidePaneActions : public LessonRun {
protected:
    void rightClick(QPoint at) {
        m_input->moveTo(at);
        taken();
        XTestFakeButtonEvent(m_input->display(), 3, True, 0);
        XTestFakeButtonEvent(m_input->display(), 3, False, 0);
        XFlush(m_input->display());
        atRest();
    }
    static bool blueish(QRgb p) { return qBlue(p) > 180 && qRed(p) < 80 && qGreen(p) < 80; }
    // The blue runs at least `least` pixels tall down the area's middle column.
    static int blueRuns(const QImage& shot, const QRect& area, int least) {
        const QRect r = area & shot.rect();
        int runs = 0, length = 0;
        const int x = r.center().x();
        for (int y = r.top(); y <= r.bottom() + 1; ++y) {
            if (y <= r.bottom() && blueish(shot.pixel(x, y))) {
                ++length;
                continue;
            }
            runs += length >= least;
            length = 0;
        }
        return runs;
    }
    // The bounding box of the blue pixels inside the area.
    static QRect blueIn(const QImage& shot, const QRect& area) {
        QRect box;
        const QRect r = area & shot.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (blueish(shot.pixel(x, y))) box |= QRect(x, y, 1, 1);
        return box;
    }
};

} // namespace

TEST_F(EveryItemSlidePaneActions, ASlideTemplateAppliedToAllPagesFromTheSlidePane) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QRect page = pageIn(grab(QStringLiteral("slides-1-started")), slideArea());
    ASSERT_GT(page.width(), 300) << "no page on the screen";

    // A blue page kept as a slide template, then two white pages after it.
    ASSERT_TRUE(choose(QStringLiteral("Page"), QStringLiteral("New blue slide")));
    atRest();
    ASSERT_TRUE(choose(QStringLiteral("Page"), QStringLiteral("Add to slide templates")));
    atRest();
    ASSERT_TRUE(press(QStringLiteral("New white slide")));
    atRest();
    ASSERT_TRUE(press(QStringLiteral("New white slide")));
    atRest();

    // The library: the user's root clicked, "Apply to all pages" from the range popup.
    ASSERT_TRUE(openTab(QStringLiteral("Slide template")));
    const AccessibleRef userRoot = shown(QStringLiteral("tree item"), QStringLiteral("User slide template"));
    ASSERT_FALSE(userRoot.service.isEmpty());
    click(m_access.extents(userRoot).center());
    const AccessibleRef library = shown(QStringLiteral("frame"), QStringLiteral("Thumbnail"));
    ASSERT_FALSE(library.service.isEmpty());
    const QRect libraryArea = m_access.extents(library);
    const AccessibleRef range = shown(QStringLiteral("push button"), QStringLiteral("Apply template range"));
    ASSERT_FALSE(range.service.isEmpty());
    click(m_access.extents(range).center());
    atRest();
    // Its pop-up: "Apply to the current page", "Apply to all pages".
    key(XK_Down);
    key(XK_Down);
    grab(QStringLiteral("slides-2-range-popup"));
    key(XK_Return);
    atRest();

    // The blue template dragged onto the (white) last page.
    QRect kept;
    ASSERT_TRUE(waitFor([&] { return (kept = blueIn(grab(QStringLiteral("slides-3-library")), libraryArea)).width() > 20; }, 8000))
        << "the kept blue page is not among the slide templates";
    drag(kept.center(), page.center(), 30);
    ASSERT_TRUE(waitFor([&] { return blueIn(m_input->screen(), page).width() > page.width() * 9 / 10; }, 8000))
        << "the page did not take the template's background";
    grab(QStringLiteral("slides-4-applied"));

    // Every page of the page list is blue now: four blue thumbnails.
    ASSERT_TRUE(openTab(QStringLiteral("Thumbnail")));
    const AccessibleRef pages = shown(QStringLiteral("frame"), QStringLiteral("Thumbnail"));
    ASSERT_FALSE(pages.service.isEmpty());
    const QRect pageList = m_access.extents(pages);
    int runs = 0;
    EXPECT_TRUE(waitFor([&] { return (runs = blueRuns(grab(QStringLiteral("slides-5-page-list")), pageList, 40)) >= 4; }, 8000))
        << "blue thumbnails in the page list: " << runs << " of 4";
}

TEST_F(EveryItemSlidePaneActions, AnActionAddedToAStrokeFromTheActionPanelIsOneUndoStep) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("actions-1-started"));
    const QRect page = pageIn(empty, slideArea());
    ASSERT_GT(page.width(), 300) << "no page on the screen";

    // A pen stroke across the page, selected with the Select tool.
    const QPoint from(page.left() + page.width() / 4, page.center().y());
    const QPoint to(page.right() - page.width() / 4, page.center().y() + 20);
    drag(from, to);
    ASSERT_TRUE(press(QStringLiteral("Select")));
    const QPoint onStroke = (from + to) / 2;
    click(onStroke);

    // Its right-click menu: "Actions and effects" > "Action panel".
    rightClick(onStroke);
    key(XK_Up);    // the last entry: "Actions and effects"
    key(XK_Right); // its first: "Action panel"
    grab(QStringLiteral("actions-2-menu"));
    key(XK_Return);
    const AccessibleRef panel = shown(QStringLiteral("frame"), QStringLiteral("Action panel"));
    ASSERT_FALSE(panel.service.isEmpty());
    const auto row = [&](const QString& name) { return m_access.find(panel, QStringLiteral("tree item"), name).has_value(); };
    EXPECT_FALSE(row(QStringLiteral("1."))) << "a new stroke has no actions";

    // Add > "Hyper link ..." and its dialog answered with an address.
    const AccessibleRef add = shown(QStringLiteral("push button"), QStringLiteral("Add"), &panel);
    ASSERT_FALSE(add.service.isEmpty());
    const auto addHyperlink = [&](const QString& label) {
        if (!m_access.has(add, AccessibleState::Enabled)) {
            ADD_FAILURE() << "Add is greyed for one selected stroke";
            return false;
        }
        click(m_access.extents(add).center());
        atRest();
        // The pool's actions without the effect action: "Open file ...", "Turn
        // to Slide", "Hyper link ..." (a pop-up is no child of the program's
        // windows on the accessibility bus: chosen with the keyboard, as a teacher may).
        grab(label + QStringLiteral("-add-menu"));
        for (int i = 0; i < 3; ++i) key(XK_Down);
        key(XK_Return);
        const AccessibleRef dialog = shown(QStringLiteral("dialog"), QStringLiteral("Set action"));
        if (dialog.service.isEmpty() || !keysTaken(QString(), &dialog)) return false;
        type(QStringLiteral("http"));
        key(XK_semicolon, XK_Shift_L);
        type(QStringLiteral("//example.org/actions"));
        std::optional<AccessibleRef> ok = m_access.find(dialog, QStringLiteral("push button"), QStringLiteral("OK"));
        if (!ok) ok = m_access.find(dialog, QStringLiteral("push button"), QStringLiteral("Ok"));
        if (!ok) {
            ADD_FAILURE() << m_access.dump(dialog).toStdString();
            return false;
        }
        click(m_access.extents(*ok).center());
        return waitFor([&] { return !m_access.find(*m_program, QStringLiteral("dialog"), QStringLiteral("Set action"), 2); }, 5000);
    };
    ASSERT_TRUE(addHyperlink(QStringLiteral("actions-3")));
    ASSERT_TRUE(waitFor([&] { return row(QStringLiteral("1.")) && row(QStringLiteral("Hyper link ...")); }, 5000))
        << m_access.dump(panel).toStdString();
    grab(QStringLiteral("actions-4-added"));

    // One Ctrl+Z takes the action back (the stroke is chosen again: the undo ends the selection).
    key(XK_z, XK_Control_L);
    atRest();
    click(onStroke);
    EXPECT_TRUE(waitFor([&] { return m_access.has(add, AccessibleState::Enabled); }, 5000));
    EXPECT_FALSE(row(QStringLiteral("1."))) << "one undo did not take the added action back";
    grab(QStringLiteral("actions-5-undone"));

    // Ctrl+Y gives it back (a pen-drawn stroke reads its redone actions too).
    key(XK_y, XK_Control_L);
    atRest();
    pastDoubleClickTime(); // the click on the stroke is no second click
    click(onStroke);
    EXPECT_TRUE(waitFor([&] { return row(QStringLiteral("1.")); }, 5000)) << "redo did not give the action back";
    EXPECT_FALSE(row(QStringLiteral("2.")));
    grab(QStringLiteral("actions-6-redone"));

    // Saved: the stroke carries the hyperlink.
    const QString lesson = m_root.file(QStringLiteral("lessons/actions.tev"));
    ASSERT_TRUE(saveAs(lesson));
    const QString xml = savedXml(lesson);
    EXPECT_EQ(xml.count(QStringLiteral("example.org/actions")), 1)
        << "the saved lesson does not hold the stroke's hyperlink once:\n" << xml.left(6000).toStdString();
}
