// A transport in one process: a sink of one presentation's network events
// that copies every announced file from the sender's data folder into the
// peer's, and keeps every record it is handed; the test delivers the
// records to the peer on its own thread (as a transport would, through
// AddCommandString). The sink may be told to stall inside SendCMDData.
#pragma once

#include "canvas/document/KpPresentation.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"
#include "tests/support/KpEventSink.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kptest {

class LoopbackSink : public EventSink<LoopbackSink, _IPresentationNetworkEvents> {
public:
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) override {
        const UINT n = params ? params->cArgs : 0;
        if (n != 2) return DISP_E_BADPARAMCOUNT;
        const KpVariant& first = params->rgvarg[1];
        const KpVariant& second = params->rgvarg[0];
        std::unique_lock lock(m_mutex);
        if (id == kp::presentation_network_events::SendFileData) {
            const QString source = first.bstr(), remote = second.bstr();
            m_events << QStringLiteral("file:") + remote;
            // The remote place names the sender's data folder; the peer keeps
            // the file at the same place below its own.
            if (!remote.startsWith(senderFolder)) return E_INVALIDARG;
            const QString target = peerFolder + remote.mid(senderFolder.size());
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(source, target);
            return S_OK;
        }
        if (id == kp::presentation_network_events::SendCMDData) {
            if (first.vt() != VT_UI8 || second.vt() != VT_UI4) return DISP_E_TYPEMISMATCH;
            const char* data = reinterpret_cast<const char*>(uintptr_t(first.ui8()));
            m_records.append(QByteArray(data, qsizetype(second.ui4())));
            m_events << QStringLiteral("record");
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return !stall; });
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    // Waits until `count` records arrived or the time is up.
    bool waitForRecords(qsizetype count, int ms = 3000) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_records.size() >= count; });
    }
    void release() {
        std::lock_guard lock(m_mutex);
        stall = false;
        m_changed.notify_all();
    }
    QList<QByteArray> takeRecords() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_records, {});
    }
    QStringList eventList() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    qsizetype recordCount() {
        std::lock_guard lock(m_mutex);
        return m_records.size();
    }

    QString senderFolder, peerFolder; // both ending with "/"
    bool stall = false;               // set before the first record; release() ends it

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<QByteArray> m_records;
    QStringList m_events;
};

} // namespace kptest
