// A lesson made the way a teacher makes it, through the frame's own menus,
// toolbars and keyboard only: the board service runs with a simulated EM
// board on a pseudo-terminal, the whiteboard application in the standard
// mode on an X server of the test's own. Menu entries and buttons are found
// on the screen by their role and name through the accessibility bus, and
// clicked and typed on through the XTest extension; nothing calls into the
// programs. The lesson is checked on the screen and, after it is saved and
// the application quit, in the file and in a second start.
//
// It needs Xvfb, dbus-daemon and the accessibility bus (at-spi2-core), which
// the packages install: without them it fails instead of skipping. On
// failure (or with KP_E2E_KEEP set) the screenshots and both programs' logs
// go to "test-output/every-item" below the test's working folder.
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpModule.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "service/device/BoardSims.h"
#include "support/GallionProcess.h"
#include "support/KpTestMain.h"
#include "support/TempRoot.h"
#include "e2e/AccessibilityKit.h"
#include "e2e/E2eKit.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

#include "tests/frame/window/XInputKit.h"

#include <functional>

namespace {

// The cases make their application on their own X server: the shared test
// main makes none.
[[maybe_unused]] const bool g_ownApplication = (kptest::ownsApplication() = true);

using namespace e2e;

class EveryItemLesson : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(xServer().name().isEmpty()) << "Xvfb is needed (package xvfb): this run drives the real screen";
        static int argc = 1;
        static char name[] = "e2e";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            qputenv("DISPLAY", xServer().name().toLocal8Bit());
            qputenv("QT_QPA_PLATFORM", "xcb");
            new QGuiApplication(argc, argv);
        }
        ASSERT_TRUE(QDir().mkpath(runtime()));
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv("XDG_RUNTIME_DIR", runtime().toLocal8Bit().constData(), 1);
        m_input = std::make_unique<kptest::XInput>(xServer().name().toLocal8Bit());
        ASSERT_TRUE(m_input->ok());
        // A window manager, as on a classroom computer (with a home of its
        // own, so runs side by side share no session files); it names its
        // work area on the root window once it has started.
        QProcessEnvironment wm = QProcessEnvironment::systemEnvironment();
        wm.insert(QStringLiteral("DISPLAY"), xServer().name());
        wm.insert(QStringLiteral("HOME"), m_root.file(QStringLiteral("wm")));
        QDir().mkpath(m_root.file(QStringLiteral("wm")));
        m_windowManager.setProcessEnvironment(wm);
        m_windowManager.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(m_windowManager.waitForStarted(5000)) << "openbox is needed (package openbox)";
        ASSERT_TRUE(waitFor([this] { return workAreaAnnounced(); }, 30000)) << "openbox did not come up";
        m_gallion.setPlatform(QStringLiteral("xcb"), xServer().name());
        ASSERT_EQ(m_gallion.prepare(), "");

        QProcessEnvironment base = m_gallion.environment();
        base.insert(QStringLiteral("HOME"), m_root.path());
        base.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        const QString problem = m_access.start(base);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();

        ASSERT_TRUE(m_pty.ok());
        m_board.start();
        ASSERT_EQ(m_gallion.configureSerialBoards(QString::fromLatin1(m_pty.path())), "");
        ASSERT_TRUE(m_gallion.start());
        ASSERT_TRUE(m_gallion.waitForLog(QByteArray("board connected on ") + m_pty.path(), 25000))
            << m_gallion.log().toStdString();
    }

    void TearDown() override {
        stopApplication();
        m_gallion.stop();
        if (HasFailure() || qEnvironmentVariableIsSet("KP_E2E_KEEP")) keepEvidence();
        m_board.stop();
        m_access.stop();
        m_input.reset();
        m_windowManager.terminate();
        if (!m_windowManager.waitForFinished(5000)) m_windowManager.kill();
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    QString runtime() const { return m_root.file(QStringLiteral("run")); }
    bool workAreaAnnounced() const {
        Display* display = m_input->display();
        const Atom area = XInternAtom(display, "_NET_WORKAREA", True);
        if (area == 0) return false;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const int got = XGetWindowProperty(display, DefaultRootWindow(display), area, 0, 4, False, AnyPropertyType, &type,
                                           &format, &count, &after, &data);
        if (data) XFree(data);
        return got == Success && count >= 4;
    }

    // The launcher in the standard mode; true once its frame shows in the
    // accessibility tree with its menu bar.
    bool startApplication(const QStringList& extra = {}) { return startMode(0, extra, QStringLiteral("menu bar"), QString()); }
    // The launcher in a mode; true once an object of that role and name is on the screen.
    bool startMode(int mode, const QStringList& extra, const QString& readyRole, const QString& readyName) {
        m_app = std::make_unique<QProcess>();
        QProcessEnvironment env = m_access.environment();
        env.insert(QStringLiteral("KP_LOG_VERBOSE"), QStringLiteral("1"));
        m_app->setProcessEnvironment(env);
        m_app->setProcessChannelMode(QProcess::MergedChannels);
        m_app->start(QStringLiteral(KP_MARMALO), QStringList{QStringLiteral("--mode"), QString::number(mode)} + extra);
        if (!m_app->waitForStarted(10000)) return false;
        m_program.reset();
        const auto idle = [this] { m_appLog += m_app->readAll(); };
        for (int i = 0; i < 300 && !m_program && m_app->state() == QProcess::Running; ++i) {
            // A program's accessible root names it once its first window exists.
            for (const AccessibleRef& app : m_access.applications())
                if (m_access.name(app) == u"Marmalo" && m_access.find(app, readyRole, readyName, 3))
                    m_program = app;
            idle();
            if (!m_program) waitFor([] { return false; }, 100);
        }
        if (!m_program) return false;
        waitFor([] { return false; }, 1500); // mapped and painted
        return true;
    }
    void stopApplication() {
        if (!m_app || m_app->state() == QProcess::NotRunning) return;
        m_app->terminate();
        if (!m_app->waitForFinished(15000)) {
            m_app->kill();
            m_app->waitForFinished(5000);
        }
        m_appLog += m_app->readAll();
    }

    // --- what a teacher does ---------------------------------------------------------------
    // As a teacher's pointer: over the place a moment before the click.
    void click(QPoint at) {
        m_input->moveTo(at);
        waitFor([] { return false; }, 60);
        m_input->click(at);
        waitFor([] { return false; }, 250);
    }
    void drag(QPoint from, QPoint to, int steps = 24) {
        m_input->drag(from, to, steps);
        waitFor([] { return false; }, 250);
    }
    void key(KeySym sym, KeySym modifier = 0) {
        m_input->key(sym, modifier);
        waitFor([] { return false; }, 20);
    }
    void type(const QString& text) {
        m_input->type(text);
        waitFor([] { return false; }, 100);
    }

    // The object of that role and name on the screen, within a few seconds;
    // the test fails with what the screen holds when it does not come.
    AccessibleRef shown(const QString& role, const QString& name, const AccessibleRef* under = nullptr, int ms = 8000) {
        const auto idle = [this] { m_appLog += m_app->readAll(); };
        if (auto found = m_access.waitFor(under ? *under : *m_program, role, name, ms, idle)) return *found;
        ADD_FAILURE() << "no " << role.toStdString() << " \"" << name.toStdString() << "\" on the screen; it shows:\n"
                      << m_access.dump(under ? *under : *m_program).toStdString();
        return {};
    }
    // A button of a toolbar (push button or, for tools, check box) clicked.
    bool press(const QString& name, const QString& toolbar = QStringLiteral("Main toolbar")) {
        const AccessibleRef bar = shown(QStringLiteral("tool bar"), toolbar); // an empty name: the first on the screen
        if (bar.service.isEmpty()) return false;
        for (const QString role : {QStringLiteral("check box"), QStringLiteral("push button")})
            if (auto found = m_access.find(bar, role, name, 2)) {
                click(m_access.extents(*found).center());
                return true;
            }
        ADD_FAILURE() << "no button \"" << name.toStdString() << "\" on " << toolbar.toStdString() << ":\n"
                      << m_access.dump(bar).toStdString();
        return false;
    }
    // A menu of the menu bar opened with the mouse and one of its entries chosen.
    bool choose(const QString& menu, const QString& entry) {
        const AccessibleRef bar = shown(QStringLiteral("menu bar"), QString());
        if (bar.service.isEmpty()) return false;
        const AccessibleRef top = shown(QStringLiteral("menu item"), menu, &bar);
        if (top.service.isEmpty()) return false;
        const QRect title = m_access.extents(top);
        click(title.center());
        // The entry of the popup that opened under the title.
        std::optional<AccessibleRef> item;
        const bool open = waitFor(
            [&] {
                for (const AccessibleRef& popup : m_access.children(top)) {
                    const QRect r = m_access.extents(popup);
                    if (r.width() <= 0 || r.top() < title.bottom() - 2) continue;
                    for (const AccessibleRef& child : m_access.children(popup))
                        if (m_access.name(child) == entry && m_access.extents(child).height() > 0) item = child;
                }
                return item.has_value();
            },
            5000);
        if (!open) {
            ADD_FAILURE() << "menu \"" << menu.toStdString() << "\" shows no entry \"" << entry.toStdString() << "\":\n"
                          << m_access.dump(top).toStdString();
            key(XK_Escape);
            return false;
        }
        if (!m_access.has(*item, AccessibleState::Enabled)) {
            ADD_FAILURE() << menu.toStdString() << " > " << entry.toStdString() << " is greyed";
            key(XK_Escape);
            return false;
        }
        click(m_access.extents(*item).center());
        return true;
    }

    // --- what the screen shows --------------------------------------------------------------
    QImage grab(const QString& label) {
        QImage shot;
        if (QGuiApplication::primaryScreen())
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        if (!shot.isNull()) m_shots.emplace_back(label, shot);
        return shot;
    }
    // Pixels that differ (beyond a small tolerance) between two screenshots inside a band.
    static int changed(const QImage& a, const QImage& b, const QRect& band) {
        if (a.isNull() || b.isNull() || a.size() != b.size()) return 0;
        int n = 0;
        const QRect area = band & a.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 24) ++n;
            }
        return n;
    }
    // The white page inside the document area of a screenshot: the longest
    // white runs down a column near the area's left and along the page's top row.
    static QRect pageIn(const QImage& shot, const QRect& area) {
        const auto white = [&](int x, int y) { return (shot.pixel(x, y) & 0xffffff) == 0xffffff; };
        const auto longest = [&](int from, int to, const std::function<bool(int)>& isWhite) {
            std::pair<int, int> best{0, -1};
            int start = -1;
            for (int i = from; i <= to + 1; ++i) {
                const bool w = i <= to && isWhite(i);
                if (w && start < 0) start = i;
                if (!w && start >= 0) {
                    if (i - start > best.second - best.first + 1) best = {start, i - 1};
                    start = -1;
                }
            }
            return best;
        };
        // Near the page's left edge and just below its top, where the lessons
        // here put nothing.
        const QRect a = area & shot.rect();
        const int column = a.left() + a.width() / 12;
        const auto [top, bottom] = longest(a.top(), a.bottom(), [&](int y) { return white(column, y); });
        const int row = std::min(top + 4, bottom);
        const auto [leftEdge, rightEdge] = longest(a.left(), a.right(), [&](int x) { return white(x, row); });
        return QRect(QPoint(leftEdge, top), QPoint(rightEdge, bottom));
    }
    // The page of a screenshot, cut out.
    QImage pageOf(const QImage& shot) { return shot.copy(pageIn(shot, slideArea())); }
    // The share of pixels (0..1) of two page pictures that differ beyond a
    // small tolerance; pages whose sizes differ by more than 2 pixels differ wholly.
    static double difference(const QImage& a, const QImage& b) {
        if (a.isNull() || b.isNull() || std::abs(a.width() - b.width()) > 2 || std::abs(a.height() - b.height()) > 2) return 1.0;
        const QRect both(0, 0, std::min(a.width(), b.width()), std::min(a.height(), b.height()));
        return double(changed(a, b, both)) / double(both.width() * both.height());
    }
    // The document area of the frame on the screen (page and margins).
    QRect slideArea() {
        // The document area is the main window's large filler between the side
        // bars; the main window is the one with the menu bar (its title names the lesson).
        AccessibleRef frame;
        for (const AccessibleRef& window : m_access.children(*m_program))
            if (m_access.role(window) == u"frame" && m_access.find(window, QStringLiteral("menu bar"), QString(), 1)) frame = window;
        QRect best;
        for (const AccessibleRef& child : m_access.children(frame)) {
            const QRect r = m_access.extents(child);
            if (m_access.role(child) == u"filler" && r.width() * r.height() > best.width() * best.height()) best = r;
        }
        return best;
    }

    // The saved lesson read back by a presentation of this process with the
    // strokes, text and maths servers: each slide's item types in order.
    std::vector<QStringList> itemTypes(const QString& path) {
        std::vector<QStringList> out;
        kp::ComPtr<CKpPresentation> p = CKpPresentation::create();
        const std::pair<const char*, const char16_t*> servers[] = {
            {"Inkrill.dll", u"Inkrill.KpModuleSmooth"}, {"Stowery.dll", u"Stowery.KpModuleText"}};
        for (const auto& [module, name] : servers) {
            void* made = nullptr;
            if (KpHelperSystem::CreateObjectFromModule(module, QString::fromUtf16(name), &made) == S_OK) {
                kp::ComPtr<IKpModule> server;
                server.attach(static_cast<IKpModule*>(made));
                p->AddItemBuilder(server.get());
            }
        }
        if (SUCCEEDED(static_cast<IKpPresentation*>(p.get())->FileOpen(path)) && p->slides()) {
            for (CKpSlide* slide : p->slides()->visible()) {
                QStringList types;
                ULONG n = 0;
                if (slide->itemList()) slide->itemList()->get_Count(&n);
                for (ULONG i = 0; i < n; ++i) {
                    kp::ComPtr<IKpPrimitiveItem> item;
                    QString type;
                    if (SUCCEEDED(slide->itemList()->Item(KpVariant(int32_t(i)), item.put())) && item) item->get_Type(&type);
                    types << type;
                }
                out.push_back(types);
            }
        }
        p->finalRelease();
        return out;
    }

    // Where a program that does not end waits: every thread's stack (when gdb is installed).
    void stacksOfApplication() {
        QProcess gdb;
        gdb.setProcessChannelMode(QProcess::MergedChannels);
        gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(m_app->processId()), QStringLiteral("-batch"),
                                          QStringLiteral("-ex"), QStringLiteral("thread apply all bt 20")});
        if (gdb.waitForStarted(3000) && gdb.waitForFinished(60000))
            m_appLog += "\n--- the program's threads ---\n" + gdb.readAll();
    }
    void keepEvidence() {
        const QString folder = QDir::current().filePath(QStringLiteral("test-output/every-item"));
        QDir().mkpath(folder);
        for (const auto& [label, shot] : m_shots) shot.save(QDir(folder).filePath(label + QStringLiteral(".png")));
        if (m_app) m_appLog += m_app->readAll();
        QFile app(QDir(folder).filePath(QStringLiteral("Marmalo.log")));
        if (app.open(QIODevice::WriteOnly)) app.write(m_appLog);
        QFile service(QDir(folder).filePath(QStringLiteral("Gallion.log")));
        if (service.open(QIODevice::WriteOnly)) service.write(m_gallion.log());
    }

    kptest::TempRoot m_root;
    std::unique_ptr<kptest::XInput> m_input;
    QProcess m_windowManager;
    Accessibility m_access;
    devtest::Pty m_pty;
    devtest::SimulatedEMBoard m_board{m_pty, {}};
    kptest::GallionProcess m_gallion{QStringLiteral(KP_GALLION_PROGRAM), m_root, kScreen};
    std::unique_ptr<QProcess> m_app;
    std::optional<AccessibleRef> m_program;
    QByteArray m_appLog;
    std::vector<std::pair<QString, QImage>> m_shots;
};

} // namespace

TEST_F(EveryItemLesson, InkTextAndMathsMadeThroughTheFramesOwnInterfaceAreSavedAndOpenedAgain) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("01-started"));
    const QRect slide = pageIn(empty, slideArea());
    ASSERT_GT(slide.width(), 400) << "no page on the screen";
    ASSERT_GT(slide.height(), 380) << "no page on the screen";

    // Page 1: a stroke of each pen from the main toolbar, one row each.
    const QStringList pens = {QStringLiteral("Smooth pen"), QStringLiteral("Brush"), QStringLiteral("Bamboo pen"),
                              QStringLiteral("Highlight Pen")};
    const int left = slide.left() + slide.width() / 6, right = slide.right() - slide.width() / 6;
    QList<QRect> rows;
    for (int i = 0; i < pens.size(); ++i) {
        ASSERT_TRUE(press(pens[i]));
        const int y = slide.top() + 60 + i * 50;
        drag(QPoint(left, y), QPoint(right, y + 10));
        rows << QRect(left, y - 8, right - left, 26);
    }
    const QImage inked = grab(QStringLiteral("02-pens"));
    for (int i = 0; i < pens.size(); ++i)
        EXPECT_GT(changed(empty, inked, rows[i]), 100) << pens[i].toStdString() << " left no ink on the screen";

    // The laser pen's stroke shows, then fades by itself.
    ASSERT_TRUE(press(QStringLiteral("Laser pen")));
    const int laserY = slide.top() + 60 + 4 * 50;
    const QRect laserRow(left, laserY - 8, right - left, 26);
    drag(QPoint(left, laserY), QPoint(right, laserY));
    EXPECT_TRUE(waitFor([&] { return changed(empty, grab(QStringLiteral("03-laser")), laserRow) < 20; }, 10000))
        << "the laser stroke did not fade";

    // Insert > Text: a box typed at a click.
    ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Text")));
    const QPoint textAt(left, slide.top() + 60 + 5 * 50);
    click(textAt);
    type(QStringLiteral("Hello board"));
    const QRect textBand(textAt.x() - 10, textAt.y() - 25, 300, 60);
    ASSERT_TRUE(press(QStringLiteral("Select")));
    const QImage typed = grab(QStringLiteral("04-text"));
    EXPECT_GT(changed(empty, typed, textBand), 60) << "the typed text is not on the screen";
    // Ctrl+Z takes the box away, Ctrl+Y brings it back.
    key(XK_z, XK_Control_L);
    EXPECT_TRUE(waitFor([&] { return changed(empty, grab(QStringLiteral("05-undone")), textBand) < 20; }, 3000))
        << "Ctrl+Z left the box";
    key(XK_y, XK_Control_L);
    EXPECT_TRUE(waitFor([&] { return changed(empty, grab(QStringLiteral("06-redone")), textBand) > 60; }, 3000))
        << "Ctrl+Y did not bring the box back";
    const QImage page1 = pageOf(grab(QStringLiteral("07-page-1")));

    // Page 2: maths figures from the Math bar (Insert > Math shows it).
    ASSERT_TRUE(press(QStringLiteral("New white slide")));
    waitFor([] { return false; }, 500);
    const QImage empty2 = grab(QStringLiteral("08-page-2-empty"));
    ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Math")));
    shown(QStringLiteral("tool bar"), QStringLiteral("Math"));
    const QStringList figures = {QStringLiteral("Segment"), QStringLiteral("Circle"), QStringLiteral("Ellipse"),
                                 QStringLiteral("Arbitrary triangle"), QStringLiteral("Square, rectangle"),
                                 QStringLiteral("Parallelogram, rhombus")};
    QList<QRect> cells;
    const QRect area = pageIn(grab(QStringLiteral("08-math-bar")), slideArea());
    for (int i = 0; i < figures.size(); ++i) {
        ASSERT_TRUE(press(figures[i], QStringLiteral("Math")));
        const QRect cell(area.left() + 40 + (i % 3) * (area.width() - 80) / 3, area.top() + 60 + (i / 3) * 170,
                         (area.width() - 80) / 3 - 30, 130);
        drag(cell.topLeft() + QPoint(15, 15), cell.bottomRight() - QPoint(15, 15));
        cells << cell;
    }
    ASSERT_TRUE(press(QStringLiteral("Select")));
    const QImage page2 = grab(QStringLiteral("09-page-2"));
    const QImage page2Alone = pageOf(page2);
    for (int i = 0; i < figures.size(); ++i)
        EXPECT_GT(changed(empty2, page2, cells[i]), 80) << figures[i].toStdString() << " drew nothing";

    // Undo every step back to the empty lesson, then redo them all: the page
    // goes empty and comes back as it was.
    const auto enabled = [&](const QString& name) {
        const AccessibleRef bar = shown(QStringLiteral("tool bar"), QStringLiteral("Main toolbar"));
        const std::optional<AccessibleRef> button = m_access.find(bar, QStringLiteral("push button"), name, 2);
        return button && m_access.has(*button, AccessibleState::Enabled);
    };
    int undone = 0;
    while (enabled(QStringLiteral("Undo")) && undone < 60) {
        ASSERT_TRUE(press(QStringLiteral("Undo")));
        ++undone;
    }
    EXPECT_GE(undone, int(pens.size() + figures.size() + 1)) << "fewer steps to undo than were made";
    EXPECT_FALSE(enabled(QStringLiteral("Undo"))) << "still more to undo after " << undone << " steps";
    waitFor([] { return false; }, 500);
    const QImage allUndone = pageOf(grab(QStringLiteral("09a-all-undone")));
    EXPECT_LT(difference(pageOf(empty), allUndone), 0.005) << "the page is not empty after undoing every step";
    int redone = 0;
    while (enabled(QStringLiteral("Redo")) && redone < undone) {
        ASSERT_TRUE(press(QStringLiteral("Redo")));
        ++redone;
    }
    EXPECT_EQ(redone, undone);
    waitFor([] { return false; }, 500);
    // The selection handles of the last figure do not come back with it.
    EXPECT_LT(difference(page2Alone, pageOf(grab(QStringLiteral("09b-all-redone")))), 0.01)
        << "the page did not come back as it was";

    // File > Save as: the name typed into the dialog.
    const QString lesson = m_root.file(QStringLiteral("lessons/every-item.tev"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lesson).path()));
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Save as")));
    waitFor([] { return false; }, 1000);
    grab(QStringLiteral("10-save-dialog"));
    type(lesson);
    key(XK_Return);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(lesson); }, 15000)) << "the lesson was not saved";
    waitFor([] { return false; }, 500);
    // File > Exit ends the program.
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Exit")));
    const bool ended = m_app->state() == QProcess::NotRunning || m_app->waitForFinished(20000);
    if (!ended) {
        grab(QStringLiteral("10-not-ended"));
        stacksOfApplication();
    }
    ASSERT_TRUE(ended) << "File > Exit did not end the program";
    m_appLog += m_app->readAll();
    EXPECT_EQ(m_app->exitStatus(), QProcess::NormalExit);

    // The file: two pages, the four pens' strokes and the text on the first.
    const std::vector<QStringList> types = itemTypes(lesson);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].size(), pens.size() + 1) << types[0].join(u',').toStdString();
    EXPECT_EQ(types[0].count(QStringLiteral("KpTextBoard")), 1) << types[0].join(u',').toStdString();
    EXPECT_EQ(types[1].size(), figures.size()) << types[1].join(u',').toStdString();

    // A second start with the file shows both pages as they were (the frame
    // may come back at another place: the pages are compared, not the screens).
    ASSERT_TRUE(startApplication({lesson})) << m_appLog.toStdString();
    waitFor([] { return false; }, 1000);
    // It opens on one of the two pages; the other is a page button away.
    const QImage first = pageOf(grab(QStringLiteral("11-reopened")));
    const bool onFirst = difference(page1, first) < difference(page2Alone, first);
    EXPECT_LT(difference(onFirst ? page1 : page2Alone, first), 0.01) << "the page shown does not look as it was saved";
    ASSERT_TRUE(press(onFirst ? QStringLiteral("Next slide") : QStringLiteral("Previous slide")));
    waitFor([] { return false; }, 800);
    const QImage second = pageOf(grab(QStringLiteral("12-reopened-other-page")));
    EXPECT_LT(difference(onFirst ? page2Alone : page1, second), 0.01) << "the other page does not look as it was saved";
}

TEST_F(EveryItemLesson, TheDesktopToolsOpenFromTheToolsMenuAndGoWithEscape) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage before = grab(QStringLiteral("tools-0-started"));
    for (const QString tool : {QStringLiteral("Clock"), QStringLiteral("Lock Screen"), QStringLiteral("Screen Loupe")}) {
        SCOPED_TRACE(tool.toStdString());
        ASSERT_TRUE(choose(QStringLiteral("Tools"), tool));
        // Its window is on the screen under its name, and shows something.
        const AccessibleRef window = shown(QString(), tool);
        ASSERT_FALSE(window.service.isEmpty());
        const QRect place = m_access.extents(window);
        waitFor([] { return false; }, 500);
        EXPECT_GT(changed(before, grab(QStringLiteral("tools-") + tool), place), place.width() * place.height() / 50)
            << "its window shows nothing";
        key(XK_Escape);
        EXPECT_TRUE(waitFor([&] { return !m_access.find(*m_program, QString(), tool, 2); }, 5000)) << "Escape left it on the screen";
    }
}

TEST_F(EveryItemLesson, TheYoungPupilFrameDrawsBinsAndBringsBackAndSavesForTheStandardFrame) {
    ASSERT_TRUE(startMode(8, {}, QStringLiteral("push button"), QStringLiteral("Pen"))) << m_appLog.toStdString();
    // Full screen, with the Window panel's buttons and the recycle bin.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    AccessibleRef frame;
    for (const AccessibleRef& window : m_access.children(*m_program))
        if (m_access.role(window) == u"frame") frame = window;
    ASSERT_FALSE(frame.service.isEmpty());
    EXPECT_EQ(m_access.extents(frame), screen) << "the young-pupil frame is not full screen";
    const AccessibleRef bin = shown(QString(), QStringLiteral("Trash"));
    ASSERT_FALSE(bin.service.isEmpty());
    const QImage before = grab(QStringLiteral("young-1-started"));

    // The pen tube opens from "Pens" and closes again; the pen it leaves
    // chosen draws a stroke across the middle of the screen.
    ASSERT_TRUE(press(QStringLiteral("Pens"), QString()));
    const AccessibleRef closeTube = shown(QStringLiteral("push button"), QStringLiteral("Close"));
    ASSERT_FALSE(closeTube.service.isEmpty()) << "the pen tube did not open";
    click(m_access.extents(closeTube).center());
    EXPECT_TRUE(waitFor([&] { return !m_access.find(*m_program, QStringLiteral("push button"), QStringLiteral("Close")); }, 3000));
    const int y = screen.height() / 2;
    const QRect band(screen.width() / 4, y - 12, screen.width() / 2, 24);
    drag(QPoint(band.left(), y), QPoint(band.right(), y));
    const QImage drawn = grab(QStringLiteral("young-2-drawn"));
    ASSERT_GT(changed(before, drawn, band), 150) << "the pen drew nothing";

    // Selected and dragged onto the recycle bin it goes; Ctrl+Z brings it back.
    ASSERT_TRUE(press(QStringLiteral("Select"), QString()));
    click(QPoint(band.center().x(), y));
    drag(QPoint(band.center().x(), y), m_access.extents(bin).center(), 40);
    EXPECT_TRUE(waitFor([&] { return changed(before, grab(QStringLiteral("young-3-binned")), band) < 30; }, 3000))
        << "the stroke dropped on the recycle bin stayed";
    key(XK_z, XK_Control_L);
    EXPECT_TRUE(waitFor([&] { return changed(before, grab(QStringLiteral("young-4-back")), band) > 150; }, 3000))
        << "Ctrl+Z did not bring the stroke back";

    // File > Save (the third entry of the File button's menu, reached with
    // the arrow keys: a popup menu is no window of its own for assistive
    // technology) asks for a name; the standard frame's reading finds the stroke.
    const QString lesson = m_root.file(QStringLiteral("lessons/young.tev"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lesson).path()));
    ASSERT_TRUE(press(QStringLiteral("File"), QString()));
    waitFor([] { return false; }, 500);
    grab(QStringLiteral("young-5-file-menu"));
    for (int i = 0; i < 3; ++i) key(XK_Down);
    key(XK_Return);
    waitFor([] { return false; }, 1000);
    grab(QStringLiteral("young-6-save-dialog"));
    type(lesson);
    key(XK_Return);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(lesson); }, 15000)) << "the lesson was not saved";
    waitFor([] { return false; }, 500);
    ASSERT_TRUE(press(QStringLiteral("Exit"), QString()));
    const bool ended = m_app->state() == QProcess::NotRunning || m_app->waitForFinished(20000);
    if (!ended) grab(QStringLiteral("young-7-not-ended"));
    ASSERT_TRUE(ended) << "Exit did not end the program";
    const std::vector<QStringList> types = itemTypes(lesson);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].size(), 1) << types[0].join(u',').toStdString();

    // The standard frame opens the file and shows the stroke.
    ASSERT_TRUE(startApplication({lesson})) << m_appLog.toStdString();
    waitFor([] { return false; }, 1000);
    const QImage page = pageOf(grab(QStringLiteral("young-8-standard-frame")));
    int ink = 0;
    for (int py = 0; py < page.height(); ++py)
        for (int px = 0; px < page.width(); ++px) ink += (page.pixel(px, py) & 0xffffff) != 0xffffff;
    EXPECT_GT(ink, 100) << "the standard frame shows no stroke on the page";
}

TEST_F(EveryItemLesson, APictureAndAStrokeExportToAPdfWithThePictureAsItsOnlyImage) {
    // A picture file of the teacher's: stripes a lossy export would blur.
    const QString picture = m_root.file(QStringLiteral("pictures/stripes.png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(picture).path()));
    QImage stripes(320, 200, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x) stripes.setPixel(x, y, (x / 8) % 2 ? qRgb(20, 90, 200) : qRgb(250, 210, 30));
    ASSERT_TRUE(stripes.save(picture));

    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("pdf-1-started"));
    const QRect page = pageIn(empty, slideArea());
    ASSERT_GT(page.width(), 400);

    // A stroke of the pen, then Insert > Insert Picture... with the file typed into the dialog.
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    const int y = page.bottom() - page.height() / 6;
    drag(QPoint(page.left() + page.width() / 5, y), QPoint(page.right() - page.width() / 5, y));
    ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Insert Picture...")));
    waitFor([] { return false; }, 1000);
    grab(QStringLiteral("pdf-2-picture-dialog"));
    type(picture);
    key(XK_Return);
    waitFor([] { return false; }, 1000);
    // The chosen picture goes where the teacher clicks.
    click(QPoint(page.center().x(), page.top() + page.height() / 3));
    waitFor([] { return false; }, 1000);
    const QImage placed = grab(QStringLiteral("pdf-3-placed"));
    ASSERT_GT(changed(empty, placed, page.adjusted(0, 0, 0, -page.height() / 3)), 5000) << "no picture on the page";

    // File > Export PDF file with the name typed into its dialog.
    const QString pdf = m_root.file(QStringLiteral("exports/lesson.pdf"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pdf).path()));
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Export PDF file")));
    waitFor([] { return false; }, 1000);
    grab(QStringLiteral("pdf-4-export-dialog"));
    type(pdf);
    key(XK_Return);
    ASSERT_TRUE(waitFor([&] { return QFileInfo(pdf).size() > 0; }, 20000)) << "no PDF was written";
    waitFor([] { return false; }, 1000);
    grab(QStringLiteral("pdf-5-exported"));

    // Read back with poppler: one page, one image, and that image lossless;
    // the stroke is drawn as a path, not as a picture.
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_TRUE(images.waitForFinished(20000));
    const QStringList lines = QString::fromLocal8Bit(images.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2) << "pdfimages printed no header";
    const QStringList rows = lines.mid(2); // the header and its rule
    ASSERT_EQ(rows.size(), 1) << lines.join(u'\n').toStdString();
    const QStringList fields = rows.first().simplified().split(u' ');
    ASSERT_GE(fields.size(), 9) << rows.first().toStdString();
    EXPECT_EQ(fields[0], u"1") << "the picture is on the first page";
    EXPECT_NE(fields[8], u"jpeg") << "the picture was made lossy: " << rows.first().toStdString();
    EXPECT_EQ(fields[3], u"320") << rows.first().toStdString();
    EXPECT_EQ(fields[4], u"200") << rows.first().toStdString();
}

TEST_F(EveryItemLesson, TheLessonIsPresentedFromTheFirstPageAndPagedThroughWithTheKeyboard) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("show-1-started"));
    const QRect page = pageIn(empty, slideArea());
    ASSERT_GT(page.width(), 400);
    // Page 1: a stroke high up; page 2: a stroke low down.
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    drag(QPoint(page.left() + page.width() / 4, page.top() + page.height() / 4),
         QPoint(page.right() - page.width() / 4, page.top() + page.height() / 4));
    ASSERT_TRUE(press(QStringLiteral("New white slide")));
    waitFor([] { return false; }, 500);
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    drag(QPoint(page.left() + page.width() / 4, page.bottom() - page.height() / 4),
         QPoint(page.right() - page.width() / 4, page.bottom() - page.height() / 4));

    // The status bar's "Play from the first slide": the show covers the screen with page 1.
    const AccessibleRef play = shown(QStringLiteral("push button"), QStringLiteral("Play from the first slide"));
    ASSERT_FALSE(play.service.isEmpty());
    click(m_access.extents(play).center());
    waitFor([] { return false; }, 1500);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QImage first = grab(QStringLiteral("show-2-first-page"));
    // Ink in the upper half, none in the lower half.
    const auto redIn = [](const QImage& shot, const QRect& band) {
        int n = 0;
        const QRect area = band & shot.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb c = shot.pixel(x, y);
                n += qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110;
            }
        return n;
    };
    const QRect upper(0, 0, screen.width(), screen.height() / 2), lower(0, screen.height() / 2, screen.width(), screen.height() / 2);
    EXPECT_GT(redIn(first, upper), 100) << "the show does not start with page 1";
    EXPECT_LT(redIn(first, lower), 20) << "the show does not start with page 1";
    // The frame's bars are out of sight while the show runs.
    EXPECT_FALSE(m_access.find(*m_program, QStringLiteral("tool bar"), QStringLiteral("Main toolbar"))) << "the main toolbar stays over the show";
    // Page Down goes to page 2, Escape ends the show.
    key(XK_Next);
    waitFor([] { return false; }, 1200);
    const QImage second = grab(QStringLiteral("show-3-second-page"));
    EXPECT_GT(redIn(second, lower), 100) << "Page Down did not show page 2";
    EXPECT_LT(redIn(second, upper), 20) << "Page Down did not show page 2";
    // Escape ends the show; the frame asks whether to keep what was written
    // during it (nothing was): "No".
    key(XK_Escape);
    const AccessibleRef no = shown(QStringLiteral("push button"), QStringLiteral("No"));
    ASSERT_FALSE(no.service.isEmpty()) << "no question on ending the show";
    grab(QStringLiteral("show-4-question"));
    click(m_access.extents(no).center());
    EXPECT_TRUE(waitFor([&] { return m_access.find(*m_program, QStringLiteral("tool bar"), QStringLiteral("Main toolbar")).has_value(); }, 5000))
        << "the frame did not come back after the show";
    grab(QStringLiteral("show-5-ended"));
}
