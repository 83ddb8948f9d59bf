// The expanded screen between a recording canvas control, main frame and
// module list: where it goes, the document types, the document list and its
// menu, the pen buttons, switching, closing, and a document LibreOffice
// turns into pages.
#include "plugins/desktop/expand/KpToolsExpandScreen.h"

#include "platform/win/KpScreenInfo.h"
#include "plugins/tools/panels/KpToolsViewer.h"
#include "tests/support/KpCanvasControlFakes.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpFakeModules.h"
#include "tests/support/KpMainFrameStub.h"
#include "tests/support/KpTestApp.h"

#include <QMenu>
#include <QPdfDocument>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace kp::tramble;

namespace {

using kptest::canvas::Control;
using kptest::canvas::PanelFrame;

// Screen info, application, canvas maker and list editor are all reached through globals that
// outlive a test, so whatever SetUp replaces TearDown must put back. The tests use these hooks to
// hand the window a made-up screen and canvas and to look inside afterwards.
class ExpandScreen : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        screens.setScreens({{QRect(0, 0, 1920, 1080), true, QRect()}});
        kp::win::setScreenInfo(&screens);
        app->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        moduleApplication() = kp::ComPtr<IKpApplication>(app.get());
        // Every canvas the window asks for is also kept in controls, so a test can count the
        // canvases and read what was done to them. The lambda holds this, so it must be gone
        // before the fixture is.
        kp::gizmark::noteCanvasMaker() = [this]() -> kp::ComPtr<IATLCanvasWindow> {
            kp::ComPtr<Control> c = Control::create();
            controls << c;
            return kp::ComPtr<IATLCanvasWindow>(static_cast<IATLCanvasWindow*>(c.get()));
        };
        previousEditor = CKpExpandScreenWindow::editList();
    }
    void TearDown() override {
        // Tests assign editors that capture their own locals by reference; left in place, such an
        // editor would be called with dead references by a later test.
        CKpExpandScreenWindow::editList() = previousEditor;
        kp::gizmark::resetNoteCanvasMaker();
        moduleApplication().reset();
        // The pointer set in SetUp leads to a member of this fixture and would dangle once the
        // fixture is destroyed.
        kp::win::setScreenInfo(nullptr);
    }
    // Uses EXPECT and not ASSERT because a fatal gtest assertion returns without a value, which a
    // function returning a pointer cannot do. Callers check screenWindow() themselves where they
    // depend on it.
    kp::ComPtr<CKpToolsExpandScreen> open() {
        kp::ComPtr<CKpToolsExpandScreen> t = CKpToolsExpandScreen::create();
        LONG* handle = nullptr;
        EXPECT_EQ(t->CreateTool(0, 5, &handle), S_OK);
        EXPECT_NE(handle, nullptr);
        return t;
    }
    kp::win::FixedScreenInfo screens;
    kp::ComPtr<PanelFrame> frame = PanelFrame::create();
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    QList<kp::ComPtr<Control>> controls;
    std::function<bool(QWidget*, const QString&, QStringList*)> previousEditor;
};

} // namespace

TEST(ExpandScreenRules, PlacementAndDocumentTypes) {
    const QRect primary(0, 0, 1920, 1080);
    // With the primary screen alone the window is 450 wide and ends at the right edge: 1920 - 450
    // = 1470. With a second screen, as in the next case, it takes that screen's whole rectangle
    // instead.
    EXPECT_EQ(ExpandScreenPlace({primary}, primary), QRect(1470, 100, 450, 1080));
    EXPECT_EQ(ExpandScreenPlace({primary, QRect(1920, 0, 1280, 1024)}, primary), QRect(1920, 0, 1280, 1024));
    // The screen at x = -1280 comes first in the list and is still passed over for the one on the
    // right of the primary.
    EXPECT_EQ(ExpandScreenPlace({QRect(-1280, 0, 1280, 1024), primary, QRect(1920, 0, 800, 600)}, primary), QRect(1920, 0, 800, 600));
    const struct {
        const char* path;
        const char* progId;
    } types[] = {{"a.DOCX", "Word.Document"}, {"b.doc", "Word.Document"}, {"c.txt", ""},     {"d.pptx", "PowerPoint.Application"},
                 {"e.PPT", "PowerPoint.Application"}, {"f.xls", "Excel.Sheet"}, {"g.XLSX", "Excel.Sheet"}, {"noext", ""},
                 {"dir.d/file", ""}};
    // The rows fix three rules: the extension is matched without regard to case, an unknown or
    // absent extension gives an empty string, and a dot in a directory name ("dir.d/file") does
    // not count as an extension. The path is printed to tell which row failed.
    for (const auto& t : types) EXPECT_EQ(DocumentProgId(QString::fromLatin1(t.path)), QString::fromLatin1(t.progId)) << t.path;
}

TEST_F(ExpandScreen, ACanvasOfItsOwnWrittenOnByTheFramesPens) {
    kp::ComPtr<CKpToolsExpandScreen> tool = open();
    CKpExpandScreenWindow* w = tool->screenWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), QRect(1470, 100, 450, 1080));
    ASSERT_EQ(controls.size(), 1);
    EXPECT_EQ(controls[0]->lesson->devices, 1);
    // The whole list is compared, so a second slide added on opening would fail here too.
    EXPECT_EQ(controls[0]->lesson->slides->added, QStringList{u"-1 Normal ffffffff ''"_qs});
    EXPECT_EQ(frame->panels.size(), 1);
    // The canvas fills the window below the toolbar.
    QCoreApplication::processEvents();
    EXPECT_EQ(controls[0]->widget->width(), w->width());
    // Leaves less than 80 pixels for everything above the canvas: in a window 1080 high the canvas
    // must be taller than 1000.
    EXPECT_GT(controls[0]->widget->height(), w->height() - 80);
    // The pen buttons switch the canvas's own tool for every pen.
    for (int id : {32781, 32787, 32782, 32783}) EXPECT_TRUE(w->command(id));
    // Exactly one switch for each button, in the order pressed; a switch made already on opening
    // would show up as an extra entry.
    EXPECT_EQ(controls[0]->lesson->modules->switches,
              (QStringList{u"1:0::-1"_qs, u"2:0::-1"_qs, u"6:0::-1"_qs, u"7:245:Pixel:-1"_qs}));
    // The screen switch has no action and stands greyed.
    for (QAction* a : w->toolbar()->actions())
        if (a->property("kpCommandId").toInt() == 32788) EXPECT_FALSE(a->isEnabled());
    // A second screen appears: the window covers it.
    screens.setScreens({{QRect(0, 0, 1920, 1080), true, QRect()}, {QRect(1920, 0, 1280, 1024), false, QRect()}});
    w->place();
    EXPECT_EQ(w->geometry(), QRect(1920, 0, 1280, 1024));
}

TEST_F(ExpandScreen, TheDocumentListOpensItsLastAndListsEveryDocument) {
    kp::ComPtr<CKpToolsExpandScreen> tool = open();
    CKpExpandScreenWindow* w = tool->screenWindow();
    QTemporaryDir dir;
    QStringList given;
    // The files really exist on disk, and the last is a .txt, a type for which DocumentProgId
    // gives an empty string.
    for (const char* name : {"one.docx", "two.pptx", "three.txt"}) {
        QFile f(dir.filePath(QLatin1StringView(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("text");
        given << f.fileName();
    }
    QString askedTitle;
    // Stands in for the list dialog: true means accepted, and the edited list goes back through
    // the pointer. It captures locals by reference, so it may only run while this test does.
    CKpExpandScreenWindow::editList() = [&](QWidget*, const QString& title, QStringList* list) {
        askedTitle = title;
        *list = given;
        return true;
    };
    EXPECT_TRUE(w->command(32785));
    EXPECT_EQ(askedTitle, u"用户Office文档"_qs);
    EXPECT_EQ(w->documents(), given);
    EXPECT_TRUE(w->documentShown());
    EXPECT_EQ(w->viewer()->currentFile(), given[2]);
    QList<int> ids;
    QStringList texts;
    for (QAction* a : w->shortcutMenu()->actions()) {
        if (a->isSeparator()) continue;
        ids << a->property("kpCommandId").toInt();
        texts << a->text();
    }
    // Documents get ids counted up from 32890 in list order, so given[2] is 32892. The list
    // command stands before them, which is why its text is skipped below with mid(1).
    EXPECT_EQ(ids, (QList<int>{32785, 32890, 32891, 32892}));
    EXPECT_EQ(texts.mid(1), (QStringList{u"one.docx"_qs, u"two.pptx"_qs, u"three.txt"_qs}));

    // Cancel, or an empty list, keeps the list and the open document.
    CKpExpandScreenWindow::editList() = [](QWidget*, const QString&, QStringList* list) {
        // The list is emptied even though the edit is cancelled, so the check below proves that
        // the window ignores the returned list when the editor answers false.
        list->clear();
        return false;
    };
    w->command(32784);
    CKpExpandScreenWindow::editList() = [](QWidget*, const QString&, QStringList* list) {
        list->clear();
        return true;
    };
    w->command(32784);
    EXPECT_EQ(w->documents(), given);
    EXPECT_EQ(w->viewer()->currentFile(), given[2]);
    // Switching goes back to the canvas and again to the document.
    w->command(32786);
    EXPECT_FALSE(w->documentShown());
    w->command(32786);
    EXPECT_TRUE(w->documentShown());
    EXPECT_TRUE(w->command(32890));
    EXPECT_EQ(w->viewer()->currentFile(), given[0]);
    // With three documents the ids end at 32892; 32893 would be a fourth, and the command reports
    // that it was not handled.
    EXPECT_FALSE(w->command(32893));

    // Closed (Escape): hidden, hidden state, the document closed; shown again by its tool... never: a new EXPAND is a new one.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    // Starts as the opposite of the expected answer, so a getter that writes nothing fails the
    // test.
    ToolsStateType state = ToolsState_Show;
    tool->get_ToolsState(&state);
    EXPECT_EQ(state, ToolsState_Hide);
    EXPECT_TRUE(w->viewer()->currentFile().isEmpty());
    kp::ComPtr<CKpToolsExpandScreen> second = open();
    // The first tool is still held here, so its window cannot have been freed and its address used
    // again; a different pointer really means a different window.
    EXPECT_NE(second->screenWindow(), w);
    EXPECT_TRUE(second->screenWindow()->documents().isEmpty());
}

TEST_F(ExpandScreen, WithoutTheCanvasControlTheWindowStandsEmpty) {
    // Replaces the fixture's maker and must come before open(), since the canvas is asked for
    // while the tool is created.
    kp::gizmark::noteCanvasMaker() = [] { return kp::ComPtr<IATLCanvasWindow>(); };
    kp::ComPtr<CKpToolsExpandScreen> tool = open();
    ASSERT_NE(tool->screenWindow(), nullptr);
    EXPECT_EQ(tool->screenWindow()->presentation(), nullptr);
    EXPECT_TRUE(frame->panels.isEmpty());
    EXPECT_TRUE(tool->screenWindow()->command(32781)); // no module list: nothing happens
}

TEST_F(ExpandScreen, AWordDocumentShowsItsPages) {
    if (QStandardPaths::findExecutable(u"soffice"_qs).isEmpty()) GTEST_SKIP() << "no LibreOffice";
    QTemporaryDir dir;
    // LibreOffice writes the .docx itself, from a text file.
    const QString text = dir.filePath(u"lesson.txt"_qs);
    {
        // The inner block closes the file, and so writes out its buffer, before LibreOffice reads
        // it.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("A page for the second screen.\n");
    }
    QProcess convert;
    convert.start(u"soffice"_qs, {u"-env:UserInstallation=file://"_qs + dir.filePath(u"profile"_qs), u"--headless"_qs,
                                  u"--convert-to"_qs, u"docx:MS Word 2007 XML"_qs, u"--outdir"_qs, dir.path(), text});
    ASSERT_TRUE(convert.waitForFinished(120000));
    const QString docx = dir.filePath(u"lesson.docx"_qs);
    // The result is judged by the file and not by the exit code; an installation that cannot write
    // .docx skips the test.
    if (!QFile::exists(docx)) GTEST_SKIP() << "LibreOffice wrote no .docx";
    kp::ComPtr<CKpToolsExpandScreen> tool = open();
    CKpExpandScreenWindow* w = tool->screenWindow();
    CKpExpandScreenWindow::editList() = [&](QWidget*, const QString&, QStringList* list) {
        *list = QStringList{docx};
        return true;
    };
    w->command(32785);
    // Waits at most 1200 x 100 ms, two minutes. qWait keeps the event loop running, which a plain
    // sleep would block. Running out of time is not reported here but left to the checks below.
    for (int i = 0; i < 1200 && w->viewer()->converting(); ++i) QTest::qWait(100);
    EXPECT_EQ(w->viewer()->shown(), kp::gizmark::ViewerTarget::Office);
    kp::gizmark::KpViewerDialog* dialog = w->viewer()->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_GE(dialog->document()->pageCount(), 1);
}
