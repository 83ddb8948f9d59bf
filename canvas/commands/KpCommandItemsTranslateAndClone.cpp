/*
 * Moves a command's items by one offset and gives items whose InfiniteClone is set a copy that
 * moves in their place. Set-up stores offset, track, pairs and NetIDs; a local execute moves
 * first, which notes the sources left behind, and then clones those. Undo and redo create nothing:
 * they shift the items and take the clones out of the shown list or put them back. A peer instead
 * builds its clones from the down-cloned pairs before moving. Playback reduces the work to the
 * items the player asks for, and slot 0 of the id list must name the slide throughout.
 */
#include "canvas/commands/KpCommandItemsTranslateAndClone.h"

#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpCommandsPlayer.h"
#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpPixelDelete.h"
#include "interfaces/IKpTransform.h"
#include "platform/win/KpClock.h"

#include <cmath>

using kp::ComPtr;
using namespace kp::commands;

namespace {
// An item without the properties interface, or whose query fails, counts as an ordinary item that
// moves.
bool isInfiniteClone(IKpPrimitiveItem* item) {
    ComPtr<IKpItemProperties> properties = kp::query<IKpItemProperties>(item);
    VARIANT_BOOL set = VARIANT_FALSE;
    return properties && SUCCEEDED(properties->get_InfiniteClone(&set)) && set;
}
bool finite(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d);
}

// One move of items: begun on construction, ended on destruction; items
// whose InfiniteClone is set stay where they are.
class Movers {
public:
    explicit Movers(const ItemList& items) {
        for (const ComPtr<IKpPrimitiveItem>& item : items) {
            ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get());
            if (!t) continue;
            // Each transformable item is begun, including one that will stay in place, so the
            // destructor can end exactly the items in m_all. InfiniteClone is read just once,
            // here; changing it later does not affect a running move.
            t->BeginTransform(translateTransform, 0);
            m_all.push_back(t);
            if (!isInfiniteClone(item.get())) m_moving.push_back(t);
        }
    }
    ~Movers() {
        for (const ComPtr<IKpTransform>& t : m_all) t->EndTransform(translateTransform, 0);
    }
    void move(float dx, float dy) const {
        for (const ComPtr<IKpTransform>& t : m_moving) t->Translate(dx, dy, 0);
    }

private:
    std::vector<ComPtr<IKpTransform>> m_all, m_moving;
};

// Repaints the item's box on the slide.
void repaintItem(IKpDocumentServices* services, IKpSlide* slide, IKpPrimitiveItem* item) {
    const QRectF box = boundsOf(item);
    services->InvalidateSlideRect(slide, float(box.x()), float(box.y()), float(box.width()), float(box.height()),
                                  VARIANT_TRUE);
}
} // namespace

// Connects an item that can be pixel-erased to the document's known erasers. The clip region is
// rebuilt last so that it can take the newly bound erasers into account; it is rebuilt even when
// no eraser lists are available.
void CKpCommandItemsTranslateAndClone::rebindErasers(IKpPrimitiveItem* item) const {
    ComPtr<IKpPixelDelete> erasable = kp::query<IKpPixelDelete>(item);
    VARIANT_BOOL deletable = VARIANT_FALSE;
    if (!erasable || FAILED(erasable->IsPixelDeletable(&deletable)) || !deletable) return;
    KpEraserLists* lists = nullptr;
    if (m_services && SUCCEEDED(m_services->GetEraserLists(&lists)) && lists)
        for (const ComPtr<IUnknown>& eraser : lists->known) erasable->BindEraser(eraser.get());
    erasable->RebuildClipRegion();
}

void CKpCommandItemsTranslateAndClone::SetParameters(IKpPrimitiveItemRange* range, const KpTransformTrack& track,
                                                     float dx, float dy, const KpNetIDList& downCloned) {
    if (!range) return;
    SetParameters(rangeItems(range), track, dx, dy, downCloned);
}

void CKpCommandItemsTranslateAndClone::SetParameters(const ItemList& items, const KpTransformTrack& track, float dx,
                                                     float dy, const KpNetIDList& downCloned) {
    m_dx = dx;
    m_dy = dy;
    m_downCloned = downCloned;
    m_track = track;
    // If no ids could be set up, the erasers are left alone, but the offset, track and pairs above
    // are already stored.
    if (!appendSetUpIds(m_presentation, items, m_ids, &m_wholeNetIds)) return;
    for (const ComPtr<IKpPrimitiveItem>& item : items) rebindErasers(item.get());
}

HRESULT CKpCommandItemsTranslateAndClone::SetArguments(KpCommandArguments& arguments) {
    const ItemList items = argumentItems(arguments);
    if (items.empty() || !finite(arguments.value(0)) || !finite(arguments.value(1))) {
        qCWarning(lcKpCommands) << "Item_Translate_And_Clone refused: it needs items and an offset";
        return E_INVALIDARG;
    }
    // An absent fourth value gives an empty list, which passes as no pairs. Three ids are refused,
    // since the last source would have no clone. Both refusals come before SetParameters, so the
    // command is still unchanged.
    const KpNetIDList pairs = arguments.value(3).value<KpNetIDList>();
    if (pairs.size() % 2 != 0) {
        qCWarning(lcKpCommands) << "Item_Translate_And_Clone refused: an odd list of cloned items";
        return E_INVALIDARG;
    }
    const float dx = arguments.value(0).toFloat(), dy = arguments.value(1).toFloat();
    KpTransformTrack track = trackOf(arguments.value(2));
    // The track must not stay empty, because ToXmlElement fails without steps. With a single step
    // the replay has no following tick to wait for, so the move plays without a pause.
    if (track.isEmpty()) track = {{dx, dy, 0, kp::win::GetTickCount()}};  // an arrow key: one step
    SetParameters(items, track, dx, dy, pairs);
    return S_OK;
}

void CKpCommandItemsTranslateAndClone::moveItems(const KpNetIDList& list, float dx, float dy) {
    // Cleared before the slide lookup, so a missing slide leaves no stale sources for DoExecute to
    // clone.
    m_sources.clear();
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    if (!slide) return;
    ItemList items;
    bool collecting = true;
    // Starts at 1 because slot 0 is the slide. With ids {slide, A, B, C}, A and C infinite-clone
    // and B gone, only A becomes a source; C is still collected as an item but stays in place.
    for (qsizetype i = 1; i < list.size(); ++i) {
        ComPtr<IKpPrimitiveItem> item = findItem(m_services, slide.get(), itemListWhole, list[i]);
        if (!item) {
            collecting = false;  // the sources are those before the first item that is gone
            continue;
        }
        if (collecting && isInfiniteClone(item.get())) m_sources.append(list[i]);
        items.push_back(std::move(item));
    }
    // The box has to be taken before the move, as the items' bounds change with it. A box from x
    // 10 to 30 moved by 5 repaints 10 to 35, covering both the old and the new place. The
    // temporary Movers ends its transform at the end of its own statement, hence before the
    // repaint.
    const QRectF b = unionOf(items);
    Movers(items).move(dx, dy);
    repaint(m_services, slide.get(), b.united(b.translated(dx, dy)));
}

void CKpCommandItemsTranslateAndClone::cloneInfiniteCloneItems(const KpNetIDList& sources) {
    if (sources.isEmpty()) return;
    m_executedClones.clear();
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    if (!slide) return;
    for (uint64_t sourceId : sources) {
        ComPtr<IKpPrimitiveItem> source = findItem(m_services, slide.get(), itemListWhole, sourceId);
        if (!source) break;
        ComPtr<IKpPrimitiveItem> clone;
        // The offset goes into the clone itself, because the move has already run and will not be
        // repeated for it.
        if (FAILED(source->Clone(m_dx, m_dy, clone.put())) || !clone) continue;
        const uint64_t cloneId = KpHelperSystem::GetTimeNanoseconds();
        clone->put_NetID(cloneId);
        ULONG number = 0;
        if (SUCCEEDED(m_services->TakeRunningItemNumber(&number))) clone->put_ID(number);
        // The clone joins the command's ids, so later undo and redo hand it to moveItems too:
        // {slide, A} becomes {slide, A, clone}. m_executedClones keeps the pair for hiding and
        // showing.
        m_ids.append(cloneId);
        m_executedClones << sourceId << cloneId;
        // Being in the whole list as well is what lets showClones find the clone again after
        // hideClones has taken it out of the shown list.
        m_services->InsertItemAt(slide.get(), clone.get(), -1, itemListWhole);
        m_services->InsertItemAt(slide.get(), clone.get(), -1, itemListShown);
        m_services->DrawItemAndNotifySlide(slide.get(), clone.get(), VARIANT_TRUE);
    }
}

void CKpCommandItemsTranslateAndClone::hideClones(const KpNetIDList& pairs) {
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    if (!slide) return;
    // Odd slots hold the clones of the (source, clone) pairs. The index is looked up afresh for
    // each clone, since every removal shifts the later ones. A clone already hidden is not found
    // and is skipped, so a repeated pair does no harm.
    for (qsizetype i = 1; i < pairs.size(); i += 2) {
        LONG at = -1;
        ComPtr<IKpPrimitiveItem> clone = findItem(m_services, slide.get(), itemListShown, pairs[i], &at);
        if (!clone) continue;
        m_services->RemoveItemAt(slide.get(), itemListShown, at);
        clone->put_StateType(StateStatic);
        repaintItem(m_services, slide.get(), clone.get());
    }
}

void CKpCommandItemsTranslateAndClone::showClones(const KpNetIDList& pairs) {
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    if (!slide) return;
    for (qsizetype i = 1; i < pairs.size(); i += 2) {
        // Keeps a clone that is already visible from being inserted a second time.
        if (findItem(m_services, slide.get(), itemListShown, pairs[i])) continue;
        ComPtr<IKpPrimitiveItem> clone = findItem(m_services, slide.get(), itemListWhole, pairs[i]);
        if (!clone) continue;
        m_services->InsertItemAt(slide.get(), clone.get(), -1, itemListShown);
        repaintItem(m_services, slide.get(), clone.get());
    }
}

// The order matters: moveItems fills m_sources, and cloning works from that list.
void CKpCommandItemsTranslateAndClone::DoExecute() {
    moveItems(m_ids, m_dx, m_dy);
    const KpNetIDList sources = m_sources;
    cloneInfiniteCloneItems(sources);
}

// The peer's execute. Clones are made at offset 0 before the move, so they start where their
// sources stand and then travel with the other ids. A missing source skips only its own pair. The
// sources moveItems records here are not cloned.
void CKpCommandItemsTranslateAndClone::DoNetExecute() {
    if (!m_services) return;
    m_services->ClearEveryPenSelection();
    ComPtr<IKpSlide> active = activeSlide(m_presentation);
    if (!active) return;
    ComPtr<IKpSlide> own = commandSlide(m_services, m_ids);
    for (qsizetype i = 0; i + 1 < m_downCloned.size(); i += 2) {
        ComPtr<IKpPrimitiveItem> source = own ? findCommandItem(m_services, own.get(), m_downCloned[i]) : nullptr;
        if (!source) continue;
        ComPtr<IKpPrimitiveItem> clone;
        if (FAILED(source->Clone(0, 0, clone.put())) || !clone) continue;
        // Takes the NetID from the pair instead of a new one, so ids in the record refer to the
        // same clone on both sides.
        clone->put_NetID(m_downCloned[i + 1]);
        ULONG number = 0;
        if (SUCCEEDED(m_services->TakeRunningItemNumber(&number))) clone->put_ID(number);
        rebindErasers(clone.get());
        m_services->InsertItemAt(active.get(), clone.get(), -1, itemListWhole);
        m_services->InsertItemAt(active.get(), clone.get(), -1, itemListShown);
        m_services->DrawItemAndNotifySlide(active.get(), clone.get(), VARIANT_TRUE);
        // Must precede moveItems: Movers leaves out an item whose InfiniteClone is set, and this
        // clone would stay behind.
        if (ComPtr<IKpItemProperties> properties = kp::query<IKpItemProperties>(clone.get()))
            properties->put_InfiniteClone(VARIANT_FALSE);
    }
    moveItems(m_ids, m_dx, m_dy);
}

void CKpCommandItemsTranslateAndClone::DoUndo() {
    if (m_services) m_services->ClearEveryPenSelection();
    moveItems(m_ids, -m_dx, -m_dy);
    hideClones(m_executedClones);
}

// Shows the clones of the first execute again instead of making new ones, so their NetIDs stay
// valid.
void CKpCommandItemsTranslateAndClone::DoRedo() {
    if (m_services) m_services->ClearEveryPenSelection();
    moveItems(m_ids, m_dx, m_dy);
    showClones(m_executedClones);
}

// Splits the player's request into pairs to hide or show and items to move. With executed pair (7,
// 70) and request {1, 7, 70}, the pair is found through 7 and again through 70, and 70 leaves the
// request, which becomes {1, 7}. The duplicate pair is harmless, as hiding and showing skip a
// clone already in the wanted state.
void CKpCommandItemsTranslateAndClone::playbackLists(const LONG* pVal, KpNetIDList& pairs,
                                                     KpNetIDList& targets) const {
    KpNetIDList t = playbackRequest(m_ids, KpPlayerNetIDs::read(pVal));
    pairs.clear();
    auto matchSources = [&](const KpNetIDList& list) {
        for (qsizetype i = 0; i + 1 < list.size(); i += 2)
            for (uint64_t each : t)
                if (each == list[i]) pairs << list[i] << list[i + 1];
    };
    matchSources(m_executedClones);
    matchSources(m_downCloned);
    // An executed clone the player names is only hidden or shown, not moved.
    for (qsizetype i = 0; i + 1 < m_executedClones.size(); i += 2)
        for (qsizetype k = 1; k < t.size(); ++k)
            if (t[k] == m_executedClones[i + 1]) {
                pairs << m_executedClones[i] << m_executedClones[i + 1];
                // Stepping k back makes the loop look at the id that slides into the freed slot.
                t.removeAt(k--);
            }
    // A down-cloned item stays in the request, unlike an executed clone: it was made before the
    // move and has to travel with it.
    for (qsizetype i = 0; i + 1 < m_downCloned.size(); i += 2)
        for (qsizetype k = 1; k < t.size(); ++k)
            if (t[k] == m_downCloned[i + 1]) pairs << m_downCloned[i] << m_downCloned[i + 1];
    targets = filterByRequest(m_ids, t, m_wholeNetIds);
}

// The direction depends on what the record itself did. Undoing an execute or redo moves back and
// hides; undoing a recorded undo moves forward and shows. Other execute types change nothing and
// still answer S_OK.
HRESULT CKpCommandItemsTranslateAndClone::PlayBackUndo(LONG* pVal) {
    if (!pVal) return S_FALSE;
    KpNetIDList pairs, targets;
    playbackLists(pVal, pairs, targets);
    if (m_executeType == cmdExecuteYes || m_executeType == cmdExecuteRedo) {
        moveItems(targets, -m_dx, -m_dy);
        hideClones(pairs);
    } else if (m_executeType == cmdExecuteUndo) {
        moveItems(targets, m_dx, m_dy);
        showClones(pairs);
    }
    return S_OK;
}

HRESULT CKpCommandItemsTranslateAndClone::PlayBackRedo(LONG* pVal) {
    if (!pVal) return S_FALSE;
    KpNetIDList pairs, targets;
    playbackLists(pVal, pairs, targets);
    if (m_executeType == cmdExecuteYes || m_executeType == cmdExecuteRedo) {
        moveItems(targets, m_dx, m_dy);
        showClones(pairs);
    } else if (m_executeType == cmdExecuteUndo) {
        moveItems(targets, -m_dx, -m_dy);
        hideClones(pairs);
    }
    return S_OK;
}

HRESULT CKpCommandItemsTranslateAndClone::LocalPlayBack(LONG* pVal, IKpCommandsPlayer* player) {
    if (!pVal) return S_FALSE;
    KpNetIDList pairs, targets;
    playbackLists(pVal, pairs, targets);
    if (m_executeType == cmdExecuteUndo) {
        moveItems(targets, -m_dx, -m_dy);
        hideClones(pairs);
        return S_OK;
    }
    if (m_executeType == cmdExecuteRedo) {
        moveItems(targets, m_dx, m_dy);
        showClones(pairs);
        return S_OK;
    }
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    if (!slide) return S_FALSE;
    const ItemList items = itemsOf(m_services, slide.get(), targets);
    QRectF current = unionOf(items);
    showClones(pairs);  // the clones appear at once, before any movement
    // One Movers spans the whole replay, so all steps lie within a single begin and end of the
    // transform.
    Movers movers(items);
    for (qsizetype k = 0; k < m_track.size(); ++k) {
        const KpTransformStep& step = m_track[k];
        movers.move(step.first, step.second);
        // The box only grows and always contains the items' current place. From 0 to 10, two steps
        // of 5 give 0 to 15 and then 0 to 20.
        current = current.united(current.translated(step.first, step.second));
        repaint(m_services, slide.get(), current);
        // Waits for the gap to the next step: ticks 100, 140 and 200 give pauses of 40 and 60, and
        // none after the last. Without a player the steps run straight through.
        if (player && k + 1 < m_track.size()) player->WaitTime(ULONG(m_track[k + 1].tick - step.tick));
    }
    return S_OK;
}

HRESULT CKpCommandItemsTranslateAndClone::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                       SaveFileOption) {
    HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    using namespace KpHelperXml;
    SetAttrFloat(element, "O", m_dx, 0.0f);
    SetAttrFloat(element, "P", m_dy, 0.0f);
    if (!m_downCloned.isEmpty()) SetAttrInt64List(element, "DownClonedItems", m_downCloned);
    // The offset and pairs are already on the element when this fails, so a caller must not take
    // it for a complete record.
    if (m_track.isEmpty()) return E_FAIL;
    SetAttrStringNotEmpty(element, "Offsets", writePairedSteps(m_track, "%4.0f"));
    SetAttrStringNotEmpty(element, "Times", writeTicks(m_track, false));
    return S_OK;
}

HRESULT CKpCommandItemsTranslateAndClone::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                         LoadFileOption option) {
    HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    using namespace KpHelperXml;
    GetAttrFloat(element, "O", m_dx, 0.0f);
    GetAttrFloat(element, "P", m_dy, 0.0f);
    // Read into a local list, so an odd one is refused without replacing the stored pairs.
    KpNetIDList pairs;
    GetAttrInt64List(element, "DownClonedItems", pairs);
    if (pairs.size() % 2 != 0) {
        qCWarning(lcKpCommands) << "Item_Translate_And_Clone refused: an odd list of cloned items";
        return E_INVALIDARG;
    }
    m_downCloned = pairs;
    // With this option the first id is dropped and the next takes the slide's slot: {9, 1, 7}
    // becomes {1, 7}. The empty check follows because the removal may use up the last id, and the
    // whole ids are rebuilt from the corrected list.
    if ((int32_t(option) & loadOldDpbInformation) && !m_ids.isEmpty()) m_ids.removeFirst();
    if (m_ids.isEmpty()) {
        qCWarning(lcKpCommands) << "Item_Translate_And_Clone refused: it names no slide";
        return E_INVALIDARG;
    }
    if (m_wholeNetIds.isEmpty()) m_wholeNetIds = rebuildWholeNetIds(m_services, m_ids);
    const QString steps = GetAttrText(element, "Offsets");
    const QString times = GetAttrText(element, "Times");
    KpTransformTrack track = m_track;
    // Marks the track's length before this record's steps are read, so readTicks is told where
    // they begin. Working on a copy keeps m_track as it was if either text is bad.
    const qsizetype from = track.size();
    if (!readSteps(steps, 2, track) || !readTicks(times, track, from)) {
        qCWarning(lcKpCommands) << "Item_Translate_And_Clone refused: bad steps" << steps << "or times" << times;
        return E_INVALIDARG;
    }
    m_track = track;
    // A blank list parses without error but still ends in E_FAIL, after the members have been set.
    return (steps.trimmed().isEmpty() || times.trimmed().isEmpty()) ? E_FAIL : S_OK;
}

// The executed pairs go along, so that the copy can hide and show the clones this command made.
void CKpCommandItemsTranslateAndClone::CopyOwnTo(CKpCommandItemsTranslateAndClone& copy) const {
    copy.m_dx = m_dx;
    copy.m_dy = m_dy;
    copy.m_executedClones = m_executedClones;
    copy.m_sources = m_sources;
    copy.m_downCloned = m_downCloned;
    copy.m_track = m_track;
}
