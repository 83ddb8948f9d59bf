// Thread locale identifiers as registration saves and restores them. The
// suite never formats numbers by locale, so the value is only kept, not used.
#pragma once

#include "platform/com/KpTypes.h"

class QLocale;

namespace kp::win {

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

// The calling thread's locale; the user's locale (GetUserDefaultLCID) until it is set.
LCID GetThreadLocale();
// Sets the calling thread's locale; false for 0.
bool SetThreadLocale(LCID locale);
// The system's default locale identifier.
LCID GetSystemDefaultLCID();
// The user's locale identifier, from the process locale (LC_ALL, LANG, ...):
// German 1031, US English 1033, ...; LOCALE_USER_DEFAULT for a language
// without an identifier here.
LCID GetUserDefaultLCID();
// The identifier of a locale's language (0 for a language without one).
LCID localeIdOf(const QLocale& locale);

// Sets the thread locale to the system default and restores the previous one
// on every way out of the scope.
class ScopedSystemThreadLocale {
public:
    ScopedSystemThreadLocale() : m_previous(GetThreadLocale()) { SetThreadLocale(GetSystemDefaultLCID()); }
    ~ScopedSystemThreadLocale() { SetThreadLocale(m_previous); }
    ScopedSystemThreadLocale(const ScopedSystemThreadLocale&) = delete;
    ScopedSystemThreadLocale& operator=(const ScopedSystemThreadLocale&) = delete;

private:
    LCID m_previous;
};

} // namespace kp::win
