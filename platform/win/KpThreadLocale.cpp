/*
 * Keeps one locale identifier per thread and maps Qt's languages to Windows identifiers. A thread
 * that has set nothing reads the value GetUserDefaultLCID derives from the system locale through
 * localeIdOf, with LOCALE_USER_DEFAULT taking over where the table has no entry.
 */
#include "platform/win/KpThreadLocale.h"

#include <QLocale>

namespace kp::win {

namespace {
thread_local LCID t_locale = GetUserDefaultLCID();
}

LCID GetThreadLocale() { return t_locale; }

bool SetThreadLocale(LCID locale) {
    // localeIdOf uses 0 for "no identifier", so 0 is refused and the thread keeps its old value.
    if (locale == 0) return false;
    t_locale = locale;
    return true;
}

LCID GetSystemDefaultLCID() { return LOCALE_SYSTEM_DEFAULT; }

LCID GetUserDefaultLCID() {
    const LCID id = localeIdOf(QLocale::system());
    return id != 0 ? id : LOCALE_USER_DEFAULT;
}

LCID localeIdOf(const QLocale& locale) {
    switch (locale.language()) {
    case QLocale::Arabic: return 1025;
    case QLocale::Chinese:
        // Chinese needs more than the language: a Taiwan or Hong Kong locale, or Traditional
        // script in another territory, gives 1028, while zh_CN passes none of the three tests and
        // gives 2052.
        return (locale.script() == QLocale::TraditionalChineseScript || locale.territory() == QLocale::Taiwan ||
                locale.territory() == QLocale::HongKong)
                   ? 1028
                   : 2052;
    case QLocale::Czech: return 1029;
    case QLocale::Danish: return 1030;
    case QLocale::German: return 1031;
    case QLocale::English: return 1033;
    case QLocale::Finnish: return 1035;
    case QLocale::French: return 1036;
    case QLocale::Hebrew: return 1037;
    case QLocale::Hungarian: return 1038;
    case QLocale::Italian: return 1040;
    case QLocale::Japanese: return 1041;
    case QLocale::Korean: return 1042;
    case QLocale::Dutch: return 1043;
    case QLocale::Polish: return 1045;
    case QLocale::Romanian: return 1048;
    case QLocale::Russian: return 1049;
    case QLocale::Slovak: return 1051;
    case QLocale::Swedish: return 1053;
    case QLocale::Thai: return 1054;
    case QLocale::Indonesian: return 1057;
    case QLocale::Estonian: return 1061;
    case QLocale::Persian: return 1065;
    case QLocale::Kazakh: return 1087;
    case QLocale::Spanish: return 3082;
    default: return 0;
    }
}

} // namespace kp::win
