// The Tools menu of the standard frame: the plug-ins hear a tool once by
// its bare name, the frame starts the outside programs by absolute paths
// with argument lists (a recording launcher stands in for the processes),
// and the user's external resources open by their entries.
#include "frame/KpCommandNames.h"
#include "frame/KpConfigUser.h"
#include "frame/commands/ItemToolbars.h"
#include "frame/window/KpToolCommands.h"
#include "frame/window/StandardFrameCommands.h"
#include "interfaces/IKpPluginCommands.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpVisualizer.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/FrameTestItem.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpFakeModules.h"
#include "tests/support/KpTextBoxStubs.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"
#include "support/TestOutput.h"

#include <QAction>
#include <QGuiApplication>
#include <QToolBar>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using namespace kp::frame;

namespace {

// A text box reduced to what the handwriting test needs: it can lie on a slide, be the toolbar
// item and receive text. Painting and hit testing are inert.
class TextBoxItem
    : public kptest::KpTextBoxStubs<CKpComItemControl<TextBoxItem, IKpItemTextBox, IKpRenderPropertyImpl<TextBoxItem, false>>> {
public:
    TextBoxItem() { m_typeName = QStringLiteral("KpTextBoard"); }
    HRESULT SetPresentation(IKpPresentation*) override { return S_OK; }
    HRESULT GetBoundRect(QRectF* r) override { *r = QRectF(0, 0, 10, 10); return S_OK; }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    // The out pointer is set to null before the failure is returned, so a caller that looks at it
    // anyway finds no stale address.
    HRESULT Clone(float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT HitTest(float, float, VARIANT_BOOL* r) override { *r = VARIANT_FALSE; return S_OK; }
    HRESULT PutString(const QString& t) override {
        strings << t;
        return S_OK;
    }
    // The texts in the order they arrived. PutString appends and never replaces, so a text sent
    // twice would show as two entries.
    QStringList strings;
};

// The shown slide's items: the toolbar item counts only while it lies there.
class ShownItems : public kp::ComObject<ShownItems, kptest::PrimitiveItemsStub> {
public:
    // get_Count and Item read this vector at the moment of the call, so a test changes what lies
    // on the slide just by assigning to it.
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    HRESULT get_Count(ULONG* count) override {
        *count = ULONG(items.size());
        return S_OK;
    }
    HRESULT Item(const KpVariant& index, IKpPrimitiveItem** item) override {
        // Indexes count from 0. A value that does not convert becomes -1, which the range check
        // refuses with E_INVALIDARG. The sign is tested before the cast to size_t, since a
        // negative number would turn into a huge one there.
        const int32_t i = index.toInt32().value_or(-1);
        if (i < 0 || size_t(i) >= items.size()) return E_INVALIDARG;
        *item = items[size_t(i)].get();
        (*item)->AddRef();
        return S_OK;
    }
};
class ShownSlide : public kp::ComObject<ShownSlide, kptest::SlideStub> {
public:
    kp::ComPtr<ShownItems> items = ShownItems::create();
    // The pointer handed out carries a reference of its own, by the COM rule for out parameters.
    // Without the AddRef the caller's release would take away the one that the member holds.
    HRESULT get_PrimitiveItems(IKpPrimitiveItems** out) override {
        *out = items.get();
        (*out)->AddRef();
        return S_OK;
    }
};
class ShownSlides : public kp::ComObject<ShownSlides, kptest::SlidesStub> {
public:
    // The slide is created together with the collection, so get_ActiveSlide has one to give from
    // the start.
    kp::ComPtr<ShownSlide> slide = ShownSlide::create();
    HRESULT get_ActiveSlide(IKpSlide** out) override {
        *out = slide.get();
        (*out)->AddRef();
        return S_OK;
    }
};

// The document the frame edits in these tests. The frame reaches the items through get_Slides,
// get_ActiveSlide and get_PrimitiveItems; a test sets the same objects directly as
// slides->slide->items->items.
class Lesson : public kp::ComObject<Lesson, kptest::PresentationStub> {
public:
    // Holds the pens whose module number the handwriting commands are checked against.
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    kp::ComPtr<ShownSlides> slides = ShownSlides::create();
    HRESULT get_Slides(IKpSlides** out) override {
        *out = slides.get();
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT get_Modules(IKpModules** out) override {
        *out = modules.get();
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT FileClose() override { return S_OK; }
    HRESULT get_PathName(QString* p) override { *p = QString(); return S_OK; }
    HRESULT get_NetID(uint64_t* id) override { *id = 0; return S_OK; }
    HRESULT get_Path(QString* p) override { *p = QString(); return S_OK; }
};

// A plug-in that takes only the ruler when the frame announces it.
class RulerPlugin : public kp::ComObject<RulerPlugin, kp::DispatchImpl<RulerPlugin, IKpPlugin>, IKpPluginCommands> {
public:
    // An empty table, built on the first call and shared by all instances; the tests talk to the
    // plug-in through its interfaces and not by dispatch names.
    static const kp::DispatchTable<RulerPlugin>& dispatchTable() {
        static const kp::DispatchTable<RulerPlugin> table;
        return table;
    }
    HRESULT OnConnection(IKpApplication*) override { return S_OK; }
    HRESULT OnDisConnection() override { return S_OK; }
    HRESULT get_Name(QString*) override { return S_OK; }
    // The same id in text form that the test passes to Add when it connects this plug-in.
    HRESULT get_GUID(QString* guid) override {
        *guid = u"{586F436A-E914-435C-A9F3-04CE2CA0EFF0}"_qs;
        return S_OK;
    }
    HRESULT get_Description(QString*) override { return S_OK; }
    // The answer travels in the out parameter and the result is S_OK either way, so a refusal is a
    // normal reply and not a failed call.
    HRESULT AnswersCommand(const QString& name, VARIANT_BOOL* answers) override {
        *answers = name == u"ID_TOOL_RULER" ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
};

// The launcher's hooks are shared outside the fixture, so SetUp points them at the lists below and
// TearDown puts them back. A test runs a command and then reads which list grew: started, opened,
// notices or the plug-in events.
class ToolCommands : public kptest::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ToolLauncher& l = toolLauncher();
        // One string per attempt: the program, a bar, then the arguments joined by spaces, as in
        // ".../Capturel|0,0". A program without arguments ends in the bare bar.
        l.start = [this](const QString& program, const QStringList& arguments) {
            started << program + u'|' + arguments.join(u' ');
            // Refusal goes by the file name without its folder. The attempt is already noted by
            // then, so programs that did not start show up in the list too.
            return !refused.contains(QFileInfo(program).fileName());
        };
        l.openUrl = [this](const QUrl& url) {
            opened << url.toString();
            return true;
        };
        l.notice = [this](const QString& text) { notices << text; };
        // Stands in for the edit dialog. An empty optional acts as Cancel and leaves the caller's
        // list alone; a value acts as OK with that list. The title is noted in both cases, which
        // proves that the dialog was asked for.
        l.editList = [this](QWidget*, const QString& title, QStringList* list) {
            editTitle = title;
            if (!edited) return false;
            *list = *edited;
            return true;
        };
    }
    void TearDown() override {
        // The hooks capture this fixture, so they have to go before it does; a hook left behind
        // would point to a destroyed object in the next test.
        resetToolLauncher();
        FrameFixture::TearDown();
    }
    // The entries are put into the user before the switch, so anything the switch builds from them
    // already finds the full list.
    KpConfigUser* signIn(const QStringList& resources) {
        auto* user = new KpConfigUser(u"Teacher"_qs, m_builder->usersFolder);
        user->externalResource = resources;
        EXPECT_EQ(m_builder->AddUser(user), 1);
        m_builder->SwitchUser(user);
        return user;
    }
    QString executable(const QString& name) {
        const QString path = file(name);
        // Opening a file for writing does not create its folders, so they are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        // A newly written file has no execute permission, and the lookup of programs depends on
        // it. The content is never run here, because the launcher hook just records.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    // Empties what was recorded, but keeps the scripted answers: refused, edited and editTitle
    // last until a test changes them itself.
    void clear() {
        started.clear();
        opened.clear();
        notices.clear();
        m_events->plugin.clear();
    }
    QStringList started, opened, notices, refused;
    std::optional<QStringList> edited;
    QString editTitle;
};

TEST_F(ToolCommands, APluginToolIsAnnouncedOnceByItsBareNameAndNothingElseHappens) {
    CKpMFCMainFrame* frame = makeFrame();
    // Building the frame may already have produced events, so the lists are emptied before the
    // command under test.
    clear();
    EXPECT_TRUE(frame->OnFrameCommand(37939)); // ID_TOOL_RULER
    EXPECT_EQ(m_events->plugin, QStringList{u"plugin:1:ID_TOOL_RULER"_qs});
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(notices.isEmpty());
    // Ids of the block without a name send nothing; ids beyond the frame's blocks are not taken.
    clear();
    // Looks for the first id from 38100 on that has no name, so the test need not be changed when
    // a command gets one. The limit then makes sure that the id found still lies inside the block.
    int32_t unnamed = 38100;
    while (!GetCommandNameById(unnamed).isEmpty()) ++unnamed;
    ASSERT_LE(unnamed, 38426);
    // True means that the id belongs to the frame, not that something happened: the unnamed id is
    // taken and yet sends nothing, as the empty event list below shows.
    EXPECT_TRUE(frame->OnFrameCommand(unnamed));
    EXPECT_FALSE(frame->OnFrameCommand(57374));
    EXPECT_FALSE(frame->OnFrameCommand(-5));
    EXPECT_TRUE(m_events->plugin.isEmpty());
    // Without a plug-in connected nobody acts on a plug-in tool: it is greyed; the frame's own tools are not.
    EXPECT_FALSE(frame->hasCommandHandler(37939));
    // These two start outside programs and so need no plug-in.
    EXPECT_TRUE(frame->hasCommandHandler(37952));
    EXPECT_TRUE(frame->hasCommandHandler(37929));
}

TEST_F(ToolCommands, APluginToolWorksOnceAConnectedPluginSaysItTakesIt) {
    CKpMFCMainFrame* frame = makeFrame();
    IKpPluginMgr* manager = m_object->pluginManager();
    ASSERT_TRUE(manager);
    kp::ComPtr<IKpPlugins> plugins;
    ASSERT_EQ(manager->get_Plugins(plugins.put()), S_OK);
    kp::ComPtr<RulerPlugin> plugin = RulerPlugin::create();
    // From here on the frame can ask the plug-in which commands it takes. It says yes to the ruler
    // alone, so the other tools have to stay greyed although a plug-in is now connected.
    ASSERT_EQ(plugins->Add(plugin.get(), kp::guid("586F436A-E914-435C-A9F3-04CE2CA0EFF0"), VARIANT_FALSE, u"Tools.so"_qs),
              S_OK);
    EXPECT_TRUE(frame->hasCommandHandler(37939)) << "the ruler is taken";
    EXPECT_FALSE(frame->hasCommandHandler(37950)) << "the curtain is not: still greyed";
    EXPECT_FALSE(frame->hasCommandHandler(37941));
    // The answer has to follow the connected plug-ins: once the list is cleared, the same question
    // about the same id gives false again.
    plugins->Clear();
    EXPECT_FALSE(frame->hasCommandHandler(37939));
}

TEST_F(ToolCommands, TheScreenRecorderOfTheProgramFolderGetsItsTwoOptions) {
    // Each setting counts as on only when its text is exactly "1". So "1" and an empty text give
    // "1,0", while "true", " 1" and "01" all count as off.
    const struct { const char *watermark, *more, *argument; } cases[] = {
        {"", "", "0,0"}, {"1", "", "1,0"}, {"", "1", "0,1"}, {"1", "1", "1,1"}, {"true", "yes", "0,0"}, {" 1", "01", "0,0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screenRecorderArgument(QString::fromLatin1(c.watermark), QString::fromLatin1(c.more)),
                  QString::fromLatin1(c.argument))
            << c.watermark << "/" << c.more;
    // The recorder is put into the fixture's program folder before the command runs, so the
    // command has something to start.
    const QString recorder = executable(u"program/Capturel"_qs);
    CKpMFCMainFrame* frame = makeFrame();
    clear();
    EXPECT_TRUE(frame->OnFrameCommand(37931));
    // This tool does both: the plug-ins hear its name, and the frame starts the program as well.
    EXPECT_EQ(m_events->plugin, QStringList{u"plugin:1:ID_TOOL_SCREENRECORDER"_qs});
    // No application answers the options here: both off.
    EXPECT_EQ(started, QStringList{QFileInfo(recorder).absoluteFilePath() + u"|0,0"_qs});
}

TEST_F(ToolCommands, CalculatorDictionaryAndKeyboardAreFoundInTheSystemsFoldersOnly) {
    kptest::TempRoot bins;
    const QString first = bins.path() + u"/a"_qs, second = bins.path() + u"/b"_qs;
    QDir().mkpath(first);
    QDir().mkpath(second);
    // With exec false the file stays without execute permission, which gives the search a
    // candidate of the right name that it has to pass over.
    auto make = [](const QString& path, bool exec) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        f.close();
        if (exec) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    };
    make(second + u"/kcalc"_qs, true);
    make(first + u"/galculator"_qs, false); // not executable
    QDir().mkpath(first + u"/gnome-calculator"_qs); // a folder
    const QStringList names{u"galculator"_qs, u"gnome-calculator"_qs, u"kcalc"_qs};
    // The first folder holds two of the names, one as a plain file and one as a folder. Neither
    // can be run, so the search has to go on to kcalc in the second folder.
    EXPECT_EQ(findSystemProgram(names, {first, second}), second + u"/kcalc"_qs);
    EXPECT_EQ(findSystemProgram(names, {u"relative/bin"_qs, first}), QString()) << "relative folders are never searched";
    // Seen from the first folder, "../b/kcalc" leads to a real, executable file. The empty result
    // therefore comes from refusing names with a folder part and not from a failed lookup.
    EXPECT_EQ(findSystemProgram({u"../b/kcalc"_qs, u"b/kcalc"_qs}, {first}), QString()) << "names with a folder part";
    for (const QString& folder : systemProgramFolders()) EXPECT_TRUE(QDir::isAbsolutePath(folder)) << qPrintable(folder);

    CKpMFCMainFrame* frame = makeFrame();
    // Replaces the folders searched, so the calculators installed on the machine that runs the
    // tests cannot change the result.
    toolLauncher().programFolders = {first, second};
    // A longer name that merely begins like a wanted one. It can be run, yet it must not appear
    // among the started programs below.
    make(first + u"/gnome-calculator2"_qs, true);
    QFile::remove(first + u"/galculator"_qs);
    make(first + u"/galculator"_qs, true);
    // The first calculator does not start: the next installed one is tried.
    refused = {u"galculator"_qs};
    clear();
    EXPECT_TRUE(frame->OnFrameCommand(37952));
    EXPECT_EQ(m_events->plugin, QStringList{u"plugin:1:ID_TOOL_COMPUTER"_qs});
    // The order shows the fallback: galculator is tried and refused, then kcalc is tried and
    // starts. One success is enough, so there is no notice.
    EXPECT_EQ(started, (QStringList{first + u"/galculator|"_qs, second + u"/kcalc|"_qs}));
    EXPECT_TRUE(notices.isEmpty());
    // None starts: the teacher is told.
    refused = {u"galculator"_qs, u"kcalc"_qs};
    clear();
    frame->OnFrameCommand(37952);
    // Both installed calculators are tried, but the teacher gets a single notice after the last
    // one and not one for each failure.
    EXPECT_EQ(started.size(), 2);
    EXPECT_EQ(notices.size(), 1);
    // None installed (the keyboard here): a notice naming the program, nothing started.
    clear();
    refused.clear();
    EXPECT_TRUE(frame->OnFrameCommand(37929));
    EXPECT_EQ(m_events->plugin, QStringList{u"plugin:1:ID_TOOL_SCREENKEYBOARD"_qs});
    EXPECT_TRUE(started.isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(u"onboard")) << qPrintable(notices[0]);
    // The keyboard program appears after a search that found nothing. The next command has to find
    // it, so a failed search must not be remembered.
    make(second + u"/onboard"_qs, true);
    clear();
    frame->OnFrameCommand(37929);
    EXPECT_EQ(started, QStringList{second + u"/onboard|"_qs});

    clear();
    refused.clear();
    // The dictionary takes the same way through the replaced folders and also starts without
    // arguments.
    make(first + u"/goldendict"_qs, true);
    EXPECT_TRUE(frame->OnFrameCommand(37954));
    EXPECT_EQ(started, QStringList{first + u"/goldendict|"_qs});
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(ToolCommands, ExternalResourcesOpenByTheirEntriesWithoutANotification) {
    // Spaces, a semicolon and a dollar sign would split or change this name in a shell, so the
    // start works only if the path is passed on as it is.
    const QString program = executable(u"tools/My Tool; rm -rf $(HOME)"_qs);
    const QString document = file(u"docs/notes.txt"_qs);
    QDir().mkpath(QFileInfo(document).absolutePath());
    QFile(document).open(QIODevice::WriteOnly);
    QStringList list;
    // The entries first name files that do not exist; some places are then overwritten. The
    // command id is 37957 plus the index, so index 0 is 37957 and index 99 is 38056.
    for (int i = 0; i < 200; ++i) list << file(QStringLiteral("missing/%1").arg(i));
    list[0] = program;
    list[1] = QFileInfo(document).absolutePath(); // a folder
    // The entry holds backslashes while the file lies under a path with slashes, so the command
    // has to convert it before it can find the document.
    list[2] = QDir::toNativeSeparators(document).replace(u'/', u'\\'); // stored with backslashes
    list[3] = u"https://example.org/lesson"_qs;
    list[4] = u"relative/tool"_qs;
    list[99] = program;
    signIn(list);
    CKpMFCMainFrame* frame = makeFrame();
    clear();
    // The letter tells where the command must end: S starts a program, O opens an address or a
    // file, N shows a notice. 37961 is the relative path, which is refused, and 37962 is a file
    // that does not exist.
    const struct { int32_t id; const char* what; } cases[] = {{37957, "S"}, {37958, "O"}, {37959, "O"}, {37960, "O"},
                                                               {37961, "N"}, {37962, "N"}, {38056, "S"}};
    for (const auto& c : cases) {
        clear();
        EXPECT_TRUE(frame->OnFrameCommand(c.id)) << c.id;
        EXPECT_TRUE(m_events->plugin.isEmpty()) << c.id;
        const char what = c.what[0];
        // All three lists are checked for every id, so a command that did its own work and
        // something else besides would fail as well.
        EXPECT_EQ(started.size(), what == 'S' ? 1 : 0) << c.id << qPrintable(opened.join(u' '));
        EXPECT_EQ(opened.size(), what == 'O' ? 1 : 0) << c.id;
        EXPECT_EQ(notices.size(), what == 'N' ? 1 : 0) << c.id;
        // The command is enabled by the entry being in the list, even where its target cannot be
        // opened; the user learns that from the notice.
        EXPECT_TRUE(frame->hasCommandHandler(c.id)) << c.id;
    }
    clear();
    frame->OnFrameCommand(37957);
    // The stored text is the program itself, shell characters and all: no shell reads it.
    EXPECT_EQ(started, QStringList{QFileInfo(program).absoluteFilePath() + u'|'});
    clear();
    frame->OnFrameCommand(37958);
    EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(QFileInfo(document).absolutePath()).toString()});
    clear();
    frame->OnFrameCommand(37959);
    EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(document).toString()});
    // The shortcuts popup lists the first hundred entries and the edit command.
    QAction* shortcuts = frame->commandAction(IDR_SHORTCUTS_BIN);
    ASSERT_TRUE(shortcuts && shortcuts->menu());
    const QList<QAction*> entries = shortcuts->menu()->actions();
    // 200 entries are stored, but the popup stops at 100; a separator and the edit command make
    // 102.
    ASSERT_EQ(entries.size(), 102);
    EXPECT_EQ(entries.first()->data().toInt(), 37957);
    EXPECT_EQ(entries.at(99)->data().toInt(), 38056);
    EXPECT_EQ(entries.last()->data().toInt(), ID_EDIT_TOOLS);
}

TEST_F(ToolCommands, EditingTheListStoresItAndRebuildsThePopupCancelKeepsIt) {
    CKpMFCMainFrame* frame = makeFrame();
    clear();
    // The id is taken although no user is signed in. The title hook stays untouched, so no dialog
    // was opened.
    EXPECT_TRUE(frame->OnFrameCommand(ID_EDIT_TOOLS)); // without a user nothing happens
    EXPECT_TRUE(editTitle.isEmpty());
    EXPECT_FALSE(frame->hasCommandHandler(ID_EDIT_TOOLS));
    EXPECT_FALSE(frame->hasCommandHandler(37957)) << "no entry, no command";

    KpConfigUser* user = signIn({u"/usr/bin/one"_qs});
    ASSERT_TRUE(user->Save());
    // Signing in after the frame was built is enough to enable the command, so its state has to
    // follow the current user.
    EXPECT_TRUE(frame->hasCommandHandler(ID_EDIT_TOOLS));
    clear(); // the user's layout load tells the plug-ins to update their tools
    // No scripted list means that the dialog is cancelled.
    edited.reset();
    frame->OnFrameCommand(ID_EDIT_TOOLS);
    EXPECT_FALSE(editTitle.isEmpty());
    EXPECT_EQ(user->externalResource, QStringList{u"/usr/bin/one"_qs}) << "cancelled";
    EXPECT_TRUE(m_events->plugin.isEmpty()) << "the edit command is the frame's own";

    edited = QStringList{u"/usr/bin/two"_qs, u"/srv/three"_qs};
    frame->OnFrameCommand(ID_EDIT_TOOLS);
    EXPECT_EQ(user->externalResource, *edited);
    // A second user object of the same name and folder reads the list back from storage, which
    // proves that the edit was written and not just kept in memory.
    KpConfigUser stored(u"Teacher"_qs, m_builder->usersFolder);
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.externalResource, *edited);
    QAction* shortcuts = frame->commandAction(IDR_SHORTCUTS_BIN);
    ASSERT_TRUE(shortcuts && shortcuts->menu());
    EXPECT_EQ(shortcuts->menu()->actions().size(), 4); // two entries, a separator, the edit command
    // The label is the last part of the path: "/srv/three" shows as "three".
    EXPECT_EQ(shortcuts->menu()->actions().at(1)->text(), u"three"_qs);
}

TEST_F(ToolCommands, HandwritingSwitchesEveryPenAndTheToolbarItemMustBeATextBox) {
    CKpMFCMainFrame* frame = makeFrame();
    kp::ComPtr<Lesson> lesson = Lesson::create();
    // A result of 0 or more is taken as success. The document has to be there before the command,
    // since its pens are what the command changes.
    ASSERT_GE(frame->addDocument(lesson.get()), 0);
    clear();
    EXPECT_TRUE(frame->OnFrameCommand(37949));
    EXPECT_EQ(m_events->plugin, QStringList{u"plugin:1:ID_TOOL_HANDWRITINGRECO"_qs});
    EXPECT_EQ(lesson->modules->pens[0].module, 9u);
    // The music block's handwriting command is a tool of the plug-ins: announced, no pen switched.
    lesson->modules->pens[0].module = 1;
    clear();
    EXPECT_TRUE(frame->OnFrameCommand(42428));
    EXPECT_EQ(m_events->plugin, QStringList{u"plugin:1:ID_MUSIC_JIANPU_HANDWRITING"_qs});
    EXPECT_EQ(lesson->modules->pens[0].module, 1u);

    StandardFrameCommands& commands = commandFrameOf(*frame);
    kp::ComPtr<TextBoxItem> text = TextBoxItem::create();
    kp::ComPtr<kptest::SlideItem> picture = kptest::SlideItem::make(7, u"KpImagePic"_qs);
    // A reference into the lesson's slide, so the assignment below changes what the frame sees.
    // Both items lie on the slide, which means that the picture is turned down for its type and
    // not for being absent.
    auto& shown = lesson->slides->slide->items->items;
    shown = {kp::ComPtr<IKpPrimitiveItem>(text.get()), kp::ComPtr<IKpPrimitiveItem>(picture.get())};
    commands.setToolbarItem(nullptr);
    // Without a toolbar item the command is still taken, but no text may reach the box. The same
    // holds for the picture.
    EXPECT_TRUE(frame->OnFrameCommand(38060));
    commands.setToolbarItem(picture.get());
    EXPECT_TRUE(frame->OnFrameCommand(38060));
    EXPECT_TRUE(text->strings.isEmpty());
    commands.setToolbarItem(text.get());
    clear();
    EXPECT_TRUE(frame->OnFrameCommand(38060));
    EXPECT_EQ(m_events->plugin, QStringList{u"plugin:1:ID_TOOL_HANDWRITINGRECO_TOOLBARITEM"_qs});
    // The whole list is compared, so exactly one text has arrived, and none from the two attempts
    // before.
    EXPECT_EQ(text->strings, QStringList{u"second"_qs});
    // The toolbar item is unset while the text box still exists; the local pointer gives it up at
    // the end of the test.
    commands.setToolbarItem(nullptr);
}

namespace {
// A document camera that notes what the frame asks of it.
class CameraItem : public CKpComItemControl<CameraItem, IKpVisualizer, IKpRenderPropertyImpl<CameraItem, false>> {
public:
    CameraItem() { m_typeName = QStringLiteral("KpVisualizer"); }
    HRESULT GetBoundRect(QRectF* r) override { *r = QRectF(0, 0, 10, 10); return S_OK; }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    HRESULT Clone(float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT HitTest(float, float, VARIANT_BOOL* r) override { *r = VARIANT_FALSE; return S_OK; }
    HRESULT Play() override { return note(u"Play"_qs); }
    HRESULT Pause() override { return note(u"Pause"_qs); }
    HRESULT StartRecord() override { return note(u"StartRecord"_qs); }
    HRESULT StopRecord(LONG, const QString&) override { return note(u"StopRecord"_qs); }
    HRESULT SwitchDevice() override { return note(u"SwitchDevice"_qs); }
    HRESULT SaveToImageFile(const QString& path) override { return note(u"Save "_qs + path); }
    HRESULT ZoomOut(float) override { return note(u"ZoomOut"_qs); }
    HRESULT ZoomIn(float) override { return note(u"ZoomIn"_qs); }
    HRESULT ZoomRestore() override { return note(u"ZoomRestore"_qs); }
    HRESULT RotateAngle(float angle) override { return note(u"RotateAngle "_qs + QString::number(angle)); }
    // Calls in the order in which the frame made them. Save and RotateAngle carry their argument
    // in the text; the other notes hold just the name.
    QStringList calls;

private:
    // Answers S_OK to whatever is noted, so the frame never takes a failure path because of this
    // camera.
    HRESULT note(const QString& call) {
        calls << call;
        return S_OK;
    }
};
} // namespace

TEST_F(ToolCommands, TheCameraItemCommandsReachTheEditedDocumentCameraOnly) {
    CKpMFCMainFrame* frame = makeFrame();
    kp::ComPtr<Lesson> lesson = Lesson::create();
    ASSERT_GE(frame->addDocument(lesson.get()), 0);
    StandardFrameCommands& commands = commandFrameOf(*frame);
    kp::ComPtr<CameraItem> camera = CameraItem::create();
    kp::ComPtr<TextBoxItem> text = TextBoxItem::create();
    // The camera and a text box lie on the same slide, so the wrong item can be chosen as easily
    // as the right one.
    lesson->slides->slide->items->items = {kp::ComPtr<IKpPrimitiveItem>(camera.get()),
                                          kp::ComPtr<IKpPrimitiveItem>(text.get())};
    QString chosen;
    QStringList proposed;
    // Captures by reference, so a later assignment to chosen changes the next answer of the
    // dialog. Until then chosen is unset, which plays the cancelled dialog.
    kptest::scriptedQuestions(*frame).file = [&](bool save, const QString& name) {
        proposed << (save ? u"save:"_qs : u"open:"_qs) + name;
        return chosen;
    };
    // Two cases in which nothing may happen: no item at all, and one that is no camera. The casts
    // give both entries the same type, without which the braced list would not compile.
    for (IKpPrimitiveItem* other : {static_cast<IKpPrimitiveItem*>(nullptr), static_cast<IKpPrimitiveItem*>(text.get())}) {
        commands.setToolbarItem(other);
        for (int32_t id : {43046, 43047, 43050, 43051, 43058}) EXPECT_TRUE(frame->OnFrameCommand(id)) << id;
    }
    EXPECT_TRUE(proposed.isEmpty()) << "no dialog without a camera";
    EXPECT_TRUE(text->strings.isEmpty());
    commands.setToolbarItem(camera.get());
    // In this order 43047 gives Pause, 43046 Play, 43050 SwitchDevice and 43058 RotateAngle 0.
    // 43051 asks for a file and is cancelled, and the last three ids leave no trace.
    for (int32_t id : {43047, 43046, 43050, 43058, 43051, 43044, 43048, 43052}) EXPECT_TRUE(frame->OnFrameCommand(id)) << id;
    EXPECT_EQ(camera->calls, (QStringList{u"Pause"_qs, u"Play"_qs, u"SwitchDevice"_qs, u"RotateAngle 0"_qs}))
        << "a stopped camera is started again by the play button; "
        << "a cancelled save dialog saves nothing; other ids of the range do nothing";
    EXPECT_EQ(proposed, QStringList{u"save:"_qs});
    // With a path chosen, the same command has to pass it on to the camera unchanged.
    chosen = file(u"shot.jpg"_qs);
    EXPECT_TRUE(frame->OnFrameCommand(43051));
    EXPECT_EQ(camera->calls.last(), u"Save "_qs + chosen);

    // The camera's bar as the teacher sees it: play, stop, next camera, save
    // and the words, each button reaching the camera.
    ShowItemToolbar(commands, camera.get());
    QToolBar* bar = frame->itemToolBar(kCameraToolBar, false);
    ASSERT_TRUE(bar);
    QList<int32_t> shown;
    // Separators carry no command id and would otherwise show up as 0 in the list.
    for (QAction* action : bar->actions())
        if (!action->isSeparator()) shown << action->data().toInt();
    EXPECT_EQ(shown, (QList<int32_t>{43046, 43047, 43050, 43051, 43058}));
    // The list still holds the calls made through the command ids; emptied, it shows just what the
    // buttons cause.
    camera->calls.clear();
    for (QAction* action : bar->actions())
        if (action->data().toInt() == 43047 || action->data().toInt() == 43046) action->trigger();
    // The buttons are triggered in the order of the bar, with 43046 before 43047, so Play comes
    // first here, unlike in the run of ids above.
    EXPECT_EQ(camera->calls, (QStringList{u"Play"_qs, u"Pause"_qs}));
    // Leaves a picture of the bar for a person to look at. Its result is not checked, and the
    // platform name keeps the pictures of different runs apart.
    bar->grab().save(kptest::testOutputFile(QStringLiteral("camera-bar-%1.png").arg(QGuiApplication::platformName())));
    commands.setToolbarItem(nullptr);
}

} // namespace

TEST_F(ToolCommands, ExternalResourcesRaiseARunningProgramAndRefuseWindowsPrograms) {
    // A real program of this user: a copy of sleep under its own name.
    const QString program = file(u"tools/sleeper"_qs);
    QDir().mkpath(QFileInfo(program).absolutePath());
    // The copy has a path of its own, so another sleep running on the machine cannot be mistaken
    // for this program.
    ASSERT_TRUE(QFile::copy(u"/bin/sleep"_qs, program));
    QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString windows = file(u"tools/x.EXE"_qs);
    // An empty file that gets the execute permission below, so it is refused for its name and not
    // for want of permission. The capital letters check that the case of the ending does not
    // matter.
    QFile(windows).open(QIODevice::WriteOnly);
    QFile(windows).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString document = file(u"docs/plan.txt"_qs);
    QDir().mkpath(QFileInfo(document).absolutePath());
    QFile(document).open(QIODevice::WriteOnly);
    const QString dangling = file(u"docs/gone-link"_qs);
    // The link exists but its target was never made, so a check that just looks for the name in
    // the folder would let it pass.
    ASSERT_TRUE(QFile::link(file(u"docs/nothing-here"_qs), dangling));
    signIn({program, windows, document, dangling});
    QList<qint64> raised;
    // Notes the process id in place of bringing a window to the front. True reports success, after
    // which the program must not be started a second time.
    toolLauncher().raise = [&raised](qint64 pid) {
        raised << pid;
        return true;
    };
    CKpMFCMainFrame* frame = makeFrame();

    clear();
    // No process runs the copy yet, and 0 is the answer for that.
    EXPECT_EQ(findRunningProgram(program), 0);
    frame->OnFrameCommand(37957);
    EXPECT_EQ(started, QStringList{QFileInfo(program).absoluteFilePath() + u'|'}) << "not running: started";

    QProcess running;
    // Started directly and not through the launcher, whose hook would start nothing. The frame has
    // to find a process that it did not start itself.
    running.start(program, {u"30"_qs});
    ASSERT_TRUE(running.waitForStarted(5000));
    // The lookup is repeated every 20 ms for up to 5 seconds, so the timing of the start does not
    // decide the test. The assertion after the loop reports a timeout.
    QDeadlineTimer deadline(5000);
    while (findRunningProgram(program) != running.processId() && !deadline.hasExpired()) QThread::msleep(20);
    ASSERT_EQ(findRunningProgram(program), running.processId());
    clear();
    frame->OnFrameCommand(37957);
    EXPECT_TRUE(started.isEmpty()) << "a running program is not started again";
    EXPECT_EQ(raised, QList<qint64>{running.processId()});
    // Killed and waited for here, so that the process does not run on for its 30 seconds or get
    // ended by the destructor of QProcess.
    running.kill();
    running.waitForFinished(5000);

    clear();
    frame->OnFrameCommand(37958);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(opened.isEmpty()) << "\"x.EXE\" counts as a program, and one that cannot run here";
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(u"x.EXE"_qs)) << qPrintable(notices[0]);

    clear();
    frame->OnFrameCommand(37959);
    frame->OnFrameCommand(37959);
    EXPECT_EQ(opened, (QStringList{QUrl::fromLocalFile(document).toString(), QUrl::fromLocalFile(document).toString()}))
        << "a document chosen twice opens twice";

    clear();
    frame->OnFrameCommand(37960);
    EXPECT_TRUE(started.isEmpty() && opened.isEmpty());
    EXPECT_EQ(notices.size(), 1) << "a dangling link is reported";

    // Every entry has an icon: the file's own or the application icon.
    QAction* shortcuts = frame->commandAction(IDR_SHORTCUTS_BIN);
    ASSERT_TRUE(shortcuts && shortcuts->menu());
    FillExternalResourcePopup(*frame, shortcuts);
    // The ids 37957 to 37960 are the four entries signed in above; the range leaves out the
    // separator, whose data reads as 0.
    for (QAction* entry : shortcuts->menu()->actions())
        if (entry->data().toInt() >= 37957 && entry->data().toInt() <= 37960) EXPECT_FALSE(entry->icon().isNull());
}

TEST_F(ToolCommands, ExternalResourcesThatVanishedOrAreFoldersStartNothing) {
    // A folder carries the execute bit but is no program; a file removed after
    // it was listed, and a link whose file went, are reported and not run.
    const QString folder = file(u"lessons/unit one"_qs);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString vanished = file(u"tools/gone-program"_qs);
    QDir().mkpath(QFileInfo(vanished).absolutePath());
    // The program has to exist while the user signs in and the frame is built; it is removed after
    // that. So the command meets an entry that was good when it was listed.
    ASSERT_TRUE(QFile::copy(u"/bin/true"_qs, vanished));
    const QString linkedFolder = file(u"tools/to-lessons"_qs);
    ASSERT_TRUE(QFile::link(folder, linkedFolder));
    // The last entry is 1 << 20, that is 1048576 characters long, far above the 2000 allowed for
    // the notice and the popup texts below.
    signIn({folder, vanished, linkedFolder, QString(1 << 20, u'x')});
    CKpMFCMainFrame* frame = makeFrame();
    ASSERT_TRUE(QFile::remove(vanished));

    struct Case {
        int32_t id;
        bool opensFolder;
    };
    // The ids follow the order of the list: the folder, the removed program, the link to the
    // folder and the overlong name. Folders open even through a link; the other two give a notice.
    for (const Case& c : {Case{37957, true}, Case{37958, false}, Case{37959, true}, Case{37960, false}}) {
        SCOPED_TRACE(c.id);
        clear();
        frame->OnFrameCommand(c.id);
        EXPECT_TRUE(started.isEmpty()) << qPrintable(started.join(u", "));
        if (c.opensFolder) {
            // The shell's default verb: the folder opens in the file manager.
            ASSERT_EQ(opened.size(), 1);
            // absoluteFilePath does not resolve links, so for 37959 the path opened must be that
            // of the link and not that of the folder behind it.
            EXPECT_EQ(QUrl(opened[0]).toLocalFile(), QFileInfo(c.id == 37957 ? folder : linkedFolder).absoluteFilePath());
            EXPECT_TRUE(notices.isEmpty());
        } else {
            EXPECT_TRUE(opened.isEmpty());
            ASSERT_EQ(notices.size(), 1);
            EXPECT_LT(notices[0].size(), 2000) << "the notice shows a long entry cut short";
        }
    }
    // The popup names the long entry cut short too.
    QAction* shortcuts = frame->commandAction(IDR_SHORTCUTS_BIN);
    ASSERT_TRUE(shortcuts && shortcuts->menu());
    FillExternalResourcePopup(*frame, shortcuts);
    for (QAction* entry : shortcuts->menu()->actions()) {
        EXPECT_LT(entry->text().size(), 2000);
        EXPECT_LT(entry->toolTip().size(), 2000);
    }
}

TEST_F(ToolCommands, AUserWithoutExternalResourcesSeesOnlyTheFixedItems) {
    signIn({});
    CKpMFCMainFrame* frame = makeFrame();
    QAction* shortcuts = frame->commandAction(IDR_SHORTCUTS_BIN);
    ASSERT_TRUE(shortcuts && shortcuts->menu());
    FillExternalResourcePopup(*frame, shortcuts);
    QList<int> ids;
    for (QAction* a : shortcuts->menu()->actions()) ids << a->data().toInt();
    // The whole list is compared, so there is no separator either: with no entries above the edit
    // command it has nothing to divide.
    EXPECT_EQ(ids, QList<int>{ID_EDIT_TOOLS});
}

// Ending a tool the frame started: only the process of that id, and only
// while it still runs the tool's program (a binary by its program file, a
// script by its interpreter's arguments); another program at the id, this
// program itself and ended processes are left alone.
TEST(EndStartedProgram, EndsOnlyTheProcessThatRunsTheTool) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString binary = folder.filePath(QStringLiteral("Glotto"));
    // A copy at its own path, because the checks compare which program file a process runs. Its
    // content is the same as that of the system's sleep, which the last part relies on.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), binary));
    ASSERT_TRUE(QFile(binary).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString script = folder.filePath(QStringLiteral("Tonewheel"));
    {
        // The inner block closes the file before it is run. That writes out the buffered text, and
        // Linux refuses to execute a file that is still open for writing.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nsleep 30\n");
    }
    ASSERT_TRUE(QFile(script).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Starts the program and waits until it is recognised as the tool, polling every 10 ms for up
    // to 10 seconds. The sleep copy uses the argument 30; the script ignores it and sleeps 30
    // seconds by itself.
    const auto startAndWait = [](QProcess& p, const QString& program, const QString& tool) {
        p.start(program, {QStringLiteral("30")});
        if (!p.waitForStarted(10000)) return false;
        QDeadlineTimer deadline(10000);
        while (!processRunsProgram(p.processId(), tool) && !deadline.hasExpired()) QThread::msleep(10);
        // Asked once more after the loop, so a timeout gives false while a match found at the last
        // moment still counts.
        return processRunsProgram(p.processId(), tool);
    };

    // The two need different recognition: the binary is the process's own program file, while for
    // the script that file is the shell and the script's path is one of its arguments.
    const struct {
        const char* what;
        QString program;
    } tools[] = {{"a program file", binary}, {"a script", script}};
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.what);
        QProcess running;
        ASSERT_TRUE(startAndWait(running, tool.program, tool.program));
        EXPECT_TRUE(endStartedProgram(running.processId(), tool.program));
        // The wait is 10 seconds and the tool would sleep for 30, so an end within the wait cannot
        // be its natural one.
        EXPECT_TRUE(running.waitForFinished(10000));
        // QProcess reports a process ended by a signal as CrashExit; a normal return would give
        // NormalExit.
        EXPECT_EQ(running.exitStatus(), QProcess::CrashExit) << "ended by its signal";
    }

    // Another program at the remembered id: the system's sleep is not the tool.
    QProcess other;
    other.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted(10000));
    // The process runs the same code as the copy but from another path, so neither the content nor
    // a valid id is enough to match.
    EXPECT_FALSE(processRunsProgram(other.processId(), binary));
    EXPECT_FALSE(endStartedProgram(other.processId(), binary));
    // Here the timeout is the wanted result: after 300 ms the process has still not ended.
    EXPECT_FALSE(other.waitForFinished(300)) << "the other program runs on";
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished(10000);
    EXPECT_FALSE(endStartedProgram(other.processId(), QStringLiteral("/bin/sleep"))) << "an ended process";
    EXPECT_FALSE(endStartedProgram(0, binary));
    // The id and the path do belong together in this call, so the refusal has to come from
    // noticing that the process is the caller itself. Without it the test run would end here.
    EXPECT_FALSE(endStartedProgram(QCoreApplication::applicationPid(), QCoreApplication::applicationFilePath()));
}
