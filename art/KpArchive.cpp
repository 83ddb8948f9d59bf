/*
 * Stores numbers and strings as little-endian bytes or reads them back, the constructor deciding
 * which. The number reads go through take, which advances the position and keeps the first error,
 * so a caller can read a whole record and test ok() once. Strings are built from the same number
 * calls, with a length prefix that grows with the text.
 */
#include "art/KpArchive.h"

#include "helpers/KpHelperString.h"

#include <cstring>
#include <vector>

KpArchive::KpArchive(QByteArray* buffer) : m_out(buffer) {}

KpArchive::KpArchive(const QByteArray& data) : m_in(data) {}

namespace {
// The width of T is the number of bytes stored, so a changed parameter type in a write method
// changes the format.
template <class T>
void appendLe(QByteArray* out, T v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T)); // x86-64 and every target we build for is little-endian
    out->append(reinterpret_cast<const char*>(b), sizeof(T));
}
} // namespace

void KpArchive::writeU8(uint8_t v) { if (m_out) appendLe(m_out, v); }
void KpArchive::writeU16(uint16_t v) { if (m_out) appendLe(m_out, v); }
void KpArchive::writeI32(int32_t v) { if (m_out) appendLe(m_out, v); }
void KpArchive::writeU32(uint32_t v) { if (m_out) appendLe(m_out, v); }
void KpArchive::writeDouble(double v) { if (m_out) appendLe(m_out, v); }

void KpArchive::writeString(const QString& s) {
    if (!m_out) return;
    // "AB" is stored as FF FE FF 02 41 00 42 00; a length of 300 would be FF 2C 01 in place of 02.
    writeU8(0xFF);
    writeU16(0xFFFE);
    const auto n = static_cast<uint32_t>(s.size());
    if (n < 0xFF) {
        writeU8(static_cast<uint8_t>(n));
    } else if (n < 0xFFFE) {
        writeU8(0xFF);
        writeU16(static_cast<uint16_t>(n));
    } else {
        writeU8(0xFF);
        writeU16(0xFFFF);
        writeU32(n);
    }
    for (QChar c : s) writeU16(c.unicode());
}

// Copies n bytes or none: on failure dst is zeroed and the position stays. A storing archive also
// answers zeros, but sets no error.
bool KpArchive::take(void* dst, qsizetype n) {
    if (m_out || m_error != Error::None || m_in.size() - m_pos < n) {
        if (!m_out) m_error = m_error == Error::None ? Error::EndOfFile : m_error;
        std::memset(dst, 0, static_cast<size_t>(n));
        return false;
    }
    std::memcpy(dst, m_in.constData() + m_pos, static_cast<size_t>(n));
    m_pos += n;
    return true;
}

uint8_t KpArchive::readU8() { uint8_t v; take(&v, 1); return v; }
uint16_t KpArchive::readU16() { uint16_t v; take(&v, 2); return v; }
int32_t KpArchive::readI32() { int32_t v; take(&v, 4); return v; }
uint32_t KpArchive::readU32() { uint32_t v; take(&v, 4); return v; }
double KpArchive::readDouble() { double v; take(&v, 8); return v; }


QString KpArchive::readString() {
    bool wide = false;
    uint32_t n = readU8();
    if (n == 0xFF) {
        uint16_t w = readU16();
        if (w == 0xFFFE) {
            wide = true;
            n = readU8();
            if (n == 0xFF) w = readU16();
        }
        if (n == 0xFF) n = w == 0xFFFF ? readU32() : w;
    }
    if (!ok()) return {};
    const qsizetype bytes = wide ? qsizetype(n) * 2 : qsizetype(n);
    // Tested before reserve, so a damaged length cannot ask for a huge allocation.
    if (bytes > remaining()) {
        m_error = Error::EndOfFile;
        m_pos = m_in.size();
        return {};
    }
    // Here n counts bytes, not characters, so the run is cut out whole and decoded at once.
    if (!wide && m_narrow == NarrowText::Cp936) {
        const QByteArray bytes8 = m_in.mid(m_pos, qsizetype(n));
        m_pos += qsizetype(n);
        return KpHelperString::DecodeWithIconv(bytes8, "CP936", QChar(0xFFFD));
    }
    QString s;
    s.reserve(n);
    // A Latin-1 byte equals its Unicode code point, so it needs no table.
    for (uint32_t i = 0; i < n; ++i) s.append(QChar(wide ? readU16() : readU8()));
    return s;
}
