#include "service/tools/diagnose/RemoteDiagnose.h"

#include "service/pen/Pub.h"
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"
#include "service/shell/BoardDataFiles.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QSysInfo>
#include <QTextEdit>
#include <QVBoxLayout>

#include <zip.h>

#include <cstring>

namespace {

void diagLog(const char* tag, int level, const char* fmt, auto... v) {
    WriteDebugLog(LOG_CHANNEL_GUI, tag, level, fmt, v...);
}

QString redH2(const QString& text) {
    return QStringLiteral("<h2><font color='red'>") + text + QStringLiteral("</font></h2>");
}

QString configText(const char* field, size_t size) {
    return QString::fromLocal8Bit(field, int(strnlen(field, size)));
}

// One line: a line break in a subject would end the header it goes into.
QString oneLine(QString s) {
    for (QChar& c : s)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
    return s;
}

// The entries of the package with their sizes; empty when it cannot be read.
QStringList packageEntries(const QString& path) {
    QStringList out;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za) return out;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0)
            out << QStringLiteral("%1 (%2 bytes)").arg(QString::fromUtf8(st.name)).arg(qulonglong(st.size));
    }
    zip_discard(za);
    return out;
}

} // namespace

RemoteDiagnoseServices RealRemoteDiagnoseServices() {
    RemoteDiagnoseServices s;
    s.pubInit = [] { Pub::instance().PubInit(); };
    s.makePackage = [] { return MakeLogPackage(); };
    s.packageFolder = [] { return DebugLogFolder(); };
    return s;
}

// ---- confirmation ---------------------------------------------------------------

MailConfirm::MailConfirm(const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("MailConfirm"));
    setWindowTitle(QStringLiteral("What the mail holds"));
    resize(600, 450);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("This mail goes to your mail program, where you send it. Nothing "
                                                "leaves the machine unless you send it there.")));
    m_text = new QTextEdit;
    m_text->setReadOnly(true);
    m_text->setPlainText(text);
    layout->addWidget(m_text);
    auto* row = new QHBoxLayout;
    m_send = new QPushButton(QStringLiteral("Send"));
    m_keep = new QPushButton(QStringLiteral("Don't send"));
    m_send->setObjectName(QStringLiteral("send"));
    m_keep->setObjectName(QStringLiteral("keep"));
    row->addWidget(m_send);
    row->addStretch();
    row->addWidget(m_keep);
    layout->addLayout(row);
    connect(m_send, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_keep, &QPushButton::clicked, this, &QDialog::reject);
    m_keep->setFocus();
}

// ---- the dialog -----------------------------------------------------------------

RemoteDiagnose::RemoteDiagnose(RemoteDiagnoseServices services)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_services(std::move(services)) {
    setObjectName(QStringLiteral("RemoteDiagnose"));
    setWindowTitle(ShellText(593));
    resize(650, 350);
    auto* layout = new QVBoxLayout(this);
    static const int kLabels[3] = {594, 595, 596};
    static const int kLengths[3] = {100, 100, 300};
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(ShellText(kLabels[i]));
        label->setFixedWidth(200);
        m_edit[i] = new QLineEdit;
        m_edit[i]->setFixedWidth(350);
        m_edit[i]->setMaxLength(kLengths[i]);
        row->addWidget(label);
        row->addWidget(m_edit[i]);
        row->addStretch();
        layout->addLayout(row);
    }
    auto* buttons = new QHBoxLayout;
    m_start = new QPushButton(ShellText(597));
    m_close = new QPushButton(ShellText(137));
    for (QPushButton* b : {m_start, m_close}) {
        b->setFixedSize(150, 40);
        b->setAutoDefault(false);
    }
    m_start->setObjectName(QStringLiteral("start"));
    m_close->setObjectName(QStringLiteral("close"));
    buttons->addWidget(m_start);
    buttons->addStretch();
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    m_statusBar = new QStatusBar;
    m_statusBar->setFixedHeight(30);
    m_statusBar->setSizeGripEnabled(false);
    m_status = new QLabel;
    m_status->setTextFormat(Qt::RichText);
    m_statusBar->addWidget(m_status, 1);
    layout->addWidget(m_statusBar);
    m_progress = new QProgressBar;
    m_progress->setRange(0, 40);
    m_progress->setValue(0);
    m_progress->hide();
    layout->addWidget(m_progress);

    m_startTimer.setSingleShot(true);
    m_stopTimer.setSingleShot(true);
    m_mailTimer.setSingleShot(true);
    connect(m_start, &QPushButton::clicked, this, &RemoteDiagnose::DealWithStartDiagnose);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(&m_startTimer, &QTimer::timeout, this, &RemoteDiagnose::DealWithStart);
    connect(&m_stopTimer, &QTimer::timeout, this, &RemoteDiagnose::DealWithStop);
    connect(&m_progressTimer, &QTimer::timeout, this, &RemoteDiagnose::UpdateProgress);
    m_start->setFocus();
}

RemoteDiagnose::~RemoteDiagnose() {
    if (m_mail) {
        m_mail->disconnect(this);
        if (m_mail->state() != QProcess::NotRunning) {
            m_mail->kill();
            m_mail->waitForFinished(2000);
        }
    }
}

QString RemoteDiagnose::statusText() const { return m_status->text(); }

QString RemoteDiagnose::MakeSubject(const QString& first, const QString& second) {
    return oneLine(first + QLatin1Char('_') + second + QStringLiteral("_3.") + DriverVersionText());
}

QString RemoteDiagnose::MailStatusText(int code) {
    switch (code) {
    case 0: return ShellText(600);
    case 1: return QStringLiteral("The mail program refused its arguments");
    case 2: return QStringLiteral("The attachment debug.zip does not exist");
    case 3: return QStringLiteral("No mail program is set up on this desktop");
    case 4: return QStringLiteral("The mail program could not open the mail");
    case 5: return QStringLiteral("The mail program may not read debug.zip");
    case -1: return QStringLiteral("The mail program wait for start error");
    case -2: return QStringLiteral("The mail program wait for finish error");
    default: return QString();
    }
}

int RemoteDiagnose::DealWithStartDiagnose() {
    static const int kLabels[3] = {594, 595, 596};
    for (int i = 0; i < 3; ++i)
        if (m_edit[i]->text().isEmpty()) {
            m_status->setText(redH2(ShellText(kLabels[i]) + ShellText(599)));
            return -1;
        }
    // What the mail needs is checked before the boards are touched.
    if (configText(ServerConfig.email, sizeof ServerConfig.email).trimmed().isEmpty()) {
        m_status->setText(redH2(QStringLiteral("DIAGNOSE/email (the support address) is not set")));
        return -2;
    }
    if (!QFileInfo(m_services.mailProgram).isExecutable()) {
        m_status->setText(redH2(QStringLiteral("The mail program %1 is missing").arg(m_services.mailProgram)));
        return -3;
    }
    for (int i = 0; i < 3; ++i) m_texts[i] = m_edit[i]->text();
    m_status->setText(ShellText(598));
    m_startTimer.start(1);
    m_start->setEnabled(false);
    return 0;
}

void RemoteDiagnose::DealWithStart() {
    m_progress->show();
    if (m_services.disconnectAll) m_services.disconnectAll();
    m_savedLevel = g_nDebugLevel.load();
    m_levelRaised = true;
    g_nDebugLevel = 7;
    diagLog("DealWithStart", 6, "remote diagnosis: log level 7 for %d ms (was %d)", m_services.diagnosisMs, m_savedLevel);
    if (m_services.pubInit) m_services.pubInit();
    m_stopTimer.start(m_services.diagnosisMs);
    m_progressTimer.start(qMax(1, m_services.diagnosisMs / 40));
    if (m_services.startService) m_services.startService();
    g_gui_nIsScanning = 1;
}

void RemoteDiagnose::UpdateProgress() {
    if (m_count < 40) ++m_count;
    m_progress->setValue(m_count);
}

void RemoteDiagnose::DealWithStop() {
    // The bar is full when the run ends, whichever timer came first.
    m_count = 40;
    m_progress->setValue(m_count);
    g_nDebugLevel = 0;
    CloseDebugLogs();
    const int packed = m_services.makePackage ? m_services.makePackage() : -1;
    // The level in force before the run comes back (after the packing: a line
    // written now would start the log files afresh).
    g_nDebugLevel = m_savedLevel;
    m_levelRaised = false;
    diagLog("DealWithStop", 6, "remote diagnosis ended, log package result %d", packed);
    const QString folder = m_services.packageFolder ? m_services.packageFolder() : QString();
    m_subject = MakeSubject(m_texts[0], m_texts[1]);
    m_attachment = folder + QStringLiteral("/debug.zip");
    const bool exists = QFileInfo::exists(m_attachment);
    m_body = m_texts[2] + QLatin1Char('\n') + QStringLiteral("OS Information: ") + QSysInfo::prettyProductName() +
             QLatin1Char('\n') + QStringLiteral("about.dat content: ") + GetAboutData() + QLatin1Char('\n') +
             m_attachment + (exists ? QStringLiteral("   exists") : QStringLiteral("   not exists"));
    if (packed != 0) m_body += QStringLiteral("\nMakeLogPackage error!ErrorNo: ") + QString::number(packed);
    if (exists && QFileInfo(m_attachment).size() > m_services.packageLimit) {
        m_status->setText(redH2(QStringLiteral("debug.zip is larger than %1 MiB and is not sent; it lies in %2")
                                    .arg(m_services.packageLimit / (1024 * 1024))
                                    .arg(folder.toHtmlEscaped())));
        return;
    }
    m_confirm = new MailConfirm(confirmationText(), this);
    connect(m_confirm, &QDialog::accepted, this, &RemoteDiagnose::SendMail);
    connect(m_confirm, &QDialog::rejected, this, &RemoteDiagnose::KeepMail);
    m_confirm->open();
}

QString RemoteDiagnose::confirmationText() const {
    QString t = QStringLiteral("To: %1\nSubject: %2\n\n%3\n\nAttachment: %4")
                    .arg(configText(ServerConfig.email, sizeof ServerConfig.email), m_subject, m_body, m_attachment);
    if (QFileInfo::exists(m_attachment)) {
        t += QStringLiteral(" (%1 bytes)").arg(QFileInfo(m_attachment).size());
        for (const QString& e : packageEntries(m_attachment)) t += QStringLiteral("\n    ") + e;
    } else {
        t += QStringLiteral(" (missing)");
    }
    return t;
}

void RemoteDiagnose::KeepMail() {
    const QString folder = QFileInfo(m_attachment).absolutePath();
    m_status->setText(QStringLiteral("<h3>Nothing was sent. The log package lies in %1</h3>").arg(folder.toHtmlEscaped()));
    diagLog("KeepMail", 6, "the user kept the log package in %s", folder.toLocal8Bit().constData());
}

// The mail goes to the desktop's mail program as arguments, never through a
// shell: xdg-email --utf8 --subject S --body B --attach A recipient.
void RemoteDiagnose::SendMail() {
    if (m_mailsStarted > 0) return; // one diagnosis, one mail
    ++m_mailsStarted;
    m_mail = new QProcess(this);
    m_mail->setProgram(m_services.mailProgram);
    QStringList args = {QStringLiteral("--utf8"), QStringLiteral("--subject"), m_subject, QStringLiteral("--body"), m_body};
    if (QFileInfo::exists(m_attachment)) args << QStringLiteral("--attach") << m_attachment;
    args << configText(ServerConfig.email, sizeof ServerConfig.email).trimmed();
    m_mail->setArguments(args);
    m_mail->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_mail, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            diagLog("SendMail", 6, "PostwellProc.waitForStarted() error");
            mailEnded(-1);
        }
    });
    connect(m_mail, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        mailEnded(status == QProcess::NormalExit ? code : -2);
    });
    connect(&m_mailTimer, &QTimer::timeout, this, [this] {
        if (!mailRunning()) return;
        diagLog("SendMail", 6, "PostwellProc.waitForFInished() error");
        m_mail->disconnect(this);
        m_mail->kill();
        m_mail->waitForFinished(2000);
        mailEnded(-2);
    });
    m_status->setText(QStringLiteral("<h3>Handing the mail to the mail program ...</h3>"));
    m_mailTimer.start(m_services.startWaitMs + m_services.finishWaitMs);
    m_mail->start(QIODevice::ReadWrite);
    m_mail->closeWriteChannel();
}

void RemoteDiagnose::mailEnded(int code) {
    m_mailTimer.stop();
    diagLog("mailEnded", 6, "mail program result %d", code);
    m_status->setText(code == 0 ? MailStatusText(0)
                                : QStringLiteral("<h3><font color='red'>") + MailStatusText(code) +
                                      QStringLiteral("</font></h3>"));
    emit mailDone(code);
}

void RemoteDiagnose::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_stopTimer.isActive()) {
        // A run ended early: no package, no mail; the boards run on.
        m_stopTimer.stop();
        diagLog("closeEvent", 6, "remote diagnosis closed during the run");
    }
    if (m_levelRaised) {
        g_nDebugLevel = m_savedLevel;
        m_levelRaised = false;
    }
    if (mailRunning()) {
        // The hand-off is ended; no second mail follows.
        m_mail->disconnect(this);
        m_mail->kill();
        m_mail->waitForFinished(2000);
        m_mailTimer.stop();
    }
    if (m_confirm) {
        m_confirm->disconnect(this);
        m_confirm->close();
    }
    g_gui_nIsRemoteDiagnose = 0;
    g_nPageOpen = 0;
}

void RemoteDiagnose::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
