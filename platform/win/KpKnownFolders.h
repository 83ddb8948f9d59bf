// The one place that says where the suite reads and writes its files.
// Setting the environment variable KP_DATA_ROOT moves every folder below that
// root (tests point it at a temporary folder so they never touch the home).
#pragma once

#include <QString>

namespace kp::win {

enum class KnownFolder {
    CommonAppData, // shared application data (Config, AutoSave, ...)
    UserAppData,   // per-user roaming data (board service user data, ...)
    LocalAppData,  // per-user local data and caches
    Documents,     // the user's documents
    Desktop,       // the user's desktop
    Temp,          // temporary files
    Runtime,       // per-user runtime folder (sockets, locks); owner-only
    Registry,      // the registry hives kept as files
    XdgData,       // the user's desktop data folder (applications, mime packages)
    XdgConfig,     // the user's desktop configuration folder (default applications, autostart entries)
};

// Absolute path of the folder, created on demand (without trailing separator).
QString knownFolder(KnownFolder which);

// The data root: KP_DATA_ROOT when set, else the user's data location.
QString dataRoot();

// Folder of the running program's executable (from /proc/self/exe); empty
// when the executable's path cannot be read.
QString programFolder();

// Full path of the running program's executable.
QString programPath();

} // namespace kp::win
