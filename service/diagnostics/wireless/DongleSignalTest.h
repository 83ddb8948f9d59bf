// The receiver's signal page: the bars of its 16 channels while the signal
// detection runs. Closing it (quit, title bar, Escape) stops the detection
// and shows the node dialog again.
#pragma once

#include "service/diagnostics/wireless/WirelessImgWidget.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

class QLabel;
class QPushButton;

class DongleSignalTest : public QDialog {
    Q_OBJECT
public:
    explicit DongleSignalTest(WirelessDevice device, QWidget* nodeDialog = nullptr, QWidget* parent = nullptr);
    // Starts the detection (the node dialog's signal test button).
    bool Begin();
    void SetStatusLabelText(const QString& text);
    void SetRefreshButtonEnabled(bool enabled);
    void StartButtonStatusCtrlTimer(int ms) { m_buttonTimer.start(ms); }
    QString statusText() const;
    bool detecting() const { return m_detecting; }
    WirelessImgWidget* bars() const { return m_bars; }
    QPushButton* refreshButton() const { return m_refresh; }

public slots:
    void DealWithRefresh();
    void StartTest();
    void ButtonStatusCtrl();

protected:
    void closeEvent(QCloseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    WirelessDevice m_dev;
    QPointer<QWidget> m_nodeDialog;
    bool m_detecting = false;
    WirelessImgWidget* m_bars;
    QPushButton *m_quit, *m_refresh;
    QLabel* m_status;
    QTimer m_startTimer, m_buttonTimer;
};
