// The background line set's text is written directly; it must be the text
// the XML layer prints for the same set built as elements, for defaults of
// every screen size and for sets read back with unusual values.
#include "canvas/document/KpSlideBackTextureLine.h"
#include "helpers/KpHelperXml.h"
#include "platform/xml/KpXml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

QString asElements(const KpSlideBackTextureLine& set) {
    kp::xml::Document doc;
    doc.setDocumentElement(doc.createElement("BackTextureLine"));
    const kp::xml::Element root = doc.documentElement();
    using namespace KpHelperXml;
    for (const auto& e : set.entries()) {
        kp::xml::Element p = root.appendChildElement("LineProperty");
        SetAttrInt(p, "Type", e->Type, 1);
        SetAttrColor(p, "color", e->Color, 0xFF000000u);
        SetAttrFloat(p, "Width", e->Width, 1.0f);
        SetAttrInt(p, "Dash", e->Dash, 0);
        SetAttrFloat(p, "HorizonRange", e->HorizonRange, 30.0f);
        SetAttrFloat(p, "VerticalRange", e->VerticalRange, 30.0f);
        SetAttrInt(p, "HorizontalCount", e->HorizontalCount, 4);
        SetAttrInt(p, "VerticalCount", e->VerticalCount, 3);
    }
    return root.xml();
}

} // namespace

TEST(BackTextureLineXml, TextIsWhatTheElementsPrint) {
    for (auto [w, h] : {std::pair{1024.0f, 768.0f}, {1920.0f, 1080.0f}, {1366.0f, 768.0f}, {0.0f, 0.0f}, {333.3f, 77.7f}}) {
        KpSlideBackTextureLine set(w, h);
        EXPECT_EQ(set.GetXml().toStdString(), asElements(set).toStdString()) << w << "x" << h;
    }
    // Values that are near their defaults, negative, fractional, huge, tiny
    // or not numbers at all; and eleven entries, so they are kept.
    QString text = QStringLiteral("<BackTextureLine>");
    const char* rows[] = {
        R"(Type="0" color="0,0,0,0," Width="1.0000001" Dash="-2" HorizonRange="30.0000004" VerticalRange="-0")",
        R"(Type="3" color="255,1,2,3," Width="0.1" HorizonRange="1e30" VerticalRange="1e-9" HorizontalCount="-7")",
        R"(Type="7" Width="nan" HorizonRange="inf" VerticalRange="-inf" VerticalCount="0")",
        R"(Type="-1" Width="16777216" HorizonRange="16777217" VerticalRange="3.14159265")",
        R"(Width="29.999999" HorizonRange="0.000001" VerticalRange="123456.789")",
    };
    for (int i = 0; i < 11; ++i) text += QStringLiteral("<LineProperty %1/>").arg(QString::fromUtf8(rows[i % 5]));
    text += QStringLiteral("</BackTextureLine>");
    KpSlideBackTextureLine read(1024, 768);
    read.LoadXml(text, 1);
    ASSERT_EQ(read.entries().size(), 11u);
    EXPECT_EQ(read.GetXml().toStdString(), asElements(read).toStdString());
    // No entries at all (a set read without its flag).
    KpSlideBackTextureLine empty(1024, 768);
    empty.LoadXml(text, 0);
    ASSERT_TRUE(empty.entries().empty());
    EXPECT_EQ(empty.GetXml().toStdString(), asElements(empty).toStdString());
    std::string utf8;
    read.GetXmlUtf8(utf8);
    EXPECT_EQ(QString::fromStdString(utf8), read.GetXml());
}

// The text of the last set written is used again for a set of the same
// values: sets that differ in one value of one entry, in turn with others,
// with both zeros and values of the same text but other bits, each give
// their own text.
TEST(BackTextureLineXml, EachSetGivesItsOwnTextWhenSetsFollowEachOther) {
    std::mt19937 rng(15);
    KpSlideBackTextureLine a(1024, 768), b(1024, 768), c(1920, 1080);
    auto pickReal = [&] {
        switch (rng() % 6) {
        case 0: return 0.0f;
        case 1: return -0.0f;
        case 2: return 30.0f;
        case 3: return std::nextafter(30.0f, 0.0f);
        case 4: return std::numeric_limits<float>::quiet_NaN();
        default: return std::uniform_real_distribution<float>(-100, 100)(rng);
        }
    };
    auto pickInt = [&] { return int32_t(rng() % 5) - 1; };
    int changedText = 0;
    std::string before;
    for (int round = 0; round < 3000; ++round) {
        KpSlideBackTextureLine& set = rng() % 3 == 0 ? c : (rng() % 2 ? a : b);
        const auto& entries = set.entries();
        KpBackTextureLineProperty& e = *entries[rng() % entries.size()];
        switch (rng() % 8) {
        case 0: e.Type = pickInt(); break;
        case 1: e.Color = rng() % 2 ? 0xFF000000u : uint32_t(rng()); break;
        case 2: e.Width = pickReal(); break;
        case 3: e.Dash = pickInt(); break;
        case 4: e.HorizonRange = pickReal(); break;
        case 5: e.VerticalRange = pickReal(); break;
        case 6: e.HorizontalCount = pickInt() + 4; break;
        default: e.VerticalCount = pickInt() + 3; break;
        }
        std::string text;
        set.GetXmlUtf8(text);
        ASSERT_EQ(QString::fromStdString(text), asElements(set)) << "round " << round;
        changedText += text != before;
        before = text;
    }
    EXPECT_GT(changedText, 1500);
}

// Reading the UTF-8 text gives the entries reading the same text as a string
// gives, whatever was read before it (the same text, another text, the same
// text for another screen), for empty, broken, short and long texts.
TEST(BackTextureLineXml, Utf8TextReadsAsTheStringReads) {
    auto fields = [](const KpSlideBackTextureLine& set) {
        std::vector<std::string> out;
        for (const auto& e : set.entries()) {
            char row[200];
            std::snprintf(row, sizeof row, "%d %08x %a %d %a %a %d %d", e->Type, unsigned(e->Color), double(e->Width),
                          e->Dash, double(e->HorizonRange), double(e->VerticalRange), e->HorizontalCount,
                          e->VerticalCount);
            out.push_back(row);
        }
        return out;
    };
    const QString eleven = [] {
        QString t = QStringLiteral("<BackTextureLine>");
        for (int i = 0; i < 11; ++i)
            t += QStringLiteral("<LineProperty Type=\"%1\" Width=\"%2\" HorizonRange=\"%3\"/>").arg(i).arg(i * 0.5).arg(
                10 + i);
        return t + QStringLiteral("</BackTextureLine>");
    }();
    const QString twelve = QStringLiteral("<BackTextureLine>") + QStringLiteral("<LineProperty/>").repeated(12) +
                           QStringLiteral("</BackTextureLine>");
    const QString few = QStringLiteral("<BackTextureLine><LineProperty Type=\"3\"/></BackTextureLine>");
    const QString texts[] = {QString(),
                             QString(),
                             few,
                             few,
                             eleven,
                             eleven,
                             twelve,
                             QStringLiteral("<BackTextureLine><LineProperty Type=\"3\"/></BackTextureLine>"),
                             QStringLiteral("<BackTextureLine><LineProperty"),
                             eleven,
                             KpSlideBackTextureLine(1920, 1080).GetXml(),
                             KpSlideBackTextureLine(1920, 1080).GetXml(),
                             twelve};
    const std::pair<float, float> screens[] = {{1024, 768}, {1366, 768}, {1920, 1080}, {1024, 1080}, {-0.0f, 0.0f},
                                               {0.0f, 0.0f}, {1024, 768}};
    int round = 0;
    for (int pass = 0; pass < 3; ++pass)
        for (const QString& text : texts) {
            const auto [w, h] = screens[(round++ + pass) % 7];
            SCOPED_TRACE(text.left(60).toStdString() + " " + std::to_string(w) + "x" + std::to_string(h));
            KpSlideBackTextureLine expected(w, h);
            expected.LoadXml(text, 1);
            const QByteArray utf8 = text.toUtf8();
            KpSlideBackTextureLine read(w, h);
            read.LoadXmlUtf8(text.isNull() ? nullptr : utf8.constData(), 1);
            EXPECT_EQ(fields(read), fields(expected));
            // A second read into the same set replaces what it holds.
            read.LoadXmlUtf8(utf8.constData(), 1);
            EXPECT_EQ(fields(read), fields(expected));
            // A change to the entries read stays with that set.
            for (const auto& e : read.entries()) e->HorizontalCount += 7;
            KpSlideBackTextureLine again(w, h);
            again.LoadXmlUtf8(utf8.constData(), 1);
            EXPECT_EQ(fields(again), fields(expected));
            read.LoadXmlUtf8(utf8.constData(), 0);
            EXPECT_TRUE(read.entries().empty());
        }
}
