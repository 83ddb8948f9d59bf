// IKpDeviceFrame: the frame window as the devices of its device list
// (CKpDevices) see it. The frame answers the state questions the board
// messages depend on and runs the commands the devices start; pen texts go
// the other way through IKpMessageMgr::MessageRouting (IKpPresentation.h),
// which the main frame and the canvas implement.
//
// Not a COM interface: the frame window owns the device list and outlives
// every device, and everything runs on the frame's user-interface thread.
#pragma once

#include "interfaces/KpBoardLink.h"
#include "platform/com/KpUnknown.h"

#include <QPoint>
#include <QString>

struct IKpPresentation;

// Window messages between the board service and the frame window
// (interfaces/KpBoardLink.h).
constexpr unsigned kKpMsgBoardEvent = kp::boardlink::kBoardMsgEvent;   // requests to the service, board events from it
constexpr unsigned kKpMsgBoardButton = kp::boardlink::kBoardMsgButton; // function keys and pen buttons
constexpr unsigned kKpMsgBoardPen = kp::boardlink::kBoardMsgPen;       // pen points
constexpr unsigned kKpMsgTabletProximity = 32757;

// Message numbers of the routed pen texts.
constexpr unsigned kKpRoutePenDown = 513;
constexpr unsigned kKpRoutePenMove = 1330;
constexpr unsigned kKpRoutePenUp = 514;
constexpr unsigned kKpRouteBoardPenDown = 1326;
constexpr unsigned kKpRouteBoardPenMove = 1328;
constexpr unsigned kKpRouteBoardPenUp = 1329;
constexpr unsigned kKpRouteCurrentPen = kp::boardlink::kFrameMsgPenState;
constexpr unsigned kKpRouteHover = 1525;
constexpr unsigned kKpRouteTouchEnd = 4;

enum class KpFrameKind : int { Standard = 0, YoungPupil = 1 };

class KpUnifiedDevice;

struct IKpDeviceFrame {
    // Board input suspended by request 36 of WM_APP+1000.
    virtual bool IsBoardInputSuspended() = 0;
    virtual KpFrameKind FrameKind() = 0;
    virtual bool IsDesktopMouseMode() = 0;
    virtual bool IsDesktopAnnotating() = 0;
    virtual bool IsOfficeAnnotating() = 0;
    virtual bool IsOfficeMouseMode() = 0;
    virtual bool IsRecordingPlayback() = 0;
    // An Office document window is attached to the current presentation.
    virtual bool HasOfficeDocument() = 0;
    // The UI builder shows a message box.
    virtual bool IsMessageBoxShown() = 0;
    virtual bool IsTwinBoardLayout() = 0;
    // The value of a `function` option of Configure.xml, empty when absent.
    virtual QString QueryFunFromConf(const QString& name) = 0;
    virtual int GetUIStateId() = 0;
    virtual void SwitchUIState(int stateId) = 0;
    virtual QString GetActiveSlideType() = 0;
    // Runs a command for a device at a screen point; false when not allowed.
    virtual bool ExecuteDeviceCommand(int commandId, const QString& parameter, int mode, QPoint point) = 0;
    virtual void ExecuteTwinBoardCommand(int commandId, int board, int x, int y) = 0;
    // True when an application window with a presentation lies under the point.
    virtual bool PresentationFromPoint(QPoint point) = 0;
    // The current presentation (AddRef'd), or null.
    virtual HRESULT GetPresentation(IKpPresentation** presentation) = 0;
    virtual void BringToForeground() = 0;
    // Shows a key caption beside the board edge for 5000 ms.
    virtual void ShowKeyTip(const QString& text, QPoint point) = 0;
    virtual void ShowNotice(const QString& text) = 0;
    // The command-name table: -1 for an unknown name.
    virtual int GetCommandIdByName(const QString& name) = 0;
    // Caption and tooltip of a command by name; false (both empty) when unknown.
    virtual bool LoadCommandStrings(const QString& name, QString* caption, QString* tooltip) = 0;
    // A "Keyboard" action text: key names pressed in order, released in reverse.
    virtual void ExecuteShortcutText(const QString& action) = 0;
    // Opens a file, program or web address with the desktop's handler.
    virtual bool OpenExternal(const QString& target) = 0;
    // The pen-button command dialog; true with the chosen action text on OK.
    virtual bool ChoosePenButtonAction(const QString& current, QString* chosen) = 0;
    // The Config folder of the data folder (ends with a separator).
    virtual QString ConfigFolder() = 0;
    // The current user's configuration file, empty without a current user.
    virtual QString CurrentUserConfigPath() = 0;
    // Opens the function-key editor on the device's solutions (one at a time).
    virtual void ShowFunctionKeyEditor(KpUnifiedDevice* device) = 0;

protected:
    ~IKpDeviceFrame() = default;
};
