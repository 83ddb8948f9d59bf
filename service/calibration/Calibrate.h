// The calibration page: a frameless full-screen (or half-screen) window with
// a black background that shows the targets one after another, takes from
// the board the position at which the user presses each one (through the
// board event window), and hands the collected points to the pen layer,
// which turns them into the board's mapping. The sequence itself is
// CalibrateSequence; the page draws it, runs the exits every 50 ms and saves.
#pragma once

#include "service/calibration/CalPage.h"
#include "service/calibration/CalibrateSequence.h"

#include <memory>

class CConnectPool;

class Calibrate : public kp::calibration::CalPage {
    Q_OBJECT
public:
    explicit Calibrate(QWidget* parent = nullptr);
    ~Calibrate() override;

    // Reads the current slot, the mode and the screens, builds the targets
    // and starts the focus timer. Answers false (and leaves the page empty)
    // when the board cannot be calibrated with its settings.
    bool OnInitDialog();

    // What the board event window delivers.
    void OnWBClicked(int x, int y);
    void ResetEffectivePoints();
    void SetBoardConnected(int connected);

    const kp::calibration::CalibrateSequence* sequence() const { return m_seq.get(); }
    int slot() const { return m_seqNo; }
    int comNo() const { return m_comNo; }
    QSize area() const { return QSize(m_W, m_H); }
    bool saved() const { return m_saved; }
    bool refused() const { return m_refused; }
    // Ticks of the flash timer since the sequence finished.
    int okFrames() const { return m_nOkFrames; }

public slots:
    void FlashCalibrate() override;
    void CalibrateSetFocus();
    void SaveCalibrate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void endAndClose();
    void drawTargets(QPainter& p);
    void DrawNotifyInfo(QPainter* p);
    void drawCoordinates(QPainter& p);
    void drawHotkeyGuide(QPainter& p);
    void drawCurrent(QPainter& p);
    QPoint anchor(int index) const;

    std::unique_ptr<kp::calibration::CalibrateSequence> m_seq;
    kp::calibration::CalMode m_mode = kp::calibration::CAL_NORMAL;
    int m_seqNo = -1, m_comNo = -1, m_connectType = 0;
    int m_W = 0, m_H = 0;
    bool m_bBoardConnected = true;
    int m_nQuitFrames = 0, m_nLostFrames = 0, m_nOkFrames = 0;
    int m_nFlashCount = 0;
    bool m_saved = false, m_refused = false, m_closing = false;
    QTimer m_focus, m_save;
};
