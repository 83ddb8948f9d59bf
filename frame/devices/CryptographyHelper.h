// CCryptographyHelper: the reversible cipher of stored texts (a user's
// password in the user file, the enciphered board type of Configure.xml).
// Mode 1, direction 1 turns a plain text into its stored form, direction 0
// turns a stored form back; the stored form is never the plain text.
//
// The stored form is "kp1:" and the Base64 of a random nonce followed by the
// text sealed with XSalsa20-Poly1305 under a key derived from the cipher key
// setting, so a changed or truncated value is refused instead of being read
// as garbage.
#pragma once

#include <QByteArray>
#include <QString>

class CCryptographyHelper {
public:
    // The cipher key setting; an empty key restores the shipped default.
    static void SetKey(const QByteArray& key);
    static QByteArray DefaultKey();

    // Mode 1 only; an unknown mode or a stored form that does not open
    // answers an empty text (and is logged).
    static QString StringCryptographer(int mode, const QString& text, int direction);
};
