// The open document of one canvas: it owns the slide list, the command
// lists (undo and redo), the item and command builders, the two tag tables
// and the selection-overlap listeners, and fires the document events on
// _IPresentationEvents. It works without any window.
#pragma once

#include "canvas/export/KpExportFileDoc.h"
#include "interfaces/IKpCommand.h"
#include "interfaces/IKpCommandsRecordingAndPlay.h"
#include "interfaces/IKpDataOptions.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpItemBuilder.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTags.h"
#include "interfaces/ISelectionOverlap.h"
#include "platform/com/KpConnectionPoint.h"
#include "platform/com/KpObject.h"

#include <QByteArray>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CKpCommandsBuffer;
class CKpSlides;
class CKpSlide;
class KpAutoSaveWriter;

// The attached-file tags under their own interface (same operation names as
// IKpTags, so they are routed to differently named members).
class KpAttachTagsFacet : public IKpAttachTags {
public:
    using KpImplementedInterface = IKpAttachTags;
    HRESULT GetTagCount(LONG* count) override { return attachGetTagCount(count); }
    HRESULT GetTag(const QString& key, QString* value) override { return attachGetTag(key, value); }
    HRESULT SetTag(const QString& key, const QString& value) override { return attachSetTag(key, value); }
    HRESULT RemoveTag(const QString& key) override { return attachRemoveTag(key); }

protected:
    virtual HRESULT attachGetTagCount(LONG* count) = 0;
    virtual HRESULT attachGetTag(const QString& key, QString* value) = 0;
    virtual HRESULT attachSetTag(const QString& key, const QString& value) = 0;
    virtual HRESULT attachRemoveTag(const QString& key) = 0;
};

// The file tags the same way, so that neither table's operations hide the other's.
class KpFileTagsFacet : public IKpTags {
public:
    using KpImplementedInterface = IKpTags;
    HRESULT GetTagCount(LONG* count) override { return fileGetTagCount(count); }
    HRESULT GetTag(const QString& key, QString* value) override { return fileGetTag(key, value); }
    HRESULT SetTag(const QString& key, const QString& value) override { return fileSetTag(key, value); }
    HRESULT RemoveTag(const QString& key) override { return fileRemoveTag(key); }

protected:
    virtual HRESULT fileGetTagCount(LONG* count) = 0;
    virtual HRESULT fileGetTag(const QString& key, QString* value) = 0;
    virtual HRESULT fileSetTag(const QString& key, const QString& value) = 0;
    virtual HRESULT fileRemoveTag(const QString& key) = 0;
};

class CKpRecordingAndPlay;
class CKpOfficeDoc;
class CKpPresentation
    : public kp::ComObject<CKpPresentation, IKpPresentation, kp::Via<IDispatch, IKpPresentation>, IKpMessageMgr,
                           KpFileTagsFacet, KpAttachTagsFacet, ISelectionOverlapListener, ISelectionOverlapCenter,
                           IKpDocumentServices, kp::ConnectionPointContainerImpl> {
public:
    CKpPresentation();
    ~CKpPresentation() override;
    HRESULT finalConstruct();
    void finalRelease();

    // IDispatch (shared by the dual interfaces; members are reached through the vtables).
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override;
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override;

    // IKpPresentation
    HRESULT get_Application(IKpApplication** application) override;
    HRESULT put_Application(IKpApplication* application) override;
    HRESULT get_Slides(IKpSlides** slides) override;
    HRESULT get_Name(QString* name) override;
    HRESULT get_Path(QString* path) override;
    HRESULT get_PathName(QString* pathName) override;
    HRESULT put_PathName(const QString& pathName) override;
    HRESULT get_RootWnd(LONG* rootWnd) override;
    HRESULT put_RootWnd(LONG rootWnd) override;
    HRESULT get_DataOptions(IKpDataOptions** options) override;
    HRESULT get_Modules(IKpModules** modules) override;
    HRESULT get_CanvasWnd(LONG* canvasWnd) override;
    HRESULT ShortCut(const QString& param, KpVariant* value) override;
    HRESULT FileNew() override;
    HRESULT FileOpen(const QString& fileName) override;
    HRESULT FileSave() override;
    HRESULT FileSaveAs(const QString& fileName) override;
    HRESULT FileClose() override;
    HRESULT FileMerge(const QString&, const QString&) override;
    HRESULT FileExport(LONG, const QString&, LONG, LONG, VARIANT_BOOL) override;
    HRESULT IsDirty(VARIANT_BOOL* dirty) override;
    HRESULT SetDirty(VARIANT_BOOL dirty) override;
    HRESULT FileImport(LONG, const QString&, LONG, LONG) override;
    HRESULT GetXMLDocRootElement(kp::xml::Element* root) override;
    HRESULT AddCommand(IKpCommand* command) override;
    HRESULT AddCommandString(const uint8_t* data, LONG size, LONG flag) override;
    HRESULT UndoCommand() override;
    HRESULT RedoCommand() override;
    HRESULT GetCommandItemRange(IKpPrimitiveItemRange** range) override;
    HRESULT get_NetWorksInfo(IUnknown** info) override;
    HRESULT put_NetWorksInfo(IUnknown* info) override;
    HRESULT GetDefaultCreatingPainter(IKpCreatingPainter** painter) override;
    HRESULT AddItemBuilder(IUnknown* builder) override;
    HRESULT AddCommandBuilder(IUnknown* builder) override;
    HRESULT GetTabletDevice(LONG wnd, void** device) override;
    HRESULT PutTabletDevice(void* device) override;
    HRESULT CreateTabletDevice(void** device) override;
    HRESULT GetRecordingAndPlayInterface(IKpCommandsRecordingAndPlay** recording) override;
    HRESULT GetOfficeDocOperating(IKpOfficeDocOperating** office) override;
    HRESULT RepaintRect(float x, float y, float width, float height, VARIANT_BOOL repaint) override;
    HRESULT SetConfigFileName(const QString& fileName) override;
    HRESULT IsUndoCommand(VARIANT_BOOL* value) override;
    HRESULT IsRedoCommand(VARIANT_BOOL* value) override;
    HRESULT GetBuildConfig(const KpVariant& in, KpVariant* out) override;
    HRESULT get_NetID(uint64_t* netId) override;
    HRESULT put_NetID(uint64_t netId) override;
    HRESULT SetPresentationType(const QString& presentationType) override;
    HRESULT SetAidPresentationParamters(IKpPresentation* mainPresentation) override;
    HRESULT ClearAidPresentationParamters(IKpPresentation* mainPresentation) override;
    HRESULT FileCloseLast() override;

    // IKpMessageMgr
    HRESULT MessageRouting(UINT message, const QString& param) override;

    // The file tags (IKpTags).
    HRESULT fileGetTagCount(LONG* count) override;
    HRESULT fileGetTag(const QString& key, QString* value) override;
    HRESULT fileSetTag(const QString& key, const QString& value) override;
    HRESULT fileRemoveTag(const QString& key) override;

    // ISelectionOverlapListener of the presentation itself: no effect.
    HRESULT GetOverlapMask(LONG* mask) override;
    HRESULT OnSelectionOverlap(LONG event, LONG argument, IUnknown* object) override;

    // ISelectionOverlapCenter
    HRESULT GetListenerCount(LONG* count) override;
    HRESULT GetListener(LONG index, ISelectionOverlapListener** listener) override;
    HRESULT AddListener(IUnknown* listener) override;
    HRESULT RemoveListener(IUnknown* listener) override;

    // IKpDocumentServices: what the commands need of the document.
    // The new item in out; E_FAIL and null when nobody knows the name.
    HRESULT CreateItemByName(const QString& typeName, IKpPrimitiveItem** item) override;
    // The same for an item about to read its stored element, which gives it
    // its NetID: the item is made without one; after the read,
    // GiveOwnNetID gives it one when the stored form held none.
    HRESULT CreateItemToRead(const QString& typeName, IKpPrimitiveItem** item);
    // The stand-in for an element of a type no item builder serves: a kept
    // item (canvas/items/KpKeptItem.h) bound as CreateItemToRead binds items.
    HRESULT CreateItemToKeep(const QString& typeName, IKpPrimitiveItem** item);
    // A document-camera item bound to this lesson and the application's data folder (canvas/camera/).
    kp::ComPtr<IKpPrimitiveItem> MakeCamera();
    static void GiveOwnNetID(IKpPrimitiveItem* item);
    // The command buffer's factory first, then the command builders.
    HRESULT CreateCommandByName(const QString& name, IKpCommand** command) override;
    HRESULT TakeRunningItemNumber(ULONG* number) override;
    HRESULT IsBuildOptionSet(const QString& option, VARIANT_BOOL* set) override;
    HRESULT Fire_DualBoardPluginNotify(const QString& type, LONG index) override;
    HRESULT HasNetworkSink(VARIANT_BOOL* connected) override;
    HRESULT PlayBackItem(IKpPrimitiveItem* item, IKpCommandsPlayer* player) override;
    HRESULT FindSlideByNetID(KpSlideList list, uint64_t netId, IKpSlide** slide, LONG* index) override;
    HRESULT InvalidateSlideRect(IKpSlide* slide, float x, float y, float width, float height,
                                VARIANT_BOOL flag) override;
    HRESULT DrawItemAndNotifySlide(IKpSlide* slide, IKpPrimitiveItem* item, VARIANT_BOOL invalidate) override;
    HRESULT DrawItemAndNotifyItem(IKpSlide* slide, IKpPrimitiveItem* item, VARIANT_BOOL invalidate) override;
    HRESULT FindItemByNetID(IKpSlide* slide, KpItemList list, uint64_t netId, IKpPrimitiveItem** item,
                            LONG* index) override;
    HRESULT InsertItemAt(IKpSlide* slide, IKpPrimitiveItem* item, LONG index, KpItemList list) override;
    HRESULT RemoveItemAt(IKpSlide* slide, KpItemList list, LONG index) override;
    // The slide list, its slides and the groups (KpDocumentServices.cpp).
    HRESULT GetVisibleSlideCount(LONG* count) override;
    HRESULT GetVisibleSlide(LONG index, IKpSlide** slide) override;
    HRESULT InsertVisibleSlide(IKpSlide* slide, LONG index) override;
    HRESULT RemoveVisibleSlideAt(LONG index) override;
    HRESULT GetActiveSlide(IKpSlide** slide) override;
    HRESULT SetActiveSlide(IKpSlide* slide) override;
    HRESULT GetActiveSlideIndex(LONG* index) override;
    HRESULT SetActiveSlideIndex(LONG index) override;
    HRESULT SetSlideChangeAllowed(VARIANT_BOOL allowed) override;
    HRESULT SetSelectedThumbnails(const QList<int32_t>& indexes) override;
    HRESULT GetSlidesDefaults(uint32_t* color, QString* backFile, QString* backFlash) override;
    HRESULT SetSlidesDefaults(uint32_t color, const QString& backFile, const QString& backFlash) override;
    HRESULT CreateSlide(IKpSlide** slide) override;
    HRESULT AddSlideToPool(IKpSlide* slide) override;
    HRESULT TakeSlideNumber(ULONG* number) override;
    HRESULT FireSlideChanged(const QString& type, const QString& source) override;
    HRESULT GetDataFolder(QString* folder) override;
    HRESULT GetCanvasScreenSize(LONG* width, LONG* height) override;
    HRESULT InitializeSlide(IKpSlide* slide, ULONG number, const QString& type, uint32_t color,
                            const QString& backFile, VARIANT_BOOL annotation, VARIANT_BOOL capture) override;
    HRESULT GetSlideLook(IKpSlide* slide, uint32_t* color, QString* backFile, QString* backFlash) override;
    HRESULT SetSlideColor(IKpSlide* slide, uint32_t color) override;
    HRESULT SetSlideBackFile(IKpSlide* slide, const QString& file) override;
    HRESULT SetSlideBackFlash(IKpSlide* slide, const QString& file) override;
    HRESULT SetSlideMatrix(IKpSlide* slide, const QTransform& matrix) override;
    HRESULT SetSlideDisplayType(IKpSlide* slide, ImageDisplayType type) override;
    HRESULT SetSlideNetID(IKpSlide* slide, uint64_t netId) override;
    HRESULT SetSlideNumber(IKpSlide* slide, ULONG number) override;
    HRESULT ReadSlideXml(IKpSlide* slide, const kp::xml::Element& element, const kp::xml::Document& document,
                         int32_t flags) override;
    HRESULT GetSlideXml(IKpSlide* slide, int32_t flags, QString* xml) override;
    HRESULT GetItems(IKpSlide* slide, KpItemList list, QList<IKpPrimitiveItem*>* items) override;
    HRESULT CollectGroupNetIDs(IKpPrimitiveItem* group, QList<uint64_t>* ids) override;
    HRESULT RenewGroupNetIDs(IKpPrimitiveItem* group) override;
    HRESULT CountGroupItems(IKpPrimitiveItem* group, LONG* count) override;
    HRESULT SetGroupNetIDs(IKpPrimitiveItem* group, const QList<uint64_t>& ids, qsizetype* position) override;
    HRESULT GetEraserLists(KpEraserLists** lists) override;
    HRESULT ClearEveryPenSelection() override;
    HRESULT ResetPenTools() override;
    HRESULT RemoveItemFromPenSelections(IKpPrimitiveItem* item) override;
    HRESULT InvalidateCanvas(VARIANT_BOOL erase) override;
    HRESULT FindItemInPool(uint64_t netId, IKpPrimitiveItem** item) override;
    HRESULT SetSlideTextureLines(IKpSlide* slide, const QString& xml) override;
    HRESULT NotifyThumbnailBoard(const QString& notice, LONG index) override;
    HRESULT GetNetworkSinks(QList<kp::ComPtr<IDispatch>>* sinks) override;
    HRESULT RemoveNetworkSink(IDispatch* sink) override;
    HRESULT FrameProjectChanged(LONG code) override { return OnProjectChanged(code); }
    KpEraserLists m_eraserLists;

    // --- non-COM operations -----------------------------------------------------
    HRESULT CreatePPTShapeItemByName(IUnknown* shape, IKpPrimitiveItem** item);
    LONG NotifySelectionOverlap(LONG event, LONG argument, IUnknown* object);

    // The command buffer in use: the presentation's own, or the main
    // presentation's while this one is the aid of a dual-board pair. Null
    // once the presentation is closed.
    CKpCommandsBuffer* commandBuffer() const { return m_commands; }
    bool isAidPresentation() const { return m_isAid; }
    bool isProjecting() const { return m_projecting; }
    // An aid presentation never saves itself in the background.
    bool autoSaveAllowed() const { return m_autoSaveAllowed; }
    bool autoSaveEnabled() const { return m_autoSaveEnabled; }
    // The folder peers' files arrive in (the frame's data folder).
    const QString& dataFolder() const { return m_dataFolder; }
    void SetDataFolder(const QString& folder) { m_dataFolder = folder; }
    // Turns a named build option ("BO_Twinpane") on or off.
    void SetBuildOption(const QString& option, bool on);
    // The three build options of the document model, read from the
    // application's configuration ("true" in any case or "1" sets one).
    void ReadBuildOptions();
    // The data sub-path: the last two segments of the data folder
    // ("School\Board\"), or "Nuvaroom\BrevBoard\" when it has fewer.
    static QString ComputeDataSubPath(const QString& dataFolder);
    // "ParametersInfo" of the application's "Configure.xml": reads
    // "IRRover2SlideChangePos" and keeps the path for GetBuildConfig. A file
    // that does not load changes nothing.
    void LoadParametersInfo(const QString& configureFile);
    bool irRover2SlideChangePos() const { return m_irRover2SlideChangePos; }
    // The data folder's sub-folder of that name (made when missing; the data
    // folder itself for an empty name); empty when it cannot be made.
    QString GetDataSubFolder(const QString& name) const;
    // The frame's projection state changed (codes 0 and 4 end a projection,
    // 1 and 2 start one): in a multi-document or dual-board presentation
    // the drawing made while projecting is taken back at its end.
    HRESULT OnProjectChanged(LONG code);
    // The frame's active presentation is about to change ("Before") or has
    // changed ("After").
    HRESULT OnChangeActivePresentation(const QString& type);

    // Runs the queued network records through AddCommand (the canvas timer's work).
    HRESULT ProcessNetCommands();
    int queuedNetRecords() const { return int(m_netQueue.size()); }
    // The canvas timer that runs the network queue (500 ms, from the first
    // received record until a run succeeds); null while none runs.
    const QTimer* netQueueTimer() const { return m_netTimer.get(); }
    // The canvas window handle (0 when the presentation has no canvas).
    void SetCanvasWnd(LONG wnd) { m_canvasWnd = wnd; }
    // The canvas window's repaint of a rectangle (client pixels; the flag
    // asks for it at once). Set by the window that shows this document.
    void SetRepaintHandler(std::function<void(const QRectF&, bool)> handler) { m_repaint = std::move(handler); }
    // Where the canvas window's client area starts on the screen (0, 0
    // without a window).
    void SetCanvasOriginProvider(std::function<QPoint()> origin) { m_canvasOrigin = std::move(origin); }
    // Where a page point stands on the screen through the canvas's view of
    // the page (its zoom and scroll); without one the page point from the
    // canvas origin.
    void SetPageToScreenProvider(std::function<QPointF(const QPointF&)> map) { m_pageToScreen = std::move(map); }
    QPointF pageToScreen(const QPointF& page) const {
        return m_pageToScreen ? m_pageToScreen(page) : page + QPointF(canvasOrigin());
    }
    // The painter items show themselves through while a pen draws them (the
    // canvas's; null: none, items then appear when they are finished).
    void SetDefaultCreatingPainter(IKpCreatingPainter* painter) {
        m_defaultCreatingPainter = kp::ComPtr<IKpCreatingPainter>(painter);
    }
    IKpCreatingPainter* defaultCreatingPainter() const { return m_defaultCreatingPainter.get(); }
    // A thumbnail board hears the commands' notices ("Refresh",
    // "SlideUpdateNotify" with a visible-list index) until it is removed;
    // one listener per owner.
    void AddThumbnailListener(const void* owner, std::function<void(const QString& notice, int index)> listener);
    void RemoveThumbnailListener(const void* owner);
    // Called after a routed pointer-up message (mouse, board or touch).
    void SetContactEndedHandler(std::function<void()> handler) { m_contactEnded = std::move(handler); }
    QPoint canvasOrigin() const { return m_canvasOrigin ? m_canvasOrigin() : QPoint(); }

    CKpSlides* slides() const { return m_slides; }
    // The link to the office document under the see-through canvas (one per presentation).
    CKpOfficeDoc* officeDoc() const { return m_office.get(); }
    // The export object (made when missing): callers set its progress
    // callback and read the reason of a failed export from it.
    CExportFileDoc* exportDocument();
    // Saves the picture of the shown slide at `index` (format by the file's
    // extension); false for an index outside the slide list or a picture
    // that could not be written.
    bool SaveSlideImage(const QString& path, int index);
    // The picture of the shown slide at `index`; null for an index outside
    // the slide list or a picture too large to make.
    QImage SlideImage(int index);

    // The document XML as the document container stores it: "WorkSpace"
    // holding "DataManager" ("Tev-Version" 5, "PresentationNetID") with the
    // slide list below it, written straight from the tree into `out` (UTF-8
    // with declaration; `out` is replaced). `options` are the save options.
    HRESULT SaveDocumentXml(int32_t options, QByteArray& out);
    // Reads such bytes with the load options: the document format version
    // ("Tev-Version", missing: 0) for the slide list, the presentation's
    // NetID ("PresentationNetID", missing or 0: a fresh one) and the slide
    // list. E_FAIL (and nothing changed) when the bytes are not well-formed
    // XML or hold no "WorkSpace"/"DataManager".
    HRESULT LoadDocumentXml(const QByteArray& bytes, int32_t options);
    // A switch of the application's configuration: S_OK with its value,
    // S_FALSE when the configuration has no such switch, E_FAIL without an
    // application.
    HRESULT QueryConfigSwitch(const QString& key, QString* value) const;

    // The module list (pens, their tools and selections). The canvas makes
    // it; a headless presentation has none and the calls below do nothing.
    void SetModules(IKpModules* modules) { m_modules = kp::ComPtr<IKpModules>(modules); }
    IKpModules* modules() const { return m_modules.get(); }
    // ClearItems on every pen's selection.
    void ClearAllPenSelections();
    // Puts every pen holding a tool that must not outlive a change of slide
    // or an undo (text, maths and chemistry recognition, module 23) back
    // on the selection tool.
    void ResetPenModules();
    // True while a pen is down on the canvas.
    bool IsPenWriting() const;
    ULONG NextItemId() { return m_itemCounter++; }

    // Fires an event of _IPresentationEvents to every sink in connection order.
    HRESULT Fire(DISPID id, const QList<KpVariant>& args = {});

    const std::map<QString, QString>& fileTags() const { return m_fileTags; }
    const std::map<QString, QString>& attachFileTags() const { return m_attachFileTags; }

    // --- the document container (KpPresentationFile.cpp) ---------------------------
    // Full save to the path; false when writing failed (the file at the path
    // is then as it was). Open reads the container; false leaves the
    // presentation as it was.
    bool SaveDocument(const QString& path, int32_t options);
    bool OpenDocument(const QString& path, int32_t options);
    HRESULT CloseDocument(bool last);
    void SetPresentationStyle(int32_t style) { m_presentationStyle = style; }
    int32_t presentationStyle() const { return m_presentationStyle; }
    void SetXmlRoot(const kp::xml::Element& root) { m_xmlRoot = root; }
    const QString& openedPath() const { return m_openedPath; }
    // The folder the open document's entries lie in (empty when none).
    const QString& extractionFolder() const { return m_extractionFolder; }
    // The lesson recording and playback of this presentation.
    CKpRecordingAndPlay* recordingAndPlay() const { return m_recordingAndPlay; }
    // Auto-save: enabled with the interval in 60-second ticks.
    void SetAutoSave(bool enabled, int32_t interval);
    // "UsersInfo" of the user's configuration file: "AutoSave", "AutoSaveTime".
    void LoadUserSettings(const QString& userConfigFile);
    // One tick of the auto-save timer (the timer calls it every 60 s).
    void OnAutoSaveTick();
    // Waits until a running auto-save write has finished.
    void WaitForAutoSave();
    int32_t autoSaveInterval() const { return m_autoSaveInterval; }
    int32_t autoSaveTicks() const { return m_autoSaveTicks; }
    const QString& autoSavePath() const { return m_autoSavePath; }
    const KpAutoSaveWriter* autoSaveWriter() const { return m_autoSaver.get(); }

    kp::DispatchConnectionPoint m_events{this, kp::iidOf<_IPresentationEvents>()};
    kp::DispatchConnectionPoint m_networkEvents{this, kp::iidOf<_IPresentationNetworkEvents>()};

protected:
    HRESULT attachGetTagCount(LONG* count) override;
    HRESULT attachGetTag(const QString& key, QString* value) override;
    HRESULT attachSetTag(const QString& key, const QString& value) override;
    HRESULT attachRemoveTag(const QString& key) override;

private:
    HRESULT runNetRecord(const QByteArray& record);
    // Marks the lesson changed by a command filed, undone or redone (page
    // turns excepted).
    void markChangedBy(IKpCommand* command);
    // Waits for the auto-save and deletes the extraction folder and the auto-save file.
    void releaseDocumentFiles();

    QString m_pathName;
    LONG m_canvasWnd = 0;
    std::function<void(const QRectF&, bool)> m_repaint;
    std::function<QPoint()> m_canvasOrigin;
    std::function<QPointF(const QPointF&)> m_pageToScreen;
    LONG m_rootWnd = 0;
    VARIANT_BOOL m_dirty = 0;
    IKpApplication* m_application = nullptr;
    bool m_applicationSet = false;
    IUnknown* m_netWorksInfo = nullptr;
    uint64_t m_netId = 1;
    QString m_presentationType;
    QStringList m_buildOptions;
    QString m_dataFolder;
    bool m_projecting = false;
    qsizetype m_projectStart = 0;
    ULONG m_itemCounter = 1;
    bool m_isAid = false;
    kp::ComPtr<IKpPresentation> m_commandOwner; // the main presentation when this is an aid
    std::unique_ptr<CKpCommandsBuffer> m_ownCommands;
    CKpCommandsBuffer* m_commands = nullptr;    // m_ownCommands or the main presentation's
    CKpSlides* m_slides = nullptr;             // one reference
    kp::ComPtr<CKpOfficeDoc> m_office;
    kp::ComPtr<IKpModules> m_modules;
    // The tuning values the tools read as text (made on first use).
    kp::ComPtr<IKpDataOptions> m_dataOptions;
    // The export object, made on the first export to another format.
    kp::ComPtr<CExportFileDoc> m_exportDoc;
    kp::ComPtr<IKpCreatingPainter> m_defaultCreatingPainter;
    std::function<void()> m_contactEnded;
    std::vector<std::pair<const void*, std::function<void(const QString&, int)>>> m_thumbnailListeners;
    std::vector<kp::ComPtr<IKpItemBuilder>> m_itemBuilders;
    std::vector<kp::ComPtr<IKpCommandBuilder>> m_commandBuilders;
    std::vector<kp::ComPtr<ISelectionOverlapListener>> m_overlapListeners;
    std::map<QString, QString> m_fileTags;
    std::map<QString, QString> m_attachFileTags;
    std::vector<QByteArray> m_netQueue;
    std::unique_ptr<QTimer> m_netTimer;
    bool m_autoSaveAllowed = true;
    bool m_autoSaveEnabled = false;
    bool m_netCommandsIdle = true;
    QString m_openedPath;
    QString m_extractionFolder;
    CKpRecordingAndPlay* m_recordingAndPlay = nullptr;         // held through m_recordingReference
    kp::ComPtr<IKpCommandsRecordingAndPlay> m_recordingReference;
    kp::xml::Element m_xmlRoot;
    int32_t m_presentationStyle = 1;
    int32_t m_autoSaveInterval = 0;
    int32_t m_autoSaveTicks = 1;
    QString m_autoSavePath;
    std::shared_ptr<KpAutoSaveWriter> m_autoSaver;
    QString m_parametersFile;
    bool m_irRover2SlideChangePos = false;
};
