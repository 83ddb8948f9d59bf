/*
 * Turns texts into an authenticated stored form and back, using libsodium's secretbox. The key
 * setting is shared by the whole process; each call hashes it afresh into a working key, so a
 * change through SetKey applies from the next call on. Sealing and opening must agree on one
 * layout: prefix, then Base64 of nonce, authentication tag and ciphertext.
 */
#include "frame/devices/CryptographyHelper.h"

#include <QLoggingCategory>
#include <QMutex>

#include <sodium.h>

Q_LOGGING_CATEGORY(lcCrypto, "kp.frame.devices.crypto")

namespace {

const QByteArray kPrefix = QByteArrayLiteral("kp1:");

// Guards the key setting. keySetting() hands out a reference, so callers hold this lock for as
// long as they use it.
QMutex g_keyLock;
QByteArray& keySetting() {
    static QByteArray key = CCryptographyHelper::DefaultKey();
    return key;
}

bool deriveKey(unsigned char out[crypto_secretbox_KEYBYTES]) {
    // sodium_init may be called repeatedly: it answers 1 when already done, and only a negative
    // value is a failure.
    if (sodium_init() < 0) return false;
    QMutexLocker lock(&g_keyLock);
    const QByteArray& k = keySetting();
    // The hash brings a setting of whatever length to exactly the key size that secretbox needs.
    crypto_generichash(out, crypto_secretbox_KEYBYTES, reinterpret_cast<const unsigned char*>(k.constData()),
                       size_t(k.size()), nullptr, 0);
    return true;
}

} // namespace

QByteArray CCryptographyHelper::DefaultKey() { return QByteArrayLiteral("whiteboard-stored-text-key-1"); }

void CCryptographyHelper::SetKey(const QByteArray& key) {
    QMutexLocker lock(&g_keyLock);
    // Texts sealed under the former key no longer open after a change.
    keySetting() = key.isEmpty() ? DefaultKey() : key;
}

QString CCryptographyHelper::StringCryptographer(int mode, const QString& text, int direction) {
    if (mode != 1 || (direction != 0 && direction != 1)) {
        qCWarning(lcCrypto) << "unknown cipher mode" << mode << "or direction" << direction;
        return {};
    }
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!deriveKey(key)) return {};
    if (direction == 1) {
        const QByteArray plain = text.toUtf8();
        // Room for a 24-byte nonce, a 16-byte tag and the text: "abc" takes 24 + 16 + 3 = 43 bytes
        // before Base64.
        QByteArray sealed(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), '\0');
        auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
        // The nonce is new for each call, so sealing one text twice gives two different stored
        // forms; they cannot be compared to see whether the texts match.
        randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
        crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                              size_t(plain.size()), nonce, key);
        sodium_memzero(key, sizeof key);
        return QString::fromLatin1(kPrefix + sealed.toBase64());
    }
    const QByteArray stored = text.toLatin1();
    QByteArray sealed;
    if (stored.startsWith(kPrefix)) {
        // Strict decoding: a stray character fails the whole value, where the default would skip
        // it. The buffer then stays empty and the length test refuses it.
        auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) sealed = *decoded;
    }
    const int head = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // Fewer than 40 bytes cannot hold nonce and tag, and would make the size below negative.
    // Exactly 40 is a sealed empty text, so an empty answer alone does not prove a failure.
    if (sealed.size() < head) {
        sodium_memzero(key, sizeof key);
        qCWarning(lcCrypto) << "a stored text is not in the cipher's form";
        return {};
    }
    QByteArray plain(sealed.size() - head, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                              size_t(sealed.size()) - crypto_secretbox_NONCEBYTES, nonce, key);
    // Wiped before the result is looked at, so the success and failure paths are both covered.
    sodium_memzero(key, sizeof key);
    if (rc != 0) {
        qCWarning(lcCrypto) << "a stored text does not open with the cipher key";
        return {};
    }
    return QString::fromUtf8(plain);
}
