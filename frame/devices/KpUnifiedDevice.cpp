/*
 * Talks to a separate board service window and turns its messages into pen texts, frame commands
 * and changes to slide items. Open registers the frame window and asks for the service's modes;
 * after that a timer repeats both whenever the service window is lost and found again. Pen points,
 * board events and button messages come in through three handlers that share the pen-down slots: a
 * board event or button is refused while a pen is down. Some state, such as the composite board
 * kind and the two re-entry flags, is file-wide, so all device objects share it.
 */
#include "frame/devices/KpUnifiedDevice.h"
#include "frame/commands/BuiltinCommands.h"

#include "interfaces/KpToolModuleIds.h"
#include "interfaces/KpBoardLink.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPickOperation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTransform.h"
#include "platform/win/KpClock.h"
#include "platform/win/KpScreenInfo.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPainterPath>
#include <QTimer>

Q_LOGGING_CATEGORY(lcUnified, "kp.frame.devices.unified")

using namespace kp::boardlink;

namespace {

const QString kServiceTitle = kp::boardlink::ServiceWindowTitle();
// Holds only 0 or 7; 7 marks a composite board and makes canvasIndex shift the first two pens.
int g_compositeKind = 0;
// An event that arrives while another is still being handled is dropped with S_OK, not queued.
bool g_eventFree = true;  // re-entry guard of board events
bool g_buttonBusy = false; // one button message at a time

// Command ids of the frame's command table the board events use.
using kp::frame::cmd::ID_ITEM_STROKE_PAI;
using kp::frame::cmd::ID_ITEM_DELETE_PIXEL_CIRCLE_UNCHANGE;
using kp::frame::cmd::ID_SLIDE_TRANSFORMER_ROVE_FINGER;
using kp::frame::cmd::ID_ITEM_SELECT;
constexpr int ID_ITEM_DELETE_FIRST = 36925;
using kp::frame::cmd::ID_ITEM_STROKE_PRESET_PROPERTY;
using kp::frame::cmd::ID_UISTATE_DESKTOP_RETURN;
using kp::frame::cmd::ID_TOOL_HANDWRITINGRECO;
using kp::frame::cmd::ID_UISTATE_DESKTOP;
using kp::frame::cmd::ID_UISTATE_WRITE_PANEL;
// Passed with every ExecuteDeviceCommand call made here, so the frame gets the same mode for keys
// and for board events.
constexpr int kDeviceCommandMode = 5;

// Items whose editing takes the board input for itself.
const char* const kEditingTypes[] = {"KpLiteratureHanzibihua", "KpLiteraturePinyin",   "KpLiteratureYinbiao",
                                     "KpMath2DGeoSegment",     "KpMathToolExpressions", "KpChemistryYuanzijiegoushiyitu",
                                     "KpChemistryExpressions", "KpCommonTubiao"};

QSize screenSize() {
    const QRect r = kp::win::currentScreenInfo().primaryScreen();
    return r.size();
}

using ActionFields = KpActionFields;
// An action whose field holds "|" has no fields: its kind is none, so that
// nothing but what the teacher picked ever runs.
ActionFields splitAction(const QString& action) { return KpSplitAction(action); }

// Holds g_buttonBusy for the scope of one button message; the destructor clears it on each of the
// many return paths, without which one early return would block all later buttons.
struct ButtonReentry {
    ButtonReentry() { g_buttonBusy = true; }
    ~ButtonReentry() { g_buttonBusy = false; }
};

} // namespace

int KpCompositeBoardKind() { return g_compositeKind; }
// Any kind other than 7 is stored as 0, so readers need to compare with 7 alone.
void KpSetCompositeBoardKind(int kind) { g_compositeKind = kind == 7 ? 7 : 0; }

// SendCommand may already find and register with the service here, before Open. The modes are not
// switched on that path, because m_switched is set only at the end of a successful Open.
KpUnifiedDevice::KpUnifiedDevice(IKpDeviceFrame* frame, HWND clientWindow) : CKpDevice(frame, clientWindow) {
    LONG canvas = 0;
    if (canvasWindow(&canvas)) SendCommand(kRequestCanvasOpened, canvas);
}

KpUnifiedDevice::~KpUnifiedDevice() {
    // Both timers call back into this object through a captured this, so they go before anything
    // else is torn down. The requests that follow are dropped if no service window can be found.
    m_watch.reset();
    m_serviceWatch.reset();
    SendCommand(kRequestDoubleClick, 1);
    SendCommand(kRequestPressHoldRight, 1);
    LONG canvas = 0;
    if (canvasWindow(&canvas)) SendCommand(kRequestCanvasClosed, canvas);
}

// ---- the service window -------------------------------------------------------------------

bool KpUnifiedDevice::findService() {
    // Overwrites m_service even when nothing is found, so an old handle does not survive a failed
    // search.
    m_service = kp::win::FindWindow(QString(), kServiceTitle);
    return m_service && kp::win::IsWindow(m_service);
}

// Returns 0 in three cases: no window, no answer in time, and a real answer of 0. Callers cannot
// tell these apart, so a check against 0 treats a silent service as one that refused.
LRESULT KpUnifiedDevice::request(int code, intptr_t value) {
    if (!m_service) return 0;
    // A bounded wait: a service that hangs must not freeze the frame.
    const kp::win::SendOutcome out =
        kp::win::SendMessageEx(m_service, kKpMsgBoardEvent, WPARAM(code), LPARAM(value), kRequestTimeoutMs);
    if (!out.delivered) {
        qCWarning(lcUnified) << "the board service did not answer request" << code;
        return 0;
    }
    return out.result;
}

// Called before a request that may meet a restarted service. A window found again is registered
// with first, so the caller's own request reaches a service that already knows the frame window.
// The steps below use request() and not SendCommand(), which would lead back into this method.
bool KpUnifiedDevice::ensureService() {
    if (m_service && kp::win::IsWindow(m_service)) return true;
    if (!findService()) {
        m_service = nullptr;
        return false;
    }
    registerAgain();
    return true;
}

void KpUnifiedDevice::registerAgain() {
    qCInfo(lcUnified) << "board service window found again; registering the frame window";
    // The answer is only logged: even on 0 the modes are sent below, provided Open has succeeded
    // once.
    const LRESULT answer = request(kRequestRegister, reinterpret_cast<intptr_t>(m_clientWindow));
    if (!m_switched) return; // before Open, which switches the modes itself
    // A service that started again knows neither the frame window nor the
    // modes asked of the one before; an answer 0 only says that it has no
    // board yet: it keeps the window and posts the board's pens once one
    // connects.
    if (answer == 0)
        qCInfo(lcUnified) << "the board service has no board yet; its pens reach the frame once one connects";
    switchModes();
}

// Run by the service timer. It differs from ensureService in that it first ends the pens still
// down: the lost window will send no lifts for them, and their strokes would stay open.
bool KpUnifiedDevice::KeepRegistered() {
    if (m_service && kp::win::IsWindow(m_service)) return true;
    if (anyPenDown()) EndOpenContacts("the board service window has gone");
    if (!findService()) {
        m_service = nullptr;
        return false;
    }
    registerAgain();
    return true;
}

// Only state 1 leads to action. A live window needs just the modes, as it keeps the registration;
// a lost one goes through ensureService, which registers and then switches modes if Open has
// succeeded before.
void KpUnifiedDevice::BoardConnectionChanged(int state) {
    qCInfo(lcUnified) << (state == 1 ? "the board service reports a board connected"
                                     : "the board service reports its last board gone");
    if (state != 1) return;
    // A service window found again gets its modes with the registration.
    if (m_service && kp::win::IsWindow(m_service)) switchModes();
    else ensureService();
}

// For requests whose answer does not matter: the result is discarded, and without a service the
// request is dropped and not kept for later.
void KpUnifiedDevice::SendCommand(int code, intptr_t value) {
    if (!ensureService()) {
        qCDebug(lcUnified) << "no board service window; request" << code << "dropped";
        return;
    }
    request(code, value);
}

// The order matters: find the window, register, switch the modes, and only then start the watch.
// Each failure returns false before m_switched is set and before the timer exists, so a device
// that failed to open does not register again by itself through the timer.
bool KpUnifiedDevice::Open() {
    if (!findService()) {
        qCInfo(lcUnified) << "no board service window" << kServiceTitle;
        return false;
    }
    if (request(kRequestRegister, reinterpret_cast<intptr_t>(m_clientWindow)) == 0) {
        // The service keeps the window all the same (the device list takes
        // the client once the service serves a board).
        qCInfo(lcUnified) << "the board service refused the frame window (no board connected)";
        return false;
    }
    if (!switchModes()) return false;
    // From here on registerAgain repeats the modes too; set earlier, it would mark modes as asked
    // for that the service had refused.
    m_switched = true;
    // A service that ends and starts again is found and registered with again.
    if (QCoreApplication::instance()) {
        // A QTimer needs the application's event loop, hence the check for an instance. Without
        // one the device still opens, and the service is looked for again only when a command is
        // sent.
        m_serviceWatch = std::make_unique<QTimer>();
        m_serviceWatch->setInterval(kServiceWatchMs);
        QObject::connect(m_serviceWatch.get(), &QTimer::timeout, [this] { KeepRegistered(); });
        m_serviceWatch->start();
    }
    return true;
}

// Sends the whole set of modes, on opening and again for a restarted service or a newly connected
// board. Only Open looks at the result; the other callers carry on when it is false.
bool KpUnifiedDevice::switchModes() {
    request(kRequestSecondPensPixels, 1);
    if (request(kRequestBoardKind, reinterpret_cast<intptr_t>(m_clientWindow)) == kBoardKindDual) {
        // The kind is set before the source request, and the device type 7 is passed to the
        // modules only once the board has accepted its mode.
        KpSetCompositeBoardKind(7);
        if (request(kRequestCompositeSource, 2) == 0) {
            qCWarning(lcUnified) << "the composite board refused its mode";
            return false;
        }
        setDeviceType(7);
    }
    request(kRequestMainPenAsPoints, 1);
    return AfterOpen();
}

bool KpUnifiedDevice::AfterOpen() {
    if (request(kRequestBoardKind, reinterpret_cast<intptr_t>(m_clientWindow)) == kBoardKindPensApart) {
        // The modules are told that the pens differ, and m_pensSame is cleared so that
        // penSelection keeps a pen's own index instead of folding it to 0.
        if (kp::ComPtr<IKpModules> m = modules()) m->SetPensSame(VARIANT_FALSE);
        m_pensSame = false;
    }
    // Without input injection in the service the pen does not move the
    // pointer: the current pen then draws from the service's pen messages.
    m_pointerStill = request(kRequestPointerMoves, 0) == kPointerStill;
    if (m_pointerStill)
        qCInfo(lcUnified) << "the board service cannot move the pointer; board pens draw from its pen messages";
    LONG canvas = 0;
    // A missing canvas window makes the whole Open fail, even though the service has accepted the
    // registration by now.
    if (!canvasWindow(&canvas)) {
        qCInfo(lcUnified) << "no canvas window for board input";
        return false;
    }
    // The canvas takes touch input itself (Qt widgets); nothing to register here.
    return true;
}

// Gives 0 when there is no service window or no answer, and ShowKeyEditor looks that 0 up like any
// other id.
int KpUnifiedDevice::GetSolutionId() {
    if (!ensureService()) return 0;
    return int(request(kRequestExpressKey, 0));
}

void KpUnifiedDevice::SwitchPen(int count) {
    // The maker's board library that switches the pen count is not part of
    // this system; without it the request does nothing.
    qCInfo(lcUnified) << "pen count" << count << "not switched: no board library";
}

// ---- pen points ---------------------------------------------------------------------------

void KpUnifiedDevice::route(IKpMessageMgr* mgr, UINT message, const QString& text) { KpRouteText(mgr, message, text); }

// The pen code passes 1000 while a contact draws from the service's messages and 1001 once
// contacts have ended. Without modules the call does nothing.
void KpUnifiedDevice::setDeviceType(int type) {
    if (kp::ComPtr<IKpModules> m = modules()) m->SetDeviceType(type);
}

int KpUnifiedDevice::canvasIndex(int index) const {
    // On a composite board indexes 0 and 1 become 8 and 9, while index 2 and above stay as they
    // are. The m_down, m_state and m_moves arrays use the unshifted index; only the routed texts
    // carry the shifted one.
    if (g_compositeKind == 7 && (index == 0 || index == 1)) return index + 8;
    return index;
}

bool KpUnifiedDevice::anyPenDown() const {
    for (int d : m_down)
        if (d) return true;
    return false;
}

// Without a frame this is false, the same answer as for a frame of another kind.
bool KpUnifiedDevice::standardFrame() const { return m_frame && m_frame->FrameKind() == KpFrameKind::Standard; }

HRESULT KpUnifiedDevice::OnPenPointMessage(WPARAM wParam, LPARAM lParam, IKpMessageMgr* mgr) {
    // The answer 1 means that input is not wanted at present, as opposed to E_FAIL and
    // E_INVALIDARG below, which reject this one message.
    if (!m_frame || m_frame->IsBoardInputSuspended() || !IsBoardInputAccepted()) return 1;
    if (standardFrame() && m_frame->IsOfficeMouseMode()) return 1;
    // The high word packs pen and state as 3 * pen + state, with state 1 for down, 2 for move and
    // 0 for lift. A high word of 7 gives pen 2 in state 1, so pen 2 goes down and uses index 1.
    // The low word is x.
    const int high = int((wParam >> 16) & 0xFFFF);
    const int x = int(wParam & 0xFFFF);
    int pen = high / 3;
    const int state = high - 3 * pen;
    if (pen == 0) return 1;
    // The high word can yield a pen number up to 21845, so this bound must come before the number
    // is used as an index into the per-pen arrays.
    if (pen > kPens) {
        qCWarning(lcUnified) << "pen point for pen number" << pen << "outside 1 to 10 dropped";
        return E_INVALIDARG;
    }
    // Number 9 is a finger. It uses slot 0, the same slot as pen 1, so those two share one down
    // state.
    const bool finger = pen == 9;
    if (finger) pen = 1;
    const int index = pen - 1;
    m_state[index] = state;
    const int32_t l = int32_t(lParam);
    // A finger packs two values: 0x00030064 gives y 100 and extra 3. For a pen the whole value is
    // y, and extra comes out as 0 for any y between -65535 and 65535, since the division drops the
    // fraction.
    const int y = finger ? l % 65536 : l;
    const int extra = l / 65536;
    // The fields are index, x, y, tick count, a fixed -0.5 and extra. Pen 2 at (300, 200) on an
    // ordinary board gives "1;300;200;", then the tick count, then "-0.500000;0;".
    const QString text = QString::asprintf("%d;%d;%d;%d;%f;%d;", canvasIndex(index), x, y, int(kp::win::GetTickCount()),
                                           -0.5, extra);
    // A move or lift without a down before it belongs to no stroke, for instance when the down was
    // refused above, so nothing is routed for it.
    if (!m_down[index] && state != 1) return E_FAIL;
    // Kept so that EndOpenContacts can route a lift at the last known point. Moves that are
    // thinned out below still update the text, so that point stays current.
    m_lastMgr = mgr;
    m_lastText[index] = text;
    // A second down without a lift between: the missing lift is routed first, at the new point,
    // and clearing the slot lets the next block start a fresh stroke.
    if (m_down[index] && state == 1) {
        route(mgr, kKpRouteBoardPenUp, text);
        setDeviceType(1001);
        m_down[index] = 0;
    }
    if (!m_down[index] && state == 1) {
        // A finger, or a pen whose contact does not come back as the
        // pointer, draws from these messages while it is down.
        if (finger || m_pointerStill) setDeviceType(1000);
        m_down[index] = 1;
        m_moves[index] = 0;
        route(mgr, kKpRouteBoardPenDown, text);
        watchContacts(true);
        return S_OK;
    }
    // Moves are thinned by the module in use: one in three is routed for selection and pan/zoom,
    // one in ten for pictures, all of them otherwise. With three, moves 1 and 2 only count up, and
    // move 3 is routed and resets the count. The lift has its own coordinates, so skipped moves do
    // not lose the end point.
    if (state == 2) {
        ULONG module = 0, branch = 0;
        int every = 1;
        if (kp::ComPtr<IKpModules> m = modules(); m && SUCCEEDED(m->GetPenModuleID(-1, &module, &branch)))
            every = (module == kp::modules::kModuleSelection || module == kp::modules::kModulePanZoom) ? 3 : module == kp::modules::kModulePicture ? 10 : 1;
        if (every > 1) {
            if (++m_moves[index] < every) return S_OK;
            m_moves[index] = 0;
        }
        route(mgr, kKpRouteBoardPenMove, text);
        return S_OK;
    }
    // state 0: the contact ends. The current pen draws from the messages
    // until the last pen down lifts: another board's lift must not cut the
    // stroke of a board still drawing.
    m_down[index] = 0;
    route(mgr, kKpRouteBoardPenUp, text);
    if (!anyPenDown()) {
        setDeviceType(1001);
        watchContacts(false);
    }
    return S_OK;
}

// Runs a timer only while a pen is down. It catches a service window that vanishes between a pen's
// down and its lift; KeepRegistered does the same on its own interval.
void KpUnifiedDevice::watchContacts(bool on) {
    if (!on) {
        if (m_watch) m_watch->stop();
        return;
    }
    if (!QCoreApplication::instance()) return;
    if (!m_watch) {
        m_watch = std::make_unique<QTimer>();
        m_watch->setInterval(kWatchIntervalMs);
        QObject::connect(m_watch.get(), &QTimer::timeout, [this] {
            // The timer also stops itself, so a contact that ended by another path does not leave
            // it running.
            if (!anyPenDown()) {
                m_watch->stop();
                return;
            }
            if (!m_service || !kp::win::IsWindow(m_service)) EndOpenContacts("the board service window has gone");
        });
    }
    if (!m_watch->isActive()) m_watch->start();
}

// Routes a lift for each pen still down and returns how many there were. A slot is set only after
// m_lastMgr and its m_lastText were stored, so both belong to a real message here.
int KpUnifiedDevice::EndOpenContacts(const char* why) {
    int ended = 0;
    for (int i = 0; i < kPens; ++i) {
        if (!m_down[i]) continue;
        // Cleared before the lift is routed, so code that runs during the routing already sees
        // this pen as up.
        m_down[i] = 0;
        m_state[i] = 0;
        route(m_lastMgr.get(), kKpRouteBoardPenUp, m_lastText[i]);
        setDeviceType(1001);
        ++ended;
    }
    if (ended) qCWarning(lcUnified) << ended << "open board contact(s) ended:" << why;
    if (m_watch) m_watch->stop();
    return ended;
}

// Accepts input unless proven otherwise: a failed call or a missing object counts as accepted. It
// refuses only when exactly one item is selected, that item is in the edit state and its type is
// in kEditingTypes. The pen, event and button handlers all ask this first.
bool KpUnifiedDevice::IsBoardInputAccepted() {
    kp::ComPtr<IKpModules> m = modules();
    if (!m) return true;
    kp::ComPtr<IKpSelection> sel;
    if (FAILED(m->get_Selection(-1, sel.put())) || !sel) return true;
    LONG count = 0;
    if (FAILED(sel->Count(&count)) || count != 1) return true;
    kp::ComPtr<IKpPrimitiveItem> item;
    if (FAILED(sel->GetItem(0, item.put())) || !item) return true;
    StateType st{};
    QString type;
    if (FAILED(item->get_StateType(&st)) || st != StateEdit || FAILED(item->get_Type(&type))) return true;
    for (const char* t : kEditingTypes)
        if (type == QLatin1String(t)) return false;
    return true;
}

// ---- board events -------------------------------------------------------------------------

QPoint KpUnifiedDevice::rawPoint(LPARAM lp) const {
    // x is in the high word and y in the low word: 0x012C00C8 is (300, 200). The unsigned type
    // keeps an x of 32768 or more from turning negative.
    const uint32_t v = uint32_t(lp);
    return {int(v >> 16), int(v & 0xFFFF)};
}

// Here the two words are fractions of the primary screen in steps of 1/65536. On a screen 1920
// wide, 32768 becomes 960 and the largest value, 65535, becomes 1919, so the result stays inside
// the screen. The product is formed in 64 bits to rule out overflow.
QPoint KpUnifiedDevice::normalizedPoint(LPARAM lp) const {
    const uint32_t v = uint32_t(lp);
    const QSize s = screenSize();
    return {int(int64_t(v >> 16) * s.width() / 65536), int(int64_t(v & 0xFFFF) * s.height() / 65536)};
}

// Uses m_eventPoint as it stands, so a caller that needs a certain position must set it first;
// otherwise the command gets the point of an earlier event. m_frame must not be null, which the
// message handlers check on entry.
void KpUnifiedDevice::runCommand(int id, const QString& parameter) {
    m_frame->ExecuteDeviceCommand(id, parameter, kDeviceCommandMode, m_eventPoint);
}

// Ends the contact of index 0 in two steps, the pen-up and then the touch end, both with the same
// point and tick count. Called before switching back to an earlier command, so that no contact is
// left open under the new one.
void KpUnifiedDevice::routeUpAndTouchEnd(QPoint p, IKpMessageMgr* mgr) {
    const int t = int(kp::win::GetTickCount());
    route(mgr, kKpRoutePenUp, QString::asprintf("%d;%d;%d;%d;%f;%d;", 0, p.x(), p.y(), t, -0.5, 0));
    route(mgr, kKpRouteTouchEnd, QString::asprintf("%d;%d;%d;%d;%f;%d;%d;%d;%d;", 0, p.x(), p.y(), t, -0.5, 0, -1, 4, 1));
}

HRESULT KpUnifiedDevice::OnBoardEventMessage(WPARAM wParam, LPARAM lParam, IKpMessageMgr* mgr) {
    if (!m_frame || m_frame->IsBoardInputSuspended() || !IsBoardInputAccepted()) return 1;
    // Commands from board events would change the tool in the middle of a stroke, so they are
    // refused while any pen is down.
    if (penDown() || anyPenDown()) return E_FAIL;
    if (!g_eventFree) return S_OK;
    g_eventFree = false;
    // Sets the guard free on every return path, including the early one for the transform codes.
    struct Release {
        ~Release() { g_eventFree = true; }
    } release;

    const int code = int(wParam & 0xFFFF);
    const bool standard = standardFrame();
    const bool mouseMode = standard && m_frame->IsDesktopMouseMode();
    const int32_t l = int32_t(lParam);
    // These events change the pictures collected by an earlier pick-area event. Without such a
    // pick they are answered S_OK and change nothing.
    if (code >= kBoardEventTransformFirst && code <= kBoardEventTransformLast) {
        if (standard && !mouseMode && m_picked) transformPicked(code, lParam);
        return S_OK;
    }
    switch (code) {
    case kBoardEventPenSwitch:
        if (standard) penSelection(wParam, lParam, mgr);
        break;
    case kBoardEventEraserDown:
        route(mgr, kKpRouteCurrentPen, QStringLiteral("0;"));
        if (standard) {
            m_eventPoint = rawPoint(lParam);
            runCommand(ID_ITEM_DELETE_PIXEL_CIRCLE_UNCHANGE, QString());
            // Noted so that the eraser-up event can tell the end of this press from an up that has
            // no press before it.
            m_eraserPress = true;
        }
        break;
    case kBoardEventEraserUp:
        if (!standard) break;
        // For the order down, up, up, the first up only clears the flag and leaves the eraser
        // command in force. The second finds no press, ends the contact and goes back to the
        // previous stroke command.
        if (m_eraserPress) {
            m_eraserPress = false;
            break;
        }
        if (mouseMode) break;
        route(mgr, kKpRouteCurrentPen, QStringLiteral("0;"));
        routeUpAndTouchEnd(normalizedPoint(lParam), mgr);
        if (kp::ComPtr<IKpModules> m = modules()) m->Switch2PreCommand(-1, PreStrokeCommand, KpVariant());
        break;
    case kBoardEventPenButton:
        if (!standard) break;
        m_eventPoint = rawPoint(lParam);
        // The name is turned into an id at each press, so a command newly chosen in
        // ShowPenButtonSetup works at once.
        runCommand(m_frame->GetCommandIdByName(m_penButtonCommand), QString());
        break;
    case kBoardEventStatus14:
    case kBoardEventStatus15:
        if (standard && !mouseMode) runCommand(ID_SLIDE_TRANSFORMER_ROVE_FINGER, QStringLiteral("Finger"));
        else if (!standard) runCommand(ID_SLIDE_TRANSFORMER_ROVE_FINGER, QStringLiteral("PreSchoolEdu_Finger"));
        break;
    case kBoardEventPenTray: penTray(l); break;
    case kBoardEventRoverBegin:
        if (standard && !mouseMode) {
            // The finger command does not start while something is being written. m_fingerMode is
            // set only if it did start, so the matching end event does not switch back from a mode
            // that was never entered.
            VARIANT_BOOL writing = VARIANT_FALSE;
            kp::ComPtr<IKpModules> m = modules();
            if (m) m->IsWriting(&writing);
            if (writing != VARIANT_TRUE) {
                m_fingerMode = true;
                runCommand(ID_SLIDE_TRANSFORMER_ROVE_FINGER, QStringLiteral("Finger"));
            }
        }
        break;
    case kBoardEventRoverEnd:
        if (standard && m_fingerMode) {
            m_fingerMode = false;
            routeUpAndTouchEnd(normalizedPoint(lParam), mgr);
            if (kp::ComPtr<IKpModules> m = modules()) m->Switch2PreCommand(-1, PreCommonCommand, KpVariant());
        }
        break;
    case kBoardEventPickArea:
        if (standard && !mouseMode) pickPicturesInArea(wParam, lParam);
        break;
    case kBoardEventSelect:
        if (standard && !mouseMode) runCommand(ID_ITEM_SELECT, QString());
        break;
    case kBoardEventContactEraser:
        // Scales the value so that 255 becomes 60 and 128 becomes 30. The product is 64-bit
        // because lParam can be any 32-bit number.
        if (standard && !mouseMode)
            runCommand(ID_ITEM_DELETE_FIRST, QString::asprintf("Finger_Change;%d;", int(int64_t(l) * 60 / 255)));
        break;
    case kBoardEventPickEnd:
        if (standard && !mouseMode) {
            // The range is let go before the command is switched back, so later transform events
            // find nothing to change.
            m_picked.reset();
            if (kp::ComPtr<IKpModules> m = modules()) m->Switch2PreCommand(-1, PreCommonCommand, KpVariant());
        }
        break;
    case kBoardEventPointTest:
        // The sender gets its 1 or 0 through ReplyMessage, since this handler itself returns S_OK
        // in either case.
        if (standard) kp::win::ReplyMessage(m_frame->PresentationFromPoint(rawPoint(lParam)) ? 1 : 0);
        break;
    case kBoardEventCompositeEMDown: {
        // Uses the same packing as pen points, 3 * pen + state: a high word of 7 gives index 1.
        // The two halves of lParam follow it in the text, high word first.
        const int index = int((wParam >> 16) & 0xFFFF) / 3 - 1;
        route(mgr, kKpRouteHover, QString::asprintf("%d;%d;%d;", index, l / 65536, l % 65536));
        break;
    }
    default: break;
    }
    return S_OK;
}

void KpUnifiedDevice::penSelection(WPARAM wParam, LPARAM lParam, IKpMessageMgr* mgr) {
    const int high = int((wParam >> 16) & 0xFFFF);
    const int32_t l = int32_t(lParam);
    // Two message forms are told apart here. With a high word of 0 the whole lParam is the pen
    // number and the text holds only an index; otherwise the high word is the pen number itself,
    // not multiplied by 3, and lParam carries a point.
    if (high == 0) {
        int pen = l;
        if (pen == 9) {
            runCommand(ID_ITEM_STROKE_PAI, QStringLiteral("PenInvoke"));
            pen = 1;
        }
        route(mgr, kKpRouteCurrentPen, QString::asprintf("%d;", pen - 1));
        return;
    }
    int pen = high;
    // Pen 9 first runs its own stroke command and then counts as pen 1.
    if (pen == 9) {
        runCommand(ID_ITEM_STROKE_PAI, QStringLiteral("PenInvoke"));
        pen = 1;
    }
    int index = pen - 1;
    // For pen 2 at 0x012C00C8 the text is "9;300;200;" on a composite board, "0;300;200;" when all
    // pens are the same, and "1;300;200;" when they are kept apart.
    if (g_compositeKind == 7) index = canvasIndex(index);
    else if (m_pensSame && index > 0) index = 0;
    route(mgr, kKpRouteCurrentPen, QString::asprintf("%d;%d;%d;", index, l / 65536, l % 65536));
}

// Slots 1 to 3 pick a pen colour and slot 4 the eraser; any other slot is ignored.
void KpUnifiedDevice::penTray(int slot) {
    kp::ComPtr<IKpModules> m = modules();
    if (!m) return;
    if (slot == 4) {
        if (standardFrame()) m->Switch2PreCommand(-1, PreDeleteCommand, KpVariant());
        else m->ProcessSwitchModule(kp::modules::kModuleEraser, kp::modules::kEraserPixelBranch, KpVariant(QStringLiteral("Pixel")), -1);
        return;
    }
    if (slot < 1 || slot > 3) return;
    // The pen is switched on before its colour is worked out. If the presentation or its slides
    // cannot be had below, the pen is still active but keeps the colour it had.
    m->Switch2PreCommand(-1, PreStrokeCommand, KpVariant());
    // colour, and the background that asks for the other colour instead
    static const struct {
        uint32_t colour, unless, then;
    } kRows[3] = {{0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu},
                  {0xFF000000u, 0xFF000000u, 0xFFFFFFFFu},
                  {0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u}};
    // The slot was checked to be 1 to 3 above, so the index stays within the three rows.
    const auto& row = kRows[slot - 1];
    kp::ComPtr<IKpPresentation> pres;
    if (FAILED(m_frame->GetPresentation(pres.put())) || !pres) return;
    kp::ComPtr<IKpSlides> slides;
    if (FAILED(pres->get_Slides(slides.put())) || !slides) return;
    // This colour stands if there is no active slide or its colour cannot be read.
    uint32_t colour = row.colour;
    kp::ComPtr<IKpSlide> active;
    uint32_t ole = 0;
    if (SUCCEEDED(slides->get_ActiveSlide(active.put())) && active && SUCCEEDED(active->get_SlideColor(&ole))) {
        // OLE colour 0x00BBGGRR to 0xAARRGGBB.
        const uint32_t argb = 0xFF000000u | ((ole & 0xFF) << 16) | (ole & 0xFF00) | ((ole >> 16) & 0xFF);
        // A red slide has the OLE value 0x000000FF, which becomes 0xFFFF0000. That equals the
        // first row's background, so slot 1 draws blue on it. Only an exact match counts: a
        // slightly different red keeps the red pen.
        if (argb == row.unless) colour = row.then;
    }
    kp::ComPtr<IKpRenderProperty> rp;
    if (SUCCEEDED(m->GetPenRenderProperty(-1, rp.put())) && rp) rp->SetDrawColor(colour);
}

void KpUnifiedDevice::pickPicturesInArea(WPARAM wParam, LPARAM lParam) {
    // Dropped first, so that a pick which fails or finds nothing also ends the previous one and
    // later transform events do nothing.
    m_picked.reset();
    const QPoint c = rawPoint(lParam);
    // The two high bytes are half the width and half the height, each at most 255, around the
    // centre in lParam. A high word of 0x2010 gives 32 and 16, so a rectangle 64 wide and 32 high.
    const int hw = int((wParam >> 24) & 0xFF);
    const int hh = int((wParam >> 16) & 0xFF);
    QPainterPath region;
    region.addRect(QRectF(c.x() - hw, c.y() - hh, 2 * hw, 2 * hh));
    kp::ComPtr<IKpPresentation> pres;
    if (FAILED(m_frame->GetPresentation(pres.put())) || !pres) return;
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (FAILED(pres->get_Slides(slides.put())) || !slides || FAILED(slides->get_ActiveSlide(slide.put())) || !slide ||
        FAILED(slide->get_PrimitiveItems(items.put())) || !items)
        return;
    ULONG count = 0;
    if (FAILED(items->get_Count(&count))) return;
    std::vector<kp::ComPtr<IKpPrimitiveItem>> inside;
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        // An item that cannot be read is skipped, and the search goes on with the next one.
        if (FAILED(items->Item(KpVariant(int32_t(i)), item.put())) || !item) continue;
        QString type;
        if (FAILED(item->get_Type(&type)) || type != u"KpImagePic") continue;
        kp::ComPtr<IKpPickOperation> pick;
        VARIANT_BOOL in = VARIANT_FALSE;
        if (SUCCEEDED(item.as(pick)) && SUCCEEDED(pick->PickByRegion(&region, &in)) && in == VARIANT_TRUE)
            inside.push_back(item);
    }
    if (inside.empty()) return;
    kp::ComPtr<IKpPrimitiveItemRange> range;
    if (FAILED(pres->GetCommandItemRange(range.put())) || !range) return;
    // m_picked and range refer to the same object, so the items added next are part of the pick.
    m_picked = range;
    for (const auto& item : inside) range->AddPrimitiveItem(VARIANT_TRUE, item.get());
    kp::ComPtr<IKpModules> m = modules();
    kp::ComPtr<IKpSelection> sel;
    if (m && SUCCEEDED(m->get_Selection(-1, sel.put())) && sel) {
        for (const auto& item : inside) {
            VARIANT_BOOL s = VARIANT_FALSE;
            // One picked picture that is already selected is enough to clear the whole selection,
            // so the loop stops there.
            if (SUCCEEDED(sel->IsItemInSelection(item.get(), &s)) && s == VARIANT_TRUE) {
                sel->ClearItems();
                break;
            }
        }
    }
}

void KpUnifiedDevice::transformPicked(int code, LPARAM lParam) {
    kp::ComPtr<IKpTransform> t;
    // The range is changed through its transform interface; one that does not offer it is left as
    // it is.
    if (FAILED(m_picked.as(t)) || !t) return;
    const QPoint p = rawPoint(lParam);
    const float cx = float(p.x()), cy = float(p.y());
    // Each event applies one fixed step about the event's point, so repeated events add up. The
    // widen and narrow codes change only the x factor, heighten and flatten only the y factor; a
    // factor of 1 leaves that direction alone.
    switch (code) {
    case kBoardEventGrow: t->Scale(cx, cy, m_scaleUp, m_scaleUp, 1); break;
    case kBoardEventShrink: t->Scale(cx, cy, m_scaleDown, m_scaleDown, 1); break;
    case kBoardEventWiden: t->Scale(cx, cy, m_scaleUp, 1.0f, 1); break;
    case kBoardEventNarrow: t->Scale(cx, cy, m_scaleDown, 1.0f, 1); break;
    case kBoardEventHeighten: t->Scale(cx, cy, 1.0f, m_scaleUp, 1); break;
    case kBoardEventFlatten: t->Scale(cx, cy, 1.0f, m_scaleDown, 1); break;
    case kBoardEventTurnLeft: t->Rotate(cx, cy, -m_rotateStep, 1); break;
    case kBoardEventTurnRight: t->Rotate(cx, cy, m_rotateStep, 1); break;
    default: break;
    }
}

// ---- keys and pen buttons -----------------------------------------------------------------

HRESULT KpUnifiedDevice::OnButtonMessage(WPARAM wParam, LPARAM lParam, IKpMessageMgr*) {
    if (!m_frame || m_frame->IsBoardInputSuspended() || !IsBoardInputAccepted()) return 1;
    // m_solutions is null until LoadDefaultSolutions or ReloadSolutions has run, and no key does
    // anything before that.
    if (m_frame->IsMessageBoxShown() || penDown() || anyPenDown() || !m_solutions || g_buttonBusy) return E_FAIL;
    ButtonReentry busy;
    const bool standard = standardFrame();
    const QString mode =
        standard && m_frame->IsDesktopMouseMode() ? QStringLiteral("MouseMode") : QStringLiteral("WriteMode");
    const int32_t l = int32_t(lParam);
    // A negative value would give a negative key and position, since the remainder keeps the sign
    // of the dividend.
    if (l < 0) {
        qCWarning(lcUnified) << "key message with a negative key code dropped";
        return E_FAIL;
    }
    // lParam is key * 10000 + position: 1530240 is key 153 at position 240. Keys from 150 up share
    // the actions of the key 150 lower, here key 3, but the full number is kept because it tells
    // the boards apart later.
    const int key = (l / 10000) % 1000;
    const int lookup = key >= 150 ? key - 150 : key;
    const int position = l % 10000;
    // Bit 0 of wParam asks only for the key's tip and the rest is the solution: 13 means solution
    // 6, tip only.
    const int solution = int(wParam >> 1);
    int side = 0;
    QString action = m_solutions->GetButtonAction(solution, lookup, mode, &side);
    // An empty action becomes the no-action text, so the adjustments and the split below get a
    // well-formed string.
    if (action.isEmpty()) action = kKpNoAction;
    bool newSlide = false;
    // The adjustments rewrite the action text itself, so they must run before it is split into
    // fields.
    if (mode == u"WriteMode") {
        if (solution == 6) adjustActionForSolution6(&action, key, &newSlide);
        else if (solution == 2) adjustActionForSolution2(&action, &newSlide);
    }
    const ActionFields f = splitAction(action);
    if (!f.valid) {
        qCWarning(lcUnified) << "a key action with a field holding \"|\" is not run";
        return E_FAIL;
    }
    if (f.kind == u"NULL") return E_FAIL;
    const QSize screen = screenSize();
    // The tip branch only shows the caption and runs nothing. Side 2 gets no tip.
    if (wParam & 1) {
        if (!standard || side == 2) return S_OK;
        const bool dual = m_frame->QueryFunFromConf(QStringLiteral("BO_Twinpane")).compare(u"1", Qt::CaseInsensitive) == 0;
        int x = 0;
        // On a screen 1920 wide with the twin setting on, a left key below 150 gets x 0 and one
        // from 150 up gets 1920; on the right these are 3790 and 1870. Without the setting the
        // values are 0 and 10000.
        if (side == 0) x = dual && key >= 150 ? screen.width() : 0;
        else x = !dual ? 10000 : key < 150 ? 2 * screen.width() - 50 : screen.width() - 50;
        m_frame->ShowKeyTip(f.caption, QPoint(x, position - 15));
        return S_OK;
    }
    if (f.kind == u"Tools") return executeTools(f.content, key, side, position, newSlide);
    if (f.kind == u"Keyboard") {
        // The shortcut call receives the whole action text, not just its content field as the
        // other kinds do.
        m_frame->ExecuteShortcutText(action);
    } else if (f.kind == u"Open" || f.kind == u"Run" || f.kind == u"Play") {
        m_frame->OpenExternal(f.content);
    } else if (f.kind == u"Internet") {
        QString address = f.content.toLower();
        // An address that names its secure scheme keeps it (no "http://https://").
        if (!address.startsWith(u"http://") && !address.startsWith(u"https://")) address.prepend(u"http://");
        m_frame->OpenExternal(address);
    } else {
        qCWarning(lcUnified) << "unknown key action kind" << f.kind;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT KpUnifiedDevice::executeTools(const QString& content, int key, int side, int position, bool newSlide) {
    const QSize screen = screenSize();
    const int id = m_frame->GetCommandIdByName(content);
    // Outside the standard frame the command runs at the key's own place on the screen edge, with
    // no twin-board handling and no change of m_eventPoint.
    if (!standardFrame()) {
        m_frame->BringToForeground();
        const QPoint p = side == 0 ? QPoint(0, position) : side == 1 ? QPoint(screen.width(), position)
                                                                      : QPoint(position, screen.height());
        m_frame->ExecuteDeviceCommand(id, QString(), kDeviceCommandMode, p);
        return S_OK;
    }
    if (m_frame->IsOfficeAnnotating() || m_frame->IsRecordingPlayback()) return E_FAIL;
    const QString slideType = m_frame->GetActiveSlideType();
    // With the two transparent slide types the frame is not brought to the front.
    if (slideType != u"Transparent" && slideType != u"DesktopTransparent") m_frame->BringToForeground();
    const bool dual = m_frame->QueryFunFromConf(QStringLiteral("BO_Twinpane")).compare(u"1", Qt::CaseInsensitive) == 0;
    // Keys 0 to 49 give board 0, 50 to 99 board 1, 150 to 199 board 3 and 200 to 249 board 4. All
    // others give -1, which sends the command down the ordinary path even with the twin setting
    // on.
    const auto board = [](int k) { return k < 50 ? 0 : k < 100 ? 1 : k >= 150 && k < 200 ? 3 : k >= 200 && k < 250 ? 4 : -1; };
    // The write panel is shown before the preset command runs, except in the desktop state, which
    // is left as it is.
    if (id == ID_ITEM_STROKE_PRESET_PROPERTY && m_frame->GetUIStateId() != ID_UISTATE_DESKTOP)
        m_frame->SwitchUIState(ID_UISTATE_WRITE_PANEL);
    // These three commands run at the point left by an earlier event and return before that point
    // is replaced below.
    if (id == ID_ITEM_STROKE_PRESET_PROPERTY || id == ID_UISTATE_DESKTOP_RETURN || id == ID_TOOL_HANDWRITINGRECO) {
        if (dual && board(key) >= 0)
            m_frame->ExecuteTwinBoardCommand(id, board(key), m_eventPoint.x(), m_eventPoint.y());
        else
            m_frame->ExecuteDeviceCommand(id, QString(), kDeviceCommandMode, m_eventPoint);
        return S_OK;
    }
    // Without the twin setting the panel is switched here for any key that makes a new slide; with
    // it, the switch is made further down and only for keys below 100.
    if (newSlide && !dual) m_frame->SwitchUIState(ID_UISTATE_WRITE_PANEL);
    QPoint p;
    // On a 1920 by 1080 screen the left side gives (0, 540) and the right side (1820, 540), or
    // (3740, 540) when two boards lie side by side.
    if (side == 0) p = QPoint(0, screen.height() / 2);
    else if (side == 1)
        p = QPoint((m_frame->IsTwinBoardLayout() ? 2 * screen.width() : screen.width()) - 100, screen.height() / 2);
    else p = QPoint(position, screen.height()); // bottom row: at the key, on the bottom edge
    // Stored because later commands that bring no point of their own use this one.
    m_eventPoint = p;
    if (dual && board(key) >= 0) {
        if (newSlide && key < 100) m_frame->SwitchUIState(ID_UISTATE_WRITE_PANEL);
        m_frame->ExecuteTwinBoardCommand(id, board(key), p.x(), p.y());
    } else {
        m_frame->ExecuteDeviceCommand(id, QString(), kDeviceCommandMode, p);
    }
    return S_OK;
}

void KpUnifiedDevice::adjustActionForSolution6(QString* action, int key, bool* newSlide) {
    if (!standardFrame()) return;
    const bool desktop = m_frame->GetUIStateId() == ID_UISTATE_DESKTOP;
    const bool a = m_frame->IsDesktopAnnotating(), o = m_frame->IsOfficeAnnotating(), d = m_frame->HasOfficeDocument();
    // At most one of these is true. The first two mean annotating on the desktop outside the
    // office program, without and with an open document. The third means an open document in any
    // other situation, leaving out only the desktop state without office annotating.
    const bool row1 = desktop && a && !o && !d, row2 = desktop && a && !o && d, row3 = d && !(desktop && !o);
    if (!row1 && !row2 && !row3) return;
    const ActionFields f = splitAction(*action);
    const bool tools = f.kind == u"Tools";
    const auto is = [&](const char* name) { return tools && f.content == QLatin1String(name); };
    // Replaces the command but keeps the caption, so the key's tip text stays the same while
    // another command runs.
    const auto ppt = [&](const char* name) { *action = QStringLiteral("Tools|%1|%2|").arg(QLatin1String(name), f.caption); };
    // Keys 4 and 54 are treated alike, while the tests for key below 100 keep out keys such as 104
    // and 154, which leave the same remainder.
    const int k = key % 50; // keys n and 50 + n
    if (k == 3 && key < 100) {
        if ((row1 || row2) && is("IDR_SLIDE_NEW")) *newSlide = true;
    } else if (k == 2 && key < 100) {
        if (is("ID_SLIDE_BACKCOLOR_CHANGE")) *action = kKpNoAction;
    } else if (k == 4 && key < 100) {
        // Without an office document the page key does nothing; with one it turns the document's
        // page instead of the board's slide.
        if (is("ID_SLIDE_PRE")) row1 ? void(*action = kKpNoAction) : ppt("ID_DOCPROCESS_PPT_PREVIOUS");
    } else if (k == 5 && key < 100) {
        if (is("ID_SLIDE_NEXT")) row1 ? void(*action = kKpNoAction) : ppt("ID_DOCPROCESS_PPT_NEXT");
    } else if (k == 7 && key < 100) {
        if ((row1 || row2) && is("ID_RENDERPROPERTY_TOTAL")) *action = kKpNoAction;
    }
}

// Unlike the version for solution 6, this goes by the command alone and not by the key number, so
// it also holds for keys that were given another command.
void KpUnifiedDevice::adjustActionForSolution2(QString* action, bool* newSlide) {
    if (!standardFrame()) return;
    const bool desktop = m_frame->GetUIStateId() == ID_UISTATE_DESKTOP;
    const bool a = m_frame->IsDesktopAnnotating(), o = m_frame->IsOfficeAnnotating(), d = m_frame->HasOfficeDocument();
    const bool row1 = desktop && a && !o && !d, row2 = desktop && a && !o && d, row3 = d && !(desktop && !o);
    const ActionFields f = splitAction(*action);
    const bool tools = f.kind == u"Tools";
    const auto is = [&](const char* name) { return tools && f.content == QLatin1String(name); };
    const auto ppt = [&](const char* name) { *action = QStringLiteral("Tools|%1|%2|").arg(QLatin1String(name), f.caption); };
    // The flag makes executeTools show the write panel before the new slide is made; the action
    // itself is unchanged.
    if ((row1 || row2) && (is("ID_SLIDE_NEW_WHITE") || is("ID_SLIDE_NEW_BLACK"))) *newSlide = true;
    if (row1 && (is("ID_SLIDE_NEW_TRANSPARENT") || is("ID_SLIDE_PRE") || is("ID_SLIDE_NEXT"))) *action = kKpNoAction;
    // The tests use the fields split off at the start, so an action rewritten by one line is not
    // picked up by a later one.
    if ((row2 || row3) && is("ID_SLIDE_PRE")) ppt("ID_DOCPROCESS_PPT_PREVIOUS");
    if ((row2 || row3) && is("ID_SLIDE_NEXT")) ppt("ID_DOCPROCESS_PPT_NEXT");
}

void KpUnifiedDevice::ShowKeyEditor() {
    if (!opened()) return;
    KpUniSolution* sol = m_solutions ? m_solutions->FindSolution(GetSolutionId()) : nullptr;
    // A solution the frame does not know goes on to the frame too: the
    // editor refuses it with a notice instead of leaving the teacher's
    // command without an answer.
    if (sol && sol->customizeBtnNumber == 0) {
        m_frame->ShowNotice(QStringLiteral("K1 key is not detected"));
        return;
    }
    m_frame->ShowFunctionKeyEditor(this);
}

// Loads the solutions without the user's own changes; ReloadSolutions adds those and the
// pen-button command.
void KpUnifiedDevice::LoadDefaultSolutions() {
    m_solutions = std::make_unique<KpUniSolutions>(m_frame);
    m_solutions->Load();
}

void KpUnifiedDevice::ShowPenButtonSetup() {
    // An unanswered request also counts as a board of another type, since request() then returns
    // 0.
    if (!ensureService() || request(kRequestBoardType, reinterpret_cast<intptr_t>(m_clientWindow)) != 1) {
        // Said rather than nothing happening on the teacher's command.
        m_frame->ShowNotice(QStringLiteral("Only the pen of an electromagnetic board has a button to set up"));
        return;
    }
    QString chosen;
    if (!m_frame->ChoosePenButtonAction(QStringLiteral("Tools|") + m_penButtonCommand + QStringLiteral("|PenFunction|"),
                                        &chosen))
        return;
    // "Tools|X|Y|" splits into four parts, the last one empty. With that part removed, exactly
    // three must remain. A malformed choice or the command already in use changes nothing and
    // writes no file.
    QStringList f = chosen.split(u'|');
    if (!f.isEmpty() && f.last().isEmpty()) f.removeLast();
    if (f.size() != 3 || f[0] != u"Tools" || f[1].isEmpty() || f[1] == m_penButtonCommand) return;
    m_penButtonCommand = f[1];
    SavePenButtonCommand();
}

void KpUnifiedDevice::ReloadSolutions() {
    m_solutions = std::make_unique<KpUniSolutions>(m_frame);
    m_solutions->Load();
    // The overrides come after Load because they change the solutions that it has just read.
    m_solutions->ApplyUserOverrides();
    LoadPenButtonCommand();
}

void KpUnifiedDevice::SavePenButtonCommand() {
    const QString path = m_frame ? m_frame->CurrentUserConfigPath() : QString();
    if (path.isEmpty()) return;
    kp::xml::Result r;
    kp::xml::Document doc = kp::xml::Document::fromFile(path, &r);
    const kp::xml::Element root = doc.documentElement();
    // Stopping here keeps a file that could not be read from being replaced by one that holds only
    // the pen-button entry.
    if (!r.ok() || root.isNull()) {
        qCWarning(lcUnified) << "pen-button command not saved: cannot read" << path;
        return;
    }
    kp::xml::Element devices = root.firstChildElement(QStringLiteral("Devices"));
    if (devices.isNull()) devices = root.appendChildElement(QStringLiteral("Devices"));
    kp::xml::Element pen = devices.firstChildElement(QStringLiteral("DevicePenButton"));
    if (pen.isNull()) pen = devices.appendChildElement(QStringLiteral("DevicePenButton"));
    // The default command is stored by leaving the attribute out, which LoadPenButtonCommand reads
    // back as the default. The same name must therefore stand in both methods.
    if (m_penButtonCommand == u"ID_SLIDE_TRANSFORMER_ROVE") pen.removeAttribute(QStringLiteral("PenButtonFunction"));
    else pen.setAttribute(QStringLiteral("PenButtonFunction"), m_penButtonCommand);
    if (!doc.saveFile(path).ok()) qCWarning(lcUnified) << "pen-button command not saved to" << path;
}

void KpUnifiedDevice::LoadPenButtonCommand() {
    const QString path = m_frame ? m_frame->CurrentUserConfigPath() : QString();
    if (path.isEmpty()) return;
    const kp::xml::Document doc = kp::xml::Document::fromFile(path);
    const kp::xml::Element pen = doc.documentElement()
                                     .firstChildElement(QStringLiteral("Devices"))
                                     .firstChildElement(QStringLiteral("DevicePenButton"));
    // Without the element the present command stays; an element without the attribute sets the
    // default command.
    if (pen.isNull()) return;
    m_penButtonCommand = pen.attributeOr("PenButtonFunction", QStringLiteral("ID_SLIDE_TRANSFORMER_ROVE"));
}
