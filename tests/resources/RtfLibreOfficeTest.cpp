// Our RTF and another writer's: LibreOffice (headless, a private profile)
// reads the RTF we write to the same plain text, and we read the RTF it
// writes to the text it was given. Skipped where LibreOffice is missing.
#include "resources/text/KpRtfCodec.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

using namespace kp::stowery::rtf;

namespace {

// Runs one conversion; true when LibreOffice finished and wrote its file.
bool convert(const kptest::TempRoot& root, const QString& input, const QString& filter, const QString& outDir,
             const QStringList& extra = {}) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QProcess p;
    QStringList args{QStringLiteral("-env:UserInstallation=") +
                         QUrl::fromLocalFile(root.file(QStringLiteral("profile"))).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore")};
    args << extra << QStringLiteral("--convert-to") << filter << QStringLiteral("--outdir") << outDir << input;
    p.start(soffice, args);
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kText = QString::fromUtf8("Tafel und Kreide \xe2\x80\x93 caf\xc3\xa9\n\xe4\xbd\xa0\xe5\xa5\xbd, "
                                        "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\n{braces} \\ back");

TEST(RtfLibreOffice, ReadsOurRtfAndWeReadItsRtf) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    kptest::TempRoot root;
    QDir(root.path()).mkpath(QStringLiteral("ours"));
    QDir(root.path()).mkpath(QStringLiteral("theirs"));

    // Ours, with formats, read by LibreOffice to plain text.
    RtfContent content;
    for (const QString& line : kText.split(QChar('\n'))) {
        RtfParagraph p;
        RtfRun a;
        a.text = line.left(5);
        a.face = QStringLiteral("DejaVu Sans");
        a.twips = 400;
        a.bold = true;
        RtfRun b = a;
        b.text = line.mid(5);
        b.bold = false;
        b.color = qRgb(200, 0, 0);
        p.runs = {a, b};
        content.push_back(p);
    }
    const QString ours = root.file(QStringLiteral("ours/box.rtf"));
    {
        QFile f(ours);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(WriteRtf(content));
    }
    ASSERT_TRUE(convert(root, ours, QStringLiteral("txt:Text (encoded):UTF8"), root.file(QStringLiteral("ours"))));
    QString shown = QString::fromUtf8(readAll(root.file(QStringLiteral("ours/box.txt"))));
    if (shown.startsWith(QChar(0xFEFF))) shown.remove(0, 1);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (shown.endsWith(QChar('\n'))) shown.chop(1);
    EXPECT_EQ(shown, kText);

    // Theirs: LibreOffice's RTF of a UTF-8 text file, read by us.
    const QString plain = root.file(QStringLiteral("theirs/text.txt"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kText.toUtf8());
    }
    ASSERT_TRUE(convert(root, plain, QStringLiteral("rtf"), root.file(QStringLiteral("out")),
                        {QStringLiteral("--infilter=Text (encoded):UTF8")}));
    RtfReadNotes notes;
    RtfContent read = ReadRtf(readAll(root.file(QStringLiteral("out/text.rtf"))), &notes);
    EXPECT_FALSE(notes.unbalanced);
    EXPECT_FALSE(notes.truncated);
    EXPECT_EQ(PlainTextOf(read), kText);
}

} // namespace
