#include "canvas/commands/KpCommandItemsPaste.h"

#include "canvas/commands/KpCommandItemsShow.h"
#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpStorage.h"
#include "interfaces/IKpTransform.h"

using kp::ComPtr;
using namespace kp::commands;

namespace {
constexpr KpHideOptions kPasteHide{.staticState = true, .deselect = true};
} // namespace

HRESULT CKpCommandItemsPaste::SetParameters(const QString& text, IKpPrimitiveItemRange** range, float x, float y) {
    if (range) *range = nullptr;
    if (text.isEmpty()) return E_INVALIDARG;
    m_text = text;
    m_x = x;
    m_y = y;
    if (m_presentation) m_presentation->GetCommandItemRange(m_range.put());
    if (range && m_range) m_range.copyTo(range);
    return S_OK;
}

HRESULT CKpCommandItemsPaste::SetArguments(KpCommandArguments& arguments) {
    ComPtr<IKpPrimitiveItemRange> range;
    const HRESULT hr = SetParameters(arguments.value(0).toString(), range.put(), arguments.value(1).toFloat(),
                                     arguments.value(2).toFloat());
    arguments.result = kp::query<IUnknown>(range.get());
    return hr;
}

bool CKpCommandItemsPaste::readText(IKpPrimitiveItemRange* range) {
    kp::xml::Result result;
    kp::xml::Document document = kp::xml::Document::fromXml(m_text, &result);
    if (!result) {
        qCWarning(lcKpCommands) << "pasted text does not parse:" << result.message;
        return false;
    }
    for (const kp::xml::Element& element : document.documentElement().childElements()) {
        ComPtr<IKpPrimitiveItem> item;
        if (FAILED(m_services->CreateItemByName(element.tagName(), item.put())) || !item) {
            qCWarning(lcKpCommands) << "pasted item of unknown type" << element.tagName() << "left out";
            continue;
        }
        ComPtr<IKpStorage> storage = kp::query<IKpStorage>(item.get());
        if (!storage ||
            FAILED(storage->FromXmlElement(document, element, LoadFileOption(loadBaseInformation | loadPasteInformation))))
            continue;
        range->AddPrimitiveItem(VARIANT_TRUE, item.get());
    }
    return true;
}

void CKpCommandItemsPaste::place(IKpPrimitiveItemRange* range) {
    const auto items = rangeItems(range);
    QRectF joint;
    for (size_t i = 0; i < items.size(); ++i)
        joint = i == 0 ? boxOf(items[i].get()) : joint.united(boxOf(items[i].get()));
    const float dx = m_x - float(joint.left()), dy = m_y - float(joint.top());
    for (const ComPtr<IKpPrimitiveItem>& item : items) {
        ComPtr<IKpItemProperties> properties = kp::query<IKpItemProperties>(item.get());
        VARIANT_BOOL locked = VARIANT_FALSE;
        if (properties) {
            properties->get_LockIn(&locked);
            properties->put_LockIn(VARIANT_FALSE);
        }
        if (ComPtr<IKpTransform> transform = kp::query<IKpTransform>(item.get())) {
            transform->BeginTransform(translateTransform, 0);
            transform->Translate(dx, dy, 1);
            transform->EndTransform(translateTransform, 0);
        }
        item->put_StateType(StateStatic);
        if (properties) properties->put_LockIn(locked);
    }
}

void CKpCommandItemsPaste::DoExecute() {
    ComPtr<IKpSlide> slide = activeSlide(m_presentation);
    if (!slide || !m_services) return;
    m_ids = {netIdOf(slide.get())};
    m_wholeNetIds = m_ids;
    m_sourceNetIds.clear();
    if (!m_range || !readText(m_range.get())) return;
    ComPtr<IKpCreatingPainter> painter;
    m_presentation->GetDefaultCreatingPainter(painter.put());
    LONG canvas = 0;
    m_presentation->get_CanvasWnd(&canvas);
    for (const ComPtr<IKpPrimitiveItem>& item : rangeItems(m_range.get())) {
        m_sourceNetIds << netIdOf(item.get());
        item->put_CanvasWnd(canvas);
        if (painter) item->put_DefaultCreatingPainter(painter.get());
        m_ids << stampNewItem(m_services, item.get());
        if (isGroup(item.get())) m_services->RenewGroupNetIDs(item.get());
        appendWithMembers(m_services, item.get(), m_wholeNetIds);
        addNewItem(m_services, slide.get(), item.get(), false);
    }
    place(m_range.get());
    for (const ComPtr<IKpPrimitiveItem>& item : rangeItems(m_range.get()))
        m_services->DrawItemAndNotifySlide(slide.get(), item.get(), VARIANT_TRUE);
}

void CKpCommandItemsPaste::DoNetExecute() {
    if (m_ids.isEmpty() || !m_services) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0]);
    if (!slide) return;
    ComPtr<IKpPrimitiveItemRange> range;
    if (FAILED(m_presentation->GetCommandItemRange(range.put())) || !range) return;
    for (qsizetype k = 0; k < m_sourceNetIds.size(); ++k) {
        if (k + 1 >= m_ids.size()) {
            qCWarning(lcKpCommands) << "paste from a peer stopped: the record names more sources than new items";
            return;
        }
        ComPtr<IKpPrimitiveItem> source;
        m_services->FindItemInPool(m_sourceNetIds[k], source.put());
        if (!source) {
            qCWarning(lcKpCommands) << "paste from a peer stopped: source" << m_sourceNetIds[k] << "is not here";
            return;  // the copies made so far stay unplaced, as the sender's order requires
        }
        ComPtr<IKpPrimitiveItem> copy;
        if (FAILED(source->Clone(0, 0, copy.put())) || !copy) continue;
        stampNewItem(m_services, copy.get(), m_ids[k + 1]);
        addNewItem(m_services, slide.get(), copy.get(), false);
        range->AddPrimitiveItem(VARIANT_TRUE, copy.get());
        m_services->DrawItemAndNotifySlide(slide.get(), copy.get(), VARIANT_TRUE);
    }
    place(range.get());
}

void CKpCommandItemsPaste::DoUndo() {
    if (!m_services || m_ids.isEmpty()) return;
    m_services->ClearEveryPenSelection();
    hideItems(m_services, findSlide(m_services, slideListPool, m_ids[0]).get(), m_ids, 1, kPasteHide);
}

void CKpCommandItemsPaste::DoRedo() {
    if (!m_services || m_ids.isEmpty()) return;
    m_services->ClearEveryPenSelection();
    showItems(m_services, findSlide(m_services, slideListPool, m_ids[0]).get(), m_ids, 1);
}

HRESULT CKpCommandItemsPaste::ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                           SaveFileOption option) {
    const HRESULT hr = IKpCommandImpl::ToXmlElement(document, element, option);
    if (FAILED(hr) || !(option & saveNetworkInformation)) return hr;
    using namespace KpHelperXml;
    SetAttrStringNotEmpty(element, "Paste", m_text);
    SetAttrFloat(element, "PosX", m_x, 0.0f);
    SetAttrFloat(element, "PosY", m_y, 0.0f);
    SetAttrInt64List(element, "SourceItemsNetID", m_sourceNetIds);
    return S_OK;
}

HRESULT CKpCommandItemsPaste::FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                             LoadFileOption option) {
    const HRESULT hr = IKpCommandImpl::FromXmlElement(document, element, option);
    if (FAILED(hr)) return hr;
    if (option & loadNetworkInformation) {
        using namespace KpHelperXml;
        GetAttrText(element, "Paste", m_text);
        GetAttrFloat(element, "PosX", m_x, 0.0f);
        GetAttrFloat(element, "PosY", m_y, 0.0f);
        GetAttrInt64List(element, "SourceItemsNetID", m_sourceNetIds);
    }
    if (m_wholeNetIds.isEmpty()) m_wholeNetIds = rebuiltWholeNetIDs(m_services, m_ids);
    return S_OK;
}

HRESULT CKpCommandItemsPaste::LocalPlayBack(LONG* list, IKpCommandsPlayer*) {
    if (!list) return E_FAIL;
    if (m_services) m_services->ClearEveryPenSelection();
    playHideShow(m_services, slideListPool, m_ids, m_wholeNetIds, list, m_executeType, false, kPasteHide);
    return S_OK;
}

HRESULT CKpCommandItemsPaste::PlayBackUndo(LONG* list) {
    if (!list) return S_FALSE;
    playHideShow(m_services, slideListPool, m_ids, m_wholeNetIds, list, m_executeType, true, kPasteHide);
    return S_OK;
}

HRESULT CKpCommandItemsPaste::PlayBackRedo(LONG* list) {
    if (!list) return S_FALSE;
    playHideShow(m_services, slideListPool, m_ids, m_wholeNetIds, list, m_executeType, false, kPasteHide);
    return S_OK;
}
