#include "canvas/items/KpItemRangeBasic.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/input/KpClipboard.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpPixelDelete.h"
#include "interfaces/IKpPresentation.h"

#include <algorithm>

HRESULT CKpItemRangeBasic::get_Count(ULONG* count) {
    if (!count) return E_POINTER;
    *count = ULONG(m_items.size());
    return S_OK;
}

HRESULT CKpItemRangeBasic::GetItem(const KpVariant& index, IKpPrimitiveItem** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    size_t i = 0;
    if (index.vt() == VT_INT || index.vt() == VT_I4) {
        const auto v = index.toInt32();
        if (!v || *v < 0) return E_FAIL;
        i = size_t(*v);
    }
    if (i >= m_items.size()) return E_FAIL;
    return m_items[i].copyTo(item);
}

// Joins the items into a new group through one undoable "ItemRange_Group".
// A pen whose selection held the first item holds the group afterwards.
HRESULT CKpItemRangeBasic::Group(IKpPrimitiveItem** group) {
    if (group) *group = nullptr;
    if (m_items.size() < 2 || !m_presentation) return E_FAIL;
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(m_presentation);
    if (!services) return E_FAIL;
    kp::ComPtr<IKpSelection> holder;
    kp::ComPtr<IKpModules> modules;
    int32_t pens = 0;
    if (SUCCEEDED(m_presentation->get_Modules(modules.put())) && modules && SUCCEEDED(modules->GetDevicePenCount(&pens)))
        for (int32_t pen = 0; pen < pens && !holder; ++pen) {
            kp::ComPtr<IKpSelection> selection;
            VARIANT_BOOL selected = VARIANT_FALSE;
            if (SUCCEEDED(modules->get_Selection(pen, selection.put())) && selection &&
                SUCCEEDED(selection->IsItemInSelection(m_items.front().get(), &selected)) && selected)
                holder = selection;
        }
    // The command keeps this range: a copy, so taking the items out of the
    // selection does not empty it.
    kp::ComPtr<CKpItemRangeBasic> items = CKpItemRangeBasic::create();
    items->m_items = m_items;
    items->m_presentation = m_presentation;
    if (holder) holder->AddPrimitiveItemRange(VARIANT_FALSE, static_cast<IKpPrimitiveItemRange*>(items.get()));
    kp::ComPtr<IKpPrimitiveItem> made;
    if (FAILED(services->CreateItemByName(QStringLiteral("KpGroupItem"), made.put())) || !made) return E_FAIL;
    KpCommandArguments arguments;
    arguments.objects = {static_cast<IKpPrimitiveItemRange*>(items.get()), made.get()};
    const HRESULT hr = CKpCommandsBuffer::SubmitCommand(m_presentation, QStringLiteral("ItemRange_Group"), arguments);
    if (FAILED(hr)) return hr;
    if (holder) holder->AddPrimitiveItem(VARIANT_TRUE, made.get(), 1);
    if (group) *group = made.detach();
    return S_OK;
}

HRESULT CKpItemRangeBasic::AddPrimitiveItem(VARIANT_BOOL add, IKpPrimitiveItem* item) {
    if (!item) return E_POINTER;
    kp::ComPtr<IKpPrimitiveItem> p = kp::query<IKpPrimitiveItem>(item);
    if (!p) return E_NOINTERFACE;
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& e) { return e.get() == p.get(); });
    if (add) {
        if (it != m_items.end()) return S_FALSE;
        m_items.push_back(p);
        return S_OK;
    }
    if (it == m_items.end()) return S_FALSE;
    m_items.erase(it);
    return S_OK;
}

namespace {
// Makes the command by name with the range as its first object and performs
// it; the command's result (a range it made) goes to *made when asked.
HRESULT submitWithRange(IKpPresentation* presentation, const QString& name, IKpPrimitiveItemRange* range,
                        QVariantList values, IKpPrimitiveItemRange** made = nullptr) {
    if (made) *made = nullptr;
    if (!presentation) return E_FAIL;
    KpCommandArguments arguments;
    arguments.objects = {range};
    arguments.values = std::move(values);
    const HRESULT hr = CKpCommandsBuffer::SubmitCommand(presentation, name, arguments);
    if (FAILED(hr)) return hr;
    if (made) {
        kp::ComPtr<IKpPrimitiveItemRange> result = kp::query<IKpPrimitiveItemRange>(arguments.result.get());
        *made = result.detach();
    }
    return S_OK;
}
} // namespace

// The range's items on the clipboard in the item range format; the slides'
// paste cascades start again beside them.
HRESULT CKpItemRangeBasic::Copy(QString* xml) {
    if (xml) xml->clear();
    auto* presentation = dynamic_cast<CKpPresentation*>(m_presentation);
    if (!presentation || m_items.empty()) return E_FAIL;
    std::vector<IKpPrimitiveItem*> items;
    for (const kp::ComPtr<IKpPrimitiveItem>& item : m_items) items.push_back(item.get());
    return kp::input::CopyItems(presentation, items, xml);
}

// Copy, then an undoable delete of the same items.
HRESULT CKpItemRangeBasic::Cut(QString* xml) {
    const HRESULT hr = Copy(xml);
    if (FAILED(hr)) return hr;
    return Delete();
}

// One "ItemRange_Delete" for the range's items; the whole canvas is repainted.
HRESULT CKpItemRangeBasic::Delete() {
    if (!m_presentation) return E_FAIL;
    if (m_items.empty()) return S_FALSE;
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(m_presentation);
    if (services) services->ResetPenTools();
    const HRESULT hr = submitWithRange(m_presentation, QStringLiteral("ItemRange_Delete"), this, {});
    if (FAILED(hr)) return hr;
    kp::ComPtr<IKpSlide> active;
    if (services) {
        services->GetActiveSlide(active.put());
        services->InvalidateCanvas(active ? VARIANT_FALSE : VARIANT_TRUE);
    }
    return S_OK;
}

// Copies 40 units right and down of every item (the offsets asked for are
// not used: a clone always lands at the same distance).
HRESULT CKpItemRangeBasic::Clone(float, float, IKpPrimitiveItemRange** cloned) {
    if (cloned) *cloned = nullptr;
    if (m_items.empty()) return E_FAIL;
    return submitWithRange(m_presentation, QStringLiteral("Item_Clone"), this, {40.0f, 40.0f}, cloned);
}
HRESULT CKpItemRangeBasic::LockIn(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT CKpItemRangeBasic::Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItemRange** mirrored) {
    if (mirrored) *mirrored = nullptr;
    if (m_items.empty()) return E_FAIL;
    return submitWithRange(m_presentation, QStringLiteral("ItemRange_Mirror"), this,
                           {int32_t(direction), xRef, yRef}, mirrored);
}
HRESULT CKpItemRangeBasic::Visiable(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT CKpItemRangeBasic::ZOrder(ZOrderType) { return E_NOTIMPL; }
HRESULT CKpItemRangeBasic::InfiniteClone(VARIANT_BOOL) { return E_NOTIMPL; }
// One pixel-delete command for the range when an item of it can be erased;
// nothing (and no error) when none can.
HRESULT CKpItemRangeBasic::PixelDelete(IUnknown* eraser) {
    if (m_items.empty()) return E_FAIL;
    bool erasable = false;
    for (const kp::ComPtr<IKpPrimitiveItem>& item : m_items) {
        kp::ComPtr<IKpPixelDelete> facet = kp::query<IKpPixelDelete>(item.get());
        VARIANT_BOOL deletable = VARIANT_FALSE;
        if (facet && SUCCEEDED(facet->IsPixelDeletable(&deletable)) && deletable == VARIANT_TRUE) {
            erasable = true;
            break;
        }
    }
    if (!erasable) return S_OK;
    if (!m_presentation || !eraser) return E_FAIL;
    KpCommandArguments arguments;
    arguments.objects = {static_cast<IKpPrimitiveItemRange*>(this), eraser};
    kp::ComPtr<IKpCommand> command;
    HRESULT hr = CKpCommandsBuffer::MakeCommand(m_presentation, QStringLiteral("Item_Pixel_Delete"), arguments,
                                                command.put());
    if (FAILED(hr) || !command) return FAILED(hr) ? hr : E_FAIL;
    uint64_t start = 0;
    if (kp::ComPtr<IKpCreator> creator = kp::query<IKpCreator>(eraser); creator && SUCCEEDED(creator->GetStartTime(&start)))
        command->put_StartTime(start);
    return m_presentation->AddCommand(command.get());
}
HRESULT CKpItemRangeBasic::PartDelete(IUnknown*) { return E_NOTIMPL; }
HRESULT CKpItemRangeBasic::Align(int32_t) { return E_NOTIMPL; }
HRESULT CKpItemRangeBasic::PlayBack(VARIANT_BOOL loop) {
    if (!m_buffer) return E_FAIL;
    if (m_items.empty()) {
        m_buffer->SetPlaybackState(2);
        return S_OK;
    }
    QList<uint64_t> ids;
    for (const kp::ComPtr<IKpPrimitiveItem>& item : m_items) {
        uint64_t id = 0;
        item->get_NetID(&id);
        ids.append(id);
        item->put_StateType(StateType(0));
    }
    const QList<IKpCommand*> commands = m_buffer->CollectItemCommands(ids);
    if (commands.isEmpty()) {
        m_buffer->SetPlaybackState(2);
        return S_OK;
    }
    // The items disappear and are drawn again, batch after batch; looping
    // starts over until stopped.
    m_buffer->ResetPlayback();
    m_buffer->Playback().PlayBatches(CKpCommandsBuffer::SplitByBatch(commands), loop != VARIANT_FALSE, true);
    return S_OK;
}
