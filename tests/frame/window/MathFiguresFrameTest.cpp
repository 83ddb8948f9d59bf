// The maths figures in the standard frame on a real display
// (FrameMathFiguresUnderXvfb): a circle and a measured triangle drawn with
// the mouse after their buttons on the maths tool bar, saved through the
// File menu, opened again, and what the canvas shows of them each time (kept
// as screenshots).
#include "frame/window/KpFrameWnd.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/KpFakeApplication.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>

using namespace kp::frame;

namespace {

void settle() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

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
int redIn(const QImage& image, const QRect& area) {
    return pixelsIn(image, area, [](QColor c) { return c.red() - c.green() > 60 && c.red() - c.blue() > 60; });
}

QStringList itemTypes(IKpPresentation* p) {
    QStringList types;
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (!p || FAILED(p->get_Slides(slides.put())) || !slides || FAILED(slides->get_ActiveSlide(slide.put())) || !slide ||
        FAILED(slide->get_PrimitiveItems(items.put())) || !items)
        return types;
    ULONG count = 0;
    items->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        QString type;
        if (SUCCEEDED(items->Item(KpVariant(int32_t(i)), item.put())) && item) item->get_Type(&type);
        types << type;
    }
    return types;
}

void saveShot(const QImage& image, const QString& name) {
    QDir().mkpath(KP_SCREENSHOT_DIR);
    image.save(QStringLiteral(KP_SCREENSHOT_DIR "/maths-figures-%1.png").arg(name));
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

    const QString path = file(QStringLiteral("figures.tev"));
    frame->chooseFile = [path](bool save, const QString&) { return save ? path : QString(); };
    frame->OnFrameCommand(35355); // File > Save as
    settle();
    ASSERT_TRUE(QFileInfo::exists(path));

    // A fresh frame opens the lesson.
    m_object->pluginManager()->Uninit(KpVariant(int32_t(0)));
    CKpMFCMainFrame* again = mathsFrame();
    again->chooseFile = [path](bool save, const QString&) { return save ? QString() : path; };
    again->OnFrameCommand(35356); // File > Open
    settle();
    EXPECT_EQ(itemTypes(again->currentPresentation()),
              (QStringList{QStringLiteral("KpMath2DCircle"), QStringLiteral("KpMath2DGeoTriangle")}));
    const QImage reopened = canvasOnScreen(again);
    saveShot(reopened, QStringLiteral("reopened"));
    EXPECT_GT(inkIn(reopened, left), inkIn(blank, left) + 100);
    EXPECT_GT(redIn(reopened, right), redIn(blank, right) + 10);
}
