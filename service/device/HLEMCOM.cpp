#include "service/device/HLEMCOM.h"

#include "service/device/BoardMarkers.h"
#include "service/device/COMDevice.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/DeviceThreads.h"

#include <cstring>

using namespace kp::device;

namespace {

constexpr int kCommandLength = 32;
const uint8_t kHeartbeat[5] = {0x57, 0x61, 0x26, 0x6C, 0x24}; // "Wa&l$"

struct Command {
    uint8_t bytes[kCommandLength] = {};
    explicit Command(const char* text) { std::memcpy(bytes, text, std::strlen(text)); }
};

} // namespace

int HLEMCOM_HandShake(COMDevice* port, CONNECTINFO* record) {
    if (!port || !record) {
        KP_DEVLOG(3, "input parameters invalid.");
        return 1;
    }
    const Command cmd("ATRFH\r\n");
    if (port->WriteCom(cmd.bytes, kCommandLength) != 1) {
        KP_DEVLOG(3, "write (%s) failed.", FormatHexBytes(cmd.bytes, 7).c_str());
        return 1;
    }
    uint8_t answer[5];
    port->WaitForBytes(5, COMDevice::kReadTotalMs);
    if (port->ReadCom(answer, 5) != 5) {
        KP_DEVLOG(3, "read failed");
        return 1;
    }
    if (std::memcmp(answer, markers::kHLIdentification, 5) != 0) {
        KP_DEVLOG(3, "get data error(%s)", FormatHexBytes(answer, 5).c_str());
        return 1;
    }
    return 0;
}

namespace {

int twoByteQuery(COMDevice* port, const char* letter, uint8_t answer[2], int loggedBytes) {
    if (!port || !answer) {
        KP_DEVLOG_AS("HLEMCOM_Query", 3, "input parameters invalid.");
        return 1;
    }
    const Command cmd(letter);
    if (port->WriteCom(cmd.bytes, kCommandLength) != 1) {
        KP_DEVLOG_AS("HLEMCOM_Query", 3, "write com (%s) failed", FormatHexBytes(cmd.bytes, loggedBytes).c_str());
        return 1;
    }
    port->WaitForBytes(2, COMDevice::kReadTotalMs);
    if (port->ReadCom(answer, 2) != 2) {
        KP_DEVLOG_AS("HLEMCOM_Query", 3, "read com failed");
        return 1;
    }
    return 0;
}

} // namespace

int HLEMCOM_GetVer(COMDevice* port, uint8_t answer[2]) { return twoByteQuery(port, "V", answer, 1); }

int HLEMCOM_GetPenType(COMDevice* port, uint8_t answer[2]) { return twoByteQuery(port, "M", answer, 2); }

int HLEMCOM_SendActiveHB(COMDevice* port) {
    if (!port) {
        KP_DEVLOG(3, "input parameters invalid");
        return 1;
    }
    const Command cmd("C");
    if (port->WriteHLCom(cmd.bytes, kCommandLength) != 1) {
        KP_DEVLOG(3, "write com (%s) failed", FormatHexBytes(cmd.bytes, 1).c_str());
        return 1;
    }
    return 0;
}

int HLEMCOM_PressXYPos(int c, const uint8_t* r, const FREQINFO* windows) {
    if (c < 0 || !r || !windows)
        return 0;
    if (std::memcmp(r, kHeartbeat, 5) == 0)
        return 10;
    if (r[0] != 0xF1 && r[0] != 0xF2)
        return 0;
    const int type = r[1] == 0x81 ? PEN_LEFTUP : r[1] == 0x83 ? PEN_LEFTDOWN : r[1] == 0x85 ? PEN_RIGHTDOWN : 0;
    if (!type)
        return 0;
    const int pen = r[0] == 0xF1 ? 1 : 2;
    boardHost().ProcessCursorData(c, pen, type, r[2] + 128 * r[3], r[4] + 128 * r[5], 0, 0, 0, 0);
    return type;
}

int HLEMCOM_SetHotkeyInfo(CONNECTINFO* record, HOTKEYINFO* hot) {
    if (!record || !hot)
        return 1;
    std::memset(hot, 0, sizeof *hot);
    hot->expressKey = 9;
    hot->CheckKey = 1;
    hot->nKeyType = 0;
    hot->nKeyNum = 13;
    hot->nHasLevelKey = 13;
    hot->nHeight = 250;
    hot->nWidth = 400;
    hot->nInterval = 100;
    return 0;
}

int HLEMCOM_Scan(int port, const char* name, int base, int baud) {
    if (!name) {
        KP_DEVLOG(3, "input device name null");
        return 1;
    }
    if (boardHost().ConnectedCount() >= deviceConfig().totalConnect) {
        KP_DEVLOG(3, "reach max connect num [%d]", deviceConfig().totalConnect);
        return 1;
    }
    if (baud != 57600 && baud != 19200) {
        KP_DEVLOG(3, "input baudrate invalid (%d)", baud);
        return 1;
    }
    CONNECTINFO con{};
    HOTKEYINFO hot{};
    FREQINFO freq{};
    COMDevice dev;
    if (dev.OpenCom(name, baud, 8, '1', 'N') != 1) {
        KP_DEVLOG(3, "open com(%s), baudrate(%d) failed", name, baud);
        return 1;
    }
    KP_DEVLOG(6, "open com(%s), baudrate(%d) success.", name, baud);
    if (HLEMCOM_HandShake(&dev, &con) != 0) {
        KP_DEVLOG(3, "handshake failed");
        return 1;
    }
    uint8_t answer[2];
    if (HLEMCOM_GetVer(&dev, answer) != 0) {
        KP_DEVLOG(3, "get version failed (%s)", name);
        return 1;
    }
    if (answer[0] == '0' && answer[1] == 1) {
        KP_DEVLOG(6, "new board version");
    } else if (answer[0] == 'Y' && answer[1] == 2) {
        KP_DEVLOG(6, "old board version");
    } else {
        KP_DEVLOG(3, "unknown version(%s)", FormatHexBytes(answer, 2).c_str());
        return 1;
    }
    if (HLEMCOM_GetPenType(&dev, answer) != 0) {
        KP_DEVLOG(3, "get pen type failed.");
        return 1;
    }
    if ((answer[0] == 'D' && answer[1] == 'U') || (answer[0] == 'B' && answer[1] == 'Q')) {
        KP_DEVLOG(6, "double pen");
    } else if ((answer[0] == 'D' && answer[1] == 'f') || (answer[0] == 'B' && answer[1] == 'b')) {
        KP_DEVLOG(6, "single pen");
    } else if (answer[0] == 'D' || answer[0] == 'B') {
        KP_DEVLOG(3, "unknown pen");
    } else {
        KP_DEVLOG(3, "unknown pen type(%s)", FormatHexBytes(answer, 2).c_str());
        return 1;
    }
    dev.CloseCom();
    KP_DEVLOG(6, "handshake success");

    con.comNo = port + base + 1;
    con.baudrate = baud;
    con.boardType = 1;
    con.subType = 0xE6;
    setDeviceName(&con, name);
    con.CalibratePoints = 50;
    con.CalibrateOffset = 500;
    con.CalibrateJump = 1200;
    con.hDevice = 1;
    con.nStatus = 0;
    HLEMCOM_SetHotkeyInfo(&con, &hot);

    return registerBoardAndStartReader(con, hot, freq, base, HLEMCOM_ThreadFn, __func__, "create work thread failed");
}

int HLEMCOM_ThreadFn(CONNECTINFO* record) {
    FREQINFO* windows = slotWindows(record);
    if (!windows)
        return 0;
    IBoardHost& host = boardHost();
    const int comNo = record->comNo;
    const int subType = record->subType;
    KP_DEVLOG(6, "Begin");
    // The reader talks to the board at the rate it answered the scan at.
    const int baud = record->baudrate == 19200 ? 19200 : 57600;
    COMDevice dev;
    if (dev.OpenHLCom(record->sDeviceName, baud, 8, '1', 'N') != 1) {
        dev.CloseCom();
        setRunState(record, 0);
        host.BoardDisconnected(comNo);
        KP_DEVLOG(6, "open com(%s) failed", record->sDeviceName);
        return 0;
    }
    KP_DEVLOG(6, "[%d]OpenHLCom(%s) OK, subType(%04x).", comNo, record->sDeviceName, subType);
    const bool started = enterRunState(record);
    int32_t lastData = deviceClock().nowMs();
    int32_t lastHeartbeat = lastData;
    int penFlag = 1;
    const char* leaving = nullptr;

    while (started && readerMayRun(record)) {
        if (GetElapsedTime(lastHeartbeat) > 1500) {
            if (HLEMCOM_SendActiveHB(&dev) != 0) {
                KP_DEVLOG(3, "send active heartbeat failed");
                break;
            }
            KP_DEVLOG(6, "send active heartbeat success");
            lastHeartbeat = deviceClock().nowMs();
        }
        uint8_t rec[6] = {};
        const int len = dev.ReadHLCom(rec, 6);
        if (len > 0) {
            if (deviceLogEnabled(7))
                KP_DEVLOG(7, "[%d] Get datalen(%d)(%s)", comNo, len, FormatHexBytes(rec, len).c_str());
            lastData = deviceClock().nowMs();
            const int r = HLEMCOM_PressXYPos(comNo, rec, windows);
            KP_DEVLOG(7, "[%d]HLEMCOM_PressXYPos return(%d)X[%d]Y[%d]", comNo, r, rec[2] + 128 * rec[3],
                      rec[4] + 128 * rec[5]);
            if (r != 10)
                penFlag = r == PEN_LEFTDOWN ? 1 : 0;
            KP_DEVLOG(7, "[%d]end one data process circle.", comNo);
        } else {
            if (penFlag == 0 && GetElapsedTime(lastData) > 79) {
                KP_DEVLOG(6, "Pub_PenLeftBoard, preTime:%d", lastData);
                host.PenLeftBoard(comNo, 0, 0, 0);
                penFlag = 1;
            }
            if (GetElapsedTime(lastData) > 7999) {
                leaving = "[%d] End(%04x), long time no receive!!";
                break;
            }
            if (dev.PortLost()) {
                leaving = "[%d] End(%04x), the port hung up!!";
                break;
            }
        }
    }
    if (!leaving && runState(record) < 2)
        leaving = "[%d] status changed, thread exit(%04x)";
    if (leaving)
        KP_DEVLOG(6, leaving, comNo, subType);
    deviceClock().sleepMs(200);
    dev.CloseCom();
    setRunState(record, 0);
    host.BoardDisconnected(comNo);
    KP_DEVLOG(6, "[%d]End(%04x)", comNo, subType);
    return 0;
}
