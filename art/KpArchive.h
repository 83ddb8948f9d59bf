// Little-endian archive of stored figures and value classes.
//
// A store archive appends to a byte array; a load archive reads from a copy of
// the bytes. Reading past the end does not throw: the archive switches to its
// end-of-file error, every further read answers zero values, and callers check
// ok() before they accept what they read.
#pragma once

#include "platform/com/KpTypes.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class KP_EXPORT KpArchive {
public:
    enum class Error { None, EndOfFile, BadFormat };

    // Storing archive: bytes are appended to *buffer (which must outlive the archive).
    explicit KpArchive(QByteArray* buffer);
    // Loading archive over the given bytes.
    explicit KpArchive(const QByteArray& data);

    bool IsStoring() const { return m_out != nullptr; }
    bool IsLoading() const { return m_out == nullptr; }

    bool ok() const { return m_error == Error::None; }
    Error error() const { return m_error; }
    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_in.size() - m_pos; }

    void writeU8(uint8_t v);
    void writeI32(int32_t v);
    void writeU32(uint32_t v);
    void writeU16(uint16_t v);
    void writeDouble(double v);
    // The archive's own string form: a 0xFF byte and the word 0xFFFE mark a
    // UTF-16 string; then the length in characters (one byte below 0xFF, else
    // 0xFF and a word below 0xFFFE, else 0xFF, 0xFFFF and a 32-bit count; a
    // word of 0xFFFE would read as a second mark); then the characters in
    // little-endian UTF-16.
    void writeString(const QString& s);

    uint8_t readU8();
    uint16_t readU16();
    int32_t readI32();
    uint32_t readU32();
    double readDouble();
    // Reads both the UTF-16 form above and the single-byte form (no mark,
    // characters of the narrow-text code page). A length beyond the bytes
    // present is an end-of-file error and gives an empty string.
    QString readString();

    // Code page of unmarked single-byte strings: Latin-1 (the default) or the
    // simplified-Chinese code page 936 of the formula records.
    enum class NarrowText { Latin1, Cp936 };
    void setNarrowText(NarrowText t) { m_narrow = t; }

private:
    bool take(void* dst, qsizetype n);

    QByteArray* m_out = nullptr;
    QByteArray m_in;
    qsizetype m_pos = 0;
    Error m_error = Error::None;
    NarrowText m_narrow = NarrowText::Latin1;
};
