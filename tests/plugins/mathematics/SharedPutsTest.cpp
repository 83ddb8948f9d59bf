// The discipline base's shared property puts: the change sequence with the
// property-notify sinks and the item events, refusals, and what each put
// changes.
#include "TestSquare.h"
#include "interfaces/ItemTestSupport.h"

#include <gtest/gtest.h>

namespace {

class SharedPuts : public ::testing::Test {
protected:
    void SetUp() override {
        square = CKpTestSquare::create();
        ASSERT_TRUE(square);
        notify = kptest::RecordingNotifySink::create();
        notify->log = &log;
        events = kptest::RecordingEventSink::create();
        events->log = &log;
        advise(kp::iidOf<IPropertyNotifySink>(), notify.get());
        advise(kp::iidOf<_IKpItemEvents>(), events.get());
    }
    void advise(const IID& iid, IUnknown* sink) {
        auto container = kp::query<IConnectionPointContainer>(static_cast<IKpPrimitiveItem*>(square.get()));
        ASSERT_TRUE(container);
        kp::ComPtr<IConnectionPoint> point;
        ASSERT_EQ(container->FindConnectionPoint(iid, point.put()), S_OK);
        DWORD cookie = 0;
        ASSERT_EQ(point->Advise(sink, &cookie), S_OK);
    }
    kptest::CallLog log;
    kp::ComPtr<CKpTestSquare> square;
    kp::ComPtr<kptest::RecordingNotifySink> notify;
    kp::ComPtr<kptest::RecordingEventSink> events;
};

TEST_F(SharedPuts, IntegersFollowTheChangeSequenceAndRefuseEqualValues) {
    int32_t stored = 3;
    EXPECT_EQ(square->PutSharedInt(5201, stored, 3), E_FAIL);
    EXPECT_TRUE(log.entries().isEmpty()); // no notification at all
    EXPECT_FALSE(square->m_requiresSave);
    EXPECT_EQ(square->PutSharedInt(5201, stored, 4), S_OK);
    EXPECT_EQ(stored, 4);
    EXPECT_TRUE(square->m_requiresSave);
    EXPECT_EQ(log.entries(), (QStringList{"OnRequestEdit 5201", "OnChanged 5201", "event 1"}));

    // A sink that refuses: E_FAIL, nothing changes.
    log.clear();
    notify->refuse = true;
    EXPECT_EQ(square->PutSharedInt(5202, stored, 9), E_FAIL);
    EXPECT_EQ(stored, 4);
    EXPECT_EQ(log.entries(), (QStringList{"OnRequestEdit 5202"}));
    // Frozen events: no request and no change notification.
    log.clear();
    square->FreezeEvents(true);
    EXPECT_EQ(square->PutSharedInt(5202, stored, 9), S_OK);
    EXPECT_EQ(stored, 9);
    EXPECT_EQ(log.entries(), (QStringList{"event 1"}));
}

TEST_F(SharedPuts, EachPutChangesWhatItShould) {
    int32_t value = 0;
    square->m_controlX[0] = 80;
    square->m_originX = 10;
    EXPECT_EQ(square->PutSharedIntWithBounds(5203, value, 7), S_OK);
    EXPECT_EQ(square->m_boundPoints.value(2), QPointF(4, -6)); // bounds rebuilt

    EXPECT_EQ(square->PutSharedIntControlPoint(5205, value, 12), S_OK); // the kind's handle 2: nothing of the square
    EXPECT_EQ(value, 12);
    EXPECT_EQ(square->PutSharedIntControlPoint(5205, value, 12), E_FAIL);

    bool flag = false;
    EXPECT_EQ(square->PutSharedBool(5206, flag, VARIANT_FALSE), E_FAIL);
    EXPECT_EQ(square->PutSharedBool(5206, flag, VARIANT_TRUE), S_OK);
    EXPECT_TRUE(flag);

    // The colour: no equality test, no item event.
    log.clear();
    kp::ComPtr<IKpColor> color;
    ASSERT_EQ(ValueManager().CreateValueInterface(color.putVoid(), 201), S_OK);
    color->put_Red(10), color->put_Green(20), color->put_Blue(30), color->put_Alpha(40);
    EXPECT_EQ(square->PutSharedColor(5202, square->m_areaColor, color.get()), S_OK);
    EXPECT_EQ(square->m_areaColor->getr(), 10);
    EXPECT_EQ(square->m_areaColor->geta(), 40);
    EXPECT_EQ(log.entries(), (QStringList{"OnRequestEdit 5202", "OnChanged 5202"}));
    EXPECT_EQ(square->PutSharedColor(5202, square->m_areaColor, nullptr), S_OK); // none given: unchanged
    EXPECT_EQ(square->m_areaColor->getr(), 10);
    kp::ComPtr<IKpColor> out;
    EXPECT_EQ(CKpTestSquare::GetSharedColor(square->m_areaColor, out.put()), S_OK);
    unsigned char blue = 0;
    ASSERT_TRUE(out);
    out->get_Blue(&blue);
    EXPECT_EQ(blue, 30);

    // A point relative to the origin, truncated toward zero.
    IPoint point;
    kp::ComPtr<IKpPoint> at;
    ASSERT_EQ(ValueManager().CreateValueInterface(at.putVoid(), 200), S_OK);
    at->put_X(25), at->put_Y(-5);
    square->m_originY = 2;
    EXPECT_EQ(square->PutSharedPointFromOrigin(5204, &point, at.get()), S_OK);
    EXPECT_EQ(point.getx(), 15);
    EXPECT_EQ(point.gety(), -7);

    // The move handle: the square moves its centre point.
    EXPECT_EQ(square->PutSharedPointToMoveHandle(5208, at.get()), S_OK);
    EXPECT_EQ(square->getCenterPointX(), 25);
    EXPECT_EQ(square->getCenterPointY(), -5);
}

} // namespace
