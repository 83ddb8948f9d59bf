// Documents: loading, saving, error results, encodings, nesting and
// XPath of the XML layer (KpXmlDocument.cpp).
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

// A file that cannot be opened gives a null QByteArray, which compares equal to an empty one, so
// callers compare with bytes that are not empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// ASSERT_ macros need a void function, and a failure here leaves only this helper: the calling
// test goes on. The bytes reach the disk when f is destroyed on return, so the file is complete
// for the next reader.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Builds WorkSpace/DataManager/Slides with three Slide elements. For i = 1 the ID is 2 and the
// Name is: Slide é1 <&> "q", so printing has to escape markup and encode a letter outside ASCII.
Document sample() {
    Document doc;
    // Added by hand with single quotes; the round trip test then expects one declaration, in
    // double quotes, so saving must not put a second one before it.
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
    // The streamed part runs only when the check has failed, so the second save happens just to
    // fetch its message.
    ASSERT_TRUE(doc.saveFile(path)) << doc.saveFile(path).message.toStdString();

    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.constData();
    EXPECT_EQ(bytes.count("<?xml"), 1) << "exactly one declaration";
    // The literal is split because a hex escape takes in every hex digit that follows: joined, the
    // 0 would become part of \xa9.
    EXPECT_TRUE(bytes.contains("Slide \xc3\xa9" "0")) << "written as UTF-8";

    Result r;
    Document back = Document::fromFile(path, &r);
    ASSERT_TRUE(r) << r.message.toStdString();
    // Printing what was read gives the file's bytes again, so a load followed by a save changes
    // nothing.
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
    // QByteArray("") is empty but not null, so "empty" writes a file of zero bytes while "missing"
    // writes none. Input in which no element is found reports NoRootElement; a tag left open or
    // cut short reports Malformed, even after a complete root.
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
    // The string way reports through the result pointer. The offset is only required not to be
    // negative; its exact place is not fixed here.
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
    // A document with no root is refused, and the old bytes are read back because the status alone
    // would not show that the file was left as it was.
    Result r = empty.saveFile(path);
    EXPECT_EQ(r.status, Result::Status::NoRootElement);
    EXPECT_EQ(readAll(path), QByteArray("<Old/>"));

    // The sample has a root, so the failure comes from the folder: saving does not create missing
    // folders.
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
    // Each UTF-16 unit is written in both byte orders: U+4E2D becomes 2D 4E in le and 4E 2D in be.
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        le.append(char(u & 0xff)).append(char(u >> 8));
        be.append(char(u >> 8)).append(char(u & 0xff));
    }
    // replace() changes the string in place, so it works on a copy; the declaration then names the
    // encoding the bytes really have.
    QByteArray utf8bom = QByteArray("\xef\xbb\xbf") + QString(text).replace("UTF-16", "UTF-8").toUtf8();
    // The lone byte E9 is é in ISO-8859-1 but no valid UTF-8 before a quote, so reading it right
    // depends on the declared encoding.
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
    // The declaration says UTF-16 although the text is handed over as a string; the load must
    // succeed all the same.
    Document doc = Document::fromXml(
        "<?xml version='1.0' encoding='UTF-16'?>\n<Item A='1'>\n  <Sub>  keep  spaces </Sub>\n  <Other/>\n</Item>", &r);
    ASSERT_TRUE(r) << r.message.toStdString();
    Element item = doc.documentElement();
    EXPECT_EQ(item.xml(), QStringLiteral("<Item A=\"1\"><Sub>  keep  spaces </Sub><Other/></Item>"));
    // White-space-only text between elements is dropped, other text is kept exactly.
    EXPECT_EQ(item.firstChild().nodeType(), NodeType::Element);
    EXPECT_EQ(item.firstChildElement("Sub").text(), QStringLiteral("  keep  spaces "));
    // The text of an element joins that of its descendants: Other is empty, so only Sub's text
    // appears.
    EXPECT_EQ(item.text(), QStringLiteral("  keep  spaces "));
}

TEST(XmlXPath, SelectSingleNodeAndSelectNodes) {
    Document doc = sample();
    Element root = doc.documentElement();
    EXPECT_EQ(root.selectSingleNode("DataManager/Slides").tagName(), "Slides");
    EXPECT_EQ(doc.selectSingleNode("/WorkSpace/DataManager").attribute("Tev-Version"), "5");
    EXPECT_EQ(doc.selectNodes("//Slide").size(), 3);
    EXPECT_EQ(doc.selectSingleNode("//Slide[@ID='2']").attribute("ID"), "2");
    // last() counts within one parent; all three Slide elements share Slides, so just the one with
    // ID 3 matches.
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
    // If the clone showed in the document's queries, this would find 6.
    EXPECT_EQ(doc.selectNodes("//Slide").size(), 3) << "the copy stays invisible from the document";
}

TEST(XmlDocument, DeeplyNestedInputDoesNotExhaustTheStack) {
    // A walk calling itself once per level would stack 200,000 frames; at 100 bytes each that is
    // 20 MB. Loading, reading text, searching, copying and printing are each run at this depth.
    const int depth = 200000;
    QByteArray bytes;
    // A level takes 7 bytes, 3 to open and 4 to close, so the 1,400,004 bytes fit without growing
    // the buffer.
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
    // The search by name leaves out the element it starts from, giving 199,999, while the XPath
    // from the document counts the root too.
    EXPECT_EQ(root.elementsByTagName("a").size(), depth - 1);
    EXPECT_EQ(doc.selectNodes("//a").size(), depth);
    Element copy = root.cloneNode(true);
    EXPECT_EQ(copy.text(), "deep");
    // Nothing but the declaration and its line break is added, 39 bytes, so no indentation is
    // printed: 1,400,043 in all.
    EXPECT_EQ(doc.toBytes().size(), bytes.size() + qsizetype(strlen("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")));
}

// Whole numbers take a shorter way to their text; the text is the one the
// general shortest form gives (including "-0" and the limits of that way).
