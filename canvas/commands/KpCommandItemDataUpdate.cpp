/*
 * Takes a snapshot of an item's content as XML text and pours it into the item with the same NetID
 * on the receiving side. DoExecute fills m_ids and m_itemText, GetPublishCommand puts the text
 * into the copy to be sent, and the XML methods write and read it. DoNetExecute then loads the
 * text into a temporary item and has the target take over its content, so the target object keeps
 * its place in the slide's lists.
 */
#include "canvas/commands/KpCommandItemDataUpdate.h"

#include "interfaces/IKpStorage.h"

#include <QRectF>

using kp::ComPtr;
using namespace kp::commands;

namespace {
QRectF boundingBox(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}
} // namespace

void CKpCommandItemDataUpdate::DoExecute() {
    if (!m_item) return;
    ComPtr<IKpSlide> slide = activeSlide(m_presentation);
    if (!slide) return;
    // The ids go in as slide first, item second, the order in which DoNetExecute reads them. An
    // item that does not answer IKpStorage still gets its ids recorded, but the text stays as it
    // was.
    uint64_t slideNetId = 0, itemNetId = 0;
    slide->get_NetID(&slideNetId);
    m_item->get_NetID(&itemNetId);
    m_ids.append(slideNetId);
    m_ids.append(itemNetId);
    // The change has already happened: only its text is taken.
    if (ComPtr<IKpStorage> storage = kp::query<IKpStorage>(m_item))
        storage->ToString(saveBaseInformation | saveNetworkInformation, &m_itemText);
}

void CKpCommandItemDataUpdate::DoNetExecute() {
    if (m_ids.size() < 2) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0]);
    ComPtr<IKpPrimitiveItem> target = findItem(m_services, slide.get(), itemListShown, m_ids[1]);
    if (!target) return;
    StateType state = StateStatic;
    target->get_StateType(&state);
    if (state == StateEdit) return;  // the local user is editing it: the received content is dropped

    kp::xml::Result parsed;
    kp::xml::Document document = kp::xml::Document::fromXml(m_itemText, &parsed);
    if (!parsed) {
        qCWarning(lcKpCommands) << "Item_DataUpdate from a peer: item text does not parse:" << parsed.message;
        return;
    }
    ComPtr<IKpPrimitiveItem> scratch;
    if (FAILED(m_services->CreateItemByName(document.documentElement().tagName(), scratch.put())) || !scratch)
        return;
    ComPtr<IKpStorage> storage = kp::query<IKpStorage>(scratch.get());
    if (!storage) return;
    storage->FromString(m_itemText, loadBaseInformation | loadPasteInformation);
    // The area is measured on both sides of the update, because the new content may be smaller or
    // lie elsewhere and the old pixels must be repainted too. Bounds of (0, 0, 10, 10) before and
    // (5, 5, 10, 10) after give (0, 0, 15, 15).
    const QRectF before = boundingBox(target.get());
    target->ItemUpdateContent(scratch.get());
    const QRectF area = before.united(boundingBox(target.get()));
    scratch.reset();
    m_services->InvalidateSlideRect(slide.get(), float(area.x()), float(area.y()), float(area.width()), float(area.height()),
                               VARIANT_TRUE);
}

HRESULT CKpCommandItemDataUpdate::GetPublishCommand(IKpCommand** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    GetCopyCommand(copy);
    // Success is judged by the pointer, which was cleared above, not by the result of
    // GetCopyCommand. The cast below needs the copy to be of this same class.
    if (!*copy) return E_FAIL;
    // The text reaches peers; undo records made from plain copies carry none.
    static_cast<CKpCommandItemDataUpdate*>(*copy)->m_itemText = m_itemText;
    return S_OK;
}

HRESULT CKpCommandItemDataUpdate::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                               SaveFileOption) {
    HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    KpHelperXml::SetAttrStringNotEmpty(element, QStringLiteral("ItemDate"), m_itemText);
    return S_OK;
}

HRESULT CKpCommandItemDataUpdate::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                 LoadFileOption option) {
    HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    if (int32_t(option) & loadNetworkInformation)
        m_itemText = KpHelperXml::GetAttrString(element, QStringLiteral("ItemDate"), QString());
    if (m_ids.size() < 2) {
        qCWarning(lcKpCommands) << "Item_DataUpdate refused: it names no slide and item";
        return E_INVALIDARG;
    }
    return S_OK;
}
