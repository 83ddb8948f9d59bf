// Command files: an XML document with the root "CommandPump" and its
// "LocalCommands" batches of "Command" elements, written from the command
// history and read back into it. Files without "Tev-Version" are in the old
// format: older command names are mapped and execute types renumbered.
#include "canvas/commands/KpCommandImpl.h"
#include "canvas/commands/KpCommandKept.h"
#include "canvas/commands/KpCommandsBuffer.h"

#include "helpers/KpHelperString.h"
#include "helpers/KpHelperXml.h"
#include "helpers/KpOpenTable.h"

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

const QString kRoot = QStringLiteral("CommandPump");
const QString kLocal = QStringLiteral("LocalCommands");
constexpr const char* kCommand = "Command";
constexpr int32_t kVersion = 5;

// A non-negative 32-bit count in an attribute; absent reads 0; false when the
// text is not such a number.
bool readCount(const kp::xml::Element& element, const QString& name, int64_t limit, int64_t& value) {
    value = 0;
    const std::optional<QString> text = element.attribute(name);
    if (!text) return true;
    bool ok = false;
    const qlonglong v = text->trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > limit) return false;
    value = v;
    return true;
}

// A name of a batch's commands as it stands in the file, with the name the
// command is made by and, once the document has made one command of it with
// the buffer's own factory, that factory's maker: later commands of the name
// are made by it directly, bound as the first one was.
struct NameEntry {
    std::string stored;
    QString name;
    bool tried = false;  // the first command of the name has been made
    CKpCommandsBuffer::DirectMaker direct;
    IKpPresentation* presentation = nullptr;
    IKpDocumentServices* services = nullptr;
};

// The names of a batch's commands, so that a name met again is not
// converted or looked up again. A few names make up nearly every file; the
// last one met is tried first.
class NameCache {
public:
    // The entry for the stored UTF-8 text; `make` gives its name on a miss.
    template <typename Make>
    NameEntry& lookup(const char* stored, Make&& make) {
        // strcmp: one pass over the text, without first measuring it.
        if (m_last < m_entries.size() && std::strcmp(m_entries[m_last].stored.c_str(), stored) == 0)
            return m_entries[m_last];
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (std::strcmp(m_entries[i].stored.c_str(), stored) == 0) {
                m_last = i;
                return m_entries[i];
            }
        }
        if (m_entries.size() == kLimit) m_entries.pop_back();  // files with many names: the newest stays
        NameEntry entry;
        entry.stored = stored;
        entry.name = make(stored);
        m_entries.push_back(std::move(entry));
        m_last = m_entries.size() - 1;
        return m_entries[m_last];
    }

private:
    static constexpr size_t kLimit = 16;
    std::vector<NameEntry> m_entries;
    size_t m_last = 0;
};

} // namespace

HRESULT CKpCommandsBuffer::SaveCommandPump(const QString& path, SaveFileOption option,
                                           const QList<QList<IKpCommand*>>& lists) const {
    kp::xml::Document document;
    document.setPrintOnly();  // saved and dropped: the commands go in as text
    const kp::xml::Element root = document.createElement(kRoot);
    root.setAttributeInt32("Tev-Version", kVersion);
    KpHelperXml::SetAttrInt64(root, "StartTime", m_startTime);
    document.setDocumentElement(root);
    kp::xml::Element local = document.createElement(kLocal);
    KpHelperXml::SetAttrInt(local, "BatchNumber", m_local.BatchNumber(), 0);
    local = document.documentElement().appendChild(local);
    // A command that concerns several slides stands in several lists; it is
    // written once, where it first appears, so the file reads back whole
    // (the reader takes every NetID once).
    size_t total = 0;
    for (const QList<IKpCommand*>& list : lists) total += size_t(list.size());
    kp::KeySet written(total);
    kp::xml::ChildWriter commands(local);
    for (const QList<IKpCommand*>& list : lists) {
        for (IKpCommand* command : list) {
            if (!command || !written.insert(uint64_t(reinterpret_cast<uintptr_t>(command)))) continue;
            commands.append("Command", [&](const kp::xml::Document& d, const kp::xml::Element& element) {
                command->ToXmlElement(d, element, option);
            });
        }
    }
    commands.place();
    const kp::xml::Result saved = document.saveFile(path);
    if (!saved) {
        qCWarning(lcKpCommands) << "command file" << path << "not written:" << saved.message;
        return E_FAIL;
    }
    return S_OK;
}

QList<IKpCommand*> CKpCommandsBuffer::RecordedCommands() const {
    const QList<IKpCommand*>& history = m_local.Items();
    const qsizetype from = qBound<qsizetype>(0, m_startMark, history.size());
    return history.mid(from);
}

HRESULT CKpCommandsBuffer::LoadCommandPump(const QString& path, KpCommandLoadReport* report) {
    KpCommandLoadReport local;
    KpCommandLoadReport& out = report ? *report : local;
    kp::xml::Result loaded;
    const kp::xml::Document document = kp::xml::Document::fromFile(path, &loaded);
    if (!loaded) {
        out.errors << QStringLiteral("the command file %1 does not load: %2").arg(path, loaded.message);
        qCWarning(lcKpCommands) << out.errors.last();
        return E_FAIL;
    }
    const kp::xml::Element root = document.documentElement();
    if (root.tagName() != kRoot) {
        out.errors << QStringLiteral("the file %1 is not a command file (root %2)").arg(path, root.tagName());
        qCWarning(lcKpCommands) << out.errors.last();
        return E_FAIL;
    }

    m_oldFormat = KpHelperXml::GetAttrInt(root, "Tev-Version", 0) == 0;
    KpHelperXml::GetAttrInt64(root, "StartTime", m_startTime);
    if (m_oldFormat) {
        int64_t mark = 0;
        if (!readCount(root, QStringLiteral("StartMark"), std::numeric_limits<int32_t>::max(), mark))
            out.errors << QStringLiteral("StartMark is not a count; 0 is used");
        m_startMark = qsizetype(mark);
        if (!readCount(root, QStringLiteral("StopMark"), std::numeric_limits<int32_t>::max(), mark))
            out.errors << QStringLiteral("StopMark is not a count; 0 is used");
        m_stopMark = qsizetype(mark);
    }
    const LoadFileOption option = m_oldFormat ? (loadBaseInformation | loadOldDpbInformation)
                                              : (loadBaseInformation | loadDPBInformation);
    const int refusedBefore = out.refused;
    const qsizetype errorsBefore = out.errors.size();
    for (kp::xml::Element batch = root.firstChildElement(kLocal); batch; batch = batch.nextSiblingElement(kLocal))
        LoadLocalCommands(batch, document, option, out, true);
    return out.refused > refusedBefore || out.errors.size() > errorsBefore ? S_FALSE : S_OK;
}

HRESULT CKpCommandsBuffer::LoadLocalCommands(const kp::xml::Element& element, const kp::xml::Document& document,
                                             LoadFileOption option, KpCommandLoadReport& report, bool dropRead) {
    // The local batch number becomes the stored one plus 1. It never goes
    // back (a later run must not join an earlier batch) and a number that
    // cannot be increased is refused.
    int64_t stored = 0;
    if (readCount(element, QStringLiteral("BatchNumber"), std::numeric_limits<int32_t>::max() - 1, stored)) {
        m_local.SetBatchNumber(std::max(m_local.BatchNumber(), int32_t(stored + 1)));
    } else {
        report.errors << QStringLiteral("BatchNumber \"%1\" refused; the batch number stays %2")
                             .arg(element.attributeOr("BatchNumber", QString()))
                             .arg(m_local.BatchNumber());
        qCWarning(lcKpCommands) << report.errors.last();
    }

    // NetIDs met so far, so a command written twice (once per slide it
    // concerns) enters the history once.
    kp::KeySet known(size_t(m_local.Items().size()));
    for (IKpCommand* command : m_local.Items()) {
        uint64_t id = 0;
        command->get_NetID(&id);
        if (id) known.insert(id);
    }

    const bool oldFormat = int32_t(option) & loadOldDpbInformation;
    IKpDocumentServices* services = kp::commands::servicesOf(m_presentation);
    NameCache names;
    HRESULT result = S_OK;
    int position = 0;
    // A command read or refused leaves the document when asked to (after
    // the next one is found).
    struct Dropped {
        const kp::xml::Element& parent;
        const kp::xml::Element& child;
        bool on;
        ~Dropped() {
            if (on) parent.discardChild(child);
        }
    };
    kp::xml::Element next;
    for (kp::xml::Element child = element.firstChildElement(kCommand); child; child = next) {
        next = child.nextSiblingElement(kCommand);
        const Dropped dropped{element, child, dropRead};
        ++position;
        auto refuse = [&](const QString& why) {
            ++report.refused;
            report.errors << QStringLiteral("command %1 refused: %2").arg(position).arg(why);
            qCWarning(lcKpCommands) << report.errors.last();
            result = S_FALSE;
        };
        // The common attributes in one pass: the name here, the rest in the
        // command's own reading of the element.
        kp::commands::CommonAttributeTexts texts;
        texts.element = &child;
        child.attributesUtf8(kp::commands::kCommonAttributes, texts.values);
        const char* stored = texts.values[kp::commands::attrName];
        if (!stored || !*stored) {
            refuse(QStringLiteral("it has no \"Name\""));
            continue;
        }
        NameEntry& entry = names.lookup(stored, [oldFormat](const char* text) {
            const QString read = QString::fromUtf8(text);
            return oldFormat ? MapOldName(read) : read;
        });
        const QString& name = entry.name;
        kp::ComPtr<IKpCommand> command;
        HRESULT made = S_OK;
        if (entry.direct.make) {
            made = entry.direct.make(entry.presentation, entry.services, command.put());
        } else {
            made = services ? services->CreateCommandByName(name, command.put())
                            : CreateCommandByName(name, command.put());
            if (!entry.tried && SUCCEEDED(made) && command) {
                // The document made it with this factory: the rest of the
                // name's commands are made the same way without asking it.
                entry.tried = true;
                const DirectMaker direct = DirectMakerOf(name);
                if (direct.make && direct.bound(command.get(), &entry.presentation, &entry.services))
                    entry.direct = direct;
            }
        }
        if (FAILED(made) || !command) {
            // A name no factory knows (a plug-in's command, another
            // edition's): the record is kept as it stands, so that the
            // next save writes it back.
            command.reset();
            if (FAILED(CKpCommandKept::Create(m_presentation, services, name, command.put())) || !command) {
                refuse(QStringLiteral("no command is made by the name \"%1\"").arg(name));
                continue;
            }
            qCInfo(lcKpCommands) << "command" << position << "of the unknown name" << name << "kept as read";
        }
        HRESULT read = S_OK;
        {
            const kp::commands::ReadAhead ahead(texts);
            read = command->FromXmlElement(document, child, option);
        }
        if (FAILED(read)) {
            refuse(QStringLiteral("\"%1\" does not read (0x%2)").arg(name).arg(uint32_t(read), 8, 16, QLatin1Char('0')));
            continue;
        }
        if (oldFormat) {
            // Old files number undo and redo 2 and 3, exactly so written.
            const char* type = texts.values[kp::commands::attrExecuteType];
            if (type && std::strcmp(type, "2") == 0) command->put_ExecuteType(cmdExecuteUndo);
            else if (type && std::strcmp(type, "3") == 0) command->put_ExecuteType(cmdExecuteRedo);
        }
        uint64_t netId = 0;
        command->get_NetID(&netId);
        if (netId && !known.insert(netId)) {
            refuse(QStringLiteral("\"%1\" repeats the command %2").arg(name).arg(netId));
            continue;
        }
        m_local.Add(command.detach());  // the history owns the reference
        ++report.loaded;
    }
    return result;
}

void CKpCommandsBuffer::CollectSlideCommands(LONG first, LONG last, bool forSaving,
                                             QList<QList<IKpCommand*>>& lists) const {
    kp::ComPtr<IKpSlides> slides = kp::commands::slidesOf(m_presentation);
    if (!slides) return;
    LONG count = 0;
    slides->get_SlideCount(&count);
    if (count <= 0 || last >= count || first < 0) return;
    for (LONG index = first; index <= last; ++index) {
        kp::ComPtr<IKpSlide> slide;
        uint64_t slideNetId = 0;
        if (FAILED(slides->get_Slide(index, slide.put())) || !slide || FAILED(slide->get_NetID(&slideNetId))) break;
        QList<IKpCommand*> list;
        kp::KeySet inList;  // each command once, without a search of the list
        for (IKpCommand* command : m_local.Items()) {
            LONG need = 0;
            if (forSaving) command->IsNeedToSaveCommands(slideNetId, &need);
            else command->IsNeedSlideCommands(slideNetId, &need);
            if (need && inList.insert(uint64_t(reinterpret_cast<uintptr_t>(command)))) list.append(command);
        }
        lists.append(list);
    }
}
