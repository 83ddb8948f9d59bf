// about.dat in its data-stream form, written and read back byte for byte,
// and damaged files (cut short, a length beyond the file such as
// 0xFFFFFFFE, an odd length) refused without reading past their end; the
// about texts built from language texts.
#include "service/shell/AboutInfo.h"
#include "support/TempRoot.h"

#include <QDataStream>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, just like an empty file, so a failed read
// shows up in the caller's byte comparison and not here.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed, and so flushed, when f leaves scope, before the caller reads the path again.
// Truncate matters because the damaged cases share one path: a shorter one must not keep the tail
// of the one before.
void writeBytes(const QString& path, const QByteArray& b) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

// The text function answers with "L" and the id, so an expected string shows which language text
// stood where. "L6326.12.19" below is text 63 followed directly by the version.
AboutInputs inputs(int manufacture) {
    AboutInputs in;
    in.manufacture = manufacture;
    in.version = "26.12.19";
    in.text = [](int id) { return QStringLiteral("L%1").arg(id); };
    return in;
}

} // namespace

TEST(AboutInfoTest, StoredTextComesBackByteExactlyInTheDataStreamForm) {
    kptest::TempRoot root;
    const QString path = root.file("about.dat");
    // One character here takes a single UTF-16 unit and the other a surrogate pair, so the stored
    // length must count units and not characters.
    const QString text = QString::fromUtf8("<p>Board \xE2\x9C\x93 SN: 12-AB\xF0\x9F\x96\x8A</p>");
    ASSERT_TRUE(WriteAboutDat(path, text));
    const QByteArray bytes = readAll(path);

    // The same bytes Qt's own stream of the 4.6 version writes.
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_6);
        out << text;
    }
    EXPECT_EQ(bytes.toHex(), expected.toHex());
    // The leading four bytes hold the length in bytes, big-endian: 26 units make 52 bytes, which
    // is hex 34, padded to "00000034".
    EXPECT_EQ(bytes.left(4).toHex(), QByteArray::number(text.size() * 2, 16).rightJustified(8, '0'));

    QString back;
    ASSERT_TRUE(ReadAboutDat(path, &back));
    EXPECT_EQ(back, text);
    // Written again from what was read: the same file.
    ASSERT_TRUE(WriteAboutDat(path, back));
    EXPECT_EQ(readAll(path), bytes);

    // Empty and null strings keep their forms.
    ASSERT_TRUE(WriteAboutDat(path, QString("")));
    EXPECT_EQ(readAll(path).toHex(), "00000000");
    // A null string is marked by the length ffffffff, so that value is valid while fffffffe, one
    // below it, is damage.
    ASSERT_TRUE(WriteAboutDat(path, QString()));
    EXPECT_EQ(readAll(path).toHex(), "ffffffff");
    ASSERT_TRUE(ReadAboutDat(path, &back));
    EXPECT_TRUE(back.isNull());
}

TEST(AboutInfoTest, DamagedFilesAreRefusedAndLeaveTheTextAlone) {
    kptest::TempRoot root;
    const QString path = root.file("about.dat");
    // Each length breaks another rule: 8 bytes promised with 6 present, two huge even values that
    // a parity check alone would let through, and 3 bytes that are present but cannot form whole
    // UTF-16 units.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"length cut short", QByteArray::fromHex("0000")},
        {"text cut short", QByteArray::fromHex("00000008004100420043")},
        {"length 0xFFFFFFFE", QByteArray::fromHex("fffffffe0041")},
        {"length 0x7FFFFFFE", QByteArray::fromHex("7ffffffe0041")},
        {"odd length", QByteArray::fromHex("00000003004100")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, c.bytes);
        QString text = "untouched", why;
        EXPECT_FALSE(ReadAboutDat(path, &text, &why));
        EXPECT_EQ(text, "untouched");
        EXPECT_FALSE(why.isEmpty());
    }
    QString text, why;
    EXPECT_FALSE(ReadAboutDat(root.file("none.dat"), &text, &why));
    EXPECT_EQ(why, "missing");
}

TEST(AboutInfoTest, TextsCarryHeadVersionBoardsAndTail) {
    AboutInputs in = inputs(3);
    in.boards = {{"EM-Serial-A-00000  ", "00.01.02.03.04.05.06.07", "SN1-BOM1"}};
    EXPECT_EQ(AboutSavedText(in), "<p>L33<p>L93L6326.12.19<p>EM-Serial-A-00000  00.01.02.03.04.05.06.07 SN: SN1-BOM1<p>L90");
    // The live text closes the serial number in its own paragraph, while the saved text keeps it
    // on the board's line.
    EXPECT_EQ(AboutLiveText(in),
              "<p>L33<p>L93L6326.12.19<p>EM-Serial-A-00000  00.01.02.03.04.05.06.07<p> SN: SN1-BOM1</p><p>L90");
    in.release = 0;
    EXPECT_TRUE(AboutLiveText(in).contains("<h3><font color='red'>L692</font></h3><p>L93"));
    EXPECT_FALSE(AboutSavedText(in).contains("L692"));
    in.boards.clear();
    EXPECT_EQ(AboutPlaceholderText(in), "<p>L33<p>L93L6326.12.19<p>------------------------ SN: ---------------<p>L90");
    // Edition 17 takes other texts throughout: 47 and 77 in place of 33 and 63, a model line, and
    // three closing texts.
    AboutInputs vo = inputs(17);
    EXPECT_EQ(AboutPlaceholderText(vo),
              "<p>L47<p>L93L7726.12.19<p>------------------------Model: Vo.Slate---------------<p>L654<p>L655<p>L656");
    EXPECT_EQ(AboutStoredForDisplay("x"), "<h3><font color='red'>x</font></h3>");
}

TEST(AboutInfoTest, BoxLookByEdition) {
    const auto text = [](int id) { return QStringLiteral("L%1").arg(id); };
    // The values 0 and 21 lie just outside 1 and 20, which do show a box. Edition 17 takes its
    // title from text 657 instead of the fixed word.
    const struct {
        int m;
        bool shown;
        const char* title;
        const char* picture;
    } cases[] = {
        {0, false, "", ""},   {21, false, "", ""}, {1, true, "About", ":/images/iconok.png"},
        {6, true, "About", ":/images/bmp00001.bmp"}, {15, true, "About", ":/images/bitmap7.bmp"},
        {17, true, "L657", ""}, {20, true, "About", ":/images/iconok.png"},
    };
    for (const auto& c : cases) {
        const AboutBoxLook look = AboutBoxFor(c.m, text);
        EXPECT_EQ(look.shown, c.shown) << c.m;
        EXPECT_EQ(look.title, QString(c.title)) << c.m;
        EXPECT_EQ(look.picture, QString(c.picture)) << c.m;
    }
}
