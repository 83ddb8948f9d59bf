/*
 * Steps the erase records of a set of items forward or back for one eraser stroke. SetParameters,
 * or a loaded record, supplies the eraser and m_ids; apply, stepBack and stepForward then run one
 * IKpPixelDelete call over the items through forItems. The two shared eraser lists change
 * differently: the applied list loses an entry on a step back and gains one on a step forward,
 * while the known list only grows here. Playback takes the same steps, but over the ids that
 * PixelDeletePlaybackIds lets through.
 */
#include "canvas/commands/KpCommandItemPixelDelete.h"

#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpItemPlayer.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPixelDelete.h"
#include "interfaces/IKpStorage.h"

#include <QRectF>

using kp::ComPtr;
using namespace kp::commands;

namespace kp::commands {
// The pool is a working copy from which each match is removed, so duplicates are counted. With ids
// {1, 5, 6, 5} and player {5, 7}, the first 5 matches and uses up the pool's only 5, 6 is not
// found, and the second 5 fails as well: the result is {1, 5}.
KpNetIDList PixelDeletePlaybackIds(const KpNetIDList& ids, const KpNetIDList& player) {
    if (ids.isEmpty()) return {};
    if (player.isEmpty()) return ids;
    // The request is ids[0] followed by the player's list: every entry the
    // player names is an item.
    KpNetIDList pool = player;
    KpNetIDList out{ids[0]};
    for (qsizetype i = 1; i < ids.size(); ++i) {
        const qsizetype at = pool.indexOf(ids[i]);
        if (at < 0) continue;
        pool.removeAt(at);
        out.append(ids[i]);
    }
    return out;
}
} // namespace kp::commands

namespace {
QRectF boundsOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}
uint64_t netIdOfUnknown(IUnknown* object) {
    ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(object);
    return item ? netIdOf(item.get()) : 0;
}
} // namespace

KpEraserLists* CKpCommandItemPixelDelete::lists() const {
    KpEraserLists* out = nullptr;
    if (m_services) m_services->GetEraserLists(&out);
    return out;
}

uint64_t CKpCommandItemPixelDelete::eraserNetId() const { return netIdOfUnknown(m_eraser.get()); }

void CKpCommandItemPixelDelete::SetParameters(IKpPrimitiveItemRange* range, IUnknown* eraser) {
    if (!range) return;
    m_eraser = kp::query<IKpStroke>(eraser);
    if (m_eraser) {
        // The new NetID is what stepBack later compares to find this eraser in the applied list,
        // and what ToXmlElement writes as "Create".
        if (ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(m_eraser.get()))
            item->put_NetID(KpHelperSystem::GetTimeNanoseconds());
        if (KpEraserLists* l = lists()) {
            l->applied.emplace_back(kp::query<IUnknown>(m_eraser.get()));
            l->known.emplace_back(kp::query<IUnknown>(m_eraser.get()));
        }
    }
    ComPtr<IKpSlide> slide = activeSlide(m_presentation);
    if (!slide) return;
    // The slide has to go in first, since forItems takes entry 0 as the slide and starts its items
    // at 1. With no active slide m_ids gains nothing, and while it is empty the steps touch no
    // item.
    m_ids.append(netIdOf(slide.get()));
    for (const ComPtr<IKpPrimitiveItem>& item : rangeItems(range)) m_ids.append(netIdOf(item.get()));
}

HRESULT CKpCommandItemPixelDelete::SetArguments(KpCommandArguments& arguments) {
    ComPtr<IKpPrimitiveItemRange> range = arguments.object<IKpPrimitiveItemRange>(0);
    ComPtr<IKpStroke> eraser = arguments.object<IKpStroke>(1);
    if (!range || !eraser) {
        qCWarning(lcKpCommands) << "Item_Pixel_Delete refused: it needs an item range and an eraser stroke";
        return E_INVALIDARG;
    }
    SetParameters(range.get(), eraser.get());
    return S_OK;
}

// Runs the step over the items ids[1..] found on the shown list of the
// command's slide, with the union of their bounds taken before the step.
template <class Step>
static void forItems(IKpDocumentServices* services, const KpNetIDList& own, const KpNetIDList& ids, Step step) {
    if (!services || own.isEmpty()) return;
    ComPtr<IKpSlide> slide = findSlide(services, slideListPool, own[0]);
    if (!slide) return;
    QList<IKpPrimitiveItem*> shown;
    if (FAILED(services->GetItems(slide.get(), itemListShown, &shown))) return;
    std::vector<ComPtr<IKpPrimitiveItem>> items;
    QRectF box;
    for (qsizetype i = 1; i < ids.size(); ++i) {
        ComPtr<IKpPrimitiveItem> item = findItem(services, slide.get(), itemListShown, ids[i]);
        if (!item) continue;
        const QRectF r = boundsOf(item.get());
        box = box.isNull() ? r : box.united(r);
        items.push_back(item);
    }
    for (const ComPtr<IKpPrimitiveItem>& item : items)
        if (ComPtr<IKpPixelDelete> erasable = kp::query<IKpPixelDelete>(item.get())) step(erasable.get());
    services->InvalidateSlideRect(slide.get(), float(box.x()), float(box.y()), float(box.width()),
                                  float(box.height()), VARIANT_TRUE);
}

void CKpCommandItemPixelDelete::apply(const KpNetIDList& ids) {
    if (!m_eraser) return;
    forItems(m_services, m_ids, ids, [&](IKpPixelDelete* item) { item->PixelDelete(m_eraser.get()); });
}

void CKpCommandItemPixelDelete::stepBack(const KpNetIDList& ids) {
    if (KpEraserLists* l = lists(); l && m_eraser) {
        const uint64_t id = eraserNetId();
        // The search runs from the newest entry back and removes one match only, which undoes just
        // the latest application: taking E1 out of {E1, E2, E1} leaves {E1, E2}. Entries are
        // compared by NetID, not by pointer. The loop has to end after the erase, because erasing
        // invalidates the iterator.
        for (auto it = l->applied.end(); it != l->applied.begin();) {
            --it;
            if (netIdOfUnknown(it->get()) == id) {
                l->applied.erase(it);
                break;
            }
        }
    }
    // This runs even without an eraser, since the items take back their own records and need no
    // stroke for it.
    forItems(m_services, m_ids, ids, [](IKpPixelDelete* item) { item->UndoPixelDelete(); });
}

void CKpCommandItemPixelDelete::stepForward(const KpNetIDList& ids) {
    // A command without its eraser (an old record, or a peer's eraser never
    // seen) leaves the applied list alone: an empty entry there could never
    // be found again.
    if (KpEraserLists* l = lists(); l && m_eraser) l->applied.emplace_back(kp::query<IUnknown>(m_eraser.get()));
    forItems(m_services, m_ids, ids, [](IKpPixelDelete* item) { item->RedoPixelDelete(); });
}

HRESULT CKpCommandItemPixelDelete::LocalPlayBack(LONG* pVal, IKpCommandsPlayer* player) {
    if (!pVal) return S_FALSE;
    const KpNetIDList ids = PixelDeletePlaybackIds(m_ids, KpPlayerNetIDs::read(pVal));
    if (m_executeType == cmdExecuteUndo) {
        stepBack(ids);
        return S_OK;
    }
    // An old record is applied directly like a redo, without replaying the eraser stroke.
    if (m_executeType == cmdExecuteRedo || m_oldRecord) {
        stepForward(ids);
        return S_OK;
    }
    if (m_ids.isEmpty() || !findSlide(m_services, slideListPool, m_ids[0])) return S_FALSE;
    if (ComPtr<IKpItemPlayer> replay = kp::query<IKpItemPlayer>(m_eraser.get())) {
        ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(m_eraser.get());
        ComPtr<IKpModules> modules;
        if (m_presentation) m_presentation->get_Modules(modules.put());
        // The eraser is registered as a drawn item just for the replay and taken out again
        // afterwards. The items themselves change only in the stepForward call that follows.
        if (modules && item) modules->AddDrawItem(item.get());
        replay->PlayBack(player);
        if (modules && item) modules->RemoveDrawItem(item.get());
    }
    stepForward(ids);
    return S_OK;
}

HRESULT CKpCommandItemPixelDelete::PlayBackUndo(LONG* pVal) {
    if (!pVal) return E_FAIL;
    const KpNetIDList ids = PixelDeletePlaybackIds(m_ids, KpPlayerNetIDs::read(pVal));
    // Undoing a playback reverses what the record itself did. If the record was an undo, the items
    // have to go forward again; if it was an execute or a redo, they go back. PlayBackRedo pairs
    // the cases the other way round, and both leave the items alone for other execute types.
    if (m_executeType == cmdExecuteUndo) stepForward(ids);
    else if (m_executeType == cmdExecuteYes || m_executeType == cmdExecuteRedo) stepBack(ids);
    return S_OK;
}

HRESULT CKpCommandItemPixelDelete::PlayBackRedo(LONG* pVal) {
    if (!pVal) return E_FAIL;
    const KpNetIDList ids = PixelDeletePlaybackIds(m_ids, KpPlayerNetIDs::read(pVal));
    if (m_executeType == cmdExecuteUndo) stepBack(ids);
    else if (m_executeType == cmdExecuteYes || m_executeType == cmdExecuteRedo) stepForward(ids);
    return S_OK;
}

HRESULT CKpCommandItemPixelDelete::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                SaveFileOption option) {
    HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    if (!m_eraser) return S_OK;
    // The NetID is unsigned but stored as a signed number; FromXmlElement casts it back, which
    // restores the same id even for values above the signed range.
    if (eraserNetId() != 0) KpHelperXml::SetAttrInt64(element, QStringLiteral("Create"), int64_t(eraserNetId()));
    if (int32_t(option) & saveNetworkInformation) {
        // The eraser travels with the record: a peer that never saw it
        // makes it again from its own stroke text.
        QString text;
        if (ComPtr<IKpStorage> storage = kp::query<IKpStorage>(m_eraser.get()))
            storage->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &text);
        KpHelperXml::SetAttrStringNotEmpty(element, QStringLiteral("PixelStroke"), text);
    }
    return S_OK;
}

HRESULT CKpCommandItemPixelDelete::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                  LoadFileOption option) {
    HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    // Old records end here with no eraser looked up. The flag later makes LocalPlayBack skip the
    // replay.
    if (int32_t(option) & loadOldDpbInformation) {
        m_oldRecord = 1;
        return S_OK;
    }
    if (m_ids.isEmpty()) {
        qCWarning(lcKpCommands) << "Item_Pixel_Delete refused: it names no slide";
        return E_INVALIDARG;
    }
    int64_t create = 0;
    KpHelperXml::GetAttrInt64(element, QStringLiteral("Create"), create);
    KpEraserLists* l = lists();
    if (l && create != 0) {
        // A known eraser is reused, so commands that name the same NetID share one stroke object
        // instead of each building its own from the text.
        for (const ComPtr<IUnknown>& known : l->known) {
            if (netIdOfUnknown(known.get()) == uint64_t(create)) {
                m_eraser = kp::query<IKpStroke>(known.get());
                break;
            }
        }
    }
    if (!(int32_t(option) & loadNetworkInformation) || m_eraser) return S_OK;
    const QString text = KpHelperXml::GetAttrString(element, QStringLiteral("PixelStroke"), QString());
    if (text.isEmpty() || !m_services) return S_OK;
    kp::xml::Result parsed;
    const kp::xml::Document document = kp::xml::Document::fromXml(text, &parsed);
    // A text that does not parse gives an empty type and so ends in the same refusal as a wrong
    // tag. This and the later failures still return S_OK: the command loads without an eraser, and
    // DoNetExecute then does nothing.
    const QString type = parsed ? document.documentElement().tagName() : QString();
    if (type != QLatin1String("KpStrokeDeletePixel") && type != QLatin1String("KpInkStroke")) {
        qCWarning(lcKpCommands) << "Item_Pixel_Delete: the carried eraser is not a pixel eraser stroke:"
                                << (parsed ? type : parsed.message) << "- no eraser";
        return S_OK;
    }
    ComPtr<IKpPrimitiveItem> item;
    if (FAILED(m_services->CreateItemByName(type, item.put())) || !item) {
        qCWarning(lcKpCommands) << "Item_Pixel_Delete: no item builder makes" << type << "- no eraser";
        return S_OK;
    }
    ComPtr<IKpStorage> storage = kp::query<IKpStorage>(item.get());
    ComPtr<IKpStroke> stroke = kp::query<IKpStroke>(item.get());
    if (!storage || !stroke || FAILED(storage->FromString(text, LoadFileOption(loadBaseInformation)))) {
        qCWarning(lcKpCommands) << "Item_Pixel_Delete: the carried eraser cannot be read - no eraser";
        return S_OK;
    }
    item->put_NetID(uint64_t(create));
    // The lists are joined only once the stroke has been read and has its NetID, so a failed load
    // leaves no half-built entry for later lookups to find.
    if (l) {
        l->applied.emplace_back(kp::query<IUnknown>(stroke.get()));
        l->known.emplace_back(kp::query<IUnknown>(stroke.get()));
    }
    m_eraser = stroke;
    return S_OK;
}
