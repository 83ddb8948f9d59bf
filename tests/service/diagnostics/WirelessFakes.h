// A scripted wireless receiver for the receiver tools' tests: node lists,
// bind and unbind answers, signal detection and packet counters, with every
// call recorded. The node calls come from the dialog's worker thread.
#pragma once

#include "service/diagnostics/wireless/WirelessDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Address byte k is 0x10 * k + tag, so tag 2 gives 02 12 22 up to 72 and byte 0 is the tag itself.
// strncpy pads a short description with zeros, but a text as long as the array gets no terminating
// zero.
inline RFNodeInfo makeNode(uint8_t tag, const char* description) {
    RFNodeInfo n{};
    for (int k = 0; k < 8; ++k) n.address[k] = uint8_t(0x10 * k + tag);
    std::strncpy(n.description, description, sizeof n.description);
    return n;
}

struct FakeReceiver {
    struct Call {
        std::string what; // "bind", "unbind", "refresh"
        int table = -1, index = -1;
        std::string description;
    };
    // Guards act, unact and calls, which the worker reaches through the device. It is not
    // recursive, and bindAnswer and unbindAnswer run with it held, so an answer must not call
    // callsOf.
    std::mutex lock;
    std::vector<RFNodeInfo> act, unact;
    int protocol = 1;
    // A negative value means the size of act. Any other value changes only what totalAct reports:
    // getAct still goes by the real list and returns 0 past its end.
    int actCountOverride = -1; // reported count, when it is not the list's
    std::function<int(int table, int i)> bindAnswer = [](int, int) { return 1; };
    std::function<int(int i)> unbindAnswer = [](int) { return 1; };
    std::vector<Call> calls;
    std::atomic<int> quits{0}, restarts{0};
    // Signal detection.
    std::atomic<int> signalStarts{0}, signalStops{0};
    // secondDetection is set when a start arrives while detecting is still true, and it stays set,
    // so an overlap shows even after both detections have stopped.
    std::atomic<bool> detecting{false}, secondDetection{false};
    int signalStartResult = 0;
    uint8_t reading[17] = {};
    // Packet test.
    int pkgStartResult = 0;
    std::atomic<int> pkgStarts{0}, pkgStops{0};
    int pkgReceived = 0, pkgExpected = 0;

    std::vector<Call> callsOf(const std::string& what) {
        std::lock_guard<std::mutex> g(lock);
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.what == what) out.push_back(c);
        return out;
    }

    // The functions hold a pointer to this receiver, so it must outlive each device made here, and
    // a test can change a list or an answer after the dialog was built.
    WirelessDevice device() {
        WirelessDevice d;
        d.refreshAllNodes = [this](int) {
            std::lock_guard<std::mutex> g(lock);
            calls.push_back({"refresh"});
        };
        d.totalAct = [this] {
            std::lock_guard<std::mutex> g(lock);
            return actCountOverride >= 0 ? actCountOverride : int(act.size());
        };
        d.totalUnact = [this] {
            std::lock_guard<std::mutex> g(lock);
            return int(unact.size());
        };
        d.protocol = [this] { return protocol; };
        d.getAct = [this](int i, RFNodeInfo* r) {
            std::lock_guard<std::mutex> g(lock);
            if (i < 0 || i >= int(act.size())) return 0;
            *r = act[size_t(i)];
            return 1;
        };
        d.getUnact = [this](int i, RFNodeInfo* r) {
            std::lock_guard<std::mutex> g(lock);
            if (i < 0 || i >= int(unact.size())) return 0;
            *r = unact[size_t(i)];
            return 1;
        };
        d.bindNode = [this](int table, int i, const char* s) {
            std::lock_guard<std::mutex> g(lock);
            calls.push_back({"bind", table, i, s ? s : ""});
            return bindAnswer(table, i);
        };
        // The receiver's list shrinks as nodes go, as a real one reports it.
        d.unbindNode = [this](int i) {
            std::lock_guard<std::mutex> g(lock);
            // The length is given because an address may contain a zero byte. Recording comes
            // before the erase, after which index i is another node.
            calls.push_back({"unbind", 0, i, std::string(reinterpret_cast<const char*>(act[size_t(i)].address), 8)});
            const int rc = unbindAnswer(i);
            if (rc == 1) act.erase(act.begin() + i);
            return rc;
        };
        d.signalStart = [this] {
            ++signalStarts;
            if (signalStartResult != 0) return signalStartResult;
            if (detecting.exchange(true)) secondDetection = true;
            return 0;
        };
        d.signalStop = [this] {
            ++signalStops;
            detecting = false;
            return 0;
        };
        d.signalReading = [this](uint8_t out[17]) { std::memcpy(out, reading, 17); };
        d.pkgStart = [this](int) {
            ++pkgStarts;
            return pkgStartResult;
        };
        d.pkgStatus = [this](int* r, int* e) {
            *r = pkgReceived;
            *e = pkgExpected;
        };
        d.pkgStop = [this] { ++pkgStops; };
        d.quitSet = [this] { ++quits; };
        d.restartService = [this] { ++restarts; };
        return d;
    }
};

// Runs the event loop until `done` holds or `ms` pass.
template <class F>
bool waitFor(F done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    // A condition that already holds returns without running an event. Otherwise each turn handles
    // events for up to 10 ms, which is how results queued by the worker reach the dialog.
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
