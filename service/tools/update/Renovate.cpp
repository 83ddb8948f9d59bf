/*
 * Updates the program in steps kept in m_phase: fetch the configuration and its signature, verify
 * it, compare versions, ask the user, fetch the package and its signature, check both on a pool
 * thread, then install and record the new version. fetch() starts a download, its signals lead to
 * onFinished, and fileDone picks the next step. Results and failures leave through end(), which
 * cleans up, shows a message if there is one and emits finished. Values from the downloaded
 * configuration are read only after its signature has passed.
 */
#include "service/tools/update/Renovate.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/LangInfo.h"
#include "service/tools/update/UpdateSignature.h"
#include "service/tools/update/XmlFiles.h"

#include <QDir>

#include <algorithm>
#include <QFileInfo>
#include <QHostAddress>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QRunnable>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QThreadPool>

#define UPD_LOG(level, ...) WriteDebugLog(LOG_CHANNEL_GUI, __func__, (level), __VA_ARGS__)

namespace kp::update {

namespace {
const QString kConfigName = QStringLiteral("UpdateConfig.xml");
const QString kSigSuffix = QStringLiteral(".minisig");
// Serves twice: as the download limit for signature files and as the reading limit in readSmall.
constexpr qint64 kMaxSignatureBytes = 4096;

QByteArray readSmall(const QString& path) {
    QFile f(path);
    // A missing, unreadable or oversized file gives an empty array, so the caller cannot tell
    // these cases apart.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxSignatureBytes) return {};
    return f.readAll();
}

// A package name is one plain file name: no folder part, nothing hidden.
bool plainName(const QString& name) {
    // "pkg.bin" passes; "../pkg.bin", ".pkg" and an empty name do not. The name becomes part of
    // paths that are written and later removed, so end() asks again before it deletes.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.startsWith(QLatin1Char('.')) && name.size() < 200;
}
} // namespace

void BoxPrompter::inform(int id, const QString& detail) {
    QMessageBox::information(nullptr, GetLocalStr(kTextTitle), GetLocalStr(id) + detail);
}

bool BoxPrompter::ask(int id, const QString& detail) {
    QMessageBox box(QMessageBox::Question, GetLocalStr(kTextTitle), GetLocalStr(id) + detail,
                    QMessageBox::Yes | QMessageBox::No);
    if (id == kTextQuestion) box.setInformativeText(GetLocalStr(kTextQuestionInfo));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

BoxPrompter::BoxPrompter() = default;
BoxPrompter::~BoxPrompter() = default;

void BoxPrompter::showProgress(const QString& file, std::function<void()> cancel) {
    // The dialog is built once and reused, so the callback is replaced at each call rather than
    // bound into the connections.
    m_cancel = std::move(cancel);
    if (!m_progress) {
        m_progress = std::make_unique<QProgressDialog>();
        // Otherwise the dialog would reset and hide itself on reaching the maximum; here
        // hideProgress decides.
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setMinimumDuration(0);
        // Cancel, the window's close button (canceled) and Escape (rejected)
        // end the update, once.
        const auto cancelled = [this] {
            m_progress->hide();
            // One closing can raise both signals. exchange empties m_cancel before the call, so
            // the second finds nothing, and the local copy keeps the function alive while
            // hideProgress clears the member.
            if (auto cancelNow = std::exchange(m_cancel, nullptr)) cancelNow();
        };
        QObject::connect(m_progress.get(), &QProgressDialog::canceled, m_progress.get(), cancelled);
        QObject::connect(m_progress.get(), &QDialog::rejected, m_progress.get(), cancelled);
    }
    m_progress->setWindowTitle(GetLocalStr(kTextTitle));
    m_progress->setLabelText(GetLocalStr(kTextDownloading) + file);
    m_progress->setRange(0, 0); // busy until the size is known
    m_progress->setValue(0);
    m_progress->show();
}

void BoxPrompter::setProgress(qint64 received, qint64 total) {
    // Reports that arrive after the user hid the dialog are dropped.
    if (!m_progress || !m_progress->isVisible()) return;
    // Per mille of 64-bit counts: packages past 2 GB still show their share.
    if (total <= 0) return m_progress->setRange(0, 0);
    m_progress->setRange(0, 1000);
    // 1.5 GB of 6 GB gives 250. The multiplication is done in 64 bits, and the result fits an int
    // after the clamp to 0 to 1000.
    m_progress->setValue(int(std::clamp<qint64>(received * 1000 / total, 0, 1000)));
}

void BoxPrompter::hideProgress() {
    m_cancel = nullptr;
    if (m_progress) m_progress->hide();
}

Renovate::Renovate(RenovateOptions options, UpdatePrompter* prompter, QObject* parent)
    : QObject(parent), m_opt(std::move(options)), m_prompter(prompter), m_net(new QNetworkAccessManager(this)) {
    // Redirections are not followed by the network layer, so that onFinished can check the target
    // and ask the user.
    m_net->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_connectTimer.setSingleShot(true);
    m_dataTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, &Renovate::onConnectTimeout);
    connect(&m_dataTimer, &QTimer::timeout, this, &Renovate::onDataTimeout);
}

// Drops a running download and its partial file without a message or a finished signal.
Renovate::~Renovate() { abortDownload(); }

bool Renovate::urlAllowed(const QUrl& url) const {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    return m_opt.allowLoopbackHttp && url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

QString Renovate::serverValue(const QString& key) const {
    // The file is loaded anew at each call, so it must stay in the folder until the last value has
    // been read. The section is the OsVersion that start() took from the client's file.
    return XmlFiles(m_opt.downloadFolder + QLatin1Char('/') + kConfigName).ReadValue(m_osVersion, key);
}

void Renovate::start() {
    if (running()) return;
    m_digestFailures = 0;
    const XmlFiles client(m_opt.clientXml);
    m_osVersion = client.ReadValue(QStringLiteral("WinOs"), QStringLiteral("OsVersion"));
    if (m_osVersion.isEmpty()) {
        UPD_LOG(3, "The value of OsVersion in ClientUpdate.xml is Null");
        return end(kTextMissing, kTextMissing);
    }
    const QString url = client.ReadValue(QStringLiteral("Updater"), QStringLiteral("UpdateConfigUrl")).trimmed();
    if (url.isEmpty()) {
        UPD_LOG(3, "The value of UpdateConfigUrl  in ClientUpdate.xml is Null");
        return end(kTextMissing, kTextMissing);
    }
    m_base = QUrl(url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/'));
    if (!urlAllowed(m_base)) {
        UPD_LOG(3, "update address refused (https only): %s", url.toLocal8Bit().constData());
        return end(kTextFailed, kTextFailed);
    }
    // Checked before any request, so without a key nothing is downloaded.
    if (m_opt.publicKey.isEmpty()) {
        UPD_LOG(3, "no update key: nothing can be verified");
        return end(kTextBadSignature, kTextBadSignature);
    }
    QDir().mkpath(m_opt.downloadFolder);
    QFile::setPermissions(m_opt.downloadFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_phase = Phase::Config;
    fetch(m_base.resolved(QUrl(kConfigName)), m_opt.downloadFolder + QLatin1Char('/') + kConfigName, m_opt.maxConfigBytes);
}

void Renovate::fetch(const QUrl& url, const QString& file, qint64 maxBytes) {
    m_url = url;
    m_maxBytes = maxBytes;
    m_file = std::make_unique<QFile>(file);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        UPD_LOG(3, "Unable to save the file %s: %s", file.toLocal8Bit().constData(),
                m_file->errorString().toLocal8Bit().constData());
        // Dropped before end(), whose abortDownload would otherwise close and remove a file that
        // was never opened.
        m_file.reset();
        return end(kTextCannotCreate, kTextCannotCreate);
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!m_opt.extraAuthorities.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // The extra authorities are added to the system's defaults and do not replace them.
        tls.addCaCertificates(m_opt.extraAuthorities);
        request.setSslConfiguration(tls);
    }
    m_reply = m_net->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &Renovate::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &Renovate::onProgress);
    connect(m_reply, &QNetworkReply::finished, this, &Renovate::onFinished);
    // The connect timer covers the wait until the first data; from then on onReadyRead and
    // onProgress restart the data timer, which measures the silence between two pieces.
    m_dataTimer.stop();
    m_connectTimer.start(m_opt.connectTimeoutMs);
}

void Renovate::onReadyRead() {
    if (!m_reply || !m_file) return;
    m_connectTimer.stop();
    m_dataTimer.start(m_opt.dataTimeoutMs);
    const QByteArray bytes = m_reply->readAll();
    // Tested before writing, so the file on disk does not grow past the limit. A file of exactly
    // m_maxBytes is accepted.
    if (m_file->size() + bytes.size() > m_maxBytes) {
        UPD_LOG(3, "%s is larger than %lld bytes", m_url.toString().toLocal8Bit().constData(), m_maxBytes);
        return end(kTextFailed, kTextFailed);
    }
    // A short write, as on a full disk, counts as a failure too.
    if (m_file->write(bytes) != bytes.size()) {
        UPD_LOG(3, "cannot write %s: %s", m_file->fileName().toLocal8Bit().constData(),
                m_file->errorString().toLocal8Bit().constData());
        return end(kTextCannotCreate, kTextCannotCreate);
    }
}

void Renovate::cancel() {
    if (!running()) return;
    UPD_LOG(3, "the update was cancelled by the user");
    end(kTextDigestWrong, kTextDigestWrong);
}

void Renovate::onProgress(qint64 received, qint64 total) {
    if (m_phase == Phase::Package) m_prompter->setProgress(received, total);
    if (received <= 0) return;
    // The data timer runs from one report to the next.
    m_connectTimer.stop();
    m_dataTimer.start(m_opt.dataTimeoutMs);
}

void Renovate::onConnectTimeout() { end(kTextNoConnection, kTextNoConnection); }

void Renovate::onDataTimeout() { end(kTextStalled, kTextStalled); }

void Renovate::abortDownload() {
    m_connectTimer.stop();
    m_dataTimer.stop();
    if (m_reply) {
        // abort() emits finished() at once, which would enter onFinished again, so the reply is
        // disconnected first. deleteLater is needed because this can run inside one of the reply's
        // own signals.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply.clear();
    }
    if (m_file) {
        m_file->close();
        m_file->remove();
        m_file.reset();
    }
}

void Renovate::onFinished() {
    QNetworkReply* reply = m_reply;
    if (!reply) return;
    m_connectTimer.stop();
    m_dataTimer.stop();
    if (reply->error() != QNetworkReply::NoError) {
        const auto error = reply->error();
        UPD_LOG(3, "Download failed:%s\n Please check your Internet setting or contact your system administrator.",
                reply->errorString().toLocal8Bit().constData());
        return end(error == QNetworkReply::ConnectionRefusedError ? kTextRefused : kTextFailed,
                   error == QNetworkReply::ConnectionRefusedError ? kTextRefused : kTextFailed);
    }
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isValid()) {
        // The target may be relative, so it is resolved against the current address before the
        // scheme and host are compared.
        const QUrl next = m_url.resolved(target);
        // Only a move to https on the same host is offered at all.
        if (next.scheme() != QLatin1String("https") || next.host() != m_url.host()) {
            UPD_LOG(3, "redirection to %s refused", next.toString().toLocal8Bit().constData());
            return end(kTextFailed, kTextFailed, QStringLiteral(" ") + next.toString());
        }
        if (m_prompter->ask(kTextRedirect, next.toString() + QStringLiteral("?"))) {
            // The old reply is let go before fetch() stores the new one. The same file is opened
            // again and truncated, so nothing of the redirection's body remains, and the size
            // limit carries over.
            reply->disconnect(this);
            reply->deleteLater();
            m_reply.clear();
            const QString file = m_file->fileName();
            m_file.reset();
            return fetch(next, file, m_maxBytes);
        }
        // Refused: the redirection's body counts as the file; it must still pass its checks.
    }
    // Takes in bytes that are still waiting in the reply. This can itself end the update, on size
    // or a failed write, and then the reply and the file are already gone.
    onReadyRead();
    if (m_phase == Phase::Done) return;
    reply->disconnect(this);
    reply->deleteLater();
    m_reply.clear();
    m_file->close();
    // Closed before fileDone, whose checks read the file again by its path.
    m_file.reset();
    fileDone();
}

void Renovate::fileDone() {
    const QString folder = m_opt.downloadFolder + QLatin1Char('/');
    switch (m_phase) {
    case Phase::Config:
        m_phase = Phase::ConfigSignature;
        return fetch(m_base.resolved(QUrl(kConfigName + kSigSuffix)), folder + kConfigName + kSigSuffix, kMaxSignatureBytes);
    case Phase::ConfigSignature: return configReady();
    case Phase::Package:
        m_prompter->hideProgress();
        m_phase = Phase::PackageSignature;
        // m_url is the address the package really came from, after any redirection, so the
        // signature is fetched from beside it.
        return fetch(m_url.resolved(QUrl(m_packageName + kSigSuffix)), folder + m_packageName + kSigSuffix,
                     kMaxSignatureBytes);
    case Phase::PackageSignature: return packageReady();
    default: return;
    }
}

void Renovate::configReady() {
    const QString config = m_opt.downloadFolder + QLatin1Char('/') + kConfigName;
    // Must come before the first serverValue(): address, name and md5 of the package all rest on
    // this signature.
    if (!VerifyFileSignature(config, readSmall(config + kSigSuffix), m_opt.publicKey)) {
        UPD_LOG(3, "the signature of UpdateConfig.xml is wrong: not used");
        QFile::remove(config);
        QFile::remove(config + kSigSuffix);
        return end(kTextBadSignature, kTextBadSignature);
    }
    const QString installed = XmlFiles(m_opt.clientXml).ReadValue(QStringLiteral("Updater"), QStringLiteral("Version"));
    const QString offered = serverValue(QStringLiteral("Version"));
    const int order = CompareVersions(installed, offered);
    // -2 stands for a missing installed version and -3 for a missing offered one. Of the other
    // results only a positive one goes on to the question.
    if (order == -2 || order == -3) {
        UPD_LOG(3, order == -2 ? "The value of Version in ClientUpdate.xml is Null"
                               : "The value of Version in UpdateConfig.xml is Null");
        return end(kTextMissing, kTextMissing);
    }
    if (order <= 0) return end(kTextUpToDate, kTextUpToDate);
    m_phase = Phase::Idle; // the question: nothing is running
    // A refusal is reported by its code, but the box number 0 shows no further message.
    if (!m_prompter->ask(kTextQuestion, offered)) return end(kTextQuestion, 0);
    startPackage();
}

// Also the way back in after a wrong md5, so it reads the name and address again and downloads
// from the start.
void Renovate::startPackage() {
    m_packageName = serverValue(QStringLiteral("name")).trimmed();
    const QString url = serverValue(QStringLiteral("url")).trimmed();
    if (m_packageName.isEmpty() || url.isEmpty()) {
        UPD_LOG(3, m_packageName.isEmpty() ? "The value of name in UpdateConfig.xml is Null"
                                           : "The value of url in UpdateConfig.xml is Null");
        return end(kTextMissing, kTextMissing);
    }
    const QUrl folderUrl(url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/'));
    if (!plainName(m_packageName) || !urlAllowed(folderUrl)) {
        UPD_LOG(3, "package %s at %s refused", m_packageName.toLocal8Bit().constData(), url.toLocal8Bit().constData());
        return end(kTextFailed, kTextFailed);
    }
    m_phase = Phase::Package;
    QPointer<Renovate> self(this);
    // The prompter may keep this callback longer than the updater lives, hence the guarded
    // pointer.
    m_prompter->showProgress(m_opt.downloadFolder + QLatin1Char('/') + m_packageName, [self] {
        if (self) self->cancel();
    });
    // Encoding keeps special characters inside the path: the "#" in "a#1.bin" becomes "%23" and
    // does not start a fragment.
    fetch(folderUrl.resolved(QUrl::fromEncoded(QUrl::toPercentEncoding(m_packageName))),
          m_opt.downloadFolder + QLatin1Char('/') + m_packageName, m_opt.maxPackageBytes);
}

void Renovate::packageReady() {
    m_phase = Phase::Checking;
    const QString package = m_opt.downloadFolder + QLatin1Char('/') + m_packageName;
    const QByteArray signature = readSmall(package + kSigSuffix);
    // Lower case, so that a digest written in capitals still matches.
    const QByteArray digest = serverValue(QStringLiteral("md5")).trimmed().toLower().toLatin1();
    const QByteArray key = m_opt.publicKey;
    QPointer<Renovate> self(this);
    // Hashing a large package would stall the GUI thread: it runs in the pool.
    QThreadPool::globalInstance()->start([self, package, signature, digest, key] {
        // One pass over the file forms the md5 and checks the signature.
        QByteArray md5;
        const bool signed_ = VerifyFileSignature(package, signature, key, &md5);
        // If the signature check stopped before it formed a digest, the file is hashed separately,
        // so that a wrong md5 and a wrong signature can be told apart.
        if (md5.isEmpty()) md5 = FileMd5(package);
        // A configuration without an md5 fails here; a missing digest does not count as a match.
        const bool digestOk = !digest.isEmpty() && md5 == digest;
        const bool signatureOk = digestOk && signed_;
        // The result is queued to this object's own thread, where the members and the prompter may
        // be used.
        QMetaObject::invokeMethod(self, [self, digestOk, signatureOk] {
            if (self) self->checked(digestOk, signatureOk);
        }, Qt::QueuedConnection);
    });
}

void Renovate::checked(bool digestOk, bool signatureOk) {
    // The update may have ended while the pool was hashing; a late result is then ignored.
    if (m_phase != Phase::Checking) return;
    const QString package = m_opt.downloadFolder + QLatin1Char('/') + m_packageName;
    if (!digestOk || !signatureOk) {
        QFile::remove(package);
        QFile::remove(package + kSigSuffix);
    }
    if (!digestOk) {
        // The first and second mismatch download again and the third ends the update, so a package
        // is fetched at most three times. start() sets the count back.
        if (++m_digestFailures > 2) {
            UPD_LOG(3, "Download Error for more than two times, maybe the md5 and the file are not match");
            return end(kTextDigestThreeTimes, kTextDigestThreeTimes);
        }
        m_prompter->inform(kTextDigestWrong, {});
        return startPackage();
    }
    if (!signatureOk) {
        UPD_LOG(3, "the signature of %s is wrong: not installed", m_packageName.toLocal8Bit().constData());
        return end(kTextBadSignature, kTextBadSignature);
    }
    UPD_LOG(6, "md5  compare sucess");
    // Both values are taken before end() removes the configuration file.
    const QString version = serverValue(QStringLiteral("Version"));
    const QString time = serverValue(QStringLiteral("LastUpdateTime"));
    if (!m_opt.install || !m_opt.install(package, version, time)) return end(kTextFailed, 0);
    {
        XmlFiles client(m_opt.clientXml);
        QSaveFile out(m_opt.clientXml);
        client.WriteValue(QStringLiteral("Version"), version, out);
    }
    {
        // Loaded again, so that this write builds on the Version just stored and not on the
        // contents from before it.
        XmlFiles client(m_opt.clientXml);
        QSaveFile out(m_opt.clientXml);
        client.WriteValue(QStringLiteral("LastUpdateTime"), time, out);
    }
    end(0, 0);
}

void Renovate::end(int code, int box, const QString& detail) {
    // The first result wins: later calls, including any that arrive while the message box is open,
    // return here.
    if (m_phase == Phase::Done) return;
    // Noted before the phase is overwritten, as the progress window is open only during the
    // package download.
    const bool downloading = m_phase == Phase::Package;
    m_phase = Phase::Done;
    abortDownload();
    if (downloading) m_prompter->hideProgress();
    // Nothing downloaded outlives the update: a refused file is never kept,
    // an installed one has been copied into place.
    const QString folder = m_opt.downloadFolder + QLatin1Char('/');
    QStringList files{kConfigName, kConfigName + kSigSuffix};
    // The name comes from the server and may have been refused or never read, in which case there
    // is no package file to remove.
    if (plainName(m_packageName)) files << m_packageName << m_packageName + kSigSuffix;
    for (const QString& name : files) QFile::remove(folder + name);
    if (box > 0) m_prompter->inform(box, detail);
    // Last of all, so a receiver finds the downloads gone and the message already answered.
    emit finished(code);
}

} // namespace kp::update
