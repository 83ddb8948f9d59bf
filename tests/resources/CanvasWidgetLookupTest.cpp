// A text box finds the canvas widget of its canvas window handle: the
// widget is found while it has the handle and not after, and the editor
// becomes a child of it.
#include "canvas/items/ATLCanvasWindow.h"
#include "canvas/window/KpCanvasWidget.h"
#include "resources/text/KpCanvasWidgetLookup.h"
#include "resources/text/KpTextCtrl.h"
#include "tests/support/KpTestApp.h"

#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

TEST(CanvasWidgetLookup, FilledWithTheHandleAndEmptiedWhenItGoes) {
    kptest::ensureWidgetApp();
    EXPECT_EQ(kp::stowery::FindCanvasWidget(0), nullptr);
    kp::ComPtr<CATLCanvasWindow> control = CATLCanvasWindow::create();
    ASSERT_EQ(control->put_CanvasWnd(0x5A71), S_OK); // before the widget exists
    CKpCanvasWidget* canvas = control->canvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->canvasHandle(), 0x5A71);
    EXPECT_EQ(kp::stowery::FindCanvasWidget(0x5A71), canvas);
    EXPECT_EQ(CKpCanvasWidget::FromHandle(0x5A71), canvas);

    control->put_CanvasWnd(0x5A72); // the host made another window
    EXPECT_EQ(kp::stowery::FindCanvasWidget(0x5A71), nullptr);
    EXPECT_EQ(kp::stowery::FindCanvasWidget(0x5A72), canvas);

    // The text box's editor lives on the canvas widget it found.
    kp::stowery::CTextCtrl text;
    ASSERT_TRUE(text.Create(kp::stowery::FindCanvasWidget(0x5A72), QRect(10, 10, 80, 30)));
    EXPECT_EQ(text.editWidget()->parentWidget(), canvas);

    control->put_CanvasWnd(0);
    EXPECT_EQ(kp::stowery::FindCanvasWidget(0x5A72), nullptr);
    control->put_CanvasWnd(0x5A73);
    control.reset(); // the control goes: its widget with it
    EXPECT_EQ(kp::stowery::FindCanvasWidget(0x5A73), nullptr);
    EXPECT_EQ(CKpCanvasWidget::FromHandle(0x5A73), nullptr);
}

} // namespace
