// The every-item lesson's run: an X server of the test's own with a window
// manager, the board service with a simulated EM board on a pseudo-terminal,
// the accessibility bus, and the whiteboard application started in a mode.
// Menu entries and buttons are found on the screen by their role and name
// and clicked and typed on through the XTest extension; nothing calls into
// the programs. On failure (or with KP_E2E_KEEP set) the screenshots and both
// programs' logs go to "<suite>" in the test output folder.
#pragma once

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/storage/KpStorageSettings.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpModule.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "service/device/BoardSims.h"
#include "support/GallionProcess.h"
#include "support/KpTestMain.h"
#include "support/TempRoot.h"
#include "support/ThreadStacks.h"
#include "e2e/AccessibilityKit.h"
#include "e2e/E2eKit.h"
#include <QDir>
#include <iostream>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>
#include "tests/frame/window/XInputKit.h"
#include "support/TestOutput.h"
#include "support/Waits.h"

#include <functional>
#include <memory>
#include <optional>

namespace e2e {

// The runs make their application on their own X server: the shared test
// main makes none.
[[maybe_unused]] inline const bool g_ownApplication = (kptest::ownsApplication() = true);

class LessonRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(xServer().name().isEmpty()) << "Xvfb is needed (package xvfb): this run drives the real screen";
        ensureApplicationOnXServer();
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
        // Its output goes into the evidence of a failed run.
        m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
        m_windowManager.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(m_windowManager.waitForStarted(5000)) << "openbox is needed (package openbox)";
        ASSERT_TRUE(waitFor([this] { return workAreaAnnounced(); }, 60000)) << "openbox did not come up";
        m_gallion.setPlatform(QStringLiteral("xcb"), xServer().name());
        ASSERT_EQ(m_gallion.prepare(), "");

        QProcessEnvironment base = m_gallion.environment();
        base.insert(QStringLiteral("HOME"), m_root.path());
        base.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        const QString problem = m_access.start(base);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();

        ASSERT_TRUE(m_pty.ok());
        ASSERT_EQ(m_gallion.configureSerialBoards(QString::fromLatin1(m_pty.path())), "");
        beforeService();
        if (HasFatalFailure()) return;
        m_board.start();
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
        m_app->start(m_marmalo, QStringList{QStringLiteral("--mode"), QString::number(mode)} + extra);
        if (!m_app->waitForStarted(10000)) return false;
        m_program.reset();
        m_input->inputFor(m_app->processId());
        waitFor(
            [&] {
                // A program's accessible root names it once its first window exists.
                for (const AccessibleRef& app : m_access.applications())
                    if (m_access.name(app) == u"Marmalo" && m_access.find(app, readyRole, readyName, 3)) m_program = app;
                m_appLog += m_app->readAll();
                return m_program || m_app->state() != QProcess::Running;
            },
            60000);
        if (!m_program) return false;
        // Its window mapped by the window manager and painted.
        const bool mapped = waitFor(
            [&] {
                for (Window w : kptest::windowsOfProcess(m_input->display(), m_app->processId())) {
                    XWindowAttributes a{};
                    if (XGetWindowAttributes(m_input->display(), w, &a) && a.map_state == IsViewable) return true;
                }
                return false;
            },
            30000);
        if (!mapped) ADD_FAILURE() << "the program's window is not mapped";
        atRest();
        return mapped;
    }
    // The program has taken all input sent to it (bounded; a failure names
    // it) and the screen stands still: what the program did in answer is on
    // the screen. Still means unchanged for longer than the frame's idle
    // update (every 250 ms: the bars' and buttons' states follow it).
    void atRest() {
        m_appLog += m_app ? m_app->readAll() : QByteArray();
        // Twice: the second answer comes after what the input made the
        // program post for itself (its repaints).
        taken();
        taken();
        m_input->screenAtRest(20000, kIdleUpdateMs + 150);
    }
    static constexpr int kIdleUpdateMs = 250;
    // Two clicks at one place are two clicks, not a double click, once more
    // than the double-click time (400 ms unless set) lies between them.
    void pastDoubleClickTime() { kptest::letTimePass(600); }
    // The program has taken the input sent to it (its windows answer).
    void taken() {
        if (m_app && m_app->state() == QProcess::Running && !m_input->taken(60000))
            ADD_FAILURE() << "the program did not take its input for 60 s";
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
    // As a teacher's pointer: over the place (the program has taken the
    // move, and what opened before is mapped) before the click, and the
    // click taken.
    void click(QPoint at) {
        m_input->moveTo(at);
        taken();
        m_input->click(at);
        atRest();
    }
    // A click whose answer is watched as it happens (a preview, a fade):
    // back once the program has taken it and the repaints it posted (a
    // second answer), before anything the click started has run its course.
    void clickAndLook(QPoint at) {
        m_input->moveTo(at);
        taken();
        m_input->click(at);
        taken();
        taken();
    }
    // Each step of the drag taken before the next (XInput::drag).
    void drag(QPoint from, QPoint to, int steps = 24) {
        m_input->drag(from, to, steps);
        atRest();
    }
    // Keys taken, and what they made the program post for itself (twice).
    void key(KeySym sym, KeySym modifier = 0) {
        m_input->key(sym, modifier);
        taken();
        taken();
    }
    void type(const QString& text) {
        m_input->type(text);
        taken();
        taken();
    }

    // The object of that role and name on the screen, within a few seconds;
    // the test fails with what the screen holds when it does not come.
    AccessibleRef shown(const QString& role, const QString& name, const AccessibleRef* under = nullptr, int ms = 30000) {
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
        // The entry of the popup that opened under the title. A busy program
        // can take the click before its menu bar is ready for it: a menu that
        // did not open is clicked again (three tries, each waited for).
        std::optional<AccessibleRef> item;
        bool open = false;
        const auto popupShowing = [&] {
            for (const AccessibleRef& popup : m_access.children(top))
                if (m_access.extents(popup).width() > 0 && m_access.has(popup, AccessibleState::Showing)) return true;
            return false;
        };
        for (int attempt = 0; attempt < 3 && !open; ++attempt) {
            // Clicked again only while no popup of the menu shows (a second
            // click on an open menu's title would close it).
            if (attempt == 0 || !popupShowing()) click(title.center());
            open = waitFor(
                [&] {
                    for (const AccessibleRef& popup : m_access.children(top)) {
                        const QRect r = m_access.extents(popup);
                        if (r.width() <= 0 || r.top() < title.bottom() - 2) continue;
                        for (const AccessibleRef& child : m_access.children(popup))
                            if (m_access.name(child) == entry && m_access.extents(child).height() > 0) item = child;
                    }
                    return item.has_value();
                },
                15000);
        }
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

    // The entry of that name of the popup menu that opened after `before`
    // objects were announced (Accessibility::shownCount; the run asked for
    // the announcements before the program started), clicked once it is on
    // the screen. The test fails with the entries of the menus that opened
    // when none has it.
    bool chooseInPopup(qsizetype before, const QString& entry) {
        std::optional<AccessibleRef> item;
        QString menus;
        const bool open = waitFor(
            [&] {
                m_appLog += m_app->readAll();
                menus.clear();
                for (const AccessibleRef& shown : m_access.shownSince(before)) {
                    if (!m_access.role(shown).endsWith(QLatin1String("menu"))) continue;
                    for (const AccessibleRef& child : m_access.children(shown)) {
                        menus += QStringLiteral(" \"") + m_access.name(child) + u'"';
                        if (m_access.name(child) == entry && m_access.onScreen(child)) item = child;
                    }
                }
                return item.has_value();
            },
            30000);
        grab(QStringLiteral("popup-") + entry);
        if (!open) {
            ADD_FAILURE() << "no popup menu with the entry \"" << entry.toStdString() << "\" opened; the menus shown hold"
                          << menus.toStdString();
            key(XK_Escape);
            return false;
        }
        if (!m_access.has(*item, AccessibleState::Enabled)) {
            ADD_FAILURE() << "the popup's entry " << entry.toStdString() << " is greyed";
            key(XK_Escape);
            return false;
        }
        click(m_access.extents(*item).center());
        return true;
    }

    // The dialog of the program (of that name, when one is given) in which
    // something has the keyboard focus. Other dialogs may stand open beside
    // it (a tool's window left open): the one that takes the keys is meant.
    std::optional<AccessibleRef> dialogTakingKeys(const QString& dialogName = QString()) {
        // A dialog of the program is a window of its own or, owned by the
        // frame, one level below it; a file dialog may say it is a file chooser.
        return m_access.findWhere(
            *m_program,
            [&](const AccessibleRef& r) {
                const QString role = m_access.role(r);
                if (role != u"dialog" && role != u"file chooser") return false;
                if (!dialogName.isEmpty() && m_access.name(r) != dialogName) return false;
                return m_access.has(r, AccessibleState::Focused) || m_access.focused(r).has_value();
            },
            3);
    }
    // True once something in the dialog (a window of the program, or of
    // `under`) has the keyboard focus: keys typed before would go elsewhere.
    // `taking` receives that dialog.
    bool keysTaken(const QString& dialogName = QString(), const AccessibleRef* under = nullptr, int ms = 30000,
                   bool required = true, std::optional<AccessibleRef>* taking = nullptr) {
        const auto idle = [this] { m_appLog += m_app->readAll(); };
        std::optional<AccessibleRef> dialog;
        const bool taken = waitFor(
            [&] {
                idle();
                if (!under) return (dialog = dialogTakingKeys(dialogName)).has_value();
                dialog = *under;
                return m_access.has(*under, AccessibleState::Focused) || m_access.focused(*under).has_value();
            },
            ms);
        if (taken && taking) *taking = dialog;
        if (!taken && required)
            ADD_FAILURE() << "no dialog \"" << dialogName.toStdString() << "\" takes the keys; the screen shows:\n"
                          << m_access.dump(*m_program).toStdString();
        return taken;
    }
    // The shown window of that title brought to the front with the keyboard
    // through the window manager, as a task list does (a window another one
    // that stays on top covers takes no click), for 30 seconds at most.
    bool bringToFront(const QString& title) { return onWindowTitled(title, QStringLiteral("windowactivate")); }
    // The program's windows with their roles, names, places and whether they
    // show and hold the keyboard focus (for the evidence).
    QString windowsOfProgram() {
        QString out;
        for (const AccessibleRef& w : m_access.children(*m_program)) {
            const QRect r = m_access.extents(w);
            out += QStringLiteral("%1 \"%2\" at %3,%4 %5x%6%7%8\n")
                       .arg(m_access.role(w), m_access.name(w))
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(m_access.has(w, AccessibleState::Showing) ? QStringLiteral(", showing") : QString())
                       .arg(m_access.has(w, AccessibleState::Focused) || m_access.focused(w) ? QStringLiteral(", with the keys")
                                                                                              : QString());
        }
        return out;
    }

    // --- the File and Insert menus ---------------------------------------------------------
    // A file dialog answered: the path typed, Return (a screenshot first, for the evidence).
    void answerFileDialog(const QString& path, const QString& label) {
        // A file dialog that does not come onto the accessibility bus is
        // answered from the screen: once it stands still, its name field has
        // the keyboard.
        std::optional<AccessibleRef> dialog;
        if (!keysTaken(QString(), nullptr, 30000, false, &dialog)) {
            std::cerr << "no dialog on the accessibility bus takes the keys; answered from the screen. The program's windows:\n"
                      << windowsOfProgram().toStdString() << std::flush;
            m_input->screenAtRest();
        }
        grab(label);
        type(path);
        if (!dialog) {
            key(XK_Return);
            return;
        }
        // The name field shows all that was typed before Return (a busy
        // program takes the keys late), and Return is given again while the
        // dialog stays: the name field's completion list can take the first.
        const auto typed = [&] {
            const std::optional<AccessibleRef> field = m_access.focused(*dialog);
            return field && m_access.text(*field) == path;
        };
        waitFor(typed, 20000);
        // Gone: no dialog on the screen is this one (a question it leads to is another).
        const auto gone = [&] {
            return !m_access
                        .findWhere(
                            *m_program,
                            [&](const AccessibleRef& r) { return r.service == dialog->service && r.path == dialog->path; }, 2)
                        .has_value();
        };
        for (int i = 0; i < 3; ++i) {
            key(XK_Return);
            if (waitFor(gone, 10000)) return;
        }
    }
    // File > Save as with the path typed; true once the file is there.
    bool saveAs(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        if (!choose(QStringLiteral("File"), QStringLiteral("Save as"))) return false;
        answerFileDialog(path, QStringLiteral("save-as-") + QFileInfo(path).completeBaseName());
        const bool saved = waitFor([&] { return QFileInfo(path).size() > 0; }, 30000);
        if (!saved) grab(QStringLiteral("not-saved"));
        atRest(); // the save's handler has returned
        return saved;
    }
    // File > Exit; true once the program ended by itself (its threads' stacks
    // go into the log when it does not).
    bool exitProgram() {
        if (!choose(QStringLiteral("File"), QStringLiteral("Exit"))) return false;
        const bool ended = m_app->state() == QProcess::NotRunning || m_app->waitForFinished(20000);
        if (!ended) {
            grab(QStringLiteral("not-ended"));
            stacksOfApplication();
        }
        m_appLog += m_app->readAll();
        return ended;
    }
    // Insert > Insert Picture... with the file typed into its dialog; the
    // chosen file goes where the teacher clicks, or into the dragged rectangle.
    bool placeFromFile(const QString& path, QPoint at, std::optional<QPoint> to = std::nullopt) {
        if (!choose(QStringLiteral("Insert"), QStringLiteral("Insert Picture..."))) return false;
        const AccessibleRef dialog = shown(QStringLiteral("dialog"), QString());
        if (dialog.service.isEmpty() || !keysTaken(QString(), &dialog)) return false;
        type(path);
        key(XK_Return);
        if (!waitFor([&] { return !m_access.find(*m_program, QStringLiteral("dialog"), QString(), 2); }, 20000)) {
            ADD_FAILURE() << "the file dialog stayed after " << path.toStdString();
            grab(QStringLiteral("dialog-stayed"));
            key(XK_Escape);
            return false;
        }
        atRest();
        if (to) drag(at, *to);
        else click(at);
        atRest();
        return true;
    }

    // Whether a button of the main toolbar can be pressed now.
    bool enabledOnMainToolbar(const QString& name) {
        const AccessibleRef bar = shown(QStringLiteral("tool bar"), QStringLiteral("Main toolbar"));
        const std::optional<AccessibleRef> button = m_access.find(bar, QStringLiteral("push button"), name, 2);
        return button && m_access.has(*button, AccessibleState::Enabled);
    }
    // The main toolbar's Undo (or Redo) pressed until it greys, at most `most`
    // times: how many times it was pressed.
    int pressUntilGreyed(const QString& name, int most) {
        int pressed = 0;
        while (pressed < most && enabledOnMainToolbar(name) && press(name)) ++pressed;
        atRest();
        return pressed;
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

    // One page of a saved lesson as a presentation of this process with the
    // strokes and text servers reads it: its type, its background picture
    // and its items' types and boxes.
    struct PageRead {
        QString type;
        QImage background;
        QList<QPair<QString, QRectF>> items;
    };
    static std::vector<PageRead> readLesson(const QString& path) {
        std::vector<PageRead> out;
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
                PageRead page;
                page.type = slide->type();
                if (!slide->backgroundFile().isEmpty())
                    page.background = QImage(slide->backgroundFile()).convertToFormat(QImage::Format_RGB32);
                ULONG n = 0;
                if (slide->itemList()) slide->itemList()->get_Count(&n);
                for (ULONG i = 0; i < n; ++i) {
                    kp::ComPtr<IKpPrimitiveItem> item;
                    QString type;
                    float x = 0, y = 0, w = 0, h = 0;
                    if (SUCCEEDED(slide->itemList()->Item(KpVariant(int32_t(i)), item.put())) && item) {
                        item->get_Type(&type);
                        item->GetBoundingBox(&x, &y, &w, &h);
                    }
                    page.items.append({type, QRectF(x, y, w, h)});
                }
                out.push_back(page);
            }
        }
        p->finalRelease();
        return out;
    }
    // The saved lesson read back: each slide's item types in order.
    std::vector<QStringList> itemTypes(const QString& path) {
        std::vector<QStringList> out;
        for (const PageRead& page : readLesson(path)) {
            QStringList types;
            for (const auto& item : page.items)
                types << item.first;
            out.push_back(types);
        }
        return out;
    }

    // The page tab list holding a tab of that name.
    std::optional<AccessibleRef> tabListOf(const AccessibleRef& root, const QString& name, int depth = 14) {
        for (const AccessibleRef& child : m_access.children(root)) {
            if (m_access.role(child) == u"page tab list") {
                for (const AccessibleRef& tab : m_access.children(child))
                    if (m_access.name(tab) == name) return child;
            } else if (depth > 0) {
                if (auto found = tabListOf(child, name, depth - 1)) return found;
            }
        }
        return std::nullopt;
    }
    // A page tab clicked; a tab cut off at its narrow pane's ends is brought
    // into sight with the tab bar's arrows first.
    bool openTab(const QString& name) {
        const AccessibleRef tab = shown(QStringLiteral("page tab"), name);
        const std::optional<AccessibleRef> list = tabListOf(*m_program, name);
        if (tab.service.isEmpty() || !list) return false;
        const auto arrow = [&](const QString& which) {
            const std::optional<AccessibleRef> b = m_access.find(*list, QStringLiteral("push button"), which, 1);
            return b ? m_access.extents(*b) : QRect();
        };
        for (int i = 0; i < 8; ++i) {
            const QRect r = m_access.extents(tab), left = arrow(QStringLiteral("Scroll Left")),
                        right = arrow(QStringLiteral("Scroll Right"));
            const QRect bar = m_access.extents(*list);
            if (r.left() < bar.left() && left.width() > 0) click(left.center());
            else if (left.width() > 0 && r.right() > left.left() - 2 && right.width() > 0) click(right.center());
            else break;
        }
        const QRect r = m_access.extents(tab);
        click(QPoint(r.left() + std::min(r.width() / 2, 24), r.center().y()));
        atRest();
        grab(QStringLiteral("tab-") + name);
        return true;
    }
    // True once a window of the program whose title starts so is mapped by
    // the window manager (which lists it), at most `ms`.
    bool windowMapped(const QString& titleStart, int ms = 30000) {
        Display* display = m_input->display();
        const Atom nameAtom = XInternAtom(display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        return waitFor(
            [&] {
                for (Window w : kptest::windowsOfProcess(display, m_app->processId())) {
                    XWindowAttributes a{};
                    if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable) continue;
                    Atom type = 0;
                    int format = 0;
                    unsigned long count = 0, after = 0;
                    unsigned char* data = nullptr;
                    QString title;
                    if (XGetWindowProperty(display, w, nameAtom, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
                            Success &&
                        data)
                        title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
                    if (data) XFree(data);
                    if (title.startsWith(titleStart)) return true;
                }
                return false;
            },
            ms);
    }
    // The mapped windows of the program that cover all of `area` (an overlay
    // over the screen, a show, a frame in full screen).
    std::vector<Window> windowsCovering(const QRect& area) {
        std::vector<Window> out;
        Display* display = m_input->display();
        for (Window w : kptest::windowsOfProcess(display, m_app->processId())) {
            XWindowAttributes a{};
            int x = 0, y = 0;
            Window child = 0;
            if (XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable &&
                XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child) &&
                QRect(x, y, a.width, a.height).contains(area))
                out.push_back(w);
        }
        return out;
    }
    // A window of the program over the whole screen that is not among
    // `before` (windowsCovering before what brings it: a show, an overlay),
    // once it is mapped and the screen at rest; 0 when none comes in 30 s.
    Window newWindowOverScreen(const std::vector<Window>& before) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        Window found = 0;
        waitFor(
            [&] {
                for (Window w : windowsCovering(screen))
                    if (std::find(before.begin(), before.end(), w) == before.end()) found = w;
                return found != 0;
            },
            30000);
        if (found) atRest();
        return found;
    }
    // Whether the window is still mapped over the whole screen.
    bool overScreen(Window w) {
        const std::vector<Window> now = windowsCovering(QGuiApplication::primaryScreen()->geometry());
        return std::find(now.begin(), now.end(), w) != now.end();
    }
    // The shown dialog whose title starts so (a hidden one stays in the tree).
    std::optional<AccessibleRef> dialogTitled(const QString& start) {
        for (const AccessibleRef& window : m_access.children(*m_program))
            if (m_access.role(window) == u"dialog" && m_access.name(window).startsWith(start) &&
                m_access.has(window, AccessibleState::Showing))
                return window;
        return std::nullopt;
    }

    // Insert > Question...: a single choice of the options with the right one
    // given (from 1), on the current page or on a new page behind it; the
    // wizard's steps go into the evidence under `label`.
    void insertChoiceQuestion(const QString& title, const QString& content, const QStringList& options, int right,
                              bool newPage, const QString& label) {
        ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Question...")));
        std::optional<AccessibleRef> wizard;
        ASSERT_TRUE(waitFor([&] { return (wizard = dialogTitled(QStringLiteral("Question wizard"))).has_value(); }, 8000))
            << "the question wizard did not open";
        if (!windowMapped(QStringLiteral("Question wizard"))) ADD_FAILURE() << "the question wizard is not mapped";
        atRest();
        grab(label + QStringLiteral("-wizard"));
        const auto at = [&](const QString& role, const QString& name) {
            const AccessibleRef found = shown(role, name, &*wizard);
            return found.service.isEmpty() ? QRect() : m_access.extents(found);
        };
        // A round button is clicked on its mark.
        const auto mark = [](const QRect& r) { return QPoint(r.left() + 8, r.center().y()); };
        click(mark(at(QStringLiteral("radio button"), QStringLiteral("Single Choice questions"))));
        click(at(QStringLiteral("push button"), QStringLiteral("Next")).center());
        const auto fill = [&](const QString& field, const QString& text) {
            const QRect r = at(QStringLiteral("text"), field);
            if (r.isEmpty()) return;
            click(r.center());
            type(text);
        };
        fill(QStringLiteral("Topic Title"), title);
        fill(QStringLiteral("Question content"), content);
        for (int i = 0; i < options.size(); ++i) fill(QString::number(i + 1) + u'.', options[i]);
        click(mark(at(QStringLiteral("radio button"), QStringLiteral("Answer %1").arg(right))));
        grab(label + QStringLiteral("-question"));
        click(at(QStringLiteral("push button"), QStringLiteral("Next")).center());
        click(mark(at(QStringLiteral("radio button"), newPage ? QStringLiteral("Insert question to the new page")
                                                              : QStringLiteral("Replace the question on the current page"))));
        click(at(QStringLiteral("push button"), QStringLiteral("Complete")).center());
        ASSERT_TRUE(waitFor([&] { return !dialogTitled(QStringLiteral("Question wizard")); }, 8000)) << "Complete left the wizard open";
        atRest();
    }

    // Where a program that does not end waits: every thread's stack (when gdb is installed).
    void stacksOfApplication() { m_appLog += "\n--- the program's threads ---\n" + kptest::threadStacks(m_app->processId()); }
    void keepEvidence() {
        const QString folder = kptest::testOutputFolder(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_suite()->name()));
        QDir().mkpath(folder);
        for (const auto& [label, shot] : m_shots) shot.save(QDir(folder).filePath(label + QStringLiteral(".png")));
        if (m_app) m_appLog += m_app->readAll();
        QFile app(QDir(folder).filePath(QStringLiteral("Marmalo.log")));
        if (app.open(QIODevice::WriteOnly)) app.write(m_appLog);
        QFile windowManager(QDir(folder).filePath(QStringLiteral("openbox.log")));
        if (windowManager.open(QIODevice::WriteOnly)) windowManager.write(m_windowManager.readAll());
        QFile service(QDir(folder).filePath(QStringLiteral("Gallion.log")));
        if (service.open(QIODevice::WriteOnly)) service.write(m_gallion.log());
        // The crash reports a program wrote (its stack at the fault).
        QDirIterator reports(m_root.path(), {QStringLiteral("*.rpt")}, QDir::Files, QDirIterator::Subdirectories);
        while (reports.hasNext()) {
            const QString report = reports.next();
            QFile::copy(report, QDir(folder).filePath(QFileInfo(report).fileName()));
        }
    }

    // A case's own board, service settings and data, before the board and
    // the service start (the service's serial board is configured already).
    virtual void beforeService() {}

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

    // Every XML entry of a saved lesson, read with an independent zip reader
    // (the document password), joined.
    QString savedXml(const QString& lesson) {
        const QString folder = m_root.file(QStringLiteral("unzipped-") + QFileInfo(lesson).completeBaseName());
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("-P"),
                                              QString::fromLatin1(kp::storage::documentPassword()), lesson,
                                              QStringLiteral("-d"), folder});
        if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) {
            ADD_FAILURE() << "unzip failed: " << unzip.readAll().toStdString();
            return {};
        }
        QString all;
        QDirIterator it(folder, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) all += QString::fromUtf8(f.readAll()) + u'\n';
        }
        return all;
    }

    // The program the runs start (a run may start it from a folder of its own).
    QString m_marmalo = QStringLiteral(KP_MARMALO);
};

} // namespace e2e
