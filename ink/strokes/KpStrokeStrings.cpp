#include "ink/strokes/KpStrokeStrings.h"

#include "platform/win/KpThreadLocale.h"

#include <array>
#include <cstddef>

namespace kp::ink {

namespace {

struct Entry {
    int id;
    const char16_t* text;
};

// English (language 1033).
constexpr Entry kEnglish[] = {
    {100, u"Inkrill"},
    {101, u"Width"},
    {102, u"Draw color"},
    {103, u"Draw texture"},
    {104, u"Dash style"},
    {105, u"Starting point"},
    {106, u"End point"},
    {107, u"Filled"},
    {108, u"Fill color"},
    {109, u"Fill texture "},
    {37008, u"Brush"},
    {37028, u"Smooth pen"},
    {37048, u"Laser pen"},
    {37068, u"Highlight Pen"},
    {37088, u"Texture pen"},
    {37108, u"Bamboo pen"},
};

// German (language 1031).
constexpr Entry kGerman[] = {
    {101, u"Breite"},
    {102, u"Stiftfarbe"},
    {103, u"Stifttextur"},
    {104, u"Strichart"},
    {105, u"Anfangspunkt"},
    {106, u"Endpunkt"},
    {107, u"Gef\u00fcllt"},
    {108, u"F\u00fcllfarbe"},
    {109, u"F\u00fclltextur "},
    {37028, u"Glatter Stift"},
};

// The table's texts as strings, made once: every stroke takes its name from
// here, and a copy shares the string's storage instead of making its own.
template <size_t N>
const std::array<QString, N>& strings(const Entry (&table)[N]) {
    static const std::array<QString, N> made = [&] {
        std::array<QString, N> out;
        for (size_t i = 0; i < N; ++i) out[i] = QString::fromUtf16(table[i].text);
        return out;
    }();
    return made;
}

// The table's text for the id, or a null string when it has none.
template <size_t N>
QString find(const Entry (&table)[N], int id) {
    for (size_t i = 0; i < N; ++i)
        if (table[i].id == id) return strings(table)[i];
    return QString();
}

} // namespace

QString LoadInkString(int id) {
    const LCID language = kp::win::GetThreadLocale() & 0xFFFF;
    if (language == 1031) {
        const QString german = find(kGerman, id);
        if (!german.isNull()) return german;
    }
    const QString english = find(kEnglish, id);
    return english.isNull() ? QString(QLatin1String("")) : english;
}

} // namespace kp::ink
