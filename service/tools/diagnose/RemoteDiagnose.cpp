/*
 * Runs one diagnosis as a chain of timers and signals: DealWithStartDiagnose checks the input and
 * arms m_startTimer, DealWithStart raises the log level and restarts the service, and m_stopTimer
 * leads to DealWithStop, which packs the logs and opens the confirmation. Its answer calls
 * SendMail or KeepMail, and the mail program's exit, failed start or timeout meets in mailEnded,
 * which shows the result and emits mailDone. The log level is a global, so m_savedLevel and
 * m_levelRaised carry the former level until DealWithStop or closeEvent puts it back.
 */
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
#include <QRegularExpression>
#include <QPushButton>
#include <QStatusBar>
#include <QSysInfo>
#include <QTextEdit>
#include <QVBoxLayout>

#include <zip.h>

#include <cstring>
#include <iterator>

namespace {

// The values must match the printf-style conversions in fmt, so a QString goes in through
// toLocal8Bit().constData().
void diagLog(const char* tag, int level, const char* fmt, auto... v) {
    WriteDebugLog(LOG_CHANNEL_GUI, tag, level, fmt, v...);
}

QString redH2(const QString& text) {
    return QStringLiteral("<h2><font color='red'>") + text + QStringLiteral("</font></h2>");
}

// The fields are fixed char arrays. strnlen stops at the given size, so a field filled to its last
// byte without a terminator is still read within its bounds; pass sizeof the same array.
QString configText(const char* field, size_t size) {
    return QString::fromLocal8Bit(field, int(strnlen(field, size)));
}

// One line: a line break in a subject would end the header it goes into.
QString oneLine(QString s) {
    // The length stays the same: a carriage return and a line feed become two spaces.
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
        // An entry that cannot be queried is left out and the loop goes on, so the list may be
        // shorter than n.
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0)
            out << QStringLiteral("%1 (%2 bytes)").arg(QString::fromUtf8(st.name)).arg(qulonglong(st.size));
    }
    // zip_discard closes the archive without writing, so listing it leaves the attachment
    // unchanged.
    zip_discard(za);
    return out;
}

} // namespace

// disconnectAll and startService stay empty here, while mailProgram, the waits and the size limit
// keep the struct's defaults. DealWithStart tests its functions before calling them, so empty ones
// are skipped.
RemoteDiagnoseServices RealRemoteDiagnoseServices() {
    RemoteDiagnoseServices s;
    s.pubInit = [] { Pub::instance().PubInit(); };
    s.makePackage = [] { return MakeLogPackage(); };
    s.packageFolder = [] { return DebugLogFolder(); };
    s.postwellProgram = ServiceAppDir() + QLatin1Char('/') + QLatin1String(kPostwellName);
    return s;
}

// ---- confirmation ---------------------------------------------------------------

MailConfirm::MailConfirm(const QString& note, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("MailConfirm"));
    setWindowTitle(QStringLiteral("What the mail holds"));
    resize(600, 450);
    auto* layout = new QVBoxLayout(this);
    auto* noteLabel = new QLabel(note);
    noteLabel->setWordWrap(true);
    layout->addWidget(noteLabel);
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
    // Escape and the window's close button also reject the dialog, so whatever is not Send ends in
    // KeepMail.
    connect(m_send, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_keep, &QPushButton::clicked, this, &QDialog::reject);
    // Push buttons in a QDialog are auto-default, so the focused one answers Enter: a hasty Enter
    // does not send.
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
    // The first two fields form the mail's subject and the third opens its body.
    // DealWithStartDiagnose names an empty field by the same text numbers, so both lists must keep
    // the same order.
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
        // Otherwise Enter in a line edit could press one of these buttons.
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
    m_mailReason = new QLabel;
    m_mailReason->setObjectName(QStringLiteral("mailReason"));
    // The reason comes from another program, so it is shown literally: a "<" in a server's reply
    // stays a character. The status label is rich text because its messages bring their own tags.
    m_mailReason->setTextFormat(Qt::PlainText);
    m_mailReason->setWordWrap(true);
    m_mailReason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_mailReason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_mailReason->hide();
    layout->addWidget(m_mailReason);
    m_progress = new QProgressBar;
    // UpdateProgress, DealWithStop and the tick length in DealWithStart count on the same 40 steps
    // and must change together with this range.
    m_progress->setRange(0, 40);
    m_progress->setValue(0);
    m_progress->hide();
    layout->addWidget(m_progress);

    // These three fire once per start, while m_progressTimer repeats. m_mailTimer gets its handler
    // in SendMail, where the process is created.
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
        // Disconnected before the kill, so that the handlers do not run on a dialog that is being
        // destroyed.
        m_mail->disconnect(this);
        if (m_mail->state() != QProcess::NotRunning) {
            m_mail->kill();
            m_mail->waitForFinished(2000);
        }
    }
}

QString RemoteDiagnose::statusText() const { return m_status->text(); }

// isHidden() asks about the label itself; isVisible() would also be false while the dialog is not
// on screen.
QString RemoteDiagnose::mailReasonText() const { return m_mailReason->isHidden() ? QString() : m_mailReason->text(); }

QString RemoteDiagnose::MakeSubject(const QString& first, const QString& second) {
    // "A" and "B" give "A_B_3." and then the driver version text. oneLine runs over the joined
    // string, so a break in any part is caught.
    return oneLine(first + QLatin1Char('_') + second + QStringLiteral("_3.") + DriverVersionText());
}

QString RemoteDiagnose::MailStatusText(int code) {
    // The exit code is the index, so the order is fixed and the null merely fills place 0. Code 8
    // gives "554 Transaction failed: server connect error.", code 21 the last line, and 22 or -3
    // an empty string.
    static const char* const kTexts[] = {
        nullptr,
        "451 Requested action aborted: local error who am I mailing",
        "451 Requested action aborted: local error who am I",
        "451 Requested action aborted: local error no SMTP/name server/smtp server",
        "451 Requested action aborted: No MX records ascertained",
        "451 Requested action aborted: local error in processing",
        "451 Requested action aborted: socket function error",
        "451 Requested action aborted: No MX records ascertained",
        "554 Transaction failed: server connect error.",
        "554 Transaction failed: server connect response error.",
        "554 Transaction failed: EHLO send",
        "554 Transaction failed: EHLO receipt",
        "554 possibly trying to use AUTH without ESMTP server, ERROR!",
        "554 Transaction failed: HELO send",
        "554 Transaction failed: HELO receipt",
        "554 MAIL FROM sending error",
        "554 MAIL FROM receipt error",
        "554 Transaction failed",
        "554 DATA send error",
        "554 DATA, server response error",
        "554 DATA, server response error (actual send) Send",
        "554 DATA, server response error (actual send) Recv",
    };
    if (code == 0) return ShellText(600);
    if (code == -1) return QStringLiteral("PostwellProc wait for start error");
    if (code == -2) return QStringLiteral("PostwellProc wait for finish error");
    if (code > 0 && code < int(std::size(kTexts))) return QString::fromLatin1(kTexts[code]);
    return QString();
}

// Code 0 brings its own heading and colour; the failures are bare because mailEnded wraps them in
// red. An unlisted code gives an empty string.
QString RemoteDiagnose::DesktopMailStatusText(int code) {
    switch (code) {
    case 0: return QStringLiteral("<h2><font color='green'>The mail with the logs was handed to your mail program</font></h2>");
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

bool RemoteDiagnose::AccountSet() {
    // A server name of blanks counts as not set. The configuration is read at each call, so
    // SendMail stores its own answer in m_viaPostwell for the handlers that run later.
    return !configText(ServerConfig.mailserver, sizeof ServerConfig.mailserver).trimmed().isEmpty();
}

// Returns 0 when the run is scheduled, -1 for an empty field, -2 without a support address and -3
// when the mail program is not an executable file. After a refusal the Start button stays enabled,
// so the user can correct the cause and try again.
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
    const QString program = AccountSet() ? m_services.postwellProgram : m_services.mailProgram;
    if (!QFileInfo(program).isExecutable()) {
        m_status->setText(redH2(QStringLiteral("The mail program %1 is missing").arg(program)));
        return -3;
    }
    // Copied now, so edits made in the fields during the run do not reach the mail.
    for (int i = 0; i < 3; ++i) m_texts[i] = m_edit[i]->text();
    m_status->setText(ShellText(598));
    // The short timer lets this handler return to the event loop, where the status can be painted,
    // before DealWithStart does its work.
    m_startTimer.start(1);
    // Nothing in this class enables the button again: one dialog makes one run.
    m_start->setEnabled(false);
    return 0;
}

void RemoteDiagnose::DealWithStart() {
    m_progress->show();
    if (m_services.disconnectAll) m_services.disconnectAll();
    // The old level must be noted before it is overwritten. It goes up before pubInit, so that the
    // fresh start is already logged at level 7.
    m_savedLevel = g_nDebugLevel.load();
    m_levelRaised = true;
    g_nDebugLevel = 7;
    diagLog("DealWithStart", 6, "remote diagnosis: log level 7 for %d ms (was %d)", m_services.diagnosisMs, m_savedLevel);
    if (m_services.pubInit) m_services.pubInit();
    m_stopTimer.start(m_services.diagnosisMs);
    // 40000 ms over 40 steps gives one tick a second. For runs under 40 ms the division gives 0,
    // which would make the timer fire without pause, so the interval is at least 1 ms.
    m_progressTimer.start(qMax(1, m_services.diagnosisMs / 40));
    if (m_services.startService) m_services.startService();
    g_gui_nIsScanning = 1;
}

void RemoteDiagnose::UpdateProgress() {
    // Ticks that arrive after the end of the run leave the full bar as it is.
    if (m_count < 40) ++m_count;
    m_progress->setValue(m_count);
}

void RemoteDiagnose::DealWithStop() {
    // The bar is full when the run ends, whichever timer came first.
    m_count = 40;
    m_progress->setValue(m_count);
    // Logging is turned off and the logs are closed before the packing, so that makePackage finds
    // finished files.
    g_nDebugLevel = 0;
    CloseDebugLogs();
    // Without a packer the result is -1. A result other than 0 does not stop the run: it is noted
    // in the mail body and the user is still asked.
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
    // With the default limit a package of 20971520 bytes still passes. One byte more ends the run
    // here without a confirmation, so neither SendMail nor KeepMail is called.
    if (exists && QFileInfo(m_attachment).size() > m_services.packageLimit) {
        m_status->setText(redH2(QStringLiteral("debug.zip is larger than %1 MiB and is not sent; it lies in %2")
                                    .arg(m_services.packageLimit / (1024 * 1024))
                                    .arg(folder.toHtmlEscaped())));
        return;
    }
    const QString note =
        AccountSet()
            ? QStringLiteral("Send sends this mail to the support address through the mail server %1 as %2.")
                  .arg(configText(ServerConfig.mailserver, sizeof ServerConfig.mailserver).trimmed(),
                       configText(ServerConfig.sendemail, sizeof ServerConfig.sendemail).trimmed())
            : QStringLiteral("This mail goes to your mail program, where you send it. Nothing leaves the machine "
                             "unless you send it there.");
    m_confirm = new MailConfirm(note, confirmationText(), this);
    connect(m_confirm, &QDialog::accepted, this, &RemoteDiagnose::SendMail);
    connect(m_confirm, &QDialog::rejected, this, &RemoteDiagnose::KeepMail);
    // open() returns at once and the answer arrives by signal, so the code that called
    // DealWithStop is not held up while the user reads.
    m_confirm->open();
}

QString RemoteDiagnose::confirmationText() const {
    // One arg() call with four values replaces the markers in a single pass. With chained calls, a
    // "%1" typed by the user would itself be replaced.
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
    // The folder is escaped because the status label reads its text as HTML.
    m_status->setText(QStringLiteral("<h3>Nothing was sent. The log package lies in %1</h3>").arg(folder.toHtmlEscaped()));
    diagLog("KeepMail", 6, "the user kept the log package in %s", folder.toLocal8Bit().constData());
}

// With an account the mail goes to Postwell with the recipient, sender,
// server, subject, body, attachment and user name as arguments and the
// password as one line on its standard input. Without one it goes to the
// desktop's mail program: xdg-email --utf8 --subject S --body B --attach A
// recipient. Neither is started through a shell.
void RemoteDiagnose::SendMail() {
    if (m_mailsStarted > 0) return; // one diagnosis, one mail
    ++m_mailsStarted;
    m_viaPostwell = AccountSet();
    // m_mail stays set after the program has ended, which is why mailRunning() also looks at the
    // process state.
    m_mail = new QProcess(this);
    const QString recipient = configText(ServerConfig.email, sizeof ServerConfig.email).trimmed();
    QByteArray input;
    if (m_viaPostwell) {
        const QString sender = configText(ServerConfig.sendemail, sizeof ServerConfig.sendemail).trimmed();
        m_mail->setProgram(m_services.postwellProgram);
        // The sender stands here twice, second as the sender and seventh as the user name. The
        // options follow these seven.
        m_mailArguments = {recipient,
                           sender,
                           configText(ServerConfig.mailserver, sizeof ServerConfig.mailserver).trimmed(),
                           m_subject,
                           m_body,
                           m_attachment,
                           sender};
        if (ServerConfig.mailtls == 0) m_mailArguments << QStringLiteral("--allow-plain");
        const QString ca = configText(ServerConfig.mailcafile, sizeof ServerConfig.mailcafile).trimmed();
        if (!ca.isEmpty()) m_mailArguments << QStringLiteral("--cacert=") + ca;
        input = QByteArray(ServerConfig.sendpwd, int(strnlen(ServerConfig.sendpwd, sizeof ServerConfig.sendpwd))) + '\n';
    } else {
        m_mail->setProgram(m_services.mailProgram);
        m_mailArguments = {QStringLiteral("--utf8"), QStringLiteral("--subject"), m_subject, QStringLiteral("--body"),
                           m_body};
        // Without a package the option and its path are both left out, and the mail opens with its
        // text alone.
        if (QFileInfo::exists(m_attachment)) m_mailArguments << QStringLiteral("--attach") << m_attachment;
        m_mailArguments << recipient;
    }
    m_mail->setArguments(m_mailArguments);
    // Postwell's error channel is kept apart because the finished handler reads the reason from
    // it. The desktop program's goes on to the service's own standard error.
    m_mail->setProcessChannelMode(m_viaPostwell ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    // The channel closes after the pending bytes are written and so gives the program the end of
    // its input; one that reads to the end would otherwise wait on.
    connect(m_mail, &QProcess::started, this, [this, input]() mutable {
        if (!input.isEmpty()) m_mail->write(input);
        input.fill('\0');
        m_mail->closeWriteChannel();
    });
    connect(m_mail, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        // A program that failed to start emits no finished(), so its result is reported here.
        // Other errors are left to finished() or the timer, so that one mail gives one result.
        if (e == QProcess::FailedToStart) {
            diagLog("SendMail", 6, "PostwellProc.waitForStarted() error");
            mailEnded(-1);
        }
    });
    connect(m_mail, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        QString reason;
        if (m_viaPostwell) {
            // Postwell's one line on what happened (it never holds the
            // password), "Postwell: <code> <why>": the why is shown under the
            // status, since the log is off again by now.
            const QByteArray line = m_mail->readAllStandardError().trimmed().left(400);
            if (!line.isEmpty()) diagLog("SendMail", 6, "%s", line.constData());
            // Of several lines the last one counts: "Postwell: 9 no answer" is shown as "no
            // answer", as the status already words the code.
            reason = oneLine(QString::fromUtf8(line.split('\n').last()));
            static const QRegularExpression prefix(QStringLiteral("^Postwell: -?\\d+ ?"));
            reason.remove(prefix);
        }
        // After a crash the exit code means nothing, so it is reported as -2, like a timeout.
        mailEnded(status == QProcess::NormalExit ? code : -2, reason);
    });
    connect(&m_mailTimer, &QTimer::timeout, this, [this] {
        if (!mailRunning()) return;
        diagLog("SendMail", 6, "PostwellProc.waitForFInished() error");
        // Disconnected first, since the kill makes the process emit finished() and its handler
        // would report a second result.
        m_mail->disconnect(this);
        m_mail->kill();
        m_mail->waitForFinished(2000);
        mailEnded(-2);
    });
    m_status->setText(m_viaPostwell ? QStringLiteral("<h3>Sending the mail ...</h3>")
                                    : QStringLiteral("<h3>Handing the mail to the mail program ...</h3>"));
    // The two waits form one limit for start and finish together: 30000 + 30000 = 60000 ms by
    // default.
    m_mailTimer.start(m_services.startWaitMs + m_services.finishWaitMs);
    m_mail->start(QIODevice::ReadWrite);
}

// Common end of the three ways a hand-off can finish. The labels are set before mailDone goes out,
// so a receiver can already read statusText() and mailReasonText().
void RemoteDiagnose::mailEnded(int code, const QString& reason) {
    m_mailTimer.stop();
    diagLog("mailEnded", 6, "mail program result %d", code);
    const QString text = m_viaPostwell ? MailStatusText(code) : DesktopMailStatusText(code);
    m_status->setText(code == 0 ? text : QStringLiteral("<h3><font color='red'>") + text + QStringLiteral("</font></h3>"));
    m_mailReason->setText(code == 0 ? QString() : reason);
    m_mailReason->setVisible(code != 0 && !reason.isEmpty());
    emit mailDone(code);
}

void RemoteDiagnose::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_stopTimer.isActive()) {
        // A run ended early: no package, no mail; the boards run on.
        m_stopTimer.stop();
        diagLog("closeEvent", 6, "remote diagnosis closed during the run");
    }
    // The flag is still set only if DealWithStop has not restored the level. Without this step the
    // service would go on logging at level 7 after the dialog is gone.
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
        // Closing the confirmation rejects it; disconnected first, so that KeepMail does not run
        // for a dialog that is going away.
        m_confirm->disconnect(this);
        m_confirm->close();
    }
    g_gui_nIsRemoteDiagnose = 0;
    g_nPageOpen = 0;
}

void RemoteDiagnose::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handling of Escape calls reject(), which hides the dialog without a close
        // event, and the clean-up in closeEvent would be skipped.
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
