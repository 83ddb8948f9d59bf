// Hotkeys of the boards: presses on the printed keys along the board's edges,
// keys the board reports itself and the simulated keys of the service's
// hotkey page. A press becomes a keyboard shortcut injected by the service,
// a button message to the application, a long press, or a calibration.
#pragma once

#include "service/pen/PubInterfaces.h"

#include <QList>

#include <cstdint>
#include <functional>

class Pub;
class CPubInjection;
class CWinAppLink;
class PUBComClass;

// One button solution of UnifiedDevice.xml.
struct ButtonSolution {
    int solutionID = 0;
    int buttonNum = 0;
    struct Button {
        int type = 0;     // 0 application only, 1 service only, 2 compound, 3 other
        int function = 0; // shortcut code
    };
    QList<Button> buttons;
};

struct KeySettings {
    int hotkeyMode = 0;  // COMMON/hotkeymode
    int dual = 0;        // COMMON/DUAL
};

class CPubKeys final : public IPubKeys {
public:
    CPubKeys(Pub& pub, CPubInjection* injection, CWinAppLink* app, PUBComClass* bridge);

    // The button-solution table (up to 40 solutions).
    void setSolutions(QList<ButtonSolution> solutions);
    KeySettings& settings() { return m_set; }

    // IPubKeys
    void ProcessKeyPress(int comNo, int penID, int penType, int keyNo, int side, int offX, int offY, int keyX,
                         int keyY) override;
    void DoKeyPress(int comNo, int keyNo) override;

    void Pub_SimulateKeyPress(int solutionID, int buttonID);

    int pressedKey() const { return m_preButtonNo; }

private:
    const ButtonSolution* findSolution(int id) const;
    static bool isEMFamily(int boardType, int compositeSource);
    int64_t now() const;

    Pub& m_pub;
    CPubInjection* m_inj;
    CWinAppLink* m_app;
    PUBComClass* m_bridge;
    QList<ButtonSolution> m_solutions;
    KeySettings m_set;

    // The pressed key (renumbered), its raw number, side, pixel position and time.
    int m_preButtonNo = -1;
    int m_preRawKey = -1;
    int m_preSide = 0;
    int m_preX = 0, m_preY = 0;
    int64_t m_preTime = -1;
    bool m_pressedFlag[10] = {};
    // The last executed key and its time.
    int m_lastKey = -1;
    int64_t m_lastKeyTime = 0;
    bool m_executedOnce = false;
};
