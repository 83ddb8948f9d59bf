// The canvas window on the offscreen platform: strokes drawn with the mouse
// land on the slide and in its pixels and go again with undo; mouse, tablet,
// touch, key and drop events become the module list's message texts and the
// commands a user expects; bad drops are ignored; the fitted page's edges
// look the same after the canvas grew to the whole screen and shrank back.
#include "CanvasTestKit.h"

#include "canvas/paint/KpSlideCache.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpStroke.h"
#include "support/TestOutput.h"
#include "tests/support/Waits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QMimeData>
#include <QPointingDevice>
#include <QScreen>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace kptest;

namespace {

// The message texts without their tick field (the third separator's field).
QString withoutTick(const QString& text) {
    QStringList f = text.split(QLatin1Char(';'));
    if (f.size() > 3) f[3] = QStringLiteral("T");
    return f.join(QLatin1Char(';'));
}

QStringList routedTexts(const CanvasFixture& f) {
    QStringList out;
    for (const auto& [m, t] : f.routed) out << QStringLiteral("%1 %2").arg(m).arg(withoutTick(t));
    return out;
}

} // namespace

TEST(CanvasWindow, AMouseStrokeIsASmoothStrokeOnTheSlidePaintedAndUndone) {
    CanvasFixture f;
    ASSERT_TRUE(f.inkServer) << "the strokes server did not load";
    const QImage before = f.picture();
    ASSERT_EQ(inkedPixels(before, before.rect()), 0);

    std::vector<QPoint> path;
    for (int i = 0; i <= 30; ++i) path.emplace_back(60 + i * 8, 150 + int(40 * std::sin(i / 5.0)));
    f.drawWithMouse(path);

    ASSERT_EQ(f.itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> item;
    f.items()->Item(KpVariant(int32_t(0)), item.put());
    QString type;
    item->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpSmoothStroke"));
    kp::ComPtr<IKpStroke> stroke = kp::query<IKpStroke>(item.get());
    ASSERT_TRUE(stroke);
    LONG points = 0;
    stroke->GetPointsCount(&points);
    EXPECT_GE(points, 2);

    const QImage drawn = f.picture();
    savePictures(f.canvas, QStringLiteral("canvas-stroke"));
    // Ink along the pen's path, none far away from it.
    for (const QPoint& p : {path[0], path[10], path[20], path[30]})
        EXPECT_GT(inkedPixels(drawn, QRect(p - QPoint(4, 4), QSize(9, 9))), 0) << p.x() << "," << p.y();
    EXPECT_EQ(inkedPixels(drawn, QRect(0, 0, 400, 60)), 0);
    EXPECT_EQ(inkedPixels(drawn, QRect(0, 240, 400, 60)), 0);

    // Ctrl+Z on the canvas takes the stroke off the slide and the screen.
    QTest::keyClick(f.canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.itemCount(), 0u);
    const QImage undone = f.picture();
    EXPECT_EQ(inkedPixels(undone, undone.rect()), 0);
    QTest::keyClick(f.canvas, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.itemCount(), 1u);
    EXPECT_GT(inkedPixels(f.picture(), QRect(path[10] - QPoint(4, 4), QSize(9, 9))), 0);
}

// Writing copies the slide from its cache: the pen's moves render nothing of
// the slide, the finished stroke is rendered into the cache, and a repaint the
// document asks for reaches the window.
TEST(CanvasWindow, PenMovesCopyTheSlideFromItsCache) {
    CanvasFixture f;
    f.drawWithMouse({{40, 40}, {80, 60}, {120, 40}});
    QCoreApplication::processEvents();
    KpSlideCache& cache = f.presentation()->slides()->activeSlide()->cache();
    std::vector<QRectF> renders;
    cache.SetRenderObserver([&](int, const QRectF& area) { renders.push_back(area); });
    const auto paintNow = [&] { QCoreApplication::sendPostedEvents(f.canvas, QEvent::UpdateRequest); };

    QTest::mousePress(f.canvas, Qt::LeftButton, {}, {60, 200});
    paintNow();
    for (int x = 70; x <= 300; x += 10) {
        QTest::mouseMove(f.canvas, {x, 200 + x % 20});
        paintNow();
    }
    EXPECT_TRUE(renders.empty()) << renders.size() << " renders while writing";
    QTest::mouseRelease(f.canvas, Qt::LeftButton, {}, {300, 200});
    paintNow();
    ASSERT_FALSE(renders.empty());
    EXPECT_GT(inkedPixels(f.picture(), QRect(60, 190, 240, 30)), 50);
    EXPECT_GT(inkedPixels(f.picture(), QRect(40, 35, 80, 30)), 10);  // the first stroke still there

    renders.clear();
    f.presentation()->slides()->activeSlide()->put_NeedUpdateRect(VARIANT_TRUE);
    f.presentation()->RepaintRect(200, 20, 30, 30, VARIANT_FALSE);
    paintNow();
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_TRUE(renders[0].contains(QRectF(200, 20, 30, 30)));
    EXPECT_LT(renders[0].width() * renders[0].height(), 100.0 * 100.0);  // that area only
    cache.SetRenderObserver({});
}

// An item that changes its look by itself (a fill click sets its colour) and
// asks for a refresh is drawn again into the slide's picture: the canvas
// shows the new look, not the cached old one.
TEST(CanvasWindow, ARefreshedItemIsDrawnAgainIntoTheSlidesPicture) {
    CanvasFixture f;
    f.drawWithMouse({{60, 150}, {160, 150}, {260, 150}});
    ASSERT_EQ(f.itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> item;
    f.items()->Item(KpVariant(int32_t(0)), item.put());
    const auto blue = [](const QImage& image) {
        int n = 0;
        for (int y = 140; y <= 160; ++y)
            for (int x = 60; x <= 260; ++x) {
                const QRgb p = image.pixel(x, y);
                n += qBlue(p) > 180 && qGreen(p) < 80 && qRed(p) < 80 ? 1 : 0;
            }
        return n;
    };
    ASSERT_EQ(blue(f.picture()), 0);
    kp::ComPtr<IKpRenderProperty> look = kp::query<IKpRenderProperty>(item.get());
    ASSERT_TRUE(look);
    look->SetDrawColor(0xFF0000FFu);
    ASSERT_EQ(blue(f.picture()), 0) << "the window shows the slide's picture as it was made";
    QCoreApplication::processEvents();
    KpSlideCache& cache = f.presentation()->slides()->activeSlide()->cache();
    std::vector<QRectF> renders;
    cache.SetRenderObserver([&](int, const QRectF& area) { renders.push_back(area); });
    EXPECT_EQ(item->Refresh(), S_OK);
    QCoreApplication::processEvents();
    cache.SetRenderObserver({});
    ASSERT_EQ(renders.size(), 1u) << "the item's area drawn again";
    EXPECT_TRUE(renders[0].contains(boxOf(item.get())));
    EXPECT_GT(blue(f.picture()), 20) << "the stroke in its new colour";
}

TEST(CanvasWindow, MouseAndTabletEventsBecomeMessageTexts) {
    const QPointingDevice* stylus = [] {
        // Made once and kept to the end: Qt's device list must not outlive it.
        static auto* device = new QPointingDevice(QStringLiteral("test stylus"), 77, QInputDevice::DeviceType::Stylus,
                                                  QPointingDevice::PointerType::Pen,
                                                  QInputDevice::Capability::Position | QInputDevice::Capability::Pressure,
                                                  1, 3);
        return device;
    }();
    const struct {
        const char* name;
        std::function<void(CKpCanvasWidget*)> act;
        QStringList texts;
        QStringList moduleCalls;
    } cases[] = {
        {"press, drag, release",
         [](CKpCanvasWidget* c) {
             QTest::mousePress(c, Qt::LeftButton, {}, {10, 20});
             QTest::mouseMove(c, {15, 25});
             QTest::mouseRelease(c, Qt::LeftButton, {}, {15, 25});
         },
         {"513 0;10;20;T;-0.500000;0;", "1330 0;15;25;T;-0.500000;0;", "514 0;15;25;T;-0.500000;0;"},
         {"P0 down 10,20 -0.5", "P0 drag 15,25 -0.5", "P0 up 15,25 -0.5"}},
        {"a move without a button is a hover",
         [](CKpCanvasWidget* c) { QTest::mouseMove(c, {30, 40}); },
         {"512 0;30;40;T;-0.500000;0;"},
         {}},
        {"the right button writes nothing",
         [](CKpCanvasWidget* c) {
             QTest::mousePress(c, Qt::RightButton, {}, {10, 10});
             QTest::mouseRelease(c, Qt::RightButton, {}, {10, 10});
         },
         {},
         {}},
        {"the tablet hands its pressure on",
         [stylus](CKpCanvasWidget* c) {
             for (auto [type, x, pressure] : {std::tuple{QEvent::TabletPress, 50, 0.25}, {QEvent::TabletMove, 60, 0.75},
                                              {QEvent::TabletRelease, 60, 0.0}}) {
                 const QPointF at(x, 70);
                 QTabletEvent e(type, stylus, at, c->mapToGlobal(at), pressure, 0, 0, 0, 0, 0, {},
                                type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton,
                                type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
                 QApplication::sendEvent(c, &e);
             }
         },
         {"513 0;50;70;T;0.250000;0;", "1330 0;60;70;T;0.750000;0;", "514 0;60;70;T;0.000000;0;"},
         // the mouse path of the module list hands the modules no pressure
         {"P0 down 50,70 -0.5", "P0 drag 60,70 -0.5", "P0 up 60,70 -0.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasFixture f;
        c.act(f.canvas);
        EXPECT_EQ(routedTexts(f), c.texts);
        EXPECT_EQ(moduleLog(), c.moduleCalls);
        EXPECT_FALSE(f.canvas->pressed());
    }
}

TEST(CanvasWindow, TouchContactsBecomeTouchTextsAndThePrimaryOneDraws) {
    CanvasFixture f;
    static QPointingDevice* screen = QTest::createTouchDevice();
    QTest::touchEvent(f.canvas, screen).press(0, {100, 100});
    // A second writer: the finger lands well after the first (fingers that
    // land together are a gesture).
    kptest::letTimePass(CKpCanvasWidget::kGestureWindowMs + 100);
    QTest::touchEvent(f.canvas, screen).move(0, {110, 100}).press(1, {200, 200});
    QTest::touchEvent(f.canvas, screen).stationary(0).move(1, {210, 205});
    QTest::touchEvent(f.canvas, screen).release(0, {110, 100}).stationary(1);
    QTest::touchEvent(f.canvas, screen).release(1, {210, 205});
    const QStringList texts = routedTexts(f);
    // The primary contact drives the pointer path and is also told as a
    // contact; the second contact only as a contact.
    EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("^51[34] "))),
              (QStringList{"513 0;100;100;T;-0.500000;0;", "514 0;110;100;T;-0.500000;0;"}));
    EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("^[124] "))),
              (QStringList{"2 1;100;100;T;-0.500000;0;0;2;1;", "1 1;110;100;T;-0.500000;0;0;1;1;",
                           "2 0;200;200;T;-0.500000;0;1;2;0;", "1 0;210;205;T;-0.500000;0;1;1;0;",
                           "4 1;110;100;T;-0.500000;0;0;4;1;", "4 0;210;205;T;-0.500000;0;1;4;0;"}));
    EXPECT_FALSE(f.canvas->pressed());
    // The primary contact's stroke and the second contact's on its own pen.
    EXPECT_EQ(f.itemCount(), 2u);
}

TEST(CanvasWindow, KeysRunUndoRedoAndSlideNavigation) {
    CanvasFixture f({400, 300}, 4);
    auto shown = [&] {
        int32_t id = -1;
        f.presentation()->slides()->get_ShowSlideID(&id);
        return id;
    };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int32_t slide;
    } cases[] = {
        {Qt::Key_PageDown, {}, 1}, {Qt::Key_PageDown, {}, 2},          {Qt::Key_PageUp, {}, 1},
        {Qt::Key_End, Qt::ControlModifier, 3}, {Qt::Key_PageDown, {}, 3}, {Qt::Key_Home, {}, 3},
        {Qt::Key_Home, Qt::ControlModifier, 0}, {Qt::Key_PageUp, {}, 0},   {Qt::Key_End, {}, 0},
    };
    ASSERT_EQ(shown(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(QTest::toString(QKeySequence(c.key | c.modifiers)));
        QTest::keyClick(f.canvas, c.key, c.modifiers);
        EXPECT_EQ(shown(), c.slide);
    }
    // Undo without a command does nothing; a plain Z is no undo.
    f.drawWithMouse({{20, 20}, {80, 80}});
    ASSERT_EQ(f.itemCount(), 1u);
    QTest::keyClick(f.canvas, Qt::Key_Z);
    EXPECT_EQ(f.itemCount(), 1u);
    QTest::keyClick(f.canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.itemCount(), 0u);
    QTest::keyClick(f.canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.itemCount(), 0u);
}

TEST(CanvasWindow, ADroppedFileSwitchesToItsToolAndClicksWhereItFell) {
    const struct {
        QStringList files;
        bool taken;
        ULONG module;
    } cases[] = {
        {{"/tmp/photo.JPG"}, true, 6},    {{"/tmp/a.png"}, true, 6},      {{"/tmp/clip.mkv"}, true, 6},
        {{"/tmp/song.mp3"}, true, 6},     {{"/tmp/old.swf"}, true, 6},   {{"/tmp/sound.ogg"}, false, 1},
        {{"/tmp/noextension"}, false, 1}, {{"/tmp/a.png", "/tmp/b.png"}, false, 1}, {{}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.join(QLatin1Char(',')).toStdString());
        CanvasFixture f;
        EXPECT_EQ(f.canvas->dropFiles(c.files, QPoint(120, 80)), c.taken);
        ULONG module = 0, branch = 0;
        f.control->modules()->GetPenModuleID(-1, &module, &branch);
        // The placing tools are one-shot: after the click the pen selects.
        EXPECT_EQ(module, c.module);
        const QStringList texts = routedTexts(f);
        if (c.taken) {
            EXPECT_EQ(texts, (QStringList{"513 0;120;80;T;-0.500000;0;", "514 0;120;80;T;-0.500000;0;"}));
            EXPECT_EQ(moduleLog(), (QStringList{"P0 down 120,80 -0.5", "P0 up 120,80 -0.5"}));
        } else {
            EXPECT_TRUE(texts.isEmpty());
            EXPECT_TRUE(moduleLog().isEmpty());
            EXPECT_EQ(f.itemCount(), 0u);
        }
    }
    const struct {
        const char* name;
        std::optional<std::pair<ULONG, ULONG>> tool;
    } kinds[] = {{"x.Jpeg", std::pair{10u, 0u}}, {"x.tiff", std::pair{10u, 0u}}, {"x.swf", std::pair{11u, 38u}},
                 {"x.VOB", std::pair{11u, 39u}},  {"x.mid", std::pair{11u, 40u}},  {"x.png.txt", std::nullopt},
                 {"x.", std::nullopt}};
    for (const auto& k : kinds) {
        auto tool = CKpCanvasWidget::ToolForDroppedFile(QString::fromLatin1(k.name));
        ASSERT_EQ(tool.has_value(), k.tool.has_value()) << k.name;
        if (tool) EXPECT_EQ(std::pair(tool->module, tool->branch), *k.tool) << k.name;
    }
}

TEST(CanvasWindow, TheControlHandsOutItsPresentationAndWidget) {
    widgetApp();
    kp::ComPtr<CATLCanvasWindow> control = CATLCanvasWindow::create();
    kp::ComPtr<IKpPresentation> presentation;
    ASSERT_EQ(control->get_Presentation(presentation.put()), S_OK);
    EXPECT_EQ(presentation.get(), static_cast<IKpPresentation*>(control->presentation()));
    EXPECT_EQ(control->UseModules(&loadCanvasModule), S_OK);
    EXPECT_EQ(control->UseModules(&loadCanvasModule), S_FALSE);
    QWidget* widget = nullptr;
    ASSERT_EQ(control->get_CanvasWidget(&widget), S_OK);
    QWidget* again = nullptr;
    control->get_CanvasWidget(&again);
    EXPECT_EQ(widget, again);
    EXPECT_EQ(control->presentation()->modules(), static_cast<IKpModules*>(control->modules()));
    // Without a presentation slide the canvas paints the empty gray and takes
    // input without effect.
    widget->resize(50, 50);
    QTest::mouseClick(widget, Qt::LeftButton, {}, {10, 10});
    EXPECT_NE(widget->grab().toImage().pixel(25, 25), qRgb(255, 255, 255));
}

// Under a real X server (Xvfb) the stroke test runs again in a child and
// saves what the user sees as "canvas-stroke.png" in the test output folder.
TEST(CanvasWindow, ScreenshotOfADrawnStrokeUnderXvfb) {
    const QString out = kptest::testOutputFolder();
    QFile::remove(QDir(out).filePath(QStringLiteral("canvas-stroke.png")));
    const XvfbRun run =
        runUnderXvfb(QStringLiteral("CanvasWindow.AMouseStrokeIsASmoothStrokeOnTheSlidePaintedAndUndone"), out);
    if (!run.available) GTEST_SKIP() << "Xvfb is not installed: no X server to take the screenshot on";
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QImage shot(QDir(out).filePath(QStringLiteral("canvas-stroke.png")));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(inkedPixels(shot.convertToFormat(QImage::Format_RGB32), shot.rect()), 100);
}

// Two fingers over a stroke zoom it about their centre and turn it with
// them; fingers at one point start no gesture.
TEST(CanvasWindow, TwoFingersZoomAndRotateTheItemUnderThem) {
    const struct {
        const char* name;
        QPointF a0, b0, a1, b1;
        double width, height;  // of the stroke's box afterwards, about
    } cases[] = {
        {"spread to three times", {140, 150}, {160, 150}, {120, 150}, {180, 150}, 300, 0},
        {"turn a quarter", {150, 140}, {150, 160}, {140, 150}, {160, 150}, 0, 100},
        {"fingers at one point", {150, 150}, {150, 150}, {120, 150}, {180, 150}, 100, 0},
    };
    static QPointingDevice* screen = QTest::createTouchDevice();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasFixture f;
        f.drawWithMouse({{100, 150}, {150, 150}, {200, 150}});
        ASSERT_EQ(f.itemCount(), 1u);
        kp::ComPtr<IKpPrimitiveItem> stroke;
        f.items()->Item(KpVariant(int32_t(0)), stroke.put());
        QTest::touchEvent(f.canvas, screen).press(0, c.a0.toPoint()).press(1, c.b0.toPoint());
        EXPECT_EQ(f.canvas->gestureTarget() != nullptr, c.width != 100);
        QTest::touchEvent(f.canvas, screen).move(0, c.a1.toPoint()).move(1, c.b1.toPoint());
        QTest::touchEvent(f.canvas, screen).release(0, c.a1.toPoint()).release(1, c.b1.toPoint());
        EXPECT_EQ(f.canvas->gestureTarget(), nullptr);
        float x = 0, y = 0, w = 0, h = 0;
        stroke->GetBoundingBox(&x, &y, &w, &h);
        EXPECT_NEAR(w, c.width, 20) << x << "," << y << " " << w << "x" << h;
        EXPECT_NEAR(h, c.height, 20);
    }
}

// The canvas paints every pixel of its window at every size: where the
// fitted page ends inside a pixel row or column, that pixel is painted too
// (the workspace's colour or the page), never left as the window held it.
// Growing the canvas to the whole screen (full screen) and back leaves the
// page's edges exactly as they were before.
TEST(CanvasWindow, TheFittedPagesEdgesLookTheSameAfterTheCanvasGrewAndShrankBack) {
    const struct {
        QSize size;
        const char* what;
    } cases[] = {
        {{800, 500}, "page narrower than the canvas, its sides inside a pixel"},
        {{725, 601}, "page lower than the canvas, its top and bottom inside a pixel"},
        {{795, 605}, "page lower than the canvas, its edges over most of their pixels"},
    };
    const QSize wholeScreen(1024, 768);
    const QRgb unpainted = qRgb(255, 0, 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CanvasFixture f(c.size);
        f.canvas->setZoom(0); // fitted, as the frame shows the page
        // What the window holds before the canvas paints: none of it may remain.
        QImage window(wholeScreen, QImage::Format_RGB32);
        window.fill(unpainted);
        f.canvas->render(&window);
        const QImage before = window.copy(QRect(QPoint(0, 0), c.size));
        int left = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (before.pixel(x, y) == unpainted) ++left;
        EXPECT_EQ(left, 0) << "pixels the canvas did not paint at " << c.size.width() << "x" << c.size.height();

        f.canvas->resize(wholeScreen);
        f.canvas->render(&window);
        f.canvas->resize(c.size);
        f.canvas->render(&window);
        const QImage after = window.copy(QRect(QPoint(0, 0), c.size));
        const QString name = QStringLiteral("canvas-edges-%1x%2").arg(c.size.width()).arg(c.size.height());
        before.save(testOutputFile(name + QStringLiteral("-before.png")));
        after.save(testOutputFile(name + QStringLiteral("-after.png")));
        // Where the page stands: its edges and the rows and columns beside them.
        const QRect page = f.canvas->property("kpPageTransform")
                               .value<QTransform>()
                               .mapRect(QRectF(QPointF(0, 0), QSizeF(CKpSlide::ScreenSize())))
                               .toAlignedRect();
        QStringList differing;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) {
                const bool nearEdge = std::abs(x - page.left()) <= 2 || std::abs(x - page.right()) <= 2 ||
                                      std::abs(y - page.top()) <= 2 || std::abs(y - page.bottom()) <= 2;
                if (nearEdge && before.pixel(x, y) != after.pixel(x, y) && differing.size() < 8)
                    differing << QStringLiteral("%1,%2 %3->%4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(before.pixel(x, y), 8, 16)
                                     .arg(after.pixel(x, y), 8, 16);
            }
        EXPECT_TRUE(differing.isEmpty()) << "page " << page.x() << "," << page.y() << " " << page.width() << "x"
                                         << page.height() << ": " << differing.join(QStringLiteral("; ")).toStdString();
    }
}
