// The pen layer ("Pub") of the board service: the connection pool with every
// board's calibration and pen state, the pen-data dispatcher that every board
// report of every reader thread passes through, the calibration mapping and
// the board connection and mode changes.
//
// One Pub object serves the process (Pub::instance(), and the Pub_* functions
// below call it); tests make their own with recording sinks, fixed screens
// and a manual clock.
//
// Threads: reader threads call ProcessCursorData and PenLeftBoard at once; the
// dispatcher lock (recursive) lets one report through at a time and the other
// readers wait for it, so no board's report is lost to another's. Mode changes and
// connection events come from the GUI thread or the reader threads.
#pragma once

#include "platform/win/KpClock.h"
#include "platform/win/KpScreenInfo.h"
#include "service/device/DeviceHost.h"
#include "service/pen/ConnectPool.h"
#include "service/pen/PubInterfaces.h"
#include "service/pen/PubMap.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

// Stored calibrations the pen layer reads and writes: the per-family records
// (PointInfo0..5), the per-serial-number records (Auto1..8) and the
// board-position and board-screen assignments, all by serial number.
class IPubCalibrationStore {
public:
    virtual ~IPubCalibrationStore() = default;
    // Per-family record n (0..5): 17 points; false when there is no such record.
    virtual bool familyPoints(int n, POINT* points) = 0;
    virtual void setFamilyPoints(int n, const POINT* points) = 0;
    // Per-serial-number records, 0..7.
    virtual int autoCount() = 0;
    virtual const char* autoSerial(int i) = 0;
    virtual int autoHasCal(int i) = 0;
    virtual int autoSeq(int i) = 0;
    virtual void setAutoSeq(int i, int seq) = 0;
    virtual void setAutoHasCal(int i, int hasCal) = 0;
    virtual void autoPoints(int i, POINT* points) = 0;
    // Stores a calibration under a serial number (the record's hasCal becomes 1).
    virtual void setAuto(int i, const char* serial, const POINT* points) = 0;
    // Writes the per-serial-number records to the configuration.
    virtual void saveAuto() = 0;
    // Left (1) or right (2) position of a board by serial number, 0 unknown.
    virtual int boardPosition(const char* serial) = 0;
    // Screen (1 primary, 2 secondary, 0 not assigned) of the board-screen
    // record holding the serial number; -1 when no record holds it.
    virtual int boardScreen(const char* serial) = 0;
};

// Configuration values the pen layer reads (COMMON, IRPARAM, EMIRPARAM keys)
// and the switches the application sets at run time.
struct PubSettings {
    int rover = 1;            // COMMON/rover
    int filterRate = 0;       // COMMON/filterrate
    int emirTogether = 0;     // COMMON/emirtogether
    int phdLevel = 3;         // COMMON/PHD
    int slowSmooth = 0;       // IRPARAM/slowsmooth
    int howToStartApp = 1;    // COMMON/howtostartapp
    int threshold = 0;        // COMMON/threshold (AR boards)
    int manufacture = 1;      // COMMON/manufacture
    int supportOEMSoftware = 0; // COMMON/oemsoftware
    int totalConnect = 1;     // COMMON/totalconnect
    int enableMT = 0;         // COMMON/enableMT
    int mtSupport = 0;        // the system supports touch injection
    int portable = 0;         // COMMON/portable
    // Switches of the application link (start values).
    int serviceDoubleClick = 1; // code 220
    int pressHoldRight = 1;     // code 221
    int roverByService = 1;     // code 248
};

// Everything a Pub object hands on or reads from outside.
struct PubDeps {
    IPubInjection* injection = nullptr;
    IPubAppLink* app = nullptr;
    IPubBoardEvents* events = nullptr;
    IPubKeys* keys = nullptr;
    IPubCalibrationStore* calibrations = nullptr;
    const kp::win::MonotonicClock* clock = nullptr;  // null: the suite's current clock
    const kp::win::ScreenInfo* screens = nullptr;    // null: the current provider
    bool sleeps = true; // the short waits around mode switches (tests turn them off)
    // How the reader takes such a wait, always with the dispatcher's lock let
    // go (empty: it sleeps the milliseconds).
    std::function<void(int ms)> pause;
};

class Pub final : public kp::device::IBoardHost {
public:
    explicit Pub(const PubDeps& deps = {});
    ~Pub() override;
    Pub(const Pub&) = delete;
    Pub& operator=(const Pub&) = delete;

    static Pub& instance();

    void setDeps(const PubDeps& deps);
    PubSettings& settings() { return m_set; }
    CConnectPool& pool() { return m_pool; }

    // --- dispatcher -------------------------------------------------------
    void PubInit();
    void ProcessCursorData(int comNo, int penID, int penType, int x, int y, int parm1, int parm2,
                           int parm3, int parm4) override;
    void PenLeftBoard(int comNo, int penID, int leftType, int position) override;
    int CalcPenDownSpeed(int pen, int penType, int final);

    // --- calibration mapping ----------------------------------------------
    int MapWBToAbsulate(int comNo, int penID, int penType, int x, int y, POINT* abs);
    void PixlMap(int comNo, int x, int y, POINT* pixel);
    void MapByStandardPoints(int comNo, int x, int y, POINT* abs);
    int GetExpressButton(int comNo, int x, int y, int* key, int* side, int* offX, int* offY,
                         int* centreX, int* centreY);
    void SmoothPoints(int boardType, int mtID, POINT* pt);

    // --- board connection and modes ---------------------------------------
    int BoardConnected(const CONNECTINFO& con, const HOTKEYINFO& hot, const FREQINFO& freq) override;
    void BoardDisconnected(int comNo) override;
    int StartCalibrate(int comNo);
    void EndCalibrate(int comNo);
    void StartTestMode(int comNo);
    void EndTestMode();
    int StartLinearTest(int comNo);
    void EndLinearTest(int comNo);
    void SaveCalibrateParm(int comNo, int pointsNum, const POINT* points, int pos);
    int SetScreenParm(int comNo, int width, int height, int startX, int startY);
    void FreshScreenInfo();
    // The operating system's name for the log, and whether touch injection is
    // possible (settings().mtSupport); 0, or -1 when the name cannot be read.
    int GetOSVersion();
    const char* osText() const { return m_osText; }

    // --- the rest of what the device layer calls ---------------------------
    void ProcessPentrayData(int comNo, int selectedPen, int code) override;
    void ProcessButtonData(int comNo, int key) override;
    void SetMouseRate(int rate) override { m_mouseRate.store(rate, std::memory_order_relaxed); }
    int ConnectedCount() override { return m_pool.TotalNum(); }
    int GetSeq(int comNo) override { return m_pool.GetSeq(comNo); }
    CONNECTINFO* SlotConnectInfo(int seq) override;
    FREQINFO* SlotFreqInfo(int seq) override;
    int SetCalInfo(int seq, int pointsNum, const int32_t* xy) override;
    // The calibrated screen corners, edge middles and centre of a slot in
    // board units (the standard points, row by row), and the 17 calibration
    // points as received; -1 for a free or uncalibrated slot.
    int SlotScreenPoints(int seq, int32_t* xy18) override;
    int SlotCalibrationValues(int seq, int32_t* values34) override;

    // --- multi-touch ids of pens (1..29) -------------------------------------
    int GetMTPenID(int seq, int penID);
    void ReleaseMTPenID(int seq, int penID);
    int GetPenIndexOfMTPenID(int mtID) const;
    // The id a slot's pen holds now, 0 when none (gives none out).
    int mtIdOf(int seq, int penID) const {
        return seq >= 0 && seq < KP_POOL_SLOTS && penID >= 0 && penID < KP_SLOT_PENS ? m_mtOfPen[seq][penID] : 0;
    }

    // --- state the other parts of the service read ---------------------------
    int workPenID() const { return m_workPenID; }
    // The slot and pen number of the working pen (-1 and 0 when there is none).
    int workSeq() const { return m_workPenID != 0 ? m_workSeq : -1; }
    int workPen() const { return m_workPenID != 0 ? m_workPen : 0; }
    // The slot that sent the first calibration point since the calibration
    // started (dual setting 3; -1 before any).
    int currentCalibrateSeq() const { return m_currentSeqNo; }
    // What the board's pens are doing for the application: 3 writing
    // (normal), 6 the eraser pressed, 8 a rover stroke, 11 the brush.
    enum AppState : int { kAppNormal = 3, kAppEraser = 6, kAppRover = 8, kAppBrush = 11 };
    int appState() const { return m_appState; }
    // Touch input on (1) or off; the shell binds it to g_nEnableTouch so
    // that the tray's switch and the dispatcher share one value.
    int enableTouch() const { return std::atomic_ref<int32_t>(*m_enableTouch).load(std::memory_order_relaxed); }
    void setEnableTouch(int on) { std::atomic_ref<int32_t>(*m_enableTouch).store(on, std::memory_order_relaxed); }
    // Uses the given variable for the touch switch from now on (null: the
    // object's own); the caller keeps it alive.
    void bindEnableTouch(int32_t* shared) { m_enableTouch = shared ? shared : &m_ownEnableTouch; }
    // A hotkey of the board held long (hotkey mode 1): touch input toggles at
    // the end of the board's gesture.
    void ArmTouchSwitch(int comNo);
    // Makes a pen of a slot the working pen (the injection's touch road
    // switched to another pen while the old working pen was down).
    void SetWorkPen(int seq, int penID);
    int compositeSource() const { return m_pool.settings().compositeSource; }
    void setCompositeSource(int v) { m_pool.settings().compositeSource = v; }
    int64_t holdOffTime(int seq) const { return seq >= 0 && seq < KP_POOL_SLOTS ? m_slots[seq].holdOff : 0; }
    int mouseOnly(int seq) const { return seq >= 0 && seq < KP_POOL_SLOTS ? m_slots[seq].mouseOnly : 1; }
    int preButtonNo() const { return m_preButtonNo; }
    void setPreButtonNo(int key) { m_preButtonNo = key; }
    // Reports dropped before the dispatcher (none since readers wait their turn;
    // kept for the counters the log and the benchmarks read).
    uint64_t droppedReports() const { return m_dropped.load(std::memory_order_relaxed); }
    // Reports that passed the lock.
    uint64_t handledReports() const { return m_handled.load(std::memory_order_relaxed); }

    // Screen geometry of the machine as FreshScreenInfo found it.
    struct ScreenState {
        int mainX = 0, mainY = 0;
        int subX = 0, subY = 0, subStartX = 0, subStartY = 0;
    };
    ScreenState screenState() const { return m_screen; }

    int64_t nowMs() const;

private:
    struct PenState {
        int left = 1;
        int64_t lastTime = 0;
        POINT lastBoard{};
        POINT lastAbs{};
        bool hasAbs = false;
        int down = 0;          // the injected button is down for this pen
        int64_t downTime = 0;  // first contact of the stroke
        POINT downPix{};       // pixel position of the first contact
        int maxMove = 0;       // largest distance in pixels from the first contact
        int hotkeyPressed = 0; // a strip key was hit during the stroke
        int hotkeyNo = -1;
        int typeRun = 0;       // reports of the same type in a row
        int runType = 0;
        int upRun = 0;         // up reports in a row after being down
        bool wasDown = false;
        bool appDown = false;  // a second pen's down was sent to the application
    };
    struct QueuedPoint {
        int penID, x, y, parm1, parm2, parm3, parm4;
    };
    struct SlotState {
        PenState pen[KP_SLOT_PENS];
        int reportCount = 0;
        // press-and-hold right click
        int holdArmed = 1;
        int holdActive = 0;
        int64_t holdStart = 0;
        POINT holdPoint{};
        POINT holdQueue[200];
        int holdCount = 0;
        int holdDone = 0;
        int rightKeyFlag = 0;
        // rover gesture
        POINT roverStart{};
        POINT roverCur{};
        int roverCount = 0;
        int roverReports = 0;
        // close-pen rover test
        bool closeTestClosed = false;
        POINT closeHeld[KP_SLOT_PENS][4];
        int closeCount[KP_SLOT_PENS] = {};
        // AR rover test
        int arLowRun = 0;
        bool arRover = false;
        // filter, calibration and hold-off
        int filterState = 0;
        int calSideRun = 0;
        int64_t holdOff = -1000000;
        int mouseOnly = 1;
        // touch-on switch while touch input is off
        int64_t touchStay = -1;
        bool touchArmed = false;
        // composite boards
        int owner = 0; // 0 undecided, 1 IR, 2 EM
        bool emStarted = false;
        bool irStarted = false;
        int64_t emLastTime[3] = {INT64_MIN / 2, INT64_MIN / 2, INT64_MIN / 2};
        POINT emLast[3]{};
        int64_t compositeLast = INT64_MIN / 2;
        QueuedPoint irQueue[40];
        int irQueueCount = 0;
        int irPenCount[KP_SLOT_PENS] = {};
        int penDownCount() const;
    };
    struct Stroke {
        bool valid = false;
        bool click = false;
        int64_t time = 0;
        POINT pix{};
        POINT abs{};
    };

    void dispatch(int seq, int comNo, int penID, int penType, int x, int y, int parm1, int parm2,
                  int parm3, int parm4);
    // One board report on its way through the dispatcher's steps.
    struct Report {
        int seq, comNo, penID, penType, x, y, parm1, parm2, parm3, parm4;
        int64_t now;
    };
    void touchOffReport(const Report& r);
    void countReport(const Report& r);
    bool isDataJump(const Report& r) const;
    int oemPenNumber(const Report& r) const;
    void calibrationReport(const Report& r);
    bool smoothTip(Report& r, int mtID);
    bool filteredOut(const Report& r);
    void testReport(const Report& r, int mtID);
    void claimWorkPen(const Report& r, int mtID);
    void releaseSilentPens(const Report& r);
    bool applicationTakesReport(const Report& r, const POINT& abs);
    void routeToHandler(const Report& r, const POINT& abs);
    bool compositeGate(int seq, int comNo, int& penID, int penType, int x, int y, int parm1,
                       int parm2, int parm3, int parm4);
    void replayIrQueue(int seq, int comNo, int onlyPen);
    bool closePenRoverTest(int seq, int comNo, int penID, int& penType, int& x, int& y, int parm1,
                           int parm2, int parm3, int parm4);
    int arRoverTest(int seq, int penType, int x, int y, int parm1, bool testMode);
    void processIRData(int seq, int comNo, int penID, int penType, int x, int y, int parm1,
                       int parm2, int parm3, int parm4);
    void processEMData(int seq, int comNo, int penID, int penType, int x, int y, int parm1,
                       int parm2, int parm3, int parm4);
    void penLeft(int seq, int comNo, int penID, int position);
    void boardLeft(int seq, int comNo, int position);
    void enterSpecialStatus(int status, int param);
    void mouseDown(int seq, int comNo, int penID, const POINT& abs);
    void mouseUp(int seq, int comNo, int penID, const POINT& abs);
    void endGestureLocked(int comNo, int position);
    void resetSlotPens(int seq);
    POINT toPixels(int seq, const POINT& abs) const;
    // A pause of the calling reader (the short waits of mode switches). Asked
    // for while the dispatcher's lock is held, it is taken when the reader
    // lets go of the lock: no other board waits out this board's pause.
    void sleepMs(int ms) const;
    void takePause(int ms) const;
    // The dispatcher's lock, held by one board's reader (recursively) at a
    // time; the pauses asked for while held are taken after it is let go.
    class DispatchLock {
    public:
        explicit DispatchLock(Pub& pub);
        ~DispatchLock();
        DispatchLock(const DispatchLock&) = delete;
        DispatchLock& operator=(const DispatchLock&) = delete;

    private:
        Pub& m_pub;
    };
    bool isWorkPen(int seq, int penID) const;
    int penTimeoutMs(int seq) const;

    CConnectPool m_pool;
    PubSettings m_set;
    PubDeps m_deps;
    PubSmoother m_smoother;
    std::recursive_mutex m_lock;
    std::atomic<uint64_t> m_dropped{0};
    std::atomic<uint64_t> m_handled{0};
    std::atomic<int> m_mouseRate{0};

    SlotState m_slots[KP_POOL_SLOTS];
    int m_workPenID = 0;
    int m_workSeq = -1;
    int m_workPen = 0;
    int m_appState = kAppNormal;
    int32_t m_ownEnableTouch = 1;
    int32_t* m_enableTouch = &m_ownEnableTouch;
    int m_preButtonNo = -1;
    Stroke m_prevStroke;
    bool m_appStartPending = true;
    int64_t m_countStart = 0;
    int m_currentSeqNo = -1; // the slot that sent the first calibration point (dual setting 3)
    int64_t m_arSum = 0;
    int m_arCount = 0;

    static constexpr int kBrushContact = 9;
    bool m_mtInUse[30] = {};
    int m_mtOfPen[KP_POOL_SLOTS][KP_SLOT_PENS] = {};

    // pen-down speed of the test page
    struct Speed {
        int count = 0;
        int64_t first = 0, latest = 0;
    };
    Speed m_speed[12];

    ScreenState m_screen;
    char m_osText[128] = {};
};

// The process-wide entry points, called by the device layer, the IR engine,
// the GUI and the application link.
void Pub_ProcessCursorData(int comNo, int penID, int penType, int x, int y, int parm1, int parm2,
                           int parm3, int parm4);
void Pub_PenLeftBoard(int comNo, int penID, int leftType, int position);
int Pub_BoardConnected(const CONNECTINFO& con, const HOTKEYINFO& hot, const FREQINFO& freq);
void Pub_BoardDisconnected(int comNo);
int Pub_MapWBToAbsulate(int comNo, int penID, int penType, int x, int y, POINT* abs);
void Pub_PixlMap(int comNo, int x, int y, POINT* pixel);
void Pub_MapByStandardPoints(int comNo, int x, int y, POINT* abs);
int Pub_StartCalibrate(int comNo);
void Pub_EndCalibrate(int comNo);
void Pub_StartTestMode(int comNo);
void Pub_EndTestMode();
int Pub_StartLinearTest(int comNo);
void Pub_EndLinearTest(int comNo);
void Pub_SaveCalibrateParm(int comNo, int pointsNum, const POINT* points, int pos);
int Pub_SetScreenParm(int comNo, int width, int height, int startX, int startY);
void Pub_FreshScreenInfo();
// Starts the service at log-on or stops doing so: the XDG autostart entry
// "autostart/Brevboard.desktop" in the user's configuration folder, which
// starts the service's program, is written (atomically) or removed; 0, or -1
// when it cannot be written or removed.
int Pub_ConfigAppAutoStart(int enable);
// A program path as the Exec value of a desktop entry (quoted and escaped).
QByteArray Pub_DesktopExecValue(const QString& program);
