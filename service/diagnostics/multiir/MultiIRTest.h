// The multi-IR signal test dialog of the board service: chooses the frame
// model (by hand or from the board), starts the device layer's signal test,
// follows the connection, holds the thresholds' sliders and saves the signal
// view's picture. Opened from the tray (entry 545) or, with
// COMMON/multiirtest 1, at start in place of the board service.
#pragma once

#include "service/device/ir/IRBoardTests.h"
#include "service/diagnostics/multiir/MultiIRImgWidget.h"
#include "service/diagnostics/multiir/MultiIRViews.h"

#include <QPointer>

#include <QTimer>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace irtouch {
struct PCBDESIGNINFO;
}

// What the dialog asks of the device layer and the service; tests replace it.
struct MultiIRDevice {
    std::function<int(int intervalMs, IRMULTTESTINFO* info)> start;
    std::function<int()> stop;
    std::function<void()> refresh;
    std::function<int()> connStatus;
    // 1 and the frame's layout when the design table holds the firmware name.
    std::function<int(const char* firmware, irtouch::PCBDESIGNINFO* out)> pcbLayout;
    std::function<int()> pcbCount;
    // The normal board service again (device scan and socket), after close.
    std::function<void()> restartService;
    // The line test: start (0 started), stop, and where its reports go.
    std::function<int()> lineStart;
    std::function<int()> lineStop;
    std::function<void(std::function<void(const uint8_t*)>)> setLineSink;
};
MultiIRDevice RealMultiIRDevice();

class MultiIRTest : public QWidget {
    Q_OBJECT
public:
    explicit MultiIRTest(MultiIRDevice device = RealMultiIRDevice(), QWidget* parent = nullptr);
    ~MultiIRTest() override;

    void SetStartButtonEnabled(bool on);
    void SetBoardBoxEnabled(bool on);
    void FocusStartButton();
    void StartCheckConnectTimer(int ms);
    void SetViewRecv(int r);
    void SetViewMode(int mode);
    void SetTubePosText(const QString& text);
    void GetViewRecvTubePos(QString& text) const;
    void SetRecvViewVisible(bool on);
    void SetHighRecvCount(const QString& text);
    void SetWaveHighWarning(const QString& text);
    void SetAdjacentDiffWarning(const QString& text);

    MultiIRImgWidget* signalView() const { return m_view; }
    RecvImgWidget* receiverView() const { return m_recv; }
    CalResultWin* lineTestWindow() const { return m_lineWin; }
    bool isRunning() const { return m_running; }
    QTimer& startTimer() { return m_startTimer; }
    QTimer& showImageTimer() { return m_showImageTimer; }
    QTimer& checkConnectTimer() { return m_checkConnectTimer; }
    QString statusText() const;

public slots:
    int DealWithStart();
    int DealWithStop();
    int DealWithDetail();
    int DealWithSndInfo();
    int DealWithDrawLine();
    int DealWithSave();
    int DealWithQuit();
    int StartTest();
    void ShowImage();
    void SetConnectStatus();
    void ResetBrdInfo(int index);
    void SetIntervalLineEditValue(int v);
    void SetDiffPercentLineEditValue(int v);
    void SetBaicValueLineEditValue(int v);
    void SetComparePercentLineEditValue(int v);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillBoardBox();
    int failStart(int textId);
    void stopDeviceTest();
    void setStatus(const QString& text);

    MultiIRDevice m_dev;
    bool m_running = false;
    bool m_starting = false;
    bool m_closed = false;
    int m_boardType = 0;
    char m_subType[20] = {};
    char m_sn[30] = {};
    QString m_firmware;
    IRMULTTESTINFO m_info;
    QTimer m_startTimer, m_showImageTimer, m_checkConnectTimer;

    QPushButton *m_start, *m_stop, *m_detail, *m_sndInfo, *m_drawLine, *m_save, *m_quit;
    QComboBox* m_board;
    QLineEdit *m_intervalEdit, *m_diffEdit, *m_basicEdit, *m_compareEdit, *m_highCount;
    QSlider *m_interval, *m_diff, *m_basic, *m_compare;
    QLabel *m_waveHigh, *m_adjacent, *m_tubePos, *m_status;
    MultiIRImgWidget* m_view;
    RecvImgWidget* m_recv;
    QPointer<CalResultWin> m_lineWin;
};
