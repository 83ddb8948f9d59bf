// The young-pupil frame over a real lesson: the material panel reached by
// its Page menu entry and by a board key at a point, placed beside the point
// in the half of the screen the point lies in, its tiles and buttons firing
// PluginNotify 100, 101 and 102 to the main frame's event sinks, its close
// button and a screen-annotation page hiding it, and a screen annotation
// refusing it. With the built effects plug-in connected, a tile takes the
// selected picture into the pre-school workspace.
#include "frame/EditionBuilders.h"
#include "frame/window/KpPreschoolEducationFrame.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/flash/KpFlashControlHost.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/KpFakeApplication.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolBar>

using namespace kp::frame;

namespace {

void settle(int ms = 0) {
    if (ms) QTest::qWait(ms);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class YoungPupilFrame : public kptest::FrameFixture {
protected:
    void SetUp() override {
        kptest::FrameFixture::SetUp();
        m_builder = std::make_unique<CPreschoolEducationBuilder>(QStringLiteral("Y"), 5);
        kp::frame::state().builder = m_builder.get();
    }
    CPreschoolEducationFrame* makeYoungFrame() {
        kp::frame::state().frameWindow = nullptr;
        auto frame = std::make_unique<CPreschoolEducationFrame>();
        CPreschoolEducationFrame* young = frame.get();
        young->showRefusal = [this](const QString& text) { refusals << text; };
        m_frame = std::move(frame);
        EXPECT_TRUE(young->create());
        kp::frame::state().frameWindow = young;
        settle();
        return young;
    }
    kp::ComPtr<IKpSlides> slides(CKpFrameWnd* frame) {
        kp::ComPtr<IKpSlides> s;
        frame->currentPresentation()->get_Slides(s.put());
        return s;
    }
    // Adds a page of the type and shows it.
    void showNewPage(CKpFrameWnd* frame, const QString& type) {
        LONG count = 0;
        slides(frame)->get_SlideCount(&count);
        ASSERT_EQ(slides(frame)->AddSlide(-1, type, 0xFFFFFFFFu, QString(), nullptr), S_OK);
        slides(frame)->SlideChangeShow(count, nullptr);
        settle();
    }
    static QWidget* panelOf(CPreschoolEducationFrame* frame) {
        return frame->materialPanel() ? frame->materialPanel()->GetHwnd() : nullptr;
    }
    static QRect expectedRect(QPoint at) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return CPreschoolEducationFrame::materialPanelRect(at - screen.topLeft(), screen.size()).translated(screen.topLeft());
    }
    QStringList refusals;
};

} // namespace

TEST(YoungPupilMaterialPanel, StandsBesideTheRequestInItsHalfOfTheScreen) {
    const QSize screen(1920, 1080);
    struct Case {
        QPoint at;
        QRect rect;
    } cases[] = {
        {{959, 300}, {64, 300, 100, 240}},    // just left of the middle
        {{960, 300}, {1756, 300, 100, 240}},  // the middle is the right half
        {{0, 0}, {64, 0, 100, 240}},
        {{1919, 840}, {1756, 840, 100, 240}},
    };
    for (const Case& c : cases) EXPECT_EQ(CPreschoolEducationFrame::materialPanelRect(c.at, screen), c.rect) << c.at.x();
}

TEST_F(YoungPupilFrame, ThePageMenuOpensTheMaterialPanelWhoseTilesReachThePlugins) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    EXPECT_EQ(frame->kind(), FrameWindowKind::YoungPupil);
    EXPECT_EQ(frame->FrameKind(), KpFrameKind::YoungPupil);
    // The way to the panel: an entry of the Page menu and a button of the right bar, enabled.
    QAction* effects = frame->commandAction(IDR_SLIDES_EFFECTS);
    ASSERT_TRUE(effects);
    QMenu* page = frame->window()->findChild<QMenu*>(QStringLiteral("Menu12254"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->actions().contains(effects));
    ASSERT_TRUE(frame->toolBar(13048));
    EXPECT_TRUE(frame->toolBar(13048)->actions().contains(effects));
    frame->idleUpdate();
    EXPECT_TRUE(effects->isEnabled()) << effects->toolTip().toStdString();
    EXPECT_EQ(frame->materialPanel(), nullptr) << "made on first use";

    QCursor::setPos(QPoint(40, 50));
    effects->trigger();
    settle();
    QWidget* panel = panelOf(frame);
    ASSERT_TRUE(panel) << "the material panel did not open from " << CPreschoolEducationFrame::materialMovie().toStdString();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), expectedRect(QCursor::pos()));

    // The tiles and buttons as material.xml places them.
    m_events->plugin.clear();
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(26, 26));  // Rotate
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(74, 74));  // Shake
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(50, 164)); // Remove
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(50, 192)); // Remove all
    settle();
    EXPECT_EQ(m_events->plugin, QStringList({u"plugin:100:Rotate"_qs, u"plugin:100:Shake"_qs, u"plugin:102:"_qs,
                                             u"plugin:101:"_qs}));
    EXPECT_TRUE(panel->isVisible());
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(50, 220)); // Close
    settle();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(m_events->plugin.size(), 4) << "closing tells the plug-ins nothing";

    // The command toggles the same panel.
    EXPECT_TRUE(frame->OnFrameCommand(IDR_SLIDES_EFFECTS));
    EXPECT_EQ(panelOf(frame), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(frame->OnFrameCommand(IDR_SLIDES_EFFECTS));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(refusals.isEmpty());
}

TEST_F(YoungPupilFrame, ABoardKeyOpensThePanelAtItsPoint) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint right(screen.right() - 10, screen.top() + 30), left(screen.left() + 5, screen.top() + 40);
    EXPECT_TRUE(frame->ExecuteDeviceCommand(IDR_SLIDES_EFFECTS, QString(), 5, right));
    QWidget* panel = panelOf(frame);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), expectedRect(right));
    // A second key press puts it away; the next one shows it beside the new point.
    EXPECT_TRUE(frame->ExecuteDeviceCommand(IDR_SLIDES_EFFECTS, QString(), 5, right));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(frame->ExecuteDeviceCommand(IDR_SLIDES_EFFECTS, QString(), 5, left));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), expectedRect(left));
}

TEST_F(YoungPupilFrame, AScreenAnnotationTakesNoPageEffects) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame->currentPresentation());
    // Asked for on a screen annotation: the user is told, no panel is made.
    showNewPage(frame, u"Transparent"_qs);
    ASSERT_EQ(frame->activeSlideType(), u"Transparent"_qs);
    EXPECT_TRUE(frame->OnFrameCommand(IDR_SLIDES_EFFECTS));
    EXPECT_EQ(refusals, QStringList{CPreschoolEducationFrame::materialRefusedText()});
    EXPECT_EQ(frame->materialPanel(), nullptr);

    // Open on an ordinary page, the panel goes when a screen annotation comes.
    showNewPage(frame, u"EarlyChildhoodEducationSlide"_qs);
    EXPECT_TRUE(frame->OnFrameCommand(IDR_SLIDES_EFFECTS));
    QWidget* panel = panelOf(frame);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    showNewPage(frame, u"Transparent"_qs);
    EXPECT_FALSE(panel->isVisible()) << "hidden on the screen annotation";
    EXPECT_EQ(refusals.size(), 1);
    // Back on an ordinary page it comes only when asked for.
    slides(frame)->SlideChangeShow(1, nullptr);
    settle();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(frame->OnFrameCommand(IDR_SLIDES_EFFECTS));
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(YoungPupilFrame, ATileTakesTheSelectedPictureIntoThePreschoolWorkspace) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    frame->window()->resize(1200, 800);
    settle();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    const QString plugins = QFileInfo(QStringLiteral(KP_MARMALO)).absolutePath() + QStringLiteral("/Plugin");
    if (!QFileInfo::exists(plugins + QStringLiteral("/Glamorel.so"))) GTEST_SKIP() << "the effects plug-in is not built";
    IKpPluginMgr* manager = m_object->pluginManager();
    const kp::ComPtr<kptest::FakeApplication> app = connectBuiltPlugins(lesson);
    ASSERT_TRUE(app);

    // A picture on the page, selected.
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(QColor(30, 80, 200));
    const QString path = file(u"pictures/blue.png"_qs);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(image.save(path, "PNG"));
    kp::ComPtr<IKpSlides> list = slides(frame);
    kp::ComPtr<IKpSlide> slide;
    ASSERT_EQ(list->get_ActiveSlide(slide.put()), S_OK);
    kp::ComPtr<IKpPrimitiveItems> items;
    ASSERT_EQ(slide->get_PrimitiveItems(items.put()), S_OK);
    kp::ComPtr<IKpPrimitiveItem> picture;
    ASSERT_EQ(items->AddImageAccordName(path, 100, 100, 120, 90, -1, picture.put()), S_OK);
    kp::ComPtr<IKpModules> modules;
    ASSERT_EQ(lesson->get_Modules(modules.put()), S_OK);
    kp::ComPtr<IKpSelection> selection;
    ASSERT_EQ(modules->get_Selection(-1, selection.put()), S_OK);
    ASSERT_EQ(selection->AddPrimitiveItem(VARIANT_TRUE, picture.get(), 0), S_OK);
    ULONG before = 0;
    items->get_Count(&before);

    ASSERT_TRUE(frame->OnFrameCommand(IDR_SLIDES_EFFECTS));
    QWidget* panel = panelOf(frame);
    ASSERT_TRUE(panel);
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(26, 26)); // Rotate
    settle(50);
    EXPECT_TRUE(m_events->plugin.contains(u"plugin:100:Rotate"_qs));
    ULONG after = 0;
    items->get_Count(&after);
    EXPECT_EQ(after + 1, before) << "the workspace shows the picture in the item's place";
    LONG selected = -1;
    selection->Count(&selected);
    EXPECT_EQ(selected, 0) << "the selection is cleared";
    manager->Uninit(KpVariant(int32_t(0)));
}
