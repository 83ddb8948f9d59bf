// The utility helpers: the stored-text cipher, file names, the fitting of an
// image into a canvas and the joined string list.
#include "frame/devices/CryptographyHelper.h"
#include "frame/devices/FileHelper.h"
#include "support/TempRoot.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(UtilityTest, StoredTextsRoundTripAndNeverShowThePlainText) {
    const QString texts[] = {QString(), QStringLiteral("secret"), QStringLiteral("päss wörd 密码 |;|"),
                             QString(300, u'x')};
    for (const QString& t : texts) {
        const QString stored = CCryptographyHelper::StringCryptographer(1, t, 1);
        EXPECT_FALSE(stored.isEmpty());
        EXPECT_NE(stored, t);
        if (!t.isEmpty()) EXPECT_FALSE(stored.contains(t));
        EXPECT_EQ(CCryptographyHelper::StringCryptographer(1, stored, 0), t);
        // The same text is stored differently each time.
        EXPECT_NE(CCryptographyHelper::StringCryptographer(1, t, 1), stored);
    }
}

TEST(UtilityTest, ChangedTruncatedOrForeignStoredTextsAreRefused) {
    const QString stored = CCryptographyHelper::StringCryptographer(1, QStringLiteral("BoardType7"), 1);
    QString changed = stored;
    changed[changed.size() - 3] = changed[changed.size() - 3] == u'A' ? u'B' : u'A';
    const QString bad[] = {changed, stored.left(stored.size() - 8), QStringLiteral("BoardType7"), QStringLiteral("kp1:%%%"),
                           QStringLiteral("kp1:")};
    for (const QString& b : bad) EXPECT_EQ(CCryptographyHelper::StringCryptographer(1, b, 0), QString()) << b.toStdString();
    EXPECT_EQ(CCryptographyHelper::StringCryptographer(2, QStringLiteral("x"), 1), QString());
    // Another key does not open it; the default key does again.
    CCryptographyHelper::SetKey("another site key");
    EXPECT_EQ(CCryptographyHelper::StringCryptographer(1, stored, 0), QString());
    CCryptographyHelper::SetKey({});
    EXPECT_EQ(CCryptographyHelper::StringCryptographer(1, stored, 0), QStringLiteral("BoardType7"));
}

TEST(UtilityTest, FileNamesAndUniqueNames) {
    EXPECT_EQ(CFileHelper::GetFileName(QStringLiteral("C:\\Users\\t\\Ann.Config.xml")), QStringLiteral("Ann.Config.xml"));
    EXPECT_EQ(CFileHelper::GetFileName(QStringLiteral("/a/b/c.png")), QStringLiteral("c.png"));
    EXPECT_EQ(CFileHelper::GetFileName(QStringLiteral("plain")), QStringLiteral("plain"));
    kptest::TempRoot root;
    const QString pic = root.file("face.png");
    EXPECT_FALSE(CFileHelper::IsFileExist(pic));
    EXPECT_EQ(CFileHelper::GetUniqueFileName(pic), pic);
    QFile(pic).open(QIODevice::WriteOnly);
    QFile(root.file("face (2).png")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(CFileHelper::IsFileExist(pic));
    EXPECT_FALSE(CFileHelper::IsFileExist(root.path())); // a folder is no file
    EXPECT_EQ(CFileHelper::GetUniqueFileName(pic), root.file("face (3).png"));
}

TEST(UtilityTest, ImagesFitTheCanvasAndListsJoin) {
    const struct {
        QRectF image, canvas, fit;
    } cases[] = {
        {{0, 0, 200, 100}, {0, 0, 100, 100}, {0, 25, 100, 50}},
        {{0, 0, 100, 200}, {10, 10, 100, 100}, {35, 10, 50, 100}},
        {{0, 0, 10, 10}, {0, 0, 300, 100}, {100, 0, 100, 100}},
        {{0, 0, 0, 10}, {0, 0, 300, 100}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(CGraphicsHelper::CalcImageToFitCanvas(c.image, c.canvas), c.fit);
    QStringList list{QStringLiteral("a"), QString(), QStringLiteral("b c")};
    QString value;
    PX_StringVector(false, value, list, QStringLiteral("|;|"));
    EXPECT_EQ(value, QStringLiteral("a|;||;|b c"));
    QStringList back;
    PX_StringVector(true, value, back, QStringLiteral("|;|"));
    EXPECT_EQ(back, list);
    value.clear();
    PX_StringVector(true, value, back, QStringLiteral("|;|"));
    EXPECT_TRUE(back.isEmpty());
}
