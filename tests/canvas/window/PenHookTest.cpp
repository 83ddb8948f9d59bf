// The global pen hook with a recording system side: pen input over the
// canvas's screen area reaches the canvas as its pointer path (a burst of
// moves as one), input elsewhere or while disabled does not, and a display
// without a hook refuses to install.
#include "CanvasTestKit.h"

#include "canvas/window/KpPenHook.h"

#include <gtest/gtest.h>

using namespace kptest;

namespace {

struct RecordingBackend : KpPenHookBackend {
    QStringList* calls;
    bool works;
    RecordingBackend(QStringList* c, bool w) : calls(c), works(w) {}
    bool Install(bool withMouse) override {
        *calls << (withMouse ? QStringLiteral("install pen+mouse") : QStringLiteral("install pen"));
        return works;
    }
    void Uninstall() override { *calls << QStringLiteral("uninstall"); }
};

QStringList messagesOf(const CanvasFixture& f) {
    QStringList out;
    for (const auto& [m, t] : f.routed) {
        const QStringList fields = t.split(QLatin1Char(';'));
        out << QStringLiteral("%1 %2,%3").arg(m).arg(fields[1], fields[2]);
    }
    return out;
}

} // namespace

TEST(PenHook, PenInputOverTheCanvasReachesItAndABurstOfMovesIsOne) {
    CanvasFixture f;
    QStringList calls;
    CKpPenHook& hook = CKpPenHook::GetHook();
    hook.SetBackend(std::make_unique<RecordingBackend>(&calls, true));
    ASSERT_TRUE(hook.PenHookInstaller(f.canvas));
    hook.EnableHook(true);
    const QPoint origin = f.canvas->mapToGlobal(QPoint(0, 0));
    hook.m_rcPenCanvasRange = QRect(origin, f.canvas->size());

    EXPECT_TRUE(hook.Deliver(CKpPenHook::PenDown, origin + QPoint(30, 40)));
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(hook.Deliver(CKpPenHook::PenMove, origin + QPoint(30 + i * 10, 40)));
    EXPECT_FALSE(hook.Deliver(CKpPenHook::PenMove, origin + QPoint(-5, 40)));    // left of the canvas
    EXPECT_FALSE(hook.Deliver(CKpPenHook::PenMove, QPoint(-30000, 99999)));     // off every screen
    EXPECT_TRUE(hook.Deliver(CKpPenHook::PenUp, origin + QPoint(80, 40)));
    QCoreApplication::processEvents();
    EXPECT_EQ(messagesOf(f), (QStringList{"513 30,40", "1330 80,40", "514 80,40"}));
    EXPECT_EQ(f.itemCount(), 1u);  // the pen wrote a stroke

    hook.EnableHook(false);
    EXPECT_FALSE(hook.Deliver(CKpPenHook::PenDown, origin + QPoint(30, 40)));
    hook.HookUninstaller();
    EXPECT_FALSE(hook.installed());
    hook.EnableHook(true);
    EXPECT_FALSE(hook.Deliver(CKpPenHook::PenDown, origin + QPoint(30, 40)));
    EXPECT_EQ(calls, (QStringList{"install pen", "uninstall"}));
    EXPECT_TRUE(hook.PenWithMouseHookInstaller(f.canvas));
    EXPECT_EQ(calls.last(), QStringLiteral("install pen+mouse"));
    hook.SetBackend(nullptr);
}

TEST(PenHook, WithoutASystemHookNothingInstalls) {
    CanvasFixture f;
    CKpPenHook& hook = CKpPenHook::GetHook();
    hook.SetBackend(nullptr);
    EXPECT_FALSE(hook.PenHookInstaller(f.canvas));
    EXPECT_FALSE(hook.PenWithMouseHookInstaller(f.canvas));
    EXPECT_FALSE(hook.installed());
    hook.EnableHook(true);
    hook.m_rcPenCanvasRange = QRect(-10000, -10000, 20000, 20000);
    EXPECT_FALSE(hook.Deliver(CKpPenHook::PenDown, QPoint(5, 5)));
    EXPECT_FALSE(hook.PenHookInstaller(nullptr));
    hook.EnableHook(false);
}
