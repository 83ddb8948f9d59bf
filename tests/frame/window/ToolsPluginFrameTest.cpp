// The on-screen tools plug-in in the standard frame on a real display
// (FrameToolsUnderXvfb, with a compositor when one is installed): the plug-in
// connects, Tools > Ruler reaches it and opens the ruler, a line drawn along
// the ruler with the X server's own pointer becomes a measured segment on the
// slide, and a click through the ruler's empty corner reaches the canvas.
#include "frame/commands/XTestBackend.h"
#include "interfaces/IKpMath2DShapes.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/input/KpInput.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/KpFakeApplication.h"
#include "support/TestOutput.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QPointer>
#include <QRegion>

#include <algorithm>
#include <cmath>

#include "support/Waits.h"
#include "tests/frame/window/XInputKit.h"

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void drained() { kptest::eventsDrained(); }

// What the program's XTest backend sent, processed and taken.
void taken(const QPoint& at, unsigned buttons) {
    EXPECT_TRUE(kptest::backendInputTaken(at, buttons)) << "the pointer's input was not taken";
}

// The frame where it was put, and what that posted handled.
void placed(CKpMFCMainFrame* frame) {
    EXPECT_TRUE(kptest::waitUntilPlaced(frame->window())) << "the window is not where it was put";
    drained();
}

kp::ComPtr<IKpPrimitiveItems> itemsOf(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) && slide)
        slide->get_PrimitiveItems(items.put());
    return items;
}

QStringList itemNames(IKpPresentation* p) {
    QStringList names;
    kp::ComPtr<IKpPrimitiveItems> items = itemsOf(p);
    ULONG count = 0;
    if (items) items->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        QString name;
        if (SUCCEEDED(items->Item(KpVariant(int32_t(i)), item.put())) && item) item->get_Type(&name);
        names << name;
    }
    return names;
}

// Counts the presses that reach a widget.
class PressCounter : public QObject {
public:
    int presses = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) ++presses;
        return false;
    }
};

class ToolsPluginFrame : public kptest::FrameFixture {
protected:
    void SetUp() override {
        kptest::FrameFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    }
    // The built plug-ins connected over an application with the lesson as
    // its presentation; null when the tools plug-in is not among them.
    kp::ComPtr<kptest::FakeApplication> connectTools(IKpPresentation* lesson) {
        auto app = kptest::FakeApplication::create();
        app->mainFrame = kp::ComPtr<IKpMainFrame>(m_object.get());
        app->keepsPresentation = true;
        app->current = kp::ComPtr<IKpPresentation>(lesson);
        IKpPluginMgr* manager = m_object->pluginManager();
        const QString folder = QFileInfo(QStringLiteral(KP_MARMALO)).absolutePath() + QStringLiteral("/Plugin");
        if (!manager || manager->Init(6, app.get(), pluginMsgRegisterAll, folder) != S_OK) return {};
        kp::ComPtr<IKpPlugins> plugins;
        LONG count = 0;
        if (FAILED(manager->get_Plugins(plugins.put())) || !plugins) return {};
        plugins->get_Count(&count);
        for (LONG i = 0; i < count; ++i) {
            kp::ComPtr<IKpPlugin> plugin;
            QString guid;
            if (plugins->get_pLugin(i, plugin.put()) == S_OK && plugin && SUCCEEDED(plugin->get_GUID(&guid)) &&
                guid == u"{586F436A-E914-435C-A9F3-04CE2CA0EFF0}")
                return app;
        }
        return {};
    }
    // Opens a tool from the Tools menu; answers its new window of that size.
    QWidget* openFromToolsMenu(CKpMFCMainFrame* frame, int32_t command, QSize size) {
        QMenu* tools = frame->window()->findChild<QMenu*>(QStringLiteral("Menu12251"));
        QAction* action = nullptr;
        if (tools)
            for (QAction* a : tools->actions())
                if (a->data().toInt() == command) action = a;
        if (!action) return nullptr;
        frame->idleUpdate();
        if (!action->isEnabled()) return nullptr;
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        action->trigger();
        QWidget* opened = nullptr;
        kptest::waitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (!before.contains(w) && w->isVisible() && w->size() == size) opened = w;
            return opened != nullptr;
        });
        return opened;
    }
};

// p turned about c by the angle (degrees, clockwise on the screen).
QPoint turnedAbout(QPointF c, QPointF p, double degrees) {
    const double a = degrees * 3.141592653589793 / 180, dx = p.x() - c.x(), dy = p.y() - c.y();
    return QPoint(int(std::lround(c.x() + std::cos(a) * dx - std::sin(a) * dy)),
                  int(std::lround(c.y() + std::sin(a) * dx + std::cos(a) * dy)));
}

} // namespace

TEST_F(ToolsPluginFrame, TheRulerFromTheToolsMenuDrawsASegmentOnTheSlide) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->move(0, 0);
    frame->window()->resize(1280, 860);
    frame->window()->activateWindow();
    placed(frame);
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    auto app = connectTools(lesson);
    IKpPluginMgr* manager = m_object->pluginManager();
    ASSERT_TRUE(manager);
    ASSERT_TRUE(app);

    // Tools > Ruler: enabled once the plug-in takes it, and it opens the ruler.
    QMenu* tools = frame->window()->findChild<QMenu*>(QStringLiteral("Menu12251"));
    ASSERT_TRUE(tools);
    QAction* ruler = nullptr;
    for (QAction* a : tools->actions())
        if (a->data().toInt() == 37939) ruler = a;
    ASSERT_TRUE(ruler);
    frame->idleUpdate();
    EXPECT_TRUE(ruler->isEnabled());
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    m_events->plugin.clear();
    ruler->trigger();
    QWidget* window = nullptr;
    kptest::waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && w->size() == QSize(462, 462)) window = w;
        return window != nullptr;
    });
    EXPECT_TRUE(m_events->plugin.contains(QStringLiteral("plugin:1:ID_TOOL_RULER")));
    ASSERT_TRUE(window) << "the ruler's window";

    QString why;
    std::unique_ptr<kp::input::InputBackend> pointer = createXTestBackend(&why);
    if (!pointer) GTEST_SKIP() << why.toStdString();
    using kp::input::Source;
    using kp::input::Button;
    // The middle ruler's scale edge: its skin's top-left corner is (3, 199) in the window.
    const QPoint edge = window->mapToGlobal(QPoint(3, 199));
    const int itemsBefore = int(itemNames(lesson).size());
    pointer->moveTo(Source::System, edge.x() + 40, edge.y() + 6);
    taken(QPoint(edge.x() + 40, edge.y() + 6), 0);
    pointer->button(Source::System, Button::Left, true);
    taken(QPoint(edge.x() + 40, edge.y() + 6), Button1Mask);
    for (int x = 60; x <= 300; x += 40) {
        pointer->moveTo(Source::System, edge.x() + x, edge.y() + 8);
        taken(QPoint(edge.x() + x, edge.y() + 8), Button1Mask);
    }
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("tools-ruler-drawing.png")));
    pointer->button(Source::System, Button::Left, false);
    taken(QPoint(edge.x() + 300, edge.y() + 8), 0);
    kptest::waitFor([&] { return int(itemNames(lesson).size()) > itemsBefore; });
    const QStringList names = itemNames(lesson);
    ASSERT_EQ(names.size(), itemsBefore + 1);
    EXPECT_EQ(names.last(), QStringLiteral("KpMath2DGeoSegment"));
    // The segment lies on the slide where it was drawn on the screen, through
    // the canvas's zoom and scrolling.
    {
        kp::ComPtr<IKpPrimitiveItems> items = itemsOf(lesson);
        kp::ComPtr<IKpPrimitiveItem> segment;
        ASSERT_EQ(items->Item(KpVariant(int32_t(names.size() - 1)), segment.put()), S_OK);
        float x = 0, y = 0, w = 0, h = 0;
        segment->GetBoundingBox(&x, &y, &w, &h);
        QWidget* canvasWidget = frame->currentCanvasWidget();
        ASSERT_TRUE(canvasWidget);
        const QTransform view = canvasWidget->property("kpPageTransform").value<QTransform>();
        const QRectF onScreen = view.mapRect(QRectF(x, y, w, h)).translated(QPointF(canvasWidget->mapToGlobal(QPoint(0, 0))));
        EXPECT_NEAR(onScreen.center().y(), edge.y(), 4) << "drawn along the scale edge";
        EXPECT_NEAR(onScreen.left(), edge.x() + 40, 8);
        EXPECT_NEAR(onScreen.right(), edge.x() + 300, 8);
    }
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("tools-ruler-line.png")));

    // The window's empty corner lets a click through to the canvas beneath.
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    const QPoint corner = window->mapToGlobal(QPoint(6, 6));
    ASSERT_TRUE(QRect(canvas->mapToGlobal(QPoint(0, 0)), canvas->size()).contains(corner)) << "the ruler lies over the canvas";
    PressCounter counter;
    canvas->installEventFilter(&counter);
    pointer->moveTo(Source::System, corner.x(), corner.y());
    taken(corner, 0);
    pointer->button(Source::System, Button::Left, true);
    pointer->button(Source::System, Button::Left, false);
    taken(corner, 0);
    canvas->removeEventFilter(&counter);
    EXPECT_EQ(counter.presses, 1);
    // The canvas's own tool took the click; the ruler drew nothing more.
    EXPECT_EQ(itemNames(lesson).count(QStringLiteral("KpMath2DGeoSegment")), 1) << itemNames(lesson).join(u',').toStdString();
    manager->Uninit(KpVariant(int32_t(0)));
}

// Tools > Compasses: the pencil swung a quarter turn and then a whole turn
// round the needle with the X server's pointer gives an arc and a circle;
// Tools > Protractor, "Angle" from its menu and a stroke round its scale an
// angle. The lesson keeps all three through saving and opening.
TEST_F(ToolsPluginFrame, TheCompassesAndTheProtractorSwingArcsCirclesAndAnglesOntoTheSlide) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->move(0, 0);
    frame->window()->resize(1280, 860);
    frame->window()->activateWindow();
    placed(frame);
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    auto app = connectTools(lesson);
    ASSERT_TRUE(app) << "the tools plug-in connects";
    IKpPluginMgr* manager = m_object->pluginManager();
    QString why;
    std::unique_ptr<kp::input::InputBackend> pointer = createXTestBackend(&why);
    if (!pointer) GTEST_SKIP() << why.toStdString();
    using kp::input::Button;
    using kp::input::Source;
    // Drags along the path; the screen is saved before the release, with the preview.
    auto drag = [&](const QList<QPoint>& path, const QString& shot) {
        pointer->moveTo(Source::System, path.first().x(), path.first().y());
        taken(path.first(), 0);
        pointer->button(Source::System, Button::Left, true);
        taken(path.first(), Button1Mask);
        for (const QPoint& p : path.mid(1)) {
            pointer->moveTo(Source::System, p.x(), p.y());
            taken(p, Button1Mask);
        }
        QGuiApplication::primaryScreen()->grabWindow(0).save(kptest::testOutputFile(shot + QStringLiteral(".png")));
        pointer->button(Source::System, Button::Left, false);
        taken(path.last(), 0);
    };
    auto click = [&](QPoint at) {
        pointer->moveTo(Source::System, at.x(), at.y());
        taken(at, 0);
        pointer->button(Source::System, Button::Left, true);
        pointer->button(Source::System, Button::Left, false);
        taken(at, 0);
    };
    // Clicks the item of the instrument's open menu (once it is open).
    auto choose = [&](const QString& text) {
        kptest::waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* chosen = nullptr;
        if (menu)
            for (QAction* a : menu->actions())
                if (a->text() == text) chosen = a;
        if (!chosen) return false;
        click(menu->mapToGlobal(menu->actionGeometry(chosen).center()));
        return true;
    };
    auto around = [](QPointF centre, QPoint from, double degrees) {
        QList<QPoint> path{from};
        const int steps = int(std::ceil(std::fabs(degrees) / 10));
        for (int i = 1; i <= steps; ++i) path << turnedAbout(centre, QPointF(from), degrees * i / steps);
        return path;
    };

    // The compasses over the whole screen; the middle legs (21 x 256) hang
    // from the hinge 256 pixels above the screen's middle, opened 30 degrees.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QWidget* compasses = openFromToolsMenu(frame, 37938, screen);
    ASSERT_TRUE(compasses) << "the compasses' window over the screen";
    EXPECT_TRUE(m_events->plugin.contains(QStringLiteral("plugin:1:ID_TOOL_COMPASS")));
    const QPointF hinge(screen.width() / 2, screen.height() / 2 - 256);
    const QPointF needle = QPointF(turnedAbout(hinge, QPointF(screen.width() / 2, screen.height() / 2), -15));
    const QPoint pencilGrip = turnedAbout(hinge, hinge + QPointF(-10.5, 224), 15); // the left leg's lower quarter
    const int before = int(itemNames(lesson).size());
    const QList<QPoint> quarter = around(needle, pencilGrip, 90);
    drag(quarter, QStringLiteral("tools-compasses-swinging"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("tools-compasses-arc.png")));
    // The pencil's grip went round with the pointer.
    drag(around(needle, quarter.last(), 365), QStringLiteral("tools-compasses-whole-turn"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("tools-compasses-circle.png")));
    kptest::waitFor([&] { return int(itemNames(lesson).size()) >= before + 2; });
    QStringList names = itemNames(lesson);
    ASSERT_EQ(names.size(), before + 2) << names.join(u',').toStdString();
    EXPECT_EQ(names.at(before), QStringLiteral("KpMath2DNewArc"));
    EXPECT_EQ(names.at(before + 1), QStringLiteral("KpMath2DCircle"));

    // "Sector" from the compasses' menu (a click on the head, which went
    // round with the pencil), then a swing: a sector without fill.
    const double swung = 90 + 365;
    click(turnedAbout(needle, QPointF(screen.width() / 2, hinge.y() - 79 + 30), swung));
    ASSERT_TRUE(choose(QStringLiteral("Sector"))) << "the compasses' menu";
    drag(around(needle, turnedAbout(needle, QPointF(pencilGrip), swung), 60), QStringLiteral("tools-compasses-sector"));
    kptest::waitFor([&] { return int(itemNames(lesson).size()) >= before + 3; });
    names = itemNames(lesson);
    ASSERT_EQ(names.size(), before + 3) << names.join(u',').toStdString();
    {
        kp::ComPtr<IKpPrimitiveItem> item;
        ASSERT_EQ(itemsOf(lesson)->Item(KpVariant(int32_t(before + 2)), item.put()), S_OK);
        kp::ComPtr<IKpMath2DNewArc> sector = kp::query<IKpMath2DNewArc>(item.get());
        ASSERT_TRUE(sector);
        int32_t kind = 0;
        VARIANT_BOOL filled = VARIANT_TRUE;
        sector->get_KindType(&kind);
        sector->get_IsFill(&filled);
        EXPECT_EQ(kind, 2);
        EXPECT_EQ(filled, VARIANT_FALSE);
    }

    // The protractor, centred over the frame; its menu chooses "Angle".
    QWidget* protractor = openFromToolsMenu(frame, 37937, QSize(429, 436));
    ASSERT_TRUE(protractor) << "the protractor's window";
    const QPoint centre = protractor->mapToGlobal(QPoint(214, 218));
    click(centre + QPoint(-60, -20));
    ASSERT_TRUE(choose(QStringLiteral("Angle"))) << "a click on the flat part opens the menu";
    drag(around(QPointF(centre), centre + QPoint(0, -200), 60), QStringLiteral("tools-protractor-sweeping"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("tools-protractor-angle.png")));
    kptest::waitFor([&] { return int(itemNames(lesson).size()) >= before + 4; });
    names = itemNames(lesson);
    ASSERT_EQ(names.size(), before + 4) << names.join(u',').toStdString();
    EXPECT_EQ(names.last(), QStringLiteral("KpMath2DAngle"));

    // Saved and opened again, the slide holds the three.
    const QString path = file(QStringLiteral("Instruments.tev"));
    ASSERT_EQ(lesson->FileSaveAs(path), S_OK);
    ASSERT_EQ(m_object->FileNew(KpVariant()), S_OK);
    ASSERT_EQ(m_object->FileOpen(path), S_OK);
    kptest::waitFor([&] { return frame->currentPresentation() && itemNames(frame->currentPresentation()).contains(QStringLiteral("KpMath2DAngle")); });
    IKpPresentation* reopened = frame->currentPresentation();
    ASSERT_TRUE(reopened);
    const QStringList read = itemNames(reopened);
    for (const char* type : {"KpMath2DNewArc", "KpMath2DCircle", "KpMath2DAngle"})
        EXPECT_TRUE(read.contains(QString::fromLatin1(type))) << type << " in " << read.join(u',').toStdString();
    compasses->hide();
    protractor->hide();
    kptest::screenAtRest(30000, 300); // for the picture
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("tools-instruments-reopened.png")));
    manager->Uninit(KpVariant(int32_t(0)));
}

// Tools > Screen capture, "Region" and a rectangle dragged over the frozen
// screen with the X server's pointer: the picture goes to the picture tool,
// and a click on the canvas places it on the slide.
TEST_F(ToolsPluginFrame, TheScreenCaptureRegionPutsAPictureOnTheSlide) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->move(0, 0);
    frame->window()->resize(1280, 860);
    frame->window()->activateWindow();
    placed(frame);
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    auto app = connectTools(lesson);
    ASSERT_TRUE(app) << "the tools plug-in connects";
    IKpPluginMgr* manager = m_object->pluginManager();
    QString why;
    std::unique_ptr<kp::input::InputBackend> pointer = createXTestBackend(&why);
    if (!pointer) GTEST_SKIP() << why.toStdString();
    using kp::input::Button;
    using kp::input::Source;
    auto topLevel = [](const char* name) -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
        return nullptr;
    };
    QMenu* tools = frame->window()->findChild<QMenu*>(QStringLiteral("Menu12251"));
    ASSERT_TRUE(tools);
    QAction* capture = nullptr;
    for (QAction* a : tools->actions())
        if (a->data().toInt() == 37933) capture = a;
    ASSERT_TRUE(capture);
    frame->idleUpdate();
    ASSERT_TRUE(capture->isEnabled());
    capture->trigger();
    QWidget* dialog = nullptr;
    kptest::waitFor([&] { return (dialog = topLevel("Dialog118")) != nullptr; });
    ASSERT_TRUE(dialog) << "the capture dialog";
    auto* region = dialog->findChild<QAbstractButton*>(QStringLiteral("10302"));
    ASSERT_TRUE(region);
    const QImage withFrame = kptest::screenAtRest(30000, 300);
    withFrame.save(kptest::testOutputFile(QStringLiteral("tools-capture-dialog.png")));
    const QPoint button = region->mapToGlobal(region->rect().center());
    pointer->moveTo(Source::System, button.x(), button.y());
    taken(button, 0);
    pointer->button(Source::System, Button::Left, true);
    pointer->button(Source::System, Button::Left, false);
    QWidget* overlay = nullptr;
    kptest::waitFor([&] { return (overlay = topLevel("Dialog119")) != nullptr; });
    ASSERT_TRUE(overlay) << "the frozen screen";
    EXPECT_FALSE(dialog->isVisible());
    // Writing content off: the frame left the screen before the shot, so the
    // frozen screen shows what lies beneath it, not the frame.
    EXPECT_FALSE(frame->window()->isVisible());
    const QImage frozen = kptest::screenAtRest(30000, 300);
    frozen.save(kptest::testOutputFile(QStringLiteral("tools-capture-frozen.png")));
    int same = 0, looked = 0;
    for (int y = 0; y < 860; y += 7)
        for (int x = 0; x < 1280; x += 7, ++looked) same += frozen.pixel(x, y) == withFrame.pixel(x, y);
    EXPECT_LT(same, looked / 3) << "the frozen screen still shows the frame";
    pointer->moveTo(Source::System, 300, 250);
    taken(QPoint(300, 250), 0);
    pointer->button(Source::System, Button::Left, true);
    for (int k = 1; k <= 5; ++k) {
        pointer->moveTo(Source::System, 300 + 40 * k, 250 + 30 * k);
        taken(QPoint(300 + 40 * k, 250 + 30 * k), Button1Mask);
    }
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("tools-capture-region.png")));
    pointer->button(Source::System, Button::Left, false);
    kptest::waitFor([&] { return dialog->isVisible() && frame->window()->isVisible(); });
    EXPECT_TRUE(dialog->isVisible()) << "the dialog comes back";
    EXPECT_TRUE(frame->window()->isVisible());
    // The pen holds the picture now: a click on the canvas places it.
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    const int before = int(itemNames(lesson).size());
    const QPoint spot = canvas->mapToGlobal(QPoint(canvas->width() / 3, canvas->height() / 3));
    pointer->moveTo(Source::System, spot.x(), spot.y());
    taken(spot, 0);
    pointer->button(Source::System, Button::Left, true);
    pointer->button(Source::System, Button::Left, false);
    taken(spot, 0);
    kptest::waitFor([&] { return int(itemNames(lesson).size()) > before; });
    const QStringList names = itemNames(lesson);
    ASSERT_EQ(names.size(), before + 1) << names.join(u',').toStdString();
    EXPECT_EQ(names.last(), QStringLiteral("KpImagePic"));
    {
        kp::ComPtr<IKpPrimitiveItem> picture;
        ASSERT_EQ(itemsOf(lesson)->Item(KpVariant(int32_t(names.size() - 1)), picture.put()), S_OK);
        float x = 0, y = 0, w = 0, h = 0;
        picture->GetBoundingBox(&x, &y, &w, &h);
        EXPECT_NEAR(w, 200, 2) << "the dragged rectangle's size";
        EXPECT_NEAR(h, 150, 2);
    }
    dialog->hide();
    kptest::screenAtRest(30000, 300); // for the picture
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("tools-capture-placed.png")));
    manager->Uninit(KpVariant(int32_t(0)));
}

// Every instrument and screen shade of the Tools menu closes as a teacher
// expects: Escape (through XTest), its visible close button, and its menu
// on a right-click anywhere on it; opened and closed fifty times each, no
// window or timer stays behind.
TEST_F(ToolsPluginFrame, EveryInstrumentAndShadeClosesWithEscapeItsButtonAndHasItsMenuOnARightClick) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->move(0, 0);
    frame->window()->resize(1280, 860);
    frame->window()->activateWindow();
    kptest::waitFor([&] { return frame->window()->windowHandle() && frame->window()->windowHandle()->isExposed(); });
    drained();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    auto app = connectTools(lesson);
    ASSERT_TRUE(app) << "the tools plug-in connects";
    QString why;
    std::unique_ptr<kp::input::InputBackend> pointer = createXTestBackend(&why);
    if (!pointer) GTEST_SKIP() << why.toStdString();
    using kp::input::Button;
    using kp::input::Source;
    QMenu* toolsMenu = frame->window()->findChild<QMenu*>(QStringLiteral("Menu12251"));
    ASSERT_TRUE(toolsMenu);
    const auto actionOf = [&](int32_t command) -> QAction* {
        for (QAction* a : toolsMenu->actions())
            if (a->data().toInt() == command) return a;
        return nullptr;
    };
    // The windows a tool opened: the new visible top-level windows but its close button.
    // Waits until the tool's window and its close button show.
    const auto openTool = [&](QAction* action, QWidget** closeButton) {
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        action->trigger();
        QList<QWidget*> opened;
        kptest::waitFor([&] {
            opened.clear();
            *closeButton = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == u"ToolCloseButton") *closeButton = w;
                else if (!before.contains(w) && w->isVisible() && !qobject_cast<QMenu*>(w)) opened << w;
            // A tool may keep its window from an earlier opening: the window shown again.
            if (opened.isEmpty())
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w != frame->window() && w->objectName() != u"ToolCloseButton" && !qobject_cast<QMenu*>(w) &&
                        w->parentWidget() == frame->window())
                        opened << w;
            return !opened.isEmpty() && *closeButton;
        });
        drained();
        return opened;
    };
    const auto gone = [](const QList<QPointer<QWidget>>& windows) {
        return std::all_of(windows.begin(), windows.end(), [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
    };
    const auto guarded = [](const QList<QWidget*>& windows) {
        QList<QPointer<QWidget>> out;
        for (QWidget* w : windows) out << w;
        return out;
    };
    const auto pressEscape = [&] {
        pointer->key(0x1B, true, false);
        pointer->key(0x1B, false, false);
        drained();
    };
    const auto clickAt = [&](QPoint at, Button button) {
        pointer->moveTo(Source::System, at.x(), at.y());
        taken(at, 0);
        pointer->button(Source::System, button, true);
        pointer->button(Source::System, button, false);
        taken(at, 0);
    };
    struct Tool {
        const char* name;
        int32_t command;
    };
    const Tool tools[] = {{"ruler", 37939},     {"compasses", 37938},  {"protractor", 37937}, {"30-60 triangle", 37941},
                          {"45-45 triangle", 37942}, {"spotlight", 37932}, {"curtain", 37950}};
    // The X server's keyboard focus on a shown window of this program but a
    // menu: a closed menu gives it back a moment after it goes.
    const auto keysOnAWindow = [] {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->display()) return true;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(x11->display(), &focus, &revert);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMenu*>(w) && w->internalWinId() == WId(focus)) return true;
        return false;
    };
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        QAction* action = actionOf(tool.command);
        ASSERT_TRUE(action);
        frame->idleUpdate();
        ASSERT_TRUE(action->isEnabled());

        // Escape closes it.
        QWidget* button = nullptr;
        QList<QPointer<QWidget>> windows = guarded(openTool(action, &button));
        ASSERT_FALSE(windows.isEmpty()) << "no window opened";
        ASSERT_TRUE(button) << "no close button shows";
        EXPECT_TRUE(button->isVisible());
        pressEscape();
        EXPECT_TRUE(kptest::waitFor([&] { return gone(windows); })) << "Escape left the tool open";

        // Its close button closes it.
        button = nullptr;
        windows = guarded(openTool(action, &button));
        ASSERT_TRUE(button);
        clickAt(button->mapToGlobal(button->rect().center()), Button::Left);
        EXPECT_TRUE(kptest::waitFor([&] { return gone(windows); })) << "the close button left the tool open";

        // A right-click on it opens its menu (which Escape closes first, then the tool).
        button = nullptr;
        windows = guarded(openTool(action, &button));
        ASSERT_FALSE(windows.isEmpty());
        QWidget* main = windows.first();
        const QRegion shape = main->mask().isEmpty() ? QRegion(main->rect()) : main->mask();
        QPoint inside = shape.boundingRect().center();
        for (const QRect& r : shape)
            if (r.width() > 6 && r.height() > 6) {
                inside = r.center();
                break;
            }
        clickAt(main->mapToGlobal(inside), Button::Right);
        EXPECT_TRUE(kptest::waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }))
            << "no menu on a right-click";
        pressEscape();
        EXPECT_TRUE(kptest::waitFor([] { return !QApplication::activePopupWidget(); }));
        // The menu's Escape is handled once the menu is gone: the tool had its chance to close.
        drained();
        EXPECT_FALSE(gone(windows)) << "the menu's Escape closed the tool too";
        EXPECT_TRUE(kptest::waitFor(keysOnAWindow)) << "the keyboard did not come back from the menu";
        pressEscape();
        EXPECT_TRUE(kptest::waitFor([&] { return gone(windows); }));

        // Fifty more times: nothing stays behind.
        drained();
        const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
        const qsizetype timersBefore = qApp->findChildren<QTimer*>().size() + frame->window()->findChildren<QTimer*>().size();
        for (int round = 0; round < 50; ++round) {
            QWidget* ignored = nullptr;
            const QList<QPointer<QWidget>> shown = guarded(openTool(action, &ignored));
            ASSERT_FALSE(shown.isEmpty()) << "round " << round;
            QTest::keyClick(frame->window(), Qt::Key_Escape);
            ASSERT_TRUE(kptest::waitFor([&] { return gone(shown); })) << "round " << round;
        }
        drained();
        EXPECT_LE(QApplication::topLevelWidgets().size(), windowsBefore) << "windows were left behind";
        EXPECT_LE(qApp->findChildren<QTimer*>().size() + frame->window()->findChildren<QTimer*>().size(), timersBefore)
            << "timers were left behind";
    }
}
