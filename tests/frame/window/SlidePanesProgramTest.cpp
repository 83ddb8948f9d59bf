// The slide pane's templates and the action pane in the running program
// (Marmalo --mode 0 on the runner's X server, driven through XTest and
// xdotool, looked at on the screen): a slide template of the library is
// dragged onto the page and gives it its background; a stroke drawn with the
// pen gets an action through the action pane, kept when the lesson is saved.
#include "frame/UIBuilder.h"
#include "interfaces/IKpActionSetting.h"
#include "interfaces/IKpActionSettings.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTemplatesOperation.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ProgramFrameFixture.h"
#include "tests/frame/window/ProgramScreenKit.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using namespace kptest;

namespace {

constexpr int kSelect = 37371, kSmoothPen = 37028, kSave = 35354, kSlideTemplates = 38452, kActionPanel = 38444;
constexpr int kVkDown = 0x28, kVkReturn = 0x0D, kVkInsert = 0x2D;
// The template's background: 0x00BBGGRR 0x0040B040 is this green.
constexpr uint32_t kTemplateColour = 0x0040B040u;
const QRgb kGreen = qRgb(0x40, 0xB0, 0x40);

kp::ComPtr<IKpSlides> slidesOf(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> s;
    if (p) p->get_Slides(s.put());
    return s;
}

class SlidePanesProgram : public ProgramFrameFixture {
protected:
    static QRect pageOn(const QImage& shot) { return pageOnScreen(shot); }
};

} // namespace

TEST_F(SlidePanesProgram, ATemplateDraggedFromTheSlidePaneAndAnActionAddedToAStroke) {
    // A green slide template, made by a frame of this process (before the
    // program's data root is set), then put into the program's system template folder.
    QString madeTemplate;
    const QString lessonPath = file(QStringLiteral("lesson.tev"));
    {
        kp::frame::CKpMFCMainFrame* frame = makeFrame();
        IKpPresentation* doc = frame->currentPresentation();
        ASSERT_TRUE(doc);
        kp::ComPtr<IKpSlides> slides = slidesOf(doc);
        kp::ComPtr<IKpSlide> active;
        slides->get_ActiveSlide(active.put());
        active->put_SlideColor(kTemplateColour);
        kp::ComPtr<IKpTemplatesOperation> templates;
        ASSERT_EQ(slides->get_TemplatesOperation(templates.put()), S_OK);
        const QString own = m_builder->GetSlideTemplateFolder();
        QDir().mkpath(own);
        ASSERT_EQ(templates->AddSlideTemplate(own, -1), S_OK);
        const QStringList kept = QDir(own).entryList({QStringLiteral("*.kst")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        madeTemplate = own + kept[0];
        // The lesson itself: two white pages.
        active->put_SlideColor(0x00FFFFFFu);
        slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        slides->SlideChangeShow(0, nullptr);
        ASSERT_EQ(doc->FileSaveAs(lessonPath), S_OK);
        kp::frame::state().frameWindow = nullptr;
        m_frame.reset();
    }
    RunningProgram run;
    const QString edition = CUIBuilder::editionFolderOf(0);
    const QString programData = run.data + QStringLiteral("/ProgramData/") +
                                (edition.isEmpty() ? QStringLiteral("Nuvaroom/BrevBoardPro") : edition) + u'/';
    const QString systemTemplates = programData + QStringLiteral("Template/SlideTemplate/");
    // The same template for the teacher (the default user) too: whichever root the keyboard opens lists it.
    const QString userTemplates = programData + QStringLiteral("Users/Default/Template/SlideTemplate/");
    for (const QString& folder : {systemTemplates, userTemplates}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(madeTemplate, folder + QStringLiteral("green.kst")));
    }

    ASSERT_TRUE(m_screen.start(run, {lessonPath})) << m_screen.log().toStdString();
    pause(800);
    const QImage started = screenShot();
    keepShot(started, "slide-panes-1-started");
    const QRect page = pageOn(started);
    ASSERT_GT(page.width(), 400) << "no page on the screen";

    // The slide pane's "Slide template" tab, the keyboard in its tree: the
    // first root (the system templates) opened with Return.
    m_screen.command(kSlideTemplates, 1000);
    m_screen.key(kVkDown);
    m_screen.key(kVkReturn);
    pause(1500);
    const QImage library = screenShot();
    keepShot(library, "slide-panes-2-template-library");
    QRect thumbnail;
    for (const QRect& r : areasOf(library, kGreen, 400, 30))
        if (r.right() < page.left() && r.width() < 120) thumbnail = r;
    ASSERT_TRUE(thumbnail.isValid()) << "the template's thumbnail is not in the slide pane";

    // Dragged onto the page: the page takes the template's background.
    // The grid's drag starts with a first small move inside the cell.
    m_screen.moveTo(thumbnail.center());
    m_screen.press(true);
    m_screen.moveTo(thumbnail.center() + QPoint(3, 3));
    for (int i = 1; i <= 12; ++i) m_screen.moveTo(thumbnail.center() + (page.center() - thumbnail.center()) * i / 12);
    m_screen.press(false);
    pause(1500);
    const QImage applied = screenShot();
    keepShot(applied, "slide-panes-3-template-applied");
    EXPECT_GT(pixelsNear(applied, page, kGreen, 30), page.width() * page.height() / 2)
        << "the dropped template did not give the page its background" << m_screen.log().toStdString();

    // A stroke across the page with the pen, then selected with the selection tool.
    m_screen.command(kSmoothPen);
    const QPoint from(page.left() + page.width() / 4, page.center().y()), to(page.right() - page.width() / 4, page.center().y() + 6);
    m_screen.drag(from, to);
    m_screen.command(kSelect);
    m_screen.click((from + to) / 2);
    pause(600);
    keepShot(screenShot(), "slide-panes-4-stroke-selected");

    // The action panel: Insert offers the pool's actions, "Turn to Slide"
    // (the second) is chosen, its dialog confirmed.
    m_screen.command(kActionPanel, 1000);
    keepShot(screenShot(), "slide-panes-5-action-panel");
    m_screen.key(kVkInsert);
    pause(600);
    keepShot(screenShot(), "slide-panes-6-add-menu");
    m_screen.key(kVkDown);
    m_screen.key(kVkDown);
    m_screen.key(kVkReturn);
    ASSERT_TRUE(turnUntil([] { return windowTitled(QStringLiteral("Set action")).has_value(); }, 10000))
        << "the action's dialog did not come" << m_screen.log().toStdString();
    pause(400);
    keepShot(screenShot(), "slide-panes-7-action-dialog");
    ASSERT_TRUE(m_screen.focus(QStringLiteral("Set action")));
    m_screen.key(kVkReturn);
    ASSERT_TRUE(turnUntil([] { return !windowTitled(QStringLiteral("Set action")).has_value(); }, 10000));
    pause(800);
    keepShot(screenShot(), "slide-panes-8-action-added");

    EXPECT_TRUE(m_screen.save(kSave, lessonPath)) << "the lesson was not saved" << m_screen.log().toStdString();
    keepShot(screenShot(), "slide-panes-9-saved");
    kp::win::PostMessage(run.frame, 0x0010 /* WM_CLOSE */, 0, 0);
    run.waitForExit(20000);

    // The saved lesson: the first page green, its stroke with one action that turns to a slide.
    kp::frame::CKpMFCMainFrame* again = makeFrame();
    kptest::scriptedQuestions(*again).file = [lessonPath](bool save, const QString&) { return save ? QString() : lessonPath; };
    again->OnFrameCommand(35356); // File > Open
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    IKpPresentation* reopened = again->currentPresentation();
    ASSERT_TRUE(reopened);
    kp::ComPtr<IKpSlides> slides = slidesOf(reopened);
    LONG pages = 0;
    slides->get_SlideCount(&pages);
    EXPECT_EQ(pages, 2);
    kp::ComPtr<IKpSlide> first;
    ASSERT_EQ(slides->get_Slide(0, first.put()), S_OK);
    uint32_t colour = 0;
    first->get_SlideColor(&colour);
    EXPECT_EQ(colour & 0xFFFFFFu, kTemplateColour);
    kp::ComPtr<IKpPrimitiveItems> items;
    ASSERT_EQ(first->get_PrimitiveItems(items.put()), S_OK);
    ULONG count = 0;
    items->get_Count(&count);
    ASSERT_EQ(count, 1u) << "the stroke";
    kp::ComPtr<IKpPrimitiveItem> stroke;
    items->Item(KpVariant(int32_t(0)), stroke.put());
    kp::ComPtr<IKpActionSettings> actions = kp::query<IKpActionSettings>(stroke.get());
    ASSERT_TRUE(actions);
    int32_t n = 0;
    actions->GetActionCount(0, &n);
    ASSERT_EQ(n, 1) << "the stroke kept its action";
    kp::ComPtr<IKpActionSetting> action;
    ASSERT_EQ(actions->GetAction(0, KpVariant::fromInt(0), action.put()), S_OK);
    QString type;
    action->get_Action(&type);
    EXPECT_EQ(type, QStringLiteral("actionGotoSlide"));
}
