/*
 * Applies one adjuster move to an item and replays the drag behind it. SetArguments or
 * SetParameters fills the index, the totals and the samples; adjust then runs begin, move and end
 * over the items, with moveOne choosing the object that receives each move. Undo takes the same
 * path with negated totals. ToXmlElement and FromXmlElement carry this state to a peer, where
 * DoNetExecute either repeats the move or takes over serialized content. LocalPlayBack is the path
 * that steps through the samples.
 */
#include "canvas/commands/KpCommandItemsAdjust.h"

#include "interfaces/IKpAdjustments.h"
#include "interfaces/IKpCommandsPlayer.h"
#include "interfaces/IKpGroupItem.h"
#include "interfaces/IKpStorage.h"
#include "interfaces/IKpTransform.h"

#include <cmath>

using kp::ComPtr;
using namespace kp::commands;

// A null item leaves the command as it was. Samples are appended to the track already held, so a
// second call lengthens it, while the index and totals are replaced.
void CKpCommandItemsAdjust::SetParameters(const KpTransformTrack& samples, IKpPrimitiveItem* item, int32_t index,
                                          float dx, float dy) {
    if (!item) return;
    m_index = index;
    m_dx = dx;
    m_dy = dy;
    m_samples += samples;
    appendSetUpIds(m_presentation, {ComPtr<IKpPrimitiveItem>(item)}, m_ids, &m_wholeNetIds);
}

HRESULT CKpCommandItemsAdjust::SetArguments(KpCommandArguments& arguments) {
    ComPtr<IKpPrimitiveItem> item = arguments.object<IKpPrimitiveItem>(0);
    bool okIndex = false, okX = false, okY = false;
    const int index = arguments.value(0).toInt(&okIndex);
    const double dx = arguments.value(1).toDouble(&okX), dy = arguments.value(2).toDouble(&okY);
    if (!item || !okIndex || !okX || !okY || !std::isfinite(dx) || !std::isfinite(dy)) {
        qCWarning(lcKpCommands) << "Item_Adjust refused: it needs an item, an adjuster index and an offset";
        return E_INVALIDARG;
    }
    SetParameters(trackOf(arguments.value(3)), item.get(), index, float(dx), float(dy));
    return S_OK;
}

// The dragged item, m_ids[1], takes the move itself. If it is a group, any other NetID is treated
// as a member, and the group takes the move once it confirms that the member has this adjuster. If
// it is no group, the entry moves its own adjuster. An entry without the adjustments interface
// moves nothing.
void CKpCommandItemsAdjust::moveOne(IKpSlide* slide, uint64_t netId, float dx, float dy) {
    ComPtr<IKpPrimitiveItem> item = findItem(m_services, slide, itemListWhole, netId);
    ComPtr<IKpAdjustments> own = kp::query<IKpAdjustments>(item.get());
    if (!own) return;
    if (m_ids.size() > 1 && netId == m_ids[1]) {
        own->MoveAdjuster(m_index, dx, dy, 1);
        return;
    }
    ComPtr<IKpPrimitiveItem> dragged = m_ids.size() > 1 ? findItem(m_services, slide, itemListWhole, m_ids[1]) : nullptr;
    if (!dragged) return;
    if (ComPtr<IKpGroupItem> group = kp::query<IKpGroupItem>(dragged.get())) {
        ComPtr<IKpAdjustments> groupAdjust = kp::query<IKpAdjustments>(dragged.get());
        VARIANT_BOOL has = VARIANT_FALSE;
        if (groupAdjust && SUCCEEDED(group->IsItemHasThisAdjuster(netId, m_index, &has)) && has)
            groupAdjust->MoveAdjuster(m_index, dx, dy, 1);
        return;
    }
    own->MoveAdjuster(m_index, dx, dy, 1);
}

// Every item gets BeginAdjust before the first move, and EndAdjust follows only after the last.
// The moves start at 1 because list[0] is the slide. For a drag of (12, -5), execute passes those
// numbers and undo passes (-12, 5).
void CKpCommandItemsAdjust::adjust(const KpNetIDList& list, float dx, float dy) {
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    if (!slide) return;
    const ItemList items = itemsOf(m_services, slide.get(), list);
    for (const ComPtr<IKpPrimitiveItem>& item : items)
        if (ComPtr<IKpAdjustments> a = kp::query<IKpAdjustments>(item.get())) a->BeginAdjust(m_index, dx, dy, 0);
    for (qsizetype i = 1; i < list.size(); ++i) moveOne(slide.get(), list[i], dx, dy);
    for (const ComPtr<IKpPrimitiveItem>& item : items)
        if (ComPtr<IKpAdjustments> a = kp::query<IKpAdjustments>(item.get())) a->EndAdjust(m_index, dx, dy, 0);
}

// Carried content replaces the target's content, and the offsets are then not applied on top. A
// missing target, unreadable XML or an element that yields no item leaves the target as it was.
void CKpCommandItemsAdjust::DoNetExecute() {
    if (m_content.isEmpty()) {
        DoExecute();
        return;
    }
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    ComPtr<IKpPrimitiveItem> target =
        (slide && m_ids.size() > 1) ? findItem(m_services, slide.get(), itemListWhole, m_ids[1]) : nullptr;
    if (!target) return;
    kp::xml::Result parsed;
    kp::xml::Document document = kp::xml::Document::fromXml(m_content, &parsed);
    if (!parsed || document.documentElement().isNull()) {
        qCWarning(lcKpCommands) << "Item_Adjust: the carried item does not read:" << parsed.message;
        return;
    }
    ComPtr<IKpPrimitiveItem> fresh = itemFromElement(m_services, document, document.documentElement());
    if (!fresh) return;
    // Measured before the update, since the old place is needed for the repaint: an item going
    // from 0..100 to 20..140 in x repaints 0..140.
    const QRectF before = boundsOf(target.get());
    target->ItemUpdateContent(fresh.get());
    const QRectF area = before.united(boundsOf(fresh.get()));
    m_services->InvalidateSlideRect(slide.get(), float(area.x()), float(area.y()), float(area.width()),
                                    float(area.height()), VARIANT_TRUE);
}

// Record type and direction combine. With m_dx = 12, an undo record applies -12 when played
// forward and 12 when played backward. Other types change nothing and still return S_OK.
HRESULT CKpCommandItemsAdjust::playBack(LONG* pVal, bool undo) {
    if (!pVal) return S_FALSE;
    const KpNetIDList list = filterByAllowed(m_ids, playbackRequest(m_ids, KpPlayerNetIDs::read(pVal)), m_wholeNetIds);
    switch (m_executeType) {
    case cmdExecuteYes:
    case cmdExecuteRedo: undo ? adjust(list, -m_dx, -m_dy) : adjust(list, m_dx, m_dy); break;
    case cmdExecuteUndo: undo ? adjust(list, m_dx, m_dy) : adjust(list, -m_dx, -m_dy); break;
    default: break;
    }
    return S_OK;
}

// Undo and redo records are played as one jump by the totals. Other types replay the track inside
// a single begin and end pair.
HRESULT CKpCommandItemsAdjust::LocalPlayBack(LONG* pVal, IKpCommandsPlayer* player) {
    if (!pVal) return S_FALSE;
    const KpNetIDList list = filterByAllowed(m_ids, playbackRequest(m_ids, KpPlayerNetIDs::read(pVal)), m_wholeNetIds);
    if (m_executeType == cmdExecuteUndo) {
        adjust(list, -m_dx, -m_dy);
        return S_OK;
    }
    if (m_executeType == cmdExecuteRedo) {
        adjust(list, m_dx, m_dy);
        return S_OK;
    }
    ComPtr<IKpSlide> slide = commandSlide(m_services, list);
    if (!slide) return S_FALSE;
    const ItemList items = itemsOf(m_services, slide.get(), list);
    for (const ComPtr<IKpPrimitiveItem>& item : items)
        if (ComPtr<IKpAdjustments> a = kp::query<IKpAdjustments>(item.get())) a->BeginAdjust(m_index, m_dx, m_dy, 0);
    for (qsizetype k = 0; k < m_samples.size(); ++k) {
        for (qsizetype i = 1; i < list.size(); ++i)
            moveOne(slide.get(), list[i], m_samples[k].first, m_samples[k].second);
        // The pause is the gap to the next sample: ticks 100, 140 and 200 give waits of 40 and 60,
        // and none after the last. Without a player there are no pauses.
        if (player && k + 1 < m_samples.size()) player->WaitTime(ULONG(m_samples[k + 1].tick - m_samples[k].tick));
    }
    for (const ComPtr<IKpPrimitiveItem>& item : items)
        if (ComPtr<IKpAdjustments> a = kp::query<IKpAdjustments>(item.get())) a->EndAdjust(m_index, m_dx, m_dy, 0);
    return S_OK;
}

// Writing also refreshes m_content, so the text shows the item as it is at this moment. An empty
// track fails only after other attributes have been set, so callers must check the result before
// using the element.
HRESULT CKpCommandItemsAdjust::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element, SaveFileOption) {
    HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    if (m_ids.size() >= 2) {
        if (!slidesOf(m_presentation)) return E_FAIL;
        ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
        ComPtr<IKpPrimitiveItem> item = slide ? findItem(m_services, slide.get(), itemListWhole, m_ids[1]) : nullptr;
        ComPtr<IKpTransform> transform = kp::query<IKpTransform>(item.get());
        ComPtr<IKpStorage> storage = kp::query<IKpStorage>(item.get());
        VARIANT_BOOL record = VARIANT_FALSE;
        if (transform && storage && SUCCEEDED(transform->NeedContentRecord(&record)) && record)
            storage->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &m_content);
    }
    using namespace KpHelperXml;
    SetAttrStringNotEmpty(element, "AdjustItem", m_content);
    SetAttrFloat(element, "O", m_dx, 0.0f);
    SetAttrFloat(element, "P", m_dy, 0.0f);
    SetAttrInt(element, "Q", m_index, 0);
    if (m_samples.isEmpty()) return E_FAIL;
    SetAttrStringNotEmpty(element, "Offsets", writePairedSteps(m_samples, "%4.0f"));
    SetAttrStringNotEmpty(element, "Times", writeTicks(m_samples, false));
    return S_OK;
}

HRESULT CKpCommandItemsAdjust::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                              LoadFileOption) {
    HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    using namespace KpHelperXml;
    const QString steps = GetAttrText(element, "Offsets"), times = GetAttrText(element, "Times");
    // Reading goes into a copy, with from marking where the new samples start so the ticks are
    // matched to them. The member is replaced only when both lists have been read.
    KpTransformTrack samples = m_samples;
    const qsizetype from = samples.size();
    if (m_ids.size() < 2 || !readSteps(steps, 2, samples) || !readTicks(times, samples, from)) {
        qCWarning(lcKpCommands) << "Item_Adjust refused: ids" << m_ids << "samples" << steps << "times" << times;
        return E_INVALIDARG;
    }
    m_samples = samples;
    m_content = GetAttrText(element, "AdjustItem");
    // Playback filters its request through the whole NetIDs, so a record without them gets them
    // rebuilt.
    if (m_wholeNetIds.isEmpty()) m_wholeNetIds = rebuildWholeNetIds(m_services, m_ids);
    GetAttrFloat(element, "O", m_dx, 0.0f);
    GetAttrFloat(element, "P", m_dy, 0.0f);
    GetAttrInt(element, "Q", m_index, 0);
    return S_OK;
}
