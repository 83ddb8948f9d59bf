#include "canvas/items/KpItemRangeBasic.h"

#include "canvas/commands/KpCommandsBuffer.h"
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

HRESULT CKpItemRangeBasic::Group(IKpPrimitiveItem** group) {
    if (group) *group = nullptr;
    return E_NOTIMPL;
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

HRESULT CKpItemRangeBasic::Copy(QString*) { return E_NOTIMPL; }
HRESULT CKpItemRangeBasic::Cut(QString*) { return E_NOTIMPL; }
HRESULT CKpItemRangeBasic::Delete() { return E_NOTIMPL; }
HRESULT CKpItemRangeBasic::Clone(float, float, IKpPrimitiveItemRange** cloned) {
    if (cloned) *cloned = nullptr;
    return E_NOTIMPL;
}
HRESULT CKpItemRangeBasic::LockIn(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT CKpItemRangeBasic::Mirror(DirectionType, float, float, IKpPrimitiveItemRange** mirrored) {
    if (mirrored) *mirrored = nullptr;
    return E_NOTIMPL;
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
