/*
 * Copies the items of a source range onto the active slide and records enough to repeat this
 * elsewhere. SetParameters must come first, since it keeps the source range and creates the one
 * that DoExecute fills with copies. DoExecute builds the NetID lists, and DoNetExecute reads them
 * to give a peer's copies the same identities. Undo, redo and playback work on the recorded pairs
 * and do not clone again.
 */
#include "canvas/commands/KpCommandItemsClone.h"

#include "canvas/commands/KpCommandItemsShow.h"

using kp::ComPtr;
using namespace kp::commands;

HRESULT CKpCommandItemsClone::SetParameters(float xOffset, float yOffset, IKpPrimitiveItemRange* source,
                                            IKpPrimitiveItemRange** cloned) {
    // The output is cleared first, so the caller finds null there if the source is refused.
    if (cloned) *cloned = nullptr;
    if (!source) return E_INVALIDARG;
    m_source = ComPtr<IKpPrimitiveItemRange>(source);
    m_xOffset = xOffset;
    m_yOffset = yOffset;
    if (m_presentation) m_presentation->GetCommandItemRange(m_cloned.put());
    if (cloned && m_cloned) m_cloned.copyTo(cloned);
    return S_OK;
}

HRESULT CKpCommandItemsClone::SetArguments(KpCommandArguments& arguments) {
    const float x = arguments.values.size() > 0 ? arguments.values[0].toFloat() : 0.0f;
    const float y = arguments.values.size() > 1 ? arguments.values[1].toFloat() : 0.0f;
    ComPtr<IKpPrimitiveItemRange> cloned;
    const HRESULT hr = SetParameters(x, y, arguments.object<IKpPrimitiveItemRange>(0).get(), cloned.put());
    arguments.result = kp::query<IUnknown>(cloned.get());
    return hr;
}

// The lists are rebuilt from the slide on. With slide 10, sources 21 and 22 and copies 31 and 32,
// m_ids becomes {10, 21, 31, 22, 32}. A failed clone adds neither of its two IDs, which keeps the
// pairs aligned.
void CKpCommandItemsClone::DoExecute() {
    ComPtr<IKpSlide> slide = activeSlide(m_presentation);
    if (!slide || !m_services) return;
    m_ids = {netIdOf(slide.get())};
    m_wholeNetIds = m_ids;
    m_cloneNetIds.clear();
    for (const ComPtr<IKpPrimitiveItem>& source : rangeItems(m_source.get())) {
        ComPtr<IKpPrimitiveItem> copy;
        if (FAILED(source->Clone(m_xOffset, m_yOffset, copy.put())) || !copy) continue;
        // Stamping comes before the bookkeeping because the NetID it returns goes into the pair.
        const uint64_t netId = stampNewItem(m_services, copy.get());
        m_ids << netIdOf(source.get()) << netId;
        KpNetIDList own;
        appendWithMembers(m_services, copy.get(), own);
        m_wholeNetIds << own;
        m_cloneNetIds << own;
        addNewItem(m_services, slide.get(), copy.get(), true);
        if (m_cloned) m_cloned->AddPrimitiveItem(VARIANT_TRUE, copy.get());
    }
}

// The walk takes two IDs at a time and ignores an unpaired last one. A missing source ends the
// whole run, leaving earlier copies in place, whereas a failed clone skips only its own pair.
void CKpCommandItemsClone::DoNetExecute() {
    if (m_ids.isEmpty() || !m_services) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0]);
    if (!slide) return;
    for (qsizetype k = 1; k + 1 < m_ids.size(); k += 2) {
        ComPtr<IKpPrimitiveItem> source = findItem(m_services, slide.get(), itemListWhole, m_ids[k]);
        if (!source) {
            qCWarning(lcKpCommands) << "clone from a peer stopped: source" << m_ids[k] << "is not on the slide";
            return;
        }
        ComPtr<IKpPrimitiveItem> copy;
        if (FAILED(source->Clone(m_xOffset, m_yOffset, copy.put())) || !copy) continue;
        stampNewItem(m_services, copy.get(), m_ids[k + 1]);
        if (isGroup(copy.get())) {
            LONG count = 1;
            m_services->CountGroupItems(copy.get(), &count);
            // The group's members take their IDs from the run that starts at its own. For {31, 32,
            // 33}, group 31 and a count of 3, position is 0, three entries are required, and
            // assignment starts at 32. If the list is too short, the copy is dropped before it
            // reaches the slide.
            qsizetype position = m_cloneNetIds.indexOf(m_ids[k + 1]);
            if (position < 0) position = 0;
            if (m_cloneNetIds.isEmpty() || m_cloneNetIds.size() < position + count) {
                qCWarning(lcKpCommands) << "clone from a peer stopped: the record names too few group members";
                return;
            }
            ++position;  // the members' ids follow the group's own
            m_services->SetGroupNetIDs(copy.get(), m_cloneNetIds, &position);
        }
        addNewItem(m_services, slide.get(), copy.get(), true);
    }
}

void CKpCommandItemsClone::DoUndo() { hidePairCopies(m_services, m_ids); }

// Running DoExecute again would reset the lists and stamp new copies, so redo brings back the
// existing ones.
void CKpCommandItemsClone::DoRedo() { showPairCopies(m_services, m_ids); }

HRESULT CKpCommandItemsClone::ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                           SaveFileOption option) {
    const HRESULT hr = IKpCommandImpl::ToXmlElement(document, element, option);
    if (FAILED(hr)) return hr;
    using namespace KpHelperXml;
    SetAttrInt64List(element, "ThisRangeWholeIDs", m_cloneNetIds);
    SetAttrFloat(element, "O", m_xOffset, 0.0f);
    SetAttrFloat(element, "P", m_yOffset, 0.0f);
    return S_OK;
}

HRESULT CKpCommandItemsClone::FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                             LoadFileOption option) {
    const HRESULT hr = IKpCommandImpl::FromXmlElement(document, element, option);
    if (FAILED(hr)) return hr;
    using namespace KpHelperXml;
    GetAttrInt64List(element, "ThisRangeWholeIDs", m_cloneNetIds);
    if (m_wholeNetIds.isEmpty()) m_wholeNetIds = rebuiltWholeNetIDs(m_services, m_ids);
    // Without the network flag the offsets keep their present values; the NetID lists are read
    // either way.
    if (option & loadNetworkInformation) {
        GetAttrFloat(element, "O", m_xOffset, 0.0f);
        GetAttrFloat(element, "P", m_yOffset, 0.0f);
    }
    return S_OK;
}

HRESULT CKpCommandItemsClone::PlayBackUndo(LONG* list) {
    return playPairCopies(m_services, m_ids, m_wholeNetIds, list, m_executeType, true);
}

HRESULT CKpCommandItemsClone::PlayBackRedo(LONG* list) {
    return playPairCopies(m_services, m_ids, m_wholeNetIds, list, m_executeType, false);
}

// There is no timed replay: the copies appear in one step, as in a redo.
HRESULT CKpCommandItemsClone::LocalPlayBack(LONG* list, IKpCommandsPlayer*) { return PlayBackRedo(list); }
