// What the item commands that add, hide and show whole items share: hiding
// and showing a list of NetIDs on a slide (the items never leave the whole
// item list), the items a playback acts on, binding the presentation's known
// pixel erasers to a new copy, and the rebuilt WholeNetIDs of a record
// stored without them.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

#include <QRectF>

namespace kp::commands {

// The item's bounding box (empty for null).
QRectF boxOf(IKpPrimitiveItem* item);
// Repaints the item's bounding box on the slide.
void invalidateBox(IKpDocumentServices* services, IKpSlide* slide, IKpPrimitiveItem* item);

struct KpHideOptions {
    bool staticState = true;     // set StateStatic on every hidden item
    bool deselect = false;       // take every hidden item out of the pens' selections
};
// Takes the item at that index off the slide's shown list (it stays in the
// whole list) together with its own child items (a question's), sets it
// StateStatic and repaints its box.
void hideWithChildren(IKpDocumentServices* services, IKpSlide* slide, IKpPrimitiveItem* item, LONG index);
// Puts the item into the shown list at the index (-1: at the end) together
// with its own child items and repaints its box.
void showWithChildren(IKpDocumentServices* services, IKpSlide* slide, IKpPrimitiveItem* item, LONG index);

// Takes each item of ids[from..] that is in the slide's shown list out of
// it; answers how many were hidden.
int hideItems(IKpDocumentServices* services, IKpSlide* slide, const KpNetIDList& ids, qsizetype from,
              KpHideOptions options = {});
// Appends each item of ids[from..] that is in the whole item list but not
// shown to the end of the shown list; answers how many were shown.
int showItems(IKpDocumentServices* services, IKpSlide* slide, const KpNetIDList& ids, qsizetype from);

// The items a playback acts on: the request is ids[0] followed by the
// player's NetIDs, or ids itself when the player names none; the answer is
// ids[0] followed by the entries of whole[1..] that the request names from
// its index 1 on, in the order of whole.
KpNetIDList playedItems(const KpNetIDList& ids, const KpNetIDList& whole, const LONG* player);

// The playback of a command that hides and shows whole items, on the slide
// ids[0] of that slide list: the items played (playedItems) are shown for
// cmdExecuteYes and cmdExecuteRedo and hidden for cmdExecuteUndo, or the
// reverse when `backward` (the player's undo); other types do nothing.
void playHideShow(IKpDocumentServices* services, KpSlideList slides, const KpNetIDList& ids, const KpNetIDList& whole,
                  const LONG* player, CommandExecuteType type, bool backward, KpHideOptions options = {});

// Undo and redo of the commands that add copies (IDs: the slide, then
// (source, copy) pairs): every pen's selection emptied, then the copies
// hidden or shown on the slide of the visible list.
void hidePairCopies(IKpDocumentServices* services, const KpNetIDList& ids);
void showPairCopies(IKpDocumentServices* services, const KpNetIDList& ids);
// Their playback: S_FALSE for a null list, else playHideShow on the
// visible list (the pens' selections emptied first when `backward`).
HRESULT playPairCopies(IKpDocumentServices* services, const KpNetIDList& ids, const KpNetIDList& whole,
                       const LONG* player, CommandExecuteType type, bool backward);

// Binds every eraser of the presentation's known list to a pixel-deletable
// item, in list order, and rebuilds its clip region.
void bindKnownErasers(IKpDocumentServices* services, IKpPrimitiveItem* item);

// Gives a new item its NetID (a fresh one from the clock for 0) and the
// presentation's next item number; answers the NetID.
uint64_t stampNewItem(IKpDocumentServices* services, IKpPrimitiveItem* item, uint64_t netId = 0);

// A new item joins the slide: the known erasers bound, appended to the
// whole and the shown list, and with `draw` painted into the slide and its
// box repainted.
void addNewItem(IKpDocumentServices* services, IKpSlide* slide, IKpPrimitiveItem* item, bool draw);

// Tells the thumbnail boards that the visible slide at the index changed
// (-1: the active slide) ...
void notifySlideThumbnail(IKpDocumentServices* services, LONG index = -1);
// ... or that slides came or went (every thumbnail is drawn again).
void refreshThumbnails(IKpDocumentServices* services);

// Of IDs holding the slide and then (source, copy) pairs: the slide and the copies.
KpNetIDList copiesOfPairs(const KpNetIDList& ids);

// Appends the item's NetID and, for a group, its members' NetIDs.
void appendWithMembers(IKpDocumentServices* services, IKpPrimitiveItem* item, KpNetIDList& list);

// WholeNetIDs of a range record stored without them: ids[0], then each
// entry of ids that names an item of that slide (shown list first, then the
// whole list) followed by its members when it is a group.
KpNetIDList rebuiltWholeNetIDs(IKpDocumentServices* services, const KpNetIDList& ids);

} // namespace kp::commands
