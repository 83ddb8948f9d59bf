// Process-wide utilities of the board service: the thread table through which
// the service starts every worker thread, the millisecond clock of all pen
// timing, sleeping, random numbers, the build-date driver version and the
// trimming of text lines.
//
// Thread table: 100 entries of thread identifier and stop flag. A thread loop
// polls VOS_GetThreadStopFlag with its own identifier (VOS_GetCurrentThreadId)
// and leaves when the answer is not 0. Every thread started here can be
// stopped (VOS_DestroyThread) and joined (VOS_JoinThread, VOS_StopAllThreads).
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

using VOS_THREADID = uint32_t;
using VOS_THREAD_ROUTINE = void (*)(void* arg);

constexpr int VOS_MAX_THREADS = 100;

// Starts a thread running routine(arg) and registers it with stop flag 0;
// the identifier is stored before the thread runs, so the thread always finds
// itself in the table. 0 on success; -1 when the identifier output or the
// routine is missing, the table is full or the thread cannot be created.
int VOS_CreateThread(VOS_THREADID* threadId, VOS_THREAD_ROUTINE routine, void* arg);
int VOS_CreateThread(VOS_THREADID* threadId, std::function<void()> routine);

// Sets the stop flag; 0 when found, -1 when the identifier is 0 or unknown.
int VOS_DestroyThread(VOS_THREADID threadId);

// The stop flag (0 run, 1 stop); -1 when the identifier is 0 or unknown.
int VOS_GetThreadStopFlag(VOS_THREADID threadId);

// Frees every entry holding *threadId and sets *threadId to 0. A thread calls
// it for itself as it ends (the table also does it when the routine returns).
void VOS_ReleaseThread(VOS_THREADID* threadId);

// Identifier of the calling thread when the table started it, else 0.
VOS_THREADID VOS_GetCurrentThreadId();

// Waits for a thread started by the table to end: 0 ended (or never known),
// 1 still running after timeoutMs (negative waits without limit).
int VOS_JoinThread(VOS_THREADID threadId, int timeoutMs);

// Sets every stop flag and joins every thread; answers how many threads are
// still running after timeoutMs.
int VOS_StopAllThreads(int timeoutMs);

// Number of table entries in use.
int VOS_GetThreadCount();

// Suspends the calling thread.
void VOS_Sleep(int milliseconds);

// Millisecond clock for pen timing, read from the suite's injectable
// monotonic clock; always 0 to 2^31 - 1. Callers only subtract two readings
// taken a short time apart.
int32_t VOS_GetTickCount();

// Seeds the C generator with the clock and answers the next rand().
int GetRandNum();

// Splits "Mmm dd yyyy": year - 2000, month 1 to 12 (an unknown month leaves
// *month unchanged), day. Missing outputs or a short text change nothing.
void ParseBuildDate(const char* text, int* year, int* month, int* day);

// Writes the build-date version "%02d.%02d.%02d" (yy.mm.dd) into buffer
// (size bytes, at least 9) and stores the number in g_nDriverVersion.
void GetDriverVersion(char* buffer, int size);
// The same text as a string.
QString DriverVersionText();

// (year - 2000) * 65536 + month * 256 + day of the build date.
extern std::atomic<int32_t> g_nDriverVersion;

// Removes in place every leading and trailing character of code 32 or below;
// answers the length before trimming (0 for a missing text).
int TrimSpaces(char* text);
