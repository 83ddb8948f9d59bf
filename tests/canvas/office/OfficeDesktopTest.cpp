// The Office link on a real X display under openbox: another program's
// windows found by their WM_CLASS and place, the canvas's own windows
// skipped, a show window followed until it goes, and an office frame under
// another window raised before the ink goes into its document. The office
// windows are played by a child process of this program (a full-screen
// window of the chosen class and colour); the documents are a real headless
// LibreOffice's. Run by the ctest entry OfficeDesktopUnderOpenbox.
#include "LibreOfficeRunner.h"

#include "canvas/document/DocumentTestKit.h"
#include "canvas/office/KpOfficeDoc.h"
#include "canvas/office/KpOfficeWindows.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/window/KpCanvasWidget.h"
#include "support/TempRoot.h"
#include "support/TestOutput.h"
#include "support/Waits.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <functional>

namespace {

bool turnUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) return true;
        QThread::msleep(20);
    }
    return done();
}

QImage shot() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

void keep(const QImage& image, const QString& name) {
    image.save(kptest::testOutputFile(QStringLiteral("%1.png").arg(name)));
}

// A window of another program: this test program started again as
// OfficeStandIn.Window with the class, colour and place in its environment.
class StandIn {
public:
    StandIn(const QString& windowClass, const QString& colour, const QRect& place = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KP_OFFICE_STANDIN_CLASS"), windowClass);
        env.insert(QStringLiteral("KP_OFFICE_STANDIN_COLOUR"), colour);
        if (place.isValid())
            env.insert(QStringLiteral("KP_OFFICE_STANDIN_PLACE"),
                       QStringLiteral("%1,%2,%3,%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments({QStringLiteral("--gtest_filter=OfficeStandIn.Window")});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        m_process.waitForStarted(10000);
    }
    ~StandIn() { stop(); }
    void stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

// A stand-in is a second start of this test program: on a loaded machine its
// window can take a while to come up.
kp::office::DesktopWindow waitForClass(const QString& windowClass, const QPoint& at, int ms = 45000) {
    kp::office::DesktopWindow found;
    turnUntil([&] {
        found = kp::office::DesktopOfficeWindows().windowAt(at);
        return found && found.windowClass == windowClass;
    }, ms);
    return found;
}

struct XDesktop {
    kptest::TempRoot root;
    DocumentFixture doc;
    CKpOfficeDoc* office = nullptr;
    QSize screen;
    XDesktop() {
        screen = QGuiApplication::primaryScreen()->size();
        CKpSlide::SetScreenSize(screen.width(), screen.height());
        doc.presentation->SetDataFolder(root.path());
        office = doc.presentation->officeDoc();
        office->endWaitMs = 0;
        office->positionWaitMs = 0;
    }
};

#define SKIP_WITHOUT_DESKTOP()                                                                                   \
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display (run under Xvfb)"; \
    if (!qEnvironmentVariableIsSet("KP_TEST_WINDOW_MANAGER")) GTEST_SKIP() << "runs under a window manager (openbox)"

} // namespace

// The stand-in window itself (only when started by StandIn).
TEST(OfficeStandIn, Window) {
    const QString windowClass = qEnvironmentVariable("KP_OFFICE_STANDIN_CLASS");
    if (windowClass.isEmpty()) GTEST_SKIP() << "started by the desktop tests as another program's window";
    QWidget w;
    w.setWindowTitle(windowClass);
    w.setAutoFillBackground(true);
    QPalette p = w.palette();
    p.setColor(QPalette::Window, QColor(qEnvironmentVariable("KP_OFFICE_STANDIN_COLOUR")));
    w.setPalette(p);
    const QStringList place = qEnvironmentVariable("KP_OFFICE_STANDIN_PLACE").split(u',');
    if (place.size() == 4) {
        w.setWindowFlag(Qt::FramelessWindowHint);
        w.setGeometry(place[0].toInt(), place[1].toInt(), place[2].toInt(), place[3].toInt());
        w.show();
    } else {
        w.showFullScreen();
    }
    if (Display* d = XOpenDisplay(nullptr)) {
        QByteArray name = windowClass.toLatin1(), cls = windowClass.toLatin1();
        XClassHint hint{name.data(), cls.data()};
        XSetClassHint(d, Window(w.winId()), &hint);
        XFlush(d);
        XCloseDisplay(d);
    }
    turnUntil([] { return false; }, 120000);  // killed by the test that started it
}

TEST(OfficeDesktop, TheShowWindowOfAnotherProgramIsFoundFollowedAndLeftWhenItGoes) {
    SKIP_WITHOUT_DESKTOP();
    XDesktop x;
    auto show = std::make_unique<StandIn>(QStringLiteral("libreoffice-impress"), QStringLiteral("#2050c0"));
    const QPoint centre(x.screen.width() / 2, x.screen.height() / 2);
    const kp::office::DesktopWindow found = waitForClass(QStringLiteral("libreoffice-impress"), centre);
    ASSERT_TRUE(found) << "the stand-in show did not come up";
    ASSERT_TRUE(turnUntil([&] { return kp::office::DesktopOfficeWindows().windowAt(centre).rect.size() == x.screen; }, 30000))
        << "the show is not full screen";

    auto deck = std::make_shared<kp::office::KpFakeOfficeBridge>(3);
    x.office->SetBridge(deck);
    // The canvas over the show: a see-through slide showing the desktop it was made over.
    CKpCanvasWidget canvas;
    canvas.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);  // as the frame keeps itself over the desktop
    canvas.setPresentation(x.doc.presentation.get());
    x.doc.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
    canvas.setGeometry(QRect(QPoint(0, 0), x.screen));
    canvas.show();
    ASSERT_TRUE(turnUntil([&] { return canvas.isVisible() && canvas.windowHandle() && canvas.windowHandle()->isExposed(); }, 30000));
    x.doc.addProbe(200, 200);
    canvas.update();
    turnUntil([] { return false; }, 400);

    int32_t type = 0;
    LONG bar = 0;
    ASSERT_EQ(x.office->OfficeToolbarShow(&type, &bar), S_OK);
    EXPECT_EQ(bar, 1) << "the canvas's own window is skipped, the show under it found";
    EXPECT_EQ(type, 3);
    EXPECT_EQ(x.office->showWindow(), found.id);
    x.office->FollowTick();
    x.office->ShowPptNext();
    EXPECT_EQ(x.doc.slides()->visible().size(), 2u);
    x.doc.slides()->ShowSlideByIndex(0);  // the slide with the ink, the show turned back to it
    EXPECT_EQ(deck->position, 1);
    canvas.repaint();
    const QImage withCanvas = kptest::screenAtRest().convertToFormat(QImage::Format_RGB32);
    keep(withCanvas, "office-1-canvas-over-show");
    // The canvas stays over the show after the steps: it shows the bound
    // slide's picture of show slide 1 with its ink, not the show window.
    const QColor page = QColor::fromHsv(47, 200, 220), seen = withCanvas.pixelColor(x.screen.width() / 2, x.screen.height() / 2);
    EXPECT_LE(std::abs(seen.red() - page.red()) + std::abs(seen.green() - page.green()) + std::abs(seen.blue() - page.blue()), 12)
        << "the show came over the canvas";
    EXPECT_EQ(withCanvas.pixelColor(201, 201).red(), 255) << "the ink";
    // Mouse mode over the show: the canvas lets the mouse through.
    x.office->PutMouseMode(1);
    EXPECT_TRUE(canvas.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    x.office->PutMouseMode(0);
    EXPECT_FALSE(canvas.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));

    // The show goes: the next tick leaves it, the bound slides become screen pages.
    x.office->PutMouseMode(1);
    show->stop();
    ASSERT_TRUE(turnUntil([&] { return !kp::office::DesktopOfficeWindows().isWindow(found.id); }, 30000));
    x.office->FollowTick();
    EXPECT_EQ(x.office->showWindow(), 0u);
    EXPECT_TRUE(x.office->positions().empty());
    for (CKpSlide* s : x.doc.slides()->visible()) EXPECT_EQ(s->type(), QStringLiteral("Screen"));
    EXPECT_FALSE(canvas.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    keep(shot(), "office-2-show-gone");
}

TEST(OfficeDesktop, AWriterFrameUnderAnotherWindowComesUpAndTakesTheInk) {
    SKIP_WITHOUT_DESKTOP();
    if (kp::office::LibreOfficeProgram().isEmpty() || !kptest::unoInstalled())
        GTEST_SKIP() << "LibreOffice or python3-uno is not installed";
    XDesktop x;
    kptest::Office soffice(x.root.path(), QStringLiteral(KP_OFFICE_HELPER));
    auto made = soffice.bridge({{"op", "new"}, {"kind", "writer"}});
    ASSERT_TRUE(made);
    kptest::KpLibreOfficeBridge* real = made.get();
    x.office->SetBridge(std::shared_ptr<kp::office::KpOfficeBridge>(std::move(made)));

    StandIn writer(QStringLiteral("libreoffice-writer"), QStringLiteral("#f0f0f0"));
    ASSERT_TRUE(waitForClass(QStringLiteral("libreoffice-writer"), QPoint(20, 20)));
    StandIn other(QStringLiteral("XTerm"), QStringLiteral("#303030"), QRect(100, 100, 400, 300));
    ASSERT_TRUE(waitForClass(QStringLiteral("XTerm"), QPoint(300, 250))) << "the other window did not come over the page";

    x.doc.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
    x.doc.addProbe(290, 245);  // 20 x 10 around (300, 250), over the other window
    ASSERT_EQ(x.office->DocEmbed(), S_OK);
    EXPECT_EQ(kp::office::DesktopOfficeWindows().windowAt(QPoint(300, 250)).windowClass, QStringLiteral("libreoffice-writer"))
        << "the Writer frame came up";
    QVariantMap answer;
    ASSERT_TRUE(real->request({{"op", "pictures"}}, &answer));
    EXPECT_EQ(answer.value("pictures").toList().size(), 1) << "the ink is in the page";
    EXPECT_TRUE(x.doc.slides()->activeSlide()->itemList()->items(CKpPrimitiveItems::List::Shown).empty());
    keep(shot(), "office-3-writer-raised");
}

namespace {

// The bounding box of the pixels near `colour` (empty when none).
QRect areaOf(const QImage& image, QColor colour, int tolerance = 40) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <= tolerance)
                box = box.isNull() ? QRect(x, y, 1, 1) : box.united(QRect(x, y, 1, 1));
        }
    return box;
}

// The picture a page shows under its ink, placed on the page: where on the
// page a colour of it lies.
QRectF onPage(CKpSlide* page, QColor colour) {
    const QImage* picture = page->cache().BackgroundPicture();
    if (!picture) return {};
    const QRect in = areaOf(*picture, colour);
    const QRectF placed = page->cache().placement();
    if (in.isNull() || placed.isEmpty()) return {};
    const double kx = placed.width() / picture->width(), ky = placed.height() / picture->height();
    return QRectF(placed.x() + in.x() * kx, placed.y() + in.y() * ky, in.width() * kx, in.height() * ky);
}

QString describe(const QRectF& r) {
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// A real Impress show (LibreOffice with its windows, started with --show as
// from the desktop) under the canvas: a deck of one slide with a green mark.
// The page over it first shows the screen as it was (the show), then the
// show's slide; the mark stays where it was on the page. Ink written over the
// mark as the teacher sees it, at a zoom other than 100 % in a window and in
// full screen, goes into the slide over the mark, read back over UNO.
TEST(OfficeDesktop, InkOverARealImpressShowGoesIntoTheSlideWhereItWasWritten) {
    SKIP_WITHOUT_DESKTOP();
    if (kp::office::LibreOfficeProgram().isEmpty() || !kptest::unoInstalled())
        GTEST_SKIP() << "LibreOffice or python3-uno is not installed";
    struct Case {
        const char* name;
        bool fullScreen;
        double zoom;
    } cases[] = {
        {"window-50", false, 50},
        {"fullscreen-70", true, 70},
    };
    const QColor green(0, 176, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XDesktop x;
        const QRectF mark(5000, 4000, 5000, 3000);  // on the slide, 1/100 mm
        QVariantMap answer;
        kptest::Office soffice(x.root.path(), QStringLiteral(KP_OFFICE_HELPER), true);
        {
            auto maker = soffice.bridge({{"op", "new"}, {"kind", "impress"}});
            ASSERT_TRUE(maker) << "LibreOffice did not start";
            ASSERT_TRUE(maker->request({{"op", "close"}}));
            ASSERT_TRUE(kptest::writeMarkedDeck(*maker, x.root.file(QStringLiteral("deck.odp")), mark, green));
        }
        ASSERT_TRUE(soffice.startShow(x.root.file(QStringLiteral("deck.odp"))));
        const QPoint centre(x.screen.width() / 2, x.screen.height() / 2);
        kp::office::DesktopWindow show;
        QElapsedTimer asked;
        ASSERT_TRUE(turnUntil([&] {
            show = kp::office::DesktopOfficeWindows().windowAt(centre);
            if (!show || kp::office::KindOfWindowClass(show.windowClass) != kp::office::OfficeKind::Impress ||
                show.rect.size() != x.screen)
                return false;
            // The show's slide with its black bars, the mark on it.
            const QImage now = shot();
            if (now.pixel(x.screen.width() / 2, 2) == qRgb(0, 0, 0) && !areaOf(now, green).isNull()) return true;
            // The office's editor window may come up over its show: the
            // teacher brings the show forward (through the window manager).
            if (!asked.isValid() || asked.elapsed() > 2000) {
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(show.id)});
                asked.start();
            }
            return false;
        }, 60000)) << "the show did not come up full screen: " << show.windowClass.toStdString() << " "
                    << describe(show.rect).toStdString() << ", mark " << describe(areaOf(shot(), green)).toStdString()
                    << (keep(shot(), QStringLiteral("office-4-no-show")), "");
        const QRect markShown = areaOf(shot(), green);
        auto made = soffice.bridge({{"op", "attach"}, {"kind", "impress"}});
        ASSERT_TRUE(made);
        kptest::KpLibreOfficeBridge* real = made.get();
        x.office->SetBridge(std::shared_ptr<kp::office::KpOfficeBridge>(std::move(made)));

        // The page over the show, made while the show is on the screen.
        CKpCanvasWidget canvas;
        canvas.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        canvas.setPresentation(x.doc.presentation.get());
        x.doc.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
        CKpSlide* page = x.doc.slides()->activeSlide();
        canvas.setGeometry(c.fullScreen ? QRect(QPoint(0, 0), x.screen) : QRect(239, 213, 760, 480));
        canvas.show();
        ASSERT_TRUE(turnUntil([&] { return canvas.windowHandle() && canvas.windowHandle()->isExposed(); }, 30000));
        canvas.setZoom(c.zoom);
        const QRectF first = onPage(page, green);
        ASSERT_FALSE(first.isEmpty()) << "the page shows the screen it was made over";
        EXPECT_NEAR(first.x(), markShown.x(), 2) << "a copy of the screen lies over the page as the screen";

        int32_t type = 0;
        LONG bar = 0;
        x.office->OfficeToolbarShow(&type, &bar);
        ASSERT_EQ(x.office->showWindow(), show.id) << "the show under the canvas";
        x.office->FollowTick();
        ASSERT_EQ(x.office->positions().size(), 1u) << "the page is bound to the show's slide";
        ASSERT_TRUE(page->backgroundFile().contains(QStringLiteral("PPT_"))) << "the page shows the show's slide";
        const QRectF second = onPage(page, green);
        const std::string pictureSeen = QStringLiteral("picture %1 x %2 placed at %3")
                                            .arg(page->cache().BackgroundPicture()->width())
                                            .arg(page->cache().BackgroundPicture()->height())
                                            .arg(describe(page->cache().placement()))
                                            .toStdString();
        SCOPED_TRACE(pictureSeen);
        EXPECT_LE(std::abs(second.x() - first.x()), 3) << describe(first).toStdString() << " then " << describe(second).toStdString();
        EXPECT_LE(std::abs(second.y() - first.y()), 3) << describe(first).toStdString() << " then " << describe(second).toStdString();
        EXPECT_LE(std::abs(second.width() - first.width()), 4) << "the slide keeps its proportions";
        EXPECT_LE(std::abs(second.height() - first.height()), 4) << "the slide keeps its proportions";

        // The teacher writes over the mark where the canvas shows it.
        canvas.repaint();
        const QImage seen = kptest::screenAtRest().convertToFormat(QImage::Format_RGB32);
        const QRect canvasOnScreen(canvas.mapToGlobal(QPoint(0, 0)), canvas.size());
        const QRect markSeen = areaOf(seen.copy(canvasOnScreen), green).translated(canvasOnScreen.topLeft());
        ASSERT_FALSE(markSeen.isNull()) << "the mark is seen on the canvas";
        EXPECT_NEAR(markSeen.width(), markShown.width() * c.zoom / 100, 3) << "the page at its zoom";
        const QRectF ink(canvas.toPage(canvas.mapFromGlobal(markSeen.topLeft())),
                         canvas.toPage(canvas.mapFromGlobal(markSeen.bottomRight() + QPoint(1, 1))));
        kp::ComPtr<IKpPrimitiveItem> item = x.doc.addProbe(0, 0);
        ASSERT_TRUE(item);
        item->Initialization(float(ink.x()), float(ink.y()), float(ink.width()), float(ink.height()));
        canvas.repaint();
        keep(kptest::screenAtRest().convertToFormat(QImage::Format_RGB32), QStringLiteral("office-4-ink-over-show-%1").arg(QString::fromLatin1(c.name)));

        // End, embedding the handwriting: the ink goes into the slide over the mark.
        ASSERT_EQ(x.office->PptEnd(1), S_OK);
        ASSERT_TRUE(real->request({{"op", "pictures"}, {"position", 1}}, &answer));
        const QVariantList pictures = answer.value("pictures").toList();
        ASSERT_EQ(pictures.size(), 2) << "the mark and the ink";
        const QVariantMap p = pictures.last().toMap();
        const QRectF placed(p.value("x").toDouble(), p.value("y").toDouble(), p.value("w").toDouble(), p.value("h").toDouble());
        // A screen pixel of the show is 28000 / 1280 units of the slide.
        const double pixel = 28000.0 / x.screen.width(), near = 3 * pixel;
        EXPECT_NEAR(placed.x(), mark.x(), near) << describe(placed).toStdString();
        EXPECT_NEAR(placed.y(), mark.y(), near) << describe(placed).toStdString();
        EXPECT_NEAR(placed.width(), mark.width(), near) << describe(placed).toStdString();
        EXPECT_NEAR(placed.height(), mark.height(), near) << describe(placed).toStdString();
        canvas.hide();
    }
}
