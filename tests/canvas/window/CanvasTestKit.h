// An offscreen canvas over the control's own presentation with one white
// slide. The smooth pen is a pen module that writes the strokes server's real
// smooth stroke (made by type name through the presentation) from the pen's
// points and puts it on the slide through the undoable item-create command;
// the other tools are the recording modules of the input tests. With
// RealPens the module list is the product's own: the strokes server's pens.
#pragma once

#include "tests/support/XvfbServer.h"
#include "../input/InputTestKit.h"
#include "canvas/items/ATLCanvasWindow.h"
#include "canvas/window/KpCanvasWidget.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpCreator.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/Waits.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QImage>
#include <QScreen>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

namespace kptest {

inline QApplication* widgetApp() { return ensureWidgetApp(); }

class CKpInkPenModule : public CKpModuleBase<CKpInkPenModule> {
public:
    CKpInkPenModule() {
        m_moduleId = 1;
        m_cursor = 1001;
    }
    HRESULT PerformLButtonDown(LONG pen, float x, float y, ULONG time, float p) override {
        moduleLog() << QStringLiteral("P%1 down %2,%3 %4").arg(pen).arg(x).arg(y).arg(p);
        auto* document = dynamic_cast<CKpPresentation*>(m_presentation);
        m_stroke.reset();
        if (!document || FAILED(document->CreateItemByName(QStringLiteral("KpSmoothStroke"), m_stroke.put())) || !m_stroke)
            return E_FAIL;
        // As the pen tools do: the stroke shows itself while it is drawn and
        // is one of the module list's draw items until it ends.
        const HRESULT hr = kp::query<IKpCreator>(m_stroke.get())->CreateStart(x, y, time, p < 0 ? 0.5f : p, 1);
        if (SUCCEEDED(hr)) document->modules()->AddDrawItem(m_stroke.get());
        return hr;
    }
    HRESULT PerformDrag(LONG pen, float x, float y, ULONG time, float p) override {
        moduleLog() << QStringLiteral("P%1 drag %2,%3 %4").arg(pen).arg(x).arg(y).arg(p);
        if (!m_stroke) return S_OK;
        return kp::query<IKpCreator>(m_stroke.get())->CreateDrag(x, y, time, p < 0 ? 0.5f : p, 1);
    }
    HRESULT PerformLButtonUp(LONG pen, float x, float y, ULONG time, float p) override {
        moduleLog() << QStringLiteral("P%1 up %2,%3 %4").arg(pen).arg(x).arg(y).arg(p);
        if (!m_stroke) return S_OK;
        kp::ComPtr<IKpPrimitiveItem> stroke = std::move(m_stroke);
        kp::query<IKpCreator>(stroke.get())->CreateEnd(x, y, time, p < 0 ? 0.5f : p, 1);
        auto* document = dynamic_cast<CKpPresentation*>(m_presentation);
        const HRESULT hr = document->slides()->activeSlide()->itemList()->AddPrimitiveItem(-1, stroke.get(), 1);
        document->modules()->RemoveDrawItem(stroke.get());
        return hr;
    }
    HRESULT Revert(int32_t pen, float x, float y, ULONG, float, const KpVariant&) override {
        moduleLog() << QStringLiteral("P%1 revert %2,%3").arg(pen).arg(x).arg(y);
        if (!m_stroke) return E_FAIL;
        kp::ComPtr<IKpPrimitiveItem> stroke = std::move(m_stroke);
        dynamic_cast<CKpPresentation*>(m_presentation)->modules()->RemoveDrawItem(stroke.get());
        return S_OK;
    }

private:
    kp::ComPtr<IKpPrimitiveItem> m_stroke;
};

inline HRESULT loadCanvasModule(const QString& name, IKpModule** out) {
    if (name == QLatin1String("Inkrill.KpModuleSmooth")) return makeModule<CKpInkPenModule>(out);
    if (name == QLatin1String("Stowery.KpModuleImage")) return makeModule<CKpRecordingModule<10>>(out);
    if (name == QLatin1String("Stowery.KpModuleMedia")) return makeModule<CKpRecordingModule<11>>(out);
    return loadTestModule(name, out);
}

struct RealPens {};

struct CanvasFixture {
    kp::ComPtr<CATLCanvasWindow> control;
    kp::ComPtr<IKpModule> inkServer;
    CKpCanvasWidget* canvas = nullptr;
    std::vector<std::pair<UINT, QString>> routed;

    explicit CanvasFixture(QSize size = {400, 300}, int slideCount = 1) : CanvasFixture(size, slideCount, false) {}
    explicit CanvasFixture(RealPens, QSize size = {400, 300}) : CanvasFixture(size, 1, true) {}

    CanvasFixture(QSize size, int slideCount, bool realPens) {
        widgetApp();
        moduleLog().clear();
        CKpSlide::SetScreenSize(1024, 768);
        control = CATLCanvasWindow::create();
        void* made = nullptr;
        if (KpHelperSystem::CreateObjectFromModule("Inkrill.dll", QStringLiteral("Inkrill.KpModuleSmooth"), &made) == S_OK)
            inkServer.attach(static_cast<IKpModule*>(made));
        presentation()->AddItemBuilder(inkServer.get());
        for (int i = 0; i < slideCount; ++i)
            presentation()->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        presentation()->slides()->SlideChangeShow(0, nullptr);
        if (!realPens) control->UseModules(&loadCanvasModule);
        canvas = control->canvas();
        canvas->resize(size);
        // The page in its own pixels from the window's corner: the tests
        // place their points on the page.
        canvas->setZoom(100);
        for (QScrollBar* bar : canvas->findChildren<QScrollBar*>()) bar->setValue(0);
        canvas->routed = [this](UINT m, const QString& t) { routed.emplace_back(m, t); };
        canvas->show();
    }
    CKpPresentation* presentation() const { return control->presentation(); }
    CKpPrimitiveItems* items() const { return presentation()->slides()->activeSlide()->itemList(); }
    ULONG itemCount() const {
        ULONG n = 0;
        items()->get_Count(&n);
        return n;
    }
    // What the canvas shows of the page (its scroll bars left out).
    QImage picture() {
        QRect page = canvas->rect();
        for (QScrollBar* bar : canvas->findChildren<QScrollBar*>())
            if (bar->isVisible())
                bar->orientation() == Qt::Vertical ? page.setRight(bar->x() - 1) : page.setBottom(bar->y() - 1);
        QImage shown(canvas->size(), QImage::Format_RGB32);
        shown.fill(Qt::white);
        QPainter painter(&shown);
        painter.drawImage(page.topLeft(), canvas->grab(page).toImage());
        return shown;
    }
    // A stroke with the mouse through the points.
    void drawWithMouse(const std::vector<QPoint>& points) {
        QTest::mousePress(canvas, Qt::LeftButton, {}, points.front());
        for (size_t i = 1; i < points.size(); ++i) QTest::mouseMove(canvas, points[i]);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, points.back());
    }
};

inline QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

// Pixels that are not the white of the slide.
inline int inkedPixels(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if (qGray(image.pixel(x, y)) < 200) ++n;
    return n;
}

// Runs the tests the filter names again in a child process on a fresh Xvfb
// server, with KP_TEST_PICTURES set to the folder out; the child's exit code
// (-1 when it did not finish) and its output. Nothing runs without Xvfb.
struct XvfbRun {
    bool available = false;
    int exitCode = -1;
    QString output;
};
inline XvfbRun runUnderXvfb(const QString& filter, const QString& out) {
    XvfbRun run;
    if (!kptest::XvfbServer::installed()) return run;
    run.available = true;
    widgetApp();
    kptest::XvfbServer server;
    if (!server.start(QSize(1024, 768))) {
        run.output = QStringLiteral("Xvfb did not start");
        return run;
    }
    QDir().mkpath(out);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("KP_TEST_PICTURES"), out);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    // The run reads text with the recognition engine: on a loaded machine it
    // takes minutes (the test's own bound is five).
    const bool finished = child.waitForFinished(240000);
    if (!finished) child.kill();
    server.stop();
    run.output = QString::fromLocal8Bit(child.readAll());
    if (finished) run.exitCode = child.exitCode();
    return run;
}

// Saves what the canvas shows as name.png in the pictures folder (when one is
// set) and, under a real X server, the screen as name-screen.png.
inline void savePictures(QWidget* canvas, const QString& name) {
    const QByteArray dir = qgetenv("KP_TEST_PICTURES");
    if (dir.isEmpty()) return;
    const QDir out(QString::fromLocal8Bit(dir));
    canvas->grab().save(out.filePath(name + QStringLiteral(".png")));
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        kptest::screenAtRest().save(out.filePath(name + QStringLiteral("-screen.png")));
    }
}

} // namespace kptest
