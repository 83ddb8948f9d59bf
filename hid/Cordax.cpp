/*
 * Finds a HID device by its ids, opens it twice, once for reading and once for writing, and passes
 * its input reports through a ring buffer. A background thread fills the ring and the consumer
 * polls it until its timeout. The thread stays idle until the first read tells it the report
 * length. One mutex guards the ring and another lets a single close run at a time. A close can
 * come from the owner, who joins the thread, or from the thread itself when the device keeps
 * failing, and then the join is left for later.
 */
#include "hid/Cordax.h"

#include "platform/hid/KpHid.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

CORDAX_API Cordax g_UsbHid;

namespace {

// The ring holds at most 199 reports, because equal positions mean empty and one slot must stay
// free. The value must not exceed the number of rows in cBuffer.
constexpr int kSlots = 200;

// Library-wide state: the read-busy flag (one Read at a time in the whole
// library), the empty-read count over the library's life, the debug log.
std::atomic<bool> g_readBusy{false};
std::atomic<int> g_emptyReads{0};
// Ids start at 1 because 0 in dwReadThreadID means that no reader runs.
std::atomic<uint32_t> g_nextThreadId{1};

// The mutex lives inside the function so that it exists at first use: the global instance already
// logs from its constructor, during static initialisation.
std::mutex& logLock() {
    static std::mutex m;
    return m;
}
FILE* g_log = nullptr;

// Milliseconds of the steady clock cut to 32 bits, so the value wraps after about 49.7 days. It
// serves the log lines; the read timeout does not depend on it.
uint32_t tickCount() {
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// The attribute has the compiler check the arguments against the format, as it does for printf.
void WriteHidLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Returns at once while no log file is open, so callers need no test. An empty format writes a
// bare newline without the time stamp. Each entry is flushed, so the file is complete up to the
// last call even after a crash.
void WriteHidLog(const char* format, ...) {
    std::lock_guard<std::mutex> lock(logLock());
    if (!g_log)
        return;
    if (!format || !*format) {
        std::fputs("\n", g_log);
        std::fflush(g_log);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    std::fprintf(g_log, "(%02d-%02d %02d:%02d:%02d %u)", t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                 tickCount());
    va_list ap;
    va_start(ap, format);
    std::vfprintf(g_log, format, ap);
    va_end(ap);
    std::fflush(g_log);
}

} // namespace

// What the reader thread and the consumer share besides the ring fields.
struct Cordax::Reader {
    std::thread thread;
    std::mutex ring;      // ring slots and both positions
    std::mutex closing;   // one close at a time; the reader only tries it
    std::atomic<bool> stop{false};
    std::atomic<int> reportLength{0};
};

Cordax::Cordax() : m_reader(new Reader) {
    WriteHidLog("Begin Cordax::Cordax() sizeof(cBuffer)=%d\n", int(sizeof cBuffer));
}

Cordax::~Cordax() {
    WriteHidLog("Begin Cordax::~Cordax() \n");
    Close();
    if (m_reader->thread.joinable())
        m_reader->thread.join();
    delete m_reader;
}

// Copies the identity, the timeout and the buffered reports, but not the handles or the thread:
// the target is closed first and stays closed. That close also ends the target's own reader, so
// only the source's ring, which its reader may still be filling, has to be locked.
Cordax& Cordax::operator=(const Cordax& other) {
    if (this == &other)
        return *this;
    Close();
    nVID = other.nVID;
    nPID = other.nPID;
    nPVN = other.nPVN;
    std::memcpy(sDeviceName, other.sDeviceName, sizeof sDeviceName);
    m_nReadTimeout = other.m_nReadTimeout;
    {
        std::lock_guard<std::mutex> lock(other.m_reader->ring);
        std::memcpy(cBuffer, other.cBuffer, sizeof cBuffer);
        startPos = other.startPos;
        endPos = other.endPos;
    }
    return *this;
}

// The index counts matching devices from 1: with two equal boards, 2 gives the second in
// enumeration order, and 0 finds none. On success sDeviceName holds the path that Open uses next;
// after a failure it may hold the last path tried.
bool Cordax::FindHidDevice(int vid, int pid, int pvn, int index) {
    WriteHidLog("Cordax::FindHidDevice(vid=0X%0X, pid=0X%0X, pvn=0x%0x, index=%d)\n", vid, pid, pvn, index);
    kp::hid::IHidBackend& backend = kp::hid::hidBackend();
    int matches = 0;
    for (const std::string& path : backend.enumerate()) {
        std::memset(sDeviceName, 0, sizeof sDeviceName);
        if (path.size() >= sizeof sDeviceName)
            continue; // a path the name field cannot hold is never opened
        // The field was zeroed and the path is shorter than it, so the name stays terminated.
        std::memcpy(sDeviceName, path.data(), path.size());
        WriteHidLog("  try to open %s\n", sDeviceName);
        kp::hid::HidAttributes ids;
        if (!backend.attributes(path, &ids))
            continue;
        WriteHidLog("    Open OK! HidD_GetAttributes OK(vid=0X%0X, pid=0X%0X, pvn=0x%0x, nIndex=%d)\n", ids.vendor,
                    ids.product, ids.version, matches);
        if (ids.vendor == vid && ids.product == pid && ids.version == pvn && ++matches == index) {
            WriteHidLog("      Found!!! %s\n", sDeviceName);
            return true;
        }
    }
    return false;
}

// Returns 1 when both handles are open and the reader runs, else 0. A search that fails leaves the
// instance closed if it had a reader.
int Cordax::Open(int vid, int pid, int pvn, int index, int readTimeoutMs) {
    WriteHidLog("Begin Cordax::Open(vid=0X%0X, pid=0X%0X, pvn=0x%0x, index=%d)\n", vid, pid, pvn, index);
    // A reader that closed the device itself has set its id to 0 but is still joinable. Assigning
    // a new thread over it would terminate the program, so joinable is tested too.
    if (dwReadThreadID != 0 || m_reader->thread.joinable())
        Close();
    if (!FindHidDevice(vid, pid, pvn, index))
        return 0;
    // Must come before the fields below are set, since closing resets the ids and the timeout. The
    // device name just found survives it.
    Close();
    WriteHidLog("Cordax::Open, FindDevice(vid=0X%0X, pid=0X%0X, pvn=0x%0x, index=%d, sDeviceName=%s)\n", vid, pid, pvn,
                index, sDeviceName);
    kp::hid::IHidBackend& backend = kp::hid::hidBackend();
    const int r = backend.open(sDeviceName);
    const int w = r > 0 ? backend.open(sDeviceName) : -1;
    hReadHandle = r > 0 ? r : 0;
    hWriteHandle = w > 0 ? w : 0;
    // Closing here releases the first handle when the second could not be opened.
    if (r <= 0 || w <= 0) {
        Close();
        return 0;
    }
    nVID = vid;
    nPID = pid;
    nPVN = pvn;
    m_nReadTimeout = readTimeoutMs < 0 ? 0 : readTimeoutMs;
    // The open flag, the cleared stop flag and the thread id are all set before the thread starts.
    // The loop leaves at once if the device does not look open, and an id stored later could
    // overwrite the 0 that a quickly ending thread writes.
    m_bOpen = 1;
    dwReadThreadID = 0;
    {
        std::lock_guard<std::mutex> lock(m_reader->ring);
        startPos = endPos = 0;
    }
    m_reader->stop = false;
    m_reader->reportLength = 0;
    dwReadThreadID = g_nextThreadId.fetch_add(1);
    m_reader->thread = std::thread(&Cordax::ReadThread, this);
    hReadThreadHandle = &m_reader->thread;
    WriteHidLog("    通讯线程启动成功，hReadHandle=%d, hWriteHandle=%d\n", hReadHandle, hWriteHandle);
    return 1;
}

// Once a length is known the thread goes on filling the ring between two reads, so reports that
// arrive while nobody reads are kept for later.
unsigned Cordax::ReadThread(Cordax* self) {
    Reader& reader = *self->m_reader;
    kp::hid::IHidBackend& backend = kp::hid::hidBackend();
    while (!reader.stop.load()) {
        if (self->hReadHandle <= 0 || !self->m_bOpen)
            break;
        const int length = reader.reportLength.load();
        if (length <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Zeroed for each pass, so a report shorter than asked is stored with zeros behind it. The
        // 64 bytes are enough because Read refuses longer lengths.
        unsigned char report[64] = {};
        const int n = backend.read(self->hReadHandle, report, length, 10);
        if (n == 0)
            continue; // nothing yet: the read goes on waiting
        if (n < 0) {
            // A read that delivers nothing: the device is failing. Its slot is
            // not handed out.
            WriteHidLog("ReadThread, ReadFile() OK!!!! Needlen = %d， ReadLen=%d, index=%d(%02X %02X %02X %02X %02X %02X %02X %02X)\n",
                        length, 0, self->endPos, 0, 0, 0, 0, 0, 0, 0, 0);
            // fetch_add returns the old count, so with 10 already counted the test is 11 > 10 and
            // the device is given up.
            if (g_emptyReads.fetch_add(1) + 1 > 10) {
                // Only tried, never waited for: an owner in Close holds this mutex while it joins
                // this thread, and waiting would block both for good. If the lock is taken, the
                // owner is closing the device anyway.
                if (reader.closing.try_lock()) {
                    self->closeDevice(true);
                    reader.closing.unlock();
                }
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        int slot;
        {
            std::lock_guard<std::mutex> lock(reader.ring);
            // With startPos 0 and endPos 199, the new report goes into slot 199 and endPos wraps
            // to 0. That would read as empty, so startPos moves to 1 and the report in slot 0 is
            // lost.
            slot = self->endPos;
            std::memcpy(self->cBuffer[slot], report, sizeof report);
            self->m_dwLastReadLen = uint32_t(n);
            self->endPos = (slot + 1) % kSlots;
            // A full ring gives up its oldest report rather than reading as empty.
            if (self->endPos == self->startPos)
                self->startPos = (self->startPos + 1) % kSlots;
        }
        WriteHidLog("ReadThread, ReadFile() OK!!!! Needlen = %d， ReadLen=%d, index=%d(%02X %02X %02X %02X %02X %02X %02X %02X)\n",
                    length, n, slot, report[0], report[1], report[2], report[3], report[4], report[5], report[6],
                    report[7]);
    }
    WriteHidLog("Cordax::ReadThread exit!!!!\n");
    self->dwReadThreadID = 0;
    return 0;
}

// Gives the oldest buffered report, or 0 on a bad argument, a closed device, a timeout or another
// read in progress. A success returns the length asked for, not the number of bytes the device
// sent; missing bytes are zeros.
int Cordax::Read(unsigned char* buffer, int length) {
    if (!buffer || length < 1 || length > 64)
        return 0;
    // A second caller is turned away at once instead of waiting, even when it reads from another
    // instance.
    if (g_readBusy.exchange(true))
        return 0;
    int result = 0;
    if (dwReadThreadID != 0 && m_bOpen) {
        const auto start = std::chrono::steady_clock::now();
        // This wakes the idle reader, which polls the value every millisecond. It stays set after
        // the return.
        m_reader->reportLength = length;
        WriteHidLog("Try to read(%d)startPos=%d, endPos=%d, startTime=%u\n", length, startPos, endPos, tickCount());
        const auto budget = std::chrono::milliseconds(m_nReadTimeout);
        while (std::chrono::steady_clock::now() - start <= budget) {
            {
                std::lock_guard<std::mutex> lock(m_reader->ring);
                if (startPos != endPos) {
                    std::memcpy(buffer, cBuffer[startPos], size_t(length));
                    startPos = (startPos + 1) % kSlots;
                    result = length;
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        WriteHidLog("After one read, get:%d, startPos=%d, endPos=%d, endTime=%u\n\n", result, startPos, endPos,
                    tickCount());
    }
    g_readBusy = false;
    return result;
}

int Cordax::Write(unsigned char* report, int length) {
    // Logging shows the first 8 bytes; a shorter report is padded with zeros so that nothing
    // beyond its end is read.
    unsigned char head[8] = {};
    if (report && length > 0)
        std::memcpy(head, report, size_t(length < 8 ? length : 8));
    WriteHidLog("Cordax::Write, nLen=%d(%02X %02X %02X %02X %02X %02X %02X %02X), hWriteHandle=%d\n", length, head[0],
                head[1], head[2], head[3], head[4], head[5], head[6], head[7], hWriteHandle);
    if (hWriteHandle <= 0 || !report || length <= 0)
        return 0;
    // Cleared so that a write that falls short without setting errno is not logged with the error
    // of some earlier call.
    errno = 0;
    const int n = kp::hid::hidBackend().write(hWriteHandle, report, length);
    // A backend error becomes 0, so callers see a byte count and compare it with the length they
    // gave.
    const int written = n < 0 ? 0 : n;
    if (written == length) {
        WriteHidLog("Cordax::Write bytes=%d OK\n", written);
    } else {
        const int err = errno;
        WriteHidLog("Cordax::Write bytes=%d, errno=%d(%s)\n", written, err,
                    err ? std::strerror(err) : "the device did not take the report");
    }
    return written;
}

// Shared by both ways of closing; the caller holds the closing mutex. It can run on an instance
// that is already closed, where the handle tests skip the device work.
void Cordax::closeDevice(bool fromReader) {
    WriteHidLog("Cordax::Close, nVID=0X%0X, nPID=0X%0X, nPVN=0X%0X, hWriteHandle=%d, hReadHandle=%d, "
                "hReadThreadHandle=%d, dwReadThreadID=%d\n",
                nVID, nPID, nPVN, hWriteHandle, hReadHandle, hReadThreadHandle ? 1 : 0, int(dwReadThreadID));
    // The flags change first so that the reader leaves its loop, which the join below waits for.
    m_bOpen = 0;
    m_reader->stop = true;
    m_reader->reportLength = 0;
    // The reader is ended before the handles it reads from are closed.
    if (!fromReader && m_reader->thread.joinable())
        m_reader->thread.join();
    // The backend is asked for only when there is a handle: the closed
    // global instance is destroyed after the backend at unload.
    if (hWriteHandle > 0) {
        kp::hid::IHidBackend& backend = kp::hid::hidBackend();
        if (nVID != 0 || nPID != 0 || nPVN != 0) {
            // The board goes back to its no-driver mode.
            unsigned char closing[64] = {2, 4, 2};
            // All three ids must match for the whole 64-byte array to be sent; any other device
            // gets its first 32 bytes.
            const bool large = nVID == 0x4623 && nPID == 0x0117 && nPVN == 0x0200;
            backend.write(hWriteHandle, closing, large ? 64 : 32);
        }
        backend.close(hWriteHandle);
    }
    if (hReadHandle > 0)
        kp::hid::hidBackend().close(hReadHandle);
    WriteHidLog("Cordax::Closed\n");
    nVID = nPID = nPVN = 0;
    hReadHandle = hWriteHandle = 0;
    // The reader cannot join itself, so on its own close it leaves these two fields alone. It
    // clears its id as it exits, and the next Close by the owner joins it.
    if (!fromReader) {
        dwReadThreadID = 0;
        hReadThreadHandle = nullptr;
    }
    m_nReportLen = 0;
    m_dwLastReadLen = 0;
    m_nReadTimeout = 20;
}

int Cordax::Close() {
    std::lock_guard<std::mutex> lock(m_reader->closing);
    closeDevice(false);
    return 1;
}

int Cordax::IsOpen() {
    return hReadHandle > 0 && hWriteHandle > 0 && m_bOpen == 1 ? 1 : 0;
}

// Appends to a file in the current working directory. A second call keeps the file already open,
// and if it cannot be opened logging stays off.
void Cordax::OpenDebug() {
    std::lock_guard<std::mutex> lock(logLock());
    if (!g_log)
        g_log = std::fopen("debug_hid.txt", "a");
}

// Setting the pointer to null under the lock turns later log calls into no-ops, so none of them
// writes to a closed file.
void Cordax::CloseDebug() {
    std::lock_guard<std::mutex> lock(logLock());
    if (g_log) {
        std::fclose(g_log);
        g_log = nullptr;
    }
}
