// The board service's online update: reads ClientUpdate.xml, fetches the
// server's UpdateConfig.xml and its signature, compares the versions, asks
// the user, fetches the package and its signature and checks both the md5 the
// server names and the signature before the package is handed to the
// installation. Nothing that fails a check is kept on disk.
//
// A state machine on the GUI thread over QNetworkAccessManager; boxes go
// through an injectable prompter, the time-outs and the key are options.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QProgressDialog;

namespace kp::update {

// Texts of the update (language string ids).
enum UpdateText : int {
    kTextTitle = 400,
    kTextQuestion = 401,
    kTextQuestionInfo = 402,
    kTextMissing = 403,
    kTextUnknownNetwork = 406,
    kTextRefused = 407,
    kTextFailed = 408,
    kTextRedirect = 409,
    kTextDigestThreeTimes = 410,
    kTextDigestWrong = 411,
    kTextUpToDate = 412,
    kTextCannotCreate = 413,
    kTextDownloading = 414,
    kTextStalled = 415,
    kTextNoConnection = 416,
    kTextBadSignature = 417,
};

class UpdatePrompter {
public:
    virtual ~UpdatePrompter() = default;
    // An information box with the text `id`, followed by `detail`.
    virtual void inform(int id, const QString& detail) = 0;
    // A Yes/No question; true for Yes.
    virtual bool ask(int id, const QString& detail) = 0;
    // The package download's progress: shown with the file it is saved as,
    // told the bytes so far (total 0 or less when unknown), hidden when the
    // download ends. `cancel` ends the update; it is called at most once.
    virtual void showProgress(const QString& file, std::function<void()> cancel) {
        Q_UNUSED(file);
        Q_UNUSED(cancel);
    }
    virtual void setProgress(qint64 received, qint64 total) {
        Q_UNUSED(received);
        Q_UNUSED(total);
    }
    virtual void hideProgress() {}
};

// Message boxes with the language texts, and a progress dialog for the
// package download (title text 400, label text 414 and the file; Cancel or
// Escape ends the update).
class BoxPrompter : public UpdatePrompter {
public:
    BoxPrompter();
    ~BoxPrompter() override;
    void inform(int id, const QString& detail) override;
    bool ask(int id, const QString& detail) override;
    void showProgress(const QString& file, std::function<void()> cancel) override;
    void setProgress(qint64 received, qint64 total) override;
    void hideProgress() override;

private:
    std::unique_ptr<QProgressDialog> m_progress;
    std::function<void()> m_cancel;
};

struct RenovateOptions {
    QString clientXml;      // ClientUpdate.xml
    QString downloadFolder; // private folder for the downloads
    QByteArray publicKey;   // ParsePublicKey form
    int connectTimeoutMs = 5000;
    int dataTimeoutMs = 60000;
    qint64 maxConfigBytes = 1 << 20;
    qint64 maxPackageBytes = qint64(512) << 20;
    // Plain http is taken only from a loopback host, and only when set (the
    // files are signed; this serves a local test server).
    bool allowLoopbackHttp = false;
    // Authorities trusted besides the system's for the https requests (a
    // test's own); certificates are always checked.
    QList<QSslCertificate> extraAuthorities;
    // Installs the verified package; true when it is in place. The version
    // and time texts are those of the signed server file.
    std::function<bool(const QString& package, const QString& version, const QString& lastUpdateTime)> install;
};

class Renovate : public QObject {
    Q_OBJECT
public:
    Renovate(RenovateOptions options, UpdatePrompter* prompter, QObject* parent = nullptr);
    ~Renovate() override;

    // Starts the check; the update ends once, with finished().
    void start();
    // The user cancelled: the download stops, its partial file goes, and the
    // update ends (box 411, as for a package that failed its check).
    void cancel();
    bool running() const { return m_phase != Phase::Idle && m_phase != Phase::Done; }

signals:
    // 0 when the package was installed, otherwise the text id that ended it
    // (kTextMissing for a missing value, 0 never for a refusal).
    void finished(int code);

private:
    enum class Phase { Idle, Config, ConfigSignature, Package, PackageSignature, Checking, Done };
    void fetch(const QUrl& url, const QString& file, qint64 maxBytes);
    void onReadyRead();
    void onProgress(qint64 received, qint64 total);
    void onFinished();
    void onConnectTimeout();
    void onDataTimeout();
    void abortDownload();
    void fileDone();
    void configReady();
    void startPackage();
    void packageReady();
    void checked(bool digestOk, bool signatureOk);
    void end(int code, int box, const QString& detail = {});
    bool urlAllowed(const QUrl& url) const;
    QString serverValue(const QString& key) const;

    RenovateOptions m_opt;
    UpdatePrompter* m_prompter;
    QNetworkAccessManager* m_net;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_file;
    QTimer m_connectTimer;
    QTimer m_dataTimer;
    Phase m_phase = Phase::Idle;
    QUrl m_url;
    QUrl m_base;
    qint64 m_maxBytes = 0;
    int m_digestFailures = 0;
    QString m_osVersion;
    QString m_packageName;
};

} // namespace kp::update
