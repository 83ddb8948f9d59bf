// The remote diagnosis on a real X display, as a user goes through it: the
// three fields clicked and filled, Start pressed through XTest, the
// confirmation read and "Send" pressed, the status of the hand-off to a
// stand-in mail program, and Escape; and under openbox, with a school mail
// account, the real Postwell sending to a test SMTP server on 127.0.0.1,
// first with a refused login, then accepted. Screenshots of the
// confirmation and of the ends are left in the build's screenshot folder.
#include "ShellFixture.h"

#include "service/shell/MainWindow.h"
#include "service/tools/diagnose/RemoteDiagnose.h"
#include "support/SmtpTestServer.h"
#include "support/XvfbWidgetApp.h"
#include "support/TestOutput.h"
#include "tests/support/Waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

namespace {

// Drives the remote diagnosis dialog with real pointer clicks on an X display and with typed keys
// from QTest. Both tests go through fillAndStart, which leaves the confirmation open, then press
// its send button and poll the dialog's status text. The fixture prepares ServerConfig and the two
// page globals are set before the dialog is shown; this state belongs to the process, so it is
// cleared again afterwards. The second test adds a window manager and an SMTP server, and changes
// what that server accepts between its two runs.
void click(kptest::XTestPointer& pointer, QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    pointer.moveTo(at.x(), at.y());
    pointer.press();
    pointer.release();
}

// The area comes from frameGeometry, so a window manager's title bar and borders are in the
// picture. Window 0 means the whole screen: the grab takes whatever is displayed at that place,
// another window lying on top included.
void screenshot(QWidget* window, const QString& name) {
    kptest::screenAtRest();
    const QRect r = window->frameGeometry();
    window->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(kptest::testOutputFile(name));
}

// The dialog shown, its three fields clicked and typed as a user does, Start
// clicked, until the confirmation is up.
void fillAndStart(kptest::XTestPointer& pointer, RemoteDiagnose& dialog) {
    // Both globals must be nonzero here, or the later check that Escape sets them back to 0 would
    // prove nothing.
    g_nPageOpen = 1;
    g_gui_nIsRemoteDiagnose = 1;
    dialog.move(100, 80);
    dialog.show();
    // A failed ASSERT leaves this helper but not the test that called it, so callers must check
    // HasFatalFailure afterwards.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    const char* const texts[3] = {"Ann Teacher", "North School", "The pen jumps at the left edge"};
    for (int i = 0; i < 3; ++i) {
        click(pointer, dialog.field(i));
        // The click travels through the X server and arrives later as an event, while keyClicks
        // hands keys straight to the widget. Waiting for the focus proves that the click itself
        // reached the field.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.field(i)->hasFocus(); }, 10000)) << i;
        QTest::keyClicks(dialog.field(i), QString::fromLatin1(texts[i]));
    }
    click(pointer, dialog.startButton());
    // Polled from before the confirmation exists, so the pointer is tested for null first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.confirmation() && dialog.confirmation()->isVisible(); }, 10000))
        << dialog.statusText().toStdString();
}

class RemoteDiagnoseXvfb : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A skip in SetUp keeps the test body from running, but TearDown still runs.
        if (!kptest::xvfbWidgetApp(QSize(1280, 800))) GTEST_SKIP() << "no Xvfb";
        // QFile::copy neither creates folders nor overwrites: Config must already exist and hold
        // no lang.dat.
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
    // The script writes each argument it receives on a line of its own into the record file and
    // ends with 0, so the test can read how the mail program was called.
    shelltest::writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toLocal8Bit() + "'\nexit 0\n");
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The real services are the starting point; the mail program, the diagnosis time and the
    // service start are replaced.
    RemoteDiagnoseServices s = RealRemoteDiagnoseServices();
    s.mailProgram = program;
    s.diagnosisMs = 400;
    int starts = 0;
    s.startService = [&] { ++starts; };
    RemoteDiagnose dialog(s);
    fillAndStart(pointer, dialog);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(dialog.startButton()->isEnabled());
    EXPECT_EQ(starts, 1);
    MailConfirm* confirm = dialog.confirmation();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm, 30000));
    EXPECT_TRUE(confirm->content()->toPlainText().contains("To: support@example.org"));
    screenshot(confirm, QStringLiteral("remote-diagnosis-confirmation.png"));
    click(pointer, confirm->sendButton());
    // The expected text comes from the dialog's own function, so a changed wording does not break
    // the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.statusText() == RemoteDiagnose::DesktopMailStatusText(0); }, 10000))
        << dialog.statusText().toStdString();
    EXPECT_TRUE(shelltest::readAll(record).contains("support@example.org"));
    screenshot(&dialog, QStringLiteral("remote-diagnosis-sent.png"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(g_nPageOpen, 0);
    EXPECT_EQ(g_gui_nIsRemoteDiagnose, 0);
}

// A window manager on the test's display, as on a classroom computer; it
// names its work area on the root window once it runs.
bool startOpenbox(QProcess& wm, const QString& home) {
    QDir().mkpath(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A home folder of its own keeps settings under the user's HOME away from the window manager.
    env.insert(QStringLiteral("HOME"), home);
    wm.setProcessEnvironment(env);
    wm.start(QStringLiteral("openbox"), {});
    if (!wm.waitForStarted(5000)) return false;
    // A started process is not yet a ready window manager. While the property is unset, xprop
    // prints a "not found" line without "="; once it is set, the line has the form "name =
    // numbers".
    return QTest::qWaitFor(
        [] {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
            return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("=");
        },
        30000);
}

TEST_F(RemoteDiagnoseXvfb, UnderOpenboxTheSchoolAccountSendsThroughPostwell) {
    kptest::XTestPointer pointer;
    if (!pointer.ok()) GTEST_SKIP() << "no XTest on the display";
    // If an ASSERT ends the test early, the QProcess destructor kills the window manager.
    QProcess wm;
    ASSERT_TRUE(startOpenbox(wm, root.file("wm"))) << "openbox did not come up";
    const std::string certs = root.file("certs").toStdString();
    QDir().mkpath(QString::fromStdString(certs));
    ASSERT_TRUE(smtptest::MakeCertificate(certs));
    std::strncpy(ServerConfig.sendemail, "school@example.org", KP_CFG_TEXT - 1);
    std::strncpy(ServerConfig.sendpwd, "pw-Secr3t-4711", KP_CFG_TEXT - 1);
    std::strncpy(ServerConfig.mailcafile, (certs + "/cert.pem").c_str(), KP_CFG_TEXT - 1);
    // The account's password stays the same in both runs; what changes is the password the test
    // server is given. With "wrong" the two differ, so the login is refused.
    const struct {
        const char* password;
        QString status;
        const char* shot;
    } runs[] = {
        {"wrong", "<h3><font color='red'>554 possibly trying to use AUTH without ESMTP server, ERROR!</font></h3>",
         "remote-diagnosis-postwell-refused.png"},
        {"pw-Secr3t-4711", ShellText(600), "remote-diagnosis-postwell-sent.png"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.shot);
        smtptest::Behaviour b;
        b.password = r.password;
        smtptest::Server server(b, certs);
        ASSERT_NE(server.port(), 0);
        const std::string address = "127.0.0.1:" + std::to_string(server.port());
        std::memset(ServerConfig.mailserver, 0, KP_CFG_TEXT);
        std::strncpy(ServerConfig.mailserver, address.c_str(), KP_CFG_TEXT - 1);
        RemoteDiagnoseServices s = RealRemoteDiagnoseServices();
        s.postwellProgram = QCoreApplication::applicationDirPath() + "/Postwell";
        s.diagnosisMs = 400;
        RemoteDiagnose dialog(s);
        fillAndStart(pointer, dialog);
        if (HasFatalFailure()) return;
        MailConfirm* confirm = dialog.confirmation();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm));
        EXPECT_TRUE(confirm->findChild<QLabel*>() != nullptr);
        // This compares pointers, not text. It holds for the second run because r refers to the
        // array element itself.
        if (r.password == runs[1].password) screenshot(confirm, QStringLiteral("remote-diagnosis-postwell-confirmation.png"));
        click(pointer, confirm->sendButton());
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.statusText() == r.status; }, 40000))
            << dialog.statusText().toStdString();
        const smtptest::Record rec = server.finish();
        EXPECT_TRUE(rec.loginOverTls);
        // First run: no message arrived, true on both sides. Second run: a message arrived, false
        // on both sides.
        EXPECT_EQ(rec.message.empty(), r.password != runs[1].password);
        screenshot(&dialog, QString::fromLatin1(r.shot));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
    // This fixture's own TearDown clears the email field but not these four, which would otherwise
    // reach later tests.
    for (char* f : {ServerConfig.sendemail, ServerConfig.sendpwd, ServerConfig.mailcafile, ServerConfig.mailserver})
        std::memset(f, 0, KP_CFG_TEXT);
    wm.terminate();
    wm.waitForFinished(5000);
}

} // namespace
