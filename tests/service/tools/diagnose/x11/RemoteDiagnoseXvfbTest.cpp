// The remote diagnosis on a real X display, as a user goes through it: the
// three fields clicked and filled, Start pressed through XTest, the
// confirmation read and "Send" pressed, the status of the hand-off to a
// stand-in mail program, and Escape. Screenshots of the confirmation and of
// the end are left in the build's screenshot folder.
#include "ShellFixture.h"

#include "service/shell/MainWindow.h"
#include "service/tools/diagnose/RemoteDiagnose.h"
#include "support/XvfbWidgetApp.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

namespace {

void click(kptest::XTestPointer& pointer, QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    pointer.moveTo(at.x(), at.y());
    QTest::qWait(30);
    pointer.press();
    QTest::qWait(30);
    pointer.release();
}

void screenshot(QWidget* window, const QString& name) {
    QDir().mkpath(QStringLiteral(KP_SCREENSHOT_DIR));
    QTest::qWait(100);
    const QRect r = window->frameGeometry();
    window->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(QStringLiteral(KP_SCREENSHOT_DIR "/") + name);
}

class RemoteDiagnoseXvfb : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (!kptest::xvfbWidgetApp(QSize(1280, 800))) GTEST_SKIP() << "no Xvfb";
        ASSERT_TRUE(QFile::copy(KP_SHIPPED_LANG, appDir + "/Config/lang.dat"));
        std::strncpy(ServerConfig.email, "support@example.org", KP_CFG_TEXT - 1);
    }
    void TearDown() override {
        std::memset(ServerConfig.email, 0, KP_CFG_TEXT);
        g_nPageOpen = 0;
        g_gui_nIsRemoteDiagnose = 0;
        ShellTest::TearDown();
    }
};

TEST_F(RemoteDiagnoseXvfb, AUserRunsTheDiagnosisAndSendsTheMail) {
    kptest::XTestPointer pointer;
    if (!pointer.ok()) GTEST_SKIP() << "no XTest on the display";
    const QString record = root.file("mail-argv");
    const QString program = root.file("mail");
    shelltest::writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toLocal8Bit() + "'\nexit 0\n");
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    RemoteDiagnoseServices s = RealRemoteDiagnoseServices();
    s.mailProgram = program;
    s.diagnosisMs = 400;
    int starts = 0;
    s.startService = [&] { ++starts; };
    RemoteDiagnose dialog(s);
    g_nPageOpen = 1;
    g_gui_nIsRemoteDiagnose = 1;
    dialog.move(100, 80);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    const char* const texts[3] = {"Ann Teacher", "North School", "The pen jumps at the left edge"};
    for (int i = 0; i < 3; ++i) {
        click(pointer, dialog.field(i));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.field(i)->hasFocus(); }, 3000)) << i;
        QTest::keyClicks(dialog.field(i), QString::fromLatin1(texts[i]));
    }
    click(pointer, dialog.startButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.confirmation() && dialog.confirmation()->isVisible(); }, 10000))
        << dialog.statusText().toStdString();
    EXPECT_FALSE(dialog.startButton()->isEnabled());
    EXPECT_EQ(starts, 1);
    MailConfirm* confirm = dialog.confirmation();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm, 30000));
    EXPECT_TRUE(confirm->content()->toPlainText().contains("To: support@example.org"));
    screenshot(confirm, QStringLiteral("remote-diagnosis-confirmation.png"));
    click(pointer, confirm->sendButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.statusText() == ShellText(600); }, 10000))
        << dialog.statusText().toStdString();
    EXPECT_TRUE(shelltest::readAll(record).contains("support@example.org"));
    screenshot(&dialog, QStringLiteral("remote-diagnosis-sent.png"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(g_nPageOpen, 0);
    EXPECT_EQ(g_gui_nIsRemoteDiagnose, 0);
}

} // namespace
