/*
 * Links the board service with the whiteboard application in both directions. Requests arrive at a
 * message window, where WindowProc hands them to one handler per message kind; these answer from
 * the board pool and the shared settings, or change them. Pen points, buttons and status changes
 * go out either as messages to the registered application window or, in socket mode, as framed
 * bytes. Most senders first ask IsAppAlive, so registration or a connected client has to come
 * before anything is delivered. The pen-down tables shared by the pen senders turn repeated downs
 * into moves and drop lifts without a down.
 */
#include "service/pen/WinAPP.h"

#include "service/pen/AppSocket.h"
#include "service/pen/PUBComClass.h"
#include "service/pen/Pub.h"
#include "service/pen/PubInjection.h"
#include "service/pen/PubTrace.h"
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"
#include "service/shell/ServerConfig.h"

#include <algorithm>

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <cstring>

namespace {

// Gives the hook a plain two-argument function; the started program runs on independently of the
// service.
bool startDetached(const QString& program, const QStringList& args) {
    return QProcess::startDetached(program, args);
}

// Start values of the switches that fall back when the application goes.
void resetSwitches(Pub& pub, std::atomic<int>& stored) {
    pub.settings().serviceDoubleClick = 1;
    pub.settings().pressHoldRight = 1;
    stored = 1;
    pub.setCompositeSource(2);
}

// Markers and start value of the identity answer (what the peer programs expect).
constexpr int kIdentityStart = 0x5A;
// Both markers have 16 characters, so IdentityAnswer folds at most 16 characters even though up to
// 64 are read.
const QByteArray kMarker1587 = QByteArrayLiteral("TevBoardServiceW");
const QByteArray kMarker1589 = QByteArrayLiteral("TevBoardServiceA");

} // namespace

CWinAppLink::CWinAppLink(Pub& pub, CPubInjection* injection, PUBComClass* bridge)
    : m_pub(pub), m_inj(injection), m_bridge(bridge) {
    // Default actions, replaceable through the hooks. Hooks are tested before each call, and so
    // are the injection and bridge pointers, which may be null.
    m_hooks.startProgram = startDetached;
    m_hooks.openPath = [](const QString& p) { return QDesktopServices::openUrl(QUrl::fromLocalFile(p)); };
}

CWinAppLink::~CWinAppLink() {
    // The window's callback captures this object, so the window must not outlive it.
    if (m_window)
        kp::win::DestroyWindow(m_window);
}

void CWinAppLink::LoadServerConfig() {
    m_settings.useSocket = ServerConfig.usesocket;
    m_settings.appPath = QString::fromLocal8Bit(ServerConfig.appPath);
    m_settings.dutchAppPath = QString::fromLocal8Bit(ServerConfig.DutchAppPath);
    // Start values only: the touch requests in ProcessWinMsg overwrite the same three members
    // while the service runs.
    if (m_inj) {
        m_inj->mtPressure = ServerConfig.mtpenpressure;
        m_inj->mtWidth = ServerConfig.mtpenwidth;
        m_inj->mtHeight = ServerConfig.mtpenheight;
    }
}

HWND CWinAppLink::CreateServiceWindow() {
    // A repeated call answers the existing window instead of making a second one.
    if (!m_window)
        m_window = kp::win::CreateMessageWindow(
            QString::fromLatin1(kServiceWindowClass), QString::fromUtf8(kServiceWindowTitle),
            [this](HWND h, UINT m, WPARAM w, LPARAM l) { return WindowProc(h, m, w, l); });
    return m_window;
}

// Handlers that call ReplyMessage set the sender's answer there. Where a handler leaves without
// replying, the 0 returned here is the answer, and several requests use that as their refusal.
LRESULT CWinAppLink::WindowProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    const char* tag = "winEvent";
    WriteDebugLog(LOG_CHANNEL_GUI, tag, 8, "Enter winEvent message process function!!!!");
    WriteDebugLog(LOG_CHANNEL_GUI, tag, 8, "Message ID == %d, wParam == %d, lParam == %d", int(msg), int(wParam),
                  int(lParam));
    switch (msg) {
    case WM_BOARD_APP:
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "receive UM_WBCOMMANDMSG from app:%d, %d", int(wParam), int(lParam));
        // The value is passed on at full width because a registration carries a window handle in
        // it; the other requests use only its int part.
        ProcessWinMsg(int(wParam), lParam);
        return 0;
    case WM_BOARD_COMM:
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "receive WM_BOARD_COMM from app:%d, %d", int(wParam), int(lParam));
        ProcessWinMsg_Boardcom(wParam, lParam);
        return 0;
    case WM_BOARD_DUALPENCHK:
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "receive WM_BOARD_DUALPENCHK from app:%d, %d", int(wParam), int(lParam));
        ProcessWinMsg_DualPenCheck(wParam, lParam);
        return 0;
    case WM_COPYDATA: {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "receive WM_COPYDATA from app");
        const LRESULT r = ProcessWinMsg_CopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        // The same value is replied and returned, so the sender gets one answer whichever counts.
        kp::win::ReplyMessage(r);
        return r;
    }
    // Every message not handled above is passed on, not just these two, and the sender gets 0.
    default:
        // WM_CLOSE and WM_DISPLAYCHANGE go to the main window.
        if (m_shell) m_shell(msg, wParam, lParam);
        return 0;
    }
}

int CWinAppLink::firstSeq() const { return m_pub.pool().GetFirstSeq(); }

// Maps Windows locale identifiers to the service's own language numbers. Regional variants share a
// number: 2055, Swiss German, gives 10 like 1031. Unlisted identifiers, among them 1033 for US
// English, give 2.
int CWinAppLink::LanguageOfWindowsId(int id) {
    switch (id) {
    case 2052: return 1;
    case 1045: return 3;
    case 1038: return 4;
    case 1054: return 5;
    case 1040: return 6;
    case 1042: return 7;
    case 1049: case 2073: return 8;
    case 1043: case 2067: return 9;
    case 1031: case 2055: return 10;
    case 1028: return 11;
    case 1034: case 2058: case 3082: case 4106: return 12;
    case 1036: case 2060: case 3084: case 4108: return 13;
    case 1057: return 14;
    case 1065: return 15;
    // The Arabic variants lie 1024 apart, because the low ten bits hold the primary language, here
    // 1, and the region sits above them.
    case 1: case 1025: case 2049: case 3073: case 4097: case 5121: case 6145: case 7169: case 8193:
    case 9217: case 10241: case 11265: case 12289: case 13313: case 14337: case 15361: case 16385:
        return 16;
    case 1030: return 17;
    case 1061: return 18;
    case 1035: return 19;
    case 1037: return 20;
    case 1048: case 2072: return 21;
    case 1051: return 22;
    case 1053: case 2077: return 23;
    case 1029: return 24;
    default: return 2;
    }
}

void CWinAppLink::SetLanguage(int language) {
    m_language = language;
    // The language is applied before the menu refresh, so the menu is rebuilt with the new texts.
    if (m_hooks.applyLanguage)
        m_hooks.applyLanguage(language);
    if (m_bridge)
        m_bridge->EmitRefreshMenu();
}

void CWinAppLink::SetMouseControl(int stored, int pressHoldRight, int serviceDoubleClick) {
    m_storedSwitch = stored;
    m_pub.settings().pressHoldRight = pressHoldRight;
    m_pub.settings().serviceDoubleClick = serviceDoubleClick;
}

void CWinAppLink::SetRover(int on) { m_pub.settings().rover = on; }
void CWinAppLink::SetRoverByService(int on) { m_pub.settings().roverByService = on; }

void CWinAppLink::ProcessWinMsg(int code, LPARAM value) {
    using kp::win::ReplyMessage;
    using namespace kp::boardlink;
    PUB_LOG(6, "WinAPP_ProcessWinMsg(%d, %d) g_nUseSocketWithAPP=%d\n", code, int(value), m_settings.useSocket);
    // In socket mode requests by window message change nothing, and the sender gets 0.
    if (socketMode())
        return;
    const int seq = firstSeq();
    // When this is true, first is not null; the cases below rely on that before they read the
    // board.
    const bool board = m_pub.pool().TotalNum() > 0 && seq >= 0;
    const CONNECTINFO* first = seq >= 0 ? &m_pub.pool().ConInfo[seq] : nullptr;
    PubSettings& s = m_pub.settings();
    const int v = int(value);
    switch (code) {
    case kRequestRegister:
        // The value is the application's window. Later posts go to it, and IsAppAlive checks again
        // each time that it still exists.
        m_appWindow = reinterpret_cast<HWND>(value);
        m_registered = 1;
        s.roverByService = 0;
        // Registration succeeds either way; the answer only tells whether a board is connected.
        ReplyMessage(board ? 1 : 0);
        return;
    case kRequestDoubleClick: s.serviceDoubleClick = v; ReplyMessage(1); return;
    case kRequestPressHoldRight: s.pressHoldRight = v; ReplyMessage(1); return;
    case kRequestStoredSwitch: m_storedSwitch = v; ReplyMessage(1); return;
    case kRequestAllSwitches:
        s.serviceDoubleClick = v;
        s.pressHoldRight = v;
        m_storedSwitch = v;
        ReplyMessage(1);
        return;
    case kRequestBoardType: ReplyMessage(board ? first->boardType : 0); return;
    case kRequestBoardPresent: ReplyMessage(board ? 1 : 0); return;
    case kRequestExpressKey: ReplyMessage(board ? m_pub.pool().HotInfo[seq].expressKey : 0); return;
    case kRequestLanguage:
        // Replies first, so the application does not wait while the language is applied and the
        // menu refreshed.
        ReplyMessage(1);
        SetLanguage(LanguageOfWindowsId(v));
        return;
    case kRequestBoardKind: {
        if (!board) {
            ReplyMessage(kBoardKindNone);
            return;
        }
        // A BOARD_EM2 board, for example, answers BOARD_EM, while kRequestBoardType gives the
        // unchanged type.
        const int t = first->boardType;
        // The application knows the second kinds by their first kind's code.
        ReplyMessage(t == BOARD_EM2 || t == BOARD_NEWEMIR_EM ? BOARD_EM
                     : t == BOARD_NEWEMIR                   ? BOARD_EMIR
                     : t == BOARD_IRMULT2                   ? BOARD_IRMULT
                                                            : t);
        return;
    }
    case kRequestPenMode:
        // Other values change nothing and get no reply here, so the sender reads 0 instead of 1.
        if (v != 1 && v != 2)
            return;
        m_penMode = v;
        if (m_hooks.setPenMode)
            m_hooks.setPenMode(v);
        if (m_bridge)
            m_bridge->EmitRefreshMenu();
        ReplyMessage(1);
        return;
    case kRequestAlive: ReplyMessage(1); return;
    case kRequestTouchPressure:
    case kRequestTouchWidth:
    case kRequestTouchHeight:
        // Touch sizes are taken only while touch is both supported and enabled; otherwise the
        // sender gets 0 and the old values stay.
        if (!(s.mtSupport && s.enableMT))
            return;
        // The nested choice yields the member itself, so a single assignment serves all three
        // requests.
        if (m_inj)
            (code == kRequestTouchPressure ? m_inj->mtPressure : code == kRequestTouchWidth ? m_inj->mtWidth : m_inj->mtHeight) = v;
        ReplyMessage(1);
        return;
    case kRequestMainPenAsPoints: m_mainPenAsPoints = v; ReplyMessage(1); return;
    case kRequestSecondPensPixels: m_secondPensPixels = v; ReplyMessage(1); return;
    case kRequestCompositeSource: m_pub.setCompositeSource(v); ReplyMessage(1); return;
    case kRequestRover: s.rover = v; ReplyMessage(1); return;
    case kRequestRoverByService: s.roverByService = v; ReplyMessage(1); return;
    case kRequestEnableTouch: s.enableMT = v; ReplyMessage(1); return;
    case kRequestCalibrate:
        // The calibration goes to the first board. No reply is given, so the sender cannot tell
        // from the 0 whether it was started.
        if (board && m_bridge)
            m_bridge->EmitDoCalibrate(first->comNo);
        return;
    case kRequestPointerMoves:
        // Whether the board's pens move the system pointer: 1 they do, 2
        // they cannot (no input injection here), so the application draws
        // the current pen from the pen messages. An older service answers 0.
        ReplyMessage(m_inj && m_inj->backend() && m_inj->backend()->available() ? kPointerMoves : kPointerStill);
        return;
    case kRequestDriverVersion:
        // 0 means not yet worked out. GetDriverVersion fills the global, and the text it writes to
        // the buffer is not needed.
        if (g_nDriverVersion.load() == 0) {
            char buf[16];
            GetDriverVersion(buf, sizeof buf);
        }
        ReplyMessage(g_nDriverVersion.load());
        return;
    default:
        // 101 to 104, 227, 230 to 233, 235 and every unknown code.
        ReplyMessage(0);
        return;
    }
}

void CWinAppLink::ProcessWinMsg_Boardcom(WPARAM sub, LPARAM window) {
    using kp::win::ReplyMessage;
    PUB_LOG(6, "Get WM_BOARD_COMM(%X, %X)", unsigned(sub), unsigned(window));
    // Registration with a check: a handle that is no window gets 0 and does not set m_registered.
    // A valid one gets state 2 posted to it and 2 as the answer.
    if (sub == 1585) {
        const HWND h = reinterpret_cast<HWND>(window);
        m_appWindow = h;
        if (!kp::win::IsWindow(h)) {
            ReplyMessage(0);
            return;
        }
        kp::win::PostMessage(h, WM_BOARD_STATE, 2, 0);
        ReplyMessage(2);
        m_registered = 1;
    } else if (sub == 1588) {
        ReplyMessage(m_pub.pool().TotalNum() > 0 ? 0xA1 : 0xA0);
    }
}

// The parameters are only logged. The answer is not a return value but a state message posted to
// the stored window.
void CWinAppLink::ProcessWinMsg_DualPenCheck(WPARAM wParam, LPARAM lParam) {
    PUB_LOG(6, "Get WM_BOARD_DUALPENCHK(%X, %X)", unsigned(wParam), unsigned(lParam));
    if (m_appWindow)
        kp::win::PostMessage(m_appWindow, WM_BOARD_STATE, 2, 0);
}

// Folds text and marker into one byte by exclusive or. Equal texts cancel out and leave the start
// value 0x5A; if only the last character differs, "A" against "W", the result is 0x5A ^ 0x16 =
// 0x4C. Characters beyond the shorter of the two do not count.
int CWinAppLink::IdentityAnswer(const QByteArray& text, const QByteArray& marker) {
    const int n = int(std::min({qsizetype(64), text.size(), marker.size()}));
    if (text.isEmpty())
        return 0;
    int fold = kIdentityStart;
    for (int i = 0; i < n; ++i)
        fold ^= uint8_t(text[i]) ^ uint8_t(marker[i]);
    fold &= 0xFF;
    // 0 is the answer for an empty text, so a fold that happens to reach 0 is replaced by the
    // start value.
    return fold == 0 ? kIdentityStart : fold;
}

LRESULT CWinAppLink::ProcessWinMsg_CopyData(const COPYDATASTRUCT* cds) {
    PUB_LOG(6, "Get WM_copydata!!!");
    // Refuses a missing block, and one that states a size but has no data. An empty block passes
    // and ends as an empty text, which also answers 0.
    if (!cds || (cds->cbData > 0 && !cds->lpData))
        return 0;
    const char* bytes = static_cast<const char*>(cds->lpData);
    QByteArray text;
    if (cds->dwData == 1589) {
        // 8-bit text up to its end (or the block's end), at most 64 characters.
        const DWORD limit = std::min<DWORD>(cds->cbData, 64);
        DWORD n = 0;
        // The limit is tested before the byte is read, so a text without a terminator ends at the
        // block's end.
        while (n < limit && bytes[n] != 0)
            ++n;
        text = QByteArray(bytes, int(n));
        return IdentityAnswer(text, kMarker1589);
    }
    if (cds->dwData == 1587) {
        // UTF-16 text: the low byte of each of up to 64 characters.
        const DWORD chars = std::min<DWORD>(cds->cbData / 2, 64);
        for (DWORD i = 0; i < chars; ++i) {
            uint16_t c;
            // Copied byte by byte because the block need not be aligned for 16-bit reads.
            std::memcpy(&c, bytes + 2 * i, 2);
            if (c == 0)
                break;
            text.append(char(c & 0xFF));
        }
        return IdentityAnswer(text, kMarker1587);
    }
    return 0;
}

// ---- state ------------------------------------------------------------------------------

bool CWinAppLink::IsRegisteredWindowAlive() {
    const HWND h = m_appWindow;
    return h && kp::win::IsWindow(h);
}

// More than a query: in window mode, finding no application also puts the switches back to their
// start values, so a setting made by an application that has gone does not linger. Socket mode
// leaves them as they are.
int CWinAppLink::IsAppAlive() {
    if (socketMode())
        return m_socket && m_socket->IsClientConnected() ? 1 : 0;
    if (m_registered && IsRegisteredWindowAlive())
        return 1;
    resetSwitches(m_pub, m_storedSwitch);
    return 0;
}

// Unlike IsAppAlive, this leaves the switches untouched when the window is gone.
int CWinAppLink::IsPqAppRunning() {
    const PubSettings& s = m_pub.settings();
    return s.manufacture == 10 && s.supportOEMSoftware == 1 && m_registered && IsRegisteredWindowAlive() ? 1 : 0;
}

void CWinAppLink::SetPenNoSignal(int seq, int pen, int noSignal, int penType, int absX, int absY) {
    PUB_LOG(6, "Pq_SetPenNoSignal(seq=%d, pen=%d, noSignal=%d, penType=%d, %d, %d)", seq, pen, noSignal, penType,
            absX, absY);
}

void CWinAppLink::post(UINT msg, WPARAM wp, LPARAM lp) {
    // Read once, so the test and the call use the same handle even if a registration changes the
    // member in between.
    const HWND h = m_appWindow;
    if (h)
        kp::win::PostMessage(h, msg, wp, lp);
}

// Waits until the application has handled the message, for at most 200 ms, so a hung application
// cannot hold the caller longer. The result and a timeout are ignored.
void CWinAppLink::send200(UINT msg, WPARAM wp, LPARAM lp) {
    const HWND h = m_appWindow;
    DWORD_PTR r = 0;
    if (h)
        kp::win::SendMessageTimeout(h, msg, wp, lp, SMTO_BLOCK, 200, &r);
}

void CWinAppLink::sendFrame(std::initializer_list<int> bytes) {
    if (!m_socket)
        return;
    // Start byte, length of the whole frame, content, end byte: {0x40, 3} goes out as F3 05 40 03
    // F4. The buffer leaves room for 29 content bytes, and the callers here use at most 8. Each
    // value is cut to its low byte, so larger numbers have to be split beforehand.
    uint8_t frame[32];
    int n = 0;
    frame[n++] = 0xF3;
    frame[n++] = uint8_t(bytes.size() + 3);
    for (int b : bytes)
        frame[n++] = uint8_t(b & 0xFF);
    frame[n++] = 0xF4;
    m_socket->PutToSendBuffer(frame, n);
}

void CWinAppLink::PostPenPoint(int pen, int state, int x, int y) {
    // The upper half of wParam carries pen and state, the lower half x: pen 2, state 1 and x 500
    // give 7 * 65536 + 500 = 459252. The states are 0 up, 1 first down and 2 moving, so x has to
    // fit in 16 bits to leave them intact.
    post(WM_BOARD_PEN, WPARAM((pen * 3 + state) * 65536 + x), LPARAM(y));
}

// ---- senders ---------------------------------------------------------------------------------

void CWinAppLink::ConnectedChanged(int state) {
    const PubSettings& s = m_pub.settings();
    if (!IsAppAlive()) {
        // With this setting a newly connected board starts the application. The event itself is
        // not delivered, as nobody is there to take it.
        if (s.howToStartApp == 3 && state == 1)
            Start(0);
        return;
    }
    PUB_LOG(6, "WinApp_ConnectedChanged(%d)", state);
    if (socketMode())
        return;
    // The application and the OEM software are told in different ways; the OEM form uses 2 for
    // connected, as registration does, and 1 for everything else.
    if (s.supportOEMSoftware == 0)
        post(WM_BOARD_APP, kp::boardlink::kBoardEventConnection, state);
    else
        post(WM_BOARD_STATE, state == 1 ? 2 : 1, 0);
}

void CWinAppLink::SwitchToPen(int seq, int mtPenID, int absX, int absY) {
    if (!IsAppAlive() || mtPenID == 0)
        return;
    if (socketMode()) {
        // The frame carries only the pen, so no pixel position is worked out for it.
        sendFrame({0x40, mtPenID});
        return;
    }
    // The OEM application gets no pen switch through this path.
    if (IsPqAppRunning())
        return;
    int px = 0, py = 0;
    if (m_inj)
        m_inj->toPixels(seq, absX, absY, &px, &py);
    PUB_LOG(6, "WinAPP_SwitchToPen(MTPenID=%d, rel_x=%d, rel_y=%d)", mtPenID, absX, absY);
    // The same message is posted four times, so the receiver has to accept repeats. The position
    // is packed with x in the upper half: 100, 200 gives 100 * 65536 + 200 = 6553800.
    for (int i = 0; i < 4; ++i)
        post(WM_BOARD_APP, WPARAM((mtPenID << 16) + kp::boardlink::kBoardEventPenSwitch), LPARAM(px * 65536 + py));
}

// Takes pixels already, so nothing is converted. Unlike SwitchToPen it passes pen 0 on and does
// not test for the OEM application.
void CWinAppLink::SwitchToPen_MT(int seq, int mtPenID, int pixX, int pixY) {
    (void)seq;
    if (!IsAppAlive())
        return;
    if (socketMode()) {
        sendFrame({0x40, mtPenID});
        return;
    }
    PUB_LOG(6, "WinAPP_SwitchToPen_MT(MTPenID=%d, rel_x=%d, rel_y=%d)", mtPenID, pixX, pixY);
    for (int i = 0; i < 4; ++i)
        post(WM_BOARD_APP, WPARAM((mtPenID << 16) + kp::boardlink::kBoardEventPenSwitch), LPARAM(pixX * 65536 + pixY));
}

void CWinAppLink::EnterSpecialStatus(int status, int param) {
    const int alive = IsAppAlive();
    // The last pointer position, packed with x in the upper half; 0 without an injection object.
    const LPARAM last = m_inj ? LPARAM(m_inj->lastX() * 65536 + m_inj->lastY()) : 0;
    // The upper half of param is the tray slot. When nothing is running, lifting a pen may start
    // the application with it: 0x20000 calls Start(2), which adds "-blackpen".
    if (status == 10 && !alive) {
        if (m_pub.settings().howToStartApp == 1)
            Start(param >> 16);
        return;
    }
    if (!alive)
        return;
    if (socketMode()) {
        switch (status) {
        case 5: sendFrame({0x22}); break;
        case 6: sendFrame({0x21, 1}); break;
        case 7: sendFrame({0x21, 0}); break;
        // Three statuses share one frame here, whereas window messages tell them apart. Statuses
        // 16 and 17 have no frame at all.
        case 8: case 14: case 15: sendFrame({0x20, 1}); break;
        case 9: sendFrame({0x20, 0}); break;
        case 10: sendFrame({0x11, param >> 16}); break;
        default: break;
        }
    } else {
        switch (status) {
        case 5: post(WM_BOARD_APP, kp::boardlink::kBoardEventPenButton, last); break;
        // Eraser and rover changes wait for the application to take them; the other statuses are
        // merely queued.
        case 6: send200(WM_BOARD_APP, kp::boardlink::kBoardEventEraserDown, 0); break;
        case 7: send200(WM_BOARD_APP, kp::boardlink::kBoardEventEraserUp, last); break;
        case 8: send200(WM_BOARD_APP, kp::boardlink::kBoardEventRoverBegin, 0); break;
        case 9: send200(WM_BOARD_APP, kp::boardlink::kBoardEventRoverEnd, last); break;
        case 10:
            // A repeated report of the same slot is dropped. Socket mode sends each one.
            if ((param >> 16) != m_lastTraySlot) {
                m_lastTraySlot = param >> 16;
                post(WM_BOARD_APP, kp::boardlink::kBoardEventPenTray, m_lastTraySlot);
            }
            break;
        case 14: post(WM_BOARD_APP, kp::boardlink::kBoardEventStatus14, last); break;
        case 15: post(WM_BOARD_APP, kp::boardlink::kBoardEventStatus15, last); break;
        case 16: post(WM_BOARD_APP, kp::boardlink::kBoardEventCompositePen, 2); break;
        case 17: post(WM_BOARD_APP, kp::boardlink::kBoardEventCompositePen, 1); break;
        default: break;
        }
    }
    PUB_LOG(6, "WinAPP_EnterSpecialStatus(SendMsg %d)", status);
}

// Chooses one path per event: an arrived composite pen, a brush, injected touch, a socket frame or
// a window message. The order matters, since the first path that fits ends the call.
void CWinAppLink::SendPenSignal(int comNo, int penID, int penType, int absX, int absY, int parm1, int parm2) {
    const int seq = m_pub.pool().GetSeq(comNo);
    // Both numbers index the pen-down table below, so an unknown board or pen has to leave here.
    if (seq < 0 || penID < 0 || penID >= KP_SLOT_PENS)
        return;
    const PubSettings& s = m_pub.settings();
    const int mtID = m_pub.GetMTPenID(seq, penID);
    PUB_LOG(7, "APP_SendPenSignal(penID=%d, MTPenID=%d, penType=%d)g_nEnableMT=%d, g_nIsMTOK=%d, g_nMTSupport=%d",
            penID, mtID, penType, s.enableMT, m_inj ? m_inj->isMTOK() : 0, s.mtSupport);
    if (penType == PEN_EM_ARRIVED) {
        if (!socketMode())
            WinAPP_SendPenSignal(comNo, penID, penType, absX, absY, parm1, parm2);
        return;
    }
    if (penType == PEN_BRUSHDOWN || penType == PEN_BRUSHUP) {
        SendBrushPoint(seq, penID, penType, absX, absY, parm1);
        return;
    }
    const CONNECTINFO& c = m_pub.pool().ConInfo[seq];
    // A connected socket client takes precedence over touch injection and receives the strokes
    // itself.
    const bool tcpLive = socketMode() && m_socket && m_socket->IsClientConnected();
    // Touch is injected only when it works, is supported and enabled, and the board's active
    // screen starts at 0, 0.
    if (m_inj && m_inj->isMTOK() == 1 && s.mtSupport && s.enableMT && !tcpLive && c.ActScreenStartX == 0 &&
        c.ActScreenStartY == 0) {
        int px = 0, py = 0;
        m_inj->toPixels(seq, absX, absY, &px, &py);
        if (penType == PEN_LEFTDOWN) {
            m_inj->MT_MouseDown(seq, penID, px, py);
            m_sigDown[seq][penID] = 1;
        } else if (penType == PEN_LEFTUP && m_sigDown[seq][penID]) {
            m_inj->MT_MouseUp(seq, penID);
            m_sigDown[seq][penID] = 0;
        } else if (IsAppAlive()) {
            WinAPP_SendPenSignal(comNo, penID, penType, absX, absY, parm1, parm2);
        }
        return;
    }
    if (!IsAppAlive())
        return;
    if (socketMode()) {
        int px = 0, py = 0;
        if (m_inj)
            m_inj->toPixels(seq, absX, absY, &px, &py);
        // Socket states are numbered differently from the window ones: 0 first down, 2 moving, 1
        // up.
        int state;
        if (penType == PEN_LEFTDOWN) {
            state = m_sigDown[seq][penID] ? 2 : 0;
            m_sigDown[seq][penID] = 1;
        } else if (penType == PEN_LEFTUP) {
            if (!m_sigDown[seq][penID])
                return;
            state = 1;
            m_sigDown[seq][penID] = 0;
        } else {
            return;
        }
        // Coordinates travel as high byte, then low byte: x 1000 goes out as 3 and 232.
        sendFrame({0x41, mtID, state, px >> 8, px & 0xFF, py >> 8, py & 0xFF});
        return;
    }
    WinAPP_SendPenSignal(comNo, penID, penType, absX, absY, parm1, parm2);
}

void CWinAppLink::SendBrushPoint(int seq, int penID, int penType, int absX, int absY, int value) {
    // The board number comes straight from the caller and indexes m_brushDown, so it is checked
    // here as well as the pen.
    if (seq < 0 || seq >= KP_POOL_SLOTS || penID < 0 || penID >= KP_SLOT_PENS || !IsAppAlive())
        return;
    int px = 0, py = 0;
    if (m_inj)
        m_inj->toPixels(seq, absX, absY, &px, &py);
    // Each value fills a 16-bit half of a message parameter or two bytes of a frame; one out of
    // range would spill into its neighbour.
    px = std::clamp(px, 0, 65535);
    py = std::clamp(py, 0, 65535);
    const int v = std::clamp(value, 0, 65535);
    // 1 first down, 2 moving, 0 up.
    int state;
    if (penType == PEN_BRUSHDOWN) {
        state = m_brushDown[seq][penID] ? 2 : 1;
        m_brushDown[seq][penID] = 1;
    } else {
        // A lift without an earlier down is dropped, so the application sees only complete
        // strokes.
        if (!m_brushDown[seq][penID])
            return;
        state = 0;
        m_brushDown[seq][penID] = 0;
    }
    if (socketMode()) {
        // Translates the window states into the socket ones: first down 1 becomes 0, moving stays
        // 2, up 0 becomes 1.
        const int s = state == 1 ? 0 : state == 2 ? 2 : 1;
        sendFrame({0x30, s, px >> 8, px & 0xFF, py >> 8, py & 0xFF, v >> 8, v & 0xFF});
        return;
    }
    // Only the first down of a stroke switches the pen, and the switch is posted ahead of the
    // point that needs it.
    if (state == 1) {
        // The application's pen becomes the brush, pen 9.
        for (int i = 0; i < 4; ++i)
            post(WM_BOARD_APP, WPARAM((kBrushPen << 16) + kp::boardlink::kBoardEventPenSwitch), LPARAM(px * 65536 + py));
    }
    // The upper halves carry pen with state and the brush value. With pen 9, a first down gives 9
    // * 3 + 1 = 28 above x.
    post(WM_BOARD_PEN, WPARAM((kBrushPen * 3 + state) * 65536 + px), LPARAM(v * 65536 + py));
}

void CWinAppLink::WinAPP_SendPenSignal(int comNo, int penID, int penType, int absX, int absY, int, int) {
    const int seq = m_pub.pool().GetSeq(comNo);
    if (seq < 0)
        return;
    const int mtID = m_pub.GetMTPenID(seq, penID);
    // Pens without an application number of 1 or more send nothing.
    if (mtID < 1)
        return;
    int px = 0, py = 0;
    if (m_inj)
        m_inj->toPixels(seq, absX, absY, &px, &py);
    // An arrival is one event with a position; it leaves before the stroke states and does not
    // touch them.
    if (penType == PEN_EM_ARRIVED) {
        post(WM_BOARD_APP, kp::boardlink::kBoardEventCompositeEMDown, LPARAM(px * 65536 + py));
        return;
    }
    // This setting also decides the units. When it is 1, every pen is sent in pixels; otherwise
    // only pens 1 and 2 are sent, in board coordinates.
    const bool pixels = m_secondPensPixels == 1;
    if (!pixels && mtID != 1 && mtID != 2)
        return;
    int state;
    if (penType == PEN_LEFTDOWN) {
        // The first down gives 1 and further downs 2, until a lift clears the mark. SendPenSignal
        // uses the same marks for its touch and socket paths.
        state = m_sigDown[seq][penID] ? 2 : 1;
        m_sigDown[seq][penID] = 1;
    } else if (penType == PEN_LEFTUP) {
        if (!m_sigDown[seq][penID])
            return;
        state = 0;
        m_sigDown[seq][penID] = 0;
    } else {
        return;
    }
    if (pixels)
        PostPenPoint(mtID, state, px, py);
    else
        PostPenPoint(mtID, state, absX, absY);
}

void CWinAppLink::SendButtonToApp(int comNo, int penID, int penType, int solutionID, int keyNo, int posFlag,
                                  int pixX, int pixY) {
    if (socketMode()) {
        // In socket mode a button is one event, sent on the press; the lift is ignored.
        if (penType != PEN_LEFTDOWN || !IsAppAlive())
            return;
        sendFrame({0x10, keyNo, solutionID, 0, pixX >> 8, pixX & 0xFF, pixY >> 8, pixY & 0xFF});
        return;
    }
    WinAPP_SendButtonToApp(comNo, penID, penType, solutionID, keyNo, posFlag, pixX, pixY);
}

bool CWinAppLink::runApp(const QStringList& args) {
    QString path = m_settings.appPath;
    if (path.isEmpty())
        return false;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // In portable mode the configured path counts from the program folder: "Apps\Board" becomes
    // that folder followed by "/Apps/Board".
    if (m_pub.settings().portable)
        path = ServiceAppDir() + QLatin1Char('/') + path;
    // Tested after the portable prefix has been added. A bare program name is refused here rather
    // than looked up in a search path.
    if (!QFileInfo(path).isAbsolute()) {
        PUB_LOG(3, "not starting [%s]: not an absolute path", path.toLocal8Bit().constData());
        return false;
    }
    PUB_LOG(6, "execute: %s %s", path.toLocal8Bit().constData(), args.join(QLatin1Char(' ')).toLocal8Bit().constData());
    return m_hooks.startProgram && m_hooks.startProgram(path, args);
}

void CWinAppLink::WinAPP_SendButtonToApp(int comNo, int penID, int penType, int solutionID, int keyNo,
                                         int posFlag, int pixX, int pixY) {
    const PubSettings& s = m_pub.settings();
    PUB_LOG(6, "WinAPP_SendButtonToApp(penID=%d, penType=%d, solutionID=%d, KeyNo=%d, posFlag=%d, pixX=%d, pixY=%d) "
               "g_nHowToStartApp=%d, g_nManufacture=%d, g_nSupportOEMSoftware=%d",
            penID, penType, solutionID, keyNo, posFlag, pixX, pixY, s.howToStartApp, s.manufacture,
            s.supportOEMSoftware);
    // The OEM software gets presses only.
    if (s.supportOEMSoftware == 1 && penType == PEN_LEFTUP)
        return;
    if (solutionID == 9) {
        if (penType != PEN_LEFTDOWN)
            return;
        if (keyNo == 0) {
            if (m_bridge)
                m_bridge->EmitDoCalibrate(comNo);
        } else if (keyNo == 12) {
            // Shorter texts, including an empty setting, are not opened.
            if (m_settings.dutchAppPath.size() >= 3) {
                PUB_LOG(6, "open [%s]", m_settings.dutchAppPath.toLocal8Bit().constData());
                if (m_hooks.openPath)
                    m_hooks.openPath(m_settings.dutchAppPath);
            }
        } else if (keyNo >= 1 && keyNo <= 11 && IsAppAlive()) {
            // One press posts both the down and the up code, which is why the lift was dropped
            // above. Key 6 has offset 6 and gives 1532 and 1533. Entry 0 only pads the table, as
            // the keys start at 1.
            static const int v[12] = {0, 0, 1, 2, 3, 5, 6, 8, 9, 10, 12, 14};
            post(WM_BOARD_SOL9_DOWN, WPARAM(1526 + v[keyNo]), 0);
            post(WM_BOARD_SOL9_UP, WPARAM(1527 + v[keyNo]), 0);
        }
        return;
    }
    if (solutionID == 13 || solutionID == 14) {
        if (penType != PEN_LEFTDOWN)
            return;
        static const char* const sol13[] = {"application new", "document addpage", "document next",
                                            "document previous", "drawing tool select", "drawing pen black",
                                            "drawing eraser", "document undo", "drawing tool text",
                                            "drawing tool handwritingrecognition",
                                            "drawing tool shaperecognition", "application showkeyboard",
                                            "application importtomediabank", "application saveas"};
        static const char* const sol14[] = {"document addpage", "document next", "document previous",
                                            "drawing tool select", "drawing pen black", "drawing eraser",
                                            "document undo", "drawing tool handwritingrecognition",
                                            "drawing tool shaperecognition", "application showkeyboard",
                                            "application saveas"};
        // The calibration key follows directly after the last command: sol13 has 14 entries, 0 to
        // 13, and sol14 has 11, 0 to 10. Extending a list means moving this number and the bounds
        // below.
        const int calibrateKey = solutionID == 13 ? 14 : 11;
        if (keyNo == calibrateKey) {
            if (m_bridge)
                m_bridge->EmitDoCalibrate(comNo);
            return;
        }
        const char* cmd = nullptr;
        if (solutionID == 13 && keyNo >= 0 && keyNo < 14)
            cmd = sol13[keyNo];
        if (solutionID == 14 && keyNo >= 0 && keyNo < 11)
            cmd = sol14[keyNo];
        // Commands go out as program arguments, one per word: "drawing tool select" gives three.
        // The program is run whether or not the application is already alive.
        if (cmd)
            runApp(QString::fromLatin1(cmd).split(QLatin1Char(' ')));
        return;
    }
    const bool tip = penType == PEN_LEFTDOWN;
    const int alive = IsAppAlive();
    // The button only starts the application here; the press itself is not delivered later.
    if (!alive && s.howToStartApp == 1) {
        Start(0);
        return;
    }
    // A lift without an application is dropped. A press goes on, but post sends nothing while no
    // window is stored.
    if (!alive && !tip)
        return;
    // Buttons with posFlag 1 are told apart by adding 50 to the key.
    const int key = posFlag == 1 ? keyNo + 50 : keyNo;
    const WPARAM wp = WPARAM(solutionID * 2 + (tip ? 0 : 1));
    // Packs three numbers in decimal: pixel row 400, key 53 and pen 2 give 400 + (53 + 2000) *
    // 10000 = 20530400. Splitting it again needs a row below 10000 and a key below 1000. In
    // wParam, solution 5 gives 10 for a press and 11 for a lift.
    const LPARAM lp = LPARAM(pixY + (key + 1000 * penID) * 10000);
    PUB_LOG(6, "SendButtonMsg To APP(%8d, %8d)", int(wp), int(lp));
    post(WM_BOARD_BUTTON, wp, lp);
}

void CWinAppLink::Start(int kind) {
    const PubSettings& s = m_pub.settings();
    // Callers test for their own value of howToStartApp first; 0 blocks every start here, as do an
    // empty path and the OEM software.
    if (m_settings.appPath.isEmpty() || s.howToStartApp == 0 || s.supportOEMSoftware == 1)
        return;
    static const char* const switches[] = {"-maxwhitepage", "-redpen", "-blackpen", "-bluepen", "-rubber"};
    QStringList args;
    // A kind outside 0 to 4 still starts the application, just without a switch, so an unexpected
    // tray slot does no more than lose the pen choice.
    if (kind >= 0 && kind < 5)
        args << QString::fromLatin1(switches[kind]);
    PUB_LOG(6, "fullpath[%s]", m_settings.appPath.toLocal8Bit().constData());
    runApp(args);
    PUB_LOG(6, "APP_Start(%d)！！！", kind);
}
