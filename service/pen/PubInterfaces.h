// What the pen layer hands on: mouse and touch injection, the link to the
// whiteboard application, the board event signals of the GUI and the hotkey
// handling. The service fills these with its real parts; tests record them.
// Every call comes from the thread that holds the dispatcher lock (or the GUI
// thread for mode changes), so implementations need no lock of their own for
// the pen layer's sake.
#pragma once

// Mouse and touch injection. Positions are absolute (0..65535 over the
// board's screen area); with flag 1 the position is used and remembered,
// with flag 0 the remembered one is used.
class IPubInjection {
public:
    virtual ~IPubInjection() = default;
    virtual void SimulateMouseDown(int flag, int comNo, int absX, int absY) = 0;
    virtual void SimulateMouseUp(int flag, int comNo, int absX, int absY) = 0;
    virtual void SimulateMouseMove(int comNo, int absX, int absY) = 0;
    virtual void SimulateMouseDClick(int flag, int comNo, int absX, int absY) = 0;
    virtual void SimulateMouseRight(int flag, int comNo, int absX, int absY) = 0;
    virtual void SimulateMouseWheel(int delta) = 0;
    // A keyboard shortcut by its code (1 Page Down, 2 Page Up, ...).
    virtual void SimulateShortcutKey(int comNo, int code) = 0;
};

// The registered whiteboard application (window messages or the socket).
class IPubAppLink {
public:
    virtual ~IPubAppLink() = default;
    virtual int IsAppAlive() = 0;
    virtual void ConnectedChanged(int state) = 0;
    virtual void SwitchToPen(int seq, int mtPenID, int absX, int absY) = 0;
    virtual void EnterSpecialStatus(int status, int param) = 0;
    virtual void SendPenSignal(int comNo, int penID, int penType, int absX, int absY, int parm1,
                               int parm2) = 0;
    virtual void Start(int kind) = 0;
    // Hand-over mode of the other vendor's pen application.
    virtual int IsPqAppRunning() = 0;
    virtual void SetPenNoSignal(int seq, int pen, int noSignal, int penType, int absX, int absY) = 0;
    virtual void FreeShareMemory() = 0;
};

// Board event signals, delivered to the GUI thread by the service.
class IPubBoardEvents {
public:
    virtual ~IPubBoardEvents() = default;
    virtual void BoardConnected(int comNo) = 0;
    virtual void BoardDisconnectd(int comNo) = 0;
    virtual void GetCalibratePoint(int boardType, int x, int y) = 0;
    virtual void GetOriginData(int boardType, int x, int y) = 0;
    virtual void GetTestPoint(int comNo, int boardType, int penID, int mtPenID, int x, int y,
                              int pixX, int pixY, int penType, int parm1, int parm2, int parm3,
                              int parm4) = 0;
    virtual void PenLeftBoard(int comNo) = 0;
    virtual void QuitCalibrate(int comNo) = 0;
    virtual void RefreshMenu() = 0;
};

// Hotkey handling: presses on the strips and their execution.
class IPubKeys {
public:
    virtual ~IPubKeys() = default;
    virtual void ProcessKeyPress(int comNo, int penID, int penType, int keyNo, int side, int offX,
                                 int offY, int keyX, int keyY) = 0;
    virtual void DoKeyPress(int comNo, int keyNo) = 0;
};
