// The updater's logic without a window: the command line, the configuration
// values, the request, the server's signed answer and the checked download.
//
// The answer body is "<signature>&&<entry>&&<entry>...$$<release notes>":
// the signature is base64 of an Ed25519 signature, made with the update
// server's private key, over every byte after "<signature>&&" (the list, the
// "$$" and the notes). Each entry is "<address> <SHA-256 of the package in
// hex>". The public key is a file of the program folder; the program holds no
// secret of its own.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kp::updater {

// String-table ids of the program's texts.
enum RenovString : int {
    kAlreadyRunning = 129,
    kDownloadLabel = 131,
    kUpdateDescription = 132,
    kExit = 133,
    kUpdateWord = 134,
    kUpdateError = 135,
    kClientError = 137,
    kServerError = 138,
    kNetworkError = 139,
    kLatestVersion = 140,
    kBadSignature = 142,
    kNoPublicKey = 143,
    kAnswerTooLarge = 144,
    kDownloadFailed = 145,
    kChecksumMismatch = 146,
    kOpenDownloaded = 147,
};
// The text of a string for a language id (English when the language has none).
QString renovString(int id, int languageId = 1033);

// The command line: the argument split at ";" into its non-empty parts.
QStringList splitCommandLine(const QString& argument);

// The version as the server expects it: each "."-part prefixed with "0"
// up to 4 characters (longer parts stay whole), each followed by ".".
QString padVersion(const QString& version);

// The path and query of the request, each value percent-encoded:
// "/cgi-bin/RenovCGI.cgi?ProductNo=<no>&&Version=<padded version>".
QByteArray requestPathAndQuery(const QString& productNo, const QString& version);

// The values of Configure.xml the updater reads (in clear, as the frame
// reads them); a missing file, section or key leaves the value empty.
struct RenovConfig {
    bool loaded = false; // the file was read as XML
    QString productNo, currentVersion, softwareName, url;
    std::optional<int> port;
};
RenovConfig readRenovConfig(const QString& dataFolder);
// "<SoftwareName> <Update>".
QString windowTitle(const RenovConfig& config, int languageId);

// The server address: the URL's scheme and host, the port (80 when the URL
// has no scheme, http is assumed), the path and query. Invalid: empty URL.
QUrl requestUrl(const RenovConfig& config);

// One download offered by the server.
struct UpdateEntry {
    QUrl address;
    QByteArray sha256; // 32 bytes
    bool operator==(const UpdateEntry&) const = default;
};

// True for an address a download may come from: https, or any scheme of
// http/https on the loopback host; no quotes, blanks or control characters.
bool isAcceptableAddress(const QString& address);

// What a check ends with.
struct CheckOutcome {
    enum class Kind { Entries, Latest, Error } kind = Kind::Error;
    QList<UpdateEntry> entries; // Kind::Entries
    QString notes;              // Kind::Entries
    QString message;            // Latest or Error: the text to show
};

// Reads the public key file (base64 of the 32 key bytes); empty when the file
// is missing or holds no key.
QByteArray readPublicKey(const QString& path);
// The key file's place: "UpdateKey.pub" in the program folder.
QString publicKeyPath(const QString& programFolder);

// Turns an answer body (status 200) into the outcome: no "$$" (or an empty
// body) is the latest version; otherwise the signature must hold for the key.
CheckOutcome parseAnswer(const QByteArray& body, const QByteArray& publicKey, int languageId = 1033);

// The message for a status other than 200: "Client error, error code404",
// "Server error, error code500", "204".
QString statusMessage(int status, int languageId = 1033);

// The longest answer body read; a longer one is refused.
inline constexpr qint64 kMaxAnswerBytes = 1024 * 1024;

// The whole check: one GET (time-out per try and number of tries as given;
// the product uses 300 s and 3), the body read to its end (chunked too) up
// to kMaxAnswerBytes, then parseAnswer. Runs a local event loop.
struct FetchLimits {
    int timeoutMs = 300000;
    int tries = 3;
};
CheckOutcome runCheck(const RenovConfig& config, const QByteArray& publicKey, int languageId = 1033,
                      FetchLimits limits = {});

// Downloads a package into `folder` under the address's file name, checking
// its SHA-256 while it arrives. The file appears only when complete and
// matching; otherwise nothing is left and `error` says why.
struct DownloadResult {
    bool ok = false;
    QString path;
    QString error;
};
DownloadResult downloadPackage(const UpdateEntry& entry, const QString& folder, int languageId = 1033,
                               FetchLimits limits = {});
// The user's download folder (below the data root when one is set).
QString downloadFolder();

} // namespace kp::updater
