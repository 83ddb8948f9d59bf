// The link to the whiteboard application: requests on message 1425 (and the
// board-communication, dual-pen and identity requests of other programs)
// arrive at the service's window "Tev-Quillpost"; pen points (1427), board
// events (1425), hotkey buttons (1426) and board state (1605) are posted back
// to the registered window. With the socket link on (COMMON/usesocket 1) the
// senders send frames to the TCP client instead and window requests are
// ignored.
#pragma once

#include "interfaces/KpBoardLink.h"
#include "platform/win/KpWindowMessages.h"
#include "service/pen/PubInterfaces.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

class Pub;
class CPubInjection;
class PUBComClass;
class CAppSocket;

// Message numbers of the link (interfaces/KpBoardLink.h).
constexpr UINT WM_BOARD_APP = kp::boardlink::kBoardMsgEvent;          // requests and board events
constexpr UINT WM_BOARD_BUTTON = kp::boardlink::kBoardMsgButton;      // hotkey buttons
constexpr UINT WM_BOARD_PEN = kp::boardlink::kBoardMsgPen;            // pen points
constexpr UINT WM_BOARD_SOL9_DOWN = kp::boardlink::kBoardMsgSol9Down; // keys of hotkey solution 9
constexpr UINT WM_BOARD_SOL9_UP = kp::boardlink::kBoardMsgSol9Up;
constexpr UINT WM_BOARD_COMM = kp::boardlink::kBoardMsgComm;          // board-communication request
constexpr UINT WM_BOARD_DUALPENCHK = kp::boardlink::kBoardMsgDualPenCheck;
constexpr UINT WM_BOARD_STATE = kp::boardlink::kBoardMsgState;        // 2 a board is present, 1 none

// The service window's class and title.
using kp::boardlink::kServiceWindowClass;
using kp::boardlink::kServiceWindowTitle;

// What the link asks of the rest of the service.
struct WinAppHooks {
    // Service language number (code 228, TCP command 6): set and apply.
    std::function<void(int language)> applyLanguage;
    // Pen mode of IR HID boards: 1 single pen, 2 dual pen (code 234).
    std::function<void(int mode)> setPenMode;
    // Starts a program by absolute path with its arguments (never a shell).
    std::function<bool(const QString& program, const QStringList& args)> startProgram;
    // Opens a file with the desktop's handler (solution 9 key 12).
    std::function<bool(const QString& path)> openPath;
};

struct WinAppSettings {
    int useSocket = 0;      // COMMON/usesocket
    QString appPath;        // PATH/appPath
    QString dutchAppPath;   // PATH/DutchAppPath
};

class CWinAppLink final : public IPubAppLink {
public:
    CWinAppLink(Pub& pub, CPubInjection* injection, PUBComClass* bridge);
    ~CWinAppLink() override;

    void setSocket(CAppSocket* socket) { m_socket = socket; }
    void setHooks(WinAppHooks hooks) { m_hooks = std::move(hooks); }
    // The main window's own messages (WM_CLOSE, WM_DISPLAYCHANGE): answers
    // true when it handled one.
    using ShellMessageHandler = std::function<bool(UINT msg, WPARAM wParam, LPARAM lParam)>;
    void setShellHandler(ShellMessageHandler handler) { m_shell = std::move(handler); }
    WinAppSettings& settings() { return m_settings; }
    // Reads usesocket, the paths and the contact parameters from ServerConfig.
    void LoadServerConfig();

    // The service window: class "BestBoardComm", title "Tev-Quillpost".
    HWND CreateServiceWindow();
    HWND serviceWindow() const { return m_window; }
    // The window procedure of the service window (answers with ReplyMessage).
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    void ProcessWinMsg(int code, LPARAM value);
    void ProcessWinMsg_Boardcom(WPARAM subCode, LPARAM window);
    void ProcessWinMsg_DualPenCheck(WPARAM wParam, LPARAM lParam);
    LRESULT ProcessWinMsg_CopyData(const COPYDATASTRUCT* cds);

    // IPubAppLink
    int IsAppAlive() override;
    void ConnectedChanged(int state) override;
    void SwitchToPen(int seq, int mtPenID, int absX, int absY) override;
    void EnterSpecialStatus(int status, int param) override;
    void SendPenSignal(int comNo, int penID, int penType, int absX, int absY, int parm1, int parm2) override;
    void Start(int kind) override;
    int IsPqAppRunning() override;
    void SetPenNoSignal(int seq, int pen, int noSignal, int penType, int absX, int absY) override;
    void FreeShareMemory() override {}

    void SwitchToPen_MT(int seq, int mtPenID, int pixX, int pixY);
    // A hotkey button (APP_SendButtonToApp): a frame with the socket link,
    // else message 1426 (or the commands of solutions 9, 13 and 14).
    void SendButtonToApp(int comNo, int penID, int penType, int solutionID, int keyNo, int posFlag,
                         int pixX, int pixY);
    // One point of the brush (pen types 11 down, 13 up; value its width):
    // pen 9 on 1427 with pixel coordinates and the value in lParam's high
    // word, or a brush frame with the socket link.
    void SendBrushPoint(int seq, int penID, int penType, int absX, int absY, int value);
    // Posts one pen point on 1427: wParam (pen * 3 + state) * 65536 + x, lParam y.
    void PostPenPoint(int pen, int state, int x, int y);

    // Switches set by the requests.
    int mainPenAsPoints() const { return m_mainPenAsPoints; }
    int secondPensInPixels() const { return m_secondPensPixels; }
    int storedSwitch() const { return m_storedSwitch; }
    int penMode() const { return m_penMode; }
    int language() const { return m_language; }
    bool isRegistered() const { return m_registered && m_appWindow != nullptr; }
    HWND registeredWindow() const { return m_appWindow; }
    // The registered window exists (window link only).
    bool IsRegisteredWindowAlive();
    // Called by the socket link for its requests.
    void SetLanguage(int language);
    void SetMouseControl(int stored, int pressHoldRight, int serviceDoubleClick);
    void SetRover(int on);
    void SetRoverByService(int on);

    // Service language number of a Windows language id.
    static int LanguageOfWindowsId(int id);
    // The one-byte identity answer to a text and a marker.
    static int IdentityAnswer(const QByteArray& text, const QByteArray& marker);

private:
    bool socketMode() const { return m_settings.useSocket == 1; }
    void post(UINT msg, WPARAM wp, LPARAM lp);
    void send200(UINT msg, WPARAM wp, LPARAM lp);
    void sendFrame(std::initializer_list<int> bytes);
    void WinAPP_SendPenSignal(int comNo, int penID, int penType, int absX, int absY, int parm1, int parm2);
    void WinAPP_SendButtonToApp(int comNo, int penID, int penType, int solutionID, int keyNo, int posFlag,
                                int pixX, int pixY);
    bool runApp(const QStringList& args);
    int firstSeq() const;

    Pub& m_pub;
    CPubInjection* m_inj;
    PUBComClass* m_bridge;
    CAppSocket* m_socket = nullptr;
    WinAppHooks m_hooks;
    ShellMessageHandler m_shell;
    WinAppSettings m_settings;
    HWND m_window = nullptr;

    std::atomic<HWND> m_appWindow{nullptr};
    std::atomic<int> m_registered{0};
    std::atomic<int> m_storedSwitch{1};
    std::atomic<int> m_mainPenAsPoints{0};
    std::atomic<int> m_secondPensPixels{0};
    std::atomic<int> m_penMode{0};
    std::atomic<int> m_language{0};
    int m_lastTraySlot = -1;
    int m_sigDown[8][30] = {};
    int m_brushDown[8][30] = {};
    static constexpr int kBrushPen = 9;
};
