// Remote diagnosis: the user describes the problem in three fields, the
// boards are found again from scratch while the service logs everything for
// 40 seconds, the three logs are packed into debug.zip, and after the user
// has seen what will leave the machine and to whom, the package goes with a
// description of the machine to the support address:
// - with a mail account set (DIAGNOSE/mailserver), the mail program Postwell
//   beside the service sends it over SMTP (STARTTLS or SMTPS unless
//   DIAGNOSE/mailtls is 0); the password goes to it on its standard input;
// - without one, it is handed to the desktop's mail program (xdg-email,
//   started with an argument list), where the user sends it.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTextEdit;

// The desktop's mail hand-off, started by this absolute path.
inline const char* const kMailProgram = "/usr/bin/xdg-email";
// The mail program that sends through the account, beside the service.
inline const char* const kPostwellName = "Postwell";
// The largest package handed to a mail (most mail servers refuse larger mails).
constexpr qint64 kMailPackageLimit = 20 * 1024 * 1024;

// What the dialog asks of the running service; the main window fills it.
struct RemoteDiagnoseServices {
    std::function<void()> disconnectAll; // socket server, device scan and boards stop
    std::function<void()> pubInit;       // the pen-processing layer from scratch
    std::function<void()> startService;  // device scan and socket server again
    std::function<int()> makePackage;    // debug.zip in the package folder: 0 or a negative code
    std::function<QString()> packageFolder;
    QString mailProgram = QString::fromLatin1(kMailProgram);
    QString postwellProgram; // the program folder's Postwell
    int diagnosisMs = 40000;
    int startWaitMs = 30000;
    int finishWaitMs = 30000;
    qint64 packageLimit = kMailPackageLimit;
};
// The services of the running board service (the log folder, MakeLogPackage,
// PubInit); the main window adds the board stop and restart.
RemoteDiagnoseServices RealRemoteDiagnoseServices();

// The confirmation shown before anything leaves the machine.
class MailConfirm : public QDialog {
    Q_OBJECT
public:
    MailConfirm(const QString& note, const QString& text, QWidget* parent);
    QTextEdit* content() const { return m_text; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* keepButton() const { return m_keep; }

private:
    QTextEdit* m_text;
    QPushButton* m_send;
    QPushButton* m_keep;
};

class RemoteDiagnose : public QDialog {
    Q_OBJECT
public:
    explicit RemoteDiagnose(RemoteDiagnoseServices services = RealRemoteDiagnoseServices());
    ~RemoteDiagnose() override;

    // The status text of an exit code of Postwell, or -1 and -2 for a program
    // that did not start or end in time (0: language string 600).
    static QString MailStatusText(int code);
    // The status text of a result of the desktop's mail program.
    static QString DesktopMailStatusText(int code);
    // Whether the mail goes through the account (DIAGNOSE/mailserver set).
    static bool AccountSet();
    // The mail's subject: first field, "_", second field, "_", "3." and the build date.
    static QString MakeSubject(const QString& first, const QString& second);

    QLineEdit* field(int i) const { return i >= 0 && i < 3 ? m_edit[i] : nullptr; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* closeButton() const { return m_close; }
    QProgressBar* progressBar() const { return m_progress; }
    QString statusText() const;
    // The mail program's own line on why the mail did not go (Postwell's,
    // with the server's reply), shown under the status; empty otherwise.
    QString mailReasonText() const;
    MailConfirm* confirmation() const { return m_confirm; }
    const QString& subject() const { return m_subject; }
    const QString& body() const { return m_body; }
    const QString& attachment() const { return m_attachment; }
    bool running() const { return m_stopTimer.isActive(); }
    bool mailRunning() const { return m_mail && m_mail->state() != QProcess::NotRunning; }
    int mailsStarted() const { return m_mailsStarted; }
    bool viaPostwell() const { return m_viaPostwell; }
    const QStringList& mailArguments() const { return m_mailArguments; }

public slots:
    int DealWithStartDiagnose();
    void DealWithStart();
    void DealWithStop();
    void UpdateProgress();
    // The confirmation's two answers.
    void SendMail();
    void KeepMail();

signals:
    // The hand-off ended with this result (status shown).
    void mailDone(int code);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void mailEnded(int code, const QString& reason = QString());
    QString confirmationText() const;

    RemoteDiagnoseServices m_services;
    QLineEdit* m_edit[3] = {};
    QPushButton* m_start = nullptr;
    QPushButton* m_close = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_mailReason = nullptr;
    QProgressBar* m_progress = nullptr;
    QString m_texts[3];
    QString m_subject, m_body, m_attachment;
    QTimer m_startTimer, m_stopTimer, m_progressTimer, m_mailTimer;
    int m_count = 0;
    int m_savedLevel = 0;
    bool m_levelRaised = false;
    QPointer<MailConfirm> m_confirm;
    QProcess* m_mail = nullptr;
    int m_mailsStarted = 0;
    bool m_viaPostwell = false;
    QStringList m_mailArguments;
};
