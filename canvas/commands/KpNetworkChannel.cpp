#include "canvas/commands/KpNetworkChannel.h"

#include "canvas/commands/KpCommandImpl.h"
#include "canvas/commands/KpCommandsBuffer.h"

#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpAttachFileInfo.h"
#include "interfaces/IKpPresentation.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpVariant.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcKpNetwork, "kp.canvas.network")

// --- record --------------------------------------------------------------------------------------

QByteArray kp::network::BuildRecord(const QString& xml, const char* attach, int32_t attachLength) {
    const int32_t xmlLength = int32_t(xml.size() * 2);
    if (!attach || attachLength < 0) attachLength = 0;
    QByteArray record(8 + qsizetype(xmlLength) + attachLength, Qt::Uninitialized);
    char* out = record.data();
    // Little-endian on every platform this runs on; written byte by byte all the same.
    for (int i = 0; i < 4; ++i) {
        out[i] = char((uint32_t(xmlLength) >> (8 * i)) & 0xFF);
        out[4 + i] = char((uint32_t(attachLength) >> (8 * i)) & 0xFF);
    }
    const char16_t* units = reinterpret_cast<const char16_t*>(xml.utf16());
    for (qsizetype i = 0; i < xml.size(); ++i) {
        out[8 + 2 * i] = char(units[i] & 0xFF);
        out[9 + 2 * i] = char(units[i] >> 8);
    }
    if (attachLength > 0) std::memcpy(out + 8 + xmlLength, attach, size_t(attachLength));
    return record;
}

namespace {
int32_t readInt32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}
bool refuse(QString* why, const QString& reason) {
    if (why) *why = reason;
    return false;
}
} // namespace

bool kp::network::ReadRecord(const uint8_t* data, int64_t size, Record* record, QString* why) {
    if (!data || size < 8) return refuse(why, QStringLiteral("shorter than its two lengths"));
    const int32_t xmlLength = readInt32(data);
    const int32_t attachLength = readInt32(data + 4);
    if (xmlLength <= 0 || attachLength < 0)
        return refuse(why, QStringLiteral("negative or empty lengths %1, %2").arg(xmlLength).arg(attachLength));
    if (xmlLength % 2 != 0) return refuse(why, QStringLiteral("odd text length %1").arg(xmlLength));
    if (8 + int64_t(xmlLength) + int64_t(attachLength) > size)
        return refuse(why, QStringLiteral("lengths %1 + %2 beyond the %3 bytes given").arg(xmlLength).arg(attachLength).arg(size));
    if (!record) return true;
    const qsizetype units = xmlLength / 2;
    record->xml.resize(units);
    char16_t* text = reinterpret_cast<char16_t*>(record->xml.data());
    for (qsizetype i = 0; i < units; ++i) text[i] = char16_t(data[8 + 2 * i] | (data[9 + 2 * i] << 8));
    while (!record->xml.isEmpty() && record->xml.back() == QChar(0)) record->xml.chop(1);
    record->attachment = QByteArray(reinterpret_cast<const char*>(data) + 8 + xmlLength, attachLength);
    return true;
}

bool kp::network::IsPlainCommandName(const QString& name) {
    if (name.isEmpty() || name.size() > 64) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() > 0x7F) return false;
    return true;
}

QString kp::network::PublishedFileName(const QString& commandName, const QString& path) {
    static std::atomic<int64_t> last{0};
    int64_t now = int64_t(KpHelperSystem::GetTimeNanoseconds());
    int64_t seen = last.load();
    // Two files in the same nanosecond must not share a name.
    while (true) {
        const int64_t next = now > seen ? now : seen + 1;
        if (last.compare_exchange_weak(seen, next)) {
            now = next;
            break;
        }
    }
    QString name;
    if (commandName.compare(QLatin1String("Slide_Create"), Qt::CaseInsensitive) == 0) name = QStringLiteral("NET_");
    name += QString::number(now);
    name += QLatin1Char('.');
    name += QFileInfo(path).suffix();
    return name;
}

// --- publisher -----------------------------------------------------------------------------------

struct CKpNetworkPublisher::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<KpPublishEntry> entries;          // waiting, in the order made
    QList<QList<kp::ComPtr<IDispatch>>> spent;   // sinks of sent entries, released on the owner's thread
    bool timerRunning = false;
    bool stopping = false;
    bool busy = false;                           // an entry is being sent
    bool exited = false;                         // the timer thread has ended
    qsizetype sent = 0;
    std::thread timer;
    std::chrono::milliseconds period{100};
    qsizetype limit = 4096;
};

namespace {

void fireAll(const QList<kp::ComPtr<IDispatch>>& sinks, DISPID id, const QList<KpVariant>& args) {
    for (const kp::ComPtr<IDispatch>& sink : sinks) {
        const HRESULT hr = kp::invokeDispatch(sink.get(), id, DISPATCH_METHOD, args);
        // One failing sink does not keep the others from the event.
        if (FAILED(hr)) qCWarning(lcKpNetwork) << "network sink refused event" << id << Qt::hex << uint32_t(hr);
    }
}

// Sending one entry: the files first, then the record.
void sendEntry(const KpPublishEntry& entry) {
    for (const auto& [path, remote] : entry.files)
        fireAll(entry.sinks, kp::presentation_network_events::SendFileData, {KpVariant(path), KpVariant(remote)});
    fireAll(entry.sinks, kp::presentation_network_events::SendCMDData,
            {KpVariant::fromUI8(uint64_t(reinterpret_cast<uintptr_t>(entry.record.constData()))),
             KpVariant::fromUI4(uint32_t(entry.record.size()))});
}

// The timer thread: every period it sends the waiting entries one after
// the other, in the order made; the next tick waits while one is sent.
void timerLoop(std::shared_ptr<CKpNetworkPublisher::State> state) {
    std::unique_lock lock(state->mutex);
    while (!state->stopping) {
        state->changed.wait_for(lock, state->period, [&] { return state->stopping; });
        while (!state->stopping && state->timerRunning && !state->entries.empty()) {
            state->busy = true;
            KpPublishEntry entry = std::move(state->entries.front());
            state->entries.pop_front();
            lock.unlock();
            sendEntry(entry);
            lock.lock();
            state->spent.append(std::move(entry.sinks));
            state->busy = false;
            ++state->sent;
            state->changed.notify_all();
        }
    }
    state->exited = true;
    state->changed.notify_all();
}

} // namespace

CKpNetworkPublisher::CKpNetworkPublisher(int periodMs, qsizetype limit) : m_state(std::make_shared<State>()) {
    m_state->period = std::chrono::milliseconds(periodMs > 0 ? periodMs : 1);
    m_state->limit = limit > 0 ? limit : 1;
}

CKpNetworkPublisher::~CKpNetworkPublisher() {
    std::deque<KpPublishEntry> unsent;
    QList<QList<kp::ComPtr<IDispatch>>> spent;
    std::unique_lock lock(m_state->mutex);
    m_state->stopping = true;
    m_state->timerRunning = false;
    unsent.swap(m_state->entries);
    m_state->changed.notify_all();
    const bool started = m_state->timer.joinable();
    // A sink that does not return keeps the timer thread; it owns what it
    // touches and ends on its own.
    if (started && !m_state->changed.wait_for(lock, std::chrono::seconds(2), [&] { return m_state->exited; })) {
        qCWarning(lcKpNetwork) << "a network sink has not returned; its record is abandoned";
        m_state->timer.detach();
    } else {
        spent.swap(m_state->spent);
    }
    lock.unlock();
    if (m_state->timer.joinable()) m_state->timer.join();
}

bool CKpNetworkPublisher::Append(KpPublishEntry&& entry) {
    QList<QList<kp::ComPtr<IDispatch>>> spent;
    bool dropped = false;
    {
        std::lock_guard lock(m_state->mutex);
        spent.swap(m_state->spent); // released below, outside the lock, on this thread
        if (m_state->stopping || m_state->entries.size() >= size_t(m_state->limit)) {
            dropped = true;
        } else {
            m_state->entries.push_back(std::move(entry));
            m_state->changed.notify_all();
        }
    }
    if (dropped)
        qCWarning(lcKpNetwork) << "network publish list full (" << m_state->limit << "waiting): command" << entry.name
                               << "not sent";
    return !dropped;
}

void CKpNetworkPublisher::StartTimer() {
    std::lock_guard lock(m_state->mutex);
    m_state->timerRunning = true;
    if (!m_state->timer.joinable() && !m_state->stopping) m_state->timer = std::thread(timerLoop, m_state);
    m_state->changed.notify_all();
}

void CKpNetworkPublisher::StopTimer() {
    std::lock_guard lock(m_state->mutex);
    m_state->timerRunning = false;
}

bool CKpNetworkPublisher::IsTimerRunning() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->timerRunning;
}

qsizetype CKpNetworkPublisher::Pending() const {
    std::lock_guard lock(m_state->mutex);
    return qsizetype(m_state->entries.size()) + (m_state->busy ? 1 : 0);
}

qsizetype CKpNetworkPublisher::Sent() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->sent;
}

bool CKpNetworkPublisher::WaitIdle(int ms) const {
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, std::chrono::milliseconds(ms),
                                     [&] { return m_state->entries.empty() && !m_state->busy; });
}

// --- the buffer's publish list -------------------------------------------------------------------

CKpCommandsPublish::CKpCommandsPublish(IKpPresentation* presentation, int periodMs)
    : CKpCommands(presentation), m_publisher(std::make_unique<CKpNetworkPublisher>(periodMs)) {}

CKpCommandsPublish::~CKpCommandsPublish() { Clear(true); }

KpPublishEntry MakePublishEntry(IKpCommand* copy, const QString& dataFolder, QList<kp::ComPtr<IDispatch>> sinks) {
    KpPublishEntry entry;
    entry.sinks = std::move(sinks);
    copy->get_Name(&entry.name);
    QString folder = dataFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    if (kp::ComPtr<IKpAttachFileInfo> info = kp::query<IKpAttachFileInfo>(copy)) {
        int32_t count = 0;
        info->GetAttachFileCount(&count);
        for (int32_t i = 0; i < count && i < 64; ++i) {
            QString path;
            info->GetAttachFile(i, &path);
            const QString newName = kp::network::PublishedFileName(entry.name, path);
            info->SetAttachFilePath(i, kp::network::TempFolder(), newName);
            entry.files.append({path, folder + kp::network::TempFolder() + newName});
        }
    }
    QString xml;
    copy->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &xml);
    LONG attachLength = 0;
    char* attach = nullptr;
    copy->get_AttachInfoTotalSize(&attachLength);
    copy->get_AttachInfo(&attach);
    entry.record = kp::network::BuildRecord(xml, attach, attach ? int32_t(attachLength) : 0);
    return entry;
}

void CKpCommandsPublish::Add(IKpCommand* copy) {
    if (!copy) return;
    QList<kp::ComPtr<IDispatch>> sinks;
    IKpDocumentServices* services = kp::commands::servicesOf(m_presentation);
    if (!services || services->GetNetworkSinks(&sinks) == E_NOTIMPL) {
        // A document that cannot name its sinks has no transport to send
        // through: the copy stays in the list itself (command-level
        // harnesses read it there).
        CKpCommands::Add(copy);
        ++m_published;
        return;
    }
    // Everything the sending thread needs is made here, on the
    // user-interface thread; the copy is done with then.
    QString dataFolder;
    services->GetDataFolder(&dataFolder);
    KpPublishEntry entry = MakePublishEntry(copy, dataFolder, std::move(sinks));
    copy->Release();
    if (m_publisher->Append(std::move(entry))) ++m_published;
}

void CKpCommandsPublish::StartTimer() { m_publisher->StartTimer(); }
void CKpCommandsPublish::StopTimer() { m_publisher->StopTimer(); }
bool CKpCommandsPublish::IsTimerRunning() const { return m_publisher->IsTimerRunning(); }

// --- the buffer's network receive ----------------------------------------------------------------

bool CKpCommandsBuffer::CheckNetRecord(const uint8_t* data, int64_t size, QString* why) {
    return kp::network::ReadRecord(data, size, nullptr, why);
}

HRESULT CKpCommandsBuffer::MakeNetCommand(const uint8_t* data, int64_t size, IKpCommand** command) const {
    if (!command) return E_POINTER;
    *command = nullptr;
    kp::network::Record record;
    QString why;
    if (!kp::network::ReadRecord(data, size, &record, &why)) {
        qCWarning(lcKpNetwork) << "network record refused:" << why;
        return E_INVALIDARG;
    }
    kp::xml::Result parsed;
    kp::xml::Document document = kp::xml::Document::fromXml(record.xml, &parsed);
    if (!parsed) {
        qCWarning(lcKpNetwork) << "network record refused: its text does not parse:" << parsed.message;
        return E_INVALIDARG;
    }
    const kp::xml::Element root = document.documentElement();
    const QString name = root.attributeOr("Name", QString());
    kp::ComPtr<IKpCommand> made;
    if (!kp::network::IsPlainCommandName(name) || FAILED(CreateCommandByName(name, made.put())) || !made) {
        qCWarning(lcKpNetwork) << "network record refused: no command is named" << name.left(80);
        return E_INVALIDARG;
    }
    if (!record.attachment.isEmpty()) {
        char* bytes = static_cast<char*>(std::malloc(size_t(record.attachment.size())));
        if (!bytes) return E_OUTOFMEMORY;
        std::memcpy(bytes, record.attachment.constData(), size_t(record.attachment.size()));
        made->put_AttachInfo(bytes);
        made->put_AttachInfoTotalSize(LONG(record.attachment.size()));
    }
    made->put_NetCommand(VARIANT_TRUE);
    if (FAILED(made->FromXmlElement(document, root, LoadFileOption(loadBaseInformation | loadNetworkInformation)))) {
        qCWarning(lcKpNetwork) << "network record refused: command" << name << "does not read";
        return E_INVALIDARG;
    }
    // The attached bytes travel beside the text; the text's own count is not trusted.
    made->put_AttachInfoTotalSize(LONG(record.attachment.size()));
    CommandExecuteType type = cmdExecuteYes;
    made->get_ExecuteType(&type);
    if (type == cmdExecuteNot) made->put_ExecuteType(cmdExecuteYes);
    *command = made.detach();
    return S_OK;
}
