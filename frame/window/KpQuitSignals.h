// Ends the program on SIGTERM and SIGINT (a session that logs out, a service
// manager, Ctrl+C in a terminal) the way the close box does, so the user's
// layout is saved. The first signal runs the frame's close road; a signal
// that comes while that road is still open (a question to the user, a
// refused close) saves the layout and quits at once.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace kp::frame {

class KpQuitSignals : public QObject {
public:
    // Watches the two signals while this object lives (child of the frame
    // window); the signals' earlier handling comes back when the last
    // watcher goes. Answers through the frame's own functions.
    KpQuitSignals(QObject* parent, std::function<void()> closeFrame, std::function<void()> saveAndQuit);
    ~KpQuitSignals() override;

    // The signals this object has acted on (0, 1, 2 ...).
    int received() const { return m_received; }

private:
    void onSignal();
    std::function<void()> m_close;
    std::function<void()> m_saveAndQuit;
    QSocketNotifier* m_notifier = nullptr;
    int m_received = 0;
};

} // namespace kp::frame
