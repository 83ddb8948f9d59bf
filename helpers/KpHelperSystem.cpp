#include "helpers/KpHelperSystem.h"

#include "platform/win/KpClock.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpModuleLoader.h"

#include <QColor>
#include <QHash>
#include <QMutex>
#include <QLoggingCategory>
#include <QWidget>

#include <atomic>

Q_LOGGING_CATEGORY(lcHelperSystem, "kp.helpers.system")

namespace KpHelperSystem {

uint64_t GetTimeNanoseconds() {
    static std::atomic<uint64_t> last{0};
    const uint64_t now = kp::win::currentClock().nanoseconds();
    uint64_t prev = last.load(std::memory_order_relaxed);
    uint64_t next;
    do {
        next = now > prev ? now : prev + 1;
    } while (!last.compare_exchange_weak(prev, next, std::memory_order_relaxed));
    return next;
}

int RegisterTouchWindow(QWidget* window) {
    if (!window) return 0;
    window->setAttribute(Qt::WA_AcceptTouchEvents, true);
    return 1;
}

int UnregisterTouchWindow(QWidget* window) {
    if (!window) return 0;
    window->setAttribute(Qt::WA_AcceptTouchEvents, false);
    return 1;
}

void SetTransparentColorKey(QWidget* window, uint32_t colorRef) {
    if (!window) return;
    const QColor key(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
    window->setAttribute(Qt::WA_TranslucentBackground, true);
    window->setProperty("kpTransparentColorKey", key);
}

HRESULT CreateObjectFromModule(const QString& moduleFileName, const QString& creationName, void** out) {
    using CreateByName = HRESULT (*)(const char16_t* name, void** out);
    if (moduleFileName.isEmpty()) return S_FALSE;
    // A module once loaded stays loaded (nothing here frees it), so its
    // creation entry is looked up once: items made by the thousand (an
    // import's render properties) do not each search the program folder.
    static QMutex lock;
    static QHash<QString, CreateByName> entries;
    CreateByName create = nullptr;
    {
        QMutexLocker held(&lock);
        create = entries.value(moduleFileName);
    }
    if (!create) {
        const QString folder = kp::win::programFolder();
        if (folder.isEmpty()) return S_FALSE;
        const QString path = folder + QLatin1Char('/') + moduleFileName;
        HMODULE module = kp::win::loadLibrary(path);
        if (!module) return S_FALSE;
        create = reinterpret_cast<CreateByName>(kp::win::getProcAddress(module, "DllGetClassObject2"));
        if (!create) {
            qCDebug(lcHelperSystem) << path << "has no DllGetClassObject2";
            return S_FALSE;
        }
        QMutexLocker held(&lock);
        entries.insert(moduleFileName, create);
    }
    // QString keeps its text zero-terminated, so utf16() is the wide string
    // the export expects.
    return create(reinterpret_cast<const char16_t*>(creationName.utf16()), out);
}

} // namespace KpHelperSystem
