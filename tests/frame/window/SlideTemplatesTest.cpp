// The slide pane's "Slide template" tab in the standard frame over a real
// lesson: the two roots, "Add slide template" only after a click on the
// user's root (and again after a language change), the apply range, a
// template applied to one or every page, delete only in the user's own
// folder, and the folders and files that are not what they should be.
#include "frame/library/frames/SlideTemplateFrame.h"
#include "frame/library/thumbnails/ThumbnailWnd.h"
#include "frame/UIBuilder.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/Waits.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QStyleHints>
#include <QThread>
#include <QFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

class SlideTemplateLibrary : public kptest::FrameFixture {
protected:
    CResourceSlideTemplateFrame* open(CKpMFCMainFrame* frame) {
        QTabWidget* tabs = frame->slidePaneTabs();
        if (!tabs || frame->FindSlidePaneTab(ID_SLIDE_TEMPLATE_TAB) < 0) return nullptr;
        tabs->setCurrentIndex(frame->FindSlidePaneTab(ID_SLIDE_TEMPLATE_TAB));
        frame->window()->resize(1280, 860);
        settle();
        return frame->slideTemplates();
    }
    static QTreeWidgetItem* root(CResourceSlideTemplateFrame* t, int i) { return t->tree()->topLevelItem(i); }
    static kp::ComPtr<IKpSlides> slidesOf(IKpPresentation* p) {
        kp::ComPtr<IKpSlides> s;
        p->get_Slides(s.put());
        return s;
    }
    static uint32_t colourOf(IKpSlides* slides, LONG index) {
        kp::ComPtr<IKpSlide> slide;
        uint32_t colour = 0;
        if (SUCCEEDED(slides->get_Slide(index, slide.put())) && slide) slide->get_SlideColor(&colour);
        return colour;
    }
    static void clickFirstTemplate(CResourceSlideTemplateFrame* t) {
        CThumbnailWnd* grid = t->list()->view()->grid();
        // The page's cells are filled once its thumbnails are read.
        const QDeadlineTimer deadline(10000);
        while ((grid->busy() || grid->filledSlots() == 0) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        const QRect cell = grid->layout().cell(0, grid->cellSize());
        // Clicks apart by more than the double-click time: each is a click of its own.
        kptest::letTimePass(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cell.center());
        settle();
    }
};

} // namespace

TEST_F(SlideTemplateLibrary, AddIsEnabledOnlyAfterAClickOnTheUserRootAndAgainAfterALanguageChange) {
    CKpMFCMainFrame* frame = makeFrame();
    CResourceSlideTemplateFrame* t = open(frame);
    ASSERT_TRUE(t) << "the slide pane has its template tab";
    EXPECT_EQ(frame->slidePaneTabs()->tabText(frame->FindSlidePaneTab(ID_SLIDE_TEMPLATE_TAB)), u"Slide template"_qs);
    ASSERT_EQ(t->tree()->topLevelItemCount(), 2);
    EXPECT_EQ(root(t, 0)->text(0), u"System slide template"_qs);
    EXPECT_EQ(root(t, 1)->text(0), u"User slide template"_qs);
    EXPECT_FALSE(root(t, 0)->icon(0).isNull());
    EXPECT_TRUE(QFileInfo(m_builder->GetSlideTemplateFolder()).isDir()) << "the user's folder is made";

    QAction* add = t->command(ID_ADDSLIDE_TEMPLATE);
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isEnabled());
    t->tree()->ClickRoot(root(t, 0));
    EXPECT_FALSE(add->isEnabled()) << "the system root";
    EXPECT_EQ(QDir(t->GetCurrentFolder()).canonicalPath(), QDir(m_builder->slideTemplateFolder).canonicalPath());
    t->tree()->ClickRoot(root(t, 1));
    EXPECT_TRUE(add->isEnabled());

    // The active page's background kept as a template of the user's own.
    kp::ComPtr<IKpSlides> slides = slidesOf(frame->currentPresentation());
    kp::ComPtr<IKpSlide> active;
    slides->get_ActiveSlide(active.put());
    active->put_SlideColor(0x00A0E0A0u);
    add->trigger();
    settle();
    const QStringList kept = QDir(m_builder->GetSlideTemplateFolder()).entryList({u"*.kst"_qs}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(t->list()->view()->GetItemCount(), 1) << "listed by its thumbnail";

    // Another language: the roots in its captions, Add greyed until the user root is clicked again.
    t->OnLanguageChanged(2052);
    EXPECT_EQ(root(t, 1)->text(0), u"用户幻灯片模板"_qs);
    add = t->command(ID_ADDSLIDE_TEMPLATE);
    EXPECT_FALSE(add->isEnabled());
    t->tree()->ClickRoot(root(t, 1));
    EXPECT_TRUE(add->isEnabled());
    t->OnLanguageChanged(1033);
}

TEST_F(SlideTemplateLibrary, ApplyToAllPagesThenADropGivesEverySlideTheBackground) {
    CKpMFCMainFrame* frame = makeFrame();
    CResourceSlideTemplateFrame* t = open(frame);
    ASSERT_TRUE(t);
    kp::ComPtr<IKpSlides> slides = slidesOf(frame->currentPresentation());
    kp::ComPtr<IKpSlide> active;
    slides->get_ActiveSlide(active.put());
    active->put_SlideColor(0x00C06020u);
    t->tree()->ClickRoot(root(t, 1));
    t->OnCommand(ID_ADDSLIDE_TEMPLATE);
    ASSERT_EQ(t->list()->view()->GetItemCount(), 1);
    active->put_SlideColor(0x00FFFFFFu);
    for (int i = 0; i < 2; ++i) slides->AddSlide(-1, u"Normal"_qs, 0xFFFFFFFFu, QString(), nullptr);
    LONG count = 0;
    slides->get_SlideCount(&count);
    ASSERT_EQ(count, 3);
    const uint32_t blank = colourOf(slides.get(), 2);
    ASSERT_NE(blank, 0x00C06020u);

    // The current page only (the range at start).
    EXPECT_TRUE(t->command(ID_APPLYCURSLIDE)->isChecked());
    clickFirstTemplate(t);
    t->list()->view()->OnItemDropped();
    settle();
    int templated = 0;
    for (LONG i = 0; i < count; ++i) templated += colourOf(slides.get(), i) == 0x00C06020u;
    EXPECT_EQ(templated, 1);

    t->command(ID_APPLYALLSLIDE)->trigger();
    EXPECT_TRUE(t->command(ID_APPLYALLSLIDE)->isChecked());
    EXPECT_FALSE(t->command(ID_APPLYCURSLIDE)->isChecked());
    EXPECT_FALSE(frame->slideTemplateCurrentOnly);
    t->OnLanguageChanged(1033);
    EXPECT_EQ(t->applyRange(), ID_APPLYALLSLIDE) << "the range survives a language change";
    clickFirstTemplate(t);
    t->list()->view()->OnItemDropped();
    settle();
    for (LONG i = 0; i < count; ++i) EXPECT_EQ(colourOf(slides.get(), i), 0x00C06020u) << "slide " << i;
}

TEST_F(SlideTemplateLibrary, DeleteOnlyInTheUsersOwnFolder) {
    CKpMFCMainFrame* frame = makeFrame();
    CResourceSlideTemplateFrame* t = open(frame);
    ASSERT_TRUE(t);
    QStringList asked;
    frame->slideTemplateConfirm = [&asked](const QString& q) {
        asked << q;
        return true;
    };
    t->tree()->ClickRoot(root(t, 1));
    t->OnCommand(ID_ADDSLIDE_TEMPLATE);
    const QString own = m_builder->GetSlideTemplateFolder();
    const QStringList kept = QDir(own).entryList({u"*.kst"_qs}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    const QString kst = own + kept[0], png = own + QFileInfo(kept[0]).completeBaseName() + u".png"_qs;
    // The same template in the system folder and in another user's folder.
    const QString other = m_builder->usersFolder + u"Other/Template/SlideTemplate/"_qs;
    for (const QString& folder : {QString(m_builder->slideTemplateFolder), other}) {
        QDir().mkpath(folder);
        QFile::copy(kst, folder + kept[0]);
        QFile::copy(png, folder + QFileInfo(png).fileName());
    }
    QAction* del = nullptr;
    for (QAction* a : t->list()->toolBar()->actions())
        if (a->data().toInt() == ID_VIEW_DELETE_TEMPLATE) del = a;
    ASSERT_TRUE(del);

    struct Case { QString folder; bool enabled; } cases[] = {
        {m_builder->slideTemplateFolder, false}, {other, false}, {own, true}};
    for (const Case& c : cases) {
        t->ShowFolder(c.folder);
        settle();
        EXPECT_FALSE(t->list()->IsCommandEnabled(ID_VIEW_DELETE_TEMPLATE)) << "nothing selected yet";
        clickFirstTemplate(t);
        t->list()->UpdateCommands();
        EXPECT_EQ(del->isEnabled(), c.enabled) << qPrintable(c.folder);
        del->trigger();
        EXPECT_EQ(QFileInfo::exists(c.folder + kept[0]), !c.enabled) << qPrintable(c.folder);
    }
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(png)) << "the thumbnail goes with it";
    EXPECT_EQ(t->list()->view()->GetItemCount(), 0);
}

TEST_F(SlideTemplateLibrary, BrokenTemplatesAndFoldersThatCannotBeMade) {
    CKpMFCMainFrame* frame = makeFrame();
    CResourceSlideTemplateFrame* t = open(frame);
    ASSERT_TRUE(t);
    const QString own = m_builder->GetSlideTemplateFolder();
    QFile broken(own + u"broken.kst"_qs);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("this is no zip archive");
    broken.close();
    t->tree()->ClickRoot(root(t, 1));
    EXPECT_EQ(t->list()->view()->GetItemCount(), 0) << "a template without a thumbnail is not listed";

    // A folder below a file can be neither found nor made: no library.
    QFile plain(file(u"plain"_qs));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    SlideTemplateHost host;
    host.systemFolder = [this] { return file(u"plain/System/"_qs); };
    host.userFolder = [this] { return file(u"users/me/"_qs); };
    EXPECT_EQ(CResourceSlideTemplateFrame::Create(host), nullptr);
    host.systemFolder = [this] { return file(u"system/"_qs); };
    host.userFolder = [this] { return file(u"plain/me/"_qs); };
    EXPECT_EQ(CResourceSlideTemplateFrame::Create(host), nullptr);

    // The close command keeps the library, hidden far off-screen.
    t->close();
    EXPECT_FALSE(t->isVisible());
    EXPECT_EQ(t->pos(), QPoint(99999, 99999));
    EXPECT_EQ(frame->slideTemplates(), t);
    // Its tab command brings it back into the tab, the keyboard in its tree.
    EXPECT_TRUE(frame->OnFrameCommand(ID_SLIDE_TEMPLATE_TAB));
    settle();
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(t->pos(), QPoint(0, 0));
    EXPECT_TRUE(t->tree()->hasFocus() || !frame->window()->isActiveWindow());
}

TEST_F(SlideTemplateLibrary, BothCommandsOfTheLibrarysBarShowInTheNarrowSlidePane) {
    CKpMFCMainFrame* frame = makeFrame();
    CResourceSlideTemplateFrame* t = open(frame);
    ASSERT_TRUE(t);
    // The slide pane's width at the frame's start: nothing of the bar goes
    // behind its extension, so the apply range is one click away.
    t->resize(190, 500);
    settle();
    for (int id : {int(ID_ADDSLIDE_TEMPLATE), int(IDR_APPLYSLIDE_TEMPLATE)}) {
        SCOPED_TRACE(id);
        QAction* action = t->command(id);
        ASSERT_TRUE(action);
        QToolBar* bar = t->findChild<QToolBar*>(u"TopBar"_qs, Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(bar);
        QWidget* button = bar->widgetForAction(action);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isVisible()) << "behind the bar's extension";
        EXPECT_LE(button->geometry().right(), bar->width());
        EXPECT_FALSE(action->toolTip().isEmpty()) << "its text is its tip";
    }
    // The range pop-up shows which range holds by its check mark, no picture in its place.
    for (int id : {int(ID_APPLYCURSLIDE), int(ID_APPLYALLSLIDE)}) {
        QAction* range = t->command(id);
        ASSERT_TRUE(range);
        EXPECT_TRUE(range->icon().isNull()) << id;
        EXPECT_EQ(range->isChecked(), id == ID_APPLYCURSLIDE) << id;
    }
}
