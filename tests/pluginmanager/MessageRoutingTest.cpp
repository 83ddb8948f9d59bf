// Receivers registered with the plug-in manager, in priority order, and the
// routing of a message to them.
#include "pluginmanager/KpPluginMgr.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

class Receiver : public kp::ComObject<Receiver, IKpMessageMgr> {
public:
    HRESULT answer = S_OK;
    // Not owned: it points at the test's list, which must outlive the routing. Null means calls
    // are not noted.
    QList<int>* calls = nullptr;
    int id = 0;

    HRESULT MessageRouting(UINT, const QString&) override {
        // The call is noted before the answer goes back, so a receiver that fails still appears in
        // the list.
        if (calls) calls->append(id);
        return answer;
    }
};

kp::ComPtr<Receiver> receiver(int id, HRESULT answer, QList<int>* calls) {
    auto r = Receiver::create();
    r->id = id;
    r->answer = answer;
    r->calls = calls;
    return r;
}

TEST(MessageRoutingTest, ReceiversStayInAscendingPriorityWithLaterEqualsBehind) {
    auto manager = CKpPluginMgr::create();
    QList<int> calls;
    // Receivers 0 to 3 get these priorities in turn and end up as 3, 1, 0, 2: value 0 first, then
    // 1, then the two fives in the order they were registered.
    const ULONG priorities[] = {5, 1, 5, 0};
    QList<LONG> cookies;
    for (int i = 0; i < 4; ++i) {
        auto r = receiver(i, E_FAIL, &calls);
        LONG cookie = 0;
        ASSERT_EQ(manager->RegisterMessage(1424, r.get(), priorities[i], &cookie), S_OK);
        cookies << cookie;
    }
    // Cookies follow registration order.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(cookies[i], cookies[i - 1] + 1);
    EXPECT_EQ(manager->receiverCookies(), (QList<LONG>{cookies[3], cookies[1], cookies[0], cookies[2]}));

    // Every receiver fails, so each is called, lowest priority value first.
    manager->MessageRouting(1424, QStringLiteral("0;10.0;20.0;0;1.0;0;"));
    EXPECT_EQ(calls, (QList<int>{3, 1, 0, 2}));

    EXPECT_EQ(manager->UnRegisterMessage(cookies[0]), S_OK);
    // A cookie already used up is answered like one never given out: S_FALSE, with the rest of the
    // list unchanged.
    EXPECT_EQ(manager->UnRegisterMessage(cookies[0]), S_FALSE);
    EXPECT_EQ(manager->UnRegisterMessage(12345), S_FALSE);
    EXPECT_EQ(manager->receiverCookies(), (QList<LONG>{cookies[3], cookies[1], cookies[2]}));
    manager->Uninit(KpVariant());
    // Uninit drops the three receivers still registered.
    EXPECT_TRUE(manager->receiverCookies().isEmpty());
}

TEST(MessageRoutingTest, DeliveryStopsAtTheFirstReceiverThatSucceeds) {
    struct Case {
        const char* what;
        HRESULT firstAnswer;
        QList<int> expectedCalls;
    };
    const Case cases[] = {
        {"first answers S_OK", S_OK, {1}},
        {"first answers S_FALSE (a success)", S_FALSE, {1}},
        {"first answers E_FAIL", E_FAIL, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh manager and list for each row, so no receiver or call carries over.
        auto manager = CKpPluginMgr::create();
        QList<int> calls;
        auto first = receiver(1, c.firstAnswer, &calls);
        auto second = receiver(2, S_OK, &calls);
        // Its priority 0 would put this receiver ahead of both others if the message number were
        // ignored, and its 3 would then turn up in the calls.
        auto other = receiver(3, S_OK, &calls);
        LONG cookie = 0;
        manager->RegisterMessage(1426, first.get(), 1, &cookie);
        manager->RegisterMessage(1426, second.get(), 2, &cookie);
        manager->RegisterMessage(1427, other.get(), 0, &cookie); // another message number
        manager->MessageRouting(1426, QString());
        EXPECT_EQ(calls, c.expectedCalls);
        manager->Uninit(KpVariant());
    }
}

} // namespace
