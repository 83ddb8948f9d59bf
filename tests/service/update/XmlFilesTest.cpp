// The description files' read and write rules on real files in a temporary
// folder, and the version order.
#include "service/tools/update/XmlFiles.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Unlike a QSaveFile, this writes in place, and it makes no folders: the parent must exist.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// One document and one lookup in it. An empty expected text means that nothing was found; QString
// treats null and empty as equal, so the cases do not tell the two apart.
struct ReadCase {
    const char* name;
    const char* xml;
    const char* section;
    const char* key;
    const char* expected;
};

// Repeated names are treated differently by level. Of several sections the last one counts, even
// when it is empty and an earlier one had the key; of several keys an empty one is skipped in
// favour of a later one with text. The value is the first plain text directly inside the key: in
// the case with 5.0 and 6.0, the x inside b is passed over and 5.0 is taken. A document that
// breaks off gives nothing, even for a key that was complete before the break.
TEST(XmlFilesTest, ReadRules) {
    const ReadCase cases[] = {
        {"plain", "<AutoUpdater><Updater><Version>3.1</Version></Updater></AutoUpdater>", "Updater", "Version", "3.1"},
        {"foreign root", "<Update><Updater><Version>3.1</Version></Updater></Update>", "Updater", "Version", ""},
        {"later section replaces", "<AutoUpdater><Updater><Version>1.0</Version></Updater><Updater/></AutoUpdater>",
         "Updater", "Version", ""},
        {"later section wins", "<AutoUpdater><Updater><Version>1.0</Version></Updater><Updater><Version>2.0</Version></Updater></AutoUpdater>",
         "Updater", "Version", "2.0"},
        {"one level only", "<AutoUpdater><Updater><Info><Version>2.0</Version></Info></Updater></AutoUpdater>",
         "Updater", "Version", ""},
        {"section not at top", "<AutoUpdater><X><Updater><Version>2.0</Version></Updater></X></AutoUpdater>",
         "Updater", "Version", ""},
        {"blanks kept", "<AutoUpdater><Updater><Version> 3.1 </Version></Updater></AutoUpdater>", "Updater", "Version", " 3.1 "},
        {"only blanks", "<AutoUpdater><Updater><Version>   </Version></Updater></AutoUpdater>", "Updater", "Version", ""},
        {"CDATA not found", "<AutoUpdater><Updater><Version><![CDATA[9.9]]></Version></Updater></AutoUpdater>",
         "Updater", "Version", ""},
        {"text after CDATA", "<AutoUpdater><Updater><Version><![CDATA[9.9]]>1.5</Version></Updater></AutoUpdater>",
         "Updater", "Version", "1.5"},
        {"empty key passed over", "<AutoUpdater><Updater><Version/><Version>4.0</Version></Updater></AutoUpdater>",
         "Updater", "Version", "4.0"},
        {"first text child", "<AutoUpdater><Updater><Version><b>x</b>5.0<c/>6.0</Version></Updater></AutoUpdater>",
         "Updater", "Version", "5.0"},
        {"malformed", "<AutoUpdater><Updater><Version>3.1</Version></Updater>", "Updater", "Version", ""},
        {"not XML", "binary \x01 junk", "Updater", "Version", ""},
        {"missing section", "<AutoUpdater><Updater><Version>3.1</Version></Updater></AutoUpdater>", "Linux", "Version", ""},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file, named after it, so case names must be unique and usable as
        // file names.
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".xml");
        writeFile(path, c.xml);
        EXPECT_EQ(XmlFiles(path).ReadValue(c.section, c.key), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(XmlFiles(dir.filePath("absent.xml")).ReadValue("Updater", "Version"), QString());
}

// The tag is looked up by name alone, with no section, unlike in ReadCase.
struct WriteCase {
    const char* name;
    const char* xml;
    const char* tag;
    const char* value;
    const char* expected; // nullptr: the file is left untouched
};

// A write puts out the whole document again, so the expected texts also fix its layout: four
// blanks for each level, \r\n line ends and single quotes in the declaration. In the escaped value
// only < and & are replaced, so <&> becomes &lt;&amp;> with its last character as it was.
TEST(XmlFilesTest, WriteRules) {
    const WriteCase cases[] = {
        {"first element in document order",
         "<AutoUpdater><WinOs><Version>a</Version></WinOs><Updater><Version>b</Version></Updater></AutoUpdater>",
         "Version", "9",
         "<AutoUpdater>\r\n    <WinOs>\r\n        <Version>9</Version>\r\n    </WinOs>\r\n"
         "    <Updater>\r\n        <Version>b</Version>\r\n    </Updater>\r\n</AutoUpdater>\r\n"},
        {"empty element unchanged, file rewritten", "<AutoUpdater><Updater><LastUpdateTime/></Updater></AutoUpdater>",
         "LastUpdateTime", "now",
         "<AutoUpdater>\r\n    <Updater>\r\n        <LastUpdateTime/>\r\n    </Updater>\r\n</AutoUpdater>\r\n"},
        {"absent tag: untouched", "<AutoUpdater><Updater/></AutoUpdater>", "Version", "1", nullptr},
        {"declaration kept", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AutoUpdater><Version>1</Version></AutoUpdater>",
         "Version", "2",
         "<?xml version='1.0' encoding='UTF-8'?>\r\n<AutoUpdater>\r\n    <Version>2</Version>\r\n</AutoUpdater>\r\n"},
        {"foreign root still written", "<Update><Version>1</Version></Update>", "Version", "7",
         "<Update>\r\n    <Version>7</Version>\r\n</Update>\r\n"},
        {"markup in value escaped", "<AutoUpdater><Version>1</Version></AutoUpdater>", "Version", "<&>",
         "<AutoUpdater>\r\n    <Version>&lt;&amp;></Version>\r\n</AutoUpdater>\r\n"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_') + ".xml");
        writeFile(path, c.xml);
        XmlFiles xml(path);
        // A QSaveFile collects the data in a temporary file and replaces the target only on
        // commit, so source and target can be the same path.
        QSaveFile out(path);
        // The device is handed over unopened and the file is read back right after, so WriteValue
        // has to open and commit it itself. An absent tag also returns true: it is no failure,
        // there is just nothing to write.
        EXPECT_TRUE(xml.WriteValue(c.tag, QString::fromUtf8(c.value), out));
        EXPECT_EQ(readAll(path), QByteArray(c.expected ? c.expected : c.xml));
    }
}

TEST(XmlFilesTest, WriteFailureKeepsFileAndReportsFalse) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("ClientUpdate.xml");
    writeFile(path, "<AutoUpdater><Updater><Version>1</Version></Updater></AutoUpdater>");
    XmlFiles xml(path);
    // The folder does not exist, so opening this device for writing fails.
    QFile out(dir.filePath("no/such/folder/x.xml"));
    // The value is passed as a number here and reads back as the text "2".
    EXPECT_FALSE(xml.WriteValue("Version", 2, out));
    EXPECT_EQ(xml.ReadValue("Updater", "Version"), "2"); // the document in memory has it
    // A new object reads from disk and still finds 1. After a failed write the object and its file
    // therefore differ.
    EXPECT_EQ(XmlFiles(path).ReadValue("Updater", "Version"), "1");
}

TEST(XmlFilesTest, ShippedClientUpdateHasNoServer) {
    // The macro must expand to a plain string literal, as QStringLiteral accepts nothing else.
    XmlFiles xml(QStringLiteral(KP_SHIPPED_CLIENT_UPDATE));
    // Holds both for a missing element and for an empty one, since both read as empty.
    EXPECT_EQ(xml.ReadValue("Updater", "UpdateConfigUrl"), QString());
    EXPECT_FALSE(xml.ReadValue("Updater", "Version").isEmpty());
    EXPECT_FALSE(xml.ReadValue("WinOs", "OsVersion").isEmpty());
    EXPECT_TRUE(readAll(KP_SHIPPED_CLIENT_UPDATE).contains("\r\n"));
}

// The result is seen from the offered version: 1 if it is newer, 0 if equal, -1 if older. -2 means
// the installed version cannot be used, -3 the offered one.
struct VersionCase {
    const char* installed;
    const char* offered;
    int expected;
};

TEST(VersionTest, Order) {
    // One digit over the longest text accepted; the checks after the loop use 400 and 399
    // characters.
    const QString tooLong = QString(400, QLatin1Char('1'));
    QString manyParts = QStringLiteral("1");
    // Gives 101 parts in only 201 characters, so a refusal is due to the number of parts and not
    // to the length.
    for (int i = 0; i < 100; ++i) manyParts += QStringLiteral(".1");
    // Parts are compared as decimal numbers from the left, and the first difference decides: 10.0
    // against 9.99 ends at 10 and 9. A part without leading digits counts as 0, but a minus sign
    // is read, so -1 lies below 0. Text made only of dots has no parts and is treated like empty
    // text.
    const VersionCase cases[] = {
        {"3.13.07.24", "3.13.07.24", 0},
        {"3.13.07.24", "3.13.08.01", 1},
        {"3.13.07.24", "4.0", 1},          // fewer parts, but newer
        {"1.9.9", "2.0", 1},
        {"2.0", "1.9.9", -1},
        {"3.13.07.24", "3.13.07.24.1", 1},
        {"1.2", "1.2.0", 0},               // a missing part is 0
        {"1.2.0.1", "1.2", -1},
        {"1..2", "1.2", 0},                // empty parts skipped
        {"1.2a", "1.2", 0},                // leading digits
        {"1.beta", "1.0", 0},
        {"1.-1", "1.0", 1},
        {"1.99999999999", "1.2147483647", 0}, // clamped to 32 bits
        {"10.0", "9.99", -1},              // numbers, not text
        {"", "1.0", -2},
        {"1.0", "", -3},
        {"...", "1.0", -2},
        {"1.0", "...", -3},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " vs " + c.offered);
        EXPECT_EQ(kp::update::CompareVersions(c.installed, c.offered), c.expected);
    }
    EXPECT_EQ(kp::update::CompareVersions("1.0", tooLong), -3);
    // With 399 digits the text is accepted: its single part is clamped to 2147483647, which is
    // still greater than 1.
    EXPECT_EQ(kp::update::CompareVersions("1.0", tooLong.left(399)), 1);
    EXPECT_EQ(kp::update::CompareVersions("1.0", manyParts), -3);
    // Takes off one ".1", leaving 100 parts, the most that are accepted. The second part then
    // decides, 1 against a missing 0.
    manyParts.chop(2);
    EXPECT_EQ(kp::update::CompareVersions("1.0", manyParts), 1);
}

} // namespace
