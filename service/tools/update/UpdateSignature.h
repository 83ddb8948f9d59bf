// Checks a downloaded update file against its detached signature (the
// minisign text format: Ed25519 over the file, or over its BLAKE2b-512 digest
// for the "ED" kind, plus a signature over the trusted comment) with a public
// key that ships with the service. The file is read in pieces, never whole.
#pragma once

#include <QByteArray>
#include <QString>

namespace kp::update {

// A public key in the minisign text form (base64 of "Ed", the 8-byte key id
// and the 32-byte key); empty when the text is no such key.
QByteArray ParsePublicKey(const QString& text);

// The built-in key: the text of "update.pub" in the program's Config folder.
QByteArray BuiltInPublicKey();
// The key of a public key file (an untrusted comment line, then the key).
QByteArray ReadPublicKeyFile(const QString& path);

// True when `signatureText` is a valid signature of the file's exact bytes by
// `publicKey` (as ParsePublicKey answers it). With `md5Hex`, the file's MD5
// is formed in the same pass (left empty when the signature text is unusable).
bool VerifyFileSignature(const QString& path, const QByteArray& signatureText, const QByteArray& publicKey,
                         QByteArray* md5Hex = nullptr);

// The file's MD5 as 32 lower-case hex digits, read in pieces; empty when the
// file cannot be read.
QByteArray FileMd5(const QString& path);

} // namespace kp::update
