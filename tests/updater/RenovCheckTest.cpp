// The updater's request and the server's answers, against a loopback server
// the test starts: exact request line, signatures, status codes, bodies.
#include "updater/RenovCore.h"
#include "tests/updater/RenovTestServer.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace kp::updater;
using kp::updater::test::RawHttpServer;
using kp::updater::test::SigningKey;

// The digest as 64 lower-case hex digits, the form in which a list entry carries it after the
// address.
QByteArray sha(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }
// Has the shape of a SHA-256 in hex without being the digest of anything here: enough where
// entries are only parsed and no package is fetched.
const QByteArray kHash(64, 'a');

// A complete configuration for the loopback server. Tests start from it and spoil one value, so a
// failure can only come from that value. The port is kept apart from the address because each
// server has its own.
RenovConfig configFor(quint16 port, const QString& productNo = QStringLiteral("AB12"),
                      const QString& version = QStringLiteral("3.2")) {
    RenovConfig c;
    c.loaded = true;
    c.productNo = productNo;
    c.currentVersion = version;
    c.softwareName = QStringLiteral("Board");
    c.url = QStringLiteral("http://127.0.0.1");
    c.port = port;
    return c;
}

// Each part between dots is filled with zeros on the left to at least four digits and gets a dot
// after it, the last one too: "3.2" becomes "0003.0002.".
TEST(RenovRequest, VersionPaddingTable) {
    const QList<std::pair<QString, QString>> cases = {
        {"3.2.10.1234", "0003.0002.0010.1234."},
        {"3.2", "0003.0002."},
        {"1.2.3.4.5", "0001.0002.0003.0004.0005."}, // five parts, nothing cut
        {"7.12.345.6789", "0007.0012.0345.6789."},   // parts of 1 to 4 digits
        {"12345.1", "12345.0001."},                  // a longer part stays whole
        {"1..2.", "0001.0002."},                     // empty parts skipped
        {"", ""},
    };
    for (const auto& [version, padded] : cases) EXPECT_EQ(padVersion(version), padded) << version.toStdString();
}

// Parts are split at semicolons and empty ones dropped, so separators in front, behind or doubled
// do not shift the positions of the others.
TEST(RenovRequest, CommandLineParts) {
    EXPECT_EQ(splitCommandLine("2052;/data/App/"), QStringList({"2052", "/data/App/"}));
    EXPECT_EQ(splitCommandLine(";;1033;;"), QStringList({"1033"}));
    EXPECT_TRUE(splitCommandLine("").isEmpty());
}

// A raw "&" in the product number would begin another parameter and a raw "#" would end the query,
// so both must arrive encoded, while the "&&" between the two parameters stays as it is.
TEST(RenovRequest, ExactRequestLineWithEncodedValues) {
    RawHttpServer server;
    server.response = RawHttpServer::answer(200, "no list here");
    // The empty key does no harm here: a body without "$$" carries no list, so there is no
    // signature to check. The last argument is the time limit of one try in milliseconds, then the
    // number of tries.
    const CheckOutcome o = runCheck(configFor(server.port(), QStringLiteral("AB 1&2#3"), QStringLiteral("3.2")), {},
                                    1033, {2000, 1});
    ASSERT_EQ(server.requestLines.size(), 1);
    EXPECT_EQ(server.requestLines[0], "GET /cgi-bin/RenovCGI.cgi?ProductNo=AB%201%262%233&&Version=0003.0002. HTTP/1.1");
    EXPECT_EQ(o.kind, CheckOutcome::Kind::Latest);
}

TEST(RenovRequest, MissingValuesSendNothing) {
    RawHttpServer server;
    server.response = RawHttpServer::answer(200, "");
    // The unary plus turns each lambda into a plain function pointer. Without it the four would
    // have four different types and the braced list could not be looped over.
    for (auto change : {+[](RenovConfig& c) { c.productNo.clear(); }, +[](RenovConfig& c) { c.currentVersion.clear(); },
                        +[](RenovConfig& c) { c.url.clear(); }, +[](RenovConfig& c) { c.port.reset(); }}) {
        // Made anew for each round, so exactly one value is missing each time.
        RenovConfig c = configFor(server.port());
        change(c);
        const CheckOutcome o = runCheck(c, {}, 1033, {2000, 1});
        EXPECT_EQ(o.kind, CheckOutcome::Kind::Error);
        EXPECT_TRUE(o.message.startsWith(u"Network error, error code")) << o.message.toStdString();
    }
    // Checked after all four rounds: the error came from the configuration alone, before any
    // request reached the server.
    EXPECT_TRUE(server.requestLines.isEmpty());
}

TEST(RenovAnswer, AnswersFromTheServer) {
    const SigningKey key;
    const SigningKey otherKey;
    // Three entries joined by "&&", each an address, a space and a hash. Plain http passes for the
    // first two because their host is loopback; the third needs its https.
    const QByteArray list = "http://127.0.0.1/a.exe " + kHash + "&&http://127.0.0.1/b.zip " + kHash +
                            "&&https://example.org/c.msi " + kHash;
    QByteArray oddNotes = "Fixes: <b>bold</b> & more.\nLine two, odd length!";
    // One more byte of notes makes the whole body one byte longer, which turns an even length odd.
    // The assertion below keeps the cases from running on an even body unnoticed.
    if (key.signedBody(list, oddNotes).size() % 2 == 0) oddNotes += "!";
    ASSERT_EQ(key.signedBody(list, oddNotes).size() % 2, 1);
    // The notes alone already fill the limit, so the signature and the list in front of them push
    // the body over it.
    const QByteArray bigNotes(kMaxAnswerBytes, 'n');
    // An expected message is compared only when no entries are expected, and empty notes mean that
    // the notes are not compared at all (the invalid UTF-8 case relies on this).
    struct Case {
        const char* name;
        QByteArray response;
        CheckOutcome::Kind kind;
        QString message;     // Latest/Error
        int entries = 0;
        QByteArray notes;
    };
    // The signature covers the notes as well as the list: one "!" added after signing spoils it.
    // The huge Content-Length comes with a five-byte body, so the announced length alone must lead
    // to the refusal; the chunked answer announces none and is caught by what arrives. In the last
    // case the signature is good but all seven entries are unusable, by scheme, quote character,
    // plain http to a foreign host, or missing or short hash. They are dropped one by one, and an
    // empty list counts as up to date, not as an error.
    const QList<Case> cases = {
        {"no $$", RawHttpServer::answer(200, "just text"), CheckOutcome::Kind::Latest, "The current is the lastest version."},
        {"Content-Length 0", RawHttpServer::answer(200, ""), CheckOutcome::Kind::Latest, "The current is the lastest version."},
        {"404", RawHttpServer::answer(404, "missing"), CheckOutcome::Kind::Error, "Client error, error code404"},
        {"500", RawHttpServer::answer(500, "broken"), CheckOutcome::Kind::Error, "Server error, error code500"},
        {"204", "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n", CheckOutcome::Kind::Error, "204"},
        {"signed", RawHttpServer::answer(200, key.signedBody(list, oddNotes)), CheckOutcome::Kind::Entries, {}, 3, oddNotes},
        {"chunked", RawHttpServer::chunked(key.signedBody(list, oddNotes)), CheckOutcome::Kind::Entries, {}, 3, oddNotes},
        {"other key", RawHttpServer::answer(200, otherKey.signedBody(list, oddNotes)), CheckOutcome::Kind::Error,
         renovString(kBadSignature)},
        {"notes changed", RawHttpServer::answer(200, key.signedBody(list, oddNotes) + "!"), CheckOutcome::Kind::Error,
         renovString(kBadSignature)},
        {"base64 garbage", RawHttpServer::answer(200, "%%not*base64&&" + list + "$$x"), CheckOutcome::Kind::Error,
         renovString(kBadSignature)},
        {"unsigned list", RawHttpServer::answer(200, list + "$$notes"), CheckOutcome::Kind::Error, renovString(kBadSignature)},
        {"huge Content-Length",
         "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\nConnection: close\r\n\r\nabc$$", CheckOutcome::Kind::Error,
         renovString(kAnswerTooLarge)},
        {"chunked over 1 MB", RawHttpServer::chunked(key.signedBody(list, bigNotes), 65536), CheckOutcome::Kind::Error,
         renovString(kAnswerTooLarge)},
        {"invalid UTF-8 notes", RawHttpServer::answer(200, key.signedBody(list, "\xff\xfe ok \xc3")),
         CheckOutcome::Kind::Entries, {}, 3, {}},
        {"bad addresses",
         RawHttpServer::answer(200, key.signedBody("javascript:alert(1) " + kHash + "&&file:///etc/passwd " + kHash +
                                                       "&&https://x.org/a\"b.exe " + kHash + "&&https://x.org/'.exe " +
                                                       kHash + "&&http://example.org/plain.exe " + kHash +
                                                       "&&https://x.org/nohash.exe&&https://x.org/short.exe abc",
                                                   "n")),
         CheckOutcome::Kind::Latest, "The current is the lastest version."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so the count of requests below belongs to this case alone.
        RawHttpServer server;
        server.response = c.response;
        // Three tries are allowed on purpose: only then does a single request show that an answer,
        // even a 500 or a bad signature, is not retried.
        const CheckOutcome o = runCheck(configFor(server.port()), key.publicBytes(), 1033, {5000, 3});
        EXPECT_EQ(int(o.kind), int(c.kind)) << o.message.toStdString();
        if (c.kind != CheckOutcome::Kind::Entries) EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.entries.size(), c.entries);
        if (!c.notes.isEmpty()) EXPECT_EQ(o.notes.toUtf8(), c.notes);
        // The server answered: no second try.
        EXPECT_EQ(server.requestLines.size(), 1);
    }
}

// Only a double "&" separates entries: the single one in the first address's query survives, and
// the empty item that "&&&&" leaves between the two is skipped.
TEST(RenovAnswer, EntriesKeepAddressOrderAndHashes) {
    const SigningKey key;
    const QByteArray a = sha("first"), b = sha("second");
    const CheckOutcome o = parseAnswer(
        key.signedBody("https://dl.example.org/setup.exe?x=1&y=2 " + a + "&&&&http://[::1]:8080/b.zip " + b, "n"),
        key.publicBytes());
    ASSERT_EQ(o.entries.size(), 2);
    EXPECT_EQ(o.entries[0].address.toString(), "https://dl.example.org/setup.exe?x=1&y=2");
    // The entry holds the 32 raw bytes, so they are turned back into hex for the comparison.
    EXPECT_EQ(o.entries[0].sha256.toHex(), a);
    EXPECT_EQ(o.entries[1].address.port(), 8080);
    EXPECT_EQ(o.entries[1].sha256.toHex(), b);
    // Without the key file nothing signed is accepted.
    EXPECT_EQ(parseAnswer(key.signedBody("https://x.org/a.exe " + a, "n"), {}).message, renovString(kNoPublicKey));
}

TEST(RenovAnswer, SilentServerEndsAtTheLimitAfterItsTries) {
    RawHttpServer server;
    server.silent = true;
    QElapsedTimer timer;
    timer.start();
    // The server takes the request and never answers, so each of the three tries has to run into
    // its own 300 ms limit.
    const CheckOutcome o = runCheck(configFor(server.port()), {}, 1033, {300, 3});
    EXPECT_EQ(o.kind, CheckOutcome::Kind::Error);
    EXPECT_TRUE(o.message.startsWith(u"Network error, error code")) << o.message.toStdString();
    EXPECT_EQ(server.requestLines.size(), 3);
    // Three tries of 300 ms make 900 ms; the 50 ms less leave room for timers that fire a little
    // early. The upper bound is wide for a loaded machine.
    EXPECT_GE(timer.elapsed(), 850);
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST(RenovConfigFile, ValuesAndBadFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Config"));
    // Opening for writing empties the file, so each text replaces the one before, and the file is
    // closed on return, before it is read. A failed assertion in here leaves only the lambda, not
    // the test.
    auto write = [&](const QByteArray& text) {
        QFile f(dir.filePath("Config/Configure.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(R"(<Configuration><ProductInfo ProductNo="AB 12"/><VersionInfo CurrentVersion="3.2"/>)"
          R"(<ParametersInfo SoftwareName="Board"/><AutoUpdate URL="update.example.org" Port="8080"/></Configuration>)");
    // The directory is given with a slash at its end here and without one further down; both must
    // find the file.
    RenovConfig c = readRenovConfig(dir.path() + "/");
    EXPECT_TRUE(c.loaded);
    EXPECT_EQ(c.productNo, "AB 12");
    EXPECT_EQ(windowTitle(c, 1033), "Board Update");
    EXPECT_EQ(requestUrl(c).toEncoded(),
              "http://update.example.org:8080/cgi-bin/RenovCGI.cgi?ProductNo=AB%2012&&Version=0003.0002.");

    // Well-formed but nearly empty: the file counts as loaded, the missing product number is
    // empty, and a port that is no number is left unset. So being loaded does not mean that a
    // request can be made.
    write(R"(<Configuration><ProductInfo/><AutoUpdate Port="eighty"/></Configuration>)");
    c = readRenovConfig(dir.path());
    EXPECT_TRUE(c.loaded);
    EXPECT_TRUE(c.productNo.isEmpty());
    EXPECT_FALSE(c.port.has_value());
    EXPECT_FALSE(requestUrl(c).isValid());

    write("not xml at all <");
    EXPECT_FALSE(readRenovConfig(dir.path()).loaded);
    EXPECT_FALSE(readRenovConfig(QString()).loaded);
}

TEST(RenovDownload, PackageIsKeptOnlyWhenItsChecksumMatches) {
    QTemporaryDir dir;
    const QByteArray package = QByteArray("MZ package bytes ").repeated(1000);
    RawHttpServer server;
    server.response = RawHttpServer::answer(200, package);
    const QString address = QStringLiteral("http://127.0.0.1:%1/dl/setup.exe").arg(server.port());
    // The entry keeps the digest of the unchanged package for all three downloads; only what the
    // server sends under the address changes.
    const UpdateEntry good{QUrl(address), QCryptographicHash::hash(package, QCryptographicHash::Sha256)};

    DownloadResult r = downloadPackage(good, dir.path(), 1033, {5000, 1});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The file takes its name from the last part of the address's path.
    EXPECT_EQ(r.path, dir.filePath("setup.exe"));
    QFile f(r.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), package);
    f.close();
    // The directory must be empty again, or the checks below would find this good package and not
    // what a failed download left.
    ASSERT_TRUE(QFile::remove(r.path));

    QByteArray changed = package;
    // The length stays the same and one byte differs (position 500 held an "a"), so only the
    // checksum can tell the two packages apart.
    changed[500] = 'X';
    server.response = RawHttpServer::answer(200, changed);
    r = downloadPackage(good, dir.path(), 1033, {5000, 1});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, renovString(kChecksumMismatch));
    // Looks at the whole directory and not just at setup.exe, so a rejected package left under
    // another name is noticed too; the message lists what was found.
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << QDir(dir.path()).entryList(QDir::Files).join(',').toStdString();

    server.response = RawHttpServer::answer(404, "gone");
    r = downloadPackage(good, dir.path(), 1033, {5000, 1});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(RenovAddress, AcceptedAddresses) {
    // Any host will do with https, while plain http is taken only for loopback, by IPv4 or IPv6.
    // The case of the scheme does not matter.
    for (const char* good : {"https://dl.example.org/a.exe", "http://127.0.0.1:81/a.zip", "http://[::1]/a", "HTTPS://x.org/y"})
        EXPECT_TRUE(isAcceptableAddress(QString::fromLatin1(good))) << good;
    // Loopback does not excuse another scheme (ftp), and https does not excuse quotes, a space, a
    // user name with password or a missing host.
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "http://example.org/a.exe", "https://x.org/a\"b",
                            "https://x.org/a'b", "https://x.org/a b", "ftp://127.0.0.1/a", "https://user:pw@x.org/a",
                            "https:///nohost", ""})
        EXPECT_FALSE(isAcceptableAddress(QString::fromLatin1(bad))) << bad;
}

} // namespace
