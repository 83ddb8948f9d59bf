// Scans and reader threads of the EM and Zelk boards on serial ports.
#include "service/device/COMDevice.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/DeviceThreads.h"
#include "service/device/EMCOM.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace kp::device;

namespace {

constexpr int kSilenceLimitMs = 8000;
// An EM board reports 200 times a second while its pen is in range.
constexpr int kReportPeriodMs = 5;
// A pause of this many report periods before a frame that the reader took
// late is the board's silence too: the pen left the board.
constexpr int kSilentPeriods = 5;

bool poolFull() {
    return boardHost().ConnectedCount() >= deviceConfig().totalConnect;
}

} // namespace

int EMCOM_Scan(int port, const char* name, int connectType, int base) {
    if (!name) {
        KP_DEVLOG(3, "get device name null.");
        return 1;
    }
    if (poolFull()) {
        KP_DEVLOG(3, "reach max connect num [%d]", deviceConfig().totalConnect);
        return 1;
    }
    COMDevice dev;
    if (dev.OpenCom(name, 115200, 8, '1', 'N') != 1) {
        const int err = errno;
        KP_DEVLOG(3, "Open COM (%s) failled (%d)(%s)!", name, err, std::strerror(err));
        dev.CloseCom();
        return 1;
    }
    KP_DEVLOG(3, "Open COM OK %s, baud=115200", name);
    CONNECTINFO con{};
    HOTKEYINFO hot{};
    FREQINFO freq{};
    if (EMCOM_HandShake(&dev, &con) != 0) {
        KP_DEVLOG(3, "EMCOM_HandShake failed.");
        dev.CloseCom();
        return 1;
    }
    dev.CloseCom();
    KP_DEVLOG(5, "EMCOM_HandShake OK");

    con.comNo = port + base + 1;
    con.baudrate = 115200;
    con.connectType = connectType;
    setDeviceName(&con, name);
    con.hDevice = 1;
    con.nStatus = 0;
    con.FlashUsedTimes = -1;
    EMCOM_SetFREQInfo(&con, &freq);
    EMCOM_SetHotkeyInfo(&con, &hot);
    EMCOM_SetSnInfo(&con);

    return registerBoardAndStartReader(con, hot, freq, base, EMCOM_ThreadFn, __func__, "EMCOM_ThreadFn create failed.");
}

int EMCOM_ThreadFn(CONNECTINFO* record) {
    FREQINFO* windows = slotWindows(record);
    if (!windows)
        return 0;
    IBoardHost& host = boardHost();
    const int comNo = record->comNo;
    const int subType = record->subType;
    const int boardType = record->boardType;
    const int penLeftDelay = record->connectType == CONNECT_WIRELESS_SERIAL ? 100 : 75;
    KP_DEVLOG(6, "Begin");
    // A board now on this connection number starts without what an earlier
    // board on it left in the decoder.
    EMCOM_ResetDecoderState(comNo);

    // The board settles for 250 ms before the reader takes its frames. A
    // board draws as soon as it is identified, so the port is opened at once
    // and the frames of those 250 ms are buffered as they come: their
    // arrival is known, and the silence after a stroke drawn meanwhile ends
    // it as any other (left at the port, they would all come in one read).
    COMDevice dev;
    if (dev.OpenCom(record->sDeviceName, 115200, 8, '1', 'N') != 1) {
        KP_DEVLOG(3, "[%d]open (%s) failed", comNo, record->sDeviceName);
        dev.CloseCom();
        setRunState(record, 0);
        host.BoardDisconnected(comNo);
        return 1;
    }
    dev.BufferFor(250, kReportPeriodMs);
    KP_DEVLOG(6, "[%d]OpenCom(%s) OK, subType(%04x).", comNo, record->sDeviceName, subType);
    const bool started = enterRunState(record);
    int32_t lastData = deviceClock().nowMs();
    int32_t lastArrival = lastData; // when the last frame came (see below)
    bool penDown = false;
    // The board's silence before a frame that ends the stroke, and the waits
    // on the port since the last frame.
    const int silentMs = std::min(penLeftDelay, kSilentPeriods * kReportPeriodMs);
    int looks = 0;
    const char* leaving = nullptr;
    uint8_t frame[COMDevice::kMaxFrame + 1];

    while (started && readerMayRun(record)) {
        int speed = 0;
        const int len = dev.MayHavePack() ? dev.GetOnePack(frame, &speed) : -1;
        if (len < 0) {
            if (penDown && GetElapsedTime(lastData) >= penLeftDelay) {
                KP_DEVLOG(6, "Pub_PenLeftBoard, preTime:%d", lastData);
                host.PenLeftBoard(comNo, 0, 0, 0);
                lastData = deviceClock().nowMs();
                penDown = false;
            }
            if (GetElapsedTime(lastData) >= kSilenceLimitMs) {
                leaving = "[%d] End(%04x), long time no receive!!";
                break;
            }
            if (dev.PortLost()) {
                if (penDown)
                    host.PenLeftBoard(comNo, 0, 0, 0);
                leaving = "[%d] End(%04x), the port hung up!!";
                break;
            }
            // Sleep on the port until the board sends, at most until the
            // pen-left delay or the silence limit falls due, and never
            // longer than the port's total read time-out.
            int wait = std::min(COMDevice::kReadTotalMs, kSilenceLimitMs - GetElapsedTime(lastData));
            if (penDown) {
                wait = std::min(wait, penLeftDelay - GetElapsedTime(lastData));
                // While the pen is down the port's looks tell when the next
                // frame came (see below): a look every report period until
                // the board has been silent long enough for its next frame
                // to end the stroke. The first look of a pause comes two
                // periods after the last frame: a frame found within two
                // periods of the look before it counts as read live anyway,
                // so a board that sends every period wakes its reader once
                // a frame, never for a look.
                if (GetElapsedTime(lastArrival) < silentMs)
                    wait = std::min(wait, looks == 0 ? 2 * kReportPeriodMs : kReportPeriodMs);
                ++looks;
            }
            if (dev.WaitReadable(std::max(wait, 1)) < 0)
                deviceClock().sleepMs(1);
        } else {
            looks = 0;
            // The board's own silence before this frame ends the stroke as
            // the reader's idle wait would have, had it woken in time: on a
            // busy machine (or while other boards' reports held the pen
            // layer) the reader falls behind, and the next stroke's first
            // frames wait at the port already when it looks again. The
            // silence is judged on when the frames came, not on when the
            // reader took them: from the read that brought the last frame
            // to the last look at the port that did not yet find this one.
            // A pen in range is never silent for several report periods.
            // A heartbeat is no pen report: it postpones the lift instead.
            const int32_t earliest = dev.FrameEarliest();
            if (penDown && earliest != COMDevice::kUnknownTime && frame[4] != 0x52) {
                const int32_t silence = earliest - lastArrival;
                if (silence >= silentMs) {
                    KP_DEVLOG(6, "Pub_PenLeftBoard, preTime:%d, silent %d ms before the frame", lastData, silence);
                    host.PenLeftBoard(comNo, 0, 0, 0);
                    penDown = false;
                }
            }
            // When this frame came, for the silence before the next one. A
            // frame read live came by its read. Frames that waited at the
            // port together (the reader was held up) came no later than
            // their read, but a pen on the board sends one every report
            // period: a stroke's frames are taken as sent one period after
            // the other, so that a silence of the board after them counts
            // from their last, not from when the reader got to them.
            const int32_t latest = dev.FrameLatest();
            const bool waited = earliest == COMDevice::kUnknownTime || latest - earliest > 2 * kReportPeriodMs;
            if (penDown && waited && frame[4] != 0x52) {
                int32_t paced = lastArrival + kReportPeriodMs;
                if (earliest != COMDevice::kUnknownTime)
                    paced = std::max(paced, earliest);
                lastArrival = std::min(paced, latest);
            } else {
                lastArrival = latest;
            }
            host.SetMouseRate(speed);
            KP_DEVLOG(6, "[%d] Get data(%d):%02X %02X, g_nMouseRate = %d", comNo, len, frame[3], frame[4], speed);
            if (frame[3] != 0xFA) {
                KP_DEVLOG(6, "[%d]Data type error(%02X:%02X)", comNo, frame[3], 0xFA);
            } else {
                const int r = EMCOM_PressXYPos(comNo, frame, len, windows, boardType);
                KP_DEVLOG(6, "[%d]EMCOM_PressXYPos return(%d)", comNo, r);
                if (r != -1)
                    lastData = deviceClock().nowMs();
                if (r == kEMHeartbeat)
                    EMCOM_SendReplyHB(&dev, comNo, frame[2]);
                else
                    penDown = true;
            }
            KP_DEVLOG(6, "[%d]end one data process circle.", comNo);
        }
    }
    if (!leaving)
        leaving = "[%d] Status changed, thread exit( %04x )";
    KP_DEVLOG(6, leaving, comNo, subType);
    deviceClock().sleepMs(250);
    dev.CloseCom();
    setRunState(record, 0);
    host.BoardDisconnected(comNo);
    KP_DEVLOG(6, "[%d]End(%04x)", comNo, subType);
    return 0;
}

int EMCOM_ZelkScan(int port, const char* name, int base) {
    if (port < 0 || base < 0 || !name) {
        KP_DEVLOG(3, "invalid input parameters");
        return -1;
    }
    if (poolFull()) {
        KP_DEVLOG(3, "reach max connect num [%d]", deviceConfig().totalConnect);
        return 1;
    }
    COMDevice dev;
    if (dev.OpenCom(name, 19200, 8, '1', 'N') != 1) {
        const int err = errno;
        KP_DEVLOG(3, "Open COM %s failled (%d)(%s)!", name, err, std::strerror(err));
        dev.CloseCom();
        return 1;
    }
    KP_DEVLOG(5, "Open COM (%s) OK, baud=%d", name, 19200);
    CONNECTINFO con{};
    HOTKEYINFO hot{};
    FREQINFO freq{};
    if (EMCOM_ZelkHandShake(&dev, &con) != 0) {
        KP_DEVLOG(3, "handshake failed.");
        dev.CloseCom();
        return 1;
    }
    dev.CloseCom();
    KP_DEVLOG(5, "handshake OK");

    con.comNo = port + base + 1;
    con.baudrate = 19200;
    setDeviceName(&con, name);
    con.hDevice = 1;
    con.nStatus = 0;
    con.FlashUsedTimes = 0;
    EMCOM_SetFREQInfo(&con, &freq);
    EMCOM_SetHotkeyInfo(&con, &hot);
    EMCOM_SetSnInfo(&con);

    if (registerBoardAndStartReader(con, hot, freq, base, EMCOM_ZelkThreadFn, __func__, "thread create failed.",
                                    "put to connect pool failed") != 0)
        return 1;
    KP_DEVLOG(5, "create thread success");
    return 0;
}

int EMCOM_ZelkThreadFn(CONNECTINFO* record) {
    if (!record)
        return 0;
    IBoardHost& host = boardHost();
    const int seq = host.GetSeq(record->comNo);
    if (seq < 0 || seq > 7)
        return 0;
    const int comNo = record->comNo;
    const int subType = record->subType;
    KP_DEVLOG(6, "Begin");
    deviceClock().sleepMs(250);
    COMDevice dev;
    if (dev.OpenCom(record->sDeviceName, 19200, 8, '1', 'N') != 1) {
        KP_DEVLOG(3, "open com (%s) failed", record->sDeviceName);
        // Leave the pool as the EM reader does, so that the slot is freed and
        // a later scan can find the board again.
        setRunState(record, 0);
        host.BoardDisconnected(comNo);
        return 0;
    }
    KP_DEVLOG(6, "[%d]OpenCom(%s) OK, subType(%04x).", comNo, record->sDeviceName, subType);
    const bool started = enterRunState(record);
    int32_t lastData = deviceClock().nowMs();
    int32_t lastPen = 0;
    int penFlag = 1;
    const char* leaving = nullptr;
    const uint8_t s = EMCOM_ZelkRandom();

    while (started && readerMayRun(record)) {
        if (penFlag == 0 && GetElapsedTime(lastPen) >= 40) {
            KP_DEVLOG(6, "Pub_PenLeftBoard, lastpendownTime:%d", lastPen);
            host.PenLeftBoard(comNo, 0, 0, 0);
            lastPen = deviceClock().nowMs();
            penFlag = 1;
        }
        uint8_t rec[6] = {};
        const int r5 = dev.GetIRData(rec, 5, 100);
        if (r5 != 5) {
            if (penFlag == 0 && GetElapsedTime(lastData) >= 80) {
                KP_DEVLOG(6, "Pub_PenLeftBoard, preTime:%d, curTime:%d", lastData, deviceClock().nowMs());
                host.PenLeftBoard(comNo, 0, 0, 0);
                penFlag = 1;
            }
            if (GetElapsedTime(lastData) >= kSilenceLimitMs) {
                leaving = "[%d] End(%04x), long time no receive!!";
                break;
            }
            if (dev.PortLost()) {
                leaving = "[%d] End(%04x), the port hung up!!";
                break;
            }
            deviceClock().sleepMs(1);
            continue;
        }
        for (int i = 0; i < 5; ++i)
            rec[i] ^= s;
        if (deviceLogEnabled(6))
            KP_DEVLOG(6, "[%d] return (%d), get (%s)", comNo, r5, FormatHexBytes(rec, 5).c_str());
        lastData = deviceClock().nowMs();
        if (std::memcmp(rec, "IDLE ", 5) == 0) {
            deviceClock().sleepMs(1);
            KP_DEVLOG(6, "get heart beat");
        } else {
            if (rec[0] < 0x80 || rec[0] > 0x90)
                KP_DEVLOG(6, "[%d]Data type error(%02X)", comNo, rec[0]);
            const int r = EMCOM_ZelkPressXYPos(comNo, rec);
            KP_DEVLOG(6, "[%d]EMCOM_PressXYPos return(%d)", comNo, r);
            if (r == PEN_LEFTDOWN || r == PEN_LEFTUP || r == PEN_RIGHTDOWN) {
                lastPen = deviceClock().nowMs();
                penFlag = 1;
            } else {
                penFlag = 0;
            }
            KP_DEVLOG(6, "[%d]end one data process circle.", comNo);
        }
    }
    if (!leaving)
        leaving = "[%d] Status changed, thread exit( %04x )";
    KP_DEVLOG(6, leaving, comNo, subType);
    deviceClock().sleepMs(250);
    dev.CloseCom();
    setRunState(record, 0);
    host.BoardDisconnected(comNo);
    KP_DEVLOG(6, "[%d]End(%04x)", comNo, subType);
    return 0;
}
