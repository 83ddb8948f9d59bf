// GUID (IID, CLSID) with the Windows layout and the "{...}" text form.
#pragma once

#include "platform/com/KpTypes.h"

#include <QString>
#include <cstring>
#include <optional>

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline bool IsEqualGUID(const GUID& a, const GUID& b) { return a == b; }
inline bool IsEqualIID(const IID& a, const IID& b) { return a == b; }

constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace kp {

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, hex digits
// in either case). Anything else gives no value.
std::optional<GUID> parseGuid(const QString& text);

// Formats as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
QString formatGuid(const GUID& g);

// Compile-time GUID from its text form without braces; used for the fixed
// identifiers of interfaces and classes.
consteval uint8_t hexNibble(char c) {
    return c >= '0' && c <= '9' ? uint8_t(c - '0')
         : c >= 'a' && c <= 'f' ? uint8_t(c - 'a' + 10)
         : c >= 'A' && c <= 'F' ? uint8_t(c - 'A' + 10)
         : throw "bad hex digit in GUID";
}
consteval uint64_t guidHex(const char* s, int pos, int count) {
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 4) | hexNibble(s[pos + i]);
    return v;
}
template <size_t N>
consteval GUID guid(const char (&s)[N]) {
    static_assert(N == 37, "GUID text must be 36 characters: XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX");
    if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') throw "bad GUID separators";
    GUID g{};
    g.Data1 = uint32_t(guidHex(s, 0, 8));
    g.Data2 = uint16_t(guidHex(s, 9, 4));
    g.Data3 = uint16_t(guidHex(s, 14, 4));
    g.Data4[0] = uint8_t(guidHex(s, 19, 2));
    g.Data4[1] = uint8_t(guidHex(s, 21, 2));
    for (int i = 0; i < 6; ++i) g.Data4[2 + i] = uint8_t(guidHex(s, 24 + 2 * i, 2));
    return g;
}

} // namespace kp

// Declares the interface identifier of an interface type: __uuidof-like lookup
// through kp::iidOf<T>().
namespace kp {
template <class T> struct IidTraits;
template <class T> constexpr const IID& iidOf() { return IidTraits<T>::iid; }
} // namespace kp

#define KP_DECLARE_IID(Interface, text)                                   \
    template <> struct kp::IidTraits<Interface> {                         \
        static constexpr IID iid = kp::guid(text);                        \
    };

#define KP_IID(Interface) (kp::IidTraits<Interface>::iid)
