// The standard frame (Marmalo --mode 0, and --mode 1) under openbox, driven
// through XTest as a teacher does: full screen with the Math bar open, a
// screen annotation over another program's window and its PDF, the slide
// show bar over a LibreOffice show window, the tray state from the View
// menu, the states the launcher's switches leave in the layout file, the
// width presets of the Default user, a lesson handed over into a tab, and a
// picture waiting to be placed. Other programs' windows are played by this
// test program started again (SecondPassStandIn.Window).
#include "e2e/EveryItemLessonFile.h"
#include "e2e/EveryItemLessonKit.h"

#include <QRasterWindow>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>

// The kit's X headers leave these two names undefined for Qt's sake; the
// cursor extension's declarations use them.
#define Bool int
#define Status int
#include <X11/extensions/Xfixes.h>
#undef Bool
#undef Status

namespace {

using namespace e2e;

// A window of another program, full screen, of a class and a colour.
class StandIn : public QRasterWindow {
public:
    explicit StandIn(QColor colour) : m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), m_colour); }

private:
    QColor m_colour;
};

// The window of that class on the display (viewable), 0 when none.
Window windowOfClass(Display* display, const QByteArray& windowClass) {
    const auto windows = kptest::viewableWindowsOfClass(display, windowClass);
    return windows.empty() ? 0 : windows.back().first;
}

bool near(QRgb p, QRgb c, int tolerance = 40) {
    return std::abs(qRed(p) - qRed(c)) + std::abs(qGreen(p) - qGreen(c)) + std::abs(qBlue(p) - qBlue(c)) <= tolerance;
}
// The share (0..1) of pixels near a colour inside an area.
double shareOf(const QImage& shot, const QRect& area, QRgb colour) {
    const QRect a = area & shot.rect();
    if (a.isEmpty()) return 0;
    int n = 0;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) n += near(shot.pixel(x, y), colour);
    return double(n) / double(a.width() * a.height());
}
// The separate areas (of more than `least` pixels) where the pixels are strongly red.
int redAreas(const QImage& picture, int least = 8) {
    const int w = picture.width(), h = picture.height();
    std::vector<uint8_t> seen(size_t(w) * size_t(h), 0);
    const auto red = [&](int x, int y) {
        const QRgb p = picture.pixel(x, y);
        return qRed(p) > 170 && qGreen(p) < 90 && qBlue(p) < 90;
    };
    int areas = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seen[size_t(y) * size_t(w) + size_t(x)] || !red(x, y)) continue;
            int size = 0;
            std::vector<QPoint> todo{QPoint(x, y)};
            seen[size_t(y) * size_t(w) + size_t(x)] = 1;
            while (!todo.empty()) {
                const QPoint p = todo.back();
                todo.pop_back();
                ++size;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int qx = p.x() + dx, qy = p.y() + dy;
                        if (qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
                        uint8_t& s = seen[size_t(qy) * size_t(w) + size_t(qx)];
                        if (s || !red(qx, qy)) continue;
                        s = 1;
                        todo.push_back(QPoint(qx, qy));
                    }
            }
            if (size > least) ++areas;
        }
    return areas;
}

class SecondPass : public LessonRun {
protected:
    void TearDown() override {
        for (auto& p : m_standIns) {
            p->kill();
            p->waitForFinished(5000);
        }
        LessonRun::TearDown();
    }

    // Another program's full-screen window of that class and colour; true
    // once it shows on the display.
    bool startStandIn(const QByteArray& name, const QByteArray& windowClass, const QString& colour) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), xServer().name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("KP_STANDIN_NAME"), QString::fromLatin1(name));
        env.insert(QStringLiteral("KP_STANDIN_CLASS"), QString::fromLatin1(windowClass));
        env.insert(QStringLiteral("KP_STANDIN_COLOUR"), colour);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SecondPassStandIn.Window")});
        if (!p->waitForStarted(10000)) return false;
        m_standIns.push_back(std::move(p));
        Display* d = m_input->display();
        return waitFor([&] {
            const Window w = windowOfClass(d, windowClass);
            XWindowAttributes a{};
            return w && XGetWindowAttributes(d, w, &a) && a.width == kScreen.width() && a.height == kScreen.height();
        }, 45000);
    }

    // The program's data folder below the run's root (the edition's Config folder).
    QString configFolder() { return m_root.file(QStringLiteral("ProgramData/Environment/Config")); }
    QString interfaceFile() { return QDir(configFolder()).filePath(QStringLiteral("Default.Interface.xml")); }

    // A start with these arguments that ends by SIGTERM once the launcher said
    // it is ready; the state the layout file keeps ("UIState").
    QString storedStateAfter(const QStringList& arguments) {
        m_app = std::make_unique<QProcess>();
        QProcessEnvironment env = m_access.environment();
        env.insert(QStringLiteral("KP_LOG_VERBOSE"), QStringLiteral("1"));
        m_app->setProcessEnvironment(env);
        m_app->setProcessChannelMode(QProcess::MergedChannels);
        m_app->start(m_marmalo, QStringList{QStringLiteral("--mode"), QStringLiteral("0")} + arguments);
        QByteArray log;
        const bool ready = waitFor([&] {
            log += m_app->readAll();
            return log.contains("kp.marmalo.ready") || m_app->state() == QProcess::NotRunning;
        }, 60000);
        m_appLog += log;
        if (!ready || m_app->state() == QProcess::NotRunning) return QStringLiteral("no start: ") + QString::fromLocal8Bit(log.right(400));
        // The launcher's start state is applied before it says it is ready;
        // the frame serves it while the loop turns: its window is there and
        // the program has taken all it was sent.
        m_input->inputFor(m_app->processId());
        if (!waitFor([&] { return !kptest::windowsOfProcess(m_input->display(), m_app->processId()).empty(); }, 30000))
            return QStringLiteral("no window");
        atRest();
        m_app->terminate();
        if (!m_app->waitForFinished(20000)) return QStringLiteral("did not end");
        m_appLog += m_app->readAll();
        kp::xml::Document doc;
        if (!doc.loadFile(interfaceFile())) return QStringLiteral("no layout file");
        const QList<kp::xml::Element> options = doc.documentElement().selectNodes(QStringLiteral("//Options"));
        return options.isEmpty() ? QStringLiteral("no Options") : options.first().attributeOr(QStringLiteral("UIState"), QString());
    }

    // The tool bar of that name on the screen, empty when there is none.
    QRect barOnScreen(const QString& name) {
        const std::optional<AccessibleRef> bar = m_access.find(*m_program, QStringLiteral("tool bar"), name);
        return bar ? m_access.extents(*bar) : QRect();
    }

    std::vector<std::unique_ptr<QProcess>> m_standIns;
};

// The cursor the X server shows now, as a picture.
QImage currentCursor(Display* display) {
    XFixesCursorImage* c = XFixesGetCursorImage(display);
    if (!c) return {};
    QImage out(c->width, c->height, QImage::Format_ARGB32);
    for (int y = 0; y < c->height; ++y)
        for (int x = 0; x < c->width; ++x) out.setPixel(x, y, QRgb(c->pixels[y * c->width + x]));
    XFree(c);
    return out;
}
// Whether the cursor picture shows the picture tool's sign (its blue sky).
bool showsPictureSign(const QImage& cursor) {
    for (int y = 0; y < cursor.height(); ++y)
        for (int x = 0; x < cursor.width(); ++x)
            if (qAlpha(cursor.pixel(x, y)) > 200 && near(cursor.pixel(x, y), qRgb(120, 180, 255), 30)) return true;
    return false;
}

} // namespace

// The other program's window (only when started by a case).
TEST(SecondPassStandIn, Window) {
    const QByteArray windowClass = qgetenv("KP_STANDIN_CLASS");
    if (windowClass.isEmpty()) GTEST_SKIP() << "started by the second-pass cases as another program's window";
    static int argc = 1;
    static char name[] = "standin";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    StandIn window{QColor(qEnvironmentVariable("KP_STANDIN_COLOUR"))};
    window.create();
    QByteArray resName = qgetenv("KP_STANDIN_NAME"), resClass = windowClass;
    if (Display* d = XOpenDisplay(nullptr)) {
        XClassHint hint{resName.data(), resClass.data()};
        XSetClassHint(d, Window(window.winId()), &hint);
        XFlush(d);
        XCloseDisplay(d);
    }
    window.showFullScreen();
    app.exec(); // killed by the case that started it
}

TEST_F(SecondPass, FullScreenLaysTheBarsTheTeacherHadOpenSideBySide) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Math")));
    ASSERT_FALSE(shown(QStringLiteral("tool bar"), QStringLiteral("Math")).service.isEmpty());
    grab(QStringLiteral("fs-01-math-bar"));
    ASSERT_TRUE(choose(QStringLiteral("View"), QStringLiteral("Full Screen")));
    // Full screen has no menu bar; the main toolbar floats over the screen.
    ASSERT_TRUE(waitFor([&] { return !m_access.find(*m_program, QStringLiteral("menu bar"), QString(), 3); }, 20000))
        << "full screen did not come";
    QRect math, main;
    const bool apart = waitFor([&] {
        math = barOnScreen(QStringLiteral("Math"));
        main = barOnScreen(QStringLiteral("Main toolbar"));
        return !math.isEmpty() && !main.isEmpty() && !math.intersects(main);
    }, 20000);
    const QImage shot = grab(QStringLiteral("fs-02-full-screen"));
    EXPECT_TRUE(apart) << "the main toolbar " << main.x() << "," << main.y() << " " << main.width() << "x" << main.height()
                       << " covers the Math bar " << math.x() << "," << math.y() << " " << math.width() << "x" << math.height();
    EXPECT_TRUE(QRect(QPoint(0, 0), kScreen).contains(main)) << "the main toolbar left the screen";
    // The Math bar's buttons show (its strip is not the page's plain white).
    EXPECT_LT(shareOf(shot, math, qRgb(255, 255, 255)), 0.97);
    key(XK_Escape);
    EXPECT_TRUE(waitFor([&] { return m_access.find(*m_program, QStringLiteral("menu bar"), QString(), 3).has_value(); }, 20000))
        << "Escape did not leave full screen";
}

TEST_F(SecondPass, AScreenAnnotationPicturesTheWindowUnderTheFrameAndExportsAsItShows) {
    const QRgb desktop = qRgb(192, 48, 128);
    ASSERT_TRUE(startStandIn("desktop", "KpTestDesktop", QStringLiteral("#c03080"))) << "the other program's window did not come";
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QRect area = slideArea();
    ASSERT_GT(area.width(), 300);
    EXPECT_LT(shareOf(grab(QStringLiteral("sa-01-started")), area, desktop), 0.05) << "the frame stands over the other window";

    // Page > Screen annotation: the page shows what lies under the frame.
    ASSERT_TRUE(choose(QStringLiteral("Page"), QStringLiteral("Screen annotation")));
    QImage annotated;
    const bool desktopShown = waitFor([&] {
        annotated = grab(QStringLiteral("sa-02-annotation"));
        return shareOf(annotated, area, desktop) > 0.5;
    }, 20000);
    EXPECT_TRUE(desktopShown) << "the page shows the lesson window instead of the window under it";
    // A pen line over it.
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    const QPoint from(area.left() + area.width() / 4, area.top() + area.height() / 3);
    const QPoint to(area.left() + area.width() * 3 / 5, area.top() + area.height() / 2);
    drag(from, to);
    ASSERT_TRUE(waitFor([&] { return redAreas(grab(QStringLiteral("sa-03-ink")).copy(area)) >= 1; }, 10000)) << "no ink";

    // File > Export PDF file: the exported page is the page as it shows.
    const QString pdf = m_root.file(QStringLiteral("out/annotation.pdf"));
    QDir().mkpath(QFileInfo(pdf).path());
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Export PDF file")));
    answerFileDialog(pdf, QStringLiteral("sa-04-export"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo(pdf).size() > 0; }, 30000)) << "no PDF written";
    // Written to its end.
    EXPECT_TRUE(waitFor(
        [&] {
            QFile written(pdf);
            return written.open(QIODevice::ReadOnly) && written.readAll().trimmed().endsWith("%%EOF");
        },
        30000))
        << "the PDF has no end";
    QProcess render;
    const QString prefix = m_root.file(QStringLiteral("out/page"));
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), QStringLiteral("-f"),
                                             QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"), pdf, prefix});
    ASSERT_TRUE(render.waitForFinished(60000) && render.exitCode() == 0) << "pdftoppm (package poppler-utils) failed";
    const QStringList pages = QDir(QFileInfo(prefix).path()).entryList({QStringLiteral("page*.png")});
    ASSERT_EQ(pages.size(), 1) << pages.join(u',').toStdString();
    const QImage page(QDir(QFileInfo(prefix).path()).filePath(pages.first()));
    ASSERT_FALSE(page.isNull());
    m_shots.emplace_back(QStringLiteral("sa-05-pdf-page"), page.convertToFormat(QImage::Format_RGB32));
    EXPECT_GT(shareOf(page, page.rect(), desktop), 0.6) << "the PDF page is not the desktop the page shows";
    EXPECT_EQ(redAreas(page), 1) << "the ink is not on the PDF page once";
}

TEST_F(SecondPass, TheSlideShowBarComesOverALibreOfficeShow) {
    // LibreOffice's show window takes its product name and version as its class.
    ASSERT_TRUE(startStandIn("libreoffice", "LibreOffice 7.4", QStringLiteral("#2050c0"))) << "the show did not come";
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    EXPECT_TRUE(barOnScreen(QStringLiteral("Slide Show")).isEmpty()) << "no bar before the page over the show";
    ASSERT_TRUE(choose(QStringLiteral("Page"), QStringLiteral("Screen annotation")));
    QRect bar;
    EXPECT_TRUE(waitFor([&] { return !(bar = barOnScreen(QStringLiteral("Slide Show"))).isEmpty(); }, 20000))
        << "the slide show bar did not come over the show";
    grab(QStringLiteral("show-01-bar"));
}

TEST_F(SecondPass, ModeOneIsTheStandardFrameAndItsViewMenuReachesTheTrayState) {
    ASSERT_TRUE(startMode(1, {}, QStringLiteral("menu bar"), QString())) << m_appLog.toStdString();
    // The young-pupil builder keeps its edition's data folder.
    EXPECT_TRUE(waitFor([&] {
        return QFileInfo::exists(m_root.file(QStringLiteral("ProgramData/EnvironmentPreSchool/Config/Configure.xml")));
    }, 20000));
    const QImage window = grab(QStringLiteral("m1-01-standard-frame"));
    ASSERT_TRUE(choose(QStringLiteral("View"), QStringLiteral("Tool Tray")));
    // The tray state: the frame covers the screen without its menu bar, the tray over it.
    EXPECT_TRUE(waitFor([&] { return !m_access.find(*m_program, QStringLiteral("menu bar"), QString(), 3); }, 20000))
        << "the tray state did not come";
    const QImage tray = grab(QStringLiteral("m1-02-tray-state"));
    EXPECT_GT(changed(window, tray, QRect(QPoint(0, 0), kScreen)), kScreen.width() * 20);
    key(XK_Escape);
    EXPECT_TRUE(waitFor([&] { return m_access.find(*m_program, QStringLiteral("menu bar"), QString(), 3).has_value(); }, 20000))
        << "Escape did not leave the tray state";
    grab(QStringLiteral("m1-03-back"));
}

// View > Tool Tray on a desktop without a system tray (openbox alone) and
// with one (trayer): the tray state always leaves the teacher its bar of
// tray items on the screen, writes Tray.xml, and goes back to the window
// with Escape and with the bar's own button; a frame closed in the tray
// state takes the tray with it and the program ends.
TEST_F(SecondPass, TheToolTrayAlwaysLeavesItsBarAndAWayBack) {
    QProcess trayer;
    for (const bool withTray : {false, true}) {
        SCOPED_TRACE(withTray ? "with a system tray" : "without a system tray");
        Display* display = m_input->display();
        const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
        if (withTray) {
            ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) << "trayer is needed (package trayer)";
            ASSERT_TRUE(kptest::startSystemTray(trayer, display, xServer().name(), m_root.file(QStringLiteral("wm")),
                                                QStringLiteral("top")))
                << "trayer did not take the system tray";
        } else {
            ASSERT_EQ(XGetSelectionOwner(display, selection), Window(0)) << "a system tray runs already";
        }
        ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
        const QString label = withTray ? QStringLiteral("tray-with-") : QStringLiteral("tray-without-");
        for (const bool byEscape : {true, false}) {
            SCOPED_TRACE(byEscape ? "left with Escape" : "left with the bar's own button");
            ASSERT_TRUE(choose(QStringLiteral("View"), QStringLiteral("Tool Tray")));
            EXPECT_TRUE(waitFor([&] { return !m_access.find(*m_program, QStringLiteral("menu bar"), QString(), 3); }, 20000))
                << "the tray state did not come";
            // The bar's items and its own button on the screen, in a window the program keeps viewable.
            const AccessibleRef select = shown(QStringLiteral("push button"), QStringLiteral("Select"));
            ASSERT_FALSE(select.service.isEmpty()) << "no bar of tray items on the screen";
            const AccessibleRef own = shown(QStringLiteral("push button"), QStringLiteral("Tool Tray"));
            ASSERT_FALSE(own.service.isEmpty()) << "the bar has no button of its own";
            EXPECT_FALSE(kptest::viewableWindowsOfClass(display, "Marmalo").empty()) << "no window of the program is viewable";
            const QImage shot = grab(label + (byEscape ? QStringLiteral("1-state") : QStringLiteral("2-state")));
            const QRect bar = m_access.extents(select).united(m_access.extents(own));
            EXPECT_GT(changed(shot, QImage(shot.size(), shot.format()), bar), bar.width() * bar.height() / 4)
                << "the bar is not painted";
            QStringList trayFiles;
            for (QDirIterator it(m_root.path(), {QStringLiteral("Tray.xml")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
                trayFiles << it.next();
            EXPECT_FALSE(trayFiles.isEmpty()) << "no Tray.xml written";
            if (byEscape) key(XK_Escape);
            else click(m_access.extents(own).center());
            EXPECT_TRUE(waitFor([&] { return m_access.find(*m_program, QStringLiteral("menu bar"), QString(), 3).has_value(); }, 20000))
                << "the tray state was not left";
            EXPECT_TRUE(waitFor([&] { return !m_access.find(*m_program, QStringLiteral("push button"), QStringLiteral("Select"), 4); }, 20000))
                << "the tray's bar stayed after the tray state";
            grab(label + (byEscape ? QStringLiteral("3-back-by-escape") : QStringLiteral("4-back-by-button")));
        }
        // Closed in the tray state (as the close box or a signal closes it), the program ends.
        ASSERT_TRUE(choose(QStringLiteral("View"), QStringLiteral("Tool Tray")));
        ASSERT_FALSE(shown(QStringLiteral("push button"), QStringLiteral("Select")).service.isEmpty());
        ::kill(pid_t(m_app->processId()), SIGTERM);
        EXPECT_TRUE(m_app->waitForFinished(30000)) << "the program stayed after its frame closed in the tray state";
        m_appLog += m_app->readAll();
        stopApplication();
    }
    trayer.terminate();
    if (!trayer.waitForFinished(5000)) trayer.kill();
}

TEST_F(SecondPass, TheLaunchersSwitchesLeaveTheirStatesInTheLayoutFile) {
    // A first run writes the files (its own start-up state aside).
    EXPECT_FALSE(storedStateAfter({}).isEmpty());
    const struct {
        const char* name;
        QStringList arguments;
        const char* stored;
    } cases[] = {
        {"minimised", {QStringLiteral("-min")}, "35334"},
        {"a plain start", {}, "35335"},
        {"maximised, a switch in capitals", {QStringLiteral("/MAX")}, "35340"},
        {"a dropped document", {QStringLiteral("docs/x.pdf")}, "35340"},
        {"a dropped document and -min after it", {QStringLiteral("docs/x.pdf"), QStringLiteral("-min")}, "35334"},
    };
    for (const auto& c : cases) EXPECT_EQ(storedStateAfter(c.arguments).toStdString(), c.stored) << c.name;
}

TEST_F(SecondPass, ALessonHandedOverOpensInATabNamedByItsFile) {
    ASSERT_TRUE(QDir().mkpath(configFolder()));
    QFile configure(QDir(configFolder()).filePath(QStringLiteral("Configure.xml")));
    ASSERT_TRUE(configure.open(QIODevice::WriteOnly));
    configure.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration><ParametersInfo MultiFile=\"1\"/></Configuration>\n");
    configure.close();
    const QString lesson = m_root.file(QStringLiteral("lessons/alpha.tev"));
    ASSERT_TRUE(writeEveryItemLesson(lesson));
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    // A second start hands the lesson over (WM_COPYDATA 27) and ends.
    QProcess second;
    second.setProcessEnvironment(m_access.environment());
    second.start(m_marmalo, {QStringLiteral("--mode"), QStringLiteral("0"), lesson});
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second start did not end";
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_FALSE(shown(QStringLiteral("page tab"), QStringLiteral("alpha.tev"), nullptr, 20000).service.isEmpty());
    grab(QStringLiteral("tab-01-handed-over"));
}

TEST_F(SecondPass, APictureWaitingToBePlacedSaysSoUntilTheClickAndEscapeDropsIt) {
    const QString picture = m_root.file(QStringLiteral("pictures/stripes.png"));
    QDir().mkpath(QFileInfo(picture).path());
    ASSERT_TRUE(lessonPicture().save(picture));
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    // The frame's window within the screen, its status bar in sight.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Lesson board$"),
                                                  QStringLiteral("windowsize"), QStringLiteral("1260"), QStringLiteral("740"),
                                                  QStringLiteral("windowmove"), QStringLiteral("0"), QStringLiteral("0")});
    QRect area;
    ASSERT_TRUE(waitFor([&] { area = slideArea(); return area.bottom() < 740 && area.width() > 300; }, 20000)) << "the window kept its size";
    atRest();
    const QRect page = pageIn(grab(QStringLiteral("pic-01-started")), area);
    ASSERT_GT(page.width(), 300);
    const AccessibleRef status = shown(QStringLiteral("status bar"), QString());
    ASSERT_FALSE(status.service.isEmpty());
    const QRect statusBar = m_access.extents(status);
    ASSERT_LT(statusBar.bottom(), kScreen.height()) << "the status bar is off the screen";
    const QRect message(statusBar.left(), statusBar.top(), statusBar.width() / 2, statusBar.height());
    Display* d = m_input->display();
    const QPoint over = page.center() + QPoint(0, page.height() / 4);
    m_input->moveTo(over);
    atRest();
    const QImage before = grab(QStringLiteral("pic-02-before"));
    EXPECT_FALSE(showsPictureSign(currentCursor(d)));

    // Insert > Insert Picture...: the picture waits for the click.
    const auto choosePicture = [&](const QString& label) {
        if (!choose(QStringLiteral("Insert"), QStringLiteral("Insert Picture..."))) return false;
        const AccessibleRef dialog = shown(QStringLiteral("dialog"), QString());
        if (dialog.service.isEmpty() || !keysTaken(QString(), &dialog)) return false;
        type(picture);
        key(XK_Return);
        const bool closed = waitFor([&] { return !m_access.find(*m_program, QStringLiteral("dialog"), QString(), 2); }, 10000);
        grab(label);
        return closed;
    };
    ASSERT_TRUE(choosePicture(QStringLiteral("pic-03-chosen")));
    const auto saysSo = [&] { return changed(before, grab(QStringLiteral("pic-04-waiting")), message) > 40; };
    EXPECT_TRUE(waitFor(saysSo, 10000)) << "the status bar does not tell of the waiting picture";
    m_input->moveTo(over + QPoint(5, 5));
    EXPECT_TRUE(waitFor([&] { return showsPictureSign(currentCursor(d)); }, 10000)) << "the cursor does not show the waiting picture";
    // The click places it; the signs go.
    click(over);
    const auto placedAt = [&](QPoint at) {
        const QImage shot = grab(QStringLiteral("pic-05-placed"));
        return shareOf(shot, QRect(at, QSize(60, 40)), qRgb(20, 90, 200)) + shareOf(shot, QRect(at, QSize(60, 40)), qRgb(250, 210, 30)) > 0.6;
    };
    EXPECT_TRUE(waitFor([&] { return placedAt(over + QPoint(10, 10)); }, 10000)) << "the click did not place the picture";
    EXPECT_TRUE(waitFor([&] { return changed(before, grab(QStringLiteral("pic-06-told")), message) <= 40; }, 10000))
        << "the status bar goes on telling of a picture after the click";
    EXPECT_TRUE(waitFor([&] { return !showsPictureSign(currentCursor(d)); }, 10000));

    // Chosen again and dropped with Escape: nothing lands at the next click.
    ASSERT_TRUE(choosePicture(QStringLiteral("pic-07-chosen-again")));
    EXPECT_TRUE(waitFor(saysSo, 10000));
    const QPoint elsewhere(page.left() + 40, page.top() + 40);
    m_input->moveTo(elsewhere);
    key(XK_Escape);
    EXPECT_TRUE(waitFor([&] { return changed(before, grab(QStringLiteral("pic-08-dropped")), message) <= 40; }, 10000))
        << "Escape left the waiting picture";
    m_input->moveTo(elsewhere + QPoint(4, 4));
    EXPECT_TRUE(waitFor([&] { return !showsPictureSign(currentCursor(d)); }, 10000)) << "the cursor still shows a picture";
    click(elsewhere);
    atRest();
    kptest::letTimePass(1000); // a picture that would land there has had its chance
    EXPECT_FALSE(placedAt(elsewhere + QPoint(10, 10))) << "a dropped picture was placed";
}
