/*
 * Performs commands and files them in the local history, moves them between the undo and redo
 * lists, makes commands from their names and groups history commands for playback. AddCommand is
 * the way in: it stamps and executes a command, hands a copy to the publisher when a network sink
 * is connected, then files the original in the history and on the undo list. UndoCommand and
 * RedoCommand move the same pointer between two lists that own nothing, and each step adds a
 * separate record to the history. The factory functions share one static table of names and class
 * makers. Playback is passed on to an engine that receives batches in the order given.
 */
#include "canvas/commands/KpCommandsBuffer.h"

#include <map>

#include "canvas/commands/KpCommandImpl.h"
#include "canvas/commands/KpCommandInsertQuestion2NewSlide.h"
#include "canvas/commands/KpCommandItemContentChange.h"
#include "canvas/commands/KpCommandItemCreate.h"
#include "canvas/commands/KpCommandItemDataUpdate.h"
#include "canvas/commands/KpCommandItemPixelDelete.h"
#include "canvas/commands/KpCommandItemRangeDelete.h"
#include "canvas/commands/KpCommandItemRangeGroup.h"
#include "canvas/commands/KpCommandItemRangeMirror.h"
#include "canvas/commands/KpCommandItemUngroup.h"
#include "canvas/commands/KpCommandItemsClone.h"
#include "canvas/commands/KpCommandItemsPaste.h"
#include "canvas/commands/KpCommandItemsAdjust.h"
#include "canvas/commands/KpCommandItemsChangePos.h"
#include "canvas/commands/KpCommandItemsFlip.h"
#include "canvas/commands/KpCommandItemsPropertyChange.h"
#include "canvas/commands/KpCommandItemsTransform.h"
#include "canvas/commands/KpCommandItemsTranslateAndClone.h"
#include "canvas/commands/KpCommandSlideChange.h"
#include "canvas/commands/KpCommandSlideCreate.h"
#include "canvas/commands/KpCommandSlidePaste.h"
#include "canvas/commands/KpCommandSlideTransform.h"
#include "canvas/commands/KpCommandSlidesChangeBackFile.h"
#include "canvas/commands/KpCommandSlidesChangeColor.h"
#include "canvas/commands/KpCommandSlidesChangePos.h"
#include "canvas/commands/KpCommandSlidesDelete.h"
#include "canvas/commands/KpCommandSlidesPropertyChange.h"
#include "canvas/commands/KpCommandTemplateDataUpdate.h"
#include "canvas/commands/KpInsertQuestion2CurrentSlide.h"
#include "helpers/KpHelperSystem.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <typeinfo>

// --- lists ----------------------------------------------------------------------------------

void CKpCommands::Add(IKpCommand* command) { m_list.append(command); }

// With `release` false the pointers are merely forgotten, which is what the undo, redo and net
// lists need because they own no references. With it true, each non-null entry gives up one
// reference, so only a list that owns its commands may ask for that.
void CKpCommands::Clear(bool release) {
    if (release) {
        // Taken out first, so a command released here never sees the list holding it.
        const QList<IKpCommand*> list = std::exchange(m_list, {});
        for (IKpCommand* command : list)
            if (command) command->Release();
    }
    m_list.clear();
}

// The undo and redo lists point at commands kept alive by the history alone. They are emptied
// first and without releasing, so neither still names a command when the history gives up its
// references, and no command is released twice.
CKpCommandsLocal::~CKpCommandsLocal() {
    m_undo.Clear(false);
    m_redo.Clear(false);
    Clear(true);
}

// --- the buffer -------------------------------------------------------------------------------

CKpCommandsBuffer::CKpCommandsBuffer(IKpPresentation* presentation)
    : CKpCommands(presentation), m_local(presentation), m_publish(presentation), m_net(presentation),
      m_playback(std::make_unique<kp::playback::CKpCommandsPlayback>()) {
    // The callback captures the bare presentation pointer and takes no reference, so the
    // presentation has to outlive the playback engine. The rectangle is simply made huge so that
    // the whole view is repainted.
    m_playback->SetRedraw([presentation] {
        if (presentation) presentation->RepaintRect(0, 0, 1e6f, 1e6f, VARIANT_TRUE);
    });
}

CKpCommandsBuffer::~CKpCommandsBuffer() {
    // The timer stops before the member lists are torn down. The net list is then emptied without
    // releasing, since adding to it took no reference.
    m_publish.StopTimer();
    m_net.Clear(false);
}

// The order matters here: start stamp, execution, end stamp, publishing, filing. The published
// copy is taken after execution, so it carries what the command recorded while being performed. A
// null command and one with a wait time both answer S_OK with no effect.
HRESULT CKpCommandsBuffer::AddCommand(IKpCommand* command) {
    if (!command) return S_OK;
    uint64_t waitTime = 0;
    command->get_WaitTime(&waitTime);
    if (waitTime != 0) return S_OK;  // neither performed nor filed

    VARIANT_BOOL net = VARIANT_FALSE;
    uint64_t startTime = 0;
    command->get_NetCommand(&net);
    command->get_StartTime(&startTime);
    // A local command that already has a start time keeps it, so a caller can stamp the moment an
    // action really began. A received command is stamped again with this machine's clock, and the
    // end time below follows the same rule.
    if (net || startTime == 0) command->put_StartTime(KpHelperSystem::GetTimeNanoseconds());
    if (!net) command->put_NetID(KpHelperSystem::GetTimeNanoseconds());  // a received command keeps its NetID

    command->Execute(cmdExecuteAsOwn);

    uint64_t endTime = 0;
    command->get_EndTime(&endTime);
    if (net || endTime == 0) command->put_EndTime(KpHelperSystem::GetTimeNanoseconds());
    // The batch number is that of the current editing run; SplitByBatch later groups commands by
    // it.
    command->put_CommandBatchNumber(m_local.BatchNumber());

    // Received commands are left out, otherwise each would be sent back to the peers it came from.
    if (!net && m_presentation && isPublished(command)) {
        VARIANT_BOOL sink = VARIANT_FALSE;
        if (IKpDocumentServices* services = kp::commands::servicesOf(m_presentation)) services->HasNetworkSink(&sink);
        if (sink) {
            // The timer follows the sink without any notification: the first published command
            // that finds a sink starts it, and the first that finds none stops it.
            if (!m_publish.IsTimerRunning()) m_publish.StartTimer();
            IKpCommand* copy = nullptr;
            if (SUCCEEDED(command->GetPublishCommand(&copy)) && copy) {
                // Only the copy is marked as a net command; the original stays local in the
                // history and on the undo list.
                copy->put_NetCommand(1);
                m_publish.Add(copy);  // the list holds the copy's one reference
            }
        } else if (m_publish.IsTimerRunning()) {
            m_publish.StopTimer();
        }
    }

    // Only "not performed" is turned into "performed", as the command has just been executed.
    // Another type set beforehand stands.
    CommandExecuteType type = cmdExecuteYes;
    command->get_ExecuteType(&type);
    if (type == cmdExecuteNot) command->put_ExecuteType(cmdExecuteYes);

    command->AddRef();  // the history's reference
    m_local.Add(command);
    // A new command ends the chance to redo what was undone before it. The dropped commands are
    // not released, because the history still owns them and keeps them for replay.
    m_local.RedoList().Clear(false);
    m_local.UndoList().Add(command);
    return S_OK;
}

// Only slide creation is looked at more closely; a command of another name is published. A slide
// created as one of the two transparent types stays local, and one without the attribute counts as
// "Normal" and is published.
bool CKpCommandsBuffer::isPublished(IKpCommand* command) const {
    QString name;
    command->get_Name(&name);
    if (name.compare(QLatin1String("Slide_Create"), Qt::CaseInsensitive) != 0) return true;
    // The slide type travels in the command's own attribute "SlideType".
    QString text;
    // The type is read from the command's own XML, so this function needs no knowledge of the
    // concrete command class.
    command->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &text);
    const kp::xml::Document document = kp::xml::Document::fromXml(text);
    const QString type = document.documentElement().attributeOr(QStringLiteral("SlideType"), QStringLiteral("Normal"));
    return type.compare(QLatin1String("Transparent"), Qt::CaseInsensitive) != 0 &&
           type.compare(QLatin1String("Transparent_PPT"), Qt::CaseInsensitive) != 0;
}

// Files an undo or redo as a history entry of its own, leaving the original entry as it was. `t0`
// is read before the action and the end time after it, so the record spans its duration. The copy
// goes into the history only, never onto the undo or redo list. If no copy can be made, the undo
// or redo still stands, but without a record.
void CKpCommandsBuffer::recordCopy(IKpCommand* command, uint64_t t0, CommandExecuteType type) {
    IKpCommand* copy = nullptr;
    command->GetCopyCommand(&copy);
    if (!copy) return;
    uint64_t target = 0;
    command->get_TargetNetID(&target);
    copy->put_StartTime(t0);
    // The record is a separate command and needs its own NetID; the target NetID is carried over
    // from the original.
    copy->put_NetID(KpHelperSystem::GetTimeNanoseconds());
    copy->put_TargetNetID(target);
    copy->put_ExecuteType(type);
    copy->put_CommandBatchNumber(m_local.BatchNumber());
    // The record is kept without attached bytes. The field is set to null before the buffer is
    // freed, so the copy is not left pointing at freed memory.
    char* attach = nullptr;
    copy->get_AttachInfo(&attach);
    if (attach) {
        copy->put_AttachInfo(nullptr);
        std::free(attach);
    }
    copy->put_EndTime(KpHelperSystem::GetTimeNanoseconds());
    m_local.Add(copy);  // the history owns the copy's one reference
}

namespace {
// The shape pen's recognition record only keeps the strokes for the lesson's
// replay; it takes back nothing by itself. It follows the creation of the
// figure it made, and the teacher's undo takes both back as one step (an undo
// that changed nothing on the page came first otherwise).
bool goesWithTheCommandBefore(IKpCommand* command) {
    QString name;
    return command && SUCCEEDED(command->get_Name(&name)) && name == QLatin1String("Item_Recognize");
}
} // namespace

// Takes back one visible step, which may be several commands. With the undo list [Item_Create,
// Item_Recognize], the first pass takes Item_Recognize and sets `more`, the second takes
// Item_Create and clears it. The redo list is then [Item_Recognize, Item_Create], so its last
// entry is the creation, as RedoCommand expects. An empty list answers S_OK.
HRESULT CKpCommandsBuffer::UndoCommand() {
    if (m_local.UndoList().IsEmpty()) return S_OK;
    bool more = true;
    while (more && !m_local.UndoList().IsEmpty()) {
        const uint64_t t0 = KpHelperSystem::GetTimeNanoseconds();
        // Moving the pointer from list to list changes no reference count; the history's reference
        // keeps the command alive throughout.
        IKpCommand* command = m_local.UndoList().TakeLast();
        // Asked of the command just taken, so a recognition record pulls in the one before it,
        // while an ordinary command ends the loop.
        more = goesWithTheCommandBefore(command);
        command->Undo();
        m_local.RedoList().Add(command);
        recordCopy(command, t0, cmdExecuteUndo);
    }
    return S_OK;
}

// Mirrors UndoCommand. From the redo list [Item_Recognize, Item_Create] it redoes the creation,
// sees that the new last entry is a recognition record and redoes that too, which restores the
// original order on the undo list.
HRESULT CKpCommandsBuffer::RedoCommand() {
    if (m_local.RedoList().IsEmpty()) return S_OK;
    bool first = true;
    // `first` lets one command through whatever its name; after that, only recognition records
    // continue the step.
    while (!m_local.RedoList().IsEmpty() && (first || goesWithTheCommandBefore(m_local.RedoList().Last()))) {
        first = false;
        const uint64_t t0 = KpHelperSystem::GetTimeNanoseconds();
        IKpCommand* command = m_local.RedoList().TakeLast();
        command->Redo();
        m_local.UndoList().Add(command);
        recordCopy(command, t0, cmdExecuteRedo);
    }
    return S_OK;
}

HRESULT CKpCommandsBuffer::IsUndoCommand(VARIANT_BOOL* can) const {
    if (!can) return E_POINTER;
    *can = m_local.UndoList().IsEmpty() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

HRESULT CKpCommandsBuffer::IsRedoCommand(VARIANT_BOOL* can) const {
    if (!can) return E_POINTER;
    *can = m_local.RedoList().IsEmpty() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

// --- the factory ------------------------------------------------------------------------------

namespace {

// Makes the command; with arguments, hands them to it first and gives it
// back only when it takes them.
template <class C>
HRESULT make(IKpPresentation* presentation, IKpDocumentServices* services, KpCommandArguments* arguments,
             IKpCommand** out) {
    // On failure `*out` is left untouched, and makeByName sets it to null. A refused command is
    // released here, since its creating reference would otherwise leak. A Create that succeeds but
    // yields no object counts as E_FAIL.
    C* command = nullptr;
    const HRESULT hr = C::Create(presentation, services, &command);
    if (FAILED(hr) || !command) return FAILED(hr) ? hr : E_FAIL;
    if (arguments) {
        const HRESULT taken = command->SetArguments(*arguments);
        if (FAILED(taken)) {
            command->Release();
            return taken;
        }
    }
    *out = command;
    return S_OK;
}

// Makes the command without arguments, as CreateCommandByName does.
template <class C>
HRESULT makePlain(IKpPresentation* presentation, IKpDocumentServices* services, IKpCommand** out) {
    C* command = nullptr;
    const HRESULT hr = C::Create(presentation, services, &command);
    if (FAILED(hr) || !command) return FAILED(hr) ? hr : E_FAIL;
    *out = command;
    return S_OK;
}

// Whether the command is exactly of class C; if so, what it is bound to.
template <class C>
bool boundAs(IKpCommand* command, IKpPresentation** presentation, IKpDocumentServices** services) {
    // The type must match exactly, so a class derived from C is turned down too; this is what
    // makes the static_cast below valid. Null is tested first because typeid on a dereferenced
    // null pointer throws.
    if (!command || typeid(*command) != typeid(C)) return false;
    const C* own = static_cast<const C*>(command);
    *presentation = own->m_presentation;
    *services = own->m_services;
    return true;
}

using Maker = HRESULT (*)(IKpPresentation*, IKpDocumentServices*, KpCommandArguments*, IKpCommand**);

// Ties a name to two ways of making its class: `maker` can hand over arguments, while `direct` is
// given out by DirectMakerOf to callers that want to skip the name lookup.
struct FactoryRow {
    std::u16string_view name;
    Maker maker;  // null: the command's class is not part of this build
    CKpCommandsBuffer::DirectMaker direct;
};

// Instantiates the three functions for one class, so a table entry cannot mix the makers of
// different classes.
template <class C>
constexpr FactoryRow row(std::u16string_view name) {
    return {name, &make<C>, {&makePlain<C>, &boundAs<C>}};
}

// Compared in this order, exactly and with regard to case.
const FactoryRow kFactory[] = {
    row<CKpCommandItemCreate>(u"Item_Create"),
    row<CKpCommandSlideChange>(u"Slide_Change_Show"),
    row<CKpCommandSlidesChangeBackFile>(u"Slide_Change_BackFile"),
    row<CKpCommandSlidesChangeColor>(u"Slides_Change_Color"),
    row<CKpCommandSlidesChangePos>(u"Slide_Change_Pos"),
    row<CKpCommandSlideCreate>(u"Slide_Create"),
    row<CKpCommandSlidePaste>(u"Slide_Paste"),
    row<CKpCommandSlideTranslate>(u"Slide_Translate"),
    row<CKpCommandSlideTranslateAndScale>(u"Slide_Translate_And_Scale"),
    row<CKpCommandSlidesDelete>(u"Slides_Delete"),
    row<CKpCommandItemRangeMirror>(u"ItemRange_Mirror"),
    row<CKpCommandItemsPropertyChange>(u"ItemsProperty_Change"),
    row<CKpCommandSlidesPropertyChange>(u"SlidesProperty_Change"),
    row<CKpCommandTemplateDataUpdate>(u"Template_DataUpdate"),
    row<CKpCommandItemRangeDelete>(u"ItemRange_Delete"),
    row<CKpCommandItemsFlip>(u"Item_Flip"),
    row<CKpCommandItemsRotate>(u"Item_Rotate"),
    row<CKpCommandItemsScale>(u"Item_Scale"),
    row<CKpCommandItemsTranslate>(u"Item_Translate"),
    row<CKpCommandItemRangeGroup>(u"ItemRange_Group"),
    row<CKpCommandItemUngroup>(u"Item_Ungroup"),
    row<CKpCommandItemsAdjust>(u"Item_Adjust"),
    row<CKpCommandSlideScale>(u"Slide_Scale"),
    row<CKpCommandItemsTranslateAndClone>(u"Item_Translate_And_Clone"),
    row<CKpCommandItemsChangePos>(u"Item_Change_Pos"),
    row<CKpCommandItemPixelDelete>(u"Item_Pixel_Delete"),
    row<CKpCommandItemsClone>(u"Item_Clone"),
    row<CKpCommandItemsPaste>(u"Item_Paste"),
    row<CKpCommandItemDataUpdate>(u"Item_DataUpdate"),
    row<CKpCommandInsertQuestion2NewSlide>(u"InsertQuestion_NewSlide"),
    row<CKpInsertQuestion2CurrentSlide>(u"InsertQuestion_CurrentSlide"),
    row<CKpCommandItemContentChange>(u"Item_Content_Change"),
};

struct OldName {
    const char16_t* stored;
    const char16_t* readAs;
};
// Applied once, not repeatedly: the new name is not looked up here again. "Item_Translate" is also
// a current factory name, so the mapping must be used only for names from old-format files, or a
// plain translation would turn into translate-and-clone. "Item_Recognize" has no row in kFactory.
const OldName kOldNames[] = {
    {u"Slide_Change_Color", u"Slides_Change_Color"},
    {u"Item_Delete", u"ItemRange_Delete"},
    {u"Item_Translate", u"Item_Translate_And_Clone"},
    {u"Recognized_Item", u"Item_Recognize"},
    {u"Slide_Delete", u"Slides_Delete"},
};

} // namespace

const QStringList& CKpCommandsBuffer::FactoryNames() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const QStringList names = [] {
        QStringList list;
        for (const FactoryRow& row : kFactory) list << QString::fromUtf16(row.name.data(), qsizetype(row.name.size()));
        return list;
    }();
    return names;
}

QString CKpCommandsBuffer::MapOldName(const QString& storedName) {
    for (const OldName& row : kOldNames)
        if (storedName == QStringView(row.stored)) return QString::fromUtf16(row.readAs);
    return storedName;
}

namespace {
// Whether the n code units at a and b are the same, compared four at a time
// (the names are short, so this costs less than a call).
inline bool sameUtf16(const char16_t* a, const char16_t* b, size_t n) {
    // `i` is shared by both loops so that the second picks up where the first stopped. For the 10
    // units of "Item_Scale", the first loop compares units 0 to 7 in two steps and the second
    // compares 8 and 9.
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t x, y;
        // Copying with memcpy avoids reading a uint64_t through a char16_t pointer, which could
        // break alignment and aliasing rules.
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y) return false;
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The factory row of that exact name, or null.
const FactoryRow* factoryRow(const QString& name) {
    // The lengths are known, so most rows are passed over without a comparison.
    const std::u16string_view text(reinterpret_cast<const char16_t*>(name.constData()), size_t(name.size()));
    for (const FactoryRow& row : kFactory)
        if (row.name.size() == text.size() && sameUtf16(row.name.data(), text.data(), text.size())) return &row;
    return nullptr;
}

// E_FAIL for an unknown name, E_NOTIMPL for a command this build cannot
// make, otherwise what making it answered.
HRESULT makeByName(IKpPresentation* presentation, IKpDocumentServices* services, const QString& name,
                   KpCommandArguments* arguments, IKpCommand** command) {
    // Both public ways of making a command come through here. The output is non-null only with
    // S_OK, whatever the maker left in it.
    const FactoryRow* row = factoryRow(name);
    if (!row) return E_FAIL;
    if (!row->maker) {
        qCWarning(lcKpCommands) << "the command" << name << "cannot be made by this build";
        return E_NOTIMPL;
    }
    const HRESULT hr = row->maker(presentation, services, arguments, command);
    if (FAILED(hr) || !*command) {
        *command = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    return S_OK;
}
} // namespace

CKpCommandsBuffer::DirectMaker CKpCommandsBuffer::DirectMakerOf(const QString& name) {
    const FactoryRow* row = factoryRow(name);
    // Both function pointers are null when the name is unknown or its row has no maker, so a
    // caller must test them before use.
    return row && row->maker ? row->direct : DirectMaker{};
}

HRESULT CKpCommandsBuffer::CreateCommandByName(const QString& name, IKpCommand** command) const {
    if (!command) return E_POINTER;
    *command = nullptr;
    // Asked for again on each call until the services exist, then kept. The member is mutable
    // because this method is const.
    if (!m_services) m_services = kp::commands::servicesOf(m_presentation);
    const HRESULT hr = makeByName(m_presentation, m_services, name, nullptr, command);
    // Callers see only E_NOTIMPL or E_FAIL as failures; MakeCommand, in contrast, passes on the
    // exact code.
    return (FAILED(hr) && hr != E_NOTIMPL) ? E_FAIL : hr;
}

HRESULT CKpCommandsBuffer::MakeCommand(IKpPresentation* presentation, const QString& name,
                                       KpCommandArguments& arguments, IKpCommand** command) {
    if (!command) return E_POINTER;
    *command = nullptr;
    const HRESULT hr = makeByName(presentation, kp::commands::servicesOf(presentation), name, &arguments, command);
    // E_FAIL can also come from creating the command or from its SetArguments, so the name is
    // looked up again before the log blames it.
    if (hr == E_FAIL && !factoryRow(name)) qCWarning(lcKpCommands) << "no command is called" << name;
    return hr;
}

HRESULT CKpCommandsBuffer::SubmitCommand(IKpPresentation* presentation, const QString& name,
                                         KpCommandArguments& arguments) {
    if (!presentation) return E_FAIL;
    // Holds the creating reference and gives it up on return. The command lives on only if filing
    // it took another reference, as the buffer's AddCommand does.
    kp::ComPtr<IKpCommand> command;
    const HRESULT made = MakeCommand(presentation, name, arguments, command.put());
    if (FAILED(made)) return made;
    return presentation->AddCommand(command.get());
}

// --- playback ---------------------------------------------------------------------------------

void CKpCommandsBuffer::ResetPlayback() {
    // Clearing the groups also gives up the references they hold on their commands.
    m_playback->Reset();
    m_playbackGroups.clear();
}

void CKpCommandsBuffer::StartGroupPlayback(const QList<QList<KpCommandBatch>>& groups) {
    // The grouped form is kept for PlaybackGroups, while the engine gets one flat list in slide
    // order. Batches 1 and 3 of one slide followed by batch 2 of the next play as 1, 3, 2; they
    // are not sorted again across slides.
    m_playbackGroups = groups;
    QList<KpCommandBatch> batches;
    for (const QList<KpCommandBatch>& slide : groups) batches += slide;
    m_playback->PlayBatches(batches, false, false);
}

void CKpCommandsBuffer::FinishPlayback() { m_playback->FinishNow(); }

// The result holds bare pointers without references, valid only while the history keeps the
// commands. An empty id list finds nothing.
QList<IKpCommand*> CKpCommandsBuffer::CollectItemCommands(const QList<uint64_t>& itemNetIds) const {
    QList<IKpCommand*> found;
    if (itemNetIds.isEmpty()) return found;
    for (IKpCommand* command : m_local.Items()) {
        for (uint64_t id : itemNetIds) {
            LONG need = 0;
            if (SUCCEEDED(command->IsNeedItemCommands(id, &need)) && need) {
                found.append(command);
                // Leaving at the first matching item keeps a command that concerns several of them
                // from being listed more than once.
                break;
            }
        }
    }
    return found;
}

QList<KpCommandBatch> CKpCommandsBuffer::SplitByBatch(const QList<IKpCommand*>& commands) {
    // The map's key order gives the ascending batch numbers. Commands with batches 3, 1, 3 become
    // a group 1 with one command and a group 3 with two, in their given order. Null entries are
    // skipped.
    std::map<int32_t, QList<IKpCommand*>> byBatch;
    for (IKpCommand* command : commands) {
        if (!command) continue;
        int32_t batch = 0;
        command->get_CommandBatchNumber(&batch);
        byBatch[batch].append(command);
    }
    QList<KpCommandBatch> groups;
    for (auto& [batch, list] : byBatch) {
        KpCommandBatch group{batch, {}};
        for (IKpCommand* command : list) group.commands.append(kp::ComPtr<IKpCommand>(command));
        groups.append(std::move(group));
    }
    return groups;
}
