// CKpDevice: the base of every input device of the frame's device list. It
// holds the pen-down state of the device's contact and routes pen events to
// an IKpMessageMgr as pen texts "pen;x;y;time;pressure;0;" with the messages
// 513 (down), 1330 (move) and 514 (up). CKpDeviceMouse is the device used
// when no board or tablet opens; it routes nothing of its own.
#pragma once

#include "interfaces/IKpDeviceFrame.h"
#include "interfaces/IKpPresentation.h"
#include "platform/com/KpUnknown.h"
#include "platform/win/KpWindowMessages.h"

#include <QString>

struct IKpModules;

// Type codes of the device classes.
enum KpDeviceType : int {
    kpDeviceMouse = 0,
    kpDeviceTablet = 4,
    kpDeviceUnified = 256,
    kpDevicePureHID = 512,
};
constexpr int kKpTabletTypeMask = 0xC;
constexpr int kKpBoardTypeMask = 0x7E;
constexpr int kKpBoardTypeMask2 = 0x300;

// The pen text of the base routing: pen, x, y (decimals), time, pressure, 0.
QString KpBasePenText(int pen, float x, float y, uint32_t time, float pressure);
// Routes one text through MessageRouting; E_POINTER without a manager.
HRESULT KpRouteText(IKpMessageMgr* mgr, UINT message, const QString& text);

class CKpDevice {
public:
    CKpDevice(IKpDeviceFrame* frame, HWND clientWindow) : m_frame(frame), m_clientWindow(clientWindow) {}
    virtual ~CKpDevice() = default;
    CKpDevice(const CKpDevice&) = delete;
    CKpDevice& operator=(const CKpDevice&) = delete;

    virtual bool Open() { return true; }
    virtual HRESULT OnPenPointMessage(WPARAM, LPARAM, IKpMessageMgr*) { return S_OK; }
    virtual HRESULT OnBoardEventMessage(WPARAM, LPARAM, IKpMessageMgr*) { return S_OK; }
    virtual HRESULT OnButtonMessage(WPARAM, LPARAM, IKpMessageMgr*) { return S_OK; }
    virtual void SendCommand(int /*code*/, intptr_t /*value*/) {}
    virtual HRESULT PenDown(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr);
    virtual HRESULT PenUp(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr);
    virtual HRESULT PenMove(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr);
    virtual HRESULT RoutePenDown(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr);
    virtual HRESULT RouteHover(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr);
    virtual HRESULT RoutePenMove(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr);
    virtual HRESULT RoutePenUp(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr);
    virtual int GetType() const = 0;
    virtual void ShowKeyEditor() {}
    // Whether the device's board can be set up by the teacher: its function
    // keys (ShowKeyEditor) and its pen's button (ShowPenButtonSetup).
    virtual bool OffersBoardSetup() const { return false; }
    virtual void ShowPenButtonSetup() {}
    virtual QString GetName() const { return QStringLiteral("Device"); }
    virtual bool IsPenSwitchAvailable() const { return false; }
    virtual void SwitchPen(int /*count*/) {}
    virtual void ReloadSolutions() {}
    virtual int GetSolutionId() { return -1; }
    virtual bool AfterOpen() { return true; }

    bool opened() const { return m_opened != 0; }
    void setOpened(bool on) { m_opened = on ? 1 : 0; }
    bool penDown() const { return m_penDown; }
    bool pressureFloor() const { return m_pressureFloor; }
    void SetPressureFloor(bool on) { m_pressureFloor = on; }
    HWND clientWindow() const { return m_clientWindow; }

protected:
    // The current presentation's module list, or null.
    kp::ComPtr<IKpModules> modules() const;
    // The current presentation's canvas window; false when there is none.
    bool canvasWindow(LONG* wnd) const;

    IKpDeviceFrame* m_frame;
    HWND m_clientWindow;
    int32_t m_opened = 0;
    bool m_penDown = false;
    bool m_pressureFloor = false;
};

class CKpDeviceMouse final : public CKpDevice {
public:
    using CKpDevice::CKpDevice;
    int GetType() const override { return kpDeviceMouse; }
};
