// Message boxes and window placement on the offscreen platform.
#include "FrameTestKit.h"

#include "frame/EditionBuilders.h"
#include "frame/KpNotice.h"
#include "frame/ShellwardState.h"
#include "support/TempRoot.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace kp::frame;

// Presses the button of the open message box once it is shown, noting what
// the box showed and whether the builder said a notice was open.
void pressWhenShown(QMessageBox::StandardButton button, CUIBuilder* builder, bool* flagSeen, QString* textSeen) {
    QTimer::singleShot(20, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            pressWhenShown(button, builder, flagSeen, textSeen); // not shown yet: look again
            return;
        }
        *flagSeen = builder->noticeShown;
        *textSeen = box->windowTitle() + u'|' + box->text();
        if (button == QMessageBox::NoButton) box->reject();
        else box->button(button)->click();
    });
}

TEST(NoticeTest, AnswersFollowTheButtonPressed) {
    kptest::ensureWidgetsApp();
    kptest::TempRoot root;
    setProgramFolder(root.path() + QStringLiteral("/program"));
    CMultiSubjectsBuilder builder(QStringLiteral("M"), 0);
    const struct {
        uint32_t type;
        QMessageBox::StandardButton press;
        int answer;
    } cases[] = {{MB_OK, QMessageBox::Ok, IDOK},
                 {MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Cancel, IDCANCEL},
                 {MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes, IDYES},
                 {MB_YESNO, QMessageBox::NoButton, IDNO},
                 {MB_YESNOCANCEL, QMessageBox::No, IDNO},
                 {MB_YESNOCANCEL, QMessageBox::NoButton, IDCANCEL}};
    for (const auto& c : cases) {
        bool flag = false;
        QString seen;
        pressWhenShown(c.press, &builder, &flag, &seen);
        EXPECT_EQ(ShowNotice(&builder, nullptr, QStringLiteral("Save the lesson?"), QStringLiteral("Board"), c.type),
                  c.answer)
            << c.type;
        EXPECT_TRUE(flag) << "the notice flag is set while the box is open";
        EXPECT_EQ(seen, QStringLiteral("Board|Save the lesson?"));
        EXPECT_FALSE(builder.noticeShown);
    }
    setProgramFolder({});
}

TEST(NoticeTest, WindowsArePlacedAtFractionsOfTheFreeRoom) {
    kptest::ensureWidgetsApp();
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.resize(200, 100);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct {
        double x, y;
    } cases[] = {{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}, {0.25, 0.75}};
    for (const auto& c : cases) {
        PlaceWindowAtScreenFraction(&window, c.x, c.y);
        EXPECT_EQ(window.pos().x(), screen.left() + static_cast<int>((screen.width() - 200) * c.x)) << c.x;
        EXPECT_EQ(window.pos().y(), screen.top() + static_cast<int>((screen.height() - 100) * c.y)) << c.y;
    }
    EXPECT_EQ(window.size(), QSize(200, 100));
}

} // namespace
