// The action lists of an item: running them per trigger (at once or on a
// worker thread), moving and removing actions, their XML with a pool, and
// the files they refer to.
#include "ItemTestSupport.h"
#include "ProbeItem.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

namespace {

using kptest::CallLog;
using kptest::RecordingAction;

// Selects the interface without adding a reference, so the pointer is valid while the caller's
// ComPtr holds the item.
IKpActionSettings* settingsOf(const kp::ComPtr<CKpProbeItem>& item) { return static_cast<IKpActionSettings*>(item.get()); }

// Gives up after five seconds, so a worker that never ends fails the test instead of hanging it.
// The state is read once more for the answer.
bool waitIdle(CKpProbeItem* item) {
    QElapsedTimer t;
    t.start();
    while (item->IsActionRunning() && t.elapsed() < 5000) QThread::msleep(1);
    return !item->IsActionRunning();
}

// Five triggers on three actions pass the end of the list: a looping list goes back to the first,
// a non-looping one refuses the fourth and fifth trigger.
TEST(ActionSettingsTest, LoopingAndNonLoopingListsRunOneActionPerTrigger) {
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop);
        CallLog log;
        auto item = CKpProbeItem::create();
        IKpActionSettings* s = settingsOf(item);
        for (const char* p : {"1", "2", "3"})
            ASSERT_EQ(s->AddAction(0, RecordingAction::make("actionGotoSlide", p, &log).get()), S_OK);
        ASSERT_EQ(s->PutLoopExecute(0, loop ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        QList<HRESULT> results;
        // No wait between triggers is needed, because actionGotoSlide has run by the time the call
        // returns; a type run on the worker could answer E_FAIL as busy.
        for (int i = 0; i < 5; ++i) results << s->ExecuteActions(0);
        if (loop) {
            EXPECT_EQ(log.entries(), (QStringList{"run 1", "run 2", "run 3", "run 1", "run 2"}));
            EXPECT_EQ(results, (QList<HRESULT>{S_OK, S_OK, S_OK, S_OK, S_OK}));
        } else {
            EXPECT_EQ(log.entries(), (QStringList{"run 1", "run 2", "run 3"}));
            EXPECT_EQ(results, (QList<HRESULT>{S_OK, S_OK, S_OK, E_FAIL, E_FAIL}));
            // Turning the loop back on starts again from the first action.
            s->PutLoopExecute(0, VARIANT_TRUE);
            int32_t index = -1;
            s->GetCurrentIndex(0, &index);
            EXPECT_EQ(index, 0);
        }
    }
}

TEST(ActionSettingsTest, OtherActionsRunOnAWorkerOneAtATime) {
    CallLog log;
    // Declared before the items, so it is destroyed after them and a worker still running at
    // release never sees a dead gate.
    std::atomic<bool> gate{false};
    auto item = CKpProbeItem::create();
    IKpActionSettings* s = settingsOf(item);
    auto open = RecordingAction::make("actionOpen", "file", &log);
    // Holds the action inside its run until the test opens the gate, which makes the busy state
    // certain rather than a matter of timing.
    open->gate = &gate;
    s->AddAction(0, open.get());
    s->AddAction(0, RecordingAction::make("actionVisiable", "show", &log).get());

    ASSERT_EQ(s->ExecuteActions(0), S_OK);
    EXPECT_TRUE(item->IsActionRunning());
    // The refused trigger must not move the list on either: the index read after the worker ends
    // is 1, not 2.
    EXPECT_EQ(s->ExecuteActions(0), E_FAIL) << "busy while the worker runs";
    gate = true;
    // A thread waiting on an atomic is woken by the notification, not by the store alone.
    gate.notify_all();
    ASSERT_TRUE(waitIdle(item.get()));
    int32_t index = -1;
    s->GetCurrentIndex(0, &index);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(s->ExecuteActions(0), S_OK);
    // Read with no wait after the second trigger, so actionVisiable must have run within the call.
    EXPECT_EQ(log.entries(), (QStringList{"run file", "run show"}));

    // An item released while its action still runs waits for it.
    gate = false;
    auto busy = CKpProbeItem::create();
    auto slow = RecordingAction::make("actionHyperlink", "slow", &log);
    slow->gate = &gate;
    settingsOf(busy)->AddAction(0, slow.get());
    ASSERT_EQ(settingsOf(busy)->ExecuteActions(0), S_OK);
    // The gate has to be opened from another thread, since reset() blocks this one until the
    // action ends. The 20 ms make it likely that the release is already waiting.
    std::thread opener([&] {
        QThread::msleep(20);
        gate = true;
        gate.notify_all();
    });
    busy.reset();
    opener.join();
    // The entry shows that the release let the action finish instead of dropping it.
    EXPECT_EQ(log.entries().last(), QStringLiteral("run slow"));
}

TEST(ActionSettingsTest, IndexesAndTriggersOutOfRange) {
    CallLog log;
    auto item = CKpProbeItem::create();
    IKpActionSettings* s = settingsOf(item);
    // Starts at 7 so that the 0 written by the failing call can be seen.
    int32_t count = 7;
    // Trigger 0 is the one that exists here: 1, 3, 5 and -1 are refused with E_FAIL, whereas a bad
    // action index within trigger 0 gives S_FALSE.
    EXPECT_EQ(s->GetActionCount(1, &count), E_FAIL);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(s->GetActionCount(-1, &count), E_FAIL);
    EXPECT_EQ(s->ExecuteActions(3), E_FAIL);
    EXPECT_EQ(s->AddAction(1, RecordingAction::make("actionOpen", "x", &log).get()), E_FAIL);
    EXPECT_EQ(s->ExecuteActions(0), E_FAIL) << "a trigger without actions";
    VARIANT_BOOL flag = 0;
    EXPECT_EQ(s->GetExecuteOneAction(0, &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(s->GetLoopExecute(5, &flag), E_FAIL);
    EXPECT_EQ(flag, VARIANT_TRUE);

    for (const char* p : {"a", "b", "c"}) s->AddAction(0, RecordingAction::make("actionOpen", p, &log).get());
    kp::ComPtr<IKpActionSetting> got;
    // The variant's type is checked as well as its value; fromInt builds the kind that is
    // accepted.
    EXPECT_EQ(s->GetAction(0, KpVariant(int32_t(1)), got.put()), S_FALSE) << "VT_I4 is not an action index";
    EXPECT_FALSE(got);
    EXPECT_EQ(s->GetAction(0, KpVariant::fromInt(3), got.put()), S_FALSE);
    EXPECT_EQ(s->GetAction(0, KpVariant::fromInt(-1), got.put()), S_FALSE);
    ASSERT_EQ(s->GetAction(0, KpVariant::fromInt(1), got.put()), S_OK);
    QString param;
    got->get_Param(&param);
    EXPECT_EQ(param, QStringLiteral("b"));

    // The rows share one list, so each starts from the order the row before left, and reordering
    // them changes the results. Forward means towards index 0: moving 1 forward turns "abc" into
    // "bac", and moving 0 backward restores it. Moves past an end, to front or back, or from a
    // missing index give S_FALSE, while the unknown order 9 gives S_OK and changes nothing.
    struct Move {
        int index;
        ZOrderType order;
        HRESULT hr;
        const char* after;
    } moves[] = {{0, ZOrderBringForward, S_FALSE, "abc"}, {2, ZOrderSendBackward, S_FALSE, "abc"},
                 {1, ZOrderBringForward, S_OK, "bac"},    {0, ZOrderSendBackward, S_OK, "abc"},
                 {1, ZOrderBringToFront, S_FALSE, "abc"}, {1, ZOrderSendToBack, S_FALSE, "abc"},
                 {1, ZOrderType(9), S_OK, "abc"},         {5, ZOrderBringForward, S_FALSE, "abc"}};
    // Joins the one-letter parameters in list order, so a whole arrangement compares as one
    // string.
    auto order = [&] {
        QString text;
        int32_t n = 0;
        s->GetActionCount(0, &n);
        for (int32_t i = 0; i < n; ++i) {
            kp::ComPtr<IKpActionSetting> a;
            s->GetAction(0, KpVariant::fromInt(i), a.put());
            QString p;
            a->get_Param(&p);
            text += p;
        }
        return text;
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.index);
        EXPECT_EQ(s->MoveAction(0, KpVariant::fromInt(m.index), m.order), m.hr);
        EXPECT_EQ(order(), QString::fromUtf8(m.after));
    }
    // Removal refuses VT_I4 just as GetAction does; the final "bc" shows that one action went and
    // not two.
    EXPECT_EQ(s->RemoveAction(0, KpVariant(int32_t(0))), S_FALSE);
    EXPECT_EQ(s->RemoveAction(0, KpVariant::fromInt(0)), S_OK);
    EXPECT_EQ(order(), QStringLiteral("bc"));
}

TEST(ActionSettingsTest, XmlNeedsThePoolAndSkipsUnknownTriggersAndTypes) {
    CallLog log;
    auto item = CKpProbeItem::create();
    IKpActionSettings* s = settingsOf(item);
    s->AddAction(0, RecordingAction::make("actionOpen", "report.doc", &log, "/tmp/report.doc").get());
    s->AddAction(0, RecordingAction::make("actionGotoSlide", "3", &log).get());
    s->PutExecuteOneAction(0, VARIANT_TRUE);
    s->PutLoopExecute(0, VARIANT_FALSE);

    kp::xml::Document doc;
    kp::xml::Element element = doc.createElement(QStringLiteral("ActionSettings"));
    ASSERT_EQ(s->ToXmlElement(doc, element, saveBaseInformation), S_OK);
    // File is written for the action that has one and left out for the other, and the flags appear
    // as 1 and 0.
    EXPECT_EQ(element.xml(), QStringLiteral("<ActionSettings><MouseLeftDown ExecuteOneAction=\"1\" LoopExecute=\"0\">"
                                            "<actionOpen Param=\"report.doc\" File=\"/tmp/report.doc\"/>"
                                            "<actionGotoSlide Param=\"3\"/></MouseLeftDown></ActionSettings>"));

    int32_t files = 0;
    s->GetAttachFileCount(&files);
    EXPECT_EQ(files, 1);
    QString file;
    s->GetAttachFile(0, &file);
    EXPECT_EQ(file, QStringLiteral("/tmp/report.doc"));
    file = QStringLiteral("kept");
    // An index past the last file reports success and leaves the caller's string alone, so callers
    // must go by the count.
    EXPECT_EQ(s->GetAttachFile(4, &file), S_OK);
    EXPECT_EQ(file, QStringLiteral("kept"));

    auto reader = CKpProbeItem::create();
    IKpActionSettings* r = settingsOf(reader);
    EXPECT_EQ(r->FromXmlElement(doc, element, loadBaseInformation), E_FAIL) << "no pool yet";
    auto pool = kptest::RecordingPool::create();
    // The pool offers actionGotoSlide alone, which is why actionOpen is skipped in both readings
    // below.
    pool->Add2ActionPool(RecordingAction::make("actionGotoSlide", "", &log).detach());
    r->SetActionPool(pool.get());

    kp::xml::Document input;
    // Of the four actions one survives: MouseRightDown is no known trigger, actionOpen is not in
    // the pool, and mouseleftdown fails because names are matched with their case.
    ASSERT_TRUE(input
                    .loadXml(QStringLiteral("<ActionSettings><MouseRightDown><actionGotoSlide Param=\"9\"/></MouseRightDown>"
                                            "<MouseLeftDown LoopExecute=\"0\"><actionOpen Param=\"x\"/>"
                                            "<actionGotoSlide Param=\"4\"/></MouseLeftDown>"
                                            "<mouseleftdown><actionGotoSlide Param=\"5\"/></mouseleftdown></ActionSettings>"))
                    .ok());
    ASSERT_EQ(r->FromXmlElement(input, input.documentElement(), loadBaseInformation), S_OK);
    int32_t count = 0;
    r->GetActionCount(0, &count);
    ASSERT_EQ(count, 1) << "only the offered type of the known trigger";
    kp::ComPtr<IKpActionSetting> a;
    r->GetAction(0, KpVariant::fromInt(0), a.put());
    QString param;
    a->get_Param(&param);
    EXPECT_EQ(param, QStringLiteral("4"));
    VARIANT_BOOL loop = VARIANT_TRUE;
    r->GetLoopExecute(0, &loop);
    EXPECT_EQ(loop, VARIANT_FALSE);

    // Through the item's storage the settings travel in the item element.
    QString xml;
    static_cast<IKpStorage*>(item.get())->ToString(saveBaseInformation, &xml);
    auto copy = CKpProbeItem::create();
    // The pool must be set before the text is read. The source item holds two actions; the copy
    // gets the one its pool can make.
    settingsOf(copy)->SetActionPool(pool.get());
    static_cast<IKpStorage*>(copy.get())->FromString(xml, loadBaseInformation);
    settingsOf(copy)->GetActionCount(0, &count);
    EXPECT_EQ(count, 1);
}

} // namespace
