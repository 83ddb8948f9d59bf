// What plug-ins and the launcher ask of the standard frame through the real
// main-frame object: panes destroyed by name, the recent-file menu with its
// "Clear record", and tabbed documents (count, by index, switch, close of a
// tab that is not current, the events of a tab click, auto-saved lessons
// restored into tabs).
#include "frame/KpRecentFiles.h"
#include "interfaces/IKpPane.h"
#include "interfaces/IKpSlides.h"
#include "launcher/BrevBoardApp.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/KpFakeApplication.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QTabBar>

using namespace kp::frame;

namespace {

class DocumentsFixture : public kptest::FrameFixture {
protected:
    kp::ComPtr<kptest::FakeApplication> m_application; // outlives the frame (torn down first)
    // A lesson of `pages` pages saved by the canvas server.
    void saveLesson(const QString& path, int pages) {
        // The ASSERT macros return from this helper only, not from the test that called it. After
        // a failed save the caller goes on, and the missing lesson shows up in its own checks.
        kp::ComPtr<IKpPresentation> doc;
        ASSERT_EQ(createPresentation(doc.put()), S_OK);
        ASSERT_EQ(doc->FileNew(), S_OK);
        kp::ComPtr<IKpSlides> slides;
        ASSERT_EQ(doc->get_Slides(slides.put()), S_OK);
        // Starts at 1 because FileNew already provides the first page: for three pages the loop
        // adds two, for one page none.
        for (int i = 1; i < pages; ++i) {
            kp::ComPtr<IKpSlide> slide;
            slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFF, QString(), slide.put());
        }
        ASSERT_EQ(doc->FileSaveAs(path), S_OK);
        doc->FileClose();
    }
    // Accepts a null document. The -1 it then returns can never match a real page count, so a
    // missing document fails the comparison instead of crashing the test.
    static LONG pagesOf(IKpPresentation* p) {
        kp::ComPtr<IKpSlides> slides;
        LONG count = -1;
        if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides) slides->get_SlideCount(&count);
        return count;
    }
    static uint64_t netIdOf(IKpPresentation* p) {
        uint64_t id = 0;
        if (p) p->get_NetID(&id);
        return id;
    }
    // Looks the menu up on every call, so a menu replaced by a refresh is still found. A missing
    // menu gives a text of its own, which makes the failed comparison readable.
    QStringList recentMenuTexts() {
        QStringList texts;
        QMenu* menu = m_frame->window()->findChild<QMenu*>(QStringLiteral("RecentFiles"));
        if (!menu) return {"no menu"};
        for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }
};

} // namespace

TEST_F(DocumentsFixture, ADestroyedPaneIsGone) {
    makeFrame();
    struct Case {
        const char* pane;
        bool exists;
    };
    const Case cases[] = {{"ID_TABS_THUMBNAIL", true}, {"ID_TABS_PROPERTY_BROWSER", true}, {"NoSuchPane", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pane);
        const QString name = QString::fromUtf8(c.pane);
        kp::ComPtr<IKpPane> pane;
        ASSERT_EQ(SUCCEEDED(m_object->FindPane(name, pane.put())), c.exists);
        // Succeeds for the unknown name as well: destroying a pane that does not exist is no
        // error, while finding or showing it afterwards is.
        EXPECT_EQ(m_object->DestroyPane(name), S_OK);
        kp::ComPtr<IKpPane> again;
        EXPECT_EQ(m_object->FindPane(name, again.put()), E_FAIL);
        EXPECT_EQ(m_object->ShowPane(name, VARIANT_TRUE), E_FAIL);
        // A dock released with deleteLater stays a child of the window until its DeferredDelete
        // event is handled. Without this line it could still be found below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QDockWidget* dock : m_frame->window()->findChildren<QDockWidget*>())
            EXPECT_NE(dock->objectName(), name);
    }
}

TEST_F(DocumentsFixture, TheRecentFileMenuNumbersItsEntriesAndClearsTheRecord) {
    makeFrame();
    struct Case {
        const char* name;
        QStringList files;
        QStringList menu;
        QList<int> ids;
    };
    // The number in the text counts the entries shown, but the id follows the place in the file,
    // starting at 35602. In the second case the nameless first entry is left out, so Two.tev reads
    // "1." and still has 35603. Separators are written as 0.
    const Case cases[] = {
        {"two lessons", {"/lessons/One.tev", "/lessons/Two.tev"},
         {"1. One.tev", "2. Two.tev", "-", "Clear record"}, {35602, 35603, 0, 35379}},
        {"a first entry without a file name", {"/lessons/", "/lessons/Two.tev"},
         {"1. Two.tev", "-", "Clear record"}, {35603, 0, 35379}},
        {"no lessons", {}, {"None", "-", "Clear record"}, {35378, 0, 35379}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeRecentFiles(recentFilesPath(), c.files));
        m_frame->RefreshCommandPopup(ID_KP_FILE_RECENT_USE);
        EXPECT_EQ(recentMenuTexts(), c.menu);
        QList<int> ids;
        QMenu* menu = m_frame->window()->findChild<QMenu*>(QStringLiteral("RecentFiles"));
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions()) ids << (a->isSeparator() ? 0 : a->data().toInt());
        EXPECT_EQ(ids, c.ids);
    }

    // "Clear record" from the menu empties the list and its file.
    ASSERT_TRUE(writeRecentFiles(recentFilesPath(), {"/lessons/One.tev"}));
    m_frame->RefreshCommandPopup(ID_KP_FILE_RECENT_USE);
    QMenu* menu = m_frame->window()->findChild<QMenu*>(QStringLiteral("RecentFiles"));
    ASSERT_TRUE(menu);
    // What the teacher sees: the popup with its numbered entry and the two last items.
    menu->popup(QPoint(40, 40));
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu->grab().save(kptest::testOutputFile(QStringLiteral("recent-files-menu.png"))));
    menu->hide();
    QAction* clear = menu->actions().last();
    // Checked before the trigger, so that a changed order of the menu stops the test instead of
    // running some other command.
    ASSERT_EQ(clear->text(), u"Clear record");
    clear->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(recentMenuTexts(), (QStringList{"None", "-", "Clear record"}));
    // Joining the entries accepts both an empty list and a list of empty entries as a cleared
    // record.
    EXPECT_TRUE(readRecentFiles(recentFilesPath()).join(QString()).isEmpty());
}

TEST_F(DocumentsFixture, TabbedDocumentsAnswerByIndexSwitchAndCloseByNetId) {
    makeFrame(true);
    const QString lesson = file(QStringLiteral("Two pages.tev"));
    saveLesson(lesson, 2);
    ASSERT_EQ(m_object->FileNew(KpVariant()), S_OK);
    ASSERT_EQ(m_object->FileOpen(lesson), S_OK);
    EXPECT_EQ(m_frame->window()->windowTitle(), u"Two pages.tev");
    // The frame starts with New1, FileNew adds New2 and opening the lesson adds a third tab; none
    // of them replaces another. The tab leaves out the extension that the window title keeps.
    EXPECT_EQ(m_frame->documentTitles(), (QStringList{"New1", "New2", "Two pages"}));

    LONG count = 0;
    ASSERT_EQ(m_object->get_PresentationCount(&count), S_OK);
    // Stops the test on any other number, because the loop below writes into an array of three.
    ASSERT_EQ(count, 3);
    uint64_t ids[3] = {};
    for (LONG i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        kp::ComPtr<IKpPresentation> p;
        ASSERT_EQ(m_object->get_Presentation(i, p.put()), S_OK);
        EXPECT_EQ(p.get(), m_frame->documentPresentation(i));
        // The net ids are kept because they still name the same documents after a tab is closed,
        // when the indexes have moved.
        ids[i] = netIdOf(p.get());
    }
    EXPECT_EQ(pagesOf(m_frame->documentPresentation(2)), 2);
    kp::ComPtr<IKpPresentation> none;
    EXPECT_EQ(m_object->get_Presentation(3, none.put()), E_FAIL);
    EXPECT_EQ(m_object->get_Presentation(-1, none.put()), E_FAIL);

    struct Switch {
        const char* name;
        uint64_t netId;
        HRESULT answer;
        int current;
        QStringList events;
    };
    // Each row starts from the tab the previous one left, so their order matters. Switching to the
    // tab that is already current succeeds without events, and an unknown id fails and leaves tab
    // 2 current.
    const Switch switches[] = {
        {"to the first tab", ids[0], S_OK, 0, {"Before", "After"}},
        {"to the tab that is current", ids[0], S_OK, 0, {}},
        {"to the opened lesson", ids[2], S_OK, 2, {"Before", "After"}},
        {"to no document", 0x1234, E_FAIL, 2, {}},
    };
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.name);
        m_events->active.clear();
        m_events->fileEvents.clear();
        EXPECT_EQ(m_object->DocumentsSwitch(s.netId), s.answer);
        EXPECT_EQ(m_frame->currentDocument(), s.current);
        EXPECT_EQ(m_events->active, s.events);
        // Compares two yes-or-no values: FileChange has to arrive exactly when the Before and
        // After events do, and must be absent when the switch changed nothing.
        EXPECT_EQ(m_events->fileEvents.contains(QStringLiteral("FileChange|")), !s.events.isEmpty())
            << m_events->fileEvents.join(u' ').toStdString();
    }
    EXPECT_EQ(m_frame->window()->windowTitle(), u"Two pages.tev");

    // Closing a tab that is not current: that one goes, the current one stays.
    EXPECT_EQ(m_object->FileClose(ids[1]), S_OK);
    ASSERT_EQ(m_object->get_PresentationCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    // Compared by net id, since closing the middle tab moves the lesson from index 2 to index 1
    // although it stays current.
    EXPECT_EQ(netIdOf(m_frame->currentPresentation()), ids[2]);
    EXPECT_EQ(netIdOf(m_frame->documentPresentation(0)), ids[0]);
    EXPECT_EQ(m_object->FileClose(ids[1]), E_FAIL);

    EXPECT_TRUE(m_frame->window()->grab().save(kptest::testOutputFile(QStringLiteral("tabbed-documents.png"))));
    // A click on a tab tells the plug-ins as a switch does.
    m_events->active.clear();
    m_events->fileEvents.clear();
    // The lesson's tab is current at this point, so index 0 is a real change. QTabBar sends no
    // signal when the index stays the same.
    m_frame->tabBar()->setCurrentIndex(0);
    EXPECT_EQ(m_frame->currentDocument(), 0);
    EXPECT_EQ(m_events->active, (QStringList{"Before", "After"}));
    EXPECT_TRUE(m_events->fileEvents.contains(QStringLiteral("FileChange|")));
}

TEST_F(DocumentsFixture, AutoSavedLessonsAreRestoredIntoTabs) {
    m_application = kptest::FakeApplication::create();
    kptest::FakeApplication* application = m_application.get();
    application->keepsPresentation = true;
    m_object->put_Application(application);
    makeFrame(true);
    const QString folder = kp::launcher::CBrevBoardApp::autoSaveFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    // The page count equals the number in the lesson's name, so it shows later which lesson landed
    // in which tab.
    const int pages[] = {1, 2, 3};
    for (int n : pages) saveLesson(folder + QStringLiteral("/Lesson %1.tev").arg(n), n);

    kp::launcher::StartUpOptions options;
    // Answers the question about restoring with yes, so no dialog waits for a user during the
    // test.
    options.messageBox = [](const QString&, const QString&, unsigned) { return kp::launcher::IDYES; };
    options.startUpdater = false;
    kp::launcher::CBrevBoardApp launcher(options);
    launcher.restoreAutoSaved(application, m_object.get());

    ASSERT_TRUE(launcher.restoreAccepted());
    // Three, not four: the empty document that a tabbed frame starts with does not remain beside
    // the restored lessons.
    ASSERT_EQ(m_frame->documentCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pagesOf(m_frame->documentPresentation(i)), pages[i]);
        // The starting text tells a path that was really returned as empty from a call that left
        // the variable untouched. An empty path means that the restored lesson is not bound to its
        // auto-saved file.
        QString path = QStringLiteral("unset");
        m_frame->documentPresentation(i)->get_PathName(&path);
        EXPECT_TRUE(path.isEmpty()) << path.toStdString();
    }
    // The first restored lesson is the current one, for the frame and the application.
    EXPECT_EQ(m_frame->currentDocument(), 0);
    EXPECT_EQ(application->current.get(), m_frame->documentPresentation(0));
}
