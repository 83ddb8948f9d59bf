/*
 * Writes a text report when the process gets one of the signals in kSignals, then lets the signal
 * take its earlier course. InstallCrashReporter does the preparation while the process is still
 * healthy: it fixes the report path, fills the global text buffers, reads the stack bounds and
 * sets up a separate signal stack. crashHandler later reads these globals and writes through the
 * put helpers. g_armed lets at most one report through for each installation, g_inHandler catches
 * a fault inside the handler, and passOn ends each path.
 */
#include "launcher/KpCrashReporter.h"

#include "platform/win/KpKnownFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(marmaloLog)

namespace kp::crash {

namespace {

// The position of a signal here is also its slot in g_previous, which slotOf looks up.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);
// A stack overflow leaves no room on the normal stack, so the handler gets this block to run on.
constexpr size_t kAltStackBytes = 256 * 1024;
constexpr int kMaxFrames = 128;

// Everything the handler needs is prepared at installation: it only writes.
std::atomic<bool> g_installed{false};
std::atomic<bool> g_armed{false};
std::atomic<bool> g_inHandler{false};
bool g_faultWhileWriting = false;
struct sigaction g_previous[kSignalCount];
// An empty string means that no file can be written and the report goes to the error stream.
char g_reportPath[4096];
char g_processorText[1024];
char g_programText[1024];
char g_activity[1024];
uintptr_t g_stackLow = 0;  // the main thread's stack, for telling an overflow
uintptr_t g_stackHigh = 0;
void* g_altStack = nullptr;
QString g_reportPathText;
QString g_reportFolderText;

// ---- async-signal-safe writing --------------------------------------------
void put(int fd, const char* text) {
    size_t left = strlen(text);
    // write may take only part of the text, so the loop goes on with the rest; an error ends it
    // and the remaining text is dropped.
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}
void putHex(int fd, uint64_t value, int digits) {
    char buf[17];
    // buf holds 16 digits and the closing zero. The number of digits is fixed, with leading zeros:
    // 0x1A2B with 8 digits gives 00001A2B.
    if (digits > 16) digits = 16;
    for (int i = digits - 1; i >= 0; --i) {
        buf[i] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    }
    buf[digits] = 0;
    put(fd, buf);
}
void putDec(int fd, int64_t value) {
    char buf[24];
    int i = 23;
    buf[i] = 0;
    const bool negative = value < 0;
    uint64_t v = negative ? uint64_t(-value) : uint64_t(value);
    // The digits are filled in from the end of buf: 11 puts a 1 at index 22 and another at 21. The
    // body runs once even for 0, which prints as "0".
    do {
        buf[--i] = char('0' + v % 10);
        v /= 10;
    } while (v && i > 1);
    if (negative) buf[--i] = '-';
    put(fd, buf + i);
}
// Copies the first lines of a small system file (memory figures).
void putFileHead(int fd, const char* path, int lines) {
    const int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        put(fd, "Unknown\r\n");
        return;
    }
    char buf[2048];
    // There is a single read, so text beyond 2047 bytes is not shown, whatever number of lines is
    // asked for.
    const ssize_t n = ::read(in, buf, sizeof buf - 1);
    ::close(in);
    if (n <= 0) return;
    int seen = 0;
    for (ssize_t i = 0; i < n && seen < lines; ++i) {
        if (buf[i] == '\n') {
            ::write(fd, "\r\n", 2);
            ++seen;
        } else {
            ::write(fd, buf + i, 1);
        }
    }
}

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    }
    return "signal";
}

int slotOf(int sig) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == sig) return i;
    return -1;
}

// Ends the handling: the earlier disposition comes back and the signal is
// raised again (a hardware fault repeats when the handler returns).
void passOn(int sig) {
    const int slot = slotOf(sig);
    if (slot >= 0) ::sigaction(sig, &g_previous[slot], nullptr);
    else ::signal(sig, SIG_DFL);
    // A signal raised while it is blocked only stays pending, so SIGABRT is unblocked before the
    // raise below.
    if (sig == SIGABRT) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGABRT);
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
    ::raise(sig);
}

// The sections run from the system figures to the call stack and are written as they are made, so
// a fault in a later one leaves the earlier ones in the report.
void writeReport(int fd, int sig, siginfo_t* info, void* context) {
    put(fd, "Error Reporting Created by: ");
    put(fd, g_programText);
    put(fd, "\r\n===================================================\r\n\r\n");
    put(fd, "System details:\r\n---------------\r\n\r\nOperating System:  ");
    struct utsname un {};
    if (::uname(&un) == 0) {
        put(fd, un.sysname);
        put(fd, " ");
        put(fd, un.release);
        put(fd, " ");
        put(fd, un.version);
        put(fd, " ");
        put(fd, un.machine);
        put(fd, "\r\n");
    } else {
        put(fd, "Unable to get the system version number\r\n");
    }
    put(fd, "Processor Information:");
    put(fd, g_processorText);
    put(fd, "\r\nMemory Information:  ");
    putFileHead(fd, "/proc/meminfo", 3);

    // Test hook: the write through a null pointer causes a second fault, so that the g_inHandler
    // branch of crashHandler runs.
    if (g_faultWhileWriting) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }

    const uintptr_t address = reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
    // A fault address inside the stack or up to 1 MiB below it counts as an overflow. With
    // g_stackLow at 0x7FFC00000000 the range starts at 0x7FFBFFF00000, so a fault at
    // 0x7FFBFFFFFFF8 is an overflow, while address 0 is an access violation. If readStackBounds
    // failed, g_stackHigh is 0 and no fault is called an overflow.
    const bool overflow = sig == SIGSEGV && g_stackHigh && address >= g_stackLow - 1024 * 1024 && address < g_stackHigh;
    const FaultName name = faultName(sig, info ? info->si_code : 0, overflow);
    if (g_activity[0]) {
        put(fd, "\r\nActivity:  ");
        put(fd, g_activity);
    }
    put(fd, "\r\nError details:\r\n------------------\r\nError code:  ");
    putHex(fd, name.code, 8);
    put(fd, " ");
    put(fd, name.name);
    put(fd, " (signal ");
    putDec(fd, sig);
    put(fd, " ");
    put(fd, signalName(sig));
    put(fd, ", fault address ");
    putHex(fd, address, 16);
    put(fd, ")\r\n");

    uintptr_t pc = 0;
#if defined(__x86_64__)
    if (context) pc = uintptr_t(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (context) pc = uintptr_t(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#endif
    put(fd, "Wrong address:");
    putHex(fd, pc, 16);
    Dl_info where{};
    if (pc && ::dladdr(reinterpret_cast<void*>(pc), &where) && where.dli_fname) {
        put(fd, " +");
        // The offset from the module's load address stays the same when the module is loaded
        // elsewhere in the next run: pc 0x7F0000401234 in a module loaded at 0x7F0000400000 prints
        // 00001234.
        putHex(fd, pc - uintptr_t(where.dli_fbase), 8);
        put(fd, " ");
        put(fd, where.dli_fname);
        if (where.dli_sname) {
            put(fd, " (");
            put(fd, where.dli_sname);
            put(fd, ")");
        }
    } else {
        put(fd, " (in no loaded module)");
    }
    put(fd, "\r\n");

    put(fd, "\r\nThe call stack:\r\n-----------\r\n\r\n");
    void* frames[kMaxFrames];
    // backtrace_symbols_fd writes straight to the descriptor. backtrace_symbols would call malloc,
    // which can hang when the crash came from inside the heap.
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
}

void crashHandler(int sig, siginfo_t* info, void* context) {
    // exchange reads and sets in one step, so of two threads that crash together only one goes on
    // to the report.
    if (g_inHandler.exchange(true)) {
        // A fault while the report was being written.
        const int fd = ::open(g_reportPath, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
        // The file is opened without O_CREAT. If no report file was made, the open fails and the
        // note goes to the error stream, behind the report.
        put(fd >= 0 ? fd : 2, "\r\n-- a further fault occurred while this report was written; it ends here --\r\n");
        if (fd >= 0) ::close(fd);
        passOn(sig);
        return;
    }
    if (!g_armed.exchange(false)) {
        passOn(sig);
        return;
    }
    // O_NOFOLLOW makes the open fail if the report's name is a symbolic link, and 0600 lets only
    // the owner read a new file.
    int fd = g_reportPath[0] ? ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600) : -1;
    const bool toFile = fd >= 0;
    if (!toFile) {
        put(2, "Can not create an error report file; the report follows.\n");
        fd = 2;
    }
    writeReport(fd, sig, info, context);
    if (toFile) {
        ::fsync(fd);
        ::close(fd);
        put(2, "Location of the system error!! Error report has been saved to \"");
        put(2, g_reportPath);
        put(2, "\".\n");
    }
    passOn(sig);
}

void readProcessorText() {
    QString vendor, model;
    int processors = 0;
    QFile cpu(QStringLiteral("/proc/cpuinfo"));
    if (cpu.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = cpu.readAll().split('\n');
        for (const QByteArray& line : lines) {
            const int colon = line.indexOf(':');
            if (colon < 0) continue;
            const QByteArray key = line.left(colon).trimmed();
            const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
            // /proc/cpuinfo repeats its block for each logical processor, so these lines are
            // counted, while vendor and model keep the first value found.
            if (key == "processor") ++processors;
            else if (key == "vendor_id" && vendor.isEmpty()) vendor = value;
            else if (key == "model name" && model.isEmpty()) model = value;
        }
    }
    const QByteArray text = QStringLiteral("Vendor: %1 ,Type: %2 ,Number Of Processors: %3 ")
                                .arg(vendor.isEmpty() ? QStringLiteral("Unknown") : vendor,
                                     model.isEmpty() ? QStringLiteral("Unknown") : model)
                                .arg(processors)
                                .toUtf8();
    qstrncpy(g_processorText, text.constData(), sizeof g_processorText);
}

void readStackBounds() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &low, &size) == 0) {
        g_stackLow = uintptr_t(low);
        g_stackHigh = uintptr_t(low) + size;
    }
    pthread_attr_destroy(&attr);
}

bool makeOwnerOnlyFolder(const QString& path) {
    if (!QDir().mkpath(path)) return false;
    // Every folder below the per-user data folder is the user's alone.
    const QString base = kp::win::knownFolder(kp::win::KnownFolder::UserAppData);
    QString current = path;
    // Walks up from the deepest folder and stops at base, which keeps its own mode: for the report
    // folder, BUGTRAP, Marmalo and Orvane are set to 0700 in turn.
    while (current.startsWith(base) && current.size() > base.size()) {
        ::chmod(QFile::encodeName(current).constData(), 0700);
        current = QFileInfo(current).absolutePath();
    }
    struct stat st {};
    // The chmod results are not looked at, because this test decides for the last folder. lstat
    // does not follow links, so a link in the folder's place fails S_ISDIR; the folder must also
    // belong to this user and give group and others no rights.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0;
}

} // namespace

QString reportFileName(int year, int month, int day, int hour, int minute, int second) {
    // The numbers are not padded: month 3 gives "3", not "03", so sorting by name is not sorting
    // by time.
    return QStringLiteral("%1-%2-%3-%4-%5-%6.rpt").arg(year).arg(month).arg(day).arg(hour).arg(minute).arg(second);
}

FaultName faultName(int signal, int siCode, bool stackOverflow) {
    switch (signal) {
    case SIGSEGV:
        if (stackOverflow) return {0xC00000FD, "STACK_OVERFLOW"};
        return {0xC0000005, "ACCESS_VIOLATION"};
    case SIGBUS:
        if (siCode == BUS_ADRALN) return {0x80000002, "DATATYPE_MISALIGNMENT"};
        return {0xC0000006, "IN_PAGE_ERROR"};
    case SIGFPE:
        switch (siCode) {
        case FPE_INTDIV: return {0xC0000094, "INT_DIVIDE_BY_ZERO"};
        case FPE_INTOVF: return {0xC0000095, "INT_OVERFLOW"};
        case FPE_FLTDIV: return {0xC000008E, "FLT_DIVIDE_BY_ZERO"};
        case FPE_FLTOVF: return {0xC0000091, "FLT_OVERFLOW"};
        case FPE_FLTUND: return {0xC0000093, "FLT_UNDERFLOW"};
        case FPE_FLTRES: return {0xC000008F, "FLT_INEXACT_RESULT"};
        case FPE_FLTINV: return {0xC0000090, "FLT_INVALID_OPERATION"};
        case FPE_FLTSUB: return {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"};
        }
        return {0xC0000090, "FLT_INVALID_OPERATION"};
    case SIGILL:
        if (siCode == ILL_PRVOPC || siCode == ILL_PRVREG) return {0xC0000096, "PRIV_INSTRUCTION"};
        return {0xC000001D, "ILLEGAL_INSTRUCTION"};
    case SIGABRT:
        return {0x40000015, "ABORT"};
    }
    // The signal number goes into the low bits: signal 15 gives 0xE000000F.
    return {0xE0000000u | uint32_t(signal), "UNKNOWN_SIGNAL"};
}

bool InstallCrashReporter() {
    // A second installation would save crashHandler itself in g_previous, and passOn would then
    // bring back the same handler instead of the earlier one. The answer is true here even if the
    // first call found no usable folder.
    if (g_installed.load()) return true;
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    g_reportFolderText = kp::win::knownFolder(kp::win::KnownFolder::UserAppData) + QStringLiteral("/Orvane/Marmalo/BUGTRAP");
    const bool folderOk = makeOwnerOnlyFolder(g_reportFolderText);
    g_reportPathText = g_reportFolderText + QLatin1Char('/') +
                       reportFileName(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    const QByteArray encoded = QFile::encodeName(g_reportPathText);
    // The strict comparison leaves room for the closing zero, which the copy takes along.
    if (folderOk && size_t(encoded.size()) < sizeof g_reportPath) {
        memcpy(g_reportPath, encoded.constData(), size_t(encoded.size()) + 1);
    } else {
        g_reportPath[0] = 0;
        qCWarning(marmaloLog).noquote() << "crash reports cannot be written to" << g_reportFolderText
                                        << "- a crash is reported on the error stream";
    }
    qstrncpy(g_programText, QFile::encodeName(kp::win::programPath()).constData(), sizeof g_programText);
    readProcessorText();
    readStackBounds();

    // backtrace() loads its unwinder on first use; do that now, not in the handler.
    void* warmUp[4];
    ::backtrace(warmUp, 4);

    if (!g_altStack) g_altStack = ::malloc(kAltStackBytes);
    if (g_altStack) {
        stack_t ss{};
        ss.ss_sp = g_altStack;
        ss.ss_size = kAltStackBytes;
        ss.ss_flags = 0;
        ::sigaltstack(&ss, nullptr);
    }
    struct sigaction action {};
    action.sa_sigaction = &crashHandler;
    sigemptyset(&action.sa_mask);
    // SA_ONSTACK moves the handler to the block given to sigaltstack, which holds for the calling
    // thread only. SA_NODEFER leaves the signal unblocked during the handler; without it a second
    // SIGSEGV while writing would end the process before the g_inHandler branch could add its
    // note.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
    g_armed = true;
    g_installed = true;
    return folderOk;
}

void RemoveCrashReporter() {
    // A call without an installation does nothing, so an empty g_previous is never put in place.
    // The signal stack stays allocated for a later installation.
    if (!g_installed.exchange(false)) return;
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_armed = false;
}

bool isInstalled() { return g_installed.load(); }
// The path is set even when the folder was refused, and the file exists only once a crash has been
// written to it.
QString reportPath() { return g_reportPathText; }
QString reportFolder() { return g_reportFolderText; }
void setFaultWhileWritingForTesting(bool on) { g_faultWhileWriting = on; }

void setActivity(const QString& text) { KpCrashSetActivity(text.isEmpty() ? nullptr : text.toUtf8().constData()); }

} // namespace kp::crash

extern "C" KP_EXPORT void KpCrashSetActivity(const char* text) {
    using kp::crash::g_activity;
    // The handler may read the text at any moment: its first character is
    // cleared first and set last, so it never sees a half-written text.
    g_activity[0] = 0;
    if (!text || !*text) return;
    // At most 1023 bytes are kept, and n is at least 1 because empty text has returned above. For
    // "ab", n is 2: b goes to index 1, the closing zero to index 2, and a to index 0 last.
    const size_t n = std::min(strlen(text), sizeof g_activity - 1);
    memcpy(g_activity + 1, text + 1, n - 1);
    g_activity[n] = 0;
    g_activity[0] = text[0];
}
