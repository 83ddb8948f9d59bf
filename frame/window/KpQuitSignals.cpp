/*
 * Turns SIGTERM and SIGINT into ordinary calls on the UI thread by way of one pipe shared by the
 * whole process. The first watcher opens the pipe and installs the handlers; the last one to go
 * restores the earlier handlers and closes it. Watchers form a stack: only the newest has its
 * notifier enabled, and its destruction re-enables the one before.
 */
#include "frame/window/KpQuitSignals.h"

#include <QList>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {

// The handler only writes the signal's number into a pipe (the one thing a
// signal handler may safely do here); the notifier reads it on the UI thread.
int g_pipe[2] = {-1, -1};
struct sigaction g_previousTerm {};
struct sigaction g_previousInt {};
QList<KpQuitSignals*> g_watchers; // the newest answers

void onQuitSignal(int sig) {
    // write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    // The pipe is non-blocking, so a full one drops the byte instead of hanging the handler; the
    // bytes already waiting still wake the notifier.
    if (g_pipe[1] >= 0) (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

bool openPipe() {
    // Installing twice would save onQuitSignal itself as the previous handler.
    if (g_pipe[0] >= 0) return true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    struct sigaction action {};
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &g_previousTerm);
    ::sigaction(SIGINT, &action, &g_previousInt);
    return true;
}

// The handlers go back before the descriptors close, so a late signal cannot write to a closed
// descriptor.
void closePipe() {
    if (g_pipe[0] < 0) return;
    ::sigaction(SIGTERM, &g_previousTerm, nullptr);
    ::sigaction(SIGINT, &g_previousInt, nullptr);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

} // namespace

KpQuitSignals::KpQuitSignals(QObject* parent, std::function<void()> closeFrame, std::function<void()> saveAndQuit)
    : QObject(parent), m_close(std::move(closeFrame)), m_saveAndQuit(std::move(saveAndQuit)) {
    if (!openPipe()) {
        qCWarning(frameWindowLog) << "no pipe for the quit signals: SIGTERM ends the program without saving the layout";
        return;
    }
    g_watchers.append(this);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        unsigned char byte = 0;
        // Signals that queue up before this runs count as one: two waiting bytes give count 2 but
        // a single onSignal call.
        int count = 0;
        while (::read(g_pipe[0], &byte, 1) == 1) ++count;
        if (count > 0 && !g_watchers.isEmpty()) g_watchers.last()->onSignal();
    });
    // Only the newest watcher reads the pipe.
    for (KpQuitSignals* w : g_watchers)
        if (w != this && w->m_notifier) w->m_notifier->setEnabled(false);
}

KpQuitSignals::~KpQuitSignals() {
    g_watchers.removeAll(this);
    if (g_watchers.isEmpty()) closePipe();
    else if (g_watchers.last()->m_notifier) g_watchers.last()->m_notifier->setEnabled(true);
}

void KpQuitSignals::onSignal() {
    // Counted before m_close runs, so a signal handled while m_close is still open sees 2 and goes
    // to m_saveAndQuit.
    ++m_received;
    if (m_received == 1) {
        qCInfo(frameWindowLog) << "quit signal: the frame closes as by its close box";
        if (m_close) m_close(); // may open a question; a further signal comes back here
        return;
    }
    qCInfo(frameWindowLog) << "quit signal again: the layout is saved and the program ends";
    if (m_saveAndQuit) m_saveAndQuit();
}

} // namespace kp::frame
