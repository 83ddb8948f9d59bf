// Which way the XML layer reads the library's trees in this process, told
// rather than chosen silently.
//
// The layer's fast paths, each with the way through the library's public
// interface it stands in for, the switch that forces either in tests, and
// the tests that compare both on the same documents:
// - the library's node and attribute records read directly (names,
//   attributes one at a time and many at once, child elements by name, the
//   next sibling, the attribute count): testing::setReadsRecords;
//   XmlFastPathTest's record tests over random documents, XmlCorpusBytesTest
//   over every kept XML text, LessonCorpusBytesTest over the lessons;
// - loaded text parsed in a copy the document keeps, or in the bytes handed
//   over, and names in it compared a word at a time:
//   testing::setKeepsParsedText; the same tests;
// - write-only elements kept as printed pieces (Document::writeOnly) and
//   pre-printed text (Document::setPrintOnly) against ordinary elements
//   filled by the same calls: XmlWriteOnlyTest, XmlPrintingTest.
//
// The records are read only when a check at start-up has seen the library
// at hand lay them out as this layer reads them; otherwise every read goes
// through the library's interface (the same answers, slower). The check's
// outcome is kept here: the program's start-up line names the path in use,
// and a test fails when the check fell back, so a library package that lays
// its records out anew is noticed the day it arrives.
#pragma once

#include <QString>

#include <cstddef>

namespace kp::xml {

struct ReadingPath {
    bool records = false;        // the records are read directly now
    bool checkedAtStart = false; // the start-up check found the layout it reads
    QString library;             // the library and its version, e.g. "pugixml 1.13"
    QString mismatch;            // what the start-up check found different; empty when it passed
};
ReadingPath readingPath();

// One line for a program's start-up log, e.g. "XML reading: pugixml 1.13,
// node records read directly" or "... read through the library's interface
// (node records laid out otherwise: next sibling)".
QString readingPathLine();

namespace testing {
// Where the fields the fast paths read lie in the library's node and
// attribute records (byte offsets).
struct RecordLayout {
    size_t header, name, value, parent, firstChild, prevCyclic, next, firstAttribute;
    size_t attributeName, attributeValue, attributePrevCyclic, attributeNext;
};
// The layout the fast paths read.
RecordLayout readLayout();
// Whether the records of the document node `node` (a pugi::xml_node_struct*)
// and of everything below it, read with `layout`, say what the library
// answers; `why` names the first field that reads otherwise. The start-up
// check, for tests to give another layout (as a library laid out anew would
// have) and see it refused.
bool recordsReadAsLibrary(const void* node, const RecordLayout& layout, QString* why);

// While one lives, every read goes through the library's interface: the
// records are not read and loaded text is parsed in the library's own copy.
// Both shortcuts are back on (where the start-up check allows the records)
// when it goes.
class LibraryReading {
public:
    LibraryReading();
    ~LibraryReading();
    LibraryReading(const LibraryReading&) = delete;
    LibraryReading& operator=(const LibraryReading&) = delete;
};
} // namespace testing

} // namespace kp::xml
