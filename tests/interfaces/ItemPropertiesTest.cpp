// The property-change sequence of items through dispatch: the order in which
// property-notify sinks, item-event sinks and the creating painter are
// called, refusals, unchanged values and frozen events.
#include "ItemTestSupport.h"
#include "ProbeItem.h"

#include <gtest/gtest.h>

namespace {

using kptest::CallLog;

// Each test gets a new probe item whose box is x 10, y 20, width 30, height 40. Painter and both
// sinks write to one shared log, so a single list comparison checks the order of calls across all
// three.
class ItemPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        item = CKpProbeItem::create();
        // The item is used through several interfaces, so the cast picks the one to call through
        // and to query from.
        auto* p = static_cast<IKpPrimitiveItem*>(item.get());
        p->Initialization(10, 20, 30, 40);
        painter = kptest::RecordingPainter::create();
        painter->log = &log;
        p->put_DefaultCreatingPainter(painter.get());
        notify = kptest::RecordingNotifySink::create();
        notify->log = &log;
        events = kptest::RecordingEventSink::create();
        events->log = &log;
        advise(kp::iidOf<IPropertyNotifySink>(), notify.get());
        advise(kp::iidOf<_IKpItemEvents>(), events.get());
        dispatch = kp::query<IDispatch>(p);
        ASSERT_TRUE(dispatch);
    }
    // Looks up the item's connection point for the given interface and connects the sink there.
    // The cookie is dropped because the tests never disconnect a sink.
    void advise(const IID& iid, IUnknown* sink) {
        auto container = kp::query<IConnectionPointContainer>(static_cast<IKpPrimitiveItem*>(item.get()));
        ASSERT_TRUE(container);
        kp::ComPtr<IConnectionPoint> point;
        ASSERT_EQ(container->FindConnectionPoint(iid, point.put()), S_OK);
        DWORD cookie = 0;
        ASSERT_EQ(point->Advise(sink, &cookie), S_OK);
    }
    QRectF box() {
        QRectF r;
        item->GetBoundRect(&r);
        return r;
    }

    // Declared first and so destroyed last: painter and sinks hold plain pointers to it.
    CallLog log;
    kp::ComPtr<CKpProbeItem> item;
    kp::ComPtr<kptest::RecordingPainter> painter;
    kp::ComPtr<kptest::RecordingNotifySink> notify;
    kp::ComPtr<kptest::RecordingEventSink> events;
    kp::ComPtr<IDispatch> dispatch;
};

// The rows run on one item and build on each other, so their order matters. After x becomes 15 and
// y 10, a horizontal scale of 2 about (15,10) widens 30 to 60, and a vertical scale of 0.5 cuts 40
// to 20. The rotation is asked about the box centre, 15+60/2=45 and 10+20/2=20, and a half turn
// about it leaves the box as it was.
TEST_F(ItemPropertiesTest, PositionPutsFollowTheChangeSequence) {
    struct Case {
        DISPID id;
        float value;
        QStringList sequence;
        QRectF boxAfter;
    } cases[] = {
        {4000, 15, {"OnRequestEdit 4000", "UpdateScreen", "OnChanged 4000", "event 1", "UpdateScreen"},
         QRectF(15, 20, 30, 40)},
        {4001, 10, {"OnRequestEdit 4001", "UpdateScreen", "OnChanged 4001", "event 1", "UpdateScreen"},
         QRectF(15, 10, 30, 40)},
        {4003, 2,
         {"OnRequestEdit 4003", "event 3 15,10", "UpdateScreen", "OnChanged 4003", "event 1", "UpdateScreen"},
         QRectF(15, 10, 60, 40)},
        {4004, 0.5f,
         {"OnRequestEdit 4004", "event 3 15,10", "UpdateScreen", "OnChanged 4004", "event 1", "UpdateScreen"},
         QRectF(15, 10, 60, 20)},
        {4002, float(3.141592653589793),
         {"OnRequestEdit 4002", "event 2 45,20", "UpdateScreen", "OnChanged 4002", "event 1", "UpdateScreen"},
         QRectF(15, 10, 60, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        log.clear();
        ASSERT_EQ(kp::putProperty(dispatch.get(), c.id, KpVariant(c.value)), S_OK);
        // Compares the whole list, so an extra, missing or reordered call fails. Scale and
        // rotation rows have one more entry, the event carrying the centre, after the edit request
        // and before the first screen update.
        EXPECT_EQ(log.entries(), c.sequence);
        const QRectF b = box();
        EXPECT_NEAR(b.x(), c.boxAfter.x(), 1e-3);
        EXPECT_NEAR(b.y(), c.boxAfter.y(), 1e-3);
        EXPECT_NEAR(b.width(), c.boxAfter.width(), 1e-3);
        EXPECT_NEAR(b.height(), c.boxAfter.height(), 1e-3);
        KpVariant read;
        ASSERT_EQ(kp::getProperty(dispatch.get(), c.id, &read), S_OK);
        EXPECT_NEAR(read.r4(), c.value, 1e-5);
        EXPECT_TRUE(item->m_requiresSave);
        // The same value again changes nothing.
        log.clear();
        // A repeated position, scale or rotation gives E_FAIL, whereas a repeated behaviour flag
        // gives S_FALSE.
        EXPECT_EQ(kp::putProperty(dispatch.get(), c.id, KpVariant(c.value)), E_FAIL);
        EXPECT_TRUE(log.entries().isEmpty());
    }
}

TEST_F(ItemPropertiesTest, ASinkMayMoveTheScalingCentre) {
    // The sink replaces the centre offered by the scaling event. With x fixed at 40, the left edge
    // goes from 10 to 40-2*30=-20 and the width from 30 to 60; y stays 20 because only the
    // horizontal scale changes.
    events->moveCentreTo = QPointF(40, 60);  // the bottom-right corner
    ASSERT_EQ(kp::putProperty(dispatch.get(), 4003, KpVariant(2.0f)), S_OK);
    const QRectF b = box();
    EXPECT_NEAR(b.x(), -20, 1e-3);
    EXPECT_NEAR(b.width(), 60, 1e-3);
    EXPECT_NEAR(b.y(), 20, 1e-3);
}

TEST_F(ItemPropertiesTest, ARefusingSinkLeavesTheItemUnchanged) {
    notify->refuse = true;
    const QTransform before = item->m_matrix;
    // 3.0 differs from the current value of each of these properties, so every put is a real
    // change and reaches the refusing sink.
    for (DISPID id : {4000, 4001, 4002, 4003, 4004}) {
        SCOPED_TRACE(id);
        log.clear();
        EXPECT_EQ(kp::putProperty(dispatch.get(), id, KpVariant(3.0f)), E_FAIL);
        // The request is the only entry: a refusal stops the put before any event, screen update
        // or change notice.
        EXPECT_EQ(log.entries(), QStringList{QStringLiteral("OnRequestEdit %1").arg(id)});
    }
    for (DISPID id : {6000, 6001, 6002}) {
        SCOPED_TRACE(id);
        log.clear();
        // 6000 starts as true and the other two as false, so each put is the opposite of the
        // current value. An equal value would end early without asking the sink.
        EXPECT_EQ(kp::putProperty(dispatch.get(), id, KpVariant(id != 6000 ? true : false)), E_FAIL);
        EXPECT_EQ(log.entries(), QStringList{QStringLiteral("OnRequestEdit %1").arg(id)});
    }
    EXPECT_EQ(item->m_matrix, before);
    EXPECT_FLOAT_EQ(item->m_xScale, 1.0f);
    EXPECT_FLOAT_EQ(item->m_rotateAngle, 0.0f);
    EXPECT_EQ(item->m_visible, VARIANT_TRUE);
    EXPECT_EQ(item->m_lockIn, VARIANT_FALSE);
    EXPECT_FALSE(item->m_requiresSave);
}

// Rows share one item, so each expected result depends on the rows before it: the second true for
// 6001 gives S_FALSE because the first already set it. 6001 is left true, and the refused move at
// the end relies on that.
TEST_F(ItemPropertiesTest, BehaviourFlagsNotifyWithoutItemEvents) {
    struct Case {
        DISPID id;
        bool value;
        HRESULT hr;
    } cases[] = {{6000, true, S_FALSE}, {6000, false, S_OK}, {6001, true, S_OK}, {6001, true, S_FALSE},
                 {6002, true, S_OK},    {6002, false, S_OK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        log.clear();
        EXPECT_EQ(kp::putProperty(dispatch.get(), c.id, KpVariant(c.value)), c.hr);
        if (c.hr == S_OK) {
            // Here the single screen update comes after the change notice, unlike position puts,
            // which update the screen on both sides of it.
            EXPECT_EQ(log.entries(), (QStringList{QStringLiteral("OnRequestEdit %1").arg(c.id),
                                                  QStringLiteral("OnChanged %1").arg(c.id), "UpdateScreen"}));
        } else {
            EXPECT_TRUE(log.entries().isEmpty());
        }
        KpVariant read;
        kp::getProperty(dispatch.get(), c.id, &read);
        // Compared with VARIANT_FALSE because VARIANT_TRUE is -1, not 1. The check also runs after
        // S_FALSE, where the stored value must already equal the one put.
        EXPECT_EQ(read.boolVal() != VARIANT_FALSE, c.value);
    }
    // Locked by its property, the item refuses to move.
    EXPECT_EQ(static_cast<IKpTransform*>(item.get())->Translate(1, 1, 0), S_FALSE);
}

TEST_F(ItemPropertiesTest, FrozenEventsSkipTheNotifySinksButNotTheChange) {
    item->FreezeEvents(true);
    log.clear();
    ASSERT_EQ(kp::putProperty(dispatch.get(), 4000, KpVariant(50.0f)), S_OK);
    // Only the request and the change notice drop out; the item event still arrives between the
    // two screen updates.
    EXPECT_EQ(log.entries(), (QStringList{"UpdateScreen", "event 1", "UpdateScreen"}));
    EXPECT_NEAR(box().x(), 50, 1e-3);
    item->FreezeEvents(false);
}

TEST_F(ItemPropertiesTest, BadPutsAreRefusedClearly) {
    EXPECT_EQ(kp::putProperty(dispatch.get(), 4000, KpVariant(QStringLiteral("not a number"))), DISP_E_TYPEMISMATCH);
    // NaN is unequal even to itself, so a check for an unchanged value could not stop it.
    EXPECT_EQ(kp::putProperty(dispatch.get(), 4000, KpVariant(std::nanf(""))), E_INVALIDARG);
    EXPECT_EQ(kp::putProperty(dispatch.get(), 4999, KpVariant(1.0f)), DISP_E_MEMBERNOTFOUND);
    // A scale of 0 (read from a file without "XScale") cannot be scaled from.
    item->m_xScale = 0;
    EXPECT_EQ(kp::putProperty(dispatch.get(), 4003, KpVariant(2.0f)), E_FAIL);
    // Going from scale 0 to 2 by a ratio would divide by zero; a finite matrix entry shows that no
    // such factor got in.
    EXPECT_TRUE(std::isfinite(item->m_matrix.m11()));
    DISPID id = 0;
    const QString name = QStringLiteral("rotateangle");
    // The name is given in lower case and must still resolve to 4002, the rotation property.
    EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 4002);
}

} // namespace
