// Text forms of values stored in every document, item, configuration and
// command record: matrices, colours, rectangles, number lists and booleans.
//
// The forms are fixed: every number-list element is followed by its
// separator, the last one included; text lists have "|" between entries. Numbers are written and read independently of the
// process locale (a full stop as decimal point whatever LANG or the Qt
// default locale say); readers still repair matrix texts that an old writer
// produced with decimal commas.
//
// Types used by the helpers:
// - matrix: QTransform holding a 2D affine matrix m11, m12, m21, m22, dx, dy
//   (a point (x, y) maps to (m11*x + m21*y + dx, m12*x + m22*y + dy)). The
//   stored form keeps 32-bit float precision: values are narrowed to float
//   when written and when read.
// - colour: uint32_t ARGB (alpha in the top byte, then red, green, blue), the
//   same layout as QRgb.
// - rectangle: QRectF (x, y, width, height), narrowed to float like matrices.
//
// Number readers behave like the C conversions the stored forms were made
// for: leading white space is skipped, an optional sign is taken, reading
// stops at the first character that does not fit, text without a number
// gives 0. Overflow is clamped to the limits of the result type (integers)
// or to the largest finite value (reals). "NaN", "INF" and hexadecimal forms
// are not numbers here and give 0.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTransform>

#include <concepts>
#include <QPointF>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace KpHelperString {

// Matrix: the six elements in order, each "%4.6f," (the identity gives
// "1.000000,0.000000,0.000000,1.000000,0.000000,0.000000,").
QString FormatMatrix(const QTransform& matrix);
// The text as an XML attribute value between double quotes: & < > " ' and
// the tab, line feed and carriage return (which a reader would turn into
// blanks) written as references.
QString EscapeXmlAttribute(const QString& value);

// Decimal-comma repair (12 commas), then the first six numbers between ","
// in order. Text without any number leaves the matrix unchanged; elements a
// short text does not give keep their previous values.
void ParseMatrix(const QString& text, QTransform& matrix);

// Decimal-comma repair used by the matrix reader and by other list readers:
// count the commas of the text (a comma in the very first position stops the
// count, so such a text counts 0); when the count is exactly `commaCount`,
// every odd-numbered comma (1st, 3rd, ...) becomes a full stop. Answers true
// when the text was changed.
bool RepairDecimalCommas(QString& text, int commaCount);

// Colour "%d,%d,%d,%d," of alpha, red, green, blue.
QString FormatColor(uint32_t argb);
// Four numbers: alpha, red, green, blue; three: red, green, blue with alpha
// 255; any other count: opaque black 0xFF000000. Each number's low byte.
uint32_t ParseColor(const QString& text);

// Rectangle "%f,%f,%f,%f," of x, y, width, height.
QString FormatRectF(const QRectF& rect);
// The first four numbers between "," are x, y, width, height; values not
// given are 0; further numbers are ignored.
QRectF ParseRectF(const QString& text);

QString FormatInt(int32_t value);       // "%d"
QString IntToString(int32_t value);     // decimal
int32_t StringToInt(QStringView text);  // _wtoi
int32_t StringToIntSafe(QStringView text);
int32_t StringToLong(QStringView text);  // _wtol (32-bit long)
// Any 64-bit integer type (int64_t, uint64_t, qint64, quint64). Unsigned
// ids are written with the same bits as a signed value, so StringToInt64
// gives the id back.
template <typename T>
concept Integer64 = std::integral<T> && sizeof(T) == 8;

QString Int64ToString(int64_t value);  // signed decimal
template <Integer64 T>
    requires(!std::same_as<T, int64_t>)
QString Int64ToString(T value) { return Int64ToString(static_cast<int64_t>(value)); }
int64_t StringToInt64(QStringView text);  // _wtoi64
double StringToDouble(QStringView text);  // wcstod / _wtof
// StringToDouble narrowed to 32 bits, clamped to the largest finite float.
float StringToFloat(QStringView text);

// Each element followed by ",": the list 3, 4 gives "3,4,".
QString FormatIntList(const QList<int32_t>& list);
// The list is emptied, then filled with each piece between ",".
void ParseIntList(const QString& text, QList<int32_t>& list);
// Each id in signed decimal followed by ",".
template <Integer64 T>
QString FormatInt64List(const QList<T>& list) {
    QString out;
    for (T v : list)
        out += Int64ToString(static_cast<int64_t>(v)) + QLatin1Char(',');
    return out;
}
// The list is emptied, then filled with points from the numbers between ","
// taken in pairs (empty pieces skipped; each piece read as a C decimal number
// by its leading part, 0 when it has none); a last number without a partner
// gives a point with y = 0.
void ParsePointList(const QString& text, QList<QPointF>& list);
// The list is emptied, then filled with each piece between "," (_wtoi64).
void ParseInt64List(const QString& text, QList<int64_t>& list);
template <Integer64 T>
    requires(!std::same_as<T, int64_t>)
void ParseInt64List(const QString& text, QList<T>& list) {
    QList<int64_t> values;
    ParseInt64List(text, values);
    list.clear();
    list.reserve(values.size());
    for (int64_t v : values)
        list.append(static_cast<T>(v));
}

QString BoolToString(bool value);        // "1" / "0"
bool StringToBool(const QString& text);  // false only for exactly "0"

// Cuts the text at any of the delimiter characters, dropping empty pieces.
// When at least one piece results the list is emptied and filled with them;
// otherwise the list is left as it was.
void Split(const QString& text, const QString& delimiters, QStringList& list);
// The elements with "|" between them: the list a, b gives "a|b" and a
// one-element list its element alone (readers split at "|" and drop empty
// pieces, so texts written with a trailing "|" read the same).
QString JoinWithBar(const QStringList& list);

// The slide type name "Transparent".
QString TransparentSlideType();

// Bytes in the iconv encoding named (e.g. "CP936") as text. A byte the
// encoding has no character for (or a sequence cut at the end) becomes
// `unconvertible` when one is given, else that byte read as Latin-1, and
// conversion goes on after it. An encoding iconv does not know reads the
// whole text as Latin-1.
QString DecodeWithIconv(QByteArrayView bytes, const char* encoding, std::optional<QChar> unconvertible = {});

// The same readers and writers on UTF-8 text, for attribute values read from
// and written into XML documents without a QString in between. Results are
// exactly those of the functions above for the same text.
namespace Utf8 {
int32_t StringToInt(std::string_view text);
int64_t StringToInt64(std::string_view text);
double StringToDouble(std::string_view text);
float StringToFloat(std::string_view text);
// The same on zero-terminated text (attribute values), without finding its
// length first.
int32_t StringToInt(const char* text);
int64_t StringToInt64(const char* text);
// With `readsAhead`, sixteen bytes may be read from any byte of the text up
// to and with its terminator (kp::xml::Document::readsAhead): the digits are
// then taken many at a time. The same value for every text.
int64_t StringToInt64(const char* text, bool readsAhead);
double StringToDouble(const char* text);
float StringToFloat(const char* text);
// A zero-terminated text of one to nine ASCII digits and nothing else (an
// id, a count, a scale of "1"): its value, read only up to its first other
// byte. False for any other text, which the readers above take.
inline bool ShortDigits(const char* text, uint32_t& value) {
    uint32_t v = uint32_t(static_cast<unsigned char>(text[0])) - '0';
    if (v >= 10)
        return false;
    for (int i = 1; i < 9; ++i) {
        const uint32_t d = uint32_t(static_cast<unsigned char>(text[i])) - '0';
        if (d >= 10) {
            value = v;
            return text[i] == '\0';
        }
        v = v * 10 + d;
    }
    return false;
}
uint32_t ParseColor(std::string_view text);
void ParseMatrix(std::string_view text, QTransform& matrix);
QRectF ParseRectF(std::string_view text);
void ParseIntList(std::string_view text, QList<int32_t>& list);
void ParseInt64List(std::string_view text, QList<int64_t>& list);
// NetID lists: each piece read as a signed 64-bit number, kept with its bits.
void ParseInt64List(std::string_view text, QList<uint64_t>& list);
// Numbers of a zero-terminated list of reals with "," between them, read
// from `text` on: every piece that is not empty gives the StringToDouble of
// that piece alone. Reading stops once `room` numbers are in `out` or at the
// terminator; `text` is left where it stopped (on the terminator at the
// end, else on the next piece) and `commas` has the commas passed added.
// Answers the count of numbers written.
size_t ReadRealList(const char*& text, double* out, size_t room, int& commas);
// The same; with `readsAhead` (as for StringToInt64) a number of the first
// box (8 numbers) is first compared, eight bytes at a time, with earlier
// pieces of its coordinate, and a piece of the same bytes takes their value.
size_t ReadRealList(const char*& text, double* out, size_t room, int& commas, bool readsAhead);

// Signed decimal text of the value written to `out`, which has room for 24
// bytes (more may be written than the text needs); not zero-terminated.
// Answers the length of the text.
constexpr size_t kIntegerTextRoom = 24;
size_t IntegerText(char* out, int64_t value);
size_t IntegerText(char* out, uint32_t value);

// Appends "%.<decimals>f" of the value (as QString::number(v, 'f', decimals)).
void AppendFixed(std::string& out, double value, int decimals);
// AppendFixed's text with two places written to `out` (room for
// kFixedTwoRoom bytes, not zero-terminated) when the value is one of the
// usual ones (below 2^31 hundredths, not an exact half); answers its
// length, or 0 when the value needs AppendFixed's general way.
constexpr size_t kFixedTwoRoom = 16;
size_t FixedTwoText(char* out, double value);
// The same in the C library's form (printf's "%.*f"): an exact half goes to
// the even text and a negative value that rounds to zero keeps its sign.
void AppendCFixed(std::string& out, double value, int decimals);
// Writers into `out` (replaced), zero-terminated in the colour form.
constexpr size_t kColorSize = 17;  // "255,255,255,255," and the terminator
void FormatColor(uint32_t argb, char (&out)[kColorSize]);
void FormatMatrix(const QTransform& matrix, std::string& out);
// The matrix as its FormatMatrix text reads back with ParseMatrix into a
// fresh QTransform (values kept as floats at six decimals), without a
// QString in between.
void StoredMatrix(const QTransform& matrix, QTransform& out);
void FormatRectF(const QRectF& rect, std::string& out);
void FormatIntList(const QList<int32_t>& list, std::string& out);
void FormatInt64List(const QList<int64_t>& list, std::string& out);
} // namespace Utf8

} // namespace KpHelperString
