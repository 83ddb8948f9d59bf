// The pen tablet devices. The canvas feeds the tablet device its pen
// positions (PenDown, PenMove, PenUp with the canvas's own time and pressure);
// the device takes time and pressure from the newest tablet packet where one
// is queued and routes the pen text on. Tablet packets come from Qt's tablet
// events: KpTabletCtrl watches the application's QTabletEvents and queues
// one packet per event; leaving and entering proximity switches the device's
// pressure floor. A contact made with the eraser end switches the pen to the
// pixel eraser and back to its last stroke tool when it lifts.
#pragma once

#include "frame/devices/KpDevice.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>

struct KpTabletPacket {
    uint32_t time = 0;     // milliseconds
    uint32_t buttons = 0;
    float x = 0, y = 0;    // global position in pixels
    float pressure = 0;    // normal pressure, 0 to maxPressure
    bool eraser = false;   // the eraser end of the pen
};

class KpTabletCtrl final : public QObject {
public:
    static constexpr size_t kQueueSize = 128;

    KpTabletCtrl();
    ~KpTabletCtrl() override;

    // Watches tablet events when a GUI application runs and a tablet is
    // known to Qt (or assumeTablet is set); false otherwise.
    bool Load();
    // The window the context belongs to; false without Load.
    bool OpenContext(HWND window);
    // Takes every queued packet, oldest first.
    std::vector<KpTabletPacket> PacketsGet();
    float maxPressure() const { return 1.0f; }
    // Proximity changes: on when the pen enters, off when it leaves.
    std::function<void(bool inProximity)> onProximity;

    // Treat the machine as having a tablet even when Qt lists none (tests,
    // tablets that show up only with their first event).
    static void setAssumeTablet(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_loaded = false;
    HWND m_window = nullptr;
    std::deque<KpTabletPacket> m_queue;
};

class KpStandardDevice : public CKpDevice {
public:
    using CKpDevice::CKpDevice;
    ~KpStandardDevice() override;

    bool Open() override;
    HRESULT PenDown(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr) override;
    HRESULT PenUp(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr) override;
    HRESULT PenMove(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr) override;
    HRESULT RoutePenMove(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr) override;

    void setCanvasWindow(LONG wnd) { m_canvasWindow = wnd; }
    LONG canvasWindowHandle() const { return m_canvasWindow; }
    KpTabletCtrl* control() const { return m_ctrl.get(); }

private:
    bool newest(KpTabletPacket* out);

    LONG m_canvasWindow = 0;
    ULONG m_penModule = 0;
    bool m_erasing = false; // the eraser end is down: the pen erases until it lifts
    std::unique_ptr<KpTabletCtrl> m_ctrl;
    float m_lastX = 0, m_lastY = 0, m_lastPressure = 0;
};

class Kp180Device final : public KpStandardDevice {
public:
    using KpStandardDevice::KpStandardDevice;
    int GetType() const override { return kpDeviceTablet; }
};
