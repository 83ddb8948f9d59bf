// The tablet device with synthesised Qt tablet events on an offscreen
// widget: time and pressure come from the newest tablet packet, the
// canvas's positions from the canvas.
#include "DeviceTestKit.h"

#include "frame/devices/KpTabletDevice.h"

#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>

using namespace devtest;

namespace {

class TabletDeviceTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        KpTabletCtrl::setAssumeTablet(true);
        widget = std::make_unique<QWidget>();
        widget->resize(400, 300);
        widget->show();
        tablet = std::make_unique<Kp180Device>(&frame, client);
        ASSERT_TRUE(tablet->Open());
        sink = RecordingSink::create();
    }
    void TearDown() override {
        tablet.reset();
        widget.reset();
        KpTabletCtrl::setAssumeTablet(false);
        DeviceTest::TearDown();
    }
    void send(QEvent::Type type, QPointF pos, double pressure, ulong time, const QPointingDevice* device = nullptr) {
        QTabletEvent e(type, device ? device : &pen, pos, widget->mapToGlobal(pos), pressure, 0, 0, 0, 0, 0,
                       Qt::NoModifier, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
                       type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        e.setTimestamp(time);
        QCoreApplication::sendEvent(widget.get(), &e);
    }

    QPointingDevice pen{QStringLiteral("test stylus"), 4711, QInputDevice::DeviceType::Stylus,
                        QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2};
    QPointingDevice eraser{QStringLiteral("test eraser"), 4712, QInputDevice::DeviceType::Stylus,
                           QPointingDevice::PointerType::Eraser,
                           QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2};
    std::unique_ptr<QWidget> widget;
    std::unique_ptr<Kp180Device> tablet;
    kp::ComPtr<RecordingSink> sink;
};

} // namespace

TEST_F(TabletDeviceTest, AStrokeCarriesThePacketsTimeAndPressure) {
    modules().module = 2; // the brush takes packet pressure on moves
    send(QEvent::TabletPress, {10, 20}, 0.3, 1000);
    tablet->PenDown(0, 10, 20, 5, 0.9f, sink.get());
    send(QEvent::TabletMove, {11, 21}, 0.6, 1010);
    tablet->PenMove(0, 11, 21, 6, 0.9f, sink.get());
    send(QEvent::TabletMove, {12, 22}, 0.9, 1020);
    tablet->PenMove(0, 12, 22, 7, 0.1f, sink.get());
    tablet->PenMove(0, 13, 23, 8, 0.1f, sink.get()); // no packet: the given time, the last pressure
    send(QEvent::TabletRelease, {99, 99}, 0.0, 1030, &eraser);
    tablet->PenUp(0, 99, 99, 9, 0.5f, sink.get()); // the last routed point, not the given one
    EXPECT_EQ(sink->routed, (QStringList{"513:0;10.000000;20.000000;1000;0.300000;0;",
                                         "1330:0;11.000000;21.000000;1010;0.600000;0;",
                                         "1330:0;12.000000;22.000000;1020;0.900000;0;",
                                         "1330:0;13.000000;23.000000;8;0.900000;0;",
                                         "514:0;13.000000;23.000000;1030;0.000000;0;"}));
}

TEST_F(TabletDeviceTest, OtherToolsMoveWithTheLastPressureAndTheFloorActsOnlyAtTheDown) {
    modules().module = 1;
    send(QEvent::TabletEnterProximity, {0, 0}, 0, 900);
    EXPECT_TRUE(tablet->pressureFloor());
    send(QEvent::TabletPress, {10, 20}, 0.0, 1000);
    tablet->PenDown(0, 10, 20, 5, 0.9f, sink.get());
    send(QEvent::TabletMove, {11, 21}, 0.0, 1010);
    tablet->PenMove(0, 11, 21, 6, 0.9f, sink.get());
    tablet->PenUp(0, 11, 21, 7, 0.9f, sink.get());
    send(QEvent::TabletLeaveProximity, {0, 0}, 0, 1100);
    EXPECT_FALSE(tablet->pressureFloor());
    EXPECT_EQ(sink->routed, (QStringList{"513:0;10.000000;20.000000;1000;0.010000;0;",
                                         "1330:0;11.000000;21.000000;6;0.000000;0;",
                                         "514:0;11.000000;21.000000;7;0.000000;0;"}));
    // Hover moves route nothing and drop the queued packets.
    sink->routed.clear();
    send(QEvent::TabletMove, {1, 1}, 0.7, 1200);
    tablet->PenMove(0, 1, 1, 10, 0.5f, sink.get());
    EXPECT_TRUE(sink->routed.isEmpty());
    EXPECT_TRUE(tablet->control()->PacketsGet().empty());
}

TEST_F(TabletDeviceTest, WithoutATabletTheDeviceDoesNotOpen) {
    KpTabletCtrl::setAssumeTablet(false);
    bool qtKnowsOne = false;
    for (const QInputDevice* d : QInputDevice::devices())
        qtKnowsOne = qtKnowsOne || d->type() == QInputDevice::DeviceType::Stylus;
    if (qtKnowsOne) GTEST_SKIP() << "this machine has a pen tablet";
    Kp180Device none(&frame, client);
    EXPECT_FALSE(none.Open());
    EXPECT_EQ(none.control(), nullptr);
}

TEST_F(TabletDeviceTest, TheEraserEndErasesUntilItLifts) {
    modules().calls.clear();
    send(QEvent::TabletPress, {10, 20}, 0.5, 1000, &eraser);
    tablet->PenDown(0, 10, 20, 5, 0.9f, sink.get());
    send(QEvent::TabletMove, {11, 21}, 0.5, 1010, &eraser);
    tablet->PenMove(0, 11, 21, 6, 0.9f, sink.get());
    send(QEvent::TabletRelease, {11, 21}, 0.0, 1020, &eraser);
    tablet->PenUp(0, 11, 21, 7, 0.9f, sink.get());
    EXPECT_EQ(modules().calls, (QStringList{"Switch 7 245 Pixel -1", "Pre -1 0"}));
    EXPECT_EQ(sink->routed.size(), 3);
    // The pen's tip afterwards writes without a switch.
    modules().calls.clear();
    send(QEvent::TabletPress, {10, 20}, 0.5, 1100);
    tablet->PenDown(0, 10, 20, 5, 0.9f, sink.get());
    tablet->PenUp(0, 10, 20, 6, 0.9f, sink.get());
    EXPECT_TRUE(modules().calls.isEmpty());
}
