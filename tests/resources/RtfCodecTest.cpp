// The RTF of text boxes: Windows-style RTF with code pages and our own ASCII
// RTF read to the same runs; the writer's output read back run by run; bad
// input always giving a result.
#include "resources/text/KpRtfCodec.h"

#include "helpers/KpHelperString.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace kp::stowery::rtf;

namespace {

// Stops at the first NUL, so inputs that contain one are built with an explicit length.
QByteArray bytes(const char* text) { return QByteArray(text); }

// The default of 400 twips is 20 points, written as \fs40 in RTF: \fs counts half points, and each
// of those is 10 twips.
RtfRun run(const QString& text, const QString& face = QStringLiteral("Arial Unicode MS"), int twips = 400) {
    RtfRun r;
    r.text = text;
    r.face = face;
    r.twips = twips;
    return r;
}

// The name becomes part of the test's name, so it must be unique in its table and made of letters
// and digits only.
struct ReadCase {
    const char* name;
    QByteArray rtf;
    QString text;
};

class RtfReadTable : public testing::TestWithParam<ReadCase> {};

// Every row must also end with its braces matched, including plain text that has none.
TEST_P(RtfReadTable, ReadsToTheText) {
    RtfReadNotes notes;
    RtfContent content = ReadRtf(GetParam().rtf, &notes);
    EXPECT_EQ(PlainTextOf(content), GetParam().text);
    EXPECT_FALSE(notes.unbalanced);
}

// 你好 is C4E3 BAC3 in code page 936, the face 宋体 CBCE CCE5.
const QString kNiHao = QString::fromUtf8("\xe4\xbd\xa0\xe5\xa5\xbd");

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RtfReadTable,
    testing::Values(
        ReadCase{"WindowsCodePage936",
                 bytes("{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
                       "\\'cb\\'ce\\'cc\\'e5;}}\r\n{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
                       "\\pard\\lang2052\\f0\\fs40\\'c4\\'e3\\'ba\\'c3\\par\r\n}\r\n"),
                 kNiHao},
        // The font's character set decides, whatever the document's code page says.
        ReadCase{"CharsetOverAnsiCodePage",
                 bytes("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset134 SimSun;}}"
                       "\\f0 caf\\'e9 \\f1\\'c4\\'e3\\'ba\\'c3}"),
                 QString::fromUtf8("caf\xc3\xa9 ") + kNiHao},
        ReadCase{"UnicodeEscapes", bytes("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\uc1\\f0 \\u20320?\\u22909?}"),
                 kNiHao},
        ReadCase{"SurrogatePairAsNegativeEscapes", bytes("{\\rtf1\\ansi \\u-10179?\\u-8704?}"),
                 QString::fromUtf8("\xf0\x9f\x98\x80")},
        ReadCase{"TwoFallbackCharacters", bytes("{\\rtf1\\ansi\\uc2 a\\u20320\\'81\\'82b}"),
                 QString::fromUtf8("a\xe4\xbd\xa0") + "b"},
        ReadCase{"EscapedSymbolsTabsAndLines", bytes("{\\rtf1 a\\\\b\\{c\\}\\tab d\\line e\\par f}"),
                 QString("a\\b{c}\td") + QChar(0x2028) + "e\nf"},
        ReadCase{"UnknownDestinationsSkipped",
                 bytes("{\\rtf1{\\*\\mystery secret {nested}}{\\info{\\title t}}keep}"), QString("keep")},
        ReadCase{"ObjectsAndPicturesSkipped",
                 bytes("{\\rtf1 a{\\object\\objemb{\\*\\objdata 01050000}{\\result r}}"
                       "{\\pict\\pngblip\\bin4 {}}x}b}"),
                 QString("ab")},
        ReadCase{"FieldShowsItsResultOnly",
                 bytes("{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://127.0.0.1/\"}{\\fldrslt here}}.}"),
                 QString("see here.")},
        ReadCase{"TrailingZeroOfTheWindowsWriter", QByteArray("{\\rtf1 z}\r\n\0", 12), QString("z")},
        ReadCase{"PlainTextIsText", bytes("line one\r\nline two"), QString("line one\nline two")}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// \b and \b0 split the text into two runs of equal face and size. The face name is stored as bytes
// too and is decoded by the character set of its own font entry. \fs40 becomes 40 * 10 = 400
// twips.
TEST(RtfCodec, WindowsFixtureKeepsFaceAndSize) {
    RtfContent content = ReadRtf(bytes("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                                       "\\f0\\fs40\\b \\'c4\\'e3\\b0\\'ba\\'c3}"));
    ASSERT_EQ(content.size(), 1u);
    ASSERT_EQ(content[0].runs.size(), 2u);
    EXPECT_EQ(content[0].runs[0].face, QString::fromUtf8("\xe5\xae\x8b\xe4\xbd\x93"));
    EXPECT_EQ(content[0].runs[0].twips, 400);
    EXPECT_TRUE(content[0].runs[0].bold);
    EXPECT_FALSE(content[0].runs[1].bold);
}

// Every format the text box stores comes back run by run from our RTF.
TEST(RtfCodec, WrittenRunsReadBackRunByRun) {
    RtfContent content(3);
    content[0].align = RtfAlign::Left;
    content[0].runs.push_back(run("plain "));
    // 290 twips is 14.5 points, or \fs29, so a size rounded to whole points would not come back.
    RtfRun bold = run("bold", "DejaVu Sans", 290);
    bold.bold = true;
    content[0].runs.push_back(bold);
    content[1].align = RtfAlign::Center;
    // Braces and the backslash are RTF syntax and the two Chinese characters are not ASCII, so all
    // of them have to be escaped by the writer.
    RtfRun styled = run(QString::fromUtf8("ital ") + kNiHao + " {x}\\", "DejaVu Serif", 600);
    styled.italic = true;
    styled.underline = true;
    styled.color = qRgb(200, 16, 32);
    content[1].runs.push_back(styled);
    RtfRun struck = run("gone", "DejaVu Sans", 240);
    struck.strike = true;
    struck.color = qRgb(0, 0, 255);
    content[1].runs.push_back(struck);
    content[2].align = RtfAlign::Right;
    // Raw line breaks are skipped by RTF readers and paragraphs are split at them in plain text,
    // so the \r\n must be escaped to stay inside this one run. The NUL, 0x7F and the tab and
    // braces in the face name have to survive in the same way.
    content[2].runs.push_back(run(QString("tab\there") + QChar(0x2028) + "next\r\n" + QChar(0) + QChar(0x7F),
                                  QString("Mono\tFace{1}"), 200));

    QByteArray rtf = WriteRtf(content);
    // The cast matters where char is signed: a byte such as 0xC4 would be negative there and pass
    // the comparison.
    for (char c : rtf) ASSERT_TRUE(uchar(c) < 0x80) << "the writer emits ASCII only";
    RtfReadNotes notes;
    // Compares alignment, run borders and all formats at once, not just the text.
    EXPECT_EQ(ReadRtf(rtf, &notes), content);
    EXPECT_FALSE(notes.unbalanced);
    EXPECT_FALSE(notes.truncated);
}

// Goes from runs to a document and back, then through RTF into a second document. The first two
// runs share face and size and differ in weight and colour, so they must not be merged.
TEST(RtfCodec, DocumentRoundTripKeepsFormats) {
    RtfContent content(2);
    RtfRun a = run("Hello ", "DejaVu Sans", 400);
    RtfRun b = run("world", "DejaVu Sans", 400);
    b.bold = true;
    b.color = qRgb(10, 120, 30);
    content[0].runs = {a, b};
    content[1].align = RtfAlign::Center;
    RtfRun c = run(kNiHao, "DejaVu Serif", 280);
    c.italic = c.underline = true;
    content[1].runs = {c};

    QTextDocument first;
    SetContent(first, content);
    EXPECT_EQ(ContentOf(first), content);
    QTextDocument second;
    SetContent(second, ReadRtf(WriteRtf(ContentOf(first))));
    EXPECT_EQ(ContentOf(second), content);
    // Each paragraph is a text block of its own, which Qt joins with a newline in plain text.
    EXPECT_EQ(second.toPlainText(), QString("Hello world\n") + kNiHao);
}

// The three inputs reach the same state in different ways: no font table, no RTF at all, and a
// font entry with an empty name. None gives a face, so the document's default font supplies it.
TEST(RtfCodec, RunsWithoutAFaceAreWrittenInTheDocumentsDefaultFace) {
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Serif")));
    for (const char* text : {"{\\rtf1 hello}", "hello", "{\\rtf1{\\fonttbl{\\f0 ;}}\\f0 hello}"}) {
        SCOPED_TRACE(text);
        SetContent(document, ReadRtf(bytes(text)));
        const RtfContent content = ContentOf(document);
        ASSERT_EQ(content.size(), 1u);
        ASSERT_EQ(content[0].runs.size(), 1u);
        EXPECT_EQ(content[0].runs[0].text, QStringLiteral("hello"));
        EXPECT_EQ(content[0].runs[0].face, QStringLiteral("DejaVu Serif"));
        // The default face is written out by name, so a reader that knows nothing of this document
        // still gets it.
        EXPECT_EQ(ReadRtf(WriteRtf(content))[0].runs[0].face, QStringLiteral("DejaVu Serif"));
    }
    // Text typed into a document whose format never had a family.
    document.clear();
    // An empty format has no font family, so the face can only come from the document's default
    // font.
    QTextCursor(&document).insertText(QStringLiteral("typed"), QTextCharFormat());
    EXPECT_EQ(ContentOf(document)[0].runs[0].face, QStringLiteral("DejaVu Serif"));
}

// The first half passes through writer and reader together. The second feeds the long name to the
// reader alone, which has to cut it by itself.
TEST(RtfCodec, LongFaceNameIsCut) {
    const QString longFace(40, QChar('F'));
    RtfContent content(1);
    content[0].runs.push_back(run("x", longFace));
    RtfContent back = ReadRtf(WriteRtf(content));
    ASSERT_EQ(back[0].runs.size(), 1u);
    EXPECT_EQ(back[0].runs[0].face, longFace.left(kMaxFaceLength));
    QByteArray read = "{\\rtf1{\\fonttbl{\\f0 " + QByteArray(40, 'G') + ";}}\\f0 y}";
    EXPECT_EQ(ReadRtf(read)[0].runs[0].face, QString(kMaxFaceLength, QChar('G')));
}

// A face cut to its 31 characters where a blank stands reads back as cut,
// from RTF, from runs and from what the writer makes of them.
TEST(RtfCodec, AFaceCutAtABlankReadsBackAsCut) {
    // 30 letters and " Bold" make 35 characters. The first 31 end in the blank, and trimming that
    // leaves 30. If the blank were kept, a later trim would change the name, and content read back
    // would differ from what was written.
    const QByteArray name = QByteArray(30, 'F') + " Bold";
    const QString cut(30, QChar('F'));
    EXPECT_EQ(CutFaceName(QString::fromLatin1(name)), cut);
    EXPECT_EQ(CutFaceName(QStringLiteral("  Arial  ")), QStringLiteral("Arial"));
    const RtfContent first = ReadRtf("{\\rtf1{\\fonttbl{\\f0 " + name + ";}}\\f0 y}");
    ASSERT_EQ(first[0].runs.size(), 1u);
    EXPECT_EQ(first[0].runs[0].face, cut);
    const RtfContent second = ReadRtf(WriteRtf(first));
    EXPECT_EQ(second, first);
    // A further pass changes nothing: once cut, a name is stable.
    EXPECT_EQ(ReadRtf(WriteRtf(second)), first);
    RtfContent given(1);
    // This run skips the reader and holds the full 35 characters, so the cut has to happen on the
    // way through the writer or the read after it.
    given[0].runs.push_back(run("z", QString::fromLatin1(name)));
    EXPECT_EQ(ReadRtf(WriteRtf(given))[0].runs[0].face, cut);
}

// Code pages whose decoder holds a character back until it knows what
// follows give it at the end of the run: Vietnamese (1258) takes combining
// tone marks after their letter.
TEST(RtfCodec, AStatefulCodePageKeepsTheLastCharacterOfEveryRun) {
    const QString vie = QString::fromUtf8("Vi\xc3\xaa hello");
    EXPECT_EQ(DecodeCodePage("Vi\xea hello", 1258), vie);
    // A single letter is the smallest case: it is the last character as well, so it appears only
    // if the decoder is flushed at the end.
    EXPECT_EQ(DecodeCodePage("a", 1258), QStringLiteral("a"));
    // A letter with a combining tone mark (0xEC, acute) is one character.
    EXPECT_EQ(DecodeCodePage("a\xec", 1258).normalized(QString::NormalizationForm_C), QString::fromUtf8("\xc3\xa1"));
    EXPECT_EQ(PlainTextOf(ReadRtf("{\\rtf1\\ansi\\ansicpg1258 Vi\\'ea hello}")), vie);
    // Runs of two formats: each keeps its last letter.
    EXPECT_EQ(PlainTextOf(ReadRtf("{\\rtf1\\ansi\\ansicpg1258 ab{\\b cd}ef}")), QStringLiteral("abcdef"));
    // The same through the helper the readers share, also for a text longer
    // than one round of the converter's buffer.
    const QByteArray longText = QByteArray(1000, 'x') + "yz";
    EXPECT_EQ(KpHelperString::DecodeWithIconv(longText, "CP1258"), QString::fromLatin1(longText));
}

TEST(RtfCodec, CodePagesThroughIconv) {
    EXPECT_EQ(DecodeCodePage("\xc4\xe3\xba\xc3", 936), kNiHao);
    EXPECT_EQ(DecodeCodePage("\xcf\xf0", 1251), QString::fromUtf8("\xd0\x9f\xd1\x80"));
    EXPECT_EQ(DecodeCodePage("\x82\xa0", 932), QString::fromUtf8("\xe3\x81\x82"));
    // A code page we do not know reads as Latin-1; a cut double-byte pair keeps its byte.
    EXPECT_EQ(DecodeCodePage("\xe9", 12345), QString::fromUtf8("\xc3\xa9"));
    EXPECT_EQ(DecodeCodePage("a\xc4", 936).left(1), QString("a"));
    // The lead byte without its partner still counts as one character. Which one is left open,
    // only that the text is two long.
    EXPECT_EQ(DecodeCodePage("a\xc4", 936).size(), 2);
    EXPECT_EQ(CodePageOfCharset(134), 936);
    EXPECT_EQ(CodePageOfCharset(0), 0);
}

// Unbalanced means that the braces do not match, truncated that the input ends inside an item, and
// deep that groups were nested beyond the reader's limit. A case can set more than one.
struct BadCase {
    const char* name;
    QByteArray rtf;
    QString text;
    bool unbalanced, truncated, deep;
};

class RtfBadInput : public testing::TestWithParam<BadCase> {};

TEST_P(RtfBadInput, GivesAResult) {
    RtfReadNotes notes;
    RtfContent content = ReadRtf(GetParam().rtf, &notes);
    // Even the worst input gives at least one paragraph, so callers may look at the first without
    // a check.
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(PlainTextOf(content), GetParam().text);
    EXPECT_EQ(notes.unbalanced, GetParam().unbalanced);
    EXPECT_EQ(notes.truncated, GetParam().truncated);
    EXPECT_EQ(notes.deepNesting, GetParam().deep);
}

// The braces match at any depth, so only the nesting is extreme. The text at the bottom is dropped
// while a and b outside stay, which shows that the reader still counts the braces it skips and
// finds its way back.
QByteArray deepNesting(int depth) {
    return "{\\rtf1 a" + QByteArray(depth, '{') + "lost" + QByteArray(depth, '}') + "b}";
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, RtfBadInput,
    testing::Values(
        BadCase{"MissingCloseBrace", bytes("{\\rtf1 open{\\b bold"), QString("openbold"), true, false, false},
        BadCase{"ExtraCloseBrace", bytes("{\\rtf1 x}}y"), QString("x"), true, false, false},
        BadCase{"Nesting100000", deepNesting(100000), QString("ab"), false, false, true},
        BadCase{"HugeBin", bytes("{\\rtf1 a\\bin999999999 xyz}"), QString("a"), true, true, false},
        BadCase{"NegativeBin", bytes("{\\rtf1 a\\bin-5 xyz}"), QString("a"), true, true, false},
        BadCase{"NegativeFontSize", bytes("{\\rtf1 \\fs-40 a}"), QString("a"), false, false, false},
        BadCase{"HugeFontSize", bytes("{\\rtf1 \\fs1000000 a}"), QString("a"), false, false, false},
        BadCase{"UnknownCodePage", bytes("{\\rtf1\\ansi\\ansicpg12345 caf\\'e9}"), QString::fromUtf8("caf\xc3\xa9"),
                false, false, false},
        BadCase{"CutHexPair", bytes("{\\rtf1 a\\'4"), QString("a"), true, true, false},
        BadCase{"CutAtBackslash", bytes("{\\rtf1 a\\"), QString("a"), true, true, false},
        BadCase{"NulBytes", QByteArray("{\\rtf1 a\0b\0}", 12), QString("ab"), false, false, false},
        BadCase{"OverlongNumber", bytes("{\\rtf1 \\u99999999999999999999? a}"), QString(" a"), false, false, false},
        BadCase{"OverlongControlWord", "{\\rtf1 \\" + QByteArray(5000, 'x') + " z}", QString("z"), false, false,
                false}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(RtfCodec, FontSizesAreBounded) {
    // A negative size is ignored, so the earlier \fs30 stays in force and gives 30 * 10 = 300
    // twips.
    EXPECT_EQ(ReadRtf(bytes("{\\rtf1 \\fs30 \\fs-40 a}"))[0].runs[0].twips, 300);
    // Too large a size is held at the limit and not ignored: 1000000 half points would be 10000000
    // twips.
    EXPECT_EQ(ReadRtf(bytes("{\\rtf1 \\fs1000000 a}"))[0].runs[0].twips, kMaxTwips);
}

} // namespace
