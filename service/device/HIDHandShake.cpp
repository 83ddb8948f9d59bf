/*
 * Identifies a HID board by short request and answer exchanges and stores what it reports. The two
 * handshakes share one helper that writes, waits and reads, then each checks the answer bytes
 * itself. The board identification fills the connection record and also updates the board type of
 * g_stLastConnection. For an IR board it goes on to query the X and Y counts, which are kept
 * process-wide for later callers.
 */
#include "service/device/HIDHandShake.h"

#include "service/device/COMDevice.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/HID.h"
#include "service/device/HIDDevice.h"
#include "service/device/HIDFlash.h"
#include "service/shell/ServerConfig.h"

#include <atomic>
#include <cstring>

using kp::device::deviceClock;

namespace {

// Written only after an answer has passed its check, so a failed query leaves the earlier counts
// in place.
std::atomic<int> g_irXCount{0};
std::atomic<int> g_irYCount{0};

bool validLength(int length) {
    return length > 0 && length <= 64;
}

// Writes a three-byte request as one report, waits 60 ms and reads the
// answer; false (logged) when either fails.
bool ask(const char* tag, HIDDevice* device, const uint8_t (&head)[3], int length, uint8_t* answer,
         const char* readFailed) {
    // The bytes after the three given ones are zero, so a full-length report can be sent from this
    // buffer.
    const uint8_t request[64] = {head[0], head[1], head[2]};
    if (device->WriteHID(request, length) <= 0) {
        KP_DEVLOG_AS(tag, 3, "write failed.");
        return false;
    }
    deviceClock().sleepMs(60);
    if (device->ReadHID(answer, length) <= 0) {
        KP_DEVLOG_AS(tag, 3, "%s", readFailed);
        return false;
    }
    return true;
}

} // namespace

int HID_HandShake(HIDDevice* device, int* value, int reportLength) {
    if (!device || !validLength(reportLength))
        return 1;
    uint8_t answer[64] = {};
    if (!ask(__func__, device, {4, 1, 0}, reportLength, answer, "[HID_HandShake]read failed."))
        return 1;
    // Byte 5 must be zero for the answer to count; the value itself is in byte 4.
    if (answer[0] != 4 || answer[1] != 1 || answer[5] != 0) {
        KP_DEVLOG(3, "read data wrong.");
        return 1;
    }
    if (value)
        *value = answer[4];
    KP_DEVLOG(6, "OK");
    return 0;
}

int HID_GetIRXYCount(HIDDevice* device, int boardType, int* xCount, int* yCount) {
    if (!device)
        return 1;
    const int length = HID_GetReportLen(boardType);
    deviceClock().sleepMs(250);
    // The request is 32 bytes on every board type, and the write length matches this array. Only
    // the answer's length follows the type.
    const uint8_t request[32] = {3, 7};
    if (device->WriteHID(request, 32) <= 0) {
        KP_DEVLOG(3, "write failed.");
        return 1;
    }
    deviceClock().sleepMs(25);
    uint8_t answer[64] = {};
    const int n = device->ReadHID(answer, length);
    if (n <= 0) {
        KP_DEVLOG(3, "read failed(%d).", n);
        return 1;
    }
    if (answer[0] != 3 || answer[1] != 7) {
        KP_DEVLOG(3, "get data error.");
        return 1;
    }
    // Low byte first: 2C 01 in bytes 2 and 3 gives 0x012C, or 300.
    const int x = answer[2] | (answer[3] << 8);
    const int y = answer[4] | (answer[5] << 8);
    g_irXCount = x;
    g_irYCount = y;
    if (xCount)
        *xCount = x;
    if (yCount)
        *yCount = y;
    KP_DEVLOG(6, "OK(%d, %d).", x, y);
    return 0;
}

void HID_LastIRXYCount(int* xCount, int* yCount) {
    if (xCount)
        *xCount = g_irXCount.load();
    if (yCount)
        *yCount = g_irYCount.load();
}

int HID_WB_HandShake(HIDDevice* device, CONNECTINFO* record, int* type, int reportLength) {
    if (!device || !record || !validLength(reportLength))
        return 1;
    uint8_t a[64] = {};
    if (!ask(__func__, device, {2, 1, 0}, reportLength, a, "[HID_WB_HandShake]read failed."))
        return 1;
    // Nothing in the record has been changed up to here, so a failed exchange or a wrong answer
    // leaves it as it was.
    if (a[0] != 2 || a[1] != 1 || a[12] != 0) {
        KP_DEVLOG(3, "get data wrong.");
        return 1;
    }
    const int kind = a[2];
    // High byte first, from bytes 7 to 10. The version copied below spans bytes 3 to 10, so its
    // last four bytes are these same date bytes.
    record->firmwareDate = (uint32_t(a[7]) << 24) | (uint32_t(a[8]) << 16) | (uint32_t(a[9]) << 8) | a[10];
    record->bulkCapability = a[15];
    // The board counts its kinds from 1 and the program its types from 0, so kind 1 becomes type
    // 0. The tests below use the kind, not the type.
    record->boardType = kind - 1;
    if (type)
        *type = kind - 1;
    // Stored through an atomic reference because the field itself is a plain integer in a shared
    // global.
    std::atomic_ref<int32_t>(g_stLastConnection.boardType).store(kind - 1);
    std::memcpy(record->firmwareVersion, a + 3, 8);
    record->firmwareType[1] = a[4];
    if (kind == 1) {
        // Takes the low four bits of bytes 3 to 6, with byte 3 lowest: 01 02 03 04 gives 0x4321.
        const int sub = ((a[6] & 0xF) << 12) | ((a[5] & 0xF) << 8) | ((a[4] & 0xF) << 4) | (a[3] & 0xF);
        record->subType = sub;
        KP_DEVLOG(6, "get subType is [0x%x]", sub);
        // The result is ignored: a board that does not answer the count query is still identified.
        // The boardType set above must come first, as it selects the answer length.
        HID_GetIRXYCount(device, record->boardType, nullptr, nullptr);
    } else if (kind != 4 && kind != 10) {
        // Replaces the firmware type taken from byte 4 above with byte 11. Kinds 4 and 10 skip
        // this branch and keep byte 4, and their subtype is not set here.
        HID_SetSubTypeByKind(record, a[14]);
        record->firmwareType[1] = a[11];
    }
    KP_DEVLOG(6, "OK");
    return 0;
}
