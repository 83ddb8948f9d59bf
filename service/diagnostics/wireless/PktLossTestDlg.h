// The packet-loss test of the wireless receiver: the receiver sends a given
// number of numbered test packets; the rate of those that arrived is shown
// once a second and, at the end, against the number requested. No board
// connects while the dialog is open; closing it stops a running test and
// restores the connect count before the scan starts again.
#pragma once

#include "service/diagnostics/wireless/WirelessDevice.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;

class PktLossTestDlg : public QDialog {
    Q_OBJECT
public:
    explicit PktLossTestDlg(WirelessDevice device, QWidget* parent = nullptr);
    void SetStartButtonEnabled(bool enabled);
    // The connect count as it was when the dialog opened; restored on close.
    void SetSavedConnectNum(int n) { m_savedConnect = n; }
    int totalPktNum() const { return m_nTotalPktNum; }
    bool running() const { return m_running; }
    QString resultText() const;
    QLineEdit* countEdit() const { return m_count; }
    QPushButton* startButton() const { return m_start; }
    QTimer& testTimer() { return m_testTimer; }
    QTimer& refreshTimer() { return m_refreshTimer; }

public slots:
    void DealWithStart();
    void StartTest();
    void UpdatePktLossRate();
    void EndTest();
    void DealWithQuit();

protected:
    void closeEvent(QCloseEvent*) override;
    // Escape closes the window the same way as its close button.
    void reject() override { close(); }

private:
    void stopRunning();
    WirelessDevice m_dev;
    int m_nTotalPktNum = 0;
    bool m_running = false;
    bool m_closed = false;
    int m_savedConnect = -1;
    QLineEdit* m_count;
    QLabel* m_result;
    QPushButton *m_start, *m_quit;
    QTimer m_refreshTimer, m_testTimer, m_startTimer;
};
