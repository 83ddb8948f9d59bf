// Tools the standard frame advertises can be reached from its menus: shape
// recognition (the pen that turns drawn shapes into neat ones) stands on the
// Insert menu, enabled, and its entry gives every pen that tool.
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "tests/frame/window/FrameTestFixture.h"

#include <QAction>
#include <QMenu>

using namespace kp::frame;

namespace {
class ReachableTools : public kptest::FrameFixture {};
} // namespace

TEST_F(ReachableTools, ShapeRecognitionIsOnTheInsertMenuAndGivesThePensItsTool) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    frame->idleUpdate();
    auto* insert = frame->window()->findChild<QMenu*>(QStringLiteral("Menu12253"));
    ASSERT_TRUE(insert);
    QAction* shapes = nullptr;
    for (QAction* a : insert->actions())
        if (a->data().toInt() == 37109) shapes = a;
    ASSERT_TRUE(shapes) << "shape recognition is on no menu";
    EXPECT_TRUE(shapes->isEnabled());
    EXPECT_EQ(shapes->text(), QStringLiteral("Shape Recognition"));
    shapes->trigger();
    kp::ComPtr<IKpModules> modules;
    ASSERT_EQ(frame->currentPresentation()->get_Modules(modules.put()), S_OK);
    ULONG module = 0, branch = 0;
    modules->GetPenModuleID(-1, &module, &branch);
    EXPECT_EQ(module, 15u) << "the pens did not take the shape-recognition tool";
}
