// Test doubles around the probe item: a creating painter that records its
// calls, action settings and an action pool that record executions, and
// sinks for property notifications and item events that record the order in
// which they are called.
#pragma once

#include "interfaces/IKpActionSetting.h"
#include "interfaces/IKpAttachFileInfo.h"
#include "interfaces/IKpCreatingPainter.h"
#include "interfaces/IKpItemEvents.h"
#include "platform/com/KpConnectionPoint.h"
#include "platform/com/KpObject.h"

#include <QMutex>
#include <QRectF>
#include <QStringList>

#include <atomic>

namespace kptest {

// Shared, thread-safe log of calls.
class CallLog {
public:
    // The lock is held until the function returns, so entries added from several threads each go
    // in whole, and their order in the list is the order in which the callers got the lock.
    void add(const QString& entry) {
        QMutexLocker lock(&m_mutex);
        m_entries << entry;
    }
    // Returns a copy taken under the lock, so a test can walk through it while another thread goes
    // on adding. Later calls of add or clear don't change a list already returned.
    QStringList entries() const {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }
    void clear() {
        QMutexLocker lock(&m_mutex);
        m_entries.clear();
    }

private:
    // Mutable because entries() is const and still has to lock.
    mutable QMutex m_mutex;
    QStringList m_entries;
};

// Only UpdateScreen leaves a trace. The other calls report success and do nothing, and
// SetContextImage doesn't write to its argument.
class RecordingPainter : public kp::ComObject<RecordingPainter, IKpCreatingPainter> {
public:
    HRESULT LocalPaint(IKpPrimitiveItem*) override { return S_OK; }
    HRESULT PaintScreen(IKpPrimitiveItem*, LONG, float, float, float, float) override { return S_OK; }
    // One call appends to both lists, so updates[i] and windows[i] belong to the same call. Unlike
    // the log, the lists have no lock: read them only when no other thread can be inside this
    // call.
    HRESULT UpdateScreen(LONG wnd, float x, float y, float w, float h) override {
        updates << QRectF(x, y, w, h);
        windows << wnd;
        if (log) log->add(QStringLiteral("UpdateScreen"));
        return S_OK;
    }
    HRESULT SetContextImage(LONG*) override { return S_OK; }
    QList<QRectF> updates;
    QList<LONG> windows;
    // Not owned and optional: with null, the lists above are still filled. A log that is set must
    // outlive the painter's last call.
    CallLog* log = nullptr;
};

// The attached file is a single path, m_file; an empty path means the action has none.
class RecordingAction : public kp::ComObject<RecordingAction, IKpActionSetting, IKpAttachFileInfo> {
public:
    HRESULT get_Action(QString* type) override {
        *type = m_type;
        return S_OK;
    }
    HRESULT put_Action(const QString& type) override {
        m_type = type;
        return S_OK;
    }
    // The type serves as the description too, whatever the first argument asks for.
    HRESULT get_Description(uint16_t, QString* text) override {
        *text = m_type;
        return S_OK;
    }
    HRESULT get_Param(QString* text) override {
        *text = m_param;
        return S_OK;
    }
    HRESULT put_Param(const QString& text) override {
        m_param = text;
        return S_OK;
    }
    HRESULT ShowSetParamDlg(uint16_t) override { return S_OK; }
    HRESULT ExcuteAction() override {
        // Blocks while the gate holds false. To release it, a test stores true and then notifies
        // the atomic, since storing alone need not wake a waiting thread. With no gate the action
        // runs through at once.
        if (gate) gate->wait(false);
        // Logged after the wait, so the entry shows that the action got past its gate and not
        // merely that it was called. A parameter of "a" gives "run a".
        if (log) log->add(QStringLiteral("run %1").arg(m_param));
        return S_OK;
    }
    // Empty values are left out, and the type isn't written at all, so whoever reads the element
    // back has to know the type already.
    HRESULT ActionSettingToXmlElement(const kp::xml::Document&, const kp::xml::Element& e, SaveFileOption) override {
        if (!m_param.isEmpty()) e.setAttribute(QStringLiteral("Param"), m_param);
        if (!m_file.isEmpty()) e.setAttribute(QStringLiteral("File"), m_file);
        return S_OK;
    }
    // A missing attribute reads as a null string, which replaces what the action held before. The
    // type stays as it was.
    HRESULT ActionSettingFromXmlElement(const kp::xml::Document&, const kp::xml::Element& e, LoadFileOption) override {
        m_param = e.attributeOr(QStringLiteral("Param"), QString());
        m_file = e.attributeOr(QStringLiteral("File"), QString());
        return S_OK;
    }
    // The copy takes the type and points to the same log and gate, so its runs appear in the same
    // log and wait for the same release. Its parameter and file start empty.
    HRESULT Clone(IKpActionSetting** copy) override {
        RecordingAction* a = nullptr;
        HRESULT hr = RecordingAction::createObject(&a);
        if (FAILED(hr)) return hr;
        a->m_type = m_type;
        a->log = log;
        a->gate = gate;
        *copy = a;
        return S_OK;
    }
    HRESULT GetAttachFileCount(int32_t* count) override {
        *count = m_file.isEmpty() ? 0 : 1;
        return S_OK;
    }
    HRESULT GetAttachFile(int32_t index, QString* path) override {
        // Any index but 0, or an action without a file, leaves *path untouched and still returns
        // S_OK, so ask GetAttachFileCount first.
        if (index == 0 && !m_file.isEmpty()) *path = m_file;
        return S_OK;
    }
    HRESULT QueryAttachFile(int32_t, const QString&, LONG) override { return S_OK; }
    HRESULT SetAttachFilePath(int32_t, const QString&, const QString&) override { return S_OK; }

    // Fills the fields directly, without going through the setters. The gate stays null, so a test
    // that wants the action to wait sets it afterwards.
    static kp::ComPtr<RecordingAction> make(const QString& type, const QString& param, CallLog* log,
                                            const QString& file = {}) {
        auto a = RecordingAction::create();
        a->m_type = type;
        a->m_param = param;
        a->m_file = file;
        a->log = log;
        return a;
    }

    QString m_type, m_param, m_file;
    CallLog* log = nullptr;
    std::atomic<bool>* gate = nullptr;  // the action waits while it holds false
};

class RecordingPool : public kp::ComObject<RecordingPool, IKpActionPool> {
public:
    HRESULT get_Count(LONG* count) override {
        *count = LONG(prototypes.size());
        return S_OK;
    }
    HRESULT Add2ActionPool(IKpActionSetting* setting) override {
        prototypes.push_back(kp::ComPtr<IKpActionSetting>::adopt(setting));
        return S_OK;
    }
    // Finds nothing for any index. S_FALSE counts as success for FAILED(), so a caller has to look
    // at the pointer as well.
    HRESULT GetActionFromPoolByIndex(const KpVariant&, IKpActionSetting** setting) override {
        *setting = nullptr;
        return S_FALSE;
    }
    HRESULT GetActionFromPoolByType(const QString& type, IKpActionSetting** setting) override {
        *setting = nullptr;
        // Searched in the order of adding, so with two prototypes of the same type the first one
        // added is found. Clone isn't called here.
        for (auto& p : prototypes) {
            QString t;
            p->get_Action(&t);
            if (t == type) return p.copyTo(setting);
        }
        return S_FALSE;
    }
    std::vector<kp::ComPtr<IKpActionSetting>> prototypes;
};

class RecordingNotifySink : public kp::ComObject<RecordingNotifySink, IPropertyNotifySink> {
public:
    HRESULT OnChanged(DISPID id) override {
        // The log is used without a null check in this sink, so set it before connecting the sink
        // to an item.
        log->add(QStringLiteral("OnChanged %1").arg(id));
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID id) override {
        log->add(QStringLiteral("OnRequestEdit %1").arg(id));
        // S_FALSE is how a property sink forbids the change. The request is logged before this, so
        // a refused one shows in the log too.
        return refuse ? S_FALSE : S_OK;
    }
    CallLog* log = nullptr;
    bool refuse = false;
};

// Receives _IKpItemEvents; a query for a centre is answered with `centre`
// when one is set.
class RecordingEventSink : public kp::ComObject<RecordingEventSink, _IKpItemEvents, kp::Via<IDispatch, _IKpItemEvents>> {
public:
    HRESULT GetTypeInfoCount(UINT* c) override {
        *c = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) override {
        QString entry = QStringLiteral("event %1").arg(id);
        // Only events 2 and 3 with exactly three arguments are treated as queries for a centre;
        // any other event is logged by its id alone.
        if ((id == 2 || id == 3) && params && params->cArgs == 3) {
            // Arguments arrive reversed: y, x, item.
            auto* y = static_cast<float*>(params->rgvarg[0].byRefStorage());
            auto* x = static_cast<float*>(params->rgvarg[1].byRefStorage());
            if (x && y) {
                // The values are put in the entry before they can be overwritten, so the log shows
                // what the item sent and not the answer. Event 2 with x = 10 and y = 20 gives
                // "event 2 10,20". The answer then goes back through the same two pointers.
                entry += QStringLiteral(" %1,%2").arg(*x).arg(*y);
                if (moveCentreTo) {
                    *x = float(moveCentreTo->x());
                    *y = float(moveCentreTo->y());
                }
            }
        }
        log->add(entry);
        return S_OK;
    }
    // Must be set before the first event arrives, as Invoke uses it unchecked.
    CallLog* log = nullptr;
    std::optional<QPointF> moveCentreTo;
};

} // namespace kptest
