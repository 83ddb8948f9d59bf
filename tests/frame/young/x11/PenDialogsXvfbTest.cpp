// The pen dialogs on a real X display, as a teacher uses them: the pen list
// settings dialog in pen-tube mode with the pointer moved and pressed
// through XTest (a pen picked in the list, Up, Down, Add, Delete, a tab,
// Thick, OK), and each pen page alone. Screenshots of the tube and of every
// page are left in the build's screenshot folder.
#include "frame/young/StyleButton.h"
#include "frame/young/dialogs/PenPropertySetting.h"
#include "platform/flash/panels/KpPenListPanel.h"
#include "support/XvfbWidgetApp.h"
#include "tests/frame/young/PenDialogsFixture.h"
#include "support/TestOutput.h"
#include "tests/support/Waits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

using namespace kp::young;

namespace {

// XTest takes screen coordinates, so the widget's local point is mapped first, and the pointer is
// moved there before the press. The events travel through the X server and reach the dialog only
// once Qt's event loop runs. That is why the tests follow a click with qWaitFor rather than
// checking its effect at once.
void clickAt(kptest::XTestPointer& pointer, QWidget* widget, QPoint local) {
    const QPoint at = widget->mapToGlobal(local);
    pointer.moveTo(at.x(), at.y());
    pointer.press();
    pointer.release();
}

// Suits a widget that is one target, such as a button. Rows of the list and tabs of the bar share
// one widget, so they go through clickAt with their own rectangle.
void click(kptest::XTestPointer& pointer, QWidget* widget) {
    clickAt(pointer, widget, widget->rect().center());
}

// Window 0 makes grabWindow copy from the screen itself, so the picture holds whatever the display
// shows inside the frame rectangle.
void screenshot(QWidget* window, const QString& name) {
    kptest::screenAtRest();
    const QRect r = window->frameGeometry();
    window->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .save(kptest::testOutputFile(name));
}

class PenDialogsXvfb : public ::testing::Test {
protected:
    // A skip or a failed ASSERT in here keeps the test body from running, so the bodies use env
    // without testing it for null.
    void SetUp() override {
        if (!kptest::xvfbWidgetApp(QSize(1280, 800))) GTEST_SKIP() << "no Xvfb";
        env = std::make_unique<kptest::PenDialogEnvironment>();
        CPenPropertySetting::ForgetLayout();
        // The order matters to the tube test: smooth is pen 0, laser 1, texture 2 and fluorescent
        // 3. It clicks row 2 expecting the texture page, and counts on four pens at the start.
        auto& tube = env->anna->penTube;
        tube.AddPen(kptest::makePen(u"ID_ITEM_STROKE_SMOOTH"_qs, 6, 0xFFE02020, 2, 20, 0));
        tube.AddPen(kptest::makePen(u"ID_ITEM_STROKE_LASER"_qs, 9, 0xFF20A020));
        tube.AddPen(kptest::makePen(u"ID_ITEM_STROKE_TEXTURE"_qs, 14, 0xFF2020E0, 18, 18, 0));
        tube.AddPen(kptest::makePen(u"ID_ITEM_STROKE_FLUORESCENT"_qs, 20, 0xFFFFE000, 0, 0, 1));
        ASSERT_NE(tube.GetPen(0)->renderProperty(), nullptr);
    }
    // gtest builds a new fixture for each test, so pens edited in one test don't show up in the
    // next. Dialogs are locals of the test bodies and are gone before this is released.
    std::unique_ptr<kptest::PenDialogEnvironment> env;
};

TEST_F(PenDialogsXvfb, ATeacherEditsThePenTube) {
    kptest::XTestPointer pointer;
    if (!pointer.ok()) GTEST_SKIP() << "no XTest on the display";
    auto& tube = env->anna->penTube;
    // Declared before the dialog because the callback below holds it by reference; locals are
    // destroyed in reverse order, so the dialog goes first.
    auto current = kptest::makePen(u"x"_qs, 11, 0xFF8000FF);
    CPenPropertySetting dialog;
    dialog.currentPenSource = [&](kp::ComPtr<IKpRenderProperty>* property, uint32_t* module) {
        *property = kp::ComPtr<IKpRenderProperty>(current->renderProperty());
        *module = 2;
        return true;
    };
    dialog.move(100, 60);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    auto* list = qobject_cast<kp::flash::CKpPenListPanel*>(dialog.penList());
    ASSERT_NE(list, nullptr);
    // Row rectangles are only worth clicking once the list has its laid-out size; more than four
    // row heights leaves room for all four pens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->height() > 4 * list->rowHeight(); }, 5000));
    screenshot(&dialog, QStringLiteral("pen-tube-start.png"));

    clickAt(pointer, list, list->rowRect(2).center());
    // Each wait is both the check and the synchronisation for the next click. It is an ASSERT
    // because the later steps build on this selection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.selected() == 2; }, 5000)) << "a pen picked in the list";
    EXPECT_EQ(dialog.currentPage(), dialog.page(16));
    // The selection follows the moved pen: the texture pen goes from row 2 to row 1, changing
    // places with the laser pen.
    click(pointer, dialog.button(14758)); // Up
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.selected() == 1; }, 5000));
    EXPECT_EQ(tube.GetPen(1)->GetType(), u"ID_ITEM_STROKE_TEXTURE"_qs);
    // Puts the texture pen back in row 2, where the Thick and tab steps below expect it.
    click(pointer, dialog.button(14759)); // Down
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.selected() == 2; }, 5000));
    click(pointer, dialog.button(14756)); // Add
    ASSERT_TRUE(QTest::qWaitFor([&] { return tube.count() == 5; }, 5000));
    // Add appends at the end, index 4, and leaves row 2 as the pen being edited; the width check
    // on row 2 below depends on that.
    EXPECT_EQ(tube.GetPen(4)->GetType(), u"ID_ITEM_STROKE_BRUSH"_qs);
    EXPECT_EQ(list->pens().size(), 5);

    // The Thick button of the texture page, then the Brush tab.
    click(pointer, dialog.page(16)->thickButton());
    // The texture pen started at width 14. The list is then checked without a further wait, so it
    // must already be updated when the page reports 25.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.page(16)->width() == 25; }, 5000));
    EXPECT_EQ(list->pens().at(2).width, 25.0) << "the list shows the change";
    QTabBar* bar = dialog.tabStrip()->tabBar();
    // Choosing a tab changes the type of the selected pen in place: pen 2 turns from texture into
    // brush.
    clickAt(pointer, bar, bar->tabRect(1).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tube.GetPen(2)->GetType() == u"ID_ITEM_STROKE_BRUSH"_qs; }, 5000));
    screenshot(&dialog, QStringLiteral("pen-tube-brush-tab.png"));

    click(pointer, dialog.button(14757)); // Delete
    ASSERT_TRUE(QTest::qWaitFor([&] { return tube.count() == 4; }, 5000));
    // After a delete the selection returns to the first pen, not to a neighbour of row 2.
    EXPECT_EQ(dialog.selected(), 0);
    click(pointer, dialog.button(1)); // OK
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(tube.count(), 4);
}

// The kinds are single bits from 1 to 16, the same numbers that page() takes. A dialog built on
// one pen must show just that pen's page, with one tab and the list group hidden.
TEST_F(PenDialogsXvfb, EachPageAlone) {
    const struct {
        const char16_t* type;
        const char* shot;
        uint32_t kind;
    } pages[] = {{u"ID_ITEM_STROKE_SMOOTH", "pen-page-smooth.png", 1},
                 {u"ID_ITEM_STROKE_BRUSH", "pen-page-brush.png", 2},
                 {u"ID_ITEM_STROKE_FLUORESCENT", "pen-page-highlighter.png", 4},
                 {u"ID_ITEM_STROKE_LASER", "pen-page-laser.png", 8},
                 {u"ID_ITEM_STROKE_TEXTURE", "pen-page-texture.png", 16}};
    for (const auto& p : pages) {
        // The dialog gets a raw pointer, so the pen is declared first and outlives it in each
        // pass.
        auto pen = kptest::makePen(QString::fromUtf16(p.type), 7, 0xFF3070D0, 20, 18, 1);
        CPenPropertySetting dialog(pen.get());
        dialog.move(120, 80);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
        ASSERT_EQ(dialog.tabStrip()->count(), 1);
        EXPECT_EQ(dialog.currentPage(), dialog.page(p.kind));
        EXPECT_FALSE(dialog.listGroup()->isVisible());
        screenshot(&dialog, QString::fromLatin1(p.shot));
        dialog.OnCancel();
    }
}

} // namespace
