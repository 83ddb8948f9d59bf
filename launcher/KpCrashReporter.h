// The crash reporter of the whiteboard: installed first when the launcher
// starts and removed last, it covers the whole life of the application.
//
// On SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT the handler (running on an
// alternate signal stack, so a stack overflow is reported too) writes the
// report "<year>-<month>-<day>-<hour>-<minute>-<second>.rpt", named after the
// time the reporter was installed, into the per-user folder
// <UserAppData>/Orvane/Marmalo/BUGTRAP (0700; the report 0600): the system,
// processor and memory details, a line naming the fault with its Windows-style
// code, the faulting address and module, and the call stack. Then it puts the
// earlier handling back and raises the signal again, so the process ends as it
// would have. Only the first fault is reported; a fault while the report is
// written ends the report with a note and goes the same way.
#pragma once

#include "platform/com/KpTypes.h"

#include <QString>

#include <cstdint>

namespace kp::crash {

// Installs the handlers; fixes the report path from the local time now.
// False when the report folder cannot be made (the handlers are installed all
// the same and then write the report to the standard error stream).
bool InstallCrashReporter();
// Puts back the handlers that were in place before installation.
void RemoveCrashReporter();

bool isInstalled();
// The report file this run would write.
QString reportPath();
// The report folder (per user).
QString reportFolder();

// The file name for a start time: "2024-3-2-9-5-3.rpt" (no zero padding).
QString reportFileName(int year, int month, int day, int hour, int minute, int second);

// The Windows-style code and its name for a signal and its si_code (and
// whether the fault lay in the guard area below the stack).
struct FaultName {
    uint32_t code;
    const char* name;
};
FaultName faultName(int signal, int siCode, bool stackOverflow);

// What the application is doing now, for the report ("connecting plug-in
// ..."); empty clears it. Modules loaded at run time reach it by the exported
// name "KpCrashSetActivity" (see below), so a fault inside a plug-in's code
// names the plug-in.
void setActivity(const QString& text);

// For the tests of the reporter itself: a fault is caused while the report
// is being written (after its first lines).
void setFaultWhileWritingForTesting(bool on);

} // namespace kp::crash

// The same as kp::crash::setActivity for modules loaded at run time (UTF-8; null clears).
extern "C" KP_EXPORT void KpCrashSetActivity(const char* text);
