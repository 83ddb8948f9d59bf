// Shared pieces of the board families' scans and reader threads.
#pragma once

#include "service/device/DeviceTypes.h"

#include <atomic>
#include <cstdint>

namespace kp::device {

// The reader thread's run state of a pool record (2 running, below 2 a stop
// request, 0 ended), read and written from several threads.
inline int32_t runState(CONNECTINFO* record) {
    return std::atomic_ref<int32_t>(record->nStatus).load();
}
inline void setRunState(CONNECTINFO* record, int32_t state) {
    std::atomic_ref<int32_t>(record->nStatus).store(state);
}

// Moves a reader's run state from "not started" (0) to "running" (2). False
// when a stop request (1) came before the reader got going: the request is
// kept and the reader ends instead of overwriting it.
inline bool enterRunState(CONNECTINFO* record) {
    int32_t expected = 0;
    if (std::atomic_ref<int32_t>(record->nStatus).compare_exchange_strong(expected, 2))
        return true;
    return expected >= 2;
}

// True while the calling reader thread may go on: its run state is at least 2
// and the service's thread table has not raised its stop flag.
bool readerMayRun(CONNECTINFO* record);

// Starts a family's reader thread on the pool's record through the service's
// thread table; 0 with the thread's id in the record's hThread, -1 on failure.
int startReaderThread(CONNECTINFO* record, int (*threadFn)(CONNECTINFO*));

// The end of every family's scan: registers the board whose records the scan
// filled and starts the family's reader thread on the pool's own record.
// 0 when the reader runs, when the pool refused the board (unless
// refusedText is given: then that is logged and the answer is 1) and when
// the slot's connection number is at or below base (no reader of its own);
// 1 when the slot is missing or the reader cannot start (threadFailText is
// logged and the board removed again). Logs under the scan's name tag.
int registerBoardAndStartReader(const CONNECTINFO& con, const HOTKEYINFO& hot, const FREQINFO& freq,
                                int base, int (*threadFn)(CONNECTINFO*), const char* tag,
                                const char* threadFailText, const char* refusedText = nullptr);

// The frequency windows of the pool slot that holds the record's connection
// number; null when no slot holds it.
FREQINFO* slotWindows(CONNECTINFO* record);

// Copies a port name into a record's device name, always terminated.
void setDeviceName(CONNECTINFO* record, const char* name);

} // namespace kp::device
