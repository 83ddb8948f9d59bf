// What fuzz targets share: a check that stops the program with its reason
// (so the fuzzer and the replaying test both see a broken property), and a
// reader over the input bytes that gives zeros once they run out.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define KP_FUZZ_CHECK(cond)                                                                  \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

namespace kpfuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t left() const { return m_size - m_pos; }
    uint8_t u8() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint16_t u16() { return uint16_t(u8() | (u8() << 8)); }
    uint32_t u32() { return uint32_t(u16()) | (uint32_t(u16()) << 16); }
    // Up to n of the remaining bytes.
    std::string bytes(size_t n) {
        n = n < left() ? n : left();
        std::string s(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return s;
    }
    std::string rest() { return bytes(left()); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Points every known folder at a temporary folder that lasts as long as the
// program, and answers its path.
inline QString temporaryDataRoot() {
    static QTemporaryDir root;
    ::setenv("KP_DATA_ROOT", root.path().toLocal8Bit().constData(), 1);
    return root.path();
}

// What the targets that need Qt do once: known folders in a temporary
// folder, the offscreen platform, and the application object App.
template <class App> int startApp(int* argc, char*** argv) {
    temporaryDataRoot();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new App(*argc, *argv);
    return 0;
}

// True when the fixed field holds a zero byte (a C text that ends inside it).
template <size_t N> bool terminated(const char (&field)[N]) { return std::memchr(field, 0, N) != nullptr; }

} // namespace kpfuzz
