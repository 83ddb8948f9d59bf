#include "canvas/commands/KpCommandItemsShow.h"

#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpCommonParent.h"
#include "interfaces/IKpPixelDelete.h"

#include <QSet>

using kp::ComPtr;

namespace kp::commands {

QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    if (item) item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

void invalidateBox(IKpDocumentServices* services, IKpSlide* slide, IKpPrimitiveItem* item) {
    if (!services || !slide) return;
    const QRectF box = boxOf(item);
    services->InvalidateSlideRect(slide, float(box.x()), float(box.y()), float(box.width()), float(box.height()),
                                  VARIANT_TRUE);
}

void hideWithChildren(IKpDocumentServices* services, IKpSlide* slide, IKpPrimitiveItem* item, LONG index) {
    if (!services || !slide || !item) return;
    services->RemoveItemAt(slide, itemListShown, index);
    if (ComPtr<IKpCommonParent> parent = kp::query<IKpCommonParent>(item)) parent->HideChildren(slide);
    item->put_StateType(StateStatic);
    invalidateBox(services, slide, item);
}

void showWithChildren(IKpDocumentServices* services, IKpSlide* slide, IKpPrimitiveItem* item, LONG index) {
    if (!services || !slide || !item) return;
    services->InsertItemAt(slide, item, index, itemListShown);
    if (ComPtr<IKpCommonParent> parent = kp::query<IKpCommonParent>(item)) parent->ShowChildren(slide);
    invalidateBox(services, slide, item);
}

int hideItems(IKpDocumentServices* services, IKpSlide* slide, const KpNetIDList& ids, qsizetype from,
              KpHideOptions options) {
    if (!services || !slide) return 0;
    int hidden = 0;
    for (qsizetype i = from; i < ids.size(); ++i) {
        LONG index = -1;
        ComPtr<IKpPrimitiveItem> item = findItem(services, slide, itemListShown, ids[i], &index);
        if (!item) continue;
        services->RemoveItemAt(slide, itemListShown, index);
        if (options.staticState) item->put_StateType(StateStatic);
        invalidateBox(services, slide, item.get());
        if (options.deselect) services->RemoveItemFromPenSelections(item.get());
        ++hidden;
    }
    return hidden;
}

int showItems(IKpDocumentServices* services, IKpSlide* slide, const KpNetIDList& ids, qsizetype from) {
    if (!services || !slide) return 0;
    int shown = 0;
    for (qsizetype i = from; i < ids.size(); ++i) {
        if (findItem(services, slide, itemListShown, ids[i])) continue;
        ComPtr<IKpPrimitiveItem> item = findItem(services, slide, itemListWhole, ids[i]);
        if (!item) continue;
        services->InsertItemAt(slide, item.get(), -1, itemListShown);
        invalidateBox(services, slide, item.get());
        ++shown;
    }
    return shown;
}

KpNetIDList playedItems(const KpNetIDList& ids, const KpNetIDList& whole, const LONG* player) {
    if (ids.isEmpty()) return {};
    KpNetIDList request = KpPlayerNetIDs::read(player);
    if (request.isEmpty()) request = ids;
    else request.prepend(ids[0]);
    const QSet<uint64_t> asked(request.begin() + 1, request.end());
    KpNetIDList played{ids[0]};
    for (qsizetype i = 1; i < whole.size(); ++i)
        if (asked.contains(whole[i])) played.append(whole[i]);
    return played;
}

void playHideShow(IKpDocumentServices* services, KpSlideList slides, const KpNetIDList& ids, const KpNetIDList& whole,
                  const LONG* player, CommandExecuteType type, bool backward, KpHideOptions options) {
    if (!services || ids.isEmpty()) return;
    if (type != cmdExecuteYes && type != cmdExecuteRedo && type != cmdExecuteUndo) return;
    const bool show = (type == cmdExecuteUndo) == backward;
    ComPtr<IKpSlide> slide = findSlide(services, slides, ids[0]);
    const KpNetIDList played = playedItems(ids, whole, player);
    if (show) showItems(services, slide.get(), played, 1);
    else hideItems(services, slide.get(), played, 1, options);
}

void hidePairCopies(IKpDocumentServices* services, const KpNetIDList& ids) {
    if (!services || ids.isEmpty()) return;
    services->ClearEveryPenSelection();
    hideItems(services, findSlide(services, slideListVisible, ids[0]).get(), copiesOfPairs(ids), 1);
}

void showPairCopies(IKpDocumentServices* services, const KpNetIDList& ids) {
    if (!services || ids.isEmpty()) return;
    services->ClearEveryPenSelection();
    showItems(services, findSlide(services, slideListVisible, ids[0]).get(), copiesOfPairs(ids), 1);
}

HRESULT playPairCopies(IKpDocumentServices* services, const KpNetIDList& ids, const KpNetIDList& whole,
                       const LONG* player, CommandExecuteType type, bool backward) {
    if (!player) return S_FALSE;
    if (backward && services) services->ClearEveryPenSelection();
    playHideShow(services, slideListVisible, ids, whole, player, type, backward);
    return S_OK;
}

void bindKnownErasers(IKpDocumentServices* services, IKpPrimitiveItem* item) {
    ComPtr<IKpPixelDelete> facet = kp::query<IKpPixelDelete>(item);
    VARIANT_BOOL deletable = VARIANT_FALSE;
    if (!services || !facet || FAILED(facet->IsPixelDeletable(&deletable)) || deletable != VARIANT_TRUE) return;
    KpEraserLists* lists = nullptr;
    if (FAILED(services->GetEraserLists(&lists)) || !lists) return;
    for (const ComPtr<IUnknown>& eraser : lists->known) facet->BindEraser(eraser.get());
    facet->RebuildClipRegion();
}

uint64_t stampNewItem(IKpDocumentServices* services, IKpPrimitiveItem* item, uint64_t netId) {
    if (!item) return 0;
    if (!netId) netId = KpHelperSystem::GetTimeNanoseconds();
    item->put_NetID(netId);
    ULONG number = 0;
    if (services) services->TakeRunningItemNumber(&number);
    item->put_ID(number);
    return netId;
}

void addNewItem(IKpDocumentServices* services, IKpSlide* slide, IKpPrimitiveItem* item, bool draw) {
    if (!services || !slide || !item) return;
    bindKnownErasers(services, item);
    services->InsertItemAt(slide, item, -1, itemListWhole);
    services->InsertItemAt(slide, item, -1, itemListShown);
    if (!draw) return;
    services->DrawItemAndNotifySlide(slide, item, VARIANT_TRUE);
    invalidateBox(services, slide, item);
}

void notifySlideThumbnail(IKpDocumentServices* services, LONG index) {
    if (!services) return;
    if (index < 0) index = activeIndex(services);
    if (index >= 0) services->NotifyThumbnailBoard(QStringLiteral("SlideUpdateNotify"), index);
}

void refreshThumbnails(IKpDocumentServices* services) {
    if (services) services->NotifyThumbnailBoard(QStringLiteral("Refresh"), -1);
}

KpNetIDList copiesOfPairs(const KpNetIDList& ids) {
    KpNetIDList list;
    if (ids.isEmpty()) return list;
    list << ids[0];
    for (qsizetype i = 2; i < ids.size(); i += 2) list << ids[i];
    return list;
}

void appendWithMembers(IKpDocumentServices* services, IKpPrimitiveItem* item, KpNetIDList& list) {
    list.append(netIdOf(item));
    if (services && isGroup(item)) services->CollectGroupNetIDs(item, &list);
}

KpNetIDList rebuiltWholeNetIDs(IKpDocumentServices* services, const KpNetIDList& ids) {
    if (ids.isEmpty()) return {};
    ComPtr<IKpSlide> slide = findSlide(services, slideListVisible, ids[0]);
    if (!slide) return {};
    KpNetIDList whole{ids[0]};
    for (qsizetype i = 1; i < ids.size(); ++i) {
        ComPtr<IKpPrimitiveItem> item = findItem(services, slide.get(), itemListShown, ids[i]);
        if (!item) item = findItem(services, slide.get(), itemListWhole, ids[i]);
        if (item) appendWithMembers(services, item.get(), whole);
    }
    return whole;
}

} // namespace kp::commands
