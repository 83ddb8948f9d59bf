/*
 * Makes mirrored copies of items and keeps each copy tied to its source by NetID. SetParameters
 * stores the direction, the reference point and the source range, and hands out a range that
 * DoExecute fills later. DoExecute records a (source, copy) pair for each success; a peer reads
 * the pairs to mirror its own sources, and undo, redo and playback pass them to shared pair
 * helpers. The direction and reference point travel in the XML record, because a peer needs them
 * to repeat the mirroring.
 */
#include "canvas/commands/KpCommandItemRangeMirror.h"

#include "canvas/commands/KpCommandItemsShow.h"

using kp::ComPtr;
using namespace kp::commands;

namespace {
// The test needs the directions to be consecutive: 0 to 3 pass, while -1 and 4 are refused.
bool isDirection(int32_t value) { return value >= Left && value <= Bottom; }
} // namespace

HRESULT CKpCommandItemRangeMirror::SetParameters(DirectionType direction, float xRef, float yRef,
                                                 IKpPrimitiveItemRange* range, IKpPrimitiveItemRange** mirrored) {
    // Cleared before any check, so a refused call leaves the caller with null and not with an old
    // pointer.
    if (mirrored) *mirrored = nullptr;
    if (!range || !isDirection(direction)) return E_INVALIDARG;
    m_direction = direction;
    m_xRef = xRef;
    m_yRef = yRef;
    m_source = ComPtr<IKpPrimitiveItemRange>(range);
    // The range is still empty here. The caller holds the same one that DoExecute adds the copies
    // to, so it fills up only on execution.
    if (m_presentation) m_presentation->GetCommandItemRange(m_mirrored.put());
    if (mirrored && m_mirrored) m_mirrored.copyTo(mirrored);
    return S_OK;
}

HRESULT CKpCommandItemRangeMirror::SetArguments(KpCommandArguments& arguments) {
    bool ok = true;
    // A missing direction becomes -1, which SetParameters refuses; a value that is not a number is
    // caught by ok.
    const int32_t direction = arguments.values.size() > 0 ? arguments.values[0].toInt(&ok) : -1;
    if (!ok) return E_INVALIDARG;
    ComPtr<IKpPrimitiveItemRange> mirrored;
    const HRESULT hr =
        SetParameters(DirectionType(direction), arguments.value(1).toFloat(), arguments.value(2).toFloat(),
                      arguments.object<IKpPrimitiveItemRange>(0).get(), mirrored.put());
    arguments.result = kp::query<IUnknown>(mirrored.get());
    return hr;
}

void CKpCommandItemRangeMirror::DoExecute() {
    ComPtr<IKpSlide> slide = activeSlide(m_presentation);
    if (!slide || !m_services) return;
    m_ids = {netIdOf(slide.get())};
    m_wholeNetIds = m_ids;
    for (const ComPtr<IKpPrimitiveItem>& source : rangeItems(m_source.get())) {
        ComPtr<IKpPrimitiveItem> copy;
        // A source that cannot be mirrored is skipped before anything is recorded, so m_ids never
        // gets half a pair.
        if (FAILED(source->Mirror(m_direction, m_xRef, m_yRef, copy.put())) || !copy) continue;
        const uint64_t netId = stampNewItem(m_services, copy.get());
        // For slide 10 with sources 21 and 22 copied as 61 and 62, m_ids is 10, 21, 61, 22, 62 and
        // m_wholeNetIds 10, 61, 62. If 21 is a group of 31 and 32, those two follow 61 in
        // m_wholeNetIds.
        m_ids << netIdOf(source.get()) << netId;
        m_wholeNetIds << netId;
        if (isGroup(source.get())) m_services->CollectGroupNetIDs(source.get(), &m_wholeNetIds);
        addNewItem(m_services, slide.get(), copy.get(), true);
        if (m_mirrored) m_mirrored->AddPrimitiveItem(VARIANT_TRUE, copy.get());
    }
}

void CKpCommandItemRangeMirror::DoNetExecute() {
    if (m_ids.isEmpty() || !m_services) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0]);
    if (!slide) return;
    // The slide plus full pairs makes an odd count, so 10, 21, 61, 22 has four entries and 22
    // lacks its copy. The loop's bound e + 1 leaves it out.
    if (m_ids.size() % 2 == 0)
        qCWarning(lcKpCommands) << "mirror record ends with a source without its copy; that source is left alone";
    for (qsizetype e = 1; e + 1 < m_ids.size(); e += 2) {
        // The whole list is searched, so a source that is hidden on this side can still be
        // mirrored.
        ComPtr<IKpPrimitiveItem> source = findItem(m_services, slide.get(), itemListWhole, m_ids[e]);
        if (!source) {
            qCWarning(lcKpCommands) << "mirror from a peer stopped: source" << m_ids[e] << "is not on the slide";
            // A missing source ends the run: copies already made stay, and the later pairs are not
            // tried. A failed Mirror call below skips only its own pair.
            return;
        }
        ComPtr<IKpPrimitiveItem> copy;
        if (FAILED(source->Mirror(m_direction, m_xRef, m_yRef, copy.put())) || !copy) continue;
        // The copy gets the sender's NetID, so that the pairs in m_ids name the same items on both
        // sides.
        stampNewItem(m_services, copy.get(), m_ids[e + 1]);
        addNewItem(m_services, slide.get(), copy.get(), true);
    }
}

// The pairs alone are enough here: the copies stand at entries 2, 4, 6 and so on, each after its
// source.
void CKpCommandItemRangeMirror::DoUndo() { hidePairCopies(m_services, m_ids); }

void CKpCommandItemRangeMirror::DoRedo() { showPairCopies(m_services, m_ids); }

HRESULT CKpCommandItemRangeMirror::ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                                SaveFileOption option) {
    const HRESULT hr = IKpCommandImpl::ToXmlElement(document, element, option);
    if (FAILED(hr) || !(option & saveNetworkInformation)) return hr;
    using namespace KpHelperXml;
    // A direction outside the range is written as -1, which FromXmlElement refuses, so the reader
    // keeps the direction it has.
    SetAttrInt(element, "DirectionType", isDirection(m_direction) ? int32_t(m_direction) : -1, 0);
    SetAttrFloat(element, "MxRef", m_xRef, 0.0f);
    SetAttrFloat(element, "MyRef", m_yRef, 0.0f);
    return S_OK;
}

HRESULT CKpCommandItemRangeMirror::FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                                  LoadFileOption option) {
    const HRESULT hr = IKpCommandImpl::FromXmlElement(document, element, option);
    if (FAILED(hr)) return hr;
    // Done whatever the load option is, since playback needs m_wholeNetIds even when the network
    // attributes are not read.
    if (m_wholeNetIds.isEmpty()) m_wholeNetIds = rebuiltWholeNetIDs(m_services, m_ids);
    if (option & loadNetworkInformation) {
        using namespace KpHelperXml;
        // Both the start value and the default are 0, so a record without the attribute reads as
        // Left.
        int32_t direction = 0;
        GetAttrInt(element, "DirectionType", direction, 0);
        if (isDirection(direction)) m_direction = DirectionType(direction);
        else qCWarning(lcKpCommands) << "mirror record with direction" << direction << "keeps" << int(m_direction);
        GetAttrFloat(element, "MxRef", m_xRef, 0.0f);
        GetAttrFloat(element, "MyRef", m_yRef, 0.0f);
    }
    return S_OK;
}

HRESULT CKpCommandItemRangeMirror::LocalPlayBack(LONG* list, IKpCommandsPlayer*) {
    // Local playback runs forward like a redo; the null list is answered here and does not reach
    // the pair helper.
    return list ? PlayBackRedo(list) : E_FAIL;
}

HRESULT CKpCommandItemRangeMirror::PlayBackUndo(LONG* list) {
    // The last argument is the playing direction, true for backward; it is the only difference
    // from PlayBackRedo.
    return playPairCopies(m_services, m_ids, m_wholeNetIds, list, m_executeType, true);
}

HRESULT CKpCommandItemRangeMirror::PlayBackRedo(LONG* list) {
    return playPairCopies(m_services, m_ids, m_wholeNetIds, list, m_executeType, false);
}
