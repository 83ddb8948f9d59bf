// Elements: attributes by name (absent and empty, order, refused names,
// fresh elements, several read at once), structure changes, handles that
// outlive their document or are shared across threads, and null handles
// (KpXmlElement.cpp).
#include "platform/xml/KpXml.h"
#include "platform/com/KpCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using kp::xml::Attribute;
using kp::xml::Document;
using kp::xml::Element;
using kp::xml::NodeType;
using kp::xml::Result;

// Readable failure messages for Qt strings.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

TEST(XmlAttributes, AbsentIsDistinctFromEmpty) {
    Document doc = Document::fromXml("<a Empty=\"\" Full=\"x\"/>");
    Element a = doc.documentElement();
    EXPECT_TRUE(a.hasAttribute("Empty"));
    ASSERT_TRUE(a.attribute("Empty").has_value());
    EXPECT_TRUE(a.attribute("Empty")->isEmpty());
    EXPECT_FALSE(a.hasAttribute("Missing"));
    EXPECT_FALSE(a.attribute("Missing").has_value());
    EXPECT_EQ(a.attributeOr("Missing", "dflt"), "dflt");
    EXPECT_EQ(a.attributeOr("Empty", "dflt"), "");
    EXPECT_TRUE(a.removeAttribute("Full"));
    EXPECT_FALSE(a.removeAttribute("Full"));
    EXPECT_FALSE(a.hasAttribute("Full"));
}

TEST(XmlAttributes, OrderIsKeptAsWrittenAndResetKeepsPlace) {
    Document doc = Document::fromXml("<a Z=\"1\" B=\"2\" M=\"3\"/>");
    Element a = doc.documentElement();
    a.setAttribute("A", "4");
    a.setAttribute("B", "changed");
    const QList<Attribute> expected = {{"Z", "1"}, {"B", "changed"}, {"M", "3"}, {"A", "4"}};
    EXPECT_EQ(a.attributes(), expected);
    EXPECT_EQ(a.attributeCount(), 4);
    Document back = Document::fromXml(doc.toString());
    EXPECT_EQ(back.documentElement().attributes(), expected);
}

TEST(XmlAttributes, InvalidNamesAreRefused) {
    Document doc;
    Element a = doc.setDocumentElement(doc.createElement("a"));
    for (const char* bad : {"", "1x", "a b", "a<b", "x=y"}) {
        a.setAttribute(bad, "v");
        EXPECT_TRUE(doc.createElement(bad).isNull()) << bad;
    }
    EXPECT_EQ(a.attributeCount(), 0);
    EXPECT_TRUE(Document::fromXml(doc.toString()).documentElement());
}

TEST(XmlStructure, DiscardedChildrenGiveTheirNodesBack) {
    QByteArray text = "<Slides n=\"1\">";
    for (int s = 0; s < 100; ++s) {
        text += "<Slide i=\"" + QByteArray::number(s) + "\"><Items>";
        for (int k = 0; k < 200; ++k) text += "<S a=\"1\" b=\"2\"><XY Value=\"1.5,2.5,\"/></S>";
        text += "</Items></Slide>";
    }
    text += "<Tail t=\"x\"/></Slides>";
    Document doc;
    ASSERT_TRUE(doc.loadBytes(std::move(text)));
    Element slides = doc.documentElement();
    Element next;
    int seen = 0;
    for (Element e = slides.firstChildElement("Slide"); e; e = next) {
        next = e.nextSiblingElement("Slide");
        // Its text is whole though the pages of the one before went back.
        EXPECT_EQ(e.attribute("i"), QString::number(seen++));
        EXPECT_EQ(e.firstChildElement("Items").lastChildElement("S").firstChildElement("XY").attribute("Value"),
                  "1.5,2.5,");
        // An element made below it, written into, goes with it.
        Element made = doc.createElement("Made");
        made.setAttribute("k", "1");
        e.appendChild(made);
        slides.discardChild(e);
        // Elements made or copied now may take freed addresses: each writes
        // one attribute once, however often it is set.
        Element fresh = slides.appendChildElement("New");
        fresh.setAttribute("k", "1");
        fresh.setAttribute("k", "2");
        Element copy = slides.appendChild(Document::fromXml("<C k=\"0\"/>").documentElement());
        copy.setAttribute("k", "3");
        EXPECT_EQ(fresh.attributeCount(), 1);
        EXPECT_EQ(copy.attributeCount(), 1);
        EXPECT_EQ(copy.attribute("k"), "3");
    }
    EXPECT_EQ(seen, 100);
    EXPECT_TRUE(slides.firstChildElement("Slide").isNull());
    EXPECT_EQ(slides.attribute("n"), "1");
    EXPECT_EQ(slides.firstChildElement("Tail").attribute("t"), "x");
    EXPECT_EQ(slides.elementsByTagName("New").size(), 100);
    // Not a child: nothing happens.
    Element tail = slides.firstChildElement("Tail");
    tail.discardChild(slides);
    EXPECT_EQ(slides.firstChildElement("Tail"), tail);
}

TEST(XmlStructure, CreateAppendInsertRemoveClone) {
    Document doc;
    Element root = doc.setDocumentElement(doc.createElement("R"));
    Element a = doc.createElement("A");
    a.setAttribute("k", "v");  // filled before it is placed
    EXPECT_TRUE(a.parent().isNull());
    EXPECT_EQ(root.appendChild(a), a);
    Element c = root.appendChildElement("C");
    Element b = root.insertBefore(doc.createElement("B"), c);
    ASSERT_TRUE(b);
    EXPECT_EQ(root.xml(), "<R><A k=\"v\"/><B/><C/></R>");
    EXPECT_EQ(b.parent(), root);
    EXPECT_EQ(a.nextSiblingElement(), b);
    EXPECT_EQ(c.previousSiblingElement("A"), a);
    EXPECT_EQ(root.lastChildElement(), c);

    // Removed children stay usable and can be placed again.
    EXPECT_EQ(root.removeChild(a), a);
    EXPECT_TRUE(root.removeChild(a).isNull()) << "no longer a child";
    EXPECT_TRUE(a.parent().isNull());
    EXPECT_TRUE(a.nextSibling().isNull());
    EXPECT_EQ(a.attribute("k"), "v");
    c.appendChild(a);
    EXPECT_EQ(root.xml(), "<R><B/><C><A k=\"v\"/></C></R>");

    // An element cannot go below itself or its descendants.
    EXPECT_TRUE(a.appendChild(root).isNull());
    EXPECT_TRUE(c.appendChild(c).isNull());

    Element deep = c.cloneNode(true);
    Element shallow = c.cloneNode(false);
    EXPECT_EQ(deep.xml(), "<C><A k=\"v\"/></C>");
    EXPECT_EQ(shallow.xml(), "<C/>");
    deep.firstChildElement().setAttribute("k", "changed");
    EXPECT_EQ(a.attribute("k"), "v") << "clones are independent";

    // Detached nodes never show in the saved document or in queries.
    EXPECT_EQ(doc.toString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R><B/><C><A k=\"v\"/></C></R>");
    EXPECT_EQ(doc.selectNodes("//*").size(), 4);
    EXPECT_EQ(doc.elementsByTagName("C").size(), 1);

    // setText replaces children; handles to the old children stay valid.
    c.setText("hello");
    EXPECT_EQ(c.xml(), "<C>hello</C>");
    EXPECT_EQ(a.tagName(), "A");
    EXPECT_EQ(root.text(), "hello");
}

TEST(XmlStructure, NodesFromAnotherDocumentAreCopied) {
    Document src = Document::fromXml("<S><Item N=\"1\"><Sub/></Item></S>");
    Document dst = Document::fromXml("<D/>");
    Element item = src.documentElement().firstChildElement();
    Element placed = dst.documentElement().appendChild(item);
    ASSERT_TRUE(placed);
    EXPECT_NE(placed, item);
    EXPECT_EQ(placed.document(), dst);
    EXPECT_EQ(dst.documentElement().xml(), "<D><Item N=\"1\"><Sub/></Item></D>");
    EXPECT_EQ(src.documentElement().xml(), "<S><Item N=\"1\"><Sub/></Item></S>");
}

TEST(XmlStructure, ElementsOutliveTheirDocumentHandleAndReload) {
    Element kept;
    {
        Document doc = Document::fromXml("<a><b x=\"1\"/></a>");
        kept = doc.documentElement().firstChildElement("b");
    }
    EXPECT_EQ(kept.attribute("x"), "1");
    Document doc = kept.document();
    EXPECT_EQ(doc.documentElement().tagName(), "a");
    ASSERT_TRUE(doc.loadXml("<other/>"));
    EXPECT_EQ(kept.attribute("x"), "1") << "old content stays alive for old handles";
    EXPECT_EQ(doc.documentElement().tagName(), "other");
}

// Handles are copied, moved, assigned and dropped on several threads at
// once while the document handle itself goes away: every handle is counted
// (none lost to a race), the storage stays while any handle holds it, and
// goes with the last.

TEST(XmlStructure, HandlesSharedAcrossThreadsKeepTheirDocument) {
    using kp::xml::testing::handleCount;
    std::vector<Element> kept(4);
    {
        Document doc = Document::fromXml("<a><b x=\"1\"/><c/></a>");
        const Element b = doc.documentElement().firstChildElement("b");
        EXPECT_EQ(handleCount(b), 2);  // the document's and b's
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (size_t t = 0; t < kept.size(); ++t)
            threads.emplace_back([&b, &kept, &go, t] {
                while (!go.load())
                    std::this_thread::yield();
                std::vector<Element> many;
                for (int i = 0; i < 200000; ++i) {
                    many.push_back(b);
                    Element moved = std::move(many.back());
                    many.back() = moved;
                    many.back() = many.back();  // onto itself
                    if (many.size() > 64)
                        many.erase(many.begin(), many.begin() + 32);
                }
                kept[t] = many.front().nextSiblingElement("");
            });
        go = true;
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(handleCount(b), 2 + long(kept.size()));
    }
    EXPECT_EQ(handleCount(kept.front()), long(kept.size()));
    for (const Element& e : kept) {
        ASSERT_EQ(e.tagName(), "c");
        EXPECT_EQ(e.previousSiblingElement().attribute("x"), "1");
        EXPECT_EQ(e.document(), kept.front().document());
    }
    Element last = kept.front();
    kept.clear();
    EXPECT_EQ(handleCount(last), 1);
    EXPECT_EQ(last.parent().tagName(), "a");
    last = Element();
    EXPECT_EQ(handleCount(last), 0);
    EXPECT_FALSE(last.document().documentElement());
}

// Handles found for the length of a call hold no count on their document;
// a copy or a move of one is an ordinary handle that keeps it.

TEST(XmlStructure, BorrowedHandlesCountOnceCopied) {
    using kp::xml::testing::handleCount;
    static constexpr const char* kNames[] = {"c", "b", "none"};
    static constexpr kp::xml::AttributeNames kSet(kNames);
    Element copied, moved;
    {
        Document doc = Document::fromXml("<a><b x=\"1\"/><c y=\"2\"/></a>");
        const Element a = doc.documentElement();
        EXPECT_EQ(handleCount(a), 2);
        Element found[3];
        EXPECT_EQ(a.firstChildElementsBorrowed(kSet, found), 2);
        EXPECT_EQ(handleCount(a), 2) << "borrowed handles hold no count";
        EXPECT_STREQ(found[0].attributeUtf8("y"), "2");
        EXPECT_STREQ(found[1].attributeUtf8("x"), "1");
        EXPECT_TRUE(found[2].isNull());
        EXPECT_EQ(found[0].document(), doc);
        EXPECT_EQ(found[1], a.firstChildElement("b"));
        copied = found[0];
        EXPECT_EQ(handleCount(a), 3);
        moved = std::move(found[1]);
        EXPECT_EQ(handleCount(a), 4);
        // Borrowing again over a found handle lets go of nothing it does not hold.
        EXPECT_EQ(a.firstChildElementsBorrowed(kSet, found), 2);
        EXPECT_EQ(handleCount(a), 4);
    }
    // The document went with its own handles; the copies keep it.
    EXPECT_EQ(handleCount(copied), 2);
    EXPECT_EQ(copied.tagName(), "c");
    EXPECT_EQ(moved.attribute("x"), "1");
    EXPECT_EQ(copied.parent().tagName(), "a");
}

TEST(XmlStructure, NullHandlesAreSafe) {
    Element n;
    EXPECT_TRUE(n.isNull());
    EXPECT_EQ(n.nodeType(), NodeType::Null);
    EXPECT_TRUE(n.tagName().isEmpty());
    EXPECT_TRUE(n.text().isEmpty());
    EXPECT_FALSE(n.attribute("x").has_value());
    EXPECT_FALSE(n.hasAttribute("x"));
    EXPECT_TRUE(n.attributes().isEmpty());
    n.setAttribute("x", "1");
    n.setAttributeDouble("x", 1.5);
    n.setText("t");
    EXPECT_FALSE(n.removeAttribute("x"));
    EXPECT_TRUE(n.parent().isNull());
    EXPECT_TRUE(n.firstChildElement().isNull());
    EXPECT_TRUE(n.nextSiblingElement().isNull());
    EXPECT_TRUE(n.childElements().isEmpty());
    EXPECT_TRUE(n.appendChildElement("x").isNull());
    EXPECT_TRUE(n.cloneNode().isNull());
    EXPECT_TRUE(n.selectSingleNode("x").isNull());
    EXPECT_TRUE(n.selectNodes("//x").isEmpty());
    EXPECT_TRUE(n.xml().isEmpty());
    EXPECT_TRUE(n.document().documentElement().isNull());
    EXPECT_TRUE(n.document().createElement("x").isNull());

    Document doc = Document::fromXml("<a/>");
    Element a = doc.documentElement();
    EXPECT_TRUE(a.appendChild(n).isNull());
    EXPECT_TRUE(a.removeChild(n).isNull());
    EXPECT_TRUE(a.insertBefore(n, n).isNull());
    EXPECT_EQ(a.xml(), "<a/>");
}

TEST(XmlAttributes, NewElementsTakeChangesAsReadElementsDo) {
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) names.push_back("a" + std::to_string(i * 7919 % 1000));
    uint32_t state = 12345;
    auto next = [&](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    for (int round = 0; round < 40; ++round) {
        Document doc;
        Element root = doc.createElement("Root");
        doc.setDocumentElement(root);
        root = doc.documentElement();
        // Several new elements at once, as items with their facet children.
        std::vector<Element> made;
        for (int k = 0; k < 6; ++k) made.push_back(k % 2 ? root.appendChildElement("Made") : root.appendChild(doc.createElement("Made")));
        const QByteArray plain = QByteArray("<Root>") + QByteArray("<Made/>").repeated(6) + "</Root>";
        Document read;
        ASSERT_TRUE(read.loadBytes(plain));
        std::vector<Element> parsed;
        for (Element e = read.documentElement().firstChildElement("Made"); e; e = e.nextSiblingElement("Made"))
            parsed.push_back(e);
        ASSERT_EQ(parsed.size(), made.size());
        for (int step = 0; step < 300; ++step) {
            const size_t k = next(uint32_t(made.size()));
            const char* name = names[next(uint32_t(names.size()) / (1 + round % 4))].c_str();
            // A second handle to the same element, found through its parent.
            Element other = made[k].parent().childElements()[qsizetype(k)];
            const Element& target = step % 3 ? made[k] : other;
            switch (next(4)) {
            case 0: target.setAttribute(name, "x"); parsed[k].setAttribute(name, "x"); break;
            case 1: target.setAttributeInt32(name, step); parsed[k].setAttributeInt32(name, step); break;
            case 2: EXPECT_EQ(target.removeAttribute(name), parsed[k].removeAttribute(name)); break;
            default: EXPECT_EQ(target.hasAttribute(name), parsed[k].hasAttribute(name)); break;
            }
        }
        EXPECT_EQ(doc.documentElement().xml(), read.documentElement().xml()) << round;
    }
}

// Many attributes read in one pass give what reading each by name gives,
// the first of a repeated name included.

TEST(XmlAttributes, ReadingSeveralAtOnceMatchesReadingEach) {
    Document doc;
    ASSERT_TRUE(doc.loadBytes(R"(<e a="1" ab="2" a="3" c="" b="x&amp;y"/>)"));
    const Element e = doc.documentElement();
    const char* names[] = {"c", "a", "zz", "b", "ab", "A", "a"};
    const char* values[7];
    e.attributesUtf8(names, values, 7);
    for (int i = 0; i < 7; ++i) {
        const char* one = e.attributeUtf8(names[i]);
        EXPECT_EQ(values[i] ? std::string(values[i]) : "(absent)", one ? std::string(one) : "(absent)") << names[i];
    }
    Element().attributesUtf8(names, values, 7);
    for (const char* v : values) EXPECT_EQ(v, nullptr);
}

// A caller's broken contract (a null name or a null answer array) is
// checked: where aborting is off the element is left as it was and the
// lookup answers nothing; where it is on (every test program) it aborts.
TEST(XmlElementContract, NullNamesAndAnswerArraysAreRecoveredFromWhereAbortingIsOff) {
    struct Off {
        Off() { kp::check::setAborts(false); }
        ~Off() { kp::check::resetAborts(); }
    } off;
    for (const Document& d : {Document(), Document::writeOnly()}) {
        const Element e = d.createElement("e");
        e.setAttribute("a", "1");
        e.setAttribute(static_cast<const char*>(nullptr), "v");
        e.setAttributeInt32(static_cast<const char*>(nullptr), 3);
        EXPECT_EQ(e.attributeCount(), 1);
        static constexpr const char* kNames[] = {"a", "b"};
        e.attributesUtf8(kNames, nullptr, 2);
        EXPECT_EQ(e.firstChildElements(kNames, nullptr, 2), 0);
        static constexpr kp::xml::AttributeNames kSet(kNames);
        e.attributesUtf8(kSet, nullptr);
        EXPECT_EQ(e.firstChildElements(kSet, nullptr), 0);
        EXPECT_EQ(e.firstChildElementsBorrowed(kSet, nullptr), 0);
    }
}

TEST(XmlElementContractDeathTest, NullNamesAndAnswerArraysAbortWhereAbortingIsOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Document d;
    const Element e = d.createElement("e");
    static constexpr const char* kNames[] = {"a"};
    EXPECT_DEATH(e.setAttribute(static_cast<const char*>(nullptr), "v"), "contract broken: name at KpXmlElement\\.cpp");
    EXPECT_DEATH(e.attributesUtf8(kNames, nullptr, 1), "contract broken: names && values at KpXmlFastPath\\.cpp");
}
