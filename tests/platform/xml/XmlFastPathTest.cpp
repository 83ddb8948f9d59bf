// The shortcuts of the XML layer against the plain way of getting the same
// answer, over many random inputs: name checks (also through a reused
// buffer), integer text, several attributes read at once, element names as
// strings, navigation by a string name and escaped values of write-only
// elements; and the reading of the XML library's own node and attribute
// records against the library's answers over random documents (parsed,
// with repeated attribute names, changed afterwards, with detached nodes
// and every kind of child), which must be the same down to the very text
// pointers.
#include "platform/xml/KpXml.h"
#include "platform/xml/KpXmlFastPath.h"
// The records as the layer reads them, for tampering with one.
#include "platform/xml/KpXmlStorage.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <functional>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using kp::xml::AttributeNames;
using kp::xml::Document;
using kp::xml::Element;

namespace {

struct Random {
    uint64_t state;
    uint32_t next(uint32_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33) % n;
    }
    uint64_t bits() { return (uint64_t(next(1u << 31)) << 33) ^ (uint64_t(next(1u << 31)) << 2) ^ next(4); }
};

// The rules for names, byte by byte: a letter, "_", ":" or a byte from 0x80
// on first, then also digits, "-" and "."; U+FFFE and U+FFFF nowhere.
bool referenceValidName(const std::string& s) {
    if (s.empty())
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!(letter || (i > 0 && other)))
            return false;
    }
    return s.find("\xEF\xBF\xBE") == std::string::npos && s.find("\xEF\xBF\xBF") == std::string::npos;
}

std::string randomName(Random& r) {
    static const std::vector<std::string> pieces = {
        "a", "Z", "_", ":", "0", "9", "-", ".", " ", "<", "\"", "=", "\xC3\xA9", "\xEF\xBF\xBE", "\xEF\xBF\xBF",
        "\xEF\xBF\xBD", "\xEF", "\xBF", "Item", "Net", "ID"};
    std::string s;
    const uint32_t n = r.next(6);
    for (uint32_t i = 0; i < n; ++i)
        s += pieces[r.next(uint32_t(pieces.size()))];
    return s;
}

} // namespace

TEST(XmlFastPath, NamesAreCheckedAsTheRulesSayAlsoThroughAReusedBuffer) {
    Random r{7};
    Document plain;
    Document kept = Document::writeOnly();
    const Element plainHolder = plain.createElement("holder");
    const Element keptHolder = kept.createElement("holder");
    char buffer[64];  // one place holding one name after the other
    int valid = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string name = randomName(r);
        const bool expected = referenceValidName(name);
        valid += expected;
        std::memcpy(buffer, name.c_str(), name.size() + 1);
        SCOPED_TRACE(name);
        for (const Document* d : {&plain, &kept}) {
            const Element e = d->createElement(buffer);
            ASSERT_EQ(!e.isNull(), expected);
            if (expected) {
                ASSERT_STREQ(e.tagNameUtf8(), name.c_str());
            }
            const Element holder = d == &plain ? plainHolder : keptHolder;
            ASSERT_EQ(!holder.appendChildElement(buffer).isNull(), expected);
            holder.setAttribute(buffer, "v");
            ASSERT_EQ(holder.hasAttribute(buffer), expected);
            holder.removeAttribute(buffer);
        }
    }
    EXPECT_GT(valid, 400);   // both kinds came often enough to count
    EXPECT_LT(valid, 3600);
}

TEST(XmlFastPath, IntegersAreWrittenAsTheirDecimalText) {
    Random r{11};
    std::vector<uint64_t> values = {0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 99999999, 100000000, 100000001,
                                    9999999999999999999ull, 10000000000000000000ull,
                                    std::numeric_limits<uint64_t>::max(), uint64_t(std::numeric_limits<int64_t>::max()),
                                    uint64_t(std::numeric_limits<int64_t>::min()), 1700000000000000000ull};
    for (int i = 0; i < 3000; ++i)
        values.push_back(r.bits() >> r.next(64));
    Document plain;
    Document kept = Document::writeOnly();
    for (const Document* d : {&plain, &kept}) {
        const Element e = d->createElement("n");
        for (const uint64_t v : values) {
            const auto expect = [](auto x) {
                char buf[32];
                return std::string(buf, std::to_chars(buf, buf + sizeof buf, x).ptr);
            };
            e.setAttributeUInt64("u64", v);
            e.setAttributeInt64("i64", int64_t(v));
            e.setAttributeUInt32("u32", uint32_t(v));
            e.setAttributeInt32("i32", int32_t(uint32_t(v)));
            e.setAttributeInt64(QStringLiteral("q64"), -int64_t(v >> 1));
            ASSERT_EQ(e.attributeUtf8("u64"), expect(v));
            ASSERT_EQ(e.attributeUtf8("i64"), expect(int64_t(v)));
            ASSERT_EQ(e.attributeUtf8("u32"), expect(uint32_t(v)));
            ASSERT_EQ(e.attributeUtf8("i32"), expect(int32_t(uint32_t(v))));
            ASSERT_EQ(e.attributeUtf8("q64"), expect(-int64_t(v >> 1)));
        }
    }
}

TEST(XmlFastPath, ReadingManyAttributesAtOnceMatchesReadingEach) {
    Random r{3};
    // Names that share first bytes, so that lookups meet near misses.
    const std::vector<std::string> pool = {"ID",     "IDs",       "Id",    "NetID", "NetIDs", "N",
                                           "Name",   "EndTime",   "E",     "x",     "xy",     "StartTime",
                                           "Start",  "WholeNetIDs", "W", "a:b", "_u",     "\xC3\xA9t\xC3\xA9",
                                           "Bound",  "B",         "Angle", "Alpha", "Visible", "Vis",
                                           "C",      "Ct",        "Ctx"};  // "C" shares its first byte's bucket with "\xC3"
    for (int round = 0; round < 400; ++round) {
        std::string text = "<e";
        for (const std::string& n : pool)
            if (r.next(2))
                text += " " + n + "=\"" + std::to_string(r.next(1000)) + "\"";
        text += "/>";
        Document d;
        ASSERT_TRUE(d.loadXml(QString::fromStdString(text)));
        const Element e = d.documentElement();
        const int count = 1 + int(r.next(40));
        std::vector<std::string> asked;
        for (int i = 0; i < count; ++i)
            asked.push_back(r.next(8) ? pool[r.next(uint32_t(pool.size()))]
                                      : (r.next(3) ? "Absent" + std::to_string(i) : std::string()));
        std::vector<const char*> names;
        for (const std::string& n : asked)
            names.push_back(n.c_str());
        std::vector<const char*> values(size_t(count), "unset");
        e.attributesUtf8(names.data(), values.data(), count);
        // The same names made ready once, read from the element again.
        const AttributeNames ready(names.data(), count);
        std::vector<const char*> readyValues(size_t(count), "unset");
        e.attributesUtf8(ready, readyValues.data());
        for (int i = 0; i < count; ++i) {
            const char* each = e.attributeUtf8(names[size_t(i)]);
            ASSERT_EQ(values[size_t(i)], each) << text << " " << asked[size_t(i)];  // the same stored text
            ASSERT_EQ(readyValues[size_t(i)], each) << text << " " << asked[size_t(i)];
        }
    }
}

TEST(XmlFastPath, TagNamesAreTheirTextWhenManyNamesAreMet) {
    Random r{5};
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        std::string n = "n" + std::to_string(i);
        if (i % 7 == 0)
            n += std::string(30 + r.next(20), 'x');  // longer than the names kept as strings
        if (i % 11 == 0)
            n += "\xC3\xA9";
        names.push_back(n);
    }
    Document d;
    const Element root = d.setDocumentElement(d.createElement("root"));
    std::vector<Element> elements;
    for (int i = 0; i < 2000; ++i)
        elements.push_back(root.appendChildElement(names[r.next(uint32_t(names.size()))].c_str()));
    Document reread;
    ASSERT_TRUE(reread.loadXml(d.toString()));
    for (Element e = reread.documentElement().firstChildElement(); e; e = e.nextSiblingElement())
        elements.push_back(e);
    for (int i = 0; i < 20000; ++i) {
        const Element& e = elements[r.next(uint32_t(elements.size()))];
        ASSERT_EQ(e.tagName(), QString::fromUtf8(e.tagNameUtf8()));
    }
    EXPECT_EQ(root.tagName(), QStringLiteral("root"));
    EXPECT_EQ(Element().tagName(), QString());
}

// Names of every length around the word sizes that differ only in bytes
// the shared strings' slots are not chosen by, read from parsed text and
// from elements made in the tree, one after the other in a random order.
TEST(XmlFastPath, TagNamesOfNearMissesAreTheirText) {
    Random r{17};
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        const size_t length = 1 + r.next(i % 4 ? 18 : 40);
        std::string n(length, 'a');
        for (size_t k = 1; k < length; ++k)
            if (r.next(3) == 0)
                n[k] = r.next(2) ? 'b' : '\xC3';  // a lead byte as well: not text, but a name's byte
        if (n.back() == '\xC3')
            n.back() = 'c';
        names.push_back(n);
    }
    std::string text = "<root>";
    for (const std::string& n : names)
        text += "<" + n + "/>";
    text += "</root>";
    Document parsed;
    ASSERT_TRUE(parsed.loadBytes(QByteArray::fromStdString(text)));
    Document built;
    const Element root = built.setDocumentElement(built.createElement("root"));
    std::vector<Element> elements;
    for (Element e = parsed.documentElement().firstChildElement(); e; e = e.nextSiblingElement())
        elements.push_back(e);
    ASSERT_EQ(elements.size(), names.size());
    for (const std::string& n : names)
        elements.push_back(root.appendChildElement(n.c_str()));
    for (int i = 0; i < 40000; ++i) {
        const Element& e = elements[r.next(uint32_t(elements.size()))];
        const QString expected = QString::fromUtf8(e.tagNameUtf8());
        ASSERT_EQ(e.tagName(), expected) << e.tagNameUtf8();
        ASSERT_EQ(kp::xml::sharedString(e.tagNameUtf8()), expected) << e.tagNameUtf8();
    }
}

// A handle moved on from child to child visits what new handles visit, in
// parsed, built and write-only documents, by any name and by one name.
TEST(XmlFastPath, MovingAHandleOnVisitsWhatNewHandlesVisit) {
    const auto check = [](const Element& parent, const char* name) {
        std::vector<Element> expected;
        for (Element e = parent.firstChildElement(name); e; e = e.nextSiblingElement(name))
            expected.push_back(e);
        std::vector<Element> moved;
        for (Element e = parent.firstChildElement(name); e; e.toNextSiblingElement(name))
            moved.push_back(e);
        EXPECT_EQ(moved, expected) << name;
        return expected.size();
    };
    Document parsed;
    ASSERT_TRUE(parsed.loadXml("<r><a/>t<b/><!--c--><a x=\"1\"/><?p?><c/></r>"));
    EXPECT_EQ(check(parsed.documentElement(), ""), 4u);
    EXPECT_EQ(check(parsed.documentElement(), "a"), 2u);
    const Element loose = parsed.createElement("loose");  // detached, beside the document element
    loose.appendChildElement("a");
    EXPECT_EQ(check(parsed.documentElement(), "a"), 2u);
    Element past = parsed.documentElement();
    EXPECT_FALSE(past.toNextSiblingElement(""));
    EXPECT_TRUE(past.isNull());
    EXPECT_FALSE(past.toNextSiblingElement(""));
    Element detached = loose;
    EXPECT_FALSE(detached.toNextSiblingElement(""));
    Document built;
    const Element root = built.setDocumentElement(built.createElement("r"));
    for (const char* n : {"a", "b", "a", "c"})
        root.appendChildElement(n);
    EXPECT_EQ(check(root, ""), 4u);
    EXPECT_EQ(check(root, "a"), 2u);
    Document kept = Document::writeOnly();
    const Element top = kept.createElement("r");
    for (const char* n : {"a", "b", "a"})
        top.appendChildElement(n);
    EXPECT_EQ(check(top, ""), 3u);
    EXPECT_EQ(check(top, "a"), 2u);
    kp::xml::testing::setReadsRecords(false);
    EXPECT_EQ(check(parsed.documentElement(), ""), 4u);
    kp::xml::testing::setReadsRecords(true);
}

TEST(XmlFastPath, NavigationByAStringNameFindsWhatAWalkFinds) {
    Random r{9};
    const QStringList asked = {QString(), QStringLiteral("*"), QStringLiteral("a"), QStringLiteral("b"),
                               QStringLiteral("\u00e9"), QStringLiteral("none"), QString(QChar(0)),
                               QStringLiteral("a") + QChar(0)};
    const char* made[] = {"a", "b", "\xC3\xA9", "c"};
    for (int round = 0; round < 100; ++round) {
        Document d;
        const Element root = d.setDocumentElement(d.createElement("root"));
        const int n = int(r.next(8));
        for (int i = 0; i < n; ++i) {
            if (r.next(4) == 0)
                root.appendChild(d.createTextNode(QStringLiteral("t")));
            root.appendChildElement(made[r.next(4)]);
        }
        for (const QString& name : asked) {
            const bool any = name.isEmpty() || name == QStringLiteral("*");
            QList<Element> walk;
            for (Element c = root.firstChild(); c; c = c.nextSibling())
                if (c.isElement() && (any || c.tagName() == name))
                    walk.append(c);
            SCOPED_TRACE(name.toStdString());
            ASSERT_EQ(root.childElements(name), walk);
            ASSERT_EQ(root.firstChildElement(name), walk.value(0));
            ASSERT_EQ(root.lastChildElement(name), walk.isEmpty() ? Element() : walk.last());
            for (qsizetype i = 0; i + 1 < walk.size(); ++i) {
                ASSERT_EQ(walk[i].nextSiblingElement(name), walk[i + 1]);
                ASSERT_EQ(walk[i + 1].previousSiblingElement(name), walk[i]);
            }
            if (!walk.isEmpty()) {
                ASSERT_TRUE(walk.last().nextSiblingElement(name).isNull());
                ASSERT_TRUE(walk.first().previousSiblingElement(name).isNull());
            }
            ASSERT_EQ(root.elementsByTagName(name), walk);  // the root's children are all there is below it
        }
    }
}

TEST(XmlFastPath, EscapedValuesOfWriteOnlyElementsPrintAsOrdinaryElements) {
    Random r{13};
    const std::vector<std::string> pieces = {"a", "b", " ", "<", ">", "&", "\"", "'", "\t", "\n", "\r",
                                             "\x01", "\x1f", "\xC3\xA9", "=", "/", ";", "#", "&amp;"};
    Document plain;
    Document kept = Document::writeOnly();
    for (int round = 0; round < 300; ++round) {
        const Element a = plain.createElement("Item");
        const Element b = kept.createElement("Item");
        const int attrs = int(r.next(5));
        for (int i = 0; i < attrs; ++i) {
            std::string value;
            const uint32_t length = r.next(3) ? r.next(24) : r.next(400);
            for (uint32_t k = 0; k < length; ++k)
                value += pieces[r.next(uint32_t(pieces.size()))];
            const std::string name = "v" + std::to_string(r.next(3));
            if (r.next(2)) {
                a.setAttribute(name.c_str(), value.c_str());
                b.setAttribute(name.c_str(), value.c_str());
            } else {
                a.setAttribute(QString::fromStdString(name), QString::fromUtf8(value.c_str()));
                b.setAttribute(QString::fromStdString(name), QString::fromUtf8(value.c_str()));
            }
            ASSERT_STREQ(a.attributeUtf8(name.c_str()), b.attributeUtf8(name.c_str()));
        }
        ASSERT_EQ(a.attributes(), b.attributes());
        std::string out;
        ASSERT_TRUE(kept.takeText(b, out));
        ASSERT_EQ(out, a.xml().toStdString());
        // And the text reads back to the same values.
        Document back;
        ASSERT_TRUE(back.loadXml(QString::fromStdString(out)));
        ASSERT_EQ(back.documentElement().attributes(), a.attributes());
    }
}

namespace {

// Names that share first bytes and lengths, so lookups meet near misses.
const std::vector<std::string>& namePool() {
    static const std::vector<std::string> pool = {
        "ID", "IDs", "Id", "I", "NetID", "NetIDs", "Name", "N", "Bound", "Bounds", "B", "XScale", "YScale",
        "RenderProperty", "RenderPropertyX", "ActionSettings", "Action", "Command", "Commands", "a", "ab",
        "\xC3\xA9t\xC3\xA9", "C", "Ct", "x:y", "_",
        // Lengths about the word sizes names of parsed text are compared in,
        // differing at their last bytes, and names past the longest kept as words.
        "InfoTot", "InfoTota", "InfoTotal", "InfoTotaX", "TransformMatri", "TransformMatrix", "TransformMatriy",
        "TransformMatrixX", "TransformMatrixY", "TransformMatrixXY", "CommandBatchNumber", "CommandBatchNumbe",
        std::string(254, 'k'), std::string(255, 'k'), std::string(300, 'k'), std::string(300, 'k') + "l"};
    return pool;
}

// Everything the shortcuts answer for one element, as text pointers and
// node identities.
struct Answers {
    std::vector<const char*> each;      // attributeUtf8 per asked name
    std::vector<const char*> many;      // attributesUtf8 (names, count)
    std::vector<const char*> ready;     // attributesUtf8 (names made ready)
    std::vector<Element> firstChild;    // firstChildElement per asked name
    std::vector<Element> firstChildren; // firstChildElements
    std::vector<Element> readyChildren; // firstChildElements (names made ready)
    int readyFound = 0;
    std::vector<Element> borrowedChildren; // firstChildElementsBorrowed
    int borrowedFound = 0;
    std::vector<Element> nextSibling;   // nextSiblingElement per asked name
    std::vector<Element> movedNext;     // a copy moved by toNextSiblingElement
    int found = 0;
    int attributeCount = 0;
    QString tagName;
    const char* tagNameUtf8 = nullptr;
    bool operator==(const Answers&) const = default;
};

Answers read(const Element& e, const std::vector<const char*>& names) {
    Answers a;
    const int count = int(names.size());
    for (const char* n : names) {
        a.each.push_back(e.attributeUtf8(n));
        a.firstChild.push_back(e.firstChildElement(n));
        a.nextSibling.push_back(e.nextSiblingElement(n));
        Element moved = e;
        const bool more = moved.toNextSiblingElement(n);
        EXPECT_EQ(more, !moved.isNull());
        a.movedNext.push_back(moved);
    }
    a.many.assign(names.size(), "unset");
    e.attributesUtf8(names.data(), a.many.data(), count);
    const AttributeNames set(names.data(), count);
    a.ready.assign(names.size(), "unset");
    e.attributesUtf8(set, a.ready.data());
    a.firstChildren.assign(names.size(), Element());
    a.found = e.firstChildElements(names.data(), a.firstChildren.data(), count);
    a.readyChildren.assign(names.size(), Element());
    a.readyFound = e.firstChildElements(set, a.readyChildren.data());
    {
        std::vector<Element> borrowed(names.size());
        a.borrowedFound = e.firstChildElementsBorrowed(set, borrowed.data());
        a.borrowedChildren.assign(borrowed.begin(), borrowed.end());  // counted copies
    }
    a.attributeCount = e.attributeCount();
    a.tagName = e.tagName();
    a.tagNameUtf8 = e.tagNameUtf8();
    return a;
}

std::string randomDocument(Random& r) {
    const auto& pool = namePool();
    std::string t = "<?xml version=\"1.0\"?><!--head--><root";
    for (int i = 0, n = int(r.next(4)); i < n; ++i)
        t += " " + pool[r.next(uint32_t(pool.size()))] + "=\"r" + std::to_string(i) + "\"";
    t += ">";
    for (int c = 0, n = int(r.next(7)); c < n; ++c) {
        switch (r.next(6)) {
        case 0: t += "text" + std::to_string(c); break;
        case 1: t += "<!--c-->"; break;
        case 2: t += "<?pi x?>"; break;
        case 3: t += "<![CDATA[d]]>"; break;
        default: {
            const std::string& name = pool[r.next(uint32_t(pool.size()))];
            t += "<" + name;
            // Repeated names too: the library keeps both, the first counts.
            for (int i = 0, k = int(r.next(7)); i < k; ++i)
                t += " " + pool[r.next(uint32_t(pool.size()))] + "=\"" + (r.next(5) ? std::to_string(r.next(99)) : "") +
                     "\"";
            t += r.next(2) ? "/>" : "><x/>t</" + name + ">";
        }
        }
    }
    return t + "</root>";
}

// Changes that leave names and values the library allocated itself, and
// detached nodes beside the document element.
void change(Random& r, const Document& d) {
    const Element root = d.documentElement();
    const auto& pool = namePool();
    QList<Element> kids = root.childElements();
    for (int i = 0, n = int(r.next(4)); i < n; ++i) {
        const Element target = kids.isEmpty() || !r.next(3) ? root : kids[qsizetype(r.next(uint32_t(kids.size())))];
        const char* name = pool[r.next(uint32_t(pool.size()))].c_str();
        switch (r.next(6)) {
        case 0: target.setAttribute(name, "set value"); break;
        case 1: target.removeAttribute(name); break;
        case 2: target.setAttributeInt64(name, int64_t(r.next(1000000))); break;
        case 3: root.appendChildElement(name).setAttribute(pool[r.next(uint32_t(pool.size()))].c_str(), "v"); break;
        case 4: d.createElement(name).setAttribute("ID", "detached"); break;  // stays detached
        default:
            if (!kids.isEmpty())
                root.removeChild(kids.takeFirst());  // detached now, beside the holder's others
        }
    }
}

std::vector<const char*> randomNames(Random& r, std::vector<std::string>& keep) {
    const auto& pool = namePool();
    keep.clear();
    const int count = 1 + int(r.next(34));  // past 32 names the lookups go one by one
    for (int i = 0; i < count; ++i)
        keep.push_back(r.next(9) ? pool[r.next(uint32_t(pool.size()))] : (r.next(2) ? std::string() : "Absent"));
    std::vector<const char*> names;
    for (const std::string& k : keep)
        names.push_back(k.c_str());
    return names;
}

struct RecordsOn {
    ~RecordsOn() { kp::xml::testing::setReadsRecords(true); }
};

} // namespace

TEST(XmlRecordReading, TheLibraryAtHandIsReadThroughItsRecords) {
    // The check made once per process passed: the shortcuts are what the
    // other tests of this file compare, not the library's way twice.
    EXPECT_TRUE(kp::xml::testing::readsRecords());
    RecordsOn restore;
    kp::xml::testing::setReadsRecords(false);
    EXPECT_FALSE(kp::xml::testing::readsRecords());
    kp::xml::testing::setReadsRecords(true);
    EXPECT_TRUE(kp::xml::testing::readsRecords());
}

TEST(XmlRecordReading, RecordsAnswerAsTheLibraryOverRandomDocuments) {
    ASSERT_TRUE(kp::xml::testing::readsRecords());
    RecordsOn restore;
    Random r{21};
    std::vector<std::string> keep;
    for (int round = 0; round < 300; ++round) {
        const std::string text = randomDocument(r);
        Document d;
        ASSERT_TRUE(d.loadXml(QString::fromStdString(text))) << text;
        if (r.next(2))
            change(r, d);
        QList<Element> elements = {d.documentElement()};
        elements += d.documentElement().childElements();
        for (const Element& e : d.documentElement().childElements())
            elements += e.childElements();
        for (const Element& e : elements) {
            const std::vector<const char*> names = randomNames(r, keep);
            kp::xml::testing::setReadsRecords(true);
            const Answers fast = read(e, names);
            kp::xml::testing::setReadsRecords(false);
            const Answers library = read(e, names);
            kp::xml::testing::setReadsRecords(true);
            ASSERT_TRUE(fast == library) << text << " at " << e.tagName().toStdString();
            // One walk for many children finds what one search per name finds.
            ASSERT_EQ(fast.firstChildren, fast.firstChild) << text;
            ASSERT_EQ(fast.readyChildren, fast.firstChild) << text;
            ASSERT_EQ(fast.readyFound, fast.found) << text;
            // Moving a handle on finds what a new handle finds.
            ASSERT_EQ(fast.movedNext, fast.nextSibling) << text;
            // And every way of reading many attributes gives what one read gives.
            ASSERT_EQ(fast.many, fast.each) << text;
            ASSERT_EQ(fast.ready, fast.each) << text;
        }
        // Nothing is found past the document element or past a detached node.
        ASSERT_TRUE(d.documentElement().nextSiblingElement("").isNull());
        ASSERT_TRUE(d.createElement("loose").nextSiblingElement("").isNull());
    }
}

TEST(XmlRecordReading, TheFirstOfARepeatedAttributeAndChildCounts) {
    Document d;
    ASSERT_TRUE(d.loadXml(QStringLiteral(
        "<e NetID=\"1\" Bound=\"b\" NetID=\"2\" ID=\"\"><A n=\"1\"/><B/><A n=\"2\"/>t<B n=\"2\"/></e>")));
    const Element e = d.documentElement();
    static constexpr const char* kNames[] = {"NetID", "ID", "Bound", "Net", "NetIDs", "NetID"};
    static constexpr AttributeNames kSet(kNames);
    const char* values[6];
    e.attributesUtf8(kSet, values);
    EXPECT_STREQ(values[0], "1");
    EXPECT_STREQ(values[1], "");
    EXPECT_STREQ(values[2], "b");
    EXPECT_EQ(values[3], nullptr);
    EXPECT_EQ(values[4], nullptr);
    EXPECT_EQ(values[5], values[0]);
    EXPECT_STREQ(e.attributeUtf8("NetID"), "1");
    EXPECT_EQ(e.attributeCount(), 4);

    static constexpr const char* kChildren[] = {"B", "A", "C", ""};
    Element found[4];
    EXPECT_EQ(e.firstChildElements(kChildren, found, 4), 3);
    EXPECT_EQ(found[0].attributeUtf8("n"), nullptr);
    EXPECT_STREQ(found[1].attributeUtf8("n"), "1");
    EXPECT_TRUE(found[2].isNull());
    EXPECT_EQ(found[3], found[1]);  // the empty name takes the first element
    static constexpr AttributeNames kChildSet(kChildren);
    Element ready[4];
    EXPECT_EQ(e.firstChildElements(kChildSet, ready), 3);
    EXPECT_TRUE(std::equal(ready, ready + 4, found));
    EXPECT_STREQ(found[1].nextSiblingElement("A").attributeUtf8("n"), "2");
    EXPECT_STREQ(found[0].nextSiblingElement("B").attributeUtf8("n"), "2");
    // A null element finds nothing and leaves nothing behind.
    Element none[2] = {e, e};
    EXPECT_EQ(Element().firstChildElements(kChildren, none, 2), 0);
    EXPECT_TRUE(none[0].isNull() && none[1].isNull());
}

TEST(XmlRecordReading, LoadedTextKeptByTheDocumentParsesAsTheLibraryParsesIt) {
    Random r{33};
    std::vector<std::string> inputs = {
        "", "<", "<a", "<a/>", "<a/><", "<a/>x", " <a/> ", "<a>", "</a>", "<a></b>", "<a>&amp;&bogus;</a>",
        "\xEF\xBB\xBF<a b=\"1\"/>", "<?xml version=\"1.0\"?>", "<?xml version=\"1.0\"?><a/>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xE9\"/>",
        "<?xml version=\"1.0\" encoding=\"latin1\"?><a b=\"\xE9\"/>", "<?xml version=\"1.0\" encoding=\"latin1\"",
        std::string("<\0a", 3), std::string("<\0a\0/\0>\0", 8), std::string("\xFF\xFE<\0a\0/\0>\0", 10),
        std::string("\xFE\xFF\0<\0a\0/\0>", 10), std::string("\0\0\0<\0\0\0a\0\0\0/\0\0\0>", 16), "<a\0b/>",
        "<a b='1' b='2'/>", "<!DOCTYPE a><a/><!--c-->"};
    for (int i = 0; i < 40; ++i) {
        const std::string text = randomDocument(r);
        inputs.push_back(text);
        for (int cut = 0; cut < 6; ++cut)
            inputs.push_back(text.substr(0, r.next(uint32_t(text.size()) + 1)));  // cut anywhere
        std::string flipped = text;
        flipped[r.next(uint32_t(text.size()))] = "<>\"=/&\0 x"[r.next(10)];
        inputs.push_back(flipped);
    }
    const auto load = [](const std::string& text, bool keep, bool asBytes, QByteArray& saved) {
        kp::xml::testing::setKeepsParsedText(keep);
        Document d;
        const kp::xml::Result result = asBytes ? d.loadBytes(QByteArray::fromStdString(text))
                                               : d.loadXml(QString::fromUtf8(text.data(), qsizetype(text.size())));
        kp::xml::testing::setKeepsParsedText(true);
        saved = result ? d.toBytes() : QByteArray();
        return result;
    };
    for (const std::string& text : inputs)
        for (const bool asBytes : {true, false}) {
            QByteArray kept, library;
            const kp::xml::Result a = load(text, true, asBytes, kept);
            const kp::xml::Result b = load(text, false, asBytes, library);
            ASSERT_EQ(a.status, b.status) << text;
            ASSERT_EQ(a.offset, b.offset) << text;
            ASSERT_EQ(a.message, b.message) << text;
            ASSERT_EQ(kept, library) << text;
        }
}

// Bytes handed over with room after them are parsed where they lie, not
// copied: the values are read from their storage, which the document keeps
// after the bytes' handle is gone. A text in another encoding, or given
// without room, still reads as the copying load reads it.
TEST(XmlRecordReading, BytesHandedOverAreParsedInTheirOwnStorage) {
    const QByteArray text("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a b=\"12.00,3.00,\"><k v=\"x&amp;y\"/></a>");
    QByteArray bytes;
    bytes.reserve(text.size() + Document::kParseRoom);
    bytes.append(text);
    const char* storage = bytes.constData();
    Document d;
    ASSERT_TRUE(d.loadBytes(std::move(bytes)));
    EXPECT_TRUE(bytes.isEmpty());
    const char* b = d.documentElement().attributeUtf8("b");
    ASSERT_TRUE(b);
    EXPECT_STREQ(b, "12.00,3.00,");
    EXPECT_GE(b, storage);
    EXPECT_LT(b, storage + text.size());
    EXPECT_TRUE(d.readsAhead(b));
    EXPECT_STREQ(d.documentElement().firstChildElement("k").attributeUtf8("v"), "x&y");

    for (const QByteArray& other : {QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xE9\"/>"),
                                    QByteArray("<a b=\"1\"/>"), QByteArray("<a b=\"1\"")}) {
        Document copied, handed;
        const kp::xml::Result a = copied.loadBytes(other);
        const kp::xml::Result h = handed.loadBytes(QByteArray(other));
        EXPECT_EQ(a.status, h.status) << other.toStdString();
        EXPECT_EQ(a.offset, h.offset) << other.toStdString();
        EXPECT_EQ(copied.toBytes(), handed.toBytes()) << other.toStdString();
    }
}

// Values of a loaded document lie in its kept text, with room to read past
// their ends; values set afterwards, another document's and a text parsed
// the library's own way (not UTF-8) are not said to.
TEST(XmlRecordReading, OnlyTextsInTheParsedTextMayBeReadAhead) {
    Document d;
    ASSERT_TRUE(d.loadBytes(QByteArray("<a b=\"12.00,3.00,\" c=\"&amp;x\"><k v=\"1\"/></a>")));
    const Element a = d.documentElement();
    const char* b = a.attributeUtf8("b");
    const char* v = a.firstChildElement("k").attributeUtf8("v");
    EXPECT_TRUE(d.readsAhead(b));
    EXPECT_TRUE(d.readsAhead(a.attributeUtf8("c")));  // unescaped in place
    EXPECT_TRUE(d.readsAhead(v));
    EXPECT_TRUE(d.readsAhead(b + std::strlen(b)));    // its terminator
    EXPECT_FALSE(d.readsAhead(nullptr));
    a.setAttribute("b", "a value longer than the one parsed");
    EXPECT_FALSE(d.readsAhead(a.attributeUtf8("b")));
    Document other;
    ASSERT_TRUE(other.loadBytes(QByteArray("<a b=\"1\"/>")));
    EXPECT_FALSE(d.readsAhead(other.documentElement().attributeUtf8("b")));
    EXPECT_TRUE(other.readsAhead(other.documentElement().attributeUtf8("b")));
    Document wide;
    ASSERT_TRUE(wide.loadBytes(QByteArray("\xFF\xFE<\0a\0 \0b\0=\0'\0001\0'\0/\0>\0", 22)));
    const char* w = wide.documentElement().attributeUtf8("b");
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w, "1");
    EXPECT_FALSE(wide.readsAhead(w));
    EXPECT_FALSE(Document().readsAhead(b));
}

namespace {

// What the reads of an element answer as texts (names and values), so that
// two parses of the same text compare.
std::vector<std::string> readTexts(const Element& e, const std::vector<const char*>& names) {
    std::vector<std::string> out;
    const auto text = [](const char* v) { return v ? "=" + std::string(v) : std::string("(absent)"); };
    const int count = int(names.size());
    if (count > AttributeNames::kMost)
        return out;
    const AttributeNames set(names.data(), count);
    std::vector<const char*> values(names.size());
    e.attributesUtf8(set, values.data());
    for (const char* v : values)
        out.push_back(text(v));
    std::vector<Element> children(names.size());
    out.push_back(std::to_string(e.firstChildElements(set, children.data())));
    for (const Element& c : children)
        out.push_back(c.isNull() ? "(none)" : c.tagName().toStdString() + text(c.attributeUtf8("ID")));
    for (const char* n : names) {
        Element moved = e.firstChildElement(n);
        out.push_back(text(moved.tagNameUtf8()));
        moved.toNextSiblingElement(n);
        out.push_back(text(moved.tagNameUtf8()));
    }
    out.push_back(e.tagName().toStdString());
    return out;
}

} // namespace

// Names in a document's own copy of its parsed text are compared a word at
// a time; parsed in the library's own copy (and in text set afterwards) they
// are compared byte by byte. Both find the same attributes and children.
TEST(XmlFastPath, NamesComparedAsWordsInTheKeptTextFindWhatByteComparisonsFind) {
    Random r{41};
    std::vector<std::string> keep;
    for (int round = 0; round < 300; ++round) {
        const std::string text = randomDocument(r);
        Document words, bytes;
        ASSERT_TRUE(words.loadXml(QString::fromStdString(text))) << text;
        kp::xml::testing::setKeepsParsedText(false);
        ASSERT_TRUE(bytes.loadXml(QString::fromStdString(text))) << text;
        kp::xml::testing::setKeepsParsedText(true);
        const char* any = words.documentElement().tagNameUtf8();
        ASSERT_TRUE(words.readsAhead(any));  // the words are what is compared
        ASSERT_FALSE(bytes.readsAhead(bytes.documentElement().tagNameUtf8()));
        QList<Element> a = {words.documentElement()};
        a += words.documentElement().childElements();
        QList<Element> b = {bytes.documentElement()};
        b += bytes.documentElement().childElements();
        ASSERT_EQ(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            const std::vector<const char*> names = randomNames(r, keep);
            ASSERT_EQ(readTexts(a[i], names), readTexts(b[i], names)) << text;
        }
    }
}

// The check CI relies on: the library this suite was built and runs with
// lays its node records out as the fast paths read them. When a new
// library package lays them out otherwise, lessons are still read (through
// the library's interface, slower) and this test names the difference.
TEST(XmlReadingPath, TheStartUpCheckFoundTheLibrarysRecordsLaidOutAsTheyAreRead) {
    const kp::xml::ReadingPath path = kp::xml::readingPath();
    EXPECT_TRUE(path.checkedAtStart) << path.library.toStdString()
                                     << " lays its node records out otherwise: " << path.mismatch.toStdString()
                                     << "; lessons are read through its interface";
    EXPECT_TRUE(path.mismatch.isEmpty()) << path.mismatch.toStdString();
    EXPECT_TRUE(path.records);
    EXPECT_TRUE(path.library.startsWith(QLatin1String("pugixml "))) << path.library.toStdString();
}

// The start-up check, given the records laid out otherwise (as a library
// package that moved its fields would have them), refuses them and names
// the first field that reads otherwise.
TEST(XmlReadingPath, TheCheckRefusesRecordsLaidOutOtherwiseAndNamesTheField) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<?p q?><r a=\"1\" b=\"2\"><e/>t<f g=\"h\"/><!--c--></r>"));
    doc.child("r").append_child("Grown").append_attribute("made").set_value("by the library");
    const void* top = kp::xml::nodePointer(doc);
    const kp::xml::testing::RecordLayout read = kp::xml::testing::readLayout();
    QString why;
    ASSERT_TRUE(kp::xml::testing::recordsReadAsLibrary(top, read, &why)) << why.toStdString();
    EXPECT_TRUE(why.isEmpty());
    using Layout = kp::xml::testing::RecordLayout;
    const struct {
        const char* field;
        std::function<void(Layout&)> move;
    } cases[] = {
        {"node name", [](Layout& l) { std::swap(l.name, l.value); }},
        {"node type", [](Layout& l) { l.header = l.next; }},
        {"parent", [](Layout& l) { std::swap(l.parent, l.firstChild); }},
        {"next sibling", [](Layout& l) { std::swap(l.next, l.prevCyclic); }},
        {"first attribute", [](Layout& l) { l.firstAttribute = l.firstChild; }},
        {"attribute name", [](Layout& l) { std::swap(l.attributeName, l.attributeValue); }},
        {"next attribute", [](Layout& l) { std::swap(l.attributeNext, l.attributePrevCyclic); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Layout moved = read;
        c.move(moved);
        EXPECT_FALSE(kp::xml::testing::recordsReadAsLibrary(top, moved, &why));
        EXPECT_EQ(why.toStdString(), c.field);
    }
}

// The line the program starts with names the library and the path, also
// when the records are not read.
TEST(XmlReadingPath, TheStartLineNamesThePathInUse) {
    const kp::xml::ReadingPath path = kp::xml::readingPath();
    ASSERT_TRUE(path.records);
    EXPECT_EQ(kp::xml::readingPathLine(),
              QStringLiteral("XML reading: %1, node records read directly").arg(path.library));
    {
        const kp::xml::testing::LibraryReading libraryWay;
        EXPECT_FALSE(kp::xml::readingPath().records);
        EXPECT_TRUE(kp::xml::readingPath().checkedAtStart);
        EXPECT_EQ(kp::xml::readingPathLine(),
                  QStringLiteral("XML reading: %1, read through the library's interface (record reading turned off)")
                      .arg(path.library));
    }
    EXPECT_TRUE(kp::xml::readingPath().records);
}
