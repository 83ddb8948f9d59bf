// The result dialog on the offscreen platform: what the teacher sees for a
// signed answer, and what its download buttons leave on disk.
#include "tests/updater/RenovTestServer.h"
#include "updater/RenovDialog.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

namespace {

using namespace kp::updater;
using kp::updater::test::RawHttpServer;
using kp::updater::test::SigningKey;

// The space in the product number forces percent-encoding in the request. Port 0 is enough where
// just the title is wanted, since windowTitle reads nothing but softwareName.
RenovConfig configFor(quint16 port) {
    RenovConfig c;
    c.productNo = QStringLiteral("AB 12");
    c.currentVersion = QStringLiteral("3.2");
    c.softwareName = QStringLiteral("Board");
    c.url = QStringLiteral("127.0.0.1");
    c.port = port;
    return c;
}

QStringList buttonTexts(const QDialog& d) {
    QStringList texts;
    for (const QPushButton* b : d.findChildren<QPushButton*>()) texts << b->text();
    return texts;
}

TEST(RenovDialog, SignedListShowsTwoButtonsAndTheNotesAsText) {
    const SigningKey key;
    // 64 hex digits, the length parseAnswer demands of a checksum; a shorter run would make it
    // skip the entries.
    const QByteArray hash(64, 'b');
    // Holds real tags and ready-made entities, so rendering the markup or decoding the entities
    // would both change the plain text compared below.
    const QByteArray notes = "<script>alert(1)</script><b>New</b> pens & &lt;pages&gt;";
    RawHttpServer server;
    // All three entries pass parseAnswer, yet the dialog is expected to offer buttons for the
    // first two.
    server.response = RawHttpServer::answer(
        200, key.signedBody("https://dl.example.org/a.exe " + hash + "&&https://dl.example.org/b.zip " + hash +
                                "&&https://dl.example.org/c.msi " + hash,
                            notes));
    const CheckOutcome o = runCheck(configFor(server.port()), key.publicBytes(), 1033, {5000, 1});
    ASSERT_EQ(o.kind, CheckOutcome::Kind::Entries) << o.message.toStdString();

    RenovDialog dialog(o.entries, o.notes, windowTitle(configFor(0), 1033), 1033);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Board Update");
    EXPECT_EQ(buttonTexts(dialog), QStringList({"EXE Package Download", "ZIP Package Download", "Exit"}));
    // The markup stands as typed: no bold run, no script, no link.
    EXPECT_EQ(dialog.notesView()->toPlainText().toUtf8(), notes);
    QTextCursor cursor(dialog.notesView()->document());
    // charFormat() describes the character before the cursor, so the position one past the start
    // of "New" examines its N. The byte index serves as a text position because the notes are
    // plain ASCII.
    cursor.setPosition(notes.indexOf("New") + 1);
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_FALSE(dialog.notesView()->openLinks());

    // Exit and Escape close it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    dialog.findChild<QPushButton*>(QStringLiteral("close"))->click();
    EXPECT_FALSE(dialog.isVisible());
    // Escape rejected the dialog earlier, so Accepted has to come from the click on Exit.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(RenovDialog, ButtonLabelsFromTheExtension) {
    // The extension is taken from the path without the query and put in capitals: setup.Exe?v=1
    // gives EXE.
    EXPECT_EQ(RenovDialog::buttonLabel(QUrl("https://x.org/p/setup.Exe?v=1"), 1033), "EXE Package Download");
    // A dot in a folder name does not count as an extension; the label then keeps its leading
    // space.
    EXPECT_EQ(RenovDialog::buttonLabel(QUrl("https://x.org/p.d/setup"), 1033), " Package Download");
    RenovDialog one({{QUrl("https://x.org/only.deb"), QByteArray(32, 0)}}, "n", "T", 1033);
    EXPECT_EQ(buttonTexts(one), QStringList({"DEB Package Download", "Exit"}));
}

TEST(RenovDialog, DownloadButtonKeepsOnlyAMatchingPackage) {
    QTemporaryDir folder;
    const QByteArray package = QByteArray("PK zip bytes ").repeated(500);
    RawHttpServer server;
    server.response = RawHttpServer::answer(200, package);
    const QString address = QStringLiteral("http://127.0.0.1:%1/b.zip").arg(server.port());
    // The entry holds the raw 32-byte digest, not its 64 hex digits, as parseAnswer would deliver
    // it.
    const UpdateEntry entry{QUrl(address), QCryptographicHash::hash(package, QCryptographicHash::Sha256)};
    RenovDialog dialog({{QUrl("https://x.org/a.exe"), QByteArray(32, 0)}, entry}, "notes", "T", 1033);
    dialog.setDownloadFolder(folder.path());
    dialog.downloadLimits = {5000, 1};
    QStringList offered, errors;
    dialog.confirmOpen = [&](const QString& path) { offered << path; return false; };
    dialog.showError = [&](const QString& message) { errors << message; };
    dialog.show();

    ASSERT_EQ(dialog.downloadButtons().size(), 2);
    // The checks follow without a wait: the transfer has to finish inside the click, which
    // fetchOnce's own event loop makes possible.
    QTest::mouseClick(dialog.downloadButtons()[1], Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(',').toStdString();
    ASSERT_EQ(offered, QStringList({folder.filePath("b.zip")}));
    QFile file(offered[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), package);
    file.close();
    // Clears the good copy so that the empty-folder check at the end speaks for the second
    // download alone.
    QFile::remove(offered[0]);

    QByteArray changed = package;
    // One flipped bit leaves the length and the HTTP status as they were, so the checksum alone
    // can tell the difference.
    changed[17] ^= 1;
    server.response = RawHttpServer::answer(200, changed);
    QTest::mouseClick(dialog.downloadButtons()[1], Qt::LeftButton);
    EXPECT_EQ(errors, QStringList({renovString(kChecksumMismatch)}));
    EXPECT_EQ(offered.size(), 1); // nothing more offered
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

} // namespace
