/*
 * Turns typed values into attribute text of an Element and back. The logic sits once in file-local
 * templates on the name type: a getter fetches the raw text with attributeUtf8 and parses it,
 * while a setter compares with the default and then either removes the attribute or formats and
 * sets it. Parsing that callers also need without an element is split into functions on the bare
 * text, which the FromText namespace exposes. A macro then stamps out the public functions as thin
 * calls, once per name type. The writers of matrices, rectangles and number lists share one text
 * buffer per thread.
 */
#include "helpers/KpHelperXml.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace KpHelperXml {

namespace {

namespace U = KpHelperString::Utf8;

// An absolute distance, not a relative one. With a default of 0 a value of 5e-7 counts as the
// default and is dropped, so quantities that are meaningful at that size don't survive being
// stored.
constexpr double kRealTolerance = 1e-6;

// A NaN on either side makes the comparison false, so it counts as different from the default and
// the setters go on to write it.
bool nearlyEqual(double a, double b) { return std::fabs(a - b) <= kRealTolerance; }

// The comparison is exact after narrowing, without the 1e-6 tolerance of the plain reals. An m11
// of 1.00000001 rounds to 1.0f and passes, but a dx of 1e-9 is still non-zero as a float and makes
// the matrix worth storing. The projective column (m13, m23, m33) isn't looked at.
bool isIdentity(const QTransform& m) {
    // The stored matrix is six 32-bit floats; compare what would be stored.
    return float(m.m11()) == 1.0f && float(m.m12()) == 0.0f && float(m.m21()) == 0.0f && float(m.m22()) == 1.0f &&
           float(m.dx()) == 0.0f && float(m.dy()) == 0.0f;
}

// A per-thread buffer for the list and matrix forms, so writing them
// allocates nothing once it has grown.
std::string& scratch() {
    // The text of one writer is overwritten by the next writer on the same thread. A writer
    // therefore has to hand its text to the element before anything else calls scratch(), and must
    // not keep the reference or its c_str() for later.
    thread_local std::string buffer;
    return buffer;
}

// Every helper has one body for both ways of naming an attribute: UTF-8
// text (used as it is) and QString (converted by the element).
template <typename N>
QString textOr(const Element& e, N name, const QString& fallback) {
    // A null pointer, not an empty text, selects the fallback: an attribute that is present but
    // empty doesn't read as the default.
    const char* t = e.attributeUtf8(name);
    return t ? kp::xml::sharedString(t) : fallback;
}

// An empty value with a non-empty default is written as an empty attribute, because removing it
// would make the default come back on reading.
template <typename N>
void setString(const Element& e, N name, const QString& value, const QString& defaultValue) {
    // QString compares a null and an empty string as equal, so with QString() as the default both
    // forms remove the attribute. SetAttrStringNotEmpty is built on this.
    if (value == defaultValue)
        e.removeAttribute(name);
    else
        e.setAttribute(name, value);
}

// Forwards to the inline reader in the header, so that a value read by attribute name and one read
// from text fetched in bulk can't come out differently.
void intFromText(const char* t, int32_t& value, int32_t defaultValue) { FromText::Int(t, value, defaultValue); }
template <typename N>
void getInt(const Element& e, N name, int32_t& value, int32_t defaultValue) {
    // A missing attribute arrives as a null text, which the text reader turns into the default.
    // The value is therefore assigned on every path, and callers may pass an uninitialised
    // variable.
    intFromText(e.attributeUtf8(name), value, defaultValue);
}
// Integers are written as their decimal text, by the element's typed
// setters (the same digits as the helpers' number texts, known to need no
// escape).
template <typename N, typename T>
void setIntegerText(const Element& e, N name, T value) {
    // Chosen at compile time from the argument's type, so the caller's cast decides the branch.
    // SetId passes uint32_t and takes the unsigned setter; setInt and setInt64 pass int64_t.
    if constexpr (std::is_same_v<T, uint32_t>) {
        e.setAttributeUInt32(name, value);
    } else {
        e.setAttributeInt64(name, value);
    }
}

// Zero has no special role here, only the default has: with a default of 100 a value of 0 is
// written as "0", and 100 is removed. Reader and writer must be given the same default, or a
// removed value reads back as something else.
template <typename N>
void setInt(const Element& e, N name, int32_t value, int32_t defaultValue) {
    // The widening to int64_t keeps the sign and leads setIntegerText to its signed branch, so -5
    // is written as "-5".
    if (value == defaultValue)
        e.removeAttribute(name);
    else
        setIntegerText(e, name, int64_t(value));
}

// A null text leaves the value as it was, unlike the 32-bit reader, which has a default to assign.
// The caller's variable must hold a meaningful value beforehand.
void int64FromText(const char* t, int64_t& value) {
    if (t)
        value = U::StringToInt64(t);
}
template <typename N>
void getInt64(const Element& e, N name, int64_t& value) {
    // A null element must be told apart before the read, since int64FromText keeps the old value
    // when it gets no text, while a null element has to yield 0.
    if (e.isNull()) {
        value = 0;
        return;
    }
    int64FromText(e.attributeUtf8(name), value);
}
// Zero is stored as absence, and the reader doesn't touch its target on absence. A caller reading
// into a variable that holds 7 gets 7 back after 0 was stored, so the variable should start at 0.
template <typename N>
void setInt64(const Element& e, N name, int64_t value) {
    if (value == 0)
        e.removeAttribute(name);
    else
        setIntegerText(e, name, value);
}

// Both outcomes assign the value; the by-value form relies on this when it passes an uninitialised
// local.
template <typename N>
void getDouble(const Element& e, N name, double& value, double defaultValue) {
    const char* t = e.attributeUtf8(name);
    value = t ? U::StringToDouble(t) : defaultValue;
}
template <typename N>
void setDouble(const Element& e, N name, double value, double defaultValue) {
    // A dropped value comes back as exactly the default, not as what was set: 1.0000005 with a
    // default of 1 is removed and later reads as 1.
    if (nearlyEqual(value, defaultValue))
        e.removeAttribute(name);
    else
        e.setAttributeDouble(name, value);
}

// Uses the header's reader, whose short-digit path and general path both end in a 32-bit float.
void floatFromText(const char* t, float& value, float defaultValue) { FromText::Float(t, value, defaultValue); }
template <typename N>
void getFloat(const Element& e, N name, float& value, float defaultValue) {
    floatFromText(e.attributeUtf8(name), value, defaultValue);
}
template <typename N>
void setFloat(const Element& e, N name, float value, float defaultValue) {
    // Both sides are widened first so that the difference is taken in double precision. Near 1 a
    // float step is about 1.19e-7, so a value eight steps above a default of 1 (about 9.5e-7 away)
    // is removed and one nine steps above is written.
    if (nearlyEqual(double(value), double(defaultValue)))
        e.removeAttribute(name);
    else
        e.setAttributeFloat(name, value);
}

// Also serves GetAttrBool, which passes false as the default. The null check has to come first
// because IsTrue reads the characters without testing the pointer.
template <typename N>
void getBoolDefault(const Element& e, N name, bool& value, bool defaultValue) {
    const char* t = e.attributeUtf8(name);
    value = t ? FromText::IsTrue(t) : defaultValue;
}
// Writes without comparing to a default; the callers decide beforehand whether the attribute
// should exist at all.
template <typename N>
void setBoolText(const Element& e, N name, bool value) {
    e.setAttribute(name, value ? "1" : "0");
}

// Any present text becomes VARIANT_TRUE or VARIANT_FALSE, while the default is passed through as
// given, even if it is neither of the two.
void variantBoolFromText(const char* t, VARIANT_BOOL& value, VARIANT_BOOL defaultValue) {
    FromText::VariantBool(t, value, defaultValue);
}
template <typename N>
void getVariantBool(const Element& e, N name, VARIANT_BOOL& value, VARIANT_BOOL defaultValue) {
    variantBoolFromText(e.attributeUtf8(name), value, defaultValue);
}
template <typename N>
void setVariantBool(const Element& e, N name, VARIANT_BOOL value, VARIANT_BOOL defaultValue) {
    // Compares the raw 16-bit numbers, not their truth. A value of 1 with a default of -1 is
    // unequal although both mean true, so "1" is written, and it reads back as -1.
    if (value == defaultValue)
        e.removeAttribute(name);
    else
        setBoolText(e, name, value != 0);
}

// The default is returned as the number given, without passing through the colour parser.
template <typename N>
void getColor(const Element& e, N name, uint32_t& value, uint32_t defaultValue) {
    const char* t = e.attributeUtf8(name);
    value = t ? U::ParseColor(t) : defaultValue;
}
template <typename N>
void setColor(const Element& e, N name, uint32_t value, uint32_t defaultValue) {
    // The whole 32-bit number is compared, so a colour that differs in alpha alone, such as
    // 0x80FF0000 against 0xFFFF0000, is still written.
    if (value == defaultValue) {
        e.removeAttribute(name);
        return;
    }
    // The colour form has a bounded length, so a local array does and the shared buffer isn't
    // needed. The array is handed on without a length, which means the formatted text must be
    // terminated within kColorSize.
    char text[U::kColorSize];
    U::FormatColor(value, text);
    e.setAttribute(name, text);
}

// An absent text resets the matrix to the identity, the counterpart of setMatrix removing the
// attribute for an identity.
void matrixFromText(const char* t, QTransform& matrix) {
    if (!t) {
        matrix.reset();
        return;
    }
    // The parser gets the caller's matrix as it is, with no reset before it. What the matrix held
    // earlier is still there when parsing starts.
    U::ParseMatrix(t, matrix);
}
template <typename N>
void getMatrix(const Element& e, N name, QTransform& matrix) {
    matrixFromText(e.attributeUtf8(name), matrix);
}
template <typename N>
void setMatrix(const Element& e, N name, const QTransform& matrix) {
    // Has to agree with the reader's absent value: the identity is what matrixFromText produces
    // when there is no attribute.
    if (isIdentity(matrix)) {
        e.removeAttribute(name);
        return;
    }
    std::string& text = scratch();
    U::FormatMatrix(matrix, text);
    e.setAttribute(name, text.c_str());
}

// Absence gives a zero rectangle rather than the previous content, so a reused variable doesn't
// keep an old area.
template <typename N>
void getRectF(const Element& e, N name, QRectF& rect) {
    const char* t = e.attributeUtf8(name);
    rect = t ? U::ParseRectF(t) : QRectF(0, 0, 0, 0);
}
template <typename N>
void setRectF(const Element& e, N name, const QRectF& rect) {
    // Written as "not greater" so that a NaN size is caught as well, since any comparison with NaN
    // is false. The position doesn't count: a rectangle at (5, 5) with size 10 by 0 is removed and
    // reads back as four zeros.
    if (!(float(rect.width()) > FLT_EPSILON) || !(float(rect.height()) > FLT_EPSILON)) {
        e.removeAttribute(name);
        return;
    }
    std::string& text = scratch();
    U::FormatRectF(rect, text);
    e.setAttribute(name, text.c_str());
}

// The list is cleared before the attribute is looked up, so a missing attribute leaves it empty
// rather than with its former entries.
template <typename N>
void getIntList(const Element& e, N name, QList<int32_t>& list) {
    list.clear();
    if (const char* t = e.attributeUtf8(name))
        U::ParseIntList(t, list);
}
template <typename N>
void setIntList(const Element& e, N name, const QList<int32_t>& list) {
    // Without this branch an empty list would leave behind an attribute with no entries, although
    // absence already reads as the empty list.
    if (list.isEmpty()) {
        e.removeAttribute(name);
        return;
    }
    std::string& text = scratch();
    U::FormatIntList(list, text);
    e.setAttribute(name, text.c_str());
}

// Any 64-bit element type: each piece read as a signed 64-bit number and
// kept with the same bits; written as signed decimal.
template <typename T>
void int64ListFromText(const char* t, QList<T>& list) {
    // The list has to be emptied here by hand, because with no text the parser is never reached.
    if (!t) {
        list.clear();
        return;
    }
    U::ParseInt64List(std::string_view(t), list);
}
// T is deduced from the list, so the int64_t and uint64_t overloads share this body and fill the
// caller's list directly.
template <typename N, typename T>
void getInt64List(const Element& e, N name, QList<T>& list) {
    int64ListFromText(e.attributeUtf8(name), list);
}

// Formats into the shared buffer by raw pointer instead of appending piece by piece. The buffer is
// first sized for the longest possible result and then cut to what was written.
template <typename N, typename T>
void setInt64List(const Element& e, N name, const QList<T>& list) {
    if (list.isEmpty()) {
        e.removeAttribute(name);
        return;
    }
    std::string& text = scratch();
    // Dropping the old text first means that a reallocation in the resize below has no earlier
    // characters to carry over.
    text.clear();
    // Room for every id and its separator, filled in place.
    text.resize(size_t(list.size()) * (U::kIntegerTextRoom + 1));
    // Taken after the resize, which may move the buffer. The text must not grow again until the
    // loop is done, or both pointers would dangle.
    char* const start = text.data();
    char* p = start;
    for (T v : list) {
        // IntegerText returns the number of characters it wrote, which moves the pointer to where
        // the comma goes. Unsigned ids keep their bits but change their look: 18446744073709551615
        // is written as "-1".
        p += U::IntegerText(p, static_cast<int64_t>(v));
        *p++ = ',';
    }
    // Cuts off the unused room. The last number has its comma too, so the list 5, -3 is stored as
    // "5,-3," and the length here is 5.
    text.resize(size_t(p - start));
    e.setAttribute(name, text.c_str());
}

// The delimiters come from the caller and should contain "|", the separator setStringList writes;
// otherwise a stored list comes back uncut.
template <typename N>
void getStringList(const Element& e, N name, QStringList& list, const QString& delimiters) {
    list.clear();
    if (const char* t = e.attributeUtf8(name))
        KpHelperString::Split(QString::fromUtf8(t), delimiters, list);
}
// Empty texts don't survive a round trip, because the reader drops empty pieces: "a", "", "b"
// reads back with "|" as "a", "b".
template <typename N>
void setStringList(const Element& e, N name, const QStringList& list) {
    if (list.isEmpty())
        e.removeAttribute(name);
    else
        e.setAttribute(name, KpHelperString::JoinWithBar(list));
}

} // namespace

// Both name forms of every helper.
#define KP_XML_BOTH_NAMES(X) X(const char*) X(const QString&)

// Bodies for one name type; the signatures must match the header's declarations. By-value forms
// pass an uninitialised local, which works because those getters assign on every path.
// GetAttrInt64 has no such form here: on a missing attribute it leaves its target alone, so the
// local would stay indeterminate. When editing, keep the backslash at each line end and don't add
// // comments inside, as the joined lines after them would be swallowed.
#define KP_XML_DEFINE(NameType)                                                                                        \
    void GetAttrText(const Element& element, NameType name, QString& value) {                                        \
        value = textOr(element, name, QString());                                                                     \
    }                                                                                                                 \
    QString GetAttrText(const Element& element, NameType name) { return textOr(element, name, QString()); }          \
    void GetAttrString(const Element& element, NameType name, QString& value, const QString& defaultValue) {         \
        value = textOr(element, name, defaultValue);                                                                  \
    }                                                                                                                 \
    QString GetAttrString(const Element& element, NameType name, const QString& defaultValue) {                      \
        return textOr(element, name, defaultValue);                                                                   \
    }                                                                                                                 \
    void SetAttrString(const Element& element, NameType name, const QString& value, const QString& defaultValue) {   \
        setString(element, name, value, defaultValue);                                                                \
    }                                                                                                                 \
    void SetAttrStringNotEmpty(const Element& element, NameType name, const QString& value) {                        \
        setString(element, name, value, QString());                                                                   \
    }                                                                                                                 \
    void GetAttrInt(const Element& element, NameType name, int32_t& value, int32_t defaultValue) {                   \
        getInt(element, name, value, defaultValue);                                                                   \
    }                                                                                                                 \
    int32_t GetAttrInt(const Element& element, NameType name, int32_t defaultValue) {                                \
        int32_t v;                                                                                                    \
        getInt(element, name, v, defaultValue);                                                                       \
        return v;                                                                                                     \
    }                                                                                                                 \
    void SetAttrInt(const Element& element, NameType name, int32_t value, int32_t defaultValue) {                    \
        setInt(element, name, value, defaultValue);                                                                   \
    }                                                                                                                 \
    void GetAttrInt64(const Element& element, NameType name, int64_t& value) { getInt64(element, name, value); }     \
    void SetAttrInt64(const Element& element, NameType name, int64_t value) { setInt64(element, name, value); }      \
    void GetAttrDouble(const Element& element, NameType name, double& value, double defaultValue) {                  \
        getDouble(element, name, value, defaultValue);                                                                \
    }                                                                                                                 \
    double GetAttrDouble(const Element& element, NameType name, double defaultValue) {                               \
        double v;                                                                                                     \
        getDouble(element, name, v, defaultValue);                                                                    \
        return v;                                                                                                     \
    }                                                                                                                 \
    void SetAttrDouble(const Element& element, NameType name, double value, double defaultValue) {                   \
        setDouble(element, name, value, defaultValue);                                                                \
    }                                                                                                                 \
    void GetAttrFloat(const Element& element, NameType name, float& value, float defaultValue) {                     \
        getFloat(element, name, value, defaultValue);                                                                 \
    }                                                                                                                 \
    float GetAttrFloat(const Element& element, NameType name, float defaultValue) {                                  \
        float v;                                                                                                      \
        getFloat(element, name, v, defaultValue);                                                                     \
        return v;                                                                                                     \
    }                                                                                                                 \
    void SetAttrFloat(const Element& element, NameType name, float value, float defaultValue) {                      \
        setFloat(element, name, value, defaultValue);                                                                 \
    }                                                                                                                 \
    void GetAttrBool(const Element& element, NameType name, bool& value) {                                           \
        getBoolDefault(element, name, value, false);                                                                  \
    }                                                                                                                 \
    bool GetAttrBool(const Element& element, NameType name) {                                                        \
        bool v;                                                                                                       \
        getBoolDefault(element, name, v, false);                                                                      \
        return v;                                                                                                     \
    }                                                                                                                 \
    void SetAttrBool(const Element& element, NameType name, bool value) {                                            \
        if (!value)                                                                                                   \
            element.removeAttribute(name);                                                                            \
        else                                                                                                          \
            setBoolText(element, name, true);                                                                         \
    }                                                                                                                 \
    void GetAttrVariantBool(const Element& element, NameType name, VARIANT_BOOL& value, VARIANT_BOOL defaultValue) { \
        getVariantBool(element, name, value, defaultValue);                                                           \
    }                                                                                                                 \
    VARIANT_BOOL GetAttrVariantBool(const Element& element, NameType name, VARIANT_BOOL defaultValue) {              \
        VARIANT_BOOL v;                                                                                               \
        getVariantBool(element, name, v, defaultValue);                                                               \
        return v;                                                                                                     \
    }                                                                                                                 \
    void SetAttrVariantBool(const Element& element, NameType name, VARIANT_BOOL value, VARIANT_BOOL defaultValue) {  \
        setVariantBool(element, name, value, defaultValue);                                                           \
    }                                                                                                                 \
    void GetAttrBoolDefault(const Element& element, NameType name, bool& value, bool defaultValue) {                 \
        getBoolDefault(element, name, value, defaultValue);                                                           \
    }                                                                                                                 \
    bool GetAttrBoolDefault(const Element& element, NameType name, bool defaultValue) {                              \
        bool v;                                                                                                       \
        getBoolDefault(element, name, v, defaultValue);                                                               \
        return v;                                                                                                     \
    }                                                                                                                 \
    void SetAttrBoolDefault(const Element& element, NameType name, bool value, bool defaultValue) {                  \
        if (value == defaultValue)                                                                                    \
            element.removeAttribute(name);                                                                            \
        else                                                                                                          \
            setBoolText(element, name, value);                                                                        \
    }                                                                                                                 \
    void GetAttrColor(const Element& element, NameType name, uint32_t& value, uint32_t defaultValue) {               \
        getColor(element, name, value, defaultValue);                                                                 \
    }                                                                                                                 \
    uint32_t GetAttrColor(const Element& element, NameType name, uint32_t defaultValue) {                            \
        uint32_t v;                                                                                                   \
        getColor(element, name, v, defaultValue);                                                                     \
        return v;                                                                                                     \
    }                                                                                                                 \
    void SetAttrColor(const Element& element, NameType name, uint32_t value, uint32_t defaultValue) {                \
        setColor(element, name, value, defaultValue);                                                                 \
    }                                                                                                                 \
    void GetAttrMatrix(const Element& element, NameType name, QTransform& matrix) { getMatrix(element, name, matrix); } \
    void SetAttrMatrix(const Element& element, NameType name, const QTransform& matrix) {                            \
        setMatrix(element, name, matrix);                                                                             \
    }                                                                                                                 \
    void GetAttrRectF(const Element& element, NameType name, QRectF& rect) { getRectF(element, name, rect); }        \
    void SetAttrRectF(const Element& element, NameType name, const QRectF& rect) { setRectF(element, name, rect); }  \
    void GetAttrIntList(const Element& element, NameType name, QList<int32_t>& list) {                               \
        getIntList(element, name, list);                                                                              \
    }                                                                                                                 \
    void SetAttrIntList(const Element& element, NameType name, const QList<int32_t>& list) {                         \
        setIntList(element, name, list);                                                                              \
    }                                                                                                                 \
    void GetAttrInt64List(const Element& element, NameType name, QList<int64_t>& list) {                             \
        getInt64List(element, name, list);                                                                           \
    }                                                                                                                 \
    void SetAttrInt64List(const Element& element, NameType name, const QList<int64_t>& list) {                       \
        setInt64List(element, name, list);                                                                            \
    }                                                                                                                 \
    void GetAttrStringList(const Element& element, NameType name, QStringList& list, const QString& delimiters) {    \
        getStringList(element, name, list, delimiters);                                                               \
    }                                                                                                                 \
    void SetAttrStringList(const Element& element, NameType name, const QStringList& list) {                         \
        setStringList(element, name, list);                                                                           \
    }

// Expands all definitions twice. A string literal as the name binds to the const char* overload,
// since that needs no user-defined conversion, and so avoids building a QString. For QString names
// the templates take the name by value, which copies no characters because QString shares its
// data.
KP_XML_BOTH_NAMES(KP_XML_DEFINE)

#undef KP_XML_DEFINE
#undef KP_XML_BOTH_NAMES

void GetAttrInt64List(const Element& element, const char* name, QList<uint64_t>& list) {
    // For a name given as UTF-8 text this overload is preferred to the header's template, as a
    // non-template wins over an equally good template. That saves the intermediate QList<int64_t>,
    // which a QString name still goes through.
    getInt64List(element, name, list);
}
void SetAttrInt64List(const Element& element, const char* name, const QList<uint64_t>& list) {
    // Produces the same text as the int64_t route, because setInt64List casts each id to signed
    // before formatting.
    setInt64List(element, name, list);
}

namespace FromText {
// Keeps the value on a null text. There is no element here, so the rule that a null element gives
// 0 doesn't apply.
void Int64(const char* text, int64_t& value) { int64FromText(text, value); }
void Int64(const char* text, uint64_t& value) {
    // Seeded from the current value so that a null text, which leaves v alone, hands the same bits
    // back. The casts between the signed and unsigned types lose nothing in either direction.
    int64_t v = static_cast<int64_t>(value);
    int64FromText(text, v);
    value = static_cast<uint64_t>(v);
}
// A null text empties the list, unlike the single-number readers above, which keep what was there.
void Int64List(const char* text, QList<uint64_t>& list) { int64ListFromText(text, list); }
void Matrix(const char* text, QTransform& matrix) { matrixFromText(text, matrix); }
} // namespace FromText

// Assigns in every case, 0 included when there is no text, so unlike GetAttrInt64 it needs no
// prepared variable.
void GetId(const Element& element, uint32_t& id) { id = FromText::Id(element.attributeUtf8("ID")); }
uint32_t GetId(const Element& element) {
    uint32_t id;
    GetId(element, id);
    return id;
}
// 0 means "no id" and is stored as absence, which GetId turns back into 0. The id is passed on as
// uint32_t to pick the unsigned setter: 4294967295 is written with these digits and not as "-1".
void SetId(const Element& element, uint32_t id) {
    if (id == 0)
        element.removeAttribute("ID");
    else
        setIntegerText(element, "ID", id);
}

} // namespace KpHelperXml
