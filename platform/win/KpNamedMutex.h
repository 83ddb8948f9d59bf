// A named mutex shared by all processes of the user: a lock file in the runtime
// folder held with an advisory lock. The lock goes away with the process, so a
// crashed instance never blocks the next one.
#pragma once

#include <QString>

namespace kp::win {

class NamedMutex {
public:
    // Opens the mutex of that name and tries to take it at once.
    explicit NamedMutex(const QString& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // True when another holder (this or another process) has the mutex, as
    // after CreateMutex answering "already exists".
    bool alreadyExists() const { return !m_owned; }
    // True while this object holds the mutex.
    bool isOwned() const { return m_owned; }
    // Tries again to take the mutex; true when this object holds it now.
    bool tryLock();
    // Gives the mutex up.
    void unlock();

    // The lock file that stands for a mutex name.
    static QString lockFilePath(const QString& name);

private:
    QString m_path;
    int m_fd = -1;
    bool m_owned = false;
};

} // namespace kp::win
