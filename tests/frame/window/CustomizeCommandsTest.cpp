// The command chooser of the function-key editor: categories from the
// frame's toolbars, hidden controls left out, and only a clicked command
// kept by OK.
#include "frame/window/CustomizeCommandsDlg.h"
#include "tests/frame/window/FrameTestFixture.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kp::frame;

namespace {

// The helpers drive the dialog through real pointer and timer events, since the tests must tell a
// command the user clicked from a row that merely became current. Categories and controls are
// filled in first, then the steps run while the dialog is modal, and the choice is read after it
// has closed.
class CustomizeCommands : public kptest::FrameFixture {
protected:
    // Clicks the row of the commands list as the pointer does.
    static void clickRow(CCustomizeCommandsDlg& dlg, int row) {
        QListWidget* list = dlg.commandsList();
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself. The row must exist: rowOf gives -1 for a caption that is not listed,
        // and no item belongs to that.
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    static int rowOf(CCustomizeCommandsDlg& dlg, const QString& caption) {
        for (int i = 0; i < dlg.commandsList()->count(); ++i)
            if (dlg.commandsList()->item(i)->text() == caption) return i;
        return -1;
    }
    // Runs the dialog, with the steps done while it is shown.
    static int run(CCustomizeCommandsDlg& dlg, const std::function<void()>& steps) {
        // exec blocks, so the steps are queued first and run once its event loop turns. If they
        // leave the dialog open it is rejected here, otherwise exec would never return; a case
        // without OK ends this way as Cancel.
        QTimer::singleShot(0, &dlg, [&] {
            steps();
            if (dlg.isVisible()) dlg.reject();
        });
        return dlg.exec();
    }
};

TEST_F(CustomizeCommands, CategoriesFromToolbarsAndTheirNames) {
    CCustomizeCommandsDlg dlg;
    CustomizeControls* side = dlg.AddToolbarCategory(u"Writing mode toolbar"_qs, 13047);
    ASSERT_TRUE(side);
    const int commands = side->size();
    EXPECT_GT(commands, 5);
    EXPECT_EQ(dlg.AddCategory(u"Writing mode toolbar"_qs, 0), side) << "the same name is the same category";
    // The count was copied into commands earlier because side is the live category: this call
    // appends the same toolbar's controls to it again.
    EXPECT_EQ(dlg.AddToolbarCategory(u"Writing mode toolbar"_qs, 13047)->size(), 2 * commands) << "added twice, listed twice";
    EXPECT_EQ(dlg.AddToolbarCategory(u"Missing"_qs, 13999), nullptr);
    ASSERT_TRUE(dlg.GetControls(u"Missing"_qs));
    EXPECT_TRUE(dlg.GetControls(u"Missing"_qs)->isEmpty()) << "the category stays, empty";
    EXPECT_EQ(dlg.GetControls(u"writing mode toolbar"_qs), nullptr) << "names compare with case";
    dlg.AddCategory(u"First"_qs, 0);
    dlg.initialise();
    // The three rows are the toolbar's category, the empty "Missing" one and "First", which was
    // added last with 0 and still comes out in row 0.
    ASSERT_EQ(dlg.categoriesList()->count(), 3);
    EXPECT_EQ(dlg.categoriesList()->item(0)->text(), u"First");
    EXPECT_FALSE(dlg.categoriesList()->isVisibleTo(&dlg));
}

TEST_F(CustomizeCommands, OnlyAClickedVisibleCommandIsChosen) {
    const struct {
        const char* name;
        bool click, keys, changeCategory, ok;
        bool chosen;
    } cases[] = {
        {"click and OK", true, false, false, true, true},
        {"click and Cancel", true, false, false, false, false},
        {"keys only and OK", false, true, false, true, false},
        {"click, then another category, OK", true, false, true, true, false},
    };
    for (const auto& c : cases) {
        CCustomizeCommandsDlg dlg;
        CustomizeControls* controls = dlg.AddCategory(u"Pens"_qs);
        controls->append({37028, u"Smooth pen"_qs, {}, true});
        controls->append({12014, u"Recording"_qs, {}, false}); // hidden by the caller
        controls->append({37048, u"Laser pen"_qs, {}, true});
        dlg.AddCategory(u"Other"_qs)->append({35353, u"New"_qs, {}, true});
        const int result = run(dlg, [&] {
            EXPECT_EQ(dlg.commandsList()->count(), 2) << c.name << ": the hidden control is not listed";
            EXPECT_EQ(rowOf(dlg, u"Recording"_qs), -1) << c.name;
            // Rows and controls are numbered differently here: with the hidden control skipped,
            // "Laser pen" is row 1 but control 2. Looking up the row number in the unfiltered
            // controls would give 12014, which the id check at the end would catch.
            if (c.click) clickRow(dlg, rowOf(dlg, u"Laser pen"_qs));
            if (c.keys) {
                dlg.commandsList()->setFocus();
                // The arrow keys move the current row without a click, so OK must still find no
                // chosen control.
                QTest::keyClick(dlg.commandsList(), Qt::Key_Down);
                QTest::keyClick(dlg.commandsList(), Qt::Key_Down);
            }
            // Row 1 is "Other". Moving there must drop the click made under "Pens", even though OK
            // follows.
            if (c.changeCategory) dlg.categoriesList()->setCurrentRow(1);
            if (c.ok) dlg.accept();
        });
        EXPECT_EQ(result, c.ok ? QDialog::Accepted : QDialog::Rejected) << c.name;
        ASSERT_EQ(dlg.chosenControl() != nullptr, c.chosen) << c.name;
        if (c.chosen) EXPECT_EQ(dlg.chosenControl()->id, 37048) << c.name;
    }
}

TEST_F(CustomizeCommands, RightToLeftFrameGivesARightToLeftList) {
    QWidget parent;
    parent.setLayoutDirection(Qt::RightToLeft);
    CCustomizeCommandsDlg dlg(&parent);
    dlg.AddCategory(u"Pens"_qs)->append({37028, u"Smooth pen"_qs, {}, true});
    dlg.initialise();
    EXPECT_EQ(dlg.commandsList()->layoutDirection(), Qt::RightToLeft);
}

} // namespace
