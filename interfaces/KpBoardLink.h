// The window link between the board service and the whiteboard application:
// the service's window, the messages both sides exchange, the request codes
// the application sends on the request message and the event codes the
// service posts back on it. Both halves include this one header, so a number
// is written once.
//
// Requests: message kBoardMsgEvent sent to the service window with the
// request code in wParam and a value in lParam; the service answers with
// ReplyMessage. Events: posted to the registered window on the same message,
// the event code in wParam ((pen << 16) + kBoardEventPenSwitch for a pen
// switch). Pen points go on kBoardMsgPen as wParam (pen * 3 + state) * 65536
// + x, lParam y; hotkey buttons on kBoardMsgButton.
#pragma once

#include <QString>

namespace kp::boardlink {

// The service's window.
inline constexpr const char* kServiceWindowClass = "BestBoardComm";
inline constexpr const char* kServiceWindowTitle = "Tev-Quillpost";
inline constexpr const char16_t* kServiceWindowTitleU = u"Tev-Quillpost";
inline QString ServiceWindowTitle() { return QString::fromUtf16(kServiceWindowTitleU); }

// Messages.
inline constexpr unsigned kFrameMsgPenState = 1424;  // the current pen, routed inside the application ("pen;x;y;")
inline constexpr unsigned kBoardMsgEvent = 1425;     // WM_USER + 401: requests to the service, board events from it
inline constexpr unsigned kBoardMsgButton = 1426;    // hotkey buttons and pen buttons
inline constexpr unsigned kBoardMsgPen = 1427;       // pen points
inline constexpr unsigned kBoardMsgSol9Down = 1524;  // keys of hotkey solution 9
inline constexpr unsigned kBoardMsgSol9Up = 1525;
inline constexpr unsigned kBoardMsgComm = 1584;      // board-communication request of another program
inline constexpr unsigned kBoardMsgDualPenCheck = 1590;
inline constexpr unsigned kBoardMsgState = 1605;     // wParam 2 a board is present, 1 none

// Pen point states in the high word of a pen point's wParam (pen * 3 + state).
inline constexpr int kPenPointUp = 0;
inline constexpr int kPenPointDown = 1;
inline constexpr int kPenPointMove = 2;

// Request codes (wParam of kBoardMsgEvent sent to the service).
enum BoardRequest : int {
    kRequestRegister = 100,           // lParam the application window; answers 1 with a board
    kRequestPenInput = 101,           // the canvas takes pen input (value: canvas window)
    kRequestMouseInput = 102,         // the canvas takes mouse input
    kRequestCanvasOpened = 103,       // a board device started over the canvas window (value); answers nothing
    kRequestCanvasClosed = 104,       // that device ended
    kRequestDoubleClick = 220,        // service double-click switch
    kRequestPressHoldRight = 221,     // press-and-hold right-click switch
    kRequestStoredSwitch = 222,       // a switch the service only keeps
    kRequestAllSwitches = 223,        // 220 to 222 at once
    kRequestBoardType = 224,          // the first board's type, 0 without one
    kRequestBoardPresent = 225,       // 1 with a board
    kRequestExpressKey = 226,         // the first board's express key
    kRequestLanguage = 228,           // the interface language id
    kRequestBoardKind = 229,          // the first board's kind as the application knows it, -1 without one
    kRequestPenMode = 234,            // 1 single pen, 2 dual pen (IR HID boards)
    kRequestAlive = 240,              // answers 1
    kRequestTouchPressure = 241,
    kRequestTouchWidth = 242,
    kRequestTouchHeight = 243,
    kRequestMainPenAsPoints = 244,    // the working pen's points also as pen points
    kRequestSecondPensPixels = 245,   // second pens in pixels, every pen posted
    kRequestCompositeSource = 246,    // 0 IR, 1 EM, 2 both
    kRequestRover = 247,
    kRequestRoverByService = 248,
    kRequestEnableTouch = 249,        // the service's multi-touch flag
    kRequestPointerMoves = 261,       // 1 the pens move the pointer, 2 they cannot, 0 an older service
    kRequestCalibrate = 400,          // opens the calibration of the first board
    kRequestDriverVersion = 460,
};

// Answers of kRequestBoardKind the application tells apart.
inline constexpr int kBoardKindNone = -1;
inline constexpr int kBoardKindPensApart = 1; // EM boards: pens are not the same pen
inline constexpr int kBoardKindDual = 7;      // composite EM and IR board
// Answers of kRequestPointerMoves.
inline constexpr int kPointerMoves = 1;
inline constexpr int kPointerStill = 2;

// Event codes (wParam of kBoardMsgEvent posted to the application).
enum BoardEvent : int {
    kBoardEventConnection = 10,       // lParam 1 first board connected, 0 last board gone
    kBoardEventPenSwitch = 12,        // the active pen changed to the pen in wParam's high word
    kBoardEventEraserDown = 20,
    kBoardEventEraserUp = 21,
    kBoardEventPenButton = 22,
    kBoardEventStatus14 = 23,
    kBoardEventStatus15 = 24,
    kBoardEventPenTray = 30,          // lParam the tray slot
    kBoardEventRoverBegin = 40,
    kBoardEventRoverEnd = 41,
    kBoardEventPickArea = 50,         // picture gesture: pick the pictures in an area
    kBoardEventGrow = 51,             // 51 to 58: transform the picked pictures about the point
    kBoardEventShrink = 52,
    kBoardEventWiden = 53,
    kBoardEventNarrow = 54,
    kBoardEventHeighten = 55,
    kBoardEventFlatten = 56,
    kBoardEventTurnLeft = 57,
    kBoardEventTurnRight = 58,
    kBoardEventTransformFirst = kBoardEventGrow,
    kBoardEventTransformLast = kBoardEventTurnRight,
    kBoardEventSelect = 59,
    kBoardEventContactEraser = 60,    // an eraser sized by the contact (lParam 0 to 255)
    kBoardEventPickEnd = 61,          // the picture gesture ends
    kBoardEventPointTest = 70,        // answers 1 when a page lies under the raw point
    kBoardEventCompositePen = 71,     // lParam 2 IR takes the composite pen, 1 EM takes it
    kBoardEventCompositeEMDown = 72,  // where the EM pen of a composite board came down
};

} // namespace kp::boardlink
