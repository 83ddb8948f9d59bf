// The one folder where tests keep what a person looks at after a run:
// screenshots, the output of the programs a failed case ran, files a case
// made. The test command names it (KP_TEST_OUTPUT_DIR, set by scripts/test);
// without it, "kp-test-output" in the system's temporary folder. Apart from
// this folder a test writes only below its own temporary root.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace kptest {

// The folder (made when missing), or a folder below it.
inline QString testOutputFolder(const QString& below = QString()) {
    QString folder = qEnvironmentVariable("KP_TEST_OUTPUT_DIR");
    if (folder.isEmpty()) folder = QDir::temp().filePath(QStringLiteral("kp-test-output"));
    if (!below.isEmpty()) folder = QDir(folder).filePath(below);
    QDir().mkpath(folder);
    return folder;
}

// A file of the folder; a name with folders in it gets them made.
inline QString testOutputFile(const QString& name) {
    const QString path = QDir(testOutputFolder()).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

} // namespace kptest
