// CVisualizerApi: the binding of the camera-control library "Lumivex" that
// drives the maker's document cameras (focus, lights, text or picture mode).
// It is loaded once per process by its absolute path,
// "<program folder>Videocontrol/Lumivex.so", never through the library search
// path. Each wrapper answers the export's result, or -1 when the library or
// the export is missing; the library is initialised only when all twelve
// exports are there. The picture itself never passes through this library.
//
// A focus step moves the focus for 300 ms on a worker thread and stops it
// again; presses while a movement is under way are ignored. The worker is
// always joined, never cut off.
//
// A library may also tell which controls the driven camera has
// ("LumivexDrives"); the toolbar greys the others. A library that cannot tell
// is taken to drive them all.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace kp::oculane {

class CVisualizerApi {
public:
    // The size of the camera information record and where its text lies.
    static constexpr int kCamInfoSize = 392;
    static constexpr int kCamInfoTextOffset = 136;
    // Attributes, values and functions of the library's calls.
    static constexpr int kAttrLight = 9, kLightBottom = 2, kLightArm = 1, kLightsOff = 0;
    static constexpr int kAttrMode = 17, kModeText = 1, kModePicture = 0;
    static constexpr int kAttrFocus = 7, kFocusIn = 4, kFocusOut = 5, kFocusStop = 6;
    static constexpr int kFuncAutoFocus = 3;
    static constexpr int kFocusMoveMs = 300;

    // The one binding of the process (the program folder's library).
    static CVisualizerApi& Instance();
    // The library at the path given (tests load their own).
    explicit CVisualizerApi(const QString& libraryPath);
    ~CVisualizerApi();
    CVisualizerApi(const CVisualizerApi&) = delete;
    CVisualizerApi& operator=(const CVisualizerApi&) = delete;

    bool Loaded() const { return m_module != nullptr; }
    bool Initialised() const { return m_initialised; }
    int ConnectedCount() const { return m_connected; }

    int Tev_InitDll();
    int Tev_GetCurConNumber();
    // record: kCamInfoSize bytes, zero-filled by the caller.
    int Tev_GetCamInfo(int index, char* record);
    int Tev_SetAttrIntValue(int camera, int attribute, int value);
    int Tev_SetAttrAdjustValue(int camera, int attribute, int step);
    int Tev_ExecuteFunc(int camera, int function);

    // Whether the driven camera has the attribute (kAttr*) or the function
    // (kFunc*): the library's own answer, asked once a camera; true when the
    // library cannot tell, false without a library.
    enum class Control { Attribute = 0, Function = 1 };
    bool Drives(Control kind, int id);

    // One focus movement in or out (nothing while one is under way).
    void AddFocusBySetup() { focusBySetup(kFocusIn); }
    void SubFocusBySetup() { focusBySetup(kFocusOut); }
    bool FocusBusy() const { return m_focusBusy; }
    // Waits for a running focus movement to end.
    void WaitForFocus();

    // The text of a camera information record: from kCamInfoTextOffset up to
    // its first zero byte, never past the record's end.
    static QByteArray CamInfoText(const char* record);
    // Whether the driven camera named in the record is the one with these
    // ids ("vid_xxxx", "pid_xxxx"; both must be given).
    static bool NamesCamera(const char* record, const QString& vendorId, const QString& productId);

private:
    void focusBySetup(int step);
    void* symbol(const char* name) const;

    void* m_module = nullptr;
    using IntFn0 = int (*)();
    using CamInfoFn = int (*)(int, char*);
    using Int3Fn = int (*)(int, int, int);
    using Int2Fn = int (*)(int, int);
    IntFn0 m_initDll = nullptr;
    IntFn0 m_getCurConNumber = nullptr;
    CamInfoFn m_getCamInfo = nullptr;
    Int3Fn m_setAttrIntValue = nullptr;
    Int3Fn m_setAttrAdjustValue = nullptr;
    Int2Fn m_executeFunc = nullptr;
    Int2Fn m_drives = nullptr;
    std::mutex m_drivesLock; // guards m_drivesKnown
    std::map<std::pair<int, int>, bool> m_drivesKnown;
    bool m_initialised = false;
    int m_connected = 0;

    std::mutex m_focusLock; // guards m_focusThread
    std::thread m_focusThread;
    std::atomic<bool> m_focusBusy{false};
};

// The binding the camera items use: the process's own, or the one a test installed.
CVisualizerApi& VisualizerApi();
// Installs a binding in place of the process's own (null: the process's own again).
void SetVisualizerApi(CVisualizerApi* api);

} // namespace kp::oculane
