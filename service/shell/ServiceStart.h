// The wiring of the running service: the pen layer becomes the device
// layer's host, takes its settings, screens and stored calibrations, and gets
// its outside parts (injection, the application window and socket links, the
// board event signals and the hotkeys); then the service window
// "Tev-Quillpost" is made, the socket link and the device scan start. Stop
// undoes it in the order that disconnects everything: socket link, device
// scan, the boards' readers.
//
// Made by main after the configuration is read; tests make it in-process
// with a recording input backend.
#pragma once

#include "platform/input/KpInput.h"
#include "service/device/DeviceHost.h"
#include "service/pen/PubConfig.h"
#include "service/pen/ServiceLink.h"

#include <QList>

#include <memory>

// The button solutions of UnifiedDevice.xml as read into g_stSolutionButtons.
QList<ButtonSolution> SolutionsFromXmlTable();
// Sets the service language number and applies it (GetLangInfo); from any
// thread (the change is made on the GUI thread).
void ApplyServiceLanguage(int language);
// The socket link's port from COMMON/socketport: a value outside 1 to 65535
// is logged and the default 9000 used.
int ConfiguredSocketPort();
// Copies the configuration values the device layer reads from the settings in
// memory (scan switches and last connection included).
void PublishDeviceConfig();

struct ServiceStartOptions {
    // null: the uinput backend, or nothing (said once in the log).
    kp::input::InputBackend* backend = nullptr;
    // The socket link's port (COMMON/usesocket 1); below 0: the configured
    // one (COMMON/socketport), 0: any free port (see CAppSocket::boundPort).
    int socketPort = -1;
};

class CServiceStart {
public:
    explicit CServiceStart(const ServiceStartOptions& options = {});
    ~CServiceStart();
    CServiceStart(const CServiceStart&) = delete;
    CServiceStart& operator=(const CServiceStart&) = delete;

    // Wires and starts everything; 0, or -1 when the service window cannot
    // be made. Call once, on the GUI thread, after ReadCfgValue.
    int Start();
    // Stops the socket link, the device scan and the readers and removes
    // the window; also done by the destructor. After it RestartScan has
    // nothing to start: a page that takes the boards for itself uses StopScan.
    void Stop();
    // Stops the socket server, the device scan and the board threads for a
    // page that takes the boards for itself; the service stays wired, so
    // RestartScan brings them back.
    void StopScan();
    // The device scan and the socket server again after a diagnostic page
    // that served the boards itself.
    void RestartScan();

    Pub& pub() { return m_pub; }
    CServiceLink& link() { return *m_link; }
    // The device scan and the socket link were started (g_gui_nIsScanning).
    bool scanning() const { return m_scanning; }

    // What the service says in its start-up line: the input injection and
    // the device scan, as short texts.
    QString InjectionText() const;
    QString ScanText() const;
    // False when input should be injected but cannot be (no uinput access).
    bool InjectionAvailable() const;
    // Why input cannot be injected (the backend's reason).
    QString InjectionProblem() const;

private:
    // The pen layer as the device layer's host, telling the user of every
    // board that connects or is lost.
    class NoticingHost final : public kp::device::IBoardHost {
    public:
        explicit NoticingHost(Pub& pub) : m_pub(pub) {}
        int BoardConnected(const CONNECTINFO& con, const HOTKEYINFO& hot, const FREQINFO& freq) override;
        void BoardDisconnected(int comNo) override;
        void ProcessCursorData(int comNo, int penId, int penType, int x, int y, int p1, int p2, int p3,
                               int p4) override;
        void ProcessPentrayData(int comNo, int selectedPen, int code) override;
        void ProcessButtonData(int comNo, int key) override;
        void PenLeftBoard(int comNo, int penId, int leftType, int position) override;
        void SetMouseRate(int rate) override;
        int ConnectedCount() override;
        int GetSeq(int comNo) override;
        CONNECTINFO* SlotConnectInfo(int seq) override;
        FREQINFO* SlotFreqInfo(int seq) override;
        int SetCalInfo(int seq, int pointsNum, const int32_t* xy) override;
        int SlotScreenPoints(int seq, int32_t* xy18) override;
        int SlotCalibrationValues(int seq, int32_t* values34) override;

    private:
        Pub& m_pub;
    };

    ServiceStartOptions m_opt;
    Pub& m_pub;
    NoticingHost m_host{m_pub};
    PubConfigCalibrations m_calibrations;
    std::unique_ptr<CServiceLink> m_link;
    bool m_started = false;
    bool m_scanning = false;
};
