// Value text forms: matrices, colours, rectangles, numbers, lists, booleans.
#include "helpers/KpHelperString.h"
#include "helpers/DecimalCommaLocale.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace KpHelperString;

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QTransform matrix(double m11, double m12, double m21, double m22, double dx, double dy) {
    return QTransform(m11, m12, m21, m22, dx, dy);
}

void expectMatrix(const QTransform& m, const QTransform& expected) {
    EXPECT_FLOAT_EQ(m.m11(), expected.m11());
    EXPECT_FLOAT_EQ(m.m12(), expected.m12());
    EXPECT_FLOAT_EQ(m.m21(), expected.m21());
    EXPECT_FLOAT_EQ(m.m22(), expected.m22());
    EXPECT_FLOAT_EQ(m.dx(), expected.dx());
    EXPECT_FLOAT_EQ(m.dy(), expected.dy());
}

// A random decimal text: "-" one time in `signOneIn`, then below `digits`
// digits before and after a point (the point also alone at times).
template <typename Next>
std::string decimalText(Next& next, int signOneIn, int digits, int& before, int& after) {
    std::string text = next() % uint64_t(signOneIn) == 0 ? "-" : "";
    before = int(next() % uint64_t(digits));
    after = int(next() % uint64_t(digits));
    for (int i = 0; i < before; ++i) text += char('0' + next() % 10);
    if (after || next() % 2) text += '.';
    for (int i = 0; i < after; ++i) text += char('0' + next() % 10);
    return text;
}

} // namespace

TEST(KpHelperString, FormatMatrix) {
    EXPECT_EQ(FormatMatrix(QTransform()), "1.000000,0.000000,0.000000,1.000000,0.000000,0.000000,");
    EXPECT_EQ(FormatMatrix(matrix(2, 0.5, -0.25, 1, 10, -20.125)),
              "2.000000,0.500000,-0.250000,1.000000,10.000000,-20.125000,");
    // The stored form holds 32-bit floats.
    EXPECT_EQ(FormatMatrix(matrix(123456.789, 0, 0, 1, 0, 0)).section(',', 0, 0), "123456.789062");
}

TEST(KpHelperString, ParseMatrixWithDecimalCommaRepair) {
    struct Case {
        const char* text;
        QTransform expected;
    };
    const QTransform start = matrix(9, 9, 9, 9, 9, 9);
    const Case cases[] = {
        {"1.000000,0.000000,0.000000,1.000000,10.000000,20.000000,", matrix(1, 0, 0, 1, 10, 20)},
        // Written with decimal commas: 12 commas.
        {"1,000000,0,000000,0,000000,1,000000,10,000000,20,000000,", matrix(1, 0, 0, 1, 10, 20)},
        {"2,500000,0,000000,0,000000,-1,250000,3,750000,-4,125000,", matrix(2.5, 0, 0, -1.25, 3.75, -4.125)},
        // Six numbers and six commas are read as they are.
        {"1,0,0,1,10,20,", matrix(1, 0, 0, 1, 10, 20)},
        // Twelve whole numbers with separators after each are taken for decimal commas.
        {"1,5,2,5,3,5,4,5,5,5,6,5,", matrix(1.5, 2.5, 3.5, 4.5, 5.5, 6.5)},
        // A comma in the first position stops the count: no repair.
        {",1,000000,0,000000,0,000000,1,000000,10,000000,20,000000", matrix(1, 0, 0, 0, 0, 0)},
        // More numbers than six: the first six.
        {"1,2,3,4,5,6,7,8,", matrix(1, 2, 3, 4, 5, 6)},
        // Without the trailing separator.
        {"1.5,0,0,1.5,0,0", matrix(1.5, 0, 0, 1.5, 0, 0)},
        // Pieces without a number read as 0.
        {"x,1,1,1,1,1,", matrix(0, 1, 1, 1, 1, 1)},
        // A short text sets only the elements it gives.
        {"2,3,", matrix(2, 3, 9, 9, 9, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QTransform m = start;
        ParseMatrix(QString::fromLatin1(c.text), m);
        expectMatrix(m, c.expected);
    }
    for (const char* none : {"", ",", ",,,"}) {
        QTransform m = start;
        ParseMatrix(QString::fromLatin1(none), m);
        expectMatrix(m, start);
    }
}

TEST(KpHelperString, RepairDecimalCommas) {
    struct Case {
        const char* text;
        int commas;
        const char* expected;
    };
    const Case cases[] = {
        {"1,50,2,30,", 4, "1.50,2.30,"},
        {"1,50,2,30,3,00,4,00,5,00,6,00,7,00,8,00,", 16, "1.50,2.30,3.00,4.00,5.00,6.00,7.00,8.00,"},
        {"1,50,2,30,", 16, "1,50,2,30,"},
        {",1,50,2,30", 4, ",1,50,2,30"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        QString t = QString::fromLatin1(c.text);
        const bool changed = RepairDecimalCommas(t, c.commas);
        EXPECT_EQ(t, QString::fromLatin1(c.expected)) << c.text;
        EXPECT_EQ(changed, t != QString::fromLatin1(c.text)) << c.text;
    }
}

TEST(KpHelperString, Colours) {
    EXPECT_EQ(FormatColor(0xFFFF0000u), "255,255,0,0,");
    EXPECT_EQ(FormatColor(0x80FF0000u), "128,255,0,0,");
    EXPECT_EQ(FormatColor(0x01020304u), "1,2,3,4,");
    struct Case {
        const char* text;
        uint32_t expected;
    };
    const Case cases[] = {
        {"255,0,0", 0xFFFF0000u},          // three numbers: opaque
        {"128,255,0,0,", 0x80FF0000u},     // four numbers: alpha first
        {"0,256,0,0,", 0x00000000u},       // low byte of each number
        {"1,2,3,4,", 0x01020304u},
        {"-1,0,0,0,", 0xFF000000u},        // -1 has the low byte 255
        {" 10, 20 ,30,", 0xFF0A141Eu},     // white space before a number is skipped
        {"1,,2,,3", 0xFF010203u},          // empty pieces do not count
        {"1,2", 0xFF000000u},              // two numbers: opaque black
        {"", 0xFF000000u},                 // none
        {",,,", 0xFF000000u},
        {"1,2,3,4,5,", 0xFF000000u},       // five
        {"NaN,NaN,NaN,NaN,", 0x00000000u}, // four pieces, none a number
        {"99999999999,0,0,0,", 0xFF000000u},  // clamped to INT_MAX, low byte 255
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseColor(QString::fromLatin1(c.text)), c.expected) << c.text;
    for (uint32_t argb : {0u, 0xFFFFFFFFu, 0x7F102030u, 0x00FF00FFu})
        EXPECT_EQ(ParseColor(FormatColor(argb)), argb);
}

TEST(KpHelperString, Rectangles) {
    EXPECT_EQ(FormatRectF(QRectF(1.5, -2, 300, 0.25)), "1.500000,-2.000000,300.000000,0.250000,");
    struct Case {
        const char* text;
        QRectF expected;
    };
    const Case cases[] = {
        {"", QRectF(0, 0, 0, 0)},
        {"1,2,3,4,5,", QRectF(1, 2, 3, 4)},
        {"1.5,2.5,10.25,20.75,", QRectF(1.5, 2.5, 10.25, 20.75)},
        {"7,", QRectF(7, 0, 0, 0)},
        {"a,b,c,d,", QRectF(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseRectF(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(KpHelperString, IntegerConversions) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {
        {"42", 42},         {"  42abc", 42},     {"\t\n\r\v\f 3", 3}, {"-7", -7},
        {"+5", 5},          {"abc", 0},          {"", 0},             {"- 5", 0},
        {"1.9", 1},         {"0x10", 0},         {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},              {"2147483648", INT32_MAX},
        {"-2147483649", INT32_MIN},              {"99999999999999999999999999", INT32_MAX},
        {"-99999999999999999999999999", INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringToInt(QString::fromLatin1(c.text)), c.expected) << c.text;
        EXPECT_EQ(StringToIntSafe(QString::fromLatin1(c.text)), c.expected) << c.text;
        EXPECT_EQ(StringToLong(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
    EXPECT_EQ(StringToIntSafe(QString()), 0);
    for (int32_t v : {0, 1, -1, INT32_MAX, INT32_MIN, 123456}) {
        EXPECT_EQ(StringToInt(IntToString(v)), v);
        EXPECT_EQ(FormatInt(v), IntToString(v));
    }
    EXPECT_EQ(FormatInt(-15), "-15");
}

TEST(KpHelperString, Int64Conversions) {
    struct Case {
        const char* text;
        int64_t expected;
    };
    const Case cases[] = {
        {"1758000000000000123", 1758000000000000123LL},
        {"  -12x", -12},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"-9223372036854775809", INT64_MIN},
        {"123456789012345678901234567890", INT64_MAX},
        {"9999999999999999999", INT64_MAX},
        {"18446744073709551616", INT64_MAX},
        {"-18446744073709551615", INT64_MIN},
        {"00000000000000000000000000123", 123},
        {"-0000000000000000000009223372036854775808", INT64_MIN},
        {"", 0},
        {"NaN", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringToInt64(QString::fromLatin1(c.text)), c.expected) << c.text;
        EXPECT_EQ(Utf8::StringToInt64(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(Int64ToString(int64_t(-5)), "-5");
    EXPECT_EQ(Int64ToString(INT64_MIN), "-9223372036854775808");
    // Unsigned ids keep their bits through the signed text.
    const uint64_t id = 18446744073709551615ULL;
    EXPECT_EQ(Int64ToString(id), "-1");
    EXPECT_EQ(uint64_t(StringToInt64(Int64ToString(id))), id);
    EXPECT_EQ(Int64ToString(qint64(7)), "7");
}

TEST(KpHelperString, RealConversions) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"1.5", 1.5},
        {"  -2.25e2x", -225.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"1E3", 1000.0},
        {"0.1", 0.1},
        {"1,5", 1.0},  // a decimal comma ends the number
        {"", 0.0},
        {"abc", 0.0},
        {"NaN", 0.0},
        {"nan", 0.0},
        {"inf", 0.0},
        {"-INF", 0.0},
        {"0x1p3", 0.0},
        {"1e400", DBL_MAX},
        {"-1e400", -DBL_MAX},
        {"1e-400", 0.0},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"179769313486231570000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
         DBL_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringToDouble(QString::fromLatin1(c.text)), c.expected) << c.text;
    EXPECT_EQ(StringToFloat(QStringLiteral("1e39")), FLT_MAX);
    EXPECT_EQ(StringToFloat(QStringLiteral("-1e39")), -FLT_MAX);
    EXPECT_EQ(StringToFloat(QStringLiteral("0.1")), 0.1f);
}

TEST(KpHelperString, NumbersIgnoreTheProcessLocale) {
    kptest::DecimalCommaLocale german;
    if (!german.cLocaleActive())
        GTEST_LOG_(INFO) << "no German C locale available; only the Qt default locale was changed";
    else
        EXPECT_EQ(std::string(std::localeconv()->decimal_point), ",");
    EXPECT_EQ(FormatMatrix(matrix(1.5, 0, 0, 1, 0.25, 0)), "1.500000,0.000000,0.000000,1.000000,0.250000,0.000000,");
    EXPECT_EQ(FormatRectF(QRectF(0.5, 1, 2, 3)), "0.500000,1.000000,2.000000,3.000000,");
    EXPECT_EQ(StringToDouble(QStringLiteral("2.75")), 2.75);
    EXPECT_EQ(StringToDouble(QStringLiteral("2,75")), 2.0);
    QTransform m;
    ParseMatrix(QStringLiteral("1.500000,0.000000,0.000000,1.000000,0.250000,0.000000,"), m);
    EXPECT_DOUBLE_EQ(m.m11(), 1.5);
    EXPECT_DOUBLE_EQ(m.dx(), 0.25);
    EXPECT_EQ(FormatIntList({1000000, -2}), "1000000,-2,");
}

TEST(KpHelperString, Lists) {
    EXPECT_EQ(FormatIntList({3, 4}), "3,4,");
    EXPECT_EQ(FormatIntList({}), "");
    struct Case {
        const char* text;
        QList<int32_t> expected;
    };
    const Case cases[] = {
        {"", {}}, {"3,4,", {3, 4}}, {"1,,2", {1, 2}}, {"5,x,7,", {5, 0, 7}}, {",,,", {}}, {"-1, 2,", {-1, 2}},
    };
    for (const Case& c : cases) {
        QList<int32_t> list = {99, 98};
        ParseIntList(QString::fromLatin1(c.text), list);
        EXPECT_EQ(list, c.expected) << c.text;
    }

    const QList<uint64_t> ids = {1758000000000000123ULL, 5, 18446744073709551615ULL};
    const QString text = FormatInt64List(ids);
    EXPECT_EQ(text, "1758000000000000123,5,-1,");
    QList<uint64_t> back = {1};
    ParseInt64List(text, back);
    EXPECT_EQ(back, ids);
    QList<int64_t> signedBack;
    ParseInt64List(QStringLiteral("5,7,"), signedBack);
    EXPECT_EQ(signedBack, (QList<int64_t>{5, 7}));
    ParseInt64List(QString(), signedBack);
    EXPECT_TRUE(signedBack.isEmpty());
}

TEST(KpHelperString, BooleansSplitAndJoin) {
    EXPECT_EQ(BoolToString(true), "1");
    EXPECT_EQ(BoolToString(false), "0");
    for (const char* t : {"", "1", "00", "false", " 0", "-1"})
        EXPECT_TRUE(StringToBool(QString::fromLatin1(t))) << t;
    EXPECT_FALSE(StringToBool(QStringLiteral("0")));

    QStringList list = {"keep"};
    Split(QString(), ",", list);
    EXPECT_EQ(list, QStringList{"keep"});
    Split(",,,", ",", list);
    EXPECT_EQ(list, QStringList{"keep"});
    Split(",a,,b,", ",", list);
    EXPECT_EQ(list, (QStringList{"a", "b"}));
    Split("a|b;c||", "|;", list);
    EXPECT_EQ(list, (QStringList{"a", "b", "c"}));
    Split("x y", ",", list);
    EXPECT_EQ(list, QStringList{"x y"});

    EXPECT_EQ(JoinWithBar({"a", "b"}), "a|b");
    EXPECT_EQ(JoinWithBar({"a.png"}), "a.png") << "no separator after the only entry";
    EXPECT_EQ(JoinWithBar({}), "");
    EXPECT_EQ(TransparentSlideType(), "Transparent");
}

// The UTF-8 readers and writers used on stored attributes give exactly what
// the QString ones give for the same text.
TEST(KpHelperStringUtf8, ReadersAndWritersAgreeWithTheTextForms) {
    const char* const texts[] = {
        "", "0", "  -17xyz", "+42", "2147483648", "-99999999999999999999", "9223372036854775808", "3.25e2",
        "-1.5e-3", "1e400", "-1e400", "1e", "1e+", ".5", "-.", "nan", "0x1F", "\t 7", "12,34,", "255,0,128,255,",
        "1,2,3,", "1,2,", "300,-1,256,", "1,5,0,0,0,1,5,0,0,5,3,0,",  // decimal commas (12)
        "2.000000,0.000000,0.000000,2.000000,5.000000,6.000000,", "1,2,3,4,5,6,7,8,", ",,1,,2,,", "1.5,2.5,10,20,",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const QString q = QString::fromUtf8(t);
        EXPECT_EQ(Utf8::StringToInt(t), StringToInt(q));
        EXPECT_EQ(Utf8::StringToInt64(t), StringToInt64(q));
        EXPECT_EQ(Utf8::StringToDouble(t), StringToDouble(q));
        EXPECT_EQ(Utf8::StringToFloat(t), StringToFloat(q));
        EXPECT_EQ(Utf8::ParseColor(t), ParseColor(q));
        EXPECT_EQ(Utf8::ParseRectF(t), ParseRectF(q));
        QTransform a = QTransform::fromTranslate(3, 4), b = a;
        Utf8::ParseMatrix(t, a);
        ParseMatrix(q, b);
        EXPECT_EQ(a, b);
        QList<int32_t> il, jl;
        Utf8::ParseIntList(t, il);
        ParseIntList(q, jl);
        EXPECT_EQ(il, jl);
        QList<int64_t> ll, ml;
        Utf8::ParseInt64List(t, ll);
        ParseInt64List(q, ml);
        EXPECT_EQ(ll, ml);
    }
    for (uint32_t c : {0u, 0x00FFFFFFu, 0xFFFF0000u, 0x80102030u, 0xFFFFFFFFu}) {
        char text[Utf8::kColorSize];
        Utf8::FormatColor(c, text);
        EXPECT_EQ(QString::fromUtf8(text), FormatColor(c));
    }
    std::string out = "left over";
    const QTransform m(1.5, -2, 0.25, 1e9, -3.4e38, 7);
    Utf8::FormatMatrix(m, out);
    EXPECT_EQ(QString::fromStdString(out), FormatMatrix(m));
    Utf8::FormatRectF(QRectF(-1, 2.5, 1e-7, 3e30), out);
    EXPECT_EQ(QString::fromStdString(out), FormatRectF(QRectF(-1, 2.5, 1e-7, 3e30)));
    Utf8::FormatIntList({3, -4, INT32_MIN}, out);
    EXPECT_EQ(QString::fromStdString(out), FormatIntList({3, -4, INT32_MIN}));
    Utf8::FormatInt64List({INT64_MIN, 0, 1758000000000000000LL}, out);
    EXPECT_EQ(QString::fromStdString(out), FormatInt64List(QList<int64_t>{INT64_MIN, 0, 1758000000000000000LL}));
}

// The point lists of items are written with two decimals; the UTF-8 writer
// gives the text QString::number gives.
TEST(KpHelperStringUtf8, FixedDecimalsMatchQStringNumber) {
    const double values[] = {0.0,  -0.0,   1.005, -0.004, 0.005, 0.015, 2.675, 123456.789, -98765.4321, 1e20,
                             -3.4e38, 1e-9, 0.125, 0.375, -0.125, 4294967296.5, 0.5, 1.5, 2.5, -2.5, 9.995,
                             99.995, 999.5, -999.5, 0.995, 1e-7, -1e-9, 0.045, 1234.125};
    for (double v : values)
        for (int decimals : {0, 2, 6}) {
            std::string out = "x";
            Utf8::AppendFixed(out, v, decimals);
            EXPECT_EQ(QString::fromStdString(out), QStringLiteral("x") + QString::number(v, 'f', decimals))
                << v << " " << decimals;
        }
    // Matrices and rectangles keep the C form (halves to even, "-0").
    for (double v : {0.0, -0.0, -1e-9, 0.0000005, 0.0000015, 0.0000025, -0.0000025, 1.0 / 3, 2.5e-7, 1e15, -7.0e14})
        EXPECT_EQ(FormatRectF(QRectF(v, 0, 0, 0)).section(',', 0, 0).toStdString(), [&] {
            char buf[400];
            auto r = std::to_chars(buf, buf + sizeof buf, double(float(v)), std::chars_format::fixed, 6);
            return std::string(buf, r.ptr);
        }()) << v;
    for (int i = -300000; i <= 300000; i += 13) {
        const float v = float(i) / 4096.0f + float(i % 7) * 0.0000005f;
        char buf[400];
        auto r = std::to_chars(buf, buf + sizeof buf, double(v), std::chars_format::fixed, 6);
        ASSERT_EQ(FormatRectF(QRectF(v, 0, 0, 0)).section(',', 0, 0).toStdString(), std::string(buf, r.ptr)) << v;
    }
    // Many halves and thousandths, the values item points usually hold.
    for (int i = -40000; i <= 40000; i += 7)
        for (double v : {i / 8.0, i / 1000.0, i * 0.01 + 0.005}) {
            std::string out;
            Utf8::AppendFixed(out, v, 2);
            ASSERT_EQ(QString::fromStdString(out), QString::number(v, 'f', 2)) << v;
        }
}

// The C form of the same: printf's text (in the C locale, as the C++
// library's exact conversion writes it) for halves, signs and the values
// beyond the quick way.
TEST(KpHelperStringUtf8, CFixedDecimalsMatchTheCConversion) {
    const double values[] = {0.0,   -0.0,  -0.001, 0.125, -0.125, 0.375, 2.5,   -2.5,      1.005,  0.015, 2.675,
                             9.995, 1e-9,  1e20,   -3.4e38, 1e300, 12.125, 640.005, 4503599627370496.5, 1234.125};
    for (double v : values)
        for (int decimals : {0, 2, 6}) {
            std::string out = "x";
            Utf8::AppendCFixed(out, v, decimals);
            char expected[400];
            const auto made = std::to_chars(expected, expected + sizeof expected, v, std::chars_format::fixed, decimals);
            EXPECT_EQ(out, "x" + std::string(expected, made.ptr)) << v << " " << decimals;
        }
    for (int i = -40000; i <= 40000; i += 7)
        for (double v : {i / 8.0, i / 1000.0, i * 0.01 + 0.005, i * 1.28 + 0.64}) {
            std::string out;
            Utf8::AppendCFixed(out, v, 2);
            char expected[64];
            const auto made = std::to_chars(expected, expected + sizeof expected, v, std::chars_format::fixed, 2);
            ASSERT_EQ(out, std::string(expected, made.ptr)) << v;
        }
}

// Short decimal texts take an exact shortcut; the value is the one the C
// conversion gives, for every length and power of ten around its limits.
TEST(KpHelperStringUtf8, RealsReadAsTheCConversionReadsThem) {
    locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    for (int n = 0; n < 40000; ++n) {
        int before = 0, after = 0;
        std::string text = decimalText(next, 4, 18, before, after);
        if (before + after == 0) text += '7';
        if (next() % 3 == 0) text += "e" + std::to_string(int(next() % 60) - 30);
        const double expected = strtod_l(text.c_str(), nullptr, c);
        ASSERT_EQ(Utf8::StringToDouble(text), expected) << text;
        ASSERT_EQ(StringToDouble(QString::fromStdString(text)), expected) << text;
        ASSERT_EQ(Utf8::StringToDouble(text.c_str()), expected) << text;
    }
    // Texts outside the stored form read alike whether their length is given
    // or found from their terminator.
    for (const char* t : {"", "-", "+", ".", "-.", " 1.5", "\t-2", "+2.5", "1.5x", "1.5e", "1.5E+", "2e3", "-2E-3", "inf",
                          "-INF", "nan", "1e400", "-1e400", "1e-400", "0x1p3", "1234567890123456", "0.0000000000000001",
                          "123456789012345.5", "-0", "-0.0", "00000000000000000001.5", "\xD9\xA1"}) {
        const double a = Utf8::StringToDouble(t), b = Utf8::StringToDouble(std::string_view(t));
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << t;
        const float fa = Utf8::StringToFloat(t), fb = Utf8::StringToFloat(std::string_view(t));
        EXPECT_EQ(std::memcmp(&fa, &fb, sizeof fa), 0) << t;
        EXPECT_EQ(Utf8::StringToInt64(t), Utf8::StringToInt64(std::string_view(t))) << t;
        EXPECT_EQ(Utf8::StringToInt(t), Utf8::StringToInt(std::string_view(t))) << t;
    }
    freelocale(c);
}

// The stored form of a matrix taken without its text is, bit for bit and in
// its kind, what the text reads back to: saving relies on it.
TEST(KpHelperStringUtf8, StoredMatrixIsWhatItsTextReadsBackTo) {
    const double odd[] = {0.0, -0.0, 1.0, -1.0, 1e-7, -4e-7, 0.0000005, 0.0000015, 1.0 / 3, 123456.789, 1e15,
                          -7.0e14, 3.5e38, -1e39, 1e300, 2.0 / 3 * 1e-3};
    std::vector<QTransform> cases = {QTransform(), QTransform(1, 0, 0, 1, 0, 0), QTransform(-0.0, 0, 0, 1, -0.0, 0)};
    for (double a : odd)
        for (double b : odd) cases.push_back(QTransform(a, b, -b, a, b * 3, a - b));
    uint64_t state = 0x2545F4914F6CDD1Dull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (double(state % 2000001) - 1000000.0) / double(1 + state % 977);
    };
    for (int i = 0; i < 20000; ++i) cases.push_back(QTransform(next(), next(), next(), next(), next(), next()));
    const QTransform slide = QTransform(0.5, 0, 0, 0.5, 12.25, -3).inverted();
    auto bits = [](const QTransform& m) {
        std::string out;
        for (double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}) out.append(reinterpret_cast<const char*>(&v), 8);
        return out;
    };
    for (const QTransform& m : cases) {
        QTransform viaText;
        ParseMatrix(FormatMatrix(m), viaText);
        QTransform direct;
        Utf8::StoredMatrix(m, direct);
        ASSERT_EQ(bits(direct), bits(viaText)) << FormatMatrix(m).toStdString();
        ASSERT_EQ(direct.type(), viaText.type());
        ASSERT_EQ(bits(direct * slide), bits(viaText * slide));
    }
}

namespace {

// xorshift: the same pseudo-random texts on every run.
struct Random {
    uint64_t state;
    uint64_t operator()() {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    }
};

// The C conversion the integer readers behave like, clamped to [lo, hi].
int64_t cInteger(const std::string& text, int64_t lo, int64_t hi) {
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

// Integers are read eight digits at a time from UTF-8 text; every length,
// sign, white space, overflow and what follows the digits gives what the C
// conversion and the UTF-16 reader give, and no digit after the end of the
// text is taken.
TEST(KpHelperStringUtf8, IntegersReadAsTheCConversionReadsThem) {
    Random next{0x853C49E6748FEA9Bull};
    const char* const tails[] = {"", ",", "x", " 5", ".7", "e3", "-", "\xC3\xA9"};
    for (int n = 0; n < 60000; ++n) {
        std::string text;
        if (next() % 8 == 0) text += next() % 2 ? " " : "\t\n";
        if (next() % 3 == 0) text += next() % 2 ? "-" : "+";
        const int zeros = next() % 6 == 0 ? int(next() % 4) : 0;
        text.append(size_t(zeros), '0');
        const int digits = int(next() % 24);
        for (int i = 0; i < digits; ++i) text += char('0' + next() % 10);
        if (next() % 5 == 0) text = std::string(next() % 2 ? "9223372036854775807" : "9223372036854775808") + text.substr(0, 2);
        text += tails[next() % std::size(tails)];
        SCOPED_TRACE(text);
        const QString wide = QString::fromStdString(text);
        ASSERT_EQ(Utf8::StringToInt64(text), cInteger(text, INT64_MIN, INT64_MAX));
        ASSERT_EQ(Utf8::StringToInt64(text), StringToInt64(wide));
        ASSERT_EQ(Utf8::StringToInt(text), cInteger(text, INT32_MIN, INT32_MAX));
        ASSERT_EQ(Utf8::StringToInt(text), StringToInt(wide));
        // Zero-terminated, as attribute values are given.
        ASSERT_EQ(Utf8::StringToInt64(text.c_str()), cInteger(text, INT64_MIN, INT64_MAX));
        ASSERT_EQ(Utf8::StringToInt(text.c_str()), cInteger(text, INT32_MIN, INT32_MAX));
        // The same text with more digits behind its end in memory.
        const std::string longer = text + "12345678901234567890";
        ASSERT_EQ(Utf8::StringToInt64(std::string_view(longer.data(), text.size())), cInteger(text, INT64_MIN, INT64_MAX));
    }
    for (const char* t : {"-9223372036854775808", "-9223372036854775809", "18446744073709551615", "00000000000000000000001",
                          "1234567812345678", "12345678", "-12345678,", "1234567a"}) {
        EXPECT_EQ(Utf8::StringToInt64(t), cInteger(t, INT64_MIN, INT64_MAX)) << t;
        EXPECT_EQ(Utf8::StringToInt64(t), StringToInt64(QString::fromLatin1(t))) << t;
    }
}

// Lists of integers are read in place, piece by piece, without finding each
// comma first; every list gives what reading each comma-separated piece on
// its own gives (the C conversion, clamped), and what the UTF-16 reader gives,
// whatever the pieces hold: every length, signs, blanks, overflow, empty
// pieces, text after the digits, and no digit after the end of the text.
TEST(KpHelperStringUtf8, IntegerListsReadAsEachPieceReadsAlone) {
    Random next{0xBB67AE8584CAA73Bull};
    const char* const tails[] = {"", "", "", "x", " ", ".5", "e3", "-", "+1", "\xC3\xA9"};
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        const int pieces = int(next() % 7);
        for (int k = 0; k < pieces; ++k) {
            if (k) text += ',';
            if (next() % 9 == 0) continue;  // an empty piece
            if (next() % 10 == 0) text += next() % 2 ? " " : "\t";
            if (next() % 3 == 0) text += next() % 4 ? "-" : "+";
            const int digits = next() % 4 == 0 ? int(next() % 23) : 19;
            for (int i = 0; i < digits; ++i) text += char('0' + next() % 10);
            if (next() % 6 == 0) text = text.substr(0, text.size() - std::min<size_t>(text.size(), 3)) + "9223372036854775808";
            text += tails[next() % std::size(tails)];
        }
        if (next() % 3 == 0) text += ',';
        SCOPED_TRACE(text);
        // Each piece alone.
        std::vector<int64_t> expect64, expect32;
        size_t from = 0;
        while (from <= text.size()) {
            size_t stop = text.find(',', from);
            if (stop == std::string::npos) stop = text.size();
            if (stop > from) {
                const std::string piece = text.substr(from, stop - from);
                expect64.push_back(cInteger(piece, INT64_MIN, INT64_MAX));
                expect32.push_back(cInteger(piece, INT32_MIN, INT32_MAX));
            }
            from = stop + 1;
        }
        // Held after the text in memory: digits that must not be read.
        const std::string longer = text + "98765432109876543210";
        const std::string_view view(longer.data(), text.size());
        QList<int64_t> signedList{7, 8, 9};  // what was there before goes
        Utf8::ParseInt64List(view, signedList);
        ASSERT_EQ(std::vector<int64_t>(signedList.begin(), signedList.end()), expect64);
        QList<uint64_t> unsignedList{1};
        Utf8::ParseInt64List(view, unsignedList);
        ASSERT_EQ(unsignedList.size(), qsizetype(expect64.size()));
        for (qsizetype i = 0; i < unsignedList.size(); ++i) ASSERT_EQ(unsignedList[i], uint64_t(expect64[size_t(i)]));
        QList<int32_t> intList;
        Utf8::ParseIntList(view, intList);
        ASSERT_EQ(std::vector<int64_t>(intList.begin(), intList.end()), expect32);
        QList<int64_t> wide;
        ParseInt64List(QString::fromStdString(text), wide);
        ASSERT_EQ(wide, signedList);
    }
    // A list longer than one group of values.
    std::string many;
    QList<int64_t> expect;
    for (int i = 0; i < 300; ++i) {
        const int64_t v = int64_t(next() >> 1) * (i % 2 ? -1 : 1);
        many += std::to_string(v) + ",";
        expect << v;
    }
    QList<int64_t> read;
    Utf8::ParseInt64List(many, read);
    EXPECT_EQ(read, expect);
}

// Reals of the stored forms take a one-pass reading; texts cut anywhere
// (the piece of a list) read as the C conversion reads the cut text.
TEST(KpHelperStringUtf8, RealsCutAtAnyPlaceReadAsTheCConversion) {
    locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    Random next{0xDA3E39CB94B95BDBull};
    for (int n = 0; n < 20000; ++n) {
        int before = 0, after = 0;
        std::string text = decimalText(next, 3, 10, before, after);
        if (next() % 4 == 0) text += next() % 2 ? "E-5" : "e12";
        text += "987";  // digits behind the cut
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            const std::string piece = text.substr(0, cut);
            double expected = strtod_l(piece.c_str(), nullptr, c);
            if (std::isinf(expected)) expected = std::copysign(DBL_MAX, expected);  // overflow is clamped
            ASSERT_EQ(Utf8::StringToDouble(std::string_view(text.data(), cut)), expected) << piece;
            // Zero-terminated, as attribute values are given.
            const double terminated = Utf8::StringToDouble(piece.c_str());
            ASSERT_EQ(std::memcmp(&terminated, &expected, sizeof expected), 0) << piece;
            ASSERT_EQ(Utf8::StringToFloat(piece.c_str()), Utf8::StringToFloat(std::string_view(piece))) << piece;
        }
    }
    freelocale(c);
}

// Id lists of any length (groups of values are gathered before the list
// grows) read piece by piece as the single reader reads each piece.
TEST(KpHelperStringUtf8, IdListsReadEveryPieceAsASingleNumber) {
    Random next{0x9FB21C651E98DF25ull};
    for (int n = 0; n < 400; ++n) {
        const int count = int(next() % 300);
        std::string text;
        QList<int64_t> expected;
        for (int i = 0; i < count; ++i) {
            std::string piece;
            switch (next() % 6) {
            case 0: piece = ""; break;  // empty pieces are skipped
            case 1: piece = "-" + std::to_string(next() % 1000); break;
            case 2: piece = " x"; break;
            case 3: piece = std::to_string(next()) + "0"; break;  // may overflow
            default: piece = std::to_string(int64_t(next())); break;
            }
            if (!piece.empty()) expected.append(Utf8::StringToInt64(piece));
            text += piece;
            if (i + 1 < count || next() % 2) text += ',';
        }
        SCOPED_TRACE(text);
        QList<int64_t> values = {42};
        Utf8::ParseInt64List(text, values);
        ASSERT_EQ(values, expected);
        QList<uint64_t> ids = {7};
        Utf8::ParseInt64List(text, ids);
        ASSERT_EQ(ids.size(), expected.size());
        for (qsizetype i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], uint64_t(expected[i]));
        QList<int64_t> wide;
        ParseInt64List(QString::fromStdString(text), wide);
        ASSERT_EQ(wide, expected);
    }
}

// The integer writer gives the digits std::to_chars gives, for every length.
TEST(KpHelperStringUtf8, IntegerTextIsTheShortestDecimal) {
    std::vector<int64_t> values = {0, INT64_MIN, INT64_MAX, INT64_MIN + 1, -1};
    for (int64_t p = 1; p <= INT64_MAX / 10; p *= 10)
        for (int64_t v : {p - 1, p, p + 1, 9 * p, -p, -(p - 1)}) values.push_back(v);
    Random next{0x2545F4914F6CDD1Dull};
    for (int n = 0; n < 50000; ++n) values.push_back(int64_t(next()) >> (next() % 64));
    for (int64_t v : values) {
        char text[Utf8::kIntegerTextRoom];
        char expected[24];
        const size_t length = Utf8::IntegerText(text, v);
        const auto r = std::to_chars(expected, expected + sizeof expected, v);
        ASSERT_EQ(std::string(text, length), std::string(expected, r.ptr)) << v;
        const uint32_t u = uint32_t(v);
        const size_t ulength = Utf8::IntegerText(text, u);
        const auto ur = std::to_chars(expected, expected + sizeof expected, u);
        ASSERT_EQ(std::string(text, ulength), std::string(expected, ur.ptr)) << u;
    }
    std::string out;
    Utf8::FormatInt64List({INT64_MIN, -5, 0, 1700000000000000000LL, INT64_MAX}, out);
    EXPECT_EQ(out, "-9223372036854775808,-5,0,1700000000000000000,9223372036854775807,");
    EXPECT_EQ(FormatInt(INT32_MIN), "-2147483648");
    EXPECT_EQ(Int64ToString(INT64_MIN), "-9223372036854775808");
}

// Fixed-point text at every number of places, for values of every size,
// is the text QString::number gives.
TEST(KpHelperStringUtf8, FixedTextAtEveryPlaceCountMatchesQStringNumber) {
    Random next{0x6A09E667F3BCC909ull};
    for (int n = 0; n < 30000; ++n) {
        const double magnitude = std::ldexp(1.0, int(next() % 80) - 30);
        double v = double(next() % 2000000) / 1000000.0 * magnitude;
        if (next() % 2) v = -v;
        if (next() % 5 == 0) v = std::round(v * 1000.0) / 1000.0 + (next() % 2 ? 0.0005 : 0.005);
        for (int decimals = 0; decimals <= 6; ++decimals) {
            std::string out;
            Utf8::AppendFixed(out, v, decimals);
            ASSERT_EQ(QString::fromStdString(out), QString::number(v, 'f', decimals)) << v << " " << decimals;
        }
    }
}

// Real lists read in one scan give, for every piece that is not empty, what
// the single reader gives that piece alone (to the bit), whatever the pieces
// hold: the stored form at every digit count around the one-division limit,
// signs, blanks, exponents, overflow, text after the digits, empty pieces;
// and whatever the room, the reading goes on where it stopped.
TEST(KpHelperStringUtf8, RealListsReadEveryPieceAsASingleNumber) {
    Random next{0x510E527FADE682D1ull};
    const char* const odd[] = {"",     " 4",   "+4",     "1e3",  "-2.5E-1", "7 ",    "1e400", "-1e400", "nan",
                               "inf",  "x",    "-",      ".",    "-.",      "5.",    ".5",    "-.5",    "1.2.3",
                               "--1",  "0x10", "\xD9\xA1", "12-", "3e",      "4e+",   "1,5",   "-0",     "-0.00",
                               "\xFA", "1\xFB.5", "\xFF.5", "12.\xFE", "9.\xFA" "1"};
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        const int pieces = int(next() % 40);
        for (int k = 0; k < pieces; ++k) {
            if (k) text += ',';
            if (next() % 4 == 0) {
                text += odd[next() % std::size(odd)];
                continue;
            }
            int before = 0, after = 0;
            // Up to 18 digits before and after the point: 15 in all is the
            // longest the one-division reading takes.
            text += decimalText(next, 3, next() % 3 ? 6 : 19, before, after);
        }
        if (next() % 2) text += ',';
        SCOPED_TRACE(text);
        std::vector<double> expected;
        int expectedCommas = 0;
        size_t from = 0;
        for (;;) {
            size_t stop = text.find(',', from);
            const bool last = stop == std::string::npos;
            if (last) stop = text.size();
            if (stop > from) {
                const std::string piece = text.substr(from, stop - from);
                const double v = Utf8::StringToDouble(piece);
                const double wide = StringToDouble(QString::fromStdString(piece));
                ASSERT_EQ(std::memcmp(&v, &wide, sizeof v), 0) << piece;
                expected.push_back(v);
            }
            if (last) break;
            ++expectedCommas;
            from = stop + 1;
        }
        const size_t room = next() % 2 ? 32 : 1 + size_t(next() % 5);
        std::vector<double> read;
        int commas = 0;
        const char* p = text.c_str();
        for (size_t guard = 0; guard <= text.size() + 1; ++guard) {
            double out[32];
            const size_t got = Utf8::ReadRealList(p, out, room, commas);
            ASSERT_LE(got, room);
            read.insert(read.end(), out, out + got);
            if (!*p) break;
            ASSERT_EQ(got, room);  // stopped early only because it was full
        }
        ASSERT_EQ(*p, '\0');
        EXPECT_EQ(p, text.c_str() + text.size());
        EXPECT_EQ(commas, expectedCommas);
        ASSERT_EQ(read.size(), expected.size());
        for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(std::memcmp(&read[i], &expected[i], sizeof(double)), 0) << i;
    }
}

// Long digit runs are read many digits at a time: a run broken by any
// character at any place (the bytes just around "0" and "9" included) reads
// as the C conversion reads it, alone and as a piece of a list.
TEST(KpHelperStringUtf8, LongDigitRunsBrokenAnywhereReadAsTheCConversion) {
    Random next{0x1F83D9ABFB41BD6Bull};
    const char breaks[] = {'/', ':', ' ', ',', '.', '-', 'x', '\x80', '\xFF', '\x00'};
    for (int n = 0; n < 4000; ++n) {
        std::string text = next() % 4 == 0 ? "-" : "";
        const size_t digits = 8 + size_t(next() % 16);
        for (size_t i = 0; i < digits; ++i) text += char('0' + next() % 10);
        if (next() % 4) text[text.size() - 1 - size_t(next() % digits)] = breaks[next() % std::size(breaks)];
        text += std::string(size_t(next() % 20), '7');  // room behind, sometimes digits
        SCOPED_TRACE(::testing::PrintToString(text));
        // cInteger stops at an embedded zero as the readers stop at any non-digit.
        const std::string cut = text.substr(0, text.find('\0'));
        const int64_t expected = cInteger(cut, INT64_MIN, INT64_MAX);
        ASSERT_EQ(Utf8::StringToInt64(std::string_view(text)), expected);
        ASSERT_EQ(Utf8::StringToInt64(text.c_str()), expected);
        ASSERT_EQ(Utf8::StringToInt(std::string_view(text)), cInteger(cut, INT32_MIN, INT32_MAX));
        // As the first piece of an id list, followed by another.
        const std::string list = text.substr(0, text.find_first_of(std::string(",\0", 2))) + ",1700000000000000005,";
        QList<int64_t> expectedList;
        if (list.front() != ',')  // an empty first piece gives no value
            expectedList << cInteger(list.substr(0, list.find(',')), INT64_MIN, INT64_MAX);
        expectedList << 1700000000000000005LL;
        QList<int64_t> values;
        Utf8::ParseInt64List(list, values);
        EXPECT_EQ(values, expectedList);
    }
}

namespace {

// A zero-terminated text with sixteen bytes behind its terminator, as a
// parsed document holds its values: readers told they may read ahead may
// look at them, and must give what the byte-by-byte reading gives.
struct AheadText {
    std::vector<char> bytes;
    AheadText(const std::string& text, Random& next) : bytes(text.begin(), text.end()) {
        bytes.push_back('\0');
        // Behind the end: digits, commas, a copy of the text's start, zeros.
        const char noise[] = "0123456789,.-\0\x80";
        for (size_t i = 0; i < 16; ++i)
            bytes.push_back(next() % 3 == 0 && i < text.size() ? text[i] : noise[next() % (sizeof noise - 1)]);
    }
    const char* c_str() const { return bytes.data(); }
};

} // namespace

// Integers read sixteen digits at a time where the text may be read ahead
// give, for every length, sign, blank, overflow and what follows, what the
// byte-by-byte reader and the C conversion give, whatever lies behind the
// terminator.
TEST(KpHelperStringUtf8, IntegersReadAheadAsReadByteByByte) {
    Random next{0x6A09E667F3BCC909ull};
    const char* const tails[] = {"", "", ",", "x", " 5", ".7", "-", "\xC3\xA9", "\x80", "/", ":"};
    for (int n = 0; n < 60000; ++n) {
        std::string text;
        if (next() % 10 == 0) text += next() % 2 ? " " : "\t";
        if (next() % 3 == 0) text += next() % 4 ? "-" : "+";
        if (next() % 6 == 0) text.append(size_t(next() % 4), '0');
        const int digits = int(next() % 24);
        for (int i = 0; i < digits; ++i) text += char('0' + next() % 10);
        if (next() % 8 == 0)
            text = std::string(next() % 2 ? "-" : "") + (next() % 2 ? "9223372036854775807" : "9223372036854775808");
        text += tails[next() % std::size(tails)];
        SCOPED_TRACE(::testing::PrintToString(text));
        const AheadText ahead(text, next);
        const int64_t expected = cInteger(text, INT64_MIN, INT64_MAX);
        ASSERT_EQ(Utf8::StringToInt64(text.c_str()), expected);
        ASSERT_EQ(Utf8::StringToInt64(ahead.c_str(), true), expected);
        ASSERT_EQ(Utf8::StringToInt64(ahead.c_str(), false), expected);
    }
}

// Lists of reals read where the text may be read ahead take a piece with the
// bytes of an earlier one from that one; every list, with pieces that repeat,
// nearly repeat (one more or one less character, another last digit) or are
// too long to be compared, gives what the byte-by-byte reading gives: the
// same values bit for bit, the same commas and the same stop.
TEST(KpHelperStringUtf8, RealListsReadAheadAsReadByteByByte) {
    Random next{0x3C6EF372FE94F82Bull};
    const char* const odd[] = {"", " 4", "+4", "1e3", "-", ".", "5.", ".5", "-0", "-0.00", "0", "1e", "\xFA", "x"};
    for (int n = 0; n < 30000; ++n) {
        // A few texts, then variants of them.
        std::vector<std::string> pool;
        const int base = 1 + int(next() % 4);
        for (int k = 0; k < base; ++k) {
            int before = 0, after = 0;
            pool.push_back(next() % 5 == 0 ? std::string(odd[next() % std::size(odd)])
                                           : decimalText(next, 4, next() % 4 ? 4 : 9, before, after));
        }
        for (int k = 0; k < base; ++k) {
            std::string v = pool[size_t(k)];
            switch (next() % 4) {
            case 0: v += char('0' + next() % 10); break;
            case 1: if (!v.empty()) v.pop_back(); break;
            case 2: if (!v.empty()) v.back() = char('0' + next() % 10); break;
            default: v = "-" + v; break;
            }
            pool.push_back(v);
        }
        std::string text;
        const int pieces = int(next() % 20);
        for (int k = 0; k < pieces; ++k) {
            if (k) text += ',';
            text += pool[next() % pool.size()];
        }
        if (next() % 4) text += ',';
        SCOPED_TRACE(::testing::PrintToString(text));
        const AheadText ahead(text, next);
        const size_t room = next() % 2 ? 32 : 1 + size_t(next() % 9);
        auto readAll = [&](const char* from, bool readsAhead, std::vector<double>& values, int& commas) {
            const char* p = from;
            for (size_t guard = 0; guard <= text.size() + 1; ++guard) {
                double out[32];
                const size_t got = readsAhead ? Utf8::ReadRealList(p, out, room, commas, true)
                                              : Utf8::ReadRealList(p, out, room, commas);
                values.insert(values.end(), out, out + got);
                if (!*p) break;
            }
            return p - from;
        };
        std::vector<double> slow, fast;
        int slowCommas = 0, fastCommas = 0;
        ASSERT_EQ(readAll(text.c_str(), false, slow, slowCommas), ptrdiff_t(text.size()));
        ASSERT_EQ(readAll(ahead.c_str(), true, fast, fastCommas), ptrdiff_t(text.size()));
        ASSERT_EQ(fastCommas, slowCommas);
        ASSERT_EQ(fast.size(), slow.size());
        for (size_t i = 0; i < fast.size(); ++i) ASSERT_EQ(std::memcmp(&fast[i], &slow[i], sizeof(double)), 0) << i;
    }
}

// A single character, and one followed by another, read alike whether the
// text's length is given or found from its terminator.
TEST(KpHelperStringUtf8, OneAndTwoCharacterRealsReadAsTheLengthGivenReader) {
    for (int a = 1; a < 256; ++a)
        for (int b = 0; b < 256; b += (b < 64 ? 1 : 17)) {
            const char text[3] = {char(a), char(b), '\0'};
            const std::string_view view(text, b ? 2 : 1);
            const double d = Utf8::StringToDouble(text), dv = Utf8::StringToDouble(view);
            ASSERT_EQ(std::memcmp(&d, &dv, sizeof d), 0) << a << ' ' << b;
            const float f = Utf8::StringToFloat(text), fv = Utf8::StringToFloat(view);
            ASSERT_EQ(std::memcmp(&f, &fv, sizeof f), 0) << a << ' ' << b;
        }
}
