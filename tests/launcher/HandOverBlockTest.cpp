// The 520-byte hand-over block: what a sender makes and what the frame accepts.
#include "launcher/KpHandOver.h"

#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

using namespace kp::launcher;

// Checks both ends of the block that carries a document path from one instance to another.
// handOverBlock builds the bytes from a path, blockFor wraps them in a COPYDATASTRUCT, and
// readHandedOverPath gives back the path or the reason for refusing it. blockFor copies nothing:
// lpData points into the caller's byte array, which has to outlive the struct and must not be
// resized meanwhile.
COPYDATASTRUCT blockFor(QByteArray& bytes, ULONG_PTR kind = kCopyDataDocumentPath) {
    COPYDATASTRUCT data;
    data.dwData = kind;
    data.cbData = DWORD(bytes.size());
    data.lpData = bytes.data();
    return data;
}

TEST(HandOverBlockTest, TheSenderBuildsAZeroFilledBlockOnlyForPathsThatFit) {
    // One character lies outside ASCII and one outside Latin-1, so a conversion to a narrower
    // character set would show.
    const QString path = QStringLiteral("/home/t/Lektion \u00FC\u4E2D.tev");
    const auto block = handOverBlock(path);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->size(), 520);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(block->constData())), path);
    // size() counts UTF-16 units of two bytes each, so the padding starts at byte size * 2 and
    // runs to byte 519.
    for (int i = int(path.size()) * 2; i < 520; ++i) ASSERT_EQ(block->at(i), '\0') << i;

    // 520 bytes hold 260 units. A path of 259 characters leaves exactly one for the closing zero,
    // and 260 characters leave none.
    EXPECT_TRUE(handOverBlock(QString(259, QLatin1Char('a'))));
    EXPECT_FALSE(handOverBlock(QString(260, QLatin1Char('a'))));
    EXPECT_FALSE(handOverBlock(QString(300, QLatin1Char('a'))));
    EXPECT_FALSE(handOverBlock(QString()));
    // The explicit length of 7 keeps the zero inside the string. A reader would stop there and see
    // just "a", so no block may be made.
    EXPECT_FALSE(handOverBlock(QString::fromUtf16(u"a\0b.tev", 7)));
}

TEST(HandOverBlockTest, TheFrameAcceptsOnlyAnExistingRegularDocumentFile) {
    kptest::TempRoot root;
    auto touch = [&](const QString& name) {
        QFile f(root.file(name));
        f.open(QIODevice::WriteOnly);
        return root.file(name);
    };
    const QString lesson = touch(QStringLiteral("lesson.tev"));
    const QString recording = touch(QStringLiteral("Board.DPB"));
    const QString pdf = touch(QStringLiteral("notes.pdf"));
    QDir().mkpath(root.file(QStringLiteral("folder.tev")));
    QFile::link(lesson, root.file(QStringLiteral("link.tev")));
    ::mkfifo(QFile::encodeName(root.file(QStringLiteral("pipe.kpe"))).constData(), 0600);

    using R = HandOverRefusal;
    // The folder and the pipe carry accepted extensions, so their file type alone has to turn them
    // down.
    const std::pair<QString, R> cases[] = {
        {lesson, R::None},
        {recording, R::None},
        {root.file(QStringLiteral("link.tev")), R::None}, // a link to a regular file is that file
        {pdf, R::WrongExtension},
        {root.file(QStringLiteral("folder.tev")), R::NotARegularFile},
        {root.file(QStringLiteral("pipe.kpe")), R::NotARegularFile},
        {root.file(QStringLiteral("missing.tev")), R::NotARegularFile},
        {QStringLiteral("lesson.tev"), R::NotAbsolute},
        {QStringLiteral("/dev/null.tev"), R::NotARegularFile},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path.toStdString());
        // The optional is dereferenced unchecked, so each path in the table has to fit the block,
        // even below the temporary root.
        QByteArray bytes = *handOverBlock(path);
        COPYDATASTRUCT data = blockFor(bytes);
        // No row expects WrongKind, so a call that forgets to write the reason is noticed.
        HandOverRefusal why = R::WrongKind;
        const auto got = readHandedOverPath(&data, &why);
        EXPECT_EQ(why, expected) << refusalText(why);
        EXPECT_EQ(got.has_value(), expected == R::None);
        if (got) {
            EXPECT_EQ(*got, path);
        }
    }
}

TEST(HandOverBlockTest, MalformedBlocksAreRefusedBeforeThePathIsUsed) {
    kptest::TempRoot root;
    QFile(root.file(QStringLiteral("lesson.tev"))).open(QIODevice::WriteOnly);
    const QString lesson = root.file(QStringLiteral("lesson.tev"));
    using R = HandOverRefusal;

    QByteArray good = *handOverBlock(lesson);
    COPYDATASTRUCT wrongKind = blockFor(good, 26);
    // The reason is optional: this call leaves it out and still gets a refusal.
    EXPECT_FALSE(readHandedOverPath(&wrongKind));
    R why = R::None;
    readHandedOverPath(&wrongKind, &why);
    EXPECT_EQ(why, R::WrongKind);

    // One character short, but otherwise well formed and still zero-terminated, so the size alone
    // decides.
    QByteArray shortBlock = good.left(518);
    COPYDATASTRUCT wrongSize = blockFor(shortBlock);
    readHandedOverPath(&wrongSize, &why);
    EXPECT_EQ(why, R::WrongSize);

    COPYDATASTRUCT noData = blockFor(good);
    // cbData still says 520, yet missing data counts as a wrong size.
    noData.lpData = nullptr;
    readHandedOverPath(&noData, &why);
    EXPECT_EQ(why, R::WrongSize);

    QByteArray unterminated(520, 'a'); // 260 characters of U+6161, no zero
    COPYDATASTRUCT noZero = blockFor(unterminated);
    readHandedOverPath(&noZero, &why);
    EXPECT_EQ(why, R::NotTerminated);

    // A lone surrogate (what invalid bytes can turn into) is no text.
    QByteArray lone = good;
    // Writing through data() detaches the copy, so good stays intact. Just the second character
    // changes and the closing zero remains, which lets the block get as far as the text check.
    reinterpret_cast<char16_t*>(lone.data())[1] = 0xD800;
    COPYDATASTRUCT surrogate = blockFor(lone);
    readHandedOverPath(&surrogate, &why);
    EXPECT_EQ(why, R::BadText);

    EXPECT_FALSE(readHandedOverPath(nullptr, &why));
    EXPECT_EQ(why, R::WrongKind);
}

TEST(HandOverBlockTest, DocumentExtensions) {
    // The extension has to end the last path component. A bare ".tev" counts, while a name without
    // a dot does not.
    const std::pair<const char*, bool> cases[] = {
        {"a.tev", true},   {"a.TEV", true},  {"a.dpb", true},      {"a.kpe", true},     {"a.prm", false},
        {"a.tev.pdf", false}, {"dir.tev/a", false}, {"dir.tev\\a", false}, {".tev", true}, {"tev", false},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(hasDocumentExtension(QString::fromLatin1(path)), expected) << path;
}

} // namespace
