/*
 * Checks that a named mutex has one holder at a time, between processes as well as between objects
 * of one process. A name maps to a lock file in the Runtime folder below the TempRoot, so each
 * test starts without old locks. childTakes() forks to try a name from a second process.
 */
#include "platform/win/KpNamedMutex.h"

#include "support/TempRoot.h"

#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace kp::win;

namespace {
// Runs in a child process: 0 when it could take the mutex, 1 when it exists.
int childTakes(const QString& name) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // _exit leaves while m still exists and skips the exit handlers copied from the parent, so
        // the lock ends with the process and not through a destructor.
        NamedMutex m(name);
        ::_exit(m.isOwned() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(NamedMutex, OneHolderAcrossProcessesAndObjects) {
    kptest::TempRoot root;
    const QString name = QStringLiteral("Marmalo single instance");
    {
        NamedMutex first(name);
        ASSERT_TRUE(first.isOwned());
        EXPECT_FALSE(first.alreadyExists());
        EXPECT_EQ(childTakes(name), 1);

        // Another object in the holder's own process is kept out too, until first lets go.
        NamedMutex second(name);
        EXPECT_TRUE(second.alreadyExists());
        EXPECT_FALSE(second.tryLock());

        first.unlock();
        EXPECT_TRUE(second.tryLock());
        EXPECT_EQ(childTakes(name), 1);
    }
    EXPECT_EQ(childTakes(name), 0);        // released with the objects
    NamedMutex after(name);                 // the child's lock ended with the child
    EXPECT_TRUE(after.isOwned());
}

TEST(NamedMutex, NamesMapToDistinctFilesInsideTheRuntimeFolder) {
    kptest::TempRoot root;
    // Names that could collide or leave the folder if mapped carelessly: a slash, an underscore in
    // its place, its percent form, and the parent folder.
    const QString names[] = {"a/b", "a_b", "a%2Fb", "..", "Global\\X", "\xC3\xA4"};
    QSet<QString> files;
    for (const QString& n : names) {
        const QString f = NamedMutex::lockFilePath(n);
        EXPECT_EQ(QFileInfo(f).absolutePath(), QFileInfo(root.path() + "/Runtime").absoluteFilePath()) << n.toStdString();
        files.insert(f);
    }
    EXPECT_EQ(files.size(), int(std::size(names)));
    NamedMutex a("a/b"), b("a_b");
    EXPECT_TRUE(a.isOwned());
    EXPECT_TRUE(b.isOwned());
}
