// The first start of the program as another process sees it: the launcher
// and the frame module share one window-message layer, so a lesson named on
// the command line titles the frame and a recording named there opens; the
// frame's title follows a document opened by message 3028; a start without
// the canvas server ends with exit 3; the updater gets the user's language.
#include "frame/window/KpFrameWnd.h"
#include "platform/win/KpRegistry.h"
#include "platform/win/KpWindowMessages.h"
#include "tests/frame/window/FrameWindowTestKit.h"
#include "tests/frame/window/ProgramKit.h"

#include "platform/xml/KpXml.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using kptest::waitUntil;

// A lesson of one page saved by this process.
void saveLesson(const QString& path) {
    kp::ComPtr<IKpPresentation> doc;
    ASSERT_EQ(kp::frame::createPresentation(doc.put()), S_OK);
    ASSERT_EQ(doc->FileNew(), S_OK);
    ASSERT_EQ(doc->FileSaveAs(path), S_OK);
    doc->FileClose();
}

void closeProgram(kptest::RunningProgram& run) {
    kp::win::PostMessage(run.frame, 0x0010 /* WM_CLOSE */, 0, 0);
    EXPECT_EQ(run.waitForExit(20000), 0) << run.process.readAll().toStdString();
}

} // namespace

// The document named on the first start's command line: the frame's title
// names it once it is open (a recording comes the hand-over's way).
TEST(ProgramStartUp, TheFirstStartsDocumentTitlesTheFrame) {
    kptest::frameWindowApp();
    struct Case {
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {"a lesson", "Lesson One.tev"},
        {"a dual-board recording", "Recorded Lesson.dpb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kptest::RunningProgram run;
        const QString path = run.home.filePath(QString::fromUtf8(c.file));
        saveLesson(path);
        ASSERT_TRUE(run.start(QStringLiteral(KP_MARMALO), {path})) << run.process.readAll().toStdString();
        EXPECT_TRUE(waitUntil([&] { return kp::win::GetWindowText(run.frame) == QString::fromUtf8(c.file); }, 15000))
            << "title: " << kp::win::GetWindowText(run.frame).toStdString() << "\n"
            << run.process.readAll().toStdString();
        closeProgram(run);
    }
}

// Message 3028 from another process opens the document the user's registry
// names, and the title follows each one.
TEST(ProgramStartUp, ADocumentOpenedByRequestTitlesTheFrame) {
    kptest::frameWindowApp();
    kptest::RunningProgram run;
    const QStringList names = {"First request.tev", "Second request.tev"};
    for (const QString& name : names) saveLesson(run.home.filePath(name));
    ASSERT_TRUE(run.start(QStringLiteral(KP_MARMALO))) << run.process.readAll().toStdString();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(kp::win::updateRegistry(kp::win::Hive::CurrentUser, [&](kp::win::RegistryHive& hive) {
            return hive.setString(QStringLiteral("SOFTWARE\\BrevCloud"), QStringLiteral("FilePath"),
                                  run.home.filePath(name));
        }));
        EXPECT_EQ(kp::win::SendMessage(run.frame, kp::frame::kWmOpenFileRequest, 0, 0), 0);
        EXPECT_TRUE(waitUntil([&] { return kp::win::GetWindowText(run.frame) == name; }, 10000))
            << "title: " << kp::win::GetWindowText(run.frame).toStdString();
    }
    closeProgram(run);
}

// A program folder without the canvas server: the start ends with exit 3 and
// leaves no frame window behind.
TEST(ProgramStartUp, WithoutTheCanvasServerTheStartEndsWithExit3) {
    kptest::frameWindowApp();
    struct Case {
        const char* name;
        QStringList leftOut;
        int exitCode;
    };
    const Case cases[] = {
        {"the whole program folder", {}, -2},
        {"no canvas server", {"Slatewell.so"}, 3},
        {"no application module", {"Keystane.so"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kptest::RunningProgram run;
        const QString program = run.programCopy(QStringLiteral(KP_MARMALO), c.leftOut);
        const bool framed = run.start(program);
        if (c.exitCode == -2) {
            // The copied folder itself works: the frame comes and closes normally.
            ASSERT_TRUE(framed) << run.process.readAll().toStdString();
            closeProgram(run);
            continue;
        }
        EXPECT_FALSE(framed);
        EXPECT_EQ(run.waitForExit(20000), c.exitCode) << run.process.readAll().toStdString();
    }
}

// The updater beside the program is started with the user's locale id.
TEST(ProgramStartUp, TheUpdaterGetsTheUsersLocale) {
    kptest::frameWindowApp();
    struct Case {
        const char* locale;
        const char* id;
    };
    const Case cases[] = {{"de_DE.UTF-8", "1031"}, {"fr_FR.UTF-8", "1036"}, {"en_US.UTF-8", "1033"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        kptest::RunningProgram run;
        const QString program = run.programCopy(QStringLiteral(KP_MARMALO), {"Updater"});
        const QString answer = run.home.filePath("updater-arguments");
        QFile updater(run.home.filePath("program/Updater"));
        ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
        updater.write("#!/bin/sh\necho \"$@\" > \"$HOME/updater-arguments.part\"\n"
                      "mv \"$HOME/updater-arguments.part\" \"$HOME/updater-arguments\"\n");
        updater.close();
        updater.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env;
        env.insert("LC_ALL", QString::fromUtf8(c.locale));
        env.insert("LANG", QString::fromUtf8(c.locale));
        ASSERT_TRUE(run.start(program, {}, env)) << run.process.readAll().toStdString();
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(answer); }, 15000));
        QFile got(answer);
        ASSERT_TRUE(got.open(QIODevice::ReadOnly));
        EXPECT_EQ(got.readAll().trimmed().toStdString(), c.id);
        closeProgram(run);
    }
}

namespace {

// The first file below the folder whose name ends with the suffix, empty for none.
QString findFile(const QString& folder, const QString& suffix) {
    QDirIterator files(folder, {"*" + suffix}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

QString attributeOf(const QString& file, const QString& element, const QString& name) {
    kp::xml::Document doc;
    if (!doc.loadFile(file)) return QStringLiteral("unreadable");
    const QList<kp::xml::Element> found = doc.documentElement().selectNodes(QStringLiteral("//") + element);
    if (found.isEmpty()) return QStringLiteral("no ") + element;
    return found.first().attributeOr(name, QStringLiteral("absent"));
}

} // namespace

// The configured launch state on a fresh data folder: the first run's saved
// state follows it, and a first-run value is kept lowered by 100.
TEST(ProgramStartUp, TheLaunchStateAppliesOnAFirstRun) {
    kptest::frameWindowApp();
    // Where the configuration lives below the data root (as the program makes it).
    QString configureRelative;
    {
        kptest::RunningProgram run;
        ASSERT_TRUE(run.start(QStringLiteral(KP_MARMALO))) << run.process.readAll().toStdString();
        closeProgram(run);
        const QString configure = findFile(run.data, "Configure.xml");
        ASSERT_FALSE(configure.isEmpty());
        configureRelative = QDir(run.data).relativeFilePath(configure);
    }
    struct Case {
        const char* name;
        const char* launch; // LaunchUIState in Configure.xml, null: none
        const char* state, *returnState, *written;
    };
    const Case cases[] = {
        {"no launch state (the first-run default)", nullptr, "35334", "35335", "-101"},
        {"first-run frame state", "-3", "35336", "35336", "-103"},
        {"first-run writing panel", "-5", "35340", "35335", "-105"},
        {"a later run", "-101", "35335", "35335", "-101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kptest::RunningProgram run;
        if (c.launch) {
            const QString configure = QDir(run.data).filePath(configureRelative);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(configure).absolutePath()));
            QFile f(configure);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("<Configuration><ParametersInfo HideCommand=\"NULL\" LaunchUIState=\"") + c.launch +
                    "\"/></Configuration>");
        }
        ASSERT_TRUE(run.start(QStringLiteral(KP_MARMALO))) << run.process.readAll().toStdString();
        closeProgram(run);
        const QString layout = findFile(run.data, ".Interface.xml");
        ASSERT_FALSE(layout.isEmpty());
        EXPECT_EQ(attributeOf(layout, "Options", "UIState").toStdString(), c.state);
        EXPECT_EQ(attributeOf(layout, "Options", "UIStateReturn").toStdString(), c.returnState);
        EXPECT_EQ(attributeOf(QDir(run.data).filePath(configureRelative), "ParametersInfo", "LaunchUIState").toStdString(),
                  c.written);
    }
}

namespace {

// The names of the X server's windows (xwininfo), empty without one.
QStringList xWindowNames() {
    QProcess list;
    list.start(QStringLiteral("xwininfo"), {"-root", "-tree"});
    if (!list.waitForFinished(10000)) return {};
    QStringList names;
    static const QRegularExpression named(QStringLiteral("0x[0-9a-f]+ \"([^\"]*)\":"));
    for (const QString& line : QString::fromLocal8Bit(list.readAll()).split(u'\n')) {
        const QRegularExpressionMatch m = named.match(line);
        if (m.hasMatch()) names << m.captured(1);
    }
    return names;
}

} // namespace

// Under a real X server: the launcher's message about a lesson it cannot
// open carries the frame's title, not the program's name.
TEST(ProgramStartUp, TheLaunchersMessagesCarryTheFramesTitle) {
    if (qgetenv("QT_QPA_PLATFORM") != "xcb" || qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)";
    kptest::frameWindowApp();
    kptest::RunningProgram run;
    const QString broken = run.home.filePath("Broken.tev");
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a lesson");
    junk.close();
    ASSERT_TRUE(run.start(QStringLiteral(KP_MARMALO), {broken})) << run.process.readAll().toStdString();
    const QString title = kp::win::GetWindowText(run.frame);
    ASSERT_FALSE(title.isEmpty());
    // The frame's window and the message box both carry the title (the
    // program's own name stays on Qt's 1x1 leader window).
    EXPECT_TRUE(waitUntil([&] { return xWindowNames().count(title) >= 2; }, 15000))
        << xWindowNames().join(u'|').toStdString();
    run.process.kill();
    run.process.waitForFinished(5000);
}
