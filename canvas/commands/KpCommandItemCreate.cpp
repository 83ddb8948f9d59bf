/*
 * Adds one item to a slide, then hides, shows, replays and stores it by id. DoExecute or a loaded
 * record puts the slide's NetID at m_ids[0] and the item's at m_ids[1]; undo, redo and playback
 * look both objects up through these ids, not through m_item. A slide has two lists: undo takes
 * the item off the shown list but leaves it on the whole list, where redo finds it again. SetItem
 * or SetArguments has to run before DoExecute, and the attached-file calls go to that same m_item.
 */
#include "canvas/commands/KpCommandItemCreate.h"

#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpStorage.h"

#include <QRectF>

HRESULT CKpCommandItemCreate::SetArguments(KpCommandArguments& arguments) {
    kp::ComPtr<IKpPrimitiveItem> item = arguments.object<IKpPrimitiveItem>(0);
    if (!item) return E_INVALIDARG;
    SetItem(item.get(), LONG(arguments.value(0, 0).toInt()));
    // An item that reports a start time of zero counts as having none, so the command keeps the
    // time it already has.
    if (kp::ComPtr<IKpCreator> creator = kp::query<IKpCreator>(item.get())) {
        uint64_t start = 0;
        if (SUCCEEDED(creator->GetStartTime(&start)) && start) put_StartTime(start);
    }
    return S_OK;
}

using kp::ComPtr;
using namespace kp::commands;

namespace {
QRectF boundingBox(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    if (item) item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}
} // namespace

void CKpCommandItemCreate::invalidate(IKpSlide* slide, IKpPrimitiveItem* item) {
    const QRectF box = boundingBox(item);
    m_services->InvalidateSlideRect(slide, float(box.x()), float(box.y()), float(box.width()), float(box.height()),
                                    VARIANT_TRUE);
}

void CKpCommandItemCreate::DoExecute() {
    // The command needs an item and an active slide; without them it records
    // nothing and leaves the item untouched.
    ComPtr<IKpSlide> slide = activeSlide(m_presentation);
    if (!m_item || !slide || !m_services) {
        qCWarning(lcKpCommands) << "Item_Create: no item or no active slide; nothing added";
        return;
    }
    // The item gets its window, painter, NetID and ID before it enters either list, so whatever
    // walks those lists finds it set up and can look it up by id.
    LONG canvasWnd = 0;
    m_presentation->get_CanvasWnd(&canvasWnd);
    m_item->put_CanvasWnd(canvasWnd);
    {
        ComPtr<IKpCreatingPainter> painter;
        if (SUCCEEDED(m_presentation->GetDefaultCreatingPainter(painter.put())) && painter)
            m_item->put_DefaultCreatingPainter(painter.get());
    }
    const uint64_t netId = KpHelperSystem::GetTimeNanoseconds();
    m_item->put_NetID(netId);
    ULONG number = 0;
    m_services->TakeRunningItemNumber(&number);
    m_item->put_ID(number);

    uint64_t slideNetId = 0;
    slide->get_NetID(&slideNetId);
    // The order matters: the other methods take m_ids[0] as the slide and m_ids[1] as the item.
    // With slide 700 and item 900 the list becomes {700, 900}.
    m_ids.append(slideNetId);
    m_ids.append(netId);

    m_services->InsertItemAt(slide.get(), m_item, -1, itemListWhole);
    m_services->InsertItemAt(slide.get(), m_item, -1, itemListShown);
    m_services->DrawItemAndNotifyItem(slide.get(), m_item, m_invalidate != 0 ? VARIANT_TRUE : VARIANT_FALSE);
}

// What happens depends on where the item is found. If it is on the shown list, nothing is done, so
// a record that arrives twice adds one item; if it is on the whole list only, the existing object
// is shown again; if it is on neither, a new object is built from m_itemText.
void CKpCommandItemCreate::DoNetExecute() {
    if (m_ids.size() < 2) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0]);
    if (!slide) return;
    if (findItem(m_services, slide.get(), itemListShown, m_ids[1])) return;  // already shown
    if (ComPtr<IKpPrimitiveItem> known = findItem(m_services, slide.get(), itemListWhole, m_ids[1])) {
        m_services->InsertItemAt(slide.get(), known.get(), -1, itemListShown);
        invalidate(slide.get(), known.get());
        return;
    }

    // Rebuild the item from its XML text.
    kp::xml::Result parsed;
    kp::xml::Document document = kp::xml::Document::fromXml(m_itemText, &parsed);
    if (!parsed) {
        qCWarning(lcKpCommands) << "Item_Create from a peer: item text does not parse:" << parsed.message;
        return;
    }
    const kp::xml::Element element = document.documentElement();
    ComPtr<IKpPrimitiveItem> item;
    if (FAILED(m_services->CreateItemByName(element.tagName(), item.put())) || !item) {
        qCWarning(lcKpCommands) << "Item_Create from a peer: unknown item type" << element.tagName();
        return;
    }
    ComPtr<IKpStorage> storage = kp::query<IKpStorage>(item.get());
    if (!storage) return;
    storage->FromXmlElement(document, element, loadBaseInformation | loadNetworkInformation);
    ULONG number = 0;
    m_services->TakeRunningItemNumber(&number);
    // The running number is drawn anew on this side, while the NetID comes from the record. The
    // NetID is set after the text is loaded, so it replaces one the text may have brought, and
    // before the insertion, so later lookups by m_ids[1] find this object.
    item->put_ID(number);
    item->put_NetID(m_ids[1]);
    m_services->InsertItemAt(slide.get(), item.get(), -1, itemListWhole);
    m_services->InsertItemAt(slide.get(), item.get(), -1, itemListShown);
    m_services->DrawItemAndNotifySlide(slide.get(), item.get(), VARIANT_TRUE);

    // The new item becomes the selected one of the active slide.
    ComPtr<IKpPrimitiveItems> shown;
    if (ComPtr<IKpSlide> active = activeSlide(m_presentation)) active->get_PrimitiveItems(shown.put());
    if (shown) {
        ULONG count = 0;
        shown->get_Count(&count);
        for (ULONG i = 0; i < count; ++i) {
            ComPtr<IKpPrimitiveItem> each;
            if (SUCCEEDED(shown->Item(KpVariant(int32_t(i)), each.put())) && each) each->put_StateType(StateUnselect);
        }
    }
    // Selected last, because the loop above also unselects the new item when its slide is the
    // active one.
    item->put_StateType(StateSelect);
}

void CKpCommandItemCreate::notifyDualBoard(LONG slideIndex) {
    VARIANT_BOOL twinpane = VARIANT_FALSE;
    m_services->IsBuildOptionSet(QStringLiteral("BO_Twinpane"), &twinpane);
    if (twinpane) m_services->Fire_DualBoardPluginNotify(QStringLiteral("ItemUpdateNotify"), slideIndex);
}

void CKpCommandItemCreate::DoUndo() {
    if (m_ids.size() < 2) return;
    LONG slideIndex = -1;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0], &slideIndex);
    LONG index = -1;
    ComPtr<IKpPrimitiveItem> item = findItem(m_services, slide.get(), itemListShown, m_ids[1], &index);
    if (!item) return;
    m_services->RemoveItemAt(slide.get(), itemListShown, index);  // it stays in the whole item list
    // DoRedo does not touch the state, so an item that was selected when undone would otherwise
    // come back still marked as selected.
    item->put_StateType(StateStatic);
    invalidate(slide.get(), item.get());
    notifyDualBoard(slideIndex);
}

void CKpCommandItemCreate::DoRedo() {
    if (m_ids.size() < 2) return;
    LONG slideIndex = -1;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0], &slideIndex);
    if (!slide) return;
    if (findItem(m_services, slide.get(), itemListShown, m_ids[1])) return;
    ComPtr<IKpPrimitiveItem> item = findItem(m_services, slide.get(), itemListWhole, m_ids[1]);
    if (!item) return;
    m_services->InsertItemAt(slide.get(), item.get(), -1, itemListShown);
    invalidate(slide.get(), item.get());
    notifyDualBoard(slideIndex);
}

// Undo and redo records are applied directly, without the player and the lock. Otherwise the item
// is handed to the player before it joins the shown list. An item that is already shown gives
// E_FAIL, as does a missing slide or item.
HRESULT CKpCommandItemCreate::LocalPlayBack(LONG*, IKpCommandsPlayer* player) {
    if (m_executeType == cmdExecuteUndo) {
        DoUndo();
        return S_OK;
    }
    if (m_executeType == cmdExecuteRedo) {
        DoRedo();
        return S_OK;
    }
    // The lock covers the check and the insertion together: without it, two playbacks could both
    // find the item hidden and both insert it.
    QMutexLocker locker(&m_lock);
    if (m_ids.size() < 2) return E_FAIL;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0]);
    if (!slide) return E_FAIL;
    if (findItem(m_services, slide.get(), itemListShown, m_ids[1])) return E_FAIL;
    ComPtr<IKpPrimitiveItem> item = findItem(m_services, slide.get(), itemListWhole, m_ids[1]);
    if (!item) return E_FAIL;
    m_services->PlayBackItem(item.get(), player);
    m_services->InsertItemAt(slide.get(), item.get(), -1, itemListShown);
    m_services->DrawItemAndNotifySlide(slide.get(), item.get(), VARIANT_TRUE);
    return S_OK;
}

HRESULT CKpCommandItemCreate::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                           SaveFileOption option) {
    HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    if (!(int32_t(option) & saveNetworkInformation)) return S_OK;
    if (!slidesOf(m_presentation)) return E_FAIL;
    if (m_ids.size() >= 2) {
        // The lookup uses the whole item list, so an item hidden by undo still gets its text
        // refreshed. If it is not found, the text already in m_itemText is written instead.
        ComPtr<IKpSlide> slide = findSlide(m_services, slideListPool, m_ids[0]);
        if (ComPtr<IKpPrimitiveItem> item = findItem(m_services, slide.get(), itemListWhole, m_ids[1])) {
            ComPtr<IKpStorage> storage = kp::query<IKpStorage>(item.get());
            if (!storage) return E_FAIL;
            storage->ToString(saveBaseInformation | saveNetworkInformation, &m_itemText);
        }
    }
    KpHelperXml::SetAttrStringNotEmpty(element, "Create", m_itemText);
    return S_OK;
}

HRESULT CKpCommandItemCreate::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                             LoadFileOption option) {
    HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    if (int32_t(option) & loadNetworkInformation)
        m_itemText = KpHelperXml::GetAttrString(element, "Create", QString());
    // Records read with this option carry one extra id in front. Dropping it turns {5, 700, 900}
    // into {700, 900}, the layout the other methods expect; a list of two would shrink to one and
    // be refused below.
    if ((int32_t(option) & loadOldDpbInformation) && !m_ids.isEmpty()) m_ids.removeFirst();
    // A record that does not name its slide and item can never act.
    if (m_ids.size() < 2) {
        qCWarning(lcKpCommands) << "Item_Create refused: it names no slide and item";
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT CKpCommandItemCreate::GetAttachFileCount(int32_t* count) {
    if (!count) return E_POINTER;
    *count = 0;
    if (ComPtr<IKpAttachFileInfo> info = kp::query<IKpAttachFileInfo>(m_item)) info->GetAttachFileCount(count);
    return S_OK;
}

HRESULT CKpCommandItemCreate::GetAttachFile(int32_t index, QString* path) {
    if (!path) return E_POINTER;
    // S_OK does not show that path was filled: it is also returned when the item lacks the
    // interface, and path is then left as it came in.
    if (ComPtr<IKpAttachFileInfo> info = kp::query<IKpAttachFileInfo>(m_item)) info->GetAttachFile(index, path);
    return S_OK;
}

HRESULT CKpCommandItemCreate::SetAttachFilePath(int32_t index, const QString& folder, const QString& fileName) {
    if (ComPtr<IKpAttachFileInfo> info = kp::query<IKpAttachFileInfo>(m_item))
        info->SetAttachFilePath(index, folder, fileName);
    return S_OK;
}
