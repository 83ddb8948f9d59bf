// Documents: loading, saving, error results, encodings, attributes, structure
// and XPath of the XML layer.
#include "platform/xml/KpXml.h"
#include "helpers/DecimalCommaLocale.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <clocale>
#include <cmath>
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

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

Document sample() {
    Document doc;
    doc.appendProcessingInstruction("xml", "version='1.0' encoding='UTF-8'");
    Element root = doc.setDocumentElement(doc.createElement("WorkSpace"));
    Element dm = root.appendChildElement("DataManager");
    dm.setAttributeInt32("Tev-Version", 5);
    Element slides = dm.appendChildElement("Slides");
    for (int i = 0; i < 3; ++i) {
        Element s = slides.appendChildElement("Slide");
        s.setAttributeInt32("ID", i + 1);
        s.setAttribute("Name", QStringLiteral("Slide \u00e9%1 <&> \"q\"").arg(i));
    }
    return doc;
}

} // namespace

TEST(XmlDocument, SaveAndLoadFileRoundTrip) {
    kptest::TempRoot root;
    const QString path = root.file("doc.xml");
    Document doc = sample();
    ASSERT_TRUE(doc.saveFile(path)) << doc.saveFile(path).message.toStdString();

    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.constData();
    EXPECT_EQ(bytes.count("<?xml"), 1) << "exactly one declaration";
    EXPECT_TRUE(bytes.contains("Slide \xc3\xa9" "0")) << "written as UTF-8";

    Result r;
    Document back = Document::fromFile(path, &r);
    ASSERT_TRUE(r) << r.message.toStdString();
    EXPECT_EQ(back.toBytes(), bytes);
    Element slides = back.documentElement().firstChildElement("DataManager").firstChildElement("Slides");
    QList<Element> list = slides.childElements("Slide");
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[2].attribute("ID").value_or(""), "3");
    EXPECT_EQ(list[1].attribute("Name").value_or(""), QStringLiteral("Slide \u00e91 <&> \"q\""));
    // No temporary file is left beside the saved one.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList{"doc.xml"});
}

TEST(XmlDocument, LoadErrorsGiveResultsNotCrashes) {
    kptest::TempRoot root;
    struct Case {
        const char* name;
        QByteArray bytes;  // null: the file does not exist
        Result::Status expected;
    };
    const Case cases[] = {
        {"missing", QByteArray(), Result::Status::FileNotFound},
        {"empty", QByteArray(""), Result::Status::NoRootElement},
        {"declaration only", "<?xml version=\"1.0\"?>", Result::Status::NoRootElement},
        {"unclosed", "<a><b></a>", Result::Status::Malformed},
        {"truncated", "<a x=\"1", Result::Status::Malformed},
        {"text only", "\x01\x02 not xml", Result::Status::NoRootElement},
        {"two roots text", "<a/>junk<", Result::Status::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = root.file(QString::fromLatin1(c.name) + ".xml");
        if (!c.bytes.isNull())
            writeAll(path, c.bytes);
        Document doc;
        Result r = doc.loadFile(path);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.status, c.expected);
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_TRUE(doc.documentElement().isNull());
        // The document stays usable after a failed load.
        EXPECT_TRUE(doc.setDocumentElement(doc.createElement("Fresh")));
    }
    Result r;
    Document::fromXml("<a><b></a>", &r);
    EXPECT_EQ(r.status, Result::Status::Malformed);
    EXPECT_GE(r.offset, 0);
}

TEST(XmlDocument, FailedSaveKeepsOldFileAndEmptyDocumentIsNotWritten) {
    kptest::TempRoot root;
    const QString path = root.file("keep.xml");
    writeAll(path, "<Old/>");
    Document empty;
    Result r = empty.saveFile(path);
    EXPECT_EQ(r.status, Result::Status::NoRootElement);
    EXPECT_EQ(readAll(path), QByteArray("<Old/>"));

    Result bad = sample().saveFile(root.file("no/such/folder/x.xml"));
    EXPECT_EQ(bad.status, Result::Status::IoError);
}

TEST(XmlDocument, ReadsUtf16WithByteOrderMark) {
    kptest::TempRoot root;
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><Cmd Name=\"\u4e2d\u6587\" V=\"2\"><T>x\u00e9</T></Cmd>");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray le("\xff\xfe", 2), be("\xfe\xff", 2);
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        le.append(char(u & 0xff)).append(char(u >> 8));
        be.append(char(u >> 8)).append(char(u & 0xff));
    }
    QByteArray utf8bom = QByteArray("\xef\xbb\xbf") + QString(text).replace("UTF-16", "UTF-8").toUtf8();
    QByteArray latin1 = QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Cmd Name=\"\xe9\"/>");
    for (const Case& c : {Case{"utf16le", le}, Case{"utf16be", be}, Case{"utf8bom", utf8bom}}) {
        SCOPED_TRACE(c.name);
        const QString path = root.file(QString::fromLatin1(c.name));
        writeAll(path, c.bytes);
        Result r;
        Document doc = Document::fromFile(path, &r);
        ASSERT_TRUE(r) << r.message.toStdString();
        Element cmd = doc.documentElement();
        EXPECT_EQ(cmd.tagName(), "Cmd");
        EXPECT_EQ(cmd.attribute("Name").value_or(""), QStringLiteral("\u4e2d\u6587"));
        EXPECT_EQ(cmd.firstChildElement("T").text(), QStringLiteral("x\u00e9"));
        // Saving writes UTF-8 and says so.
        EXPECT_TRUE(doc.toBytes().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        EXPECT_TRUE(doc.toBytes().contains("\xe4\xb8\xad\xe6\x96\x87"));
    }
    Document doc;
    ASSERT_TRUE(doc.loadBytes(latin1));
    EXPECT_EQ(doc.documentElement().attribute("Name").value_or(""), QStringLiteral("\u00e9"));
}

TEST(XmlDocument, LoadXmlFromStringAndElementText) {
    Result r;
    Document doc = Document::fromXml(
        "<?xml version='1.0' encoding='UTF-16'?>\n<Item A='1'>\n  <Sub>  keep  spaces </Sub>\n  <Other/>\n</Item>", &r);
    ASSERT_TRUE(r) << r.message.toStdString();
    Element item = doc.documentElement();
    EXPECT_EQ(item.xml(), QStringLiteral("<Item A=\"1\"><Sub>  keep  spaces </Sub><Other/></Item>"));
    // White-space-only text between elements is dropped, other text is kept exactly.
    EXPECT_EQ(item.firstChild().nodeType(), NodeType::Element);
    EXPECT_EQ(item.firstChildElement("Sub").text(), QStringLiteral("  keep  spaces "));
    EXPECT_EQ(item.text(), QStringLiteral("  keep  spaces "));
}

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

TEST(XmlAttributes, SpecialCharactersRoundTrip) {
    const QString values[] = {"a\"b'c", "<tag>&amp;", "line1\nline2\tx\r", "  lead and trail  ", QStringLiteral("\u20ac\U0001F600")};
    for (const QString& v : values) {
        Document doc;
        doc.setDocumentElement(doc.createElement("a")).setAttribute("V", v);
        Document back = Document::fromXml(doc.toString());
        EXPECT_EQ(back.documentElement().attribute("V").value_or("<absent>"), v) << doc.toString().toStdString();
    }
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

TEST(XmlXPath, SelectSingleNodeAndSelectNodes) {
    Document doc = sample();
    Element root = doc.documentElement();
    EXPECT_EQ(root.selectSingleNode("DataManager/Slides").tagName(), "Slides");
    EXPECT_EQ(doc.selectSingleNode("/WorkSpace/DataManager").attribute("Tev-Version"), "5");
    EXPECT_EQ(doc.selectNodes("//Slide").size(), 3);
    EXPECT_EQ(doc.selectSingleNode("//Slide[@ID='2']").attribute("ID"), "2");
    EXPECT_EQ(root.selectSingleNode("//Slide[last()]").attribute("ID"), "3");
    EXPECT_TRUE(root.selectSingleNode("Slides").isNull()) << "relative to the element";
    EXPECT_TRUE(root.selectSingleNode("Nothing").isNull());
    EXPECT_TRUE(root.selectNodes("//@ID").isEmpty()) << "attribute results are skipped";
    // Bad expressions give nothing, not an exception.
    for (const char* bad : {"", "///", "Slide[", "@@", "foo("}) {
        EXPECT_TRUE(root.selectSingleNode(bad).isNull()) << bad;
        EXPECT_TRUE(doc.selectNodes(bad).isEmpty()) << bad;
    }
    // A detached subtree can be queried from inside.
    Element copy = root.cloneNode(true);
    EXPECT_EQ(copy.selectNodes("DataManager/Slides/Slide").size(), 3);
    EXPECT_EQ(doc.selectNodes("//Slide").size(), 3) << "the copy stays invisible from the document";
}

TEST(XmlDocument, DeeplyNestedInputDoesNotExhaustTheStack) {
    const int depth = 200000;
    QByteArray bytes;
    bytes.reserve(depth * 8 + 16);
    for (int i = 0; i < depth; ++i)
        bytes += "<a>";
    bytes += "deep";
    for (int i = 0; i < depth; ++i)
        bytes += "</a>";
    Document doc;
    ASSERT_TRUE(doc.loadBytes(bytes));
    Element root = doc.documentElement();
    EXPECT_EQ(root.text(), "deep");
    EXPECT_EQ(root.elementsByTagName("a").size(), depth - 1);
    EXPECT_EQ(doc.selectNodes("//a").size(), depth);
    Element copy = root.cloneNode(true);
    EXPECT_EQ(copy.text(), "deep");
    EXPECT_EQ(doc.toBytes().size(), bytes.size() + qsizetype(strlen("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")));
}

// Whole numbers take a shorter way to their text; the text is the one the
// general shortest form gives (including "-0" and the limits of that way).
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
