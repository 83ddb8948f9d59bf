// The dictionary: the StarDict reader on small fixtures and hostile files,
// its search, the window's search and insert, and the WordNet the build
// converts.
#include "plugins/desktop/dictionary/KpToolsDictionary.h"

#include "tests/support/KpTestApp.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace kp::tramble;

namespace {

// One index record for a fixture: the headword, then where its entry starts in the data file and
// how many bytes it has.
struct Record {
    QByteArray word;
    uint32_t offset, size;
};

// Writes the word, a NUL, then offset and size as 32-bit big-endian numbers. {"Banana", 5, 6}
// takes 6 + 1 + 8 = 15 bytes and ends in 00 00 00 05 00 00 00 06.
QByteArray indexOf(const QList<Record>& records) {
    QByteArray out;
    for (const Record& r : records) {
        out += r.word;
        out += '\0';
        char n[8];
        qToBigEndian(r.offset, n);
        qToBigEndian(r.size, n + 4);
        // The length is given because the numbers contain zero bytes, at which a plain string
        // append would stop.
        out.append(n, 8);
    }
    return out;
}

// Returns the path without an extension, the form Open() takes. The name is fixed, so a second
// call in the same folder overwrites the first pair. Both files are closed on return, so the
// reader finds them fully written.
QString writePair(const QTemporaryDir& dir, const QByteArray& idx, const QByteArray& dict) {
    const QString base = dir.filePath(u"test"_qs);
    QFile i(base + u".idx"_qs), d(base + u".dict"_qs);
    EXPECT_TRUE(i.open(QIODevice::WriteOnly) && d.open(QIODevice::WriteOnly));
    i.write(idx);
    d.write(dict);
    return base;
}

} // namespace

TEST(StarDictionary, FindsOnlyTheExactHeadword) {
    QTemporaryDir dir;
    CStarDictionary d;
    // The entries lie end to end in the data: bytes 0 to 4 are "fruit" and bytes 5 to 10 are
    // "yellow".
    ASSERT_TRUE(d.Open(writePair(dir, indexOf({{"apple", 0, 5}, {"Banana", 5, 6}}), "fruityellow")));
    QString text;
    EXPECT_TRUE(d.Lookup(u"Banana"_qs, &text));
    EXPECT_EQ(text, u"yellow"_qs);
    EXPECT_TRUE(d.Lookup(u"apple"_qs, &text));
    EXPECT_EQ(text, u"fruit"_qs);
    // Another case, an empty word, an absent word and a mere prefix of "apple" must all miss.
    for (const QString& w : {u"banana"_qs, u"Apple"_qs, QString(), u"cherry"_qs, u"a"_qs}) EXPECT_FALSE(d.Lookup(w, &text)) << w.toStdString();
}

TEST(StarDictionary, HostileOrEmptyFilesEndTheLoad) {
    QTemporaryDir dir;
    const QByteArray good = indexOf({{"alpha", 0, 3}});
    // A bad record ends the load but keeps the ones before it, so Open() still succeeds with one
    // entry. Only an empty index or an absent data file makes it fail. "beta" at 2 with size 50
    // runs past the 3 data bytes, and "delta" has just two of its eight number bytes. A word that
    // is not UTF-8 is kept.
    const struct {
        const char* what;
        QByteArray idx;
        QByteArray dict;
        int kept;  // -1: not opened
    } cases[] = {
        {"zero bytes", QByteArray(), "abc", -1},
        {"past the data", good + indexOf({{"beta", 2, 50}}), "abc", 1},
        {"4 GB size", good + indexOf({{"beta", 0, 0xFFFFFFFFu}}), "abc", 1},
        {"no NUL", good + QByteArray("gamma-without-end"), "abc", 1},
        {"word over 255 bytes", good + QByteArray(300, 'x') + QByteArray(9, '\0'), "abc", 1},
        {"record cut short", good + QByteArray("delta\0\0\0", 8), "abc", 1},
        {"non-UTF-8 word", indexOf({{QByteArray("\xff\xfe", 2), 0, 3}}), "abc", 1},
        {"no data file", good, QByteArray(), -1},
    };
    for (const auto& c : cases) {
        const QString base = writePair(dir, c.idx, c.dict);
        // writePair() creates the data file even for a null array, so the case without one has to
        // remove it again.
        if (c.dict.isNull()) QFile::remove(base + u".dict"_qs);
        CStarDictionary d;
        const bool opened = d.Open(base);
        EXPECT_EQ(opened, c.kept >= 0) << c.what;
        EXPECT_EQ(d.entries().size(), std::max(0, c.kept)) << c.what;
        QString text;
        // Checks that the record before the bad one is still usable. The case without "alpha" is
        // left out by the word test.
        if (opened && c.kept > 0 && d.entries()[0].word == "alpha") EXPECT_TRUE(d.Lookup(u"alpha"_qs, &text)) << c.what;
    }
}

TEST(StarDictionary, TheOrderFoldsLettersThenComparesBytes) {
    // "Apple" and "apple" fold to the same letters, so the bytes decide: 65 before 97. "a_b" comes
    // before "aZ" because Z folds to z (122), which is above the underscore (95); folding to
    // capitals would turn that around.
    const struct {
        const char *a, *b;
        int order;
    } cases[] = {{"apple", "Banana", -1}, {"Apple", "apple", -1}, {"apple", "apple", 0}, {"ab", "abc", -1}, {"a_b", "aZ", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CompareHeadwords(c.a, c.b), c.order) << c.a << " " << c.b;
        EXPECT_EQ(CompareHeadwords(c.b, c.a), -c.order) << c.b << " " << c.a;
    }
}

TEST(DictionaryWindow, SearchShowsTheEntryOrTheMessageAndInsertPlacesTheBox) {
    kptest::ensureWidgetApp();
    QTemporaryDir dir;
    CStarDictionary d;
    ASSERT_TRUE(d.Open(writePair(dir, indexOf({{"apple", 0, 5}, {"Banana", 5, 6}}), "fruityellow")));
    // Static because the handler below captures nothing, and emptied because a static keeps its
    // content when the test is repeated.
    static QStringList said;
    said.clear();
    // The handler is shared by every dialog, so the old one is kept and put back at the end.
    auto* previous = CKpDictionaryDialog::notFound;
    CKpDictionaryDialog::notFound = [](QWidget*, const QString& text) { said << text; };
    CKpDictionaryDialog dialog(d);
    dialog.show();
    QTest::keyClicks(dialog.word(), u"apple"_qs);
    QTest::keyClick(dialog.word(), Qt::Key_Return);
    EXPECT_TRUE(dialog.found());
    EXPECT_EQ(dialog.entry()->toPlainText(), u"fruit"_qs);
    EXPECT_TRUE(dialog.insertButton()->isVisible());
    // A miss after a hit: the old entry text and the insert button must both go, not stay beside
    // the message.
    dialog.word()->setText(u"Apple"_qs);
    QTest::mouseClick(dialog.searchButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.found());
    EXPECT_TRUE(dialog.entry()->toPlainText().isEmpty());
    EXPECT_FALSE(dialog.insertButton()->isVisible());
    EXPECT_EQ(said, QStringList{u"\"Apple\"\r\nnot find.."_qs});
    // Escape hides it and forgets the word.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.word()->text().isEmpty());
    CKpDictionaryDialog::notFound = previous;

    // The box takes 30 % of the area's width, starts 35 % in and 10 below the top, and keeps the
    // full height. For width 622 that gives 217.7 and 186.6, fractions that need the tolerance
    // below.
    const struct {
        QRectF area, box;
    } boxes[] = {{QRectF(0, 0, 1000, 600), QRectF(350, 10, 300, 600)}, {QRectF(149, 37, 622, 802), QRectF(149 + 217.7, 47, 186.6, 802)}};
    for (const auto& b : boxes) {
        const QRectF got = DictionaryInsertBox(b.area);
        EXPECT_NEAR(got.x(), b.box.x(), 1e-6);
        EXPECT_NEAR(got.y(), b.box.y(), 1e-6);
        EXPECT_NEAR(got.width(), b.box.width(), 1e-6);
        EXPECT_NEAR(got.height(), b.box.height(), 1e-6);
    }
}

TEST(DictionaryWindow, AClosedDictionarySaysEveryWordIsNotFound) {
    kptest::ensureWidgetApp();
    QTemporaryDir dir;
    CStarDictionary d;
    // An empty index leaves the dictionary closed, yet the dialog must still work on it and answer
    // with the usual message.
    EXPECT_FALSE(d.Open(writePair(dir, QByteArray(), "x")));
    static QStringList said;
    said.clear();
    auto* previous = CKpDictionaryDialog::notFound;
    CKpDictionaryDialog::notFound = [](QWidget*, const QString& text) { said << text; };
    CKpDictionaryDialog dialog(d);
    dialog.word()->setText(u"word"_qs);
    dialog.search();
    EXPECT_EQ(said, QStringList{u"\"word\"\r\nnot find.."_qs});
    CKpDictionaryDialog::notFound = previous;
}

TEST(ShippedDictionary, EveryConvertedHeadwordIsFoundAgain) {
    const QString base = CKpToolsDictionary::dictionaryBase();
    // The converted files depend on the machine that built them, so their absence skips the test
    // instead of failing it.
    if (!QFile::exists(base + u".idx"_qs)) GTEST_SKIP() << "WordNet (dict-wn) was not installed at build time";
    CStarDictionary d;
    ASSERT_TRUE(d.Open(base));
    EXPECT_TRUE(d.stopReason().isEmpty()) << d.stopReason().toStdString();
    EXPECT_GT(d.entries().size(), 100000);
    QString text;
    EXPECT_TRUE(d.Lookup(u"apple"_qs, &text));
    EXPECT_TRUE(text.contains(u"fruit"_qs)) << text.left(200).toStdString();
    EXPECT_FALSE(d.Lookup(u"Apple"_qs, &text));
    qsizetype missed = 0;
    // Lookup takes wide text, so a word whose bytes do not survive the trip to wide text and back
    // cannot be asked for exactly and is not counted as missed. The null text asks only whether
    // the word is found.
    for (const KpWordEntry& e : d.entries())
        if (!d.Lookup(e.wideWord, nullptr) && e.wideWord.toUtf8() == e.word) ++missed;
    EXPECT_EQ(missed, 0);
}

TEST(DictionaryTool, ClosingHidesItAsHiddenAndTheNextCommandShowsItAgain) {
    kptest::ensureWidgetApp();
    QTemporaryDir dir;
    // Set before the tool is created, so that it opens the small fixture and not the shipped
    // dictionary.
    CKpToolsDictionary::setDictionaryBase(writePair(dir, indexOf({{"apple", 0, 5}}), "fruit"));
    kp::ComPtr<CKpToolsDictionary> tool = CKpToolsDictionary::create();
    ASSERT_EQ(tool->CreateTool(0, 5, nullptr), S_OK);
    CKpDictionaryDialog* dialog = tool->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(tool->dictionary().opened());
    dialog->word()->setText(u"apple"_qs);
    dialog->search();
    EXPECT_TRUE(dialog->found());
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    // Starts with the opposite value, so reading Hide proves that the call filled it in.
    ToolsStateType state = ToolsState_Show;
    tool->get_ToolsState(&state);
    EXPECT_EQ(state, ToolsState_Hide);
    // While the tool is hidden, ShowTool(1) answers S_FALSE; the dialog is brought back by setting
    // the state to Show.
    EXPECT_EQ(tool->ShowTool(1), S_FALSE);
    tool->put_ToolsState(ToolsState_Show);
    EXPECT_TRUE(dialog->isVisible());
    // The same dialog comes back, but without the word that was in it when Escape hid it.
    EXPECT_TRUE(dialog->word()->text().isEmpty());
    tool.reset();
    // The base is a static setting, so the path into this test's temporary folder is dropped
    // before the folder goes.
    CKpToolsDictionary::setDictionaryBase(QString());
}
