// The remote diagnosis with a shortened run: empty fields and missing mail
// settings stop it before anything starts; a run raises the log level and
// brings the earlier one back, restarts the boards and packs the real logs;
// the confirmation shows what would leave and "Don't send" starts nothing;
// "Send" hands the mail to a stand-in mail program (its arguments and input
// recorded) whose every result has its status, and a stand-in that never ends
// is ended; the real xdg-email turns the mail into a mailto address for a
// stand-in mailer, and no mail password is handed to it. With a mail account
// set, Postwell gets the account's arguments and the password on its input
// (never as an argument, never in a log), each of its exit codes has the
// status text of its table, and the real Postwell sends the package to a
// test SMTP server on 127.0.0.1, whose refusals and drops show their texts.
#include "ShellFixture.h"

#include "service/shell/MainWindow.h"
#include "service/tools/diagnose/RemoteDiagnose.h"
#include "support/KpTestApp.h"
#include "support/TestOutput.h"
#include "support/AiosmtpdServer.h"
#include "support/SmtpTestServer.h"
#include "tests/support/Waits.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

// googletest looks PrintTo up in the namespace of the argument type, so it has to stand in Qt's
// own namespace, which these macros open when Qt was built with one. Failed comparisons then print
// the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Runs the event loop instead of sleeping, because the timers and process signals behind the
// awaited states are delivered there. The condition is tested once more after the deadline, so one
// that comes true in the last round still counts. False means the time ran out, and the caller has
// to check for it.
template <class Pred>
bool waitFor(Pred done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Distinctive on purpose: the tests search arguments, logs and shown text for this string, so it
// must not occur in any other test data.
const char* const kPassword = "pw-Secr3t-4711";

class DiagnoseTest : public shelltest::ShellTest {
protected:
    // The base SetUp comes first because appDir and root are used below.
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_NE(kptest::ensureWidgetApp(), nullptr);
        // QFile::copy does not overwrite, so this also fails when a lang.dat is already there.
        ASSERT_TRUE(QFile::copy(KP_SHIPPED_LANG, appDir + "/Config/lang.dat"));
        setText(ServerConfig.email, "support@example.org");
        setText(ServerConfig.sendemail, "school@example.org");
        setText(ServerConfig.mailserver, ""); // no account: the desktop's mail program
        // Set although no account is configured, so that the tests of the desktop path can show
        // that the password is not handed over there.
        setText(ServerConfig.sendpwd, kPassword);
        ServerConfig.mailtls = 1;
        g_nPageOpen = 1;
        g_gui_nIsRemoteDiagnose = 1;
        // Must differ from the 7 a run sets, otherwise the tests could not tell a restored level
        // from one that was left raised.
        g_nDebugLevel = 3;
        stubs = root.file("stubs");
        QDir().mkpath(stubs);
        record = stubs + "/argv";
        mailProgram = writeStub("mail", "exit 0");
    }
    // The dialog goes first: its service callbacks hold a pointer to this fixture, and the
    // settings it works with are wiped right after.
    void TearDown() override {
        dlg.reset();
        for (char* f : {ServerConfig.email, ServerConfig.sendemail, ServerConfig.mailserver, ServerConfig.sendpwd,
                        ServerConfig.mailcafile})
            std::memset(f, 0, KP_CFG_TEXT);
        ServerConfig.mailtls = 1;
        g_nPageOpen = 0;
        g_gui_nIsRemoteDiagnose = 0;
        ShellTest::TearDown();
    }
    // Clears the whole field before copying, so nothing of a longer earlier value remains. At most
    // KP_CFG_TEXT - 1 characters are copied, which keeps the last byte zero; longer text is cut
    // without a message. The field must be KP_CFG_TEXT bytes long.
    static void setText(char* field, const char* text) {
        std::memset(field, 0, KP_CFG_TEXT);
        std::strncpy(field, text, KP_CFG_TEXT - 1);
    }
    // A stand-in mail program: records its arguments (one per line, as
    // NUL-separated /proc/self/cmdline) and its input, then runs `tail`.
    QString writeStub(const QString& name, const QByteArray& tail) {
        const QString path = stubs + "/" + name;
        // The arguments go to a .part file that is renamed only after the input was read to its
        // end, so a file at `record` is complete and the caller has closed the input. `tail` runs
        // last in the same shell: "exit 3" becomes the program's exit code, and "exec sleep 60"
        // replaces the shell, so ending the process leaves no sleep behind. All stubs share
        // `record`; the latest call overwrites it.
        shelltest::writeFile(path, "#!/bin/sh\ncat /proc/$$/cmdline > '" + record.toLocal8Bit() + ".part'\ncat > '" +
                                       record.toLocal8Bit() + ".stdin'\nmv '" + record.toLocal8Bit() + ".part' '" +
                                       record.toLocal8Bit() + "'\n" + tail + "\n");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    // Starts from the real services and replaces only the board calls, the programs and the
    // waiting times, so packing the logs stays real. The new dialog is constructed before the
    // assignment destroys the old one; references to the old one are invalid afterwards.
    RemoteDiagnose& make(const QString& program, int runMs = 200, const QString& postwell = QString()) {
        RemoteDiagnoseServices s = RealRemoteDiagnoseServices();
        if (!postwell.isEmpty()) s.postwellProgram = postwell;
        s.disconnectAll = [this] { calls << "disconnect"; };
        // Notes the level at the moment of the call, which lets a test prove that the level was
        // raised before this step and not after it.
        s.pubInit = [this] { calls << QStringLiteral("pubinit at level %1").arg(g_nDebugLevel.load()); };
        s.startService = [this] { calls << "start"; };
        s.mailProgram = program;
        s.diagnosisMs = runMs;
        s.startWaitMs = 2000;
        s.finishWaitMs = 2000;
        dlg = std::make_unique<RemoteDiagnose>(s);
        dlg->show();
        return *dlg;
    }
    // The first two fields end up in the subject, joined by underscores, and the third becomes the
    // first line of the body.
    void fill(const QString& a = "Ann Teacher", const QString& b = "North School", const QString& c = "The pen jumps") {
        dlg->field(0)->setText(a);
        dlg->field(1)->setText(b);
        dlg->field(2)->setText(c);
    }
    // Starts a run and waits until the confirmation is up.
    void runToConfirmation() {
        QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
        // A failed ASSERT leaves only this helper, not the test that called it; sendThrough asks
        // HasFatalFailure() for that reason.
        ASSERT_TRUE(waitFor([&] { return dlg->confirmation() && dlg->confirmation()->isVisible(); }))
            << dlg->statusText().toStdString();
    }
    QStringList recordedArgs() const {
        const QByteArray raw = shelltest::readAll(record);
        QStringList out;
        // The list ends with a NUL, which gives an empty last piece that is dropped; an empty
        // argument would vanish the same way. The first two entries are the shell and the script,
        // so the program's own arguments start at index 2.
        for (const QByteArray& a : raw.split('\0'))
            if (!a.isEmpty()) out << QString::fromUtf8(a);
        return out;
    }
    // Joins the logs of the three channels so that one search for the password covers them
    // together.
    QByteArray allLogs() const {
        QByteArray all;
        for (const char* n : {"debug_gui.txt", "debug_pub.txt", "debug_com.txt"})
            all += shelltest::readAll(DebugLogFolder() + "/" + n);
        return all;
    }

    std::unique_ptr<RemoteDiagnose> dlg;
    QString stubs, record, mailProgram;
    // Board calls in the order they came. The list runs on across all dialogs of a test until it
    // is cleared.
    QStringList calls;
};

} // namespace

TEST_F(DiagnoseTest, WhatIsMissingIsSaidBeforeAnythingStarts) {
    make(mailProgram);
    const QString empty = ShellText(599);
    const struct {
        const char* what;
        int missing;
        QString status;
    } fields[] = {{"first", 0, ShellText(594)}, {"second", 1, ShellText(595)}, {"third", 2, ShellText(596)}};
    // Each round fills all fields and clears one, so the status can only name that one. Start
    // stays enabled for another try.
    for (const auto& f : fields) {
        SCOPED_TRACE(f.what);
        fill();
        dlg->field(f.missing)->clear();
        QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
        EXPECT_EQ(dlg->statusText(), "<h2><font color='red'>" + f.status + empty + "</font></h2>");
        EXPECT_TRUE(dlg->startButton()->isEnabled());
    }
    fill();
    // The address is cleared after the dialog was made, so this passes only if Start reads the
    // setting at the click and not at construction.
    setText(ServerConfig.email, "");
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    EXPECT_TRUE(dlg->statusText().contains("DIAGNOSE/email")) << dlg->statusText().toStdString();
    setText(ServerConfig.email, "support@example.org");
    // One path does not exist; the other is a file that, unlike the stubs, is not given the
    // execute permission. Both must count as missing.
    for (const QString& program : {stubs + "/absent", stubs + "/argv-not-a-program"}) {
        shelltest::writeFile(stubs + "/argv-not-a-program", "#!/bin/sh\n");
        make(program);
        fill();
        QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
        EXPECT_TRUE(dlg->statusText().contains("is missing")) << program.toStdString();
        EXPECT_TRUE(dlg->startButton()->isEnabled());
    }
    kptest::letTimePass(50); // a call that must not come has its chance
    EXPECT_TRUE(calls.isEmpty()) << calls.join(',').toStdString();
    EXPECT_FALSE(dlg->progressBar()->isVisible());

    // The fields take 100, 100 and 300 characters.
    make(mailProgram);
    for (int i = 0; i < 3; ++i) {
        // One key more than allowed is typed: 101 for the first two fields, 301 for the third. The
        // last one must be swallowed.
        const int max = i == 2 ? 300 : 100;
        dlg->field(i)->setFocus();
        QTest::keyClicks(dlg->field(i), QString(max + 1, QLatin1Char('q')));
        EXPECT_EQ(dlg->field(i)->text().size(), max);
    }
}

TEST_F(DiagnoseTest, ARunLogsInDetailThenShowsWhatWouldLeaveAndDontSendSendsNothing) {
    // 600 ms instead of the default 200 leaves time to look at the running state before the run
    // ends.
    make(mailProgram, 600);
    fill("Ann \"Teacher\"", "North School", "The pen jumps");
    WriteDebugLog(LOG_CHANNEL_GUI, "test", 3, "a line before the run");
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    // Tested without waiting: the click itself must lock the button, or a second click could start
    // a second run.
    EXPECT_FALSE(dlg->startButton()->isEnabled());
    EXPECT_EQ(dlg->statusText(), ShellText(598));
    ASSERT_TRUE(waitFor([&] { return dlg->running(); }));
    EXPECT_EQ(g_nDebugLevel.load(), 7);
    EXPECT_TRUE(dlg->progressBar()->isVisible());
    // The order matters: the boards are let go first, the library is set up again with level 7
    // already in force, and only then the service starts.
    EXPECT_EQ(calls, QStringList({"disconnect", "pubinit at level 7", "start"}));
    EXPECT_EQ(g_gui_nIsScanning, 1);
    ASSERT_TRUE(waitFor([&] { return dlg->confirmation() != nullptr; }));
    EXPECT_EQ(g_nDebugLevel.load(), 3) << "the earlier level comes back";
    EXPECT_EQ(dlg->progressBar()->value(), 40);

    EXPECT_TRUE(QRegularExpression("^Ann \"Teacher\"_North School_3\\.\\d\\d\\.\\d\\d\\.\\d\\d$")
                    .match(dlg->subject())
                    .hasMatch())
        << dlg->subject().toStdString();
    const QStringList body = dlg->body().split('\n');
    // Exactly four lines means that the system information and the about.dat content take one line
    // each, since the third field is a single line as well.
    ASSERT_EQ(body.size(), 4) << dlg->body().toStdString();
    EXPECT_EQ(body[0], "The pen jumps");
    EXPECT_TRUE(body[1].startsWith("OS Information: "));
    EXPECT_TRUE(body[2].startsWith("about.dat content: "));
    EXPECT_EQ(body[3], DebugLogFolder() + "/debug.zip   exists");
    const QString shown = dlg->confirmation()->content()->toPlainText();
    for (const QString& part : {QString("To: support@example.org"), "Subject: " + dlg->subject(), dlg->body(),
                                QString("debug_gui.txt ("), QString("debug.zip (")})
        EXPECT_TRUE(shown.contains(part)) << part.toStdString() << "\n" << shown.toStdString();
    EXPECT_FALSE(shown.contains(kPassword));
    // The package is a real zip with the logs of the run.
    QProcess unzip;
    // "unzip -t" reads each entry and checks its checksum without unpacking. The machine needs
    // unzip; if it cannot be started, the wait fails.
    unzip.start("unzip", {"-t", dlg->attachment()});
    ASSERT_TRUE(unzip.waitForFinished(10000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();

    QTest::mouseClick(dlg->confirmation()->keepButton(), Qt::LeftButton);
    // The status names the log folder, so the user can still find the package that was not sent.
    EXPECT_TRUE(dlg->statusText().contains(DebugLogFolder())) << dlg->statusText().toStdString();
    kptest::letTimePass(100); // a mail program that must not start has its chance
    EXPECT_FALSE(QFile::exists(record)) << "the mail program was started";
    EXPECT_EQ(dlg->mailsStarted(), 0);
}

TEST_F(DiagnoseTest, SendHandsTheMailOverAsArgumentsWithoutThePassword) {
    make(mailProgram);
    // The line break tests the subject; the umlaut and both kinds of quotes show that the text
    // reaches the program without a shell or a wrong encoding changing it.
    fill("Ann", "North\nSchool", QString::fromUtf8("Stift springt \xC3\xBC \"quoted\" 'single'"));
    runToConfirmation();
    QTest::mouseClick(dlg->confirmation()->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return dlg->statusText() == RemoteDiagnose::DesktopMailStatusText(0); })) << dlg->statusText().toStdString();
    const QStringList argv = recordedArgs();
    ASSERT_EQ(argv.size(), 10) << argv.join('|').toStdString(); // sh, the script, eight arguments
    // The full list is compared, so an extra option or a different order fails too. The address
    // stands last, after the options.
    EXPECT_EQ(argv.mid(2), QStringList({"--utf8", "--subject", dlg->subject(), "--body", dlg->body(), "--attach",
                                        dlg->attachment(), "support@example.org"}));
    EXPECT_FALSE(dlg->subject().contains('\n')) << "a line break cannot start a header";
    EXPECT_TRUE(dlg->body().startsWith(QString::fromUtf8("Stift springt \xC3\xBC \"quoted\" 'single'\n")));
    EXPECT_FALSE(shelltest::readAll(record).contains(kPassword));
    // The stub reads its input to the end, so an empty file also shows that the input was closed
    // with nothing written.
    EXPECT_EQ(shelltest::readAll(record + ".stdin"), "");
    EXPECT_FALSE(allLogs().contains(kPassword));
    // One diagnosis, one mail.
    dlg->SendMail();
    EXPECT_EQ(dlg->mailsStarted(), 1);
}

TEST_F(DiagnoseTest, EveryResultOfTheMailProgramHasItsStatus) {
    const struct {
        const char* tail;
        int code;
    } cases[] = {{"exit 0", 0}, {"exit 1", 1}, {"exit 2", 2}, {"exit 3", 3}, {"exit 4", 4}, {"exit 5", 5}, {"exit 99", 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString program = writeStub(QStringLiteral("mail%1").arg(c.code), c.tail);
        make(program);
        fill();
        runToConfirmation();
        // A value no result uses: exit codes are 0 or more, and the dialog's own results are -1
        // and -2. Any change from -100 therefore means that mailDone came.
        int result = -100;
        QObject::connect(dlg.get(), &RemoteDiagnose::mailDone, [&](int code) { result = code; });
        QTest::mouseClick(dlg->confirmation()->sendButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return result != -100; }));
        EXPECT_EQ(result, c.code);
        // Only 0 is shown plain; other codes stand in a red heading. For 99 there is no text, so
        // the expected status is the heading with nothing in it.
        const QString expected = c.code == 0 ? RemoteDiagnose::DesktopMailStatusText(0)
                                             : "<h3><font color='red'>" + RemoteDiagnose::DesktopMailStatusText(c.code) +
                                                   "</font></h3>";
        EXPECT_EQ(dlg->statusText(), expected);
        // `expected` above is built with the same function, so a missing text would match itself.
        // This makes sure that codes 1 to 5 really have one.
        if (c.code > 0 && c.code < 6) {
            EXPECT_FALSE(RemoteDiagnose::DesktopMailStatusText(c.code).isEmpty());
        }
    }
    EXPECT_EQ(RemoteDiagnose::DesktopMailStatusText(99), "");

    // A program that cannot be started by then (-1) and one that never ends (-2).
    const QString gone = writeStub("gone", "exit 0");
    make(gone);
    fill();
    runToConfirmation();
    // Removed only now because Start already refuses a missing program; this way the failure comes
    // when the mail is sent.
    ASSERT_TRUE(QFile::remove(gone));
    int result = -100;
    QObject::connect(dlg.get(), &RemoteDiagnose::mailDone, [&](int code) { result = code; });
    QTest::mouseClick(dlg->confirmation()->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return result != -100; }));
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(dlg->statusText().contains(RemoteDiagnose::DesktopMailStatusText(-1)));

    make(writeStub("hangs", "exec sleep 60"));
    fill();
    runToConfirmation();
    result = -100;
    QObject::connect(dlg.get(), &RemoteDiagnose::mailDone, [&](int code) { result = code; });
    QTest::mouseClick(dlg->confirmation()->sendButton(), Qt::LeftButton);
    // The stub sleeps 60 seconds and the dialog waits 2 (finishWaitMs), so the result must come
    // from the dialog giving up. 15 seconds leave room for slow machines.
    ASSERT_TRUE(waitFor([&] { return result != -100; }, 15000));
    EXPECT_EQ(result, -2);
    EXPECT_FALSE(dlg->mailRunning()) << "the program that never ends is ended";
}

TEST_F(DiagnoseTest, ClosingMidRunOrMidMailLeavesTheLevelAndSendsNothing) {
    // A run of 60 seconds cannot end by itself during the test, so what follows is caused by
    // closing alone.
    make(mailProgram, 60000);
    fill();
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return dlg->running(); }));
    EXPECT_EQ(g_nDebugLevel.load(), 7);
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->running());
    EXPECT_EQ(g_nDebugLevel.load(), 3) << "the earlier level comes back";
    EXPECT_EQ(g_nPageOpen, 0);
    EXPECT_EQ(g_gui_nIsRemoteDiagnose, 0);
    // The last entry is still "start", so closing added no further disconnect.
    EXPECT_EQ(calls.last(), "start") << "the boards run on";
    EXPECT_EQ(dlg->confirmation(), nullptr);

    // Closed while the mail program runs: it is ended, no second mail.
    g_nPageOpen = 1;
    make(writeStub("slow", "exec sleep 60"));
    fill();
    runToConfirmation();
    QTest::mouseClick(dlg->confirmation()->sendButton(), Qt::LeftButton);
    // The mail program must really be running before the dialog closes, otherwise the next check
    // would hold without anything having been ended.
    ASSERT_TRUE(waitFor([&] { return dlg->mailRunning(); }));
    dlg->close();
    // No events are processed in between, so close() itself has to end the program before it
    // returns.
    EXPECT_FALSE(dlg->mailRunning());
    dlg->SendMail();
    EXPECT_EQ(dlg->mailsStarted(), 1);
}

TEST_F(DiagnoseTest, APackageOverTheLimitIsNotSent) {
    // Built by hand because make() has no parameter for the limit. The board callbacks are not
    // replaced here, so the real services stay in place.
    RemoteDiagnoseServices s = RealRemoteDiagnoseServices();
    s.mailProgram = mailProgram;
    s.diagnosisMs = 100;
    // Even an empty zip takes 22 bytes, so no package fits into 16.
    s.packageLimit = 16;
    dlg = std::make_unique<RemoteDiagnose>(s);
    dlg->show();
    fill();
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return dlg->statusText().contains("not sent"); })) << dlg->statusText().toStdString();
    // The size is judged before the user is asked: no confirmation appears for a package that
    // cannot leave.
    EXPECT_EQ(dlg->confirmation(), nullptr);
    EXPECT_TRUE(dlg->statusText().contains(DebugLogFolder()));
}

TEST_F(DiagnoseTest, TheDesktopMailHandOffMakesOneMailtoAddress) {
    if (!QFileInfo(kMailProgram).isExecutable()) GTEST_SKIP() << kMailProgram << " is not installed";
    // xdg-email hands the mailto address to the program MAILER names.
    const QString mailer = writeStub("mailer", "exit 0");
    // Child processes inherit the variable, which is how it gets through the dialog to xdg-email.
    qputenv("MAILER", mailer.toLocal8Bit());
    make(QString::fromLatin1(kMailProgram));
    // In an address, & starts the next parameter and ? and = have meanings of their own, so this
    // text survives only if it is percent-encoded.
    fill("Ann", "North School", QString::fromUtf8("\xC3\xBC & \"q\" ?x=1"));
    runToConfirmation();
    int result = -100;
    QObject::connect(dlg.get(), &RemoteDiagnose::mailDone, [&](int code) { result = code; });
    QTest::mouseClick(dlg->confirmation()->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return result != -100; }, 20000));
    // Removed ahead of the checks below, so that one that stops the test does not leave the
    // variable set for later tests.
    qunsetenv("MAILER");
    EXPECT_EQ(result, 0) << dlg->statusText().toStdString();
    const QStringList argv = recordedArgs();
    // The shell, the script and one address. Text split at a space or a quote would give more.
    ASSERT_EQ(argv.size(), 3) << argv.join('|').toStdString();
    const QUrl url(argv[2]);
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), "support@example.org");
    EXPECT_FALSE(argv[2].contains('\n'));
    // Decoding the query allows a comparison with the plain text the user typed.
    const QString query = url.query(QUrl::FullyDecoded);
    EXPECT_TRUE(query.contains("subject=" + dlg->subject())) << query.toStdString();
    EXPECT_TRUE(query.contains(QString::fromUtf8("\xC3\xBC & \"q\" ?x=1"))) << query.toStdString();
    EXPECT_TRUE(query.contains("attach=")) << query.toStdString();
    EXPECT_TRUE(query.contains(dlg->attachment())) << query.toStdString();
    EXPECT_FALSE(argv[2].contains(kPassword));
}

namespace {

// The real Postwell, built beside the tests.
QString builtPostwell() { return QCoreApplication::applicationDirPath() + "/Postwell"; }

// The same dialog with a mail server set. That setting alone moves the sending from the desktop's
// mail program to Postwell.
class AccountDiagnoseTest : public DiagnoseTest {
protected:
    void SetUp() override {
        DiagnoseTest::SetUp();
        // Has to follow the base SetUp, which empties this field.
        setText(ServerConfig.mailserver, "mail.example.org:587");
    }
    // One run to the end of the mail; its result.
    int sendThrough(const QString& postwell) {
        make(mailProgram, 200, postwell);
        fill();
        runToConfirmation();
        // Needed because a failed ASSERT in runToConfirmation returns here, possibly without a
        // confirmation to click. -100 matches no expected code, so the caller's comparison fails
        // as well. The checks below are EXPECTs since ASSERT cannot be used in a function that
        // returns a value.
        if (HasFatalFailure()) return -100;
        EXPECT_TRUE(dlg->confirmation()->content()->toPlainText().contains("To: support@example.org"));
        int result = -100;
        QObject::connect(dlg.get(), &RemoteDiagnose::mailDone, [&](int code) { result = code; });
        QTest::mouseClick(dlg->confirmation()->sendButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return result != -100; }, 40000));
        return result;
    }
    static QString red(int code) { return "<h3><font color='red'>" + RemoteDiagnose::MailStatusText(code) + "</font></h3>"; }
};

} // namespace

TEST_F(AccountDiagnoseTest, PostwellGetsTheAccountAndThePasswordOnItsInputOnly) {
    // mailtls 0 is what adds --allow-plain, and the certificate file adds --cacert=. The stub does
    // not open that file, so it need not exist.
    ServerConfig.mailtls = 0;
    setText(ServerConfig.mailcafile, "/etc/school-ca.pem");
    ASSERT_EQ(sendThrough(writeStub("postwell", "exit 0")), 0);
    EXPECT_TRUE(dlg->viaPostwell());
    EXPECT_EQ(dlg->statusText(), ShellText(600));
    const QStringList argv = recordedArgs();
    ASSERT_EQ(argv.size(), 11) << argv.join('|').toStdString(); // sh, the script, seven arguments, two options
    // The sender's address appears twice: second as the sender and seventh as the login name.
    EXPECT_EQ(argv.mid(2), QStringList({"support@example.org", "school@example.org", "mail.example.org:587",
                                        dlg->subject(), dlg->body(), dlg->attachment(), "school@example.org",
                                        "--allow-plain", "--cacert=/etc/school-ca.pem"}));
    EXPECT_FALSE(shelltest::readAll(record).contains(kPassword)) << "not on the command line";
    // The password is one line ended by a line feed, with nothing before or after it. Arguments
    // can be seen in the process list, the input cannot.
    EXPECT_EQ(shelltest::readAll(record + ".stdin"), QByteArray(kPassword) + "\n");
    EXPECT_FALSE(allLogs().contains(kPassword));
}

TEST_F(AccountDiagnoseTest, EveryExitCodeOfPostwellShowsTheTextOfItsTable) {
    // The texts are written out instead of taken from MailStatusText, so a changed entry in the
    // table is noticed. Codes 4 and 7 share one text, so the status alone does not tell them
    // apart; 99 stands for a code without an entry.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {1, "451 Requested action aborted: local error who am I mailing"},
        {2, "451 Requested action aborted: local error who am I"},
        {3, "451 Requested action aborted: local error no SMTP/name server/smtp server"},
        {4, "451 Requested action aborted: No MX records ascertained"},
        {5, "451 Requested action aborted: local error in processing"},
        {6, "451 Requested action aborted: socket function error"},
        {7, "451 Requested action aborted: No MX records ascertained"},
        {8, "554 Transaction failed: server connect error."},
        {9, "554 Transaction failed: server connect response error."},
        {10, "554 Transaction failed: EHLO send"},
        {11, "554 Transaction failed: EHLO receipt"},
        {12, "554 possibly trying to use AUTH without ESMTP server, ERROR!"},
        {13, "554 Transaction failed: HELO send"},
        {14, "554 Transaction failed: HELO receipt"},
        {15, "554 MAIL FROM sending error"},
        {16, "554 MAIL FROM receipt error"},
        {17, "554 Transaction failed"},
        {18, "554 DATA send error"},
        {19, "554 DATA, server response error"},
        {20, "554 DATA, server response error (actual send) Send"},
        {21, "554 DATA, server response error (actual send) Recv"},
        {99, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(sendThrough(writeStub(QStringLiteral("postwell%1").arg(c.code), QByteArray("exit ") + QByteArray::number(c.code))),
                  c.code);
        EXPECT_EQ(dlg->statusText(), "<h3><font color='red'>" + QString::fromLatin1(c.text) + "</font></h3>");
    }
    // These two are the dialog's own results for a failed start and an overrun, not exit codes of
    // Postwell.
    EXPECT_EQ(RemoteDiagnose::MailStatusText(-1), "PostwellProc wait for start error");
    EXPECT_EQ(RemoteDiagnose::MailStatusText(-2), "PostwellProc wait for finish error");

    // Postwell missing: said before the run starts.
    calls.clear();
    // The desktop mail program is present, so the message can only be about Postwell.
    make(mailProgram, 200, stubs + "/no-postwell");
    fill();
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    EXPECT_TRUE(dlg->statusText().contains("no-postwell is missing")) << dlg->statusText().toStdString();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(AccountDiagnoseTest, TheRealPostwellSendsThePackageToTheMailServer) {
    ASSERT_TRUE(QFileInfo(builtPostwell()).isExecutable()) << builtPostwell().toStdString();
    const std::string certs = root.file("certs").toStdString();
    QDir().mkpath(QString::fromStdString(certs));
    ASSERT_TRUE(smtptest::MakeCertificate(certs));
    // The certificate is made for this test and unknown to the system, so Postwell has to be given
    // it as the one to trust.
    setText(ServerConfig.mailcafile, (certs + "/cert.pem").c_str());
    // In each behaviour the first flag offers STARTTLS, the third value is the password the server
    // accepts, the fourth a command it refuses and the fifth the point where it drops the
    // connection.
    const struct {
        const char* what;
        smtptest::Behaviour behaviour;
        int code;
    } cases[] = {
        {"sent", {true, false, kPassword, "", ""}, 0},
        {"login refused", {true, false, "other", "", ""}, 12},
        {"recipient refused", {true, false, kPassword, "RCPT", ""}, 17},
        {"dropped after the message", {true, false, kPassword, "", "BODY"}, 21},
        {"no STARTTLS", {false, false, kPassword, "", ""}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case, with its own port and record, so nothing carries over from
        // the case before. The port goes into the settings before the dialog is made.
        smtptest::Server server(c.behaviour, certs);
        ASSERT_NE(server.port(), 0);
        setText(ServerConfig.mailserver, ("127.0.0.1:" + std::to_string(server.port())).c_str());
        ASSERT_EQ(sendThrough(builtPostwell()), c.code) << dlg->statusText().toStdString();
        const smtptest::Record rec = server.finish();
        EXPECT_EQ(dlg->statusText(), c.code == 0 ? ShellText(600) : red(c.code));
        EXPECT_FALSE(dlg->mailArguments().join('\n').contains(kPassword));
        EXPECT_FALSE(allLogs().contains(kPassword));
        if (c.code == 0) {
            EXPECT_EQ(rec.login, std::string("school@example.org:") + kPassword);
            EXPECT_TRUE(rec.loginOverTls);
            const QByteArray zip = shelltest::readAll(dlg->attachment());
            ASSERT_FALSE(zip.isEmpty());
            const QByteArray wire = QByteArray::fromStdString(rec.message);
            // The part's content starts after the blank line that ends its headers. The searched
            // text is 24 characters long: 9 for filename=, 11 for the quoted name and 4 for the
            // two line ends, hence at + 24.
            const int at = wire.indexOf("filename=\"debug.zip\"\r\n\r\n");
            ASSERT_GE(at, 0) << rec.message;
            const QByteArray tail = wire.mid(at + 24);
            // Base64 has no hyphen, so the first "--" is the start of the next boundary and cuts
            // the data exactly. Decoded, it must equal the package on disk byte for byte.
            EXPECT_EQ(QByteArray::fromStdString(smtptest::FromBase64(tail.left(tail.indexOf("--")).toStdString())), zip);
        }
        if (c.code == 10) {
            // The settings ask for TLS, so when the server does not offer it Postwell must stop
            // before the login.
            EXPECT_EQ(rec.login, "") << "no password in plain text";
        }
    }
}

// A real SMTP server (aiosmtpd) that refuses the login: the status is the
// table's text for 12, and under it stands Postwell's line with the server's
// own reason, which the log no longer takes (its level is back to 0). The
// right password sends, and no line stands under the status.
TEST_F(AccountDiagnoseTest, ARefusedLoginShowsTheServersReasonUnderTheStatus) {
    ASSERT_TRUE(QFileInfo(builtPostwell()).isExecutable()) << builtPostwell().toStdString();
    const QString certs = root.file("certs");
    QDir().mkpath(certs);
    ASSERT_TRUE(smtptest::MakeCertificate(certs.toStdString()));
    setText(ServerConfig.mailcafile, (certs + "/cert.pem").toLocal8Bit().constData());
    const struct {
        const char* what;
        const char* accepted; // the password the server takes
        int code;
        const char* reason;
    } cases[] = {
        {"login refused", "another-password", 12, "535 5.7.8 Authentication credentials invalid"},
        {"sent", kPassword, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        smtptest::Aiosmtpd server;
        // start() reports a problem as text; an empty text means the server is up and port() can
        // be used.
        const QString problem = server.start(certs, "school@example.org", c.accepted, smtptest::Aiosmtpd::Mode::StartTls);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        setText(ServerConfig.mailserver, ("127.0.0.1:" + std::to_string(server.port())).c_str());
        ASSERT_EQ(sendThrough(builtPostwell()), c.code) << dlg->statusText().toStdString();
        EXPECT_EQ(dlg->statusText(), c.code == 0 ? ShellText(600) : red(c.code));
        // Only the beginning is compared, so the line may go on after the server's reply. After a
        // success a leftover reason would be misleading, so it must be empty.
        if (c.code == 0) EXPECT_TRUE(dlg->mailReasonText().isEmpty()) << dlg->mailReasonText().toStdString();
        else EXPECT_TRUE(dlg->mailReasonText().startsWith(QString::fromLatin1(c.reason))) << dlg->mailReasonText().toStdString();
        EXPECT_FALSE(dlg->mailReasonText().contains(kPassword));
        // The server's own count confirms the status: one mail with the right password, none after
        // the refusal.
        EXPECT_EQ(server.mails(c.code == 0 ? 20000 : 0).size(), c.code == 0 ? 1 : 0);
        if (c.code != 0) {
            dlg->grab().save(kptest::testOutputFile(QStringLiteral("diagnosis-login-refused.png")));
        }
    }
}
