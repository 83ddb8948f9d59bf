// A program for the crash reporter's tests: installs the reporter (with the
// data root the test gives in KP_DATA_ROOT) and then faults the way its
// argument names, or connects the plug-ins of a folder ("plugin <folder>").
#include "launcher/KpCrashReporter.h"
#include "pluginmanager/KpPluginMgr.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

volatile int g_zero = 0;
volatile int* volatile g_null = nullptr;

__attribute__((noinline)) int recurse(int depth) {
    volatile char pad[4096];
    pad[0] = char(depth);
    if (depth < 0) return 0; // never: the recursion runs until the stack is gone
    return recurse(depth + 1) + pad[0];
}

__attribute__((noinline)) void faultOn(const char* kind) {
    if (!strcmp(kind, "segv")) *g_null = 1;
    else if (!strcmp(kind, "fpe")) g_zero = 10 / g_zero;
    else if (!strcmp(kind, "abort")) abort();
    else if (!strcmp(kind, "ill")) __builtin_trap();
    else if (!strcmp(kind, "overflow")) recurse(0);
    else if (!strcmp(kind, "bus")) raise(SIGBUS);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    if (!kp::crash::InstallCrashReporter()) return 65;
    std::printf("%s\n", kp::crash::reportPath().toLocal8Bit().constData());
    std::fflush(stdout);
    if (!strcmp(argv[1], "fault-in-handler")) {
        kp::crash::setFaultWhileWritingForTesting(true);
        faultOn("segv");
    } else if (!strcmp(argv[1], "plugin") && argc > 2) {
        // Connects the plug-ins of the folder; one of them faults while connecting.
        auto manager = CKpPluginMgr::create();
        manager->Init(6, nullptr, pluginMsgRegisterAll, QString::fromLocal8Bit(argv[2]));
    } else if (!strcmp(argv[1], "removed")) {
        kp::crash::RemoveCrashReporter();
        faultOn("segv");
    } else {
        faultOn(argv[1]);
    }
    return 0;
}
