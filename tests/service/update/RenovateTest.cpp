// The online update against an HTTP server of the test on 127.0.0.1: the
// version check, the signed download and every way it is refused, with keys
// made in the test and signatures written in the minisign text format.
#include "service/tools/update/Renovate.h"
#include "service/tools/update/UpdateInstaller.h"
#include "service/tools/update/UpdateSignature.h"
#include "service/tools/update/XmlFiles.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sodium.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace kp::update;

// Runs the online update against an HTTP or HTTPS server living in the test's own thread. offer()
// fills the server's routes with a signed configuration and a signed package, run() performs one
// update and returns its end code, and the tests then compare that code with the server's hit
// counts, the prompter's records and the files on disk. A case usually calls offer() first and
// then spoils one route. A successful run records the new version in the client file, so that file
// must be written again before another update can start from the old version.
struct Key {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    QByteArray id;
    Key() {
        // sodium_init returns 0 the first time and 1 when it was already done, and several Keys
        // are made in one process, so both count as success.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(pk, sk);
        // Eight random bytes, so two Keys differ in their id as well as in the key itself.
        id = QByteArray(8, '\0');
        randombytes_buf(id.data(), 8);
    }
    QByteArray publicKey() const {
        // Two letters, 8 bytes of id and 32 bytes of key make 42 bytes.
        return QByteArray("Ed") + id + QByteArray(reinterpret_cast<const char*>(pk), sizeof pk);
    }
    // A detached signature of the "ED" kind (over the BLAKE2b-512 digest).
    QByteArray sign(const QByteArray& data, const QByteArray& comment = "timestamp:1") const {
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.constData()),
                           size_t(data.size()), nullptr, 0);
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr, digest, sizeof digest, sk);
        // The second signature covers the first one followed by the comment. Changing just the
        // trusted comment therefore leaves the file signature valid and breaks this one.
        const QByteArray both = sig + comment;
        QByteArray global(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(global.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(both.constData()), size_t(both.size()), sk);
        // The first encoded line holds 2 + 8 + 64 = 74 bytes, which gives 100 base64 characters.
        return "untrusted comment: test\n" + (QByteArray("ED") + id + sig).toBase64() + "\ntrusted comment: " +
               comment + "\n" + global.toBase64() + "\n";
    }
};

// One response per path; a path the server does not know answers 404.
struct Response {
    // Normal answers and closes; Silent reads the request and never answers; Stall sends the
    // headers and half of the announced bytes, then leaves the connection open.
    enum Mode { Normal, Silent, Stall } mode = Normal;
    int status = 200;
    QByteArray body;
    QByteArray headers;
};

// Requests are served only while an event loop turns, as it does during the wait in run(). Routes
// can be changed freely between runs.
class LoopbackServer : public QObject {
public:
    QMap<QString, Response> routes;
    // Counts complete requests by path, including those answered with 404 or not at all.
    QMap<QString, int> hits;
    // Connections left open on purpose. The pointers do not own them: the sockets are children of
    // the TCP server and go with it.
    std::vector<QTcpSocket*> held;

    // Plain http, or https with `tls` (its certificate and key).
    explicit LoopbackServer(const QSslConfiguration* tls = nullptr) {
        if (tls) {
            auto* secure = new QSslServer(this);
            secure->setSslConfiguration(*tls);
            m_server = secure;
        } else {
            m_server = new QTcpServer(this);
        }
        // No port is given, so the system picks a free one and base() must ask the server for it.
        EXPECT_TRUE(m_server->listen(QHostAddress::LocalHost));
        const auto take = [this] {
            // The queue is emptied in a loop, as more than one connection may be waiting by the
            // time the slot runs.
            while (QTcpSocket* s = m_server->nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
                // Data may have arrived before readyRead was connected, and no further signal need
                // follow, so the request would be left unanswered without this check.
                if (s->bytesAvailable() > 0) serve(s);
            }
        };
        // A QSslServer puts a connection into this queue only after its handshake. A client that
        // rejects the certificate therefore never gets as far as serve(), and the hit counts stay
        // at 0.
        QObject::connect(m_server, &QTcpServer::pendingConnectionAvailable, this, take);
    }
    QString base() const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls() ? "https" : "http").arg(m_server->serverPort());
    }

private:
    void serve(QTcpSocket* s) {
        // A request may arrive in several pieces, so they are collected per socket until the blank
        // line that ends the headers.
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n")) return;
        // "GET /pkg/a HTTP/1.1" splits into three parts, and the second is the path.
        const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
        const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
        ++hits[path];
        const Response r = routes.value(path, Response{Response::Normal, 404, "missing", {}});
        if (r.mode == Response::Silent) return held.push_back(s);
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n" + r.headers;
        if (r.mode == Response::Stall) {
            // With a body of 10 bytes the header promises 20, so the client goes on waiting for
            // the other 10.
            s->write(head + "Content-Length: " + QByteArray::number(r.body.size() * 2) + "\r\n\r\n" + r.body);
            return held.push_back(s);
        }
        s->write(head + "Content-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body);
        // disconnectFromHost first sends what is still buffered, so the body is not cut off.
        s->disconnectFromHost();
    }
    bool m_tls() const { return qobject_cast<QSslServer*>(m_server) != nullptr; }
    QTcpServer* m_server = nullptr;
    QMap<QTcpSocket*, QByteArray> m_buffers;
};

// Takes the user's place: it notes every box and question and answers questions with `answer`, so
// a run never waits for a person.
class RecordingPrompter : public UpdatePrompter {
public:
    std::vector<std::pair<int, QString>> boxes;
    std::vector<std::pair<int, QString>> questions;
    bool answer = true;
    void inform(int id, const QString& detail) override { boxes.emplace_back(id, detail); }
    bool ask(int id, const QString& detail) override {
        questions.emplace_back(id, detail);
        return answer;
    }
    // The progress of the package download; with cancelOnProgress the user
    // cancels at the first report.
    QStringList shown;
    std::vector<std::pair<qint64, qint64>> reports;
    int hidden = 0;
    bool cancelOnProgress = false;
    std::function<void()> cancel;
    void showProgress(const QString& file, std::function<void()> c) override {
        shown << file;
        cancel = std::move(c);
    }
    void setProgress(qint64 received, qint64 total) override {
        reports.emplace_back(received, total);
        // The member is emptied before the callback runs. Later reports, or one made from within
        // the callback, cannot cancel a second time.
        if (cancelOnProgress && cancel) std::exchange(cancel, nullptr)();
    }
    void hideProgress() override { ++hidden; }
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// GoogleTest builds a new fixture for each test, so folder, key, server and prompter start fresh.
// `key` is the one whose public half run() gives to the updater; anything signed by another Key
// must be refused.
class RenovateTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Key key;
    LoopbackServer server;
    RecordingPrompter prompter;
    // 17 * 5000 = 85000 bytes of plain ASCII, not a real archive. That is enough where the
    // installer merely records what it gets.
    QByteArray package = QByteArray("7z package bytes ").repeated(5000);
    QStringList installed;

    QString clientXml() const { return dir.filePath("Config/ClientUpdate.xml"); }
    QString downloads() const { return dir.filePath("cache/update"); }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath("Config"));
        // The server is already listening when SetUp runs, so its port is known and can go into
        // the client file.
        writeClient(server.base() + "/srv", "3.13.07.24");
    }
    // Replaces the whole file. Tests also use it to put the installed version back after an update
    // that succeeded.
    void writeClient(const QString& url, const char* version) {
        QFile f(clientXml());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<AutoUpdater><Updater><UpdateConfigUrl>" + url.toUtf8() + "</UpdateConfigUrl><Version>" + version +
                "</Version><LastUpdateTime>-</LastUpdateTime></Updater><WinOs><OsVersion>Linux</OsVersion></WinOs></AutoUpdater>");
    }
    static QByteArray config(const QString& url, const char* version, const QByteArray& md5) {
        // The digest is in upper case with a space on either side, so any update that gets past
        // the digest check depends on the updater coping with both.
        return "<AutoUpdater><Linux><Version>" + QByteArray(version) + "</Version><url>" + url.toUtf8() +
               "</url><name>Gallion.7z</name><md5> " + md5.toUpper() + " </md5><LastUpdateTime>2026-12-01</LastUpdateTime></Linux></AutoUpdater>";
    }
    // A server offering `version` of the package, all signed by `signer`.
    void offer(const char* version, const Key& signer, const QByteArray& served, const QByteArray& signedBytes,
               LoopbackServer* on = nullptr) {
        // Hides the member of the same name, so the lines below work on whichever server was
        // chosen.
        LoopbackServer& server = on ? *on : this->server;
        // The digest belongs to the served bytes, while the package signature below belongs to
        // signedBytes. When the two differ, the digest still matches and only the signature can
        // reveal the change.
        const QByteArray md5 = QCryptographicHash::hash(served, QCryptographicHash::Md5).toHex();
        const QByteArray cfg = config(server.base() + "/pkg", version, md5);
        server.routes["/srv/UpdateConfig.xml"] = {Response::Normal, 200, cfg, {}};
        server.routes["/srv/UpdateConfig.xml.minisig"] = {Response::Normal, 200, signer.sign(cfg), {}};
        server.routes["/pkg/Gallion.7z"] = {Response::Normal, 200, served, {}};
        server.routes["/pkg/Gallion.7z.minisig"] = {Response::Normal, 200, signer.sign(signedBytes), {}};
    }
    std::function<bool(const QString&, const QString&, const QString&)> installer;
    // Called last when run() builds the options, so it can override any of them, the installer
    // included.
    std::function<void(RenovateOptions&)> adjust;
    int run(int connectMs = 5000, int dataMs = 5000) {
        RenovateOptions o;
        o.clientXml = clientXml();
        o.downloadFolder = downloads();
        o.publicKey = key.publicKey();
        o.connectTimeoutMs = connectMs;
        o.dataTimeoutMs = dataMs;
        o.allowLoopbackHttp = true;
        o.install = [this](const QString& p, const QString& v, const QString& t) {
            // The package is read inside the callback, because the updater removes the download
            // afterwards. One install adds three entries: contents, version and time.
            installed << readAll(p) << v << t;
            return true;
        };
        if (installer) o.install = installer;
        if (adjust) adjust(o);
        Renovate r(o, &prompter);
        QSignalSpy spy(&r, &Renovate::finished);
        r.start();
        // If the update already finished inside start(), waiting would look for a second signal
        // and lose the full 15 seconds.
        if (spy.isEmpty()) spy.wait(15000);
        EXPECT_EQ(spy.size(), 1);
        // Lets a queued second end signal arrive, so that the next check can notice it.
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.size(), 1) << "the update ends once";
        // Returned when the signal never came; the tests compare with other codes, so it shows up
        // as a failure.
        return spy.isEmpty() ? -99 : spy.first().first().toInt();
    }
    // Opens the file anew on each call, so it shows what the update really wrote.
    QString clientValue(const char* key) const { return XmlFiles(clientXml()).ReadValue("Updater", key); }
};

TEST_F(RenovateTest, UpToDateOrOlderAsksNothing) {
    // The installed version is 3.13.07.24. The list has the same version, one that is lower in the
    // last number, and the same with an added .0, which must not count as newer.
    for (const char* v : {"3.13.07.24", "3.13.07.23", "3.13.07.24.0"}) {
        SCOPED_TRACE(v);
        prompter.boxes.clear();
        offer(v, key, package, package);
        EXPECT_EQ(run(), kTextUpToDate);
        EXPECT_TRUE(prompter.questions.empty());
        EXPECT_EQ(server.hits.value("/pkg/Gallion.7z"), 0);
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_EQ(prompter.boxes[0].first, kTextUpToDate);
    }
}

TEST_F(RenovateTest, NewerSignedPackageIsInstalledAndRecorded) {
    offer("3.13.08.01", key, package, package);
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(prompter.questions.size(), 1u);
    // The question carries the offered version as its detail.
    EXPECT_EQ(prompter.questions[0], std::make_pair(int(kTextQuestion), QStringLiteral("3.13.08.01")));
    ASSERT_EQ(installed.size(), 3);
    EXPECT_EQ(installed[0].toLatin1(), package);
    EXPECT_EQ(installed[1], "3.13.08.01");
    EXPECT_EQ(clientValue("Version"), "3.13.08.01");
    EXPECT_EQ(clientValue("LastUpdateTime"), "2026-12-01");
}

// The package download shows its progress up to the whole package and hides
// it at its end; cancelling it stops the download, leaves no partial file
// and ends the update once, with box 411 and nothing installed.
TEST_F(RenovateTest, ThePackageDownloadShowsItsProgressAndCancellingItEndsTheUpdate) {
    offer("3.13.08.01", key, package, package);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(prompter.shown, QStringList{downloads() + "/Gallion.7z"});
    ASSERT_FALSE(prompter.reports.empty());
    // The last report must be complete: 85000 of 85000 bytes.
    EXPECT_EQ(prompter.reports.back(), std::make_pair(qint64(package.size()), qint64(package.size())));
    EXPECT_EQ(prompter.hidden, 1);

    // Assigned in place, so the address that run() hands to the updater stays valid.
    prompter = RecordingPrompter{};
    installed.clear();
    writeClient(server.base() + "/srv", "3.13.07.24"); // the installed version again
    server.hits.clear();
    prompter.cancelOnProgress = true;
    EXPECT_EQ(run(), kTextDigestWrong);
    EXPECT_EQ(prompter.shown.size(), 1);
    EXPECT_GE(prompter.hidden, 1);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].first, kTextDigestWrong);
    EXPECT_TRUE(installed.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/Gallion.7z")) << "the partial package stayed";
    // The signature is not even requested once the download has been cancelled.
    EXPECT_EQ(server.hits.value("/pkg/Gallion.7z.minisig"), 0);
}

// Over https with certificate checks: a server whose certificate the trusted
// authority signed serves the signed package; one signed by an authority
// nobody trusts is refused before anything is read, and plain http from the
// same loopback host is refused once it is no longer allowed.
TEST_F(RenovateTest, OverHttpsOnlyAServerTheTrustedAuthoritySignedIsUsed) {
    const QString folder = QStringLiteral(KP_TEST_TLS_DIR);
    const auto certificate = [&](const char* name) {
        QFile f(folder + "/" + name);
        // ASSERT cannot be used in a lambda that returns a value. A file that fails to open yields
        // a null certificate, which the check on localCertificate catches for the server's own.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return QSslCertificate(f.readAll());
    };
    QFile keyFile(folder + "/server.key");
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate("server.pem"));
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    ASSERT_FALSE(tls.localCertificate().isNull());
    ASSERT_FALSE(tls.privateKey().isNull());
    LoopbackServer secure(&tls);
    offer("3.13.08.01", key, package, package, &secure);
    writeClient(secure.base() + "/srv", "3.13.07.24");

    struct Case {
        const char* name;
        const char* authority;
        bool allowHttp;
        int code;
    };
    // The server stays the same while the client's authorities change. Without a name in the
    // second field the extra list stays empty, and the system's authorities do not include the one
    // made for the test.
    for (const Case& c : {Case{"the test authority", "ca.pem", false, 0},
                          Case{"another authority", "other.pem", false, kTextFailed},
                          Case{"the system's authorities only", nullptr, false, kTextFailed}}) {
        SCOPED_TRACE(c.name);
        installed.clear();
        secure.hits.clear();
        prompter = RecordingPrompter{};
        // The accepted case moves the recorded version forward, so each case starts from the old
        // one again.
        writeClient(secure.base() + "/srv", "3.13.07.24");
        adjust = [&](RenovateOptions& o) {
            // run() allows loopback http by default; here the permission is taken from the case.
            o.allowLoopbackHttp = c.allowHttp;
            o.extraAuthorities.clear();
            if (c.authority) o.extraAuthorities << certificate(c.authority);
        };
        EXPECT_EQ(run(), c.code);
        if (c.code == 0) {
            ASSERT_EQ(installed.size(), 3);
            EXPECT_EQ(installed[0].toLatin1(), package);
            EXPECT_EQ(secure.hits.value("/pkg/Gallion.7z"), 1);
        } else {
            EXPECT_TRUE(installed.isEmpty());
            // No hit means the connection ended during the handshake, before a path was sent.
            EXPECT_EQ(secure.hits.value("/srv/UpdateConfig.xml"), 0) << "a request reached an untrusted server";
            EXPECT_TRUE(prompter.questions.empty());
        }
    }
    // Plain http is taken from nobody once it is not allowed.
    offer("3.13.08.01", key, package, package);
    writeClient(server.base() + "/srv", "3.13.07.24");
    installed.clear();
    // Also replaces the function left from the loop, which refers to a loop variable that no
    // longer exists. Server, key and package are acceptable here, so the refusal comes from the
    // scheme alone.
    adjust = [](RenovateOptions& o) { o.allowLoopbackHttp = false; };
    EXPECT_EQ(run(), kTextFailed);
    EXPECT_EQ(server.hits.value("/srv/UpdateConfig.xml"), 0);
    EXPECT_TRUE(installed.isEmpty());
}

// The progress dialog the user sees: its title and label, the share of a
// package larger than 2 GB, and Escape or Cancel ending the update once.
TEST(BoxPrompterTest, TheProgressDialogShowsTheShareAndEscapeOrCancelEndsTheUpdateOnce) {
    BoxPrompter prompter;
    // Looks the dialog up among the application's top-level windows on each call, because a
    // pointer kept from an earlier round might no longer be valid.
    const auto dialog = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QProgressDialog*>(w)) return d;
        // The cast gives both return statements the same type, which the lambda's deduced return
        // type requires.
        return static_cast<QProgressDialog*>(nullptr);
    };
    for (const char* how : {"escape", "cancel button"}) {
        SCOPED_TRACE(how);
        int cancelled = 0;
        prompter.showProgress("/home/teacher/.cache/Gallion/download/Gallion.7z", [&] { ++cancelled; });
        QProgressDialog* d = dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->labelText().endsWith("/home/teacher/.cache/Gallion/download/Gallion.7z")) << d->labelText().toStdString();
        // 3 GiB of 6 GiB: both numbers exceed a 32-bit int, which is what QProgressDialog counts
        // in. The dialog therefore shows thousandths, here 3 / 6 * 1000 = 500.
        prompter.setProgress(qint64(3) << 30, qint64(6) << 30);
        EXPECT_EQ(d->maximum(), 1000);
        EXPECT_EQ(d->value(), 500);
        d->activateWindow();
        if (QByteArray(how) == "escape") {
            QTest::keyClick(d, Qt::Key_Escape);
        } else {
            // The dialog's one push button is Cancel, so no object name is needed to find it.
            QPushButton* button = d->findChild<QPushButton*>();
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(cancelled, 1);
        EXPECT_FALSE(d->isVisible());
        // A report after the end changes nothing, and hiding again is harmless.
        prompter.setProgress(1, 2);
        // The count must stay at 1 after this: hiding is not a cancel, and the callback of the
        // finished download must not run again.
        prompter.hideProgress();
        EXPECT_EQ(cancelled, 1);
    }
    // The download's own end hides it without a cancel.
    int cancelled = 0;
    prompter.showProgress("/tmp/Gallion.7z", [&] { ++cancelled; });
    prompter.hideProgress();
    ASSERT_NE(dialog(), nullptr);
    // The dialog may still exist after hiding, so its visibility is what counts.
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_EQ(cancelled, 0);
}

TEST_F(RenovateTest, DeclinedQuestionDownloadsNothing) {
    offer("4.0", key, package, package);
    prompter.answer = false;
    // Declining ends the update with the id of the question itself as its code.
    EXPECT_EQ(run(), kTextQuestion);
    EXPECT_EQ(server.hits.value("/pkg/Gallion.7z"), 0);
    EXPECT_TRUE(installed.isEmpty());
}

TEST_F(RenovateTest, SignatureRefusals) {
    Key other;
    QByteArray changed = package;
    // Flips the lowest bit of one byte, so the size stays the same and just the contents differ.
    changed[1234] = char(changed[1234] ^ 1);
    // Each setUp calls offer() first, which writes all four routes again. Damage or removals from
    // the case before are thus repaired, and a case differs from a good offer in one respect.
    struct Case {
        const char* name;
        std::function<void()> setUp;
    } cases[] = {
        {"config signed by another key", [&] { offer("4.0", other, package, package); }},
        {"package signed by another key", [&] {
             offer("4.0", key, package, package);
             // A well-formed signature of the right bytes, made with a key the updater was not
             // given.
             server.routes["/pkg/Gallion.7z.minisig"].body = other.sign(package);
         }},
        {"one byte changed, md5 of the changed bytes", [&] { offer("4.0", key, changed, package); }},
        {"config changed after signing", [&] {
             offer("4.0", key, package, package);
             // The signature still belongs to the old text, so raising the version after signing
             // must be noticed.
             server.routes["/srv/UpdateConfig.xml"].body.replace("4.0", "5.0");
         }},
        {"trusted comment changed", [&] {
             offer("4.0", key, package, package);
             // The signature over the package stays valid; only the second one, which covers the
             // comment, no longer fits.
             server.routes["/pkg/Gallion.7z.minisig"].body.replace("timestamp:1", "timestamp:2");
         }},
        {"package signature missing", [&] {
             offer("4.0", key, package, package);
             server.routes.remove("/pkg/Gallion.7z.minisig");
         }},
        {"config signature missing", [&] {
             offer("4.0", key, package, package);
             server.routes.remove("/srv/UpdateConfig.xml.minisig");
         }},
        {"signature garbage", [&] {
             offer("4.0", key, package, package);
             // Has the four lines of a signature, but the encoded ones are not base64.
             server.routes["/pkg/Gallion.7z.minisig"].body = "untrusted comment: x\n!!!\ntrusted comment: y\n???\n";
         }},
    };
    // Taken once before the loop: a refused update must leave the client file unchanged byte for
    // byte, so it serves as the reference for all cases.
    const QByteArray before = readAll(clientXml());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        const int code = run();
        // Missing signatures and wrong ones may end with different codes, so either refusal is
        // accepted.
        EXPECT_TRUE(code == kTextBadSignature || code == kTextFailed) << code;
        EXPECT_TRUE(installed.isEmpty());
        EXPECT_EQ(readAll(clientXml()), before);
        EXPECT_FALSE(QFile::exists(downloads() + "/Gallion.7z")) << "a refused package is removed";
    }
}

TEST_F(RenovateTest, WrongDigestThreeTimesEnds) {
    offer("4.0", key, package, package);
    server.routes["/srv/UpdateConfig.xml"].body = config(server.base() + "/pkg", "4.0", QByteArray(32, 'a'));
    // The changed configuration has to be signed again; otherwise the update would end at its
    // signature and never compare the digest.
    server.routes["/srv/UpdateConfig.xml.minisig"].body = key.sign(server.routes["/srv/UpdateConfig.xml"].body);
    EXPECT_EQ(run(), kTextDigestThreeTimes);
    // Each wrong digest leads to a new download until the third. The first two show the ordinary
    // box, the third the final one.
    EXPECT_EQ(server.hits.value("/pkg/Gallion.7z"), 3);
    ASSERT_EQ(prompter.boxes.size(), 3u);
    EXPECT_EQ(prompter.boxes[0].first, kTextDigestWrong);
    EXPECT_EQ(prompter.boxes[1].first, kTextDigestWrong);
    EXPECT_EQ(prompter.boxes[2].first, kTextDigestThreeTimes);
    EXPECT_TRUE(installed.isEmpty());
    EXPECT_FALSE(QFile::exists(downloads() + "/Gallion.7z"));
}

// The blocks build on each other: they share the routes, and each one changes what the next starts
// from.
TEST_F(RenovateTest, NetworkFailuresEndOnceAndLeaveNoFile) {
    offer("4.0", key, package, package);
    {
        SCOPED_TRACE("silent server");
        // The connection is accepted but no answer comes, so the 300 ms limit ends the run.
        server.routes["/srv/UpdateConfig.xml"].mode = Response::Silent;
        EXPECT_EQ(run(300, 300), kTextNoConnection);
    }
    {
        SCOPED_TRACE("stalled body");
        // The configuration must answer again, or the run would never get to the package that
        // stalls.
        server.routes["/srv/UpdateConfig.xml"].mode = Response::Normal;
        server.routes["/pkg/Gallion.7z"].mode = Response::Stall;
        EXPECT_EQ(run(2000, 300), kTextStalled);
        EXPECT_FALSE(QFile::exists(downloads() + "/Gallion.7z"));
    }
    {
        SCOPED_TRACE("redirect to another host");
        // The target is https but on another host. The update must end here without asking the
        // user anything further.
        server.routes["/pkg/Gallion.7z"] = {Response::Normal, 302, "", "Location: https://elsewhere.example/Gallion.7z\r\n"};
        // The stalled run before this one asked its update question too, which would spoil the
        // count below.
        prompter.questions.clear();
        EXPECT_EQ(run(), kTextFailed);
        ASSERT_EQ(prompter.questions.size(), 1u); // the update question only
        EXPECT_FALSE(QFile::exists(downloads() + "/Gallion.7z"));
    }
    {
        SCOPED_TRACE("refused connection");
        // Listening for a moment yields a free port number; after close() nobody answers there, so
        // the connection is refused at once.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        writeClient(QStringLiteral("http://127.0.0.1:%1/srv").arg(port), "3.0");
        EXPECT_EQ(run(), kTextRefused);
    }
    {
        SCOPED_TRACE("plain http elsewhere than loopback");
        // run() allows http for loopback, so this address is refused because of its host.
        writeClient("http://update.example/srv", "3.0");
        EXPECT_EQ(run(), kTextFailed);
    }
    EXPECT_TRUE(installed.isEmpty());
}

// From the question to the restart request: a real 7z package, signed,
// installed into a temporary program folder.
TEST_F(RenovateTest, SignedPackageIsInstalledIntoTheProgramFolderAndRestartRequested) {
    const QString src = dir.filePath("src");
    QDir().mkpath(src);
    // The literal is split after \x7f because E is a hex digit and would otherwise be read as part
    // of the escape. The result starts with the four bytes that open a Linux executable.
    const QByteArray program = QByteArray("\x7f" "ELF new service ").repeated(64);
    for (const auto& [name, data] : {std::pair<QString, QByteArray>{"Gallion", program},
                                     {"UnifiedDevice.xml", "<new/>"}, {"lang.dat", "new texts"}}) {
        QFile f(src + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QProcess zip;
    zip.setWorkingDirectory(src);
    // Packing "." from inside the source folder puts the files at the top of the archive, without
    // a folder name before them.
    zip.start("7z", {"a", "-bd", "-y", dir.filePath("Gallion.7z"), "."});
    ASSERT_TRUE(zip.waitForFinished(30000));
    ASSERT_EQ(zip.exitCode(), 0);
    const QByteArray archive = readAll(dir.filePath("Gallion.7z"));
    offer("3.13.08.01", key, archive, archive);

    InstallTargets t;
    t.programDir = dir.filePath("program");
    // The same folder that holds the client file, so the installed files and the recorded version
    // end up side by side.
    t.configDir = dir.filePath("Config");
    t.stagingParent = dir.filePath("cache");
    QDir().mkpath(t.programDir);
    // An earlier program must be in place, so that the test can see it kept under its old_ name.
    QFile old(t.programDir + "/Gallion");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("\x7f" "ELF old service");
    old.close();
    QString requested;
    // Takes the place of the recording installer in run(); the update counts as installed only if
    // InstallPackage returns 0.
    installer = [&](const QString& package, const QString&, const QString&) {
        QString error;
        const bool ok = InstallPackage(package, t, &error) == 0;
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readAll(t.programDir + "/Gallion"), program);
    EXPECT_EQ(readAll(t.programDir + "/old_Gallion"), QByteArray("\x7f" "ELF old service"));
    // Packed next to the program, but installed into the configuration folder.
    EXPECT_EQ(readAll(t.configDir + "/lang.dat"), "new texts");
    EXPECT_EQ(clientValue("Version"), "3.13.08.01");
    EXPECT_EQ(clientValue("LastUpdateTime"), "2026-12-01");
    EXPECT_FALSE(QFile::exists(downloads() + "/Gallion.7z")) << "the download folder is tidied";

    bool quit = false;
    // The first callback notes the request to quit and agrees to it. The second notes the path and
    // returns -1 without starting anything, so the test launches no process.
    RestartProgram(t.programDir + "/Gallion", [&] { return quit = true; },
                   [&](const QString& p, const QStringList&) {
                       requested = p;
                       return -1;
                   });
    EXPECT_TRUE(quit);
    EXPECT_EQ(requested, QFileInfo(t.programDir + "/Gallion").absoluteFilePath());
}

TEST(UpdateKeyTest, PublicKeyText) {
    Key k;
    // 42 bytes encode to 56 characters without padding, and decoding must give back the same
    // bytes.
    EXPECT_EQ(ParsePublicKey(QString::fromLatin1(k.publicKey().toBase64())), k.publicKey());
    // Three characters decode to just two bytes, far short of a key.
    EXPECT_TRUE(ParsePublicKey("RWQ").isEmpty());
    // A whole key followed by one character outside the base64 alphabet. A decoder that skips such
    // characters, as QByteArray::fromBase64 does by default, would accept it.
    EXPECT_TRUE(ParsePublicKey(QString::fromLatin1(k.publicKey().toBase64() + "*")).isEmpty());
}

} // namespace
