// A background animation chosen in the page property dialog reaches the
// pre-school manager of the effects plug-in as the plug-ins' notification
// 103 (the effects manager hands PluginNotify on as "OnInteractiveControl"
// with its code): the manager takes the animation for the workspace, sends
// it the background message, and an empty text takes it away.
#include "frame/young/dialogs/PagePropertyDlgNew.h"
#include "platform/flash/panels/KpPlaceholderPanel.h"
#include "plugins/effects/education/KpPreschoolManager.h"
#include "plugins/effects/education/KpWorkspaceMessages.h"
#include "plugins/effects/education/KpEduEventRouter.h"
#include "plugins/effects/shell/KpEffectManager.h"
#include "tests/support/KpMainFrameStub.h"
#include "tests/frame/young/dialogs/PageBackgroundKit.h"
#include "tests/plugins/effects/FolderFrame.h"
#include "tests/plugins/effects/LessonKit.h"
#include "tests/support/KpFakeModules.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace kp::young;

// The manager is called directly here: a click in the dialog runs the pluginNotify function below,
// which passes the text on to HandleEvent. The results are read from m_bgFlash and from the calls
// the host recorded.
TEST(PageBackgroundPreschool, AChosenAnimationBecomesTheWorkspacesBackground) {
    PageBgKit kit;
    kptest::TempRoot root;
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    kp::ComPtr<kptest::FolderFrame> frame = kptest::FolderFrame::create();
    RecordingRuntime host;
    kit.doc.presentation->SetModules(static_cast<IKpModules*>(modules.get()));
    frame->temp = root.path() + QStringLiteral("\\\\Temp\\\\");
    app->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
    app->keepsPresentation = true;
    app->current = kit.doc.ip();
    // Made once the application has its main frame and presentation. It is given the address of
    // host, so host has to outlive it.
    auto manager = std::make_unique<CKpPreSchoolEduManager>(static_cast<IKpApplication*>(app.get()), &host);
    // Captures by reference, so kit and manager must live as long as the dialog can announce. The
    // dialog sits in an inner block that ends before manager is reset.
    kit.env.pluginNotify = [&](int32_t code, const QString& text) {
        kit.notes.append({code, text});
        manager->HandleEvent(QStringLiteral("OnInteractiveControl"), text, code);
    };
    const QString folder = kit.env.backgroundFlashFolder + u"Animals/"_qs;
    // The only movie in the only folder, so it lands on page 0 in cell 1.
    ASSERT_TRUE(PageBgKit::write(folder + u"sun.swf"_qs, QByteArray::fromHex("4657530a1a0000002800c800c80000000c0100")));
    {
        CPagePropertyDlgNew dlg(kit.env);
        dlg.show();
        CPageBGFlashDlg* page = dlg.flashTab()->page(0);
        // The click below goes to the player, which does not exist until the worker has described
        // the movie.
        ASSERT_TRUE(waitUntil([&] { return page->playersOpen(); })) << "the movies are described on a worker";
    ASSERT_NE(page->cell(1)->player(), nullptr);
        QTest::mouseClick(page->cell(1)->player(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_EQ(kit.notes.size(), 1);
        EXPECT_EQ(kit.notes[0].first, 103);
        EXPECT_FALSE(manager->m_bgFlash.isEmpty());
        // Only the end of the path is compared, which leaves the manager free in how it writes the
        // folder part.
        EXPECT_TRUE(manager->m_bgFlash.endsWith(u"Animals/sun.swf"_qs)) << manager->m_bgFlash.toStdString();
        // Checked first because last() must not be called on an empty list.
        ASSERT_FALSE(host.workspaceCalls.isEmpty());
        EXPECT_TRUE(host.workspaceCalls.last().contains(u"sun.swf"_qs)) << host.workspaceCalls.last().toStdString();
        EXPECT_EQ(kit.triple().animation, page->path(1));

        // The box cleared: the workspace loses the animation.
        QTest::mouseClick(dlg.animationBox(), Qt::LeftButton, {}, QPoint(4, dlg.animationBox()->height() / 2));
        // The box announces an empty text, and the manager then holds no animation.
        EXPECT_TRUE(manager->m_bgFlash.isEmpty());
        // Setting the box again is enough to bring sun.swf back to the manager; no cell is clicked
        // a second time.
        QTest::mouseClick(dlg.animationBox(), Qt::LeftButton, {}, QPoint(4, dlg.animationBox()->height() / 2));
        EXPECT_TRUE(manager->m_bgFlash.endsWith(u"Animals/sun.swf"_qs));
        // The block ends without waiting for the pictures or pressing the exit button, so the
        // loader is stopped by hand before the dialog is destroyed.
        dlg.imageTab()->imagePage()->StopLoader();
    }
    // The manager goes while the application, the host and the modules are still alive; after that
    // the presentation lets go of the fake modules.
    manager.reset();
    kit.doc.presentation->SetModules(nullptr);
}

namespace {

// A main frame in the pre-school mode whose events the effects plug-in follows.
class PreschoolFrame : public kp::ComObject<PreschoolFrame, kptest::MainFrameStub, kp::ConnectionPointContainerImpl> {
public:
    // Sinks of the main frame's events attach here, and the second test fires PluginNotify through
    // it.
    kp::DispatchConnectionPoint events{this, kp::iidOf<_IMainFrameWindowEvents>()};
    // Category 19 answers with the pre-school mode; any other category gives an empty text and
    // still succeeds.
    HRESULT GetDiverseInfo(LONG category, QString* text) override {
        // Checked before the text is written through the pointer.
        if (!text) return E_FAIL;
        *text = category == 19 ? QStringLiteral("modePreschoolEducation") : QString();
        return S_OK;
    }
};

} // namespace

// Here the test makes no pre-school manager itself. The announcement leaves through the frame's
// connection point, reaches the effects manager as a sink, and its router creates the manager for
// the mode.
TEST(PageBackgroundPreschool, TheAnnouncementGoesThroughTheFramesSinksToTheEffectsPlugin) {
    PageBgKit kit;
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    kp::ComPtr<PreschoolFrame> frame = PreschoolFrame::create();
    kit.doc.presentation->SetModules(static_cast<IKpModules*>(modules.get()));
    app->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
    app->keepsPresentation = true;
    app->current = kit.doc.ip();
    kp::ComPtr<kp::glamorel::CKpEffectManager> effects = kp::glamorel::CKpEffectManager::create();
    // The application must have its main frame by now, because the plug-in takes both the mode and
    // the events from it.
    ASSERT_EQ(effects->OnConnection(static_cast<IKpApplication*>(app.get())), S_OK);
    ASSERT_TRUE(effects->preschool());
    ASSERT_TRUE(effects->router());
    // The main-frame object fires PluginNotify to its sinks, as CKpMainFrame::Fire_PluginNotify does.
    kit.env.pluginNotify = [&](int32_t code, const QString& text) {
        kit.notes.append({code, text});
        // The arguments go in the order code, then text.
        frame->events.fire(kp::mainframe_events::PluginNotify, {KpVariant(code), KpVariant(text)});
    };
    ASSERT_TRUE(PageBgKit::write(kit.env.backgroundFlashFolder + u"Animals/moon.swf"_qs,
                                 QByteArray::fromHex("4657530a1a0000002800c800c80000000c0100")));
    {
        CPagePropertyDlgNew dlg(kit.env);
        dlg.show();
        CPageBGFlashDlg* page = dlg.flashTab()->page(0);
        ASSERT_TRUE(waitUntil([&] { return page->playersOpen(); })) << "the movies are described on a worker";
    ASSERT_NE(page->cell(1)->player(), nullptr);
        QTest::mouseClick(page->cell(1)->player(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_EQ(kit.notes.size(), 1);
        // The first event makes the mode's manager.
        auto* preschool = dynamic_cast<CKpPreSchoolEduManager*>(effects->router()->manager());
        // The cast gives null if the router made a manager of another kind, so this also checks
        // that the mode was recognised.
        ASSERT_NE(preschool, nullptr);
        EXPECT_TRUE(preschool->m_bgFlash.endsWith(u"Animals/moon.swf"_qs)) << preschool->m_bgFlash.toStdString();
        QTest::mouseClick(dlg.animationBox(), Qt::LeftButton, {}, QPoint(4, dlg.animationBox()->height() / 2));
        // Read through the same pointer: the second event must reach the manager that the first
        // one created.
        EXPECT_TRUE(preschool->m_bgFlash.isEmpty());
        // Nothing here waits for the pictures, so the loader is stopped before the dialog goes.
        dlg.imageTab()->imagePage()->StopLoader();
    }
    // The plug-in is disconnected while the frame and the application still exist.
    EXPECT_EQ(effects->OnDisConnection(), S_OK);
    kit.doc.presentation->SetModules(nullptr);
}
