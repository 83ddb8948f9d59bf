// The text of a picture: words drawn on white read back under the default
// languages and under English alone, on a worker thread too; languages
// without data or with names that could reach other files refuse to start
// with a sentence for the user; the engine's bytes are read as UTF-8.
#include "helpers/ocr/KpOcrHelper.h"
#include "tests/support/KpTestApp.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

#include <thread>

using namespace kp::ocr;

namespace {
QImage words(const QString& text) {
    QImage image(640, 160, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the white must be laid down before the text.
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(48);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}
} // namespace

TEST(OcrHelper, ReadsPrintedWordsUnderEachLanguageSetting) {
    // Drawing text needs the GUI application for its fonts, so this comes before words().
    kptest::ensureGuiApp();
    const QImage picture = words(QStringLiteral("HELLO 123"));
    // A new helper for each setting, so the second cannot pass on an engine left from the first.
    for (const QString languages : {QStringLiteral("eng"), QString::fromLatin1(kDefaultLanguages)}) {
        COcrHelper helper;
        std::shared_ptr<Engine> engine;
        QString error;
        ASSERT_EQ(helper.Start(languages, QString(), &engine, &error), S_OK) << error.toStdString();
        ASSERT_TRUE(engine);
        EXPECT_EQ(helper.engine(), engine);
        const QString text = engine->Recognize(picture);
        // The words are searched for rather than compared with the whole text, so line ends or
        // spacing from the engine do not matter.
        EXPECT_TRUE(text.contains(QStringLiteral("HELLO"))) << languages.toStdString() << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("123"))) << text.toStdString();
    }
}

TEST(OcrHelper, AStartedEngineReadsOnAnotherThread) {
    kptest::ensureGuiApp();
    const QImage picture = words(QStringLiteral("HELLO 123"));
    COcrHelper helper;
    std::shared_ptr<Engine> engine;
    ASSERT_EQ(helper.Start(QStringLiteral("eng"), QString(), &engine, nullptr), S_OK);
    QString text;
    // The worker writes text through a reference; join() must come before the read below, as it is
    // what orders the two threads.
    std::thread worker([&] { text = engine->Recognize(picture); });
    worker.join();
    EXPECT_TRUE(text.contains(QStringLiteral("HELLO"))) << text.toStdString();
    EXPECT_TRUE(engine->Recognize(QImage()).isEmpty());
}

TEST(OcrHelper, LanguagesThatCannotBeLoadedRefuseToStart) {
    // One missing language refuses the whole list, even beside a good one, and so does an empty
    // part after the plus. A null string is refused too and does not fall back to the default
    // languages.
    const QString cases[] = {QStringLiteral("xx_none"), QStringLiteral("eng+xx_none"), QStringLiteral("../../etc/passwd"),
                             QStringLiteral("eng;rm"), QString(), QStringLiteral("eng+")};
    for (const QString& languages : cases) {
        COcrHelper helper;
        std::shared_ptr<Engine> engine;
        QString error;
        EXPECT_EQ(helper.Start(languages, QString(), &engine, &error), E_FAIL) << languages.toStdString();
        EXPECT_FALSE(engine);
        EXPECT_FALSE(helper.engine());
        EXPECT_FALSE(error.isEmpty());
    }
    COcrHelper helper;
    QString error;
    // The language loads in the tests above, so here the data folder alone causes the refusal.
    EXPECT_EQ(helper.Start(QStringLiteral("eng"), QStringLiteral("/nonexistent/tessdata"), nullptr, &error), E_FAIL);
}

TEST(OcrHelper, EngineBytesAreReadAsUtf8) {
    EXPECT_EQ(TextFromEngine("HELLO \xe4\xbd\xa0\xe5\xa5\xbd"), QString::fromUtf8("HELLO 你好"));
    // The literal is split because a hex escape takes every hex digit that follows, and B is one.
    // The bytes ff and fe never occur in UTF-8: they must turn into replacement characters without
    // swallowing their neighbours.
    const QString broken = TextFromEngine("A\xff\xfe" "B");
    EXPECT_TRUE(broken.startsWith(QLatin1Char('A')) && broken.endsWith(QLatin1Char('B')));
    EXPECT_TRUE(broken.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(TextFromEngine(nullptr).isEmpty());
}
