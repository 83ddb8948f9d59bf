// What the item commands share: finding the command's slide and its items
// by NetID, the union of their bounds, the repaint of a float rectangle, the
// NetID lists a command is set up with, the playback filter, and the text
// forms of a recorded track ("Angles", "Rates", "Offsets", "Times").
#pragma once

#include "canvas/commands/KpCommandImpl.h"
#include "canvas/commands/KpTransformStep.h"

#include <QRectF>

#include <vector>

namespace kp::commands {

using ItemList = std::vector<kp::ComPtr<IKpPrimitiveItem>>;

// The slide the command names in ids[0] among the shown slides, or null
// (also for an empty list).
kp::ComPtr<IKpSlide> commandSlide(IKpDocumentServices* services, const KpNetIDList& ids);
// The items that list[1..] name on the slide's list, in list order; missing ones skipped.
ItemList itemsOf(IKpDocumentServices* services, IKpSlide* slide, const KpNetIDList& list,
                 KpItemList from = itemListWhole);
// The item found among the shown items first and then among all items.
kp::ComPtr<IKpPrimitiveItem> findCommandItem(IKpDocumentServices* services, IKpSlide* slide, uint64_t netId);
// The item's bounding box.
QRectF boundsOf(IKpPrimitiveItem* item);
// The union of the items' boxes (a null rectangle for none).
QRectF unionOf(const ItemList& items);
// Marks the slide for update and invalidates the rectangle truncated to whole pixels.
void repaint(IKpDocumentServices* services, IKpSlide* slide, const QRectF& box);

// The active slide's NetID and the items' NetIDs into ids and, when whole
// is given, the same into whole with every group followed by its members'
// NetIDs. False (nothing appended) without a slide list or an active slide.
bool appendSetUpIds(IKpPresentation* presentation, const ItemList& items, KpNetIDList& ids, KpNetIDList* whole);
// The members' NetIDs of a group item (empty for any other item).
KpNetIDList memberIdsOf(IKpDocumentServices* services, IKpPrimitiveItem* item);
// WholeNetIDs made again from IDs as a record read without it needs:
// ids[0], then each item ids[1..] names on the slide followed, for a
// group, by its members.
KpNetIDList rebuildWholeNetIds(IKpDocumentServices* services, const KpNetIDList& ids);

// The player's request: ids[0] followed by the player's list, or the ids
// themselves when the player names none.
KpNetIDList playbackRequest(const KpNetIDList& ids, const KpNetIDList& player);
// ids[0] followed by the entries of the request (from 1, in request order)
// that also occur in allowed[1..].
KpNetIDList filterByRequest(const KpNetIDList& ids, const KpNetIDList& request, const KpNetIDList& allowed);
// ids[0] followed by the entries of allowed[1..] (in allowed order) that the
// request names from index 1.
KpNetIDList filterByAllowed(const KpNetIDList& ids, const KpNetIDList& request, const KpNetIDList& allowed);

// The items of the arguments: a range as the first object, or the objects
// that are items.
ItemList argumentItems(const KpCommandArguments& arguments);
// The track handed as a value (empty when the value holds none).
KpTransformTrack trackOf(const QVariant& value);

// --- track text ---------------------------------------------------------------------------------
// "%f," per step, delta-coded.
QString writeSingleSteps(const KpTransformTrack& track);
// Two numbers per step with the format ("%f" or "%4.0f"), each delta-coded.
QString writePairedSteps(const KpTransformTrack& track, const char* format);
// The ticks, delta-coded; the first as a signed or an unsigned 32-bit number.
QString writeTicks(const KpTransformTrack& track, bool unsignedFirst);
// Appends the steps the text holds (one or two numbers each, summed back
// from their differences; later steps start from the previous step's third
// value and tick). False, with the track unchanged, for a token that is not
// a number or an odd count of paired numbers.
bool readSteps(const QString& text, int perStep, KpTransformTrack& track);
// Gives the steps from `from` on their ticks; steps the text does not reach
// keep the last tick read, extra numbers are ignored. False, with the ticks
// unchanged, for a token that is not a number or a negative difference.
bool readTicks(const QString& text, KpTransformTrack& track, qsizetype from = 0);

} // namespace kp::commands
