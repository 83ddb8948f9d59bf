// The maths figures in the standard frame on a real display
// (FrameMathFiguresUnderXvfb): a circle and a measured triangle drawn with
// the mouse after their buttons on the maths tool bar, saved through the
// File menu, opened again, and what the canvas shows of them each time (kept
// as screenshots).
#include "frame/window/KpFrameWnd.h"
#include "interfaces/IKpAdjustments.h"
#include "interfaces/IKpClickToChangeProperty.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpStorage.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "plugins/mathematics/solids/items/KpMath3DLaterSolids.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"
#include "tests/support/Waits.h"
#include "support/TestOutput.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <poppler-document.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <memory>
#include <optional>
#include <vector>

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void drag(QWidget* w, QPoint from, QPoint to, int steps = 12) {
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) sendMouse(w, QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
    settle();
}

QImage canvasOnScreen(CKpMFCMainFrame* frame) {
    settle();
    const QRect canvas = frame->canvasScreenRect();
    const QImage screen = frame->window()->screen()->grabWindow(0).toImage();
    return screen.copy(canvas.translated(-frame->window()->screen()->geometry().topLeft()));
}

template <class Test>
int pixelsIn(const QImage& image, const QRect& area, Test test) {
    int n = 0;
    const QRect a = area.intersected(image.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}
int inkIn(const QImage& image, const QRect& area) {
    return pixelsIn(image, area, [](QColor c) { return c.red() + c.green() + c.blue() < 300; });
}
// The pixels of the area that differ between two pictures of the canvas.
int changedIn(const QImage& before, const QImage& after, const QRect& area) {
    int n = 0;
    const QRect a = area.intersected(before.rect()).intersected(after.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) n += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    return n;
}
int redIn(const QImage& image, const QRect& area) {
    return pixelsIn(image, area, [](QColor c) { return c.red() - c.green() > 60 && c.red() - c.blue() > 60; });
}

kp::ComPtr<IKpPrimitiveItems> slideItems(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) && slide)
        slide->get_PrimitiveItems(items.put());
    return items;
}

// `each` of every item of the active slide, in order (null for one not given).
template <class F>
void forEachItem(IKpPresentation* p, F each) {
    kp::ComPtr<IKpPrimitiveItems> items = slideItems(p);
    ULONG count = 0;
    if (items) items->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        items->Item(KpVariant(int32_t(i)), item.put());
        each(item.get());
    }
}

QStringList itemTypes(IKpPresentation* p) {
    QStringList types;
    forEachItem(p, [&](IKpPrimitiveItem* item) {
        QString type;
        if (item) item->get_Type(&type);
        types << type;
    });
    return types;
}

// The art part of the later solids (made by the plug-in; reached through
// their virtual operations only).
CArtInnerObj* artOf(IKpPrimitiveItem* item, int kind) {
    void* object = nullptr;
    if (!item || FAILED(item->GetCOMObj(&object)) || !object) return nullptr;
    switch (kind) {
    case 0: return static_cast<CKpMath3DTetrahedral*>(object);
    case 1: return static_cast<CKpMath3DMultiSurfacePyramid*>(object);
    case 2: return static_cast<CKpMath3DMultiSurfacePrism*>(object);
    default: return static_cast<CKpMath3DMultiSurfaceFrustumofPrism*>(object);
    }
}

void saveShot(const QImage& image, const QString& name) {
    image.save(kptest::testOutputFile(QStringLiteral("maths-figures-%1.png").arg(name)));
}

class MathFigures : public kptest::FrameFixture {
protected:
    kp::ComPtr<kptest::FakeApplication> m_app = kptest::FakeApplication::create();
    void SetUp() override {
        kptest::FrameFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    }
    // A big frame with the real maths plug-in connected and its bar shown.
    CKpMFCMainFrame* mathsFrame() {
        CKpMFCMainFrame* frame = makeFrame();
        frame->window()->resize(1280, 860);
        frame->window()->activateWindow();
        m_app->mainFrame = kp::ComPtr<IKpMainFrame>(m_object.get());
        m_app->keepsPresentation = true;
        m_app->current = kp::ComPtr<IKpPresentation>(frame->currentPresentation());
        IKpPluginMgr* plugins = m_object->pluginManager();
        EXPECT_TRUE(plugins);
        const QString folder = QFileInfo(QStringLiteral(KP_MARMALO)).absolutePath() + QStringLiteral("/Plugin");
        if (plugins) EXPECT_EQ(plugins->Init(6, m_app.get(), pluginMsgRegisterAll, folder), S_OK);
        frame->loadUIState(file(QStringLiteral("missing.xml")), QString());
        if (QToolBar* bar = frame->toolBar(13052)) bar->show();
        settle();
        return frame;
    }
    void TearDown() override {
        if (m_object && m_object->pluginManager()) m_object->pluginManager()->Uninit(KpVariant(int32_t(0)));
        kptest::FrameFixture::TearDown();
    }
    QWidget* canvas() const { return m_frame->currentCanvasWidget(); }
    // Saves the lesson through File > Save as and opens it in a fresh frame
    // through File > Open; null when nothing was saved.
    CKpMFCMainFrame* savedAndOpenedAgain(CKpMFCMainFrame* frame, const QString& name) {
        const QString path = file(name);
        kptest::scriptedQuestions(*frame).file = [path](bool save, const QString&) { return save ? path : QString(); };
        frame->OnFrameCommand(35355);
        settle();
        if (!QFileInfo::exists(path)) return nullptr;
        m_object->pluginManager()->Uninit(KpVariant(int32_t(0)));
        CKpMFCMainFrame* again = mathsFrame();
        kptest::scriptedQuestions(*again).file = [path](bool save, const QString&) { return save ? QString() : path; };
        again->OnFrameCommand(35356);
        settle();
        return again;
    }
    // Presses the bar's button of the command and draws from one point to another.
    void drawWith(int32_t command, QPoint from, QPoint to) {
        QAction* tool = m_frame->commandAction(command);
        ASSERT_TRUE(tool) << command;
        m_frame->idleUpdate();
        ASSERT_TRUE(tool->isEnabled()) << command;
        tool->trigger();
        settle();
        drag(canvas(), from, to);
    }
};

} // namespace

TEST_F(MathFigures, ACircleAndAMeasuredTriangleAreDrawnSavedAndOpenedAgain) {
    CKpMFCMainFrame* frame = mathsFrame();
    QWidget* w = canvas();
    ASSERT_TRUE(w);
    const QImage blank = canvasOnScreen(frame);
    const QRect left(w->width() / 8, w->height() / 4, w->width() / 3, w->height() / 2);
    const QRect right(w->width() / 2, w->height() / 4, w->width() / 3, w->height() / 2);
    drawWith(39728, left.topLeft() + QPoint(20, 20), left.center());
    drawWith(39731, right.topLeft() + QPoint(20, 40), right.center() + QPoint(60, 0));
    IKpPresentation* p = frame->currentPresentation();
    EXPECT_EQ(itemTypes(p), (QStringList{QStringLiteral("KpMath2DCircle"), QStringLiteral("KpMath2DGeoTriangle")}));
    const QImage drawn = canvasOnScreen(frame);
    saveShot(drawn, QStringLiteral("drawn"));
    EXPECT_GT(inkIn(drawn, left), inkIn(blank, left) + 100) << "the circle's outline";
    EXPECT_GT(redIn(drawn, right), redIn(blank, right) + 10) << "the triangle's labels";

    CKpMFCMainFrame* again = savedAndOpenedAgain(frame, QStringLiteral("figures.tev"));
    ASSERT_TRUE(again);
    EXPECT_EQ(itemTypes(again->currentPresentation()),
              (QStringList{QStringLiteral("KpMath2DCircle"), QStringLiteral("KpMath2DGeoTriangle")}));
    const QImage reopened = canvasOnScreen(again);
    saveShot(reopened, QStringLiteral("reopened"));
    EXPECT_GT(inkIn(reopened, left), inkIn(blank, left) + 100);
    EXPECT_GT(redIn(reopened, right), redIn(blank, right) + 10);
}

// The sphere and the cube drawn with their tools on the "Math" bar: each
// press makes the solid where the pen went down and it shows on the canvas.
TEST_F(MathFigures, ASphereAndACubeAreDrawnWithTheirTools) {
    CKpMFCMainFrame* frame = mathsFrame();
    QWidget* w = canvas();
    ASSERT_TRUE(w);
    const QImage blank = canvasOnScreen(frame);
    const QRect left(w->width() / 8, w->height() / 4, w->width() / 3, w->height() / 2);
    const QRect right(w->width() / 2, w->height() / 4, w->width() / 3, w->height() / 2);
    drawWith(39921, left.center(), left.center() + QPoint(40, 40));
    drawWith(39930, right.center(), right.center() + QPoint(40, 40));
    EXPECT_EQ(itemTypes(frame->currentPresentation()),
              (QStringList{QStringLiteral("KpMath3DSphere"), QStringLiteral("KpMath3DCube")}));
    const QImage drawn = canvasOnScreen(frame);
    saveShot(drawn, QStringLiteral("solids"));
    // Thin grey outlines at the canvas's scale: the pixels that changed.
    EXPECT_GT(changedIn(blank, drawn, left), 60) << "the sphere";
    EXPECT_GT(changedIn(blank, drawn, right), 60) << "the cube";
}

// The shape pen (the frame's command 37109) turns a rectangle drawn in one
// stroke with the mouse into the maths plug-in's rectangle: the ink goes and
// the figure stands where it was drawn (kept as screenshots).
TEST_F(MathFigures, TheShapePenTurnsADrawnRectangleIntoTheFigure) {
    CKpMFCMainFrame* frame = mathsFrame();
    QWidget* w = canvas();
    ASSERT_TRUE(w);
    const QImage blank = canvasOnScreen(frame);
    ASSERT_TRUE(frame->OnFrameCommand(37109));
    settle();
    kp::ComPtr<IKpModules> modules;
    ASSERT_EQ(frame->currentPresentation()->get_Modules(modules.put()), S_OK);
    ULONG module = 0, branch = 0;
    ASSERT_EQ(modules->GetPenModuleID(-1, &module, &branch), S_OK);
    EXPECT_EQ(module, 15u);
    // A hand-drawn rectangle: four sides, a little unsteady, closed.
    const QRect box(w->width() / 4, w->height() / 4, w->width() / 2, w->height() / 2);
    const QPoint corners[] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(), box.topLeft()};
    sendMouse(w, QEvent::MouseButtonPress, corners[0], Qt::LeftButton);
    for (int side = 0; side < 4; ++side)
        for (int i = 1; i <= 30; ++i) {
            const QPoint p = corners[side] + (corners[side + 1] - corners[side]) * i / 30 + QPoint(i % 3 - 1, (i / 2) % 3 - 1);
            sendMouse(w, QEvent::MouseMove, p, Qt::LeftButton);
        }
    sendMouse(w, QEvent::MouseButtonRelease, corners[4], Qt::NoButton);
    const QImage ink = canvasOnScreen(frame);
    saveShot(ink, QStringLiteral("shape-pen-ink"));
    // Recognition runs once the pen has rested for the module's delay.
    for (int i = 0; i < 50 && itemTypes(frame->currentPresentation()) != QStringList{QStringLiteral("KpMath2DRectangle")}; ++i) {
        QTest::qWait(20);
        settle();
    }
    EXPECT_EQ(itemTypes(frame->currentPresentation()), QStringList{QStringLiteral("KpMath2DRectangle")});
    const QImage figure = canvasOnScreen(frame);
    saveShot(figure, QStringLiteral("shape-pen-rectangle"));
    // The outline stands along the drawn sides, the inside stays blank.
    const QRect top(box.left() + box.width() / 4, box.top() - 8, box.width() / 2, 16);
    // (the outline is one pixel wide: at some zooms it is drawn as two rows of light red)
    EXPECT_GT(changedIn(blank, figure, top), 20) << "the top side";
    const QRect inside = box.adjusted(20, 20, -20, -20);
    EXPECT_LT(inkIn(figure, inside), inkIn(blank, inside) + 20);
    // One undo takes the figure back, one redo brings it again.
    ASSERT_EQ(frame->currentPresentation()->UndoCommand(), S_OK);
    settle();
    EXPECT_TRUE(itemTypes(frame->currentPresentation()).isEmpty());
    ASSERT_EQ(frame->currentPresentation()->RedoCommand(), S_OK);
    settle();
    EXPECT_EQ(itemTypes(frame->currentPresentation()), QStringList{QStringLiteral("KpMath2DRectangle")});
}

namespace {

kp::ComPtr<IKpPrimitiveItem> itemNo(IKpPresentation* p, int i) {
    kp::ComPtr<IKpPrimitiveItem> item;
    if (auto items = slideItems(p)) items->Item(KpVariant(int32_t(i)), item.put());
    return item;
}
KpVariant valueOf(IKpPrimitiveItem* item, const char* name) {
    const QString n = QString::fromLatin1(name);
    kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(item);
    DISPID id = DISPID_UNKNOWN;
    KpVariant value;
    if (dispatch && SUCCEEDED(dispatch->GetIDsOfNames(GUID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id)))
        kp::getProperty(dispatch.get(), id, &value);
    return value;
}
int32_t intOf(IKpPrimitiveItem* item, const char* name) { return valueOf(item, name).i4(); }
QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}
QPoint onWidget(QWidget* canvas, QPointF page) {
    const QVariant view = canvas->property("kpPageTransform");
    return (view.canConvert<QTransform>() ? view.value<QTransform>().map(page) : page).toPoint();
}
QRect onWidgetRect(QWidget* canvas, const QRectF& page) {
    return QRect(onWidget(canvas, page.topLeft()), onWidget(canvas, page.bottomRight()));
}
// The page point of a solid's adjuster: the middle of the points its
// adjusters answer to.
std::optional<QPointF> adjusterOf(IKpPrimitiveItem* item, int32_t index) {
    kp::ComPtr<IKpAdjustments> adjustments = kp::query<IKpAdjustments>(item);
    if (!adjustments) return std::nullopt;
    const QRectF box = boxOf(item).adjusted(-20, -20, 20, 20);
    QPointF sum;
    int n = 0;
    for (double y = box.top(); y <= box.bottom(); y += 1)
        for (double x = box.left(); x <= box.right(); x += 1) {
            int32_t found = -1;
            if (SUCCEEDED(adjustments->FindAdjuster(float(x), float(y), &found)) && found == index) {
                sum += QPointF(x, y);
                ++n;
            }
        }
    if (n == 0) return std::nullopt;
    return sum / n;
}
kp::ComPtr<IKpSelection> selectionOf(IKpPresentation* p) {
    kp::ComPtr<IKpModules> modules;
    kp::ComPtr<IKpSelection> selection;
    if (p && SUCCEEDED(p->get_Modules(modules.put())) && modules) modules->get_Selection(-1, selection.put());
    return selection;
}
void selectOnly(IKpPresentation* p, IKpPrimitiveItem* item) {
    kp::ComPtr<IKpSelection> selection = selectionOf(p);
    ASSERT_TRUE(selection);
    selection->ClearItems();
    if (item) selection->AddPrimitiveItem(VARIANT_TRUE, item, 1);
    settle();
}
// Every item's stored text, one a line.
QString storedTexts(IKpPresentation* p) {
    QString all;
    forEachItem(p, [&](IKpPrimitiveItem* item) {
        QString text;
        if (auto storage = kp::query<IKpStorage>(item)) storage->ToString(saveBaseInformation, &text);
        all += text + QLatin1Char('\n');
    });
    return all;
}
// Grey levels of a picture shrunk to the size, for comparing two renderings.
QImage greyAt(const QImage& image, QSize size) {
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_Grayscale8);
}
double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / (a.width() * a.height());
}
int darkIn(const QImage& grey) {
    int n = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) n += qGray(grey.pixel(x, y)) < 200;
    return n;
}

} // namespace

// The solids as a teacher uses them: drawn with the maths bar's tools, a
// pyramid's edge and a cylinder's height dragged by their handles, a cube's
// faces filled with the extended hatch on and off, a clone, a mirror and a
// copy pasted from the item commands, each step undone and done again, the lesson saved and
// opened in a fresh frame (the same stored items and the same picture), and
// the slide exported to PDF (kept as screenshots).
TEST_F(MathFigures, SolidsAreDrawnEditedCopiedSavedAndExported) {
    m_app->switches.insert(QStringLiteral("BO_MathMatics_ExtendHatch"), QStringLiteral("1"));
    CKpMFCMainFrame* frame = mathsFrame();
    QWidget* w = canvas();
    ASSERT_TRUE(w);
    IKpPresentation* lesson = frame->currentPresentation();
    const QImage blank = canvasOnScreen(frame);
    auto cell = [&](int i) { return QRect(w->width() * (i % 3) / 3, w->height() * (i / 3) / 2, w->width() / 3, w->height() / 2); };
    const int32_t tools[] = {39924, 39925, 39922, 39929, 39930};
    for (int i = 0; i < 5; ++i) drawWith(tools[i], cell(i).center() - QPoint(30, 30), cell(i).center() + QPoint(30, 30));
    const QStringList five{QStringLiteral("KpMath3DPyramid"), QStringLiteral("KpMath3DColumn"),
                           QStringLiteral("KpMath3DHalfSphere"), QStringLiteral("KpMath3DIntersectantPlane"),
                           QStringLiteral("KpMath3DCube")};
    ASSERT_EQ(itemTypes(lesson), five);
    const QImage drawn = canvasOnScreen(frame);
    saveShot(drawn, QStringLiteral("lesson-drawn"));
    for (int i = 0; i < 5; ++i) EXPECT_GT(changedIn(blank, drawn, cell(i)), 60) << "solid " << i;

    // Handles: the pyramid's edge (handle 0) and the cylinder's height (handle 2).
    ASSERT_TRUE(frame->OnFrameCommand(37371));
    settle();
    kp::ComPtr<IKpPrimitiveItem> pyramid = itemNo(lesson, 0), cylinder = itemNo(lesson, 1), cube = itemNo(lesson, 4);
    struct Drag {
        kp::ComPtr<IKpPrimitiveItem> item;
        int32_t handle;
        const char* property;
        QPoint by;
    } drags[] = {{pyramid, 0, "a", QPoint(30, 0)}, {cylinder, 2, "h", QPoint(0, -30)}};
    for (Drag& d : drags) {
        SCOPED_TRACE(d.property);
        selectOnly(lesson, d.item.get());
        const std::optional<QPointF> at = adjusterOf(d.item.get(), d.handle);
        ASSERT_TRUE(at);
        const int32_t before = intOf(d.item.get(), d.property);
        const QPoint from = onWidget(w, *at);
        drag(w, from, from + d.by);
        const int32_t after = intOf(d.item.get(), d.property);
        EXPECT_GT(after, before) << "the handle drag grew it";
        saveShot(canvasOnScreen(frame), QStringLiteral("lesson-dragged-%1").arg(QLatin1String(d.property)));
        ASSERT_EQ(lesson->UndoCommand(), S_OK);
        settle();
        EXPECT_EQ(intOf(d.item.get(), d.property), before) << "undone";
        ASSERT_EQ(lesson->RedoCommand(), S_OK);
        settle();
        EXPECT_EQ(intOf(d.item.get(), d.property), after) << "done again";
    }

    // The cube's faces under the fill tool's click: one face with the
    // extended hatch, the whole solid without it.
    auto click = kp::query<IKpClickToChangeProperty>(cube.get());
    ASSERT_TRUE(click);
    const QPointF middle = boxOf(cube.get()).center();
    const QBrush red(QColor(220, 20, 20));
    auto fills = [&] {
        int n = 0;
        for (const char* f : {"IsFill", "isfill1", "isfill2", "isfill3", "isfill4", "isfill5"}) n += valueOf(cube.get(), f).boolVal() != VARIANT_FALSE;
        return n;
    };
    auto fillAtMiddle = [&] {
        QString region;
        EXPECT_EQ(click->QueryPropertyAt(float(middle.x()), float(middle.y()), QString(), &region), S_OK);
        EXPECT_EQ(click->ApplyProperty(region, QStringLiteral("BrushTypeSolidColor"), QString(), &red), S_OK);
    };
    fillAtMiddle();
    EXPECT_EQ(fills(), 1) << "one face with the extended hatch";
    // The slide's picture is drawn again where the item is, as after any
    // edit of an item's properties.
    auto repaintCube = [&] {
        const QRectF box = boxOf(cube.get()).adjusted(-12, -12, 12, 12);
        kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(lesson);
        kp::ComPtr<IKpSlides> slides;
        kp::ComPtr<IKpSlide> slide;
        lesson->get_Slides(slides.put());
        if (slides) slides->get_ActiveSlide(slide.put());
        if (services && slide)
            services->InvalidateSlideRect(slide.get(), float(box.x()), float(box.y()), float(box.width()),
                                          float(box.height()), VARIANT_TRUE);
        w->update();
    };
    repaintCube();
    const QImage oneFace = canvasOnScreen(frame);
    const QRect cubeCell = cell(4);
    EXPECT_GT(redIn(oneFace, cubeCell), 200) << "the face shows filled";
    saveShot(oneFace, QStringLiteral("lesson-cube-one-face"));
    // Without the extended hatch the faces follow the solid's one flag (not set): none shows.
    m_app->switches.insert(QStringLiteral("BO_MathMatics_ExtendHatch"), QStringLiteral("0"));
    repaintCube();
    const QImage hatchOff = canvasOnScreen(frame);
    saveShot(hatchOff, QStringLiteral("lesson-cube-hatch-off"));
    EXPECT_LT(redIn(hatchOff, cubeCell), 20);
    // A click now fills the whole solid, every face in the first colour.
    fillAtMiddle();
    EXPECT_NE(valueOf(cube.get(), "IsFill").boolVal(), VARIANT_FALSE);
    repaintCube();
    const QImage wholeCube = canvasOnScreen(frame);
    saveShot(wholeCube, QStringLiteral("lesson-cube-whole"));
    EXPECT_GT(redIn(wholeCube, cubeCell), redIn(oneFace, cubeCell) + 100) << "the whole solid filled";
    m_app->switches.insert(QStringLiteral("BO_MathMatics_ExtendHatch"), QStringLiteral("1"));
    repaintCube();

    // Clone, mirror, and copy then paste, from the item commands; each undone and done again.
    struct Copy {
        kp::ComPtr<IKpPrimitiveItem> item;
        std::vector<int32_t> commands;
        const char* type;
    } copies[] = {{pyramid, {36815}, "KpMath3DPyramid"},
                  {cylinder, {36826}, "KpMath3DColumn"},
                  {itemNo(lesson, 2), {36805, 36806}, "KpMath3DHalfSphere"}};
    int count = 5;
    for (Copy& c : copies) {
        SCOPED_TRACE(c.type);
        selectOnly(lesson, c.item.get());
        for (int32_t command : c.commands) ASSERT_TRUE(frame->OnFrameCommand(command));
        settle();
        ASSERT_EQ(itemTypes(lesson).size(), count + 1);
        EXPECT_EQ(itemTypes(lesson).last(), QString::fromLatin1(c.type));
        kp::ComPtr<IKpPrimitiveItem> made = itemNo(lesson, count);
        EXPECT_EQ(intOf(made.get(), "h"), intOf(c.item.get(), "h")) << "the copy's own parameters";
        EXPECT_NE(boxOf(made.get()).topLeft(), boxOf(c.item.get()).topLeft()) << "elsewhere";
        if (c.commands.front() == 36815) {
            // A clone stands 40 right of and 40 below its original.
            const QPointF moved = boxOf(made.get()).topLeft() - boxOf(c.item.get()).topLeft();
            EXPECT_NEAR(moved.x(), 40, 0.5);
            EXPECT_NEAR(moved.y(), 40, 0.5);
        }
        ASSERT_EQ(lesson->UndoCommand(), S_OK);
        settle();
        EXPECT_EQ(itemTypes(lesson).size(), count);
        ASSERT_EQ(lesson->RedoCommand(), S_OK);
        settle();
        EXPECT_EQ(itemTypes(lesson).size(), count + 1);
        ++count;
    }
    // Nothing selected by any pen, so that the pictures show the slide alone.
    kp::ComPtr<IKpModules> modules;
    lesson->get_Modules(modules.put());
    for (LONG pen = -1; pen < 8 && modules; ++pen) {
        kp::ComPtr<IKpSelection> selection;
        if (SUCCEEDED(modules->get_Selection(pen, selection.put())) && selection) selection->ClearItems();
    }
    w->update();
    settle();
    const QStringList seven = itemTypes(lesson);
    const QString texts = storedTexts(lesson);
    const QImage saved = canvasOnScreen(frame);
    saveShot(saved, QStringLiteral("lesson-saved"));

    // The slide as PDF, rendered back, against the canvas's picture of the page.
    const QSize page = QGuiApplication::primaryScreen()->size();
    const QString pdfPath = file(QStringLiteral("solids.pdf"));
    ASSERT_EQ(lesson->FileExport(3, pdfPath, 0, 0, VARIANT_FALSE), S_OK);
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(pdfPath.toStdString()));
    ASSERT_TRUE(pdf);
    std::unique_ptr<poppler::page> first(pdf->create_page(0));
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing);
    const poppler::image rendered = renderer.render_page(first.get(), 72, 72);
    ASSERT_TRUE(rendered.is_valid());
    const QImage pdfPage = QImage(reinterpret_cast<const uchar*>(rendered.const_data()), rendered.width(),
                                  rendered.height(), rendered.bytes_per_row(), QImage::Format_ARGB32)
                               .copy();
    saveShot(pdfPage, QStringLiteral("lesson-pdf"));
    const QRect shownPage = QRect(onWidget(w, QPointF(0, 0)), onWidget(w, QPointF(page.width(), page.height())))
                                .intersected(QRect(QPoint(0, 0), saved.size()));
    const QSize small(160, 100);
    const QImage canvasGrey = greyAt(saved.copy(shownPage), small), pdfGrey = greyAt(pdfPage, small);
    EXPECT_GT(darkIn(pdfGrey), 20) << "the solids are in the PDF";
    EXPECT_LT(meanDifference(canvasGrey, pdfGrey), 6.0) << "the PDF page looks as the slide";

    // The page's thumbnail shows them.
    if (QWidget* thumbs = frame->paneContent(QStringLiteral("ID_TABS_THUMBNAIL"))) {
        const QImage board = thumbs->grab().toImage();
        saveShot(board, QStringLiteral("lesson-thumbnail"));
        EXPECT_GT(redIn(board, board.rect()), 5) << "the cube's red faces in the thumbnail";
    }

    // Saved and opened in a fresh frame: the same items, stored alike, the same picture.
    const QString path = file(QStringLiteral("solids.tev"));
    kptest::scriptedQuestions(*frame).file = [path](bool save, const QString&) { return save ? path : QString(); };
    frame->OnFrameCommand(35355);
    settle();
    ASSERT_TRUE(QFileInfo::exists(path));
    // Kept beside the screenshots, for opening the lesson in the program by hand.
    QFile::remove(kptest::testOutputFile(QStringLiteral("maths-figures-solids-lesson.tev")));
    QFile::copy(path, kptest::testOutputFile(QStringLiteral("maths-figures-solids-lesson.tev")));
    m_object->pluginManager()->Uninit(KpVariant(int32_t(0)));
    CKpMFCMainFrame* again = mathsFrame();
    kptest::scriptedQuestions(*again).file = [path](bool save, const QString&) { return save ? QString() : path; };
    again->OnFrameCommand(35356);
    settle();
    IKpPresentation* reopened = again->currentPresentation();
    EXPECT_EQ(itemTypes(reopened), seven);
    EXPECT_EQ(storedTexts(reopened), texts);
    selectOnly(reopened, nullptr);
    const QImage back = canvasOnScreen(again);
    saveShot(back, QStringLiteral("lesson-reopened"));
    EXPECT_LT(changedIn(saved, back, shownPage.adjusted(3, 3, -3, -3)), 200) << "the same picture";
}

// The tetrahedron and the many-sided pyramid, prism and frustum drawn with
// their tools on the "Math" bar, then each selected and reshaped by dragging
// a handle, as a teacher does, saved and opened again; kept as screenshots.
TEST_F(MathFigures, TheLaterSolidsAreDrawnFromTheBarAndReshapedByTheirHandles) {
    CKpMFCMainFrame* frame = mathsFrame();
    QWidget* w = canvas();
    ASSERT_TRUE(w);
    const QImage blank = canvasOnScreen(frame);
    const int32_t tools[4] = {33921, 33924, 33923, 33922};
    QRect areas[4];
    for (int i = 0; i < 4; ++i) {
        areas[i] = QRect(w->width() * (1 + 5 * i) / 22, w->height() / 4, w->width() * 4 / 22, w->height() / 2);
        drawWith(tools[i], areas[i].topLeft() + QPoint(10, 10), areas[i].bottomRight() - QPoint(10, 10));
    }
    EXPECT_EQ(itemTypes(frame->currentPresentation()),
              (QStringList{QStringLiteral("KpMath3DTetrahedral"), QStringLiteral("KpMath3DMultiSurfacePyramid"),
                           QStringLiteral("KpMath3DMultiSurfacePrism"),
                           QStringLiteral("KpMath3DMultiSurfaceFrustumofPrism")}));
    const QImage drawn = canvasOnScreen(frame);
    saveShot(drawn, QStringLiteral("later-solids-drawn"));
    for (int i = 0; i < 4; ++i) EXPECT_GT(inkIn(drawn, areas[i]), inkIn(blank, areas[i]) + 40) << tools[i];

    // Reshaped by dragging their handles with the select tool: the
    // tetrahedron's top corner up and left, the pyramid's apex up, the
    // prism's top up, the frustum's top wider.
    const struct {
        int32_t handle;
        QPoint by;
    } moves[4] = {{0, QPoint(-40, -60)}, {1, QPoint(0, -80)}, {1, QPoint(0, -80)}, {1, QPoint(60, 0)}};
    ASSERT_TRUE(frame->OnFrameCommand(37371)); // the select tool
    settle();
    IKpPresentation* lesson = frame->currentPresentation();
    const QImage before = canvasOnScreen(frame);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(tools[i]);
        kp::ComPtr<IKpPrimitiveItem> item = itemNo(lesson, i);
        ASSERT_TRUE(item);
        CArtInnerObj* art = artOf(item.get(), i);
        ASSERT_TRUE(art);
        int32_t x = 0, y = 0;
        art->getControlEvent(moves[i].handle, &x, &y);
        selectOnly(lesson, item.get());
        const std::optional<QPointF> at = adjusterOf(item.get(), moves[i].handle);
        ASSERT_TRUE(at);
        const QPoint from = onWidget(w, *at);
        drag(w, from, from + moves[i].by);
        int32_t nx = 0, ny = 0;
        art->getControlEvent(moves[i].handle, &nx, &ny);
        EXPECT_NE(QPoint(nx, ny), QPoint(x, y)) << "the handle moved";
    }
    selectOnly(lesson, nullptr);
    const QImage dragged = canvasOnScreen(frame);
    saveShot(dragged, QStringLiteral("later-solids-dragged"));
    for (int i = 0; i < 3; ++i) {
        // New ink above the solid's old top.
        const QRect above(areas[i].left() - 30, areas[i].top() - 50, areas[i].width() + 30, 45);
        EXPECT_GT(inkIn(dragged, above), inkIn(before, above) + 3) << tools[i];
    }
    // The lesson saved and opened again shows the reshaped solids (the page
    // the canvas keeps is drawn afresh).
    CKpMFCMainFrame* again = savedAndOpenedAgain(frame, QStringLiteral("later-solids.tev"));
    ASSERT_TRUE(again);
    EXPECT_EQ(itemTypes(again->currentPresentation()).size(), 4);
    const QImage reshaped = canvasOnScreen(again);
    saveShot(reshaped, QStringLiteral("later-solids-reshaped"));
    for (int i = 0; i < 3; ++i) {
        // New ink above the solid's old top.
        const QRect above(areas[i].left() - 30, areas[i].top() - 50, areas[i].width() + 30, 45);
        EXPECT_GT(inkIn(reshaped, above), inkIn(before, above) + 3) << tools[i];
    }
    // The frustum's top drawn wider: its upper third changed.
    const QRect upper(areas[3].left(), areas[3].top() - 20, areas[3].width(), areas[3].height() / 3);
    EXPECT_NE(inkIn(reshaped, upper), inkIn(before, upper));
}

// The circle and the function plot drawn with their tools on the "Math"
// bar, then reshaped as a teacher does: the select tool, a drag on the
// circle's radius handle and on the plot's width handle. Each figure grows
// where it stands (it does not move), each drag is one undo step that puts
// the figure back, and redo reshapes it again (kept as screenshots).
TEST_F(MathFigures, TheCircleAndThePlotAreReshapedByTheirHandles) {
    CKpMFCMainFrame* frame = mathsFrame();
    QWidget* w = canvas();
    ASSERT_TRUE(w);
    const QRect left(w->width() / 8, w->height() / 4, w->width() / 3, w->height() / 2);
    const QRect right(w->width() / 2, w->height() / 4, w->width() / 3, w->height() / 2);
    drawWith(39728, left.center() - QPoint(50, 50), left.center());
    drawWith(40123, right.center() - QPoint(60, 60), right.center() + QPoint(60, 60));
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_EQ(itemTypes(lesson), (QStringList{QStringLiteral("KpMath2DCircle"), QStringLiteral("KpMathToolCoordinateFunct")}));
    ASSERT_TRUE(frame->OnFrameCommand(37371)); // the select tool
    settle();
    const struct {
        int index;
        int32_t handle;
        QPoint by;
        const char* name;
    } drags[] = {{0, 0, QPoint(40, 0), "circle-radius"}, {1, 0, QPoint(40, 0), "plot-width"}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        kp::ComPtr<IKpPrimitiveItem> item = itemNo(lesson, d.index);
        ASSERT_TRUE(item);
        selectOnly(lesson, item.get());
        const std::optional<QPointF> at = adjusterOf(item.get(), d.handle);
        ASSERT_TRUE(at) << "the figure's handle is found through the canvas's adjustment interface";
        const QRectF before = boxOf(item.get());
        const QString stored = storedTexts(lesson);
        const QImage shown = canvasOnScreen(frame);
        const QPoint from = onWidget(w, *at);
        drag(w, from, from + d.by);
        const QRectF after = boxOf(item.get());
        EXPECT_GT(after.width(), before.width() + 20) << "reshaped by its handle";
        EXPECT_LT(std::fabs(after.center().y() - before.center().y()), 2) << "not moved";
        const QImage reshaped = canvasOnScreen(frame);
        saveShot(reshaped, QStringLiteral("handle-%1").arg(QLatin1String(d.name)));
        // The canvas shows the figure reshaped, and after one undo as it was.
        const QRect area = onWidgetRect(w, before.united(after).adjusted(-12, -12, 12, 12));
        const int reshapedPixels = changedIn(shown, reshaped, area);
        EXPECT_GT(reshapedPixels, 50);
        ASSERT_EQ(lesson->UndoCommand(), S_OK);
        settle();
        EXPECT_EQ(boxOf(item.get()), before) << "one undo step puts it back";
        EXPECT_EQ(storedTexts(lesson), stored);
        selectOnly(lesson, item.get()); // the undo leaves nothing selected; the picture before had it selected
        w->update();
        const QImage undone = canvasOnScreen(frame);
        saveShot(undone, QStringLiteral("handle-%1-undone").arg(QLatin1String(d.name)));
        EXPECT_LT(changedIn(shown, undone, area), reshapedPixels / 4);
        ASSERT_EQ(lesson->RedoCommand(), S_OK);
        settle();
        EXPECT_EQ(boxOf(item.get()), after);
        ASSERT_EQ(lesson->UndoCommand(), S_OK);
        settle();
    }
}
