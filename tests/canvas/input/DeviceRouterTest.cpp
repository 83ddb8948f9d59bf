// The routers the board service can ask for instead of the list's own
// routing: which one its answer chooses, and what each lets through.
#include "InputTestKit.h"

#include "platform/win/KpWindowMessages.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpTestApp.h"

#include <gtest/gtest.h>

using namespace kptest;

namespace {

using M = CKpModules;

TEST(DeviceRouter, TheServiceAnswerChoosesTheRouter) {
    struct Row {
        intptr_t answer;
        int kind; // 0 none, 1 plain, 2 board
    };
    for (const Row& row : {Row{0, 2}, Row{8, 2}, Row{-1, 1}, Row{1, 0}, Row{229, 0}}) {
        auto router = CKpModules::RouterForAnswer(nullptr, row.answer);
        const int kind = !router ? 0 : router->board() ? 2 : 1;
        EXPECT_EQ(kind, row.kind) << row.answer;
    }
}

// A board service window in this process that answers the router query.
struct ServiceWindow {
    intptr_t answer;
    int queries = 0;
    HWND hwnd = nullptr;
    explicit ServiceWindow(intptr_t a) : answer(a) {
        ensureGuiApp();
        hwnd = kp::win::CreateMessageWindow(QStringLiteral("KpTestService"), QStringLiteral("Tev-Quillpost"),
                                            [this](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
                                                if (msg != WM_USER + 401 || w != 229) return 0;
                                                ++queries;
                                                return answer;
                                            });
    }
    ~ServiceWindow() { kp::win::DestroyWindow(hwnd); }
};

struct RouterCase {
    const char* option; // null: no such switch
    intptr_t answer;
    int kind;
    bool asked;
};

TEST(DeviceRouter, TheOptionAndTheServiceDecideWhenTheApplicationArrives) {
    for (const RouterCase& c : {RouterCase{nullptr, -1, 0, false}, RouterCase{"0", -1, 0, false},
                                RouterCase{"1", -1, 1, true}, RouterCase{"1", 0, 2, true}, RouterCase{"1", 5, 0, true}}) {
        ServiceWindow service(c.answer);
        kp::ComPtr<FakeApplication> app = FakeApplication::create(); // outlives the presentation
        InputFixture f;
        if (c.option) app->switches.insert(QStringLiteral("BO_Slatewell_Modules"), QString::fromLatin1(c.option));
        ASSERT_EQ(f.presentation->put_Application(static_cast<IKpApplication*>(app.get())), S_OK);
        CKpModulesHelper* router = f.modules->deviceHelper();
        const int kind = !router ? 0 : router->board() ? 2 : 1;
        EXPECT_EQ(kind, c.kind) << (c.option ? c.option : "none") << " " << c.answer;
        EXPECT_EQ(service.queries > 0, c.asked);
        f.presentation->SetModules(nullptr);
    }
}

TEST(DeviceRouter, PlainRouterTakesOnlyTheMouseBoardRouterAlsoBindsBoardPens) {
    {
        ServiceWindow service(-1);
        kp::ComPtr<FakeApplication> app = FakeApplication::create(); // outlives the presentation
        InputFixture f;
        app->switches.insert(QStringLiteral("BO_Slatewell_Modules"), QStringLiteral("1"));
        f.presentation->put_Application(static_cast<IKpApplication*>(app.get()));
        f.route(M::BoardDown, boardText(5, 10, 10));
        f.route(M::MouseUp, mouseText(3, 3)); // no step depends on an earlier down
        f.route(M::MouseDown, mouseText(4, 4));
        f.route(M::PenChange, QStringLiteral("2;"));
        EXPECT_EQ(moduleLog(), (QStringList{"P0 down 4,4 -0.5"}));
        EXPECT_EQ(f.modules->currentPen(), 0);
    }
    {
        ServiceWindow service(0);
        kp::ComPtr<FakeApplication> app = FakeApplication::create();
        InputFixture f;
        f.modules->SetPensSame(VARIANT_FALSE);
        f.modules->ProcessSwitchModule(4, 0, KpVariant(), 0);
        app->switches.insert(QStringLiteral("BO_Slatewell_Modules"), QStringLiteral("yes"));
        f.presentation->put_Application(static_cast<IKpApplication*>(app.get()));
        moduleLog().clear();
        f.route(M::BoardDown, boardText(0, 1, 1)); // the current pen's own: left to the mouse
        f.route(M::BoardDown, boardText(5, 10, 10, 33));
        f.route(M::BoardUp, boardText(5, 10, 10, 33));
        // Pen 1 took pen 0's combined pen although pens are not the same.
        EXPECT_EQ(moduleLog(), (QStringList{"P1 down 10,10 33", "P1 up 10,10 33"}));
        EXPECT_EQ(f.moduleOf(1), 4u);
    }
}

} // namespace
