// Test fixture support: points every known folder at a fresh temporary root.
#pragma once

#include <QTemporaryDir>
#include <QString>
#include <cstdlib>

namespace kptest {

class TempRoot {
public:
    TempRoot() {
        ::setenv("KP_DATA_ROOT", m_dir.path().toLocal8Bit().constData(), 1);
    }
    ~TempRoot() { ::unsetenv("KP_DATA_ROOT"); }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // The folder stays after the run, to be looked at.
    void keep() { m_dir.setAutoRemove(false); }

private:
    QTemporaryDir m_dir;
};

} // namespace kptest
