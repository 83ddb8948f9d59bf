// Loading the suite's modules by full path and finding their entry points.
// A module stays loaded for the life of the process: nothing here unloads it.
#pragma once

#include "platform/win/KpWinTypes.h"

#include <QString>

namespace kp::win {

// The file name a library has on this system: a name ending in ".dll" (any
// letter case) ends in ".so" instead; other names are returned unchanged.
QString mapLibraryName(const QString& fileName);

// Loads the library at the full path (backslashes count as separators; the
// ".dll" ending is mapped as above). Null when it cannot be loaded. Loading the
// same library again gives the same handle.
HMODULE loadLibrary(const QString& fullPath);

// Address of the exported symbol, or null when the module or the symbol is missing.
void* getProcAddress(HMODULE module, const char* name);

// Full path of the library a handle refers to; empty for an unknown handle.
QString modulePath(HMODULE module);

// Full path of the module (shared library or program) whose code or data holds
// the address; a module finds its own file this way. Empty when unknown.
QString modulePathContaining(const void* address);

} // namespace kp::win

// The path of the module this code is built into, found by the address of a
// value of the calling file (each module links its own copy of the file).
#define KP_THIS_MODULE_PATH()                                                                           \
    ([] {                                                                                              \
        static const char anchor = 0;                                                                  \
        return kp::win::modulePathContaining(&anchor);                                                 \
    }())
