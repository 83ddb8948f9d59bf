// The program's first log line names the product mode and the way the XML
// layer reads lessons in this process (the library's records read directly,
// or the library's interface and why), so a slow start after a library
// upgrade shows in the log of the very first start.
#include "support/TempRoot.h"

#include "platform/xml/KpXmlFastPath.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

TEST(StartLineTest, MarmaloLogsTheModeAndTheXmlReadingPathFirst) {
    kptest::TempRoot root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KP_DATA_ROOT", root.path());
    env.insert("XDG_RUNTIME_DIR", root.file("run"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "kp.marmalo.info=true");
    QDir().mkpath(root.file("run"));
    QProcess p;
    p.setProcessEnvironment(env);
    // A product mode out of range ends the start right after the start line.
    p.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/Marmalo"), {"--mode", "17"});
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(p.waitForFinished(30000)) << "the program did not end";
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
    const qsizetype start = err.indexOf(QLatin1String("Marmalo starting (product mode"));
    ASSERT_GE(start, 0) << err.toStdString();
    const QString line = err.mid(start, err.indexOf(QLatin1Char('\n'), start) - start);
    // The line is the one the XML layer gives for this process, and it says
    // whether the records are read.
    EXPECT_TRUE(line.endsWith(kp::xml::readingPathLine())) << line.toStdString();
    EXPECT_TRUE(line.contains(kp::xml::readingPath().library)) << line.toStdString();
    EXPECT_TRUE(line.contains(QLatin1String("node records read directly")) ||
                line.contains(QLatin1String("read through the library's interface")))
        << line.toStdString();
    EXPECT_LT(start, err.indexOf(QLatin1String("cannot start"))) << err.toStdString();
}
