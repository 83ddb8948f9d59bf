/*
 * Checks how a KpVariant holds, shares, converts and refers to values. The first tests fix type
 * codes, reference counts and array contents; they build variants, copy or move them, and read
 * them back through accessors. Conversions run through a table of rows that one parameterised test
 * feeds to changeType, comparing both the result code and the output. By-reference variants are
 * checked against local variables, which have to outlive the variant pointing at them. The last
 * tests pin number texts under a changed process locale and the mapping between date numbers and
 * calendar days.
 */
#include "TestObjects.h"

#include "platform/com/KpVariant.h"
#include "VariantPrinter.h"

#include <QDateTime>
#include <clocale>
#include <gtest/gtest.h>

using namespace kptest;

namespace {

// The codes up to 23 are plain numbers, while VT_ARRAY and VT_BYREF are single high bits. That is
// why the other tests can combine them with an element type, as in VT_ARRAY | VT_I4, without
// touching the low part.
TEST(KpVariant, VartypeCodesKeepTheirValues) {
    const std::pair<VARTYPE, int> codes[] = {
        {VT_EMPTY, 0}, {VT_NULL, 1}, {VT_I2, 2}, {VT_I4, 3}, {VT_R4, 4}, {VT_R8, 5}, {VT_CY, 6}, {VT_DATE, 7},
        {VT_BSTR, 8}, {VT_DISPATCH, 9}, {VT_ERROR, 10}, {VT_BOOL, 11}, {VT_VARIANT, 12}, {VT_UNKNOWN, 13},
        {VT_DECIMAL, 14}, {VT_I1, 16}, {VT_UI1, 17}, {VT_UI2, 18}, {VT_UI4, 19}, {VT_I8, 20}, {VT_UI8, 21},
        {VT_INT, 22}, {VT_UINT, 23}, {VT_ARRAY, 0x2000}, {VT_BYREF, 0x4000}};
    for (auto [vt, value] : codes) EXPECT_EQ(int(vt), value);
    EXPECT_EQ(KpVariant(true).boolVal(), VARIANT_TRUE);
    // Any nonzero input becomes VARIANT_TRUE, so 5 is not stored as 5. The conversion table relies
    // on this too: true turns into the number -1 and the text "-1".
    EXPECT_EQ(KpVariant::fromBool(5).boolVal(), VARIANT_TRUE);
    EXPECT_TRUE(KpVariant::missing().isMissing());
    // A missing argument is an error variant carrying this particular code, which also explains
    // why the table refuses to convert it to VT_I4.
    EXPECT_EQ(KpVariant::missing().scode(), DISP_E_PARAMNOTFOUND);
}

// Every expected count is relative to base, so the test does not depend on how many references the
// object starts with.
TEST(KpVariant, InterfacePointersHoldOneReferencePerCopy) {
    auto thing = CTestThing::create();
    // unk is a raw pointer and owns nothing. It stays usable because thing keeps the object alive
    // to the end of the test.
    IUnknown* unk = thing.as<IUnknown>().get();
    const ULONG base = thing->refCount();
    {
        KpVariant a(unk);
        EXPECT_EQ(a.vt(), VT_UNKNOWN);
        EXPECT_EQ(thing->refCount(), base + 1);
        KpVariant b = a;
        EXPECT_EQ(thing->refCount(), base + 2);
        EXPECT_EQ(b, a);
        // The reference passes from b to c, so the count stays at base + 2. b must end up empty,
        // or both would release the same reference later.
        KpVariant c = std::move(b);
        EXPECT_EQ(thing->refCount(), base + 2) << "moving takes no reference";
        EXPECT_TRUE(b.isEmpty());
        // a and c each held one reference. Overwriting c with a number gives its reference back
        // and leaves only the one in a.
        c = KpVariant(int32_t(3));
        EXPECT_EQ(thing->refCount(), base + 1) << "assigning over a pointer releases it";
        // An assignment that released the old value before taking the new one could drop the
        // object here; the count has to stay at base + 1.
        a = a; // self-assignment keeps the reference
        EXPECT_EQ(thing->refCount(), base + 1);
        QList<KpVariant> list{a, a};
        // The list holds two copies of a, which with a itself makes base + 3. Building the array
        // from the list adds nothing, so the array shares the list's elements.
        KpVariant array(list);
        EXPECT_EQ(thing->refCount(), base + 3);
        // Clearing the list drops only its own share. The two elements live on in the array, and
        // the count below stays at base + 3.
        list.clear();
        KpVariant arrayCopy = array;
        EXPECT_EQ(arrayCopy.variants().size(), 2);
        EXPECT_EQ(thing->refCount(), base + 3) << "array elements are shared, not re-referenced, on copy";
    }
    // Leaving the block destroys a, the array and its copy. A count above base here would mean a
    // leaked reference, one below it a double release.
    EXPECT_EQ(thing->refCount(), base);
}

TEST(KpVariant, HoldsBytesTextsAndVariantLists) {
    // The length is given because the data starts with a zero byte; without it QByteArray would
    // stop there and hold nothing. The six bytes are 00, 01, FF and the letters z, i, p.
    const QByteArray bytes("\x00\x01\xFFzip", 6);
    KpVariant b(bytes);
    EXPECT_EQ(b.vt(), VT_ARRAY | VT_UI1);
    EXPECT_TRUE(b.isArray());
    EXPECT_EQ(b.bytes(), bytes);
    EXPECT_EQ(b.bstr(), QString()) << "accessors of other types answer empty";

    KpVariant t(QStringList{QStringLiteral("0.000000"), QStringLiteral("1024.000000")});
    EXPECT_EQ(t.vt(), VT_ARRAY | VT_BSTR);
    EXPECT_EQ(t.texts(), (QStringList{QStringLiteral("0.000000"), QStringLiteral("1024.000000")}));

    // Elements of a variant array keep their own types: the first stays a text and the second a
    // 32-bit number, which i4 reads back below.
    KpVariant l(QList<KpVariant>{KpVariant(QStringLiteral("1")), KpVariant(int32_t(2))});
    EXPECT_EQ(l.vt(), VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(l.variants().size(), 2);
    EXPECT_EQ(l.variants()[1].i4(), 2);

    KpVariant converted;
    // A byte array does not turn into a text, but asking for the type it already has succeeds and
    // yields the same bytes.
    EXPECT_EQ(b.changeType(VT_BSTR, &converted), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(b.changeType(VT_ARRAY | VT_UI1, &converted), S_OK);
    EXPECT_EQ(converted.bytes(), bytes);
}

TEST(KpVariant, ArraysOfAnyElementTypeConvertTheirElements) {
    HRESULT hr = E_FAIL;
    // Each element is converted to VT_I4 on its own, with halves going to the even neighbour: "1"
    // gives 1, 2.5 gives 2 and 3.5 gives 4.
    KpVariant ints = KpVariant::fromArray(VT_I4, {KpVariant(QStringLiteral("1")), KpVariant(2.5), KpVariant(3.5)}, &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(ints.vt(), VT_ARRAY | VT_I4);
    EXPECT_EQ(ints.arrayElements(), (QList<KpVariant>{KpVariant(int32_t(1)), KpVariant(int32_t(2)), KpVariant(int32_t(4))}));
    // variants answers only for arrays whose element type is VT_VARIANT, while arrayElements wraps
    // the elements of an array of another type in variants.
    EXPECT_TRUE(ints.variants().isEmpty()) << "not an array of variants";

    // One element that does not fit fails the whole array. 70000 is above the 16-bit maximum of
    // 32767, so the result is empty even though 1 would fit.
    EXPECT_TRUE(KpVariant::fromArray(VT_I2, {KpVariant(int32_t(1)), KpVariant(int32_t(70000))}, &hr).isEmpty());
    EXPECT_EQ(hr, DISP_E_OVERFLOW);
    // The element type is checked even when there are no elements to convert, so an empty list
    // does not hide a bad type.
    EXPECT_TRUE(KpVariant::fromArray(VT_NULL, {}, &hr).isEmpty());
    EXPECT_EQ(hr, DISP_E_BADVARTYPE);

    // Byte arrays are the same whichever way they are made.
    KpVariant bytes = KpVariant::fromArray(VT_UI1, {KpVariant(int32_t(1)), KpVariant(int32_t(255))});
    // Equality holds across both ways of building, so bytes made from numbers compare equal to
    // bytes made from a QByteArray.
    EXPECT_EQ(bytes, KpVariant(QByteArray("\x01\xFF", 2)));
    EXPECT_EQ(bytes.arrayElements(), (QList<KpVariant>{KpVariant::fromUI1(1), KpVariant::fromUI1(255)}));

    // Texts as an array of BSTR elements.
    EXPECT_EQ(KpVariant::fromArray(VT_BSTR, {KpVariant(int32_t(4))}).texts(), QStringList{QStringLiteral("4")});

    // An array by reference.
    QList<KpVariant> storage{KpVariant(int32_t(9))};
    // The variant keeps the address of the list and not a copy, so storage must outlive ref. Reads
    // and writes below go straight to it.
    KpVariant ref = KpVariant::byRef(VT_ARRAY | VT_I4, &storage);
    EXPECT_EQ(ref.dereferenced(), KpVariant::fromArray(VT_I4, {KpVariant(int32_t(9))}));
    // The assignment replaces the whole list, which grows from one element to three.
    EXPECT_EQ(ref.assignThroughRef(ints), S_OK);
    EXPECT_EQ(storage.size(), 3);
    // The element types must match exactly. The values 1 and 255 would fit into VT_I4, but
    // elements are not converted on this path.
    EXPECT_EQ(ref.assignThroughRef(bytes), DISP_E_TYPEMISMATCH) << "arrays keep their element type";
}

TEST(KpVariant, ByReferenceReadsAndWritesTheCallersStorage) {
    int32_t number = 41;
    KpVariant ref = KpVariant::byRef(VT_I4, &number);
    EXPECT_EQ(ref.vt(), VT_I4 | VT_BYREF);
    EXPECT_EQ(ref.dereferenced(), KpVariant(int32_t(41)));
    KpVariant text;
    // changeType follows the reference first and converts the number it finds there, so the caller
    // need not dereference.
    EXPECT_EQ(ref.changeType(VT_BSTR, &text), S_OK);
    EXPECT_EQ(text.bstr(), QStringLiteral("41"));
    // The value is converted to the type of the storage before it is written, here from the text
    // "42" to a 32-bit number. When that conversion fails, as with "x" below, the storage keeps
    // its old value.
    EXPECT_EQ(ref.assignThroughRef(KpVariant(QStringLiteral("42"))), S_OK);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(ref.assignThroughRef(KpVariant(QStringLiteral("x"))), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(number, 42);

    QString s;
    EXPECT_EQ(KpVariant::byRef(VT_BSTR, &s).assignThroughRef(KpVariant(2.5)), S_OK);
    EXPECT_EQ(s, QStringLiteral("2.5"));

    auto thing = CTestThing::create();
    const ULONG base = thing->refCount();
    IUnknown* slot = nullptr;
    KpVariant unkRef = KpVariant::byRef(VT_UNKNOWN, &slot);
    // The temporary variant releases its own reference at the end of the statement, so the one
    // left over belongs to slot.
    EXPECT_EQ(unkRef.assignThroughRef(KpVariant(thing.as<IUnknown>().get())), S_OK);
    EXPECT_EQ(thing->refCount(), base + 1) << "the caller's slot owns one reference";
    // Writing a null pointer must first release what slot held, or the count would stay at base +
    // 1. The cast picks the interface constructor, so this is a null interface and not an empty
    // variant.
    EXPECT_EQ(unkRef.assignThroughRef(KpVariant(static_cast<IUnknown*>(nullptr))), S_OK);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(thing->refCount(), base);

    // A null address is refused at construction, so a by-reference variant never has to be checked
    // for it when it is read or written.
    EXPECT_TRUE(KpVariant::byRef(VT_I4, nullptr).isEmpty());
}

// One row of the conversion table. When hr is a failure code, expected is not looked at, and those
// rows pass an empty variant to fill the place.
struct ConvertCase {
    KpVariant from;
    VARTYPE to;
    HRESULT hr;
    KpVariant expected;
    uint16_t flags = 0;
};

class KpVariantConvert : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(KpVariantConvert, ChangesTypeLikeAutomation) {
    const ConvertCase& c = GetParam();
    // out starts with a marker text so that a failed conversion which still wrote something is
    // noticed.
    KpVariant out = KpVariant(QStringLiteral("untouched"));
    HRESULT hr = c.from.changeType(c.to, &out, c.flags);
    EXPECT_EQ(hr, c.hr) << c.from.debugText().toStdString() << " -> " << c.to;
    if (SUCCEEDED(c.hr)) {
        EXPECT_EQ(out, c.expected) << c.from.debugText().toStdString() << " gave " << out.debugText().toStdString();
    } else {
        EXPECT_EQ(out.bstr(), QStringLiteral("untouched")) << "a failed conversion leaves out unchanged";
    }
}

const QString T(const char* s) { return QString::fromLatin1(s); }

// Currency counts ten-thousandths, so -12345 reads "-1.2345". In a decimal the second field is the
// scale: 12500 with scale 3 and the sign set is -12.5. The fourth field is the high part, so a 1
// there means 2 to the 64th, too large for VT_I8. Dates count days from 1899-12-30: 2.0 is
// 1900-01-01, and a whole day is written without a time.
INSTANTIATE_TEST_SUITE_P(
    Table, KpVariantConvert,
    ::testing::Values(
        // numbers to texts, full stop whatever the locale
        ConvertCase{KpVariant(int32_t(-42)), VT_BSTR, S_OK, KpVariant(T("-42"))},
        ConvertCase{KpVariant(2.5), VT_BSTR, S_OK, KpVariant(T("2.5"))},
        ConvertCase{KpVariant(0.1), VT_BSTR, S_OK, KpVariant(T("0.1"))},
        ConvertCase{KpVariant(1.0 / 3.0), VT_BSTR, S_OK, KpVariant(T("0.333333333333333"))},
        ConvertCase{KpVariant(1e20), VT_BSTR, S_OK, KpVariant(T("1E+20"))},
        ConvertCase{KpVariant(0.1f), VT_BSTR, S_OK, KpVariant(T("0.1"))},
        ConvertCase{KpVariant::fromUI8(18446744073709551615ull), VT_BSTR, S_OK, KpVariant(T("18446744073709551615"))},
        ConvertCase{KpVariant::fromCurrency(CY{-12345}), VT_BSTR, S_OK, KpVariant(T("-1.2345"))},
        ConvertCase{KpVariant::fromCurrency(CY{150000}), VT_BSTR, S_OK, KpVariant(T("15"))},
        ConvertCase{KpVariant::fromDecimal(DECIMAL{0, 3, DECIMAL_NEG, 0, 12500}), VT_BSTR, S_OK, KpVariant(T("-12.5"))},
        ConvertCase{KpVariant(true), VT_BSTR, S_OK, KpVariant(T("-1"))},
        ConvertCase{KpVariant(true), VT_BSTR, S_OK, KpVariant(T("True")), VARIANT_ALPHABOOL},
        ConvertCase{KpVariant(false), VT_BSTR, S_OK, KpVariant(T("False")), VARIANT_ALPHABOOL},
        ConvertCase{KpVariant(), VT_BSTR, S_OK, KpVariant(QString())},
        ConvertCase{KpVariant::fromDate(45000.5), VT_BSTR, S_OK, KpVariant(T("2023-03-15 12:00:00"))},
        ConvertCase{KpVariant::fromDate(2.0), VT_BSTR, S_OK, KpVariant(T("1900-01-01"))},
        // texts to numbers
        ConvertCase{KpVariant(T(" 12 ")), VT_I4, S_OK, KpVariant(int32_t(12))},
        ConvertCase{KpVariant(T("-3.75")), VT_R8, S_OK, KpVariant(-3.75)},
        ConvertCase{KpVariant(T("1.5e3")), VT_I2, S_OK, KpVariant::fromI2(1500)},
        ConvertCase{KpVariant(T("2.5")), VT_I4, S_OK, KpVariant(int32_t(2))},   // half to even
        ConvertCase{KpVariant(T("3.5")), VT_I4, S_OK, KpVariant(int32_t(4))},
        ConvertCase{KpVariant(T("1,5")), VT_R8, DISP_E_TYPEMISMATCH, KpVariant()},  // decimal comma is no number
        ConvertCase{KpVariant(T("abc")), VT_I4, DISP_E_TYPEMISMATCH, KpVariant()},
        ConvertCase{KpVariant(T("")), VT_I4, DISP_E_TYPEMISMATCH, KpVariant()},
        ConvertCase{KpVariant(T("inf")), VT_R8, DISP_E_TYPEMISMATCH, KpVariant()},
        ConvertCase{KpVariant(T("9223372036854775807")), VT_I8, S_OK, KpVariant::fromI8(INT64_MAX)},
        ConvertCase{KpVariant(T("2.5")), VT_CY, S_OK, KpVariant::fromCurrency(CY{25000})},
        ConvertCase{KpVariant(T("0.125")), VT_DECIMAL, S_OK, KpVariant::fromDecimal(DECIMAL{0, 3, 0, 0, 125})},
        ConvertCase{KpVariant(T("true")), VT_BOOL, S_OK, KpVariant(true)},
        ConvertCase{KpVariant(T("False")), VT_BOOL, S_OK, KpVariant(false)},
        ConvertCase{KpVariant(T("0")), VT_BOOL, S_OK, KpVariant(false)},
        ConvertCase{KpVariant(T("2023-03-15 12:00:00")), VT_DATE, S_OK, KpVariant::fromDate(45000.5)},
        ConvertCase{KpVariant(T("2023-03-15")), VT_DATE, S_OK, KpVariant::fromDate(45000.0)},
        ConvertCase{KpVariant(T("noon")), VT_DATE, DISP_E_TYPEMISMATCH, KpVariant()},
        // between numbers: range checks and rounding
        ConvertCase{KpVariant(int32_t(40000)), VT_I2, DISP_E_OVERFLOW, KpVariant()},
        ConvertCase{KpVariant(int32_t(-1)), VT_UI4, DISP_E_OVERFLOW, KpVariant()},
        ConvertCase{KpVariant(int32_t(255)), VT_UI1, S_OK, KpVariant::fromUI1(255)},
        ConvertCase{KpVariant(int32_t(256)), VT_UI1, DISP_E_OVERFLOW, KpVariant()},
        ConvertCase{KpVariant(-2.5), VT_I4, S_OK, KpVariant(int32_t(-2))},
        ConvertCase{KpVariant(1e10), VT_I4, DISP_E_OVERFLOW, KpVariant()},
        ConvertCase{KpVariant(1e300), VT_R4, DISP_E_OVERFLOW, KpVariant()},
        ConvertCase{KpVariant(int32_t(7)), VT_INT, S_OK, KpVariant::fromInt(7)},
        ConvertCase{KpVariant::fromUInt(7), VT_I4, S_OK, KpVariant(int32_t(7))},
        ConvertCase{KpVariant(true), VT_I4, S_OK, KpVariant(int32_t(-1))},
        ConvertCase{KpVariant(int32_t(5)), VT_BOOL, S_OK, KpVariant(true)},
        ConvertCase{KpVariant(), VT_I4, S_OK, KpVariant(int32_t(0))},
        ConvertCase{KpVariant::fromCurrency(CY{25000}), VT_I4, S_OK, KpVariant(int32_t(2))},
        ConvertCase{KpVariant::fromDecimal(DECIMAL{0, 0, 0, 1, 0}), VT_I8, DISP_E_OVERFLOW, KpVariant()},
        ConvertCase{KpVariant::fromDecimal(DECIMAL{0, 0, 0, 0, 77}), VT_UI1, S_OK, KpVariant::fromUI1(77)},
        ConvertCase{KpVariant(1.5), VT_DECIMAL, S_OK, KpVariant::fromDecimal(DECIMAL{0, 1, 0, 0, 15})},
        ConvertCase{KpVariant(45000.25), VT_DATE, S_OK, KpVariant::fromDate(45000.25)},
        ConvertCase{KpVariant(1e9), VT_DATE, DISP_E_OVERFLOW, KpVariant()},
        // kinds that do not convert
        ConvertCase{KpVariant::null(), VT_I4, DISP_E_TYPEMISMATCH, KpVariant()},
        ConvertCase{KpVariant(), VT_NULL, S_OK, KpVariant::null()},
        ConvertCase{KpVariant::missing(), VT_I4, DISP_E_TYPEMISMATCH, KpVariant()},
        ConvertCase{KpVariant(int32_t(1)), VT_ERROR, DISP_E_TYPEMISMATCH, KpVariant()},
        ConvertCase{KpVariant(int32_t(1)), VT_UNKNOWN, DISP_E_TYPEMISMATCH, KpVariant()},
        ConvertCase{KpVariant(int32_t(1)), VT_VARIANT, DISP_E_BADVARTYPE, KpVariant()},
        ConvertCase{KpVariant(int32_t(1)), VARTYPE(15), DISP_E_BADVARTYPE, KpVariant()},
        ConvertCase{KpVariant(static_cast<IUnknown*>(nullptr)), VT_DISPATCH, S_OK,
                    KpVariant(static_cast<IDispatch*>(nullptr))}));

TEST(KpVariantNumbers, TextsIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The text is copied because the pointer from setlocale may be overwritten by the next call,
    // which follows at once.
    const std::string saved = previous ? previous : "C";
    // A decimal-comma locale when the machine has one; the texts must not change either way.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // Qt keeps its own default locale apart from the C library's, so both are switched to cover
    // number code based on either.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(KpVariant(1234.5).toText().value_or(QString()), QStringLiteral("1234.5"));
    EXPECT_EQ(KpVariant(QStringLiteral("1234.5")).toDouble().value_or(0), 1234.5);
    EXPECT_EQ(kp::parseNumberText(QStringLiteral("1,5")), std::nullopt);
    // Both settings belong to the whole process and would leak into later tests. The checks above
    // use EXPECT and not ASSERT, so these lines run even when one fails.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(KpVariantDates, AutomationDatesMapToCalendarDays) {
    EXPECT_EQ(kp::dateTimeFromDate(0.0).date(), QDate(1899, 12, 30));
    // The whole part counts days and the fraction gives the time of day without its sign. So -1.25
    // is one day back, the 29th, at a quarter of the day, 06:00, and not 18:00 on the 28th.
    EXPECT_EQ(kp::dateTimeFromDate(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC));
    EXPECT_DOUBLE_EQ(kp::dateFromDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC)), -1.25);
    EXPECT_DOUBLE_EQ(kp::dateFromDateTime(QDateTime(QDate(2000, 1, 1), QTime(18, 0), Qt::UTC)), 36526.75);
    // A number too large for the calendar gives an invalid date instead of a wrapped one.
    EXPECT_FALSE(kp::dateTimeFromDate(1e12).isValid());
}

} // namespace
