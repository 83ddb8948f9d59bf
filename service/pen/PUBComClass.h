// The bridge from the pen and board layers to the service's user interface:
// one QObject whose signals reach the slots of the same names on the main
// window. Reader threads emit; since the main window lives on the GUI
// thread, every emission is delivered there later as a queued call.
#pragma once

#include "service/pen/PubInterfaces.h"

#include <QObject>

class PUBComClass final : public QObject {
    Q_OBJECT
public:
    explicit PUBComClass(QObject* parent = nullptr) : QObject(parent) {}

    // Connects the eleven signals to the slots of the same signature on the
    // main window (automatic connection: queued across threads). Answers
    // how many were connected.
    int ConnectToMainWindow(QObject* mainWindow);

    void EmitBoardConnected(int comNo) { emit BoardConnected(comNo); }
    void EmitBoardDisconnectd(int comNo) { emit BoardDisconnectd(comNo); }
    void EmitGetCalibratePoint(int boardType, int x, int y) { emit GetCalibratePoint(boardType, x, y); }
    void EmitGetOriginData(int boardType, int x, int y) { emit GetOriginData(boardType, x, y); }
    void EmitGetTestPoint(int comNo, int boardType, int penID, int mtPenID, int x, int y, int pixX,
                          int pixY, int penType, int parm1, int parm2, int parm3, int parm4) {
        emit GetTestPoint(comNo, boardType, penID, mtPenID, x, y, pixX, pixY, penType, parm1, parm2,
                          parm3, parm4);
    }
    void EmitGetTestButton(int comNo, int penID, int keyNo, int side, int offX, int offY, int p1, int p2) {
        emit GetTestButton(comNo, penID, keyNo, side, offX, offY, p1, p2);
    }
    void EmitPenLeftBoard(int comNo) { emit PenLeftBoard(comNo); }
    void EmitDoCalibrate(int comNo) { emit DoCalibrate(comNo); }
    void EmitQuitCalibrate(int comNo) { emit QuitCalibrate(comNo); }
    void EmitRefreshMenu() { emit RefreshMenu(); }
    void EmitRefreshIRGui() { emit RefreshIRGui(); }

signals:
    void BoardConnected(int comNo);
    void BoardDisconnectd(int comNo);
    void GetCalibratePoint(int boardType, int x, int y);
    void GetOriginData(int boardType, int x, int y);
    void GetTestPoint(int comNo, int boardType, int penID, int mtPenID, int x, int y, int pixX, int pixY,
                      int penType, int parm1, int parm2, int parm3, int parm4);
    void GetTestButton(int comNo, int penID, int keyNo, int side, int offX, int offY, int p1, int p2);
    void PenLeftBoard(int comNo);
    void DoCalibrate(int comNo);
    void QuitCalibrate(int comNo);
    void RefreshMenu();
    void RefreshIRGui();
};

// The process-wide bridge (made before main runs).
extern PUBComClass* const g_pub_com_class;

// What the dispatcher hands on, emitted through a bridge (the process-wide
// one unless another is given).
class PubEventSignals final : public IPubBoardEvents {
public:
    explicit PubEventSignals(PUBComClass* bridge = g_pub_com_class) : m_bridge(bridge) {}
    void BoardConnected(int comNo) override { m_bridge->EmitBoardConnected(comNo); }
    void BoardDisconnectd(int comNo) override { m_bridge->EmitBoardDisconnectd(comNo); }
    void GetCalibratePoint(int boardType, int x, int y) override {
        m_bridge->EmitGetCalibratePoint(boardType, x, y);
    }
    void GetOriginData(int boardType, int x, int y) override { m_bridge->EmitGetOriginData(boardType, x, y); }
    void GetTestPoint(int comNo, int boardType, int penID, int mtPenID, int x, int y, int pixX, int pixY,
                      int penType, int parm1, int parm2, int parm3, int parm4) override {
        m_bridge->EmitGetTestPoint(comNo, boardType, penID, mtPenID, x, y, pixX, pixY, penType, parm1,
                                   parm2, parm3, parm4);
    }
    void PenLeftBoard(int comNo) override { m_bridge->EmitPenLeftBoard(comNo); }
    void QuitCalibrate(int comNo) override { m_bridge->EmitQuitCalibrate(comNo); }
    void RefreshMenu() override { m_bridge->EmitRefreshMenu(); }
    PUBComClass* bridge() const { return m_bridge; }

private:
    PUBComClass* m_bridge;
};
