// CKpDevices: the frame's device list. It tries the pure HID device, the
// board-service client and the tablet in that order, keeps the first that is
// created (current when it opened), adds the mouse device when no board or
// tablet opened, and forwards the frame's operations to the current device.
//
// While the board-service client is not current, the list watches for the
// board service: a service window it has not seen before (a service started
// after the application, or started again) is registered with at once. Once
// the service serves a board (it answers that registration with 1, or posts
// its board event 10 with 1 to the window registered with it) the client is
// opened and becomes the current device in place of the mouse device. The
// service keeps one registered window: of two frames, the one registered
// last gets the board.
#pragma once

#include "frame/devices/KpDevice.h"

#include <functional>
#include <memory>
#include <vector>

class QTimer;

class CKpDevices {
public:
    // Makes a device of a type for the client window (not yet opened); null
    // for a type that is not built.
    using DeviceMaker = std::function<std::unique_ptr<CKpDevice>(int type, HWND clientWindow)>;

    // frameObject: the main-frame object (asked for IKpMessageMgr).
    CKpDevices(IUnknown* frameObject, IKpDeviceFrame* frame);
    virtual ~CKpDevices();
    CKpDevices(const CKpDevices&) = delete;
    CKpDevices& operator=(const CKpDevices&) = delete;

    // Replaces how devices are made (tests; the default makes the real classes).
    void setDeviceMaker(DeviceMaker maker) { m_maker = std::move(maker); }

    bool OpenDevices(HWND clientWindow);
    void ClearDevices();
    CKpDevice* GetTabletDevice() const;
    void SetPressureFloor(bool on);
    CKpDevice* currentDevice() const { return m_current; }
    const std::vector<std::unique_ptr<CKpDevice>>& devices() const { return m_devices; }
    IKpMessageMgr* messageMgr() const { return m_messageMgr.get(); }

    // The frame window's handlers of 1427, 1425, 1426 and 32757; each answers 0.
    LRESULT OnDeviceMessage(UINT message, WPARAM wParam, LPARAM lParam);

    virtual void ShowKeyEditor();
    // Whether the current device's board can be set up (Device customization,
    // Electromagnetic pen customization).
    bool CanSetUpBoard() const { return m_current && m_current->OffersBoardSetup(); }
    virtual void ShowPenButtonSetup();
    virtual QString GetName() const;
    virtual void SendCommand(int code, intptr_t value);
    virtual void ReloadSolutions();
    virtual int GetSolutionId();
    virtual void SwitchPen(int count);
    virtual bool IsPenSwitchAvailable() const;
    virtual bool AfterOpen();

    // How often the list looks for the board service while its client is not current.
    static constexpr int kServiceWatchMs = 1000;
    // One look for the board service (the watch's step); true when the
    // board-service client is current afterwards.
    bool LookForBoardService();
    bool watchingForService() const;

private:
    std::unique_ptr<CKpDevice> CreateDevice(HWND clientWindow, int type);
    bool NeedsMouseDevice() const;
    bool clientCurrent() const;
    // Opens the board-service client and makes it current; true when it is.
    bool takeBoardService();
    void watchForService(bool on);

    IKpDeviceFrame* m_frame;
    kp::ComPtr<IKpMessageMgr> m_messageMgr;
    CKpDevice* m_current = nullptr;
    std::vector<std::unique_ptr<CKpDevice>> m_devices;
    std::vector<int> m_types{kpDevicePureHID, kpDeviceUnified, kpDeviceTablet};
    DeviceMaker m_maker;
    HWND m_clientWindow = nullptr;
    // The service window the list registered with while looking (null: none yet).
    HWND m_seenService = nullptr;
    std::unique_ptr<QTimer> m_serviceWatch;
};
