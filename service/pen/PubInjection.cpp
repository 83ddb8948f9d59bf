/*
 * Turns pen events, given as a board number and an absolute position, into calls on an input
 * backend: pointer moves, buttons, touch contacts, wheel steps and keys. Down, up and move look up
 * the board's slot, store the converted position in m_lastX and m_lastY, and let roadFor pick the
 * device. m_leftDown ties them into a stroke: down sets it, up clears it, and each reads what the
 * call before left. MT_MouseDown and MT_MouseUp track the single contacts of the touch road.
 * InitMT has to run first when no backend was passed in, since the calls use backend() without a
 * null test.
 */
#include "service/pen/PubInjection.h"

#include "platform/win/KpScreenInfo.h"
#include "service/pen/Pub.h"
#include "service/pen/PubTrace.h"
#include "service/pen/WinAPP.h"

#include <QThread>

using kp::input::Button;
using kp::input::Source;

CPubInjection::CPubInjection(Pub& pub, kp::input::InputBackend* backend)
    : m_pub(pub), m_backend(backend) {}

CPubInjection::~CPubInjection() = default;

// A backend passed to the constructor wins; m_own stays empty in that case.
kp::input::InputBackend* CPubInjection::backend() const { return m_backend ? m_backend : m_own.get(); }

void CPubInjection::InitMT() {
    // Both results, 1 and 2, end later calls here, so a failed load is not tried again. DisableMT
    // puts the value back to 0, after which InitMT runs in full.
    if (m_isMTOK != 0)
        return;
    PUB_LOG(6, "Begin InitMT(%s)......", "uinput");
    if (!m_backend) {
        QString why;
        m_own = kp::input::createUinputBackend(kp::win::currentScreenInfo().virtualDesktop(), &why);
        if (!m_own) {
            // Said once: nothing is injected, the application link goes on.
            PUB_LOG(1, "load (%s) failed: %s; no mouse or touch input is injected", "uinput",
                    why.toLocal8Bit().constData());
            // Keeps backend() non-null, so the Simulate methods need no test of their own after a
            // failed load.
            m_own = std::make_unique<kp::input::NullBackend>(why);
            m_isMTOK = 2;
            return;
        }
    }
    PUB_LOG(6, "load (%s) success", "uinput");
    // A backend without a touch device is kept: state 2 sends strokes down the system road, which
    // still uses its pointer and buttons.
    if (backend()->touchDeviceCount() == 0) {
        PUB_LOG(6, "    Init failed!(MT not installed!!)\n");
        m_isMTOK = 2;
        return;
    }
    PUB_LOG(6, "InitMT OK!!\n");
    m_isMTOK = 1;
}

// Scales 0..65535 onto the slot's screen area and adds its origin; the cast cuts the fraction
// toward zero. With width 1920 and origin 0, absX 32768 gives 960.01, hence 960; with origin -1920
// it gives -959.99, hence -959. A slot out of range leaves both outputs untouched.
bool CPubInjection::toPixels(int seq, int absX, int absY, int* px, int* py) const {
    if (seq < 0 || seq >= KP_POOL_SLOTS)
        return false;
    const CONNECTINFO& c = m_pub.pool().ConInfo[seq];
    *px = int(double(c.ActScreenX) * absX / 65535.0 + c.ActScreenStartX);
    *py = int(double(c.ActScreenY) * absY / 65535.0 + c.ActScreenStartY);
    return true;
}

// seq indexes the pool unchecked, so callers must have dropped a negative GetSeq result. The road
// is worked out anew on each call from the current settings, not stored with the stroke.
CPubInjection::Road CPubInjection::roadFor(int seq) const {
    if (m_isMTOK != 1)
        return Road::System;
    const PubSettings& s = m_pub.settings();
    const CONNECTINFO& c = m_pub.pool().ConInfo[seq];
    if (!s.mtSupport || !s.enableMT || c.ActScreenStartX != 0 || c.ActScreenStartY != 0)
        return Road::Virtual;
    return Road::Touch;
}

void CPubInjection::sleepMs(int ms) const {
    if (m_sleeps)
        QThread::msleep(ulong(ms));
}

// With any other flag, or a slot toPixels refuses, the last position stays and the caller goes on
// with it. That is how a release without coordinates lands where the pen was last.
void CPubInjection::remember(int flag, int seq, int absX, int absY) {
    if (flag == 1)
        toPixels(seq, absX, absY, &m_lastX, &m_lastY);
}

// Hands the stroke to the application as pen points: state 1 is down, 2 move, 0 up. The callers
// test m_leftDown first, so the application sees one down per stroke and moves only in between.
void CPubInjection::mirror(int state, int px, int py) {
    if (!m_app || m_app->mainPenAsPoints() != 1)
        return;
    const PubSettings& s = m_pub.settings();
    if ((s.mtSupport && s.enableMT) || !m_app->isRegistered())
        return;
    m_app->PostPenPoint(m_pub.workPenID(), state, px, py);
}

// KP_SLOT_PENS, one past the last pen index, stands for "no working pen"; compare against it
// before using the result as an index.
int CPubInjection::workPenIndex() const {
    // The working pen by its slot and number: its multi-touch id may have
    // gone to another board's pen between two of its strokes.
    return m_pub.workPenID() != 0 ? m_pub.workPen() : KP_SLOT_PENS;
}

// Counts over all boards; MT_MouseUp needs this total to know when the last contact has gone.
int CPubInjection::contactsDown() const {
    int n = 0;
    for (bool c : m_contact)
        n += c ? 1 : 0;
    return n;
}

int CPubInjection::contactsDown(int seq) const {
    int n = 0;
    for (int p = 0; p < KP_SLOT_PENS; ++p) {
        const int id = m_pub.mtIdOf(seq, p);
        // The range test comes before m_contact is indexed; a pen with id 0 counts as not down.
        n += id > 0 && id < 30 && m_contact[id] ? 1 : 0;
    }
    return n;
}

void CPubInjection::SimulateMouseDown(int flag, int comNo, int absX, int absY) {
    const int seq = m_pub.pool().GetSeq(comNo);
    if (seq < 0)
        return;
    const int pen = workPenIndex();
    if (pen >= KP_SLOT_PENS)
        return;
    // Has to come before the mirror and the road, which read m_lastX and m_lastY.
    remember(flag, seq, absX, absY);
    PUB_LOG(7, "      SimulateMouseDown(comNo=%d, seqNo=%d, flag=%d, rel_x=%d, rel_Y=%d) g_nIsMTOK=%d, "
               "g_nMTSupport=%d, g_nLeftDown=%d, g_nEnableMT=%d",
            comNo, seq, flag, absX, absY, m_isMTOK.load(), m_pub.settings().mtSupport, m_leftDown,
            m_pub.settings().enableMT);
    if (!m_leftDown)
        mirror(1, m_lastX, m_lastY);
    switch (roadFor(seq)) {
    case Road::System:
        if (flag == 1)
            backend()->moveTo(Source::System, m_lastX, m_lastY);
        backend()->button(Source::System, Button::Left, true);
        break;
    case Road::Virtual:
        if (flag == 1)
            backend()->moveTo(Source::Virtual, m_lastX, m_lastY);
        // The button goes down once per stroke; a further down can only move the pointer.
        if (!m_leftDown)
            VirtualMouseDown();
        break;
    case Road::Touch:
        // Called on repeated downs too, where it updates the contact that is already there.
        MT_MouseDown(seq, pen, m_lastX, m_lastY);
        break;
    }
    // Set last: the mirror, the virtual road and MT_MouseDown all need to know whether the pen was
    // down before this call.
    m_leftDown = 1;
}

void CPubInjection::SimulateMouseUp(int flag, int comNo, int absX, int absY) {
    const int seq = m_pub.pool().GetSeq(comNo);
    if (seq < 0)
        return;
    // Unlike a down, an up goes on without a working pen: the system and virtual roads still
    // handle the release, and only the touch road needs the index.
    const int pen = workPenIndex();
    remember(flag, seq, absX, absY);
    PUB_LOG(7, "      SimulateMouseUp(comNo=%d, seqNo=%d, flag=%d, rel_x=%d, rel_Y=%d) g_nIsMTOK=%d, "
               "g_nMTSupport=%d, g_nLeftDown=%d",
            comNo, seq, flag, absX, absY, m_isMTOK.load(), m_pub.settings().mtSupport, m_leftDown);
    if (m_leftDown)
        mirror(0, m_lastX, m_lastY);
    switch (roadFor(seq)) {
    case Road::System:
        // The move comes first so that the button is released at the final position.
        backend()->moveTo(Source::System, m_lastX, m_lastY);
        backend()->button(Source::System, Button::Left, false);
        break;
    case Road::Virtual:
        backend()->moveTo(Source::Virtual, m_lastX, m_lastY);
        if (m_leftDown) {
            backend()->button(Source::Virtual, Button::Left, false);
            PUB_LOG(7, "VirtualMouseUp");
        }
        // Blocks the calling thread even when no button was held, unless setSleeps(false) was
        // called.
        sleepMs(20);
        break;
    case Road::Touch:
        if (m_leftDown && pen < KP_SLOT_PENS)
            MT_MouseUp(seq, pen);
        break;
    }
    m_leftDown = 0;
}

void CPubInjection::SimulateMouseMove(int comNo, int absX, int absY) {
    const int seq = m_pub.pool().GetSeq(comNo);
    if (seq < 0)
        return;
    remember(1, seq, absX, absY);
    PUB_LOG(8, "      Begin SimulateMouseMove(comNo=%d, seqNo=%d, rel_x=%d, rel_Y=%d) g_nIsMTOK=%d, "
               "g_nMTSupport=%d, g_nLeftDown=%d",
            comNo, seq, absX, absY, m_isMTOK.load(), m_pub.settings().mtSupport, m_leftDown);
    if (m_leftDown)
        mirror(2, m_lastX, m_lastY);
    switch (roadFor(seq)) {
    case Road::System:
        backend()->moveTo(Source::System, m_lastX, m_lastY);
        break;
    case Road::Touch:
        // Two pens of this board down: the board's gesture is left to the
        // contacts; other boards' contacts do not stop this one's moves.
        if (contactsDown(seq) > 1)
            break;
        // While the pen is down, a move is one more MT_MouseDown that shifts the contact. A
        // hovering pen has no contact, so it moves the system pointer instead.
        if (m_leftDown) {
            const int pen = workPenIndex();
            if (pen < KP_SLOT_PENS)
                MT_MouseDown(seq, pen, m_lastX, m_lastY);
        } else {
            backend()->moveTo(Source::System, m_lastX, m_lastY);
        }
        break;
    case Road::Virtual:
        // A drag has to come from the device that holds the button, hence the virtual mouse while
        // the pen is down.
        backend()->moveTo(m_leftDown ? Source::Virtual : Source::System, m_lastX, m_lastY);
        break;
    }
}

void CPubInjection::SimulateMouseDClick(int flag, int comNo, int absX, int absY) {
    const int seq = m_pub.pool().GetSeq(comNo);
    if (seq < 0)
        return;
    PUB_LOG(7, "      SimulateMouseDClick(flag=%d, rel_x=%d, rel_Y=%d) g_nLeftDown=%d", flag, absX, absY,
            m_leftDown);
    const PubSettings& s = m_pub.settings();
    // Tests the settings and not the road, so the call is also dropped when strokes of such a
    // board would not go to touch.
    if (m_pub.pool().ConInfo[seq].boardType == 0 && s.mtSupport && s.enableMT)
        return;
    if (!s.portable) {
        SimulateMouseDown(flag, comNo, absX, absY);
        sleepMs(1);
        SimulateMouseDown(flag, comNo, absX, absY);
    }
    // Uses the stroke methods and not the backend, so road, mirroring and m_leftDown are handled
    // as for an ordinary stroke.
    SimulateMouseDown(flag, comNo, absX, absY);
    sleepMs(4);
    SimulateMouseUp(flag, comNo, absX, absY);
}

void CPubInjection::SimulateMouseRight(int flag, int comNo, int absX, int absY) {
    const int seq = m_pub.pool().GetSeq(comNo);
    if (seq < 0)
        return;
    remember(flag, seq, absX, absY);
    PUB_LOG(7, "      SimulateMouseRight(comNo=%d, seqNo=%d, flag=%d, rel_x=%d, rel_Y=%d) g_nIsMTOK=%d", comNo,
            seq, flag, absX, absY, m_isMTOK.load());
    // A right click has no touch form here: with the driver ready, even boards on the touch road
    // use the virtual mouse. m_leftDown is not changed.
    const Source src = m_isMTOK == 1 ? Source::Virtual : Source::System;
    backend()->moveTo(src, m_lastX, m_lastY);
    backend()->button(src, Button::Right, true);
    if (src == Source::Virtual)
        sleepMs(5);
    backend()->button(src, Button::Right, false);
}

void CPubInjection::SimulateMouseWheel(int delta) {
    backend()->wheel(m_isMTOK == 1 ? Source::Virtual : Source::System, delta);
    PUB_LOG(6, "SimulateMouseWheel(%d)！！！", delta);
}

// Presses wherever the virtual pointer stands; the caller moves it first.
void CPubInjection::VirtualMouseDown() {
    backend()->button(Source::Virtual, Button::Left, true);
    PUB_LOG(7, "VirtualMouseDown");
}

// Serves for the first press and for every later move of a contact; m_contact[id] tells the two
// apart. Takes desktop pixels, not board positions.
void CPubInjection::MT_MouseDown(int seq, int penID, int pixX, int pixY) {
    const int id = m_pub.GetMTPenID(seq, penID);
    // id indexes m_contact, which has 30 entries, so kMaxContactId must stay below 30.
    if (id < 1 || id > kp::input::kMaxContactId)
        return;
    // The first contact leads until all contacts are up. With 3 down and then 5, m_mtWorkPenID
    // stays 3 even if 3 lifts first, and returns to 0 when 5 lifts.
    if (!m_contact[id] && m_mtWorkPenID == 0) {
        m_mtWorkPenID = id;
        const int work = m_pub.workPenID();
        // Another pen is the working pen in mid-stroke: the application is told first, while
        // workPenID() still names the old pen, then the dispatcher switches.
        if (id != work && work != 0 && m_leftDown) {
            if (m_app)
                m_app->SwitchToPen_MT(seq, id, pixX, pixY);
            m_pub.SetWorkPen(seq, penID);
        }
    }
    m_contact[id] = true;
    // Direct callers bypass remember(), so the position is stored here for a later call with flag
    // 0.
    m_lastX = pixX;
    m_lastY = pixY;
    backend()->contact(id, pixX, pixY, mtPressure, mtWidth, mtHeight);
    PUB_LOG(8, "             End MT_MouseDown(MTPenID=%d, x=%d, y=%d, P=%d, W=%d, H=%d)", id, pixX, pixY,
            mtPressure.load(), mtWidth.load(), mtHeight.load());
}

void CPubInjection::MT_MouseUp(int seq, int penID) {
    const int id = m_pub.GetMTPenID(seq, penID);
    if (id < 1 || id > kp::input::kMaxContactId)
        return;
    PUB_LOG(7, "             MT_MouseUp(seqNo=%d, penID=%d, MTPenID=%d, g_nMTWorkPenID=%d, g_nWorkPenID=%d", seq,
            penID, id, m_mtWorkPenID, m_pub.workPenID());
    // Only a contact recorded as down is lifted, so a second up of the same pen sends nothing to
    // the backend.
    if (m_contact[id]) {
        backend()->liftoff(id);
        m_contact[id] = false;
    }
    if (contactsDown() == 0 && m_mtWorkPenID != 0) {
        m_mtWorkPenID = 0;
        PUB_LOG(7, "g_nMTWorkPenID released!!!");
    }
    PUB_LOG(7, "             End MT_MouseUp(MTPenID=%d)", id);
}

// Codes that stand for keys select a table, which is played at the end. Codes 11 and 13 run an
// action and return, and an unknown code does nothing.
void CPubInjection::SimulateShortcutKey(int comNo, int code) {
    // Windows virtual-key codes; the extended keys are flagged.
    constexpr int CTRL = 0x11, ALT = 0x12, LWIN = 0x5B;
    struct Key {
        int vk;
        bool ext;
    };
    static const Key ctrlZ[] = {{CTRL, false}, {'Z', false}}, pgDn[] = {{0x22, true}}, pgUp[] = {{0x21, true}},
                     ctrlC[] = {{CTRL, false}, {'C', false}}, ctrlX[] = {{CTRL, false}, {'X', false}},
                     ctrlV[] = {{CTRL, false}, {'V', false}}, enter[] = {{0x0D, false}},
                     tab[] = {{0x09, false}}, esc[] = {{0x1B, false}}, back[] = {{0x08, false}},
                     altF4[] = {{ALT, false}, {0x73, false}}, ctrlY[] = {{CTRL, false}, {'Y', false}},
                     winD[] = {{LWIN, true}, {'D', false}}, volUp[] = {{0xAF, true}},
                     volDn[] = {{0xAE, true}}, ctrlP[] = {{CTRL, false}, {'P', false}},
                     ctrlA[] = {{CTRL, false}, {'A', false}};
    const Key* first = nullptr;
    size_t count = 0;
    // The array is taken by reference so that sizeof sees all of it: ctrlZ gives 2. Taken by value
    // it would decay to a pointer and the count would be wrong.
    auto use = [&](const auto& arr) {
        first = arr;
        count = sizeof(arr) / sizeof(arr[0]);
    };
    switch (code) {
    case 0: use(ctrlZ); break;
    case 1: use(pgDn); break;
    case 2: use(pgUp); break;
    case 3: use(ctrlC); break;
    case 4: use(ctrlX); break;
    case 5: use(ctrlV); break;
    case 6: use(enter); break;
    case 7: use(tab); break;
    case 8: use(esc); break;
    case 9: use(back); break;
    case 10:
        if (m_ownWindowActive && m_ownWindowActive())
            return;
        use(altF4);
        break;
    case 11:
        if (m_calibrate)
            m_calibrate(comNo);
        return;
    case 12: use(ctrlY); break;
    case 13:
        if (m_app && !m_app->IsRegisteredWindowAlive())
            m_app->Start(0);
        return;
    case 18: use(winD); break;
    case 31: use(volUp); break;
    case 32: use(volDn); break;
    case 40: use(ctrlP); break;
    case 41: use(ctrlA); break;
    default: return;
    }
    PUB_LOG(6, "SimulateShortcutKey(comNo=%d, code=%d)", comNo, code);
    // All keys go down before the first comes up, so a modifier must stand first in its table.
    // Code 0 gives Ctrl down, Z down, Ctrl up, Z up.
    for (size_t i = 0; i < count; ++i)
        backend()->key(first[i].vk, true, first[i].ext);
    for (size_t i = 0; i < count; ++i)
        backend()->key(first[i].vk, false, first[i].ext);
}
