// The process's table of window handles: one table for the program and every
// module it loads (a module with its own static copy of the widget layer
// included), guarded entries that go with their widget, and a handle that
// never names two living windows.
#include "platform/ui/KpUiWidgets.h"
#include "platform/ui/KpWindowRegistry.h"
#include "tests/support/KpTestApp.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

namespace {

class WindowRegistry : public ::testing::Test {
protected:
    void SetUp() override { kptest::ensureWidgetApp(); }
};

class WindowRegistryAcrossModules : public WindowRegistry {
protected:
    void SetUp() override {
        WindowRegistry::SetUp();
        m_module = dlopen(KP_UI_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_module, nullptr) << dlerror();
        make = reinterpret_cast<intptr_t (*)()>(dlsym(m_module, "kpProbeMakeWindow"));
        find = reinterpret_cast<QWidget* (*)(intptr_t)>(dlsym(m_module, "kpProbeFindWindow"));
        put = reinterpret_cast<bool (*)(intptr_t, QWidget*)>(dlsym(m_module, "kpProbeRegister"));
        ASSERT_TRUE(make && find && put);
    }
    void TearDown() override {
        if (m_module) dlclose(m_module);
    }
    intptr_t (*make)() = nullptr;
    QWidget* (*find)(intptr_t) = nullptr;
    bool (*put)(intptr_t, QWidget*) = nullptr;
    void* m_module = nullptr;
};

} // namespace

TEST_F(WindowRegistryAcrossModules, AWindowOneModuleHandsOutIsFoundFromAnotherAndGoesWithIt) {
    const intptr_t handle = make();
    ASSERT_NE(handle, 0);
    QPointer<QWidget> window = kp::ui::widgetOfHandle(handle);
    ASSERT_TRUE(window) << "the module's window is found from the program's copy of the widget layer";
    EXPECT_EQ(window->objectName(), u"ProbePanel");
    EXPECT_EQ(kp::ui::windowHandleOf(window), handle);

    // The other way: the program's window found from the module.
    QWidget mine;
    const intptr_t mineHandle = kp::ui::windowHandleOf(&mine);
    EXPECT_EQ(find(mineHandle), &mine);
    // A number the program registers (a canvas window) is known to the module, and refused to it for a second window.
    ASSERT_TRUE(kp::ui::registerWindow(4711, &mine));
    EXPECT_EQ(find(4711), &mine);
    EXPECT_FALSE(put(4711, window)) << "the module's table is the program's: the number is taken";

    delete window.data();
    EXPECT_EQ(kp::ui::widgetOfHandle(handle), nullptr);
    EXPECT_EQ(find(handle), nullptr);
}

TEST_F(WindowRegistry, HandlesNameOneLivingWindowAndAreFreedByTheirWindow) {
    const int before = kp::ui::registeredWindowCount();
    EXPECT_FALSE(kp::ui::registerWindow(0, nullptr));
    EXPECT_EQ(kp::ui::windowHandleOf(nullptr), 0);
    EXPECT_EQ(kp::ui::widgetOfHandle(0), nullptr);

    auto first = std::make_unique<QWidget>();
    auto second = std::make_unique<QWidget>();
    EXPECT_FALSE(kp::ui::registerWindow(77, nullptr));
    ASSERT_TRUE(kp::ui::registerWindow(77, first.get()));
    EXPECT_TRUE(kp::ui::registerWindow(77, first.get())) << "the same window again";
    EXPECT_FALSE(kp::ui::registerWindow(77, second.get())) << "a number never names two living windows";
    EXPECT_EQ(kp::ui::registeredWindow(77), first.get());

    kp::ui::unregisterWindow(77, second.get());
    EXPECT_EQ(kp::ui::registeredWindow(77), first.get()) << "only its own window withdraws a number";
    kp::ui::unregisterWindow(77, first.get());
    EXPECT_EQ(kp::ui::registeredWindow(77), nullptr);

    ASSERT_TRUE(kp::ui::registerWindow(77, first.get()));
    first.reset();
    EXPECT_EQ(kp::ui::registeredWindow(77), nullptr) << "a destroyed window is not found";
    EXPECT_TRUE(kp::ui::registerWindow(77, second.get())) << "and leaves its number free";
    EXPECT_EQ(kp::ui::registeredWindow(77), second.get());

    // A widget's address that was never handed out is not a handle, even of a living widget.
    QWidget unlisted;
    EXPECT_EQ(kp::ui::widgetOfHandle(reinterpret_cast<intptr_t>(&unlisted)), nullptr);
    second.reset();
    EXPECT_EQ(kp::ui::registeredWindowCount(), before) << "nothing is left of the windows that went";
}
