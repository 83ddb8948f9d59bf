// The production pages of the board-information writer: the hotkey strip
// calibration (first and last key of each strip) and the composite board's
// sensor alignment (four corners seen by both sensors). Both are full-screen
// pages over the whole desktop; their sequences are HotkeyCalibrateSequence
// and ComplexCalibrateSequence.
#pragma once

#include "service/calibration/CalPage.h"
#include "service/calibration/ComplexCalibrateSequence.h"
#include "service/calibration/HotkeyCalibrateSequence.h"

#include <functional>
#include <memory>

class HotkeyCalibrate : public kp::calibration::CalPage {
    Q_OBJECT
public:
    explicit HotkeyCalibrate(QWidget* parent = nullptr);

    // Reads g_stBoardInfo and the sampling settings of slot 0.
    void OnInitDialog();
    void OnWBClicked(int x, int y);
    void ResetEffectivePoints() {
        if (m_seq) m_seq->penUp();
    }
    const kp::calibration::HotkeyCalibrateSequence* sequence() const { return m_seq.get(); }
    int comNo() const { return m_comNo; }

    // Run once the six points are in and the key table is filled (the
    // writer recounts its keys and enables its burn button).
    std::function<void()> finished;

public slots:
    void FlashCalibrate() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint anchor(int step) const;

    std::unique_ptr<kp::calibration::HotkeyCalibrateSequence> m_seq;
    int m_W = 0, m_H = 0, m_comNo = -1;
    int m_nQuitFrames = 0, m_nOkFrames = 0;
};

class ComplexBrdCalibrate : public kp::calibration::CalPage {
    Q_OBJECT
public:
    explicit ComplexBrdCalibrate(QWidget* parent = nullptr);

    void OnInitDialog();
    // One report: source 1 EM, 0 IR.
    void OnWBClicked(int source, int x, int y);
    void SetBoardConnected(int connected) { m_bBoardConnected = connected != 0; }
    int comNo() const { return m_comNo; }
    const kp::calibration::ComplexCalibrateSequence* sequence() const { return m_seq.get(); }

    // Run once after the fourth target (the writer enables its next button);
    // not run when the targets gave no map.
    std::function<void()> finished;
    // Returns the board to normal mode when the page closes.
    std::function<void()> returnToNormal;

public slots:
    void FlashCalibrate() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void closePage(bool endCalibrate);

    std::unique_ptr<kp::calibration::ComplexCalibrateSequence> m_seq;
    int m_W = 0, m_H = 0, m_comNo = -1;
    bool m_bBoardConnected = true;
    int m_nQuitFrames = 0, m_nLostFrames = 0, m_nOkFrames = 0;
};
