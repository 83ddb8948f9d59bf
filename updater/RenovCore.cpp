/*
 * Asks an update server for newer packages and fetches a chosen one to disk. readRenovConfig
 * supplies the values, requestUrl turns them into an address, and runCheck fetches the answer and
 * hands a 200 body to parseAnswer, which verifies the Ed25519 signature before reading any entry.
 * downloadPackage later takes one such entry and keeps the file when its SHA-256 matches. Both
 * network paths go through fetchOnce, which holds the caller in a nested event loop. Failures come
 * back as renovString texts inside the result objects.
 */
#include "updater/RenovCore.h"

#include "platform/win/KpKnownFolders.h"
#include "platform/xml/KpXml.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>

#include <sodium.h>

namespace kp::updater {

// An id without a text gives an empty string.
QString renovString(int id, int /*languageId*/) {
    // English texts; the other languages of the user interface fall back to them.
    static const QHash<int, QString> english = {
        {kAlreadyRunning, QStringLiteral("The current program is running!")},
        {kDownloadLabel, QStringLiteral("Package Download")},
        {kUpdateDescription, QStringLiteral("Update Description")},
        {kExit, QStringLiteral("Exit")},
        {kUpdateWord, QStringLiteral("Update")},
        {kUpdateError, QStringLiteral("Update error")},
        {kClientError, QStringLiteral("Client error, error code")},
        {kServerError, QStringLiteral("Server error, error code")},
        {kNetworkError, QStringLiteral("Network error, error code")},
        {kLatestVersion, QStringLiteral("The current is the lastest version.")},
        {kBadSignature, QStringLiteral("The update server's answer is not signed with the update key and was refused.")},
        {kNoPublicKey, QStringLiteral("The update key file is missing from the program folder.")},
        {kAnswerTooLarge, QStringLiteral("The update server's answer is too large and was refused.")},
        {kDownloadFailed, QStringLiteral("The package could not be downloaded, error code")},
        {kChecksumMismatch, QStringLiteral("The downloaded package does not match its checksum and was removed.")},
        {kOpenDownloaded, QStringLiteral("The package was downloaded to %1. Open it now?")},
    };
    return english.value(id);
}

// "1033;/data/" gives "1033" and "/data/". Empty parts are dropped, so ";/data/" yields one part
// and the folder moves to the first place.
QStringList splitCommandLine(const QString& argument) { return argument.split(u';', Qt::SkipEmptyParts); }

// "3.2" becomes "0003.0002.", with a dot after the last part too. The fixed width lets plain text
// comparison put 3.10 after 3.2. Parts longer than four characters stay whole, and an empty
// version stays empty.
QString padVersion(const QString& version) {
    QString padded;
    for (const QString& part : version.split(u'.', Qt::SkipEmptyParts))
        padded += part.rightJustified(4, u'0') + u'.';
    return padded;
}

// "AB 12" with "3.2" gives ProductNo=AB%2012&&Version=0003.0002. after the question mark. Encoding
// each value keeps an ampersand inside it from looking like a separator.
QByteArray requestPathAndQuery(const QString& productNo, const QString& version) {
    QByteArray query = "ProductNo=" + QUrl::toPercentEncoding(productNo) + "&&Version=" +
                       QUrl::toPercentEncoding(padVersion(version));
    return "/cgi-bin/RenovCGI.cgi?" + query;
}

// loaded stays false when the folder is empty or the file cannot be read. Once the file is read it
// is true, even if elements are missing; their values are then empty strings.
RenovConfig readRenovConfig(const QString& dataFolder) {
    RenovConfig config;
    if (dataFolder.isEmpty()) return config;
    kp::xml::Document doc;
    if (!doc.loadFile(QDir(dataFolder).filePath(QStringLiteral("Config/Configure.xml")))) return config;
    config.loaded = true;
    const kp::xml::Element root = doc.documentElement();
    auto value = [&root](const char* section, const char* key) {
        const kp::xml::Element e = root.firstChildElement(QString::fromLatin1(section));
        return e ? e.attributeOr(QString::fromLatin1(key), QString()).trimmed() : QString();
    };
    config.productNo = value("ProductInfo", "ProductNo");
    config.currentVersion = value("VersionInfo", "CurrentVersion");
    config.softwareName = value("ParametersInfo", "SoftwareName");
    config.url = value("AutoUpdate", "URL");
    bool ok = false;
    const int port = value("AutoUpdate", "Port").toInt(&ok);
    // Text, 0 and numbers above 65535 leave the port unset, which requestUrl treats as not
    // configured.
    if (ok && port > 0 && port < 65536) config.port = port;
    return config;
}

QString windowTitle(const RenovConfig& config, int languageId) {
    return config.softwareName + u' ' + renovString(kUpdateWord, languageId);
}

QUrl requestUrl(const RenovConfig& config) {
    if (config.url.isEmpty() || !config.port || config.productNo.isEmpty() || config.currentVersion.isEmpty())
        return {};
    QUrl base(config.url.contains(QStringLiteral("://")) ? config.url : QStringLiteral("http://") + config.url);
    if (!base.isValid() || base.host().isEmpty()) return {};
    // The configured port replaces one written in the URL, and a path, query or fragment there is
    // dropped.
    base.setPort(*config.port);
    base.setPath(QString());
    base.setQuery(QString());
    base.setFragment(QString());
    // The address is joined in encoded form so that %20 and the double ampersand reach the server
    // as written.
    return QUrl::fromEncoded(base.toEncoded() + requestPathAndQuery(config.productNo, config.currentVersion),
                             QUrl::StrictMode);
}

bool isAcceptableAddress(const QString& address) {
    // Runs on the raw text, before QUrl parses it: spaces, control characters, quotes,
    // backslashes, angle brackets and backticks rule an address out.
    for (const QChar c : address)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || QStringView(u"\"'\\<>`").contains(c)) return false;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https") return true;
    // Plain http is accepted for the loopback host alone. host() gives an IPv6 address without its
    // brackets, hence "::1".
    const QString host = url.host();
    return scheme == u"http" && (host == u"127.0.0.1" || host == u"::1" || host == u"localhost");
}

QString publicKeyPath(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("UpdateKey.pub"));
}

// A missing file, bad Base64 and a wrong length all give an empty array, which parseAnswer reports
// as a missing key file.
QByteArray readPublicKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // A 32-byte key takes 44 characters, so 256 bytes leave room for white space. The strict
    // option makes a stray character fail instead of being skipped.
    const auto decoded =
        QByteArray::fromBase64Encoding(file.read(256).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES) return {};
    return decoded.decoded;
}

namespace {

bool verify(const QByteArray& signature, const QByteArray& message, const QByteArray& publicKey) {
    // libsodium gets bare pointers and reads fixed lengths from them, so wrong sizes must be
    // turned away before the call.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES) return false;
    if (sodium_init() < 0) return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       quint64(message.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

CheckOutcome latest(int languageId) {
    CheckOutcome o;
    o.kind = CheckOutcome::Kind::Latest;
    o.message = renovString(kLatestVersion, languageId);
    return o;
}

CheckOutcome failure(QString message) {
    CheckOutcome o;
    o.kind = CheckOutcome::Kind::Error;
    o.message = std::move(message);
    return o;
}

} // namespace

// Expects "<signature>&&<entries>$$<notes>", entries being "<address> <64 hex digits>" joined by
// "&&". The order of the checks decides the message: no "$$" means no update, then a missing key,
// then a bad signature.
CheckOutcome parseAnswer(const QByteArray& body, const QByteArray& publicKey, int languageId) {
    // The first "$$" divides the body, so the notes may contain further ones.
    const qsizetype split = body.indexOf("$$");
    if (split < 0) return latest(languageId);
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES) return failure(renovString(kNoPublicKey, languageId));
    const QByteArray head = body.left(split);
    const qsizetype sigEnd = head.indexOf("&&");
    const QByteArray signatureText = sigEnd < 0 ? head : head.left(sigEnd);
    // Runs to the end of the body, so the signature covers the entries, the separator and the
    // notes. SigningKey::signedBody in the tests signs the same range.
    const QByteArray signedPart = body.mid(sigEnd < 0 ? split : sigEnd + 2);
    const auto signature =
        QByteArray::fromBase64Encoding(signatureText.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || !verify(signature.decoded, signedPart, publicKey))
        return failure(renovString(kBadSignature, languageId));

    CheckOutcome o;
    const QByteArray list = sigEnd < 0 ? QByteArray() : head.mid(sigEnd + 2);
    for (const QString& piece : QString::fromUtf8(list).split(QStringLiteral("&&"), Qt::SkipEmptyParts)) {
        const QList<QByteArray> fields = piece.trimmed().toUtf8().split(' ');
        // An entry of the wrong shape is skipped and the others still count. Two spaces between
        // address and checksum already make three fields.
        if (fields.size() != 2) continue;
        const QString address = QString::fromUtf8(fields[0]);
        const QByteArray sha = QByteArray::fromHex(fields[1]);
        // fromHex passes over characters that are not hex digits, so the length of the text is
        // compared as well as that of the decoded digest.
        if (!isAcceptableAddress(address) || sha.size() != 32 || fields[1].size() != 64) continue;
        o.entries.append({QUrl(address, QUrl::StrictMode), sha});
    }
    // A signed answer without a usable entry counts as up to date, and its notes are dropped.
    if (o.entries.isEmpty()) return latest(languageId);
    o.kind = CheckOutcome::Kind::Entries;
    o.notes = QString::fromUtf8(body.mid(split + 2));
    return o;
}

// Statuses outside 400 to 599 get no prefix: a 302, which runCheck does not follow, is shown as
// "302".
QString statusMessage(int status, int languageId) {
    QString prefix;
    if (status >= 400 && status <= 499) prefix = renovString(kClientError, languageId);
    else if (status >= 500 && status <= 599) prefix = renovString(kServerError, languageId);
    return prefix + QString::number(status);
}

namespace {

struct Fetched {
    int status = 0;            // 0: no HTTP answer
    int networkError = 0;      // QNetworkReply::NetworkError when status is 0
    bool tooLarge = false;
    QByteArray body;
};

// One GET with its own event loop; `sink` takes the body as it arrives
// (answering false stops the transfer).
template <typename Sink>
Fetched fetchOnce(const QUrl& url, int timeoutMs, bool followRedirects, qint64 cap, Sink&& sink) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // With redirects on, Qt still refuses to go from https to http. With them off, the 3xx status
    // itself reaches the caller.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                         : QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = manager.get(request);
    Fetched f;
    qint64 received = 0;
    bool stopped = false;
    // Counts a chunk before passing it on, so the one that crosses the cap never reaches the sink.
    // A negative cap means no limit.
    auto take = [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (cap >= 0 && received > cap) {
            f.tooLarge = true;
        } else if (sink(chunk)) {
            return;
        }
        // Set before abort(), which can emit signals before it returns; the flag keeps the
        // handlers from reading again.
        stopped = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        // A missing length header converts to 0 and passes; the count in take() then enforces the
        // cap.
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (cap >= 0 && length > cap) {
            f.tooLarge = true;
            stopped = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] { if (!stopped) take(); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply had already finished, quit would not come again and the loop would wait
    // forever.
    if (!reply->isFinished()) loop.exec();
    // Picks up bytes that no readyRead handler has taken yet.
    if (!stopped && reply->bytesAvailable()) take();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    f.status = status.isValid() ? status.toInt() : 0;
    f.networkError = int(reply->error());
    // Status 0 sends callers to networkError, so a partial body is not handled as a complete 200
    // answer.
    if (f.status == 200 && reply->error() != QNetworkReply::NoError) f.status = 0; // body cut short
    // Deleted at once, so its handlers, which refer to locals of this function, are gone before
    // those locals are.
    delete reply;
    return f;
}

} // namespace

// Blocks until the answer is in or the tries are used up; the timeout applies to each try
// separately.
CheckOutcome runCheck(const RenovConfig& config, const QByteArray& publicKey, int languageId, FetchLimits limits) {
    const QUrl url = requestUrl(config);
    if (!url.isValid())
        return failure(renovString(kNetworkError, languageId) + QString::number(int(QNetworkReply::ProtocolInvalidOperationError)));
    Fetched f;
    // At least one try is made, even when limits.tries is 0 or negative.
    for (int attempt = 0; attempt < std::max(1, limits.tries); ++attempt) {
        // A fresh buffer for each try keeps bytes of a broken one out of the next.
        QByteArray body;
        f = fetchOnce(url, limits.timeoutMs, false, kMaxAnswerBytes, [&body](const QByteArray& chunk) {
            body += chunk;
            return true;
        });
        f.body = std::move(body);
        if (f.status != 0 || f.tooLarge) break; // the server answered: no retry
    }
    // Tested before the status, because stopping an oversized 200 answer also turns its status
    // into 0.
    if (f.tooLarge) return failure(renovString(kAnswerTooLarge, languageId));
    if (f.status == 0) return failure(renovString(kNetworkError, languageId) + QString::number(f.networkError));
    if (f.status != 200) return failure(statusMessage(f.status, languageId));
    return parseAnswer(f.body, publicKey, languageId);
}

QString downloadFolder() {
    // It is enough that the variable is set; the user's own download folder is then left alone.
    if (qEnvironmentVariableIsSet("KP_DATA_ROOT")) {
        const QString folder = kp::win::dataRoot() + QStringLiteral("/Downloads");
        QDir().mkpath(folder);
        return folder;
    }
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    QDir().mkpath(folder);
    return folder;
}

DownloadResult downloadPackage(const UpdateEntry& entry, const QString& folder, int languageId, FetchLimits limits) {
    DownloadResult result;
    // Takes just the last part of the address path: /p/b.zip?v=1 is stored as b.zip. An empty name
    // or one starting with a dot becomes "package".
    QString name = QFileInfo(entry.address.path()).fileName();
    if (name.isEmpty() || name == u"." || name == u".." || name.startsWith(u'.')) name = QStringLiteral("package");
    result.path = QDir(folder).filePath(name);
    // QSaveFile writes to a temporary file and replaces the target on commit, so an earlier file
    // of that name survives a failed download.
    QSaveFile file(result.path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = renovString(kDownloadFailed, languageId) + QString::number(int(file.error()));
        return result;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool writeFailed = false;
    // Hashes and writes the same chunks, so the digest describes what went to disk. A short write
    // stops the transfer. Redirects are followed and the size has no cap.
    const Fetched f = fetchOnce(entry.address, limits.timeoutMs, true, -1, [&](const QByteArray& chunk) {
        hash.addData(chunk);
        writeFailed = file.write(chunk) != chunk.size();
        return !writeFailed;
    });
    if (f.status != 200 || writeFailed) {
        file.cancelWriting();
        result.error = renovString(kDownloadFailed, languageId) + QString::number(f.status ? f.status : f.networkError);
        return result;
    }
    // Compared before commit(), so a package that does not match is discarded without appearing
    // under its final name.
    if (hash.result() != entry.sha256) {
        file.cancelWriting();
        result.error = renovString(kChecksumMismatch, languageId);
        return result;
    }
    // The last write errors show up here, so ok depends on the commit and not on the checksum
    // alone.
    result.ok = file.commit();
    if (!result.ok) result.error = renovString(kDownloadFailed, languageId) + QString::number(int(file.error()));
    return result;
}

} // namespace kp::updater
