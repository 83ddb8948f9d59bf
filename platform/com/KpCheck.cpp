#include "platform/com/KpCheck.h"

#include <QLoggingCategory>

#include <atomic>
#include <cstdlib>
#include <cstring>

Q_LOGGING_CATEGORY(lcKpCheck, "kp.check")

namespace kp::check {

namespace {
// -1: the build's and the environment's choice; 0 and 1 set by setAborts.
std::atomic<int> g_override{-1};

bool abortsByDefault() {
    if (const char* v = std::getenv("KP_CHECK_ABORTS"); v && *v)
        return std::strcmp(v, "0") != 0;
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}
} // namespace

bool aborts() noexcept {
    const int forced = g_override.load(std::memory_order_relaxed);
    return forced >= 0 ? forced == 1 : abortsByDefault();
}

void setAborts(bool on) noexcept { g_override.store(on ? 1 : 0, std::memory_order_relaxed); }
void resetAborts() noexcept { g_override.store(-1, std::memory_order_relaxed); }

void failed(const char* condition, const char* file, int line) noexcept {
    const char* name = std::strrchr(file, '/');
    try {
        qCCritical(lcKpCheck, "contract broken: %s at %s:%d", condition, name ? name + 1 : file, line);
    } catch (...) {
        // Nothing may leave a check; the abort below still tells where.
    }
    if (aborts())
        std::abort();
}

} // namespace kp::check
