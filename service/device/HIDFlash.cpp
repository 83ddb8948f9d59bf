/*
 * Reads and writes board flash one block at a time, each transaction being a request report, a
 * pause and an answer report through the HIDDevice. The state block, the marker and the begin and
 * end commands are all built on the same block write and block read. The answers come from the
 * device's report ring, so they are matched by their leading bytes rather than taken on trust.
 * Most functions return 0 for success, while the state query returns a HidFlashState value. The
 * work-mode command uses its own request and retry loop.
 */
#include "service/device/HIDFlash.h"

#include "service/device/COMDevice.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/HIDDevice.h"

#include <cstring>

using kp::device::deviceClock;
using kp::device::deviceLogEnabled;

namespace {

// Six characters without a terminator, so it is copied and compared by sizeof and never as a C
// string.
constexpr char kMarker[6] = {'C', 'O', 'R', 'D', 'A', 'X'};

// The upper bound is the size of the request and answer buffers, which are sent and filled by this
// length.
bool validLength(int reportLength) {
    return reportLength > 0 && reportLength <= 64;
}

// Formats nothing when level 6 is off, which spares the work on each transaction.
std::string dump(const uint8_t* bytes, int n) {
    return deviceLogEnabled(6) ? FormatHexBytes(bytes, n) : std::string();
}

} // namespace

int HID_GetReportLen(int boardType) {
    switch (boardType) {
    case 3: case 7: case 8: case 10: case 11: case 12: case 13:
        return 64;
    default:
        return 32;
    }
}

int HID_FlashWrite(HIDDevice* device, uint8_t block, const uint8_t* payload, int reportLength) {
    if (!device || !payload || !validLength(reportLength))
        return 1;
    uint8_t request[64] = {2, 0xF0, block, 0};
    // All 60 bytes are read whatever the report length, so the payload must be that large. After
    // the four-byte head a 32-byte report carries only the first 28 of them.
    std::memcpy(request + 4, payload, kFlashPayloadBytes);
    if (device->WriteHID(request, reportLength) <= 0) {
        KP_DEVLOG(3, "write failed.");
        return 1;
    }
    KP_DEVLOG(6, "write [%d](%s)", reportLength, dump(request, reportLength).c_str());
    // The board's answer to this write: status byte 4, 0 when it took the block.
    auto answersWrite = [&](const uint8_t* a) {
        return a[0] == request[0] && a[2] == request[2] && a[3] == request[3] && a[1] == 0xF1;
    };
    auto acknowledged = [&](const uint8_t* a) { return answersWrite(a) && a[4] == 0; };
    uint8_t answer[64] = {};
    deviceClock().sleepMs(60);
    // A missing answer, a stray one and a refusal all lead to the second read. For block 0x20, the
    // answer 2 F1 20 0 0 ends here with 0, while 2 F1 20 0 1 goes on; if the second answer repeats
    // that status the result is 1.
    if (device->ReadHID(answer, reportLength) > 0) {
        KP_DEVLOG(6, "return [%d](%s)", reportLength, dump(answer, reportLength).c_str());
        if (acknowledged(answer))
            return 0;
    }
    deviceClock().sleepMs(60);
    if (device->ReadHID(answer, reportLength) <= 0) {
        KP_DEVLOG(3, "read failed.");
        return 1;
    }
    KP_DEVLOG(6, "return [%d](%s)", reportLength, dump(answer, reportLength).c_str());
    // The board refused the block again: it is not written.
    if (answersWrite(answer) && answer[4] != 0) {
        KP_DEVLOG(3, "block (%02x) refused, status (%02x).", unsigned(block), unsigned(answer[4]));
        return 1;
    }
    // Boards answer the second time with whatever they had: any other answer
    // counts the block as written.
    return 0;
}

int HID_FlashRead(HIDDevice* device, uint8_t block, uint8_t* out, int reportLength) {
    if (!device || !out || !validLength(reportLength))
        return 1;
    const uint8_t request[64] = {2, 0xF2, block, 0, 0};
    if (device->WriteHID(request, reportLength) <= 0) {
        KP_DEVLOG(3, "write failed.");
        return 1;
    }
    KP_DEVLOG(6, "write [%d](%s)", reportLength, dump(request, reportLength).c_str());
    deviceClock().sleepMs(60);
    uint8_t answer[64] = {};
    if (device->ReadHID(answer, reportLength) <= 0) {
        KP_DEVLOG(3, "read failed.");
        return 1;
    }
    KP_DEVLOG(6, "read [%d](%s)", reportLength, dump(answer, reportLength).c_str());
    if (answer[0] == request[0] && answer[1] == 0xF3) {
        // The block number is compared so that an answer to another block is not taken as this
        // one's data. A 32-byte report brings 27 data bytes, and the remaining 32 copied to out
        // are zero.
        if (answer[2] == block && answer[3] == 0) {
            // Bytes past a short report are zero in the answer buffer.
            std::memcpy(out, answer + 5, kFlashDataBytes);
            return 0;
        }
        KP_DEVLOG(3, "get data error");
        return 1;
    }
    // Tested only after the normal answer has been ruled out. The separate result 2 lets callers
    // tell a board that answers in the old protocol from a failed read.
    if (answer[1] == 0xFF) {
        KP_DEVLOG(6, "get hid old protocol");
        return 2;
    }
    KP_DEVLOG(3, "get data error");
    return 1;
}

int HID_GetFlashState(HIDDevice* device, int /*boardType*/, int reportLength) {
    uint8_t data[64] = {};
    const int r = HID_FlashRead(device, FLASH_STATE, data, reportLength);
    if (r != 0)
        return r == 2 ? FLASH_STATE_OLD_PROTOCOL : FLASH_STATE_FAILED;
    // A successful read gives one of two results: the block starts with the marker, or it counts
    // as blank whatever else it holds.
    if (std::memcmp(data, kMarker, sizeof kMarker) == 0)
        return FLASH_STATE_MARKED;
    KP_DEVLOG(3, "can't find (CORDAX) flag.");
    return FLASH_STATE_BLANK;
}

int HID_InitFlashState(HIDDevice* device, int reportLength) {
    if (!device || !validLength(reportLength))
        return 1;
    uint8_t payload[kFlashPayloadBytes] = {};
    std::memcpy(payload, kMarker, sizeof kMarker);
    // A failed write closes the device, so the caller must open it again before further use.
    // Invalid arguments return earlier and leave it open.
    if (HID_FlashWrite(device, FLASH_STATE, payload, reportLength) != 0) {
        device->CloseHID();
        return 1;
    }
    return 0;
}

int HID_FlashControl(HIDDevice* device, uint8_t command, int reportLength) {
    if (!device || (command != FLASH_BEGIN_WRITE && command != FLASH_END_WRITE) || reportLength <= 0)
        return 1;
    // The command byte travels in the place of the block number, so the write's acknowledgement
    // check works for it unchanged; the payload carries nothing.
    const uint8_t zeros[kFlashPayloadBytes] = {};
    return HID_FlashWrite(device, command, zeros, reportLength) == 0 ? 0 : 1;
}

int HID_WB_SetWorkMode(HIDDevice* device, const char* path, int mode) {
    if (!device)
        return 1;
    // The length comes from the path here, not from the board type; a null path gives 32.
    const int length = HID_ReportLengthOfPath(path);
    uint8_t request[64] = {2, 4, uint8_t(mode)};
    deviceClock().sleepMs(250);
    if (device->WriteHID(request, length) <= 0) {
        KP_DEVLOG(3, "write failed.");
        return 1;
    }
    // The pause precedes each read, not just the first, so mode 1 can take over ten seconds when
    // the first answer does not match.
    const int wait = mode == 1 ? 5000 : mode == 0 ? 250 : 60;
    for (int mismatches = 0;;) {
        deviceClock().sleepMs(wait);
        uint8_t answer[64] = {};
        if (device->ReadHID(answer, length) <= 0) {
            KP_DEVLOG(3, "read failed.");
            return 1;
        }
        // The first answer that does not echo the mode is skipped and another is read. A second
        // mismatch ends the wait with 0 as well, so 0 means that the board kept answering, not
        // that it confirmed the mode; only a failed write or a missing answer gives 1.
        if ((answer[0] == 2 && answer[1] == 4 && answer[2] == uint8_t(mode)) || ++mismatches >= 2) {
            KP_DEVLOG(6, "end OK.");
            return 0;
        }
    }
}
