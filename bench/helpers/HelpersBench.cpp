// Throughput of the text forms and typed attributes that every document save
// and load runs for each item.
#include "helpers/KpHelperXml.h"

#include <benchmark/benchmark.h>

namespace {

// Six numbers, each closed by a comma: a turn of 30 degrees (0.866025 is its cosine, 0.5 its sine)
// and a shift of 120.5 and -45.25.
void BM_ParseMatrix(benchmark::State& state) {
    const QString text = QStringLiteral("0.866025,0.500000,-0.500000,0.866025,120.500000,-45.250000,");
    QTransform m;
    for (auto _ : state) {
        KpHelperString::ParseMatrix(text, m);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_ParseMatrix);

void BM_ParseMatrixDecimalComma(benchmark::State& state) {
    // The same six numbers as in BM_ParseMatrix, but here the comma is both decimal sign and
    // separator. The text has twelve commas instead of six, so 0,866025 has to be joined from two
    // pieces.
    const QString text = QStringLiteral("0,866025,0,500000,-0,500000,0,866025,120,500000,-45,250000,");
    QTransform m;
    for (auto _ : state) {
        KpHelperString::ParseMatrix(text, m);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_ParseMatrixDecimalComma);

void BM_FormatMatrix(benchmark::State& state) {
    // QTransform takes m11, m12, m21, m22, dx, dy, the same order as the numbers in the parsing
    // texts above.
    const QTransform m(0.866025, 0.5, -0.5, 0.866025, 120.5, -45.25);
    for (auto _ : state)
        benchmark::DoNotOptimize(KpHelperString::FormatMatrix(m));
}
BENCHMARK(BM_FormatMatrix);

void BM_SetAttrDouble(benchmark::State& state) {
    kp::xml::Document doc;
    kp::xml::Element e = doc.setDocumentElement(doc.createElement("Item"));
    const QString name = QStringLiteral("Factor");
    double v = 1.5;
    for (auto _ : state) {
        KpHelperXml::SetAttrDouble(e, name, v, 1.0);
        // Each pass writes a different number, so no pass repeats the text of the last one.
        // Starting at 1.5 and rising, it never meets the 1.0 given as last argument.
        v += 0.001;
    }
}
BENCHMARK(BM_SetAttrDouble);

void BM_GetAttrDouble(benchmark::State& state) {
    kp::xml::Document doc;
    kp::xml::Element e = doc.setDocumentElement(doc.createElement("Item"));
    const QString name = QStringLiteral("Factor");
    KpHelperXml::SetAttrDouble(e, name, 1.2345678901234, 1.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(KpHelperXml::GetAttrDouble(e, name, 1.0));
}
BENCHMARK(BM_GetAttrDouble);

// Parse and walk a document of N items with typical attributes.
void BM_LoadItems(benchmark::State& state) {
    kp::xml::Document src;
    kp::xml::Element root = src.setDocumentElement(src.createElement("Items"));
    for (int i = 0; i < state.range(0); ++i) {
        kp::xml::Element item = root.appendChildElement("Item");
        KpHelperXml::SetId(item, uint32_t(i + 1));
        // Values of this size are beyond 2^53, so a double could not tell neighbouring ids apart;
        // they have to travel as 64-bit integers.
        KpHelperXml::SetAttrInt64(item, "NetID", int64_t(1758000000000000000LL + i));
        KpHelperXml::SetAttrMatrix(item, "TransformMatrix", QTransform::fromTranslate(i, 2 * i));
        KpHelperXml::SetAttrColor(item, "Color", 0x80FF0000u, 0xFF000000u);
    }
    // Building and writing the source document happens once, before the loop; the timing covers
    // loading these bytes and the walk.
    const QByteArray bytes = src.toBytes();
    for (auto _ : state) {
        kp::xml::Document doc;
        doc.loadBytes(bytes);
        QTransform m;
        // The walk ends when the next sibling is a null element, which tests false. NetID and
        // Color are loaded with the document but not converted here; only the matrix and the id
        // are read.
        for (kp::xml::Element item = doc.documentElement().firstChildElement(); item;
             item = item.nextSiblingElement()) {
            KpHelperXml::GetAttrMatrix(item, "TransformMatrix", m);
            benchmark::DoNotOptimize(KpHelperXml::GetId(item));
        }
    }
    // Makes the report give items per second: with the argument 1000, each pass counts as 1000
    // items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadItems)->Arg(1000);

// The number texts of stored items and commands, one at a time.
void BM_ReadNetId(benchmark::State& state) {
    const std::string text = "1700000000000000123";
    for (auto _ : state) benchmark::DoNotOptimize(KpHelperString::Utf8::StringToInt64(text));
}
BENCHMARK(BM_ReadNetId);

void BM_ReadPointValue(benchmark::State& state) {
    const std::string text = "147.25";
    for (auto _ : state) benchmark::DoNotOptimize(KpHelperString::Utf8::StringToDouble(text));
}
BENCHMARK(BM_ReadPointValue);

// The same texts as attribute values give them: zero-terminated.
void BM_ReadNetIdAttribute(benchmark::State& state) {
    const std::string text = "1700000000000000123";
    for (auto _ : state) benchmark::DoNotOptimize(KpHelperString::Utf8::StringToInt64(text.c_str()));
}
BENCHMARK(BM_ReadNetIdAttribute);

void BM_ReadIdAttribute(benchmark::State& state) {
    // Two digits against the nineteen of BM_ReadNetIdAttribute, through the same call, show how
    // much of the time depends on the length.
    const std::string text = "17";
    for (auto _ : state) benchmark::DoNotOptimize(KpHelperString::Utf8::StringToInt64(text.c_str()));
}
BENCHMARK(BM_ReadIdAttribute);

// A parsed document's values, where sixteen bytes may be read ahead: a
// document's 14-digit and a command file's 19-digit NetIDs.
void BM_ReadNetIdAhead(benchmark::State& state) {
    std::string text = state.range(0) == 14 ? "51127860533187" : "1700000000000000123";
    // Room for the read-ahead that the true argument below allows. With 14 digits the zeros fill
    // positions 14 to 30, so even a sixteen-byte read that starts at the first zero ends at
    // position 29, inside the string. Without them such a read could leave the buffer.
    text.append(17, '\0');
    for (auto _ : state) benchmark::DoNotOptimize(KpHelperString::Utf8::StringToInt64(text.c_str(), true));
}
BENCHMARK(BM_ReadNetIdAhead)->Arg(14)->Arg(19);

void BM_ReadScaleAttribute(benchmark::State& state) {
    const std::string text = "1";
    for (auto _ : state) benchmark::DoNotOptimize(KpHelperString::Utf8::StringToFloat(text.c_str()));
}
BENCHMARK(BM_ReadScaleAttribute);

// The eight numbers of an item's "Bound" box, read a group at a time.
void BM_ReadBoundNumbers(benchmark::State& state) {
    const std::string text = "147.25,10.00,320.50,10.00,320.50,96.75,147.25,96.75,";
    for (auto _ : state) {
        double values[32];
        // The pointer and the comma count are set anew in each pass, so every pass reads the whole
        // list from its first number. The array has room for 32 values and the box needs 8.
        const char* p = text.c_str();
        int commas = 0;
        benchmark::DoNotOptimize(KpHelperString::Utf8::ReadRealList(p, values, 32, commas));
        benchmark::DoNotOptimize(values);
    }
    // Counts numbers, not boxes: eight for each pass.
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_ReadBoundNumbers);

// The same box where the text may be read ahead: repeated numbers are taken
// from their first reading.
void BM_ReadBoundNumbersAhead(benchmark::State& state) {
    // Of the eight numbers only four differ: 147.25, 10.00, 320.50 and 96.75 each come twice, so
    // half of them can be repeats.
    std::string text = "147.25,10.00,320.50,10.00,320.50,96.75,147.25,96.75,";
    text.append(17, '\0');
    for (auto _ : state) {
        double values[32];
        const char* p = text.c_str();
        int commas = 0;
        benchmark::DoNotOptimize(KpHelperString::Utf8::ReadRealList(p, values, 32, commas, true));
        benchmark::DoNotOptimize(values);
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_ReadBoundNumbersAhead);

void BM_ReadIdList(benchmark::State& state) {
    const std::string text = "1699999999999999999,1700000000000000042,";
    for (auto _ : state) {
        // Made inside the loop on purpose: the timing includes the list's own allocation, which a
        // list kept between passes could save.
        QList<uint64_t> fresh;  // as a command being read has
        KpHelperString::Utf8::ParseInt64List(text, fresh);
        benchmark::DoNotOptimize(fresh);
    }
}
BENCHMARK(BM_ReadIdList);

void BM_WriteNetId(benchmark::State& state) {
    char text[KpHelperString::Utf8::kIntegerTextRoom];
    int64_t v = 1700000000000000000LL;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KpHelperString::Utf8::IntegerText(text, v++));
        // Tells the compiler that memory may be read here, so the digits written to the buffer
        // count as used and the writes cannot be dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WriteNetId);

void BM_WritePointValue(benchmark::State& state) {
    std::string out;
    double v = 147.25;
    for (auto _ : state) {
        // The number is appended, so without this the text would grow with each pass. Clearing a
        // std::string keeps its room in practice, so later passes need no new allocation.
        out.clear();
        KpHelperString::Utf8::AppendFixed(out, v, 2);
        v += 0.01;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_WritePointValue);

// A command name read from many commands in turn.
void BM_GetAttrTextRepeated(benchmark::State& state) {
    kp::xml::Document doc;
    kp::xml::Element e = doc.setDocumentElement(doc.createElement("Command"));
    e.setAttribute("Name", "Item_Create");
    for (auto _ : state) benchmark::DoNotOptimize(KpHelperXml::GetAttrText(e, "Name"));
}
BENCHMARK(BM_GetAttrTextRepeated);

} // namespace
