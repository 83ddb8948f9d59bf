// The IR tube light test of the board service: a tube on the motorised
// fixture is turned through a sweep while the view draws its intensity; a
// complete sweep is analysed once (LightAnalysis.h), reported, and the
// fixture turned back; the result can be saved as a picture.
#pragma once

#include "service/diagnostics/lighttest/LightAnalysis.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class InfraredLightTest;

// What the light test asks of the fixture and the world; tests replace it.
struct LightTestDevice {
    std::function<int(int mode)> switchMode;
    std::function<int(int scanCircle, int steps, int sampleCircle, int mode, float* sendGain, float* recvGain)> start;
    std::function<int()> stop;
    std::function<int(int steps)> motorReset;
    std::function<std::map<int, int32_t>()> values;
    // The normal board service again, after the test.
    std::function<void()> restartService;
    std::function<QString(const QString& folder, const QString& filter)> chooseSaveFile;
    std::function<QDateTime()> now;
    std::function<QString()> dataFolder; // where lighttestdata.txt goes
};
LightTestDevice RealLightTestDevice();

class LightImgWidget : public QWidget {
    Q_OBJECT
public:
    explicit LightImgWidget(InfraredLightTest* dialog = nullptr);
    void StartRefreshTimer(int ms);
    void SetLightType(int t) { m_type = t; }
    void SetStepCount(int n) { m_steps = n; }
    void SetRunning(bool on) { m_running = on; }
    void SetAnalysisPending(bool on) { m_pending = on; }
    void SetResetDone(int n) { m_resetDone = n; }
    void SetRemark(const QString& r) { m_remark = r; }
    void ReleaseCurveImage() { m_pics.curve = QImage(); }
    void ClearResults() { m_analysis.reset(); }
    // A repaint's work without the painting (the paint event calls it).
    void Refresh();
    int SaveImgToFile();

    bool running() const { return m_running; }
    int steps() const { return m_steps; }
    const std::optional<lighttest::Analysis>& analysis() const { return m_analysis; }
    const lighttest::Pictures& pictures() const { return m_pics; }
    QTimer& refreshTimer() { return m_refresh; }

public slots:
    void UpdateImg() { update(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void writeDataLine(const std::vector<int>& values);
    InfraredLightTest* m_dialog;
    int m_type = 0, m_steps = 1030;
    bool m_running = false, m_pending = true;
    int m_resetDone = 0;
    int m_written = -1; // size of the sweep last written to the data file
    QString m_remark;
    std::optional<lighttest::Analysis> m_analysis;
    lighttest::Pictures m_pics;
    QTimer m_refresh;
};

class InfraredLightTest : public QWidget {
    Q_OBJECT
public:
    explicit InfraredLightTest(LightTestDevice device = RealLightTestDevice(), QWidget* parent = nullptr);
    ~InfraredLightTest() override;

    void ClearResultText();
    void AppendResultText(const QString& text);
    void SetStatusText(const QString& text);
    QString statusText() const;
    QString resultText() const;
    LightImgWidget* view() const { return m_view; }
    const LightTestDevice& device() const { return m_dev; }
    float sendGain() const { return m_sendGain; }
    float recvGain() const { return m_recvGain; }

public slots:
    int DealWithStart();
    int DealWithReset();
    int DealWithSave();
    int DealWithStepForward();
    int DealWithStepBackward();
    int DealWithStop();
    int DealWithSet();
    int StartTest();
    void DealWithSelectLightType(int index);

protected:
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    bool stepCount(int* out, int failureText);
    LightTestDevice m_dev;
    float m_sendGain = 1.0f, m_recvGain = 1.0f;
    int m_resetSteps = 0;
    bool m_closed = false;
    QTimer m_startTimer;
    QComboBox* m_type;
    QLineEdit *m_remark, *m_scan, *m_stepsEdit, *m_sample, *m_recvGainEdit, *m_sendGainEdit;
    QPushButton *m_start, *m_save;
    QTextEdit* m_result;
    QLabel* m_status;
    LightImgWidget* m_view;
};
