// Write-only documents (elements kept outside the tree, filled and then
// taken as text) and the child writer over them: the text must be byte for
// byte what ordinary elements filled by the same calls print (KpXmlKept.cpp).
#include "platform/xml/KpXml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using kp::xml::Document;
using kp::xml::Element;

namespace {

struct Random {
    uint32_t state;
    uint32_t next(uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    }
};

// Values that exercise every escaping rule: quotes, ampersands, angle
// brackets, control characters, non-ASCII text and numbers.
std::vector<std::string> sampleValues() {
    std::vector<std::string> v = {"", "0", "12.5", "-3", "a\"b", "x&y", "<tag>", "it's", "tab\there",
                                  "line\nbreak", "\r", "caf\xC3\xA9", "\xE2\x82\xAC 5", "a|b|", "1,2,3,4,"};
    std::string all;  // every ASCII byte (other bytes pass as they are, see the UTF-8 samples)
    for (int c = 1; c < 128; ++c) all += char(c);
    v.push_back(all);
    return v;
}

// The same calls on an ordinary and a write-only element, through both name
// forms and the typed setters; reads must agree at every step.
void fillBoth(Random& r, const std::vector<Element>& plain, const std::vector<Element>& kept, int steps) {
    static const std::vector<std::string> values = sampleValues();
    const char* names[] = {"ID", "NetID", "Bound", "Visible", "Angle", "Width", "DrawColor", "Factor", "x", "y"};
    for (int step = 0; step < steps; ++step) {
        const size_t k = r.next(uint32_t(plain.size()));
        const char* name = names[r.next(10)];
        const std::string& value = values[r.next(uint32_t(values.size()))];
        const int32_t number = int32_t(r.next(2000)) - 1000;
        for (const Element* e : {&plain[k], &kept[k]}) {
            switch (step % 7) {
            case 0: e->setAttribute(name, value.c_str()); break;
            case 1: e->setAttribute(QString::fromUtf8(name), QString::fromUtf8(value.c_str())); break;
            case 2: e->setAttributeInt32(name, number); break;
            case 3: e->setAttributeFloat(name, float(number) / 7.0f); break;
            case 4: e->removeAttribute(name); break;
            case 5: e->setAttributeUInt64(QString::fromUtf8(name), uint64_t(1700000000000000000ull) + uint64_t(number)); break;
            default: e->removeAttribute(QString::fromUtf8(name)); break;
            }
        }
        ASSERT_EQ(plain[k].hasAttribute(name), kept[k].hasAttribute(name));
        const char* a = plain[k].attributeUtf8(name);
        const char* b = kept[k].attributeUtf8(name);
        ASSERT_EQ(a == nullptr, b == nullptr);
        if (a) ASSERT_STREQ(a, b);
        ASSERT_EQ(plain[k].attributes(), kept[k].attributes());
        ASSERT_EQ(plain[k].attributeCount(), kept[k].attributeCount());
    }
}

// An item-like element: a root with facet children, some made through the
// document and appended, some appended by name, one nested two deep.
std::vector<Element> itemShape(const Document& d, Element& root) {
    root = d.createElement("KpProbeItem");
    Element render = d.createElement("RenderProperty");
    Element actions = root.appendChildElement("ActionSettings");
    Element trigger = d.createElement(QStringLiteral("EventTriggerClick"));
    actions.appendChild(trigger);
    Element empty = root.appendChildElement("Empty");
    root.appendChild(render);
    (void)empty;
    return {root, render, actions, trigger};
}

} // namespace

TEST(XmlWriteOnly, ElementsPrintAsOrdinaryElementsFilledTheSameWay) {
    Random r{2024};
    Document plainDoc;
    Document kept = Document::writeOnly();
    ASSERT_TRUE(kept.isWriteOnly());
    ASSERT_FALSE(plainDoc.isWriteOnly());
    std::string out = "<before/>";
    std::string expected = "<before/>";
    for (int round = 0; round < 60; ++round) {
        Element plainRoot, keptRoot;
        const std::vector<Element> plain = itemShape(plainDoc, plainRoot);
        const std::vector<Element> written = itemShape(kept, keptRoot);
        fillBoth(r, plain, written, 80);
        // Values read back keep pointing at their text while others are set.
        keptRoot.setAttribute("Kept", "stays");
        const char* stays = keptRoot.attributeUtf8("Kept");
        for (int i = 0; i < 2000; ++i) keptRoot.setAttributeInt32("Filler", i);
        EXPECT_STREQ(stays, "stays");
        plainRoot.setAttribute("Kept", "stays");
        plainRoot.setAttributeInt32("Filler", 1999);
        ASSERT_TRUE(kept.takeText(keptRoot, out)) << round;
        expected += plainRoot.xml().toStdString();
        ASSERT_EQ(out, expected) << round;
    }
}

TEST(XmlWriteOnly, InvalidNamesAreRefusedAsInOrdinaryElements) {
    Document kept = Document::writeOnly();
    Element e = kept.createElement("Item");
    e.setAttribute("1bad", "x");
    e.setAttribute("with space", "x");
    e.setAttribute("good", "y");
    EXPECT_TRUE(kept.createElement("no good").isNull());
    std::string out;
    ASSERT_TRUE(kept.takeText(e, out));
    EXPECT_EQ(out, "<Item good=\"y\"/>");
}

TEST(XmlWriteOnly, OperationsItDoesNotKeepRefuseTheText) {
    struct Case {
        const char* what;
        void (*spoil)(const Document& kept, const Element& e);
    };
    const Case cases[] = {
        {"text child", [](const Document&, const Element& e) { e.setText(QStringLiteral("words")); }},
        {"comment child", [](const Document& d, const Element& e) { e.appendChild(d.createComment(QStringLiteral("c"))); }},
        {"copy", [](const Document&, const Element& e) { e.cloneNode(); }},
        {"xml", [](const Document&, const Element& e) { e.xml(); }},
        {"xpath", [](const Document&, const Element& e) { e.selectNodes(QStringLiteral("*")); }},
        {"bytes", [](const Document& d, const Element&) { d.toBytes(); }},
        {"copied in", [](const Document&, const Element& e) {
             Document other;
             Element o = other.createElement("Other");
             o.setAttribute("a", "1");
             e.appendChild(o);
         }},
        {"copied out", [](const Document&, const Element& e) {
             Document other;
             other.setDocumentElement(other.createElement("Root"));
             other.documentElement().appendChild(e);
         }},
    };
    for (const Case& c : cases) {
        Document kept = Document::writeOnly();
        Element e = kept.createElement("Item");
        e.setAttribute("a", "1");
        c.spoil(kept, e);
        std::string out = "keep";
        EXPECT_FALSE(kept.takeText(e, out)) << c.what;
        EXPECT_EQ(out, "keep") << c.what;
        // The next element is taken again.
        Element next = kept.createElement("Next");
        next.setAttribute("b", "2");
        EXPECT_TRUE(kept.takeText(next, out)) << c.what;
        EXPECT_EQ(out, "keep<Next b=\"2\"/>") << c.what;
    }
    // An ordinary document gives no text.
    Document plain;
    std::string out;
    EXPECT_FALSE(plain.takeText(plain.createElement("Item"), out));
    EXPECT_TRUE(out.empty());
}

TEST(XmlChildWriter, GivesTheSameChildrenInEveryKindOfDocument) {
    // Every third child holds text, which only an ordinary element shows.
    auto build = [](bool printOnly) {
        Document d;
        if (printOnly) d.setPrintOnly();
        Element root = d.setDocumentElement(d.createElement("Root"));
        {
            kp::xml::ChildWriter writer(root);
            for (int i = 0; i < 10; ++i) {
                const bool ok = writer.append(i == 5 ? "bad name" : "Child", [&](const Document& in, const Element& e) {
                    e.setAttributeInt32("N", i);
                    e.setAttribute("Text", "a&b\"c");
                    e.appendChild(in.createElement("Part")).setAttributeInt32("Of", i);
                    if (i % 3 == 0) e.appendChild(in.createElement("Note")).setText(QStringLiteral("note <%1>").arg(i));
                });
                EXPECT_EQ(ok, i != 5);
            }
        }  // the rest is placed as the writer goes
        root.appendChildElement("After");
        return d.toBytes();
    };
    const QByteArray plain = build(false);
    EXPECT_EQ(build(true), plain);
    EXPECT_EQ(plain.count("<Child "), 9);
    EXPECT_EQ(plain.count("<Note>"), 4);  // children 0, 3, 6 and 9
}

// A value given with its length (a piece of a longer text, not
// zero-terminated) is stored, read back and printed as the same value
// given zero-terminated, in ordinary, print-only and write-only documents.
TEST(XmlWriteOnly, AValueGivenWithItsLengthIsTheSameAsTheZeroTerminatedValue) {
    // The element's text, filled by `fill` in a fresh element of d (taken
    // at once from a write-only document, whose elements a take reuses).
    auto text = [](const Document& d, auto&& fill) {
        const Element e = d.createElement("Item");
        fill(e);
        std::string out;
        if (d.isWriteOnly()) EXPECT_TRUE(d.takeText(e, out));
        else e.writeTo(out);
        return out;
    };
    for (const std::string& value : sampleValues()) {
        SCOPED_TRACE(value);
        const std::string longer = value + "\"&<tail";
        Document plain;
        Document printOnly;
        printOnly.setPrintOnly();
        Document kept = Document::writeOnly();
        for (const Document* d : {&plain, &printOnly, &kept}) {
            const std::string byLength = text(*d, [&](const Element& e) {
                e.setAttribute("Bound", longer.data(), value.size());
                // Set again over a first value, as a reused element is.
                e.setAttribute("Other", "first");
                e.setAttribute("Other", longer.data(), value.size());
                ASSERT_STREQ(e.attributeUtf8("Bound"), value.c_str());
                ASSERT_STREQ(e.attributeUtf8("Other"), value.c_str());
            });
            const std::string terminated = text(*d, [&](const Element& e) {
                e.setAttribute("Bound", value.c_str());
                e.setAttribute("Other", value.c_str());
            });
            EXPECT_EQ(byLength, terminated);
            EXPECT_EQ(byLength.find("tail"), std::string::npos);
        }
    }
}
