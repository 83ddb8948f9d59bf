// The start-up picture: extracted from its password-protected archive into
// the temporary folder, shown, and removed again; bad archives leave no
// picture and no files behind, and the frame goes on.
#include "frame/window/KpSplash.h"
#include "platform/zip/KpZip.h"
#include "tests/support/TempRoot.h"

#include "tests/frame/window/FrameWindowTestKit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

using kp::frame::KpSplash;

namespace {
// Builds real archives in throwaway folders, drives KpSplash through extract, show and end, and
// checks the outcome in the splash window and on disk. SplashFolders supplies the paths, the PNG
// files and the archive, and every row of the bad-archive table gets a fresh one, so leftovers of
// one row cannot affect the next. After a refused archive those rows still call show and end,
// which must then do nothing visible.
QApplication* app() { return kptest::frameWindowApp(); }

struct SplashFolders {
    // Must stay the first member: members are initialised in declaration order, and the three
    // paths below call root.file().
    kptest::TempRoot root;
    QString background = root.file("Background");
    QString temp = root.file("Temp");
    QString pictures = root.file("pictures");
    SplashFolders() {
        QDir().mkpath(background + "/BackgroundLogo");
        QDir().mkpath(temp);
        QDir().mkpath(pictures);
    }
    QString picture(const QString& name, QColor colour) const {
        QImage image(120, 60, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = pictures + "/" + name;
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // An archive "<program>.bmp" with the given (file, entry name) pairs.
    QString archive(const QList<QPair<QString, QString>>& entries, const QByteArray& password) const {
        // The path is asked of KpSplash, so the tests keep no second copy of its naming rule.
        const QString path = KpSplash::archiveFor(background, "Marmalo");
        kp::zip::Archive zip;
        EXPECT_TRUE(zip.open(path, kp::zip::Archive::Mode::Create)) << zip.errorString().toStdString();
        // The entry name is given apart from the source file, which lets a test store a name such
        // as "../escaped.png" for an ordinary picture.
        for (const auto& e : entries) EXPECT_TRUE(zip.addFile(e.first, e.second, password));
        EXPECT_TRUE(zip.close()) << zip.errorString().toStdString();
        return path;
    }
};
} // namespace

TEST(Splash, TheLastPictureIsShownAndEveryExtractedFileIsRemovedAtTheEnd) {
    app();
    SplashFolders f;
    const QString archive = f.archive({{f.picture("a.png", Qt::red), "first.png"},
                                       {f.picture("b.png", Qt::blue), "second.png"}},
                                      kp::frame::defaultSplashPassword());
    KpSplash splash;
    ASSERT_EQ(splash.extract(archive, f.temp, kp::frame::defaultSplashPassword()), KpSplash::Extraction::Done);
    ASSERT_EQ(splash.extractedFiles().size(), 2);
    // Both entries are extracted, but the one added last becomes the picture; the blue pixel below
    // confirms its content as well as its name.
    EXPECT_EQ(QFileInfo(splash.pictureFile()).fileName(), "second.png");
    EXPECT_EQ(QImage(splash.pictureFile()).pixelColor(5, 5), QColor(Qt::blue));
    splash.show();
    ASSERT_TRUE(splash.window());
    EXPECT_TRUE(splash.window()->isVisible());
    EXPECT_EQ(splash.window()->size(), QSize(120, 60));
    splash.end();
    EXPECT_FALSE(splash.window());
    EXPECT_TRUE(QDir(f.temp).entryList(QDir::Files).isEmpty());
}

TEST(Splash, BadArchivesGiveNoPictureAndLeaveNoFiles) {
    app();
    // Only the first row reads with a different password; in the others the passwords match, so
    // the refusal comes from the entry name.
    struct Case { const char* name; QString entry; QByteArray writePassword; QByteArray readPassword;
                  KpSplash::Extraction expected; };
    const Case cases[] = {
        {"wrong password", "logo.png", "quartz_fable", "not_the_one", KpSplash::Extraction::EntryFailed},
        {"entry climbing out", "../escaped.png", "quartz_fable", "quartz_fable", KpSplash::Extraction::EntryFailed},
        {"hidden entry", ".profile", "quartz_fable", "quartz_fable", KpSplash::Extraction::EntryFailed},
        {"backslash path", "..\\escaped.png", "quartz_fable", "quartz_fable", KpSplash::Extraction::EntryFailed},
    };
    for (const Case& c : cases) {
        SplashFolders f;
        const QString archive = f.archive({{f.picture("p.png", Qt::green), c.entry}}, c.writePassword);
        KpSplash splash;
        EXPECT_EQ(splash.extract(archive, f.temp, c.readPassword), c.expected) << c.name;
        splash.show();
        EXPECT_FALSE(splash.hasPicture()) << c.name;
        EXPECT_FALSE(splash.window()) << c.name;
        splash.end();
        // QDir::Hidden is needed because a plain listing leaves out dot files, and a leftover
        // ".profile" would go unnoticed.
        EXPECT_TRUE(QDir(f.temp).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.name;
        // Temp lies directly under the root, so "../escaped.png" taken literally would land here.
        EXPECT_FALSE(QFile::exists(f.root.file("escaped.png"))) << c.name;
    }
    SplashFolders f;
    KpSplash splash;
    // Nothing has been written at this path yet; the same path then gets plain text, which turns
    // NoArchive into CannotOpen.
    EXPECT_EQ(splash.extract(KpSplash::archiveFor(f.background, "Marmalo"), f.temp, "x"), KpSplash::Extraction::NoArchive);
    QFile notZip(KpSplash::archiveFor(f.background, "Marmalo"));
    ASSERT_TRUE(notZip.open(QIODevice::WriteOnly));
    notZip.write("BM this is a bitmap, not an archive");
    notZip.close();
    EXPECT_EQ(splash.extract(notZip.fileName(), f.temp, "x"), KpSplash::Extraction::CannotOpen);
    EXPECT_TRUE(KpSplash::archiveFor(QString(), "Marmalo").isEmpty());
}
