// KpVariant: the automation variant with the real VARTYPE codes.
//
// A BSTR is a QString; interface pointers (VT_UNKNOWN, VT_DISPATCH) hold one
// reference, taken on copy and dropped on destruction; arrays are
// one-dimensional with lower bound 0: VT_ARRAY|VT_UI1 holds bytes (a
// QByteArray), every other VT_ARRAY|type a list of elements of that type
// (VT_ARRAY|VT_VARIANT a list of any variants).
// VT_BYREF variants point at storage of the given type that the caller owns.
// Texts made from numbers and numbers read from texts never depend on the
// process locale (full stop as decimal point).
#pragma once

#include "platform/com/KpDispatchTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QDateTime;

using VARTYPE = uint16_t;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    // Types that only type descriptions use (no variant holds them).
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

// Conversion flag: VT_BOOL becomes "True"/"False" instead of "-1"/"0".
constexpr uint16_t VARIANT_ALPHABOOL = 0x2;

// Currency: a 64-bit integer scaled by 10 000.
struct CY {
    int64_t int64 = 0;
    bool operator==(const CY&) const = default;
};

// 96-bit integer with a decimal scale (0-28) and a sign (0x80 negative).
struct DECIMAL {
    uint16_t wReserved = 0;
    uint8_t scale = 0;
    uint8_t sign = 0;
    uint32_t Hi32 = 0;
    uint64_t Lo64 = 0;
    bool operator==(const DECIMAL&) const = default;
};
constexpr uint8_t DECIMAL_NEG = 0x80;

// OLE date: days since 30 December 1899, the fraction the time of day.
using DATE = double;

class KpVariant {
public:
    KpVariant() = default; // VT_EMPTY
    KpVariant(const KpVariant& other);
    KpVariant(KpVariant&& other) noexcept;
    KpVariant& operator=(const KpVariant& other);
    KpVariant& operator=(KpVariant&& other) noexcept;
    ~KpVariant();

    // The common kinds by their C++ type.
    KpVariant(bool value);                 // VT_BOOL
    KpVariant(int32_t value);              // VT_I4
    KpVariant(double value);               // VT_R8
    KpVariant(float value);                // VT_R4
    KpVariant(const QString& text);        // VT_BSTR
    KpVariant(const char16_t* text);       // VT_BSTR
    KpVariant(IUnknown* unknown);          // VT_UNKNOWN, one reference taken
    KpVariant(IDispatch* dispatch);        // VT_DISPATCH, one reference taken
    KpVariant(const QByteArray& bytes);    // VT_ARRAY | VT_UI1
    KpVariant(const QList<KpVariant>& v);  // VT_ARRAY | VT_VARIANT
    KpVariant(const QStringList& texts);   // VT_ARRAY | VT_BSTR
    // Guards against a text or pointer silently becoming a VT_BOOL.
    KpVariant(const char*) = delete;
    KpVariant(const void*) = delete;

    // Every other kind by name.
    static KpVariant null();
    static KpVariant fromI1(int8_t v);
    static KpVariant fromUI1(uint8_t v);
    static KpVariant fromI2(int16_t v);
    static KpVariant fromUI2(uint16_t v);
    static KpVariant fromI4(int32_t v);
    static KpVariant fromUI4(uint32_t v);
    static KpVariant fromI8(int64_t v);
    static KpVariant fromUI8(uint64_t v);
    static KpVariant fromInt(int32_t v);   // VT_INT
    static KpVariant fromUInt(uint32_t v); // VT_UINT
    static KpVariant fromR4(float v);
    static KpVariant fromR8(double v);
    static KpVariant fromCurrency(CY v);
    static KpVariant fromDate(DATE v);
    static KpVariant fromDecimal(DECIMAL v);
    static KpVariant fromBool(VARIANT_BOOL v); // any non-zero value is stored as VARIANT_TRUE
    static KpVariant fromError(HRESULT scode);
    // VT_ARRAY|elementType with the elements converted to elementType; an
    // empty variant (and the conversion's result in hr) when one does not convert.
    static KpVariant fromArray(VARTYPE elementType, const QList<KpVariant>& elements, HRESULT* hr = nullptr);
    // An omitted argument: VT_ERROR with DISP_E_PARAMNOTFOUND.
    static KpVariant missing();
    // Points at the caller's storage of type vt (without VT_BYREF); for
    // VT_VARIANT the storage is a KpVariant, for VT_BSTR a QString, for
    // VT_UNKNOWN/VT_DISPATCH an interface pointer variable, for arrays a
    // QByteArray (VT_UI1), a QStringList (VT_BSTR) or a QList<KpVariant>.
    static KpVariant byRef(VARTYPE vt, void* storage);

    VARTYPE vt() const { return m_vt; }
    bool isEmpty() const { return m_vt == VT_EMPTY; }
    bool isNull() const { return m_vt == VT_NULL; }
    bool isMissing() const { return m_vt == VT_ERROR && m_num.scode == DISP_E_PARAMNOTFOUND; }
    bool isByRef() const { return (m_vt & VT_BYREF) != 0; }
    bool isArray() const { return (m_vt & VT_ARRAY) != 0; }
    void clear(); // back to VT_EMPTY, releasing what is held

    // Stored values; each answers 0 or empty when the variant is of another type.
    int8_t i1() const { return m_vt == VT_I1 ? m_num.i1 : 0; }
    uint8_t ui1() const { return m_vt == VT_UI1 ? m_num.ui1 : 0; }
    int16_t i2() const { return m_vt == VT_I2 ? m_num.i2 : 0; }
    uint16_t ui2() const { return m_vt == VT_UI2 ? m_num.ui2 : 0; }
    int32_t i4() const { return m_vt == VT_I4 ? m_num.i4 : 0; }
    uint32_t ui4() const { return m_vt == VT_UI4 ? m_num.ui4 : 0; }
    int64_t i8() const { return m_vt == VT_I8 ? m_num.i8 : 0; }
    uint64_t ui8() const { return m_vt == VT_UI8 ? m_num.ui8 : 0; }
    int32_t intVal() const { return m_vt == VT_INT ? m_num.i4 : 0; }
    uint32_t uintVal() const { return m_vt == VT_UINT ? m_num.ui4 : 0; }
    float r4() const { return m_vt == VT_R4 ? m_num.r4 : 0.0f; }
    double r8() const { return m_vt == VT_R8 ? m_num.r8 : 0.0; }
    CY cy() const { return m_vt == VT_CY ? CY{m_num.i8} : CY{}; }
    DATE date() const { return m_vt == VT_DATE ? m_num.r8 : 0.0; }
    DECIMAL decimal() const { return m_vt == VT_DECIMAL ? m_dec : DECIMAL{}; }
    VARIANT_BOOL boolVal() const { return m_vt == VT_BOOL ? m_num.b : VARIANT_FALSE; }
    HRESULT scode() const { return m_vt == VT_ERROR ? m_num.scode : S_OK; }
    const QString& bstr() const;
    IUnknown* unknown() const { return m_vt == VT_UNKNOWN ? m_num.unk : nullptr; }
    IDispatch* dispatch() const { return m_vt == VT_DISPATCH ? static_cast<IDispatch*>(m_num.unk) : nullptr; }
    const QByteArray& bytes() const;           // VT_ARRAY | VT_UI1
    const QList<KpVariant>& variants() const;  // VT_ARRAY | VT_VARIANT
    QStringList texts() const;                 // VT_ARRAY | VT_BSTR
    QList<KpVariant> arrayElements() const;    // any array, bytes as VT_UI1 elements
    void* byRefStorage() const { return isByRef() ? m_num.ptr : nullptr; }

    // The value a VT_BYREF variant points at, as a variant of its own; any
    // other variant is returned as it is.
    KpVariant dereferenced() const;
    // Stores value into the storage of a VT_BYREF variant after converting it
    // to the storage's type.
    HRESULT assignThroughRef(const KpVariant& value) const;

    // VariantChangeType: the value converted to type vt (VT_BYREF sources are
    // dereferenced first). DISP_E_TYPEMISMATCH when the kinds do not convert,
    // DISP_E_OVERFLOW when the value does not fit, DISP_E_BADVARTYPE for a
    // target that is no value type. On failure out is left unchanged.
    HRESULT changeType(VARTYPE vt, KpVariant* out, uint16_t flags = 0) const;
    // Converts in place; on failure the variant is left unchanged.
    HRESULT changeTypeInPlace(VARTYPE vt, uint16_t flags = 0);

    // Shortcuts over changeType; no value when the conversion fails.
    std::optional<int32_t> toInt32() const;
    std::optional<double> toDouble() const;
    std::optional<bool> toBool() const;
    std::optional<QString> toText(uint16_t flags = 0) const;

    // Same type and same value (interface pointers by address, arrays element by element).
    bool operator==(const KpVariant& other) const;
    bool operator!=(const KpVariant& other) const { return !(*this == other); }

    // Text for logs and test messages: type code and value.
    QString debugText() const;

private:
    void copyFrom(const KpVariant& other);
    void moveFrom(KpVariant& other) noexcept;

    VARTYPE m_vt = VT_EMPTY;
    union Num {
        int8_t i1;
        uint8_t ui1;
        int16_t i2;
        uint16_t ui2;
        int32_t i4;
        uint32_t ui4;
        int64_t i8;
        uint64_t ui8;
        float r4;
        double r8;
        VARIANT_BOOL b;
        HRESULT scode;
        IUnknown* unk;
        void* ptr;
    } m_num{.i8 = 0};
    DECIMAL m_dec{};
    QString m_str;                 // VT_BSTR
    QByteArray m_bytes;            // VT_ARRAY | VT_UI1
    QList<KpVariant> m_list;       // the elements of every other array type
};

// The automation name of the type.
using VARIANT = KpVariant;

namespace kp {

// OLE dates and Qt date-times. The automation date has no zone: the date and
// the time of day are taken as they read, and given as a UTC date-time so that
// no zone rule shifts them.
DATE dateFromDateTime(const QDateTime& dateTime);
QDateTime dateTimeFromDate(DATE date);

// Parses a number text the way every module reads numbers: optional spaces,
// sign, digits with a full stop as decimal point, optional exponent.
std::optional<double> parseNumberText(const QString& text);
// Formats a double as automation does: up to 15 significant digits, no
// trailing zeros, full stop as decimal point.
QString formatNumberText(double value, int significantDigits = 15);

} // namespace kp
