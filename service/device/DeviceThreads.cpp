/*
 * Takes a board from a successful handshake to a running reader: the pool accepts the records the
 * scan filled, the slot is looked up by connection number, and the reader starts on the slot's own
 * record, not on the scan's copy. A missing slot or a reader that cannot start takes the board out
 * of the pool again. While it runs, a reader asks its record's run state and the thread table
 * whether it may go on.
 */
#include "service/device/DeviceThreads.h"

#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/pen/VOS.h"

#include <cstring>

namespace kp::device {

bool readerMayRun(CONNECTINFO* record) {
    if (runState(record) < 2)
        return false;
    // With a current thread id of 0 no stop flag is asked for, and the run state alone decides.
    const VOS_THREADID self = VOS_GetCurrentThreadId();
    return self == 0 || VOS_GetThreadStopFlag(self) != 1;
}

int startReaderThread(CONNECTINFO* record, int (*threadFn)(CONNECTINFO*)) {
    if (!record || !threadFn)
        return -1;
    VOS_THREADID id = 0;
    if (VOS_CreateThread(&id, [record, threadFn] { threadFn(record); }) != 0 || id == 0)
        return -1;
    // The id is stored only after the thread was created, so the reader may already run while
    // hThread still holds its former value.
    std::atomic_ref<uint64_t>(record->hThread).store(id);
    return 0;
}

int registerBoardAndStartReader(const CONNECTINFO& con, const HOTKEYINFO& hot, const FREQINFO& freq,
                                int base, int (*threadFn)(CONNECTINFO*), const char* tag,
                                const char* threadFailText, const char* refusedText) {
    IBoardHost& host = boardHost();
    if (host.BoardConnected(con, hot, freq) != 0) {
        if (!refusedText)
            return 0; // the pool refused the board: no reader, and no error
        KP_DEVLOG_AS(tag, 3, "%s", refusedText);
        return 1;
    }
    const int seq = host.GetSeq(con.comNo);
    // Slots run from 0 to 7; another number from GetSeq counts as no slot.
    CONNECTINFO* slot = seq >= 0 && seq <= 7 ? host.SlotConnectInfo(seq) : nullptr;
    if (!slot) {
        host.BoardDisconnected(con.comNo);
        KP_DEVLOG_AS(tag, 3, "connect pool return invalid number(%d)", seq);
        return 1;
    }
    if (slot->comNo <= base)
        return 0;
    if (startReaderThread(slot, threadFn) != 0) {
        host.BoardDisconnected(con.comNo);
        KP_DEVLOG_AS(tag, 3, "%s", threadFailText);
        return 1;
    }
    return 0;
}

FREQINFO* slotWindows(CONNECTINFO* record) {
    IBoardHost& host = boardHost();
    const int seq = record ? host.GetSeq(record->comNo) : -1;
    return seq >= 0 && seq <= 7 ? host.SlotFreqInfo(seq) : nullptr;
}

void setDeviceName(CONNECTINFO* record, const char* name) {
    // The whole field is zeroed and the copy stops one character short of its end, so a name of
    // 255 or more characters is cut and still ends in a zero.
    std::memset(record->sDeviceName, 0, sizeof record->sDeviceName);
    if (name)
        std::strncpy(record->sDeviceName, name, sizeof record->sDeviceName - 1);
}

} // namespace kp::device
