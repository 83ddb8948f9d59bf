// The auto-save machinery of a presentation: a 60-second timer on the
// user-interface thread and one worker thread at a time that writes an
// auto-save container from a snapshot made on the user-interface thread.
#pragma once

#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

class KpAutoSaveWriter {
public:
    static constexpr int kTickMs = 60000;

    explicit KpAutoSaveWriter(std::function<void()> onTick);
    ~KpAutoSaveWriter(); // stops the timer and waits for a running write

    void start();
    void stop();
    bool isTimerRunning() const { return m_timer.isActive(); }
    const QTimer& timer() const { return m_timer; }

    // True while a write runs on the worker.
    bool isBusy() const { return m_busy.load(); }
    // Runs the job on a worker; false (and nothing run) while another runs.
    bool submit(std::function<bool()> job);
    // Waits until the running write (if any) has finished.
    void wait();
    // Writes finished so far, and those of them that succeeded.
    int finished() const { return m_finished.load(); }
    int succeeded() const { return m_succeeded.load(); }

private:
    QTimer m_timer;
    std::thread m_worker;
    std::atomic<bool> m_busy{false};
    std::atomic<int> m_finished{0};
    std::atomic<int> m_succeeded{0};
};
