// The one application object of a benchmark program and its data folder.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstring>
#include <type_traits>

namespace kpbench {

// The graphical ones run on the offscreen platform unless the caller chose a
// platform (an X server, to look at what a benchmark paints).
inline void useOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The program's application object of kind App (QCoreApplication,
// QGuiApplication or QApplication), made by the first call with `name` as
// the program's name and kept until the process ends; an application made
// before is kept. The answer is null when that one is of a lesser kind.
template <typename App>
App* EnsureApp(const char* name = "bench") {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char program[64] = {};
        std::strncpy(program, name, sizeof program - 1);
        static char* argv[] = {program, nullptr};
        if constexpr (!std::is_same_v<App, QCoreApplication>) useOffscreenPlatform();
        new App(argc, argv);
    }
    return qobject_cast<App*>(QCoreApplication::instance());
}

// KP_DATA_ROOT points at a fresh temporary folder while this lives (every
// folder the code reads or writes lies below it) and is unset afterwards.
class ScopedDataRoot {
public:
    ScopedDataRoot() { qputenv("KP_DATA_ROOT", QFile::encodeName(m_dir.path())); }
    ~ScopedDataRoot() { qunsetenv("KP_DATA_ROOT"); }
    ScopedDataRoot(const ScopedDataRoot&) = delete;
    ScopedDataRoot& operator=(const ScopedDataRoot&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace kpbench
