// Postwell, the program that sends the remote diagnosis mail, run with its
// arguments and the password on its standard input against a test SMTP
// server: a mail sent over STARTTLS and over SMTPS arrives whole (subject,
// body, the package as attachment) with the login made inside TLS; a refused
// login, sender, recipient or message, a dropped connection at each step, a
// server without STARTTLS (no password leaves), a certificate that is not
// trusted and unusable arguments each end with their exit code.
#include "support/AiosmtpdServer.h"
#include "support/SmtpTestServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>

namespace {

// The tests search Postwell's error output for this exact text, so it has to be a string that
// would not turn up there by chance.
const char* const kPassword = "pw-Secr3t-4711";
const char* const kSender = "school@example.org";
const char* const kRecipient = "support@example.org";

// What one run of Postwell left behind. The code is the exit code, or -3 when the process did not
// exit normally. The starting value -100 stands only until run() fills it in. Both are negative,
// so neither can be mistaken for a code a test expects, which lie between 0 and 21.
struct Outcome {
    int code = -100;
    QByteArray err;
};

class PostwellTest : public ::testing::Test {
protected:
    // GoogleTest calls this before each test, so each one has its own folder, certificate and
    // package. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        certs = dir.path().toStdString();
        ASSERT_TRUE(smtptest::MakeCertificate(certs)) << "openssl could not make a certificate";
        attachment = dir.filePath("debug.zip");
        package = QByteArray("PK\x03\x04", 4);
        // Since 7 and 256 have no common factor, i * 7 % 256 goes through all 256 values before it
        // repeats: i = 36 gives 252 and i = 37 gives 3. The 5000 bytes hold 19 full rounds and 136
        // bytes more, zero bytes included. The dots appended after the loop matter because a line
        // with a single dot ends a message in SMTP.
        for (int i = 0; i < 5000; ++i) package += char(i * 7 % 256); // every byte value, lines of dots included
        package += "\r\n.\r\n..\n";
        QFile f(attachment);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed and its buffer flushed when f goes out of scope at the end of
        // SetUp(), before a test starts Postwell on it.
        f.write(package);
    }
    // The program is looked for beside the test executable, so both have to be built into the same
    // folder.
    static QString program() { return QCoreApplication::applicationDirPath() + "/Postwell"; }
    // Runs Postwell once to its end and collects the exit code and the error output. ASSERT macros
    // need a function that returns void, so the waits are checked with EXPECT and an Outcome is
    // returned even after a failed one.
    Outcome run(QStringList args, const QByteArray& input) {
        QProcess p;
        p.start(program(), args);
        EXPECT_TRUE(p.waitForStarted(10000));
        p.write(input);
        // Closing the channel gives Postwell the end of its standard input. With an empty input
        // that is all it sees, which is how the run without a password is made.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(40000));
        Outcome r;
        // After a crash the exit code has no meaning, so -3 takes its place.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
        r.err = p.readAllStandardError();
        return r;
    }
    // A complete, usable argument list, with the sender address both second and last. The
    // attachment stands at index 5, which a test below replaces, so that index has to follow when
    // the order changes. Options go after the seven fixed arguments.
    QStringList args(const QString& server, const QStringList& extra = {}) const {
        return QStringList{kRecipient, kSender, server, subject, body, attachment, kSender} + extra;
    }
    // Makes Postwell trust the certificate from SetUp(). Leaving this option out is how the tests
    // get a certificate that is not trusted.
    QString cacert() const { return "--cacert=" + dir.filePath("cert.pem"); }

    // Removes the folder with the certificate and the package when the fixture is destroyed.
    QTemporaryDir dir;
    std::string certs;
    QString attachment;
    QByteArray package;
    // Holds a character of two UTF-8 bytes and one of three, and is too long for one encoded word
    // of a mail header, which may have 75 characters at most.
    QString subject = QString::fromUtf8("Ann_North School \xC3\xBC\xE2\x82\xAC with a long tail to be cut in words_3.26.12.30");
    // The third line is a lone dot. Sent as it is, it would end the message there and the last
    // line would be lost.
    QString body = QString::fromUtf8("The pen jumps \xC3\xBC\nOS Information: Debian\n.\nabout.dat content: x");
};

// The headers and decoded parts of a received message.
struct Parsed {
    QString subject;
    QByteArray body, attachment;
    QString attachmentName;
};

// Picks the subject and the parts out of the raw message by pattern. It decodes parts as base64
// without looking at their transfer encoding, so it suits the mails expected here and is no
// general mail reader.
Parsed parse(const std::string& message) {
    Parsed out;
    const QString m = QString::fromStdString(message);
    // A folded header goes on in lines that begin with a space. The inner group takes those lines
    // too and stops at the next header, which starts at the margin.
    const QRegularExpression subject("^Subject: ((?:.*\\r\\n(?: .*\\r\\n)*))", QRegularExpression::MultilineOption);
    const auto sm = subject.match(m);
    if (sm.hasMatch()) {
        QByteArray bytes;
        const QRegularExpression word("=\\?UTF-8\\?B\\?([^?]*)\\?=");
        // The bytes of all words are joined first and decoded as UTF-8 afterwards, so a character
        // whose bytes fall into two words still comes out whole.
        for (auto it = word.globalMatch(sm.captured(1)); it.hasNext();)
            bytes += QByteArray::fromStdString(smtptest::FromBase64(it.next().captured(1).toStdString()));
        out.subject = QString::fromUtf8(bytes);
    }
    const QRegularExpression boundary("boundary=\"([^\"]+)\"");
    const QString b = boundary.match(m).captured(1);
    // With an empty boundary the split below would cut at each double dash in the text, so only
    // the subject is returned.
    if (b.isEmpty()) return out;
    for (const QString& part : m.split("--" + b)) {
        const int blank = part.indexOf("\r\n\r\n");
        // A piece without a blank line, such as the dashes that close the message, has no head and
        // data to tell apart.
        if (blank < 0) continue;
        const QString head = part.left(blank);
        const QByteArray data =
            QByteArray::fromStdString(smtptest::FromBase64(part.mid(blank + 4).toStdString()));
        if (head.contains("text/plain; charset=UTF-8")) out.body = data;
        if (head.contains("application/zip")) {
            out.attachment = data;
            out.attachmentName = QRegularExpression("filename=\"([^\"]+)\"").match(head).captured(1);
        }
    }
    return out;
}

} // namespace

TEST_F(PostwellTest, AMailOverStartTlsOrSmtpsArrivesWholeWithTheLoginInsideTls) {
    const struct {
        const char* what;
        bool implicitTls;
    } cases[] = {{"STARTTLS", false}, {"SMTPS", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        smtptest::Behaviour b;
        b.password = kPassword;
        b.implicitTls = c.implicitTls;
        // Over SMTPS the connection is encrypted from its first byte, so STARTTLS is offered only
        // in the other case.
        b.offerStartTls = !c.implicitTls;
        smtptest::Server server(b, certs);
        ASSERT_NE(server.port(), 0);
        const QString address = (c.implicitTls ? "smtps://127.0.0.1:" : "127.0.0.1:") + QString::number(server.port());
        const Outcome r = run(args(address, {cacert()}), QByteArray(kPassword) + "\n");
        // The record is taken after Postwell has ended, so it covers the session up to its QUIT.
        const smtptest::Record rec = server.finish();
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(rec.tls);
        EXPECT_TRUE(rec.loginOverTls);
        EXPECT_EQ(rec.login, std::string(kSender) + ":" + kPassword);
        EXPECT_EQ(rec.mailFrom, "MAIL FROM:<school@example.org>");
        EXPECT_EQ(rec.rcptTo, "RCPT TO:<support@example.org>");
        EXPECT_TRUE(rec.quit);
        const Parsed p = parse(rec.message);
        EXPECT_EQ(p.subject, subject);
        EXPECT_EQ(QString::fromUtf8(p.body), body);
        EXPECT_EQ(p.attachmentName, "debug.zip");
        EXPECT_EQ(p.attachment, package) << "the package arrives byte for byte";
        EXPECT_FALSE(r.err.contains(kPassword));
    }

    // A package that does not exist is left out; the mail still goes.
    smtptest::Behaviour b;
    b.password = kPassword;
    smtptest::Server server(b, certs);
    QStringList a = args("127.0.0.1:" + QString::number(server.port()), {cacert()});
    // Index 5 is the attachment path in the list from args().
    a[5] = dir.filePath("absent.zip");
    EXPECT_EQ(run(a, QByteArray(kPassword) + "\n").code, 0);
    const Parsed p = parse(server.finish().message);
    EXPECT_EQ(QString::fromUtf8(p.body), body);
    EXPECT_TRUE(p.attachment.isEmpty());
}

// The braces fill the fields of Behaviour by position: whether STARTTLS is offered, a flag that is
// false in all rows, the password the server accepts, the step it refuses and the step at which it
// drops the connection. A change to the order of those fields changes what the rows mean.
TEST_F(PostwellTest, EachFailingStepEndsWithItsExitCode) {
    const struct {
        const char* what;
        smtptest::Behaviour behaviour;
        // What Postwell gets on its standard input. It is the same in all rows; the refused login
        // comes from a server that expects another password.
        const char* password;
        bool trusted;
        // Refusal and dropped connection have different codes at EHLO (10 and 11), MAIL FROM (15
        // and 16) and DATA (18 and 19), but share 17 at RCPT TO and 21 after the message.
        int code;
        bool sawMail; // MAIL FROM reached the server
    } cases[] = {
        {"login refused", {true, false, "other", "", ""}, kPassword, true, 12, false},
        {"sender refused", {true, false, kPassword, "MAIL", ""}, kPassword, true, 15, true},
        {"recipient refused", {true, false, kPassword, "RCPT", ""}, kPassword, true, 17, true},
        {"DATA refused", {true, false, kPassword, "DATA", ""}, kPassword, true, 18, true},
        {"message refused", {true, false, kPassword, "BODY", ""}, kPassword, true, 21, true},
        {"EHLO refused", {true, false, kPassword, "EHLO", ""}, kPassword, true, 10, false},
        {"dropped before the greeting", {true, false, kPassword, "", "GREETING"}, kPassword, true, 9, false},
        {"dropped at EHLO", {true, false, kPassword, "", "EHLO"}, kPassword, true, 11, false},
        {"dropped at MAIL FROM", {true, false, kPassword, "", "MAIL"}, kPassword, true, 16, true},
        {"dropped at RCPT TO", {true, false, kPassword, "", "RCPT"}, kPassword, true, 17, true},
        {"dropped at DATA", {true, false, kPassword, "", "DATA"}, kPassword, true, 19, true},
        {"dropped after the message", {true, false, kPassword, "", "BODY"}, kPassword, true, 21, true},
        {"certificate not trusted", {true, false, kPassword, "", ""}, kPassword, false, 11, false},
        {"no STARTTLS offered", {false, false, kPassword, "", ""}, kPassword, true, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        smtptest::Server server(c.behaviour, certs);
        ASSERT_NE(server.port(), 0);
        const QStringList extra = c.trusted ? QStringList{cacert()} : QStringList{};
        const Outcome r = run(args("127.0.0.1:" + QString::number(server.port()), extra), QByteArray(c.password) + "\n");
        const smtptest::Record rec = server.finish();
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        // Shows how far the session went: a failure up to the login must end it before the sender
        // is named.
        EXPECT_EQ(!rec.mailFrom.empty(), c.sawMail);
        EXPECT_FALSE(r.err.contains(kPassword)) << r.err.toStdString();
        if (!c.behaviour.offerStartTls || !c.trusted) {
            EXPECT_EQ(rec.login, "") << "no password leaves without a trusted TLS session";
            // With STARTTLS not offered, trusted is true and the session must have had no TLS.
            // With the untrusted certificate the expression is false whatever the server recorded,
            // so the empty login above is the check that counts there.
            EXPECT_FALSE(rec.tls && c.trusted);
        }
    }
}

TEST_F(PostwellTest, PlainTextOnlyWhereTheAccountAllowsIt) {
    smtptest::Behaviour b;
    b.offerStartTls = false;
    b.password = kPassword;
    smtptest::Server server(b, certs);
    // The same kind of server ends a run without --allow-plain with code 10 in the test above.
    const Outcome r = run(args("127.0.0.1:" + QString::number(server.port()), {"--allow-plain"}), QByteArray(kPassword) + "\n");
    const smtptest::Record rec = server.finish();
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(rec.tls);
    EXPECT_EQ(rec.login, std::string(kSender) + ":" + kPassword);
    EXPECT_EQ(parse(rec.message).attachment, package);

    // Allowed plain text still takes STARTTLS where it is offered.
    smtptest::Behaviour offered;
    offered.password = kPassword;
    smtptest::Server second(offered, certs);
    // The trusted certificate is passed here as well, because this session is expected to go over
    // TLS in spite of --allow-plain.
    EXPECT_EQ(run(args("127.0.0.1:" + QString::number(second.port()), {"--allow-plain", cacert()}),
                  QByteArray(kPassword) + "\n")
                  .code,
              0);
    EXPECT_TRUE(second.finish().loginOverTls);

    // No password: no login is tried.
    smtptest::Behaviour open;
    smtptest::Server third(open, certs);
    // The empty input closes standard input at once, and the mail has to arrive without a login.
    EXPECT_EQ(run(args("127.0.0.1:" + QString::number(third.port()), {cacert()}), "").code, 0);
    const smtptest::Record r3 = third.finish();
    EXPECT_EQ(r3.login, "");
    EXPECT_FALSE(r3.message.empty());
}

TEST_F(PostwellTest, UnusableArgumentsAndUnreachableServersHaveTheirCodes) {
    // A port on 127.0.0.1 that nobody listens on: bound, then closed.
    int closedPort = 0;
    {
        smtptest::Server s(smtptest::Behaviour{}, certs, 1);
        // The port has to be read inside the block, since the server is gone after it. Several
        // rows with a bad argument use this address too, so a run that wrongly passes its argument
        // check meets a closed port and does not get the code its row expects.
        closedPort = s.port();
    }
    const QString closed = "127.0.0.1:" + QString::number(closedPort);
    // Each row spoils one thing in an otherwise usable list. The line break would slip a second
    // RCPT TO into the session. The .invalid domain is reserved and never resolves, and 70000 lies
    // above the highest port, 65535. The unreadable attachment is a folder: it exists but cannot
    // be read as a file, and ends with 5, while a path that does not exist is left out and the
    // mail goes with 0.
    const struct {
        const char* what;
        QStringList args;
        int code;
    } cases[] = {
        {"recipient missing", {"", kSender, closed, "s", "b", attachment, kSender}, 1},
        {"recipient with a line break", {"a@b.org\r\nRCPT TO:<x@y.org>", kSender, closed, "s", "b", attachment, kSender}, 1},
        {"sender no address", {kRecipient, "school", closed, "s", "b", attachment, kSender}, 2},
        {"no server", {kRecipient, kSender, "", "s", "b", attachment, kSender}, 3},
        {"server does not resolve", {kRecipient, kSender, "no-such-host.invalid", "s", "b", attachment, kSender}, 4},
        {"too few arguments", {kRecipient, kSender, closed}, 5},
        {"unknown option", {kRecipient, kSender, closed, "s", "b", attachment, kSender, "--password=x"}, 5},
        {"attachment unreadable", {kRecipient, kSender, closed, "s", "b", dir.path(), kSender}, 5},
        {"server names no host", {kRecipient, kSender, "mail.example.org/../x?y", "s", "b", attachment, kSender}, 7},
        {"server port out of range", {kRecipient, kSender, "127.0.0.1:70000", "s", "b", attachment, kSender}, 7},
        {"nobody listens", {kRecipient, kSender, closed, "s", "b", attachment, kSender}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = run(c.args, QByteArray(kPassword) + "\n");
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
    }
}

// Against a real SMTP server (aiosmtpd, STARTTLS required before AUTH, or
// SMTPS): the mail goes with the right password; a refused login ends with
// 12 and Postwell's line quotes the server's own reason first; a certificate
// that is not trusted ends with 9 over SMTPS (no greeting comes before the
// secure session) and with 11 at STARTTLS.
TEST_F(PostwellTest, ARealServerTakesTheMailOrSaysWhyNot) {
    const struct {
        const char* what;
        smtptest::Aiosmtpd::Mode mode;
        const char* password;
        bool trusted;
        int code;
        const char* lineStart; // what Postwell's line starts with after its code
    } cases[] = {
        {"sent over STARTTLS", smtptest::Aiosmtpd::Mode::StartTls, kPassword, true, 0, "sent"},
        {"sent over SMTPS", smtptest::Aiosmtpd::Mode::Smtps, kPassword, true, 0, "sent"},
        {"login refused", smtptest::Aiosmtpd::Mode::StartTls, "wrong", true, 12, "535 5.7.8 Authentication credentials invalid"},
        {"SMTPS certificate not trusted", smtptest::Aiosmtpd::Mode::Smtps, kPassword, false, 9, "SSL certificate problem"},
        {"STARTTLS certificate not trusted", smtptest::Aiosmtpd::Mode::StartTls, kPassword, false, 11, "SSL certificate problem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        smtptest::Aiosmtpd server;
        // The server is started with kPassword in all rows, so the row that passes another
        // password to Postwell is the one it refuses.
        const QString problem = server.start(dir.path(), kSender, kPassword, c.mode);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        const QString address = (c.mode == smtptest::Aiosmtpd::Mode::Smtps ? "smtps://127.0.0.1:" : "127.0.0.1:") +
                                QString::number(server.port());
        const Outcome r = run(args(address, c.trusted ? QStringList{cacert()} : QStringList{}), QByteArray(c.password) + "\n");
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        // Other output may come before Postwell's own line, so only the last one is compared.
        // Without trimming, the final line break would make the last piece of the split empty.
        const QByteArray line = r.err.trimmed().split('\n').last();
        EXPECT_TRUE(line.startsWith("Postwell: " + QByteArray::number(c.code) + " " + c.lineStart)) << line.toStdString();
        EXPECT_FALSE(r.err.contains(kPassword));
        const QStringList mails = server.mails(c.code == 0 ? 20000 : 0);
        EXPECT_EQ(mails.size(), c.code == 0 ? 1 : 0) << mails.join('|').toStdString();
        // The size check above does not stop the test, and first() must not be called on an empty
        // list.
        if (c.code == 0 && !mails.isEmpty())
            EXPECT_TRUE(mails.first().startsWith(QStringLiteral("MAIL %1 %2 ").arg(kSender, kRecipient))) << mails.first().toStdString();
    }
}
