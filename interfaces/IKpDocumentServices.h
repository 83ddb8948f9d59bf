// IKpDocumentServices: what the commands and the command buffer need of the
// document model's objects beyond their automation interfaces: the
// operations of the presentation, the slide list, a slide and a slide's item
// list objects inside the canvas server. The presentation answers it through
// QueryInterface; it is not part of the type library.
#pragma once

#include "interfaces/IKpPrimitiveItem.h"
#include "platform/com/KpUnknown.h"

#include <QString>
#include <cstdint>

struct IKpCommand;
struct IKpCommandsPlayer;
struct IKpSlide;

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
};
KP_DECLARE_IID(IKpDocumentServices, "24679D62-E5F0-4514-8117-72EBAF753A01")
