// The wireless receiver's node dialog: lists the bound and unbound nodes as
// check boxes with their descriptions, binds, rebinds and unbinds them, and
// opens the signal page. The receiver's exchanges block for seconds, so they
// run on a worker thread while the buttons are disabled and the status text
// shows; the result comes back to the GUI thread as a queued signal. While
// the dialog is open the service is in the receiver's setting mode; closing
// it leaves that mode and restarts the scan.
#pragma once

#include "service/diagnostics/wireless/DongleSignalTest.h"
#include "service/diagnostics/wireless/WirelessDevice.h"
#include "service/diagnostics/wireless/WirelessTexts.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;
class QVBoxLayout;

class SetWirelessDlg : public QDialog {
    Q_OBJECT
public:
    explicit SetWirelessDlg(WirelessDevice device, QWidget* parent = nullptr);
    ~SetWirelessDlg() override;

    // Enters the receiver's setting mode on the worker, then builds the rows;
    // `entered` runs on the GUI thread once the mode is on.
    void EnterSettingMode(std::function<void()> entered = {});
    // Builds the rows from the lists the receiver already holds (read on the worker).
    void ShowInitialNodeInfo();
    // Refreshes the receiver's lists (worker), then builds the rows.
    void UpdateNodeList();
    void ClearNodeList();

    // What tests and the tray look at.
    bool busy() const { return m_worker != nullptr; }
    int rowCount() const { return int(m_rows.size()); }
    QCheckBox* rowBox(int i) const { return m_rows[size_t(i)].box; }
    QLineEdit* rowEdit(int i) const { return m_rows[size_t(i)].edit; }
    QPushButton* searchButton() const { return m_search; }
    QPushButton* bindButton() const { return m_bind; }
    QPushButton* signalButton() const { return m_signal; }
    QString statusText() const;
    const QStringList& logLines() const { return m_log; }
    DongleSignalTest* signalPage() const { return m_page; }
    // The warning boxes (tests replace them): title and text ids.
    void setWarning(std::function<void(int titleId, int textId)> w) { m_warning = std::move(w); }

public slots:
    void StartSearchAgainTimer();
    void StartBindTimer();
    void DealWithSearchAgain();
    void DealWithBind();
    void DealWithRemoveBrd();
    void DealWithBrdSelectChange(bool);
    void DealWithDongleSignal();
    void DealWithQuit();

signals:
    void workerDone();

protected:
    void closeEvent(QCloseEvent*) override;
    // Escape closes the window the same way as its close button.
    void reject() override { close(); }

private:
    struct Row {
        QWidget* line;
        QCheckBox* box;
        QLineEdit* edit;
        wireless::NodeRow data;
    };
    struct BindOutcome {
        bool ok = true;
        int failedRow = -1;
        bool unbind = false;
    };
    void runOnWorker(std::function<void()> job, std::function<void()> done);
    void onWorkerDone();
    void showLists(const wireless::NodeLists& lists, bool clearStatus);
    void setButtons(bool search, bool bind, bool signal);
    void buttonsAfterFailure();
    void log(int level, const QString& line);
    void leaveSettingMode();

    WirelessDevice m_dev;
    std::vector<Row> m_rows;
    QGroupBox* m_group;
    QVBoxLayout* m_rowsLayout;
    QPushButton *m_search, *m_bind, *m_signal, *m_quit;
    QLabel* m_status;
    QTimer m_searchTimer, m_bindTimer, m_updateTimer, m_removeTimer;
    QThread* m_worker = nullptr;
    std::function<void()> m_done;
    bool m_quitPending = false;
    bool m_left = false;
    int m_protocol = 0;
    QStringList m_log;
    QPointer<DongleSignalTest> m_page;
    std::function<void(int, int)> m_warning;
    // Filled on the worker, read on the GUI thread after workerDone.
    wireless::NodeLists m_lists;
    BindOutcome m_outcome;
};
