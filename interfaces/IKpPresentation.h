// IKpPresentation: the open document of one canvas: file operations, the
// slide list, creation of items and commands, command entry points and the
// pairing of a main and an aid presentation. IKpMessageMgr routes pointer
// messages; _IPresentationEvents and _IPresentationNetworkEvents are the
// outgoing event interfaces (dispatch only; DISPIDs below).
#pragma once

#include "interfaces/IKpCreatingPainter.h"
#include "interfaces/IKpDataOptions.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "platform/com/KpDispatchTypes.h"
#include "platform/com/KpVariant.h"
#include "platform/xml/KpXml.h"

#include <QString>
#include <cstdint>

struct IKpApplication;
struct IKpSlides;
struct IKpModules;
struct IKpCommand;
struct IKpCommandsRecordingAndPlay;
struct IKpOfficeDocOperating;
struct IKpPresentation;

// Window handles travel as the canvas's 32-bit handle values, as elsewhere.
struct IKpPresentation : IDispatch {
    virtual HRESULT get_Application(IKpApplication** application) = 0;
    // Once only: E_FAIL when an application is already set.
    virtual HRESULT put_Application(IKpApplication* application) = 0;
    // S_FALSE when there is no slide list.
    virtual HRESULT get_Slides(IKpSlides** slides) = 0;
    virtual HRESULT get_Name(QString* name) = 0;
    virtual HRESULT get_Path(QString* path) = 0;
    virtual HRESULT get_PathName(QString* pathName) = 0;
    virtual HRESULT put_PathName(const QString& pathName) = 0;
    virtual HRESULT get_RootWnd(LONG* rootWnd) = 0;
    virtual HRESULT put_RootWnd(LONG rootWnd) = 0;
    virtual HRESULT get_DataOptions(IKpDataOptions** options) = 0;
    virtual HRESULT get_Modules(IKpModules** modules) = 0;
    virtual HRESULT get_CanvasWnd(LONG* canvasWnd) = 0;
    // String channel: "Presentation;CreateCommandAccordName;<name>" returns
    // the new command as an interface reference in value.
    virtual HRESULT ShortCut(const QString& param, KpVariant* value) = 0;
    virtual HRESULT FileNew() = 0;
    virtual HRESULT FileOpen(const QString& fileName) = 0;
    virtual HRESULT FileSave() = 0;
    virtual HRESULT FileSaveAs(const QString& fileName) = 0;
    virtual HRESULT FileClose() = 0;
    virtual HRESULT FileMerge(const QString& theFileName, const QString& otherFileName) = 0;
    virtual HRESULT FileExport(LONG type, const QString& fileName, LONG startSlide, LONG endSlide,
                               VARIANT_BOOL exportAndRestore) = 0;
    virtual HRESULT IsDirty(VARIANT_BOOL* dirty) = 0;
    virtual HRESULT SetDirty(VARIANT_BOOL dirty) = 0;
    virtual HRESULT FileImport(LONG type, const QString& fileName, LONG startSlide, LONG endSlide) = 0;
    // The root element of the last opened document; a null element before the first open.
    virtual HRESULT GetXMLDocRootElement(kp::xml::Element* root) = 0;
    // Executes, records for undo and publishes; a null command is ignored.
    virtual HRESULT AddCommand(IKpCommand* command) = 0;
    // A network record: int32 XML byte length L, int32 attached byte length A,
    // L bytes of UTF-16 XML, A bytes of data. size is the number of bytes at data.
    virtual HRESULT AddCommandString(const uint8_t* data, LONG size, LONG flag) = 0;
    virtual HRESULT UndoCommand() = 0;
    virtual HRESULT RedoCommand() = 0;
    virtual HRESULT GetCommandItemRange(IKpPrimitiveItemRange** range) = 0;
    virtual HRESULT get_NetWorksInfo(IUnknown** info) = 0;
    // Kept without a reference.
    virtual HRESULT put_NetWorksInfo(IUnknown* info) = 0;
    virtual HRESULT GetDefaultCreatingPainter(IKpCreatingPainter** painter) = 0;
    // Appended when the object answers IKpItemBuilder; otherwise ignored. S_OK.
    virtual HRESULT AddItemBuilder(IUnknown* builder) = 0;
    // Appended when the object answers IKpCommandBuilder; otherwise ignored. S_OK.
    virtual HRESULT AddCommandBuilder(IUnknown* builder) = 0;
    virtual HRESULT GetTabletDevice(LONG wnd, void** device) = 0;
    virtual HRESULT PutTabletDevice(void* device) = 0;
    virtual HRESULT CreateTabletDevice(void** device) = 0;
    virtual HRESULT GetRecordingAndPlayInterface(IKpCommandsRecordingAndPlay** recording) = 0;
    virtual HRESULT GetOfficeDocOperating(IKpOfficeDocOperating** office) = 0;
    virtual HRESULT RepaintRect(float x, float y, float width, float height, VARIANT_BOOL repaint) = 0;
    virtual HRESULT SetConfigFileName(const QString& fileName) = 0;
    virtual HRESULT IsUndoCommand(VARIANT_BOOL* value) = 0;
    virtual HRESULT IsRedoCommand(VARIANT_BOOL* value) = 0;
    virtual HRESULT GetBuildConfig(const KpVariant& in, KpVariant* out) = 0;
    virtual HRESULT get_NetID(uint64_t* netId) = 0;
    virtual HRESULT put_NetID(uint64_t netId) = 0;
    virtual HRESULT SetPresentationType(const QString& presentationType) = 0;
    // Called on the aid presentation with the main presentation.
    virtual HRESULT SetAidPresentationParamters(IKpPresentation* mainPresentation) = 0;
    virtual HRESULT ClearAidPresentationParamters(IKpPresentation* mainPresentation) = 0;
    virtual HRESULT FileCloseLast() = 0;
};
KP_DECLARE_IID(IKpPresentation, "D8641752-10EC-48DC-B7B3-E973021FF455")

struct IKpMessageMgr : IUnknown {
    virtual HRESULT MessageRouting(UINT message, const QString& param) = 0;
};
KP_DECLARE_IID(IKpMessageMgr, "C6C60226-FF19-43A9-802D-FAF68B75ED16")

// Document events, fired through IDispatch::Invoke to each advised sink.
struct _IPresentationEvents : IDispatch {};
KP_DECLARE_IID(_IPresentationEvents, "FFC75F73-32E8-4C3F-9C38-22707645F315")

namespace kp::presentation_events {
constexpr DISPID ShowSelectionOperarator = 1;     // IKpSelection*
constexpr DISPID PropertyOwnerChanged = 2;        // IDispatch* owner
constexpr DISPID ShowRootWnd = 3;                 // VARIANT_BOOL show
constexpr DISPID SelectionPositionChanged = 4;    // IKpSelection*
constexpr DISPID SelectionItemsNumberChanged = 5; // IKpSelection*, IKpPresentation*
constexpr DISPID ChangeWritingState = 6;          // VARIANT_BOOL writing
constexpr DISPID ActivateSlide = 7;               // VARIANT_BOOL activate, IKpSlide*
constexpr DISPID SlideChanged = 8;                // BSTR type, BSTR source id
constexpr DISPID PresentationQuit = 9;            // BSTR type, BSTR parameter
constexpr DISPID ItemRangeTransform = 10;         // BSTR phase, BSTR type, int x, int y, range
constexpr DISPID AddItemToSelection = 11;         // BSTR phase, VARIANT_BOOL add, item, selection
constexpr DISPID ClickSelectionItem = 12;         // item, int* hide-handle flag
constexpr DISPID DualBoardPluginNotify = 13;      // BSTR type, long index
constexpr DISPID GetSlideIndexInDualBoard = 14;   // long* index, BSTR* information
constexpr DISPID GetAddAidSlideFlag = 15;         // long* flag
} // namespace kp::presentation_events

// Network events of the command buffer's publishing. The canvas owns no
// transport: a sink (the classroom network layer) carries every announced
// file and every command record to the peers, which hand the record to their
// presentation's AddCommandString.
//
// Both events are fired from the publishing thread, one command at a
// time and strictly in the order the commands were made; a sink must accept
// calls from that thread.
//   SendFileData(BSTR srcFileName, BSTR remotePath): the local file, and the
//     place a peer stores it: the sender's user data folder, "Temp/" and the
//     file's new name (a peer maps the folder to its own data folder).
//     Every file of a command is announced before its record.
//   SendCMDData(pData, nSize): the record's address and its length. The
//     address travels as VT_UI8 (a pointer does not fit the 32-bit integer
//     variant on a 64-bit build); nSize is VT_UI4. The record lives only
//     during the call: the sink copies the bytes before it returns.
// The record: int32 X, int32 A (little-endian), X bytes of the command's
// UTF-16LE XML text (saved with the network information), A attached bytes.
struct _IPresentationNetworkEvents : IDispatch {};
KP_DECLARE_IID(_IPresentationNetworkEvents, "492C21CF-104E-416A-BDD2-7C1254437F6E")

namespace kp::presentation_network_events {
constexpr DISPID SendFileData = 1; // BSTR srcFileName, BSTR remotePath
constexpr DISPID SendCMDData = 2;  // VT_UI8 record address, VT_UI4 record size
} // namespace kp::presentation_network_events
