/*
 * Moves HID reports between the boards and the protocol code. The path list, sorted and free of
 * duplicates, gives an interface its index, and the first eight indexes also have a table entry
 * with a state and a path. Opening a path takes two backend handles, marks the entry as running
 * and starts a thread that copies incoming reports into a ring; reads take them from that ring,
 * while writes go straight to the backend. Table state and the stop flag end the thread, which is
 * joined before its handle is closed. The path list must hold the path before it is opened, or the
 * thread finds no index and ends at once.
 */
#include "service/device/HIDDevice.h"

#include "platform/hid/KpHid.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

using kp::device::deviceClock;
using kp::device::deviceLogEnabled;

namespace {

// The mutex guards the path list and the entry paths. The states are atomic instead, so a reader
// thread can check its entry on each turn of its loop without taking the lock.
struct HidTable {
    std::mutex lock;
    std::vector<std::string> paths;
    std::atomic<int> state[kHidTableEntries];
    char entryPath[kHidTableEntries][256];
    HidTable() {
        for (auto& s : state)
            s.store(-1);
        std::memset(entryPath, 0, sizeof entryPath);
    }
};

HidTable& table() {
    static HidTable t;
    return t;
}

// strncpy writes no terminator when the source fills the count, so the last byte is set by hand.
// Both buffers passed here are 256 bytes long.
void copyPath(char* to, const char* from) {
    std::strncpy(to, from, 255);
    to[255] = 0;
}

} // namespace

int HID_FindAllDevice() {
    // Enumeration runs before the lock is taken, so other users of the table do not wait for it.
    std::vector<std::string> found = kp::hid::hidBackend().enumerate();
    std::sort(found.begin(), found.end());
    // std::unique removes only neighbouring duplicates, so it depends on the sort before it. The
    // sort also makes an index repeatable: the same set of paths gives the same positions whatever
    // order the backend reports.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    HidTable& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    t.paths = std::move(found);
    return int(t.paths.size());
}

void HID_SetPathList(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    HidTable& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    t.paths = std::move(paths);
}

std::vector<std::string> HID_PathList() {
    HidTable& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    return t.paths;
}

// The index is a position in the current list and may change when the list is replaced. It can
// also be 8 or more, so callers check it against kHidTableEntries before they touch the table.
int HID_GetDevIndex(const char* path) {
    if (!path)
        return -1;
    HidTable& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    for (size_t i = 0; i < t.paths.size(); ++i)
        if (t.paths[i] == path)
            return int(i);
    return -1;
}

int HID_TableState(int index) {
    if (index < 0 || index >= kHidTableEntries)
        return -1;
    return table().state[index].load();
}

std::string HID_TablePath(int index) {
    if (index < 0 || index >= kHidTableEntries)
        return {};
    HidTable& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    return t.entryPath[index];
}

void HID_SetTablePath(int index, const std::string& path) {
    if (index < 0 || index >= kHidTableEntries)
        return;
    HidTable& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    copyPath(t.entryPath[index], path.c_str());
}

void HID_ResetDeviceTable() {
    HidTable& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    t.paths.clear();
    for (int i = 0; i < kHidTableEntries; ++i) {
        // A reader that watches this entry runs only while the state is 1, so storing -1 also ends
        // its loop.
        t.state[i].store(-1);
        std::memset(t.entryPath[i], 0, 256);
    }
}

int HID_ReportLengthOfPath(const char* path) {
    if (!path)
        return 32;
    // Each pattern includes the interface number: another interface of the same product, say
    // mi_00, gets 32. The match is case-sensitive, so the path must be in lower case as here.
    static const char* const kLong[] = {"#vid_4623&pid_0117&mi_01", "#vid_4623&pid_011a&mi_01",
                                        "#vid_2757&pid_0100&mi_01"};
    for (const char* k : kLong)
        if (std::strstr(path, k))
            return 64;
    return 32;
}

// --- Cordax ------------------------------------------------------------------

Cordax::Cordax() = default;

Cordax::~Cordax() {
    // Owners close first; a reader still running here is ended so that it
    // never outlives the object.
    stopReaderAndCloseHandles();
}

// The stop flag is set before the join, or the join would wait for a loop that has no reason to
// end. Handles are closed only after the join because the reader still uses the read handle until
// then. This must not run on the reader thread, which cannot join itself. The handle fields keep
// their values here; Close zeroes them.
void Cordax::stopReaderAndCloseHandles() {
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    kp::hid::IHidBackend& backend = kp::hid::hidBackend();
    if (m_readHandle > 0)
        backend.close(m_readHandle);
    if (m_writeHandle > 0)
        backend.close(m_writeHandle);
}

int Cordax::Open(const char* path) {
    if (!path)
        return -1;
    // A handle may be held without m_open being set, after an open that got only the read side, so
    // the handles are tested as well as the flag.
    if (m_open.load() || m_readHandle > 0 || m_writeHandle > 0)
        Close();
    kp::hid::IHidBackend& backend = kp::hid::hidBackend();
    m_reportLength = HID_ReportLengthOfPath(path);
    const int readHandle = backend.open(path);
    if (readHandle <= 0) {
        KP_DEVLOG_AS("Cordax::Open", 6, "create read file handle[%d] failed", readHandle);
        return -1;
    }
    m_readHandle = readHandle;
    KP_DEVLOG_AS("Cordax::Open", 6, "create read file handle[%d] success", readHandle);
    const int writeHandle = backend.open(path);
    // The read handle stays in m_readHandle, but no reader starts and m_open stays false. The next
    // Open, Close or the destructor releases it.
    if (writeHandle <= 0) {
        KP_DEVLOG_AS("Cordax::Open", 6, "create write file handle[%d] failed", writeHandle);
        return 0;
    }
    m_writeHandle = writeHandle;
    KP_DEVLOG_AS("Cordax::Open", 6, "create write file handle[%d] success", writeHandle);

    copyPath(m_path, path);
    // An index of 8 or more has no table entry; that reader is governed by m_open instead. The
    // state must be 1 before the thread starts, since the loop tests it first.
    const int index = HID_GetDevIndex(path);
    if (index >= 0 && index < kHidTableEntries) {
        HidTable& t = table();
        std::lock_guard<std::mutex> lock(t.lock);
        t.state[index].store(1);
        copyPath(t.entryPath[index], path);
    }
    m_devIndex = index;
    KP_DEVLOG_AS("Cordax::Open", 7, "index[%d](%s)", index, m_path);

    // Both flags are set before the thread is created because its loop condition reads them.
    // m_stop may still be true from an earlier Close.
    m_open.store(true);
    m_stop.store(false);
    m_thread = std::thread(&Cordax::ReadThread, this);
    KP_DEVLOG_AS("Cordax::Open", 6, "create readthread[%d] success.", m_readHandle);
    return m_reportLength;
}

// The stop flag wins over everything. After it, a device with a table entry obeys the entry's
// state, so a table reset can end its reader, and a device beyond the table obeys m_open.
bool Cordax::readerShouldRun() const {
    if (m_stop.load())
        return false;
    if (m_devIndex >= 0 && m_devIndex < kHidTableEntries)
        return table().state[m_devIndex].load() == 1;
    return m_open.load();
}

void Cordax::ReadThread(Cordax* device) {
    if (!device) {
        KP_DEVLOG_AS("Cordax::ReadThread", 3, "invalid input parameter!");
        return;
    }
    const int index = HID_GetDevIndex(device->m_path);
    if (index < 0) {
        KP_DEVLOG_AS("Cordax::ReadThread", 3, "devindex is invalid(%d)", index);
        return;
    }
    KP_DEVLOG_AS("Cordax::ReadThread", 6, "devindex is[%d], thread flag[%d]", index, HID_TableState(index));
    kp::hid::IHidBackend& backend = kp::hid::hidBackend();
    uint8_t report[kSlotBytes];
    bool disconnected = false;
    while (device->readerShouldRun()) {
        if (device->m_readHandle <= 0) {
            KP_DEVLOG_AS("Cordax::ReadThread", 7, "read handle is null, so quit");
            break;
        }
        // The whole 64-byte slot is copied below, so clearing first makes the bytes past a short
        // report zero rather than left over from the previous one.
        std::memset(report, 0, sizeof report);
        // A short wait, so that the state and the close are seen within a few
        // milliseconds.
        const int n = backend.read(device->m_readHandle, report, device->m_reportLength, 2);
        if (n > 0) {
            disconnected = false;
            int slot;
            {
                // The lock covers the copy, the position and the count together, so Read cannot
                // see a count that includes a half-written slot. It is released before the notify,
                // so the woken reader does not run straight into a held mutex.
                std::lock_guard<std::mutex> lock(device->m_ringLock);
                slot = device->m_writePos;
                std::memcpy(device->m_ring[slot], report, kSlotBytes);
                device->m_writePos = (slot + 1) % kSlots;
                ++device->m_unread;
            }
            device->m_ringData.notify_one();
            if (deviceLogEnabled(7))
                KP_DEVLOG_AS("Cordax::ReadThread", 7, "[%d]len[%d] read[%d] slot[%d](%02x %02x %02x %02x %02x %02x %02x)",
                             device->m_readHandle, device->m_reportLength, n, slot, report[0], report[1], report[2],
                             report[3], report[4], report[5], report[6]);
        } else if (n < 0) {
            // The loss is logged once, not on each failed read; the next report that arrives
            // clears the flag. The loop goes on trying with a short pause, and a result of 0 is
            // just a wait without a report.
            if (!disconnected)
                KP_DEVLOG_AS("Cordax::ReadThread", 7, "being in disconnection");
            disconnected = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Only the path is cleared here. The state belongs to Open, Close and the table reset.
    if (index < kHidTableEntries) {
        HidTable& t = table();
        std::lock_guard<std::mutex> lock(t.lock);
        std::memset(t.entryPath[index], 0, 256);
    }
    KP_DEVLOG_AS("Cordax::ReadThread", 6, "clear list devname, index[%d]", index);
}

// Hands out one report per call. A length below 64 drops the rest of that slot, because the
// position moves on by a whole slot; the next call starts with the next report.
int Cordax::Read(uint8_t* buffer, int length) {
    if (!buffer || length < 1 || length > kSlotBytes)
        return -1;
    if (m_readHandle <= 0) {
        KP_DEVLOG_AS("Cordax::Read", 3, "read handle[%d] is invalid", m_readHandle);
        return -1;
    }
    // The budget covers the whole call in milliseconds: 2000 while g_nBoardInfoWriterOpen is
    // nonzero, otherwise 50.
    const int budget = kp::device::g_nBoardInfoWriterOpen.load() != 0 ? 2000 : 50;
    if (deviceLogEnabled(7)) {
        // This lock has its own scope and ends before the lock below is taken, as std::mutex
        // cannot be locked twice by one thread.
        std::lock_guard<std::mutex> lock(m_ringLock);
        KP_DEVLOG_AS("Cordax::Read", 7, "[%d]startpos [%d], endpost[%d], num[%d]", m_readHandle, m_readPos,
                     m_writePos, m_unread);
    }
    kp::device::IDeviceClock& clock = deviceClock();
    const int32_t start = clock.nowMs();
    std::unique_lock<std::mutex> lock(m_ringLock);
    for (;;) {
        // The remaining time is computed anew on each turn, so a wake-up without a report does not
        // restart the budget.
        const int left = budget - kp::device::elapsedBetween(start, clock.nowMs());
        if (left <= 0)
            return -1;
        {
            if (m_unread > 0) {
                if (m_readPos < m_writePos) {
                    // The writer has not wrapped past the reader: the count
                    // follows the positions.
                    if (m_unread != m_writePos - m_readPos)
                        m_unread = m_writePos - m_readPos;
                } else if (m_readPos >= kSlots) {
                    // Reading slot 799 leaves the position at 800, and the wrap happens here on
                    // the next read, before the slot is used.
                    m_readPos = 0;
                }
                std::memcpy(buffer, m_ring[m_readPos], size_t(length));
                ++m_readPos;
                --m_unread;
                return length;
            }
            // With nothing unread both positions must meet, which also brings a read position of
            // 800 back to 0 once the writer has wrapped.
            m_readPos = m_writePos;
        }
        // Until the reader thread stores a report, or the budget is spent.
        clock.waitOn(m_ringData, lock, left);
        if (m_unread == 0) {
            // Nothing came: a clock that counts only the time slept moves on.
            lock.unlock();
            // The ring lock is released during the sleep so that the reader thread can store a
            // report meanwhile.
            clock.sleepMs(1);
            lock.lock();
        }
    }
}

int Cordax::Write(const uint8_t* data, int length) {
    if (!data || length <= 0)
        return -1;
    if (m_writeHandle <= 0) {
        KP_DEVLOG_AS("Cordax::Write", 3, "write handle[%d] is invalid", m_writeHandle);
        return -1;
    }
    uint8_t head[4] = {};
    std::memcpy(head, data, size_t(std::min(length, 4)));
    KP_DEVLOG_AS("Cordax::Write", 7, "hid write handle(%d) len[%d](%02x %02x %02x %02x)", m_writeHandle, length,
                 head[0], head[1], head[2], head[3]);
    // Cleared first so that the log below does not show an error number left by an earlier call.
    errno = 0;
    const int n = kp::hid::hidBackend().write(m_writeHandle, data, length);
    // A backend failure is returned as 0 bytes, so callers test for <= 0 to catch both invalid
    // calls and failed writes.
    const int written = n < 0 ? 0 : n;
    if (written < length) {
        const int err = errno;
        KP_DEVLOG_AS("Cordax::Write", 3, "write error: bytes=%d, errno=%d(%s)", written, err,
                     err ? std::strerror(err) : "device did not accept the report");
    }
    return written;
}

int Cordax::Close() {
    KP_DEVLOG_AS("Cordax::Close", 6, "close:dev[%d], read handle[%d], name(%s)", m_devIndex, m_readHandle, m_path);
    // The state is changed only while this object is open. m_devIndex survives a close, so without
    // the test a second Close could mark an entry that another device has since taken.
    if (m_devIndex >= 0 && m_devIndex < kHidTableEntries && m_open.load())
        table().state[m_devIndex].store(0);
    m_open.store(false);
    stopReaderAndCloseHandles();
    std::lock_guard<std::mutex> lock(m_ringLock);
    m_readPos = m_writePos = 0;
    // Zeroed handles keep the destructor or a later Open from closing them a second time.
    m_readHandle = m_writeHandle = 0;
    m_unread = 0;
    return 1;
}

// --- HIDDevice -----------------------------------------------------------------

int HIDDevice::OpenHID(const char* path) {
    const int r = m_cordax.Open(path);
    KP_DEVLOG_AS("HIDDevice::OpenHID", 6, "open (%s) return (%d)", path ? path : "", r);
    return r;
}

int HIDDevice::ReadHID(uint8_t* buffer, int length) {
    if (!buffer || length <= 0)
        return -1;
    return m_cordax.Read(buffer, length);
}

int HIDDevice::WriteHID(const uint8_t* data, int length) {
    if (!data || length <= 0)
        return -1;
    // The interface takes reports of its own length: a longer report (a
    // 64-byte block for a 32-byte board) is cut to it.
    const int own = m_cordax.reportLength();
    // The returned count is then that of the cut report: 64 bytes given to a 32-byte interface
    // return 32, not 64. Before an open the length belongs to no interface, so nothing is cut.
    if (m_cordax.isOpen() && length > own) {
        KP_DEVLOG_AS("HIDDevice::WriteHID", 3, "report of %d bytes cut to the interface's %d", length, own);
        length = own;
    }
    const int r = m_cordax.Write(data, length);
    KP_DEVLOG_AS("HIDDevice::WriteHID", 6, "write return %d", r);
    return r;
}

int HIDDevice::CloseHID() {
    return m_cordax.Close();
}
