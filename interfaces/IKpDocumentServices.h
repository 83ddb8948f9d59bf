// IKpDocumentServices: what the commands and the command buffer need of the
// document model's objects beyond their automation interfaces: the
// operations of the presentation, the slide list, a slide and a slide's item
// list objects inside the canvas server. The presentation answers it through
// QueryInterface; it is not part of the type library.
#pragma once

#include <vector>

#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSlide.h"
#include "platform/com/KpDispatchTypes.h"
#include "platform/com/KpUnknown.h"
#include "platform/xml/KpXml.h"

#include <QList>
#include <QString>
#include <QTransform>
#include <cstdint>

struct IKpCommand;
struct IKpCommandsPlayer;

// The flags of a slide's XML text (GetSlideXml).
namespace kp::slide_xml {
constexpr int32_t WriteBase = 1;  // flag bit 1: every attribute and the children
constexpr int32_t WriteNetID = 2; // flag bit 2: "NetID"
} // namespace kp::slide_xml

// The two slide lists of the slide list object.
enum KpSlideList : int32_t {
    slideListVisible = 0,  // the document's slides in order
    slideListPool = 1,     // every slide made in the document, kept while it is open
};

// The two item lists of a slide's item list object.
enum KpItemList : int32_t {
    itemListWhole = 0,  // every item the slide holds, also items hidden by an undo (owns a reference of each)
    itemListShown = 1,  // the items painted and picked, bottom first (no references of its own)
};

// The presentation's pixel-eraser strokes, in insertion order.
struct KpEraserLists {
    std::vector<kp::ComPtr<IUnknown>> applied;
    std::vector<kp::ComPtr<IUnknown>> known;
};

struct IKpDocumentServices : IUnknown {
    // --- the presentation -----------------------------------------------------------
    // The built-in command factory first, then every registered command builder.
    virtual HRESULT CreateCommandByName(const QString& name, IKpCommand** command) = 0;
    // A new, empty item of that type name; E_FAIL and null for an unknown name.
    virtual HRESULT CreateItemByName(const QString& type, IKpPrimitiveItem** item) = 0;
    // The running item number: answers its value, then increases it by 1.
    virtual HRESULT TakeRunningItemNumber(ULONG* number) = 0;
    // Whether the named build option ("BO_Twinpane") is on.
    virtual HRESULT IsBuildOptionSet(const QString& option, VARIANT_BOOL* set) = 0;
    // Fires DualBoardPluginNotify (dispatch id 13) of _IPresentationEvents.
    virtual HRESULT Fire_DualBoardPluginNotify(const QString& type, LONG index) = 0;
    // Whether at least one sink of _IPresentationNetworkEvents is connected.
    virtual HRESULT HasNetworkSink(VARIANT_BOOL* connected) = 0;
    // Lesson playback of an item's own creation: when the item answers the
    // item player, adds it to the module list's draw items, lets it replay
    // itself with the player and removes it again; S_FALSE when it cannot replay.
    virtual HRESULT PlayBackItem(IKpPrimitiveItem* item, IKpCommandsPlayer* player) = 0;

    // --- the slide list -------------------------------------------------------------------
    // The first slide of the list with that NetID (one reference) and its
    // index; S_FALSE, null and the list's length when absent; E_FAIL when the
    // presentation has no slide list.
    virtual HRESULT FindSlideByNetID(KpSlideList list, uint64_t netId, IKpSlide** slide, LONG* index) = 0;

    // --- a slide --------------------------------------------------------------------------
    // Sets the slide's need-update mark to the flag and invalidates the
    // rectangle of the canvas window without erasing.
    virtual HRESULT InvalidateSlideRect(IKpSlide* slide, float x, float y, float width, float height,
                                        VARIANT_BOOL flag) = 0;
    // Paints the item into the slide's cached picture, marks the presentation
    // changed, notifies the thumbnail board and, with the flag, invalidates
    // the item's rectangle.
    virtual HRESULT DrawItemAndNotifySlide(IKpSlide* slide, IKpPrimitiveItem* item, VARIANT_BOOL invalidate) = 0;
    // The same with the notice "ItemUpdateNotify".
    virtual HRESULT DrawItemAndNotifyItem(IKpSlide* slide, IKpPrimitiveItem* item, VARIANT_BOOL invalidate) = 0;

    // --- a slide's item list -------------------------------------------------------------
    // The first item of the list with that NetID (one reference) and its
    // index; S_FALSE, null and -1 when absent.
    virtual HRESULT FindItemByNetID(IKpSlide* slide, KpItemList list, uint64_t netId, IKpPrimitiveItem** item,
                                    LONG* index) = 0;
    // Inserts the item at the index of the list, or appends it for -1.
    virtual HRESULT InsertItemAt(IKpSlide* slide, IKpPrimitiveItem* item, LONG index, KpItemList list) = 0;
    // Takes the entry at the index out of the list.
    virtual HRESULT RemoveItemAt(IKpSlide* slide, KpItemList list, LONG index) = 0;

    // --- the slide list: visible list, pool and active slide -------------------------------
    // The number of slides in the visible list.
    virtual HRESULT GetVisibleSlideCount(LONG* count) = 0;
    // The slide at that position of the visible list (one reference); S_FALSE
    // and null outside the list.
    virtual HRESULT GetVisibleSlide(LONG index, IKpSlide** slide) = 0;
    // Puts a slide of the pool into the visible list at the index, or at its
    // end for an index outside it.
    virtual HRESULT InsertVisibleSlide(IKpSlide* slide, LONG index) = 0;
    // Takes the slide at the index out of the visible list (it stays in the pool).
    virtual HRESULT RemoveVisibleSlideAt(LONG index) = 0;
    // The active slide (one reference), or S_FALSE and null when none is.
    virtual HRESULT GetActiveSlide(IKpSlide** slide) = 0;
    // Makes the slide (a slide of this list, or null for none) the active one.
    virtual HRESULT SetActiveSlide(IKpSlide* slide) = 0;
    // The index the slide list counts as active (-1 for none).
    virtual HRESULT GetActiveSlideIndex(LONG* index) = 0;
    virtual HRESULT SetActiveSlideIndex(LONG index) = 0;
    // Whether the slide list lets the active slide change from outside
    // while a command shows another slide.
    virtual HRESULT SetSlideChangeAllowed(VARIANT_BOOL allowed) = 0;
    // The indexes of the selected thumbnails.
    virtual HRESULT SetSelectedThumbnails(const QList<int32_t>& indexes) = 0;
    // The colour (ARGB), background file and background flash new slides take.
    virtual HRESULT GetSlidesDefaults(uint32_t* color, QString* backFile, QString* backFlash) = 0;
    virtual HRESULT SetSlidesDefaults(uint32_t color, const QString& backFile, const QString& backFlash) = 0;
    // A new slide object of this slide list (one reference), in no list yet.
    virtual HRESULT CreateSlide(IKpSlide** slide) = 0;
    // Adds the slide to the pool, which keeps it while the document is open.
    virtual HRESULT AddSlideToPool(IKpSlide* slide) = 0;
    // The running slide number: answers its value, then increases it by 1.
    virtual HRESULT TakeSlideNumber(ULONG* number) = 0;
    // Fires SlideChanged (type, source) of _IPresentationEvents.
    virtual HRESULT FireSlideChanged(const QString& type, const QString& source) = 0;
    // The folder peers' files arrive in; empty when the frame gave none.
    virtual HRESULT GetDataFolder(QString* folder) = 0;
    // The size of the screen the canvas window covers.
    virtual HRESULT GetCanvasScreenSize(LONG* width, LONG* height) = 0;

    // --- a slide of the slide list ------------------------------------------------------------
    // Sets up a new slide: annotation mark, presentation, number, type,
    // colour (ARGB) and background file; `capture` for a slide made here
    // (a "Screen" slide then captures the screen), not for a peer's.
    virtual HRESULT InitializeSlide(IKpSlide* slide, ULONG number, const QString& type, uint32_t color,
                                    const QString& backFile, VARIANT_BOOL annotation, VARIANT_BOOL capture) = 0;
    // The slide's colour (ARGB), background file and background flash; any out may be null.
    virtual HRESULT GetSlideLook(IKpSlide* slide, uint32_t* color, QString* backFile, QString* backFlash) = 0;
    virtual HRESULT SetSlideColor(IKpSlide* slide, uint32_t color) = 0;
    virtual HRESULT SetSlideBackFile(IKpSlide* slide, const QString& file) = 0;
    virtual HRESULT SetSlideBackFlash(IKpSlide* slide, const QString& file) = 0;
    virtual HRESULT SetSlideMatrix(IKpSlide* slide, const QTransform& matrix) = 0;
    virtual HRESULT SetSlideDisplayType(IKpSlide* slide, ImageDisplayType type) = 0;
    virtual HRESULT SetSlideNetID(IKpSlide* slide, uint64_t netId) = 0;
    virtual HRESULT SetSlideNumber(IKpSlide* slide, ULONG number) = 0;
    // The slide's "Slide" element read from element, and written as text
    // (flags: bit 1 every attribute and the children, bit 2 "NetID").
    virtual HRESULT ReadSlideXml(IKpSlide* slide, const kp::xml::Element& element,
                                 const kp::xml::Document& document, int32_t flags) = 0;
    virtual HRESULT GetSlideXml(IKpSlide* slide, int32_t flags, QString* xml) = 0;
    // The items of the slide's list in order (no references added; valid
    // while the list does not change); E_FAIL when the slide has no item list.
    virtual HRESULT GetItems(IKpSlide* slide, KpItemList list, QList<IKpPrimitiveItem*>* items) = 0;

    // --- a group item ---------------------------------------------------------------------------
    // Each walks the members and nested members in the same order; E_INVALIDARG
    // for an item that is not a group of this document.
    // Appends their NetIDs; E_FAIL on an id seen before or equal to the group's own.
    virtual HRESULT CollectGroupNetIDs(IKpPrimitiveItem* group, QList<uint64_t>* ids) = 0;
    // Gives every member a fresh NetID.
    virtual HRESULT RenewGroupNetIDs(IKpPrimitiveItem* group) = 0;
    // Adds one for every member to *count.
    virtual HRESULT CountGroupItems(IKpPrimitiveItem* group, LONG* count) = 0;
    // Gives the members the ids of the list from *position on.
    virtual HRESULT SetGroupNetIDs(IKpPrimitiveItem* group, const QList<uint64_t>& ids, qsizetype* position) = 0;

    // --- pixel erasers --------------------------------------------------------------------------
    // The presentation's two lists of pixel-eraser strokes (valid as long as
    // the presentation): the applied list (erasers whose pixel-delete
    // command is in effect) and the known list (every eraser met since the
    // document was opened, searched by NetID, never shortened). The lists
    // keep the erasers alive.
    virtual HRESULT GetEraserLists(KpEraserLists** lists) = 0;
    // --- the pens and the canvas -----------------------------------------------------------------
    // Empties the selection of every pen.
    virtual HRESULT ClearEveryPenSelection() = 0;
    // Puts every pen whose tool must not outlive an item change back on the selection tool.
    virtual HRESULT ResetPenTools() = 0;
    // Takes the item out of the selection of every pen; E_FAIL when a selection refuses.
    virtual HRESULT RemoveItemFromPenSelections(IKpPrimitiveItem* item) = 0;
    // Invalidates the whole canvas window, the background too when erase is set.
    virtual HRESULT InvalidateCanvas(VARIANT_BOOL erase) = 0;
    // The item with that NetID in the whole item list of a slide of the
    // pool, searched from the last slide made to the first (one reference);
    // S_FALSE and null when no slide holds it.
    virtual HRESULT FindItemInPool(uint64_t netId, IKpPrimitiveItem** item) = 0;
    // Replaces the slide's set of grid-line styles by the text of a
    // "BackTextureLine" element (unreadable text gives the defaults).
    virtual HRESULT SetSlideTextureLines(IKpSlide* slide, const QString& xml) = 0;
    // Tells the slide list's thumbnail boards of a change: "Refresh" (slides
    // came or went: every thumbnail is drawn again) or "SlideUpdateNotify"
    // (the thumbnail of the visible slide at index is drawn again); S_FALSE
    // when no board listens.
    virtual HRESULT NotifyThumbnailBoard(const QString& notice, LONG index) = 0;

    // --- network channel ------------------------------------------------------------------------
    // The sinks connected to _IPresentationNetworkEvents now, in connection
    // order, each with a reference for the caller (the publishing thread
    // fires on this snapshot, never on the live connection list).
    virtual HRESULT GetNetworkSinks(QList<kp::ComPtr<IDispatch>>* sinks) = 0;
    // Unsubscribes a sink from _IPresentationNetworkEvents (a peer the
    // publisher dropped); S_FALSE when it was not connected.
    virtual HRESULT RemoveNetworkSink(IDispatch* sink) = 0;

    // --- the frame's working state -----------------------------------------------------------
    // The frame's ProjectChanged event (the slide show starts with 1 or 2 and
    // ends with 0 or 4): the presentation follows whether it is projected.
    virtual HRESULT FrameProjectChanged(LONG code) = 0;
};
KP_DECLARE_IID(IKpDocumentServices, "24679D62-E5F0-4514-8117-72EBAF753A01")
