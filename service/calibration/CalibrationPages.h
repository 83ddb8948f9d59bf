// The open full-screen pages of the service and the board events that reach
// them: the board event window (BestBoardComm) hands every calibration
// sample, pen-up, quit press, disconnection and test report to the one page
// that gui_WidgetType names. Also the launchers that open the pages.
//
// The slots carry the names and signatures of the board event signals, so a
// bridge can be connected to this object directly (tests do).
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class Calibrate;
class HotKeyTest;
class HotkeyCalibrate;
class ComplexBrdCalibrate;
class SetScreen;

class CalibrationPages final : public QObject {
    Q_OBJECT
public:
    static CalibrationPages& instance();

    // Opens the calibration page of slot seq in the current calibration
    // mode on the area the screen settings give (the board must already be
    // in calibration mode). Null when the board cannot be calibrated; then
    // the board leaves calibration mode again.
    Calibrate* CreateCalibrate(int seq);
    // Puts the board of slot seq into calibration mode and opens the page;
    // null (logged) when either fails.
    Calibrate* StartCalibration(int seq);
    // The tray's left- and right-half calibration (dual boards).
    Calibrate* StartHalfCalibration(int position);
    // Puts every board into test mode and opens the test page.
    HotKeyTest* StartTestPage();
    SetScreen* OpenSetScreen();
    // The production pages (opened by the board-information writer).
    HotkeyCalibrate* StartHotkeyCalibration();
    ComplexBrdCalibrate* StartCompositeCalibration();

    Calibrate* calibratePage() const;
    HotKeyTest* testPage() const;
    HotkeyCalibrate* hotkeyPage() const;
    ComplexBrdCalibrate* compositePage() const;
    SetScreen* setScreen() const;

    // Presses a hotkey of a button solution as a board would (the simulated
    // hotkey dialog); the service sets it to its key handling.
    std::function<void(int solution, int key)> simulateKeyPress;

public slots:
    void GetCalibratePoint(int boardType, int x, int y);
    void GetTestPoint(int comNo, int boardType, int penID, int mtPenID, int x, int y, int pixX, int pixY, int penType,
                      int parm1, int parm2, int parm3, int parm4);
    void GetTestButton(int comNo, int penID, int keyNo, int side, int offX, int offY, int p1, int p2);
    void PenLeftBoard(int comNo);
    void QuitCalibrate(int comNo);
    void BoardDisconnectd(int comNo);

private:
    CalibrationPages() = default;
    QPointer<Calibrate> m_calibrate;
    QPointer<HotKeyTest> m_test;
    QPointer<HotkeyCalibrate> m_hotkey;
    QPointer<ComplexBrdCalibrate> m_composite;
    QPointer<SetScreen> m_setScreen;
};
