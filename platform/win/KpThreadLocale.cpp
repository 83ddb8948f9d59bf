#include "platform/win/KpThreadLocale.h"

namespace kp::win {

namespace {
thread_local LCID t_locale = LOCALE_USER_DEFAULT;
}

LCID GetThreadLocale() { return t_locale; }

bool SetThreadLocale(LCID locale) {
    if (locale == 0) return false;
    t_locale = locale;
    return true;
}

LCID GetSystemDefaultLCID() { return LOCALE_SYSTEM_DEFAULT; }

} // namespace kp::win
