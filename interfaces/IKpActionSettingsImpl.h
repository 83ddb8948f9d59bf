// IKpActionSettingsImpl<T>: the action lists of an item and their running.
//
// Actions other than "actionGotoSlide" and "actionVisiable" run on a worker
// thread, one at a time per item. The action the worker runs is chosen and
// referenced on the calling thread before the worker starts, and the item
// waits for a running worker before it goes away, so the worker never
// touches freed memory or the item's lists.
#pragma once

#include "helpers/KpHelperXml.h"
#include "interfaces/IKpActionSettings.h"
#include "interfaces/IKpAttachFileInfo.h"

#include <QLoggingCategory>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace kp {
inline const QLoggingCategory& actionSettingsLog() {
    static const QLoggingCategory category("kp.actionsettings");
    return category;
}
} // namespace kp

// The action list of one trigger.
class CKpMultiActions {
public:
    explicit CKpMultiActions(const QString& triggerName = {}) : m_triggerName(triggerName) {}
    virtual ~CKpMultiActions() = default;  // the ComPtrs release every action

    std::vector<kp::ComPtr<IKpActionSetting>> m_actions;
    VARIANT_BOOL m_executeOneAction = VARIANT_FALSE;
    VARIANT_BOOL m_loopExecute = VARIANT_TRUE;
    std::atomic<int32_t> m_currentIndex{0};
    QString m_triggerName;
};

// The trigger lists of an item, "MouseLeftDown" first. That first list is
// made when a list is first taken by index (or a list is added), so items
// whose actions nothing changes (most of those read from a document)
// allocate none. Until then, going through the lists (to write or count
// them) shows one shared list at its defaults, which is only read.
class CKpTriggerLists {
public:
    using Lists = std::vector<std::unique_ptr<CKpMultiActions>>;

    Lists::const_iterator begin() const { return shown().begin(); }
    Lists::const_iterator end() const { return shown().end(); }
    size_t size() const { return shown().size(); }
    const std::unique_ptr<CKpMultiActions>& operator[](size_t i) const { return lists()[i]; }
    void push_back(std::unique_ptr<CKpMultiActions> m) { lists().push_back(std::move(m)); }
    // Keeps the first `count` lists (at least the first one) and drops the rest.
    void truncate(size_t count) { lists().resize(std::max<size_t>(count, 1)); }
    // Whether the lists were made (before that, the first one holds its defaults).
    bool made() const { return !m_lists.empty(); }

private:
    static Lists first() {
        Lists lists;
        lists.push_back(std::make_unique<CKpMultiActions>(QStringLiteral("MouseLeftDown")));
        return lists;
    }
    const Lists& shown() const {
        static const Lists defaults = first();
        return m_lists.empty() ? defaults : m_lists;
    }
    Lists& lists() const {
        if (m_lists.empty()) m_lists = first();
        return m_lists;
    }
    mutable Lists m_lists;
};

template <class T>
class IKpActionSettingsImpl : public IKpActionSettings {
public:
    using KpImplementedInterface = IKpActionSettings;

public:
    IKpActionSettingsImpl() = default;
    IKpActionSettingsImpl(const IKpActionSettingsImpl&) = delete;
    IKpActionSettingsImpl& operator=(const IKpActionSettingsImpl&) = delete;
    ~IKpActionSettingsImpl() { joinWorker(); }

    HRESULT GetActionCount(int32_t trigger, int32_t* count) override {
        if (count) *count = 0;
        CKpMultiActions* m = multi(trigger);
        if (!m) return E_FAIL;
        if (!count) return E_POINTER;
        *count = int32_t(m->m_actions.size());
        return S_OK;
    }
    HRESULT GetExecuteOneAction(int32_t trigger, VARIANT_BOOL* value) override {
        if (value) *value = VARIANT_TRUE;
        if (!multi(trigger)) return E_FAIL;
        return value ? S_OK : E_POINTER;
    }
    HRESULT PutExecuteOneAction(int32_t trigger, VARIANT_BOOL value) override {
        CKpMultiActions* m = multi(trigger);
        if (!m) return E_FAIL;
        m->m_executeOneAction = value;
        return S_OK;
    }
    HRESULT GetLoopExecute(int32_t trigger, VARIANT_BOOL* value) override {
        if (value) *value = VARIANT_TRUE;
        CKpMultiActions* m = multi(trigger);
        if (!m) return E_FAIL;
        if (!value) return E_POINTER;
        *value = m->m_loopExecute;
        return S_OK;
    }
    HRESULT PutLoopExecute(int32_t trigger, VARIANT_BOOL value) override {
        CKpMultiActions* m = multi(trigger);
        if (!m) return E_FAIL;
        m->m_loopExecute = value;
        m->m_currentIndex = 0;
        return S_OK;
    }
    HRESULT GetCurrentIndex(int32_t trigger, int32_t* index) override {
        if (index) *index = 0;
        CKpMultiActions* m = multi(trigger);
        if (!m) return E_FAIL;
        if (!index) return E_POINTER;
        *index = m->m_currentIndex;
        return S_OK;
    }
    HRESULT PutCurrentIndex(int32_t trigger, int32_t index) override {
        CKpMultiActions* m = multi(trigger);
        if (!m) return E_FAIL;
        m->m_currentIndex = index;
        return S_OK;
    }
    HRESULT SetActionPool(IKpActionPool* pool) override {
        m_actionPool = pool;
        return S_OK;
    }
    HRESULT GetAction(int32_t trigger, const KpVariant& index, IKpActionSetting** action) override {
        if (action) *action = nullptr;
        CKpMultiActions* m = multi(trigger);
        if (!m) return E_FAIL;
        if (!action) return E_POINTER;
        const int64_t i = actionIndex(*m, index);
        if (i < 0) return S_FALSE;
        return m->m_actions[size_t(i)].copyTo(action);
    }
    HRESULT AddAction(int32_t trigger, IKpActionSetting* action) override {
        CKpMultiActions* m = multi(trigger);
        if (!m) return E_FAIL;
        if (!action) return E_POINTER;
        m->m_actions.emplace_back(action);
        return S_OK;
    }
    HRESULT RemoveAction(int32_t trigger, const KpVariant& index) override {
        CKpMultiActions* m = multi(trigger);
        if (!m) return E_FAIL;
        const int64_t i = actionIndex(*m, index);
        if (i < 0) return S_FALSE;
        m->m_actions.erase(m->m_actions.begin() + i);
        return S_OK;
    }
    HRESULT MoveAction(int32_t trigger, const KpVariant& index, ZOrderType order) override {
        CKpMultiActions* m = multi(trigger);
        if (!m) return E_FAIL;
        if (m->m_actions.size() < 2) return S_FALSE;
        const int64_t i = actionIndex(*m, index);
        if (i < 0) return S_FALSE;
        auto& list = m->m_actions;
        switch (order) {
        case ZOrderBringForward:
            if (i == 0) return S_FALSE;
            std::swap(list[size_t(i)], list[size_t(i - 1)]);
            return S_OK;
        case ZOrderSendBackward:
            if (size_t(i) + 1 >= list.size()) return S_FALSE;
            std::swap(list[size_t(i)], list[size_t(i + 1)]);
            return S_OK;
        case ZOrderBringToFront:
        case ZOrderSendToBack: return S_FALSE;
        default: return S_OK;
        }
    }

    // Whether any trigger holds an action (the actions' own elements look
    // up pages and files of the lesson when they are written).
    bool holdsActions() const {
        for (const auto& m : m_multiActions)
            if (!m->m_actions.empty()) return true;
        return false;
    }

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) final {
        if (element.isNull()) return E_POINTER;
        for (const auto& m : m_multiActions) {
            // A new trigger element: values equal to their defaults are left
            // out without removal calls.
            kp::xml::Element trigger = element.appendChildElement(triggerNameUtf8(m->m_triggerName));
            if (trigger.isNull()) {
                qCWarning(kp::actionSettingsLog) << "trigger name is no element name:" << m->m_triggerName;
                continue;
            }
            if (m->m_executeOneAction != VARIANT_FALSE)
                KpHelperXml::SetAttrVariantBool(trigger, "ExecuteOneAction", m->m_executeOneAction,
                                                VARIANT_FALSE);
            if (m->m_loopExecute != VARIANT_TRUE)
                KpHelperXml::SetAttrVariantBool(trigger, "LoopExecute", m->m_loopExecute, VARIANT_TRUE);
            for (const auto& action : m->m_actions) {
                QString type;
                action->get_Action(&type);
                kp::xml::Element child = document.createElement(type);
                if (child.isNull()) {
                    qCWarning(kp::actionSettingsLog) << "action type is no element name:" << type;
                    continue;
                }
                action->ActionSettingToXmlElement(document, child, option);
                trigger.appendChild(child);
            }
        }
        return S_OK;
    }
    // The UTF-8 form of a trigger name, kept for the next save: every item
    // names its triggers with the same few texts.
    static const char* triggerNameUtf8(const QString& name) {
        struct Kept {
            QString name;
            QByteArray utf8;
        };
        thread_local Kept kept;
        const bool same = name.size() == kept.name.size() &&
                          (name.constData() == kept.name.constData() || name == kept.name);
        if (!same || kept.utf8.isNull()) {
            kept.name = name;
            kept.utf8 = name.toUtf8();
        }
        return kept.utf8.constData();
    }

    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) final {
        if (!m_actionPool) return E_FAIL;
        for (kp::xml::Element trigger = element.firstChildElement(); trigger;
             trigger = trigger.nextSiblingElement()) {
            // A bare first trigger (no attributes, no actions) leaves the
            // lists as they are while they are not made yet: its defaults
            // are what they hold.
            if (!m_multiActions.made() && trigger.attributeCount() == 0 && trigger.firstChildElement().isNull() &&
                trigger.hasTagName("MouseLeftDown"))
                continue;
            CKpMultiActions* m = multiByName(trigger.tagName());
            if (!m) {
                qCInfo(kp::actionSettingsLog) << "unknown trigger skipped:" << trigger.tagName();
                continue;
            }
            KpHelperXml::GetAttrVariantBool(trigger, "ExecuteOneAction", m->m_executeOneAction,
                                            VARIANT_FALSE);
            KpHelperXml::GetAttrVariantBool(trigger, "LoopExecute", m->m_loopExecute, VARIANT_TRUE);
            for (kp::xml::Element child = trigger.firstChildElement(); child; child = child.nextSiblingElement()) {
                kp::ComPtr<IKpActionSetting> prototype;
                if (m_actionPool->GetActionFromPoolByType(child.tagName(), prototype.put()) != S_OK || !prototype) {
                    qCInfo(kp::actionSettingsLog) << "action type not offered:" << child.tagName();
                    continue;
                }
                kp::ComPtr<IKpActionSetting> clone;
                if (FAILED(prototype->Clone(clone.put())) || !clone) continue;
                clone->ActionSettingFromXmlElement(document, child, option);
                m->m_actions.push_back(std::move(clone));
            }
        }
        return S_OK;
    }

    HRESULT ExecuteActions(int32_t trigger) override {
        if (!m_idle) return E_FAIL;
        joinWorker();
        VARIANT_BOOL can = VARIANT_FALSE;
        if (CanExecute(trigger, &can) != S_OK || !can) return E_FAIL;
        CKpMultiActions* m = multi(trigger);
        m_currentTrigger = trigger;
        const size_t n = m->m_actions.size();
        if (n == 0) return E_FAIL;
        const int32_t i = m->m_currentIndex;
        kp::ComPtr<IKpActionSetting> action = m->m_actions[size_t(uint32_t(i)) % n];
        QString type;
        action->get_Action(&type);
        if (type == QLatin1String("actionGotoSlide") || type == QLatin1String("actionVisiable")) {
            action->ExcuteAction();
            m->m_currentIndex = i + 1;
            return S_OK;
        }
        m_idle = false;
        m_runningAction = action;
        IKpActionSetting* raw = action.get();
        std::atomic<int32_t>* index = &m->m_currentIndex;
        std::atomic<bool>* idle = &m_idle;
        try {
            m_worker = std::thread([raw, index, idle, i] {
                raw->ExcuteAction();
                index->store(i + 1);
                idle->store(true);
            });
        } catch (const std::system_error& e) {
            qCWarning(kp::actionSettingsLog) << "action thread not started:" << e.what();
            m_runningAction.reset();
            m_idle = true;
        }
        return S_OK;
    }

    HRESULT CanExecute(int32_t trigger, VARIANT_BOOL* value) override {
        if (value) *value = VARIANT_FALSE;
        CKpMultiActions* m = multi(trigger);
        if (!m) return E_FAIL;
        if (!value) return E_POINTER;
        VARIANT_BOOL executeOne = VARIANT_FALSE;
        GetExecuteOneAction(trigger, &executeOne);
        const int32_t index = m->m_currentIndex;
        const int32_t count = int32_t(m->m_actions.size());
        bool can = true;
        if (!m->m_loopExecute) {
            if (executeOne && index >= count) can = false;
            if (!executeOne && index > 1) can = false;
        }
        *value = can ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    HRESULT GetAttachFileCount(int32_t* count) final {
        if (!count) return E_POINTER;
        int32_t total = 0;
        for (const auto& m : m_multiActions)
            for (const auto& action : m->m_actions)
                if (auto info = action.template as<IKpAttachFileInfo>()) {
                    int32_t n = 0;
                    if (SUCCEEDED(info->GetAttachFileCount(&n)) && n > 0) total += n;
                }
        *count = total;
        return S_OK;
    }
    HRESULT GetAttachFile(int32_t index, QString* name) final {
        if (!name) return E_POINTER;
        m_attachNames.clear();
        for (const auto& m : m_multiActions)
            for (const auto& action : m->m_actions)
                if (auto info = action.template as<IKpAttachFileInfo>()) {
                    int32_t n = 0;
                    if (FAILED(info->GetAttachFileCount(&n))) continue;
                    for (int32_t k = 0; k < n; ++k) {
                        QString file;
                        info->GetAttachFile(k, &file);
                        m_attachNames << file;
                    }
                }
        if (index >= 0 && index < m_attachNames.size()) *name = m_attachNames[index];
        return S_OK;
    }
    HRESULT Reserved1(LONG, LONG, LONG) override { return S_OK; }
    HRESULT Reserved2(LONG, LONG, LONG) override { return S_OK; }

    // Adds a trigger list (the item classes that know more triggers than
    // "MouseLeftDown"); answers its trigger index.
    int32_t AddTrigger(const QString& name) {
        m_multiActions.push_back(std::make_unique<CKpMultiActions>(name));
        return int32_t(m_multiActions.size() - 1);
    }
    bool IsActionRunning() const { return !m_idle; }
    // Waits until a running action has ended.
    void WaitForActions() { joinWorker(); }

protected:
    CKpMultiActions* multi(int32_t trigger) const {
        if (trigger < 0 || size_t(trigger) >= m_multiActions.size()) return nullptr;
        return m_multiActions[size_t(trigger)].get();
    }
    CKpMultiActions* multiByName(const QString& name) const {
        for (size_t i = 0; i < m_multiActions.size(); ++i)
            if (m_multiActions[i]->m_triggerName == name) return m_multiActions[i].get();  // made by then
        return nullptr;
    }
    // The list position a VT_INT variant names; -1 for another type, an
    // empty list or an index outside the list.
    static int64_t actionIndex(const CKpMultiActions& m, const KpVariant& index) {
        if (index.vt() != VT_INT) return -1;
        const int32_t i = index.intVal();
        if (i < 0 || size_t(i) >= m.m_actions.size()) return -1;
        return i;
    }
    void joinWorker() {
        if (m_worker.joinable()) m_worker.join();
        m_runningAction.reset();
    }

    CKpTriggerLists m_multiActions;
    kp::ComPtr<IKpActionPool> m_actionPool;
    std::thread m_worker;
    kp::ComPtr<IKpActionSetting> m_runningAction;
    std::atomic<bool> m_idle{true};
    int32_t m_currentTrigger = 0;
    QStringList m_attachNames;
};

