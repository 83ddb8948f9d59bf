/*
 * Drives a packet-loss test with three timers. DealWithStart checks the count, then arms a 1 s
 * repeating timer for the running rate, a single-shot timer for the length of the test and a 1 ms
 * one that calls StartTest, where the device is told to send. EndTest takes the final reading and
 * then calls stopRunning, which the quit and close paths share. m_running is the state they all
 * consult: it is true from an accepted count until the test ends, is stopped or is refused by the
 * device.
 */
#include "service/diagnostics/wireless/PktLossTestDlg.h"

#include "service/device/DeviceHost.h"
#include "service/diagnostics/wireless/WirelessTexts.h"
#include "service/shell/MainWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
const char* const kTag = "PktLossTestDlg";
}

PktLossTestDlg::PktLossTestDlg(WirelessDevice device, QWidget* parent) : QDialog(parent), m_dev(std::move(device)) {
    setWindowTitle(ShellText(540));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(300, 215);
    auto* col = new QVBoxLayout(this);
    auto* r1 = new QHBoxLayout;
    r1->addWidget(new QLabel(ShellText(541), this));
    m_count = new QLineEdit(QStringLiteral("255"), this);
    m_count->setObjectName(QStringLiteral("lePktNum"));
    m_count->setMinimumWidth(50);
    // At least one digit must be nonzero, so "007" is acceptable and "000" is not. The validator
    // keeps letters out while typing, but an empty field or plain zeros can still stand as
    // intermediate input, which is why DealWithStart parses the text again.
    m_count->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*[1-9][0-9]*$")), m_count));
    r1->addWidget(m_count);
    r1->addStretch();
    col->addLayout(r1);
    auto* r2 = new QHBoxLayout;
    r2->addWidget(new QLabel(ShellText(543), this));
    m_result = new QLabel(this);
    r2->addWidget(m_result, 1);
    col->addLayout(r2);
    auto* r3 = new QHBoxLayout;
    m_start = new QPushButton(ShellText(542), this);
    m_quit = new QPushButton(ShellText(137), this);
    for (QPushButton* b : {m_start, m_quit}) b->setMinimumSize(100, 30);
    r3->addWidget(m_start);
    r3->addStretch();
    r3->addWidget(m_quit);
    col->addLayout(r3);
    // Stays disabled until a caller uses SetStartButtonEnabled; from then on DealWithStart and
    // EndTest switch it.
    m_start->setEnabled(false);
    // Left repeating, unlike the other two timers, so it ticks until stopRunning.
    m_refreshTimer.setInterval(1000);
    m_testTimer.setSingleShot(true);
    m_startTimer.setSingleShot(true);
    connect(m_start, &QPushButton::clicked, this, &PktLossTestDlg::DealWithStart);
    connect(m_quit, &QPushButton::clicked, this, &PktLossTestDlg::DealWithQuit);
    connect(&m_refreshTimer, &QTimer::timeout, this, &PktLossTestDlg::UpdatePktLossRate);
    connect(&m_testTimer, &QTimer::timeout, this, &PktLossTestDlg::EndTest);
    connect(&m_startTimer, &QTimer::timeout, this, &PktLossTestDlg::StartTest);
}

void PktLossTestDlg::SetStartButtonEnabled(bool enabled) { m_start->setEnabled(enabled); }
QString PktLossTestDlg::resultText() const { return m_result->text(); }

void PktLossTestDlg::DealWithStart() {
    const wireless::PktCount c = wireless::ParsePktCount(m_count->text());
    m_result->clear();
    // Every status but Ok returns before a timer is armed or m_running is set, so the start button
    // stays enabled for another try.
    switch (c.status) {
    case wireless::PktCount::Empty:
        wirelessLog(kTag, 3, "Error!!PktNum Empty!!");
        m_result->setText(QStringLiteral("Error!Packet Num is Empty!!"));
        return;
    case wireless::PktCount::NotANumber: wirelessLog(kTag, 3, "lePktNum->text() to Int error!!"); return;
    case wireless::PktCount::TooLarge:
        m_nTotalPktNum = c.value;
        wirelessLog(kTag, 6, "m_nTotalPktNum == %d", c.value);
        m_result->setText(ShellText(544));
        return;
    case wireless::PktCount::Ok: break;
    }
    m_nTotalPktNum = c.value;
    wirelessLog(kTag, 6, "m_nTotalPktNum == %d", m_nTotalPktNum);
    m_start->setEnabled(false);
    // Set before the device has been asked; StartTest takes it back when the start is refused.
    m_running = true;
    wirelessLog(kTag, 6, "refreshTimer->start(1000)");
    m_refreshTimer.start();
    const int total = wireless::PktTestDurationMs(m_nTotalPktNum);
    wirelessLog(kTag, 6, "nTotalTime == %d ms", total);
    wirelessLog(kTag, 6, "start testTimer !!");
    m_testTimer.start(total);
    m_startTimer.start(1);
}

void PktLossTestDlg::StartTest() {
    // A single-shot timer is already inactive when its timeout arrives, so this matters when
    // StartTest is called directly: the pending shot would start the test a second time.
    if (m_startTimer.isActive()) {
        m_startTimer.stop();
        wirelessLog(kTag, 6, "stop startTestTimer !!");
    }
    wirelessLog(kTag, 6, "will call Com:DongleDataPkgTest_Start!!");
    // Zero means started, and an unset callable counts as a refusal. The other two timers keep
    // running after a refusal, so the start button returns when EndTest fires.
    if ((m_dev.pkgStart ? m_dev.pkgStart(m_nTotalPktNum) : 1) != 0) {
        m_running = false;
        wirelessLog(kTag, 3, "  PkgTest_Start error!!");
        m_result->setText(QStringLiteral("Test start error!!"));
        return;
    }
    wirelessLog(kTag, 6, "After call Com:DongleDataPkgTest_Start!!");
}

void PktLossTestDlg::UpdatePktLossRate() {
    if (!m_running) return; // a refused start leaves its error text standing
    int received = 0, expected = 0;
    if (m_dev.pkgStatus) m_dev.pkgStatus(&received, &expected);
    if (expected == 0) wirelessLog(kTag, 3, "nNeedNum==0, will return!!");
    // The running rate is taken against what the device expects so far, not against the number
    // requested.
    m_result->setText(wireless::PktRateText(received, expected));
}

// May be called repeatedly: clearing m_running keeps pkgStop to one call per test, even when
// DealWithQuit stops the test and closeEvent comes through here again.
void PktLossTestDlg::stopRunning() {
    if (m_refreshTimer.isActive()) {
        m_refreshTimer.stop();
        wirelessLog(kTag, 6, "refreshTimer stop!!");
    }
    if (m_testTimer.isActive()) {
        m_testTimer.stop();
        wirelessLog(kTag, 6, "testTimer stop!!");
    }
    m_startTimer.stop();
    if (m_running && m_dev.pkgStop) m_dev.pkgStop();
    m_running = false;
}

void PktLossTestDlg::EndTest() {
    wirelessLog(kTag, 6, "testTimer timeout , EndTest!!PktLoss");
    // The final rate counts against the packets requested, so packets lost
    // at the end count as lost.
    if (m_running) {
        int received = 0, expected = 0;
        if (m_dev.pkgStatus) m_dev.pkgStatus(&received, &expected);
        // With 255 requested, 240 received and 245 expected so far, the running rate counts 5 lost
        // and this one 15. The minimum caps a surplus: 260 received counts as 255 of 255.
        m_result->setText(wireless::PktRateText(std::min(received, m_nTotalPktNum), m_nTotalPktNum));
    }
    // Comes after the final reading, so the counters are read before pkgStop.
    stopRunning();
    m_start->setEnabled(true);
}

void PktLossTestDlg::DealWithQuit() {
    stopRunning();
    close();
}

void PktLossTestDlg::closeEvent(QCloseEvent* e) {
    e->accept();
    // A dialog can receive more than one close event; the flag keeps the scan from being restarted
    // twice.
    if (m_closed) return;
    m_closed = true;
    // A running test is stopped before the scan restarts on the same port.
    stopRunning();
    g_nPageOpen = 0;
    // Negative means no count was saved, and the configured value is then left alone. The restore
    // has to precede restartService.
    if (m_savedConnect >= 0) kp::device::deviceConfig().totalConnect = m_savedConnect;
    if (m_dev.restartService) m_dev.restartService();
}
