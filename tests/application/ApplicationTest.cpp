// The application object: start-up without a main frame, its name and
// folder, the document types it registers, and the configuration switches.
#include "application/KpApplication.h"
#include "application/KpFileTypes.h"

#include "support/KpMainFrameStub.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QKeyEvent>
#include <QTimer>

namespace {

// A missing file reads as empty text, so a test that looks for content in it fails at its own
// check with the text at hand.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Creates the parent folders and replaces earlier content. The file is closed on return, so the
// code under test sees all the bytes. A failed ASSERT here leaves only this helper; the calling
// test is marked failed but runs on.
void writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(ApplicationTest, InitialisingCreatesTheMainFrameAndRecordsTheProgramAndTheDocumentTypes) {
    kptest::TempRoot root;
    auto app = CKpApplication::create();
    // Has to come before InitApplication, which puts this path into the desktop file checked
    // below. The blank in the folder name shows whether the Exec argument is quoted.
    app->setProgramPathForTesting(QStringLiteral("/opt/white board/bin/Marmalo"));
    // The main frame server is built beside the test: the object is created
    // and attached (its window is made only by CreateMainFrame).
    EXPECT_EQ(app->InitApplication(0), S_OK);
    QString name, path, pathName;
    app->get_Name(&name);
    app->get_Path(&path);
    app->get_PathName(&pathName);
    EXPECT_EQ(name, QStringLiteral("Marmalo"));
    // The folder keeps its closing slash, so Path followed by Name gives PathName.
    EXPECT_EQ(path, QStringLiteral("/opt/white board/bin/"));
    EXPECT_EQ(pathName, QStringLiteral("/opt/white board/bin/Marmalo"));
    IKpMainFrame* frame = nullptr;
    EXPECT_EQ(app->get_MainFrame(&frame), S_OK);
    ASSERT_NE(frame, nullptr);
    IKpApplication* back = nullptr;
    EXPECT_EQ(frame->get_Application(&back), S_OK);
    EXPECT_EQ(back, static_cast<IKpApplication*>(app.get()));
    // get_Application and get_MainFrame each hand out a reference that the caller has to give
    // back, hence the two Release calls.
    if (back) back->Release();
    frame->Release();
    QString value;
    // No configuration file was written into this root, so the switch is not found; S_FALSE tells
    // that apart from an error.
    EXPECT_EQ(app->QueryFunFromConf(QStringLiteral("BO_Shellward_SaveAs"), &value), S_FALSE);

    // InitApplication also registers the document types for the user; the results are looked for
    // in the data and configuration folders below the temporary root.
    const QString desktop = readText(root.file(QStringLiteral("XdgData/applications/Tev_Auto_File.desktop")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("Exec=\"/opt/white board/bin/Marmalo\" %f\n"))) << desktop.toStdString();
    EXPECT_TRUE(desktop.contains(QStringLiteral("MimeType=application/x-tev-auto-file;\n")));
    const QString defaults = readText(root.file(QStringLiteral("XdgConfig/mimeapps.list")));
    // The whole file is compared, not just searched: starting from nothing, the registration must
    // write this one group with this one entry.
    EXPECT_EQ(defaults, QStringLiteral("[Default Applications]\napplication/x-tev-auto-file=Tev_Auto_File.desktop;\n"));

    // The mime package is real shared-mime-info: the tool built its globs from it.
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    // A globs2 line reads weight:type:pattern. The search text starts at the first colon, so the
    // test does not depend on the weight.
    const QString globs = readText(root.file(QStringLiteral("XdgData/mime/globs2")));
    for (const char* ext : {"tev", "dpb", "prm", "kpe"})
        EXPECT_TRUE(globs.contains(QStringLiteral(":application/x-tev-auto-file:*.") + QLatin1String(ext))) << ext;
}

// Covers the state without a presentation: the getter fails, setting null is accepted and changes
// nothing, and the primitive items, asked for through the same application, fail too.
TEST(ApplicationTest, ThePresentationIsHeldWithoutAReference) {
    auto app = CKpApplication::create();
    IKpPresentation* none = nullptr;
    EXPECT_EQ(app->get_Presentation(&none), E_FAIL);
    EXPECT_EQ(app->put_Presentation(nullptr), S_OK);
    EXPECT_EQ(app->get_Presentation(&none), E_FAIL);
    IKpPrimitiveItems* items = nullptr;
    EXPECT_EQ(app->get_PrimitiveItems(&items), E_FAIL);
}

TEST(ApplicationTest, RunsTheLoopUntilItIsLeft) {
    kptest::ensureGuiApp();
    auto app = CKpApplication::create();
    bool ran = false;
    // The timer can fire only once events are processed, so it is set before AppRun blocks. `ran`
    // then shows that the loop really handled events rather than returning at once. No main frame
    // is attached, so the loop must also work without one.
    QTimer::singleShot(10, [&] {
        ran = true;
        QCoreApplication::quit();
    });
    EXPECT_EQ(app->AppRun(), S_OK);
    EXPECT_TRUE(ran);
}

TEST(ApplicationTest, WhichEventsMakeIdleWorkDue) {
    // These kinds can arrive in a steady stream. If one of them made idle work due, the idle step
    // would run again and again while the pointer merely moves or a timer ticks.
    for (QEvent::Type t : {QEvent::MouseMove, QEvent::HoverMove, QEvent::NonClientAreaMouseMove, QEvent::Paint,
                           QEvent::Timer})
        EXPECT_FALSE(keystane::eventMakesIdleDue(t)) << int(t);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::KeyPress, QEvent::Show, QEvent::User})
        EXPECT_TRUE(keystane::eventMakesIdleDue(t)) << int(t);
}

TEST(ApplicationTest, FunctionSwitchesFromTheConfiguration) {
    kptest::TempRoot root;
    const QString file = root.file(QStringLiteral("Config/Configure.xml"));
    // Each element sets a trap for one rule: a match outside "functions", one ahead of the first
    // "function", a comment in between, a missing value, another element name, and a second id
    // that differs only in case.
    writeText(file,
              "<?xml version=\"1.0\"?>\n<Root>\n <other><function id=\"Hidden\" value=\"1\"/></other>\n"
              " <functions>\n  <note id=\"BeforeFirst\" value=\"1\"/>\n"
              "  <function id=\"BO_Shellward_SaveAs\" value=\"1\"/>\n  <!-- a comment -->\n"
              "  <function id=\"NoValue\"/>\n  <entry id=\"OtherName\" value=\"0\"/>\n"
              "  <function id=\"bo_shellward_saveas\" value=\"second\"/>\n </functions>\n</Root>\n");
    struct Case {
        const char* key;
        // Two kinds of "nothing" are kept apart: nullopt means that no element matched, an empty
        // string that one matched but has no value. A null and an empty QString compare equal, so
        // either passes for "NoValue".
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"BO_Shellward_SaveAs", QStringLiteral("1")},
        {"bo_shellward_saveas", QStringLiteral("1")}, // without regard to case, the first match
        {"NoValue", QString()},
        {"OtherName", QStringLiteral("0")},          // every element counts, whatever its name
        {"BeforeFirst", std::nullopt},               // the walk starts at the first "function"
        {"Hidden", std::nullopt},                    // only under "functions"
        {"Absent", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(keystane::functionSwitch(file, QString::fromLatin1(c.key)), c.expected);
    }

    // A missing, an unparsable and a file without "functions" answer nothing.
    const QString broken = root.file(QStringLiteral("broken.xml"));
    // The entry for "A" is complete before the faulty end tag, so this also shows that nothing is
    // answered from the readable beginning of a broken file.
    writeText(broken, "<Root><functions><function id=\"A\" value=\"1\"></Root>");
    const QString bare = root.file(QStringLiteral("bare.xml"));
    // Here the element sits directly below the root; without the "functions" level it must not be
    // found.
    writeText(bare, "<Root><function id=\"A\" value=\"1\"/></Root>");
    for (const QString& f : {root.file(QStringLiteral("missing.xml")), broken, bare})
        EXPECT_EQ(keystane::functionSwitch(f, QStringLiteral("A")), std::nullopt) << f.toStdString();
}

// Items ask for switches at every paint: the file is parsed again only when
// its time or size changes, and a file that disappears or comes back is seen.
TEST(ApplicationTest, FunctionSwitchesAreReadAgainOnlyWhenTheFileChanges) {
    kptest::TempRoot root;
    const QString file = root.file(QStringLiteral("Config/Configure.xml"));
    // Writes the switch file with a chosen modification time. The time is set through a second
    // open after the writing is finished, as writing would move it to the present; ReadWrite keeps
    // the content.
    auto write = [&](const char* value, const QDateTime& when) {
        writeText(file, QByteArray("<Root><functions><function id=\"BO_MathMatics_ExtendHatch\" value=\"") + value +
                            "\"/></functions></Root>");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    // Fixed times make the changes exact: the test needs neither to wait for the clock nor to rely
    // on how finely the file system records time.
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1700000000);
    write("1", t0);
    keystane::FunctionSwitchCache cache;
    const QString key = QStringLiteral("bo_mathmatics_extendhatch");
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(cache.lookup(file, key), QStringLiteral("1"));
    EXPECT_EQ(cache.parses(), 1);
    // An unknown key is answered from the table already read; a miss must not cause another parse.
    EXPECT_EQ(cache.lookup(file, QStringLiteral("Absent")), std::nullopt);
    EXPECT_EQ(cache.parses(), 1);
    // Same size, a new time; then the same time, a new size.
    write("0", t0.addSecs(1));
    EXPECT_EQ(cache.lookup(file, key), QStringLiteral("0"));
    // "10" is one character longer than "0" while the time stays the same, so the size alone must
    // give the change away. The parse count is now 3: the first read, the new time, the new size.
    write("10", t0.addSecs(1));
    EXPECT_EQ(cache.lookup(file, key), QStringLiteral("10"));
    EXPECT_EQ(cache.parses(), 3);
    // Gone: nothing, and no parse at each later lookup; back: read again.
    ASSERT_TRUE(QFile::remove(file));
    // Noticing that the file is gone counts as one parse, the fourth; the second lookup finds it
    // still missing and adds none.
    EXPECT_EQ(cache.lookup(file, key), std::nullopt);
    EXPECT_EQ(cache.lookup(file, key), std::nullopt);
    EXPECT_EQ(cache.parses(), 4);
    // Time and size are those of the very first version. The cache must still read again, since
    // what it saw last was a missing file.
    write("1", t0);
    EXPECT_EQ(cache.lookup(file, key), QStringLiteral("1"));
    // Another file is another table.
    const QString other = root.file(QStringLiteral("other.xml"));
    writeText(other, "<Root><functions><function id=\"BO_MathMatics_ExtendHatch\" value=\"x\"/></functions></Root>");
    EXPECT_EQ(cache.lookup(other, key), QStringLiteral("x"));
    // The fifth parse was the file's return, the sixth is the other path.
    EXPECT_EQ(cache.parses(), 6);
}

TEST(FileTypesTest, TheProgramPathBecomesOneQuotedExecArgument) {
    // Two layers of escaping add up. Inside the quotes a quote, backtick, dollar sign or backslash
    // gets a backslash, and then each backslash is doubled for the desktop file's string value. So
    // $ becomes \$ and then \\$, and a single backslash ends up as four. A percent sign is doubled
    // instead, because a single one would start a field code such as %f.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/Marmalo", "\"/usr/bin/Marmalo\""},
        {"/opt/a b/Marmalo", "\"/opt/a b/Marmalo\""},
        {"/opt/say\"hi\"/M", "\"/opt/say\\\\\"hi\\\\\"/M\""},
        {"/opt/$HOME/M", "\"/opt/\\\\$HOME/M\""},
        {"/opt/`id`/M", "\"/opt/\\\\`id\\\\`/M\""},
        {"/opt/back\\slash/M", "\"/opt/back\\\\\\\\slash/M\""},
        {"/opt/100%/M", "\"/opt/100%%/M\""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(keystane::desktopExecArgument(QString::fromLatin1(path)), QString::fromLatin1(expected)) << path;
}

TEST(FileTypesTest, TheDefaultApplicationReplacesOnlyTheDocumentTypesEntry) {
    const QString entry = QStringLiteral("application/x-tev-auto-file=Tev_Auto_File.desktop;");
    struct Case {
        const char* what;
        QString before;
        QString after;
    };
    // The entry goes to the end of the [Default Applications] group, wherever an earlier one
    // stood, and the group is added at the end of the text when it is missing. The same type in
    // another group is left alone, as the last case shows.
    const Case cases[] = {
        {"empty", QString(), QStringLiteral("[Default Applications]\n") + entry + QLatin1Char('\n')},
        {"other defaults kept",
         QStringLiteral("[Default Applications]\ntext/plain=editor.desktop;\n"),
         QStringLiteral("[Default Applications]\ntext/plain=editor.desktop;\n") + entry + QLatin1Char('\n')},
        {"the user's earlier choice gives way",
         QStringLiteral("[Default Applications]\napplication/x-tev-auto-file=other.desktop;\ntext/plain=e.desktop;\n"),
         QStringLiteral("[Default Applications]\ntext/plain=e.desktop;\n") + entry + QLatin1Char('\n')},
        {"a later group stays after it",
         QStringLiteral("[Default Applications]\na/b=c.desktop;\n[Added Associations]\nx/y=z.desktop;\n"),
         QStringLiteral("[Default Applications]\na/b=c.desktop;\n") + entry +
             QStringLiteral("\n[Added Associations]\nx/y=z.desktop;\n")},
        {"only other groups",
         QStringLiteral("[Added Associations]\napplication/x-tev-auto-file=z.desktop;\n"),
         QStringLiteral("[Added Associations]\napplication/x-tev-auto-file=z.desktop;\n[Default Applications]\n") + entry +
             QLatin1Char('\n')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keystane::withDefaultApplication(c.before), c.after) << c.what;
        // Applying it again changes nothing.
        EXPECT_EQ(keystane::withDefaultApplication(c.after), c.after) << c.what;
    }
}

} // namespace

namespace {

// A frame that answers the data folder and counts the loop's calls.
class LoopFrame : public kp::ComObject<LoopFrame, kptest::MainFrameStub> {
public:
    // While this is empty GetDiverseInfo fails, which stands for a frame that cannot name its
    // folder.
    QString dataFolder;
    // A plain pointer without a reference: it does not keep the application alive and is only
    // compared, never called through.
    IKpApplication* application = nullptr;
    int idleCalls = 0;
    int keyPresses = 0;
    bool swallowKeys = false;

    HRESULT put_Application(IKpApplication* app) override {
        application = app;
        return S_OK;
    }
    HRESULT GetDiverseInfo(LONG category, QString* text) override {
        // Category 4 is the only one answered, so a lookup through this frame succeeds only if the
        // application asks for exactly that one.
        if (category != 4 || dataFolder.isEmpty() || !text) return E_FAIL;
        *text = dataFolder;
        return S_OK;
    }
    HRESULT IdleHandler() override {
        ++idleCalls;
        return S_OK;
    }
    HRESULT PreTranslateMessageFilter(KpLoopMessage* message, VARIANT_BOOL* filtered) override {
        *filtered = VARIANT_FALSE;
        // Counted before the decision to swallow, so keyPresses tells what the loop offered to the
        // frame, whether or not it was passed on.
        if (message->event->type() == QEvent::KeyPress) {
            ++keyPresses;
            if (swallowKeys) *filtered = VARIANT_TRUE;
        }
        return S_OK;
    }
};

// Counts the key presses that reach it.
class KeyTarget : public QObject {
public:
    int keys = 0;
    // Overriding event() catches a key press at the point of delivery, so `keys` stays 0 when the
    // loop drops the message beforehand.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress) ++keys;
        return QObject::event(e);
    }
};

TEST(ApplicationFrameTest, SwitchesAreReadFromTheFramesDataFolder) {
    kptest::TempRoot root;
    auto frame = LoopFrame::create();
    auto app = CKpApplication::create();
    app->attachMainFrame(frame.get());
    // attachMainFrame links both ways: it hands the application to the frame through
    // put_Application, and get_MainFrame answers the frame afterwards.
    EXPECT_EQ(frame->application, static_cast<IKpApplication*>(app.get()));
    IKpMainFrame* got = nullptr;
    ASSERT_EQ(app->get_MainFrame(&got), S_OK);
    EXPECT_EQ(got, static_cast<IKpMainFrame*>(frame.get()));
    got->Release();

    // The marker text shows that a lookup ending in S_FALSE leaves the caller's string as it was.
    QString value = QStringLiteral("untouched");
    // The frame gives no folder: not found.
    EXPECT_EQ(app->QueryFunFromConf(QStringLiteral("BO_Shellward_SaveAs"), &value), S_FALSE);
    // The data folder as the frame gives it, with a Windows-style separator at its end.
    frame->dataFolder = root.path() + QStringLiteral("\\");
    EXPECT_EQ(app->QueryFunFromConf(QStringLiteral("BO_Shellward_SaveAs"), &value), S_FALSE); // no file yet
    EXPECT_EQ(value, QStringLiteral("untouched"));
    // The file appears after a lookup has already missed it, so the application must not hold on
    // to "no file". The key is asked for in lower case to check that case is ignored along this
    // path too.
    writeText(root.file(QStringLiteral("Config/Configure.xml")),
              "<Root><functions><function id=\"BO_Shellward_SaveAs\" value=\"1\"/></functions></Root>");
    EXPECT_EQ(app->QueryFunFromConf(QStringLiteral("bo_shellward_saveas"), &value), S_OK);
    EXPECT_EQ(value, QStringLiteral("1"));
}

TEST(ApplicationFrameTest, TheLoopOffersMessagesToTheFrameAndRunsItsIdleStep) {
    kptest::ensureGuiApp();
    // Each round builds its own frame, application and target, so all counters start at 0.
    for (bool swallow : {false, true}) {
        SCOPED_TRACE(swallow ? "the frame consumes key presses" : "the frame lets them through");
        auto frame = LoopFrame::create();
        frame->swallowKeys = swallow;
        auto app = CKpApplication::create();
        app->attachMainFrame(frame.get());
        KeyTarget target;
        // Posting from a timer puts the keys into a loop that is already running. postEvent takes
        // over the events, so they must come from new and are not deleted here.
        QTimer::singleShot(5, [&] {
            QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
            QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier));
        });
        // Leaves the loop 45 ms after the keys are posted, so that they and the idle step that
        // follows can be handled first.
        QTimer::singleShot(50, [] { QCoreApplication::quit(); });
        EXPECT_EQ(app->AppRun(), S_OK);
        EXPECT_EQ(frame->keyPresses, 2);
        // The frame sees both presses in either round; only the delivery differs: 2 when they
        // pass, 0 when it consumes them.
        EXPECT_EQ(target.keys, swallow ? 0 : 2);
        // Idle work ran at the start and again after the key presses, but not
        // for every pass of the loop.
        EXPECT_GE(frame->idleCalls, 2);
        // A loose upper bound, because the number of passes depends on the machine; it only has to
        // catch idle work that runs without pause.
        EXPECT_LT(frame->idleCalls, 20);
    }
}

} // namespace

namespace {

TEST(ApplicationEventsTest, TheEventInterfaceCanBeFoundButNothingElse) {
    auto app = CKpApplication::create();
    kp::ComPtr<IConnectionPointContainer> container;
    // ASSERT rather than EXPECT, since the container is dereferenced in the next steps.
    ASSERT_EQ(app->QueryInterface(kp::iidOf<IConnectionPointContainer>(), container.putVoid()), S_OK);
    kp::ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(kp::iidOf<_IKpApplicationEvents>(), point.put()), S_OK);
    EXPECT_TRUE(point);
    kp::ComPtr<IConnectionPoint> other;
    // The application's own interface is no event interface. Only "not S_OK" is required, not a
    // particular error code, and the pointer must stay empty.
    EXPECT_NE(container->FindConnectionPoint(kp::iidOf<IKpApplication>(), other.put()), S_OK);
    EXPECT_FALSE(other);
}

} // namespace

namespace {

TEST(FileTypesTest, AProgramPathWithALineBreakGetsNoDesktopFile) {
    kptest::TempRoot root;
    // Written out as it is, the line break would end the Exec line, and the rest of the path would
    // be read as a second Exec entry. The answer is false because the desktop file is refused,
    // though the mime package is still written.
    EXPECT_FALSE(keystane::registerDocumentTypes(QStringLiteral("/opt/a\nExec=/bin/evil/M")));
    EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("XdgData/applications/Tev_Auto_File.desktop"))));
    // The mime type is still known.
    EXPECT_TRUE(QFile::exists(root.file(QStringLiteral("XdgData/mime/packages/Tev_Auto_File.xml"))));
    // The same root with an ordinary path succeeds, which shows that the path alone was the cause
    // and that a refusal does not block a later registration.
    EXPECT_TRUE(keystane::registerDocumentTypes(QStringLiteral("/opt/a/M")));
    EXPECT_TRUE(QFile::exists(root.file(QStringLiteral("XdgData/applications/Tev_Auto_File.desktop"))));
}

} // namespace

namespace {

TEST(FileTypesTest, TheMimeDatabaseIsRefreshedOnlyWhenThePackageChanged) {
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    kptest::TempRoot root;
    const QString globs = root.file(QStringLiteral("XdgData/mime/globs2"));
    ASSERT_TRUE(keystane::registerDocumentTypes(QStringLiteral("/opt/a/M")));
    ASSERT_TRUE(readText(globs).contains(QStringLiteral("*.tev")));

    // Overwrites the tool's output with a text it would never produce: as long as the marker is
    // there, the tool has not run again.
    writeText(globs, "marker\n"); // a refresh would rebuild it
    // A different program path changes the desktop file but not the mime package. The marker must
    // therefore survive, while the desktop file has to show the new path.
    ASSERT_TRUE(keystane::registerDocumentTypes(QStringLiteral("/opt/b/M")));
    EXPECT_EQ(readText(globs), QStringLiteral("marker\n"));
    EXPECT_TRUE(readText(root.file(QStringLiteral("XdgData/applications/Tev_Auto_File.desktop"))).contains(QStringLiteral("/opt/b/M")));

    // With the package gone, the next registration has to write it anew and run the tool, which
    // replaces the marker by real globs. The program path stays the same, so the missing package
    // is the only reason.
    QFile::remove(root.file(QStringLiteral("XdgData/mime/packages/Tev_Auto_File.xml")));
    ASSERT_TRUE(keystane::registerDocumentTypes(QStringLiteral("/opt/b/M")));
    EXPECT_TRUE(readText(globs).contains(QStringLiteral("*.tev")));
}

} // namespace
