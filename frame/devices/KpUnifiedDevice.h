// KpUnifiedDevice: the application's client of the board service. It finds
// the service window "Tev-Quillpost", registers the frame window with it,
// switches the service's modes and turns what the service sends into pen
// texts for the canvas: pen points (1427) into one contact per pen, board
// events (1425) into tool and colour changes, keys and pen buttons (1426)
// into the actions of the current function-key solution.
#pragma once

#include "frame/devices/KpDevice.h"
#include "frame/devices/KpUniSolutions.h"

#include <QPoint>

#include <memory>

class QTimer;
struct IKpPrimitiveItemRange;

// Board kind 7 (composite board) as the service reported it; 0 otherwise.
int KpCompositeBoardKind();
void KpSetCompositeBoardKind(int kind);

class KpUnifiedDevice : public CKpDevice {
public:
    static constexpr int kPens = 10;
    // How long a request may wait for the service before it counts as absent.
    static constexpr int kRequestTimeoutMs = 3000;
    // How often an open contact checks that the service window still exists.
    static constexpr int kWatchIntervalMs = 250;
    // How often an opened client checks that its service window still exists
    // (a service that ended and started again is registered with again).
    static constexpr int kServiceWatchMs = 1000;

    KpUnifiedDevice(IKpDeviceFrame* frame, HWND clientWindow);
    ~KpUnifiedDevice() override;

    bool Open() override;
    bool AfterOpen() override;
    HRESULT OnPenPointMessage(WPARAM wParam, LPARAM lParam, IKpMessageMgr* mgr) override;
    HRESULT OnBoardEventMessage(WPARAM wParam, LPARAM lParam, IKpMessageMgr* mgr) override;
    HRESULT OnButtonMessage(WPARAM wParam, LPARAM lParam, IKpMessageMgr* mgr) override;
    void SendCommand(int code, intptr_t value) override;
    int GetType() const override { return kpDeviceUnified; }
    void ShowKeyEditor() override;
    bool OffersBoardSetup() const override { return opened(); }
    void ShowPenButtonSetup() override;
    QString GetName() const override { return QStringLiteral("UnifiedDevice"); }
    bool IsPenSwitchAvailable() const override { return false; }
    void SwitchPen(int count) override;
    void ReloadSolutions() override;
    int GetSolutionId() override;

    void SavePenButtonCommand();
    void LoadPenButtonCommand();
    bool IsBoardInputAccepted();

    // Ends every open contact with an up at its last point (the service
    // window has gone); answers how many contacts were ended.
    int EndOpenContacts(const char* why);
    // The service's board event 10: a first board connected (1) or the last
    // one gone (0). A connected board may be of another kind than the last:
    // the modes are switched again.
    void BoardConnectionChanged(int state);
    // One step of the service watch: when the service window has gone, ends
    // the open contacts, and when a service window is there again, registers
    // the frame window with it and switches its modes. Answers whether the
    // client is registered with a service window that exists.
    bool KeepRegistered();

    HWND serviceWindow() const { return m_service; }
    bool pensSame() const { return m_pensSame; }
    bool anyPenDown() const;
    QPoint eventPoint() const { return m_eventPoint; }
    const QString& penButtonCommand() const { return m_penButtonCommand; }
    KpUniSolutions* solutions() const { return m_solutions.get(); }
    // The solutions as UnifiedDevice.xml ships them, without the user's own actions.
    void LoadDefaultSolutions();
    IKpPrimitiveItemRange* pickedRange() const { return m_picked.get(); }
    bool fingerMode() const { return m_fingerMode; }
    bool eraserPress() const { return m_eraserPress; }

private:
    // Sends one request on 1425; 0 when the service does not answer in time.
    LRESULT request(int code, intptr_t value);
    // Re-finds and re-registers the service window when it has gone.
    bool ensureService();
    bool findService();
    // Registers the frame window with a service window found again and
    // switches the new service's modes as Open does.
    void registerAgain();
    // Open's steps after the registration: the modes of the service.
    bool switchModes();
    void route(IKpMessageMgr* mgr, UINT message, const QString& text);
    void setDeviceType(int type);
    void watchContacts(bool on);
    int canvasIndex(int index) const;

    // Board events.
    QPoint rawPoint(LPARAM lp) const;
    QPoint normalizedPoint(LPARAM lp) const;
    void runCommand(int id, const QString& parameter);
    void penSelection(WPARAM wp, LPARAM lp, IKpMessageMgr* mgr);
    void penTray(int slot);
    void pickPicturesInArea(WPARAM wp, LPARAM lp);
    void transformPicked(int code, LPARAM lp);
    void routeUpAndTouchEnd(QPoint p, IKpMessageMgr* mgr);

    // Keys.
    bool standardFrame() const;
    void adjustActionForSolution6(QString* action, int key, bool* newSlide);
    void adjustActionForSolution2(QString* action, bool* newSlide);
    HRESULT executeTools(const QString& content, int key, int side, int position, bool newSlide);

    HWND m_service = nullptr;
    int m_down[kPens] = {};
    int m_state[kPens] = {};
    int m_moves[kPens] = {};
    QString m_lastText[kPens];
    bool m_pensSame = true;
    std::unique_ptr<KpUniSolutions> m_solutions;
    QString m_penButtonCommand = QStringLiteral("ID_SLIDE_TRANSFORMER_ROVE");
    QPoint m_eventPoint;
    kp::ComPtr<IKpPrimitiveItemRange> m_picked;
    bool m_fingerMode = false;
    bool m_eraserPress = false;
    const float m_scaleUp = 1.25f;
    const float m_scaleDown = 0.8f;
    const float m_rotateStep = 0.17453292f;
    kp::ComPtr<IKpMessageMgr> m_lastMgr;
    std::unique_ptr<QTimer> m_watch;
    std::unique_ptr<QTimer> m_serviceWatch;
    // Open switched the service's modes (a service found again gets them too).
    bool m_switched = false;
    // The service answered that it cannot move the pointer (no injection).
    bool m_pointerStill = false;
};
