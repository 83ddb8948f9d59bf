// Test fixture support: points every known folder at a fresh temporary root.
#pragma once

#include <QTemporaryDir>
#include <QString>
#include <cstdlib>

namespace kptest {

class TempRoot {
public:
    TempRoot() {
        ::setenv("KP_DATA_ROOT", dir_.path().toLocal8Bit().constData(), 1);
    }
    ~TempRoot() { ::unsetenv("KP_DATA_ROOT"); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

} // namespace kptest
