// The printed keys along a board's edge, end to end: the board service with
// a simulated EM board of subtype 0x125 (function-key solution 3, a strip of
// 25 keys along the left edge) on a pseudo-terminal, calibrated with the
// strip's end points, and the whiteboard application in the standard mode on
// an X server of the test's own. A key pressed with the pen runs the action
// of the teacher's solution 3; the teacher opens the function-key editor from
// the frame's Tools menu, gives the key another tool through "Settings of
// function" and its command list, and closes the editor, which writes the
// solution into the teacher's file; the same key then runs the new action.
// Everything the teacher does goes through the frame's own windows, found on
// the screen through the accessibility bus and clicked through XTest; the
// pen's presses go through the simulated board.
#include "e2e/EveryItemLessonKit.h"
#include "e2e/StripKeysKit.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

using namespace e2e;

class EveryItemBoardKeys : public LessonRun {
protected:
    void beforeService() override {
        m_board.setConfig(strip::boardConfig());
        ASSERT_EQ(strip::prepareService(m_gallion), "");
        // The application's solution 3: the first key adds a white page, the second does nothing.
        writeFile(m_root.file(QStringLiteral("ProgramData/Environment/Config/UnifiedDevice.xml")),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UnifiedDevice><Solutions>\n"
                  "  <Solution ID=\"3\" CustomizeBtnIndex=\"0,1,\" CustomizeBtnNumber=\"2\" BtnNumPerRowInEditorDlg=\"2\">\n"
                  "    <Button ID=\"0\" CanCustomize=\"1\"><WriteMode Type=\"Tools\" Content=\"ID_SLIDE_NEW_WHITE\" "
                  "Tooltip=\"New white slide\"/></Button>\n"
                  "    <Button ID=\"1\" CanCustomize=\"1\"><WriteMode Type=\"NULL\" Content=\"NULL\" Tooltip=\"NULL\"/></Button>\n"
                  "  </Solution>\n</Solutions></UnifiedDevice>\n");
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }

    // Gathers the application's output until it holds `text`; at most `ms`.
    bool waitForApplicationLog(const QByteArray& text, int ms) {
        waitFor(
            [&] {
                m_appLog += m_app->readAll();
                return m_appLog.contains(text) || m_app->state() != QProcess::Running;
            },
            ms);
        return m_appLog.contains(text);
    }

    void pressStripKey(int index) { strip::pressKey(m_board, index); }

    // A window of the program (a dialog) of that title on the screen.
    AccessibleRef window(const QString& title) { return shown(QStringLiteral("dialog"), title, nullptr, 10000); }
    bool windowGone(const QString& title, int ms = 8000) {
        return waitFor([&] { return !m_access.find(*m_program, QStringLiteral("dialog"), title, 2); }, ms);
    }
    // A control of a window clicked at its middle.
    bool clickOn(const AccessibleRef& under, const QString& role, const QString& name) {
        const AccessibleRef control = shown(role, name, &under);
        if (control.service.isEmpty()) return false;
        click(m_access.extents(control).center());
        return true;
    }

    // How many pixels of the band differ from `before` once the screen has
    // settled; waits up to `ms` for at least `least` of them.
    bool bandChanges(const QImage& before, const QRect& band, int least, const QString& label, int ms = 10000) {
        return waitFor([&] { return changed(before, grab(label), band) >= least; }, ms);
    }

    // In "Settings of function": the tool's button (showing `shown`) opens
    // the command list, where `tool` is clicked and taken with OK.
    bool chooseTool(const AccessibleRef& settings, const QString& shown, const QString& tool, const QString& label) {
        if (!clickOn(settings, QStringLiteral("push button"), shown)) return false;
        const AccessibleRef list = window(QStringLiteral("Command"));
        if (list.service.isEmpty() || !clickOn(list, QStringLiteral("list item"), tool)) return false;
        grab(label);
        return clickOn(list, QStringLiteral("push button"), QStringLiteral("OK")) && windowGone(QStringLiteral("Command"));
    }

    // Whether a menu of the frame's menu bar can be opened.
    bool menuEnabled(const QString& menu) {
        const AccessibleRef bar = shown(QStringLiteral("menu bar"), QString());
        const std::optional<AccessibleRef> top = m_access.find(bar, QStringLiteral("menu item"), menu, 2);
        return top && m_access.has(*top, AccessibleState::Enabled);
    }

    // The teacher's configuration files (not the shipped solutions) holding `text`.
    QStringList userFilesHolding(const QByteArray& text) const {
        QStringList out;
        for (QDirIterator it(m_root.file(QStringLiteral("ProgramData")), {QStringLiteral("*.xml")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            QFile f(path);
            if (!path.endsWith(QStringLiteral("/UnifiedDevice.xml")) && f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
                out << path;
        }
        return out;
    }
};

} // namespace

TEST_F(EveryItemBoardKeys, AStripKeyRunsTheToolTheTeacherGivesItInTheFunctionEditor) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    ASSERT_TRUE(waitForApplicationLog("input device \"UnifiedDevice\" type 256 opened", 15000)) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("01-started"));
    const QRect page = pageIn(empty, slideArea());
    ASSERT_GT(page.width(), 400) << "no page on the screen";

    // Page 1 gets a stroke, so that the pages can be told apart on the screen.
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    const int y = page.top() + page.height() / 3;
    const QRect stroke(page.left() + page.width() / 5, y - 10, page.width() * 3 / 5, 20);
    drag(QPoint(stroke.left(), y), QPoint(stroke.right(), y));
    const QImage first = grab(QStringLiteral("02-stroke-on-page-1"));
    ASSERT_GT(changed(empty, first, stroke), 100) << "the stroke is not on the screen";

    // The board's first key adds a white page: the stroke goes from the screen.
    pressStripKey(0);
    ASSERT_TRUE(bandChanges(first, stroke, 100, QStringLiteral("03-key-added-page-2")))
        << "the strip key ran nothing\n" << m_gallion.log().right(4000).toStdString() << m_appLog.right(4000).toStdString();
    const QImage second = grab(QStringLiteral("03-key-added-page-2"));

    // Tools > Device customization opens the editor over the waiting frame.
    ASSERT_TRUE(choose(QStringLiteral("Tools"), QStringLiteral("Device customization")));
    const AccessibleRef editor = window(QStringLiteral("Function Editor"));
    ASSERT_FALSE(editor.service.isEmpty()) << m_appLog.right(4000).toStdString();
    grab(QStringLiteral("04-function-editor"));
    EXPECT_FALSE(menuEnabled(QStringLiteral("Tools"))) << "the frame takes input while the editor is open";
    const AccessibleRef firstKey = shown(QString(), QStringLiteral("Button 1"), &editor);
    ASSERT_FALSE(firstKey.service.isEmpty());

    // Definition of the first key: "Settings of function" on its tool; the
    // tool's button opens the command list, where Previous slide is chosen.
    ASSERT_TRUE(clickOn(firstKey, QStringLiteral("push button"), QStringLiteral("Definition")));
    const AccessibleRef settings = window(QStringLiteral("Settings of function"));
    ASSERT_FALSE(settings.service.isEmpty());
    grab(QStringLiteral("05-settings-of-function"));
    ASSERT_TRUE(chooseTool(settings, QStringLiteral("New white slide"), QStringLiteral("Previous slide"),
                           QStringLiteral("06-command-list")));
    ASSERT_FALSE(shown(QStringLiteral("push button"), QStringLiteral("Previous slide"), &settings).service.isEmpty())
        << "the tool's button does not show the chosen tool";
    grab(QStringLiteral("07-tool-chosen"));
    ASSERT_TRUE(clickOn(settings, QStringLiteral("push button"), QStringLiteral("Ok")));
    ASSERT_TRUE(windowGone(QStringLiteral("Settings of function")));
    grab(QStringLiteral("08-editor-defined"));

    // Escape closes the editor: it goes, the frame takes input again, and
    // the teacher's solution is in the teacher's file.
    key(XK_Escape);
    ASSERT_TRUE(windowGone(QStringLiteral("Function Editor"))) << "Escape left the editor open";
    EXPECT_TRUE(waitFor([&] { return menuEnabled(QStringLiteral("Tools")); }, 5000)) << "the frame stays disabled";
    ASSERT_TRUE(waitFor([&] { return !userFilesHolding("ID_SLIDE_PRE").isEmpty(); }, 5000))
        << "the changed key is in no user file";
    const QStringList saved = userFilesHolding("ID_SLIDE_PRE");
    ASSERT_EQ(saved.size(), 1) << saved.join(u' ').toStdString();
    EXPECT_TRUE(saved.first().endsWith(QStringLiteral(".Config.xml"))) << saved.first().toStdString();

    // The same key now goes back to page 1: the stroke shows again.
    pressStripKey(0);
    ASSERT_TRUE(bandChanges(second, stroke, 100, QStringLiteral("09-key-back-on-page-1")))
        << "the key did not run the new action\n" << m_appLog.right(4000).toStdString();
    EXPECT_LT(changed(first, grab(QStringLiteral("09-key-back-on-page-1")), stroke), 40) << "not page 1 with its stroke";

    // The lesson holds the two pages, the stroke on the first: the key added
    // one page before the editor and none after it.
    const QString lesson = m_root.file(QStringLiteral("lessons/board-keys.tev"));
    ASSERT_TRUE(saveAs(lesson));
    const std::vector<QStringList> pages = itemTypes(lesson);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 1) << pages[0].join(u',').toStdString();
    EXPECT_TRUE(pages[1].isEmpty()) << pages[1].join(u',').toStdString();
    EXPECT_EQ(m_app->state(), QProcess::Running);
}

// The board pen's button: Tools > Electromagnetic pen customization opens
// "Settings of function" with the tool choice alone; the tool chosen from
// its command list goes into the teacher's file when OK is pressed, and the
// same entry opened again shows it.
TEST_F(EveryItemBoardKeys, ThePensButtonGetsTheToolTheTeacherChooses) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    ASSERT_TRUE(waitForApplicationLog("input device \"UnifiedDevice\" type 256 opened", 15000)) << m_appLog.toStdString();
    ASSERT_TRUE(choose(QStringLiteral("Tools"), QStringLiteral("Electromagnetic pen customization")));
    const AccessibleRef settings = window(QStringLiteral("Settings of function"));
    ASSERT_FALSE(settings.service.isEmpty()) << m_appLog.right(4000).toStdString();
    grab(QStringLiteral("pen-1-settings-of-function"));
    EXPECT_FALSE(m_access.find(settings, QStringLiteral("radio button"), QString(), 4))
        << "the pen's button is offered more than a tool:\n" << m_access.dump(settings).toStdString();
    ASSERT_TRUE(chooseTool(settings, QStringLiteral("Move Page"), QStringLiteral("Undo"), QStringLiteral("pen-2-command-list")));
    ASSERT_TRUE(clickOn(settings, QStringLiteral("push button"), QStringLiteral("Ok")));
    ASSERT_TRUE(windowGone(QStringLiteral("Settings of function")));
    ASSERT_TRUE(waitFor([&] { return !userFilesHolding("PenButtonFunction=\"ID_KP_EDIT_UNDO\"").isEmpty(); }, 5000))
        << "the pen's tool is in no user file";

    // Opened again, it shows the pen's new tool; Escape leaves it as it is.
    ASSERT_TRUE(choose(QStringLiteral("Tools"), QStringLiteral("Electromagnetic pen customization")));
    const AccessibleRef again = window(QStringLiteral("Settings of function"));
    ASSERT_FALSE(again.service.isEmpty());
    EXPECT_FALSE(shown(QStringLiteral("push button"), QStringLiteral("Undo"), &again).service.isEmpty());
    grab(QStringLiteral("pen-3-opened-again"));
    key(XK_Escape);
    ASSERT_TRUE(windowGone(QStringLiteral("Settings of function"))) << "Escape left the dialog open";
    EXPECT_FALSE(userFilesHolding("PenButtonFunction=\"ID_KP_EDIT_UNDO\"").isEmpty());
    EXPECT_EQ(m_app->state(), QProcess::Running);
}
