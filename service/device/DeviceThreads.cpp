#include "service/device/DeviceThreads.h"

#include "service/pen/VOS.h"

#include <cstring>

namespace kp::device {

bool readerMayRun(CONNECTINFO* record) {
    if (runState(record) < 2)
        return false;
    const VOS_THREADID self = VOS_GetCurrentThreadId();
    return self == 0 || VOS_GetThreadStopFlag(self) != 1;
}

int startReaderThread(CONNECTINFO* record, int (*threadFn)(CONNECTINFO*)) {
    if (!record || !threadFn)
        return -1;
    VOS_THREADID id = 0;
    if (VOS_CreateThread(&id, [record, threadFn] { threadFn(record); }) != 0 || id == 0)
        return -1;
    std::atomic_ref<uint64_t>(record->hThread).store(id);
    return 0;
}

void setDeviceName(CONNECTINFO* record, const char* name) {
    std::memset(record->sDeviceName, 0, sizeof record->sDeviceName);
    if (name)
        std::strncpy(record->sDeviceName, name, sizeof record->sDeviceName - 1);
}

} // namespace kp::device
