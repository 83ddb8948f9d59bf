// Where a process waits when a wait of a test did not end: every thread's
// stack, read by gdb (empty when gdb is not installed or cannot attach).
// Works on another program of the test and on the test process itself.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace kptest {

inline QByteArray threadStacks(qint64 pid) {
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"), QStringLiteral("-ex"),
                                      QStringLiteral("thread apply all bt 20")});
    if (!gdb.waitForStarted(3000)) return {};
    if (!gdb.waitForFinished(60000)) {
        gdb.kill();
        gdb.waitForFinished(3000);
    }
    return gdb.readAll();
}

} // namespace kptest
