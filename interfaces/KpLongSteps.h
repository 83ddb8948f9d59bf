// The long steps of a save and an open: writing a lesson's archive, and
// reading an archive with its document XML. The canvas server runs them on
// the calling thread unless the frame has put a runner in place: while its
// progress window is up, the frame's runner takes each step off the
// user-interface thread, keeps the window's bar moving meanwhile, and its
// Cancel asks the step to stop between two entries of the archive. A
// stopped save leaves the file on disk as it was; a stopped open leaves the
// presentation as it was and no folder behind.
//
// The frame and the canvas server are separate modules, each with its own
// copy of the code linked into it; the runner in place is kept on the
// application object, which both share.
#pragma once

#include <QCoreApplication>
#include <QVariant>

#include <atomic>
#include <functional>

namespace kp::long_steps {

// A step: true when it did its work; `cancel` turns true when it is to stop.
using Step = std::function<bool(const std::atomic<bool>& cancel)>;

// Runs a step to its end and answers its result.
struct Runner {
    virtual bool Run(const Step& step) = 0;

protected:
    ~Runner() = default;
};

inline constexpr char kRunnerProperty[] = "kpLongStepRunner";

// The runner in place (null: none).
inline Runner* RunnerInPlace() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app ? static_cast<Runner*>(app->property(kRunnerProperty).value<void*>()) : nullptr;
}

// User-interface thread: the step through the runner in place, else here.
inline bool Run(const Step& step) {
    if (Runner* runner = RunnerInPlace()) return runner->Run(step);
    const std::atomic<bool> never{false};
    return step(never);
}

// The runner in place for the scope's life; the one before comes back after.
class Scope {
public:
    explicit Scope(Runner* runner) : m_previous(RunnerInPlace()) { put(runner); }
    ~Scope() { put(m_previous); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    static void put(Runner* runner) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->setProperty(kRunnerProperty, QVariant::fromValue(static_cast<void*>(runner)));
    }
    Runner* m_previous;
};

} // namespace kp::long_steps
