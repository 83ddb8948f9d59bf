/*
 * Lists, binds and unbinds the receiver's nodes, with each device exchange passed to runOnWorker
 * as a job and a follow-up. The job fills m_lists, m_protocol or m_outcome on the worker thread;
 * workerDone then brings control back to the GUI thread, where onWorkerDone runs the follow-up
 * that updates the widgets. Search and bind start from short timers, and a successful bind leads
 * through two more timers to a fresh reading of the lists. Closing during an exchange only sets
 * m_quitPending, and the setting mode is left once the worker has finished.
 */
#include "service/diagnostics/wireless/SetWirelessDlg.h"

#include "service/diagnostics/DiagnosticTexts.h"
#include "service/diagnostics/wireless/DongleSignalTest.h"
#include "service/shell/MainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QVBoxLayout>

#include <cstring>

namespace {

const char* const kTag = "SetWirelessDlg";

// The lists as the receiver holds them now (worker thread).
wireless::NodeLists readLists(const WirelessDevice& d) {
    wireless::NodeLists l;
    l.act = d.totalAct ? d.totalAct() : 0;
    l.log << QStringLiteral("ActNodes Num == %1").arg(l.act);
    if (l.act > wireless::kMaxBound || l.act < 0) {
        l.log << QStringLiteral("ActNodes Num invalid");
        l.valid = false;
        return l;
    }
    for (int i = 0; i < l.act; ++i) {
        // Each index up to the count gets an entry, even if the callable is unset, so the vector's
        // length matches the reported number.
        RFNodeInfo r{};
        if (d.getAct) d.getAct(i, &r);
        l.bound.push_back(r);
    }
    l.unact = d.totalUnact ? d.totalUnact() : 0;
    l.log << QStringLiteral("UnactNodes Num == %1").arg(l.unact);
    if (l.unact > wireless::kMaxUnbound || l.unact < 0) {
        l.log << QStringLiteral("UnactNodes Num invalid");
        l.valid = false;
        // The bound nodes were already read; they are dropped so that an invalid result carries no
        // half-filled lists.
        l.bound.clear();
        return l;
    }
    for (int i = 0; i < l.unact; ++i) {
        RFNodeInfo r{};
        if (d.getUnact) d.getUnact(i, &r);
        l.unbound.push_back(r);
    }
    return l;
}

// Where the node of `address` stands in the receiver's list now; -1 when gone.
int indexOf(const WirelessDevice& d, bool bound, const RFNodeInfo& node) {
    const int n = bound ? (d.totalAct ? d.totalAct() : 0) : (d.totalUnact ? d.totalUnact() : 0);
    for (int i = 0; i < n; ++i) {
        RFNodeInfo r{};
        const int ok = bound ? (d.getAct ? d.getAct(i, &r) : 0) : (d.getUnact ? d.getUnact(i, &r) : 0);
        if (ok && std::memcmp(r.address, node.address, sizeof r.address) == 0) return i;
    }
    return -1;
}

} // namespace

SetWirelessDlg::SetWirelessDlg(WirelessDevice device, QWidget* parent) : QDialog(parent), m_dev(std::move(device)) {
    setWindowTitle(ShellText(515));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(500, 500);
    auto* col = new QVBoxLayout(this);
    m_group = new QGroupBox(this);
    m_rowsLayout = new QVBoxLayout(m_group);
    // The stretch stays the last item and keeps the rows at the top; showLists inserts each row in
    // front of it.
    m_rowsLayout->addStretch();
    col->addWidget(m_group, 1);
    auto* buttons = new QHBoxLayout;
    m_search = new QPushButton(ShellText(516), this);
    m_bind = new QPushButton(ShellText(517), this);
    m_signal = new QPushButton(ShellText(673), this);
    m_quit = new QPushButton(ShellText(137), this);
    for (QPushButton* b : {m_search, m_bind, m_signal, m_quit}) {
        b->setMinimumHeight(30);
        buttons->addWidget(b);
    }
    col->addLayout(buttons);
    auto* bar = new QStatusBar(this);
    bar->setMinimumHeight(30);
    m_status = new QLabel(bar);
    bar->addWidget(m_status, 1);
    col->addWidget(bar);
    // Nothing but quit is usable until a list has been read and showLists enables the rest.
    setButtons(false, false, false);
    for (QTimer* t : {&m_searchTimer, &m_bindTimer, &m_updateTimer, &m_removeTimer}) t->setSingleShot(true);
    m_searchTimer.setInterval(100);
    m_bindTimer.setInterval(100);
    m_updateTimer.setInterval(1);
    // Keeps the bind result readable for a second before DealWithRemoveBrd replaces it.
    m_removeTimer.setInterval(1000);
    connect(m_search, &QPushButton::clicked, this, &SetWirelessDlg::StartSearchAgainTimer);
    connect(m_bind, &QPushButton::clicked, this, &SetWirelessDlg::StartBindTimer);
    connect(m_signal, &QPushButton::clicked, this, &SetWirelessDlg::DealWithDongleSignal);
    connect(m_quit, &QPushButton::clicked, this, &SetWirelessDlg::DealWithQuit);
    connect(&m_searchTimer, &QTimer::timeout, this, &SetWirelessDlg::DealWithSearchAgain);
    connect(&m_bindTimer, &QTimer::timeout, this, &SetWirelessDlg::DealWithBind);
    connect(&m_updateTimer, &QTimer::timeout, this, &SetWirelessDlg::UpdateNodeList);
    connect(&m_removeTimer, &QTimer::timeout, this, &SetWirelessDlg::DealWithRemoveBrd);
    // The signal is emitted on the worker thread; the queued connection moves the slot to the GUI
    // thread, the only one that may touch widgets.
    connect(this, &SetWirelessDlg::workerDone, this, &SetWirelessDlg::onWorkerDone, Qt::QueuedConnection);
    m_warning = [this](int title, int text) { QMessageBox::warning(this, ShellText(title), ShellText(text)); };
}

SetWirelessDlg::~SetWirelessDlg() {
    // The job captures `this` and writes members, so destruction has to wait for it, which blocks
    // for as long as the exchange lasts.
    if (m_worker) m_worker->wait();
    // The page was created without a parent, so Qt does not delete it with this dialog. The
    // QPointer is null if the page has already deleted itself on closing.
    delete m_page.data();
}

void SetWirelessDlg::log(int level, const QString& line) {
    m_log << line;
    // The line is passed as an argument, not as the format, because it can contain a node
    // description with a percent sign.
    wirelessLog(kTag, level, "%s", line.toUtf8().constData());
}

QString SetWirelessDlg::statusText() const { return m_status->text(); }

void SetWirelessDlg::setButtons(bool search, bool bind, bool signal) {
    m_search->setEnabled(search);
    m_bind->setEnabled(bind);
    m_signal->setEnabled(signal);
}

// Bind needs at least one row; search and signal are offered again in any case.
void SetWirelessDlg::buttonsAfterFailure() { setButtons(true, !m_rows.empty(), true); }

void SetWirelessDlg::runOnWorker(std::function<void()> job, std::function<void()> done) {
    // A second request is dropped together with its follow-up, not queued. Callers disable the
    // buttons first, and m_worker stays set until onWorkerDone, which is what busy() reports.
    if (m_worker) return; // one exchange at a time
    m_done = std::move(done);
    m_worker = QThread::create([this, job = std::move(job)] {
        job();
        emit workerDone();
    });
    m_worker->start();
}

void SetWirelessDlg::onWorkerDone() {
    if (m_worker) {
        // workerDone is emitted from inside the thread function, so the thread may still be
        // running here, and deleting a running QThread aborts the program.
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    // Moved out and cleared before the call, so a follow-up that starts another exchange can store
    // its own in m_done.
    auto done = std::move(m_done);
    m_done = nullptr;
    if (m_quitPending) {
        // Closed during the exchange: the result is dropped, the mode left now.
        leaveSettingMode();
        return;
    }
    if (done) done();
}

void SetWirelessDlg::EnterSettingMode(std::function<void()> entered) {
    setButtons(false, false, false);
    m_status->setText(diagnostics::GreenStatus(ShellText(525)));
    // The job works on its own copy of the callables and shares only the result members with the
    // GUI thread. Those are read again in the follow-up, after the worker has ended, so they need
    // no lock.
    WirelessDevice d = m_dev;
    runOnWorker(
        [this, d] {
            // The setting mode has to be on before the lists are read.
            if (d.startSet) d.startSet();
            m_lists = readLists(d);
            m_protocol = d.protocol ? d.protocol() : 0;
        },
        [this, entered = std::move(entered)] {
            if (entered) entered();
            showLists(m_lists, true);
        });
}

void SetWirelessDlg::ShowInitialNodeInfo() {
    setButtons(false, false, false);
    WirelessDevice d = m_dev;
    runOnWorker(
        [this, d] {
            m_lists = readLists(d);
            m_protocol = d.protocol ? d.protocol() : 0;
        },
        [this] { showLists(m_lists, false); });
}

void SetWirelessDlg::UpdateNodeList() {
    setButtons(false, false, false);
    WirelessDevice d = m_dev;
    runOnWorker(
        [this, d] {
            if (d.refreshAllNodes) d.refreshAllNodes(0);
            m_lists = readLists(d);
            m_protocol = d.protocol ? d.protocol() : 0;
        },
        [this] { showLists(m_lists, true); });
}

void SetWirelessDlg::showLists(const wireless::NodeLists& lists, bool clearStatus) {
    // Old rows go first, even when the new lists turn out invalid, so stale nodes cannot be bound.
    ClearNodeList();
    for (const QString& l : lists.log) log(6, l);
    if (!lists.valid) return; // the log says why; only quit stays enabled
    log(6, QStringLiteral("Total Board Node Num == %1").arg(lists.act + lists.unact));
    auto addRow = [this](const RFNodeInfo& node, bool bound, int index) {
        const QString text = wireless::NodeRowText(node);
        log(6, QString::fromLatin1(bound ? "bind board %1: %2" : "unbind board %1: %2").arg(index).arg(text));
        Row r;
        r.line = new QWidget(m_group);
        auto* h = new QHBoxLayout(r.line);
        h->setContentsMargins(0, 0, 0, 0);
        r.box = new QCheckBox(text, r.line);
        r.edit = new QLineEdit(wireless::NodeDescription(node), r.line);
        r.edit->setMinimumWidth(134);
        r.edit->setMaxLength(20);
        h->addWidget(r.box);
        h->addStretch();
        h->addWidget(r.edit);
        // Set before toggled is connected, so building a row does not call
        // DealWithBrdSelectChange; the edit's state is therefore set by hand next.
        r.box->setChecked(bound);
        r.edit->setEnabled(bound);
        // Keeps the state as read from the receiver. DealWithBind adds the current check mark and
        // text, and PlanBind gets both to compare.
        r.data.bound = bound;
        r.data.node = node;
        connect(r.box, &QCheckBox::toggled, this, &SetWirelessDlg::DealWithBrdSelectChange);
        // With only the stretch present count() is 1 and the row goes to index 0; the next one
        // goes to index 1, so rows keep their list order above the stretch.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, r.line);
        m_rows.push_back(r);
    };
    for (size_t i = 0; i < lists.bound.size(); ++i) addRow(lists.bound[i], true, int(i));
    for (size_t i = 0; i < lists.unbound.size(); ++i) addRow(lists.unbound[i], false, int(i));
    if (clearStatus) m_status->clear();
    setButtons(true, !m_rows.empty(), true);
    update();
}

void SetWirelessDlg::ClearNodeList() {
    // Deleting the line widget also deletes its check box and edit, so the Row pointers are dead
    // until the vector is cleared.
    for (Row& r : m_rows) delete r.line;
    m_rows.clear();
}

void SetWirelessDlg::DealWithBrdSelectChange(bool) {
    // The signal does not say which row changed, so every edit is brought in line with its box.
    for (Row& r : m_rows) r.edit->setEnabled(r.box->isChecked());
}

// The exchange begins 100 ms later in DealWithSearchAgain; the buttons are disabled here already
// so no second click gets in between.
void SetWirelessDlg::StartSearchAgainTimer() {
    m_status->setText(diagnostics::GreenStatus(ShellText(525)));
    repaint();
    setButtons(false, false, false);
    m_searchTimer.start();
}

void SetWirelessDlg::DealWithSearchAgain() {
    ClearNodeList();
    UpdateNodeList();
}

void SetWirelessDlg::StartBindTimer() {
    m_status->setText(diagnostics::GreenStatus(ShellText(521)));
    repaint();
    setButtons(false, false, false);
    m_bindTimer.start();
}

void SetWirelessDlg::DealWithBind() {
    // Copies the widgets' state into plain data in row order, so a step's row number can later
    // index m_rows. PlanBind then decides without touching the widgets.
    std::vector<wireless::NodeRow> rows;
    for (Row& r : m_rows) {
        r.data.checked = r.box->isChecked();
        r.data.edit = r.edit->text();
        rows.push_back(r.data);
    }
    const wireless::BindPlan plan = wireless::PlanBind(rows, m_protocol);
    // The refusal value is also the id of the text shown in the warning box. Both refusals return
    // before anything is sent to the device.
    if (plan.refusal == 533) {
        log(6, QStringLiteral("The num of board to be bined > 1"));
        m_status->clear();
        if (m_warning) m_warning(671, 533);
        buttonsAfterFailure();
        return;
    }
    if (plan.refusal == 534) {
        m_status->clear();
        if (m_warning) m_warning(671, 534);
        buttonsAfterFailure();
        return;
    }
    for (const wireless::BindStep& s : plan.steps) {
        if (s.kind == wireless::BindStep::Rebind)
            log(6, QStringLiteral("rebind Board:%1 ! For the Desc has changed from %2 to %3")
                       .arg(s.row)
                       .arg(wireless::NodeDescription(s.node), QString::fromUtf8(s.description)));
        else if (s.kind == wireless::BindStep::Bind)
            log(6, QStringLiteral("will bind boad[%1] Description Text == %2").arg(s.row).arg(QString::fromUtf8(s.description)));
    }
    WirelessDevice d = m_dev;
    runOnWorker(
        [this, d, steps = plan.steps] {
            // Resets to success with no failed row, so a plan without steps counts as OK.
            m_outcome = {};
            for (const wireless::BindStep& s : steps) {
                // Unbind and Rebind look for the node among the bound ones, Bind among the
                // unbound.
                const bool bound = s.kind != wireless::BindStep::Bind;
                const int i = indexOf(d, bound, s.node);
                // Stays 0 when the node is gone or the callable is unset, which fails a Bind or
                // Unbind step.
                int rc = 0;
                if (i >= 0) {
                    if (s.kind == wireless::BindStep::Unbind)
                        rc = d.unbindNode ? d.unbindNode(i) : 0;
                    else
                        rc = d.bindNode ? d.bindNode(bound ? 0 : 1, i, s.description.constData()) : 0;
                }
                if (s.kind == wireless::BindStep::Rebind) continue; // the receiver's answer is not looked at
                // These calls report success as 1, unlike the signal and packet tests, where 0 is
                // success. The first failure ends the job: if step 2 of 3 fails, step 1 stays done
                // and step 3 is not tried.
                if (rc != 1) {
                    m_outcome = {false, s.row, s.kind == wireless::BindStep::Unbind};
                    return;
                }
            }
        },
        [this] {
            if (!m_outcome.ok) {
                const int row = m_outcome.failedRow;
                m_status->setText(diagnostics::RedStatus(ShellText(124)));
                // The text is read through a range check because failedRow starts at -1; an
                // unusable row gives an empty name in the log.
                const QString text = row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].box->text() : QString();
                if (row >= 0 && row < int(m_rows.size())) m_rows[size_t(row)].edit->clear();
                buttonsAfterFailure();
                log(3, QString::fromLatin1(m_outcome.unbind ? "unbind board:%1, %2 error!!" : "bind board:%1, %2 error!!")
                           .arg(row)
                           .arg(text));
                return;
            }
            log(6, QStringLiteral("Bind process OK!!"));
            m_status->setText(diagnostics::GreenStatus(ShellText(123)));
            // The buttons stay disabled from here until the lists are read again: 1 s to
            // DealWithRemoveBrd, 1 ms more to UpdateNodeList, then showLists enables them.
            m_removeTimer.start();
        });
}

void SetWirelessDlg::DealWithRemoveBrd() {
    m_status->setText(diagnostics::GreenStatus(ShellText(525)));
    ClearNodeList();
    m_updateTimer.start();
}

void SetWirelessDlg::DealWithDongleSignal() {
    // One page at a time. Since it deletes itself on closing, the QPointer returns to null and the
    // button works again.
    if (m_page) return;
    // `this` is passed as the node dialog, not as the parent, so the page shows it again on
    // closing and does not disappear with it in hide().
    auto* page = new DongleSignalTest(m_dev, this);
    page->setAttribute(Qt::WA_DeleteOnClose);
    m_page = page;
    // Hiding does not go through closeEvent, so the receiver stays in setting mode while the page
    // is open.
    hide();
    page->show();
    page->Begin();
}

void SetWirelessDlg::DealWithQuit() { close(); }

void SetWirelessDlg::closeEvent(QCloseEvent* e) {
    e->accept();
    // A timer left running could start a new exchange after the mode has been left.
    m_searchTimer.stop();
    m_bindTimer.stop();
    m_updateTimer.stop();
    m_removeTimer.stop();
    if (m_worker) {
        // The exchange finishes on the worker; the mode is left when it ends.
        m_quitPending = true;
        return;
    }
    leaveSettingMode();
}

void SetWirelessDlg::leaveSettingMode() {
    // Reached from closeEvent or onWorkerDone; the flag makes repeated closing harmless, so
    // quitSet and restartService run once per dialog.
    if (m_left) return;
    m_left = true;
    // The mode is left before the service is restarted, so the scan does not begin while the
    // receiver is still being set up.
    if (m_dev.quitSet) m_dev.quitSet();
    g_nPageOpen = 0;
    log(6, QStringLiteral("  begin to scan and connect board!!"));
    if (m_dev.restartService) m_dev.restartService();
}
