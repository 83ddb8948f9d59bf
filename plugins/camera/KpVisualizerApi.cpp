/*
 * Resolves the camera-control library's entries with dlopen and dlsym and passes calls on through
 * the pointers found. Callers get the binding from VisualizerApi, which prefers an installed one
 * to the process's own. The constructor loads the library, starts it and takes the first count of
 * connected cameras. After that, the state shared between threads is the table of known controls
 * and the focus worker, each under its own lock. The destructor ends the worker before it unloads
 * the library.
 */
#include "plugins/camera/KpVisualizerApi.h"

#include "platform/win/KpKnownFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <chrono>
#include <cstring>

#include <dlfcn.h>

Q_DECLARE_LOGGING_CATEGORY(lcOculane)

namespace kp::oculane {

namespace {
// The twelve exports; all must be there for the library to be initialised.
constexpr const char* kExports[12] = {"Tev_InitDll",        "Tev_GetCurConNumber", "Tev_GetCamInfo",
                                      "Tev_GetAttrList",    "Tev_GetFuncList",     "Tev_GetAttrDetail",
                                      "Tev_GetAttrStrValue", "Tev_GetAttrIntValue", "Tev_SetAttrStrValue",
                                      "Tev_SetAttrIntValue", "Tev_SetAttrAdjustValue", "Tev_ExecuteFunc"};
} // namespace

namespace {
// Atomic, so that one thread may install a binding while another asks for it.
std::atomic<CVisualizerApi*>& installedApi() {
    static std::atomic<CVisualizerApi*> api{nullptr};
    return api;
}
} // namespace

CVisualizerApi& VisualizerApi() {
    CVisualizerApi* api = installedApi();
    return api ? *api : CVisualizerApi::Instance();
}

// The pointer is not owned: an installed binding must outlive its use, or be replaced by null
// first.
void SetVisualizerApi(CVisualizerApi* api) { installedApi() = api; }

// The static is built on the first call, so that call bears the loading and the constructor's two
// short waits. Without a program folder the path is empty; the constructor refuses it and the
// wrappers answer -1.
CVisualizerApi& CVisualizerApi::Instance() {
    static CVisualizerApi api([] {
        QString folder = QDir::fromNativeSeparators(kp::win::programFolder());
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        return folder.isEmpty() ? QString() : folder + QStringLiteral("Videocontrol/Lumivex.so");
    }());
    return api;
}

CVisualizerApi::CVisualizerApi(const QString& libraryPath) {
    // Only an absolute path: a bare name would be looked for along the library search path.
    if (libraryPath.isEmpty() || !QFileInfo(libraryPath).isAbsolute()) {
        qCInfo(lcOculane) << "the camera-control library has no absolute path:" << libraryPath;
        return;
    }
    // With RTLD_NOW a library with unresolved symbols fails here, where it is logged, and not in
    // the middle of a later call.
    m_module = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module) {
        qCInfo(lcOculane) << "the camera-control library is not loaded:" << dlerror();
        return;
    }
    int found = 0;
    for (const char* name : kExports) found += symbol(name) != nullptr;
    // The pointers are kept even when the count falls short: with 11 of 12 entries Initialised
    // stays false, yet a wrapper whose entry was found still calls it.
    m_initDll = reinterpret_cast<IntFn0>(symbol("Tev_InitDll"));
    m_getCurConNumber = reinterpret_cast<IntFn0>(symbol("Tev_GetCurConNumber"));
    m_getCamInfo = reinterpret_cast<CamInfoFn>(symbol("Tev_GetCamInfo"));
    m_setAttrIntValue = reinterpret_cast<Int3Fn>(symbol("Tev_SetAttrIntValue"));
    m_setAttrAdjustValue = reinterpret_cast<Int3Fn>(symbol("Tev_SetAttrAdjustValue"));
    m_executeFunc = reinterpret_cast<Int2Fn>(symbol("Tev_ExecuteFunc"));
    // Not one of the twelve: its absence changes only what Drives answers.
    m_drives = reinterpret_cast<Int2Fn>(symbol("LumivexDrives"));
    if (found != 12) {
        qCInfo(lcOculane) << "the camera-control library has" << found << "of its 12 entries; it is not initialised";
        return;
    }
    m_initialised = true;
    Tev_InitDll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_connected = Tev_GetCurConNumber();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

CVisualizerApi::~CVisualizerApi() {
    // The worker calls into the library, so it must have ended before dlclose takes the code away.
    WaitForFocus();
    if (m_module) dlclose(m_module);
}

void* CVisualizerApi::symbol(const char* name) const { return m_module ? dlsym(m_module, name) : nullptr; }

int CVisualizerApi::Tev_InitDll() {
    const int result = m_initDll ? m_initDll() : -1;
    qCDebug(lcOculane) << "Tev_InitDll() =" << result;
    return result;
}

int CVisualizerApi::Tev_GetCurConNumber() {
    const int result = m_getCurConNumber ? m_getCurConNumber() : -1;
    qCDebug(lcOculane) << "Tev_GetCurConNumber() =" << result;
    return result;
}

int CVisualizerApi::Tev_GetCamInfo(int index, char* record) {
    {
        // Another camera may be the driven one now: ask again what it has.
        std::lock_guard<std::mutex> lock(m_drivesLock);
        m_drivesKnown.clear();
    }
    return m_getCamInfo && record ? m_getCamInfo(index, record) : -1;
}

bool CVisualizerApi::Drives(Control kind, int id) {
    if (!m_module) return false;
    if (!m_drives) return true;
    // The kind is part of the key because attributes and functions are numbered apart: attribute 3
    // is (0, 3), function 3 is (1, 3).
    const std::pair<int, int> key{int(kind), id};
    // Held during the library's answer too, so two threads asking about one control make a single
    // call. Only the answer 1 counts as yes.
    std::lock_guard<std::mutex> lock(m_drivesLock);
    auto known = m_drivesKnown.find(key);
    if (known == m_drivesKnown.end()) known = m_drivesKnown.emplace(key, m_drives(int(kind), id) == 1).first;
    return known->second;
}

int CVisualizerApi::Tev_SetAttrIntValue(int camera, int attribute, int value) {
    return m_setAttrIntValue ? m_setAttrIntValue(camera, attribute, value) : -1;
}

int CVisualizerApi::Tev_SetAttrAdjustValue(int camera, int attribute, int step) {
    const int result = m_setAttrAdjustValue ? m_setAttrAdjustValue(camera, attribute, step) : -1;
    qCDebug(lcOculane) << "Tev_SetAttrAdjustValue(" << camera << attribute << step << ") =" << result;
    return result;
}

int CVisualizerApi::Tev_ExecuteFunc(int camera, int function) {
    return m_executeFunc ? m_executeFunc(camera, function) : -1;
}

void CVisualizerApi::focusBySetup(int step) {
    bool idle = false;
    // A second press 100 ms after the first finds the flag true and returns without waiting.
    if (!m_focusBusy.compare_exchange_strong(idle, true)) return; // a movement is under way
    std::lock_guard<std::mutex> lock(m_focusLock);
    if (m_focusThread.joinable()) m_focusThread.join(); // it has ended: it cleared the flag
    // The old thread must be joined before this assignment: assigning over a joinable std::thread
    // terminates the process.
    m_focusThread = std::thread([this, step] {
        Tev_SetAttrAdjustValue(0, kAttrFocus, step);
        std::this_thread::sleep_for(std::chrono::milliseconds(kFocusMoveMs));
        // The stop is sent before the flag falls, so it cannot halt a movement that started after
        // this one.
        Tev_SetAttrAdjustValue(0, kAttrFocus, kFocusStop);
        m_focusBusy = false;
    });
}

void CVisualizerApi::WaitForFocus() {
    std::lock_guard<std::mutex> lock(m_focusLock);
    if (m_focusThread.joinable()) m_focusThread.join();
}

QByteArray CVisualizerApi::CamInfoText(const char* record) {
    if (!record) return {};
    const char* text = record + kCamInfoTextOffset;
    // 392 - 136 = 256 bytes; a text with no zero byte among them is returned with all 256.
    const size_t room = size_t(kCamInfoSize - kCamInfoTextOffset);
    const void* end = std::memchr(text, 0, room);
    return QByteArray(text, end ? qsizetype(static_cast<const char*>(end) - text) : qsizetype(room));
}

bool CVisualizerApi::NamesCamera(const char* record, const QString& vendorId, const QString& productId) {
    // An empty id is contained in any text and would match any camera.
    if (vendorId.isEmpty() || productId.isEmpty()) return false;
    const QByteArray text = CamInfoText(record).toLower();
    return text.contains(productId.toLocal8Bit().toLower()) && text.contains(vendorId.toLocal8Bit().toLower());
}

} // namespace kp::oculane
