/*
 * Runs the receiver's signal detection behind a page of bars, reaching the device through
 * callables in m_dev that may be unset. Begin starts a detection and puts a failure in the status
 * label. A refresh passes through two single-shot timers: DealWithRefresh disables the button and
 * arms a 1 ms timer, StartTest stops a running detection and calls Begin, and the second timer
 * enables the button after 5 s. Closing stops both timers first, so no restart can follow the
 * final stop.
 */
#include "service/diagnostics/wireless/DongleSignalTest.h"

#include "service/diagnostics/DiagnosticTexts.h"
#include "service/shell/MainWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

DongleSignalTest::DongleSignalTest(WirelessDevice device, QWidget* nodeDialog, QWidget* parent)
    : QDialog(parent), m_dev(std::move(device)), m_nodeDialog(nodeDialog) {
    setWindowTitle(ShellText(673));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Of the 500 pixels the bars take 350, the button row 40 and the status bar 30; six gaps of 2
    // leave 68, or 17 for each of the four labels. A further row needs a taller page.
    setFixedSize(550, 500);
    auto* col = new QVBoxLayout(this);
    // The bars (350 high, their legend up to x 540) fill the page's width;
    // the rest is packed under them so nothing overlaps the channel numbers.
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    // `device` has been moved from by now, so the reading callable must come from m_dev.
    m_bars = new WirelessImgWidget(m_dev.signalReading, this);
    col->addWidget(m_bars, 0, Qt::AlignLeft | Qt::AlignTop);
    for (int id : {682, 679, 680, 681}) {
        auto* l = new QLabel(ShellText(id), this);
        l->setIndent(6);
        col->addWidget(l);
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    // The refresh button is offered: it restarts the detection, never a second one.
    m_refresh = new QPushButton(ShellText(9), this);
    m_refresh->setFixedSize(80, 40);
    row->addWidget(m_refresh);
    m_quit = new QPushButton(ShellText(137), this);
    m_quit->setMinimumSize(80, 40);
    row->addWidget(m_quit);
    row->setContentsMargins(6, 0, 6, 0);
    col->addLayout(row);
    auto* bar = new QStatusBar(this);
    bar->setMinimumHeight(30);
    m_status = new QLabel(bar);
    bar->addWidget(m_status, 1);
    col->addWidget(bar);
    m_startTimer.setSingleShot(true);
    m_buttonTimer.setSingleShot(true);
    connect(m_quit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_refresh, &QPushButton::clicked, this, &DongleSignalTest::DealWithRefresh);
    connect(&m_startTimer, &QTimer::timeout, this, &DongleSignalTest::StartTest);
    connect(&m_buttonTimer, &QTimer::timeout, this, &DongleSignalTest::ButtonStatusCtrl);
}

bool DongleSignalTest::Begin() {
    // Zero means started; an unset callable counts as error 1 and takes the failure path.
    const int rc = m_dev.signalStart ? m_dev.signalStart() : 1;
    if (rc != 0) {
        wirelessLog("DongleSignalTest", 3, "   DongleSignalDetech_Start Error! Error Number:%d", rc);
        SetStatusLabelText(diagnostics::RedStatus(ShellText(546)));
        return false;
    }
    wirelessLog("DongleSignalTest", 6, "  DongleSignalDetech_Start OK");
    m_detecting = true;
    return true;
}

void DongleSignalTest::SetStatusLabelText(const QString& text) { m_status->setText(text); }
QString DongleSignalTest::statusText() const { return m_status->text(); }
void DongleSignalTest::SetRefreshButtonEnabled(bool enabled) { m_refresh->setEnabled(enabled); }
void DongleSignalTest::ButtonStatusCtrl() { m_refresh->setEnabled(true); }

void DongleSignalTest::DealWithRefresh() {
    m_refresh->setEnabled(false);
    wirelessLog("DongleSignalTest", 6, "  start startTimer, DongleSignalTest");
    m_startTimer.start(1);
    m_status->clear();
}

void DongleSignalTest::StartTest() {
    // One detection at a time: a running one is stopped before the new start.
    if (m_detecting && m_dev.signalStop) m_dev.signalStop();
    // Begin sets this again only on success, so a refused restart leaves detecting() false.
    m_detecting = false;
    if (!Begin()) {
        // Nothing was started, so the button comes back at once instead of after 5 s.
        m_refresh->setEnabled(true);
        return;
    }
    StartButtonStatusCtrlTimer(5000);
}

void DongleSignalTest::closeEvent(QCloseEvent* e) {
    e->accept();
    m_startTimer.stop();
    m_buttonTimer.stop();
    // A QPointer reads null once the node dialog is destroyed, so closing the page last is fine.
    if (m_nodeDialog) m_nodeDialog->show();
    // Stop is called here whatever m_detecting says, and its result is only logged because the
    // close is already accepted.
    const int rc = m_dev.signalStop ? m_dev.signalStop() : 1;
    m_detecting = false;
    if (rc != 0)
        wirelessLog("DongleSignalTest", 3, "   DongleSignalDetech_Stop error! nRet:%d", rc);
    else
        wirelessLog("DongleSignalTest", 6, "  DongleSignalDetech_Stop OK!");
}

void DongleSignalTest::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Goes through close() so that closeEvent runs; QDialog's own Escape handling calls
        // reject().
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}
