/*
 * Builds, runs and takes down the object that joins a lesson's slide list, command buffer, pen
 * modules, office link and recording. Commands arrive by direct call or as queued network records,
 * and both ways end in AddCommand, which passes them to m_commands and marks the lesson changed
 * when the undo list has a new last entry. Items and commands are made by name with the help of
 * registered builders. Loading and saving write the document's frame here and leave the slides to
 * m_slides. finalConstruct has to run first, since it makes m_slides and m_commands; finalRelease
 * drops the parts in a fixed order.
 */
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpMarkedDocumentStream.h"
#include "canvas/office/KpOfficeDoc.h"
#include "canvas/storage/KpOpenFolders.h"
#include "canvas/playback/KpRecordingAndPlay.h"
#include "interfaces/KpToolModuleIds.h"
#include "interfaces/IKpItemPlayer.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpSelection.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpSlide.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/document/KpSlides.h"
#include "canvas/document/KpTagTable.h"
#include "canvas/input/KpModules.h"
#include "canvas/items/KpDataOptions.h"
#include "canvas/items/KpGroupItem.h"
#include "canvas/lesson/KpItemsTemplates.h"
#include "canvas/lesson/KpSlideTemplates.h"
#include "canvas/items/KpKeptItem.h"
#include "canvas/camera/KpVisualizer.h"
#include "canvas/lesson/KpActionButton.h"
#include "canvas/lesson/KpQuestion.h"
#include "canvas/items/KpItemRangeBasic.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpHelperXml.h"

#include <cmath>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstring>
#include <mutex>

Q_LOGGING_CATEGORY(lcPresentation, "kp.canvas.presentation")

namespace {
// Keeps the network queue from being run again while it runs.
bool g_netQueueBusy = false;

template <class T>
HRESULT give(T* out, const T& value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}
} // namespace

CKpPresentation::CKpPresentation() = default;

CKpPresentation::~CKpPresentation() = default;

HRESULT CKpPresentation::finalConstruct() {
    // The first lesson of the program clears the unpacked lessons a program that ended without closing them left.
    static std::once_flag swept;
    // call_once also makes a second thread that opens a lesson at the same moment wait until the
    // sweep is done.
    std::call_once(swept, [] { kp::storage::RemoveLeftoverOpenFolders(); });
    CKpSlides* slides = nullptr;
    HRESULT hr = CKpSlides::createObject(&slides);
    if (FAILED(hr) || !slides) return E_FAIL;
    slides->SetPresentation(this);
    // A plain pointer that keeps the reference from createObject; finalRelease gives it back with
    // Release.
    m_slides = slides;
    m_office = CKpOfficeDoc::create();
    if (!m_office) return E_FAIL;
    m_office->SetPresentation(this);
    m_ownCommands = std::make_unique<CKpCommandsBuffer>(static_cast<IKpPresentation*>(this));
    m_commands = m_ownCommands.get();
    // A time stamp serves as the identity until put_NetID or LoadDocumentXml sets another one.
    m_netId = KpHelperSystem::GetTimeNanoseconds();
    // Recording is optional: without it construction still succeeds, unlike for the slide list and
    // the office link, so later code tests m_recordingAndPlay before using it.
    if (kp::ComPtr<CKpRecordingAndPlay> recording = CKpRecordingAndPlay::create()) {
        recording->SetPresentation(this);
        m_recordingAndPlay = recording.get();
        // m_recordingAndPlay is only a plain pointer to the concrete class. This reference keeps
        // the object alive once the local pointer goes out of scope, so the two are set and
        // cleared together.
        m_recordingReference = kp::ComPtr<IKpCommandsRecordingAndPlay>(static_cast<IKpCommandsRecordingAndPlay*>(recording.get()));
    }
    // Shape recognition's record is made by name through this builder (it
    // is not in the built-in table, which the network path alone asks).
    IUnknown* recognize = nullptr;
    if (SUCCEEDED(CKpCommandsBuffer::MakeRecognizeCommandBuilder(static_cast<IKpPresentation*>(this), &recognize))) {
        AddCommandBuilder(recognize);
        // AddCommandBuilder keeps a reference of its own, so the one received here is given back.
        recognize->Release();
    }
    return S_OK;
}

// Parts that others may still hold are first told to forget this presentation and only then let
// go, so that they cannot call back into it later.
void CKpPresentation::finalRelease() {
    // A lesson still playing ends with the presentation; whoever still holds
    // the recording object holds an inert one.
    if (m_recordingAndPlay) {
        // The hook is taken out while the buffer still exists, as m_ownCommands is destroyed
        // further down. An aid presentation has no buffer of its own, hence the test.
        if (m_ownCommands) m_ownCommands->Playback().SetFinishedHook(nullptr);
        m_recordingAndPlay->SetPresentation(nullptr);
        m_recordingAndPlay = nullptr;
        m_recordingReference.reset();
    }
    releaseDocumentFiles();
    // The timer's callback holds a bare `this`, so the timer must go before the command buffer and
    // the slides that a run would use.
    m_netTimer.reset();
    // The office link stops following and forgets this presentation.
    if (m_office) {
        m_office->ResetShowState();
        m_office->SetPresentation(nullptr);
        m_office.reset();
    }
    // The pens' tools and selections must not outlive the document they point to.
    if (auto* list = dynamic_cast<CKpModules*>(m_modules.get())) list->DetachPresentation();
    m_modules.reset();
    // An aid presentation leaves its pair: the main list must not reach it
    // any more.
    if (m_isAid && m_commandOwner) {
        // m_commandOwner still holds the main presentation here, so this must come before that
        // reference is reset below. The static_cast fits because SetAidPresentationParamters
        // stores the pointer only after a dynamic_cast to this class succeeded.
        CKpPresentation* main = static_cast<CKpPresentation*>(m_commandOwner.get());
        // The pair is dissolved only if the main list still names this presentation; by now the
        // main side may be paired with another aid.
        if (main->m_slides && main->m_slides->pairAid() == this) main->m_slides->SetPair(main, nullptr);
    }
    // The commands go first: they may still look for slides and items.
    m_commands = nullptr;
    // m_commands is already null at this point, so a call that comes back here while the buffer is
    // being destroyed gets E_FAIL and does not reach a half-destroyed buffer.
    m_ownCommands.reset();
    m_commandOwner.reset();
    m_itemBuilders.clear();
    m_commandBuilders.clear();
    m_overlapListeners.clear();
    m_events.unadviseAll();
    m_networkEvents.unadviseAll();
    if (m_slides) {
        CKpSlides* slides = m_slides;
        // The slides are removed while m_slides still points to the list. The member is then
        // cleared before the last Release, which works on the local pointer.
        slides->RemoveAllSlides();
        m_slides = nullptr;
        static_cast<IKpSlides*>(slides)->Release();
    }
}

HRESULT CKpPresentation::GetTypeInfoCount(UINT* count) { return give(count, UINT(0)); }
HRESULT CKpPresentation::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}
HRESULT CKpPresentation::GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }
HRESULT CKpPresentation::Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) {
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CKpPresentation::get_Application(IKpApplication** application) {
    if (!application) return E_POINTER;
    if (!m_application) return E_FAIL;
    *application = m_application;
    m_application->AddRef();
    return S_OK;
}
HRESULT CKpPresentation::put_Application(IKpApplication* application) {
    // The application can be given once. The flag is set even when the argument is null, so a
    // second call fails whatever the first one passed.
    if (m_applicationSet) return E_FAIL;
    m_applicationSet = true;
    m_application = application; // not owned
    ReadBuildOptions();
    // The module list picks its router now that the configuration can be read.
    if (auto* list = dynamic_cast<CKpModules*>(m_modules.get())) list->CreateDeviceHelper();
    return S_OK;
}
HRESULT CKpPresentation::QueryConfigSwitch(const QString& key, QString* value) const {
    if (!m_application) return E_FAIL;
    return m_application->QueryFunFromConf(key, value);
}

HRESULT CKpPresentation::get_Slides(IKpSlides** slides) {
    if (!slides) return E_POINTER;
    // S_FALSE leaves the caller's pointer untouched, so the caller must have set it to null to
    // tell the cases apart.
    if (!m_slides) return S_FALSE;
    *slides = static_cast<IKpSlides*>(m_slides);
    (*slides)->AddRef();
    return S_OK;
}
// Name and path are always empty strings; the only stored location is the one behind get_PathName.
HRESULT CKpPresentation::get_Name(QString* name) { return give(name, QString()); }
HRESULT CKpPresentation::get_Path(QString* path) { return give(path, QString()); }
HRESULT CKpPresentation::get_PathName(QString* pathName) { return give(pathName, m_pathName); }
HRESULT CKpPresentation::put_PathName(const QString& pathName) {
    m_pathName = pathName;
    return S_OK;
}
HRESULT CKpPresentation::get_RootWnd(LONG* rootWnd) {
    if (!rootWnd) return E_POINTER;
    if (!m_rootWnd) return E_FAIL;
    *rootWnd = m_rootWnd;
    return S_OK;
}
HRESULT CKpPresentation::put_RootWnd(LONG rootWnd) {
    // The window is accepted once. Zero counts as not set, so passing 0 does not use up the
    // chance.
    if (m_rootWnd) return E_FAIL;
    m_rootWnd = rootWnd;
    return S_OK;
}
HRESULT CKpPresentation::get_DataOptions(IKpDataOptions** options) {
    if (!options) return E_POINTER;
    *options = nullptr;
    // The options are made at the first request and kept, so later callers get the same object.
    if (!m_dataOptions) m_dataOptions = kp::ComPtr<IKpDataOptions>(CKpDataOptions::create().get());
    if (!m_dataOptions) return E_FAIL;
    return m_dataOptions.copyTo(options);
}
HRESULT CKpPresentation::get_Modules(IKpModules** modules) {
    if (!modules) return E_POINTER;
    *modules = nullptr;
    if (!m_modules) return S_FALSE;
    return m_modules.copyTo(modules);
}

void CKpPresentation::ClearAllPenSelections() {
    if (!m_modules) return;
    int32_t pens = 0;
    if (FAILED(m_modules->GetDevicePenCount(&pens))) return;
    for (int32_t pen = 0; pen < pens; ++pen) {
        kp::ComPtr<IKpSelection> selection;
        if (SUCCEEDED(m_modules->get_Selection(pen, selection.put())) && selection) selection->ClearItems();
    }
}

// Switches a pen to the selection module only if it is on one of the four modules tested below;
// the other pens keep their tool. UndoCommand and RedoCommand run it after clearing the
// selections.
void CKpPresentation::ResetPenModules() {
    if (!m_modules) return;
    int32_t pens = 0;
    if (FAILED(m_modules->GetDevicePenCount(&pens))) return;
    for (int32_t pen = 0; pen < pens; ++pen) {
        ULONG id = 0, branch = 0;
        if (FAILED(m_modules->GetPenModuleID(pen, &id, &branch))) continue;
        if (id == 9 || id == 23 || id == 26 || id == 27)
            m_modules->ProcessSwitchModule(kp::modules::kModuleSelection, 0, KpVariant(), pen);
    }
}

// Without a module list, or when it cannot answer, no pen counts as writing, so the network queue
// is not held up forever.
bool CKpPresentation::IsPenWriting() const {
    if (!m_modules) return false;
    VARIANT_BOOL writing = 0;
    return SUCCEEDED(m_modules->IsWriting(&writing)) && writing != 0;
}
HRESULT CKpPresentation::get_CanvasWnd(LONG* canvasWnd) {
    if (!canvasWnd) return E_POINTER;
    if (!m_canvasWnd) return E_FAIL;
    *canvasWnd = m_canvasWnd;
    return S_OK;
}

// The parameter is a list parted by semicolons: "Presentation;CreateCommandAccordName;X" makes the
// command X. Empty pieces are skipped, so a doubled semicolon does not shift the others. With a
// null value pointer the command is made, and this method's reference to it is dropped on return.
HRESULT CKpPresentation::ShortCut(const QString& param, KpVariant* value) {
    const QStringList pieces = param.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (pieces.size() < 2) return E_FAIL;
    const bool presentation = pieces[0] == QLatin1String("Presentation");
    const bool allInOne = pieces[0] == QLatin1String("AllInOne");
    if (!presentation && !allInOne) return E_FAIL;
    if (pieces[1] != QLatin1String("CreateCommandAccordName") || pieces.size() < 3) return E_FAIL;
    kp::ComPtr<IKpCommand> command;
    const HRESULT hr = CreateCommandByName(pieces[2], command.put());
    if (SUCCEEDED(hr) && command && value) *value = KpVariant(static_cast<IUnknown*>(command.get()));
    // The "AllInOne" form reduces each outcome to S_OK or E_FAIL. The "Presentation" form passes
    // on the original code and uses E_FAIL only where success came without a command.
    if (allInOne) return (SUCCEEDED(hr) && command) ? S_OK : E_FAIL;
    return command ? hr : (FAILED(hr) ? hr : E_FAIL);
}

// The document container's entry points are in KpPresentationFile.cpp, the
// export and import entry points in canvas/export/KpPresentationExport.cpp.
HRESULT CKpPresentation::FileMerge(const QString&, const QString&) { return S_OK; }
HRESULT CKpPresentation::IsDirty(VARIANT_BOOL* dirty) { return give(dirty, m_dirty); }
HRESULT CKpPresentation::SetDirty(VARIANT_BOOL dirty) {
    m_dirty = dirty;
    return S_OK;
}
HRESULT CKpPresentation::GetXMLDocRootElement(kp::xml::Element* root) { return give(root, m_xmlRoot); }

// The one way into the buffer for local commands and, through runNetRecord, for a peer's. A null
// command is accepted and does nothing.
HRESULT CKpPresentation::AddCommand(IKpCommand* command) {
    if (!m_commands) return E_FAIL;
    if (!command) return S_OK;
    CKpCommandsLocal& local = m_commands->Local();
    // The last undo entry before the call is remembered only to be compared afterwards. It must
    // not be read through, since AddCommand may have dropped that command.
    const IKpCommand* lastBefore = local.UndoList().Last();
    m_commands->AddCommand(command);
    // A command the teacher can take back changed the lesson.
    if (local.UndoList().Last() != lastBefore) markChangedBy(command);
    return S_OK;
}

// Sets the changed flag and never clears it. A null command, or one that gives no name, counts as
// a change, because the empty name does not match the exception below.
void CKpPresentation::markChangedBy(IKpCommand* command) {
    QString name;
    if (command) command->get_Name(&name);
    // Turning to another page changes nothing that is saved.
    if (name.compare(QLatin1String("Slide_Change_Show"), Qt::CaseInsensitive) == 0) return;
    m_dirty = VARIANT_TRUE;
}

HRESULT CKpPresentation::AddCommandString(const uint8_t* data, LONG size, LONG) {
    if (!m_commands) return E_FAIL;
    // The record carries its own lengths; they are checked against the bytes
    // actually given before anything is copied.
    QString why;
    if (!CKpCommandsBuffer::CheckNetRecord(data, size, &why)) {
        qCWarning(lcPresentation) << "network record of" << size << "bytes refused:" << why;
        return E_INVALIDARG;
    }
    // The lengths are copied out byte by byte because the record may start at an address not
    // aligned for an int32_t. CheckNetRecord has to accept the record first, as these reads trust
    // its header.
    int32_t xmlLength = 0, attachLength = 0;
    std::memcpy(&xmlLength, data, 4);
    std::memcpy(&attachLength, data + 4, 4);
    if (!m_canvasWnd) return S_OK; // no canvas: nothing is queued
    // The bytes are copied, since the caller's buffer need not outlive this call while the queue
    // runs later. With lengths of 100 and 20 the entry takes 8 + 100 + 20 = 128 bytes; anything
    // after that is left out.
    m_netQueue.emplace_back(reinterpret_cast<const char*>(data), qsizetype(8 + xmlLength + attachLength));
    // The canvas timer runs the queue every 500 ms until a run succeeds
    // (a run waits while a pen is writing).
    // Without an event loop (a headless caller) the caller runs
    // ProcessNetCommands itself.
    if (!QCoreApplication::instance()) return S_OK;
    // One timer is made at the first record and reused. finalRelease destroys it, which keeps the
    // bare `this` in its callback valid.
    if (!m_netTimer) {
        m_netTimer = std::make_unique<QTimer>();
        m_netTimer->setInterval(500);
        QObject::connect(m_netTimer.get(), &QTimer::timeout, [this] { ProcessNetCommands(); });
    }
    // A running timer is not started again: each start would begin the 500 ms anew, and a steady
    // stream of records would keep putting the run off.
    if (!m_netTimer->isActive()) m_netTimer->start();
    return S_OK;
}

// Needs m_commands to be set, which ProcessNetCommands has checked. Going through AddCommand lets
// a peer's command mark the lesson changed in the same way as a local one.
HRESULT CKpPresentation::runNetRecord(const QByteArray& record) {
    kp::ComPtr<IKpCommand> command;
    const HRESULT hr = m_commands->MakeNetCommand(reinterpret_cast<const uint8_t*>(record.constData()),
                                                  record.size(), command.put());
    if (FAILED(hr)) return hr;
    return AddCommand(command.get());
}

HRESULT CKpPresentation::ProcessNetCommands() {
    // The busy flag belongs to the whole program and not to one presentation, so a command that
    // starts another run, here or in a second lesson, is turned away with E_FAIL.
    if (!m_commands || g_netQueueBusy) return E_FAIL;
    // A peer's change never lands under a pen that is drawing; the timer
    // tries again.
    if (IsPenWriting()) return E_FAIL;
    g_netQueueBusy = true;
    m_netCommandsIdle = false;
    std::vector<QByteArray> queue;
    // The queue is swapped out so that a record added while a command runs does not grow the
    // vector that the loop is walking through.
    queue.swap(m_netQueue);
    // A record that fails is logged and dropped, and the ones after it still run. The method
    // therefore returns S_OK even if no record could be used.
    for (const QByteArray& record : queue)
        if (FAILED(runNetRecord(record))) qCWarning(lcPresentation) << "network record dropped";
    m_netCommandsIdle = true;
    if (m_netTimer) m_netTimer->stop();
    g_netQueueBusy = false;
    return S_OK;
}

HRESULT CKpPresentation::UndoCommand() {
    if (!m_commands) return E_FAIL;
    // Selections and tools are let go before the lesson changes, because undoing may take away
    // items they still point to.
    ClearAllPenSelections();
    ResetPenModules();
    // Read before the undo, which takes the command off this list. It stays null when there is
    // nothing to undo, and the lesson is then not marked as changed.
    IKpCommand* undone = m_commands->Local().UndoList().Last();
    const HRESULT hr = m_commands->UndoCommand();
    if (undone) markChangedBy(undone);
    return hr;
}

HRESULT CKpPresentation::RedoCommand() {
    if (!m_commands) return E_FAIL;
    ClearAllPenSelections();
    ResetPenModules();
    // The counterpart of UndoCommand: the command comes from the redo list and has to be read
    // before RedoCommand moves it.
    IKpCommand* redone = m_commands->Local().RedoList().Last();
    const HRESULT hr = m_commands->RedoCommand();
    if (redone) markChangedBy(redone);
    return hr;
}

HRESULT CKpPresentation::GetCommandItemRange(IKpPrimitiveItemRange** range) {
    if (!range) return E_POINTER;
    *range = nullptr;
    kp::ComPtr<CKpItemRangeBasic> r = CKpItemRangeBasic::create();
    if (!r) return E_OUTOFMEMORY;
    r->setPresentation(this);
    // For an aid presentation m_commands is the main presentation's buffer, so changes made
    // through the range go there.
    r->setCommandBuffer(m_commands);
    *range = static_cast<IKpPrimitiveItemRange*>(r.detach());
    return S_OK;
}
HRESULT CKpPresentation::get_NetWorksInfo(IUnknown** info) {
    if (!info) return E_POINTER;
    if (!m_netWorksInfo) return E_FAIL;
    *info = m_netWorksInfo;
    m_netWorksInfo->AddRef();
    return S_OK;
}
HRESULT CKpPresentation::put_NetWorksInfo(IUnknown* info) {
    m_netWorksInfo = info;
    return S_OK;
}
HRESULT CKpPresentation::GetDefaultCreatingPainter(IKpCreatingPainter** painter) {
    if (!painter) return E_POINTER;
    if (!m_defaultCreatingPainter) return E_FAIL;
    return m_defaultCreatingPainter.copyTo(painter);
}
// An object without the builder interface is ignored, and the answer is still S_OK. The order of
// adding matters: CreateItemToRead asks the builders in this order and takes the first item made.
HRESULT CKpPresentation::AddItemBuilder(IUnknown* builder) {
    if (kp::ComPtr<IKpItemBuilder> b = kp::query<IKpItemBuilder>(builder)) m_itemBuilders.push_back(b);
    return S_OK;
}
HRESULT CKpPresentation::AddCommandBuilder(IUnknown* builder) {
    if (kp::ComPtr<IKpCommandBuilder> b = kp::query<IKpCommandBuilder>(builder))
        m_commandBuilders.push_back(b);
    return S_OK;
}
HRESULT CKpPresentation::GetTabletDevice(LONG, void**) { return E_FAIL; }
HRESULT CKpPresentation::PutTabletDevice(void*) { return E_FAIL; }
HRESULT CKpPresentation::CreateTabletDevice(void**) { return E_FAIL; }
HRESULT CKpPresentation::GetRecordingAndPlayInterface(IKpCommandsRecordingAndPlay** recording) {
    if (!recording) return E_POINTER;
    // S_OK does not promise an object, so a caller must set its pointer to null before asking; the
    // same holds for GetOfficeDocOperating.
    if (!m_recordingAndPlay) return S_OK;  // the out value stays untouched
    return m_recordingAndPlay->QueryInterface(kp::iidOf<IKpCommandsRecordingAndPlay>(),
                                              reinterpret_cast<void**>(recording));
}
HRESULT CKpPresentation::GetOfficeDocOperating(IKpOfficeDocOperating** office) {
    if (!office) return E_POINTER;
    if (!m_office) return S_OK;  // the out value stays untouched
    return m_office->QueryInterface(kp::iidOf<IKpOfficeDocOperating>(), reinterpret_cast<void**>(office));
}
HRESULT CKpPresentation::RepaintRect(float x, float y, float width, float height, VARIANT_BOOL repaint) {
    // Boxes reported by items arrive here unchecked. A rectangle with an infinite or undefined
    // side is dropped without an error, as is every request while no repaint function is set.
    if (m_repaint && std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height))
        m_repaint(QRectF(x, y, width, height), repaint != 0);
    return S_OK;
}
// Stores nothing, whatever the name says: two special values are passed on as a PresentationQuit
// event, and any other file name is simply accepted.
HRESULT CKpPresentation::SetConfigFileName(const QString& fileName) {
    if (fileName == QLatin1String("KpRegisterTouchWindow") || fileName == QLatin1String("KpUnRegisterTouchWindow"))
        Fire(kp::presentation_events::PresentationQuit, {KpVariant(fileName), KpVariant(QString())});
    return S_OK;
}
HRESULT CKpPresentation::IsUndoCommand(VARIANT_BOOL* value) {
    if (!m_commands) return E_FAIL;
    return m_commands->IsUndoCommand(value);
}
HRESULT CKpPresentation::IsRedoCommand(VARIANT_BOOL* value) {
    if (!m_commands) return E_FAIL;
    return m_commands->IsRedoCommand(value);
}
HRESULT CKpPresentation::get_NetID(uint64_t* netId) { return give(netId, m_netId); }
HRESULT CKpPresentation::put_NetID(uint64_t netId) {
    m_netId = netId;
    return S_OK;
}
HRESULT CKpPresentation::SetPresentationType(const QString& presentationType) {
    m_presentationType = presentationType;
    return S_OK;
}
HRESULT CKpPresentation::SetAidPresentationParamters(IKpPresentation* mainPresentation) {
    if (!mainPresentation) return E_FAIL;
    // Only presentations of this server can share their command buffer.
    CKpPresentation* main = dynamic_cast<CKpPresentation*>(mainPresentation);
    if (!main || !main->m_commands) return E_FAIL;
    // Pairing a presentation with itself would destroy the very buffer that m_commands is about to
    // point to.
    if (main == this) return S_OK;
    // This presentation's own commands are dropped; from now on every
    // command of the pair goes through the main presentation's buffer,
    // which the main presentation owns and destroys.
    m_ownCommands.reset();
    // This reference keeps the main presentation, and with it the shared buffer, alive for as long
    // as the aid uses it. finalRelease drops it only after m_commands has been cleared.
    m_commandOwner = kp::ComPtr<IKpPresentation>(mainPresentation);
    m_commands = main->m_commands;
    // Both slide lists know the pair.
    if (m_slides) m_slides->SetPair(main, this);
    // Both lists get the same pair in the same order, main first, so either side can find the
    // other through pairMain and pairAid.
    if (main->m_slides) main->m_slides->SetPair(main, this);
    SetAutoSave(false, 0);
    m_autoSaveAllowed = false;
    m_isAid = true;
    return S_OK;
}
HRESULT CKpPresentation::ClearAidPresentationParamters(IKpPresentation* mainPresentation) {
    if (!mainPresentation) return E_FAIL;
    // The aid list stops showing slides of its own; the command buffer
    // stays shared.
    if (CKpPresentation* main = dynamic_cast<CKpPresentation*>(mainPresentation); main && m_slides) {
        m_slides->SetPresentation(main);
        m_slides->ForgetSlides();
    }
    return S_OK;
}

HRESULT CKpPresentation::MessageRouting(UINT message, const QString& param) {
    if (!m_slides || !m_slides->activeSlide()) return E_FAIL;
    if (!m_modules) return S_OK;
    // The module list routes pointer messages to the pens' tools.
    kp::ComPtr<IKpMessageMgr> router = kp::query<IKpMessageMgr>(m_modules.get());
    // The router's result is kept and returned at the end, while ending the contact and repainting
    // happen even if the routing failed.
    const HRESULT hr = router ? router->MessageRouting(message, param) : S_OK;
    // A contact that ended leaves its stroke on the slide (or nothing): the
    // canvas lets go of what it showed while the stroke was drawn.
    if ((message == 514 || message == 1329 || message == 4) && m_contactEnded) m_contactEnded();
    // What the pens drew is shown: pens routed from outside the canvas (board
    // pens through the frame) have no widget event that would repaint. While
    // a pen moves, the stroke it draws repaints its own area through the
    // creating painter; the whole canvas is painted again when a pen goes
    // down or up.
    const bool moving = message == 512 || message == 1330 || message == 1 || message == 1328;
    if (m_repaint && !moving) {
        LONG width = 0, height = 0;
        GetCanvasScreenSize(&width, &height);
        m_repaint(QRectF(0, 0, width, height), false);
    }
    return hr;
}

HRESULT CKpPresentation::fileGetTagCount(LONG* count) { return kp::doc::tagCount(m_fileTags, count); }
HRESULT CKpPresentation::fileGetTag(const QString& key, QString* value) { return kp::doc::tagGet(m_fileTags, key, value); }
HRESULT CKpPresentation::fileSetTag(const QString& key, const QString& value) {
    return kp::doc::tagSet(m_fileTags, key, value);
}
HRESULT CKpPresentation::fileRemoveTag(const QString& key) { return kp::doc::tagRemove(m_fileTags, key); }
// The attachment tags have a table of their own: the same key can hold one value here and another
// among the file tags.
HRESULT CKpPresentation::attachGetTagCount(LONG* count) { return kp::doc::tagCount(m_attachFileTags, count); }
HRESULT CKpPresentation::attachGetTag(const QString& key, QString* value) {
    return kp::doc::tagGet(m_attachFileTags, key, value);
}
HRESULT CKpPresentation::attachSetTag(const QString& key, const QString& value) {
    return kp::doc::tagSet(m_attachFileTags, key, value);
}
HRESULT CKpPresentation::attachRemoveTag(const QString& key) { return kp::doc::tagRemove(m_attachFileTags, key); }

HRESULT CKpPresentation::GetOverlapMask(LONG* mask) { return give(mask, LONG(0)); }
HRESULT CKpPresentation::OnSelectionOverlap(LONG, LONG, IUnknown*) { return S_OK; }

HRESULT CKpPresentation::GetListenerCount(LONG* count) {
    if (!count) return E_POINTER;
    *count = LONG(m_overlapListeners.size());
    return S_OK;
}
HRESULT CKpPresentation::GetListener(LONG index, ISelectionOverlapListener** listener) {
    if (!listener) return E_POINTER;
    // The negative test comes first because -1 cast to size_t would become a huge number; both
    // cases end in E_FAIL.
    if (index < 0 || size_t(index) >= m_overlapListeners.size()) return E_FAIL;
    return m_overlapListeners[size_t(index)].copyTo(listener);
}
HRESULT CKpPresentation::AddListener(IUnknown* listener) {
    kp::ComPtr<ISelectionOverlapListener> l = kp::query<ISelectionOverlapListener>(listener);
    if (!l) return E_FAIL;
    m_overlapListeners.push_back(l);
    return S_OK;
}
HRESULT CKpPresentation::RemoveListener(IUnknown* listener) {
    // Listeners are compared by their IUnknown, which COM keeps the same for one object whichever
    // interface was passed in. Only the first match is erased, so a listener added twice has to be
    // removed twice.
    kp::ComPtr<IUnknown> id = kp::query<IUnknown>(listener);
    if (!id) return E_FAIL;
    for (auto it = m_overlapListeners.begin(); it != m_overlapListeners.end(); ++it) {
        if (kp::query<IUnknown>(it->get()).get() == id.get()) {
            m_overlapListeners.erase(it);
            return S_OK;
        }
    }
    return E_FAIL;
}

// Asks the listeners whose mask covers the event and gathers bits 4 and 8 of their answers. Bit 2
// ends the round at once: answers of 4 and 8 give 12, while 4 followed by 2 gives 6, and the
// remaining listeners are not asked.
LONG CKpPresentation::NotifySelectionOverlap(LONG event, LONG argument, IUnknown* object) {
    LONG result = 0;
    const auto listeners = m_overlapListeners; // a listener may change the list
    for (const auto& l : listeners) {
        // Starts at 0, so a listener that does not fill in its mask is passed over.
        LONG mask = 0;
        l->GetOverlapMask(&mask);
        if (!(event & mask)) continue;
        const LONG r = LONG(l->OnSelectionOverlap(event, argument, object));
        if (r & 4) result |= 4;
        if (r & 8) result |= 8;
        if (r & 2) return result | 2;
    }
    return result;
}

// For new items. Code that reads stored ones can call CreateItemToRead directly, which gives no
// NetID of its own here.
HRESULT CKpPresentation::CreateItemByName(const QString& typeName, IKpPrimitiveItem** item) {
    const HRESULT hr = CreateItemToRead(typeName, item);
    // Every object of the document gets its own identity when made.
    if (SUCCEEDED(hr)) GiveOwnNetID(*item);
    return hr;
}

HRESULT CKpPresentation::CreateItemToRead(const QString& typeName, IKpPrimitiveItem** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    kp::ComPtr<IKpPrimitiveItem> made;
    // Registered builders come before the built-in types, so a builder can supply its own version
    // of one of them. The first item made wins, and each step below runs only while there is none.
    for (const auto& builder : m_itemBuilders) {
        builder->GetSupportItem(typeName, made.put());
        if (made) break;
    }
    if (!made && typeName == QLatin1String("KpGroupItem")) CKpGroupItem::Create(this, made.put());
    if (!made && typeName == QLatin1String("KpItemsTemplates")) {
        CKpItemsTemplates* templ = nullptr;
        if (SUCCEEDED(CKpItemsTemplates::Create(this, &templ)) && templ) {
            made = kp::ComPtr<IKpPrimitiveItem>(static_cast<IKpPrimitiveItem*>(templ));
            // `made` has taken its own reference, so the one from Create is given back; otherwise
            // the item would never be freed.
            templ->Release();
        }
    }
    if (!made && typeName == QLatin1String("KpSlideTemplates")) {
        CKpSlideTemplates* templ = nullptr;
        if (SUCCEEDED(CKpSlideTemplates::Create(this, &templ)) && templ) {
            made = kp::ComPtr<IKpPrimitiveItem>(static_cast<IKpPrimitiveItem*>(templ));
            templ->Release();
        }
    }
    if (!made && typeName == QLatin1String(CKpActionButton::kTypeName))
        made = kp::ComPtr<IKpPrimitiveItem>(static_cast<IKpPrimitiveItem*>(CKpActionButton::create().get()));
    if (!made && typeName == QLatin1String(CKpVisualizer::kTypeName)) made = MakeCamera();
    if (!made && typeName == QLatin1String(CKpQuestion::kTypeName)) {
        // The question makes and reads its parts in this lesson.
        kp::ComPtr<CKpQuestion> question = CKpQuestion::create();
        question->SetPresentation(this);
        made = kp::ComPtr<IKpPrimitiveItem>(static_cast<IKpPrimitiveItem*>(question.get()));
    }
    if (!made) return E_FAIL;
    // Whoever made the item, it gets the canvas window and the painter here, so builders need not
    // know about either.
    made->put_CanvasWnd(m_canvasWnd);
    if (m_defaultCreatingPainter) made->put_DefaultCreatingPainter(m_defaultCreatingPainter.get());
    // Stored actions are remade from the lesson's action pool.
    kp::ComPtr<IKpActionPool> pool;
    // The pool reaches only items that offer IKpActionSettings; a missing module list or pool is
    // no error, and the item is then returned without one.
    if (m_modules && SUCCEEDED(m_modules->GetActionPool(pool.put())) && pool)
        if (kp::ComPtr<IKpActionSettings> actions = kp::query<IKpActionSettings>(made.get()))
            actions->SetActionPool(pool.get());
    *item = made.detach();
    return S_OK;
}

// Makes a kept item for the type name without asking the builders. Unlike CreateItemToRead it sets
// no action pool, and like it gives no NetID here.
HRESULT CKpPresentation::CreateItemToKeep(const QString& typeName, IKpPrimitiveItem** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    kp::ComPtr<IKpPrimitiveItem> made;
    if (FAILED(CKpKeptItem::Create(typeName, made.put())) || !made) return E_FAIL;
    made->put_CanvasWnd(m_canvasWnd);
    if (m_defaultCreatingPainter) made->put_DefaultCreatingPainter(m_defaultCreatingPainter.get());
    *item = made.detach();
    return S_OK;
}

void CKpPresentation::GiveOwnNetID(IKpPrimitiveItem* item) {
    uint64_t id = 0;
    item->get_NetID(&id);
    // Only a zero id is replaced, so an identity that the item already has stays valid for those
    // who look it up.
    if (id == 0) item->put_NetID(KpHelperSystem::GetTimeNanoseconds());
}

HRESULT CKpPresentation::CreatePPTShapeItemByName(IUnknown* shape, IKpPrimitiveItem** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    kp::ComPtr<IKpPrimitiveItem> made;
    for (const auto& builder : m_itemBuilders) {
        builder->GetSupportPPTShapeItem(shape, made.put());
        if (made) break;
    }
    // A shape that no builder takes is not an error: the caller gets S_FALSE and a null item.
    if (!made) return S_FALSE;
    made->put_CanvasWnd(m_canvasWnd);
    if (m_defaultCreatingPainter) made->put_DefaultCreatingPainter(m_defaultCreatingPainter.get());
    *item = made.detach();
    return S_OK;
}

HRESULT CKpPresentation::CreateCommandByName(const QString& name, IKpCommand** command) {
    if (!command) return E_POINTER;
    *command = nullptr;
    if (!m_commands) return E_FAIL;
    const HRESULT hr = m_commands->CreateCommandByName(name, command);
    // The buffer's own answer comes first, and the registered builders are asked only if it
    // brought no command.
    if (SUCCEEDED(hr) && *command) return hr;
    for (const auto& builder : m_commandBuilders) {
        if (SUCCEEDED(builder->GetSupportCommand(name, command)) && *command) return S_OK;
        // A builder may report failure and still have left a command behind. It is released here,
        // since the next builder would overwrite the pointer and the reference would be lost.
        if (*command) {
            (*command)->Release();
            *command = nullptr;
        }
    }
    // Success without a command is turned into E_FAIL, so a success code from this method always
    // comes with a command.
    return FAILED(hr) ? hr : E_FAIL;
}

HRESULT CKpPresentation::Fire(DISPID id, const QList<KpVariant>& args) { return m_events.fire(id, args); }

// --- document services of the commands -------------------------------------------------------

namespace {
CKpSlide* slideObject(IKpSlide* slide) { return slide ? dynamic_cast<CKpSlide*>(slide) : nullptr; }
// Only itemListWhole selects the full list; any other value means the shown items.
CKpPrimitiveItems::List listOf(KpItemList list) {
    return list == itemListWhole ? CKpPrimitiveItems::List::All : CKpPrimitiveItems::List::Shown;
}
} // namespace

// The counter moves on before the pointer is tested: at 5 the caller gets 5 and 6 comes next, and
// a call with a null pointer uses up a number too.
HRESULT CKpPresentation::TakeRunningItemNumber(ULONG* number) { return give(number, m_itemCounter++); }

void CKpPresentation::SetBuildOption(const QString& option, bool on) {
    // Taking the option out first keeps it in the list at most once, and with `on` false this is
    // already the whole work.
    m_buildOptions.removeAll(option);
    if (on) m_buildOptions.append(option);
}

HRESULT CKpPresentation::IsBuildOptionSet(const QString& option, VARIANT_BOOL* set) {
    return give(set, VARIANT_BOOL(m_buildOptions.contains(option, Qt::CaseInsensitive) ? VARIANT_TRUE : VARIANT_FALSE));
}

HRESULT CKpPresentation::Fire_DualBoardPluginNotify(const QString& type, LONG index) {
    return Fire(kp::presentation_events::DualBoardPluginNotify, {KpVariant(type), KpVariant(int32_t(index))});
}

HRESULT CKpPresentation::HasNetworkSink(VARIANT_BOOL* connected) {
    return give(connected, VARIANT_BOOL(m_networkEvents.sinkCount() > 0 ? VARIANT_TRUE : VARIANT_FALSE));
}

HRESULT CKpPresentation::PlayBackItem(IKpPrimitiveItem* item, IKpCommandsPlayer* player) {
    if (!item) return E_INVALIDARG;
    kp::ComPtr<IKpItemPlayer> replay = kp::query<IKpItemPlayer>(item);
    if (!replay) return S_FALSE;  // an item without animation is simply shown
    // While it redraws itself the item is one of the module list's draw items.
    if (m_modules) m_modules->AddDrawItem(item);
    replay->PlayBack(player);
    if (m_modules) m_modules->RemoveDrawItem(item);
    return S_OK;
}

HRESULT CKpPresentation::FindSlideByNetID(KpSlideList list, uint64_t netId, IKpSlide** slide, LONG* index) {
    if (!slide) return E_POINTER;
    *slide = nullptr;
    if (!m_slides) return E_FAIL;
    // Only slideListPool selects the pool of owned slides; any other value searches the visible
    // ones.
    const std::vector<CKpSlide*>& from = list == slideListPool ? m_slides->owned() : m_slides->visible();
    for (size_t i = 0; i < from.size(); ++i) {
        if (from[i]->netId() != netId) continue;
        *slide = static_cast<IKpSlide*>(from[i]);
        (*slide)->AddRef();
        if (index) *index = LONG(i);
        return S_OK;
    }
    // Without a match the index is one past the end: a list of 5 slides gives 5 with S_FALSE.
    // FindItemByNetID below reports -1 in the same case.
    if (index) *index = LONG(from.size());
    return S_FALSE;
}

HRESULT CKpPresentation::InvalidateSlideRect(IKpSlide* slide, float x, float y, float width, float height,
                                             VARIANT_BOOL flag) {
    if (!slide) return E_INVALIDARG;
    // The flag is passed on as it is, so false withdraws the request to update the slide. The item
    // index is told only for a true flag, while the canvas area is repainted either way.
    slide->put_NeedUpdateRect(flag);
    // Commands that move, scale or turn items repaint through here: the
    // slide's item index reads the items' boxes again before it renders.
    if (flag)
        if (auto* own = dynamic_cast<CKpSlide*>(slide)) own->cache().ItemsMoved();
    return RepaintRect(x, y, width, height, VARIANT_FALSE);
}

HRESULT CKpPresentation::DrawItemAndNotifySlide(IKpSlide* slide, IKpPrimitiveItem* item, VARIANT_BOOL invalidate) {
    if (!slide || !item) return E_INVALIDARG;
    // The slide's picture is made again from its items when next painted.
    slide->put_NeedUpdateRect(VARIANT_TRUE);
    // Set directly, because this change does not pass through AddCommand and its look at the undo
    // list.
    m_dirty = VARIANT_TRUE;
    if (invalidate) {
        // The box starts as zeros, so an item that cannot give one leads to an empty rectangle and
        // not to undefined numbers.
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        RepaintRect(x, y, w, h, VARIANT_FALSE);
    }
    return S_OK;
}

HRESULT CKpPresentation::DrawItemAndNotifyItem(IKpSlide* slide, IKpPrimitiveItem* item, VARIANT_BOOL invalidate) {
    return DrawItemAndNotifySlide(slide, item, invalidate);
}

HRESULT CKpPresentation::FindItemByNetID(IKpSlide* slide, KpItemList list, uint64_t netId, IKpPrimitiveItem** item,
                                         LONG* index) {
    if (!item) return E_POINTER;
    *item = nullptr;
    // Set before the checks, so the index is -1 whenever no item is returned.
    if (index) *index = -1;
    CKpSlide* s = slideObject(slide);
    if (!s || !s->itemList()) return E_FAIL;
    int at = -1;
    IKpPrimitiveItem* found = s->itemList()->FindItemByNetID(listOf(list), netId, &at);
    if (!found) return S_FALSE;
    found->AddRef();
    *item = found;
    if (index) *index = at;
    return S_OK;
}

HRESULT CKpPresentation::InsertItemAt(IKpSlide* slide, IKpPrimitiveItem* item, LONG index, KpItemList list) {
    CKpSlide* s = slideObject(slide);
    if (!s || !s->itemList() || !item) return E_INVALIDARG;
    s->itemList()->InsertItemAt(item, int(index), listOf(list));
    return S_OK;
}

HRESULT CKpPresentation::RemoveItemAt(IKpSlide* slide, KpItemList list, LONG index) {
    CKpSlide* s = slideObject(slide);
    if (!s || !s->itemList()) return E_INVALIDARG;
    // The whole item list holds a reference of each of its items.
    kp::ComPtr<IKpPrimitiveItem> held;
    // adopt takes over the list's reference without adding one. The item thus stays alive during
    // RemoveItemAt, and the reference is released when `held` goes out of scope. The shown list
    // holds no reference, so nothing is taken over for it, nor for an index out of range.
    if (list == itemListWhole) {
        const auto all = s->itemList()->items(CKpPrimitiveItems::List::All);
        if (index >= 0 && size_t(index) < all.size()) held = kp::ComPtr<IKpPrimitiveItem>::adopt(all[size_t(index)]);
    }
    s->itemList()->RemoveItemAt(listOf(list), int(index));
    return S_OK;
}

// --- frame events ----------------------------------------------------------------------------

HRESULT CKpPresentation::OnProjectChanged(LONG code) {
    if (code == 32 || code == 64) return S_OK;
    if (code == 0 || code == 4) {
        m_projecting = false;
        if (m_office) m_office->ResetShowState();
    }
    else if (code == 1 || code == 2) m_projecting = true;
    if (m_slides && m_slides->activeSlide()) {
        m_slides->activeSlide()->put_NeedUpdateRect(VARIANT_TRUE);
        // A lecture page takes the layout of the new projection state.
        m_slides->activeSlide()->UpdateUiState();
    }
    const bool dualBoard = m_buildOptions.contains(QStringLiteral("BO_Twinpane"));
    if (m_presentationType == QLatin1String("MDIDoc") || dualBoard) {
        if (code == 1 || code == 2) {
            // Remembers how long the history was when projection began; the entries from this
            // position on are the ones made while projecting.
            if (m_commands) m_projectStart = m_commands->Local().Count();
        } else if (code == 0 && !m_isAid && m_commands) {
            // What was drawn while projecting is taken back, newest first;
            // the slide that was shown stays shown.
            const QList<IKpCommand*> history = m_commands->Local().Items();
            const qsizetype end = history.size();
            // The history may have become shorter while projecting. With a start of 10 and 14
            // entries, 13 down to 10 are undone; with only 6 entries the start drops to 6 and the
            // loop does nothing.
            const qsizetype start = std::min(m_projectStart, end);
            for (qsizetype i = end - 1; i >= start; --i) {
                IKpCommand* command = history[i];
                QString name;
                command->get_Name(&name);
                if (name.compare(QLatin1String("Slide_Change_Show"), Qt::CaseInsensitive) == 0) continue;
                LONG value = 0;
                command->PlayBackUndo(&value);
            }
            ClearAllPenSelections();
        }
    }
    if (dualBoard && m_slides) {
        // The aid side of a pair follows the main side's projection and page.
        CKpPresentation* main = m_slides->pairMain();
        CKpPresentation* aid = m_slides->pairAid();
        if (main && aid) {
            // The state is copied from main to aid whichever of the two received the call. The
            // page is copied only between two different lists, never from a list to itself.
            aid->m_projecting = main->m_projecting;
            if (aid->m_slides && main->m_slides && aid->m_slides != main->m_slides)
                aid->m_slides->CopyPageFrom(*main->m_slides);
        }
    }
    // Sent last, so that listeners find both sides of the pair already brought up to date.
    if (dualBoard) Fire_DualBoardPluginNotify(QStringLiteral("SwitchProjectNotify"), code);
    return S_OK;
}

HRESULT CKpPresentation::OnChangeActivePresentation(const QString& type) {
    if (type != QLatin1String("Before")) return S_OK;  // "After" only concerns the canvas window
    CKpSlide* slide = m_slides ? m_slides->activeSlide() : nullptr;
    if (!slide || !slide->itemList()) return S_OK;
    // Goes through the full list and not only the shown items, so an item that is not shown is put
    // back to the static state as well.
    for (IKpPrimitiveItem* item : slide->itemList()->items(CKpPrimitiveItems::List::All))
        item->put_StateType(StateStatic);
    return S_OK;
}

// --- document XML ---------------------------------------------------------------

HRESULT CKpPresentation::SaveDocumentXml(int32_t options, QByteArray& out) {
    out.clear();
    if (!m_slides) return E_FAIL;
    // The document is only printed into `out` and dropped. Pages written
    // side by side go to `out` as they are done, and the parts around them
    // when known; otherwise they are written in turn into the document.
    auto write = [&](bool streamed) {
        // Each run builds a fresh document, so a second run after a failed streamed one carries
        // over none of the marks.
        kp::xml::Document document;
        document.setPrintOnly();
        document.appendProcessingInstruction(QStringLiteral("xml"),
                                             QStringLiteral("version='1.0' encoding='UTF-8'"));
        const kp::xml::Element workSpace = document.setDocumentElement(document.createElement("WorkSpace"));
        const kp::xml::Element dataManager = workSpace.appendChildElement("DataManager");
        dataManager.setAttributeInt32("Tev-Version", 5);
        // A zero id is left out; on loading, a missing id and a zero id are treated alike.
        if (m_netId) dataManager.setAttributeUInt64("PresentationNetID", m_netId);
        if (!streamed) {
            const HRESULT hr = m_slides->SaveToXml(document, dataManager, options);
            if (SUCCEEDED(hr)) document.writeTo(out);
            return hr;
        }
        KpByteArrayDocumentStream stream(document, out);
        const HRESULT hr = m_slides->SaveToXml(document, dataManager, options, &stream);
        // S_FALSE is used between this lambda and the code below as "write it again". The last
        // line of the method turns it into S_OK, so callers do not see it.
        if (SUCCEEDED(hr) && !stream.finishText()) return S_FALSE;
        return hr;
    };
    // Pages sent as they are done go into room made at once for as much as
    // the last document and a little more (documents saved one after another
    // are about as long); the document written in turn makes its own room.
    thread_local qsizetype lastSize = 0;
    const bool sideBySide = m_slides->WritesPagesSideBySide(options);
    // A last document of 800000 bytes reserves 800000 + 100000 + 4096 = 904096. The figure is kept
    // per thread, so saves on different threads neither share nor disturb it.
    if (sideBySide && lastSize) out.reserve(lastSize + lastSize / 8 + 4096);
    HRESULT hr = write(sideBySide);
    if (hr == S_FALSE) {
        // The document's text changed where it had been sent: written anew.
        out.clear();
        // The second run is not streamed, so it has no sent text that could change, and one
        // repetition is enough.
        hr = write(false);
    }
    if (FAILED(hr)) out.clear();
    else lastSize = std::min<qsizetype>(out.size(), qsizetype(1) << 30);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CKpPresentation::LoadDocumentXml(const QByteArray& bytes, int32_t options) {
    if (!m_slides) return E_FAIL;
    kp::xml::Document document;
    const kp::xml::Result parsed = document.loadBytes(bytes);
    const kp::xml::Element root = document.documentElement();
    const kp::xml::Element dataManager = root.hasTagName("WorkSpace") ? root.firstChildElement("DataManager")
                                                                      : kp::xml::Element();
    // A failed parse, another root element and a missing "DataManager" all end here, before the
    // version, the NetID or the slides have been touched, so the presentation stays as it was.
    if (!parsed || dataManager.isNull()) {
        qCWarning(lcPresentation) << "document XML not read:"
                                  << (parsed ? QStringLiteral("no WorkSpace/DataManager") : parsed.message);
        return E_FAIL;
    }
    // "Tev-Version" missing means 0: a document of the old format. A missing
    // or zero "PresentationNetID" gives a fresh one.
    m_slides->SetDocumentVersion(KpHelperXml::GetAttrInt(dataManager, "Tev-Version", 0));
    uint64_t netId = 0;
    KpHelperXml::GetAttrInt64(dataManager, "PresentationNetID", netId);
    m_netId = netId ? netId : KpHelperSystem::GetTimeNanoseconds();
    return m_slides->LoadFromXml(document, dataManager, options);
}
