// Insert > Action button in the running program (Marmalo --mode 0 under
// openbox on an X server of the test's own, its menu found on the
// accessibility bus and clicked through XTest): a button in the middle of the
// page, taken back with one Ctrl+Z, given back with Ctrl+Y and found in the
// saved lesson.
#include "e2e/EveryItemLessonKit.h"

namespace {

using namespace e2e;

class EveryItemActionButton : public LessonRun {};

} // namespace

TEST_F(EveryItemActionButton, InsertActionButtonPutsOneOnThePageAsOneUndoStep) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("button-1-started"));
    const QRect area = slideArea();
    ASSERT_GT(pageIn(empty, area).width(), 300) << "no page on the screen";
    // The button stands in the middle of the document area.
    const QRect middle(area.center() - QPoint(40, 40), QSize(80, 80));

    ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Action button")));
    ASSERT_TRUE(waitFor([&] { return changed(empty, m_input->screen(), middle) > 150; }, 8000))
        << "no button in the middle of the page";
    grab(QStringLiteral("button-2-placed"));

    key(XK_z, XK_Control_L);
    EXPECT_TRUE(waitFor([&] { return changed(empty, m_input->screen(), middle) < 20; }, 5000))
        << "one undo did not take the button back";
    grab(QStringLiteral("button-3-undone"));
    key(XK_y, XK_Control_L);
    EXPECT_TRUE(waitFor([&] { return changed(empty, m_input->screen(), middle) > 150; }, 5000))
        << "redo did not give the button back";

    const QString lesson = m_root.file(QStringLiteral("lessons/button.tev"));
    ASSERT_TRUE(saveAs(lesson));
    const std::vector<QStringList> types = itemTypes(lesson);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types[0], QStringList{QStringLiteral("KpActionButton")});
}
