// Mouse and touch injection of the pen layer: every pen stroke ends here as
// a press, move or release of the system pointer, of the virtual mouse of the
// injection driver, or as a touch contact of its multi-touch screen. Pen ids
// of boards become multi-touch ids (1..29) through the dispatcher.
//
// Roads: with the driver not ready, the system pointer; with multi-touch not
// supported or not enabled, or a board whose screen area does not start at
// (0, 0), the virtual mouse; otherwise touch contacts.
#pragma once

#include "platform/input/KpInput.h"
#include "service/pen/PubInterfaces.h"

#include <atomic>
#include <functional>
#include <memory>

class Pub;
class CWinAppLink;

class CPubInjection final : public IPubInjection {
public:
    // The backend is borrowed; null uses the one InitMT makes.
    explicit CPubInjection(Pub& pub, kp::input::InputBackend* backend = nullptr);
    ~CPubInjection() override;

    // Makes (or takes) the backend and decides g_nIsMTOK; once.
    void InitMT();
    int isMTOK() const { return m_isMTOK; }
    // Switches the touch road off again (g_nIsMTOK 0).
    void DisableMT() { m_isMTOK = 0; }

    void setAppLink(CWinAppLink* link) { m_app = link; }
    // The short waits between presses (tests turn them off).
    void setSleeps(bool on) { m_sleeps = on; }
    // Code 10 presses nothing while this answers true (no page open and the
    // service's own window active). Default: never.
    void setOwnWindowActive(std::function<bool()> f) { m_ownWindowActive = std::move(f); }
    // Code 11 asks for a calibration of the board.
    void setCalibrate(std::function<void(int comNo)> f) { m_calibrate = std::move(f); }

    // IPubInjection
    void SimulateMouseDown(int flag, int comNo, int absX, int absY) override;
    void SimulateMouseUp(int flag, int comNo, int absX, int absY) override;
    void SimulateMouseMove(int comNo, int absX, int absY) override;
    void SimulateMouseDClick(int flag, int comNo, int absX, int absY) override;
    void SimulateMouseRight(int flag, int comNo, int absX, int absY) override;
    void SimulateMouseWheel(int delta) override;
    void SimulateShortcutKey(int comNo, int code) override;

    void VirtualMouseDown();
    void MT_MouseDown(int seq, int penID, int pixX, int pixY);
    void MT_MouseUp(int seq, int penID);

    // Contact parameters (COMMON/mtpenpressure, mtpenwidth, mtpenheight).
    std::atomic<int> mtPressure{18000}, mtWidth{20}, mtHeight{20};

    int leftDown() const { return m_leftDown; }
    int mtWorkPenID() const { return m_mtWorkPenID; }
    // The last injected pixel position.
    int lastX() const { return m_lastX; }
    int lastY() const { return m_lastY; }
    // The backend in use (null before InitMT when none was given).
    kp::input::InputBackend* backend() const;
    // Desktop pixels of an absolute board position (0..65535) of a slot.
    bool toPixels(int seq, int absX, int absY, int* px, int* py) const;

private:
    enum class Road { System, Virtual, Touch };
    Road roadFor(int seq) const;
    void mirror(int state, int px, int py);
    void remember(int flag, int seq, int absX, int absY);
    void sleepMs(int ms) const;
    int contactsDown() const;
    int contactsDown(int seq) const; // of one slot's pens
    int workPenIndex() const;

    Pub& m_pub;
    kp::input::InputBackend* m_backend;
    std::unique_ptr<kp::input::InputBackend> m_own;
    CWinAppLink* m_app = nullptr;
    std::atomic<int> m_isMTOK{0};
    int m_leftDown = 0;
    int m_lastX = 0, m_lastY = 0;
    bool m_contact[30] = {};
    int m_mtWorkPenID = 0;
    bool m_sleeps = true;
    std::function<bool()> m_ownWindowActive;
    std::function<void(int)> m_calibrate;
};
