// The first start's work once the frame stands: restoring auto-saved lessons,
// the command-line document, pens, first pages and the window state, on test
// documents and a test frame that record what they were asked.
#include "launcher/BrevBoardApp.h"
#include "launcher/KpHandOver.h"

#include "support/KpMainFrameStub.h"
#include "support/KpDocumentStubs.h"
#include "support/KpFakeModules.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include "interfaces/IKpApplication.h"
#include "platform/com/KpObject.h"
#include "platform/win/KpWindowMessages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace {

using namespace kp::launcher;

// Runs the launcher's start-up steps on test doubles and compares the recorded calls, in order,
// with an expected list. TestSlides, TestDocument and TestFrame append a line to one shared Log,
// while TestApplication merely hands out the current document. Start puts them together with doc0
// as first tab and current document, adds a window that records posted requests, and its run()
// takes the steps in a fixed order and returns the log. Files and settings have to be prepared
// between constructing Start and calling run(), and log pointers must be set before a recording
// method is called.
struct Log {
    QStringList lines;
};

// Records page calls under the name of the owning document, so one list can show which tab got a
// page.
class TestSlides : public kp::ComObject<TestSlides, kptest::SlidesStub> {
public:
    Log* log = nullptr;
    QString owner;
    HRESULT AddSlide(LONG index, const QString& type, uint32_t color, const QString& back, IKpSlide** slide) override {
        // The colour is printed in hexadecimal, so opaque black reads ff000000. An empty back
        // leaves the line with a trailing space, which the expected lines carry too.
        log->lines << QStringLiteral("%1 AddSlide %2 %3 %4 %5").arg(owner).arg(index).arg(type).arg(color, 8, 16).arg(back);
        // Reports success but hands out no page object, so the caller has to cope with a null
        // slide.
        if (slide) *slide = nullptr;
        return S_OK;
    }
    HRESULT put_SlideRatioSize(float value) override {
        log->lines << QStringLiteral("%1 SlideRatioSize %2").arg(owner).arg(double(value));
        return S_OK;
    }
};

// A document whose FileOpen succeeds or fails as the test decides, without reading the file.
class TestDocument : public kp::ComObject<TestDocument, kptest::PresentationStub> {
public:
    Log* log = nullptr;
    QString name;
    uint64_t netId = 0;
    // Full paths compared as they are, with regard to case.
    QStringList openable; // paths FileOpen succeeds for
    kp::ComPtr<TestSlides> slides = TestSlides::create();
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();

    // Has to run before the first recorded call, because log is null until then. It also passes
    // the name on to the slides, so their lines start with the document's name.
    void init(Log* l, const QString& n, uint64_t id) {
        log = l;
        name = n;
        netId = id;
        slides->log = l;
        slides->owner = n;
    }
    HRESULT FileOpen(const QString& file) override {
        // Logged before the outcome is known, so a failed attempt shows as well. The folder is
        // left out because the temporary root is not a fixed path.
        log->lines << name + QStringLiteral(" FileOpen ") + QFileInfo(file).fileName();
        // Anything in an AutoSave folder opens without being listed, so the restore tests need no
        // openable entries.
        return openable.contains(file) || file.contains(QStringLiteral("/AutoSave/")) ? S_OK : E_FAIL;
    }
    HRESULT put_PathName(const QString& path) override {
        // The quotes make a cleared path visible as ''.
        log->lines << name + QStringLiteral(" PathName '") + QFileInfo(path).fileName() + QLatin1Char('\'');
        return S_OK;
    }
    HRESULT get_NetID(uint64_t* id) override {
        *id = netId;
        return S_OK;
    }
    HRESULT get_Slides(IKpSlides** out) override {
        // The caller receives a reference of its own and releases it later. Without this AddRef
        // that release would take away the reference held by the member.
        slides->AddRef();
        *out = slides.get();
        return S_OK;
    }
    HRESULT get_Modules(IKpModules** out) override {
        // Counted for the caller as in get_Slides. The test later reads the same object to see
        // which pen was chosen.
        modules->AddRef();
        *out = modules.get();
        return S_OK;
    }
};

// Stands for the frame with its tabs: opening a file adds a document, and switching or changing
// the window state is merely recorded.
class TestFrame : public kp::ComObject<TestFrame, kptest::MainFrameStub> {
public:
    Log* log = nullptr;
    std::vector<kp::ComPtr<TestDocument>> documents; // the frame's tabs
    LONG uiState = 0;
    QStringList openable;

    HRESULT FileOpen(const QString& file) override {
        log->lines << QStringLiteral("frame FileOpen ") + QFileInfo(file).fileName();
        // A failed open adds no tab, so the count and the names of later documents are not
        // disturbed.
        if (!openable.contains(file) && !file.contains(QStringLiteral("/AutoSave/"))) return E_FAIL;
        auto doc = TestDocument::create();
        // The number is taken before the document is added. With doc0 already there, the next one
        // becomes doc1 with id 101, which is how the tests recognise it in DocumentsSwitch.
        doc->init(log, QStringLiteral("doc%1").arg(documents.size()), 100 + documents.size());
        documents.push_back(doc);
        return S_OK;
    }
    HRESULT get_PresentationCount(LONG* count) override {
        *count = LONG(documents.size());
        return S_OK;
    }
    HRESULT get_Presentation(LONG index, IKpPresentation** out) override {
        // The negative check has to come first, since a negative index cast to size_t would become
        // a huge number.
        if (index < 0 || size_t(index) >= documents.size()) return E_FAIL;
        documents[size_t(index)]->AddRef();
        *out = documents[size_t(index)].get();
        return S_OK;
    }
    HRESULT DocumentsSwitch(uint64_t netId) override {
        log->lines << QStringLiteral("frame DocumentsSwitch %1").arg(netId);
        return S_OK;
    }
    HRESULT get_UIState(LONG* state) override {
        *state = uiState;
        return S_OK;
    }
    HRESULT put_UIState(LONG state) override {
        // The new state is recorded but not stored, so get_UIState goes on giving the value the
        // test has set.
        log->lines << QStringLiteral("frame UIState %1").arg(state);
        return S_OK;
    }
};

// Supplies the current document and answers the rest with fixed results, so a step that needs more
// from the application shows up as a failure.
class TestApplication : public kp::ComObject<TestApplication, IKpApplication, kp::Via<IDispatch, IKpApplication>> {
public:
    // A plain pointer without a reference of its own. In Start the frame's document list keeps the
    // object alive, so that entry must stay while current points to it.
    IKpPresentation* current = nullptr;
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT get_MainFrame(IKpMainFrame**) override { return E_FAIL; }
    HRESULT get_CommandBars(IKpCommandBars**) override { return E_FAIL; }
    HRESULT get_Presentation(IKpPresentation** out) override {
        if (!current) return E_FAIL;
        current->AddRef();
        *out = current;
        return S_OK;
    }
    HRESULT put_Presentation(IKpPresentation* p) override {
        current = p;
        return S_OK;
    }
    HRESULT get_PluginMgr(IKpPluginMgr**) override { return S_FALSE; }
    HRESULT get_Name(QString*) override { return S_OK; }
    HRESULT get_Path(QString*) override { return S_OK; }
    HRESULT get_PathName(QString*) override { return S_OK; }
    HRESULT get_PrimitiveItems(IKpPrimitiveItems**) override { return E_FAIL; }
    HRESULT InitApplication(LONG) override { return S_OK; }
    HRESULT AppRun() override { return S_OK; }
    HRESULT QueryFunFromConf(const QString&, QString*) override { return S_FALSE; }
};

// One first start: a frame whose tab 0 is the application's current document.
struct Start {
    // Members are destroyed in reverse order: the frame and its documents go before the log they
    // point to, and the temporary root goes last.
    kptest::TempRoot root;
    Log log;
    kp::ComPtr<TestFrame> frame = TestFrame::create();
    kp::ComPtr<TestApplication> app = TestApplication::create();
    HWND window = nullptr;
    QStringList boxes;   // message boxes shown
    // IDNO by default, so a test that wants the restore has to set IDYES before run().
    int answer = IDNO;   // the answer to the restore question

    Start() {
        kptest::ensureGuiApp();
        frame->log = &log;
        auto first = TestDocument::create();
        first->init(&log, QStringLiteral("doc0"), 100);
        frame->documents.push_back(first);
        // The application and the frame share this one object, so a lesson opened in the current
        // document is also the lesson in tab 0.
        app->current = first.get();
        window = kp::win::CreateMessageWindow(QStringLiteral("TevMainFrame"), QStringLiteral("Whiteboard"),
                                              [this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
                                                  // Just the requests are recorded. Other messages,
                                                  // among them a handed-over block, get the answer 0
                                                  // and leave no line.
                                                  if (msg == kRequestMessage) log.lines << QStringLiteral("posted %1,%2").arg(w).arg(l);
                                                  return 0;
                                              });
        kp::win::SetProp(window, QStringLiteral("Tev_Brevvision"), 1);
    }
    ~Start() { kp::win::DestroyWindow(window); }

    // Creates an empty file in the folder the launcher class itself names, so test and program
    // look in the same place. The content does not matter, as the test documents do not read it.
    QString autoSave(const QString& name) {
        const QString folder = CBrevBoardApp::autoSaveFolder();
        QDir().mkpath(folder);
        QFile f(folder + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly);
        return folder + QLatin1Char('/') + name;
    }
    // Writes the configuration where the launcher's data folder expects it. It has to happen
    // before run(), which is where the launcher object is created.
    void configure(const QByteArray& xml) {
        const QString file = CBrevBoardApp::dataFolder() + QStringLiteral("/Config/Configure.xml");
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(xml);
    }

    // Runs the first start's steps 7 to 12 as the launcher does.
    QStringList run(const QStringList& arguments) {
        StartUpOptions options;
        // The test must not start another program.
        options.startUpdater = false;
        // Replaces the real boxes, which would wait for a user. The text is kept for the test, and
        // just the yes/no question gets the prepared answer, while other boxes get IDOK.
        options.messageBox = [this](const QString& text, const QString&, unsigned buttons) {
            boxes << text;
            return buttons == MB_YESNO ? answer : IDOK;
        };
        CBrevBoardApp launcher(options);
        launcher.parseArguments(arguments);
        const QString path = launcher.commandLine().m_strFilePath;
        // Restoring comes before the command-line document, so that a lesson already restored can
        // be recognised and not opened again. A recording skips the question altogether.
        if (!path.endsWith(QStringLiteral(".dpb"))) launcher.restoreAutoSaved(app.get(), frame.get());
        if (!path.isEmpty()) launcher.openCommandLineDocument(app.get(), frame.get(), window);
        launcher.applyPens(app.get());
        launcher.addStartPages(app.get(), frame.get());
        // Comes last because the state is applied to a frame whose documents and pages are already
        // in place.
        launcher.applyStartUpWindowState(frame.get(), window);
        QEventLoop settle; // posted requests arrive
        QTimer::singleShot(20, &settle, &QEventLoop::quit);
        // Posted messages are delivered by a running event loop, so without this pause the
        // "posted" lines would be missing from the returned list.
        settle.exec();
        return log.lines;
    }
};

TEST(StartUpRoadTest, RestoringAutoSavedLessons) {
    {
        SCOPED_TRACE("accepted");
        Start s;
        s.autoSave(QStringLiteral("B.tev")); // name order without regard to case: a, B, c
        s.autoSave(QStringLiteral("a.tev"));
        s.autoSave(QStringLiteral("c.tev"));
        // Has another extension and must not be offered or opened.
        s.autoSave(QStringLiteral("notes.txt"));
        s.answer = IDYES;
        // The first lesson goes into the existing doc0, and the other two become doc1 and doc2
        // through the frame. Their path names are cleared after the last one is open, and the view
        // returns to id 100, which is doc0. There is no AddSlide line, because restored lessons
        // need no fresh page.
        EXPECT_EQ(s.run({}), (QStringList{
                                 QStringLiteral("doc0 FileOpen a.tev"), QStringLiteral("doc0 PathName ''"),
                                 QStringLiteral("frame FileOpen B.tev"), QStringLiteral("frame FileOpen c.tev"),
                                 QStringLiteral("doc0 PathName ''"), QStringLiteral("doc1 PathName ''"),
                                 QStringLiteral("doc2 PathName ''"), QStringLiteral("frame DocumentsSwitch 100"),
                             }));
        // Three lessons, but a single question.
        ASSERT_EQ(s.boxes.size(), 1);
        EXPECT_EQ(s.boxes[0], QStringLiteral("Restore the unsaved file?"));
    }
    {
        SCOPED_TRACE("declined: the plain start's white page");
        Start s;
        s.autoSave(QStringLiteral("a.tev"));
        // Declining leaves doc0 as it was, so it gets the white page ffffffff. The saved file is
        // not opened.
        EXPECT_EQ(s.run({}), (QStringList{QStringLiteral("doc0 AddSlide -1 Normal ffffffff "),
                                          QStringLiteral("doc0 SlideRatioSize -10000")}));
        EXPECT_EQ(s.boxes.size(), 1);
    }
    {
        SCOPED_TRACE("nothing saved: no question");
        Start s;
        s.run({});
        EXPECT_TRUE(s.boxes.isEmpty());
    }
}

TEST(StartUpRoadTest, TheCommandLineDocument) {
    {
        SCOPED_TRACE("one of the restored lessons is not opened twice");
        Start s;
        s.autoSave(QStringLiteral("a.tev"));
        s.autoSave(QStringLiteral("b.tev"));
        s.answer = IDYES;
        // Neither folder nor case matches the restored b.tev, so the file name alone, compared
        // without regard to case, has to identify it. b.tev is the second restored lesson and
        // therefore doc1 with id 101.
        const QStringList lines = s.run({QStringLiteral("/elsewhere/B.TEV")});
        // Just the last three lines are compared, since the restore itself is checked in the test
        // above.
        EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{QStringLiteral("doc1 PathName ''"),
                                                            QStringLiteral("frame DocumentsSwitch 101"),
                                                            QStringLiteral("frame UIState 4")}));
        // One open for each restored lesson and none for the command line.
        EXPECT_EQ(lines.filter(QStringLiteral("FileOpen")).size(), 2);
    }
    {
        SCOPED_TRACE("opened by the current document, title and request follow");
        Start s;
        const QString lesson = s.root.file(QStringLiteral("lesson.tev"));
        // Just doc0 may open this path. An attempt through the frame would fail and leave a
        // different log.
        s.frame->documents[0]->openable << lesson;
        EXPECT_EQ(s.run({lesson}), (QStringList{QStringLiteral("doc0 FileOpen lesson.tev"),
                                                QStringLiteral("doc0 PathName 'lesson.tev'"), QStringLiteral("frame UIState 4"),
                                                QStringLiteral("posted 27,27")}));
        // The title carries the full path, whereas the log shows the file name alone.
        EXPECT_EQ(kp::win::GetWindowText(s.window), lesson);
    }
    {
        SCOPED_TRACE("a lesson that cannot be opened: the message, then a fresh page");
        Start s;
        // The path is in no openable list, so FileOpen fails. The document then gets a fresh page
        // and an empty path name, and /min still sets the state to 0.
        EXPECT_EQ(s.run({s.root.file(QStringLiteral("broken.tev")), QStringLiteral("/min")}),
                  (QStringList{QStringLiteral("doc0 FileOpen broken.tev"), QStringLiteral("doc0 AddSlide -1 Normal ffffffff "),
                               QStringLiteral("doc0 SlideRatioSize -10000"), QStringLiteral("doc0 PathName ''"),
                               QStringLiteral("frame UIState 0")}));
        EXPECT_EQ(s.boxes, QStringList{QStringLiteral("The file is damaged or does not exist, cannot be opened!")});
    }
    {
        SCOPED_TRACE("a dual-board recording goes the hand-over road, even in the first instance");
        Start s;
        const QString recording = s.root.file(QStringLiteral("rec.dpb"));
        // Creates the recording as an empty regular file, since the hand-over accepts a path just
        // when such a file exists.
        QFile(recording).open(QIODevice::WriteOnly);
        s.autoSave(QStringLiteral("a.tev")); // not offered for a recording
        const QStringList lines = s.run({recording, QStringLiteral("/OfficeMode")});
        EXPECT_TRUE(s.boxes.isEmpty());
        // Neither FileOpen nor AddSlide appears: the recording reaches the window as request 27,0,
        // and /OfficeMode adds 34,1.
        EXPECT_EQ(lines, (QStringList{QStringLiteral("posted 27,0"), QStringLiteral("posted 34,1")}));
    }
}

TEST(StartUpRoadTest, PensPagesAndTheWindowState) {
    {
        SCOPED_TRACE("rubber");
        Start s;
        s.run({QStringLiteral("/rubber")});
        // The pen is looked up in slot 0 of the current document's modules, where the rubber is
        // module 7 with branch 244.
        EXPECT_EQ(s.frame->documents[0]->modules->pens[0].module, 7u);
        EXPECT_EQ(s.frame->documents[0]->modules->pens[0].branch, 244u);
    }
    struct Case {
        const char* what;
        QStringList arguments;
        // The text of Configure.xml. When it is empty no file is written, which is the case of an
        // absent configuration.
        QByteArray configuration;
        // What the frame reports as its present state. At 0, /maxblackpage moves it to 4 between
        // adding the page and setting the ratio; at 2 it is left alone and that line is missing.
        LONG uiState;
        QStringList expected;
    };
    // A usable LaunchUIState beats the switches: 2 wins although /min alone gives 0, and "abc"
    // reads as 0. With -1 or with XML that is cut off the switches decide again, so /OfficeMode
    // posts 34,1 and /min sets 0.
    const Case cases[] = {
        {"black page, state check", {QStringLiteral("/maxblackpage")}, {}, 0,
         {QStringLiteral("doc0 AddSlide -1 Normal ff000000 "), QStringLiteral("frame UIState 4"),
          QStringLiteral("doc0 SlideRatioSize -10000")}},
        {"white page wins over black; no state change above 0", {QStringLiteral("/maxblackpage"), QStringLiteral("/maxwhitepage")}, {}, 2,
         {QStringLiteral("doc0 AddSlide -1 Normal ffffffff "), QStringLiteral("doc0 SlideRatioSize -10000")}},
        {"note page", {QStringLiteral("/maxnote")}, {}, 0,
         {QStringLiteral("doc0 AddSlide -1 Transparent ffffffff "), QStringLiteral("doc0 SlideRatioSize -10000")}},
        {"LaunchUIState decides over the switches",
         {QStringLiteral("/min")}, "<Root><ParametersInfo LaunchUIState=\"2\"/></Root>", 0,
         {QStringLiteral("doc0 AddSlide -1 Normal ffffffff "), QStringLiteral("doc0 SlideRatioSize -10000"),
          QStringLiteral("frame UIState 2")}},
        {"LaunchUIState that is no number reads as 0", {}, "<Root><ParametersInfo LaunchUIState=\"abc\"/></Root>", 0,
         {QStringLiteral("doc0 AddSlide -1 Normal ffffffff "), QStringLiteral("doc0 SlideRatioSize -10000"),
          QStringLiteral("frame UIState 0")}},
        {"an unreadable configuration counts as absent", {QStringLiteral("/min")}, "<Root><ParametersInfo", 0,
         {QStringLiteral("doc0 AddSlide -1 Normal ffffffff "), QStringLiteral("doc0 SlideRatioSize -10000"),
          QStringLiteral("frame UIState 0")}},
        {"a negative LaunchUIState leaves it to the switches", {QStringLiteral("/OfficeMode")},
         "<Root><ParametersInfo LaunchUIState=\"-1\"/></Root>", 0,
         {QStringLiteral("doc0 AddSlide -1 Normal ffffffff "), QStringLiteral("doc0 SlideRatioSize -10000"),
          QStringLiteral("posted 34,1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Start for each row gives an empty log and a new data root, so a Configure.xml from
        // one row cannot affect the next.
        Start s;
        s.frame->uiState = c.uiState;
        if (!c.configuration.isEmpty()) s.configure(c.configuration);
        EXPECT_EQ(s.run(c.arguments), c.expected);
    }
}

} // namespace
