// The saved form: escapes of special characters, typed values written
// independently of the locale in their shortest exact text, and pre-printed
// text of print-only documents printed where it stands (KpXmlPrinting.cpp).
#include "platform/xml/KpXml.h"
#include "helpers/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using kp::xml::Attribute;
using kp::xml::Document;
using kp::xml::Element;

// Readable failure messages for Qt strings.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

TEST(XmlAttributes, SpecialCharactersRoundTrip) {
    const QString values[] = {"a\"b'c", "<tag>&amp;", "line1\nline2\tx\r", "  lead and trail  ", QStringLiteral("\u20ac\U0001F600")};
    for (const QString& v : values) {
        Document doc;
        doc.setDocumentElement(doc.createElement("a")).setAttribute("V", v);
        Document back = Document::fromXml(doc.toString());
        EXPECT_EQ(back.documentElement().attribute("V").value_or("<absent>"), v) << doc.toString().toStdString();
    }
}

TEST(XmlAttributes, TypedValuesAreLocaleIndependentAndExact) {
    kptest::DecimalCommaLocale german;

    Document doc;
    Element e = doc.setDocumentElement(doc.createElement("e"));
    e.setAttributeInt32("I", -2147483647 - 1);
    e.setAttributeUInt32("U", 4294967295u);
    e.setAttributeInt64("L", -9223372036854775807LL - 1);
    e.setAttributeUInt64("UL", 18446744073709551615ULL);
    e.setAttributeDouble("D", 0.1);
    e.setAttributeDouble("D2", 1.0);
    e.setAttributeDouble("D3", -1234.5678);
    e.setAttributeDouble("D4", 1e300);
    e.setAttributeDouble("D5", 1e-300);
    e.setAttributeFloat("F", 0.1f);
    e.setAttributeFloat("F2", 3.4028235e38f);
    e.setAttributeBool("T", true);
    e.setAttributeBool("B", false);
    EXPECT_EQ(e.attribute("I"), "-2147483648");
    EXPECT_EQ(e.attribute("U"), "4294967295");
    EXPECT_EQ(e.attribute("L"), "-9223372036854775808");
    EXPECT_EQ(e.attribute("UL"), "18446744073709551615");
    EXPECT_EQ(e.attribute("D"), "0.1");
    EXPECT_EQ(e.attribute("D2"), "1");
    EXPECT_EQ(e.attribute("D3"), "-1234.5678");
    EXPECT_EQ(e.attribute("D4"), "1e+300");
    EXPECT_EQ(e.attribute("D5"), "1e-300");
    EXPECT_EQ(e.attribute("F"), "0.1");
    EXPECT_EQ(e.attribute("F2"), "3.4028235e+38");
    EXPECT_EQ(e.attribute("T"), "1");
    EXPECT_EQ(e.attribute("B"), "0");

    // Every double written reads back to exactly the same value.
    uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 2000; ++i) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        double v;
        std::memcpy(&v, &state, sizeof v);
        if (!std::isfinite(v))
            continue;
        e.setAttributeDouble("R", v);
        const QByteArray text = e.attribute("R")->toLatin1();
        EXPECT_FALSE(text.contains(',')) << text.constData();
        double back = 0;
        std::from_chars(text.constData(), text.constData() + text.size(), back);
        EXPECT_EQ(back, v) << text.constData();
    }
    if (!german.cLocaleActive())
        GTEST_LOG_(INFO) << "no German C locale available; only the Qt default locale was changed";
}

// A reader done with part of a large parsed document gives its nodes back as
// it goes; the rest of the document, and elements made or copied in after
// (which may sit where freed nodes were), behave as in an untouched one.

TEST(XmlAttributes, WholeNumbersWriteTheirShortestText) {
    Document doc;
    Element e = doc.setDocumentElement(doc.createElement("e"));
    auto general = [](auto v) {
        char buf[400];
        const auto mag = std::fabs(v);
        auto r = (mag == 0 || (mag >= 1e-7 && mag < 1e21))
                     ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                     : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
        return QString::fromLatin1(buf, qsizetype(r.ptr - buf));
    };
    for (double v : {0.0, -0.0, 1.0, -1.0, 30.0, 100.0, 16777215.0, 16777216.0, 16777217.0, -16777216.0, 1e15, 2.5, -7.0}) {
        e.setAttributeDouble("D", v);
        EXPECT_EQ(e.attribute("D"), general(v)) << v;
        e.setAttributeFloat("F", float(v));
        EXPECT_EQ(e.attribute("F"), general(float(v))) << v;
    }
}

// New elements are filled without searching their attributes; whatever is
// set, reset, removed and set again through any handle, they end up exactly
// as an element read from text that gets the same changes.

TEST(XmlPrintedText, PrintsInPlaceOfTheElementsItStandsFor) {
    // The same document built with ordinary elements and with their text.
    auto build = [](bool printed) {
        Document d;
        if (printed) d.setPrintOnly();
        d.appendProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='UTF-8'"));
        Element root = d.setDocumentElement(d.createElement("WorkSpace"));
        root.setAttribute("Name", "a \"quoted\" & <odd>\x01 name");
        Element slides = root.appendChildElement("Slides");
        for (int s = 0; s < 3; ++s) {
            Element slide = slides.appendChildElement("Slide");
            slide.setAttributeInt32("Index", s);
            // Long values with every escape: the same on slides 0 and 2 and
            // under a second name, another of the same length on slide 1.
            std::string lines(300, 'x');
            for (int c = 1; c < 128; ++c) lines += char(c);
            std::string other = lines;
            other[150] = '&';
            slide.setAttribute("TextureLine", (s == 1 ? other : lines).c_str());
            slide.setAttribute("Again", lines.c_str());
            Element items = d.createElement("Items");
            Element deleted = slide.appendChildElement("DeleteItems");
            for (int i = 0; i < 4; ++i) {
                const bool asText = printed && i != 2;  // one item in the middle as an element
                if (asText) {
                    std::string text = "<Item N=\"" + std::to_string(i) + "\"><RenderProperty/></Item>";
                    EXPECT_TRUE(items.appendPrintedText(text));
                } else {
                    Element item = items.appendChildElement("Item");
                    item.setAttributeInt32("N", i);
                    item.appendChildElement("RenderProperty");
                }
            }
            if (s == 1) {
                if (printed) EXPECT_TRUE(deleted.appendPrintedText("<Item N=\"9\"/>"));
                else deleted.appendChildElement("Item").setAttributeInt32("N", 9);
            }
            if (printed) EXPECT_TRUE(items.appendPrintedText(std::string()));  // nothing to place
            slide.appendChild(items);
            slide.appendChildElement("After").setText(QStringLiteral("t & <u>"));
        }
        return d;
    };
    const Document plain = build(false);
    const Document printed = build(true);
    EXPECT_TRUE(printed.isPrintOnly());
    EXPECT_EQ(printed.toBytes(), plain.toBytes());
    EXPECT_EQ(printed.documentElement().xml(), plain.documentElement().xml());
    EXPECT_EQ(printed.toString(), plain.toString());
}

TEST(XmlPrintedText, IsRefusedOutsidePrintOnlyDocuments) {
    Document d;
    Element root = d.setDocumentElement(d.createElement("Root"));
    EXPECT_FALSE(root.appendPrintedText("<Item/>"));
    EXPECT_EQ(d.toBytes(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root/>"));
    Document p;
    p.setPrintOnly();
    Element r = p.setDocumentElement(p.createElement("Root"));
    EXPECT_FALSE(Element().appendPrintedText("<Item/>"));
    ASSERT_TRUE(r.appendPrintedText("<Item/>"));
    // Navigation does not see the text as elements.
    EXPECT_TRUE(r.firstChildElement().isNull());
    EXPECT_TRUE(r.childElements().isEmpty());
}

TEST(XmlPrintedText, BytesOutsideAsciiPassAsTheyAre) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += char(c);
    Document plain;
    plain.setDocumentElement(plain.createElement("Root")).appendChildElement("Item").setAttribute("v", all.c_str());
    Document kept = Document::writeOnly();
    Element item = kept.createElement("Item");
    item.setAttribute("v", all.c_str());
    std::string text;
    ASSERT_TRUE(kept.takeText(item, text));
    Document printed;
    printed.setPrintOnly();
    ASSERT_TRUE(printed.setDocumentElement(printed.createElement("Root")).appendPrintedText(text));
    EXPECT_EQ(printed.toBytes(), plain.toBytes());
}

TEST(XmlPrintedText, TextCopiedIntoAnotherDocumentIsTheTextItStoodFor) {
    Document from;
    from.setPrintOnly();
    const Element items = from.setDocumentElement(from.createElement("Root")).appendChildElement("Items");
    ASSERT_TRUE(items.appendPrintedText("<x a=\"1\"/>"));
    // The other document has text of its own at the same place in its list.
    Document to;
    to.setPrintOnly();
    const Element root = to.setDocumentElement(to.createElement("Root"));
    ASSERT_TRUE(root.appendChildElement("Own").appendPrintedText("<y/>"));
    ASSERT_FALSE(root.appendChild(items).isNull());
    EXPECT_EQ(to.toBytes(),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Own><y/></Own><Items><x a=\"1\"/></Items></Root>"));
    // As document element of a third one.
    Document third;
    third.setPrintOnly();
    third.setDocumentElement(from.documentElement());
    EXPECT_EQ(third.toBytes(), from.toBytes());
    EXPECT_EQ(from.toBytes(),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Items><x a=\"1\"/></Items></Root>"));
}
