// The young-pupil frame over a real lesson: caption-less over the whole
// screen with its Window panel and recycle bin, no menu bar, bars or status
// bar; the panels' places and the colour texts of the call protocol; the
// movies' callbacks reaching pens, colours, commands and the plug-ins; the
// two user-interface states with the board codes the devices get; the
// frame-wide enable switch; the close. The material panel opens from the
// Window panel's button and from a board key at its point, and a screen
// annotation refuses it. With the built effects plug-in connected, a tile
// takes the selected picture into the pre-school workspace.
#include "frame/library/panes/PaneAction.h"
#include "frame/EditionBuilders.h"
#include "frame/KpConfigUser.h"
#include "frame/KpPenTube.h"
#include "frame/LanguageManager.h"
#include "frame/devices/KpDevices.h"
#include "frame/window/KpBarControls.h"
#include "frame/window/KpCommandControls.h"
#include "frame/window/KpPreschoolEducationFrame.h"
#include "frame/window/KpToolCommands.h"
#include "frame/ShellwardState.h"
#include "frame/young/dialogs/PenProperty.h"
#include "frame/young/dialogs/PenPropertySetting.h"
#include "interfaces/IKpDeviceFrame.h"
#include "interfaces/IKpItemPic.h"
#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpItemVideo.h"
#include "frame/young/YoungBarControls.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "launcher/KpHandOver.h"
#include "platform/flash/KpFlashControlHost.h"
#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/panels/KpPalettePanel.h"
#include "platform/flash/panels/KpPenTubePanel.h"
#include "platform/flash/panels/KpWindowPanel.h"
#include "platform/ui/KpWindowStacking.h"
#include "platform/win/KpScreenInfo.h"
#include "platform/win/KpWindowMessages.h"
#include "tests/support/KpSoundFiles.h"
#include "tests/frame/window/FakeBoardService.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/LoopRangeKit.h"
#include "tests/support/KpFakeApplication.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QUrl>
#include <QDir>
#include <QFontComboBox>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QLineEdit>
#include <QFile>
#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QTemporaryDir>
#include <QTransform>
#include <QMessageBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QDockWidget>
#include <QToolBar>

#include <string>

// Xlib last: its macros clash with Qt's names.
#include "tests/frame/window/XInputKit.h"
#include "tests/frame/window/ScriptedFrameDialogs.h"
#include "support/TestOutput.h"

using namespace kp::frame;

namespace {

void settle(int ms = 0) {
    if (ms) QTest::qWait(ms);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

std::wstring wide(const QString& text) { return text.toStdWString(); }

using kptest::penOf;

using kptest::FakeBoardService;

// A stacking with the frame's panel under `others` windows of another process.
class FakeStacking : public kp::ui::WindowStacking {
public:
    int others = 0;
    int raised = 0;
    QList<QWidget*> above;
    bool isAbove(QWidget* w) override { return above.contains(w); }
    void setAbove(QWidget* w) override {
        if (!above.contains(w)) above << w;
        ++raised;
    }
    std::vector<kp::ui::StackedWindow> windowsAbove(QWidget*) override {
        std::vector<kp::ui::StackedWindow> list;
        for (int i = 0; i < others; ++i) list.push_back({uint64_t(100 + i), 4242, true});
        return list;
    }
};

class YoungPupilFrame : public kptest::FrameFixture {
protected:
    void SetUp() override {
        kptest::FrameFixture::SetUp();
        m_builder = std::make_unique<CPreschoolEducationBuilder>(QStringLiteral("Y"), 5);
        kp::frame::state().builder = m_builder.get();
        kp::win::setScreenInfo(&m_screens);
    }
    void TearDown() override {
        kp::frame::state().frameWindow = nullptr;
        m_young.reset();
        kptest::FrameFixture::TearDown();
        kp::win::setScreenInfo(nullptr);
    }
    CPreschoolEducationFrame* makeYoungFrame(const std::function<void(CPreschoolEducationFrame*)>& before = {}) {
        kp::frame::state().frameWindow = nullptr;
        m_young.reset();
        auto frame = std::make_unique<CPreschoolEducationFrame>();
        CPreschoolEducationFrame* young = frame.get();
        young->showRefusal = [this](const QString& text) { refusals << text; };
        young->recycleBinPicture = [] {
            QImage bin(64, 64, QImage::Format_ARGB32);
            bin.fill(Qt::transparent);
            QPainter p(&bin);
            p.setBrush(QColor(90, 120, 200));
            p.drawEllipse(4, 4, 56, 56);
            return bin;
        };
        young->stacking = &m_stacking;
        if (before) before(young);
        if (!young->create()) return nullptr;
        m_young = std::move(frame);
        kp::frame::state().frameWindow = young;
        settle();
        return young;
    }
    KpConfigUser* makeUser() {
        auto* user = new KpConfigUser(u"Anna"_qs, m_builder->configFolder);
        user->penTube.AddPen(penOf(u"ID_ITEM_STROKE_BRUSH"_qs, 14.f, 0xFF0000FF)); // blue
        user->penTube.AddPen(penOf(u"ID_ITEM_STROKE_SMOOTH"_qs, 6.f, 0xFF00A000)); // green
        EXPECT_EQ(m_builder->AddUser(user), 1);
        EXPECT_EQ(m_builder->SwitchUser(user), 1);
        return user;
    }
    kp::ComPtr<IKpSlides> slides(CKpFrameWnd* frame) {
        kp::ComPtr<IKpSlides> s;
        frame->currentPresentation()->get_Slides(s.put());
        return s;
    }
    void showNewPage(CKpFrameWnd* frame, const QString& type) {
        LONG count = 0;
        slides(frame)->get_SlideCount(&count);
        ASSERT_EQ(slides(frame)->AddSlide(-1, type, 0xFFFFFFFFu, QString(), nullptr), S_OK);
        slides(frame)->SlideChangeShow(count, nullptr);
        settle();
    }
    // A red picture placed on the active page (its file in the folder); the page's items.
    void placePicture(CPreschoolEducationFrame* frame, QTemporaryDir& folder, kp::ComPtr<IKpPrimitiveItems>* items) {
        QImage red(60, 40, QImage::Format_ARGB32);
        red.fill(Qt::red);
        const QString file = folder.filePath(u"red.png"_qs);
        ASSERT_TRUE(red.save(file));
        QWidget* canvas = frame->currentCanvasWidget();
        ASSERT_TRUE(canvas);
        const QPoint origin = canvas->mapToGlobal(QPoint(0, 0));
        ASSERT_EQ(frame->InsertResourceItem(file, u"KpImagePic"_qs, origin.x() + 100, origin.y() + 100, 120, 80), 1);
        kp::ComPtr<IKpSlide> slide;
        slides(frame)->get_ActiveSlide(slide.put());
        ASSERT_TRUE(slide);
        slide->get_PrimitiveItems(items->put());
        ASSERT_TRUE(*items);
    }
    // A red picture placed on the active page and selected alone.
    void placeSelectedPicture(CPreschoolEducationFrame* frame, QTemporaryDir& folder, kp::ComPtr<IKpPrimitiveItem>* picture,
                              kp::ComPtr<IKpSelection>* selection) {
        kp::ComPtr<IKpPrimitiveItems> items;
        ASSERT_NO_FATAL_FAILURE(placePicture(frame, folder, &items));
        ASSERT_EQ(items->Item(KpVariant(int32_t(0)), picture->put()), S_OK);
        *selection = selectOnly(frame, picture->get());
        ASSERT_TRUE(*selection);
    }
    // The pen's selection holding the item.
    kp::ComPtr<IKpSelection> selectOnly(CKpFrameWnd* frame, IKpPrimitiveItem* item) {
        kp::ComPtr<IKpModules> modules;
        kp::ComPtr<IKpSelection> selection;
        if (FAILED(frame->currentPresentation()->get_Modules(modules.put())) || !modules ||
            FAILED(modules->get_Selection(-1, selection.put())) || !selection)
            return {};
        selection->AddPrimitiveItem(VARIANT_TRUE, item, 0);
        return selection;
    }
    static QWidget* panelOf(CFlashControlHost* host) { return host ? host->GetHwnd() : nullptr; }
    static QRect expectedRect(QPoint at) {
        return CPreschoolEducationFrame::materialPanelRect(at, QSize(1920, 1080));
    }
    static kp::ComPtr<IKpRenderProperty> penProperty(CKpFrameWnd* frame, ULONG* module = nullptr) {
        kp::ComPtr<IKpModules> modules;
        frame->currentPresentation()->get_Modules(modules.put());
        ULONG m = 0, branch = 0;
        modules->GetPenModuleID(-1, &m, &branch);
        if (module) *module = m;
        kp::ComPtr<IKpRenderProperty> p;
        modules->GetPenRenderProperty(-1, p.put());
        return p;
    }
    static ULONG penColour(CKpFrameWnd* frame) {
        ULONG argb = 0;
        if (kp::ComPtr<IKpRenderProperty> p = penProperty(frame)) p->GetDrawColor(&argb);
        return argb & 0xFFFFFF;
    }
    static void callback(CPreschoolEducationFrame* frame, int code, const QString& text) {
        const std::wstring w = wide(text);
        CPreschoolEducationFrame::OnPanelCallback(code, w.c_str(), frame);
        settle();
    }

    kp::win::FixedScreenInfo m_screens{{{QRect(0, 0, 1920, 1080), true, {}}}};
    FakeStacking m_stacking;
    std::unique_ptr<CPreschoolEducationFrame> m_young;
    QStringList refusals;
};

} // namespace

TEST(YoungPupilPlaces, PanelsStandWhereTheScreenPutsThem) {
    struct Case {
        QSize screen;
        QRect tube, palette;
    } cases[] = {
        {{1920, 1080}, QRect(QPoint(650, 782), QPoint(1269, 1031)), QRect(QPoint(734, 828), QPoint(1185, 1015))},
        {{1366, 768}, QRect(QPoint(373, 470), QPoint(992, 719)), QRect(QPoint(457, 516), QPoint(908, 703))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CPreschoolEducationFrame::penTubePanelRect(c.screen), c.tube) << c.screen.width();
        EXPECT_EQ(CPreschoolEducationFrame::palettePanelRect(c.screen), c.palette) << c.screen.width();
    }
    const QSize full(1920, 1080);
    struct Material {
        QPoint at;
        QRect rect;
    } material[] = {
        {{959, 300}, {64, 300, 100, 240}},   // just left of the middle
        {{960, 300}, {1756, 300, 100, 240}}, // the middle is the right half
        {{0, 0}, {64, 0, 100, 240}},
        {{1919, 840}, {1756, 840, 100, 240}},
    };
    for (const Material& m : material) EXPECT_EQ(CPreschoolEducationFrame::materialPanelRect(m.at, full), m.rect) << m.at.x();
    EXPECT_EQ(CPreschoolEducationFrame::recycleBinPoint(QSize(1280, 1024)), QPoint(1130, 924));
    EXPECT_EQ(CPreschoolEducationFrame::interactiveArgument(u"/d/"_qs, u"/i/"_qs, 1440), u"/d/Flash/|/i/Neutrality/64_64/"_qs);
    EXPECT_EQ(CPreschoolEducationFrame::interactiveArgument(u"/d"_qs, u"/i"_qs, 1439), u"/d/Flash/|/i/Neutrality/48_48/"_qs);
}

TEST(YoungPupilColours, MovieTextsBothWays) {
    EXPECT_EQ(ColorToMovieText(0x000000FF), u"0XFF0000"_qs);
    EXPECT_EQ(ColorToMovieText(0x00336699), u"0X996633"_qs);
    struct Case {
        const char16_t* text;
        std::optional<uint32_t> colour;
    } cases[] = {
        {u"0x00FF00", 0x0000FF00u}, {u"123456", 0x00563412u}, {u"0XFF0000", 0x000000FFu},
        {u"zz", std::nullopt},      {u"0x", std::nullopt},    {u"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorFromMovieText(QString::fromUtf16(c.text)), c.colour) << QString::fromUtf16(c.text).toStdString();
}

TEST_F(YoungPupilFrame, CoversTheScreenWithItsWindowPanelAndRecycleBinAndNoBars) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    QWidget* window = frame->window();
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(window->findChild<QMenuBar*>(), nullptr);
    // No bars of the frame's own: the only bar is the one in the closed action pane.
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        const QWidget* w = bar;
        while (w && !qobject_cast<const QDockWidget*>(w)) w = w->parentWidget();
        EXPECT_TRUE(w && w->objectName() == u"ActionPane") << qPrintable(bar->objectName());
        EXPECT_FALSE(bar->isVisible());
    }
    EXPECT_EQ(window->findChild<QStatusBar*>(), nullptr);
    EXPECT_EQ(kp::win::GetProp(reinterpret_cast<HWND>(frame->handle()), QString::fromLatin1(kp::launcher::kFrameMarkerProperty)), 1u);

    auto* panel = qobject_cast<kp::flash::CKpWindowPanel*>(panelOf(frame->windowPanel()));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_TRUE(panel->pictureFolder().endsWith(u"Neutrality/64_64/"_qs)) << panel->pictureFolder().toStdString();
    EXPECT_EQ(panel->buttonSide(), 64);
    EXPECT_TRUE(frame->IsWindowPanelShown());

    QWidget* bin = frame->recycleBin();
    ASSERT_TRUE(bin);
    EXPECT_TRUE(bin->isVisible());
    EXPECT_EQ(bin->geometry(), QRect(1770, 980, 64, 64));
    EXPECT_TRUE(bin->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(bin->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(frame->timerRunning(timerKeepOnTop));
    EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_WRITE_PANEL);
    EXPECT_TRUE(frame->IsFrameShown());

    // Without a bin picture the frame comes up without a bin.
    CPreschoolEducationFrame* plain = makeYoungFrame([](CPreschoolEducationFrame* f) { f->recycleBinPicture = [] { return QImage(); }; });
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->recycleBin(), nullptr);
    EXPECT_TRUE(plain->IsWindowPanelShown());
}

TEST_F(YoungPupilFrame, WithoutItsWindowPanelTheFrameDoesNotComeUp) {
    // A program folder whose Window panel lacks its button file.
    const QString folder = file(u"Interface/Neutrality"_qs);
    QDir().mkpath(folder);
    QFile::copy(QCoreApplication::applicationDirPath() + u"/Image/Interface/Neutrality/Window.swf"_qs, folder + u"/Window.swf"_qs);
    m_builder->interfaceFolder = file(u"Interface/"_qs);
    EXPECT_EQ(makeYoungFrame(), nullptr);
    // With the file it comes up.
    QFile::copy(QCoreApplication::applicationDirPath() + u"/Image/Interface/Neutrality/Window.xml"_qs, folder + u"/Window.xml"_qs);
    EXPECT_NE(makeYoungFrame(), nullptr);
}

TEST_F(YoungPupilFrame, TheMoviesCallbacksReachPensColoursCommandsAndPlugins) {
    KpConfigUser* user = makeUser();
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);

    // 4: a command name posts its command; the palette comes at its place.
    callback(frame, 4, u"ID_PALETTE"_qs);
    settle(20);
    QWidget* palette = panelOf(frame->palettePanel());
    ASSERT_TRUE(palette);
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->geometry(), QRect(734, 828, 452, 188));
    callback(frame, 4, u"NO_SUCH_COMMAND"_qs);
    settle(20);
    EXPECT_TRUE(palette->isVisible()) << "an unknown name does nothing";

    // 5: the user's pen 1 with its colour, which the visible palette is told.
    callback(frame, 5, u"1"_qs);
    ULONG module = 0;
    penProperty(frame, &module);
    EXPECT_EQ(module, 1u) << "the smooth pen";
    EXPECT_EQ(penColour(frame), 0x00A000u);
    auto* palettePanel = qobject_cast<kp::flash::CKpPalettePanel*>(palette);
    ASSERT_TRUE(palettePanel && palettePanel->current());
    EXPECT_EQ(palettePanel->current()->rgb() & 0xFFFFFF, 0x00A000u);
    // Indices outside the tube change nothing.
    for (const char16_t* bad : {u"-1", u"99", u"x"}) {
        callback(frame, 5, QString::fromUtf16(bad));
        EXPECT_EQ(penColour(frame), 0x00A000u) << QString::fromUtf16(bad).toStdString();
    }

    // 10: a colour text becomes the pen colour; bad texts change nothing.
    callback(frame, 10, u"0xFF0000"_qs);
    EXPECT_EQ(penColour(frame), 0xFF0000u);
    callback(frame, 10, u"zz"_qs);
    callback(frame, 10, u"0x"_qs);
    EXPECT_EQ(penColour(frame), 0xFF0000u);

    // 8: the colour dialog starts at the movie's colour; OK sends the result and sets the pen.
    std::optional<uint32_t> asked;
    kptest::ScriptedFrameDialogs dialogs;
    frame->setDialogs(&dialogs);
    dialogs.color = [&](uint32_t start) -> std::optional<uint32_t> {
        asked = start;
        return 0x00336699u;
    };
    callback(frame, 8, u"0x00FF00"_qs);
    EXPECT_EQ(asked, 0x0000FF00u);
    EXPECT_EQ(penColour(frame), 0x996633u);
    EXPECT_EQ(palettePanel->custom().value(0).rgb() & 0xFFFFFF, 0x996633u) << "onCustomColorResult reached the palette";
    dialogs.color = [](uint32_t) -> std::optional<uint32_t> { return std::nullopt; };
    callback(frame, 8, u"0x000000"_qs);
    EXPECT_EQ(penColour(frame), 0x996633u) << "a cancel changes nothing";

    // 9 keeps the custom colours, 11 closes the palette and keeps them too.
    callback(frame, 9, u"0x111111,0x222222"_qs);
    EXPECT_EQ(user->paletteCustomColor, u"0x111111,0x222222"_qs);
    callback(frame, 11, u"0x333333"_qs);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(user->paletteCustomColor, u"0x333333"_qs);

    // 1..3 reach the plug-ins; other codes do nothing.
    m_events->plugin.clear();
    callback(frame, 1, u"Rotate"_qs);
    CPreschoolEducationFrame::OnPanelCallback(2, nullptr, frame);
    CPreschoolEducationFrame::OnPanelCallback(3, nullptr, frame);
    CPreschoolEducationFrame::OnPanelCallback(20, nullptr, frame);
    CPreschoolEducationFrame::OnPanelCallback(27, nullptr, frame);
    EXPECT_EQ(m_events->plugin, QStringList({u"plugin:100:Rotate"_qs, u"plugin:101:"_qs, u"plugin:102:"_qs}));

    // The pen tube: 4 "ID_PEN_TUBE" opens it with the user's pens, 7 closes it.
    callback(frame, 4, u"ID_PEN_TUBE"_qs);
    settle(20);
    auto* tube = qobject_cast<kp::flash::CKpPenTubePanel*>(panelOf(frame->penTubePanel()));
    ASSERT_TRUE(tube);
    EXPECT_TRUE(tube->isVisible());
    EXPECT_EQ(tube->geometry(), QRect(650, 782, 620, 250));
    EXPECT_EQ(tube->pens().size(), 2);
    callback(frame, 7, QString());
    EXPECT_FALSE(tube->isVisible());
    // A megabyte of pen text is taken without harm.
    frame->penTubePanel()->CallFunction(kp::flash::FormatInvoke(u"setPenList"_qs, QString(1 << 20, u'x')));
    callback(frame, 5, u"0"_qs);
    EXPECT_EQ(penColour(frame), 0x0000FFu);
}

TEST_F(YoungPupilFrame, WithoutAUserTheCustomColoursStayAsTheyAre) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    ASSERT_EQ(m_builder->currentUser(), nullptr);
    frame->ShowPalettePanel(1);
    QWidget* palette = panelOf(frame->palettePanel());
    ASSERT_TRUE(palette);
    callback(frame, 9, u"0x111111"_qs);
    EXPECT_TRUE(palette->isVisible());
    callback(frame, 11, u"0x111111"_qs);
    EXPECT_FALSE(palette->isVisible());
    callback(frame, 5, u"0"_qs); // no tube: nothing
}

TEST_F(YoungPupilFrame, TheDesktopStateMinimisesTheFrameAndKeepsTheWindowPanel) {
    FakeBoardService service;
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->deviceKindName(), u"UnifiedDevice"_qs) << "the board devices talk to the service window";
    EXPECT_EQ(service.of({228}), QStringList{QStringLiteral("228,%1").arg(kp::frame::languageManager().GetLangID())})
        << "the boards learn the interface language";
    QWidget* window = frame->window();
    QWidget* panel = panelOf(frame->windowPanel());
    ASSERT_TRUE(panel);

    service.requests.clear();
    EXPECT_TRUE(frame->SetUIState(ID_UISTATE_DESKTOP, false));
    EXPECT_TRUE(frame->SetUIState(ID_UISTATE_DESKTOP, false)) << "the same state again changes nothing";
    EXPECT_EQ(service.of({220, 249}), QStringList({u"220,1"_qs, u"249,1"_qs}));
    EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_DESKTOP);
    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(panel->isVisible()) << "the Window panel stays over the desktop";
    EXPECT_FALSE(frame->recycleBin()->isVisible());
    EXPECT_FALSE(frame->IsFrameShown()) << "the frame is put away";
    EXPECT_FALSE(frame->SetUIState(cmd::ID_UISTATE_WINDOW, false));
    EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_DESKTOP);

    // A minimised frame stays on the desktop through the ticks.
    frame->OnTimer(timerKeepOnTop);
    EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_DESKTOP);

    // The panel's "Lesson" button brings back the write panel; the pen is not on the select tool.
    service.requests.clear();
    auto* windowPanel = qobject_cast<kp::flash::CKpWindowPanel*>(panel);
    const int lesson = windowPanel->ButtonOf(u"ID_UISTATE_DESKTOP_RETURN"_qs);
    ASSERT_GE(lesson, 0);
    QTest::mouseClick(panel, Qt::LeftButton, {}, windowPanel->controls()[lesson].rect.center());
    settle(20);
    EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_WRITE_PANEL);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(frame->recycleBin()->isVisible());
    EXPECT_EQ(service.of({220, 249}), QStringList({u"220,0"_qs, u"249,0"_qs}));

    // With the select tool the board keeps its select mode.
    kp::ComPtr<IKpModules> modules;
    frame->currentPresentation()->get_Modules(modules.put());
    modules->ProcessSwitchModule(6, 0, KpVariant(QString()), -1);
    frame->SetUIState(ID_UISTATE_DESKTOP, false);
    service.requests.clear();
    EXPECT_EQ(frame->RequestUIState(ID_UISTATE_WRITE_PANEL), 1);
    EXPECT_EQ(service.of({220, 249}), QStringList({u"220,0"_qs, u"249,1"_qs}));
    // In the write panel a request moves nothing.
    window->move(5, 5);
    EXPECT_EQ(frame->RequestUIState(ID_UISTATE_WRITE_PANEL), ID_UISTATE_WRITE_PANEL);
    EXPECT_EQ(window->pos(), QPoint(5, 5));

    // A frame restored while the state says desktop returns at the next tick.
    frame->SetUIState(ID_UISTATE_DESKTOP, false);
    window->showNormal();
    settle();
    frame->OnTimer(timerFrameRequest);
    EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_WRITE_PANEL);
}

TEST_F(YoungPupilFrame, TheBoardOfSolution104KeepsTheWindowPanelHidden) {
    FakeBoardService service;
    service.answers.insert(226, 104);
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->windowPanelAllowed());
    frame->ShowFrame(1);
    EXPECT_FALSE(panelOf(frame->windowPanel())->isVisible());
    EXPECT_FALSE(frame->IsWindowPanelShown());
}

TEST_F(YoungPupilFrame, DisablingTheInterfaceStopsPanelsBinAndBoardInput) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    frame->ShowPalettePanel(1);
    EXPECT_FALSE(frame->IsBoardInputSuspended());
    // The main-frame object's request, as a plug-in sends it.
    ASSERT_EQ(m_object->Require(u"disableUI"_qs), S_OK);
    EXPECT_TRUE(frame->IsBoardInputSuspended());
    EXPECT_FALSE(panelOf(frame->windowPanel())->isEnabled());
    EXPECT_FALSE(panelOf(frame->palettePanel())->isEnabled());
    EXPECT_FALSE(frame->recycleBin()->isEnabled());
    ASSERT_EQ(m_object->Require(u"enableUI"_qs), S_OK);
    EXPECT_FALSE(frame->IsBoardInputSuspended());
    EXPECT_TRUE(panelOf(frame->windowPanel())->isEnabled());
    EXPECT_TRUE(frame->recycleBin()->isEnabled());
}

TEST_F(YoungPupilFrame, KeepOnTopPutsThePanelAboveAnotherProgramsWindows) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    QWidget* panel = panelOf(frame->windowPanel());
    // In the write panel the panel is left where it is.
    m_stacking.others = 3;
    frame->KeepOnTop();
    EXPECT_EQ(m_stacking.raised, 0);
    frame->SetUIState(ID_UISTATE_DESKTOP, false);
    frame->KeepOnTop();
    EXPECT_TRUE(m_stacking.above.contains(panel));
    EXPECT_EQ(m_stacking.raised, 2) << "made topmost, then above the other program's window";
    // Only its own windows above it: nothing to do.
    m_stacking.others = 0;
    frame->KeepOnTop();
    EXPECT_EQ(m_stacking.raised, 2);
}

TEST_F(YoungPupilFrame, TimersStaySilentWhileClosingAndACancelKeepsTheFrame) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    // The frame request 15 switches timer 35011.
    frame->sendMessage(kWmFrameRequest, 15, 1);
    EXPECT_TRUE(frame->timerRunning(timerFrameRequest));
    frame->sendMessage(kWmFrameRequest, 15, 0);
    EXPECT_FALSE(frame->timerRunning(timerFrameRequest));
    EXPECT_EQ(frame->sendMessage(kWmAppRequest, 27, 0), 0) << "the launcher's requests are answered 0";

    int asked = 0;
    frame->closeDocuments = [&] { ++asked; return 2; };
    frame->window()->close();
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(frame->window()->isVisible());
    EXPECT_TRUE(panelOf(frame->windowPanel()));
    EXPECT_FALSE(frame->closing());

    frame->closeDocuments = [&] { ++asked; return 1; };
    const HWND hwnd = reinterpret_cast<HWND>(frame->handle());
    frame->window()->close();
    settle();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(frame->closing());
    EXPECT_EQ(frame->windowPanel(), nullptr);
    EXPECT_EQ(frame->palettePanel(), nullptr);
    EXPECT_EQ(kp::win::GetProp(hwnd, QString::fromLatin1(kp::launcher::kFrameMarkerProperty)), 0u);
    // Ticks after the close do nothing.
    frame->window()->showNormal();
    frame->SetUIState(ID_UISTATE_DESKTOP, true);
    frame->OnTimer(timerKeepOnTop);
    frame->OnTimer(timerItemBars);
    EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_DESKTOP);
}

TEST_F(YoungPupilFrame, TheWindowPanelsButtonOpensTheMaterialPanelWhoseTilesReachThePlugins) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->kind(), FrameWindowKind::YoungPupil);
    EXPECT_EQ(frame->FrameKind(), KpFrameKind::YoungPupil);
    EXPECT_EQ(frame->materialPanel(), nullptr) << "made on first use";
    auto* windowPanel = qobject_cast<kp::flash::CKpWindowPanel*>(panelOf(frame->windowPanel()));
    ASSERT_TRUE(windowPanel);
    const int changes = windowPanel->ButtonOf(u"IDR_SLIDES_EFFECTS"_qs);
    ASSERT_GE(changes, 0);

    const QPoint at = windowPanel->controls()[changes].rect.center();
    QCursor::setPos(at);
    QTest::mouseClick(windowPanel, Qt::LeftButton, {}, at);
    settle(20);
    QWidget* panel = panelOf(frame->materialPanel());
    ASSERT_TRUE(panel) << "the material panel did not open from " << CPreschoolEducationFrame::materialMovie().toStdString();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), expectedRect(QCursor::pos()));
    EXPECT_EQ(panel->parentWidget(), frame->recycleBin()) << "the panel stands on the recycle bin";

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
    EXPECT_EQ(panelOf(frame->materialPanel()), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(frame->OnFrameCommand(IDR_SLIDES_EFFECTS));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(refusals.isEmpty());
}

TEST_F(YoungPupilFrame, ABoardKeyOpensThePanelAtItsPoint) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    const QPoint right(1900, 30), left(5, 40);
    EXPECT_TRUE(frame->ExecuteDeviceCommand(IDR_SLIDES_EFFECTS, QString(), 5, right));
    QWidget* panel = panelOf(frame->materialPanel());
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
    ASSERT_TRUE(frame && frame->currentPresentation());
    // Asked for on a screen annotation: the user is told, no panel is made.
    showNewPage(frame, u"Transparent"_qs);
    ASSERT_EQ(frame->activeSlideType(), u"Transparent"_qs);
    EXPECT_TRUE(frame->OnFrameCommand(IDR_SLIDES_EFFECTS));
    EXPECT_EQ(refusals, QStringList{CPreschoolEducationFrame::materialRefusedText()});
    EXPECT_EQ(frame->materialPanel(), nullptr);

    // Open on an ordinary page, the panel goes when a screen annotation comes.
    showNewPage(frame, u"EarlyChildhoodEducationSlide"_qs);
    EXPECT_TRUE(frame->OnFrameCommand(IDR_SLIDES_EFFECTS));
    QWidget* panel = panelOf(frame->materialPanel());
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
    ASSERT_TRUE(frame);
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
    QWidget* panel = panelOf(frame->materialPanel());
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

// On an X display, as a child does it: the Window panel's "Pens" button
// opens the pen tube, a click picks its second pen, and a drag on the page
// draws in that pen's colour.
TEST_F(YoungPupilFrame, XTestPicksAPenFromThePenTubeAndDrawsInItsColour) {
    if (QGuiApplication::platformName() != u"xcb") GTEST_SKIP() << "needs an X display (the ctest entry runs it under Xvfb)";
    kptest::XInput input;
    if (!input.ok()) GTEST_SKIP() << "no X display to drive";
    const QRect real = QGuiApplication::primaryScreen()->geometry();
    m_screens.setScreens({{real, true, {}}});
    makeUser();
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    auto* windowPanel = qobject_cast<kp::flash::CKpWindowPanel*>(panelOf(frame->windowPanel()));
    ASSERT_TRUE(windowPanel);
    ASSERT_TRUE(kptest::waitFor([&] { return windowPanel->isVisible() && frame->window()->isVisible(); }));
    settle(300);

    const int pens = windowPanel->ButtonOf(u"ID_PEN_TUBE"_qs);
    ASSERT_GE(pens, 0);
    input.click(windowPanel->mapToGlobal(windowPanel->controls()[pens].rect.center()));
    ASSERT_TRUE(kptest::waitFor([&] { return panelOf(frame->penTubePanel()) && panelOf(frame->penTubePanel())->isVisible(); }))
        << "the pen tube did not open";
    auto* tube = qobject_cast<kp::flash::CKpPenTubePanel*>(panelOf(frame->penTubePanel()));
    ASSERT_TRUE(tube);
    ASSERT_EQ(tube->pens().size(), 2);
    settle(300);
    input.click(tube->mapToGlobal(tube->penRect(1).center()));
    ASSERT_TRUE(kptest::waitFor([&] { return penColour(frame) == 0x00A000u; })) << "the green pen was not picked";

    // A stroke across the upper middle of the page.
    const QRect area(real.left() + real.width() / 3, real.top() + real.height() / 5, real.width() / 3, 60);
    Display* x = input.display();
    input.moveTo(area.topLeft() + QPoint(0, 30));
    XTestFakeButtonEvent(x, 1, 1, 0);
    XFlush(x);
    for (int i = 1; i <= 16; ++i) {
        input.moveTo(area.topLeft() + QPoint(area.width() * i / 16, 30));
        settle(15);
    }
    XTestFakeButtonEvent(x, 1, 0, 0);
    XFlush(x);
    settle(400);
    const QImage shot = input.screen();
    shot.save(kptest::testOutputFile(QStringLiteral("young-pen-tube-stroke.png")));
    int green = 0;
    for (int yy = area.top(); yy <= area.bottom(); ++yy)
        for (int xx = area.left(); xx <= area.right(); ++xx) {
            const QColor c = shot.pixelColor(xx, yy);
            if (c.green() > 120 && c.red() < 60 && c.blue() < 60) ++green;
        }
    EXPECT_GT(green, area.width()) << "no stroke in the green pen's colour";
}

// The Window panel's buttons and the quick pens through the frame's command road.
TEST_F(YoungPupilFrame, TheWindowPanelsButtonsAndTheQuickPensRunTheirCommands) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    auto* panel = qobject_cast<kp::flash::CKpWindowPanel*>(panelOf(frame->windowPanel()));
    ASSERT_TRUE(panel);
    const auto press = [&](const char16_t* name) {
        const int i = panel->ButtonOf(QString::fromUtf16(name));
        ASSERT_GE(i, 0) << QString::fromUtf16(name).toStdString();
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->controls()[i].rect.center());
        settle(20);
    };
    const auto count = [&] {
        LONG n = 0;
        slides(frame)->get_SlideCount(&n);
        return n;
    };
    const auto active = [&] {
        int32_t index = -1;
        slides(frame)->get_ShowSlideID(&index);
        return LONG(index);
    };
    const LONG pages = count();
    press(u"IDR_SLIDE_NEW");
    EXPECT_EQ(count(), pages + 1);
    const LONG last = active();
    press(u"ID_SLIDE_PRE");
    EXPECT_EQ(active(), last - 1);
    press(u"ID_SLIDE_NEXT");
    EXPECT_EQ(active(), last);
    ULONG module = 0;
    press(u"ID_ITEM_SELECT");
    penProperty(frame, &module);
    EXPECT_EQ(module, 6u);

    // The brush, then the eraser; 42688 goes back to the brush in red, 42691 to the eraser.
    EXPECT_TRUE(frame->OnFrameCommand(cmd::ID_ITEM_STROKE_BRUSH));
    press(u"ID_ITEM_DELETE_ITEM");
    penProperty(frame, &module);
    const ULONG eraser = module;
    EXPECT_NE(eraser, 2u);
    EXPECT_TRUE(frame->OnFrameCommand(42688));
    penProperty(frame, &module);
    EXPECT_EQ(module, 2u) << "back to the last stroke tool";
    ULONG argb = 0;
    penProperty(frame)->GetDrawColor(&argb);
    EXPECT_EQ(argb, 0xFFFF0000u);
    EXPECT_TRUE(frame->OnFrameCommand(42691));
    penProperty(frame, &module);
    EXPECT_EQ(module, eraser) << "back to the last eraser";
    // A language command is answered through message 10438 one message later; unknown ids are refused.
    EXPECT_FALSE(frame->OnFrameCommand(0));
    EXPECT_FALSE(frame->OnFrameCommand(65535));
}

// The tool commands: the highlighter block, the maths tools told to the
// plug-in, the document camera without a selected camera, the idle checks.
TEST_F(YoungPupilFrame, ToolCommandsSwitchPensTellTheMathsPluginAndCheckTheTool) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    ULONG module = 0;
    for (int32_t id = 37067; id <= 37086; ++id) {
        EXPECT_TRUE(frame->OnFrameCommand(cmd::ID_ITEM_SELECT));
        EXPECT_TRUE(frame->OnFrameCommand(id));
        penProperty(frame, &module);
        EXPECT_EQ(module, 5u) << id;
    }
    EXPECT_TRUE(frame->OnFrameCommand(37048));
    penProperty(frame, &module);
    EXPECT_EQ(module, 3u) << "the laser pen";

    m_events->plugin.clear();
    EXPECT_TRUE(frame->OnFrameCommand(39736));
    EXPECT_EQ(m_events->plugin, QStringList{u"plugin:1:MathematicsPlugIn.ID_MATH_2D_NormalPentagon"_qs});

    // Saving the camera's picture with nothing selected asks nothing (a dialog would block here).
    EXPECT_TRUE(frame->OnFrameCommand(43051));
    EXPECT_TRUE(frame->OnFrameCommand(cmd::ID_ITEM_VISUALIZER));
    penProperty(frame, &module);
    EXPECT_EQ(module, 29u);

    // The idle update checks the tool of the pen in use, and only it.
    kp::ComPtr<IKpModules> modules;
    frame->currentPresentation()->get_Modules(modules.put());
    modules->ProcessSwitchModule(16, 2, KpVariant(QString()), -1);
    frame->idleUpdate();
    EXPECT_TRUE(m_builder->GetCheck(36523));
    EXPECT_FALSE(m_builder->GetCheck(37028));
    EXPECT_TRUE(frame->OnFrameCommand(37028));
    frame->idleUpdate();
    EXPECT_TRUE(m_builder->GetCheck(37028));
    EXPECT_FALSE(m_builder->GetCheck(36523));
}

// The Window panel's File, Resources and Tools buttons open their popups at
// the pointer; commands without a handler are greyed; Escape closes them.
TEST_F(YoungPupilFrame, TheWindowPanelsPopupsOpenAtThePointerWithTheirCommands) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    auto* panel = qobject_cast<kp::flash::CKpWindowPanel*>(panelOf(frame->windowPanel()));
    ASSERT_TRUE(panel);
    struct Case {
        const char16_t* button;
        int32_t popup;
        QList<int32_t> enabled, greyed;
    } cases[] = {
        {u"IDR_PRESCHOOLEDU_FILE", 12272, {35353, 35356, 35354, 35355, 35360, 35366, 35311}, {}},
        {u"IDR_PRESCHOOLEDU_RESOURCE", 12275, {37210, 37209, 37211}, {}},
        {u"IDR_PRESCHOOLEDU_SUB_TOOLS", 12276, {39736, 43045}, {37933}},
    };
    // The screen keyboard works where the system has one.
    const bool keyboard = !findSystemProgram({u"onboard"_qs}).isEmpty();
    (keyboard ? cases[2].enabled : cases[2].greyed) << 37929;
    for (const Case& c : cases) {
        const int i = panel->ButtonOf(QString::fromUtf16(c.button));
        ASSERT_GE(i, 0);
        const QPoint at = panel->controls()[i].rect.center();
        QCursor::setPos(panel->mapToGlobal(at));
        QTest::mouseClick(panel, Qt::LeftButton, {}, at);
        settle(30);
        QMenu* popup = frame->commandPopup();
        ASSERT_TRUE(popup) << c.popup;
        EXPECT_EQ(popup->objectName(), QStringLiteral("Popup%1").arg(c.popup));
        EXPECT_TRUE(popup->isVisible());
        EXPECT_TRUE(popup->isTearOffEnabled());
        EXPECT_LT((popup->geometry().topLeft() - QCursor::pos()).manhattanLength(), 40) << "at the pointer";
        QHash<int32_t, bool> shown;
        for (QAction* a : popup->actions()) shown.insert(a->data().toInt(), a->isEnabled());
        for (int32_t id : c.enabled) EXPECT_TRUE(shown.value(id, false)) << id;
        for (int32_t id : c.greyed) {
            EXPECT_TRUE(shown.contains(id)) << id;
            EXPECT_FALSE(shown.value(id, true)) << id;
        }
        QTest::keyClick(popup, Qt::Key_Escape);
        settle(30);
        EXPECT_FALSE(frame->commandPopup() && frame->commandPopup()->isVisible()) << "Escape closes it";
    }
}

// The Resources popup's library commands put their window along the bottom
// of the screen and put it away again; each window closes with Escape.
TEST_F(YoungPupilFrame, TheResourceAndPuzzleLibrariesComeAndGoAlongTheBottom) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    const QRect screen = frame->window()->screen()->geometry();
    for (int32_t id : {37209, 37211}) {
        ASSERT_TRUE(frame->OnFrameCommand(id)) << id;
        settle(30);
        const LibraryWindows& windows = frame->libraryWindows();
        QWidget* shown = id == 37209 ? static_cast<QWidget*>(windows.resource.data()) : windows.puzzle.data();
        ASSERT_TRUE(shown) << id;
        EXPECT_TRUE(shown->isVisible()) << id;
        const QRect at = shown->frameGeometry();
        EXPECT_NEAR(at.bottom(), screen.bottom() - 64, 4) << id << " along the bottom";
        // Whole cells between 64 pixels in from either side.
        EXPECT_GE(at.left(), screen.left() + 60) << id;
        EXPECT_LE(at.right(), screen.right() - 60) << id;
        EXPECT_GT(at.width(), screen.width() / 2) << id;
        ASSERT_TRUE(frame->OnFrameCommand(id));
        settle(30);
        EXPECT_FALSE(shown->isVisible()) << id << " the second command puts it away";
        ASSERT_TRUE(frame->OnFrameCommand(id));
        settle(30);
        ASSERT_TRUE(shown->isVisible());
        QTest::keyClick(shown, Qt::Key_Escape);
        settle(30);
        EXPECT_FALSE(shown->isVisible()) << id << " Escape puts it away";
    }
}

// The bar controls as the young-pupil frame's bars get them.
TEST(YoungPupilControls, SlidersAndLineButtonsCarryTheirRangesAndValues) {
    const ControlShape width = youngControlForCommand(37553, 0);
    EXPECT_EQ(width.kind, ControlKind::LinePopup);
    EXPECT_EQ(width.children, QList<int32_t>({37560, 37561, 37562, 37641}));
    EXPECT_EQ(std::tuple(width.width, width.minimum, width.maximum, width.position), std::tuple(160, 1, 30, 5));
    const ControlShape volume = youngControlForCommand(42597, 0);
    EXPECT_EQ(volume.kind, ControlKind::Slider);
    EXPECT_EQ(std::tuple(volume.width, volume.minimum, volume.maximum), std::tuple(80, -5000, 0));
    EXPECT_EQ(controlForCommand(42597, 0).minimum, 0) << "the standard frame's volume stays 0..10";

    const ControlShape heads = youngControlForCommand(37573, 0);
    QList<int32_t> caps;
    for (int32_t id : heads.children) {
        const std::optional<LineButtonValues> v = lineButtonValues(id);
        ASSERT_TRUE(v) << id;
        EXPECT_EQ(v->width, 8.f);
        EXPECT_EQ(v->dash, 0);
        EXPECT_EQ(v->endCap, 16);
        caps << v->startCap;
    }
    EXPECT_EQ(caps, QList<int32_t>({2, 1, 3, 17, 18, 19, 20}));
    EXPECT_EQ(lineButtonValues(37599), (LineButtonValues{8.f, 4, 16, 16}));
    EXPECT_EQ(lineButtonValues(37621), (LineButtonValues{8.f, 0, 16, 20}));
    EXPECT_EQ(lineButtonValues(37561), (LineButtonValues{5.f, 0, 16, 16}));
    EXPECT_FALSE(lineButtonValues(37574));
}

// The file commands on the real frame with real lesson files in a temporary
// folder: Save of a new lesson is Save as and writes the file; Open of a
// changed lesson asks first, and "No" then opens the saved file with its
// pages; a damaged file is reported and leaves an empty lesson.
// Types the path into the file dialog's name field and accepts it.
void chooseFile(QFileDialog* files, const QString& path) {
    files->setDirectory(QFileInfo(path).absolutePath());
    if (auto* name = files->findChild<QLineEdit*>(u"fileNameEdit"_qs)) name->setText(QFileInfo(path).fileName());
    QMetaObject::invokeMethod(files, "accept");
}

// Answers the modal windows as they come, in order: a file dialog gets the
// next path, a question the next button (its text is kept).
struct ModalAnswers {
    QStringList paths;
    QList<QMessageBox::StandardButton> buttons;
    QStringList texts;
    QTimer timer;
    ModalAnswers() {
        timer.setInterval(30);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* files = qobject_cast<QFileDialog*>(modal); files && !paths.isEmpty()) {
                chooseFile(files, paths.takeFirst());
            } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && !buttons.isEmpty()) {
                texts << box->text();
                if (QAbstractButton* b = box->button(buttons.takeFirst())) b->click();
            }
        });
        timer.start();
    }
};

TEST_F(YoungPupilFrame, SavesReopensAndAsksBeforeOpeningOverChanges) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString saved = folder.filePath(u"Brüche & <Zahlen>.tev"_qs);
    showNewPage(frame, u"Normal"_qs);
    LONG pages = 0;
    slides(frame)->get_SlideCount(&pages);
    ASSERT_GE(pages, 2);
    ModalAnswers answers;
    answers.paths = {saved};
    ASSERT_TRUE(frame->OnFrameCommand(35354)); // Save: never saved, so Save as
    ASSERT_TRUE(QFileInfo::exists(saved)) << "the lesson was not written";
    // A change, then Open: the question comes first; "No" drops the change.
    showNewPage(frame, u"Normal"_qs);
    answers.buttons = {QMessageBox::No};
    answers.paths = {saved};
    ASSERT_TRUE(frame->OnFrameCommand(35356));
    EXPECT_EQ(answers.texts, QStringList{u"Do you want to save changes to the file?"_qs});
    LONG reopened = 0;
    slides(frame)->get_SlideCount(&reopened);
    EXPECT_EQ(reopened, pages) << "the saved lesson did not come back";
    // A damaged file: the message, then a new empty lesson with one page.
    const QString damaged = folder.filePath(u"kaputt.tev"_qs);
    QFile junk(damaged);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a lesson");
    junk.close();
    answers.texts.clear();
    answers.paths = {damaged};
    answers.buttons = {QMessageBox::Ok};
    ASSERT_TRUE(frame->OnFrameCommand(35356));
    EXPECT_EQ(answers.texts, QStringList{u"The file has been damaged or does not exist, can not be opened!"_qs});
    LONG left = 0;
    slides(frame)->get_SlideCount(&left);
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(QFileInfo::exists(saved)) << "the saved lesson must stay";
}

// The bars' controls as this frame makes them: the item bars carry the
// sliders with this frame's ranges, the colour popups their grids, the
// table popup its picker and caption; the notifications the frame takes
// pass the command filter first and reach the shared handlers; the others
// are left to the bars.
TEST_F(YoungPupilFrame, ItemBarControlsCarryTheirRangesAndTheirNotificationsPassTheFilter) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    QWidget* window = frame->window();
    struct Slider {
        int32_t bar, id, width, minimum, maximum;
    } sliders[] = {
        {13028, 37202, 80, 0, 255}, {13124, 42575, 200, 0, 100}, {13124, 42576, 80, 0, 10},
        {13125, 42596, 200, 0, 100}, {13125, 42597, 80, -5000, 0},
    };
    for (const Slider& s : sliders) {
        QToolBar* bar = frame->itemToolBar(s.bar, true);
        ASSERT_TRUE(bar) << s.bar;
        auto* slider = bar->findChild<QSlider*>(QStringLiteral("Control%1").arg(s.id));
        ASSERT_TRUE(slider) << s.id;
        EXPECT_EQ(std::tuple(slider->width(), slider->minimum(), slider->maximum()), std::tuple(s.width, s.minimum, s.maximum))
            << s.id;
    }
    QToolBar* text = frame->itemToolBar(13006, true);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->findChild<QFontComboBox*>(u"Control37149"_qs));
    EXPECT_TRUE(text->findChild<QComboBox*>(u"Control37150"_qs));
    for (const auto& [button, grid] : {std::pair{37157, 37161}, std::pair{37158, 37164}}) {
        QAction* colour = frame->commandAction(button);
        ASSERT_TRUE(colour && colour->menu()) << button;
        QWidget* cells = colour->menu()->findChild<QWidget*>(QStringLiteral("Control%1").arg(grid));
        ASSERT_TRUE(cells) << grid;
        EXPECT_EQ(cells->findChildren<QToolButton*>().size(), 40);
        EXPECT_TRUE(colour->isEnabled());
    }
    QToolBar* table = frame->itemToolBar(13131, true);
    ASSERT_TRUE(table);
    EXPECT_FALSE(frame->itemToolBar(99999, true)) << "no resource, no bar";

    // The table picker's hover names the size in its caption, empty for none.
    QAction* tables = frame->commandAction(41731);
    ASSERT_TRUE(tables);
    ASSERT_TRUE(frame->OnCreateControl(table, 13131, 41731));
    ASSERT_TRUE(tables->menu());
    auto* caption = tables->menu()->findChild<QLabel*>(u"Caption41731"_qs);
    ASSERT_TRUE(caption);
    EXPECT_TRUE(frame->OnControlNotify({4102, 41731, 3, 2, {}}));
    EXPECT_EQ(caption->text(), u"3 x 2"_qs);
    EXPECT_TRUE(frame->OnControlNotify({4102, 41731, 0, 0, {}}));
    EXPECT_EQ(caption->text(), QString());
    auto* picker = tables->menu()->findChild<CControlTable*>(u"Control41731"_qs);
    ASSERT_TRUE(picker);
    tables->menu()->popup(QPoint(200, 200));
    settle(20);
    QTest::mouseMove(picker, QPoint(CControlTable::kCell * 2 + 3, CControlTable::kCell + 3));
    settle(20);
    EXPECT_EQ(caption->text(), u"3 x 2"_qs) << "the picker's own hover reaches the caption";
    tables->menu()->close();

    // A colour with no text box still answers handled; pairs the frame does
    // not take are left to the bar; while a pen writes the slider is refused
    // (answered, nothing done).
    EXPECT_TRUE(frame->OnControlNotify({100, 37161, 0x0000FF, 0, {}}));
    EXPECT_FALSE(frame->OnControlNotify({100, 37547, 0x0000FF, 0, {}}));
    EXPECT_FALSE(frame->OnControlNotify({4097, 37149, 0, 0, {}}));
    EXPECT_FALSE(frame->OnControlNotify({100, 0, 0, 0, {}}));
    (void)window;
}

// A picture's bar under a real picture item: its transparency slider
// changes the picture's transparency through the selection.
TEST_F(YoungPupilFrame, ThePictureBarsSliderSetsTheSelectedPicturesTransparency) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    QTemporaryDir folder;
    kp::ComPtr<IKpPrimitiveItems> items;
    ASSERT_NO_FATAL_FAILURE(placePicture(frame, folder, &items));
    kp::ComPtr<IKpPrimitiveItem> picture;
    ASSERT_EQ(items->Item(KpVariant(int32_t(0)), picture.put()), S_OK);
    kp::ComPtr<IKpSelection> selection = selectOnly(frame, picture.get());
    ASSERT_TRUE(selection);
    EXPECT_TRUE(frame->OnFrameCommand(36837)); // show the item's toolbar
    settle(20);
    QToolBar* bar = frame->itemToolBar(13028, false);
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    auto* slider = bar->findChild<QSlider*>(u"Control37202"_qs);
    ASSERT_TRUE(slider);
    slider->setValue(100);
    settle();
    kp::ComPtr<IKpItemPic> pic = kp::query<IKpItemPic>(picture.get());
    ASSERT_TRUE(pic);
    int32_t transparency = 0;
    pic->get_DrawTransparency(&transparency);
    EXPECT_EQ(transparency, 100);
    // The first bar started the bars' timers; deselected, the bar goes within one tick.
    EXPECT_TRUE(frame->timerRunning(timerItemBars));
    EXPECT_TRUE(frame->timerRunning(timerMediaSliders));
    selection->ClearItems();
    frame->OnTimer(timerItemBars);
    EXPECT_FALSE(bar->isVisible()) << "the bar of a deselected item stays";
}

// The bars hold their item only while it is on the active page: another
// page, the item deleted (its bar up, or closed by the teacher before) and
// the lesson's close let it go, and no bar stays up for it.
TEST_F(YoungPupilFrame, TheBarsLetGoOfAnItemThatLeftItsPage) {
    struct Leave {
        const char* name;
        bool closeBarFirst; // the teacher closed the bar before the item went
        std::function<void(CPreschoolEducationFrame*, IKpSelection*)> act;
        bool withoutTick;   // gone at once, before the next 300 ms tick
    };
    const auto deleteSelected = [](CPreschoolEducationFrame*, IKpSelection* selection) {
        kp::ComPtr<IKpPrimitiveItemRange> range;
        ASSERT_EQ(selection->GetItemRange(range.put()), S_OK);
        ASSERT_EQ(range->Delete(), S_OK);
    };
    const Leave leaves[] = {
        {"another page", false, [this](CPreschoolEducationFrame* f, IKpSelection*) { showNewPage(f, u"Normal"_qs); }, true},
        {"deleted while its bar shows", false, deleteSelected, false},
        {"deleted after the teacher closed its bar", true, deleteSelected, false},
        {"the lesson closes", false,
         [](CPreschoolEducationFrame* f, IKpSelection*) {
             ModalAnswers answers;
             answers.buttons = {QMessageBox::No};
             ASSERT_TRUE(f->OnFrameCommand(35369));
         },
         true},
    };
    for (const Leave& leave : leaves) {
        SCOPED_TRACE(leave.name);
        CPreschoolEducationFrame* frame = makeYoungFrame();
        ASSERT_TRUE(frame);
        QTemporaryDir folder;
        kp::ComPtr<IKpPrimitiveItem> picture;
        kp::ComPtr<IKpSelection> selection;
        ASSERT_NO_FATAL_FAILURE(placeSelectedPicture(frame, folder, &picture, &selection));
        ASSERT_TRUE(frame->OnFrameCommand(36837));
        settle(20);
        QToolBar* bar = frame->itemToolBar(13028, false);
        ASSERT_TRUE(bar && bar->isVisible());
        ASSERT_EQ(frame->heldBarItem(), picture.get());
        if (leave.closeBarFirst) bar->hide();
        ASSERT_NO_FATAL_FAILURE(leave.act(frame, selection.get()));
        settle();
        if (!leave.withoutTick) frame->OnTimer(timerItemBars);
        EXPECT_FALSE(bar->isVisible()) << "a bar stays up for an item that is gone";
        EXPECT_EQ(frame->heldBarItem(), nullptr) << "the bars still hold the item";
        // The close of the lesson stops the bars' timers; the other ways keep them running.
        const bool closed = std::string(leave.name) == "the lesson closes";
        EXPECT_EQ(frame->timerRunning(timerItemBars), !closed);
        EXPECT_EQ(frame->timerRunning(timerMediaSliders), !closed);
        // The slider has nothing to act on any more.
        if (auto* slider = bar->findChild<QSlider*>(u"Control37202"_qs)) slider->setValue(40);
        settle();
    }
}

// A text box typed with the text tool shows the text bar; its boxes go
// through the frame's font record (12 points are height -24 and size 24),
// bold toggles on the box, and Ctrl+Z, taking the box back, takes the bar.
TEST_F(YoungPupilFrame, TheTextBarActsOnATypedTextBoxThroughTheFontRecord) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->fontRecord().height, -16) << "the record starts as the interface font";
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    kp::ComPtr<IKpSlide> slide;
    slides(frame)->get_ActiveSlide(slide.put());
    kp::ComPtr<IKpPrimitiveItems> items;
    ASSERT_TRUE(slide && SUCCEEDED(slide->get_PrimitiveItems(items.put())) && items);
    const auto count = [&] {
        ULONG n = 0;
        items->get_Count(&n);
        return n;
    };
    ASSERT_EQ(count(), 0u);
    ASSERT_TRUE(frame->OnFrameCommand(37148)); // the text tool
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(300, 260));
    ASSERT_TRUE(kptest::waitFor([&] { return count() == 1; })) << "no text box where the pupil tapped";
    // The new box takes the keys once the X server has given the frame the focus.
    QWidget* typing = nullptr;
    ASSERT_TRUE(kptest::waitFor([&] { return (typing = QApplication::focusWidget()) != nullptr; })) << "nothing takes the keys";
    QTest::keyClicks(typing, u"Hello"_qs);
    kp::ComPtr<IKpPrimitiveItem> item;
    ASSERT_EQ(items->Item(KpVariant(int32_t(0)), item.put()), S_OK);
    kp::ComPtr<IKpItemTextBox> box = kp::query<IKpItemTextBox>(item.get());
    ASSERT_TRUE(box);
    QToolBar* bar = nullptr;
    ASSERT_TRUE(kptest::waitFor([&] { return (bar = frame->itemToolBar(13006, false)) && bar->isVisible(); }))
        << "no text bar for the typed box";
    EXPECT_EQ(frame->heldBarItem(), item.get());

    // A size chosen in the box: the record's height and the text box's size.
    auto* sizes = bar->findChild<QComboBox*>(u"Control37150"_qs);
    auto* fonts = bar->findChild<QFontComboBox*>(u"Control37149"_qs);
    ASSERT_TRUE(sizes && fonts);
    emit sizes->textActivated(u"12"_qs);
    LONG size = 0;
    box->GetSize(&size);
    EXPECT_EQ(size, 24);
    EXPECT_EQ(frame->fontRecord().height, -24);
    // Sizes that are none change nothing.
    for (const QString& none : {u"0"_qs, u"abc"_qs, u"-12"_qs, u"99999"_qs}) {
        emit sizes->textActivated(none);
        box->GetSize(&size);
        EXPECT_EQ(size, 24) << none.toStdString();
        EXPECT_EQ(frame->fontRecord().height, -24) << none.toStdString();
    }
    // The size box asks for the format: it shows the record's size.
    EXPECT_TRUE(frame->OnControlNotify({4097, 37150, 0, 0, {}}));
    EXPECT_EQ(sizes->currentText(), u"12"_qs);
    // A face: the record and the box take it; an empty one changes nothing.
    const QString face = fonts->itemText(fonts->count() > 1 ? 1 : 0);
    emit fonts->textActivated(face);
    QString boxFace;
    box->GetFont(&boxFace);
    EXPECT_EQ(boxFace, face.left(31));
    EXPECT_EQ(frame->fontRecord().face, face.left(31));
    emit fonts->textActivated(QString());
    box->GetFont(&boxFace);
    EXPECT_EQ(boxFace, face.left(31));
    // Bold on and off again, checked as it goes.
    QAction* bold = frame->commandAction(37151);
    ASSERT_TRUE(bold && bold->isEnabled());
    VARIANT_BOOL on = VARIANT_FALSE;
    box->GetBold(&on);
    const bool was = on == VARIANT_TRUE;
    ASSERT_TRUE(frame->OnFrameCommand(37151));
    box->GetBold(&on);
    EXPECT_EQ(on == VARIANT_TRUE, !was);
    ASSERT_TRUE(frame->OnFrameCommand(37151));
    box->GetBold(&on);
    EXPECT_EQ(on == VARIANT_TRUE, was);

    // The text tool's message that a box entered editing puts the bar under it again.
    bar->hide();
    settle(100); // the box laid out at its new size
    float bx = 0, by = 0, bw = 0, bh = 0;
    item->GetBoundingBox(&bx, &by, &bw, &bh);
    const QVariant view = canvas->property("kpPageTransform");
    const QRectF boxOnPage(bx, by, bw, bh);
    const QRect boxOnScreen = (view.canConvert<QTransform>() ? view.value<QTransform>().mapRect(boxOnPage) : boxOnPage)
                                  .toAlignedRect()
                                  .translated(canvas->mapToGlobal(QPoint(0, 0)));
    frame->postMessage(1354, 0, 0);
    ASSERT_TRUE(kptest::waitFor([&] { return bar->isVisible(); })) << "message 1354 brought no text bar";
    EXPECT_NEAR(bar->pos().y(), boxOnScreen.bottom() + 25, 2) << "the bar is not 25 pixels under the box";

    // Ctrl+Z takes the box back, and its bar with it.
    QTest::keyClick(canvas, Qt::Key_Escape);
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(kptest::waitFor([&] { return count() == 0; })) << "Ctrl+Z left the text box";
    frame->OnTimer(timerItemBars);
    EXPECT_FALSE(bar->isVisible()) << "the text bar stayed after its box went";
    EXPECT_EQ(frame->heldBarItem(), nullptr);
}

// Two selected items have no item bar: nothing shows, no timer starts.
TEST_F(YoungPupilFrame, TwoSelectedItemsShowNoBarAndStartNoTimer) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    QTemporaryDir folder;
    kp::ComPtr<IKpPrimitiveItems> items;
    ASSERT_NO_FATAL_FAILURE(placePicture(frame, folder, &items));
    ASSERT_NO_FATAL_FAILURE(placePicture(frame, folder, &items));
    kp::ComPtr<IKpModules> modules;
    frame->currentPresentation()->get_Modules(modules.put());
    kp::ComPtr<IKpSelection> selection;
    ASSERT_EQ(modules->get_Selection(-1, selection.put()), S_OK);
    for (int i = 0; i < 2; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        ASSERT_EQ(items->Item(KpVariant(int32_t(i)), item.put()), S_OK);
        selection->AddPrimitiveItem(VARIANT_TRUE, item.get(), 0);
    }
    EXPECT_TRUE(frame->OnFrameCommand(36837));
    settle();
    QToolBar* bar = frame->itemToolBar(13028, false);
    EXPECT_TRUE(!bar || !bar->isVisible());
    EXPECT_FALSE(frame->timerRunning(timerItemBars));
    EXPECT_FALSE(frame->timerRunning(timerMediaSliders));
}

// The Tools popup holds the shapes as a tear-off popup under the caption of
// its string; torn off it floats 400 pixels wide; its shapes are the maths
// plug-in's. A popup without commands and the pane list without panes change nothing.
TEST_F(YoungPupilFrame, TheShapesPopupTearsOffUnderItsCaption) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    frame->OpenCommandPopup(12276, QPoint(300, 300));
    settle(20);
    QMenu* tools = frame->commandPopup();
    ASSERT_TRUE(tools);
    QMenu* shapes = nullptr;
    for (QAction* a : tools->actions())
        if (a->data().toInt() == 12060) shapes = a->menu();
    ASSERT_TRUE(shapes) << "the shapes are a submenu of the tools";
    EXPECT_TRUE(shapes->isTearOffEnabled());
    EXPECT_EQ(shapes->title(), u"Shapes"_qs);
    QList<int32_t> ids;
    for (QAction* a : shapes->actions()) {
        ids << a->data().toInt();
        EXPECT_TRUE(a->isEnabled()) << a->data().toInt();
    }
    EXPECT_TRUE(ids.contains(39736));
    EXPECT_TRUE(ids.contains(39728));
    tools->close();
    shapes->showTearOffMenu(QPoint(400, 200));
    settle(30);
    EXPECT_TRUE(shapes->isTearOffMenuVisible());
    QWidget* torn = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTornOffMenu") && w->isVisible() && w->actions() == shapes->actions()) torn = w;
    ASSERT_TRUE(torn);
    EXPECT_GE(torn->width(), 400);
    EXPECT_EQ(torn->windowTitle(), u"Shapes"_qs);
    shapes->hideTearOffMenu();

    EXPECT_FALSE(frame->OnCreateCommandBar(12100)) << "a popup without a menu";
    EXPECT_FALSE(frame->OnCreateCommandBar(0));
    frame->RefreshPopupMenus(12009);
    QAction* panes = frame->commandAction(12009);
    // The only pane is the action pane.
    ASSERT_TRUE(panes && panes->menu());
    ASSERT_EQ(panes->menu()->actions().size(), 1);
    EXPECT_EQ(panes->menu()->actions()[0]->data().toInt(), 38444);
    frame->RefreshPopupMenus(0);
}

// The item menu (12280) of a real selection on the frame: its entries for
// a picture (no Recognition, no alignment, playback or property entries;
// "Speech" goes with BO_Shellward_Pronounce "0"), a chosen Clone makes one
// more item down and to the right and Ctrl+Z takes it back; a dismissed menu
// changes nothing.
TEST_F(YoungPupilFrame, TheItemMenuOfASelectionRunsTheChosenCommandOnIt) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    QTemporaryDir folder;
    kp::ComPtr<IKpPrimitiveItems> items;
    ASSERT_NO_FATAL_FAILURE(placePicture(frame, folder, &items));
    const auto count = [&] {
        ULONG n = 0;
        items->get_Count(&n);
        return n;
    };
    ASSERT_EQ(count(), 1);
    kp::ComPtr<IKpPrimitiveItem> picture;
    ASSERT_EQ(items->Item(KpVariant(int32_t(0)), picture.put()), S_OK);
    float x = 0, y = 0, w = 0, h = 0;
    picture->GetBoundingBox(&x, &y, &w, &h);
    kp::ComPtr<IKpSelection> selection = selectOnly(frame, picture.get());
    ASSERT_TRUE(selection);

    QStringList shown;
    QHash<int32_t, bool> enabled;
    int32_t answer = 0;
    frame->choosePopupEntry = [&](QMenu* menu, QPoint) {
        shown.clear();
        enabled.clear();
        for (QAction* a : menu->findChildren<QAction*>())
            if (a->data().toInt() > 0) {
                shown << QString::number(a->data().toInt());
                enabled.insert(a->data().toInt(), a->isEnabled());
            }
        EXPECT_EQ(menu->objectName(), u"ItemMenu12280"_qs);
        return answer;
    };
    KpFrameWindow* seam = frame;
    const auto openMenu = [&] {
        seam->onBuildMenus(selection.get());
        settle(20);
    };
    openMenu();
    for (const char* id : {"36804", "36805", "36815", "36851", "36836", "36837", "36850"}) EXPECT_TRUE(shown.contains(id)) << id;
    for (const char* id : {"36847", "36841", "36830", "36832"}) EXPECT_FALSE(shown.contains(id)) << id;
    EXPECT_TRUE(enabled.value(36850)) << "one picture: Save as";
    EXPECT_TRUE(enabled.value(36837)) << "one picture: its toolbar";
    EXPECT_FALSE(enabled.value(36851)) << "Speech is for text";
    EXPECT_EQ(count(), 1) << "a dismissed menu changes nothing";

    answer = 36815; // Clone
    openMenu();
    ASSERT_EQ(count(), 2);
    kp::ComPtr<IKpPrimitiveItem> clone;
    ASSERT_EQ(items->Item(KpVariant(int32_t(1)), clone.put()), S_OK);
    float cx = 0, cy = 0, cw = 0, ch = 0;
    clone->GetBoundingBox(&cx, &cy, &cw, &ch);
    // Placed by the range from the corner + 15: down and to the right by the same step.
    EXPECT_GE(cx, x + 15 - 1);
    EXPECT_NEAR(cx - x, cy - y, 1.0);
    EXPECT_NEAR(cw, w, 1.0);
    QTest::keyClick(frame->window(), Qt::Key_Z, Qt::ControlModifier);
    settle(20);
    EXPECT_EQ(count(), 1) << "Ctrl+Z takes the clone back";

    // An option of "0" takes Speech away.
    frame->choosePopupEntry = [&](QMenu* menu, QPoint) {
        shown.clear();
        for (QAction* a : menu->findChildren<QAction*>())
            if (a->data().toInt() > 0) shown << QString::number(a->data().toInt());
        return 0;
    };
    auto application = kptest::FakeApplication::create();
    application->switches.insert(u"BO_Shellward_Pronounce"_qs, u"0"_qs);
    m_object->put_Application(application.get());
    openMenu();
    EXPECT_FALSE(shown.contains("36851"));
}

// A small executable script at the path.
bool writeProgram(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write("#!/bin/sh\n");
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Answers the first modal window that opens while it lives: `act` looks at
// it, then the key closes it (no key: `act` closes it); the key is given
// again while the window stays (the page dialog keeps its close until its
// pictures are in). It watches as long as the command that opens the window
// runs, so a window that is slow to come on a loaded machine is still
// answered; one still open a minute after its answer is closed, as a
// failure; no window at all is a failure when it ends.
class NextModal {
public:
    explicit NextModal(std::function<void(QWidget*)> act, int key = Qt::Key_Escape) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, act = std::move(act), key] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (!m_seen) {
                m_seen = true;
                m_answered = modal;
                m_left.setRemainingTime(60000);
                act(modal);
                if (key && m_answered) QTest::keyClick(m_answered, Qt::Key(key));
                m_again.setRemainingTime(200);
            } else if (modal == m_answered && !m_left.hasExpired()) {
                if (key && m_again.hasExpired()) {
                    QTest::keyClick(modal, Qt::Key(key));
                    m_again.setRemainingTime(200);
                }
            } else if (modal == m_answered) {
                ADD_FAILURE() << modal->metaObject()->className() << " stayed open a minute after its answer";
                m_left.setRemainingTime(60000);
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
                else modal->close();
            }
        });
        m_timer.start(20);
    }
    ~NextModal() {
        m_timer.stop();
        if (!m_seen) ADD_FAILURE() << "no modal window opened";
    }
    NextModal(const NextModal&) = delete;
    NextModal& operator=(const NextModal&) = delete;

private:
    QTimer m_timer;
    QPointer<QWidget> m_answered;
    bool m_seen = false;
    QDeadlineTimer m_left, m_again;
};

// The system commands: the about box names the version and closes with
// Escape; help opens the English guide for Chinese (the opener is a fake);
// the updater gets "2052;" and the data folder.
TEST_F(YoungPupilFrame, AboutHelpAndUpdateOfTheFrame) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    QString version;
    QString about;
    {
        NextModal answer([&](QWidget* modal) {
            about = modal->objectName();
            if (auto* line = modal->findChild<QLabel*>(u"AboutVersion"_qs)) version = line->text();
        });
        EXPECT_TRUE(frame->OnFrameCommand(35303));
    }
    EXPECT_EQ(about, u"AboutDialog"_qs);
    EXPECT_TRUE(version.startsWith(u"Version:"_qs)) << version.toStdString();
    EXPECT_FALSE(QApplication::activeModalWidget()) << "Escape closes the about box";

    QTemporaryDir program;
    QDir().mkpath(program.filePath(u"Help"_qs));
    QFile guide(program.filePath(u"Help/Help1033.pdf"_qs));
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.write("%PDF-1.4");
    guide.close();
    kp::frame::setProgramFolder(program.path());
    const uint16_t language = kp::frame::languageManager().GetLangID();
    kp::frame::languageManager().setCurrentLanguage(2052);
    QStringList opened, started;
    toolLauncher().openUrl = [&](const QUrl& url) {
        opened << QFileInfo(url.toLocalFile()).fileName();
        return true;
    };
    toolLauncher().start = [&](const QString& path, const QStringList& arguments) {
        started << QFileInfo(path).fileName() + u' ' + arguments.join(u'|');
        return true;
    };
    EXPECT_TRUE(frame->OnFrameCommand(35304));
    EXPECT_EQ(opened, QStringList{u"Help1033.pdf"_qs});
    EXPECT_TRUE(frame->OnFrameCommand(35312));
    EXPECT_TRUE(started.isEmpty()) << "no updater there: nothing started";
    ASSERT_TRUE(writeProgram(program.filePath(u"Renov"_qs)));
    EXPECT_TRUE(frame->OnFrameCommand(35312));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first(), u"Renov 2052;"_qs + m_builder->dataFolder);
    kp::frame::languageManager().setCurrentLanguage(language);
    kp::frame::setProgramFolder(QString());
    resetToolLauncher();
}

// The page kinds of the edition, the page property dialog over the active
// page, and the pen of the pen in use edited alone.
TEST_F(YoungPupilFrame, NewPageKindsThePageDialogAndThePenDialog) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    const auto activeType = [&] {
        kp::ComPtr<IKpSlide> slide;
        slides(frame)->get_ActiveSlide(slide.put());
        QString type;
        if (slide) slide->get_SlideType(&type);
        return type;
    };
    const auto count = [&] {
        LONG n = 0;
        slides(frame)->get_SlideCount(&n);
        return n;
    };
    int32_t first = -1;
    slides(frame)->SlideChangeShow(0, nullptr);
    EXPECT_TRUE(frame->OnFrameCommand(cmd::ID_SLIDE_PRE));
    slides(frame)->get_ShowSlideID(&first);
    EXPECT_EQ(first, 0) << "back from the first page changes nothing";
    const LONG pages = count();
    EXPECT_TRUE(frame->OnFrameCommand(36304));
    EXPECT_EQ(count(), pages + 1);
    EXPECT_EQ(activeType(), u"EarlyChildhoodEducationSlide"_qs);
    frame->ShowMaterialPanel(nullptr, 1);
    settle();
    EXPECT_TRUE(frame->materialPanelVisible());
    EXPECT_TRUE(frame->OnFrameCommand(36311));
    EXPECT_EQ(count(), pages + 2);
    EXPECT_EQ(activeType(), u"Transparent"_qs);
    EXPECT_FALSE(frame->materialPanelVisible()) << "a screen annotation takes no page effects";

    // The page dialog opens over the page and closes with Escape.
    QString page;
    frame->pageDialogShown = [&](QDialog* dialog) { page = dialog->metaObject()->className(); };
    bool pageUp = false;
    {
        NextModal answer([&](QWidget* modal) { pageUp = modal->isVisible(); });
        EXPECT_TRUE(frame->OnFrameCommand(12278));
    }
    EXPECT_EQ(page, u"kp::young::CPagePropertyDlgNew"_qs);
    EXPECT_TRUE(pageUp);
    EXPECT_FALSE(QApplication::activeModalWidget());

    // The pen dialog for the pen in use: red chosen and OK, the pens draw red.
    EXPECT_TRUE(frame->OnFrameCommand(cmd::ID_ITEM_STROKE_SMOOTH));
    int mode = -1;
    frame->penDialogShown = [&](QDialog* dialog) {
        auto* pens = static_cast<kp::young::CPenPropertySetting*>(dialog);
        mode = pens->mode();
    };
    {
        NextModal answer(
            [&](QWidget* modal) {
                auto* pens = qobject_cast<kp::young::CPenPropertySetting*>(modal);
                ASSERT_TRUE(pens && pens->currentPage());
                pens->currentPage()->OnColorChosen(QColor(255, 0, 0));
                pens->accept();
            },
            0);
        EXPECT_TRUE(frame->OnFrameCommand(35545));
    }
    EXPECT_NE(mode, -1);
    EXPECT_EQ(penColour(frame), 0xFF0000u) << "OK gives the pens the edited colour";
    // Cancel in the pen list leaves the pens as they are and the Window panel enabled.
    {
        NextModal answer([](QWidget*) {});
        EXPECT_TRUE(frame->OnFrameCommand(35548));
    }
    EXPECT_EQ(penColour(frame), 0xFF0000u);
    EXPECT_TRUE(panelOf(frame->windowPanel())->isEnabled());
}

// The tools beside the program: a second Glotto while the first runs
// raises the first (by the process the frame started) and starts nothing;
// once it ended the next command starts a new one. Absent tools are greyed
// and start nothing. The erasers switch every pen to their kind; clearing
// the page is one step that undo takes back.
TEST_F(YoungPupilFrame, SiblingToolsStartOnceAndTheErasersSwitchThePens) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    QTemporaryDir program;
    kp::frame::setProgramFolder(program.path());
    QStringList calls;
    bool alive = true;
    qint64 next = 4242;
    toolLauncher().startTracked = [&](const QString& path, const QStringList&, qint64* pid) {
        calls << u"start "_qs + QFileInfo(path).fileName();
        *pid = next++;
        return true;
    };
    toolLauncher().running = [&](qint64 pid) {
        calls << QStringLiteral("running %1").arg(pid);
        return alive;
    };
    toolLauncher().raise = [&](qint64 pid) {
        calls << QStringLiteral("raise %1").arg(pid);
        return true;
    };
    EXPECT_FALSE(frame->hasYoungHandler(37956)) << "no Glotto beside the program: greyed";
    EXPECT_TRUE(frame->OnFrameCommand(37956));
    EXPECT_TRUE(calls.isEmpty()) << "nothing started";
    ASSERT_TRUE(writeProgram(program.filePath(u"Glotto"_qs)));
    EXPECT_TRUE(frame->hasYoungHandler(37956));
    EXPECT_TRUE(frame->OnFrameCommand(37956));
    EXPECT_TRUE(frame->OnFrameCommand(37956));
    EXPECT_EQ(calls, QStringList({u"start Glotto"_qs, u"running 4242"_qs, u"raise 4242"_qs}));
    alive = false;
    calls.clear();
    EXPECT_TRUE(frame->OnFrameCommand(37956));
    EXPECT_EQ(calls, QStringList({u"running 4242"_qs, u"start Glotto"_qs})) << "an ended tool starts anew";

    // The lesson's close ends the Glotto this frame started, by its process
    // and its program; once ended it is not ended again.
    toolLauncher().end = [&](qint64 pid, const QString& path) {
        calls << QStringLiteral("end %1 %2").arg(pid).arg(path == CPreschoolEducationFrame::siblingTool(37956) ? u"Glotto"_qs : path);
        return true;
    };
    calls.clear();
    EXPECT_TRUE(frame->OnFrameCommand(35353));
    EXPECT_EQ(calls, QStringList({u"end 4243 Glotto"_qs}));
    calls.clear();
    EXPECT_TRUE(frame->OnFrameCommand(35353));
    EXPECT_TRUE(calls.isEmpty()) << "ended once";
    kp::frame::setProgramFolder(QString());
    resetToolLauncher();
    EXPECT_FALSE(processRunning(0));
    EXPECT_TRUE(processRunning(QCoreApplication::applicationPid()));

    // The erasers: module 7, branch 244 for whole items, 245 for the pixel kinds.
    kp::ComPtr<IKpModules> modules;
    frame->currentPresentation()->get_Modules(modules.put());
    for (const auto& [id, branch] : {std::pair{36926, 244u}, std::pair{36929, 245u}, std::pair{36930, 245u}, std::pair{36931, 245u}}) {
        EXPECT_TRUE(frame->OnFrameCommand(cmd::ID_ITEM_SELECT));
        EXPECT_TRUE(frame->OnFrameCommand(id));
        ULONG module = 0, b = 0;
        modules->GetPenModuleID(-1, &module, &b);
        EXPECT_EQ(std::pair(module, b), std::pair(7u, branch)) << id;
    }
    QTemporaryDir folder;
    kp::ComPtr<IKpPrimitiveItems> items;
    ASSERT_NO_FATAL_FAILURE(placePicture(frame, folder, &items));
    ASSERT_NO_FATAL_FAILURE(placePicture(frame, folder, &items));
    ULONG count = 0;
    items->get_Count(&count);
    ASSERT_EQ(count, 2u);
    EXPECT_TRUE(frame->OnFrameCommand(36927));
    items->get_Count(&count);
    EXPECT_EQ(count, 0u) << "the page is cleared";
    EXPECT_TRUE(frame->OnFrameCommand(cmd::ID_KP_EDIT_UNDO));
    items->get_Count(&count);
    EXPECT_EQ(count, 2u) << "one undo brings both back";
}

// An item playback takes every command away while the items play; once the
// lesson's player stops, the frame takes commands again.
TEST_F(YoungPupilFrame, AfterAnItemPlaybackEndsCommandsAreAllowedAgain) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    QTemporaryDir folder;
    kp::ComPtr<IKpPrimitiveItem> picture;
    kp::ComPtr<IKpSelection> selection;
    ASSERT_NO_FATAL_FAILURE(placeSelectedPicture(frame, folder, &picture, &selection));
    EXPECT_TRUE(frame->OnFrameCommand(36830));
    EXPECT_TRUE(frame->itemPlayback());
    EXPECT_FALSE(frame->OnFrameCommand(cmd::ID_ITEM_SELECT)) << "nothing runs while the items play";
    QDeadlineTimer deadline(15000);
    while (frame->itemPlayback() && !deadline.hasExpired()) {
        settle(50);
        frame->OnTimer(timerKeepOnTop);
    }
    EXPECT_FALSE(frame->itemPlayback()) << "the playback never ended";
    EXPECT_TRUE(frame->OnFrameCommand(cmd::ID_ITEM_SELECT)) << "commands are allowed again";
}

// An item playback shows the playback bar (play, pause, stop, next command)
// with working buttons while the interface is off; the tick that sees the
// lesson's player stopped takes the bar away and gives the interface back.
TEST_F(YoungPupilFrame, AnItemPlaybackShowsThePlaybackBarUntilItEnds) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    QTemporaryDir folder;
    kp::ComPtr<IKpPrimitiveItem> picture;
    kp::ComPtr<IKpSelection> selection;
    ASSERT_NO_FATAL_FAILURE(placeSelectedPicture(frame, folder, &picture, &selection));
    ASSERT_FALSE(frame->playbackToolBar()) << "no bar before a playback";
    EXPECT_TRUE(frame->OnFrameCommand(36830));
    ASSERT_TRUE(frame->itemPlayback());
    QToolBar* bar = frame->playbackToolBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    QList<int> ids;
    for (QAction* action : bar->actions()) {
        ids << action->data().toInt();
        if (action->isVisible()) EXPECT_TRUE(action->isEnabled()) << action->data().toInt() << " is greyed";
    }
    EXPECT_EQ(ids, (QList<int>{37734, 37735, 37736, 37739}));
    // Play, pause and stop show the media pictures; every button says what it does.
    for (int32_t picture : {37699, 37700, 37701}) EXPECT_TRUE(hasCommandPicture(picture, 32)) << picture;
    for (QAction* action : bar->actions()) EXPECT_FALSE(action->toolTip().startsWith(u"ID_"_qs)) << action->toolTip().toStdString();
    EXPECT_FALSE(frame->OnFrameCommand(cmd::ID_ITEM_SELECT)) << "nothing else runs while the items play";
    // The bar's own Pause reaches the player although the interface is off.
    bar->actions().at(1)->trigger();
    QDeadlineTimer deadline(15000);
    while (frame->itemPlayback() && !deadline.hasExpired()) {
        settle(50);
        frame->OnTimer(timerKeepOnTop);
    }
    EXPECT_FALSE(frame->itemPlayback()) << "the playback never ended";
    EXPECT_FALSE(bar->isVisible()) << "the playback bar stayed after the playback";
    EXPECT_TRUE(frame->OnFrameCommand(cmd::ID_ITEM_SELECT)) << "commands are allowed again";
}

// Media: the dialog offers every supported file first, then the groups; a
// chosen picture goes to the picture tool of every pen, a cancel changes nothing.
TEST_F(YoungPupilFrame, AMediaFileChosenInTheDialogGoesToItsTool) {
    const QString filter = youngMediaFilter();
    EXPECT_TRUE(filter.startsWith(u"All Support Files(Media/Audio/Image)|*.wmv;"_qs)) << filter.toStdString();
    EXPECT_TRUE(filter.contains(u"|Audio Files(*.mp3;*.wav;*.wma;*.mid;*.ra)|*.mp3;*.wav;*.wma;*.mid;*.ra|"_qs));
    EXPECT_TRUE(filter.endsWith(u"|Metafiles(*.wmf;*.emf)|*.wmf;*.emf||"_qs));
    EXPECT_EQ(filter.section(u'|', 1, 1).split(u';').count(u"*.bmp"_qs), 1) << "each extension once";
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    QTemporaryDir folder;
    QImage red(30, 20, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString file = folder.filePath(u"red.png"_qs);
    ASSERT_TRUE(red.save(file));
    ULONG module = 0;
    EXPECT_TRUE(frame->OnFrameCommand(cmd::ID_ITEM_SELECT));
    {
        ModalAnswers answers;
        answers.timer.disconnect();
        QObject::connect(&answers.timer, &QTimer::timeout, [] {
            if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) files->reject();
        });
        EXPECT_TRUE(frame->OnFrameCommand(37693));
    }
    penProperty(frame, &module);
    EXPECT_EQ(module, 6u) << "a cancel changes nothing";
    {
        ModalAnswers answers;
        answers.paths << file;
        EXPECT_TRUE(frame->OnFrameCommand(37693));
    }
    penProperty(frame, &module);
    EXPECT_EQ(module, 10u) << "the picture tool places the chosen picture";
    EXPECT_FALSE(frame->hasYoungHandler(38443)) << "no pane of that id: greyed";
    EXPECT_TRUE(frame->OnFrameCommand(38443));
}

// The young-pupil frame's pane "ActionPane" holds the action pane: made
// closed, shown floating by the action command, and fed with the property
// owner like the standard frame's.
TEST_F(YoungPupilFrame, TheActionPaneIsMadeClosedAndTheActionCommandShowsIt) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->hasPane(u"ActionPane"_qs));
    ASSERT_TRUE(frame->actionPane());
    QDockWidget* pane = nullptr;
    for (QDockWidget* d : frame->window()->findChildren<QDockWidget*>())
        if (d->objectName() == u"ActionPane") pane = d;
    ASSERT_TRUE(pane);
    EXPECT_FALSE(pane->isVisible()) << "closed at once";
    EXPECT_TRUE(pane->isAncestorOf(frame->actionPane())) << "in its pane frame";
    EXPECT_TRUE(frame->hasYoungHandler(38444));
    EXPECT_TRUE(frame->OnFrameCommand(38444));
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(pane->isFloating());
    frame->onPropertyOwnerChanged(nullptr);
    EXPECT_EQ(frame->actionPane()->shownSettings(), nullptr);
    EXPECT_EQ(frame->effectsPane(), nullptr) << "the young-pupil frame has no effects pane";
}

// What lies under a point of the screen, as a selection dropped there asks:
// over the shown recycle bin its command 35543 (the dropped items are
// deleted), elsewhere the canvas; a hidden bin takes nothing.
TEST_F(YoungPupilFrame, ThePointOverTheRecycleBinIsTheBinNotTheCanvas) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    QWidget* bin = frame->recycleBin();
    ASSERT_TRUE(bin && bin->isVisible());
    const QPoint over = bin->geometry().center();
    const QPoint page(600, 400);
    EXPECT_EQ(frame->controlAt(over), 35543);
    EXPECT_FALSE(frame->canvasUnderPoint(over));
    EXPECT_EQ(m_builder->TotalHitTest(over), 35543);
    EXPECT_EQ(frame->controlAt(page), -1);
    EXPECT_TRUE(frame->canvasUnderPoint(page));
    EXPECT_EQ(m_builder->TotalHitTest(page), 0);
    bin->hide();
    EXPECT_EQ(frame->controlAt(over), -1);
    EXPECT_EQ(m_builder->TotalHitTest(over), 0);
}

// A real sound item under its bar: each 100 ms tick sets the bar's sliders
// from the item (a sound whose length is unknown yet gives a disabled
// position slider at 0), and the volume slider sets the item's volume.
TEST_F(YoungPupilFrame, TheSoundBarsSlidersFollowTheSoundItem) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    QTemporaryDir folder;
    // One second of silence, 8 kHz mono 8 bit.
    const QByteArray wav = kptest::monoPcmWave(8000, 8, QByteArray(8000, char(0x80)));
    QFile file(folder.filePath(u"quiet.wav"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wav);
    file.close();
    QWidget* canvas = frame->currentCanvasWidget();
    const QPoint origin = canvas->mapToGlobal(QPoint(0, 0));
    if (frame->InsertResourceItem(file.fileName(), u"KpMediaAudio"_qs, origin.x() + 100, origin.y() + 100, 200, 60) != 1)
        GTEST_SKIP() << "no sound item on this machine";
    kp::ComPtr<IKpSlide> slide;
    slides(frame)->get_ActiveSlide(slide.put());
    kp::ComPtr<IKpPrimitiveItems> items;
    slide->get_PrimitiveItems(items.put());
    kp::ComPtr<IKpPrimitiveItem> sound;
    ASSERT_EQ(items->Item(KpVariant(int32_t(0)), sound.put()), S_OK);
    kp::ComPtr<IKpSelection> selection = selectOnly(frame, sound.get());
    ASSERT_TRUE(selection);
    EXPECT_TRUE(frame->OnFrameCommand(36837));
    settle(20);
    QToolBar* bar = frame->itemToolBar(13124, false);
    ASSERT_TRUE(bar && bar->isVisible());
    auto* position = bar->findChild<QSlider*>(u"Control42575"_qs);
    auto* volume = bar->findChild<QSlider*>(u"Control42576"_qs);
    ASSERT_TRUE(position && volume);
    kp::ComPtr<IKpItemVideo> media = kp::query<IKpItemVideo>(sound.get());
    ASSERT_TRUE(media);
    media->SetVolume(70);
    frame->OnTimer(timerMediaSliders);
    double length = 0, at = 0;
    LONG level = 0;
    media->GetLength(&length);
    media->GetPosition(&at);
    media->GetVolume(&level);
    const kp::young::MediaSliders expected = kp::young::mediaSlidersOf(length, at, level, false);
    EXPECT_EQ(position->value(), expected.position);
    EXPECT_EQ(position->isEnabled(), expected.positionEnabled) << "length " << length;
    EXPECT_EQ(volume->value(), int(std::lround(level / 10.0)));
    volume->setValue(3); // the teacher turns it down
    media->GetVolume(&level);
    EXPECT_EQ(level, 30);
}

// A video's bar: the loop buttons mark the range from the position slider's
// place at each press, and the slider paints it as a band along its groove
// between the two places (none before a range is marked).
TEST_F(YoungPupilFrame, TheVideosLoopRangeIsPaintedOnItsPositionSlider) {
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    QTemporaryDir folder;
    std::string why;
    if (!kptest::placeSelectedVideo(frame, folder, &why)) GTEST_SKIP() << why;
    ASSERT_TRUE(frame->OnFrameCommand(36837));
    settle(20);
    QToolBar* bar = frame->itemToolBar(13125, false);
    ASSERT_TRUE(bar && bar->isVisible()) << "no video bar";
    auto* position = bar->findChild<QSlider*>(u"Control42596"_qs);
    ASSERT_TRUE(position);
    const int width = position->width();
    ASSERT_GT(width, 40);
    EXPECT_FALSE(kptest::loopRangeColumns(position)) << "a range painted before any was marked";
    kp::frame::SetControlSlider(frame->window(), 42596, 30);
    ASSERT_TRUE(frame->OnFrameCommand(42605)); // loop begin
    kp::frame::SetControlSlider(frame->window(), 42596, 70);
    ASSERT_TRUE(frame->OnFrameCommand(42602)); // loop end
    ASSERT_EQ(kp::frame::ControlSliderSelection(frame->window(), 42596), (std::pair<int32_t, int32_t>{30, 70}));
    const auto band = kptest::loopRangeColumns(position);
    ASSERT_TRUE(band) << "the marked range is not painted";
    EXPECT_NEAR(band->first, width * 30 / 100, width / 10);
    EXPECT_NEAR(band->second, width * 70 / 100, width / 10);
    EXPECT_EQ(kptest::changedOutsideColumns(position, *band), 0) << "the groove or the handle is not painted as without a range";
}

// The Tools popup of the window panel offers the screen recorder and the
// shortcuts as the standard frame runs them, chosen as a pupil does (XTest on
// an X display): the shortcuts entry carries the signed-in user's programs
// and folders, and an entry opens its folder; the recorder is the sibling
// recorder Capturel with its options when it stands beside the program, else
// the frame's own recorder (a stand-in ffmpeg of the program folder records,
// a second press stops it and the save is offered, here cancelled). Without
// a plug-in that takes it, the screen capture stays greyed.
TEST_F(YoungPupilFrame, TheToolsPopupsRecorderAndShortcutsRunAsInTheStandardFrame) {
    const bool onX = QGuiApplication::platformName() == u"xcb";
    std::unique_ptr<kptest::XInput> input;
    if (onX) {
        input = std::make_unique<kptest::XInput>();
        if (!input->ok()) GTEST_SKIP() << "no X display to drive";
        m_screens.setScreens({{QGuiApplication::primaryScreen()->geometry(), true, {}}});
    }
    const auto click = [&](QWidget* on, QPoint at) {
        if (input) input->click(on->mapToGlobal(at));
        else QTest::mouseClick(on, Qt::LeftButton, {}, at);
    };
    QTemporaryDir resources;
    KpConfigUser* user = makeUser();
    user->externalResource = QStringList{resources.path()};
    CPreschoolEducationFrame* frame = makeYoungFrame();
    ASSERT_TRUE(frame);
    auto* panel = qobject_cast<kp::flash::CKpWindowPanel*>(panelOf(frame->windowPanel()));
    ASSERT_TRUE(panel);
    ASSERT_TRUE(kptest::waitFor([&] { return panel->isVisible(); }));
    settle(300);
    QStringList started, opened;
    toolLauncher().start = [&](const QString& program, const QStringList& arguments) {
        started << QFileInfo(program).fileName() + u'|' + arguments.join(u' ');
        return true;
    };
    toolLauncher().openUrl = [&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    };
    // The Tools button, then the entry of the command (its popup: the entry of the entry).
    const auto chooseTool = [&](int32_t id, int32_t inner = 0) {
        const int tools = panel->ButtonOf(u"IDR_PRESCHOOLEDU_SUB_TOOLS"_qs);
        ASSERT_GE(tools, 0);
        const QPoint at = panel->controls()[tools].rect.center();
        QCursor::setPos(panel->mapToGlobal(at));
        click(panel, at);
        QMenu* popup = nullptr;
        ASSERT_TRUE(kptest::waitFor([&] { return (popup = frame->commandPopup()) && popup->isVisible(); })) << "no Tools popup";
        settle(100);
        QAction* entry = nullptr;
        for (QAction* a : popup->actions())
            if (a->data().toInt() == id) entry = a;
        ASSERT_TRUE(entry) << id << " is not in the Tools popup";
        ASSERT_TRUE(entry->isEnabled()) << id << " is greyed";
        click(popup, popup->actionGeometry(entry).center());
        if (!inner) return;
        QMenu* sub = entry->menu();
        ASSERT_TRUE(sub);
        ASSERT_TRUE(kptest::waitFor([&] { return sub->isVisible(); })) << "the popup of " << id << " did not open";
        settle(100);
        QAction* innerEntry = nullptr;
        for (QAction* a : sub->actions())
            if (a->data().toInt() == inner) innerEntry = a;
        ASSERT_TRUE(innerEntry) << inner << " is not in the popup of " << id;
        if (onX) {
            input->screen().copy(popup->geometry().united(sub->geometry()).adjusted(-4, -4, 4, 4))
                .save(kptest::testOutputFile(QStringLiteral("young-tools-shortcuts.png")));
        }
        click(sub, sub->actionGeometry(innerEntry).center());
    };

    // The popup: recorder and shortcuts usable, the capture greyed; Escape closes it.
    frame->OpenCommandPopup(12276, QPoint(300, 300));
    settle(30);
    QMenu* popup = frame->commandPopup();
    ASSERT_TRUE(popup);
    QHash<int32_t, QAction*> entries;
    for (QAction* a : popup->actions()) entries.insert(a->data().toInt(), a);
    ASSERT_TRUE(entries.value(37931) && entries.value(38057) && entries.value(37933));
    EXPECT_TRUE(entries.value(37931)->isEnabled());
    EXPECT_TRUE(entries.value(38057)->isEnabled());
    EXPECT_FALSE(entries.value(37933)->isEnabled()) << "no plug-in takes the screen capture here";
    QTest::keyClick(popup, Qt::Key_Escape);
    settle(30);
    EXPECT_FALSE(popup->isVisible());

    // The shortcuts: the user's folder, opened by the desktop.
    chooseTool(38057, 37957);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(kptest::waitFor([&] { return !opened.isEmpty(); })) << "the folder was not opened";
    EXPECT_EQ(opened, QStringList{QFileInfo(resources.path()).absoluteFilePath()});

    // The sibling recorder with its two options.
    QTemporaryDir program;
    kp::frame::setProgramFolder(program.path());
    ASSERT_TRUE(writeProgram(program.filePath(u"Capturel"_qs)));
    chooseTool(37931);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(kptest::waitFor([&] { return !started.isEmpty(); }));
    EXPECT_EQ(started, QStringList{u"Capturel|0,0"_qs});
    kp::frame::setProgramFolder(QString());

    // The frame's own recorder: a stand-in ffmpeg records until pressed again
    // (what it was given and answered is written aside and moved in whole, so
    // that a file that is there is complete).
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":77");
    QTemporaryDir folderOfProgram;
    m_builder->programFolder = folderOfProgram.path() + u'/';
    const QString ffmpeg = folderOfProgram.filePath(u"ffmpeg"_qs);
    {
        QFile script(ffmpeg);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nfor a in \"$@\"; do out=\"$a\"; done\nprintf '%s\\n' \"$@\" > \"$0.args.part\"\nmv \"$0.args.part\" \"$0.args\"\n"
                     "printf 'video' > \"$out\"\nread answer\nprintf '%s\\n' \"$answer\" > \"$0.stdin.part\"\nmv \"$0.stdin.part\" \"$0.stdin\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    chooseTool(37931);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(ffmpeg + u".args"_qs); }, 10000)) << "the recorder did not start";
    QFile args(ffmpeg + u".args"_qs);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_TRUE(args.readAll().contains("x11grab"));
    // The save dialog is cancelled, every message answered.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) box->accept();
        else if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    answerer.start(10);
    chooseTool(37931);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(ffmpeg + u".stdin"_qs); }, 10000)) << "the second press did not stop it";
    QFile answered(ffmpeg + u".stdin"_qs);
    ASSERT_TRUE(answered.open(QIODevice::ReadOnly));
    EXPECT_EQ(answered.readAll().trimmed(), "q");
    answerer.stop();
    if (display.isNull()) qunsetenv("DISPLAY");
    else qputenv("DISPLAY", display);
    m_builder->programFolder.clear();
    resetToolLauncher();
}
