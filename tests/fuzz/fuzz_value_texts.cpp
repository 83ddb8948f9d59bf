// Value texts of documents, items, settings and command records: every
// reader takes any text; numbers read are finite; what a reader gives back
// writes to a text that reads back to the same value (lists, colours, ids),
// and writing is stable after one read (matrices, rectangles: their text
// keeps six decimals).
#include "helpers/KpHelperString.h"
#include "FuzzCheck.h"

#include <cmath>

using namespace KpHelperString;

namespace {

bool finite(const QTransform& m) {
    for (qreal v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()})
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 14)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));

    QTransform m;
    ParseMatrix(text, m);
    KP_FUZZ_CHECK(finite(m));
    const QString m1 = FormatMatrix(m);
    QTransform m2;
    ParseMatrix(m1, m2);
    KP_FUZZ_CHECK(FormatMatrix(m2) == m1);

    const uint32_t c = ParseColor(text);
    KP_FUZZ_CHECK(ParseColor(FormatColor(c)) == c);

    const QRectF r = ParseRectF(text);
    KP_FUZZ_CHECK(std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
                  std::isfinite(r.height()));
    const QString r1 = FormatRectF(r);
    KP_FUZZ_CHECK(FormatRectF(ParseRectF(r1)) == r1);

    QList<int32_t> ints{7};
    ParseIntList(text, ints);
    QList<int32_t> intsBack;
    ParseIntList(FormatIntList(ints), intsBack);
    KP_FUZZ_CHECK(intsBack == ints);

    QList<uint64_t> ids;
    ParseInt64List(text, ids);
    QList<uint64_t> idsBack;
    ParseInt64List(FormatInt64List(ids), idsBack);
    KP_FUZZ_CHECK(idsBack == ids);

    const int64_t v = StringToInt64(text);
    KP_FUZZ_CHECK(StringToInt64(Int64ToString(v)) == v);
    const int32_t i = StringToInt(text);
    KP_FUZZ_CHECK(StringToInt(IntToString(i)) == i);
    KP_FUZZ_CHECK(StringToLong(FormatInt(StringToLong(text))) == StringToLong(text));
    StringToIntSafe(text);
    KP_FUZZ_CHECK(std::isfinite(StringToDouble(text)));
    KP_FUZZ_CHECK(std::isfinite(StringToFloat(text)));
    KP_FUZZ_CHECK(StringToBool(BoolToString(StringToBool(text))) == StringToBool(text));

    QStringList pieces{QStringLiteral("kept")};
    Split(text, QStringLiteral("|;"), pieces);
    for (const QString& p : pieces)
        KP_FUZZ_CHECK(!p.isEmpty());
    if (!text.contains(QLatin1Char('|')) && !text.contains(QLatin1Char(';')) && !text.isEmpty())
        KP_FUZZ_CHECK(pieces == QStringList{text});
    QStringList again;
    Split(JoinWithBar(pieces), QStringLiteral("|;"), again);
    KP_FUZZ_CHECK(again == pieces);
    return 0;
}
