// The camera plug-in's object between a real lesson and a main frame that
// fires its events: the module registered with and without a frame, a
// switch of presentations, the states the selection and the frame give the
// camera items of the active slide.
#include "CameraPluginKit.h"

#include "canvas/input/KpSelection.h"

#include <gtest/gtest.h>

using namespace kptest;
using kp::oculane::CKpVisualizerManager;

namespace {
IKpPrimitiveItem* itemOf(CKpVisualizerNew* c) { return static_cast<IKpPrimitiveItem*>(c); }
StateType stateOf(IKpPrimitiveItem* item) {
    StateType state = StateStatic;
    item->get_StateType(&state);
    return state;
}
IKpModule* module29(CKpModules* modules) {
    IKpModule* found = nullptr;
    modules->FindModules(29, VARIANT_FALSE, &found);
    return found;
}
} // namespace

TEST(CameraPlugin, WithoutAFrameItStillRegistersItsModuleWhichTakesOver) {
    CameraKit kit;
    kit.application->mainFrame.reset();
    kp::ComPtr<CKpVisualizerManager> plugin = CKpVisualizerManager::create();
    ASSERT_EQ(plugin->OnConnection(static_cast<IKpApplication*>(kit.application.get())), S_OK);
    EXPECT_FALSE(plugin->FollowsFrame());
    EXPECT_TRUE(plugin->FollowsPresentation());
    ASSERT_TRUE(plugin->Module());
    EXPECT_EQ(module29(kit.modules.get()), static_cast<IKpModule*>(plugin->Module()));
    kp::ComPtr<IKpModule> tool;
    kit.modules->FindModules(29, VARIANT_TRUE, tool.put());
    EXPECT_TRUE(dynamic_cast<CKpModuleVisualizer*>(tool.get())) << "the canvas's stand-in is no longer made";
    // Lessons of the canvas camera now read into the plug-in's item.
    kp::ComPtr<IKpPrimitiveItem> item;
    kit.presentation->CreateItemByName(QStringLiteral("KpVisualizer"), item.put());
    ASSERT_TRUE(item);
    QString type;
    item->get_Type(&type);
    EXPECT_EQ(type, "KpVisualizerNew");
    EXPECT_EQ(plugin->OnDisConnection(), S_OK);
    EXPECT_FALSE(plugin->FollowsPresentation());
    EXPECT_FALSE(kp::oculane::moduleApplication());
}

TEST(CameraPlugin, TheSelectionPutsTheCameraIntoEditOnlyWhenItIsSelectedAlone) {
    CameraKit kit;
    kp::ComPtr<CKpVisualizerManager> plugin = CKpVisualizerManager::create();
    ASSERT_EQ(plugin->OnConnection(static_cast<IKpApplication*>(kit.application.get())), S_OK);
    EXPECT_TRUE(plugin->FollowsFrame());
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(10, 10, 330, 250);
    kit.items()->AddPrimitiveItem(-1, itemOf(camera.get()), 0);
    kp::ComPtr<IKpPrimitiveItem> other;
    const QString png = kit.root.file(QStringLiteral("other.png"));
    QImage(40, 30, QImage::Format_RGB32).save(png, "PNG");
    kit.items()->AddImageAccordName(png, 400, 10, 100, 100, -1, other.put());
    ASSERT_TRUE(other);
    kp::ComPtr<IKpSelection> selection;
    kit.modules->get_Selection(0, selection.put());
    ASSERT_TRUE(selection);
    // The selection fires its event through the lesson to the plug-in's sink.
    selection->AddPrimitiveItem(VARIANT_TRUE, itemOf(camera.get()), 1);
    EXPECT_EQ(stateOf(itemOf(camera.get())), StateEdit);
    selection->AddPrimitiveItem(VARIANT_TRUE, other.get(), 1);
    EXPECT_EQ(stateOf(itemOf(camera.get())), StateUnselect) << "with another item: unselected";
    EXPECT_TRUE(camera->Capturing()) << "unselected keeps capturing";
    selection->ClearItems();
    selection->AddPrimitiveItem(VARIANT_TRUE, other.get(), 1);
    EXPECT_EQ(stateOf(itemOf(camera.get())), StateUnselect);
    selection->ClearItems();
    selection->AddPrimitiveItem(VARIANT_TRUE, itemOf(camera.get()), 1);
    EXPECT_EQ(stateOf(itemOf(camera.get())), StateEdit);

    // Hiding the frame unselects; showing it again does not bring the edit state back.
    kit.frame->events.fire(kp::mainframe_events::ShowMainFrame, {KpVariant(int32_t(0))});
    EXPECT_EQ(stateOf(itemOf(camera.get())), StateUnselect);
    kit.frame->events.fire(kp::mainframe_events::ShowMainFrame, {KpVariant(int32_t(1))});
    EXPECT_EQ(stateOf(itemOf(camera.get())), StateUnselect);
    // Other events and any plug-in notification change nothing.
    kit.frame->events.fire(kp::mainframe_events::PluginNotify, {KpVariant(int32_t(1)), KpVariant(QStringLiteral("Oculane.Anything"))});
    kit.frame->events.fire(kp::mainframe_events::ChangeLanguage, {KpVariant(int32_t(1033)), KpVariant(int32_t(2052))});
    EXPECT_EQ(stateOf(itemOf(camera.get())), StateUnselect);
    EXPECT_TRUE(camera->Capturing());
    plugin->OnDisConnection();
    selection->ClearItems();
    selection->AddPrimitiveItem(VARIANT_TRUE, itemOf(camera.get()), 1);
    EXPECT_NE(stateOf(itemOf(camera.get())), StateEdit) << "disconnected: no longer followed";
}

TEST(CameraPlugin, APresentationSwitchMovesTheSinkAndAddsNoSecondModule) {
    CameraKit first;
    kp::ComPtr<CKpVisualizerManager> plugin = CKpVisualizerManager::create();
    ASSERT_EQ(plugin->OnConnection(static_cast<IKpApplication*>(first.application.get())), S_OK);
    kp::ComPtr<CKpVisualizerNew> camera = first.dragged(10, 10, 330, 250);
    first.items()->AddPrimitiveItem(-1, itemOf(camera.get()), 0);
    itemOf(camera.get())->put_StateType(StateEdit);
    {
        // A second lesson whose list holds the module already.
        CameraKit second;
        second.modules->AddModule(static_cast<IKpModule*>(plugin->Module()));
        const IKpModule* before = module29(second.modules.get());
        first.frame->events.fire(kp::mainframe_events::ChangeActivePresentation, {KpVariant(QStringLiteral("Before"))});
        EXPECT_FALSE(plugin->FollowsPresentation());
        EXPECT_EQ(stateOf(itemOf(camera.get())), StateUnselect) << "the old lesson's cameras are unselected";
        first.application->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(second.presentation.get()));
        first.frame->events.fire(kp::mainframe_events::ChangeActivePresentation, {KpVariant(QStringLiteral("After"))});
        EXPECT_TRUE(plugin->FollowsPresentation());
        EXPECT_EQ(module29(second.modules.get()), before);
        EXPECT_EQ(plugin->Module()->presentation(), static_cast<IKpPresentation*>(first.presentation.get()))
            << "the module keeps its first lesson and refuses the second";
        EXPECT_EQ(static_cast<IKpModule*>(plugin->Module())->PutPresentation(second.presentation.get()), E_FAIL);
        // Texts other than the two change nothing.
        first.frame->events.fire(kp::mainframe_events::ChangeActivePresentation, {KpVariant(QStringLiteral("after"))});
        EXPECT_TRUE(plugin->FollowsPresentation());
        plugin->OnDisConnection();
    }
}

TEST(CameraPlugin, ASwitchToALessonWithoutModule29AddsIt) {
    CameraKit first;
    kp::ComPtr<CKpVisualizerManager> plugin = CKpVisualizerManager::create();
    ASSERT_EQ(plugin->OnConnection(static_cast<IKpApplication*>(first.application.get())), S_OK);
    CameraKit second;
    EXPECT_EQ(module29(second.modules.get()), nullptr);
    first.frame->events.fire(kp::mainframe_events::ChangeActivePresentation, {KpVariant(QStringLiteral("Before"))});
    first.application->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(second.presentation.get()));
    first.frame->events.fire(kp::mainframe_events::ChangeActivePresentation, {KpVariant(QStringLiteral("After"))});
    EXPECT_EQ(module29(second.modules.get()), static_cast<IKpModule*>(plugin->Module()));
    plugin->OnDisConnection();
}
