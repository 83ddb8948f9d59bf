// What the frame's file dialogs show: the filter names of the commands'
// filter texts (each pattern once, every pattern with its dot), the
// folder a dialog starts in (the lesson's own, else the user's documents),
// and no lesson working folders.
#include "frame/commands/CommandFrame.h"
#include "frame/commands/LessonFolderHiding.h"
#include "tests/support/TempRoot.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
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

// A lesson's working folder beside it ("<lesson>.Directory") and a save's
// staging folder are left out of a file dialog in that folder; the lesson,
// other files and folders (one named like a working folder without its
// lesson too) stay, and so does a working folder's content when a path leads
// into it.
TEST(FileDialogs, ALessonsWorkingFolderIsLeftOutOfTheFramesFileDialogs) {
    kptest::TempRoot root;
    QDir folder(root.path());
    ASSERT_TRUE(folder.mkpath(u"shown/Pictures"_qs));
    ASSERT_TRUE(folder.mkpath(u"shown/Trip.Directory"_qs)) << "no lesson Trip beside it";
    ASSERT_TRUE(folder.mkpath(u"shown/Lesson One.tev.Directory/Pages"_qs));
    ASSERT_TRUE(folder.mkpath(u"shown/Lesson One.tev.Directory.new-12"_qs));
    for (const char* name : {"shown/Lesson One.tev", "shown/notes.txt", "shown/Lesson One.tev.Directory/Pages/1.xml"}) {
        QFile f(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString shown = folder.filePath(u"shown"_qs);
    struct Case {
        QString path;
        bool working;
    };
    const Case cases[] = {{shown + u"/Lesson One.tev.Directory"_qs, true},  {shown + u"/Lesson One.tev.Directory.new-12"_qs, true},
                          {shown + u"/Trip.Directory"_qs, false},           {shown + u"/Pictures"_qs, false},
                          {shown + u"/.Directory"_qs, false}};
    for (const Case& c : cases) EXPECT_EQ(IsLessonWorkingFolder(c.path), c.working) << c.path.toStdString();

    QFileDialog dialog(nullptr, QString(), shown);
    HideLessonWorkingFolders(&dialog);
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    const auto listed = [&] {
        QStringList names;
        QAbstractItemModel* model = dialog.proxyModel() ? static_cast<QAbstractItemModel*>(dialog.proxyModel())
                                                        : dialog.findChild<QFileSystemModel*>();
        auto* files = dialog.findChild<QFileSystemModel*>();
        if (!model || !files) return names;
        QModelIndex parent = files->index(shown);
        if (dialog.proxyModel()) parent = dialog.proxyModel()->mapFromSource(parent);
        for (int row = 0; row < model->rowCount(parent); ++row) names << model->index(row, 0, parent).data().toString();
        names.sort();
        return names;
    };
    dialog.show();
    const QStringList expected{u"Lesson One.tev"_qs, u"Pictures"_qs, u"Trip.Directory"_qs, u"notes.txt"_qs};
    QStringList names;
    QElapsedTimer waited;
    waited.start();
    while ((names = listed()) != expected && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(names, expected) << names.join(u", "_qs).toStdString();
    EXPECT_NE(qobject_cast<QSortFilterProxyModel*>(dialog.proxyModel()), nullptr) << "the dialog got no filter";
    dialog.close();

    // Inside a working folder (a path typed into it) its content shows.
    QFileDialog inside(nullptr, QString(), shown + u"/Lesson One.tev.Directory"_qs);
    HideLessonWorkingFolders(&inside);
    inside.setAttribute(Qt::WA_DontShowOnScreen);
    inside.show();
    auto* files = inside.findChild<QFileSystemModel*>();
    ASSERT_TRUE(files);
    int rows = 0;
    waited.restart();
    while (waited.elapsed() < 20000) {
        const QModelIndex parent = inside.proxyModel()->mapFromSource(files->index(shown + u"/Lesson One.tev.Directory"_qs));
        if ((rows = inside.proxyModel()->rowCount(parent)) == 1) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(rows, 1) << "the working folder's own content";
}
