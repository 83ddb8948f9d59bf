/*
 * Decodes the minisign text forms and checks them with libsodium. ReadPublicKeyFile picks the key
 * line of a file and ParsePublicKey turns it into a 42-byte block, which VerifyFileSignature takes
 * as it is and splits into kind, key id and key by fixed offsets. A file passes only when two
 * signatures hold: one over its content, one over the first signature joined with the trusted
 * comment. Failures come back as false or an empty array, without a reason.
 */
#include "service/tools/update/UpdateSignature.h"
#include "service/pen/ServiceLog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>

#include <sodium.h>

namespace kp::update {

namespace {
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kMaxWholeMessage = 16 * 1024 * 1024; // the legacy "Ed" kind signs the bytes themselves
// Two letters for the kind, eight bytes of key id, then the payload: 2 + 8 + 32 = 42 bytes for a
// key and 2 + 8 + 64 = 74 for a signature. The payload therefore starts at offset 10.
constexpr int kKeyBytes = 2 + 8 + crypto_sign_PUBLICKEYBYTES;
constexpr int kSigBytes = 2 + 8 + crypto_sign_BYTES;

// Strict base64: empty on any stray character.
QByteArray fromBase64(const QByteArray& text) {
    const auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return result ? result.decoded : QByteArray();
}
}

QByteArray ParsePublicKey(const QString& text) {
    // trimmed() matters because the strict decoder refuses a carriage return or blank left at the
    // line's end.
    const QByteArray decoded = fromBase64(text.trimmed().toLatin1());
    if (decoded.size() != kKeyBytes || !decoded.startsWith("Ed")) return {};
    return decoded;
}

QByteArray BuiltInPublicKey() { return ReadPublicKeyFile(ServiceAppDir() + QStringLiteral("/Config/update.pub")); }

QByteArray ReadPublicKeyFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QList<QByteArray> lines = f.read(4096).split('\n');
    for (const QByteArray& line : lines) {
        // The first line that is neither a comment nor blank decides: when it is no key, the
        // answer is empty and later lines are not tried.
        if (line.startsWith("untrusted comment:") || line.trimmed().isEmpty()) continue;
        return ParsePublicKey(QString::fromLatin1(line));
    }
    return {};
}

bool VerifyFileSignature(const QString& path, const QByteArray& signatureText, const QByteArray& publicKey,
                         QByteArray* md5Hex) {
    // sodium_init answers 1 when it has run before, so only a negative value is a failure. The
    // size check keeps the reads at offset 10 below inside the key.
    if (sodium_init() < 0 || publicKey.size() != kKeyBytes) return false;
    const QList<QByteArray> lines = signatureText.split('\n');
    // Expected lines: 0 the untrusted comment (not looked at), 1 the signature, 2 the trusted
    // comment, 3 the signature over it.
    if (lines.size() < 4 || !lines[2].startsWith("trusted comment: ")) return false;
    const QByteArray sigBytes = fromBase64(lines[1].trimmed());
    const QByteArray globalBytes = fromBase64(lines[3].trimmed());
    if (sigBytes.size() != kSigBytes || globalBytes.size() != crypto_sign_BYTES) return false;
    const QByteArray* sig = &sigBytes;
    const QByteArray* global = &globalBytes;
    const bool prehashed = sig->startsWith("ED");
    if (!prehashed && !sig->startsWith("Ed")) return false;
    if (sig->mid(2, 8) != publicKey.mid(2, 8)) return false; // signed by another key
    const auto* pk = reinterpret_cast<const unsigned char*>(publicKey.constData()) + 10;
    const auto* s = reinterpret_cast<const unsigned char*>(sig->constData()) + 10;

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    bool ok = false;
    QCryptographicHash md5(QCryptographicHash::Md5);
    if (prehashed) {
        crypto_generichash_state st;
        // No key and the largest output, 64 bytes, make this the BLAKE2b-512 digest that the "ED"
        // kind signs.
        crypto_generichash_init(&st, nullptr, 0, crypto_generichash_BYTES_MAX);
        QByteArray buf(kChunk, Qt::Uninitialized);
        for (;;) {
            const qint64 n = f.read(buf.data(), kChunk);
            if (n < 0) return false;
            if (n == 0) break;
            crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(buf.constData()), size_t(n));
            if (md5Hex) md5.addData(QByteArrayView(buf.constData(), n));
        }
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash_final(&st, digest, sizeof digest);
        ok = crypto_sign_verify_detached(s, digest, sizeof digest, pk) == 0;
    } else {
        if (f.size() > kMaxWholeMessage) return false;
        const QByteArray all = f.readAll();
        if (md5Hex) md5.addData(all);
        ok = crypto_sign_verify_detached(s, reinterpret_cast<const unsigned char*>(all.constData()),
                                         size_t(all.size()), pk) == 0;
    }
    // The MD5 is handed out before the signature's result is looked at, so a filled md5Hex does
    // not mean that the file passed; only the return value does.
    if (md5Hex) *md5Hex = md5.result().toHex();
    if (!ok) return false;
    // The trusted comment is bound to the signature by the second signature.
    const QByteArray comment = lines[2].mid(int(sizeof("trusted comment: ")) - 1);
    // The 64 signature bytes come first, then the comment without its 17-character prefix. The
    // comment is not trimmed, since its exact bytes are signed.
    const QByteArray signedComment = sig->mid(10) + comment;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->constData()),
                                       reinterpret_cast<const unsigned char*>(signedComment.constData()),
                                       size_t(signedComment.size()), pk) == 0;
}

QByteArray FileMd5(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Md5);
    if (!h.addData(&f)) return {};
    return h.result().toHex();
}

} // namespace kp::update
