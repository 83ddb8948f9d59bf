/*
 * Calls back on a coarse timer and runs one submitted job at a time on a thread, joined before the
 * next job or destruction.
 */
#include "canvas/storage/KpAutoSaveWriter.h"

KpAutoSaveWriter::KpAutoSaveWriter(std::function<void()> onTick) {
    m_timer.setInterval(kTickMs);
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [tick = std::move(onTick)] { tick(); });
}

KpAutoSaveWriter::~KpAutoSaveWriter() {
    m_timer.stop();
    wait();
}

void KpAutoSaveWriter::start() {
    if (!m_timer.isActive()) m_timer.start();
}

void KpAutoSaveWriter::stop() { m_timer.stop(); }

bool KpAutoSaveWriter::submit(std::function<bool()> job) {
    if (m_busy.load()) return false;
    // A finished job leaves its thread joinable, and assigning over a joinable std::thread would
    // terminate the program.
    wait();
    m_busy.store(true);
    m_worker = std::thread([this, job = std::move(job)] {
        const bool ok = job();
        if (ok) ++m_succeeded;
        ++m_finished;
        // Cleared last, so a caller that sees isBusy() false also sees both counts updated.
        m_busy.store(false);
    });
    return true;
}

void KpAutoSaveWriter::wait() {
    if (m_worker.joinable()) m_worker.join();
}
