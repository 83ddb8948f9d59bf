// Typed attributes of stored elements. Every item, slide, command and the
// document container store their values through these, so their rules fix
// what stored XML looks like everywhere:
// - a value equal to its default is never written (the attribute is removed
//   instead), so an element only carries values that differ from defaults;
// - a missing attribute reads as the caller's default;
// - no failure ever reaches the caller: readers fall back to their absent
//   value, writers leave the element as it was (a null element included).
// Text forms are those of KpHelperString. Reals count as equal to their
// default when they differ by at most 1e-6.
//
// Readers store into the place given; the value-returning forms give the
// same result for callers that want it as an expression.
//
// Every helper takes the attribute name as UTF-8 text (a literal such as
// "NetID", used without conversion: the form for storage code) or as a
// QString. Numbers are read from and written into the document's own text.
#pragma once

#include "helpers/KpHelperString.h"
#include "platform/com/KpTypes.h"
#include "platform/xml/KpXml.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <cstdint>

namespace KpHelperXml {

using kp::xml::Element;

// The attribute's text; empty when absent.
void GetAttrText(const Element& element, const QString& name, QString& value);
void GetAttrText(const Element& element, const char* name, QString& value);
[[nodiscard]] QString GetAttrText(const Element& element, const QString& name);
[[nodiscard]] QString GetAttrText(const Element& element, const char* name);

// Text; removed when equal to the default (letter case counts).
void GetAttrString(const Element& element, const QString& name, QString& value, const QString& defaultValue);
void GetAttrString(const Element& element, const char* name, QString& value, const QString& defaultValue);
[[nodiscard]] QString GetAttrString(const Element& element, const QString& name, const QString& defaultValue);
[[nodiscard]] QString GetAttrString(const Element& element, const char* name, const QString& defaultValue);
void SetAttrString(const Element& element, const QString& name, const QString& value, const QString& defaultValue);
void SetAttrString(const Element& element, const char* name, const QString& value, const QString& defaultValue);
// Text; removed when empty.
void SetAttrStringNotEmpty(const Element& element, const QString& name, const QString& value);
void SetAttrStringNotEmpty(const Element& element, const char* name, const QString& value);

// Signed 32-bit decimal; removed when equal to the default.
void GetAttrInt(const Element& element, const QString& name, int32_t& value, int32_t defaultValue);
void GetAttrInt(const Element& element, const char* name, int32_t& value, int32_t defaultValue);
[[nodiscard]] int32_t GetAttrInt(const Element& element, const QString& name, int32_t defaultValue);
[[nodiscard]] int32_t GetAttrInt(const Element& element, const char* name, int32_t defaultValue);
void SetAttrInt(const Element& element, const QString& name, int32_t value, int32_t defaultValue);
void SetAttrInt(const Element& element, const char* name, int32_t value, int32_t defaultValue);

// The unsigned 32-bit id in "ID"; removed when 0; 0 when absent. The text is
// read as a 64-bit number and cut to 32 bits, so every id written reads back.
void GetId(const Element& element, uint32_t& id);
[[nodiscard]] uint32_t GetId(const Element& element);
void SetId(const Element& element, uint32_t id);

// The readers of GetId, GetAttrInt, GetAttrInt64, GetAttrInt64List,
// GetAttrFloat, GetAttrVariantBool and GetAttrMatrix on an attribute's stored
// text (null when absent), for readers that take many attributes at once
// (Element::attributesUtf8).
// Absent texts and short digit texts (most ids, counts and scales) are read
// in the caller, the rest by the text readers.
namespace FromText {
inline uint32_t Id(const char* text) {
    uint32_t v;
    if (!text)
        return 0u;
    if (KpHelperString::Utf8::ShortDigits(text, v))
        return v;
    return uint32_t(uint64_t(KpHelperString::Utf8::StringToInt64(text)));
}
inline void Int(const char* text, int32_t& value, int32_t defaultValue) {
    uint32_t v;
    if (!text)
        value = defaultValue;
    else if (KpHelperString::Utf8::ShortDigits(text, v))
        value = int32_t(v);
    else
        value = KpHelperString::Utf8::StringToInt(text);
}
void Int64(const char* text, int64_t& value);
void Int64(const char* text, uint64_t& value);
// With `readsAhead` as kp::xml::Document::readsAhead answers for the text.
inline void Int64(const char* text, int64_t& value, bool readsAhead) {
    if (text)
        value = KpHelperString::Utf8::StringToInt64(text, readsAhead);
}
inline void Int64(const char* text, uint64_t& value, bool readsAhead) {
    if (text)
        value = static_cast<uint64_t>(KpHelperString::Utf8::StringToInt64(text, readsAhead));
}
void Int64List(const char* text, QList<uint64_t>& list);
inline void Float(const char* text, float& value, float defaultValue) {
    uint32_t v;
    if (!text)
        value = defaultValue;
    else if (KpHelperString::Utf8::ShortDigits(text, v))
        value = float(double(v));  // exact as a double, rounded once as the reader does
    else
        value = KpHelperString::Utf8::StringToFloat(text);
}
// "0" reads false, any other text true.
inline bool IsTrue(const char* text) { return !(text[0] == '0' && text[1] == '\0'); }
inline void VariantBool(const char* text, VARIANT_BOOL& value, VARIANT_BOOL defaultValue) {
    value = text ? (IsTrue(text) ? VARIANT_TRUE : VARIANT_FALSE) : defaultValue;
}
void Matrix(const char* text, QTransform& matrix);
} // namespace FromText

// 64-bit id (int64_t, uint64_t, qint64, quint64) as signed decimal; removed
// when 0. The reader leaves the value unchanged when the attribute is absent
// and sets 0 when the element cannot be asked (null element).
void GetAttrInt64(const Element& element, const QString& name, int64_t& value);
void GetAttrInt64(const Element& element, const char* name, int64_t& value);
void SetAttrInt64(const Element& element, const QString& name, int64_t value);
void SetAttrInt64(const Element& element, const char* name, int64_t value);
template <typename N, KpHelperString::Integer64 T>
    requires(!std::same_as<T, int64_t>)
void GetAttrInt64(const Element& element, const N& name, T& value) {
    int64_t v = static_cast<int64_t>(value);
    GetAttrInt64(element, name, v);
    value = static_cast<T>(v);
}
template <typename N, KpHelperString::Integer64 T>
    requires(!std::same_as<T, int64_t>)
void SetAttrInt64(const Element& element, const N& name, T value) {
    SetAttrInt64(element, name, static_cast<int64_t>(value));
}

// 64-bit real, written in its shortest exact form; removed within 1e-6 of
// the default.
void GetAttrDouble(const Element& element, const QString& name, double& value, double defaultValue);
void GetAttrDouble(const Element& element, const char* name, double& value, double defaultValue);
[[nodiscard]] double GetAttrDouble(const Element& element, const QString& name, double defaultValue);
[[nodiscard]] double GetAttrDouble(const Element& element, const char* name, double defaultValue);
void SetAttrDouble(const Element& element, const QString& name, double value, double defaultValue);
void SetAttrDouble(const Element& element, const char* name, double value, double defaultValue);

// 32-bit real; as above, read values narrowed to 32 bits.
void GetAttrFloat(const Element& element, const QString& name, float& value, float defaultValue);
void GetAttrFloat(const Element& element, const char* name, float& value, float defaultValue);
[[nodiscard]] float GetAttrFloat(const Element& element, const QString& name, float defaultValue);
[[nodiscard]] float GetAttrFloat(const Element& element, const char* name, float defaultValue);
void SetAttrFloat(const Element& element, const QString& name, float value, float defaultValue);
void SetAttrFloat(const Element& element, const char* name, float value, float defaultValue);

// Boolean without a default: "1" when true, removed when false; absent reads
// false, "0" reads false, any other text (the empty text too) true.
void GetAttrBool(const Element& element, const QString& name, bool& value);
void GetAttrBool(const Element& element, const char* name, bool& value);
[[nodiscard]] bool GetAttrBool(const Element& element, const QString& name);
[[nodiscard]] bool GetAttrBool(const Element& element, const char* name);
void SetAttrBool(const Element& element, const QString& name, bool value);
void SetAttrBool(const Element& element, const char* name, bool value);

// 16-bit boolean (-1 true, 0 false): "1" for non-zero, "0" for zero; removed
// when equal to the default; "0" reads 0, any other text -1.
void GetAttrVariantBool(const Element& element, const QString& name, VARIANT_BOOL& value, VARIANT_BOOL defaultValue);
void GetAttrVariantBool(const Element& element, const char* name, VARIANT_BOOL& value, VARIANT_BOOL defaultValue);
[[nodiscard]] VARIANT_BOOL GetAttrVariantBool(const Element& element, const QString& name, VARIANT_BOOL defaultValue);
[[nodiscard]] VARIANT_BOOL GetAttrVariantBool(const Element& element, const char* name, VARIANT_BOOL defaultValue);
void SetAttrVariantBool(const Element& element, const QString& name, VARIANT_BOOL value, VARIANT_BOOL defaultValue);
void SetAttrVariantBool(const Element& element, const char* name, VARIANT_BOOL value, VARIANT_BOOL defaultValue);

// Boolean with a default: "1" or "0"; removed when equal to the default.
void GetAttrBoolDefault(const Element& element, const QString& name, bool& value, bool defaultValue);
void GetAttrBoolDefault(const Element& element, const char* name, bool& value, bool defaultValue);
[[nodiscard]] bool GetAttrBoolDefault(const Element& element, const QString& name, bool defaultValue);
[[nodiscard]] bool GetAttrBoolDefault(const Element& element, const char* name, bool defaultValue);
void SetAttrBoolDefault(const Element& element, const QString& name, bool value, bool defaultValue);
void SetAttrBoolDefault(const Element& element, const char* name, bool value, bool defaultValue);

// ARGB colour in colour form; removed when all four bytes equal the default.
void GetAttrColor(const Element& element, const QString& name, uint32_t& value, uint32_t defaultValue);
void GetAttrColor(const Element& element, const char* name, uint32_t& value, uint32_t defaultValue);
[[nodiscard]] uint32_t GetAttrColor(const Element& element, const QString& name, uint32_t defaultValue);
[[nodiscard]] uint32_t GetAttrColor(const Element& element, const char* name, uint32_t defaultValue);
void SetAttrColor(const Element& element, const QString& name, uint32_t value, uint32_t defaultValue);
void SetAttrColor(const Element& element, const char* name, uint32_t value, uint32_t defaultValue);

// Matrix in matrix form; removed when the identity; absent reads the
// identity; a present text is read with KpHelperString::ParseMatrix into the
// given matrix (decimal-comma repair included).
void GetAttrMatrix(const Element& element, const QString& name, QTransform& matrix);
void GetAttrMatrix(const Element& element, const char* name, QTransform& matrix);
void SetAttrMatrix(const Element& element, const QString& name, const QTransform& matrix);
void SetAttrMatrix(const Element& element, const char* name, const QTransform& matrix);

// Float rectangle in rectangle form; removed when the width or the height is
// at most 1.1920929e-7 (negative ones included); absent reads four zeros.
void GetAttrRectF(const Element& element, const QString& name, QRectF& rect);
void GetAttrRectF(const Element& element, const char* name, QRectF& rect);
void SetAttrRectF(const Element& element, const QString& name, const QRectF& rect);
void SetAttrRectF(const Element& element, const char* name, const QRectF& rect);

// Lists: emptied by the reader, then filled from the text; removed when empty.
void GetAttrIntList(const Element& element, const QString& name, QList<int32_t>& list);
void GetAttrIntList(const Element& element, const char* name, QList<int32_t>& list);
void SetAttrIntList(const Element& element, const QString& name, const QList<int32_t>& list);
void SetAttrIntList(const Element& element, const char* name, const QList<int32_t>& list);
void GetAttrInt64List(const Element& element, const QString& name, QList<int64_t>& list);
void GetAttrInt64List(const Element& element, const char* name, QList<int64_t>& list);
void SetAttrInt64List(const Element& element, const QString& name, const QList<int64_t>& list);
void SetAttrInt64List(const Element& element, const char* name, const QList<int64_t>& list);
// NetID lists (QList<uint64_t>) directly, with the same text and values.
void GetAttrInt64List(const Element& element, const char* name, QList<uint64_t>& list);
void SetAttrInt64List(const Element& element, const char* name, const QList<uint64_t>& list);
template <typename N, KpHelperString::Integer64 T>
    requires(!std::same_as<T, int64_t>)
void GetAttrInt64List(const Element& element, const N& name, QList<T>& list) {
    QList<int64_t> values;
    GetAttrInt64List(element, name, values);
    list.clear();
    for (int64_t v : values)
        list.append(static_cast<T>(v));
}
template <typename N, KpHelperString::Integer64 T>
    requires(!std::same_as<T, int64_t>)
void SetAttrInt64List(const Element& element, const N& name, const QList<T>& list) {
    QList<int64_t> values;
    for (T v : list)
        values.append(static_cast<int64_t>(v));
    SetAttrInt64List(element, name, values);
}

// Texts joined with "|" between them; the reader cuts at any of `delimiters`,
// dropping empty pieces.
void GetAttrStringList(const Element& element, const QString& name, QStringList& list, const QString& delimiters);
void GetAttrStringList(const Element& element, const char* name, QStringList& list, const QString& delimiters);
void SetAttrStringList(const Element& element, const QString& name, const QStringList& list);
void SetAttrStringList(const Element& element, const char* name, const QStringList& list);

} // namespace KpHelperXml
