// The user manager as a teacher meets it in the running program (Marmalo
// --mode 0 on the runner's X server with a window manager, driven through
// XTest and xdotool): two users added and named, one of them made current
// by a double click and set as the launch user; after a restart that user
// is current and its picture framed in red.
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ProgramFrameFixture.h"
#include "tests/frame/window/ProgramScreenKit.h"

#include "platform/xml/KpXml.h"

#include <QDirIterator>

#include <X11/Xlib.h>

using namespace kptest;

namespace {

constexpr int kVkTab = 0x09, kVkSpace = 0x20, kVkEscape = 0x1B, kVkReturn = 0x0D, kVkUp = 0x26;
// The Tools menu's title on the frame's menu bar.
constexpr int kToolsMenuX = 205, kMenuBarY = 10;
const QRgb kRed = qRgb(255, 0, 0);

// The places in the user manager's client area: its toolbar's buttons in
// their order and the list's items on their grid.
constexpr int kToolBarButton = 32, kToolBarFirst = 20, kToolBarMiddle = 18;
constexpr int kGridWidth = 96, kListTop = 36;

class UserManagerProgram : public ProgramFrameFixture {
protected:
    // The client area of the visible window with this title, where the X
    // server has it (a window manager's frame around it left out).
    static std::optional<QRect> clientArea(const QString& title) {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                 QStringLiteral("^%1$").arg(title)});
        if (!search.waitForFinished(5000)) return std::nullopt;
        const QStringList ids = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        Display* display = XOpenDisplay(nullptr);
        if (!display) return std::nullopt;
        std::optional<QRect> place;
        for (const QString& id : ids) {
            const ::Window window = ::Window(id.toULong());
            XWindowAttributes attributes{};
            ::Window child = 0;
            int x = 0, y = 0;
            if (XGetWindowAttributes(display, window, &attributes) && attributes.width > 1 &&
                XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
                place = QRect(x, y, attributes.width, attributes.height);
                break;
            }
        }
        XCloseDisplay(display);
        return place;
    }
    std::optional<QRect> waitForWindow(const QString& title, int ms = 10000) {
        std::optional<QRect> place;
        turnUntil([&] { return bool(place = clientArea(title)); }, ms);
        return place;
    }
    // Tools > User management, as the teacher opens it: the menu's title,
    // then its last entry.
    std::optional<QRect> openUserManager() {
        const std::optional<QRect> frame = waitForWindow(QStringLiteral("Lesson board"));
        if (!frame) return std::nullopt;
        m_screen.click(frame->topLeft() + QPoint(kToolsMenuX, kMenuBarY));
        m_screen.key(kVkUp);
        m_screen.key(kVkReturn);
        return waitForWindow(QStringLiteral("User management"));
    }
    QPoint button(const QRect& manager, int index) const {
        return manager.topLeft() + QPoint(kToolBarFirst + index * kToolBarButton, kToolBarMiddle);
    }
    QPoint item(const QRect& manager, int index) const {
        return manager.topLeft() + QPoint(index * kGridWidth + kGridWidth / 2, kListTop + 22);
    }
    // Add user, then the name through the name field's browse button.
    void addUser(const QRect& manager, const QString& name) {
        m_screen.click(button(manager, 0));
        ASSERT_TRUE(waitForWindow(QStringLiteral("Configuring User"))) << "Add user opened no dialog";
        ASSERT_TRUE(m_screen.focus(QStringLiteral("Configuring User")));
        m_screen.key(kVkTab);
        m_screen.key(kVkSpace);
        ASSERT_TRUE(waitForWindow(QStringLiteral("Enter user name"))) << "the browse button asked for no name";
        m_screen.type(name);
        m_screen.key(kVkReturn);
        ASSERT_TRUE(turnUntil([] { return !clientArea(QStringLiteral("Enter user name")); }, 5000));
        ASSERT_TRUE(m_screen.focus(QStringLiteral("Configuring User")));
        m_screen.key(kVkReturn);
        ASSERT_TRUE(turnUntil([] { return !clientArea(QStringLiteral("Configuring User")); }, 5000));
        pause(400);
    }
    static QString findFile(const QString& root, const QString& name) {
        QDirIterator it(root, {name}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }

};

TEST_F(UserManagerProgram, TwoUsersAddedTheLaunchUserIsCurrentAndFramedAfterARestart) {
    // The first run's home holds the data folder the second run starts over.
    RunningProgram first;
    const QString data = first.data;
    {
        RunningProgram& run = first;
        ASSERT_TRUE(m_screen.start(run)) << m_screen.log().toStdString();
        std::optional<QRect> manager = openUserManager();
        ASSERT_TRUE(manager) << "Tools > User management opened no window" << m_screen.log().toStdString();
        EXPECT_EQ(manager->size(), QSize(320, 450));
        keepShot(screenShot(), QStringLiteral("user-manager-opened"));
        addUser(*manager, QStringLiteral("Anna"));
        addUser(*manager, QStringLiteral("Ben"));
        keepShot(screenShot(), QStringLiteral("user-manager-two-added"));
        const QString annaFile = findFile(data, QStringLiteral("Anna.Config.xml"));
        ASSERT_FALSE(annaFile.isEmpty()) << "Anna has no user file";
        ASSERT_FALSE(findFile(data, QStringLiteral("Ben.Config.xml")).isEmpty());
        const QString configure = QFileInfo(annaFile).absolutePath() + QStringLiteral("/Configure.xml");

        // The list: Default, Anna, Ben; a double click on Anna switches, then she becomes the launch user.
        const QPoint anna = item(*manager, 1);
        m_screen.moveTo(anna);
        m_screen.press(true);
        m_screen.press(false);
        m_screen.press(true);
        m_screen.press(false);
        pause(600);
        m_screen.click(button(*manager, 3));
        ASSERT_TRUE(turnUntil([&] {
            return kp::xml::Document::fromFile(configure).documentElement().firstChildElement(QStringLiteral("UsersInfo"))
                       .attributeOr(QStringLiteral("LaunchUser"), {}) == u"Anna";
        }, 5000)) << "Set as the active user did not make Anna the launch user";
        // A click beside the items lets the choice go, so the pictures show as they are.
        m_screen.click(manager->topLeft() + QPoint(160, 300));
        const QImage shot = screenShot();
        keepShot(shot, QStringLiteral("user-manager-launch-user"));
        EXPECT_GE(pixelsNear(shot, QRect(anna - QPoint(24, 28), QSize(48, 48)), kRed, 30), 60) << "no red frame on Anna";

        ASSERT_TRUE(m_screen.focus(QStringLiteral("User management")));
        m_screen.key(kVkEscape);
        ASSERT_TRUE(turnUntil([] { return !clientArea(QStringLiteral("User management")); }, 5000)) << "Escape left it open";
        kp::win::PostMessage(run.frame, 0x0010 /* WM_CLOSE */, 0, 0);
        EXPECT_EQ(run.waitForExit(20000), 0) << m_screen.log().toStdString();
    }
    {
        // The program again over the same data: Anna is current, framed as the launch user.
        RunningProgram run;
        run.data = data;
        ::setenv("KP_DATA_ROOT", data.toLocal8Bit().constData(), 1);
        ASSERT_TRUE(m_screen.start(run)) << m_screen.log().toStdString();
        std::optional<QRect> manager = openUserManager();
        ASSERT_TRUE(manager);
        pause(500);
        const QImage shot = screenShot();
        keepShot(shot, QStringLiteral("user-manager-after-restart"));
        const QPoint anna = item(*manager, 1);
        EXPECT_GE(pixelsNear(shot, QRect(anna - QPoint(24, 28), QSize(48, 48)), kRed, 30), 60) << "no red frame on Anna";
        const QPoint first = item(*manager, 0);
        EXPECT_LT(pixelsNear(shot, QRect(first - QPoint(24, 28), QSize(48, 48)), kRed, 30), 10);
        EXPECT_TRUE(m_screen.log().contains(QStringLiteral("user \"Anna\" is current"))) << m_screen.log().toStdString();
        ASSERT_TRUE(m_screen.focus(QStringLiteral("User management")));
        m_screen.key(kVkEscape);
        kp::win::PostMessage(run.frame, 0x0010 /* WM_CLOSE */, 0, 0);
        EXPECT_EQ(run.waitForExit(20000), 0);
    }
}

} // namespace
