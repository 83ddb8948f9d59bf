/*
 * Keeps a fixed table of worker threads that end by cooperation, and adds the clock, build-date
 * and trimming helpers. Creation claims an entry and lists the QThread under one lock; the new
 * thread records its identifier, runs the routine and frees its own entry. A stop request only
 * sets a flag, so a routine has to poll that flag and return. Table entry and thread object live
 * separately: the object stays listed after the entry is freed, until a join or a later creation
 * drops it.
 */
#include "service/pen/VOS.h"

#include "platform/win/KpBuildVersion.h"

#include "platform/win/KpClock.h"
#include "service/pen/ServiceLog.h"

#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

std::atomic<int32_t> g_nDriverVersion{0};

namespace {

// An id of 0 marks a free entry. Both fields are atomic because stop flags and the entry count are
// read without the lock.
struct ThreadEntry {
    std::atomic<uint32_t> id{0};
    std::atomic<int32_t> stop{0};
};

ThreadEntry g_table[VOS_MAX_THREADS];

// Guards claiming and freeing entries and the list of started threads;
// reading a stop flag takes no lock.
std::mutex& tableLock() {
    // Built on the first call, so it does not depend on the order in which static objects are
    // initialised.
    static std::mutex m;
    return m;
}

// Every thread the table started, until it has been joined. Never destroyed,
// so that no thread object is torn down at process exit while it still runs.
std::map<uint32_t, std::shared_ptr<QThread>>& startedThreads() {
    static auto* threads = new std::map<uint32_t, std::shared_ptr<QThread>>;
    return *threads;
}

// Read and changed only with the table lock held.
uint32_t g_nextId = 1;
// Stays 0 in threads the table did not start, such as the main thread.
thread_local VOS_THREADID t_selfId = 0;

// Drops the objects of threads that have ended. Called with the lock held.
void reapFinished() {
    auto& threads = startedThreads();
    for (auto it = threads.begin(); it != threads.end();) {
        if (it->second->isFinished()) {
            // isFinished can turn true shortly before the system thread is gone; wait closes that
            // gap before the object may be destroyed.
            it->second->wait();
            it = threads.erase(it);
        } else {
            ++it;
        }
    }
}

// Looks in both places, because a thread that has freed its entry stays listed until it is joined
// or reaped. The caller holds the lock.
bool idInUse(uint32_t id) {
    if (startedThreads().count(id)) return true;
    for (const ThreadEntry& e : g_table)
        if (e.id.load() == id) return true;
    return false;
}

} // namespace

int VOS_CreateThread(VOS_THREADID* threadId, VOS_THREAD_ROUTINE routine, void* arg) {
    if (threadId == nullptr || routine == nullptr) return -1;
    // Only the pointer is captured, so what arg points to must live until the routine has finished
    // with it.
    return VOS_CreateThread(threadId, [routine, arg] { routine(arg); });
}

int VOS_CreateThread(VOS_THREADID* threadId, std::function<void()> routine) {
    if (threadId == nullptr || !routine) return -1;
    std::shared_ptr<QThread> thread;
    uint32_t id = 0;
    {
        std::lock_guard<std::mutex> g(tableLock());
        reapFinished();
        ThreadEntry* slot = nullptr;
        for (ThreadEntry& e : g_table) {
            if (e.id.load() == 0) {
                slot = &e;
                break;
            }
        }
        if (slot == nullptr) {
            // A thread that could not be registered could not be stopped:
            // it is not started at all.
            WriteDebugLog(LOG_CHANNEL_PUB, __func__, 3, "   Thread table full (%d entries), thread not created",
                          VOS_MAX_THREADS);
            *threadId = 0;
            return -1;
        }
        // After 4294967295 the counter wraps to 0 and is set to 1. The loop then skips identifiers
        // that an old, long-running thread still holds.
        do {
            id = g_nextId++;
            if (g_nextId == 0) g_nextId = 1;
        } while (id == 0 || idInUse(id));

        thread.reset(QThread::create([id, routine = std::move(routine)] {
            t_selfId = id;
            routine();
            // Releasing writes 0 through the pointer, so it gets a copy; the captured id is
            // constant inside the lambda.
            VOS_THREADID self = id;
            VOS_ReleaseThread(&self);
            t_selfId = 0;
        }));
        if (!thread) {
            WriteDebugLog(LOG_CHANNEL_PUB, __func__, 6, "   Create Thread failed!!!!!!");
            *threadId = 0;
            return -1;
        }
        // The flag is cleared before the id is published, so a reader without the lock that finds
        // the id cannot meet a flag left by the entry's last user.
        slot->stop.store(0);
        slot->id.store(id);
        startedThreads()[id] = thread;
    }
    *threadId = id;
    thread->start();
    return 0;
}

// Asks only: the entry and the thread remain until the routine returns, so a caller that needs the
// end must join as well.
int VOS_DestroyThread(VOS_THREADID threadId) {
    if (threadId == 0) return -1;
    std::lock_guard<std::mutex> g(tableLock());
    for (ThreadEntry& e : g_table) {
        if (e.id.load() == threadId) {
            e.stop.store(1);
            WriteDebugLog(LOG_CHANNEL_PUB, __func__, 6, "VOS_DestroyThread(%d) OK!!!", int(threadId));
            return 0;
        }
    }
    return -1;
}

int VOS_GetThreadStopFlag(VOS_THREADID threadId) {
    if (threadId == 0) return -1;
    for (const ThreadEntry& e : g_table)
        if (e.id.load(std::memory_order_acquire) == threadId) return e.stop.load(std::memory_order_acquire);
    // A freed entry also ends here, and -1 stops a loop that runs while the answer is 0.
    return -1;
}

void VOS_ReleaseThread(VOS_THREADID* threadId) {
    if (threadId == nullptr || *threadId == 0) return;
    {
        std::lock_guard<std::mutex> g(tableLock());
        for (ThreadEntry& e : g_table) {
            if (e.id.load() == *threadId) {
                e.id.store(0);
                e.stop.store(0);
            }
        }
    }
    *threadId = 0;
}

VOS_THREADID VOS_GetCurrentThreadId() { return t_selfId; }

int VOS_JoinThread(VOS_THREADID threadId, int timeoutMs) {
    if (threadId == 0) return 0;
    if (threadId == t_selfId) return 1; // a thread cannot wait for itself
    std::shared_ptr<QThread> thread;
    {
        std::lock_guard<std::mutex> g(tableLock());
        auto it = startedThreads().find(threadId);
        if (it == startedThreads().end()) return 0;
        thread = it->second;
    }
    // Waits without the lock, because the ending thread needs it in VOS_ReleaseThread. The shared
    // pointer keeps the object alive meanwhile, even if another caller erases it from the list.
    const bool ended = timeoutMs < 0 ? thread->wait() : thread->wait(QDeadlineTimer(timeoutMs));
    if (!ended) return 1;
    std::lock_guard<std::mutex> g(tableLock());
    startedThreads().erase(threadId);
    return 0;
}

int VOS_StopAllThreads(int timeoutMs) {
    std::vector<uint32_t> ids;
    {
        std::lock_guard<std::mutex> g(tableLock());
        // All flags are set before the first join, so the threads wind down side by side. A
        // calling table thread is flagged too, but neither waited for nor counted.
        for (ThreadEntry& e : g_table)
            if (e.id.load() != 0) e.stop.store(1);
        for (const auto& [id, t] : startedThreads())
            if (id != t_selfId) ids.push_back(id);
    }
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    int running = 0;
    for (uint32_t id : ids) {
        // One deadline serves all joins: with 1000 ms, if the first takes 400, the second gets
        // 600. Once it has passed, the rest are merely checked with 0.
        const qint64 left = deadline.isForever() ? -1 : qMax<qint64>(0, deadline.remainingTime());
        if (VOS_JoinThread(id, int(left)) != 0) ++running;
    }
    return running;
}

int VOS_GetThreadCount() {
    int n = 0;
    for (const ThreadEntry& e : g_table)
        if (e.id.load() != 0) ++n;
    return n;
}

void VOS_Sleep(int milliseconds) {
    if (milliseconds > 0) QThread::msleep(ulong(milliseconds));
}

// The mask keeps the value non-negative; it returns to 0 after about 24.8 days.
int32_t VOS_GetTickCount() { return int32_t(kp::win::GetTickCount64() & 0x7fffffffull); }

int GetRandNum() {
    std::srand(unsigned(VOS_GetTickCount()));
    return std::rand();
}

void ParseBuildDate(const char* text, int* year, int* month, int* day) {
    if (text == nullptr || year == nullptr || month == nullptr || day == nullptr) return;
    const size_t len = std::strlen(text);
    if (len < 8) return;
    *year = std::atoi(text + len - 4) - 2000;
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (std::strncmp(text, months[i], 3) == 0) *month = i + 1;
    char middle[16] = {};
    // Takes what lies between month and year: "Jan  5 2024" has 11 characters, so 4 are copied
    // from index 3 and trimmed to "5". The upper bound leaves room for the terminating zero.
    const size_t n = std::min<size_t>(len - 7, sizeof middle - 1);
    std::memcpy(middle, text + 3, n);
    TrimSpaces(middle);
    *day = std::atoi(middle);
}

void GetDriverVersion(char* buffer, int size) {
    int year = 0, month = 0, day = 0;
    // The one build date of the suite, which the application gives as its version too.
    ParseBuildDate(kp::win::BuildDateText(), &year, &month, &day);
    // Version 24.01.05 gives 24 * 65536 + 1 * 256 + 5 = 1573125. The number is stored even when no
    // buffer is passed.
    g_nDriverVersion.store(year * 65536 + month * 256 + day);
    if (buffer != nullptr && size > 0) std::snprintf(buffer, size_t(size), "%02d.%02d.%02d", year, month, day);
}

QString DriverVersionText() {
    char buf[16];
    GetDriverVersion(buf, sizeof buf);
    return QString::fromLatin1(buf);
}

// The unsigned casts keep bytes above 127, as in UTF-8 text, from counting as negative and being
// cut. "  ab " becomes "ab" and answers 5; a text of blanks becomes empty.
int TrimSpaces(char* text) {
    if (text == nullptr) return 0;
    const int len = int(std::strlen(text));
    int start = 0, end = len;
    while (start < end && static_cast<unsigned char>(text[start]) <= 32) ++start;
    while (end > start && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
    // Source and target overlap, which memmove allows and memcpy does not.
    if (start > 0) std::memmove(text, text + start, size_t(end - start));
    text[end - start] = '\0';
    return len;
}
