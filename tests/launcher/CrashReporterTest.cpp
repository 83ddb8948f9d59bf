// A child process that installs the crash reporter and faults leaves a report
// naming the fault in the per-user report folder.
#include "launcher/KpCrashReporter.h"

#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/stat.h>

namespace {

// Runs the helper kptest_crash_child, which faults in the way its first argument names, and checks
// both how it died and the report it left. runChild gives the child a data root of its own through
// KP_DATA_ROOT, takes the report's path from the child's standard output and reads that file back
// into a ChildRun. The first four tests judge this record, while the last two start no process and
// call reportFileName and faultName directly. app() has to run before runChild, which asks the
// application object for the helper's folder.
struct ChildRun {
    int exitSignal = 0; // the signal that ended the child, 0 when it exited
    QString reportPath;
    QByteArray report;
    QByteArray errors;
};

ChildRun runChild(const kptest::TempRoot& root, const char* kind, const QStringList& more = {}) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KP_DATA_ROOT"), root.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kptest_crash_child"), QStringList{QString::fromLatin1(kind)} + more);
    ChildRun run;
    // On a timeout the returned record keeps exitSignal 0 and an empty report. The second wait
    // collects the killed process before the QProcess is destroyed.
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
        ADD_FAILURE() << "the child did not end";
        return run;
    }
    // On Unix, Qt puts the number of the terminating signal into exitCode() when the status is
    // CrashExit, so a child ended by SIGSEGV gives 11 here.
    if (child.exitStatus() == QProcess::CrashExit) run.exitSignal = child.exitCode();
    // The child's output is taken as the path itself, so the line end has to be trimmed or the
    // file would not be found.
    run.reportPath = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    run.errors = child.readAllStandardError();
    QFile file(run.reportPath);
    // A report that cannot be opened leaves the bytes empty instead of failing here, because one
    // test expects that no report exists.
    if (file.open(QIODevice::ReadOnly)) run.report = file.readAll();
    return run;
}

// lstat looks at the entry itself and does not follow a link. The mask removes the file type but
// keeps the setuid, setgid and sticky bits, so a stray one also breaks the comparison. If lstat
// fails, the zeroed struct yields 0, which matches neither 0700 nor 0600.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

QCoreApplication* app() {
    if (!QCoreApplication::instance()) {
        // QCoreApplication keeps referring to argc and argv for as long as it lives, so they are
        // static. The object is never deleted and serves the later tests too.
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    return QCoreApplication::instance();
}

TEST(CrashReporterTest, AFaultingChildLeavesAReportNamingTheFault) {
    app();
    struct Case {
        const char* kind;
        int signal;
        const char* codeLine;
    };
    // Two rows share SIGSEGV and differ in the expected code, so the reporter has to tell an
    // exhausted stack from an ordinary bad access. The signal numbers in the texts are those of
    // Linux on common machines, such as 7 for SIGBUS.
    const Case cases[] = {
        {"segv", SIGSEGV, "Error code:  C0000005 ACCESS_VIOLATION (signal 11 SIGSEGV"},
        {"fpe", SIGFPE, "Error code:  C0000094 INT_DIVIDE_BY_ZERO (signal 8 SIGFPE"},
        {"abort", SIGABRT, "Error code:  40000015 ABORT (signal 6 SIGABRT"},
        {"ill", SIGILL, "Error code:  C000001D ILLEGAL_INSTRUCTION (signal 4 SIGILL"},
        {"bus", SIGBUS, "Error code:  C0000006 IN_PAGE_ERROR (signal 7 SIGBUS"},
        {"overflow", SIGSEGV, "Error code:  C00000FD STACK_OVERFLOW (signal 11 SIGSEGV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        kptest::TempRoot root;
        const ChildRun run = runChild(root, c.kind);
        EXPECT_EQ(run.exitSignal, c.signal) << run.errors.toStdString();
        // An empty report ends the whole test here, including the rows still to come, since the
        // checks below need its text.
        ASSERT_FALSE(run.report.isEmpty()) << run.errors.toStdString();
        EXPECT_TRUE(run.report.contains(c.codeLine)) << run.report.toStdString();
        EXPECT_TRUE(run.report.startsWith("Error Reporting Created by: ")) << run.report.left(200).toStdString();
        EXPECT_TRUE(run.report.contains("The call stack:")) << run.report.toStdString();
        EXPECT_TRUE(run.report.contains("kptest_crash_child")) << run.report.toStdString();
        EXPECT_TRUE(run.errors.contains("Error report has been saved to")) << run.errors.toStdString();

        // Per user, never a shared place: the folder is the user's alone.
        const QString folder = root.path() + QStringLiteral("/AppData/Orvane/Marmalo/BUGTRAP");
        EXPECT_EQ(QFileInfo(run.reportPath).absolutePath(), folder);
        EXPECT_EQ(modeOf(folder), mode_t(0700));
        EXPECT_EQ(modeOf(run.reportPath), mode_t(0600));
        EXPECT_TRUE(QFileInfo(run.reportPath).fileName().endsWith(QStringLiteral(".rpt")));
    }
}

TEST(CrashReporterTest, AFaultWhileWritingEndsTheReportAndTheProcess) {
    app();
    kptest::TempRoot root;
    const ChildRun run = runChild(root, "fault-in-handler");
    // The second fault must not hide the first death: the process still ends by SIGSEGV, and what
    // was written before the second fault stays in the file.
    EXPECT_EQ(run.exitSignal, SIGSEGV);
    EXPECT_TRUE(run.report.startsWith("Error Reporting Created by: "));
    EXPECT_TRUE(run.report.contains("a further fault occurred while this report was written")) << run.report.toStdString();
}

TEST(CrashReporterTest, APluginThatFaultsWhileConnectingIsNamedInTheReport) {
    app();
    kptest::TempRoot root;
    const ChildRun run = runChild(root, "plugin", {QStringLiteral(KP_CRASH_FIXTURE)});
    EXPECT_EQ(run.exitSignal, SIGSEGV) << run.errors.toStdString();
    // KP_CRASH_FIXTURE is joined to the neighbouring literals by the compiler, so the build has to
    // define it as a quoted string.
    EXPECT_TRUE(run.report.contains("Activity:  connecting plug-in " KP_CRASH_FIXTURE "/Crashing.so"))
        << run.report.toStdString();
    EXPECT_TRUE(run.report.contains("ACCESS_VIOLATION"));
    EXPECT_TRUE(run.report.contains("Crashing.so")) << run.report.toStdString();
}

TEST(CrashReporterTest, NothingIsWrittenOnceTheReporterIsRemoved) {
    app();
    kptest::TempRoot root;
    const ChildRun run = runChild(root, "removed");
    EXPECT_EQ(run.exitSignal, SIGSEGV);
    EXPECT_FALSE(QFile::exists(run.reportPath));
}

TEST(CrashReporterTest, ReportNamesCarryTheStartTimeWithoutPadding) {
    // March gives 3 and not 03, so these names do not sort by time as text.
    EXPECT_EQ(kp::crash::reportFileName(2024, 3, 2, 9, 5, 3), QStringLiteral("2024-3-2-9-5-3.rpt"));
    EXPECT_EQ(kp::crash::reportFileName(2026, 12, 19, 23, 59, 10), QStringLiteral("2026-12-19-23-59-10.rpt"));
}

TEST(CrashReporterTest, FaultNamesFollowTheSignalAndItsCode) {
    struct Case {
        int signal;
        int code;
        bool overflow;
        uint32_t expectedCode;
        const char* expectedName;
    };
    // The first two rows differ just in the overflow flag, which decides between C0000005 and
    // C00000FD for the same signal and code.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, 0xC0000005, "ACCESS_VIOLATION"},
        {SIGSEGV, SEGV_MAPERR, true, 0xC00000FD, "STACK_OVERFLOW"},
        {SIGFPE, FPE_INTDIV, false, 0xC0000094, "INT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_INTOVF, false, 0xC0000095, "INT_OVERFLOW"},
        {SIGFPE, FPE_FLTDIV, false, 0xC000008E, "FLT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTINV, false, 0xC0000090, "FLT_INVALID_OPERATION"},
        {SIGILL, ILL_ILLOPC, false, 0xC000001D, "ILLEGAL_INSTRUCTION"},
        {SIGILL, ILL_PRVOPC, false, 0xC0000096, "PRIV_INSTRUCTION"},
        {SIGBUS, BUS_ADRALN, false, 0x80000002, "DATATYPE_MISALIGNMENT"},
        {SIGBUS, BUS_ADRERR, false, 0xC0000006, "IN_PAGE_ERROR"},
    };
    for (const Case& c : cases) {
        const kp::crash::FaultName name = kp::crash::faultName(c.signal, c.code, c.overflow);
        EXPECT_EQ(name.code, c.expectedCode) << c.expectedName;
        EXPECT_STREQ(name.name, c.expectedName);
    }
}

} // namespace
