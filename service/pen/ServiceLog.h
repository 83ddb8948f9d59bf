// The board service log: one routine that every function of the service, in
// all three layers, reports its progress through. Channel 0 is the GUI layer
// (debug_gui.txt), 1 the Pub layer (debug_pub.txt), 2 the Com layer
// (debug_com.txt). A line is written only when the configured debug level is
// above 0 and not below the call's level; every line starts with the date,
// the time, the service's millisecond clock and the calling function.
//
// Also here: the resolution of the service's user-data folder, which decides
// where the logs lie, and the two process-wide values it depends on (the
// program folder and the portable switch).
#pragma once

#include <QString>

#include <atomic>

enum : int {
    LOG_CHANNEL_GUI = 0,
    LOG_CHANNEL_PUB = 1,
    LOG_CHANNEL_COM = 2,
};

// COMMON/debuglevel: 0 (or below) switches logging off.
extern std::atomic<int> g_nDebugLevel;
// COMMON/portable as read from the default configuration file.
extern std::atomic<int> g_nPortable;

// Writes one line: prefix, the formatted text and a line feed, flushed at once.
// Lines of different threads never interleave.
void WriteDebugLog(int channel, const char* function, int level, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// What a user must see whatever COMMON/debuglevel says (injection
// unavailable, a board connected or lost, a configuration file that could not
// be read): handed to the notice sink, and logged on the GUI channel at
// level 3. The program installs a sink that writes to its standard error
// (the journal under a service manager); without one, notices are only
// logged. The sink may be called from any thread.
using ServiceNoticeSink = void (*)(const char* text);
void SetServiceNoticeSink(ServiceNoticeSink sink);
void ServiceNotice(const char* function, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Closes the three log files; the next line written opens its file anew (empty).
void CloseDebugLogs();

// The folder the logs go to, as the logger would choose it now.
QString DebugLogFolder();

// File name of a channel ("debug_gui.txt", ...), empty for an unknown channel.
QString DebugLogFileName(int channel);

// The program folder of the service (holds the Config folder with the default
// files). Set once at start; tests point it at a temporary folder.
void SetServiceAppDir(const QString& dir);
QString ServiceAppDir();

// Longest folder text Pub_GetUserDataPath hands back.
constexpr int KP_USERDATA_PATH_MAX = 390;

// Resolves the service's user-data folder:
//  1 the folder named by Config/configpos.dat below the program folder,
//  2 the TevDriver folder of the user's application data (created on demand),
//  3 the Config folder below the program folder (portable mode, or when the
//    user folder cannot be created).
int Pub_GetUserDataPath(QString* path);
