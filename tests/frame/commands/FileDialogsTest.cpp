// What the frame's file dialogs show: the filter names of the commands'
// filter texts (each pattern once, every pattern with its dot) and the
// folder a dialog starts in (the lesson's own, else the user's documents).
#include "frame/commands/CommandFrame.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kp::frame;

TEST(FileDialogs, FilterNamesShowEachPatternOnce) {
    struct Case {
        const char* filter;
        const char* shown;
    };
    const Case cases[] = {
        {"(*.tev)|*.tev||", "(*.tev)"},
        {"(*.tev;*.dpb)|*.tev;*.dpb|(*.tev)|*.tev|(*.dpb)|*.dpb||", "(*.tev *.dpb);;(*.tev);;(*.dpb)"},
        {"(*.jpg;*.jpeg)|*.jpg;*.jpeg|(*.png)|*.png||", "(*.jpg *.jpeg);;(*.png)"},
        // A label's own text in brackets gives way to the patterns that are matched.
        {"(*.jpg;*jpeg)|*.jpg;*.jpeg||", "(*.jpg *.jpeg)"},
        {"Video Files (*.avi)|*.avi||", "Video Files (*.avi)"},
        {"Lessons|*.tev||", "Lessons (*.tev)"},
        {"||", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qtFilterOf(QString::fromLatin1(c.filter)).toStdString(), std::string(c.shown)) << c.filter;
}

TEST(FileDialogs, ADialogStartsBesideTheLessonElseInTheDocuments) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString lesson = QDir(folder.path()).filePath(QStringLiteral("Lesson One.tev"));
    EXPECT_EQ(startFolderOf(lesson), folder.path()) << "the lesson's folder";
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString fallback = QDir(documents).exists() ? documents : QDir::homePath();
    EXPECT_EQ(startFolderOf(QString()), fallback) << "a new lesson";
    EXPECT_EQ(startFolderOf(QStringLiteral("/no/such/folder/x.tev")), fallback) << "a lesson whose folder is gone";
}
