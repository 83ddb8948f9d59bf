// Typed attributes: removal of defaults, absent values, text forms, and whole
// documents written and read back through a file.
#include "helpers/KpHelperXml.h"
#include "helpers/DecimalCommaLocale.h"
#include "support/TempRoot.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

using namespace KpHelperXml;
using kp::xml::Document;

// Checks the typed attribute helpers by writing through them, comparing the raw stored text, and
// reading the value back through the matching reader. The fixture tests work on a single element
// in a small document; the later tests build their own documents or hand plain text straight to
// the readers. Random input comes from fixed seeds, so each run sees the same values and a failure
// can be repeated. Printing a QString as quoted text, as done here, keeps failure messages
// legible.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// GoogleTest constructs a new fixture for each test, so attributes set in one test do not reach
// the next.
class KpHelperXmlTest : public ::testing::Test {
protected:
    // Must stay declared before e: members are initialised in declaration order, and the
    // initialiser of e calls into doc.
    Document doc;
    Element e = doc.setDocumentElement(doc.createElement("Item"));

    // The marker keeps an absent attribute apart from one that is present with empty text, which a
    // plain empty string would hide.
    QString attr(const char* name) const { return e.attribute(name).value_or("<absent>"); }
    bool has(const char* name) const { return e.hasAttribute(name); }
};

} // namespace

TEST_F(KpHelperXmlTest, WritersRemoveDefaults) {
    // Each row: write a non-default value (written), then the default (removed).
    struct Row {
        // Doubles as the attribute name and the trace label, so a failing row can be told from the
        // others.
        const char* name;
        // The calls are stored and run later by the loop. They capture the fixture by reference,
        // which is fine because the rows do not outlive the test body.
        std::function<void()> writeValue;
        const char* written;
        std::function<void()> writeDefault;
    };
    // Several rows sit on an edge. For reals with default 1.0, 1.000002 is stored but 1.0000005
    // counts as the default; around 0, a difference of 1e-6 is still removed and 2e-6 is stored.
    // Strings compare with case. Colour 0x7FFF0000 becomes alpha, red, green, blue: 127,255,0,0. A
    // rectangle with zero or negative height is removed whatever its other numbers, while one of
    // 1e-6 by 1e-6 is kept. Number lists end with a comma; string lists have the bar between items
    // only.
    const Row rows[] = {
        {"Int", [&] { SetAttrInt(e, "Int", 6, 5); }, "6", [&] { SetAttrInt(e, "Int", 5, 5); }},
        {"Str", [&] { SetAttrString(e, "Str", "Abc", "abc"); }, "Abc", [&] { SetAttrString(e, "Str", "abc", "abc"); }},
        {"NotEmpty", [&] { SetAttrStringNotEmpty(e, "NotEmpty", " "); }, " ", [&] { SetAttrStringNotEmpty(e, "NotEmpty", ""); }},
        {"ID", [&] { SetId(e, 42); }, "42", [&] { SetId(e, 0); }},
        {"NetID", [&] { SetAttrInt64(e, "NetID", int64_t(1758000000000000123)); }, "1758000000000000123",
         [&] { SetAttrInt64(e, "NetID", int64_t(0)); }},
        {"D", [&] { SetAttrDouble(e, "D", 1.000002, 1.0); }, "1.000002", [&] { SetAttrDouble(e, "D", 1.0000005, 1.0); }},
        {"D0", [&] { SetAttrDouble(e, "D0", 2e-6, 0.0); }, "0.000002", [&] { SetAttrDouble(e, "D0", 1e-6, 0.0); }},
        {"F", [&] { SetAttrFloat(e, "F", 0.5f, 1.0f); }, "0.5", [&] { SetAttrFloat(e, "F", 1.0000005f, 1.0f); }},
        {"B", [&] { SetAttrBool(e, "B", true); }, "1", [&] { SetAttrBool(e, "B", false); }},
        {"VB", [&] { SetAttrVariantBool(e, "VB", VARIANT_FALSE, VARIANT_TRUE); }, "0",
         [&] { SetAttrVariantBool(e, "VB", VARIANT_TRUE, VARIANT_TRUE); }},
        {"VB1", [&] { SetAttrVariantBool(e, "VB1", 1, VARIANT_FALSE); }, "1",
         [&] { SetAttrVariantBool(e, "VB1", VARIANT_FALSE, VARIANT_FALSE); }},
        {"BD", [&] { SetAttrBoolDefault(e, "BD", false, true); }, "0", [&] { SetAttrBoolDefault(e, "BD", true, true); }},
        {"C", [&] { SetAttrColor(e, "C", 0x7FFF0000u, 0xFFFF0000u); }, "127,255,0,0,",
         [&] { SetAttrColor(e, "C", 0xFFFF0000u, 0xFFFF0000u); }},
        {"M", [&] { SetAttrMatrix(e, "M", QTransform::fromTranslate(10, 20)); },
         "1.000000,0.000000,0.000000,1.000000,10.000000,20.000000,", [&] { SetAttrMatrix(e, "M", QTransform()); }},
        {"R", [&] { SetAttrRectF(e, "R", QRectF(1, 2, 10, 20)); }, "1.000000,2.000000,10.000000,20.000000,",
         [&] { SetAttrRectF(e, "R", QRectF(1, 2, 10, 0)); }},
        {"R2", [&] { SetAttrRectF(e, "R2", QRectF(0, 0, 1e-6, 1e-6)); }, "0.000000,0.000000,0.000001,0.000001,",
         [&] { SetAttrRectF(e, "R2", QRectF(0, 0, 5, -3)); }},
        {"IL", [&] { SetAttrIntList(e, "IL", {3, 4}); }, "3,4,", [&] { SetAttrIntList(e, "IL", {}); }},
        {"IDs", [&] { SetAttrInt64List(e, "IDs", QList<uint64_t>{5, 7}); }, "5,7,",
         [&] { SetAttrInt64List(e, "IDs", QList<uint64_t>{}); }},
        {"SL", [&] { SetAttrStringList(e, "SL", {"a", "b"}); }, "a|b", [&] { SetAttrStringList(e, "SL", {}); }},
        {"SL1", [&] { SetAttrStringList(e, "SL1", {"a.png"}); }, "a.png", [&] { SetAttrStringList(e, "SL1", {}); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The value has to be written first; otherwise the check after the default would pass
        // without anything having been removed.
        r.writeValue();
        EXPECT_EQ(attr(r.name), QString::fromLatin1(r.written));
        r.writeDefault();
        EXPECT_FALSE(has(r.name));
        r.writeDefault();  // removing an absent attribute is harmless
        EXPECT_FALSE(has(r.name));
    }
    // Catches an attribute left behind under some other name, which the checks by row name would
    // miss.
    EXPECT_EQ(e.attributeCount(), 0);
}

TEST_F(KpHelperXmlTest, ReadersGiveDefaultsForAbsentAttributes) {
    // This comparison cannot tell a null string from an empty one, as Qt treats them as equal; the
    // text test further down checks isNull for that.
    EXPECT_EQ(GetAttrText(e, "X"), "");
    EXPECT_EQ(GetAttrString(e, "X", "dflt"), "dflt");
    EXPECT_EQ(GetAttrInt(e, "X", -3), -3);
    // The id reader takes no default. Absent reads 0, which fits the writer, since it removes an
    // id of 0.
    EXPECT_EQ(GetId(e), 0u);
    EXPECT_EQ(GetAttrDouble(e, "X", 2.5), 2.5);
    EXPECT_EQ(GetAttrFloat(e, "X", 1.5f), 1.5f);
    EXPECT_FALSE(GetAttrBool(e, "X"));
    EXPECT_EQ(GetAttrVariantBool(e, "X", VARIANT_TRUE), VARIANT_TRUE);
    EXPECT_TRUE(GetAttrBoolDefault(e, "X", true));
    EXPECT_EQ(GetAttrColor(e, "X", 0x11223344u), 0x11223344u);

    // Starts from a value that is neither 0 nor a usual default, so both a reset and a stray write
    // would show.
    int64_t netId = 77;
    GetAttrInt64(e, "X", netId);
    EXPECT_EQ(netId, 77) << "absent leaves the value unchanged";
    uint64_t unsignedId = 78;
    GetAttrInt64(e, "X", unsignedId);
    EXPECT_EQ(unsignedId, 78u);

    // Unlike the 64-bit integers above, the matrix, rectangle and lists are reset when the
    // attribute is absent. Each one starts with other contents so that the reset is visible.
    QTransform m = QTransform::fromScale(3, 3);
    GetAttrMatrix(e, "X", m);
    EXPECT_TRUE(m.isIdentity());
    QRectF r(1, 2, 3, 4);
    GetAttrRectF(e, "X", r);
    EXPECT_EQ(r, QRectF(0, 0, 0, 0));
    QList<int32_t> ints = {1};
    GetAttrIntList(e, "X", ints);
    EXPECT_TRUE(ints.isEmpty());
    QList<int64_t> ids = {1};
    GetAttrInt64List(e, "X", ids);
    EXPECT_TRUE(ids.isEmpty());
    QStringList strings = {"x"};
    GetAttrStringList(e, "X", strings, "|");
    EXPECT_TRUE(strings.isEmpty());
}

// Once an attribute is present its text decides the result, even when it is empty or not a number;
// the default passed in then plays no part.
TEST_F(KpHelperXmlTest, ReadersConvertPresentText) {
    e.setAttribute("Empty", "");
    e.setAttribute("Zero", "0");
    e.setAttribute("Word", "yes");
    // A leading blank is skipped and reading stops at the first character that does not fit: the
    // integer reader stops at the point and gives 12, the real readers stop at x and give 12.75.
    e.setAttribute("Num", " 12.75xyz");
    e.setAttribute("Big", "4000000000");
    e.setAttribute("Neg", "-1");
    e.setAttribute("Huge", "1e999");
    e.setAttribute("NaN", "NaN");

    EXPECT_TRUE(GetAttrBool(e, "Empty")) << "the empty text reads true";
    EXPECT_FALSE(GetAttrBool(e, "Zero"));
    EXPECT_TRUE(GetAttrBool(e, "Word"));
    // The default passed is the opposite of the expected result here and in the next check, so
    // falling back to it would fail.
    EXPECT_EQ(GetAttrVariantBool(e, "Empty", VARIANT_FALSE), VARIANT_TRUE);
    EXPECT_EQ(GetAttrVariantBool(e, "Zero", VARIANT_TRUE), VARIANT_FALSE);
    EXPECT_FALSE(GetAttrBoolDefault(e, "Zero", true));
    EXPECT_TRUE(GetAttrBoolDefault(e, "Word", false));
    EXPECT_EQ(GetAttrString(e, "Empty", "dflt"), "") << "present but empty is not absent";

    EXPECT_EQ(GetAttrInt(e, "Num", 5), 12);
    EXPECT_EQ(GetAttrInt(e, "Empty", 5), 0) << "present text without a number reads 0";
    // 4000000000 is above 2147483647, so the signed reader clamps it instead of wrapping to a
    // negative number.
    EXPECT_EQ(GetAttrInt(e, "Big", 0), INT32_MAX);
    EXPECT_EQ(GetAttrDouble(e, "Num", 0), 12.75);
    EXPECT_EQ(GetAttrFloat(e, "Num", 0), 12.75f);
    // Overflow gives the largest finite value of the type, not infinity.
    EXPECT_EQ(GetAttrDouble(e, "Huge", 0), DBL_MAX);
    EXPECT_EQ(GetAttrFloat(e, "Huge", 0), FLT_MAX);
    // The result is 0 and not the default of 3, because the attribute is present.
    EXPECT_EQ(GetAttrDouble(e, "NaN", 3), 0.0);

    e.setAttribute("ID", "4000000000");
    EXPECT_EQ(GetId(e), 4000000000u) << "every unsigned id written reads back";
    e.setAttribute("ID", "-1");
    // An id keeps the low 32 bits of a signed number, so -1 becomes all ones instead of being
    // clamped to 0.
    EXPECT_EQ(GetId(e), 0xFFFFFFFFu);

    int64_t v = 9;
    GetAttrInt64(e, "Neg", v);
    EXPECT_EQ(v, -1);
    // v holds -1 from the read before, so the 0 comes from this call: empty text sets 0, whereas
    // an absent attribute leaves the value alone.
    GetAttrInt64(e, "Empty", v);
    EXPECT_EQ(v, 0);

    // Here the comma is both decimal sign and separator. The text has twelve comma-ended fields,
    // which pair up into six numbers: 1, 0, 0, 1, 10 and 20, a translation by (10, 20).
    e.setAttribute("M", "1,000000,0,000000,0,000000,1,000000,10,000000,20,000000,");
    QTransform m;
    GetAttrMatrix(e, "M", m);
    EXPECT_EQ(m, QTransform::fromTranslate(10, 20));

    // The closing separator must not produce an empty third item.
    e.setAttribute("SL", "a|b|");
    QStringList list;
    GetAttrStringList(e, "SL", list, "|");
    EXPECT_EQ(list, (QStringList{"a", "b"}));
    // Each character of the last argument separates on its own, and empty pieces are dropped: the
    // bar and semicolon side by side give one break, and the final semicolon adds nothing. The
    // list still holds a and b, so this also checks that old contents are replaced.
    e.setAttribute("Files", "c:\\a.png|;d.png;");
    GetAttrStringList(e, "Files", list, "|;");
    EXPECT_EQ(list, (QStringList{"c:\\a.png", "d.png"}));

    // With three numbers the text carries no alpha, and the colour is taken as opaque.
    e.setAttribute("C", "255,0,0");
    EXPECT_EQ(GetAttrColor(e, "C", 0), 0xFFFF0000u);
    e.setAttribute("C", "1,2");
    EXPECT_EQ(GetAttrColor(e, "C", 0x12345678u), 0xFF000000u) << "a wrong count reads opaque black";
}

TEST_F(KpHelperXmlTest, ColourDifferingOnlyInAlphaIsWritten) {
    // Red, green and blue equal the default; alpha is 0 against 255. A comparison that ignored
    // alpha would remove the attribute, and the colour would read back opaque.
    SetAttrColor(e, "Color", 0x00FF0000u, 0xFFFF0000u);
    EXPECT_EQ(attr("Color"), "0,255,0,0,");
    EXPECT_EQ(GetAttrColor(e, "Color", 0xFFFF0000u), 0x00FF0000u);
}

TEST_F(KpHelperXmlTest, RealsReadBackExactly) {
    // The seed must not be zero: the shift and xor steps below would turn zero into zero for ever.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 3000; ++i) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        double d;
        // Copying the bits, rather than converting a number, spreads the values over the whole
        // exponent range, from tiny to huge, and both signs.
        std::memcpy(&d, &state, sizeof d);
        float f;
        const uint32_t bits = uint32_t(state >> 17);
        std::memcpy(&f, &bits, sizeof f);
        // Infinities and NaN are skipped: NaN does not even equal itself, and overflowing text is
        // read as the largest finite value.
        if (std::isfinite(d)) {
            SetAttrDouble(e, "D", d, 12345.0);
            // A value this close to the default is removed by the writer and would read back as 0,
            // so there is nothing to compare.
            if (std::fabs(d - 12345.0) > 1e-6) {
                EXPECT_EQ(GetAttrDouble(e, "D", 0), d) << attr("D").toStdString();
            }
        }
        if (std::isfinite(f)) {
            SetAttrFloat(e, "F", f, 12345.0f);
            // The difference is taken in double so that the limit of 1e-6 is not lost to float
            // rounding.
            if (std::fabs(double(f) - 12345.0) > 1e-6) {
                EXPECT_EQ(GetAttrFloat(e, "F", 0), f) << attr("F").toStdString();
            }
        }
    }
}

TEST_F(KpHelperXmlTest, NullElementIsSafe) {
    // A default-constructed element refers to no node. The writers below have no result to check;
    // the test is that they return.
    const Element null;
    SetAttrInt(null, "A", 1, 0);
    SetAttrDouble(null, "A", 1, 0);
    SetAttrMatrix(null, "A", QTransform::fromScale(2, 2));
    SetAttrStringList(null, "A", {"a"});
    SetId(null, 5);
    EXPECT_EQ(GetAttrInt(null, "A", 4), 4);
    EXPECT_EQ(GetAttrString(null, "A", "d"), "d");
    int64_t v = 5;
    GetAttrInt64(null, "A", v);
    // This differs from an absent attribute on a real element, which leaves the variable as it
    // was.
    EXPECT_EQ(v, 0) << "a failed read sets 0";
}

TEST(KpHelperXmlDocument, RoundTripThroughFileUnderDecimalCommaLocale) {
    kptest::DecimalCommaLocale german;
    // Proves that the comma is really in force; without it the round trip would pass and say
    // nothing about locales.
    EXPECT_EQ(QLocale().decimalPoint(), ",");
    kptest::TempRoot root;
    const QString path = root.file("item.xml");
    // These fractions are sums of powers of two, so they are exact in binary and can be compared
    // with plain equality after reading.
    const QTransform matrix(0.5, 0.25, -0.25, 0.5, 100.125, -7.5);
    const QRectF rect(1.25, 2.5, 640.75, 480.5);
    // These ids lie far above 2 to the power 53, so passing them through a double would lose the
    // last digits and make neighbours equal.
    const QList<uint64_t> ids = {1758000000000000001ULL, 1758000000000000002ULL};
    {
        Document doc;
        doc.appendProcessingInstruction("xml", "version='1.0' encoding='UTF-8'");
        Element item = doc.setDocumentElement(doc.createElement("Item"));
        SetId(item, 3);
        SetAttrInt64(item, "NetID", uint64_t(1758000000000000000ULL));
        SetAttrMatrix(item, "TransformMatrix", matrix);
        SetAttrRectF(item, "Rect", rect);
        SetAttrDouble(item, "Factor", 1.5, 1.0);
        SetAttrFloat(item, "Angle", 0.785398f, 0.0f);
        SetAttrColor(item, "Color", 0x80102030u, 0xFF000000u);
        SetAttrBoolDefault(item, "Visible", false, true);
        SetAttrInt64List(item, "IDs", ids);
        SetAttrStringList(item, "Files", {"a b.png", "c.png"});
        // Asserts because everything after this block reads the saved file.
        ASSERT_TRUE(doc.saveFile(path));
        // Looks for 0.5 written with a comma. Commas between fields must not form the same
        // characters: a height of 500 after the width 640.75 would write 640.750000,500 and fail
        // here although the number format is right. Keep that in mind when changing the values
        // above.
        EXPECT_FALSE(doc.toString().contains("0,5")) << doc.toString().toStdString();
    }
    kp::xml::Result r;
    Document doc = Document::fromFile(path, &r);
    ASSERT_TRUE(r) << r.message.toStdString();
    Element item = doc.documentElement();
    EXPECT_EQ(GetId(item), 3u);
    uint64_t netId = 0;
    GetAttrInt64(item, "NetID", netId);
    EXPECT_EQ(netId, 1758000000000000000ULL);
    QTransform m;
    GetAttrMatrix(item, "TransformMatrix", m);
    EXPECT_EQ(m, matrix);
    QRectF rr;
    GetAttrRectF(item, "Rect", rr);
    EXPECT_EQ(rr, rect);
    // The defaults passed from here on differ from the stored values, so an attribute lost on the
    // way shows up as a mismatch.
    EXPECT_EQ(GetAttrDouble(item, "Factor", 1.0), 1.5);
    EXPECT_EQ(GetAttrFloat(item, "Angle", 0.0f), 0.785398f);
    EXPECT_EQ(GetAttrColor(item, "Color", 0xFF000000u), 0x80102030u);
    EXPECT_FALSE(GetAttrBoolDefault(item, "Visible", true));
    QList<uint64_t> idsBack;
    GetAttrInt64List(item, "IDs", idsBack);
    EXPECT_EQ(idsBack, ids);
    QStringList files;
    GetAttrStringList(item, "Files", files, "|");
    EXPECT_EQ(files, (QStringList{"a b.png", "c.png"}));
    EXPECT_EQ(GetAttrInt(item, "Missing", 8), 8);
}

// Texts read by name are those stored, whatever was read before: values
// that repeat (command and kind names), that differ by a byte, that are long,
// empty or not ASCII, and copies changed by the caller.
TEST(KpHelperXmlText, TextsReadAreTheStoredTexts) {
    Document doc;
    Element root = doc.setDocumentElement(doc.createElement("Commands"));
    // The pool holds near twins, such as a name one letter shorter and one a digit longer, which a
    // lookup by length or by prefix alone would mix up.
    const char* const pool[] = {"Item_Create", "Item_Creat", "Item_Create2", "Item_Delete", "Slide_Add", "A", "B", "",
                                "\xC3\xA9t\xC3\xA9", "Items_Move", "Items_Flip", "Items_Adjust", "Slide_Remove",
                                "a text longer than the short ones kept for sharing, read again and again"};
    uint64_t state = 0x243F6A8885A308D3ull;
    auto next = [&] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    // Keeps pointers to string literals, which live as long as the program, in the order in which
    // the child elements are appended.
    std::vector<const char*> stored;
    for (int i = 0; i < 600; ++i) {
        // Runs of the same value, as in a command file, and jumps between many.
        const char* value = (i % 10 < 6 && !stored.empty()) ? stored.back() : pool[next() % std::size(pool)];
        stored.push_back(value);
        root.appendChildElement("Command").setAttribute("Name", value);
    }
    size_t i = 0;
    // The index moves in step with the siblings, so stored[i] is the text written to this child.
    for (Element c = root.firstChildElement(); c; c = c.nextSiblingElement(), ++i) {
        const QString expected = QString::fromUtf8(stored[i]);
        QString text = GetAttrText(c, "Name");
        ASSERT_EQ(text, expected) << i;
        // The equality above also holds between a null and an empty string, so the empty pool
        // entry needs this separate check.
        ASSERT_FALSE(text.isNull()) << "a present text is never the absent one";
        text += QStringLiteral("changed");  // the caller's copy only
        // Passes the name as a QString where the first read used a plain literal, so both forms of
        // the name are covered.
        ASSERT_EQ(GetAttrText(c, QStringLiteral("Name")), expected) << i;
        QString out;
        GetAttrString(c, "Name", out, QStringLiteral("dflt"));
        ASSERT_EQ(out, expected) << i;
        ASSERT_TRUE(GetAttrText(c, "Missing").isNull());
        ASSERT_EQ(GetAttrString(c, "Missing", QStringLiteral("dflt")), "dflt");
    }
}

// Integers written by the typed writers are their decimal text in ordinary
// and in write-only documents, and read back as written.
TEST(KpHelperXmlText, IntegerWritersGiveTheDecimalText) {
    uint64_t state = 0xB7E151628AED2A6Bull;
    auto next = [&] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    // An independent reference for the expected text. std::to_chars ignores the locale and writes
    // no terminator, so the string is built from the start and end pointers.
    auto decimal = [](auto v) {
        char buf[32];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    };
    Document ordinary;
    Document writeOnly = Document::writeOnly();
    Element ordinaryRoot = ordinary.setDocumentElement(ordinary.createElement("Items"));
    for (int n = 0; n < 3000; ++n) {
        // The random shift of 0 to 63 bits gives numbers of every magnitude, and keeps the sign.
        // Large shifts often end at 0 or -1, and 0 is the case in which the attribute is removed.
        const int64_t v = int64_t(next()) >> (next() % 64);
        const int32_t small = int32_t(v);
        const uint32_t id = uint32_t(next() >> (next() % 32));
        QList<uint64_t> ids;
        // Between none and four ids; an empty list must leave no attribute.
        for (int k = int(next() % 5); k > 0; --k) ids.append(next() >> (next() % 64));
        QList<int64_t> signedIds;
        // Same bits, read as signed. The expected list text is built from these, as unsigned ids
        // are written in signed form too: an id with all bits set is written as -1 and reads back
        // as all ones.
        for (uint64_t u : ids) signedIds.append(int64_t(u));
        for (const Document* d : {&ordinary, &writeOnly}) {
            // In the ordinary document each element joins the tree; in the write-only one it is
            // created but not attached to a parent.
            Element e = d == &ordinary ? ordinaryRoot.appendChildElement("Item") : d->createElement("Item");
            SetAttrInt64(e, "NetID", v);
            SetAttrInt64(e, QStringLiteral("Target"), v);
            SetAttrInt(e, "Size", small, 7);
            SetAttrInt(e, QStringLiteral("Count"), small, 7);
            SetId(e, id);
            SetAttrInt64List(e, "IDs", ids);
            SetAttrInt64List(e, QStringLiteral("Whole"), signedIds);
            SCOPED_TRACE(v);
            // A null pointer stands for an absent attribute and must be tested before a
            // std::string is made from it.
            auto text = [&](const char* name) {
                const char* t = e.attributeUtf8(name);
                return t ? std::string(t) : std::string("<absent>");
            };
            EXPECT_EQ(text("NetID"), v ? decimal(v) : "<absent>");
            EXPECT_EQ(text("Target"), v ? decimal(v) : "<absent>");
            EXPECT_EQ(text("Size"), small != 7 ? decimal(small) : "<absent>");
            EXPECT_EQ(text("Count"), small != 7 ? decimal(small) : "<absent>");
            EXPECT_EQ(text("ID"), id ? decimal(id) : "<absent>");
            std::string list;
            for (int64_t s : signedIds) list += decimal(s) + ",";
            EXPECT_EQ(text("IDs"), ids.isEmpty() ? "<absent>" : list);
            EXPECT_EQ(text("Whole"), ids.isEmpty() ? "<absent>" : list);
            // Has to start at 0: when v is 0 nothing was written, and the reader leaves the
            // variable alone.
            int64_t back = 0;
            GetAttrInt64(e, "NetID", back);
            EXPECT_EQ(back, v);
            // The default must match the 7 given to the writer, since a value of 7 was removed and
            // comes back only through it.
            EXPECT_EQ(GetAttrInt(e, "Size", 7), small);
            EXPECT_EQ(GetId(e), id);
            QList<uint64_t> idsBack;
            GetAttrInt64List(e, "IDs", idsBack);
            EXPECT_EQ(idsBack, ids);
        }
    }
}

// NetIDs read from a parsed document, where the reader may look ahead of a
// value, are what the byte-by-byte reading gives for every length, sign,
// blank and overflow; a value set after the parse is read byte by byte.
TEST(KpHelperXmlText, NetIdsReadAheadInAParsedDocument) {
    uint64_t state = 0x13198A2E03707344ull;
    auto next = [&] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    // Built by hand because the typed writers cannot produce blanks, plus signs, missing digits or
    // overflowing numbers.
    QByteArray xml = "<Items>";
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        if (next() % 10 == 0) text += " ";
        if (next() % 4 == 0) text += next() % 3 ? "-" : "+";
        // Gives 0 to 22 digits. The largest signed 64-bit value has 19, so both the last fitting
        // lengths and overflow are reached.
        const int digits = int(next() % 23);
        for (int k = 0; k < digits; ++k) text += char('0' + next() % 10);
        if (next() % 6 == 0) text += next() % 2 ? "x" : "9";
        xml += "<I NetID=\"" + QByteArray::fromStdString(text) + "\"/>";
    }
    xml += "</Items>";
    Document doc;
    ASSERT_TRUE(doc.loadBytes(xml).ok());
    int count = 0;
    for (Element e = doc.documentElement().firstChildElement(); e; e = e.nextSiblingElement(), ++count) {
        const char* text = e.attributeUtf8("NetID");
        ASSERT_TRUE(doc.readsAhead(text));
        SCOPED_TRACE(text);
        // The two variables start with different numbers, so a reader that stored nothing would
        // make the comparison fail instead of passing by chance.
        int64_t slow = 5, fast = 6;
        FromText::Int64(text, slow);
        FromText::Int64(text, fast, true);
        ASSERT_EQ(fast, slow);
        // The C library is the outside reference: it skips blanks, gives 0 without digits and
        // clamps on overflow, so 22 digits starting with a nonzero one read as
        // 9223372036854775807.
        ASSERT_EQ(slow, std::strtoll(text, nullptr, 10));
        uint64_t slowBits = 5, fastBits = 6;
        FromText::Int64(text, slowBits);
        FromText::Int64(text, fastBits, true);
        ASSERT_EQ(fastBits, slowBits);
    }
    // Without this the test would also pass if the loop ended early or found no elements.
    EXPECT_EQ(count, 3000);
    // Set after the parse, longer than any value parsed: not in the parsed text.
    Element last = doc.documentElement().lastChildElement();
    last.setAttribute("NetID", " -00000000000000000000000000000000000000001700000000000000123");
    const char* text = last.attributeUtf8("NetID");
    EXPECT_FALSE(doc.readsAhead(text));
    int64_t value = 0;
    // The flag is asked for this very text, not for the document as a whole, because one document
    // can hold both parsed and later set values.
    FromText::Int64(text, value, doc.readsAhead(text));
    // The long run of zeros adds no value and must not be taken for overflow, however many
    // characters it has.
    EXPECT_EQ(value, -1700000000000000123);
    // Absent: the value stays.
    FromText::Int64(nullptr, value, false);
    EXPECT_EQ(value, -1700000000000000123);
}

// Ids, counts, scales and flags are read in the caller when their text is a
// few digits; every text (digits of every length, signs, blanks, points,
// exponents, other bytes, what follows the digits) reads as the text
// readers read it.
TEST(KpHelperXmlText, ShortNumbersReadAsTheTextReaders) {
    namespace U = KpHelperString::Utf8;
    uint64_t state = 0xA4093822299F31D0ull;
    auto next = [&] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    // The repeated empty entries raise the share of plain digits among the generated texts; the
    // tails below do the same.
    const char* const heads[] = {"", "", "", "", "-", "+", " ", "0", "00"};
    // The slash and the colon are the ASCII neighbours of 0 and 9, so a digit test that is off by
    // one at either end would be caught. The last byte is negative where char is signed.
    const char* const tails[] = {"", "", "", ".5", "e3", "x", " ", ",", "\xC3\xA9", "/", ":", "\x80"};
    // Fixed texts for the edges that random digits would rarely hit: nine against ten digits, and
    // the last value that fits 32 bits with the one after it, signed and unsigned.
    std::vector<std::string> texts = {"0", "1", "9", "10", "00", "999999999", "1000000000", "4294967295", "4294967296",
                                      "2147483647", "2147483648", "", "-0", "1.0", "0x1"};
    for (int n = 0; n < 40000; ++n) {
        std::string t = heads[next() % std::size(heads)];
        const int digits = int(next() % 13);
        for (int k = 0; k < digits; ++k) t += char('0' + next() % 10);
        texts.push_back(t + tails[next() % std::size(tails)]);
    }
    for (const std::string& t : texts) {
        SCOPED_TRACE(::testing::PrintToString(t));
        const char* text = t.c_str();
        // The reference reads 64 bits and keeps the low 32, so 4294967296 gives 0 and 4294967295
        // stays whole.
        ASSERT_EQ(FromText::Id(text), uint32_t(uint64_t(U::StringToInt64(std::string_view(t)))));
        int32_t i = 7;
        FromText::Int(text, i, 5);
        ASSERT_EQ(i, U::StringToInt(std::string_view(t)));
        float f = 7.0f;
        FromText::Float(text, f, 5.0f);
        const float expected = U::StringToFloat(std::string_view(t));
        // Compares the bits because == treats 0 and -0 as equal, and texts such as -0 are among
        // the inputs.
        ASSERT_EQ(std::memcmp(&f, &expected, sizeof f), 0);
        VARIANT_BOOL b = 7;
        FromText::VariantBool(text, b, 5);
        // The single character 0 is the one text that reads false; 00, -0 and the empty text all
        // read true.
        ASSERT_EQ(b, t == "0" ? VARIANT_FALSE : VARIANT_TRUE);
    }
    // Absent texts give the defaults.
    EXPECT_EQ(FromText::Id(nullptr), 0u);
    int32_t i = 7;
    FromText::Int(nullptr, i, 5);
    EXPECT_EQ(i, 5);
    float f = 7.0f;
    FromText::Float(nullptr, f, 5.0f);
    EXPECT_EQ(f, 5.0f);
    VARIANT_BOOL b = 7;
    FromText::VariantBool(nullptr, b, 5);
    // The default is handed back as passed, not turned into VARIANT_TRUE.
    EXPECT_EQ(b, 5);
}
